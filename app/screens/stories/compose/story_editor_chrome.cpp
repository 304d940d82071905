// The editor's bars: the top bar of tools, the options strip of the active tool or the selected
// overlay, the stage of the current item and the bottom row of thumbnails, audience and send.
#include "screens/stories/compose/story_editor.h"

#include "api/stories/stories_store.h"
#include "core/base/fire_and_forget.h"
#include "core/text/i18n.h"
#include "screens/stories/compose/story_compose_widgets.h"
#include "screens/stories/compose/story_editor_parts.h"
#include "screens/stories/compose/story_emoji_picker.h"
#include "screens/stories/compose/story_text_composer.h"
#include "widgets/controls.h"
#include "widgets/icons.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QSlider>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

using namespace Qt::Literals::StringLiterals;

namespace {

// Empties a layout, nested ones included. Widgets are deleted later because a rebuild can start
// from a click on one of them, and hidden at once so that they do not show beside their
// replacements until then.
void storyClearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            // Deleting a layout does not delete the widgets placed in it, so an inner layout is
            // emptied first. It is its own layout item, and the delete below then frees it.
            storyClearLayout(inner);
        }
        delete item;
    }
}

// The text colour goes through the palette, which leaves the style sheet free for callers such as
// the video note in buildStage().
QLabel* storyEditLabel(const QString& text, double px, const QColor& color, QWidget* parent = nullptr) {
    auto* l = new QLabel(text, parent);
    l->setFont(uiFont(px, 500));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    return l;
}

KButton* storyEditTextButton(const QString& text, QWidget* parent) {
    auto* b = new KButton(text, KButton::Kind::Text, parent);
    b->setColor(Qt::white);
    return b;
}

}  // namespace

// Makes the bars and the stage anew from the current state. Many buttons receive their selected or
// enabled state when they are created, so a state change shows up there after another rebuild.
// Does nothing while root_ is null.
void StoryEditorScreen::rebuild() {
    if (!root_) return;
    buildTopBar();
    buildStage();
    buildOptions();
    const StoryEditItemPtr it = current();
    captionRow_->setVisible(bool(it));
    options_->setVisible(bool(it));
    buildBottom();
}

// Lays out close, the tools and undo, in one row on a wide screen and in two on a narrow one. The
// buttons start without a place in the bar and get their parent when their layout is added to it.
void StoryEditorScreen::buildTopBar() {
    storyClearLayout(topBar_->layout());
    // The map points at buttons that were just scheduled for deletion, so it is emptied before new
    // ones go in.
    toolButtons_.clear();
    // buildBottom() tests the same 520 px, so both bars switch between one and two rows at the
    // same width.
    const bool wide = width() >= 520;
    const StoryEditItemPtr it = current();
    auto* closeBtn = new StoryEditToolButton(u"close"_s, QString());
    closeBtn->setToolTip(quilta::tr("Fechar", "閉じる", "Close"));
    closeBtn->setObjectName(u"story-editor-close"_s);
    connect(closeBtn, &QAbstractButton::clicked, this, [this] { close(); });
    auto* undoBtn = new StoryEditToolButton(u"undo"_s, QString());
    undoBtn->setToolTip(quilta::tr("Desfazer", "元に戻す", "Undo"));
    undoBtn->setObjectName(u"story-tool-undo"_s);
    undoBtn->setEnabled(toolEnabled(u"undo"_s));
    connect(undoBtn, &QAbstractButton::clicked, this, [this] { undo(); });
    toolButtons_.insert(u"undo"_s, undoBtn);

    auto* row = new QWidget;
    auto* tools = new QHBoxLayout(row);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(wide ? 2 : 0);
    struct ToolDef {
        QString key, icon, label, tip;
        std::function<void()> action;
        bool active;
        bool boxed;
    };
    // Each key serves as object name, as argument to toolEnabled() and as key in toolButtons_, so
    // a rename has to cover all three uses. Text, emoji and sticker pass false as active and are
    // not shown lit.
    const QList<ToolDef> defs{
        {u"story-tool-crop"_s, u"crop_rotate"_s, {}, quilta::tr("Girar e recortar", "回転・切り抜き", "Rotate & crop"),
         [this] { setTool(StoryTool::Crop); }, tool_ == StoryTool::Crop, false},
        {u"story-tool-filter"_s, u"auto_fix_high"_s, {}, quilta::tr("Filtros e auto-melhorar", "フィルター・自動補正", "Filters & auto-enhance"),
         [this] { setTool(StoryTool::Filter); }, tool_ == StoryTool::Filter, false},
        {u"story-tool-draw"_s, u"brush"_s, {}, quilta::tr("Desenhar", "描く", "Draw"), [this] { setTool(StoryTool::Draw); },
         tool_ == StoryTool::Draw, false},
        {u"story-tool-text"_s, {}, u"Aa"_s, quilta::tr("Texto", "テキスト", "Text"), [this] { setTool(StoryTool::Text); }, false, false},
        {u"story-tool-shape"_s, u"category"_s, {}, quilta::tr("Formas", "図形", "Shapes"), [this] { setTool(StoryTool::Shape); },
         tool_ == StoryTool::Shape, false},
        {u"story-tool-mosaic"_s, u"blur_on"_s, {}, quilta::tr("Borrar (mosaico)", "ぼかし（モザイク）", "Blur (mosaic)"),
         [this] { setTool(StoryTool::Mosaic); }, tool_ == StoryTool::Mosaic, false},
        {u"story-tool-emoji"_s, u"mood"_s, {}, quilta::tr("Emoji", "絵文字", "Emoji"), [this] { openEmoji(u"emoji"_s); }, false, false},
        {u"story-tool-sticker"_s, u"sticky_note_2"_s, {}, quilta::tr("Figurinha", "スタンプ", "Sticker"),
         [this] { openEmoji(u"sticker"_s); }, false, false},
        {u"story-tool-hd"_s, {}, u"HD"_s,
         hd_ ? quilta::tr("HD ligado (foto maior)", "HD オン（高画質）", "HD on (larger photo)") : quilta::tr("Qualidade HD", "HD画質", "HD quality"),
         [this] { setHd(!hd_); }, hd_, true},
    };
    for (const ToolDef& d : defs) {
        auto* b = new StoryEditToolButton(d.icon, d.label, row, d.boxed);
        b->setObjectName(d.key);
        b->setToolTip(d.tip);
        b->setActive(d.active);
        b->setEnabled(toolEnabled(d.key));
        // The action is copied because defs is gone when this method returns, long before a click.
        const auto action = d.action;
        connect(b, &QAbstractButton::clicked, this, [action] { action(); });
        tools->addWidget(b);
        toolButtons_.insert(d.key, b);
    }
    // Relies on topBar_ having been given a QVBoxLayout.
    auto* bar = qobject_cast<QVBoxLayout*>(topBar_->layout());
    if (wide) {
        auto* line = new QHBoxLayout;
        line->addWidget(closeBtn);
        line->addStretch(1);
        line->addWidget(row);
        line->addStretch(1);
        line->addWidget(undoBtn);
        bar->addLayout(line);
    } else {
        auto* first = new QHBoxLayout;
        first->addWidget(closeBtn);
        first->addStretch(1);
        first->addWidget(undoBtn);
        bar->addLayout(first);
        bar->addWidget(row, 0, Qt::AlignHCenter);
    }
    (void)it;
}

// Shows one of four things for the current item: the video with its note and mute button, a
// message for a picture that failed, a spinner while decoding, or the canvas. Without an item the
// stage stays empty.
void StoryEditorScreen::buildStage() {
    QLayout* lay = stage_->layout();
    // The canvas stays; everything else is made anew.
    while (QLayoutItem* item = lay->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // The canvas is merely hidden, because canvas_ must stay valid for the next item that
            // can be edited. Taking its layout item away does not destroy the widget.
            if (w == canvas_) w->hide();
            else {
                w->hide();
                w->deleteLater();
            }
        }
        delete item;
    }
    // The old view went away with its holder, so the pointer is cleared before any early return
    // below.
    videoView_ = nullptr;
    const StoryEditItemPtr it = current();
    if (!it) return;
    if (it->isVideo()) {
        auto* holder = new QWidget;
        // The view asks for the frame at paint time. Until videoReady_ is set it gets a null image
        // and shows its spinner.
        auto* view = new StoryVideoView([this] { return videoReady_ ? videoFrame_ : QImage(); }, holder);
        videoView_ = view;
        auto* grid = new QGridLayout(holder);
        grid->setContentsMargins(0, 0, 0, 0);
        // The view spans both rows and columns, while the note and the mute button sit in the two
        // cells of the lower row. They are created after the view and so stack above it.
        grid->addWidget(view, 0, 0, 2, 2);
        auto* note = storyEditLabel(quilta::tr(u"Vídeo: até "_s + QString::number(StoriesStore::I().maxVideoS()) + u" s (o resto é cortado)"_s,
                                               u"動画："_s + QString::number(StoriesStore::I().maxVideoS()) + u"秒まで（超えた分はカット）"_s,
                                               u"Video: up to "_s + QString::number(StoriesStore::I().maxVideoS()) + u" s (the rest is cut)"_s),
                                    12, Qt::white, holder);
        note->setStyleSheet(u"background: rgba(0,0,0,140); border-radius: 10px; padding: 4px 10px;"_s);
        grid->addWidget(note, 1, 0, Qt::AlignLeft | Qt::AlignBottom);
        auto* mute = new StoryEditToolButton(muted_ ? u"volume_off"_s : u"volume_up"_s, QString(), holder);
        mute->setObjectName(u"story-video-mute"_s);
        mute->setToolTip(muted_ ? quilta::tr("Ligar som", "音を出す", "Unmute") : quilta::tr("Sem som", "ミュート", "Mute"));
        connect(mute, &QAbstractButton::clicked, this, [this] { setMuted(!muted_); });
        grid->addWidget(mute, 1, 1, Qt::AlignRight | Qt::AlignBottom);
        lay->addWidget(holder);
        return;
    }
    // Checked before decoding, so a failed item gets its message and not a spinner.
    if (it->failed) {
        auto* box = new QWidget;
        auto* col = new QVBoxLayout(box);
        col->addStretch(1);
        auto* icon = new QLabel(box);
        icon->setPixmap(iconPixmap(u"hide_image"_s, 48, QColor(255, 255, 255, 150), devicePixelRatioF()));
        col->addWidget(icon, 0, Qt::AlignHCenter);
        col->addWidget(storyEditLabel(it->pick.name, 14, Qt::white, box), 0, Qt::AlignHCenter);
        auto* msg = storyEditLabel(quilta::tr("Este formato não abre aqui para editar, mas pode ser enviado assim.",
                                              "この形式はここでは編集できませんが、そのまま送信できます。",
                                              "This format cannot be edited here, but it can be sent as is."),
                                   13, QColor(255, 255, 255, 178), box);
        msg->setWordWrap(true);
        msg->setAlignment(Qt::AlignCenter);
        col->addWidget(msg);
        col->addStretch(1);
        lay->addWidget(box);
        return;
    }
    if (it->decoding()) {
        auto* box = new QWidget;
        auto* col = new QVBoxLayout(box);
        col->addWidget(new Spinner(28, Qt::white), 0, Qt::AlignCenter);
        lay->addWidget(box);
        return;
    }
    // Puts the canvas back into the layout it was taken from at the top of this method. The cursor
    // is chosen here as well, so it follows a tool change once the stage is rebuilt.
    lay->addWidget(canvas_);
    canvas_->setCursor(tool_ == StoryTool::Draw || tool_ == StoryTool::Mosaic || tool_ == StoryTool::Shape ? Qt::CrossCursor
                                                                                                              : Qt::ArrowCursor);
    canvas_->show();
    canvas_->update();
}

// Fills the strip for the present state. A selected overlay gets its controls when no tool is
// active; otherwise the tool decides. A state without a branch, such as the filter tool on an item
// that is not ready, leaves the strip empty. The stretches at both ends centre the content.
void StoryEditorScreen::buildOptions() {
    storyClearLayout(options_->layout());
    auto* row = qobject_cast<QHBoxLayout*>(options_->layout());
    row->addStretch(1);
    // The height must hold the tallest control: filter tiles are 80 px high, and the other buttons
    // made here with a fixed size reach 40 px at most.
    options_->setFixedHeight(tool_ == StoryTool::Filter ? 86 : 52);
    const StoryEditItemPtr it = current();
    // rebuild() hides the strip in this case, so leaving it without controls is enough.
    if (!it) return;
    // Shared by the draw and shape tools. The ring is decided when the button is built, unlike the
    // swatches in the text entry, so picking another colour needs a rebuild to move it.
    const auto swatches = [this, row] {
        for (const QColor& c : storyEditPalette()) {
            auto* b = new StoryPaintedButton(QSize(30, 30), [c](QPainter& p, const QRectF& r, bool sel) {
                const QRectF d(r.center() - QPointF(12, 12), QSizeF(24, 24));
                p.setPen(Qt::NoPen);
                p.setBrush(c);
                p.drawEllipse(d);
                p.setBrush(Qt::NoBrush);
                p.setPen(sel ? QPen(Qt::white, 3) : QPen(QColor(255, 255, 255, 70), 1));
                p.drawEllipse(d.adjusted(-1, -1, 1, 1));
            }, c == penColor_);
            connect(b, &QAbstractButton::clicked, this, [this, c] { setPenColor(c); });
            row->addWidget(b);
        }
    };
    const auto widths = [this, row] {
        for (const double w : {0.006, 0.012, 0.022}) {
            // Turns the stored pen width into a dot that fits the button: 0.006, 0.012 and 0.022
            // give 7, 10 and 15 px. The selected width is matched with a small tolerance because
            // these are floating-point values.
            const double dia = w * 500 + 4;
            auto* b = new StoryPaintedButton(QSize(34, 34), [dia](QPainter& p, const QRectF& r, bool sel) {
                p.setPen(Qt::NoPen);
                if (sel) {
                    p.setBrush(QColor(255, 255, 255, 40));
                    p.drawEllipse(r.adjusted(2, 2, -2, -2));
                }
                p.setBrush(Qt::white);
                p.drawEllipse(r.center(), dia / 2, dia / 2);
            }, std::abs(w - penWidth_) < 1e-9);
            b->setObjectName(u"story-pen-"_s + QString::number(w));
            connect(b, &QAbstractButton::clicked, this, [this, w] { setPenWidth(w); });
            row->addWidget(b);
        }
    };
    if (selected_ && tool_ == StoryTool::None) {
        // The copy goes into the edit handler, so the overlay stays alive and the click opens this
        // one even if the selection has changed by then.
        const StoryOverlayPtr o = selected_;
        if (o->kind == QLatin1String("text")) {
            auto* edit = storyEditTextButton(quilta::tr("Editar", "編集", "Edit"), options_);
            connect(edit, &QAbstractButton::clicked, this, [this, o] { editText(o); });
            row->addWidget(edit);
        }
        // Stickers may grow to 1.2 on the slider and other kinds to 0.6. Pinching and the wheel on
        // the canvas reach 1.5, so an overlay can be larger than the slider can show.
        const double top = o->kind == QLatin1String("sticker") ? 1.2 : 0.6;
        auto* small = new QLabel(options_);
        small->setPixmap(iconPixmap(u"photo_size_select_small"_s, 16, Qt::white, devicePixelRatioF()));
        row->addWidget(small);
        auto* slider = new QSlider(Qt::Horizontal, options_);
        slider->setObjectName(u"story-overlay-size"_s);
        slider->setFixedWidth(160);
        // QSlider works in whole numbers, so sizes are kept in thousandths: 20 to 1200 stands for
        // 0.02 to 1.2, and the handler divides by 1000 again.
        slider->setRange(20, int(top * 1000));
        // Set before the signal is connected. An overlay of size 1.4 would otherwise be cut down
        // to the slider's limit just by showing these controls.
        slider->setValue(int(std::lround(std::clamp(o->size, 0.02, top) * 1000)));
        connect(slider, &QSlider::valueChanged, this, [this](int v) { setSelectedSize(v / 1000.0); });
        row->addWidget(slider);
        auto* large = new QLabel(options_);
        large->setPixmap(iconPixmap(u"photo_size_select_large"_s, 22, Qt::white, devicePixelRatioF()));
        row->addWidget(large);
        auto* turn = storyEditTextButton(quilta::tr("Girar", "回転", "Rotate"), options_);
        connect(turn, &QAbstractButton::clicked, this, [this] { rotateSelected(); });
        row->addWidget(turn);
        auto* removeBtn = storyEditTextButton(quilta::tr("Tirar", "削除", "Remove"), options_);
        connect(removeBtn, &QAbstractButton::clicked, this, [this] { undo(); });
        row->addWidget(removeBtn);
    } else if (tool_ == StoryTool::Crop) {
        auto* turn = storyEditTextButton(quilta::tr("Girar 90°", "90°回転", "Rotate 90°"), options_);
        turn->setObjectName(u"story-crop-rotate"_s);
        connect(turn, &QAbstractButton::clicked, this, [this] { rotate(); });
        auto* reset = storyEditTextButton(quilta::tr("Restaurar", "リセット", "Reset"), options_);
        connect(reset, &QAbstractButton::clicked, this, [this] { resetCrop(); });
        auto* done = storyEditTextButton(quilta::tr("Concluir", "完了", "Done"), options_);
        connect(done, &QAbstractButton::clicked, this, [this] { setTool(StoryTool::Crop); });
        row->addWidget(turn);
        row->addWidget(reset);
        row->addWidget(done);
    } else if (tool_ == StoryTool::Filter && it->ready()) {
        // Previews of the photo through each filter, made once per item.
        const QImage base = it->image.scaled(112, 112, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        // Cuts the middle square out; with a width of 149 it starts at x = 18.
        const QImage square = base.copy((base.width() - 112) / 2, (base.height() - 112) / 2, 112, 112);
        for (const QString& name : storyFilterNames()) {
            const QImage preview = applyStoryMatrix(square, storyFilterMatrix(name));
            const QString label = storyFilterLabel(name);
            auto* tile = new StoryPaintedButton(QSize(62, 80), [preview, label](QPainter& p, const QRectF& r, bool sel) {
                const QRectF img(r.center().x() - 28, r.top() + 2, 56, 56);
                QPainterPath clip;
                clip.addRoundedRect(img, 8, 8);
                // The rounded clip is meant for the picture alone. Without the restore below, the
                // ring would lose its outer half and the label would not appear.
                p.save();
                p.setClipPath(clip);
                p.drawImage(img, preview);
                p.restore();
                if (sel) {
                    p.setPen(QPen(QColor(0x60, 0xA5, 0xFA), 2.5));
                    p.setBrush(Qt::NoBrush);
                    p.drawRoundedRect(img, 8, 8);
                }
                const QFont f = uiFont(11, sel ? 600 : 400);
                p.setFont(f);
                p.setPen(sel ? QColor(Qt::white) : QColor(255, 255, 255, 178));
                p.drawText(QRectF(r.left(), img.bottom() + 4, r.width(), 16), Qt::AlignHCenter | Qt::AlignTop,
                           elide(f, label, r.width()));
            }, it->filter == name);
            tile->setObjectName(u"story-filter-"_s + name);
            connect(tile, &QAbstractButton::clicked, this, [this, name] { setFilter(name); });
            row->addWidget(tile);
        }
    } else if (tool_ == StoryTool::Draw) {
        swatches();
        widths();
    } else if (tool_ == StoryTool::Shape) {
        // The first entry of each row is the kind that the canvas copies into a new stroke, so it
        // must match what the stroke painter knows. The pair beside it holds icon and tooltip.
        const QList<QPair<QString, QPair<QString, QString>>> shapes{
            {u"rect"_s, {u"crop_square"_s, quilta::tr("Retângulo", "四角", "Rectangle")}},
            {u"ellipse"_s, {u"circle"_s, quilta::tr("Círculo", "円", "Circle")}},
            {u"arrow"_s, {u"north_east"_s, quilta::tr("Seta", "矢印", "Arrow")}}};
        for (const auto& s : shapes) {
            auto* b = new StoryEditToolButton(s.second.first, QString(), options_);
            b->setObjectName(u"story-shape-"_s + s.first);
            b->setToolTip(s.second.second);
            b->setActive(shape_ == s.first);
            // Copied for the handler, as the list of shapes lives no longer than this call.
            const QString kind = s.first;
            connect(b, &QAbstractButton::clicked, this, [this, kind] { setShape(kind); });
            row->addWidget(b);
        }
        // Shapes share the pen's colour and width settings. The canvas draws them at 0.7 of the
        // chosen width.
        swatches();
        widths();
    } else if (tool_ == StoryTool::Mosaic) {
        row->addWidget(storyEditLabel(quilta::tr("Passe o dedo/mouse sobre o que quer esconder", "隠したい部分をなぞってください",
                                                 "Drag over what you want to hide"),
                                      12, QColor(255, 255, 255, 200), options_));
        for (const double w : {0.03, 0.06, 0.11}) {
            // Gives each width an icon of growing size: 0.03, 0.06 and 0.11 become about 13, 17
            // and 22 px.
            const double px = w * 110 + 10;
            auto* b = new StoryPaintedButton(QSize(36, 36), [px](QPainter& p, const QRectF& r, bool sel) {
                if (sel) {
                    p.setPen(Qt::NoPen);
                    p.setBrush(QColor(255, 255, 255, 40));
                    p.drawEllipse(r.adjusted(2, 2, -2, -2));
                }
                storyIcon(p, QRectF(r.center() - QPointF(px / 2, px / 2), QSizeF(px, px)), u"blur_on"_s, Qt::white);
            }, std::abs(w - mosaicWidth_) < 1e-9);
            b->setObjectName(u"story-mosaic-"_s + QString::number(w));
            connect(b, &QAbstractButton::clicked, this, [this, w] { setMosaicWidth(w); });
            row->addWidget(b);
        }
    }
    row->addStretch(1);
}

// Builds the thumbnails in a scroll area, then places them with the privacy and send buttons, in
// one row or two depending on the width. The handlers capture positions in items_, so the row has
// to be rebuilt whenever that list changes.
void StoryEditorScreen::buildBottom() {
    storyClearLayout(bottom_->layout());
    auto* col = qobject_cast<QVBoxLayout*>(bottom_->layout());
    auto* thumbs = new QWidget;
    auto* trow = new QHBoxLayout(thumbs);
    trow->setContentsMargins(0, 0, 0, 0);
    trow->setSpacing(8);
    trow->addStretch(1);
    for (int i = 0; i < items_.size(); ++i) {
        const StoryEditItemPtr it = items_.at(i);
        // Clamping marks an end thumbnail when index_ is out of range. With an empty list the loop
        // body does not run, so the upper bound is never -1 here.
        const bool currentOne = i == std::clamp(index_, 0, int(items_.size()) - 1);
        QImage pic;
        // The button keeps this small copy, so its painter does not scale the full photo on each
        // repaint. An item that is not ready leaves pic null and gets an icon.
        if (it->ready()) pic = it->image.scaledToWidth(120, Qt::SmoothTransformation);
        const bool video = it->isVideo(), failed = it->failed;
        auto* t = new StoryPaintedButton(QSize(48, 48), [pic, video, failed](QPainter& p, const QRectF& r, bool sel) {
            QPainterPath clip;
            clip.addRoundedRect(r.adjusted(1, 1, -1, -1), 8, 8);
            p.save();
            p.setClipPath(clip);
            p.fillRect(r, QColor(0x1F, 0x29, 0x37));
            if (!pic.isNull()) {
                // Scales to cover the tile and centres the result: 120 x 90 becomes 64 x 48, so 8
                // px fall outside the 48 px tile on the left and on the right, where they are
                // clipped.
                const QImage cover = pic.scaled(r.size().toSize(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
                p.drawImage(QPointF(r.center().x() - cover.width() / 2.0, r.center().y() - cover.height() / 2.0), cover);
            } else {
                storyIcon(p, QRectF(r.center() - QPointF(11, 11), QSizeF(22, 22)),
                          video ? u"videocam"_s : (failed ? u"hide_image"_s : u"image"_s), QColor(255, 255, 255, 200));
            }
            p.restore();
            p.setBrush(Qt::NoBrush);
            p.setPen(sel ? QPen(QColor(0x60, 0xA5, 0xFA), 2.5) : QPen(QColor(255, 255, 255, 50), 1));
            p.drawRoundedRect(r.adjusted(1.25, 1.25, -1.25, -1.25), 8, 8);
        }, currentOne);
        t->setObjectName(u"story-thumb-"_s + QString::number(i));
        connect(t, &QAbstractButton::clicked, this, [this, i] { select(i); });
        // The remove button appears on the current thumbnail and needs a second item, so it cannot
        // be used to empty the list.
        if (currentOne && items_.size() > 1) {
            auto* x = new StoryPaintedButton(QSize(18, 18), [](QPainter& p, const QRectF& r, bool) {
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(0, 0, 0, 190));
                p.drawEllipse(r);
                storyIcon(p, r.adjusted(2, 2, -2, -2), u"close"_s, Qt::white);
            }, false, t);
            x->setObjectName(u"story-thumb-remove"_s);
            // 48 - 18 = 30 puts it in the top right corner. As a child of the thumbnail it takes
            // the click itself, and the thumbnail's select() is not triggered.
            x->move(30, 0);
            connect(x, &QAbstractButton::clicked, this, [this, i] { remove(i); });
        }
        trow->addWidget(t);
    }
    // At the limit the add tile is left out altogether.
    if (items_.size() < kStoryMaxPicks) {
        auto* add = new StoryPaintedButton(QSize(48, 48), [](QPainter& p, const QRectF& r, bool) {
            p.setPen(QPen(QColor(255, 255, 255, 120), 1.2, Qt::DashLine));
            p.setBrush(QColor(255, 255, 255, 20));
            p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 8, 8);
            storyIcon(p, QRectF(r.center() - QPointF(12, 12), QSizeF(24, 24)), u"add"_s, Qt::white);
        }, false);
        add->setObjectName(u"story-add-more"_s);
        add->setToolTip(quilta::tr("Adicionar mais", "追加", "Add more"));
        connect(add, &QAbstractButton::clicked, this, [this] { addMore(); });
        trow->addWidget(add);
    }
    trow->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Holds the 48 px thumbnails with 8 px to spare.
    scroll->setFixedHeight(56);
    scroll->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
    thumbs->setAutoFillBackground(false);
    // The scroll area takes ownership of the row. QScrollArea expects the widget to have its
    // layout by this point, which is why it comes after the loop.
    scroll->setWidget(thumbs);
    auto* privacy = new StoryPrivacyButton;
    // The count is fixed when the button is made, so adding or removing items needs a rebuild to
    // update it.
    auto* sendBtn = new StorySendButton([this] { send(); }, int(items_.size()));
    if (width() >= 520) {
        auto* line = new QHBoxLayout;
        line->addWidget(privacy, 0, Qt::AlignVCenter);
        line->addWidget(scroll, 1);
        line->addWidget(sendBtn);
        col->addLayout(line);
    } else {
        col->addWidget(scroll);
        auto* line = new QHBoxLayout;
        line->addWidget(privacy, 0, Qt::AlignVCenter);
        line->addStretch(1);
        line->addWidget(sendBtn);
        col->addLayout(line);
    }
}

// ---- Overlays ----

void StoryEditorScreen::editText(StoryOverlayPtr overlay) {
    const StoryEditItemPtr it = current();
    // One text entry at a time: while textEntry_ is set, further requests are ignored. A null
    // overlay means that a new text is being written, and it starts empty in white without a
    // background.
    if (!it || textEntry_) return;
    const QString text = overlay ? overlay->text : QString();
    const QColor color = overlay ? overlay->color : QColor(Qt::white);
    const bool bg = overlay ? overlay->background : false;
    // The callback checks that the screen still exists before using it, and its copy of the
    // overlay pointer keeps that object alive while the user types.
    QPointer<StoryEditorScreen> self(this);
    auto* entry = new StoryTextEntry(text, color, bg, [self, overlay](std::optional<StoryTextResult> result) {
        if (self) self->applyText(overlay, result);
    }, this);
    entry->setObjectName(u"story-text-entry"_s);
    // Covers the whole screen, so that presses beside the text panel reach the entry, which treats
    // them as cancel.
    entry->setGeometry(rect());
    entry->show();
    entry->raise();
    textEntry_ = entry;
}

// Takes over what the text entry reports. No result means it was cancelled, and nothing changes.
// Blank text adds nothing when the overlay would be new and removes the overlay when it already
// exists.
void StoryEditorScreen::applyText(StoryOverlayPtr overlay, const std::optional<StoryTextResult>& result) {
    const StoryEditItemPtr it = current();
    if (!result || !it || closed_) return;
    // Trimming serves this test alone; the text is stored with its spaces.
    const bool empty = result->text.trimmed().isEmpty();
    if (!overlay) {
        if (empty) return;
        auto o = std::make_shared<StoryOverlay>();
        o->kind = u"text"_s;
        o->text = result->text;
        o->color = result->color;
        o->background = result->background;
        o->size = StoryOverlay::defaultSize(o->kind);
        // The centre of the crop, not of the photo, so that the text lands in the part that is
        // kept. A crop covering the right half gives (0.75, 0.5).
        o->position = it->crop.center();
        it->overlays.append(o);
        selected_ = o;
    } else if (empty) {
        it->overlays.removeAll(overlay);
        // Without this the options strip would go on offering controls for an overlay that the
        // item no longer has.
        if (selected_ == overlay) selected_.reset();
    } else {
        // The overlay is changed in place, so it keeps its position, size, rotation and place in
        // the list.
        overlay->text = result->text;
        overlay->color = result->color;
        overlay->background = result->background;
    }
    rebuild();
}

void StoryEditorScreen::openEmoji(const QString& kind) {
    // The caption belongs to the screen's text field and needs no decoded photo. Emoji and
    // stickers go onto the picture, so they need an item that is ready.
    if (kind != QLatin1String("caption")) {
        const StoryEditItemPtr it = current();
        if (!it || !it->ready()) return;
        // The controls for a selected overlay appear with no active tool, so the tool is switched
        // off before the new overlay arrives.
        tool_ = StoryTool::None;
        rebuild();
    }
    fireAndForget(storyEditorEmoji(QPointer<StoryEditorScreen>(this), kind));
}

// Puts the overlay on the picture and selects it. A non-empty sticker address decides the kind.
// The item is checked again because the picker was open in between and the current item may have
// changed.
void StoryEditorScreen::addEmojiOrSticker(const QString& emoji, const QString& stickerUrl) {
    const StoryEditItemPtr it = current();
    if (!it || !it->ready() || closed_) return;
    auto o = std::make_shared<StoryOverlay>();
    o->kind = stickerUrl.isEmpty() ? u"emoji"_s : u"sticker"_s;
    o->text = stickerUrl.isEmpty() ? emoji : QString();
    o->size = StoryOverlay::defaultSize(o->kind);
    o->position = it->crop.center();
    it->overlays.append(o);
    selected_ = o;
    rebuild();
    // The sticker is placed without its picture, which storyEditorSticker() fills in through the
    // shared pointer or, on failure, takes the overlay out again.
    if (!stickerUrl.isEmpty()) fireAndForget(storyEditorSticker(QPointer<StoryEditorScreen>(this), o, stickerUrl));
}

// ---- Background steps ----

bool& storyEditorPlaysVideo() {
    static bool plays = true;
    return plays;
}

// The parameters are held by value because they must survive the suspension. The item stays alive
// through its shared pointer, while the page is watched by a QPointer and may disappear.
QCoro::Task<void> storyEditorDecode(QPointer<StoryEditorScreen> page, StoryEditItemPtr item) {
    const QString file = item->pick.file;
    std::optional<QImage> image = co_await StoryImageTools::decodeFile(file);
    if (!page || page->closed()) co_return;  // the picture goes with this frame
    page->itemDecoded(item, image);
}

QCoro::Task<void> storyEditorAddMore(QPointer<StoryEditorScreen> page) {
    QWidget* parent = page.data();
    const QList<StoryPick> picks = co_await pickStoryMedia(parent);
    // The page is tested first because it may have been destroyed while the picker was open. An
    // empty list leaves the editor as it was.
    if (!page || page->closed() || picks.isEmpty()) co_return;
    page->addPicks(picks);
}

// The kind "caption" is a target and not a picker mode: it opens the emoji picker, and the choice
// goes into the caption field. The original kind is therefore needed again after the wait.
QCoro::Task<void> storyEditorEmoji(QPointer<StoryEditorScreen> page, QString kind) {
    QWidget* context = page.data();
    const QString pickerKind = kind == QLatin1String("sticker") ? u"sticker"_s : u"emoji"_s;
    const std::optional<StoryEmojiPick> pick = co_await showStoryEmojiPicker(context, pickerKind);
    if (!page || page->closed() || !pick) co_return;
    if (kind == QLatin1String("caption")) {
        // A pick can come without an emoji, and then the caption is left alone.
        if (!pick->emoji.isEmpty()) page->captionField()->insertUnlimited(pick->emoji);
        co_return;
    }
    page->addEmojiOrSticker(pick->emoji, pick->stickerUrl);
}

QCoro::Task<void> storyEditorSticker(QPointer<StoryEditorScreen> page, StoryOverlayPtr overlay, QString url) {
    const std::optional<QImage> picture = co_await loadStorySticker(url);
    if (!page || page->closed()) co_return;
    if (!picture) {
        // Goes through all items because another one may have become current during the download.
        // Removing from a list that does not hold the overlay changes nothing.
        for (const StoryEditItemPtr& it : page->items()) it->overlays.removeAll(overlay);
        // Cleared before the repaint, so the canvas is not asked to mark an overlay that has just
        // been removed.
        if (page->selected() == overlay) page->setSelected(nullptr);
        page->canvasChanged();
        toast(quilta::tr("Não deu para usar esta figurinha.", "このスタンプは使えませんでした。", "Could not use this sticker."));
        co_return;
    }
    // The item's list holds the same shared object, so setting the image here is enough for the
    // next paint to show it.
    overlay->image = *picture;
    page->canvasChanged();
}

}  // namespace quilta

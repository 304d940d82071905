/*
 * Builds the emoji and sticker page shown in a sheet, and hands the one chosen cell back to an
 * awaiting caller. The picker asks the shared media catalogue store to load its kind, then redraws
 * the whole grid from the store's current state whenever that state changes, the kind is switched
 * or the usable width differs. Each redraw refills two parallel lists, what a cell shows and what
 * it returns, so a cell's index is enough to resolve a tap. The coroutine at the end wraps the
 * picker in an adaptive sheet and turns the sheet's answer back into a pick.
 */
#include "screens/stories/compose/story_emoji_picker.h"

#include "chat/engine/chat_controller.h"
#include "core/text/i18n.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/controls.h"
#include "widgets/net_image.h"
#include "widgets/surfaces.h"
#include "widgets/ui_style.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace quilta {

using namespace Qt::Literals::StringLiterals;

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const QStringList& storyBuiltinEmoji() {
    static const QStringList list{
        u"😀"_s, u"😂"_s, u"🥹"_s, u"😊"_s, u"😍"_s, u"🤩"_s, u"😎"_s, u"🤔"_s, u"😅"_s, u"😭"_s, u"😡"_s, u"👍"_s,
        u"👏"_s, u"🙏"_s, u"💪"_s, u"🎉"_s, u"❤️"_s, u"🔥"_s, u"✨"_s, u"✅"_s, u"⭐"_s, u"🌸"_s, u"☀️"_s, u"🌙"_s,
        u"☕"_s, u"🍜"_s, u"🍣"_s, u"🍺"_s, u"🚗"_s, u"🏭"_s, u"🔧"_s, u"📦"_s, u"🙇"_s, u"👀"_s, u"💯"_s, u"🥳"_s};
    return list;
}

// An item with an empty value falls back to its alt text, and one with neither is dropped. If that
// drops every item, the built-in list is returned, so the result is never empty.
QStringList storyEmojiList(const MediaCatalogState& state) {
    if (state.kind == QLatin1String("emoji") && !state.items.isEmpty()) {
        QStringList out;
        for (const MediaItem& m : state.items) {
            const QString v = m.value.isEmpty() ? m.alt : m.value;
            if (!v.isEmpty()) out.append(v);
        }
        if (!out.isEmpty()) return out;
    }
    return storyBuiltinEmoji();
}

// The two functions prefer opposite addresses: the preview for drawing, the full one for the
// result. An item with just one address uses it for both.
QString storyStickerShown(const MediaItem& item) { return item.previewUrl.isEmpty() ? item.url : item.previewUrl; }
QString storyStickerPicked(const MediaItem& item) { return item.url.isEmpty() ? item.previewUrl : item.url; }

// Any kind other than "sticker" becomes "emoji", so kind_ only ever holds these two values. The
// body layout must exist before the catalogue signal is connected, because rebuild() fills it.
StoryEmojiPicker::StoryEmojiPicker(QString kind, std::function<void(StoryEmojiPick)> onPick, QWidget* parent)
    : QWidget(parent), kind_(kind == QLatin1String("sticker") ? u"sticker"_s : u"emoji"_s), onPick_(std::move(onPick)) {
    setObjectName(u"story-emoji-picker"_s);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(14, 12, 14, 12);
    col->setSpacing(10);
    auto* chips = new FilterChips({{u"emoji"_s, u"Emoji"_s}, {u"sticker"_s, quilta::tr("Figurinhas", "スタンプ", "Stickers")}}, kind_, this);
    chips->setObjectName(u"story-emoji-chips"_s);
    chips_ = chips;
    connect(chips, &FilterChips::chosen, this, [this, chips](const QString& v) {
        chips->setSelected(v);
        setKind(v);
    });
    col->addWidget(chips);
    auto* scroll = new QScrollArea(this);
    scroll_ = scroll;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    body_ = new QWidget(scroll);
    bodyLayout_ = new QVBoxLayout(body_);
    bodyLayout_->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(body_);
    col->addWidget(scroll, 1);
    connect(&ChatController::I().mediaCatalogStore().catalog, &ObservableBase::changed, this, &StoryEmojiPicker::rebuild);
    ChatController::I().mediaCatalogStore().load(kind_);
    // Draws the first page at once instead of waiting for a change signal from the catalogue.
    rebuild();
}

// Usable grid width: the viewport's when it has one, otherwise the picker's own width less the two
// 14-px side margins. It is never below 200, so the column counts stay sensible before layout.
int StoryEmojiPicker::room() const {
    const int w = scroll_ && scroll_->viewport()->width() > 0 ? scroll_->viewport()->width() : width() - 28;
    return std::max(200, w - 4);
}

void StoryEmojiPicker::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Height-only changes leave the column count alone, so the cells are kept.
    if (room() != builtFor_) rebuild();
}

// kind_ is set before the load, since a catalogue change runs rebuild(), which reads it.
void StoryEmojiPicker::setKind(const QString& kind) {
    kind_ = kind == QLatin1String("sticker") ? u"sticker"_s : u"emoji"_s;
    if (chips_) chips_->setSelected(kind_);
    ChatController::I().mediaCatalogStore().load(kind_);
    rebuild();
}

QString StoryEmojiPicker::pageState() const { return pageState_; }

void StoryEmojiPicker::tapCell(int index) {
    if (index < 0 || index >= picks_.size() || !onPick_) return;
    StoryEmojiPick pick;
    if (kind_ == QLatin1String("emoji")) pick.emoji = picks_.at(index);
    else pick.stickerUrl = picks_.at(index);
    // The callback is moved to a local and the member cleared, so a picker reports at most one
    // pick and later taps return early. No member is touched after the call, which may close the
    // sheet that holds this picker.
    auto done = std::move(onPick_);
    onPick_ = nullptr;
    done(pick);
}

// Old widgets are hidden immediately but deleted later from the event loop, while the layout
// items, owned by the caller after takeAt, are deleted here.
void StoryEmojiPicker::rebuild() {
    while (QLayoutItem* item = bodyLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    cells_.clear();
    picks_.clear();
    const MediaCatalogState& state = ChatController::I().mediaCatalogStore().catalog.value();
    const int room = this->room();
    builtFor_ = room;
    // The emoji page has no loading state, because the built-in list covers an empty or foreign
    // catalogue.
    if (kind_ == QLatin1String("emoji")) {
        pageState_ = u"emoji"_s;
        cells_ = storyEmojiList(state);
        picks_ = cells_;
        auto* grid = new QWidget;
        auto* g = new QGridLayout(grid);
        g->setContentsMargins(0, 0, 0, 0);
        g->setSpacing(0);
        // With a room of 350 this gives 7 columns, so cell 15 lands in row 2, column 1.
        const int columns = std::max(1, room / 48);
        for (int i = 0; i < cells_.size(); ++i) {
            auto* b = new QPushButton(cells_.at(i), grid);
            b->setObjectName(u"story-emoji-"_s + QString::number(i));
            b->setFlat(true);
            QFont f = uiFont(26);
            b->setFont(f);
            b->setFixedSize(48, 48);
            b->setCursor(Qt::PointingHandCursor);
            connect(b, &QPushButton::clicked, this, [this, i] { tapCell(i); });
            g->addWidget(b, i / columns, i % columns);
        }
        bodyLayout_->addWidget(grid, 0, Qt::AlignTop | Qt::AlignHCenter);
        bodyLayout_->addStretch(1);
        return;
    }
    QList<MediaItem> items;
    // The store holds one state for both kinds, so after a switch it may still describe emoji;
    // those items must not be drawn as stickers.
    if (state.kind == QLatin1String("sticker")) items = state.items;
    if (items.isEmpty() && state.loading && state.kind == QLatin1String("sticker")) {
        pageState_ = u"spinner"_s;
        bodyLayout_->addStretch(1);
        bodyLayout_->addWidget(new Spinner(22), 0, Qt::AlignCenter);
        bodyLayout_->addStretch(1);
        return;
    }
    if (items.isEmpty()) {
        // Sticker loading was handled above, so the spinner here means the catalogue still holds
        // another kind. "empty" needs a sticker state that has finished without items.
        pageState_ = state.loading || state.kind != QLatin1String("sticker") ? u"spinner"_s : u"empty"_s;
        if (pageState_ == QLatin1String("spinner")) {
            bodyLayout_->addStretch(1);
            bodyLayout_->addWidget(new Spinner(22), 0, Qt::AlignCenter);
        } else {
            bodyLayout_->addWidget(new EmptyState(quilta::tr("Não foi possível carregar.", "読み込めませんでした。", "Could not load."),
                                                  u"sentiment_dissatisfied"_s));
        }
        bodyLayout_->addStretch(1);
        return;
    }
    pageState_ = u"stickers"_s;
    auto* grid = new QWidget;
    auto* g = new QGridLayout(grid);
    g->setContentsMargins(0, 0, 0, 0);
    g->setSpacing(6);
    // n tiles of 92 px with 6-px gaps need 98n - 6 px, hence the added 6: a room of 386 fits
    // exactly 4.
    const int columns = std::max(1, (room + 6) / 98);
    for (int i = 0; i < items.size(); ++i) {
        cells_.append(storyStickerShown(items.at(i)));
        picks_.append(storyStickerPicked(items.at(i)));
        auto* tile = new QPushButton(grid);
        tile->setObjectName(u"story-sticker-"_s + QString::number(i));
        tile->setFixedSize(92, 92);
        tile->setFlat(true);
        tile->setCursor(Qt::PointingHandCursor);
        tile->setStyleSheet(u"QPushButton { background: #F1F5F9; border-radius: 8px; border: none; }"_s);
        auto* img = new NetImage(cells_.last(), tile);
        img->setFit(ImageFit::Contain);
        img->setCacheWidth(96);
        img->setGeometry(6, 6, 80, 80);
        // Clicks on the image go through to the tile, whose clicked signal makes the pick.
        img->setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(tile, &QPushButton::clicked, this, [this, i] { tapCell(i); });
        g->addWidget(tile, i / columns, i % columns);
    }
    bodyLayout_->addWidget(grid, 0, Qt::AlignTop | Qt::AlignHCenter);
    bodyLayout_->addStretch(1);
}

// Completes with the pick, or with nullopt when the sheet gives no answer or one of another shape.
QCoro::Task<std::optional<StoryEmojiPick>> showStoryEmojiPicker(QWidget* context, QString kind) {
    SheetOptions options;
    options.maxWidth = 520;
    const int windowH = context && context->window() ? context->window()->height() : 600;
    // Takes 60% of the window height within 280 to 520: 600 gives 360, while 1000 would give 600
    // and is cut to 520.
    const int height = std::clamp(int(windowH * 0.6), 280, 520);
    const SheetBuilder builder = [kind, height](const SheetCloser& close) -> QWidget* {
        auto* picker = new StoryEmojiPicker(kind, [close](StoryEmojiPick pick) {
            // The pick travels as a two-string list, emoji first and sticker address second; the
            // unpacking after the await relies on that order and length.
            close(QVariant(QStringList{pick.emoji, pick.stickerUrl}));
        });
        picker->setFixedHeight(height);
        return picker;
    };
    const std::optional<QVariant> answer = co_await showAdaptiveSheet(context, builder, options);
    if (!answer || answer->typeId() != QMetaType::QStringList) co_return std::nullopt;
    const QStringList parts = answer->toStringList();
    if (parts.size() != 2) co_return std::nullopt;
    StoryEmojiPick pick{parts.at(0), parts.at(1)};
    co_return pick;
}

}  // namespace quilta

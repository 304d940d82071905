/*
 * Keeps the picked items and the editing state, and turns them into drafts for the stories store.
 * Operations change a field and then call rebuild(), while the frequent changes of a selected
 * overlay go through the lighter canvasChanged(). Photos are decoded by detached tasks that report
 * back through itemDecoded(). Only the shown item can have a video player, which onCurrent() makes
 * and releaseVideo() gives up. closed_ turns late callbacks away, and sending_ decides whether the
 * destructor or the drafts' preparation steps release the items.
 */
#include "screens/stories/compose/story_editor.h"

#include "api/stories/stories_store.h"
#include "core/base/fire_and_forget.h"
#include "core/text/i18n.h"
#include "shell/navigator.h"
#include "screens/stories/compose/story_compose_widgets.h"
#include "screens/stories/compose/story_editor_parts.h"
#include "screens/stories/compose/story_emoji_picker.h"
#include "screens/stories/compose/story_text_composer.h"
#include "widgets/controls.h"
#include "widgets/icons.h"
#include "widgets/media/media_parts.h"
#include "widgets/media/video_frame_image.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"

#include <QtCore/QFileInfo>
#include <QtCore/QUrl>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtMultimedia/QAudioOutput>
#include <QtMultimedia/QMediaPlayer>
#include <QtMultimedia/QVideoFrame>
#include <QtMultimedia/QVideoSink>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace quilta {

using namespace Qt::Literals::StringLiterals;

// Built on the first call; later calls return the same list, so the reference stays valid.
const QList<QColor>& storyEditPalette() {
    static const QList<QColor> palette{Qt::white,           Qt::black,           QColor(0xEF, 0x44, 0x44),
                                       QColor(0xF9, 0x73, 0x16), QColor(0xFA, 0xCC, 0x15), QColor(0x22, 0xC5, 0x5E),
                                       QColor(0x0E, 0xA5, 0xE9), QColor(0x63, 0x66, 0xF1), QColor(0xEC, 0x48, 0x99)};
    return palette;
}

namespace {

// The parameters are taken by value so that they live in the coroutine's frame while the export is
// suspended. The item is released exactly once, whether the export succeeds, yields nothing or
// throws.
QCoro::Task<StoryDraft> storyPrepareRun(StoryEditItemPtr item, StoryDraft base, bool hd) {
    std::optional<PreparedImage> out;
    try {
        out = co_await exportStoryItem(item, hd);
    } catch (...) {
        item->release();
        throw;
    }
    StoryDraft d = base;
    // The result is already prepared, so the step is cleared from it. When the export yields
    // nothing, the draft keeps the original file and name and only loses its thumbnail.
    d.prepare = {};
    if (out) {
        d.file = out->file;
        d.fileName = QFileInfo(out->file).fileName();
        d.thumb = out->thumb;
        d.localCopy = true;
    } else {
        d.thumb.clear();
    }
    item->release();
    co_return d;
}

}  // namespace

// The captured shared pointer keeps the item alive after the editor is gone. The coroutine
// receives its own copies, so it does not depend on the lambda living on.
StoryPrepare StoryEditorScreen::prepareFor(StoryEditItemPtr item, StoryDraft base, bool hd) {
    return [item, base, hd]() { return storyPrepareRun(item, base, hd); };
}

// ---- Construction ----

StoryEditorScreen::StoryEditorScreen(QList<StoryPick> picks, QWidget* parent) : QWidget(parent) {
    setObjectName(u"story-editor"_s);
    setFocusPolicy(Qt::StrongFocus);
    for (const StoryPick& p : picks) items_.append(std::make_shared<StoryEditItem>(p));
    root_ = new QVBoxLayout(this);
    root_->setContentsMargins(8, 6, 8, 10);
    root_->setSpacing(6);
    topBar_ = new QWidget(this);
    stage_ = new QWidget(this);
    options_ = new QWidget(this);
    captionRow_ = new QWidget(this);
    bottom_ = new QWidget(this);
    // A layout constructed with a widget installs itself there, so layout() in the loop below is
    // not null. captionRow_ gets its layout further down and is not in that loop.
    new QVBoxLayout(topBar_);
    new QVBoxLayout(stage_);
    new QHBoxLayout(options_);
    new QVBoxLayout(bottom_);
    for (QWidget* w : {topBar_, stage_, options_, bottom_}) w->layout()->setContentsMargins(0, 0, 0, 0);
    canvas_ = new StoryEditCanvas(this, stage_);
    canvas_->hide();

    // Caption row: emoji button and the caption of the current item.
    auto* cap = new QHBoxLayout(captionRow_);
    cap->setContentsMargins(0, 0, 0, 0);
    auto* capBox = new StoryCaptionBox(captionRow_);
    capBox->setMaximumWidth(720);
    auto* capRow = new QHBoxLayout(capBox);
    capRow->setContentsMargins(6, 4, 12, 4);
    auto* emoji = new StoryEditToolButton(u"mood"_s, QString(), capBox);
    emoji->setToolTip(quilta::tr("Emoji", "絵文字", "Emoji"));
    connect(emoji, &QAbstractButton::clicked, this, [this] { openEmoji(u"caption"_s); });
    capRow->addWidget(emoji);
    caption_ = new StoryLimitedEdit(capBox);
    caption_->setObjectName(u"story-caption"_s);
    caption_->setEnterSubmits(true);
    caption_->setFrameShape(QFrame::NoFrame);
    caption_->setPlaceholderText(quilta::tr("Adicionar legenda…", "キャプションを追加…", "Add a caption…"));
    caption_->setStyleSheet(u"QTextEdit { background: transparent; color: white; }"_s);
    caption_->setFont(uiFont(14));
    QPalette hint = caption_->palette();
    hint.setColor(QPalette::PlaceholderText, QColor(255, 255, 255, 140));
    caption_->setPalette(hint);
    caption_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    caption_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int lineH = QFontMetrics(caption_->font()).lineSpacing();
    // Room for three lines: a line spacing of 18 gives 18 * 3 + 12 = 66 pixels.
    caption_->setFixedHeight(lineH * 3 + 12);
    // Typing is stored in the shown item at once, so switching items or sending needs no separate
    // save.
    connect(caption_, &QTextEdit::textChanged, this, [this] {
        if (const StoryEditItemPtr it = current()) it->caption = caption_->toPlainText();
    });
    connect(caption_, &StoryLimitedEdit::submitted, this, [this] { send(); });
    connect(caption_, &StoryLimitedEdit::escaped, this, [this] { setFocus(); });
    capRow->addWidget(caption_, 1);
    cap->addWidget(capBox, 1, Qt::AlignHCenter);

    root_->addWidget(topBar_);
    root_->addWidget(stage_, 1);
    root_->addWidget(options_);
    root_->addWidget(captionRow_);
    root_->addWidget(bottom_);
    // The limit comes from the store and may change while the editor is open, so it is read again
    // on each change as well as once now.
    connect(&StoriesStore::I(), &StoriesStore::changed, this, [this] { caption_->setLimit(StoriesStore::I().textMax()); });
    caption_->setLimit(StoriesStore::I().textMax());
    // Decoding starts after the widgets exist because itemDecoded() calls rebuild(). Video
    // playback waits for the first showEvent().
    for (const StoryEditItemPtr& it : items_) decode(it);
    loadCaption();
    rebuild();
}

StoryEditorScreen::~StoryEditorScreen() {
    closed_ = true;
    releaseVideo();
    // After a send, the preparation steps still need the photos and release them themselves;
    // releasing here would take them away too early.
    if (!sending_)
        for (const StoryEditItemPtr& it : items_) it->release();
}

// Null when there are no items, so callers test the result. The clamp keeps the lookup in range
// whatever index_ holds.
StoryEditItemPtr StoryEditorScreen::current() const {
    if (items_.isEmpty()) return nullptr;
    return items_.at(std::clamp(index_, 0, int(items_.size()) - 1));
}

// ---- Items ----

void StoryEditorScreen::decode(StoryEditItemPtr item) {
    if (!item || item->isVideo()) return;
    // The task gets a QPointer because the editor may be destroyed before the decode ends; the
    // shared pointer keeps the item itself alive.
    fireAndForget(storyEditorDecode(QPointer<StoryEditorScreen>(this), item));
}

void StoryEditorScreen::itemDecoded(const StoryEditItemPtr& item, const std::optional<QImage>& image) {
    if (closed_) return;
    // A null image counts as a failure just like no image. The item stays in the list, and
    // buildDrafts() then gives it no preparation step.
    if (!image || image->isNull()) item->failed = true;
    else item->setImage(*image);
    rebuild();
}

// The tool and the selected overlay belong to the item being left, so both are reset. index_ must
// change before loadCaption() and onCurrent(), since both read current().
void StoryEditorScreen::select(int i) {
    if (i == index_ || i < 0 || i >= items_.size()) return;
    index_ = i;
    tool_ = StoryTool::None;
    selected_.reset();
    loadCaption();
    rebuild();
    onCurrent();
}

void StoryEditorScreen::remove(int i) {
    if (i < 0 || i >= items_.size()) return;
    const StoryEditItemPtr gone = items_.takeAt(i);
    gone->release();
    if (items_.isEmpty()) {
        close();
        return;
    }
    // Removing the last of three items while it is shown brings the index from 2 back to 1. The
    // empty list was handled above, so the upper bound is at least 0.
    index_ = std::clamp(index_, 0, int(items_.size()) - 1);
    selected_.reset();
    tool_ = StoryTool::None;
    loadCaption();
    rebuild();
    onCurrent();
}

void StoryEditorScreen::addPicks(const QList<StoryPick>& picks) {
    if (picks.isEmpty() || closed_) return;
    const int room = kStoryMaxPicks - int(items_.size());
    if (room <= 0) {
        toast(quilta::tr("Até 10 por vez.", "一度に10件まで。", "Up to 10 at a time."));
        return;
    }
    const int first = int(items_.size());
    // With room for 2 and 5 picks given, the first 2 are added and the toast tells of the limit.
    for (int i = 0; i < picks.size() && i < room; ++i) items_.append(std::make_shared<StoryEditItem>(picks.at(i)));
    if (picks.size() > room) toast(quilta::tr("Até 10 por vez.", "一度に10件まで。", "Up to 10 at a time."));
    for (int i = first; i < items_.size(); ++i) decode(items_.at(i));
    rebuild();
    // `first` is the index of the first new item, so the editor jumps to what was just added.
    select(first);
}

void StoryEditorScreen::addMore() { fireAndForget(storyEditorAddMore(QPointer<StoryEditorScreen>(this))); }

void StoryEditorScreen::loadCaption() {
    // Without the blocker, setPlainText() would fire textChanged and write the text being loaded
    // back into the item.
    const QSignalBlocker quiet(caption_);
    const StoryEditItemPtr it = current();
    caption_->setPlainText(it ? it->caption : QString());
    QTextCursor c = caption_->textCursor();
    c.movePosition(QTextCursor::End);
    caption_->setTextCursor(c);
}

// ---- Video ----

void StoryEditorScreen::releaseVideo() {
    audio_ = nullptr;  // the player's own: it goes with the player
    // video_ becomes null before the player is handed over, so signals that still arrive from it
    // fail the `player != video_` test in onCurrent().
    releaseMediaPlayer(std::exchange(video_, nullptr), this);
    videoReady_ = false;
    videoFrame_ = QImage();
}

// Releasing first means there is at most one player, and moving to a photo ends playback. Call it
// after index_ has changed.
void StoryEditorScreen::onCurrent() {
    releaseVideo();
    const StoryEditItemPtr it = current();
    if (it && it->isVideo() && storyEditorPlaysVideo()) {
        video_ = new QMediaPlayer(this);
        // The audio output and the sink are children of the player, so they are destroyed with it.
        audio_ = new QAudioOutput(video_);
        video_->setAudioOutput(audio_);
        audio_->setVolume(muted_ ? 0 : 1);
        QVideoSink* sink = new QVideoSink(video_);
        video_->setVideoSink(sink);
        QMediaPlayer* player = video_;
        connect(sink, &QVideoSink::videoFrameChanged, this, [this, player](const QVideoFrame& f) {
            // A frame may still arrive from a player that has been replaced, and must not
            // overwrite the current item's picture.
            if (player != video_) return;
            videoFrame_ = videoFrameImage(f);
            if (videoView_) videoView_->update();
        });
        connect(player, &QMediaPlayer::mediaStatusChanged, this, [this, player](QMediaPlayer::MediaStatus status) {
            if (player != video_ || closed_) return;
            // Both statuses can be reported for one video, and buffering can recur, so videoReady_
            // lets the start run once per player.
            if ((status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia) && !videoReady_) {
                videoReady_ = true;
                player->setLoops(QMediaPlayer::Infinite);
                if (audio_) audio_->setVolume(muted_ ? 0 : 1);
                player->play();
                rebuild();
            } else if (status == QMediaPlayer::InvalidMedia) {
                rebuild();
            }
        });
        // The source is set after the signals are connected, so no early status or frame is
        // missed.
        video_->setSource(QUrl::fromLocalFile(it->pick.file));
    }
    rebuild();
}

// The test value wins. A length of 0 is treated as unknown, and so is any length before the player
// is ready.
std::optional<qint64> StoryEditorScreen::videoDurationMs() const {
    if (videoDurationOverride_) return videoDurationOverride_;
    if (video_ && videoReady_ && video_->duration() > 0) return video_->duration();
    return std::nullopt;
}

void StoryEditorScreen::setMuted(bool muted) {
    muted_ = muted;
    if (audio_) audio_->setVolume(muted_ ? 0 : 1);
    rebuild();
}

// ---- Tools ----

void StoryEditorScreen::setTool(StoryTool tool) {
    const StoryEditItemPtr it = current();
    if (!it || !it->ready()) return;
    // Choosing the active tool again switches it off. Text is not kept as a mode: it leaves the
    // tool at None and opens the entry for a new overlay.
    const bool turningOn = tool_ != tool;
    tool_ = turningOn ? tool : StoryTool::None;
    selected_.reset();
    if (tool == StoryTool::Text && turningOn) {
        tool_ = StoryTool::None;
        rebuild();
        editText(nullptr);
        return;
    }
    rebuild();
}

void StoryEditorScreen::setHd(bool on) {
    const StoryEditItemPtr it = current();
    if (!it || it->isVideo()) return;
    // One flag serves all photos: buildDrafts() applies it to each of them, not just the shown
    // one. The call does nothing while a video is shown.
    hd_ = on;
    rebuild();
}

void StoryEditorScreen::setPenColor(const QColor& c) {
    penColor_ = c;
    rebuild();
}

void StoryEditorScreen::setPenWidth(double w) {
    penWidth_ = w;
    rebuild();
}

void StoryEditorScreen::setMosaicWidth(double w) {
    mosaicWidth_ = w;
    rebuild();
}

void StoryEditorScreen::setShape(const QString& shape) {
    shape_ = shape;
    rebuild();
}

void StoryEditorScreen::setFilter(const QString& name) {
    if (const StoryEditItemPtr it = current()) it->filter = name;
    rebuild();
}

void StoryEditorScreen::rotate() {
    const StoryEditItemPtr it = current();
    if (!it) return;
    rotateStoryItem(*it);
    rebuild();
}

void StoryEditorScreen::resetCrop() {
    // The crop is held as fractions of the picture, so this rectangle means all of it, whatever
    // its pixel size.
    if (const StoryEditItemPtr it = current()) it->crop = QRectF(0, 0, 1, 1);
    rebuild();
}

void StoryEditorScreen::undo() {
    const StoryEditItemPtr it = current();
    if (!it) return;
    undoStoryEdit(*it, selected_);
    rebuild();
}

void StoryEditorScreen::setSelected(StoryOverlayPtr overlay) {
    // Selecting the same overlay again, or none when none is selected, needs just a repaint, not a
    // rebuild. A null overlay clears the selection.
    if (selected_ == overlay) {
        canvasChanged();
        return;
    }
    selected_ = std::move(overlay);
    rebuild();
}

void StoryEditorScreen::setSelectedSize(double size) {
    if (!selected_) return;
    selected_->size = size;
    canvasChanged();
}

void StoryEditorScreen::rotateSelected() {
    if (!selected_) return;
    // A step of pi / 12 is 15 degrees, so 24 steps make a full turn. The angle keeps adding up and
    // is not wrapped.
    selected_->rotation += 3.14159265358979323846 / 12;
    canvasChanged();
}

// Runs on each step of a gesture, so it leaves the other rows alone. The top bar is included
// because a new stroke or overlay can change whether undo is enabled.
void StoryEditorScreen::canvasChanged() {
    if (canvas_) canvas_->update();
    buildTopBar();
}

// HD needs only a photo, even one still decoding, and undo needs something to take back. Other
// keys, unknown ones included, follow whether the item is ready for editing.
bool StoryEditorScreen::toolEnabled(const QString& key) const {
    const StoryEditItemPtr it = current();
    const bool editable = it && it->ready();
    if (key == QLatin1String("story-tool-hd")) return it && !it->isVideo();
    if (key == QLatin1String("undo")) return it && (!it->strokes.isEmpty() || !it->overlays.isEmpty() || selected_);
    return editable;
}

// ---- Sending ----

QList<StoryDraft> StoryEditorScreen::buildDrafts() const {
    QList<StoryDraft> drafts;
    const StoryEditItemPtr shown = current();
    for (const StoryEditItemPtr& it : items_) {
        StoryDraft d;
        d.file = it->pick.file;
        d.fileName = it->pick.name;
        d.text = it->caption.trimmed();
        if (it->isVideo()) {
            d.kind = u"video"_s;
            d.hd = false;
            // Only the shown item has a player to ask, so other videos go out without a duration.
            if (it == shown) d.durationMs = videoDurationMs();
            d.localCopy = true;
        } else {
            d.kind = u"image"_s;
            d.hd = hd_;
            d.localCopy = !it->failed;
            // prepareFor() copies the draft as filled in so far, with its own prepare still empty.
            // A photo that failed to decode gets no step and keeps its picked file.
            if (!it->failed) d.prepare = prepareFor(it, d, hd_);
        }
        drafts.append(d);
    }
    return drafts;
}

void StoryEditorScreen::send() {
    if (items_.isEmpty() || sending_) return;
    // One photo still decoding holds back the whole batch, so the items are sent together or not
    // at all.
    for (const StoryEditItemPtr& it : items_)
        if (it->decoding()) {
            toast(quilta::tr("Ainda abrindo as fotos… tente em um instante.", "写真を読み込み中です…少し待ってからお試しください。",
                             "Still opening the photos… try again in a moment."));
            return;
        }
    const QList<StoryDraft> drafts = buildDrafts();
    // Set before close(), because leaving the screen may lead to the destructor, which would
    // otherwise release photos the queued drafts need.
    sending_ = true;
    StoriesStore::I().enqueue(drafts);
    close();
}

void StoryEditorScreen::close() {
    // Makes a second call harmless, for example Escape pressed after a send.
    if (closed_) return;
    closed_ = true;
    releaseVideo();
    Navigator* nav = Navigator::of(this);
    // Pops only when this screen is on top; otherwise the navigator would remove some other
    // screen.
    if (nav && nav->top() == this && nav->canPop()) nav->pop();
}

// ---- Keys and looks ----

void StoryEditorScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Escape works in two stages: with a tool or selection active it only clears them, and the
        // next press closes the editor.
        if (tool_ == StoryTool::None && !selected_) close();
        else {
            tool_ = StoryTool::None;
            selected_.reset();
            rebuild();
        }
        return;
    }
    if (event->key() == Qt::Key_Z && (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
        undo();
        return;
    }
    // Delete goes the same way as undo, which passes the selected overlay on to undoStoryEdit().
    // Without a selection the key falls through to the base class.
    if (event->key() == Qt::Key_Delete && selected_) {
        undo();
        return;
    }
    QWidget::keyPressEvent(event);
}

void StoryEditorScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0x0B, 0x0F, 0x17));
}

void StoryEditorScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int wide = width() >= 520 ? 1 : 0;
    // wideMode_ starts at -1, so the first resize always rebuilds. After that only crossing 520
    // does: 519 to 520 rebuilds, 600 to 900 does not.
    if (wide != wideMode_) {
        wideMode_ = wide;
        rebuild();
    }
}

void StoryEditorScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A widget can be shown again after being hidden. The guard keeps that from replacing the
    // player and restarting the video.
    if (shownOnce_) return;
    shownOnce_ = true;
    onCurrent();
}

}  // namespace quilta

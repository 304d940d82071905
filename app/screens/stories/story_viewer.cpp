/*
 * Keeps the viewer's position among authors and stories, loads what is current and decides when to
 * move on. show_ is the centre: it resets the previous story's state, raises showGeneration_ and
 * takes the video, image or text path. Once an image, a playable video or a text is ready,
 * runProgress starts unless the viewer is paused, and its timer leads through onDone and next back
 * to show_. Late callbacks carry the generation they started with and are ignored when it no
 * longer matches. Pausing folds the elapsed time into progressBase_, from which resume continues.
 */
#include "screens/stories/story_viewer.h"

#include "widgets/image_cache.h"

#include "api/stories/stories_store.h"
#include "api/stories/story_media_cache.h"
#include "core/base/fire_and_forget.h"
#include "shell/navigator.h"
#include "widgets/escape_layers.h"
#include "widgets/image_cache.h"
#include "widgets/media/media_parts.h"
#include "widgets/media/video_frame_image.h"

#include <QtCore/QTimer>
#include <QtMultimedia/QMediaPlayer>
#include <QtMultimedia/QVideoFrame>
#include <QtMultimedia/QVideoSink>
#include <QtWidgets/QLineEdit>

namespace quilta {

using namespace Qt::Literals::StringLiterals;

namespace {

bool storyIsText(const StoryItem& s) { return s.kind() == QLatin1String("text"); }
bool storyIsVideo(const StoryItem& s) { return s.kind() == QLatin1String("video"); }

bool storyIsHttp(const QString& url) {
    return url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) || url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

// Gives 0 both when everything is seen and when the list is empty, so a caller must rule out an
// empty list before using the result as an index. For seen, seen, unseen it gives 2.
int firstUnseen(const QList<StoryItemPtr>& items) {
    for (int i = 0; i < items.size(); ++i)
        if (!items.at(i)->seen) return i;
    return 0;
}

}  // namespace

StoryViewerScreen::StoryViewerScreen(QList<StoryAuthorPtr> authors, int startIndex, bool embedded,
                                     std::function<void()> onClose, std::function<void(qint64)> onAuthor, QWidget* parent)
    : QWidget(parent), authors_(std::move(authors)), startIndex_(startIndex), embedded_(embedded),
      onClose_(std::move(onClose)), onAuthor_(std::move(onAuthor)) {
    setObjectName(QStringLiteral("story-viewer"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    placeStart();
    buildChrome();
    repaint_ = new QTimer(this);
    // About 30 repaints a second, for the picture only. The end of a story comes from doneTimer_,
    // so a slow repaint does not change the timing.
    repaint_->setInterval(33);
    connect(repaint_, &QTimer::timeout, this, [this] {
        update();
        if (header_) header_->update();
    });
    longPressTimer_ = new QTimer(this);
    longPressTimer_->setSingleShot(true);
    longPressTimer_->setInterval(350);
    // The press is marked as long as well as pausing, so that it can be told from a short one.
    connect(longPressTimer_, &QTimer::timeout, this, [this] {
        longPress_ = true;
        pause();
    });
    connect(&StoriesStore::I(), &StoriesStore::changed, this, &StoryViewerScreen::onStore);
    connect(&ImageCache::I(), &ImageCache::updated, this, [this](const QString& key) {
        // The cache reports keys of any picture; only the current story's poster is a reason to
        // repaint here.
        if (const StoryItemPtr story = current(); story && !story->posterUrl().isEmpty() && ImageCache::keyFor(story->posterUrl()) == key)
            update();
    });
    // The window's Escape (the shell's) comes here before the shell's own rule, as the key does:
    // out of the reply field first, else the viewer closes (also where it fills the chat pane).
    EscapeLayers::install(this, [this] {
        if (reply_ && reply_->hasFocus()) {
            reply_->clearFocus();
            setFocus();
            return true;
        }
        close();
        return true;
    });
    QPointer<StoryViewerScreen> self(this);
    // The first story is shown from the event loop, after construction has finished, because show_
    // can call onAuthor_ into the owner. shownOnce_ keeps this from starting the story again if it
    // has been shown by then.
    QTimer::singleShot(0, this, [self] {
        if (!self || self->shownOnce_) return;
        self->shownOnce_ = true;
        self->show_();
    });
}

StoryViewerScreen::~StoryViewerScreen() {
    // Set first, so that methods reached during the teardown return early; the timers and the
    // player go while the object is still whole.
    closed_ = true;
    doneTimer_.reset();
    limitTimer_.reset();
    releaseVideo();
}

void StoryViewerScreen::placeStart() {
    // An index out of range is pulled to the nearest author: 5 with three authors becomes 2. With
    // no authors it is 0, and items() then gives an empty list.
    a_ = authors_.isEmpty() ? 0 : std::clamp(startIndex_, 0, int(authors_.size()) - 1);
    storyIndex_ = firstUnseen(items());
}

void StoryViewerScreen::setStart(QList<StoryAuthorPtr> authors, int startIndex) {
    // Compared before the move, while authors_ is still the old list. If index and length are
    // unchanged, the new list is taken over but the running story is not restarted.
    const bool again = startIndex != startIndex_ || authors.size() != authors_.size();
    authors_ = std::move(authors);
    if (!again) return;
    startIndex_ = startIndex;
    placeStart();
    QPointer<StoryViewerScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->show_();
    });
}

StoryAuthorPtr StoryViewerScreen::currentAuthor() const {
    if (a_ < 0 || a_ >= authors_.size()) return nullptr;
    return authors_.at(a_);
}

QList<StoryItemPtr> StoryViewerScreen::items() const {
    const StoryAuthorPtr author = currentAuthor();
    if (!author) return {};
    // My own entry follows the store (server stories and the send queue); with nothing left
    // there, nothing is shown.
    if (author->mine) {
        const StoryAuthorPtr me = StoriesStore::I().me();
        return me ? me->stories : QList<StoryItemPtr>();
    }
    return author->stories;
}

StoryItemPtr StoryViewerScreen::current() const {
    const QList<StoryItemPtr> list = items();
    if (list.isEmpty()) return nullptr;
    // The index is clamped for this read only, so a list that has shrunk still yields a story:
    // index 4 with three stories gives the last one.
    const StoryItemPtr item = list.at(std::clamp(storyIndex_, 0, int(list.size()) - 1));
    const StoryAuthorPtr author = currentAuthor();
    if (author && !author->mine)
        if (const StoryItemPtr fresh = StoriesStore::I().live(item)) return fresh;
    return item;
}

// ---- Progress ----

double StoryViewerScreen::progress() const {
    // While stopped, the saved part is the whole answer. While running, the time since the start
    // is added: saved 0.5, then 1500 ms of a 6000 ms story, gives 0.75.
    if (!running_ || durationMs_ <= 0) return progressBase_;
    const double run = double(Clock::I().nowMs() - runStartMs_) / double(durationMs_);
    return std::clamp(progressBase_ + run, 0.0, 1.0);
}

void StoryViewerScreen::runProgress(qint64 durationMs, bool fromZero) {
    durationMs_ = durationMs;
    if (fromZero) progressBase_ = 0;
    runStartMs_ = Clock::I().nowMs();
    running_ = true;
    // Only the rest is timed: with 0.25 done of 6000 ms the timer gets 4500 ms. Rounding up keeps
    // it from being set shorter than the remaining time.
    const qint64 left = qint64(std::ceil((1.0 - progressBase_) * double(durationMs_)));
    QPointer<StoryViewerScreen> self(this);
    doneTimer_ = Clock::I().startTimer(left, [self] {
        if (self) self->onDone();
    });
    if (repaint_ && !repaint_->isActive()) repaint_->start();
}

void StoryViewerScreen::stopProgress() {
    // Must be read before running_ is cleared; afterwards progress() would return the old base and
    // the time since the last start would be lost.
    progressBase_ = progress();
    running_ = false;
    doneTimer_.reset();
    if (repaint_) repaint_->stop();
}

void StoryViewerScreen::onDone() {
    if (closed_) return;
    running_ = false;
    // Set to exactly 1.0, so that the bar stays full if next() closes the viewer; otherwise show_
    // sets it back to 0.
    progressBase_ = 1.0;
    next();
}

// ---- Showing ----

void StoryViewerScreen::releaseVideo() {
    if (!video_) return;
    QMediaPlayer* player = video_;
    // Cleared before the player is released, so that signals it still sends fail the comparison
    // with video_ in the handlers.
    video_ = nullptr;
    frame_ = QImage();
    releaseMediaPlayer(player, this);
}

void StoryViewerScreen::show_() {
    if (closed_) return;
    const StoryItemPtr story = current();
    // The old story's timers and player are stopped before anything new begins; otherwise its end
    // could move the viewer on from the story now being shown.
    stopProgress();
    progressBase_ = 0;
    limitTimer_.reset();
    releaseVideo();
    loadFailed_ = false;
    imageFile_.clear();
    loading_ = false;
    syncChrome();
    update();
    if (!story) return;
    // From here on, work started for an earlier story holds an older number. A fetch begun under 7
    // that returns under 8 changes nothing.
    const int generation = ++showGeneration_;
    // Recorded before markSeen: should that make the store report a change, onStore compares with
    // this story's status, not the previous one's, and does not show it again.
    lastStatus_ = story->status();
    fireAndForget(StoriesStore::I().markSeen(story));
    if (onAuthor_)
        if (const StoryAuthorPtr author = currentAuthor()) onAuthor_(author->userId);
    if (storyIsVideo(*story) && story->ready()) {
        showVideo(story, generation);
    } else if (story->ready() && !storyIsText(*story)) {
        fireAndForget(showImage(story, generation));
    } else {
        // Texts land here and start at once, as there is nothing to load. A story that is not
        // ready lands here too, but its progress stays still until onStore sees it become ready.
        durationMs_ = kShowMs;
        if (!paused_ && story->ready()) runProgress(kShowMs, true);
    }
    syncChrome();
}

QCoro::Task<void> StoryViewerScreen::showImage(StoryItemPtr story, int generation) {
    QPointer<StoryViewerScreen> self(this);
    std::optional<QString> file;
    // A local file comes first, then the cache; only when both are missing is there a fetch, and
    // with it the loading state and the time limit.
    if (story->hasLocal()) file = story->localPath;
    else file = StoryMediaCache::cached(story->id(), u"media"_s);
    if (!file) {
        loading_ = true;
        syncChrome();
        update();
        // The fetch or the 40-s limit, whichever comes first.
        auto outcome = std::make_shared<std::optional<std::optional<QString>>>();
        // The outer optional says whether the race is decided, the inner one whether there is a
        // file. At 40000 ms the timer stores "decided, no file" and reports the failure. The state
        // is shared because the timer's callback and the coroutine both need it, whichever lasts
        // longer.
        limitTimer_ = Clock::I().startTimer(kImageLimitMs, [outcome, self, generation] {
            if (!outcome->has_value()) *outcome = std::optional<QString>();
            if (self && self->showGeneration_ == generation) self->onImageKnown(generation, std::nullopt);
        });
        const qint64 id = story->id();
        const QString url = story->mediaUrl();
        std::optional<QString> fetched = co_await StoryMediaCache::get(id, url);
        // The widget may be gone, so self is tested before any member is read. The outcome must be
        // tested as well: a timeout leaves the generation unchanged, and a late fetch would
        // otherwise start the progress a second time.
        if (!self || self->closed_ || self->showGeneration_ != generation || outcome->has_value()) co_return;
        *outcome = fetched;
        self->limitTimer_.reset();
        file = fetched;
    }
    if (!self || self->closed_ || self->showGeneration_ != generation) co_return;
    self->onImageKnown(generation, file);
}

void StoryViewerScreen::onImageKnown(int generation, std::optional<QString> file) {
    if (closed_ || showGeneration_ != generation) return;
    limitTimer_.reset();
    imageFile_ = file.value_or(QString());
    if (file) {
        QImage decoded(*file);
        if (!decoded.isNull()) image_ = decoded;
    }
    loading_ = false;
    loadFailed_ = !file;
    // A picture gets 6000 ms and a failed load 4000 ms, so a failure also moves on by itself.
    // While paused only the duration is stored, and resume() starts the run with it.
    if (!paused_) runProgress(file ? kShowMs : kFailMs, true);
    else durationMs_ = file ? kShowMs : kFailMs;
    syncChrome();
    update();
    prefetchNext();
}

void StoryViewerScreen::showVideo(const StoryItemPtr& story, int generation) {
    std::optional<QString> file;
    if (story->hasLocal()) file = story->localPath;
    else file = StoryMediaCache::cached(story->id(), u"media"_s);
    const QString url = story->mediaUrl();
    if (!file && (url.isEmpty() || !storyIsHttp(url))) {
        loadFailed_ = true;
        durationMs_ = kFailMs;
        syncChrome();
        update();
        return;
    }
    video_ = createMediaPlayer(this, true);
    loading_ = true;
    QMediaPlayer* player = video_;
    const bool fromNetwork = !file;
    connect(player->videoSink(), &QVideoSink::videoFrameChanged, this, [this, player](const QVideoFrame& f) {
        // A late frame from a player already released must not replace the picture of the story
        // that followed.
        if (player != video_ || !f.isValid()) return;
        frame_ = videoFrameImage(f);
        update();
    });
    QPointer<StoryViewerScreen> self(this);
    connect(player, &QMediaPlayer::mediaStatusChanged, this, [self, player, generation](QMediaPlayer::MediaStatus s) {
        if (!self || player != self->video_) return;
        if (s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::BufferedMedia) {
            // Loaded and buffered can both be reported for one source. onVideoReady clears
            // loading_, so the second report does not restart the progress.
            if (self->loading_) self->onVideoReady(generation);
        } else if (s == QMediaPlayer::InvalidMedia) {
            self->onVideoFailed(generation);
        }
    });
    connect(player, &QMediaPlayer::errorOccurred, this, [self, player, generation](QMediaPlayer::Error e, const QString&) {
        if (self && player == self->video_ && e != QMediaPlayer::NoError) self->onVideoFailed(generation);
    });
    limitTimer_ = Clock::I().startTimer(kVideoInitMs, [self, generation] {
        // Counts only while still loading; a video that became ready in time is left alone.
        if (self && self->loading_) self->onVideoFailed(generation);
    });
    // The source is set after the handlers and the limit are in place, so that no early status or
    // error is missed.
    player->setSource(file ? QUrl::fromLocalFile(*file) : QUrl(url));
    // The player streams the address itself. This separate fetch fills the cache for a later
    // showing, and only if onUnmetered says yes.
    if (fromNetwork) fireAndForget(cacheIfUnmetered(story->id(), url));
    syncChrome();
    update();
}

void StoryViewerScreen::onVideoReady(int generation) {
    if (closed_ || showGeneration_ != generation || !video_) return;
    limitTimer_.reset();
    const StoryItemPtr story = current();
    const qint64 cap = qint64(StoriesStore::I().maxVideoS()) * 1000;
    qint64 length = video_->duration();
    // The player's own length comes first, then the story's, then the cap. With a cap of 30 s, a
    // 45 s video moves on after 30000 ms; if the player reports 0 and the story 12000, it runs
    // 12000 ms.
    if (length < 1) length = story && story->durationMs() >= 1 ? story->durationMs() : cap;
    loading_ = false;
    video_->play();
    if (!paused_) runProgress(std::min(length, cap), true);
    else {
        durationMs_ = std::min(length, cap);
        video_->pause();
    }
    syncChrome();
    prefetchNext();
}

void StoryViewerScreen::onVideoFailed(int generation) {
    if (closed_ || showGeneration_ != generation) return;
    limitTimer_.reset();
    // One broken source can report both invalid media and an error. Releasing the player clears
    // video_, so the second report is ignored and the 4000 ms do not start over.
    releaseVideo();
    loadFailed_ = true;
    loading_ = false;
    if (!paused_) runProgress(kFailMs, true);
    else durationMs_ = kFailMs;
    syncChrome();
    update();
    prefetchNext();
}

void StoryViewerScreen::prefetchNext() {
    StoryItemPtr nextItem;
    const QList<StoryItemPtr> list = items();
    // Picks the story that next() would go to: the following one of this author, else the next
    // author's first unseen.
    if (storyIndex_ + 1 < list.size()) {
        nextItem = list.at(storyIndex_ + 1);
    } else if (a_ + 1 < authors_.size()) {
        const QList<StoryItemPtr> following = authors_.at(a_ + 1)->stories;
        if (!following.isEmpty()) nextItem = following.at(firstUnseen(following));
    }
    if (!nextItem || storyIsText(*nextItem) || nextItem->hasLocal()) return;
    const QString url = nextItem->mediaUrl();
    if (url.isEmpty() || StoryMediaCache::cached(nextItem->id(), u"media"_s)) return;
    // Images are fetched right away, other kinds only if onUnmetered says yes.
    if (nextItem->kind() == QLatin1String("image")) fireAndForget(StoryMediaCache::get(nextItem->id(), url));
    else fireAndForget(prefetchWhenUnmetered(nextItem->id(), url));
}

QCoro::Task<void> StoryViewerScreen::prefetchWhenUnmetered(qint64 id, QString url) {
    const bool unmetered = co_await StoryMediaCache::onUnmetered();
    if (unmetered) co_await StoryMediaCache::get(id, url);
}

QCoro::Task<void> StoryViewerScreen::cacheIfUnmetered(qint64 id, QString url) {
    const bool unmetered = co_await StoryMediaCache::onUnmetered();
    if (unmetered) co_await StoryMediaCache::get(id, url);
}

void StoryViewerScreen::onStore() {
    if (closed_) return;
    const StoryItemPtr story = current();
    if (!story) {
        syncChrome();
        update();
        return;
    }
    // Starts over only when the status has changed to ready and no media has been taken up yet.
    // Any other change just refreshes the controls, since show_ would set the progress back to 0.
    if (story->status() != lastStatus_ && story->ready() && !video_ && imageFile_.isEmpty() && story->localPath.isEmpty() &&
        !storyIsText(*story)) {
        show_();
        return;
    }
    syncChrome();
    update();
}

// ---- Navigation ----

void StoryViewerScreen::next() {
    if (closed_) return;
    const QList<StoryItemPtr> list = items();
    // Within an author the order is strict, even past stories already seen; a new author starts at
    // the first unseen, and after the last author the viewer closes.
    if (storyIndex_ + 1 < list.size()) {
        ++storyIndex_;
    } else if (a_ + 1 >= authors_.size()) {
        close();
        return;
    } else {
        ++a_;
        storyIndex_ = firstUnseen(items());
    }
    show_();
}

void StoryViewerScreen::prev() {
    if (closed_) return;
    // Going back to the previous author lands on their first story, not the last or the first
    // unseen. On the very first story of all it is shown again from the start.
    if (storyIndex_ >= 1) {
        --storyIndex_;
    } else if (a_ == 0) {
        progressBase_ = 0;
    } else {
        --a_;
        storyIndex_ = 0;
    }
    show_();
}

void StoryViewerScreen::close() {
    if (closed_) return;
    if (embedded_) {
        stopProgress();
        // closed_ stays false when embedded, so the owner can start the same viewer again through
        // setStart.
        if (onClose_) onClose_();
        return;
    }
    Navigator* nav = Navigator::of(this);
    if (!nav || !nav->canPop() || nav->top() != this) {
        stopProgress();
        closed_ = true;
        return;
    }
    // The page can be destroyed inside maybePop, so self is checked before closed_ is written. If
    // the pop is refused, closed_ stays false and the viewer goes on working.
    QPointer<StoryViewerScreen> self(this);
    stopProgress();
    if (nav->maybePop() && self) self->closed_ = true;
}

void StoryViewerScreen::pause() {
    paused_ = true;
    // Saves the elapsed part for resume(). Loads that finish while paused_ is set store their
    // duration without running.
    stopProgress();
    if (video_) video_->pause();
    syncChrome();
}

void StoryViewerScreen::resume() {
    // While the reply field has focus the viewer stays paused, so the story does not move on under
    // someone typing.
    if (reply_ && reply_->hasFocus()) return;
    paused_ = false;
    const StoryItemPtr story = current();
    // A story still loading is not started here, because its load handler does it once paused_ is
    // false. runProgress continues from progressBase_, which only stopProgress brings up to date,
    // so this belongs after a pause().
    if (story && progressBase_ < 1.0 && !loading_ && story->ready() && !(storyIsVideo(*story) && !video_ && !loadFailed_))
        runProgress(durationMs_, false);
    if (video_) video_->play();
    syncChrome();
}

void StoryViewerScreen::togglePause() {
    if (paused_) resume();
    else pause();
}

void StoryViewerScreen::moveAfterRemoval() {
    const QList<StoryItemPtr> list = items();
    if (list.isEmpty()) {
        storyIndex_ = 0;
        if (a_ + 1 >= authors_.size()) {
            close();
            return;
        }
        // The emptied author stays in the list, so the index has to step past them.
        ++a_;
        storyIndex_ = firstUnseen(items());
        show_();
        return;
    }
    // The story after the removed one has moved into its place, so the index normally stays:
    // removing 1 of 0 to 2 shows the former 2. Removing the last, 2, leaves two stories and the
    // clamp gives 1.
    storyIndex_ = std::clamp(storyIndex_, 0, int(list.size()) - 1);
    show_();
}

}  // namespace quilta

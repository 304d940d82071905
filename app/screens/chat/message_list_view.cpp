/*
 * Measures, scrolls and handles the pointer for a list whose row heights start as estimates. Model
 * signals update heights_ and measured_, which run parallel to the model's rows, and end in
 * relayout(). That measures the rows around the view, restores the scroll position from the anchor
 * or the end, then refreshes pixels, live widgets and the text label. idleMeasure() works through
 * the remaining rows, newest first. Geometry comes from tops_, rebuilt lazily, so code that
 * changes heights_ must set topsDirty_. Pointer handlers turn a position into a row and a hit, and
 * many outcomes leave as signals.
 */
#include "screens/chat/message_list_view.h"

#include "core/media/downloads_in_flight.h"
#include "core/media/media_auto_download.h"
#include "core/models/conversation.h"
#include "core/text/app_lang.h"
#include "core/text/i18n.h"
#include "core/text/text_scale.h"
#include "screens/chat/bodies/audio_bubble.h"
#include "screens/chat/steady_scroll_bar.h"
#include "widgets/avatar.h"
#include "widgets/badges.h"
#include "widgets/chat_tiles.h"
#include "widgets/gif_frames.h"
#include "widgets/icons.h"
#include "widgets/image_cache.h"
#include "widgets/ui_style.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolTip>

#include <QtCore/QScopedValueRollback>

#include <algorithm>
#include <cmath>

namespace quilta {

namespace {
// Space above the first row and below the last. tops_ does not contain it, so code that turns
// tops_ into content coordinates has to add it.
constexpr double kListPadV = 12;
constexpr int kIdleBudgetMs = 6;

}  // namespace

MessageListView::MessageListView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBar(new SteadyScrollBar);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(40);
    setupKeyboard();
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    // every paint fills what it paints, so moved pixels can stay where they are moved to
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    idle_.setSingleShot(true);
    idle_.setInterval(0);
    connect(&idle_, &QTimer::timeout, this, &MessageListView::idleMeasure);
    // 50 ms gives at most 20 repaints a second, and syncAnimation() runs the timer just while a
    // row that moves is in sight.
    animation_.setInterval(50);
    connect(&animation_, &QTimer::timeout, viewport(), qOverload<>(&QWidget::update));
    connect(&ImageCache::I(), &ImageCache::updated, this, &MessageListView::onImageUpdated);
    // a moving GIF or sticker in sight: paint its next frame
    connect(&GifFrames::I(), &GifFrames::frameChanged, viewport(), [this] { viewport()->update(); });
    connect(&DownloadsInFlight::I(), &DownloadsInFlight::changed, viewport(), [this] { viewport()->update(); });
    connect(&MediaAutoDownload::I(), &MediaAutoDownload::changed, this, &MessageListView::onMediaRulesChanged);
    // Text size and language change the layouts without changing the width, so the stored width is
    // spoiled to make relayout() start from estimates again.
    auto restyle = [this] {
        width_ = -1;
        relayout();
    };
    connect(&TextScale::value(), &ObservableBase::changed, this, restyle);
    connect(&AppLang::code(), &ObservableBase::changed, this, restyle);
    // A single shot without delay turns several starts before the next event loop turn into one
    // relayout().
    embedRelayout_.setSingleShot(true);
    embedRelayout_.setInterval(0);
    connect(&embedRelayout_, &QTimer::timeout, this, &MessageListView::relayout);
}

MessageListView::~MessageListView() = default;

void MessageListView::setModel(MessageListModel* model) {
    if (model_) disconnect(model_, nullptr, this, nullptr);
    model_ = model;
    if (model_) {
        // The anchor has to be moved while the leaving rows still have their indexes and heights.
        // The height lists are cut later, on rowsRemoved, when the model no longer has the rows.
        connect(model_, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                [this](const QModelIndex&, int f, int l) { onRowsAboutToBeRemoved(f, l); });
        connect(model_, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex&, int f, int l) { onRowsInserted(f, l); });
        connect(model_, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex&, int f, int l) { onRowsRemoved(f, l); });
        connect(model_, &QAbstractItemModel::dataChanged, this, &MessageListView::onDataChanged);
        connect(model_, &QAbstractItemModel::modelReset, this, &MessageListView::onReset);
        connect(model_, &QAbstractItemModel::layoutChanged, this, &MessageListView::onReset);
        connect(model_, &MessageListModel::emptyStateChanged, viewport(), qOverload<>(&QWidget::update));
    }
    // A null model takes this path as well: the lists are emptied and relayout() returns at once.
    onReset();
}

// Rows are at most 1120 wide until the upper clamp is reached: a 1400 viewport gets 140 on each
// side, while an 800 one would get -160 and is clamped to 12, leaving 776 for the row.
double MessageListView::sidePadding(double viewportWidth) {
    return std::clamp((viewportWidth - 1120) / 2, 12.0, 4000.0);
}

double MessageListView::rowWidth() const {
    const double vw = viewport()->width();
    // The lower bound of 1 keeps a collapsed viewport from giving a zero or negative width, and
    // guarantees that a width_ of -1 differs from the result.
    return qMax(1.0, vw - 2 * sidePadding(vw));
}

// ---- heights and positions ----

double MessageListView::estimateHeight(int row) const {
    const MessageListRow& r = model_->row(row);
    switch (r.kind) {
    case MessageListRow::Kind::Day: return 44;
    case MessageListRow::Kind::Loading: return 40;
    case MessageListRow::Kind::Activity: return 50;
    case MessageListRow::Kind::Message: break;
    }
    // Before a message has been measured the average is 56. Later estimates are drawn towards the
    // heights really seen, which keeps the total height from jumping as much when rows are
    // measured.
    const double avg = measuredCount_ > 0 ? measuredSum_ / measuredCount_ : 56;
    const double textW = qMax(60.0, bubbleMaxWidth(rowWidth()) - 24);
    // With textW 600, a 200-character body gives ceil(2.47) = 3 lines. A block start without
    // reactions or sender then has h = 10 + 16 + 57 = 83, and with an average of 56 the estimate
    // is 70.
    const double lines = std::ceil(qMax<qsizetype>(1, r.message.body().size()) * 7.4 / textW);
    double h = (r.blockStart ? 10 : 2) + 16 + 19 * lines + (r.message.reactions().isEmpty() ? 0 : 26);
    if (r.showSender && !r.message.isMine()) h += 19;
    return std::ceil(std::isfinite(h) ? (h + avg) / 2 : avg);
}

// Replaces the estimate of one row by its real height. True means a height was taken just now,
// which callers use to tell whether positions may have moved; a row already measured or an index
// out of range gives false.
bool MessageListView::measure(int row) {
    if (!model_ || row < 0 || row >= heights_.size() || measured_[row]) return false;
    const std::shared_ptr<const MessageRowLayout> layout = layoutFor(row);
    // Rounding up to whole pixels, as estimateHeight() does too, keeps the sums in tops_ whole, so
    // neighbouring rows meet without fractional seams.
    heights_[row] = std::ceil(layout->height());
    measured_[row] = true;
    if (model_->row(row).kind == MessageListRow::Kind::Message) {
        measuredSum_ += layout->height();
        ++measuredCount_;
    }
    topsDirty_ = true;
    return true;
}

std::shared_ptr<const MessageRowLayout> MessageListView::rowLayout(const QString& key) const {
    const int row = model_ ? model_->indexOfKey(key) : -1;
    if (row < 0) return nullptr;
    return layoutFor(row);
}

// Layouts are built on demand and cached by row key, so insertions and removals elsewhere do not
// disturb them. A cached layout is returned without looking at the row's content, so whatever
// changes that content or its view state must call invalidateRow() or remove the key first.
std::shared_ptr<const MessageRowLayout> MessageListView::layoutFor(int row) const {
    const MessageListRow& r = model_->row(row);
    auto it = layouts_.constFind(r.key);
    if (it != layouts_.constEnd()) return *it;
    RowViewState state;
    state.toolExpanded = toolExpanded_.contains(r.key);
    if (r.kind == MessageListRow::Kind::Message && !r.message.clientMsgId().isEmpty()) {
        state.uploadStage = uploadStages_.value(r.message.clientMsgId());
    }
    if (r.kind == MessageListRow::Kind::Message) fillBodyState(r, state);
    if (r.kind == MessageListRow::Kind::Message && embeds_) {
        state.embed = embeds_->slotFor(r.message, embedMaxWidth(r));
        slotsUsed_.insert(r.key, state.embed);
        if (state.embed) {
            // A size already known for this row replaces the one in the slot, so rebuilding the
            // layout does not change the room reserved for the live widget.
            if (auto known = embedSizes_.constFind(r.key); known != embedSizes_.constEnd()) state.embed->size = *known;
        }
    }
    auto layout = withStrip(r, MessageRowLayout::build(r, rowWidth(), state, devicePixelRatioF()));
    layouts_.insert(r.key, layout);
    return layout;
}

// The old height stays in heights_ until measure() replaces it, so the rows below do not jump in
// between. An index of -1 from a failed key lookup is ignored. Callers still have to call
// relayout().
void MessageListView::invalidateRow(int row) {
    if (row < 0 || row >= heights_.size()) return;
    layouts_.remove(model_->row(row).key);
    measured_[row] = false;
    topsDirty_ = true;
}

// Running sums of the heights: rows of 40, 60 and 50 give tops 0, 40 and 100, and contentHeight()
// is then 24 + 100 + 50 = 174. Changes just set the flag, so a batch of them costs one pass.
void MessageListView::ensureTops() const {
    if (!topsDirty_ && tops_.size() == heights_.size()) return;
    tops_.resize(heights_.size());
    double y = 0;
    for (qsizetype i = 0; i < heights_.size(); ++i) {
        tops_[i] = y;
        y += heights_[i];
    }
    topsDirty_ = false;
}

double MessageListView::contentHeight() const {
    ensureTops();
    if (heights_.isEmpty()) return 0;
    return 2 * kListPadV + tops_.last() + heights_.last();
}

double MessageListView::maxScroll() const { return qMax(0.0, contentHeight() - viewport()->height()); }

// Binary search over the row bottoms. With heights 40, 60 and 50 the bottoms lie at 52, 112 and
// 162, so y = 60 gives row 1. Past the last row the result is the row count, which callers must
// check before using it as an index.
int MessageListView::firstRowBelow(double y) const {
    ensureTops();
    // first row whose bottom (in content coordinates) lies below y
    int lo = 0, hi = int(heights_.size());
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (kListPadV + tops_[mid] + heights_[mid] > y) hi = mid;
        else lo = mid + 1;
    }
    return lo;
}

int MessageListView::measuredRows() const { return int(std::count(measured_.begin(), measured_.end(), true)); }

void MessageListView::measureAll() {
    for (int i = 0; i < heights_.size(); ++i) measure(i);
    relayout();
}

// ---- scrolling ----

void MessageListView::updateAnchor() {
    // An empty list follows the end, so the first messages to arrive show the newest one.
    if (heights_.isEmpty()) {
        anchorKey_.clear();
        stickBottom_ = true;
        return;
    }
    // Following the newest message is given up only by the user's own scrolling (or a page that
    // asks for another place); rows that change their heights never end it. A place that lands at
    // the end (or within a few pixels of it) follows from then on.
    if (distanceFromBottom() <= kFollowSlack) stickBottom_ = true;
    int r = qMin(firstRowBelow(scrollTop_), int(heights_.size()) - 1);
    // hold on to a message rather than a day label or the loading row: those stay at the top
    // of their day or of the list while older rows arrive under them
    const double bottom = scrollTop_ + viewport()->height();
    for (int i = r; i < heights_.size() && kListPadV + tops_[i] < bottom; ++i) {
        if (model_->row(i).kind == MessageListRow::Kind::Message) {
            r = i;
            break;
        }
    }
    anchorKey_ = model_->row(r).key;
    // Negative when the row begins above the view. With its top at 12 + 500 and scrollTop_ at 520
    // the offset is -8; after 300 pixels of older rows arrive, relayout() computes 812 + 8 = 820
    // and the message stays where it was on screen.
    anchorOffset_ = kListPadV + tops_[r] - scrollTop_;
}

void MessageListView::applyScroll(double top) {
    // scrollTop_ keeps the exact position while the bar holds a rounded one. scrollContentsBy()
    // ignores the bar's change during this call, as it would otherwise overwrite the exact value
    // and start another relayout().
    scrollTop_ = std::clamp(top, 0.0, maxScroll());
    QScrollBar* bar = verticalScrollBar();
    // placing the bar may show or hide it, which resizes the viewport and lays out again in here
    const QScopedValueRollback placing(applyingScroll_, true);
    if (auto* steady = dynamic_cast<SteadyScrollBar*>(bar)) {
        steady->place(int(std::ceil(maxScroll())), viewport()->height(), int(std::lround(scrollTop_)));
    } else {
        // The range goes first, because QScrollBar clamps a value to the range it has at that
        // moment.
        bar->setRange(0, int(std::ceil(maxScroll())));
        bar->setPageStep(viewport()->height());
        bar->setValue(int(std::lround(scrollTop_)));
    }
}

// The common end of changes to rows, width or position. It picks the scroll target, measures
// around it, places the bar, takes a new anchor and then brings the parts that depend on the
// geometry up to date.
void MessageListView::relayout() {
    if (!model_) return;
    const double w = rowWidth();
    // Row heights depend on the width, so a new width discards the layouts and the measured
    // average and puts every row back to an estimate.
    if (w != width_) {
        width_ = w;
        layouts_.clear();
        std::fill(measured_.begin(), measured_.end(), false);
        measuredSum_ = 0;
        measuredCount_ = 0;
        for (int i = 0; i < heights_.size(); ++i) heights_[i] = estimateHeight(i);
        topsDirty_ = true;
    }
    const double vh = viewport()->height();
    double target = scrollTop_;
    // Following the end wins over the anchor. If the anchor key is empty or unknown, the present
    // scroll position is kept, clamped to the content.
    const auto aim = [this, &target] {
        ensureTops();
        if (stickBottom_) {
            target = maxScroll();
        } else if (const int r = anchorKey_.isEmpty() ? -1 : model_->indexOfKey(anchorKey_); r >= 0) {
            target = kListPadV + tops_[r] - anchorOffset_;
        }
        target = std::clamp(target, 0.0, maxScroll());
    };
    // Measuring replaces estimates, which moves the tops and so the target, and can bring
    // unmeasured rows into range. The passes repeat until nothing new is measured, with six as the
    // limit.
    for (int pass = 0; pass < 6; ++pass) {
        aim();
        bool changed = false;
        // The range reaches half a screen beyond the view on both sides: a target of 2000 with a
        // height of 800 covers content from 1600 to 3200.
        const int from = firstRowBelow(target - vh / 2);
        for (int i = from; i < heights_.size(); ++i) {
            if (kListPadV + tops_[i] > target + vh * 1.5) break;
            changed |= measure(i);
        }
        if (!changed) break;
    }
    aim();  // the heights the last pass measured
    // Stored before applyScroll(), since placing the bar can deliver a resize event, and
    // resizeEvent() lays out again unless the size matches this one.
    laidOutSize_ = viewport()->size();
    applyScroll(target);
    updateAnchor();
    if (!heights_.isEmpty() && model_) {
        // a new oldest message (an older page arrived) arms the signal again
        QString oldest;
        for (const MessageListRow& r : model_->rows()) {
            if (r.kind == MessageListRow::Kind::Message) {
                oldest = r.key;
                break;
            }
        }
        if (oldest != oldestKey_) {
            oldestKey_ = oldest;
            nearArmed_ = true;
        }
    }
    checkNearOldest();
    // Rows outside the measured range still hold estimates, so the idle timer is started to work
    // through them.
    if (measuredRows() < heights_.size() && !idle_.isActive()) idle_.start();
    syncAnimation();
    syncEmbeds();
    placeSelectableText();
    // Comes last, because it compares the rectangles on screen with the final scroll position and
    // heights.
    refreshViewport();
}

// Emits nearOldest() once per approach to the top. Scrolling away beyond kNearOldest, or a new
// oldest message found by relayout(), arms it again.
void MessageListView::checkNearOldest() {
    if (!model_ || heights_.isEmpty()) return;
    if (scrollTop_ > kNearOldest) {
        nearArmed_ = true;
        return;
    }
    if (!nearArmed_) return;
    // Cleared before the signal, so a slot that changes the model and gets back here through
    // relayout() does not cause a second emission for the same oldest message.
    nearArmed_ = false;
    emit nearOldest();
}

void MessageListView::scrollContentsBy(int, int) {
    if (applyingScroll_) return;
    scrollTop_ = verticalScrollBar()->value();
    // the user scrolled: the view follows new messages only while it stays at the end
    stickBottom_ = distanceFromBottom() <= kFollowSlack;
    // The anchor is taken from the new position first, because relayout() aims at the anchor and
    // would otherwise scroll back to the old place.
    updateAnchor();
    // rows that came into view get measured; the anchor keeps the view where the user put it
    relayout();
}

bool MessageListView::isAtBottom() const { return scrollTop_ >= maxScroll() - 1; }

double MessageListView::distanceFromBottom() const { return qMax(0.0, maxScroll() - scrollTop_); }

bool MessageListView::isNearOldest() const { return model_ && !heights_.isEmpty() && scrollTop_ <= kNearOldest; }

// Places the view a given number of pixels above the end; a distance that is not finite counts as
// 0. Without a model or a visible, usable viewport the request is kept in pendingDistance_, where
// a negative value means that none is waiting.
void MessageListView::setDistanceFromBottom(double distance) {
    distance = std::isfinite(distance) ? qMax(0.0, distance) : 0.0;
    if (!model_ || viewport()->height() <= 1 || !isVisible()) {
        pendingDistance_ = distance;
        return;
    }
    pendingDistance_ = -1;
    relayout();  // the current width's heights
    // measure from the newest row up until the distance and one screen more are covered
    const double need = distance + viewport()->height() * 1.5;
    double covered = 0;
    bool changed = false;
    for (int i = int(heights_.size()) - 1; i >= 0 && covered < need; --i) {
        changed |= measure(i);
        covered += heights_[i];
    }
    if (changed) ensureTops();
    stickBottom_ = distance <= kFollowSlack;
    applyScroll(maxScroll() - distance);
    updateAnchor();
    relayout();
}

void MessageListView::scrollToBottom() {
    stickBottom_ = true;
    relayout();
}

// Centres a row by writing the anchor directly and letting relayout() reach it. An unknown key
// changes nothing.
void MessageListView::scrollToKey(const QString& key) {
    if (!model_) return;
    const int r = model_->indexOfKey(key);
    if (r < 0) return;
    measure(r);
    ensureTops();
    stickBottom_ = false;
    anchorKey_ = key;
    // Needs the real height, hence the measuring above. A 200-pixel row in an 800-pixel view gets
    // offset 300; a row taller than the view gets 0, so its beginning shows.
    anchorOffset_ = qMax(0.0, (viewport()->height() - heights_[r]) / 2);
    relayout();
}

// ---- model changes ----

void MessageListView::onRowsAboutToBeRemoved(int first, int last) {
    if (stickBottom_ || anchorKey_.isEmpty()) return;
    const int a = model_->indexOfKey(anchorKey_);
    if (a < first || a > last) return;
    ensureTops();
    // the anchored row goes: hold on to the row after the removed ones (or the one before)
    const int n = last + 1 < heights_.size() ? last + 1 : first - 1;
    if (n < 0) {
        anchorKey_.clear();
        return;
    }
    anchorKey_ = model_->row(n).key;
    // The row after the gap takes the place of the first removed one. If the removed rows span 500
    // to 600 and scrollTop_ is 480, the offset is 12 + 600 - 480 - 100 = 32, just where the first
    // removed row stood.
    anchorOffset_ = kListPadV + tops_[n] - scrollTop_ - (n > last ? (tops_[last] + heights_[last] - tops_[first]) : 0);
}

void MessageListView::onRowsInserted(int first, int last) {
    // Sending a message brings the view to the end even if the user had scrolled up; other
    // arrivals leave the position to the anchor.
    if (ownSendAtEnd(first, last)) stickBottom_ = true;
    for (int i = first; i <= last; ++i) {
        heights_.insert(i, 0);
        measured_.insert(i, false);
        // A row that comes (back) under a key laid out before is laid out afresh: the activity row
        // leaves and returns under one key with another phase, and a moved row may have changed.
        layouts_.remove(model_->row(i).key);
    }
    for (int i = first; i <= last; ++i) heights_[i] = estimateHeight(i);
    topsDirty_ = true;
    relayout();
}

bool MessageListView::ownSendAtEnd(int first, int last) const {
    // True when the inserted span holds a pending message of the user's own and no message row
    // follows the span. An older page therefore does not pull the view down.
    bool own = false;
    for (int i = first; i <= last; ++i) {
        const MessageListRow& r = model_->row(i);
        if (r.kind == MessageListRow::Kind::Message && r.message.isMine() && r.message.isPending()) own = true;
    }
    if (!own) return false;
    // the newest message of the list: only the activity bubble may stand below it
    for (int i = last + 1; i < model_->rowCount(); ++i)
        if (model_->row(i).kind == MessageListRow::Kind::Message) return false;
    return true;
}

void MessageListView::onRowsRemoved(int first, int last) {
    heights_.remove(first, last - first + 1);
    measured_.remove(first, last - first + 1);
    topsDirty_ = true;
    // Indexes have shifted, so the next idleMeasure() begins again from the newest row.
    idleCursor_ = -1;
    relayout();
}

void MessageListView::onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight) {
    // Rows in reach are measured again by the relayout() below; those farther away keep their old
    // height until idle time or scrolling reaches them.
    for (int i = topLeft.row(); i <= bottomRight.row(); ++i) invalidateRow(i);
    relayout();
}

// Drops what was kept for the former rows, including the live widgets, and starts at the end with
// estimated heights. heights_ and measured_ must match the model's row count again before
// relayout() uses them.
void MessageListView::onReset() {
    dropSelectableText();
    pictures_.clear();
    forgetShown();
    for (LiveEmbed& e : live_) disposeEmbed(e.widget);
    live_.clear();
    embedSizes_.clear();
    slotsUsed_.clear();
    peakLive_ = 0;
    heights_.clear();
    measured_.clear();
    layouts_.clear();
    topsDirty_ = true;
    stickBottom_ = true;
    anchorKey_.clear();
    scrollTop_ = 0;
    idleCursor_ = -1;
    if (model_) {
        const int n = model_->rowCount();
        heights_.resize(n);
        measured_.fill(false, n);
        for (int i = 0; i < n; ++i) heights_[i] = estimateHeight(i);
    }
    relayout();
}

void MessageListView::onImageUpdated() {
    if (!model_) return;
    // an avatar photo may have arrived for a row that keeps a picture or stays on screen
    pictures_.clear();
    forgetShown();
    // Keys are collected first, because invalidateRow() removes entries from layouts_ and would
    // invalidate the iterator of the loop.
    QList<QString> stale;
    for (auto it = layouts_.cbegin(); it != layouts_.cend(); ++it) {
        if ((*it)->hasPictures()) stale.append(it.key());
    }
    for (const QString& key : stale) invalidateRow(model_->indexOfKey(key));
    if (!stale.isEmpty()) relayout();
    else viewport()->update();
}

// Walks from the newest row to the oldest in short slices, so that long lists get real heights
// without blocking input. The anchor or the followed end keeps the view in place when those
// heights differ from the estimates.
void MessageListView::idleMeasure() {
    if (!model_) return;
    QElapsedTimer budget;
    budget.start();
    if (idleCursor_ < 0 || idleCursor_ >= heights_.size()) idleCursor_ = int(heights_.size()) - 1;
    int done = 0;
    // A slice goes on until eight rows have been measured, and beyond that while the time budget
    // lasts. Rows measured earlier are passed over without counting.
    while (idleCursor_ >= 0 && (done < 8 || budget.elapsed() < kIdleBudgetMs)) {
        if (measure(idleCursor_)) ++done;
        --idleCursor_;
    }
    // layouts built only for measuring are not kept
    if (layouts_.size() > 400) {
        QHash<QString, std::shared_ptr<const MessageRowLayout>> keep;
        for (int r : visibleRows()) {
            const QString& key = model_->row(r).key;
            if (auto it = layouts_.constFind(key); it != layouts_.constEnd()) keep.insert(key, *it);
        }
        layouts_.swap(keep);
    }
    if (done > 0) relayout();
    // Rows may have been invalidated behind the cursor, so the walk starts over from the end while
    // unmeasured ones remain.
    if (idleCursor_ < 0 && measuredRows() < heights_.size()) idleCursor_ = int(heights_.size()) - 1;
    if (measuredRows() < heights_.size()) idle_.start();
}

void MessageListView::syncAnimation() {
    bool live = false;
    if (model_) {
        for (int r : visibleRows()) {
            const auto kind = model_->row(r).kind;
            if (kind == MessageListRow::Kind::Activity || kind == MessageListRow::Kind::Loading) live = true;
        }
    }
    if (live && isVisible() && !animation_.isActive()) animation_.start();
    if (!live && animation_.isActive()) animation_.stop();
}

// ---- geometry ----

QList<int> MessageListView::visibleRows() const {
    QList<int> out;
    if (!model_ || heights_.isEmpty()) return out;
    ensureTops();
    const double vh = viewport()->height();
    // Content shorter than the view sits at its bottom: 300 pixels in an 800-pixel view are
    // shifted down by 500. visualRect() and rowAt() must use the same shift, or painting and hits
    // would disagree.
    const double shift = qMax(0.0, vh - contentHeight());
    for (int i = firstRowBelow(scrollTop_ - shift); i < heights_.size(); ++i) {
        if (shift + kListPadV + tops_[i] - scrollTop_ >= vh) break;
        out.append(i);
    }
    return out;
}

QRect MessageListView::visualRect(int row) const {
    if (row < 0 || row >= heights_.size()) return {};
    ensureTops();
    const double vw = viewport()->width();
    const double shift = qMax(0.0, viewport()->height() - contentHeight());
    // The aligned rectangle is the smallest whole-pixel one that contains the row, so a fractional
    // scroll position does not cut off an edge.
    return QRectF(sidePadding(vw), shift + kListPadV + tops_[row] - scrollTop_, rowWidth(), heights_[row]).toAlignedRect();
}

// Looks at the vertical position alone, so the side margins count as part of the row. The padding
// above the first row and the space below the last give -1.
int MessageListView::rowAt(const QPoint& pos) const {
    if (heights_.isEmpty()) return -1;
    ensureTops();
    const double shift = qMax(0.0, viewport()->height() - contentHeight());
    const double y = pos.y() - shift + scrollTop_;
    const int r = firstRowBelow(y);
    if (r >= heights_.size() || kListPadV + tops_[r] > y) return -1;
    return r;
}

// The hit test runs in row coordinates. The row number is reported even when it is -1, whereas the
// local point is written just when a row was found.
RowHit MessageListView::hitAt(const QPoint& pos, int* rowOut, QPointF* localOut) const {
    const int r = rowAt(pos);
    if (rowOut) *rowOut = r;
    if (r < 0) return {};
    const QPointF local = QPointF(pos) - QPointF(visualRect(r).topLeft());
    if (localOut) *localOut = local;
    return layoutFor(r)->hitTest(local);
}

void MessageListView::setToolExpanded(const QString& key, bool expanded) {
    if (expanded == toolExpanded_.contains(key)) return;
    if (expanded) toolExpanded_.insert(key);
    else toolExpanded_.remove(key);
    if (model_) invalidateRow(model_->indexOfKey(key));
    relayout();
}

void MessageListView::setUploadStage(const QString& clientMsgId, const QString& stage) {
    // An empty stage and a missing entry compare equal, so clearing a stage that was not set costs
    // no layout.
    if (uploadStages_.value(clientMsgId) == stage) return;
    if (stage.isEmpty()) uploadStages_.remove(clientMsgId);
    else uploadStages_.insert(clientMsgId, stage);
    if (!model_) return;
    for (int i = 0; i < model_->rowCount(); ++i) {
        const MessageListRow& r = model_->row(i);
        if (r.kind == MessageListRow::Kind::Message && r.message.clientMsgId() == clientMsgId) invalidateRow(i);
    }
    relayout();
}

// ---- painting ----

void MessageListView::paintEmpty(QPainter& p) {
    smooth(p);
    const QRectF area = viewport()->rect();
    switch (model_->emptyState()) {
    case MessageListModel::EmptyState::None:
        return;
    case MessageListModel::EmptyState::Syncing: {
        const QRectF r(area.center().x() - 10, area.center().y() - 10, 20, 20);
        p.setPen(QPen(K::accent, 2, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arcs in sixteenths of a degree and anticlockwise, so the minus sign turns the
        // 100-degree arc clockwise, one full turn for each 1.0 of the clock.
        p.drawArc(r, int(-typingClock() * 360 * 16), 100 * 16);
        return;
    }
    case MessageListModel::EmptyState::NoMessages: {
        const QFont f = uiFont(14);
        p.setFont(f);
        p.setPen(QColor(0x64, 0x74, 0x8B));
        p.drawText(area, Qt::AlignCenter, w(QStringLiteral("no_messages")));
        return;
    }
    case MessageListModel::EmptyState::SelfMemo: {
        // Relies on the model reporting SelfMemo just when its input has a conversation, as the
        // optional is read without a check.
        const Conversation& conv = *model_->input().conversation;
        const AvatarSpec look = conversationAvatar(conv, 72);
        const QFont tf = uiFont(16, 600), hf = uiFont(13);
        const double textW = qMax(40.0, area.width() - 56);
        const QRectF hintBox = QFontMetricsF(hf).boundingRect(QRectF(0, 0, textW, 1e6), Qt::TextWordWrap | Qt::AlignHCenter,
                                                              selfMemoEmpty());
        // Avatar, title and hint are centred as one block: a title line of 20 and a hint of 32
        // make 140, so drawing starts 70 above the middle.
        const double total = 72 + 12 + lineHeight(tf) + 4 + hintBox.height();
        double y = area.center().y() - total / 2;
        const QPointF avatarAt(area.center().x() - 36, y);
        paintAvatar(p, avatarAt, look, avatarPhoto(look, devicePixelRatioF()));
        paintSelfMemoBadge(p, selfMemoBadgeRect(QSizeF(72, 72), false).translated(avatarAt), false);
        y += 72 + 12;
        p.setFont(tf);
        p.setPen(QColor(0x1E, 0x29, 0x3B));
        p.drawText(QRectF(28, y, area.width() - 56, lineHeight(tf)), Qt::AlignCenter, selfMemoTitle());
        y += lineHeight(tf) + 4;
        p.setFont(hf);
        p.setPen(QColor(0x64, 0x74, 0x8B));
        p.drawText(QRectF(28, y, textW, hintBox.height()), Qt::TextWordWrap | Qt::AlignHCenter, selfMemoEmpty());
        return;
    }
    }
}

void MessageListView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // a resize notice for the size the rows are laid out for already (a hidden list is told again
    // whenever its scroll bar is placed) changes nothing
    if (viewport()->size() != laidOutSize_) relayout();
    // A distance requested while the view was hidden or had no usable height is applied here or in
    // showEvent(), whichever first finds it ready.
    if (pendingDistance_ >= 0 && isVisible() && viewport()->height() > 1) setDistanceFromBottom(pendingDistance_);
}

void MessageListView::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    // rows may have changed while hidden: a list that follows shows the newest message again
    if (stickBottom_ && model_ && pendingDistance_ < 0) relayout();
    if (pendingDistance_ >= 0 && viewport()->height() > 1) setDistanceFromBottom(pendingDistance_);
}

// ---- pointer ----

bool MessageListView::viewportEvent(QEvent* event) {
    // a live widget asked for another size (updateGeometry() reaches its parent, the viewport)
    if (event->type() == QEvent::LayoutRequest) checkEmbedSizes();
    if (event->type() == QEvent::ToolTip && model_) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int r = rowAt(help->pos());
        const QString tip = r >= 0 ? layoutFor(r)->toolTipAt(QPointF(help->pos()) - QPointF(visualRect(r).topLeft())) : QString();
        if (tip.isEmpty()) QToolTip::hideText();
        else QToolTip::showText(help->globalPos(), tip, viewport());
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void MessageListView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !model_) return QAbstractScrollArea::mousePressEvent(event);
    if (pressOnSelectableText(event)) return;
    // The row is remembered by key as well as index, because rows can arrive or leave between
    // press and release; the later handlers look the key up again.
    pressRow_ = rowAt(event->position().toPoint());
    pressKey_ = pressRow_ >= 0 ? model_->row(pressRow_).key : QString();
    pressPos_ = lastPos_ = event->position().toPoint();
    swiping_ = false;
    swipe_ = {};
    // Decided at the press, so a drag that began on the audio track seeks and cannot turn into a
    // swipe.
    seekingAudio_ = pressRow_ >= 0 && hitAt(pressPos_, nullptr).kind == RowHit::Kind::AudioSeek;
    event->accept();
}

void MessageListView::mouseMoveEvent(QMouseEvent* event) {
    if (forwardToSelectableText(event)) return;
    const QPoint pos = event->position().toPoint();
    if (!(event->buttons() & Qt::LeftButton) || pressRow_ < 0 || !model_) {
        const RowHit hit = hitAt(pos, nullptr);
        const bool hand = hit.kind != RowHit::Kind::None && hit.kind != RowHit::Kind::Body &&
                          hit.kind != RowHit::Kind::Row && hit.kind != RowHit::Kind::SelectDot;
        viewport()->setCursor(hand ? Qt::PointingHandCursor
                                   : (selectableTextAt(pos) ? Qt::IBeamCursor : Qt::ArrowCursor));
        return;
    }
    const int r = model_->indexOfKey(pressKey_);
    if (r < 0) return;
    const MessageListRow& row = model_->row(r);
    const QPoint delta = pos - lastPos_;
    lastPos_ = pos;
    if (seekingAudio_) {
        int at = -1;
        const RowHit hit = hitAt(pos, &at);
        // Seeking pauses while the pointer is outside the track of the pressed row and resumes
        // when it returns.
        if (at == r && hit.kind == RowHit::Kind::AudioSeek) {
            if (AudioBubble* b = audio_.value(row.key).bubble) b->seekFraction(hit.fraction);
        }
        return;
    }
    if (!swiping_) {
        const QPoint total = pos - pressPos_;
        // A swipe begins after more than 6 pixels that are more sideways than vertical: a movement
        // of (7, 3) starts one, (7, 9) does not.
        if (row.kind == MessageListRow::Kind::Message && row.swipeable && !row.selecting && std::abs(total.x()) > 6 &&
            std::abs(total.x()) > std::abs(total.y())) {
            swiping_ = true;
            // The first call passes the whole way from the press, so the threshold pixels are not
            // lost; later moves add just the step since the last event.
            swipe_.drag(total.x());
            viewport()->update();
        }
        return;
    }
    swipe_.drag(delta.x());
    syncEmbeds();
    viewport()->update();
}

void MessageListView::mouseReleaseEvent(QMouseEvent* event) {
    if (forwardToSelectableText(event)) return;
    if (event->button() != Qt::LeftButton || !model_) return QAbstractScrollArea::mouseReleaseEvent(event);
    // The key is copied and the press state cleared before signals go out, so a slot that
    // re-enters the view finds no press in progress.
    const QString key = pressKey_;
    pressRow_ = -1;
    pressKey_.clear();
    seekingAudio_ = false;
    // A swipe uses up the release, so it does not also count as a click on what lies under the
    // pointer.
    if (swiping_) {
        swiping_ = false;
        const bool reply = swipe_.release();
        syncEmbeds();
        viewport()->update();
        const int r = model_->indexOfKey(key);
        if (reply && r >= 0) emit replyRequested(model_->row(r).message);
        return;
    }
    int r = -1;
    const RowHit hit = hitAt(event->position().toPoint(), &r);
    // A click needs press and release on the same row, compared by key in case the index has
    // shifted.
    if (r < 0 || model_->row(r).key != key) return;
    const MessageListRow& row = model_->row(r);
    if (row.kind != MessageListRow::Kind::Message) return;
    // A copy, because a slot may change the model while the signal is being delivered, and a
    // reference into its rows would then dangle.
    const Message message = row.message;
    if (handleBodyHit(hit, row)) return;
    switch (hit.kind) {
    case RowHit::Kind::Reaction: emit reactRequested(message, hit.value); break;
    case RowHit::Kind::Retry: emit retryRequested(message); break;
    case RowHit::Kind::ToolHeader: setToolExpanded(key, !toolExpanded(key)); break;
    case RowHit::Kind::Link: emit linkActivated(hit.value); break;
    case RowHit::Kind::Picture: emit openAttachmentRequested(hit.value, QStringLiteral("imagem"), message); break;
    case RowHit::Kind::SelectDot:
    case RowHit::Kind::Row: emit toggleSelectRequested(message); break;
    default: break;
    }
}

void MessageListView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !model_) return;
    int r = -1;
    const RowHit hit = hitAt(event->position().toPoint(), &r);
    // Just the message body reacts to a double click, so two quick clicks on a link, button or
    // picture do not add a reaction.
    if (r < 0 || hit.kind != RowHit::Kind::Body) return;
    const MessageListRow& row = model_->row(r);
    if (row.kind != MessageListRow::Kind::Message || row.message.isDeleted() || row.selecting) return;
    emit reactRequested(row.message, QStringLiteral("👍"));
}

void MessageListView::contextMenuEvent(QContextMenuEvent* event) {
    if (!model_) return;
    if (event->reason() == QContextMenuEvent::Keyboard) {
        // the menu key: the marked message's actions
        if (const int r = currentRow(); r >= 0 && !model_->row(r).selecting) emit actionsRequested(model_->row(r).message);
        return;
    }
    int r = -1;
    const RowHit hit = hitAt(event->pos(), &r);
    if (r < 0) return;
    const MessageListRow& row = model_->row(r);
    if (row.kind != MessageListRow::Kind::Message || row.selecting) return;
    // An album row holds several messages, so the actions go to the one under the pointer. An
    // index outside the album opens nothing.
    if (hit.kind == RowHit::Kind::AlbumTile || hit.kind == RowHit::Kind::AlbumRow) {
        if (hit.index >= 0 && hit.index < row.album.size()) emit actionsRequested(row.album[hit.index]);
        return;
    }
    switch (hit.kind) {
    case RowHit::Kind::Body: case RowHit::Kind::Link: case RowHit::Kind::Picture: case RowHit::Kind::OpenMedia:
    case RowHit::Kind::VideoPlay: case RowHit::Kind::VideoFullscreen: case RowHit::Kind::FileOpen: case RowHit::Kind::Gate:
    case RowHit::Kind::LinkCard:
        emit actionsRequested(row.message);
        break;
    default: break;
    }
}

}  // namespace quilta

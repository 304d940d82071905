// The live widgets of the list's rows (see MessageEmbeds): made while their row is in view (plus
// a margin), placed over the box the row reserved, kept while the row stays, let go when it leaves.
#include "screens/chat/message_list_view.h"

#include <QtCore/QScopedValueRollback>

#include <cmath>

namespace quilta {

namespace {
constexpr double kEmbedListPadV = 12;  // the list's padding above the first row
}  // namespace

void MessageListView::setEmbeds(MessageEmbeds* embeds) {
    if (embeds_ == embeds) return;
    if (embeds_) disconnect(embeds_, nullptr, this, nullptr);
    embeds_ = embeds;
    // queued: a provider may notice a change while the list is placing its widgets
    if (embeds_) connect(embeds_, &MessageEmbeds::slotsChanged, this, &MessageListView::onEmbedsChanged, Qt::QueuedConnection);
    for (LiveEmbed& e : live_) disposeEmbed(e.widget);
    live_.clear();
    embedSizes_.clear();
    slotsUsed_.clear();
    width_ = -1;  // every row is laid out again with its slot
    relayout();
}

QWidget* MessageListView::embedWidget(const QString& key) const {
    const auto it = live_.constFind(key);
    return it == live_.constEnd() ? nullptr : it->widget.data();
}

int MessageListView::liveEmbedCount() const {
    int n = 0;
    for (const LiveEmbed& e : live_) n += e.widget ? 1 : 0;
    return n;
}

double MessageListView::embedMaxWidth(const MessageListRow& row) const {
    const double w = row.selecting ? qMax(60.0, rowWidth() - 34) : rowWidth();
    return bubbleContentMaxWidth(w, row.message.isMine());
}

void MessageListView::disposeEmbed(QWidget* widget) {
    if (!widget) return;
    widget->hide();
    // later: the widget may be the one whose event led here
    widget->deleteLater();
}

void MessageListView::syncEmbeds() {
    if (syncingEmbeds_) return;
    const QScopedValueRollback guard(syncingEmbeds_, true);
    QSet<QString> keep;
    if (model_ && embeds_ && !heights_.isEmpty()) {
        ensureTops();
        const double vh = viewport()->height();
        const double shift = qMax(0.0, vh - contentHeight());
        for (int i = firstRowBelow(scrollTop_ - shift - kEmbedMargin); i < heights_.size(); ++i) {
            if (shift + kEmbedListPadV + tops_[i] - scrollTop_ >= vh + kEmbedMargin) break;
            // a row with an estimated height has no settled place yet
            if (!measured_[i]) continue;
            const MessageListRow& row = model_->row(i);
            if (row.kind != MessageListRow::Kind::Message) continue;
            embeds_->rowShown(row.message);
            const QRectF box = layoutFor(i)->embedRect();
            if (box.isEmpty()) continue;
            const double maxWidth = embedMaxWidth(row);
            LiveEmbed& e = live_[row.key];
            if (e.widget && !(e.message == row.message && e.maxWidth == maxWidth) &&
                !embeds_->update(e.widget, row.message, maxWidth)) {
                disposeEmbed(e.widget);
                e.widget = nullptr;
            }
            if (!e.widget) {
                e.widget = embeds_->create(row.message, maxWidth, viewport());
                if (!e.widget) {
                    live_.remove(row.key);
                    continue;
                }
            }
            e.message = row.message;
            e.maxWidth = maxWidth;
            keep.insert(row.key);
            const QRect rect = visualRect(i);
            const double dx = swiping_ && row.key == pressKey_ ? swipe_.offset : 0;
            e.widget->setGeometry(box.translated(rect.left() + dx, rect.top()).toAlignedRect());
            if (!e.widget->isVisible()) e.widget->show();
            // the widget knows its size better than the estimate the row was laid out with
            const QSizeF want = e.widget->sizeHint();
            if (want.isValid() && std::abs(want.height() - box.height()) >= 1) {
                embedSizes_.insert(row.key, want);
                invalidateRow(i);
                embedRelayout_.start();
            }
        }
    }
    for (auto it = live_.begin(); it != live_.end();) {
        if (it->widget && keep.contains(it.key())) {
            ++it;
            continue;
        }
        disposeEmbed(it->widget);
        it = live_.erase(it);
    }
    peakLive_ = qMax(peakLive_, int(live_.size()));
}

void MessageListView::checkEmbedSizes() {
    if (!model_) return;
    bool changed = false;
    for (auto it = live_.cbegin(); it != live_.cend(); ++it) {
        if (!it->widget) continue;
        const int row = model_->indexOfKey(it.key());
        const QSizeF want = it->widget->sizeHint();
        if (row < 0 || !want.isValid()) continue;
        const QRectF box = layoutFor(row)->embedRect();
        if (std::abs(box.height() - want.height()) < 1 && std::abs(box.width() - want.width()) < 1) continue;
        embedSizes_.insert(it.key(), want);
        invalidateRow(row);
        changed = true;
    }
    if (changed) relayout();
}

void MessageListView::onEmbedsChanged() {
    if (!model_ || !embeds_) return;
    bool changed = false;
    for (int i = 0; i < model_->rowCount(); ++i) {
        const MessageListRow& row = model_->row(i);
        const auto used = slotsUsed_.constFind(row.key);
        if (used == slotsUsed_.constEnd()) continue;  // laid out later with the current slot
        const std::optional<RowEmbedSlot> now = embeds_->slotFor(row.message, embedMaxWidth(row));
        const auto preview = previewsUsed_.constFind(row.key);
        const bool previewChanged = preview != previewsUsed_.constEnd() && *preview != embeds_->linkPreviewFor(row.message);
        if (now == *used && !previewChanged) continue;
        embedSizes_.remove(row.key);
        if (auto live = live_.find(row.key); live != live_.end() && (!now || !*used || now->kind != (*used)->kind)) {
            disposeEmbed(live->widget);
            live_.erase(live);
        }
        invalidateRow(i);
        changed = true;
    }
    // widgets that stay take the provider's news (a download rule that now allows previews)
    for (auto it = live_.begin(); it != live_.end(); ++it)
        if (it->widget) embeds_->update(it->widget, it->message, it->maxWidth);
    if (changed) relayout();
}

}  // namespace quilta

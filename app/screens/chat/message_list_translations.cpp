// The message list's translation strips: what each row's strip shows (decided when the row is
// laid out, with the language judgement cached per message, body and target), re-laying out the
// rows whose strip changed, the automatic translations of rows in view, and the strip's links.
#include "screens/chat/message_list_view.h"

#include "core/base/fire_and_forget.h"
#include "core/text/text_lang.h"

#include <QtCore/QTimer>

namespace quilta {

void MessageListView::setTranslationConversation(qint64 conversationId) {
    if (conversationId == translationConversation_) return;
    translationConversation_ = conversationId;
    if (conversationId != 0) {
        connect(&TranslationStore::I().states, &ObservableBase::changed, this, &MessageListView::onTranslationsChanged,
                Qt::UniqueConnection);
        connect(&TranslationPrefs::I(), &TranslationPrefs::changed, this, &MessageListView::onTranslationsChanged,
                Qt::UniqueConnection);
    }
    stripsUsed_.clear();
    width_ = -1;  // every row is laid out again with (or without) its strip
    relayout();
}

TranslationStripView MessageListView::translationStripFor(const Message& m) const {
    const EffectiveTranslation eff = TranslationPrefs::I().effective(translationConversation_);
    const QString key = TranslationStore::key(m, eff.targetLang);
    const std::optional<TranslationState> stored = TranslationStore::I().stateOf(key);
    auto worth = [this, &m, &key, &eff] {
        const auto it = worthCache_.constFind(key);
        if (it != worthCache_.constEnd()) return *it;
        if (worthCache_.size() > 20000) worthCache_.clear();
        const bool judged = worthAutoTranslate(m.body(), eff.targetLang);
        worthCache_.insert(key, judged);
        return judged;
    };
    return translationStripView(m, eff, stored, worth);
}

std::shared_ptr<const MessageRowLayout> MessageListView::withStrip(const MessageListRow& row,
                                                                   std::shared_ptr<const MessageRowLayout> layout) const {
    if (translationConversation_ == 0 || row.kind != MessageListRow::Kind::Message || !row.album.isEmpty()) return layout;
    const TranslationStripView strip = translationStripFor(row.message);
    stripsUsed_.insert(row.key, strip);
    return withTranslationStrip(std::move(layout), strip, rowWidth());
}

void MessageListView::onTranslationsChanged() {
    if (!model_ || translationConversation_ == 0) return;
    bool changed = false;
    const auto used = stripsUsed_;
    for (auto it = used.cbegin(); it != used.cend(); ++it) {
        const int row = model_->indexOfKey(it.key());
        if (row < 0) {
            stripsUsed_.remove(it.key());
            continue;
        }
        const MessageListRow& r = model_->row(row);
        if (r.kind != MessageListRow::Kind::Message) continue;
        if (translationStripFor(r.message) == it.value()) continue;
        stripsUsed_.remove(it.key());
        invalidateRow(row);
        changed = true;
    }
    if (changed) relayout();
    viewport()->update();
}

void MessageListView::startVisibleAutoTranslations() {
    if (autoTranslateQueued_ || !model_) return;
    QList<Message> due;
    for (int r : visibleRows()) {
        const MessageListRow& row = model_->row(r);
        const auto it = stripsUsed_.constFind(row.key);
        if (it != stripsUsed_.constEnd() && it->needsAutoRun) due.append(row.message);
    }
    if (due.isEmpty()) return;
    autoTranslateQueued_ = true;
    // after the frame that showed them
    QTimer::singleShot(0, this, [this, due] {
        autoTranslateQueued_ = false;
        const QString target = TranslationPrefs::I().effective(translationConversation_).targetLang;
        for (const Message& m : due) fireAndForget(TranslationStore::I().autoRun(translationConversation_, m, target));
    });
}

void MessageListView::handleTranslateHit(const RowHit& hit, const MessageListRow& row) {
    const Message& m = row.message;
    const QString target = TranslationPrefs::I().effective(translationConversation_).targetLang;
    if (hit.value == QLatin1String("original")) {
        const auto it = stripsUsed_.constFind(row.key);
        if (it == stripsUsed_.constEnd()) return;
        TranslationStore::I().setState(TranslationStore::key(m, target), it->state.copyWith(false, false));
        return;
    }
    fireAndForget(TranslationStore::I().toggle(translationConversation_, m, target));
}

}  // namespace quilta

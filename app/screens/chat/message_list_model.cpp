#include "screens/chat/message_list_model.h"

#include "core/media/media_auto_download.h"
#include "core/text/i18n.h"
#include "widgets/media/blurred_media_placeholder.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

#include <algorithm>
#include <vector>

namespace quilta {

MessageListModel::MessageListModel(QObject* parent) : QAbstractListModel(parent) {}

namespace {

// The conversation facts that the rows depend on.
struct ConversationFacts {
    bool selfMemo = false;
    bool senderEverywhere = true;
    explicit ConversationFacts(const std::optional<Conversation>& c)
        : selfMemo(isSelfMemo(c)), senderEverywhere(!c || c->isGroup() || c->isContext() || c->isSite()) {}
    bool operator==(const ConversationFacts&) const = default;
};

}  // namespace

void MessageListModel::setMessages(const QList<Message>& messages) {
    const EmptyState before = emptyState();
    const QList<Message> previous = input_.messages;
    input_.messages = messages;
    if (!patchMessages(previous)) rebuild();
    if (emptyState() != before) emit emptyStateChanged();
}

void MessageListModel::setConversation(const std::optional<Conversation>& conversation) {
    const EmptyState before = emptyState();
    const bool rowsChange = !(ConversationFacts(conversation) == ConversationFacts(input_.conversation));
    input_.conversation = conversation;
    // a renamed conversation or a new last message changes no row
    if (rowsChange) rebuild();
    if (emptyState() != before || (before == EmptyState::SelfMemo && rows_.isEmpty())) emit emptyStateChanged();
}

void MessageListModel::setActivity(const QList<Activity>& activity) {
    if (activity == input_.activity) return;
    const EmptyState before = emptyState();
    input_.activity = activity;
    // only the last row follows the activity
    const std::optional<MessageListRow> act = activityRow(input_);
    const bool hasRow = !rows_.isEmpty() && rows_.last().kind == MessageListRow::Kind::Activity;
    if (!suffixed_) {
        const int from = hasRow ? int(rows_.size()) - 1 : int(rows_.size());
        QList<MessageListRow> next;
        if (act) next.append(*act);
        if (keysCounted_ && hasRow) keyCount_.remove(rows_.last().key);
        if (keysCounted_ && act) keyCount_.insert(act->key, 1);
        applySpan(from, hasRow ? 1 : 0, next);
        lastUpdate_ = Update::Patch;
    } else {
        rebuild();
    }
    if (emptyState() != before) emit emptyStateChanged();
}

void MessageListModel::setLoadingOlder(bool loading) {
    if (loading == input_.loadingOlder) return;
    input_.loadingOlder = loading;
    // only the first row follows the loading flag
    MessageListRow row;
    row.kind = MessageListRow::Kind::Loading;
    row.key = QStringLiteral("loading-older");
    const bool hasRow = !rows_.isEmpty() && rows_.first().kind == MessageListRow::Kind::Loading;
    applySpan(0, hasRow ? 1 : 0, loading ? QList<MessageListRow>{row} : QList<MessageListRow>{});
    if (keysCounted_ && loading) keyCount_.insert(row.key, 1);
    else if (keysCounted_) keyCount_.remove(row.key);
    lastUpdate_ = Update::Patch;
}

void MessageListModel::setSyncing(bool syncing) {
    if (syncing == syncing_) return;
    const EmptyState before = emptyState();
    syncing_ = syncing;
    if (emptyState() != before) emit emptyStateChanged();
}

void MessageListModel::setSearch(bool searching, const QString& text, qint64 currentMatchId) {
    if (searching == input_.searching && text == input_.searchText && currentMatchId == input_.currentMatchId) return;
    input_.searching = searching;
    input_.searchText = text;
    input_.currentMatchId = currentMatchId;
    rebuild();
}

void MessageListModel::setSelection(const QSet<qint64>& selected) {
    if (selected == input_.selected) return;
    input_.selected = selected;
    rebuild();
}

void MessageListModel::setInput(const MessageListInput& input) {
    const EmptyState before = emptyState();
    input_ = input;
    rebuild();
    if (emptyState() != before) emit emptyStateChanged();
}

int MessageListModel::indexOfKey(const QString& key) const {
    for (int i = int(rows_.size()) - 1; i >= 0; --i) {
        if (rows_[i].key == key) return i;
    }
    return -1;
}

MessageListModel::EmptyState MessageListModel::emptyState() const {
    if (!input_.messages.isEmpty() || !visibleActivity(input_.activity, input_.messages).isEmpty()) {
        return EmptyState::None;
    }
    if (!syncing_ && isSelfMemo(input_.conversation)) return EmptyState::SelfMemo;
    return syncing_ ? EmptyState::Syncing : EmptyState::NoMessages;
}

void MessageListModel::rebuild() {
    if (dayKeys_.size() > 100000) dayKeys_.clear();
    bool suffixed = false;
    QList<MessageListRow> next = assembleRows(input_, &dayKeys_, &suffixed);
    applySpan(0, int(rows_.size()), std::move(next));
    suffixed_ = suffixed;
    countKeys();
    lastUpdate_ = Update::Full;
}

void MessageListModel::countKeys() {
    // counted when the first patch needs them, so that opening a long list does not pay for it
    keyCount_.clear();
    keysCounted_ = false;
}

void MessageListModel::ensureKeysCounted() {
    if (keysCounted_) return;
    keyCount_.reserve(rows_.size());
    for (const MessageListRow& r : rows_) keyCount_.insert(r.key, 1);
    keysCounted_ = true;
}

int MessageListModel::rowOfKey(const QString& key, qsizetype nearIndex, qsizetype total) const {
    // the rows follow the message order, so search from the nearer end
    if (nearIndex * 2 >= total) {
        for (int i = int(rows_.size()) - 1; i >= 0; --i)
            if (rows_[i].key == key) return i;
    } else {
        for (int i = 0; i < rows_.size(); ++i)
            if (rows_[i].key == key) return i;
    }
    return -1;
}

bool MessageListModel::patchMessages(const QList<Message>& before) {
    const QList<Message>& after = input_.messages;
    const qsizetype o = before.size(), n = after.size();
    if (suffixed_ || o == 0 || n == 0) return false;
    const qsizetype shorter = qMin(o, n);
    qsizetype p = 0;  // messages equal at the start
    while (p < shorter && before[p] == after[p]) ++p;
    if (p == o && p == n) {
        lastUpdate_ = Update::None;
        return true;
    }
    qsizetype s = 0;  // and at the end, not overlapping the start
    while (s < shorter - p && before[o - 1 - s] == after[n - 1 - s]) ++s;

    // The rows that may change: those of the changed messages and of one neighbour on each side
    // (block starts, readers and day separators look at the neighbours).
    // Albums join neighbours too: the span is widened to whole albums on both sides.
    const bool grouping = groupsAlbums(input_);
    const qsizetype lo = albumSpanAt(before, qMax<qsizetype>(0, p - 1), grouping, &dayKeys_).first;
    const qsizetype hiOld = albumSpanAt(before, qMin(o - 1, o - s), grouping, &dayKeys_).second;
    const qsizetype hiNew = albumSpanAt(after, qMin(n - 1, n - s), grouping, &dayKeys_).second;
    if (hiNew - lo > n / 2 + 64) return false;  // most of the list: a full assembly costs the same

    MessageListInput old = input_;
    old.messages = before;
    int from = rowOfKey(rowKeyOfMessage(old, lo, &dayKeys_), lo, o);
    const int to = rowOfKey(rowKeyOfMessage(old, hiOld, &dayKeys_), hiOld, o);
    if (from < 0 || to < from) return false;
    if (from > 0 && rows_[from - 1].kind == MessageListRow::Kind::Day) --from;
    int count = to - from + 1;

    if (dayKeys_.size() > 100000) dayKeys_.clear();
    QList<MessageListRow> next = assembleMessageRows(input_, lo, hiNew, &dayKeys_);
    if (s == 0) {
        // the newest message changed: the activity row may come, go or change with it
        if (!rows_.isEmpty() && rows_.last().kind == MessageListRow::Kind::Activity) count = int(rows_.size()) - from;
        if (std::optional<MessageListRow> act = activityRow(input_)) next.append(std::move(*act));
    }

    // Keys must stay unique: a key that another row already has needs the full assembly's suffixes.
    ensureKeysCounted();
    QHash<QString, int> leaving;
    for (int i = from; i < from + count; ++i) ++leaving[rows_[i].key];
    QSet<QString> arriving;
    arriving.reserve(next.size());
    for (const MessageListRow& r : next) {
        if (arriving.contains(r.key) || keyCount_.value(r.key) - leaving.value(r.key) > 0) return false;
        arriving.insert(r.key);
    }
    for (auto it = leaving.cbegin(); it != leaving.cend(); ++it) keyCount_.remove(it.key());
    for (const QString& key : arriving) keyCount_.insert(key, 1);

    applySpan(from, count, std::move(next));
    lastUpdate_ = Update::Patch;
    return true;
}

namespace {

// Positions (into `seq`) of one longest strictly increasing subsequence of `seq`.
QList<int> longestIncreasing(const QList<int>& seq) {
    QList<int> tailIdx;   // index into seq of the smallest tail of each length
    QList<int> parent(seq.size(), -1);
    for (int i = 0; i < seq.size(); ++i) {
        auto it = std::lower_bound(tailIdx.begin(), tailIdx.end(), seq[i],
                                   [&](int idx, int value) { return seq[idx] < value; });
        const int len = int(it - tailIdx.begin());
        if (len > 0) parent[i] = tailIdx[len - 1];
        if (it == tailIdx.end()) tailIdx.append(i);
        else *it = i;
    }
    QList<int> out(tailIdx.size());
    int k = tailIdx.isEmpty() ? -1 : tailIdx.last();
    for (int n = int(out.size()) - 1; n >= 0; --n) {
        out[n] = k;
        k = parent[k];
    }
    return out;
}

}  // namespace

void MessageListModel::applySpan(int from, int count, QList<MessageListRow> next) {
    if (count == 0) {
        // nothing goes: the new rows come in one insertion (a list that opens, a page of older ones)
        if (next.isEmpty()) return;
        beginInsertRows({}, from, from + int(next.size()) - 1);
        if (rows_.isEmpty()) {
            rows_ = std::move(next);
        } else {
            rows_.insert(from, next.size(), MessageListRow());
            for (qsizetype k = 0; k < next.size(); ++k) rows_[from + k] = std::move(next[k]);
        }
        endInsertRows();
        return;
    }
    QHash<QString, int> nextIndex;
    nextIndex.reserve(next.size());
    for (int i = 0; i < next.size(); ++i) nextIndex.insert(next[i].key, i);

    // Rows to keep: present in both and in the same relative order (the longest such run when
    // some moved; moved rows are removed here and inserted again below).
    QList<int> keptSeq, keptPos;
    bool ordered = true;
    for (int i = 0; i < count; ++i) {
        const int t = nextIndex.value(rows_[from + i].key, -1);
        if (t < 0) continue;
        if (!keptSeq.isEmpty() && t <= keptSeq.last()) ordered = false;
        keptSeq.append(t);
        keptPos.append(i);
    }
    std::vector<char> keep(size_t(count), 0);
    if (ordered) {
        for (int p : keptPos) keep[p] = true;
    } else {
        for (int k : longestIncreasing(keptSeq)) keep[keptPos[k]] = true;
    }

    // Remove, last range first.
    int spanEnd = from + count;
    for (int i = count - 1; i >= 0;) {
        if (keep[i]) {
            --i;
            continue;
        }
        int first = i;
        while (first > 0 && !keep[first - 1]) --first;
        beginRemoveRows({}, from + first, from + i);
        rows_.remove(from + first, i - first + 1);
        endRemoveRows();
        spanEnd -= i - first + 1;
        i = first - 1;
    }

    // Insert what is new, in runs.
    int pos = from;
    for (int j = 0; j < next.size();) {
        if (pos < spanEnd && rows_[pos].key == next[j].key) {
            ++pos;
            ++j;
            continue;
        }
        int end = j;
        const QString stop = pos < spanEnd ? rows_[pos].key : QString();
        while (end < next.size() && (pos >= spanEnd || next[end].key != stop)) ++end;
        const int n = end - j;
        beginInsertRows({}, pos, pos + n - 1);
        rows_.insert(pos, n, MessageListRow());
        // moved-from rows keep a null key, which the change report below skips
        for (int k = 0; k < n; ++k) rows_[pos + k] = std::move(next[j + k]);
        endInsertRows();
        pos += n;
        spanEnd += n;
        j = end;
    }

    // Report changed content, in runs.
    for (int i = 0; i < next.size();) {
        if (next[i].key.isNull() || rows_[from + i] == next[i]) {
            ++i;
            continue;
        }
        int end = i;
        while (end < next.size() && !next[end].key.isNull() && !(rows_[from + end] == next[end])) {
            rows_[from + end] = next[end];
            ++end;
        }
        emit dataChanged(index(from + i), index(from + end - 1));
        i = end;
    }
}

int MessageListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

namespace {

// A photo, video or album the download rules hold back: what assistive technology hears in
// place of the picture, the placeholder's "Download" with its size.
std::optional<QString> gatedMediaText(const MessageListRow& r) {
    const QList<Message> media = r.album.isEmpty() ? QList<Message>{r.message} : r.album;
    qint64 total = 0;
    bool gated = false;
    for (const Message& m : media) {
        if (MediaAutoDownload::kindOf(m).isEmpty() || MediaAutoDownload::I().allows(m)) continue;
        gated = true;
        total += std::max<qint64>(0, m.attachmentSizeBytes());
    }
    if (!gated) return std::nullopt;
    const QString label = BlurredMediaPlaceholder::labelFor(total, QString());
    QString text = s(QStringLiteral("attachment_download"));
    if (!label.isEmpty()) text += QStringLiteral(" · ") + label;
    return text;
}

}  // namespace

QVariant MessageListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rows_.size()) return {};
    const MessageListRow& r = rows_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        switch (r.kind) {
        case MessageListRow::Kind::Day: return r.dayLabel;
        case MessageListRow::Kind::Message: return r.message.body();
        default: return QString();
        }
    case Qt::AccessibleTextRole:
        if (r.kind != MessageListRow::Kind::Message) return r.dayLabel;
        if (const std::optional<QString> gate = gatedMediaText(r)) return *gate;
        return r.message.body();
    case RowKeyRole: return r.key;
    case RowKindRole: return int(r.kind);
    case MessageIdRole: return r.kind == MessageListRow::Kind::Message ? r.message.id() : qint64(0);
    case BlockStartRole: return r.blockStart;
    case ShowReadsRole: return r.showReads;
    case ShowSenderRole: return r.showSender;
    case DayLabelRole: return r.dayLabel;
    default: return {};
    }
}

QHash<int, QByteArray> MessageListModel::roleNames() const {
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(RowKeyRole, "rowKey");
    names.insert(RowKindRole, "rowKind");
    names.insert(MessageIdRole, "messageId");
    names.insert(BlockStartRole, "blockStart");
    names.insert(ShowReadsRole, "showReads");
    names.insert(ShowSenderRole, "showSender");
    names.insert(DayLabelRole, "dayLabel");
    return names;
}

}  // namespace quilta

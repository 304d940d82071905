#include "screens/chat/message_list_model.h"

#include <QtCore/QHash>

#include <algorithm>
#include <vector>

namespace quilta {

MessageListModel::MessageListModel(QObject* parent) : QAbstractListModel(parent) {}

void MessageListModel::setMessages(const QList<Message>& messages) {
    input_.messages = messages;
    rebuild();
}

void MessageListModel::setConversation(const std::optional<Conversation>& conversation) {
    input_.conversation = conversation;
    rebuild();
}

void MessageListModel::setActivity(const QList<Activity>& activity) {
    if (activity == input_.activity) return;
    input_.activity = activity;
    rebuild();
}

void MessageListModel::setLoadingOlder(bool loading) {
    if (loading == input_.loadingOlder) return;
    input_.loadingOlder = loading;
    rebuild();
}

void MessageListModel::setSyncing(bool syncing) {
    if (syncing == syncing_) return;
    const EmptyState before = emptyState();
    syncing_ = syncing;
    if (emptyState() != before) emit emptyStateChanged();
}

void MessageListModel::setSearch(bool searching, const QString& text, qint64 currentMatchId) {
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
    input_ = input;
    rebuild();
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
    const EmptyState before = emptyState();
    if (dayKeys_.size() > 100000) dayKeys_.clear();
    apply(assembleRows(input_, &dayKeys_));
    if (emptyState() != before) emit emptyStateChanged();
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

void MessageListModel::apply(QList<MessageListRow> next) {
    QHash<QString, int> nextIndex;
    nextIndex.reserve(next.size());
    for (int i = 0; i < next.size(); ++i) nextIndex.insert(next[i].key, i);

    // Rows to keep: present in both and in the same relative order (the longest such run when
    // some moved; moved rows are removed here and inserted again below).
    QList<int> keptSeq, keptPos;
    bool ordered = true;
    for (int i = 0; i < rows_.size(); ++i) {
        const int t = nextIndex.value(rows_[i].key, -1);
        if (t < 0) continue;
        if (!keptSeq.isEmpty() && t <= keptSeq.last()) ordered = false;
        keptSeq.append(t);
        keptPos.append(i);
    }
    std::vector<char> keep(size_t(rows_.size()), 0);
    if (ordered) {
        for (int p : keptPos) keep[p] = true;
    } else {
        for (int k : longestIncreasing(keptSeq)) keep[keptPos[k]] = true;
    }

    // Remove, last range first.
    for (int i = int(rows_.size()) - 1; i >= 0;) {
        if (keep[i]) {
            --i;
            continue;
        }
        int first = i;
        while (first > 0 && !keep[first - 1]) --first;
        beginRemoveRows({}, first, i);
        rows_.remove(first, i - first + 1);
        endRemoveRows();
        i = first - 1;
    }

    // Insert what is new, in runs.
    int pos = 0;
    for (int j = 0; j < next.size();) {
        if (pos < rows_.size() && rows_[pos].key == next[j].key) {
            ++pos;
            ++j;
            continue;
        }
        int end = j;
        const QString stop = pos < rows_.size() ? rows_[pos].key : QString();
        while (end < next.size() && (pos >= rows_.size() || next[end].key != stop)) ++end;
        beginInsertRows({}, pos, pos + (end - j) - 1);
        for (int k = j; k < end; ++k) rows_.insert(pos + (k - j), next[k]);
        endInsertRows();
        pos += end - j;
        j = end;
    }

    // Report changed content, in runs.
    for (int i = 0; i < rows_.size();) {
        if (rows_[i] == next[i]) {
            ++i;
            continue;
        }
        int end = i;
        while (end < rows_.size() && !(rows_[end] == next[end])) {
            rows_[end] = next[end];
            ++end;
        }
        emit dataChanged(index(i), index(end - 1));
        i = end;
    }
}

int MessageListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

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

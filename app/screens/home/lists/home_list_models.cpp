// Row diffs of the home list models.
#include "screens/home/lists/home_list_models.h"

#include "chat/engine/message_preview.h"
#include "widgets/tile_delegates.h"

#include <QtCore/QSet>

namespace quilta {

namespace {

// Reports the rows of `next` whose content differs from the row now in their place (the ids
// agree row for row), in contiguous runs.
template <class Row, class Ops>
void reportChanges(QList<Row>& cur, const QList<Row>& next, Ops& ops) {
    for (int i = 0; i < next.size();) {
        if (cur[i] == next[i]) {
            ++i;
            continue;
        }
        int last = i;
        cur[i] = next[i];
        while (last + 1 < next.size() && !(cur[last + 1] == next[last + 1])) {
            ++last;
            cur[last] = next[last];
        }
        ops.changed(i, last);
        i = last + 1;
    }
}

// Brings a model's rows from `cur` to `next` (both without repeated ids) through the model's
// own row signals: removals, then moves and inserts from the top, then changes. `Ops` wraps the
// protected begin/end calls of the model.
template <class Row, class IdFn, class Ops>
void applyRowDiff(QList<Row>& cur, QList<Row> next, IdFn idOf, Ops& ops) {
    QSet<qint64> wanted;
    wanted.reserve(next.size());
    for (const Row& r : next) wanted.insert(idOf(r));

    // Removals, from the bottom, in contiguous runs.
    for (int i = cur.size() - 1; i >= 0;) {
        if (wanted.contains(idOf(cur[i]))) {
            --i;
            continue;
        }
        int first = i;
        while (first > 0 && !wanted.contains(idOf(cur[first - 1]))) --first;
        ops.beginRemove(first, i);
        cur.remove(first, i - first + 1);
        ops.endRemove();
        i = first - 1;
    }

    // The rows that keep their place: the longest run of held rows whose order `next` keeps.
    // Only the others move, each at most twice, so a row going down the list is one or two
    // moves, not a move of every row it passes.
    QSet<qint64> present;
    present.reserve(cur.size());
    QHash<qint64, int> oldPos;
    oldPos.reserve(cur.size());
    for (int i = 0; i < cur.size(); ++i) {
        present.insert(idOf(cur[i]));
        oldPos.insert(idOf(cur[i]), i);
    }
    const QSet<qint64> stable = [&] {
        QList<qint64> ids;  // held ids in the order of `next`
        QList<int> pos;
        for (const Row& r : next)
            if (present.contains(idOf(r))) {
                ids.append(idOf(r));
                pos.append(oldPos.value(idOf(r)));
            }
        // Longest increasing run of old positions (patience sorting with back links).
        QList<int> tails;  // index into pos of the smallest tail of each length
        QList<int> back(pos.size(), -1);
        for (int k = 0; k < pos.size(); ++k) {
            int lo = 0, hi = int(tails.size());
            while (lo < hi) {
                const int mid = (lo + hi) / 2;
                if (pos[tails[mid]] < pos[k]) lo = mid + 1;
                else hi = mid;
            }
            if (lo > 0) back[k] = tails[lo - 1];
            if (lo == tails.size()) tails.append(k);
            else tails[lo] = k;
        }
        QSet<qint64> keep;
        for (int k = tails.isEmpty() ? -1 : tails.last(); k >= 0; k = back[k]) keep.insert(ids[k]);
        return keep;
    }();

    // Row i takes the id next[i] wants; everything above i is already in place.
    for (int i = 0; i < next.size(); ++i) {
        const qint64 id = idOf(next[i]);
        if (i < cur.size() && idOf(cur[i]) == id) continue;
        if (!present.contains(id)) {
            ops.beginInsert(i);
            cur.insert(i, next[i]);
            ops.endInsert();
            present.insert(id);
            continue;
        }
        if (stable.contains(id)) {
            // The rows still above it are out of order: they wait at the bottom for their turn.
            while (idOf(cur[i]) != id) {
                ops.beginMove(i, int(cur.size()));
                Row moving = cur.takeAt(i);
                cur.append(std::move(moving));
                ops.endMove();
            }
            continue;
        }
        int j = i + 1;
        while (idOf(cur[j]) != id) ++j;
        ops.beginMove(j, i);
        Row moving = cur.takeAt(j);
        cur.insert(i, std::move(moving));
        ops.endMove();
    }

    reportChanges(cur, next, ops);
}

template <class Row, class IdFn>
QList<Row> withoutRepeats(QList<Row> rows, IdFn idOf) {
    QSet<qint64> seen;
    seen.reserve(rows.size());
    QList<Row> out;
    out.reserve(rows.size());
    for (Row& r : rows)
        if (!seen.contains(idOf(r))) {
            seen.insert(idOf(r));
            out.append(std::move(r));
        }
    return out;
}

// The usual update, without the sets and maps of the general diff: the same rows, of which at
// most one moved (a new message brings a conversation to the top). Applies it and returns true,
// or returns false and changes nothing.
template <class Row, class IdFn, class Ops>
bool applyOneMove(QList<Row>& cur, const QList<Row>& next, IdFn idOf, Ops& ops) {
    const qsizetype n = cur.size();
    if (next.size() != n) return false;
    qsizetype p = 0;  // same ids at the top
    while (p < n && idOf(cur[p]) == idOf(next[p])) ++p;
    if (p < n) {
        qsizetype e = n;  // ... and at the bottom: rows p .. e-1 differ
        while (e > p && idOf(cur[e - 1]) == idOf(next[e - 1])) --e;
        const auto shifted = [&](qsizetype curFrom, qsizetype nextFrom, qsizetype count) {
            for (qsizetype k = 0; k < count; ++k)
                if (idOf(cur[curFrom + k]) != idOf(next[nextFrom + k])) return false;
            return true;
        };
        if (idOf(next[p]) == idOf(cur[e - 1]) && shifted(p, p + 1, e - p - 1)) {
            // the last of them went up to the first place
            ops.beginMove(int(e - 1), int(p));
            cur.move(e - 1, p);
            ops.endMove();
        } else if (idOf(next[e - 1]) == idOf(cur[p]) && shifted(p + 1, p, e - p - 1)) {
            // the first of them went down to the last place
            ops.beginMove(int(p), int(e));
            cur.move(p, e - 1);
            ops.endMove();
        } else {
            return false;
        }
    }
    reportChanges(cur, next, ops);
    return true;
}

// Brings the rows to `next` (which may repeat an id: the first row of an id is kept).
template <class Row, class IdFn, class Ops>
void applyRows(QList<Row>& cur, QList<Row> next, IdFn idOf, Ops& ops) {
    // the same ids as now, in an order that differs by at most one move: no repeats possible
    if (applyOneMove(cur, next, idOf, ops)) return;
    applyRowDiff(cur, withoutRepeats(std::move(next), idOf), idOf, ops);
}

}  // namespace

// The model's protected row signals for the diffs above.
#define QUILTA_ROW_OPS(Model)                                                                        \
    struct Ops {                                                                                     \
        Model* m;                                                                                    \
        void beginRemove(int a, int b) { m->beginRemoveRows({}, a, b); }                             \
        void endRemove() { m->endRemoveRows(); }                                                     \
        void beginMove(int from, int to) { m->beginMoveRows({}, from, from, {}, to); }               \
        void endMove() { m->endMoveRows(); }                                                         \
        void beginInsert(int at) { m->beginInsertRows({}, at, at); }                                 \
        void endInsert() { m->endInsertRows(); }                                                     \
        void changed(int a, int b) { emit m->dataChanged(m->index(a), m->index(b)); }                \
    }

// ---- HomeConversationModel ------------------------------------------------------------------

int HomeConversationModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant HomeConversationModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rows_.size()) return {};
    const HomeConversationRow& r = rows_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return r.conversation.displayName();
    case HomeIdRole:
        return r.conversation.id();
    case HomePinnedRole:
        return r.pinned;
    case HomeMutedRole:
        return r.muted;
    case HomeSelectedRole:
        return r.selected;
    case ConversationTileRole: {
        ConversationTileData d;
        d.conversation = r.conversation;
        d.activity = r.activity;
        d.preview = conversationPreview(r.conversation);
        d.pinned = r.pinned;
        d.muted = r.muted;
        d.selected = r.selected;
        return QVariant::fromValue(d);
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> HomeConversationModel::roleNames() const {
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(HomeIdRole, "conversationId");
    return names;
}

void HomeConversationModel::setRows(QList<HomeConversationRow> rows) {
    const auto idOf = [](const HomeConversationRow& r) { return r.conversation.id(); };
    QUILTA_ROW_OPS(HomeConversationModel) ops{this};
    applyRows(rows_, std::move(rows), idOf, ops);
}

QList<qint64> HomeConversationModel::ids() const {
    QList<qint64> out;
    out.reserve(rows_.size());
    for (const HomeConversationRow& r : rows_) out.append(r.conversation.id());
    return out;
}

int HomeConversationModel::rowOf(qint64 id) const {
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i].conversation.id() == id) return i;
    return -1;
}

// ---- HomePeopleModel ------------------------------------------------------------------------

int HomePeopleModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant HomePeopleModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rows_.size()) return {};
    const ChatUser& u = rows_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return u.name();
    case HomeIdRole:
        return u.id();
    case PersonTileRole:
        return QVariant::fromValue(PersonTileData{u});
    default:
        return {};
    }
}

void HomePeopleModel::setRows(QList<ChatUser> rows) {
    const auto idOf = [](const ChatUser& u) { return u.id(); };
    QUILTA_ROW_OPS(HomePeopleModel) ops{this};
    applyRows(rows_, std::move(rows), idOf, ops);
}

int HomePeopleModel::rowOf(qint64 userId) const {
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i].id() == userId) return i;
    return -1;
}

}  // namespace quilta

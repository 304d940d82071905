#pragma once
// List models of the home lists. Each holds the rows one list shows and takes a new ordered list
// of rows as a set of row moves, inserts, removals and changes (never a reset), so the view's
// selection, current row and scroll position survive a realtime update.
#include "app_export.h"
#include "core/models/chat_user.h"
#include "core/models/conversation.h"
#include "core/models/engine_records.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QHash>
#include <QtCore/QList>

namespace quilta {

// One conversation row with the flags its tile draws.
struct QUILTA_APP_EXPORT HomeConversationRow {
    Conversation conversation;
    QList<Activity> activity;
    bool pinned = false;
    bool muted = false;
    bool selected = false;
    bool operator==(const HomeConversationRow&) const = default;
};

enum HomeListRole : int {
    HomeIdRole = Qt::UserRole + 500,  // the conversation or user id (qint64)
    HomePinnedRole,
    HomeMutedRole,
    HomeSelectedRole,
};

class QUILTA_APP_EXPORT HomeConversationModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Takes the rows in display order (a repeated id keeps its first row only).
    void setRows(QList<HomeConversationRow> rows);
    const QList<HomeConversationRow>& rows() const { return rows_; }
    QList<qint64> ids() const;
    // The row of a conversation id, -1 when it is not listed.
    int rowOf(qint64 id) const;

private:
    QList<HomeConversationRow> rows_;
};

class QUILTA_APP_EXPORT HomePeopleModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void setRows(QList<ChatUser> rows);
    const QList<ChatUser>& rows() const { return rows_; }
    int rowOf(qint64 userId) const;

private:
    QList<ChatUser> rows_;
};

}  // namespace quilta

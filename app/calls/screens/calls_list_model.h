#pragma once
// The rows of the calls page: one per run of calls with the same party, shown by its newest
// record with the run's size, and the delegate that paints them.
#include "app_export.h"
#include "calls/call_history.h"

#include <QtCore/QAbstractListModel>
#include <QtWidgets/QStyledItemDelegate>

#include <functional>

namespace quilta {

class QUILTA_APP_EXPORT CallsListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { RecordRole = Qt::UserRole + 1, CountRole, SelectedRole };
    static constexpr int kRowHeight = 64;

    explicit CallsListModel(QObject* parent = nullptr);

    void setGroups(QList<QList<CallRecord>> groups);
    const QList<QList<CallRecord>>& groups() const { return groups_; }
    // The entry whose row shows as selected (id 1 or more); 0: none.
    void setSelectedId(qint64 id);
    qint64 selectedId() const { return selectedId_; }

    // The row's newest record and the run's size.
    CallRecord recordAt(int row) const;
    int countAt(int row) const;
    // "Name" or "Name (n)".
    static QString titleOf(const CallRecord& record, int count);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<QList<CallRecord>> groups_;
    qint64 selectedId_ = 0;
};

class QUILTA_APP_EXPORT CallsRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace quilta

#pragma once
// The rows of the report centre as model/view: a list model over the server's row maps and a
// painted delegate (status edge, "#id", subject, status pill; type badge, meta line, the person
// who closed it and the confirm button).
#include "app_export.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QJsonObject>
#include <QtWidgets/QStyledItemDelegate>

namespace quilta {

// "excerpt", "origin" and "date", the non-empty ones joined by " · ".
QUILTA_APP_EXPORT QString reportRowMeta(const QJsonObject& row);

class QUILTA_APP_EXPORT ReportRowsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { RowRole = Qt::UserRole + 1 };
    explicit ReportRowsModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
    void setRows(const QList<QJsonObject>& rows);
    const QList<QJsonObject>& rows() const { return rows_; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<QJsonObject> rows_;
};

class QUILTA_APP_EXPORT ReportRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ReportRowDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}
    // The confirm button's text ("confirm" label, else the built-in text).
    void setConfirmText(const QString& text) { confirmText_ = text; }
    QString confirmText() const { return confirmText_; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QString confirmText_;
};

}  // namespace quilta

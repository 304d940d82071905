#pragma once
// The rows of the case and quote lists as model/view: a list model over the server's row maps
// (with a footer line at the end for the cases) and painted delegates in a wide table form and a
// slim two-line form. The cell rules (fallbacks and colours) are plain functions tests can read.
#include "app_export.h"

#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <QtCore/QAbstractListModel>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtGui/QColor>
#include <QtWidgets/QStyledItemDelegate>

#include <functional>

namespace quilta {

// ---- cells shared by the row forms ----------------------------------------------------------
// "case_no", else "code", else "#" and the id.
QUILTA_APP_EXPORT QString vudizuCaseNo(const QJsonObject& row);
// "due" or "—"; light grey when empty, red when overdue, else dark slate.
QUILTA_APP_EXPORT QString vudizuDueText(const QJsonObject& row);
QUILTA_APP_EXPORT QColor vudizuDueColor(const QJsonObject& row);
// The texts given, the non-empty ones joined by `sep`.
QUILTA_APP_EXPORT QString vudizuJoin(const QStringList& parts, const QString& sep);
// The review marks of a quote: "✓ 2課" only for the JSON value true, else "○ 2課"; none when
// "review" is not an object.
QUILTA_APP_EXPORT QStringList vudizuReviewMarks(const QJsonObject& row);
// The margin cell: "—" when empty; two-line form (margin, rate) or one line "margin (rate)".
QUILTA_APP_EXPORT QString vudizuMarginText(const QJsonObject& row, bool twoLines);
// The draft badge's text ("" when no draft is kept): the label, fallback "下書き".
QUILTA_APP_EXPORT QString vudizuDraftText(const QJsonObject& row, const QJsonObject& labels);

// The rows whose "status" text equals `key` (all rows for an empty key).
QUILTA_APP_EXPORT QList<QJsonObject> vudizuRowsWithStatus(const QList<QJsonObject>& rows, const QString& key);

class QUILTA_APP_EXPORT VudizuRowsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { RowRole = Qt::UserRole + 1, FooterRole };
    explicit VudizuRowsModel(bool footer, QObject* parent = nullptr);
    void setRows(const QList<QJsonObject>& rows);
    // The footer line: a spinner while the next page loads, else the count text.
    void setFooter(const QString& text, bool busy);
    const QList<QJsonObject>& rows() const { return rows_; }
    QString footerText() const { return footerText_; }
    bool footerBusy() const { return footerBusy_; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<QJsonObject> rows_;
    bool footer_;
    QString footerText_;
    bool footerBusy_ = false;
};

// Column x-ranges of a table of `width`: fixed widths and flexible weights after 12 px of side
// padding and 10 px between columns.
struct VudizuColumn {
    int fixed = 0;   // 0: flexible
    int weight = 0;
};
QUILTA_APP_EXPORT QList<QPair<int, int>> vudizuColumnRanges(const QList<VudizuColumn>& cols, int width);
QUILTA_APP_EXPORT const QList<VudizuColumn>& vudizuCaseColumns();
QUILTA_APP_EXPORT const QList<VudizuColumn>& vudizuQuoteColumns();

// The head of a table of cases or quotes, laid out on the same columns as the rows; the titles
// from `rightFrom` on (the amounts) stand at the right.
class QUILTA_APP_EXPORT VudizuTableHead : public QWidget {
public:
    VudizuTableHead(const QList<VudizuColumn>& columns, int rightFrom, QWidget* parent = nullptr);
    void setTitles(const QStringList& titles);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<VudizuColumn> columns_;
    int rightFrom_;
    QStringList titles_;
};

// "shown of all" in the UI language.
QUILTA_APP_EXPORT QString vudizuCountText(qint64 shown, qint64 all);

class QUILTA_APP_EXPORT VudizuCaseDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit VudizuCaseDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}
    void setWide(bool wide) { wide_ = wide; }
    bool wide() const { return wide_; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    bool wide_ = false;
};

class QUILTA_APP_EXPORT VudizuQuoteDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit VudizuQuoteDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}
    void setWide(bool wide) { wide_ = wide; }
    bool wide() const { return wide_; }
    void setLabels(const QJsonObject& labels) { labels_ = labels; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    bool wide_ = false;
    QJsonObject labels_;
};

}  // namespace quilta

#pragma once
// The directory's card lists as model/view: a model of card rows keyed by card id (appended
// pages keep the rows already there), the painted grid tile and list row delegates, and the
// grid geometry of the directory and the company view.
#include "api/partners/partners_records.h"
#include "app_export.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QPointer>
#include <QtWidgets/QListView>
#include <QtWidgets/QStyledItemDelegate>

class QAbstractItemView;

namespace quilta {

struct QUILTA_APP_EXPORT PartnersGridGeometry {
    int columns = 2;
    double tileWidth = 0;
    double tileHeight = 0;
    bool operator==(const PartnersGridGeometry&) const = default;
};

// The directory's grid for an available width: from 600 px floor((W - 10) / 280) columns kept
// within 2..8, below that 2; tiles (W - (columns + 1) * 10) / columns wide and width / 1.58 + 76
// high, 10 apart with 10 of margin.
QUILTA_APP_EXPORT PartnersGridGeometry partnersGridGeometry(double width);
// The company view's grid: 4 columns from 720 px, 3 from 520, else 2; tile height width / 1.58 + 66.
QUILTA_APP_EXPORT PartnersGridGeometry companyGridGeometry(double width);
// The compact list switches to the table layout (with its header) from this width.
inline constexpr double kPartnersTableFrom = 900;

enum PartnerCardRoles : int { PartnerRowRole = Qt::UserRole + 520, PartnerIdRole };

class QUILTA_APP_EXPORT PartnerCardModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit PartnerCardModel(QObject* parent = nullptr);
    // Replaces the rows; a list that continues the current one only inserts the new rows.
    void setRows(const QList<PartnerRow>& rows);
    const QList<PartnerRow>& rows() const { return rows_; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<PartnerRow> rows_;
};

// Paints grid tiles in cells of (tile + 10) px; the view keeps 5 px viewport margins so that
// tiles sit 10 px apart with 10 px around.
class QUILTA_APP_EXPORT PartnerGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit PartnerGridDelegate(QAbstractItemView* view);
    void setGeometry(const PartnersGridGeometry& geometry) { geometry_ = geometry; }
    const PartnersGridGeometry& geometry() const { return geometry_; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QPointer<QAbstractItemView> view_;
    PartnersGridGeometry geometry_;
};

class QUILTA_APP_EXPORT PartnerRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit PartnerRowDelegate(QAbstractItemView* view);
    void setLayout(bool table, bool showCategory) {
        table_ = table;
        showCategory_ = showCategory;
    }
    bool table() const { return table_; }
    bool showCategory() const { return showCategory_; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QPointer<QAbstractItemView> view_;
    bool table_ = false;
    bool showCategory_ = false;
};

// A list view whose viewport margins can be set from outside (the grid's outer spacing).
class QUILTA_APP_EXPORT PartnerListView : public QListView {
    Q_OBJECT
public:
    using QListView::QListView;
    void setInnerMargins(const QMargins& margins) { setViewportMargins(margins); }
};

// Repaints `view` when a picture it may show arrives.
QUILTA_APP_EXPORT void repaintOnPictures(QAbstractItemView* view);

}  // namespace quilta

#pragma once
// The customer companies and the view of one company: the customer rows (model/view), the
// company view with its header, information lines and card grid, the labelled value line
// PartnerInfoLine and the link opener openPartnerLink.
#include "api/partners/partners_records.h"
#include "app_export.h"

#include <QtCore/QAbstractListModel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QWidget>

#include <functional>

class QLabel;
class QListView;

namespace quilta {

class PartnerCardModel;
class PartnerGridDelegate;
class PartnerListView;

// Opens a value by link kind ("tel", "mail", "map", "dorvex", else web) with openExternal.
QUILTA_APP_EXPORT void openPartnerLink(const QString& kind, const QString& value);

// The company's address line: "〒<postal> <address>" unless the address already holds the
// postal code; "〒<postal>" without an address; the address alone without a postal code.
QUILTA_APP_EXPORT QString companyAddressText(const PartnerCompany& company);

struct QUILTA_APP_EXPORT CompanyInfoRow {
    QString labelKey;
    QString value;
    QString icon;
    QString linkKind;  // "", "map", "tel" or "web"
    bool operator==(const CompanyInfoRow&) const = default;
};
// The information rows in their order, the empty ones dropped.
QUILTA_APP_EXPORT QList<CompanyInfoRow> companyInfoRows(const PartnerCompany& company);

// The subtitle of a customer row: the first non-blank of business and address.
QUILTA_APP_EXPORT QString customerSubtitle(const PartnerCustomer& customer);

// A labelled value: icon and label in a 112-px column, the selectable value beside it; with a
// tap action the value is a link and both the line and the value run it.
class QUILTA_APP_EXPORT PartnerInfoLine : public QWidget {
    Q_OBJECT
public:
    PartnerInfoLine(const QString& icon, const QString& label, const QString& value, std::function<void()> onTap = {},
                    QWidget* parent = nullptr);
    QString value() const;
    bool isLink() const { return bool(onTap_); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* value_;
    std::function<void()> onTap_;
};

enum PartnerCustomerRoles : int { PartnerCustomerRole = Qt::UserRole + 540 };

class QUILTA_APP_EXPORT PartnerCustomerModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit PartnerCustomerModel(QObject* parent = nullptr);
    void setCustomers(const QList<PartnerCustomer>& customers);
    const QList<PartnerCustomer>& customers() const { return customers_; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<PartnerCustomer> customers_;
};

class QUILTA_APP_EXPORT PartnerCustomerDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The view of one loaded company; `onOpen` gets the id of a tapped card.
class QUILTA_APP_EXPORT PartnerCompanyView : public QScrollArea {
    Q_OBJECT
public:
    explicit PartnerCompanyView(std::function<void(qint64)> onOpen, QWidget* parent = nullptr);
    void setCompany(const PartnerCompany& company);
    const PartnerCompany& company() const { return company_; }
    QList<PartnerInfoLine*> infoLines() const;
    QListView* cardsView() const { return cards_; }
    int columns() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayoutCards();
    PartnerCompany company_;
    std::function<void(qint64)> onOpen_;
    QWidget* body_;
    QWidget* header_;
    QWidget* infoBlock_;
    QLabel* heading_;
    PartnerListView* cards_;
    PartnerCardModel* model_;
    PartnerGridDelegate* delegate_;
};

}  // namespace quilta

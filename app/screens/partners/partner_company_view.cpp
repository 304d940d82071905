/*
 * Builds the page of one partner company, plus the model and delegate that show customer companies
 * as rows. The free functions decide which texts appear, so the widgets mostly lay out ready
 * strings. setCompany fills the header, the information lines and the card grid from one
 * PartnerCompany. A tap leaves by one of two paths: a line with a link kind goes to
 * openPartnerLink, a card goes to the onOpen callback. The grid never scrolls by itself:
 * relayoutCards gives it its full height after a new company or a resize, and the outer scroll
 * area moves the whole page.
 */
#include "screens/partners/partner_company_view.h"

#include "api/partners/partner_links.h"
#include "core/text/i18n.h"
#include "screens/partners/partner_card_list.h"
#include "screens/partners/partner_widgets.h"
#include "shell/routes.h"
#include "widgets/icons.h"
#include "widgets/net_image.h"
#include "widgets/pill.h"
#include "widgets/plain_label.h"
#include "widgets/ui_style.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

QLabel* companyLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    return plainLabel(text, font, color, {}, false, parent);
}

// The coloured initial shown instead of a missing or broken logo.
class CompanyInitialBox : public QWidget {
public:
    CompanyInitialBox(const QColor& colour, const QString& initial, QWidget* parent)
        : QWidget(parent), colour_(colour), initial_(initial) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        smooth(p);
        p.setPen(Qt::NoPen);
        p.setBrush(colour_);
        p.drawRoundedRect(QRectF(rect()), 12, 12);
        // drawText takes its colour from the pen, which was switched off above so that the box has
        // no outline.
        p.setPen(Qt::white);
        p.setFont(uiFont(26, 700));
        p.drawText(rect(), Qt::AlignCenter, initial_);
    }

private:
    QColor colour_;
    QString initial_;
};

}  // namespace

void openPartnerLink(const QString& kind, const QString& value) {
    const QString address = partnerLinkAddress(kind, value);
    // An empty address means there is nothing to open, so the tap ends here without effect.
    if (!address.isEmpty()) openExternal(address);
}

QString companyAddressText(const PartnerCompany& company) {
    QString postal = company.field(QStringLiteral("postal"));
    // The postal mark is taken off first and put back when the text is joined. This avoids a
    // doubled mark and lets the check below find the bare code inside the address, whether or not
    // the address carries the mark.
    const qsizetype mark = postal.indexOf(QStringLiteral("〒"));
    if (mark >= 0) postal.remove(mark, 1);
    postal = postal.trimmed();
    const QString address = company.field(QStringLiteral("address"));
    if (address.isEmpty()) return postal.isEmpty() ? QString() : QStringLiteral("〒") + postal;
    // Postal "〒150-0001" with address "Shibuya 1-2" gives "〒150-0001 Shibuya 1-2", while an
    // address that already reads "150-0001 Shibuya 1-2" is returned as it is. The match is
    // literal, so a code written there without its hyphen does not count as present.
    if (!postal.isEmpty() && !address.contains(postal)) return QStringLiteral("〒") + postal + QLatin1Char(' ') + address;
    return address;
}

// The table fixes the order on screen. Its last column is the link kind: rows that leave it empty
// become plain text in setCompany, the others become tappable. The area row uses the combined
// address text, so it appears even when only a postal code is known.
QList<CompanyInfoRow> companyInfoRows(const PartnerCompany& c) {
    const QList<CompanyInfoRow> all{
        {QStringLiteral("vesto_company_representative"), c.field(QStringLiteral("representative")), QStringLiteral("person"), {}},
        {QStringLiteral("vesto_company_founded"), c.field(QStringLiteral("founded")), QStringLiteral("calendar_today"), {}},
        {QStringLiteral("vesto_company_capital"), c.field(QStringLiteral("capital")), QStringLiteral("payments"), {}},
        {QStringLiteral("vesto_company_employees"), c.field(QStringLiteral("employees")), QStringLiteral("groups"), {}},
        {QStringLiteral("partners_field_business"), c.field(QStringLiteral("business")), QStringLiteral("work"), {}},
        {QStringLiteral("partners_field_area"), companyAddressText(c), QStringLiteral("location_on"), QStringLiteral("map")},
        {QStringLiteral("partners_field_phone"), c.field(QStringLiteral("tel")), QStringLiteral("call"), QStringLiteral("tel")},
        {QStringLiteral("partners_field_fax"), c.field(QStringLiteral("fax")), QStringLiteral("print"), {}},
        {QStringLiteral("partners_field_website"), c.field(QStringLiteral("website")), QStringLiteral("public"), QStringLiteral("web")},
        {QStringLiteral("vesto_company_description"), c.field(QStringLiteral("description")), QStringLiteral("info_outline"), {}},
    };
    QList<CompanyInfoRow> rows;
    for (const CompanyInfoRow& r : all)
        if (!r.value.isEmpty()) rows.append(r);
    return rows;
}

QString customerSubtitle(const PartnerCustomer& customer) {
    // Trimming serves the test only; the text is returned with its spaces. An empty result makes
    // the delegate draw the company name alone, centred in the row.
    if (!customer.business.trimmed().isEmpty()) return customer.business;
    if (!customer.address.trimmed().isEmpty()) return customer.address;
    return {};
}

// ---- PartnerInfoLine -------------------------------------------------------------------------

PartnerInfoLine::PartnerInfoLine(const QString& icon, const QString& label, const QString& value,
                                 std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), onTap_(std::move(onTap)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 11, 16, 11);
    row->setSpacing(10);
    auto* labelCol = new QWidget(this);
    // The fixed width makes the values of stacked lines start at the same x position, however long
    // their labels are.
    labelCol->setFixedWidth(112);
    auto* lc = new QHBoxLayout(labelCol);
    lc->setContentsMargins(0, 0, 0, 0);
    lc->setSpacing(6);
    auto* iconLabel = new QLabel(labelCol);
    iconLabel->setPixmap(iconPixmap(icon, 16, Tone::accent, devicePixelRatioF()));
    iconLabel->setFixedSize(18, 18);
    auto* text = companyLabel(label, uiFont(12, 600), Tone::slate500, labelCol);
    text->setWordWrap(true);
    // Leaves room for two text lines and 2 spare pixels, so a long label cannot stretch the line:
    // at a line height of 16 the limit is 34.
    text->setMaximumHeight(int(lineHeight(uiFont(12, 600)) * 2 + 2));
    lc->addWidget(iconLabel, 0, Qt::AlignTop);
    lc->addWidget(text, 1);
    row->addWidget(labelCol, 0, Qt::AlignTop);
    // The test reads the member onTap_, not the constructor parameter, whose name lacks the
    // underscore and whose content has already been moved out.
    value_ = companyLabel(value, uiFont(14, onTap_ ? 600 : 400), onTap_ ? Tone::accentStrong : Tone::ink, this);
    value_->setWordWrap(true);
    value_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(value_, 1);
    if (onTap_) {
        setCursor(Qt::PointingHandCursor);
        value_->setCursor(Qt::PointingHandCursor);
        // A label with selectable text handles the mouse itself, so a click on the value need not
        // reach mouseReleaseEvent of this line. The filter catches the release on the label
        // instead.
        value_->installEventFilter(this);
    }
}

QString PartnerInfoLine::value() const { return value_->text(); }

void PartnerInfoLine::mouseReleaseEvent(QMouseEvent* event) {
    // Covers clicks on the icon, the label column and the padding; clicks on the value come
    // through eventFilter.
    if (onTap_ && event->button() == Qt::LeftButton) onTap_();
}

bool PartnerInfoLine::eventFilter(QObject* watched, QEvent* event) {
    // A release that ends a text selection must not open the link, otherwise a phone number could
    // not be selected with the mouse without dialling it. The event is passed on afterwards, so
    // the label still finishes its own mouse handling.
    if (watched == value_ && event->type() == QEvent::MouseButtonRelease && onTap_ &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && !value_->hasSelectedText())
        onTap_();
    return QWidget::eventFilter(watched, event);
}

// ---- Customers ---------------------------------------------------------------------------------

PartnerCustomerModel::PartnerCustomerModel(QObject* parent) : QAbstractListModel(parent) {}

void PartnerCustomerModel::setCustomers(const QList<PartnerCustomer>& customers) {
    // The list is swapped between the two reset calls, so attached views drop their old indexes
    // and read the row count again. Changing customers_ outside such a pair would leave views with
    // stale rows.
    beginResetModel();
    customers_ = customers;
    endResetModel();
}

// A flat list has no children, so a valid parent must report 0 rows.
int PartnerCustomerModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(customers_.size()); }

QVariant PartnerCustomerModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= customers_.size()) return {};
    const PartnerCustomer& c = customers_.at(index.row());
    // The delegate needs several fields at once and therefore gets the whole record through this
    // role. The display role offers just the name, which Qt also uses for keyboard search.
    if (role == PartnerCustomerRole) return QVariant::fromValue(c);
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return c.company;
    return {};
}

// Draws from both ends towards the middle: the icon box on the left, then the pill, count and star
// from the right. The name and subtitle get the width that remains, which is why they come last.
void PartnerCustomerDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const PartnerCustomer c = index.data(PartnerCustomerRole).value<PartnerCustomer>();
    // The view uses the same painter for its other rows, so pen, brush, font and render hints are
    // restored at the end.
    p->save();
    smooth(*p);
    const QRectF r = QRectF(option.rect).adjusted(12, 1, -12, -1);
    p->setPen(QPen(option.state.testFlag(QStyle::State_MouseOver) ? Tone::accentBorder : Tone::slate200, 1));
    p->setBrush(Qt::white);
    // The half-pixel inset puts the 1-px outline on pixel centres, which keeps it sharp.
    p->drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    const QColor colour = vestoColor(QString(), c.company);
    QColor tint = colour;
    tint.setAlphaF(0.12);
    const QRectF lead(r.left() + 12, r.center().y() - 18, 36, 36);
    p->setPen(Qt::NoPen);
    p->setBrush(tint);
    p->drawRoundedRect(lead, 9, 9);
    paintIcon(*p, lead, QStringLiteral("apartment"), colour, 20);
    // Trailing: the favourite count and the card count.
    double right = r.right() - 12;
    const PillSpec pill{QString::number(c.cardCount), Tone::slate700, Tone::slate100, false, {}};
    const QSizeF ps = pillSize(pill);
    // From here `right` is the left edge of what has been drawn so far. With a row 400 px wide
    // starting at 0 it begins at 376; a 30-px pill moves it to 346, a 14-px count to 324 and the
    // star to 307.
    right -= ps.width();
    paintPill(*p, QRectF(right, r.center().y() - ps.height() / 2, ps.width(), ps.height()), pill);
    if (c.favoriteCount > 0) {
        const QFont f = uiFont(12, 600);
        const QString n = QString::number(c.favoriteCount);
        const double w = textWidth(f, n);
        right -= 8 + w;
        p->setFont(f);
        p->setPen(kPartnerAmber);
        p->drawText(QRectF(right, r.top(), w + 1, r.height()), Qt::AlignVCenter | Qt::AlignLeft, n);
        right -= 17;
        paintIcon(*p, QRectF(right, r.center().y() - 8, 16, 16), QStringLiteral("star"), kPartnerAmber, 15);
    }
    const double left = lead.right() + 12;
    // Keeps 10 px free before the trailing items. In the same example the text starts at 72 and
    // gets 307 - 10 - 72 = 225 px; longer names are elided to that.
    const double width = right - 10 - left;
    const QString sub = customerSubtitle(c);
    const QFont titleFont = uiFont(14, 600);
    p->setFont(titleFont);
    p->setPen(Tone::ink);
    // With a subtitle the name takes the 20 px above the centre line and the subtitle starts 1 px
    // below it.
    const QRectF titleRect = sub.isEmpty() ? QRectF(left, r.top(), width, r.height()) : QRectF(left, r.center().y() - 20, width, 20);
    p->drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft, elide(titleFont, c.company, width));
    if (!sub.isEmpty()) {
        const QFont subFont = uiFont(12.5);
        p->setFont(subFont);
        p->setPen(Tone::slate500);
        p->drawText(QRectF(left, r.center().y() + 1, width, 18), Qt::AlignVCenter | Qt::AlignLeft, elide(subFont, sub, width));
    }
    p->restore();
}

QSize PartnerCustomerDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // The fixed height must hold the 36-px icon box and both text lines that paint places around
    // the centre.
    return QSize(option.rect.width(), 64);
}

// ---- Company view ------------------------------------------------------------------------------

PartnerCompanyView::PartnerCompanyView(std::function<void(qint64)> onOpen, QWidget* parent)
    : QScrollArea(parent), onOpen_(std::move(onOpen)) {
    setObjectName(QStringLiteral("partner-company-view"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A scroll bar that is always there keeps the viewport width independent of the content
    // height. Otherwise a grid growing taller could bring up the bar, narrow the viewport and
    // change the column count again.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    body_ = new QWidget(this);
    body_->setAutoFillBackground(true);
    QPalette pal = body_->palette();
    pal.setColor(QPalette::Window, Tone::slate50);
    body_->setPalette(pal);
    auto* column = new QVBoxLayout(body_);
    // 24 px under the last tiles: 5 of them are the last row's half gap inside the grid.
    column->setContentsMargins(0, 0, 0, 19);
    column->setSpacing(0);
    header_ = new QWidget(body_);
    header_->setAutoFillBackground(true);
    QPalette white = header_->palette();
    white.setColor(QPalette::Window, Qt::white);
    header_->setPalette(white);
    // setCompany casts the layouts of header_ and infoBlock_ statically to these exact types, so
    // both have to change together.
    new QHBoxLayout(header_);
    infoBlock_ = new QWidget(body_);
    infoBlock_->setAutoFillBackground(true);
    infoBlock_->setPalette(white);
    new QVBoxLayout(infoBlock_);
    heading_ = companyLabel(QString(), uiFont(13, 700), Tone::slate700, body_);
    heading_->setContentsMargins(12, 16, 12, 6);
    cards_ = new PartnerListView(body_);
    cards_->setObjectName(QStringLiteral("company-cards"));
    cards_->setViewMode(QListView::IconMode);
    // Icon mode lets items be dragged by default; static movement holds the tiles in their grid.
    cards_->setMovement(QListView::Static);
    cards_->setResizeMode(QListView::Adjust);
    cards_->setWrapping(true);
    cards_->setUniformItemSizes(true);
    cards_->setSpacing(0);
    cards_->setFrameShape(QFrame::NoFrame);
    cards_->setMouseTracking(true);
    cards_->setSelectionMode(QAbstractItemView::NoSelection);
    cards_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Both bars are off because relayoutCards makes the view as tall as its rows.
    cards_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cards_->viewport()->setAutoFillBackground(false);
    cards_->setStyleSheet(QStringLiteral("QListView{background:transparent;}"));
    model_ = new PartnerCardModel(cards_);
    cards_->setModel(model_);
    delegate_ = new PartnerGridDelegate(cards_);
    cards_->setItemDelegate(delegate_);
    connect(cards_, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (onOpen_) onOpen_(index.data(PartnerIdRole).toLongLong());
    });
    column->addWidget(header_);
    column->addSpacing(10);
    column->addWidget(infoBlock_);
    column->addWidget(heading_);
    column->addWidget(cards_);
    // Takes up spare height when the content is shorter than the viewport, so the sections stay
    // packed at the top.
    column->addStretch(1);
    setWidget(body_);
}

void PartnerCompanyView::setCompany(const PartnerCompany& company) {
    // Stored before relayoutCards runs, since that counts the rows from company_.cards.
    company_ = company;
    const QColor colour = vestoColor(company.color, company.name);
    // Header.
    auto* hl = static_cast<QHBoxLayout*>(header_->layout());
    while (QLayoutItem* item = hl->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    hl->setContentsMargins(16, 16, 16, 16);
    hl->setSpacing(14);
    auto* logo = new NetImage(company.logoUrl.trimmed(), header_);
    logo->setObjectName(QStringLiteral("company-logo"));
    logo->setFixedSize(64, 64);
    logo->setImageSize(64, 64);
    logo->setFit(ImageFit::Contain);
    logo->setAuth(true);
    logo->setErrorWidget(new CompanyInitialBox(colour, company.initial, logo));
    hl->addWidget(logo, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(3);
    const QString shortName = company.shortName.trimmed();
    // The short name gets its own line only if it adds something; both sides are trimmed, so a
    // difference in outer spaces does not show the same name twice.
    if (!shortName.isEmpty() && shortName != company.name.trimmed())
        texts->addWidget(companyLabel(shortName, uiFont(12.5, 700), Tone::accent, header_));
    auto* name = companyLabel(company.name, uiFont(20, 700), Tone::ink, header_);
    name->setWordWrap(true);
    texts->addWidget(name);
    texts->addWidget(companyLabel(s(QStringLiteral("vesto_company_people"), {company.cardCount}), uiFont(13), Tone::slate500, header_));
    const QString category = company.field(QStringLiteral("category"));
    if (!category.isEmpty())
        texts->addWidget(new Pill(PillSpec{category, Tone::accentStrong, Tone::accentTint, false, {}}, header_), 0, Qt::AlignLeft);
    hl->addLayout(texts, 1);
    // Information lines.
    auto* il = static_cast<QVBoxLayout*>(infoBlock_->layout());
    // The widgets leave the layout at once but are destroyed later from the event loop, so a line
    // whose own tap leads here is not deleted while its handler runs.
    while (QLayoutItem* item = il->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    il->setContentsMargins(0, 0, 0, 0);
    il->setSpacing(0);
    const QList<CompanyInfoRow> rows = companyInfoRows(company);
    for (int i = 0; i < rows.size(); ++i) {
        const CompanyInfoRow& r = rows.at(i);
        // Dividers go between lines, so three rows get two of them and none stands above the
        // first.
        if (i > 0) {
            auto* divider = new QFrame(infoBlock_);
            divider->setFixedHeight(1);
            divider->setStyleSheet(QStringLiteral("background:#E2E8F0;margin-left:16px;"));
            il->addWidget(divider);
        }
        std::function<void()> tap;
        // Kind and value are captured as copies because `r` refers into a local list that is gone
        // when the user taps.
        if (!r.linkKind.isEmpty()) tap = [kind = r.linkKind, value = r.value] { openPartnerLink(kind, value); };
        il->addWidget(new PartnerInfoLine(r.icon, s(r.labelKey), r.value, tap, infoBlock_));
    }
    infoBlock_->setVisible(!rows.isEmpty());
    // The heading shows cardCount from the record, whereas the grid height follows the number of
    // entries in company_.cards.
    heading_->setText(s(QStringLiteral("vesto_company_cards"), {company.cardCount}));
    model_->setRows(company.cards);
    relayoutCards();
}

QList<PartnerInfoLine*> PartnerCompanyView::infoLines() const {
    QList<PartnerInfoLine*> lines;
    auto* layout = infoBlock_->layout();
    // The layout also holds the dividers, which the cast filters out. Lines already taken out by
    // setCompany are not found here, even if their deletion is still pending.
    for (int i = 0; i < layout->count(); ++i)
        if (auto* l = qobject_cast<PartnerInfoLine*>(layout->itemAt(i)->widget())) lines.append(l);
    return lines;
}

// Uses the same width as relayoutCards, so the answer matches the grid on screen.
int PartnerCompanyView::columns() const { return companyGridGeometry(viewport()->width()).columns; }

void PartnerCompanyView::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    // Tile size and column count depend on the viewport width, so the grid is measured again.
    // Before the first setCompany there are no cards and this merely sets an empty grid.
    relayoutCards();
}

void PartnerCompanyView::relayoutCards() {
    const double width = viewport()->width();
    const PartnersGridGeometry g = companyGridGeometry(width);
    delegate_->setGeometry(g);
    cards_->setInnerMargins(QMargins(5, 5, 5, 0));
    // A cell is the tile plus 5 px on each side. The width is rounded down and cut by one more
    // pixel so that rounding cannot push the last tile to the next row: a tile width of 150.6
    // gives 159, a height of 100.4 gives 111.
    cards_->setGridSize(QSize(int(std::floor(g.tileWidth + 10)) - 1, int(std::ceil(g.tileHeight + 10))));
    // Rounds up, so 7 cards in 3 columns make (7 + 2) / 3 = 3 rows and no cards make 0. The column
    // count must be at least 1.
    const int rows = (int(company_.cards.size()) + g.columns - 1) / g.columns;
    // The 5-px top margin and the rows; each row's cell holds its tile with 5 px all round.
    cards_->setFixedHeight(rows * int(std::ceil(g.tileHeight + 10)) + 5);
    cards_->doItemsLayout();
}

}  // namespace quilta

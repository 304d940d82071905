/*
 * Shows the quotes of one server reply as slim rows or as a table and narrows them locally by
 * status. The state fetches with the search text alone; a chosen status only changes which of the
 * held rows shownRows() returns, and changed() announces it. refreshView() carries the state into
 * the bar, chips, table head, button and model, and applyWidth() picks the layout. The new-quote
 * button is in no layout, so placeFab() positions it by hand after a resize or a new label.
 */
#include "screens/vudizu/vudizu_quotes_screen.h"

#include "api/vudizu/vudizu_api.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/text/i18n.h"
#include "core/text/theme.h"
#include "shell/routes.h"
#include "screens/vudizu/vudizu_case_screen.h"
#include "screens/vudizu/vudizu_rows.h"
#include "widgets/app_bar.h"
#include "widgets/business/gy_pieces.h"
#include "widgets/business/module_widgets.h"
#include "widgets/controls.h"
#include "widgets/copy_text.h"
#include "widgets/dialogs.h"
#include "widgets/gy_chip.h"
#include "widgets/refresh_area.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QListView>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

// ---- state ----------------------------------------------------------------------------------

VudizuQuotesState::VudizuQuotesState(QObject* parent) : PagedListState(parent) {}

// The page number is ignored, as the request has no place for it. The status filter is left out
// too, which is why choosing a status needs no reload.
QCoro::Task<QJsonObject> VudizuQuotesState::fetch(qint64, CachedCopy) { return VudizuApi::quotesPage(searchText()); }

QList<QJsonObject> VudizuQuotesState::shownRows() const {
    return vudizuRowsWithStatus(allRows(), filter_);
}

QString VudizuQuotesState::countText() const {
    // With 12 rows held and 3 of them matching the filter this gives 3 of 12; total() plays no
    // part.
    return pageData() ? vudizuCountText(shownRows().size(), allRows().size()) : QString();
}

bool VudizuQuotesState::showsNewButton() const {
    return pageData() && asBool(pageData()->value(QStringLiteral("can_edit"))) && !asStr(pageData()->value(QStringLiteral("new_url"))).isEmpty();
}

void VudizuQuotesState::chooseStatus(const QString& key) {
    // The "all" chip passes the current filter itself, so the comparison holds and the filter ends
    // up empty, also when it was empty before.
    filter_ = key == filter_ ? QString() : key;
    emit changed();
}

// ---- screen ---------------------------------------------------------------------------------

VudizuQuotesScreen::VudizuQuotesScreen(const QString& label, QWidget* parent)
    : PagedListPage(new VudizuQuotesState,
                    Look{.name = QStringLiteral("quotes"),
                         .title = label.trimmed().isEmpty() ? s(QStringLiteral("nav_vudizu_quotes")) : label},
                    parent),
      state_(static_cast<VudizuQuotesState*>(&pagedState())) {
    setObjectName(QStringLiteral("vudizu-quotes"));
    chips_ = new GyChipRow(QMargins(12, 8, 12, 8), headerLayout()->parentWidget());
    headerLayout()->addWidget(chips_);

    // Titles are right-aligned from column 6, the amount, because the delegate right-aligns the
    // cells of columns 6 to 9.
    head_ = new VudizuTableHead(vudizuQuoteColumns(), 6, list()->parentWidget());
    rowsLayout()->insertWidget(0, head_);
    // The footer row is painted blank; it lets the last quote scroll clear of the floating button.
    model_ = new VudizuRowsModel(true, this);
    delegate_ = new VudizuQuoteDelegate(this);
    list()->setModel(model_);
    list()->setItemDelegate(delegate_);
    connect(list(), &QListView::clicked, this, [this](const QModelIndex& index) {
        const QVariant row = index.data(VudizuRowsModel::RowRole);
        // The footer row has no object under RowRole, so a tap on it opens nothing.
        if (row.isValid()) open(row.value<QJsonObject>());
    });

    fab_ = new KButton(quilta::tr("Novo orçamento", "新規見積", "New quote"), KButton::Kind::Filled, this);
    fab_->setObjectName(QStringLiteral("quotes-new"));
    fab_->setIconName(QStringLiteral("add"));
    fab_->setVisible(false);
    connect(fab_, &QAbstractButton::clicked, this, [this] { fireAndForget(openNewQuotePage()); });
    // Comes last, when the widgets that refreshView() uses exist.
    start();
}

QCoro::Task<void> VudizuQuotesScreen::openNewQuotePage() {
    if (!state_->page()) co_return;
    const QString address = asStr(state_->page()->value(QStringLiteral("new_url"))).trimmed();
    if (address.isEmpty() || tryOpenExternal(address)) co_return;
    QPointer<VudizuQuotesScreen> self(this);
    const QString message =
        quilta::tr("Nenhum navegador pôde ser aberto para a página do novo orçamento. Copie o endereço e abra-o você mesmo:\n%1",
                   "新規見積のページを開くブラウザーを起動できませんでした。アドレスをコピーして開いてください:\n%1",
                   "No browser could be started for the new quote page. Copy the address and open it yourself:\n%1")
            .arg(address);
    ConfirmOptions options;
    options.confirm = quilta::tr("Copiar endereço", "アドレスをコピー", "Copy address");
    options.title = quilta::tr("Não foi possível abrir o navegador", "ブラウザーを開けませんでした", "Could not open the browser");
    const bool copy = co_await confirmDialog(this, message, options);
    // The screen may be gone by the time the dialog is answered, hence the guarded pointer; the
    // address is a local of the coroutine and still valid.
    if (self && copy) copyText(address);
}

bool VudizuQuotesScreen::isTable() const { return delegate_->wide(); }

void VudizuQuotesScreen::open(const QJsonObject& row) {
    const qint64 id = asInt(row.value(QStringLiteral("id")));
    // The row and the labels already loaded go along with the id.
    auto* page = new VudizuCaseScreen(id, std::nullopt, row, state_->labels());
    push(this, page, QStringLiteral("vudizu_quote/") + QString::number(id));
}

void VudizuQuotesScreen::resizeEvent(QResizeEvent* event) {
    PagedListPage::resizeEvent(event);
    applyWidth();
    placeFab();
}

void VudizuQuotesScreen::applyWidth() {
    const bool wide = bodyWidth() >= kTableWidth;
    head_->setVisible(wide);
    // The head's visibility is set on each call, but the rows are laid out again only when the
    // mode flips, since their heights depend on it: 60 px in the table, 56 or 76 px as slim rows.
    if (wide == delegate_->wide()) return;
    delegate_->setWide(wide);
    list()->doItemsLayout();
}

void VudizuQuotesScreen::placeFab() {
    const QSize hint = fab_->sizeHint();
    fab_->resize(hint);
    // A button of 160 by 40 in a screen of 1200 by 800 lands at 1020, 740, which leaves 20 px to
    // the right and bottom edges.
    fab_->move(width() - hint.width() - 20, height() - hint.height() - 20);
    fab_->raise();
}

void VudizuQuotesScreen::refreshView() {
    const VudizuQuotesState& st = *state_;
    const QJsonObject labels = st.labels();
    bar()->setSubtitle(st.countText());
    searchField()->setHint(gyLabel(labels, QStringLiteral("search"), quilta::tr("Buscar", "検索", "Search")));
    fab_->setText(gyLabel(labels, QStringLiteral("new"), quilta::tr("Novo orçamento", "新規見積", "New quote")));
    fab_->setVisible(st.showsNewButton());
    placeFab();
    delegate_->setLabels(labels);
    head_->setTitles(
        {quilta::tr("Status", "ステータス", "Status"), quilta::tr("Nº do caso", "案件番号", "Case no."), quilta::tr("Nome do caso", "案件名", "Case name"),
         gyLabel(labels, QStringLiteral("client"), {}), gyLabel(labels, QStringLiteral("end_user"), {}),
         gyLabel(labels, QStringLiteral("due"), {}), gyLabel(labels, QStringLiteral("amount"), {}),
         gyLabel(labels, QStringLiteral("margin"), {}), gyLabel(labels, QStringLiteral("subtotal"), {}),
         gyLabel(labels, QStringLiteral("created"), {})});

    chips_->setVisible(bool(st.page()));
    if (st.page()) {
        // The chips are rebuilt only when something they show changes: the server's statuses, the
        // labels, the number of rows or the chosen filter. Other refreshes keep the existing
        // chips.
        const QString sig = QString::fromUtf8(QJsonDocument(QJsonObject{{"s", st.page()->value(QStringLiteral("statuses"))},
                                                                        {"l", labels},
                                                                        {"n", int(st.allRows().size())}})
                                                  .toJson(QJsonDocument::Compact)) +
                            st.statusFilter();
        if (sig != chipSig_) {
            chipSig_ = sig;
            chips_->clear();
            auto* all = new GyChip(gyLabel(labels, QStringLiteral("all"), quilta::tr("Todos", "すべて", "All")));
            all->setCount(st.allRows().size());
            all->setIconName(QStringLiteral("layers"));
            all->setSelected(st.statusFilter().isEmpty());
            // Queued, because a new status changes the signature and the next refreshView() then
            // clears the row that holds the clicked chip; a direct call could do so while the chip
            // is still inside its click signal.
            connect(all, &QAbstractButton::clicked, this, [this] { state_->chooseStatus(state_->statusFilter()); }, Qt::QueuedConnection);
            chips_->addPiece(all);
            for (const QJsonObject& status : gyList(st.page()->value(QStringLiteral("statuses")))) {
                const QString key = asStr(status.value(QStringLiteral("key")));
                auto* chip = new GyChip(asStr(status.value(QStringLiteral("label"))));
                // The count comes from the server's status entry, not from the loaded rows.
                chip->setCount(asInt(status.value(QStringLiteral("count"))));
                chip->setColor(K::tone(asStr(status.value(QStringLiteral("color"))), gy::grey));
                chip->setIconName(gyFaIcon(asStr(status.value(QStringLiteral("icon")))));
                chip->setSelected(st.statusFilter() == key);
                connect(chip, &QAbstractButton::clicked, this, [this, key] { state_->chooseStatus(key); }, Qt::QueuedConnection);
                chips_->addPiece(chip);
            }
        }
    }

    syncRows(model_, st.shownRows());
    applyWidth();
}

}  // namespace quilta

/*
 * Shows the report list on the shared paged-list page, adding folder chips and filter menus to its
 * header and a counter below its rows. Data flows one way: refreshView() copies the state into the
 * widgets, while clicks call the state's setters, which reload. The header is rebuilt only when
 * its signature changes, and since a rebuild replaces the chips and menu buttons, their actions
 * run queued, after the click has been handled. Opening a report pushes its page, waits for it to
 * close and then reloads the list.
 */
#include "screens/reports/report_center_screen.h"

#include "api/vudizu/vudizu_api.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/text/i18n.h"
#include "screens/reports/report_center_rows.h"
#include "screens/reports/report_view_screen.h"
#include "shell/retained_stack.h"
#include "shell/routes.h"
#include "widgets/app_bar.h"
#include "widgets/business/gy_pieces.h"
#include "widgets/business/module_widgets.h"
#include "widgets/controls.h"
#include "widgets/gy_chip.h"
#include "widgets/icons.h"
#include "widgets/refresh_area.h"
#include "widgets/surfaces.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QPointer>
#include <QtGui/QKeySequence>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>
#include <QtCore/QTimer>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

const QColor kRcActiveBg{0xEF, 0xF6, 0xFF};
const QColor kRcActive{0x0A, 0x58, 0xCA};
const QColor kRcPending{0xF9, 0x73, 0x16};

}  // namespace

// ---- filter menu ----------------------------------------------------------------------------

ReportFilterButton::ReportFilterButton(const QString& title, const QList<QJsonObject>& options, const QString& current,
                                       std::function<void(const QString&)> choose, QWidget* parent)
    : QAbstractButton(parent), title_(title), options_(options), current_(current), choose_(std::move(choose)) {
    setCursor(Qt::PointingHandCursor);
    setToolTip(title);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // popup() returns at once, so the menu must outlive this handler; it is on the heap and
        // deletes itself when closed. Building it anew for each click keeps the check mark in line
        // with current_.
        QMenu* menu = buildMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(mapToGlobal(QPoint(0, height())));
    });
}

// Looks up the label of the current value, first match first: title "Type" with the value "a" and
// an option labelled "Alpha" reads "Type: Alpha". When no option has the value, nothing follows
// the colon.
QString ReportFilterButton::shownText() const {
    if (current_.isEmpty()) return title_;
    QString selected;
    for (const QJsonObject& o : options_) {
        if (reportOptionText(o.value(QStringLiteral("value"))) == current_) {
            selected = reportOptionText(o.value(QStringLiteral("label")));
            break;
        }
    }
    return title_ + QStringLiteral(": ") + selected;
}

// Builds the menu without showing it. It is a child of the button, so it goes with the button at
// the latest unless the caller deletes it earlier. With no filter set, an option whose value is
// empty is the checked one.
QMenu* ReportFilterButton::buildMenu() {
    auto* menu = new QMenu(this);
    menu->setToolTip(title_);
    for (const QJsonObject& o : options_) {
        const QString value = reportOptionText(o.value(QStringLiteral("value")));
        QAction* a = menu->addAction(reportOptionText(o.value(QStringLiteral("label"))));
        a->setCheckable(true);
        a->setChecked(value == current_);
        a->setData(value);
        connect(a, &QAction::triggered, this, [this, value] {
            // The choice leads to a reload and can end in a header rebuild that replaces this very
            // button, so it must not run inside the menu's signal. The queued call owns copies of
            // the callback and the value, and Qt drops it if the button is destroyed first.
            if (choose_) QMetaObject::invokeMethod(this, [c = choose_, value] { c(value); }, Qt::QueuedConnection);
        });
    }
    return menu;
}

QSize ReportFilterButton::sizeHint() const {
    const QFont f = uiFont(12, 600);
    // These extras add up to 58, while paintEvent() takes 50 off the width, so the text has 8
    // pixels to spare: a text 70 wide gives a button of 128 and 78 pixels to draw in. Change both
    // sums together, or the label gets elided at its natural size.
    return QSize(int(textWidth(f, shownText()) + 16 + 14 + 6 + 14 + 8), 28);
}

void ReportFilterButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    const bool active = isActive();
    const QColor fg = active ? kRcActive : gy::slate;
    // The half-pixel inset centres the 1-pixel outline on whole pixels and keeps it inside the
    // widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 2.5, -0.5, -2.5);
    p.setPen(QPen(active ? kRcActive : gy::line, 1));
    p.setBrush(active ? kRcActiveBg : QColor(Qt::white));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    paintIcon(p, QRectF(8, height() / 2.0 - 7, 14, 14), QStringLiteral("filter_list"), fg, 14);
    const QFont f = uiFont(12, 600);
    p.setFont(f);
    p.setPen(fg);
    const double tw = width() - 8 - 14 - 6 - 14 - 8;
    // The text starts at 28, which is the 8 margin, the 14 icon and the 6 gap. The chevron's 22
    // from the right edge is its 14 plus the 8 margin.
    p.drawText(QRectF(28, 0, tw, height()), Qt::AlignLeft | Qt::AlignVCenter, elide(f, shownText(), tw));
    paintIcon(p, QRectF(width() - 22, height() / 2.0 - 7, 14, 14), QStringLiteral("expand_more"), fg, 14);
}

// ---- screen ---------------------------------------------------------------------------------

ReportCenterScreen::ReportCenterScreen(const QString& label, QWidget* parent)
    : PagedListPage(new ReportCenterState,
                    Look{.name = QStringLiteral("reports"),
                         .nextPageDistance = kNextPageDistance,
                         .openWeb = &openExternal,
                         .savedWarning = true},
                    parent),
      label_(label),
      state_(static_cast<ReportCenterState*>(&pagedState())) {
    // state_ is the object created for the base class above, which is why the static cast holds;
    // page and screen work on one shared state.
    setObjectName(QStringLiteral("report-center"));
    QWidget* header = headerLayout()->parentWidget();
    chips_ = new GyChipRow(QMargins(12, 6, 12, 8), header);
    headerLayout()->addWidget(chips_);
    headerLayout()->addWidget(gyRule(header));

    list()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A view takes ownership of neither its model nor its delegate, so both are made children of
    // the screen.
    model_ = new ReportRowsModel(this);
    delegate_ = new ReportRowDelegate(this);
    list()->setModel(model_);
    list()->setItemDelegate(delegate_);
    // Created without a parent; adding it to the rows layout below gives it one. It holds both the
    // spinner and the counter, and refreshView() shows one of them at a time.
    auto* foot = new QWidget();
    auto* fl = new QHBoxLayout(foot);
    fl->setContentsMargins(0, 6, 0, 6);
    footer_ = new QLabel(foot);
    footer_->setObjectName(QStringLiteral("reports-footer"));
    footer_->setStyleSheet(QStringLiteral("color:#64748B;"));
    footerSpin_ = new Spinner(16, QColor(), foot);
    fl->addStretch(1);
    fl->addWidget(footerSpin_);
    fl->addWidget(footer_);
    fl->addStretch(1);
    rowsLayout()->addWidget(foot);
    connect(list(), &QListView::clicked, this, [this](const QModelIndex& index) {
        // The id comes from the row object behind the clicked index, so it belongs to the row as
        // displayed, whatever the state holds by then.
        const QJsonObject row = index.data(ReportRowsModel::RowRole).value<QJsonObject>();
        open(asInt(row.value(QStringLiteral("id"))));
    });

    retained_ = new RetainedRefresh(this, [this] { state_->reload(); });
    // Everything refreshView() touches (chip row, model, delegate, footer) exists by now; keep
    // start() after it.
    start();
}

// The label given to the constructor wins, then the reply's title, then the built-in text.
// Trimming serves only the test, so a label of blanks falls through but a padded one is returned
// as given.
QString ReportCenterScreen::titleText() const {
    if (!label_.trimmed().isEmpty()) return label_;
    const QString title = state_->pageData() ? asStr(state_->pageData()->value(QStringLiteral("title"))) : QString();
    if (!title.isEmpty()) return title;
    return s(QStringLiteral("module_reports_title"));
}

void ReportCenterScreen::open(qint64 id) { fireAndForget(runOpen(id)); }

QCoro::Task<void> ReportCenterScreen::runOpen(qint64 id) {
    // The screen may be destroyed while the report is open, so after the co_await only this
    // guarded pointer tells whether the members can still be used. The id is a by-value parameter
    // and lives in the coroutine's frame.
    QPointer<ReportCenterScreen> self(this);
    auto* page = new ReportViewScreen(id);
    const QString name = QString::fromLatin1("report/") + QString::number(id);
    Pending<QVariant> closed = push(this, page, name);
    co_await closed;
    if (self) self->state_->reload();
}

QString ReportCenterScreen::emptyHint() const {
    return state_->pageData() ? asStr(state_->pageData()->value(QStringLiteral("folders_hint"))) : QString();
}

void ReportCenterScreen::refreshView() {
    const ReportCenterState& st = *state_;
    // Before the first reply this is an empty object, so the lookups below find nothing and need
    // no separate branch.
    const QJsonObject page = st.pageData().value_or(QJsonObject());
    const QJsonObject filterLabels = asMap(asMap(page.value(QStringLiteral("filters"))).value(QStringLiteral("labels")));
    bar()->setTitle(titleText());
    bar()->setSubtitle(st.pageData() ? asStr(page.value(QStringLiteral("intro"))) : QString());
    searchButton()->setToolTip(gyLabel(filterLabels, QStringLiteral("search"), quilta::tr("Buscar", "検索", "Search")));
    searchField()->setHint(gyLabel(filterLabels, QStringLiteral("search_placeholder"), quilta::tr("Buscar", "検索", "Search")));
    // This only stores the text and repaints nothing by itself, so it is set before the rows are
    // synced.
    delegate_->setConfirmText(gyLabel(st.labels(), QStringLiteral("confirm"), quilta::tr("Confirmar resolução", "解決を確認", "Confirm resolution")));
    rebuildHeader();
    syncRows(model_, st.rows());
    footerSpin_->setVisible(st.loadingMore());
    footer_->setVisible(!st.loadingMore());
    footer_->setText(QString::number(st.rows().size()) + QStringLiteral(" / ") + QString::number(st.total()));
}

// Recreates the chips and menus, but only when something they show has changed. An unchanged
// reload therefore leaves the buttons, and a menu open on one of them, in place.
void ReportCenterScreen::rebuildHeader() {
    const ReportCenterState& st = *state_;
    chips_->setVisible(bool(st.pageData()));
    if (!st.pageData()) {
        // Clearing the signature makes the next reply build the header again, even if it equals
        // the one shown before.
        headerSig_.clear();
        return;
    }
    const QJsonObject& page = *st.pageData();
    const QJsonObject filters = asMap(page.value(QStringLiteral("filters")));
    const QJsonObject filterLabels = asMap(filters.value(QStringLiteral("labels")));
    // Holds the reply's folders and filters, labels included, plus the current choices, ending for
    // example in "sent|a|" for folder "sent", type "a" and no status. Whatever else the header
    // comes to show must be added here, or it will go stale.
    const QString sig = QString::fromUtf8(QJsonDocument(QJsonObject{{"f", page.value(QStringLiteral("folders"))},
                                                                    {"x", page.value(QStringLiteral("filters"))}})
                                              .toJson(QJsonDocument::Compact)) +
                        st.folder() + QLatin1Char('|') + st.typeFilter() + QLatin1Char('|') + st.statusFilter();
    if (sig == headerSig_) return;
    headerSig_ = sig;
    chips_->clear();
    for (const QJsonObject& f : gyList(page.value(QStringLiteral("folders")))) {
        const QString key = reportOptionText(f.value(QStringLiteral("key")));
        const qint64 count = reportFolderCount(f.value(QStringLiteral("count")));
        auto* chip = new GyChip(reportOptionText(f.value(QStringLiteral("label"))));
        chip->setObjectName(QStringLiteral("reports-folder-") + key);
        chip->setCount(count);
        chip->setIconName(reportFolderIcon(reportOptionText(f.value(QStringLiteral("icon")))));
        chip->setSelected(key == st.folder());
        // The orange marks waiting reports only; with a count of 0 the chip keeps its usual
        // colour.
        if (key == QLatin1String("pending") && count >= 1) chip->setColor(kRcPending);
        // Queued because the reload can replace this chip while its clicked signal is still being
        // delivered. The key is captured by value, as the loop's objects are gone by then.
        connect(chip, &QAbstractButton::clicked, this, [this, key] { state_->chooseFolder(key); }, Qt::QueuedConnection);
        chips_->addPiece(chip);
    }
    chips_->addPiece(new GyChipSep());
    typeMenu_ = new ReportFilterButton(gyLabel(filterLabels, QStringLiteral("type"), quilta::tr("Tipo", "種別", "Type")),
                                       gyList(filters.value(QStringLiteral("types"))), st.typeFilter(),
                                       [this](const QString& v) { state_->setTypeFilter(v); });
    typeMenu_->setObjectName(QStringLiteral("reports-type-menu"));
    chips_->addPiece(typeMenu_);
    statusMenu_ = new ReportFilterButton(gyLabel(filterLabels, QStringLiteral("status"), quilta::tr("Status", "ステータス", "Status")),
                                         gyList(filters.value(QStringLiteral("statuses"))), st.statusFilter(),
                                         [this](const QString& v) { state_->setStatusFilter(v); });
    statusMenu_->setObjectName(QStringLiteral("reports-status-menu"));
    chips_->addPiece(statusMenu_);
    // The clear button exists only while a type or status is set, so clearButton() returns null
    // otherwise and must not keep pointing at a removed piece.
    clear_ = nullptr;
    if (st.filtersSet()) {
        clear_ = new KButton(gyLabel(filterLabels, QStringLiteral("clear"), quilta::tr("Limpar", "クリア", "Clear")), KButton::Kind::Text);
        clear_->setObjectName(QStringLiteral("reports-clear"));
        connect(clear_, &QAbstractButton::clicked, this, [this] { state_->clearFilters(); }, Qt::QueuedConnection);
        chips_->addPiece(clear_);
    }
}

}  // namespace quilta

#include "screens/vudizu/vudizu_cases_screen.h"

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
#include "widgets/gy_chip.h"
#include "widgets/refresh_area.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QListView>
#include <QtWidgets/QVBoxLayout>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

namespace quilta {

VudizuCasesScreen::VudizuCasesScreen(const QString& label, QWidget* parent)
    : PagedListPage(new VudizuCasesState,
                    Look{.name = QStringLiteral("cases"),
                         .title = label.trimmed().isEmpty() ? s(QStringLiteral("nav_cases")) : label,
                         .nextPageDistance = kNextPageDistance,
                         .openWeb = &openExternal},
                    parent),
      state_(static_cast<VudizuCasesState*>(&pagedState())) {
    setObjectName(QStringLiteral("vudizu-cases"));
    QWidget* header = headerLayout()->parentWidget();
    kpis_ = new GyChipRow(QMargins(12, 8, 12, 2), header);
    chips_ = new GyChipRow(QMargins(12, 6, 12, 8), header);
    headerLayout()->addWidget(kpis_);
    headerLayout()->addWidget(chips_);
    headerLayout()->addWidget(gyRule(header));

    head_ = new VudizuTableHead(vudizuCaseColumns(), -1, list()->parentWidget());
    rowsLayout()->insertWidget(0, head_);
    list()->setUniformItemSizes(false);
    model_ = new VudizuRowsModel(true, this);
    delegate_ = new VudizuCaseDelegate(this);
    list()->setModel(model_);
    list()->setItemDelegate(delegate_);
    connect(list(), &QListView::clicked, this, [this](const QModelIndex& index) {
        const QVariant row = index.data(VudizuRowsModel::RowRole);
        if (row.isValid()) open(row.value<QJsonObject>());
    });
    start();
}

bool VudizuCasesScreen::isTable() const { return delegate_->wide(); }

void VudizuCasesScreen::open(const QJsonObject& row) {
    const qint64 id = asInt(row.value(QStringLiteral("id")));
    auto* page = new VudizuCaseScreen(id, row, std::nullopt, {});
    push(this, page, QStringLiteral("vudizu_case/") + QString::number(id));
}

void VudizuCasesScreen::resizeEvent(QResizeEvent* event) {
    PagedListPage::resizeEvent(event);
    applyWidth();
}

void VudizuCasesScreen::applyWidth() {
    const bool wide = bodyWidth() >= kTableWidth;
    head_->setVisible(wide);
    if (wide == delegate_->wide()) return;
    delegate_->setWide(wide);
    list()->doItemsLayout();
}

void VudizuCasesScreen::refreshView() {
    const VudizuCasesState& st = *state_;
    const QJsonObject labels = st.labels();
    bar()->setSubtitle(st.countText());
    searchField()->setHint(gyLabel(labels, QStringLiteral("search"), quilta::tr("Buscar", "検索", "Search")));
    rebuildHeader();
    head_->setTitles(
        {gyLabel(labels, QStringLiteral("col_state"), quilta::tr("Status", "状態", "Status")), quilta::tr("Nº do caso", "案件番号", "Case no."),
         quilta::tr("Produto", "製品番号", "Product"), quilta::tr("Nome do caso", "案件名", "Case name"), gyLabel(labels, QStringLiteral("client"), {}),
         gyLabel(labels, QStringLiteral("end_user"), {}), gyLabel(labels, QStringLiteral("due"), {})});
    syncRows(model_, st.rows());
    model_->setFooter(st.countText(), st.loadingMore());
    applyWidth();
}

void VudizuCasesScreen::rebuildHeader() {
    const VudizuCasesState& st = *state_;
    kpis_->setVisible(bool(st.pageData()));
    chips_->setVisible(bool(st.pageData()));
    if (!st.pageData()) return;
    const QJsonObject& page = *st.pageData();
    // Rebuild the chips only when what they show changed.
    const QString sig = QString::fromUtf8(QJsonDocument(QJsonObject{{"k", page.value(QStringLiteral("kpis"))},
                                                                    {"f", page.value(QStringLiteral("flow"))},
                                                                    {"s", page.value(QStringLiteral("sections"))},
                                                                    {"a", page.value(QStringLiteral("all_label"))},
                                                                    {"t", page.value(QStringLiteral("flow_total"))},
                                                                    {"l", page.value(QStringLiteral("labels"))}})
                                                            .toJson(QJsonDocument::Compact)) +
                        st.fstate() + QLatin1Char('|') + st.section() + QString::fromLatin1(st.showInternal() ? "|1" : "|0");
    if (sig == headerSig_) return;
    headerSig_ = sig;
    kpis_->clear();
    for (const QJsonObject& k : gyList(page.value(QStringLiteral("kpis")))) {
        const QJsonValue raw = k.value(QStringLiteral("value"));
        const qint64 value = asInt(raw);
        if (asStr(k.value(QStringLiteral("key"))) == QLatin1String("overdue") && value == 0) {
            kpis_->addPiece(new GyKpi(quilta::tr("Sem atrasos", "遅延なし", "On track"), QString::number(value), gy::green));
            continue;
        }
        kpis_->addPiece(new GyKpi(asStr(k.value(QStringLiteral("label"))), QString::number(value),
                                  gyKpiColor(asStr(k.value(QStringLiteral("tone"))))));
    }
    chips_->clear();
    auto* all = new GyChip(asStr(page.value(QStringLiteral("all_label")), quilta::tr("Todos", "全件", "All")));
    all->setCount(asInt(page.value(QStringLiteral("flow_total"))));
    all->setIconName(gyFaIcon(QStringLiteral("layer-group")));
    all->setSelected(st.fstate() == QLatin1String("all"));
    connect(all, &QAbstractButton::clicked, this, [this] { state_->setFstate(QStringLiteral("all")); }, Qt::QueuedConnection);
    chips_->addPiece(all);
    for (const QJsonObject& f : gyList(page.value(QStringLiteral("flow")))) {
        if (!asBool(f.value(QStringLiteral("pipeline")))) chips_->addPiece(new GyChipSep());
        const QString key = asStr(f.value(QStringLiteral("key")));
        auto* chip = new GyChip(asStr(f.value(QStringLiteral("label"))));
        chip->setCount(asInt(f.value(QStringLiteral("count"))));
        chip->setColor(K::tone(asStr(f.value(QStringLiteral("color"))), gy::grey));
        chip->setIconName(gyFaIcon(asStr(f.value(QStringLiteral("icon")))));
        chip->setSelected(st.fstate() == key);
        connect(chip, &QAbstractButton::clicked, this, [this, key] { state_->chooseStage(key); }, Qt::QueuedConnection);
        chips_->addPiece(chip);
    }
    chips_->addPiece(new GyChipSep());
    for (const QJsonObject& sec : gyList(page.value(QStringLiteral("sections")))) {
        const QString value = asStr(sec.value(QStringLiteral("value")));
        if (value == QLatin1String("all")) continue;
        auto* chip = new GyChip(asStr(sec.value(QStringLiteral("label"))));
        chip->setColor(K::tone(asStr(sec.value(QStringLiteral("color"))), gy::grey));
        chip->setSelected(st.section() == value);
        connect(chip, &QAbstractButton::clicked, this, [this, value] { state_->chooseSection(value); }, Qt::QueuedConnection);
        chips_->addPiece(chip);
    }
    auto* internal = new GyChip(gyLabel(page.value(QStringLiteral("labels")), QStringLiteral("internal"),
                                        quilta::tr("Mostrar casos internos", "社内案件も表示", "Show internal cases")));
    internal->setIconName(st.showInternal() ? QStringLiteral("visibility") : QStringLiteral("visibility_off"));
    internal->setSelected(st.showInternal());
    connect(internal, &QAbstractButton::clicked, this, [this] { state_->toggleInternal(); }, Qt::QueuedConnection);
    chips_->addPiece(internal);
}

}  // namespace quilta

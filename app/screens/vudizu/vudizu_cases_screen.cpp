#include "screens/vudizu/vudizu_cases_screen.h"

#include "core/base/json.h"
#include "core/text/i18n.h"
#include "core/text/theme.h"
#include "screens/shell/routes.h"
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

#include <QtGui/QKeySequence>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <QtCore/QJsonArray>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QJsonDocument>

namespace quilta {

namespace {

QWidget* vcWhite(QWidget* w) {
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, Qt::white);
    w->setPalette(pal);
    return w;
}

// The table head of the case list, laid out on the same columns as the rows.
class VudizuCasesHead : public QWidget {
public:
    explicit VudizuCasesHead(QWidget* parent) : QWidget(parent) {
        setFixedHeight(32);
        vcWhite(this);
    }
    void setTitles(const QStringList& titles) {
        titles_ = titles;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0xF8, 0xFA, 0xFC));
        p.fillRect(QRect(0, height() - 1, width(), 1), gy::line);
        const auto cols = vudizuColumnRanges(vudizuCaseColumns(), width());
        p.setFont(GyHead::font());
        p.setPen(gy::grey);
        for (int i = 0; i < cols.size() && i < titles_.size(); ++i)
            p.drawText(QRect(cols[i].first, 0, cols[i].second, height()), Qt::AlignLeft | Qt::AlignVCenter,
                       elide(GyHead::font(), titles_[i], cols[i].second));
    }

private:
    QStringList titles_;
};

}  // namespace

VudizuCasesScreen::VudizuCasesScreen(const QString& label, QWidget* parent)
    : QWidget(parent), label_(label), state_(new VudizuCasesState(this)) {
    setObjectName(QStringLiteral("vudizu-cases"));
    vcWhite(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    bar_ = new KAppBar(label.trimmed().isEmpty() ? s(QStringLiteral("nav_cases")) : label, this);
    searchBtn_ = new IconBtn(QStringLiteral("search"), bar_);
    searchBtn_->setToolTip(quilta::tr("Buscar", "検索", "Search"));
    connect(searchBtn_, &QAbstractButton::clicked, this, [this] {
        state_->toggleSearchRow();
        if (state_->searchOpen()) search_->setFocus();
    });
    auto* refresh = new IconBtn(QStringLiteral("refresh"), bar_);
    refresh->setObjectName(QStringLiteral("cases-refresh"));
    refresh->setToolTip(quilta::tr("Atualizar", "更新", "Refresh"));
    connect(refresh, &QAbstractButton::clicked, this, [this] { state_->reload(); });
    webBtn_ = new IconBtn(QStringLiteral("open_in_new"), bar_);
    webBtn_->setToolTip(quilta::tr("Abrir no web", "Webで開く", "Open on the web"));
    connect(webBtn_, &QAbstractButton::clicked, this, [this] {
        if (state_->pageData()) openExternal(asStr(state_->pageData()->value(QStringLiteral("web_url"))));
    });
    bar_->addAction(searchBtn_);
    bar_->addAction(refresh);
    bar_->addAction(webBtn_);
    layout->addWidget(bar_);

    auto* header = vcWhite(new QWidget(this));
    auto* hl = new QVBoxLayout(header);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->setSpacing(0);
    searchRow_ = new QWidget(header);
    auto* sl = new QHBoxLayout(searchRow_);
    sl->setContentsMargins(12, 6, 12, 4);
    search_ = new SearchField(quilta::tr("Buscar", "検索", "Search"), searchRow_);
    search_->setObjectName(QStringLiteral("cases-search"));
    sl->addWidget(search_);
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& t) { state_->typeSearch(t); });
    connect(search_, &QLineEdit::returnPressed, this, [this] { state_->submitSearch(search_->text()); });
    searchRow_->setVisible(false);
    hl->addWidget(searchRow_);
    kpis_ = new GyChipRow(QMargins(12, 8, 12, 2), header);
    chips_ = new GyChipRow(QMargins(12, 6, 12, 8), header);
    hl->addWidget(kpis_);
    hl->addWidget(chips_);
    hl->addWidget(gyRule(header));
    layout->addWidget(header);

    body_ = gyBodyStack(this, &errorPage_);
    emptyPage_ = new QWidget(body_);
    new QVBoxLayout(emptyPage_);
    body_->addWidget(emptyPage_);
    auto* rows = new QWidget(body_);
    auto* rl = new QVBoxLayout(rows);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(0);
    head_ = new VudizuCasesHead(rows);
    rl->addWidget(head_);
    list_ = new QListView(rows);
    list_->setObjectName(QStringLiteral("cases-list"));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setUniformItemSizes(false);
    list_->setMouseTracking(true);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    model_ = new VudizuRowsModel(true, this);
    delegate_ = new VudizuCaseDelegate(this);
    list_->setModel(model_);
    list_->setItemDelegate(delegate_);
    rl->addWidget(list_);
    body_->addWidget(rows);
    layout->addWidget(body_, 1);
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        const QVariant row = index.data(VudizuRowsModel::RowRole);
        if (row.isValid()) open(row.value<QJsonObject>());
    });
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { maybeNextPage(); });
    connect(list_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { maybeNextPage(); });
    list_->viewport()->installEventFilter(this);

    addRefreshKey(this, [this] { state_->reload(); });

    connect(state_, &VudizuCasesState::changed, this, [this] { rebuild(); });
    rebuild();
    state_->reload();
}

bool VudizuCasesScreen::isTable() const { return delegate_->wide(); }

QString VudizuCasesScreen::bodyKind() const {
    switch (body_->currentIndex()) {
    case 0: return QStringLiteral("loading");
    case 1: return QStringLiteral("error");
    case 2: return QStringLiteral("empty");
    default: return QStringLiteral("rows");
    }
}

void VudizuCasesScreen::open(const QJsonObject& row) {
    const qint64 id = asInt(row.value(QStringLiteral("id")));
    auto* page = new VudizuCaseScreen(id, row, std::nullopt, {});
    push(this, page, QStringLiteral("vudizu_case/") + QString::number(id));
}

void VudizuCasesScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyWidth();
}

void VudizuCasesScreen::applyWidth() {
    const bool wide = body_->width() >= kTableWidth;
    head_->setVisible(wide);
    if (wide == delegate_->wide()) return;
    delegate_->setWide(wide);
    list_->doItemsLayout();
}

bool VudizuCasesScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_->viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) checkFilled();
    return QWidget::eventFilter(watched, event);
}

void VudizuCasesScreen::checkFilled() {
    if (fillCheckQueued_) return;
    fillCheckQueued_ = true;
    QPointer<VudizuCasesScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        self->fillCheckQueued_ = false;
        self->maybeNextPage();
    });
}

void VudizuCasesScreen::maybeNextPage() {
    if (!list_->isVisible() || list_->viewport()->height() <= 0) return;
    QScrollBar* bar = list_->verticalScrollBar();
    if (bar->maximum() - bar->value() < kNextPageDistance) state_->loadMoreIfNeeded();
}

void VudizuCasesScreen::rebuild() {
    const VudizuCasesState& st = *state_;
    const QJsonObject page = st.pageData().value_or(QJsonObject());
    const QJsonObject labels = asMap(page.value(QStringLiteral("labels")));
    bar_->setSubtitle(st.countText());
    searchRow_->setVisible(st.searchOpen());
    searchBtn_->setActive(st.searchOpen() || !st.searchText().isEmpty());
    if (!st.searchOpen() && st.searchText().isEmpty() && !search_->text().isEmpty()) search_->clear();
    search_->setHint(gyLabel(labels, QStringLiteral("search"), quilta::tr("Buscar", "検索", "Search")));
    webBtn_->setVisible(!asStr(page.value(QStringLiteral("web_url"))).isEmpty());
    rebuildHeader();

    static_cast<VudizuCasesHead*>(head_)->setTitles(
        {gyLabel(labels, QStringLiteral("col_state"), quilta::tr("Status", "状態", "Status")), quilta::tr("Nº do caso", "案件番号", "Case no."),
         quilta::tr("Produto", "製品番号", "Product"), quilta::tr("Nome do caso", "案件名", "Case name"), gyLabel(labels, QStringLiteral("client"), {}),
         gyLabel(labels, QStringLiteral("end_user"), {}), gyLabel(labels, QStringLiteral("due"), {})});

    int kind = 3;
    if (st.loading()) {
        kind = 0;
    } else if (st.error() && st.rows().isEmpty()) {
        kind = 1;
        QLayout* el = errorPage_->layout();
        while (QLayoutItem* item = el->takeAt(0)) {
            if (item->widget()) item->widget()->deleteLater();
            delete item;
        }
        el->addWidget(new StatusBlock(QStringLiteral("error_outline"), s(QStringLiteral("module_error_title")),
                                      apiErrorText(st.error()), s(QStringLiteral("common_retry")),
                                      [this] { QMetaObject::invokeMethod(this, [this] { state_->reload(); }, Qt::QueuedConnection); },
                                      errorPage_));
    } else if (st.rows().isEmpty()) {
        kind = 2;
        QLayout* el = emptyPage_->layout();
        while (QLayoutItem* item = el->takeAt(0)) {
            if (item->widget()) item->widget()->deleteLater();
            delete item;
        }
        el->setContentsMargins(0, 60, 0, 0);
        el->setAlignment(Qt::AlignTop);
        el->addWidget(new StatusBlock(QStringLiteral("inbox"), gyLabel(labels, QStringLiteral("empty"), s(QStringLiteral("module_empty"))),
                                      {}, {}, {}, emptyPage_));
    }
    body_->setCurrentIndex(kind);
    if (model_->rows() != st.rows()) {
        const int keep = list_->verticalScrollBar()->value();
        const bool appended = st.rows().size() > model_->rows().size() &&
                              st.rows().mid(0, model_->rows().size()) == model_->rows();
        model_->setRows(st.rows());
        if (appended) list_->verticalScrollBar()->setValue(keep);
    }
    model_->setFooter(st.countText(), st.loadingMore());
    applyWidth();
    if (kind == 3) checkFilled();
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

#include "screens/vudizu/vudizu_quotes_screen.h"

#include "api/vudizu/vudizu_api.h"
#include "core/base/fire_and_forget.h"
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

#include <QtCore/QJsonDocument>
#include <QtCore/QPointer>
#include <QtGui/QKeySequence>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

// ---- state ----------------------------------------------------------------------------------

VudizuQuotesState::VudizuQuotesState(QObject* parent)
    : QObject(parent), search_(this, kDebounceMs, [this] { reload(); }, [this] { emit changed(); }) {}

QList<QJsonObject> VudizuQuotesState::allRows() const {
    return page_ ? gyList(page_->value(QStringLiteral("items"))) : QList<QJsonObject>();
}

QList<QJsonObject> VudizuQuotesState::shownRows() const {
    return vudizuRowsWithStatus(allRows(), filter_);
}

QJsonObject VudizuQuotesState::labels() const { return page_ ? asMap(page_->value(QStringLiteral("labels"))) : QJsonObject(); }

QString VudizuQuotesState::countText() const {
    if (!page_) return {};
    const QString shown = QString::number(shownRows().size());
    const QString all = QString::number(allRows().size());
    return quilta::tr(shown + QStringLiteral(" de ") + all, all + QStringLiteral("件中 ") + shown + QStringLiteral("件"),
              shown + QStringLiteral(" of ") + all);
}

bool VudizuQuotesState::showsNewButton() const {
    return page_ && asBool(page_->value(QStringLiteral("can_edit"))) && !asStr(page_->value(QStringLiteral("new_url"))).isEmpty();
}

QCoro::Task<void> VudizuQuotesState::load() {
    const int gen = ++generation_;
    QPointer<VudizuQuotesState> self(this);
    loading_ = !page_;
    error_ = nullptr;
    emit changed();
    const QString search = search_.text();
    try {
        const QJsonObject reply = co_await VudizuApi::quotesPage(search);
        if (!self || gen != generation_) co_return;
        page_ = reply;
    } catch (...) {
        if (!self || gen != generation_) co_return;
        if (!page_) error_ = std::current_exception();
    }
    loading_ = false;
    emit changed();
}

void VudizuQuotesState::reload() {
    search_.stop();
    fireAndForget(load());
}

void VudizuQuotesState::chooseStatus(const QString& key) {
    filter_ = key == filter_ ? QString() : key;
    emit changed();
}

void VudizuQuotesState::typeSearch(const QString& text) { search_.type(text); }

void VudizuQuotesState::submitSearch(const QString& text) { search_.submit(text); }

void VudizuQuotesState::toggleSearchRow() { search_.toggle(); }

// ---- screen ---------------------------------------------------------------------------------

namespace {

QWidget* vqWhite(QWidget* w) {
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, Qt::white);
    w->setPalette(pal);
    return w;
}

class VudizuQuotesHead : public QWidget {
public:
    explicit VudizuQuotesHead(QWidget* parent) : QWidget(parent) { setFixedHeight(32); }
    void setTitles(const QStringList& titles) {
        titles_ = titles;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0xF8, 0xFA, 0xFC));
        p.fillRect(QRect(0, height() - 1, width(), 1), gy::line);
        const auto cols = vudizuColumnRanges(vudizuQuoteColumns(), width());
        p.setFont(GyHead::font());
        p.setPen(gy::grey);
        for (int i = 0; i < cols.size() && i < titles_.size(); ++i)
            p.drawText(QRect(cols[i].first, 0, cols[i].second, height()),
                       (i >= 6 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, elide(GyHead::font(), titles_[i], cols[i].second));
    }

private:
    QStringList titles_;
};

void vqReplace(QWidget* holder, QWidget* content) {
    QLayout* l = holder->layout();
    while (QLayoutItem* item = l->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    l->addWidget(content);
}

}  // namespace

VudizuQuotesScreen::VudizuQuotesScreen(const QString& label, QWidget* parent)
    : QWidget(parent), state_(new VudizuQuotesState(this)) {
    setObjectName(QStringLiteral("vudizu-quotes"));
    vqWhite(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    bar_ = new KAppBar(label.trimmed().isEmpty() ? s(QStringLiteral("nav_vudizu_quotes")) : label, this);
    searchBtn_ = new IconBtn(QStringLiteral("search"), bar_);
    searchBtn_->setToolTip(quilta::tr("Buscar", "検索", "Search"));
    connect(searchBtn_, &QAbstractButton::clicked, this, [this] {
        state_->toggleSearchRow();
        if (state_->searchOpen()) search_->setFocus();
    });
    auto* refresh = new IconBtn(QStringLiteral("refresh"), bar_);
    refresh->setToolTip(quilta::tr("Atualizar", "更新", "Refresh"));
    connect(refresh, &QAbstractButton::clicked, this, [this] { state_->reload(); });
    bar_->addAction(searchBtn_);
    bar_->addAction(refresh);
    layout->addWidget(bar_);

    auto* header = vqWhite(new QWidget(this));
    auto* hl = new QVBoxLayout(header);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->setSpacing(0);
    searchRow_ = new QWidget(header);
    auto* sl = new QHBoxLayout(searchRow_);
    sl->setContentsMargins(12, 6, 12, 4);
    search_ = new SearchField(quilta::tr("Buscar", "検索", "Search"), searchRow_);
    search_->setObjectName(QStringLiteral("quotes-search"));
    sl->addWidget(search_);
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& t) { state_->typeSearch(t); });
    connect(search_, &QLineEdit::returnPressed, this, [this] { state_->submitSearch(search_->text()); });
    searchRow_->setVisible(false);
    hl->addWidget(searchRow_);
    chips_ = new GyChipRow(QMargins(12, 8, 12, 8), header);
    hl->addWidget(chips_);
    layout->addWidget(header);

    body_ = gyBodyStack(this, &errorPage_);
    emptyPage_ = new QWidget(body_);
    (new QVBoxLayout(emptyPage_))->setContentsMargins(0, 60, 0, 0);
    body_->addWidget(emptyPage_);
    auto* rows = new QWidget(body_);
    auto* rl = new QVBoxLayout(rows);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(0);
    head_ = new VudizuQuotesHead(rows);
    rl->addWidget(head_);
    list_ = new QListView(rows);
    list_->setObjectName(QStringLiteral("quotes-list"));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setMouseTracking(true);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setSpacing(0);
    model_ = new VudizuRowsModel(true, this);
    delegate_ = new VudizuQuoteDelegate(this);
    list_->setModel(model_);
    list_->setItemDelegate(delegate_);
    rl->addWidget(list_);
    body_->addWidget(rows);
    layout->addWidget(body_, 1);
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        const QVariant row = index.data(VudizuRowsModel::RowRole);
        if (row.isValid()) open(row.value<QJsonObject>());
    });

    fab_ = new KButton(quilta::tr("Novo orçamento", "新規見積", "New quote"), KButton::Kind::Filled, this);
    fab_->setObjectName(QStringLiteral("quotes-new"));
    fab_->setIconName(QStringLiteral("add"));
    fab_->setVisible(false);
    connect(fab_, &QAbstractButton::clicked, this, [this] {
        if (state_->page()) openExternal(asStr(state_->page()->value(QStringLiteral("new_url"))));
    });

    addRefreshKey(this, [this] { state_->reload(); });
    connect(state_, &VudizuQuotesState::changed, this, [this] { rebuild(); });
    rebuild();
    state_->reload();
}

bool VudizuQuotesScreen::isTable() const { return delegate_->wide(); }

QString VudizuQuotesScreen::bodyKind() const {
    switch (body_->currentIndex()) {
    case 0: return QStringLiteral("loading");
    case 1: return QStringLiteral("error");
    case 2: return QStringLiteral("empty");
    default: return QStringLiteral("rows");
    }
}

void VudizuQuotesScreen::open(const QJsonObject& row) {
    const qint64 id = asInt(row.value(QStringLiteral("id")));
    auto* page = new VudizuCaseScreen(id, std::nullopt, row, state_->labels());
    push(this, page, QStringLiteral("vudizu_quote/") + QString::number(id));
}

void VudizuQuotesScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyWidth();
    placeFab();
}

void VudizuQuotesScreen::applyWidth() {
    const bool wide = body_->width() >= kTableWidth;
    head_->setVisible(wide);
    if (wide == delegate_->wide()) return;
    delegate_->setWide(wide);
    list_->doItemsLayout();
}

void VudizuQuotesScreen::placeFab() {
    const QSize hint = fab_->sizeHint();
    fab_->resize(hint);
    fab_->move(width() - hint.width() - 20, height() - hint.height() - 20);
    fab_->raise();
}

void VudizuQuotesScreen::rebuild() {
    const VudizuQuotesState& st = *state_;
    const QJsonObject labels = st.labels();
    bar_->setSubtitle(st.countText());
    searchRow_->setVisible(st.searchOpen());
    searchBtn_->setActive(st.searchOpen() || !st.searchText().isEmpty());
    if (!st.searchOpen() && st.searchText().isEmpty() && !search_->text().isEmpty()) search_->clear();
    search_->setHint(gyLabel(labels, QStringLiteral("search"), quilta::tr("Buscar", "検索", "Search")));
    fab_->setText(gyLabel(labels, QStringLiteral("new"), quilta::tr("Novo orçamento", "新規見積", "New quote")));
    fab_->setVisible(st.showsNewButton());
    placeFab();
    delegate_->setLabels(labels);
    static_cast<VudizuQuotesHead*>(head_)->setTitles(
        {quilta::tr("Status", "ステータス", "Status"), quilta::tr("Nº do caso", "案件番号", "Case no."), quilta::tr("Nome do caso", "案件名", "Case name"),
         gyLabel(labels, QStringLiteral("client"), {}), gyLabel(labels, QStringLiteral("end_user"), {}),
         gyLabel(labels, QStringLiteral("due"), {}), gyLabel(labels, QStringLiteral("amount"), {}),
         gyLabel(labels, QStringLiteral("margin"), {}), gyLabel(labels, QStringLiteral("subtotal"), {}),
         gyLabel(labels, QStringLiteral("created"), {})});

    chips_->setVisible(bool(st.page()));
    if (st.page()) {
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
            connect(all, &QAbstractButton::clicked, this, [this] { state_->chooseStatus(state_->statusFilter()); }, Qt::QueuedConnection);
            chips_->addPiece(all);
            for (const QJsonObject& status : gyList(st.page()->value(QStringLiteral("statuses")))) {
                const QString key = asStr(status.value(QStringLiteral("key")));
                auto* chip = new GyChip(asStr(status.value(QStringLiteral("label"))));
                chip->setCount(asInt(status.value(QStringLiteral("count"))));
                chip->setColor(K::tone(asStr(status.value(QStringLiteral("color"))), gy::grey));
                chip->setIconName(gyFaIcon(asStr(status.value(QStringLiteral("icon")))));
                chip->setSelected(st.statusFilter() == key);
                connect(chip, &QAbstractButton::clicked, this, [this, key] { state_->chooseStatus(key); }, Qt::QueuedConnection);
                chips_->addPiece(chip);
            }
        }
    }

    const QList<QJsonObject> shown = st.shownRows();
    int kind = 3;
    if (st.loading()) {
        kind = 0;
    } else if (st.error()) {
        kind = 1;
        vqReplace(errorPage_, new StatusBlock(QStringLiteral("error_outline"), s(QStringLiteral("module_error_title")), apiErrorText(st.error()),
                                              s(QStringLiteral("common_retry")), [this] {
                                                  QMetaObject::invokeMethod(this, [this] { state_->reload(); }, Qt::QueuedConnection);
                                              }));
    } else if (shown.isEmpty()) {
        kind = 2;
        vqReplace(emptyPage_, new StatusBlock(QStringLiteral("inbox"), gyLabel(labels, QStringLiteral("empty"), s(QStringLiteral("module_empty")))));
        emptyPage_->layout()->setAlignment(Qt::AlignTop);
    }
    body_->setCurrentIndex(kind);
    if (model_->rows() != shown) model_->setRows(shown);
    applyWidth();
}

}  // namespace quilta

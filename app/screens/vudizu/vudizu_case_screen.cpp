/*
 * Shows one case, or one quote when the opener passes a quote row, as a page with tabs. load
 * fetches the case and its ticket together, rebuild then switches between spinner, error and tabs,
 * and rebuildPages recreates the tab pages from the stored replies. File lists arrive later,
 * product by product, and each arrival rebuilds the pages while the chosen tab stays. Tabs that
 * have no page here show a card with a button to the web editor. The page builders read caseData_
 * without testing it, so they may run only after rebuild has found the case ready and set
 * tabsShown_.
 */
#include "screens/vudizu/vudizu_case_screen.h"

#include "api/modules/module_api.h"
#include "api/vudizu/vudizu_api.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/text/format.h"
#include "core/text/i18n.h"
#include "screens/vudizu/vudizu_rows.h"
#include "shell/routes.h"
#include "widgets/app_bar.h"
#include "widgets/business/document_viewer_screen.h"
#include "widgets/business/gy_pieces.h"
#include "widgets/business/module_widgets.h"
#include "widgets/controls.h"
#include "widgets/icons.h"
#include "widgets/refresh_area.h"
#include "widgets/surfaces.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"
#include "widgets/wrap_layout.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtGui/QKeySequence>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

QString vcsStr(const QJsonObject& o, const char* key) { return asStr(o.value(QLatin1String(key))); }

// Plain text is set because QLabel otherwise guesses the format, and server text that looks like
// markup would be rendered. A label made without a parent gets one when its layout is installed on
// a widget.
QLabel* vcsLabel(const QString& text, double px, int weight, const QColor& color, QWidget* parent = nullptr) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(uiFont(px, weight));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    return l;
}

// A row that runs a callback on mouse release and paints a rounded background while the pointer is
// over it. The callback may be empty.
class VcsClickRow : public QWidget {
public:
    explicit VcsClickRow(std::function<void()> onTap, QWidget* parent = nullptr) : QWidget(parent), onTap_(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint on enter and leave, which the underMouse test in paintEvent depends on.
        setAttribute(Qt::WA_Hover);
    }

protected:
    void mouseReleaseEvent(QMouseEvent*) override {
        if (onTap_) onTap_();
    }
    void paintEvent(QPaintEvent*) override {
        if (!underMouse()) return;
        QPainter p(this);
        smooth(p);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xF1, 0xF5, 0xF9));
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }

private:
    std::function<void()> onTap_;
};

// The page frame: a scrolling column, 12 px margins or centred 940 px above 980 px.
class VcsPage : public QScrollArea {
public:
    explicit VcsPage(QWidget* parent) : QScrollArea(parent) {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        inner_ = new QWidget();
        column_ = new QVBoxLayout(inner_);
        column_->setSpacing(0);
        // The scroll area takes ownership of inner_, which was created without a parent.
        setWidget(inner_);
        QPalette pal = viewport()->palette();
        pal.setColor(QPalette::Window, QColor(0xF8, 0xFA, 0xFC));
        viewport()->setPalette(pal);
        // Has to come after setWidget, which switches this on; otherwise inner_ would cover the
        // viewport's background with its own.
        inner_->setAutoFillBackground(false);
        place();
    }
    QVBoxLayout* column() const { return column_; }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QScrollArea::resizeEvent(e);
        place();
    }

private:
    void place() {
        // The viewport's width leaves out the vertical scroll bar, so the column is centred in the
        // space that can be seen.
        const int side = VudizuCaseScreen::sideMargin(viewport()->width());
        column_->setContentsMargins(side, 12, side, 12);
    }
    QWidget* inner_;
    QVBoxLayout* column_;
};

}  // namespace

// caseRow and quoteRow are what the opener already knows, so a title can be shown before the first
// reply.
VudizuCaseScreen::VudizuCaseScreen(qint64 caseId, std::optional<QJsonObject> caseRow, std::optional<QJsonObject> quoteRow,
                                   QJsonObject labels, QWidget* parent)
    : QWidget(parent), caseId_(caseId), caseRow_(std::move(caseRow)), quoteRow_(std::move(quoteRow)), labels_(std::move(labels)) {
    setObjectName(QStringLiteral("vudizu-case"));
    // The quote row wins when both are given. This row also feeds the status pills and the quote's
    // figures later, not just the first title.
    initialRow_ = quoteRow_ ? *quoteRow_ : caseRow_.value_or(QJsonObject());
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xF8, 0xFA, 0xFC));
    setPalette(pal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    bar_ = new KAppBar(titleText(), this);
    auto* refresh = new IconBtn(QStringLiteral("refresh"), bar_);
    refresh->setToolTip(quilta::tr("Atualizar", "更新", "Refresh"));
    connect(refresh, &QAbstractButton::clicked, this, [this] { fireAndForget(load()); });
    auto* web = new IconBtn(QStringLiteral("open_in_new"), bar_);
    web->setToolTip(quilta::tr("Abrir no editor web", "Webの編集画面で開く", "Open in the web editor"));
    connect(web, &QAbstractButton::clicked, this, [this] {
        // Without a loaded case there is no address, so the click does nothing.
        if (caseData_) openExternal(vcsStr(*caseData_, "web_url"));
    });
    bar_->addAction(refresh);
    bar_->addAction(web);
    refreshBtn_ = refresh;
    webBtn_ = web;
    // Hidden until rebuild finds the case ready; during loading or an error the page offers no
    // refresh button in the bar.
    refresh->setVisible(false);
    web->setVisible(false);
    layout->addWidget(bar_);
    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("case-tabs"));
    tabs_->setExpanding(false);
    tabs_->setUsesScrollButtons(true);
    tabs_->setDrawBase(false);
    tabs_->setFixedHeight(40);
    tabs_->setFont(uiFont(13, 600));
    // The app's tabs: text on white, the chosen one in the accent colour with a line under it.
    tabs_->setAutoFillBackground(true);
    tabs_->setStyleSheet(QStringLiteral(
        "QTabBar { background: white; border-bottom: 1px solid #E2E8F0; }"
        " QTabBar::tab { background: transparent; color: #64748B; border: none; border-bottom: 2px solid transparent;"
        " padding: 0 14px; margin: 0 2px; height: 38px; }"
        " QTabBar::tab:hover { color: #1E293B; background: #F8FAFC; }"
        " QTabBar::tab:selected { color: #0D6EFD; border-bottom: 2px solid #0D6EFD; }"
        " QTabBar QToolButton { background: white; border: none; }"));
    tabs_->setVisible(false);
    layout->addWidget(tabs_);
    body_ = new QStackedWidget(this);
    layout->addWidget(body_, 1);
    connect(tabs_, &QTabBar::currentChanged, this, [this](int i) {
        // Tab i belongs to stack index i + 1, because index 0 holds an empty placeholder. QTabBar
        // reports -1 when it has no tabs, hence the range test.
        if (i >= 0 && i < pages_.size()) body_->setCurrentIndex(i + 1);
    });
    addRefreshKey(this, [this] { fireAndForget(load()); });
    // Comes after the bar, tabs and body exist, since rebuild uses them. load follows and runs at
    // once up to its first wait.
    rebuild();
    fireAndForget(load());
}

// Up to the threshold the margin is 12; above it, the space left beside the fixed column is split
// evenly. An odd remainder loses its half pixel to integer division.
int VudizuCaseScreen::sideMargin(int width) { return width > kCentreFrom ? (width - kColumnWidth) / 2 : 12; }

// The tabs named by the loaded case come first, in their given order. If there are none, or none
// with a key, a fixed list for a quote or for a case is used, so the result is not empty.
QStringList VudizuCaseScreen::tabKeys() const {
    QStringList keys;
    if (caseData_)
        for (const QJsonObject& t : gyList(caseData_->value(QStringLiteral("tabs")))) {
            const QString key = vcsStr(t, "key");
            if (!key.isEmpty()) keys << key;
        }
    if (!keys.isEmpty()) return keys;
    if (quoteMode()) return {QStringLiteral("basic"), QString(kGyProductsTab), QStringLiteral("money"), QStringLiteral("quotedoc")};
    return {QStringLiteral("board"),    QStringLiteral("quote"), QStringLiteral("basic"),
            QString(kGyProductsTab),     QStringLiteral("purchase"), QStringLiteral("receiving"),
            QStringLiteral("money"),    QStringLiteral("quotedoc"), QStringLiteral("delivbill")};
}

// Tells which tabs have a page here. "money" counts just in quote mode; for a case it leads to the
// web. tabPage must agree with this list, so a new native tab has to be added in both places.
bool VudizuCaseScreen::isNative(const QString& key) const {
    if (key == QLatin1String("board") || key == QLatin1String("basic") || key == kGyProductsTab) return true;
    return key == QLatin1String("money") && quoteMode();
}

// Gives the address of the first tab with this key, even if that address is blank. The case's own
// address is used when no tab has the key, and the result is empty before the case is loaded.
QString VudizuCaseScreen::tabUrl(const QString& key) const {
    if (!caseData_) return {};
    for (const QJsonObject& t : gyList(caseData_->value(QStringLiteral("tabs"))))
        if (vcsStr(t, "key") == key) return vcsStr(t, "web_url");
    return vcsStr(*caseData_, "web_url");
}

QString VudizuCaseScreen::titleText() const {
    const auto pick = [&](const char* key) {
        // A key present in the loaded case is used even when its value is empty; the opener's row
        // serves just for keys that are absent or not loaded yet.
        if (caseData_ && caseData_->contains(QLatin1String(key))) return vcsStr(*caseData_, key);
        return vcsStr(initialRow_, key);
    };
    const QString no = pick("case_no");
    const QString title = pick("title");
    // A number "K-12" with the title "Bracket" gives the two with two spaces between them; without
    // a number the title stands alone.
    return no.isEmpty() ? title : no + QStringLiteral("  ") + title;
}

// Empty until the tabs are built. QList::value also gives an empty key for an index outside the
// list, such as -1.
QString VudizuCaseScreen::currentTab() const { return tabsShown_ ? pageKeys_.value(tabs_->currentIndex()) : QString(); }

QCoro::Task<void> VudizuCaseScreen::load() {
    QPointer<VudizuCaseScreen> self(this);
    // A reload with data in hand keeps the old pages on screen; the spinner is for a case that has
    // not been loaded yet.
    if (!caseData_) loading_ = true;
    // Clearing the error before rebuild brings back the earlier pages, if there are some, while a
    // retry runs.
    error_ = nullptr;
    rebuild();
    const qint64 id = caseId_;
    // Both requests are started before either is awaited, so they overlap instead of running one
    // after the other.
    QCoro::Task<QJsonObject> caseTask = VudizuApi::caseInfo(id);
    QCoro::Task<QJsonObject> ticketTask = VudizuApi::ticket(id);
    std::exception_ptr failure;
    QJsonObject caseReply, ticketReply;
    try {
        caseReply = co_await std::move(caseTask);
    } catch (...) {
        failure = std::current_exception();
    }
    // The second reply is collected even if the first failed. The first failure is the one kept
    // and shown.
    try {
        ticketReply = co_await std::move(ticketTask);
    } catch (...) {
        if (!failure) failure = std::current_exception();
    }
    // The screen may have been closed during the waits, so no member is touched before this test.
    if (!self) co_return;
    loading_ = false;
    if (failure) {
        // After a failed reload caseData_ keeps its old value, but rebuild shows the error in
        // place of the pages.
        error_ = failure;
        rebuild();
        co_return;
    }
    // Both replies are stored together after both succeeded, so the pages do not mix a new case
    // with an old ticket.
    caseData_ = caseReply;
    ticket_ = asMap(ticketReply.value(QString::fromLatin1("ticket")));
    // Done before the file requests, so the products appear first and a product without a stored
    // list shows a spinner.
    rebuild();
    for (const QJsonObject& product : gyList(caseData_->value(QString::fromLatin1("products")))) {
        // A product without files needs no request; fileList answers for a count of 0 by itself.
        if (asInt(product.value(QString::fromLatin1("file_count"))) < 1) continue;
        fireAndForget(loadFiles(asInt(product.value(QString::fromLatin1("id")))));
    }
}

// Fetches one product's files and stores either the list or the error under its id. One failing
// product therefore leaves the others' lists alone.
QCoro::Task<void> VudizuCaseScreen::loadFiles(qint64 productId) {
    QPointer<VudizuCaseScreen> self(this);
    try {
        const QList<AttachmentEntry> list = co_await ModuleApi::fetchFiles(ModuleKind::tickets, productId);
        if (!self) co_return;
        files_.insert(productId, list);
        // An error from an earlier try has to go, because fileList looks at errors before lists
        // and would keep showing it.
        fileErrors_.remove(productId);
    } catch (...) {
        if (!self) co_return;
        fileErrors_.insert(productId, std::current_exception());
    }
    // Bar and tabs are not affected by a file list, so just the pages are made again. If the tabs
    // are gone by now the call returns at once, and the stored result is used when they come back.
    rebuildPages();
}

void VudizuCaseScreen::openFile(const AttachmentEntry& entry, qint64 productId) {
    push(this, DocumentViewerScreen::attachment(entry, QStringLiteral("tickets"), productId), QStringLiteral("attachment"));
}

void VudizuCaseScreen::resizeEvent(QResizeEvent* event) { QWidget::resizeEvent(event); }

// Brings the whole page in line with loading_, error_ and caseData_. While the case is not ready
// the body holds a single spinner or error block; otherwise tabs are made if needed, followed by
// the pages.
void VudizuCaseScreen::rebuild() {
    bar_->setTitle(titleText());
    const bool ready = !loading_ && !error_ && caseData_;
    refreshBtn_->setVisible(ready);
    webBtn_->setVisible(ready);
    bar_->setSubtitle(ready ? (quoteMode() ? quilta::tr("Orçamento (見積)", "見積", "Quote (見積)") : quilta::tr("Caso (案件)", "案件", "Case (案件)"))
                            : QString());
    tabs_->setVisible(ready);
    if (!ready) {
        // Makes the next ready state create the tabs again, which also puts the selection back on
        // the first native tab.
        tabsShown_ = false;
        while (body_->count()) {
            QWidget* w = body_->widget(0);
            // removeWidget takes the page out of the stack but leaves it a child of body_, so it
            // must be deleted separately. deleteLater lets a handler still running inside the page
            // finish.
            body_->removeWidget(w);
            w->deleteLater();
        }
        pages_.clear();
        pageKeys_.clear();
        auto* holder = new QWidget(body_);
        auto* hl = new QVBoxLayout(holder);
        if (loading_) {
            hl->addWidget(new Spinner(24, QColor(), holder), 0, Qt::AlignCenter);
        } else {
            QPointer<VudizuCaseScreen> self(this);
            hl->addWidget(new StatusBlock(QStringLiteral("error_outline"), s(QStringLiteral("module_error_title")), apiErrorText(error_),
                                          s(QStringLiteral("common_retry")),
                                          [self] {
                                              // load() calls rebuild at once, which disposes of
                                              // the block whose callback is running. Queuing the
                                              // call lets the callback return first.
                                              QMetaObject::invokeMethod(
                                                  self, [self] { if (self) fireAndForget(self->load()); }, Qt::QueuedConnection);
                                          },
                                          holder));
        }
        body_->addWidget(holder);
        return;
    }
    const QStringList keys = tabKeys();
    // With the same keys the tab bar is left alone, so a refresh keeps the chosen tab.
    if (!tabsShown_ || keys != pageKeys_) {
        // Removing and adding tabs emits currentChanged, which would switch the body while pages_
        // still holds the earlier pages.
        QSignalBlocker quiet(tabs_);
        while (tabs_->count()) tabs_->removeTab(0);
        for (const QString& key : keys) {
            const int i = tabs_->addTab(gyTabLabel(key));
            // The icon marks tabs whose content is on the web.
            if (!isNative(key)) tabs_->setTabIcon(i, makeIcon(QStringLiteral("open_in_new"), 14, gy::grey));
        }
        pageKeys_ = keys;
        // Opens on the first tab that has a page here: for "quote", "purchase", "basic" that is
        // index 2. With no native tab it stays 0.
        int first = 0;
        for (int i = 0; i < keys.size(); ++i)
            if (isNative(keys[i])) {
                first = i;
                break;
            }
        tabs_->setCurrentIndex(first);
        tabsShown_ = true;
    }
    rebuildPages();
}

// Makes the tab pages anew from the stored data and puts the scroll positions back. It is called
// for a new case and for each file list that arrives, so a reader's place must survive it.
void VudizuCaseScreen::rebuildPages() {
    if (!tabsShown_) return;
    QHash<QString, int> scroll;
    for (int i = 0; i < pages_.size(); ++i)
        if (auto* area = qobject_cast<QScrollArea*>(pages_[i])) scroll.insert(pageKeys_.value(i), area->verticalScrollBar()->value());
    while (body_->count()) {
        QWidget* w = body_->widget(0);
        body_->removeWidget(w);
        w->deleteLater();
    }
    pages_.clear();
    body_->addWidget(new QWidget(body_));  // index 0: placeholder, tab i shows page i + 1
    for (const QString& key : pageKeys_) {
        QWidget* p = tabPage(key);
        pages_.append(p);
        body_->addWidget(p);
    }
    for (int i = 0; i < pages_.size(); ++i)
        if (auto* area = qobject_cast<QScrollArea*>(pages_[i])) {
            const int v = scroll.value(pageKeys_[i], 0);
            // A new page has not been laid out, so its scroll range is still 0 and a value set now
            // would be cut to 0. The queued call runs later and is dropped if the page is deleted
            // first.
            QMetaObject::invokeMethod(area, [area, v] { area->verticalScrollBar()->setValue(v); }, Qt::QueuedConnection);
        }
    // The stack was emptied, so the page must be chosen again. With no current tab, -1 + 1 selects
    // the placeholder.
    body_->setCurrentIndex(tabs_->currentIndex() + 1);
}

QString VudizuCaseScreen::label(const QString& key, const QString& fallback) const { return gyLabel(labels_, key, fallback); }

// The children are created without a parent and get one from the column's layout. The stretch at
// the end keeps them at the top when the page is taller than its content.
QWidget* VudizuCaseScreen::page(const QList<QWidget*>& children) {
    auto* area = new VcsPage(body_);
    for (QWidget* c : children) area->column()->addWidget(c);
    area->column()->addStretch(1);
    return area;
}

QWidget* VudizuCaseScreen::tabPage(const QString& key) {
    if (key == QLatin1String("board")) return board();
    if (key == QLatin1String("basic")) return basic();
    if (key == kGyProductsTab) return productsPage();
    if (key == QLatin1String("money") && quoteMode()) return quoteMoney();
    // The counterpart of isNative: a key it does not accept ends here, with a card that leads to
    // the web.
    return page({webHint(key, true)});
}

// Wraps rows in a titled card with a thin line under the heading. The title takes the spare width,
// which pushes the optional trailing widget to the right edge.
QWidget* VudizuCaseScreen::block(const QString& title, const QList<QWidget*>& children, QWidget* trailing) {
    auto* content = new QWidget();
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* head = new QHBoxLayout();
    head->setContentsMargins(0, 0, 0, 8);
    head->addWidget(vcsLabel(title, 13, 700, K::ink), 1);
    if (trailing) head->addWidget(trailing);
    col->addLayout(head);
    auto* divider = new QWidget(content);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette dp = divider->palette();
    dp.setColor(QPalette::Window, gy::line);
    divider->setPalette(dp);
    col->addWidget(divider);
    col->addSpacing(8);
    for (QWidget* c : children) col->addWidget(c);
    auto* card = new KCard(content, QMargins(14, 12, 14, 12), QMargins(0, 0, 0, 12));
    return card;
}

QWidget* VudizuCaseScreen::kv(const QString& labelText, const QString& value, std::optional<QColor> color) {
    auto* row = new QWidget();
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 4, 0, 4);
    h->setSpacing(0);
    auto* l = vcsLabel(labelText, 12, 400, gy::grey, row);
    // A fixed label width makes the values of successive rows line up.
    l->setFixedWidth(132);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    h->addWidget(l, 0, Qt::AlignTop);
    const bool empty = value.isEmpty();
    // An empty value becomes a grey dash, and the colour passed in is then ignored; without a
    // colour the normal ink is used.
    auto* v = vcsLabel(empty ? QStringLiteral("—") : value, 13, 500, empty ? gy::emptyGrey : color.value_or(QColor(K::ink)), row);
    v->setWordWrap(true);
    v->setTextInteractionFlags(Qt::TextSelectableByMouse);
    h->addWidget(v, 1);
    return row;
}

// The overview tab: status pills, product lines, description and comments. The pills come from the
// row the opener passed, the products from the loaded case, and the texts from the ticket.
QWidget* VudizuCaseScreen::board() {
    const QJsonObject& row = initialRow_;
    auto* pills = new QWidget();
    auto* wrap = new WrapLayout(pills, 6, 6);
    wrap->setContentsMargins(0, 0, 0, 0);
    if (!vcsStr(row, "state_label").isEmpty())
        wrap->addWidget(new GyPill(vcsStr(row, "state_label"), gyColor(row.value(QStringLiteral("state_color"))), std::nullopt,
                                   gyFaIcon(vcsStr(row, "state_icon"))));
    if (!vcsStr(row, "section_label").isEmpty())
        wrap->addWidget(new GyPill(vcsStr(row, "section_label"), gyColor(row.value(QStringLiteral("section_color")))));
    if (!vcsStr(row, "due").isEmpty())
        wrap->addWidget(new GyPill(quilta::tr("Prazo", "納期", "Due") + QLatin1Char(' ') + vcsStr(row, "due"),
                                   asBool(row.value(QStringLiteral("overdue"))) ? gy::red : gy::slate));
    if (!vcsStr(row, "responsible").isEmpty())
        wrap->addWidget(new GyPill(vcsStr(row, "responsible"), gy::slate, std::nullopt, QStringLiteral("person")));
    QList<QWidget*> status{pills};
    const QList<QJsonObject> products = gyList(caseData_->value(QStringLiteral("products")));
    // Product lines are added from two products on; with one, the pills stand alone.
    if (products.size() >= 2) {
        auto* lines = new QWidget();
        auto* col = new QVBoxLayout(lines);
        col->setContentsMargins(0, 10, 0, 0);
        col->setSpacing(4);
        for (const QJsonObject& p : products) {
            auto* line = new QHBoxLayout();
            auto* no = vcsLabel(vcsStr(p, "product_no"), 12.5, 700, K::ink);
            no->setFixedWidth(40);
            line->addWidget(no);
            auto* title = vcsLabel(vcsStr(p, "title"), 12.5, 400, K::ink);
            // An ignored width lets a long title shrink, so the line does not grow wider than the
            // card and push out its pill.
            title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            line->addWidget(title, 1);
            if (!vcsStr(p, "state_label").isEmpty())
                line->addWidget(new GyPill(vcsStr(p, "state_label"), K::tone(vcsStr(p, "state_color"), gy::grey)));
            col->addLayout(line);
        }
        status << lines;
    }
    QList<QWidget*> blocks{block(quilta::tr("Estado do caso", "案件の状態", "Case status"), status)};
    // Trimmed first, so a description of nothing but spaces adds no block. A missing ticket is
    // read as an empty object and gives the same result.
    const QString description = vcsStr(ticket_.value_or(QJsonObject()), "description").trimmed();
    if (!description.isEmpty()) {
        auto* d = vcsLabel(description, 13.5, 400, K::ink);
        d->setWordWrap(true);
        d->setTextInteractionFlags(Qt::TextSelectableByMouse);
        blocks << block(quilta::tr("Descrição", "内容", "Description"), {d});
    }
    const QList<QJsonObject> comments = gyList(ticket_.value_or(QJsonObject()).value(QStringLiteral("comments")));
    QList<QWidget*> commentRows;
    // The comments block is shown even when empty, with a dash under a heading that ends in "(0)".
    if (comments.isEmpty()) commentRows << vcsLabel(QStringLiteral("—"), 13, 400, gy::lightGrey);
    for (const QJsonObject& c : comments) {
        auto* w = new QWidget();
        auto* col = new QVBoxLayout(w);
        col->setContentsMargins(0, 0, 0, 8);
        col->setSpacing(2);
        auto* head = new QHBoxLayout();
        head->addWidget(vcsLabel(vcsStr(c, "author"), 12.5, 700, K::ink), 1);
        head->addWidget(vcsLabel(vcsStr(c, "created_at"), 11, 400, gy::grey));
        col->addLayout(head);
        auto* body = vcsLabel(vcsStr(c, "body"), 13, 400, K::ink);
        body->setWordWrap(true);
        body->setTextInteractionFlags(Qt::TextSelectableByMouse);
        col->addWidget(body);
        commentRows << w;
    }
    blocks << block(quilta::tr("Comentários", "コメント", "Comments") + QStringLiteral(" (") + QString::number(comments.size()) + QLatin1Char(')'),
                    commentRows);
    return page(blocks);
}

// In quote mode a block built from the quote row comes first; the ticket's sections follow in both
// modes, in the order received.
QWidget* VudizuCaseScreen::basic() {
    QList<QWidget*> blocks;
    if (quoteMode()) {
        const QJsonObject& q = initialRow_;
        QList<QWidget*> rows{kv(quilta::tr("Status", "ステータス", "Status"), vcsStr(q, "status_label"), gyColor(q.value(QStringLiteral("status_color"))))};
        // Shown just when there is a reason; the rows after it stay, with a dash for an empty
        // value.
        if (!vcsStr(q, "blocked").isEmpty()) rows << kv(quilta::tr("Pendência", "止まっている理由", "Blocked by"), vcsStr(q, "blocked"));
        // Labels are looked up under the row's key, with the general field name as fallback. The
        // two keys can differ, as with "due" and "due_date", or "created" and "created_at".
        rows << kv(label(QStringLiteral("client"), gyFieldLabel(QStringLiteral("client"))),
                   vudizuJoin({vcsStr(q, "client_no"), vcsStr(q, "client")}, QStringLiteral(" · ")))
             << kv(label(QStringLiteral("end_user"), gyFieldLabel(QStringLiteral("end_user"))),
                   vudizuJoin({vcsStr(q, "end_user_no"), vcsStr(q, "end_user")}, QStringLiteral(" · ")))
             << kv(label(QStringLiteral("responsible"), gyFieldLabel(QStringLiteral("responsible"))), vcsStr(q, "responsible"))
             << kv(label(QStringLiteral("due"), gyFieldLabel(QStringLiteral("due_date"))), vcsStr(q, "due"))
             << kv(label(QStringLiteral("created"), gyFieldLabel(QStringLiteral("created_at"))), vcsStr(q, "created"));
        blocks << block(quilta::tr("Orçamento", "見積", "Quote"), rows);
    }
    for (const QJsonObject& section : gyList(ticket_.value_or(QJsonObject()).value(QStringLiteral("sections")))) {
        QList<QWidget*> rows;
        for (const QJsonValue& v : asList(section.value(QStringLiteral("rows")))) {
            // An entry that is not an object has no key or value to show and is skipped.
            if (!v.isObject()) continue;
            const QJsonObject r = v.toObject();
            rows << kv(gyFieldLabel(vcsStr(r, "key")), asStr(r.value(QStringLiteral("value")), QStringLiteral("—")));
        }
        blocks << block(gySectionLabel(vcsStr(section, "key")), rows);
    }
    return page(blocks);
}

// One card for each product, with its web button in the heading, its pills, and the file area from
// fileList, which may still be waiting for its list.
QWidget* VudizuCaseScreen::productsPage() {
    QList<QWidget*> blocks;
    for (const QJsonObject& p : gyList(caseData_->value(QStringLiteral("products")))) {
        auto* webBtn = new KButton(quilta::tr("Especificação no web", "Webで仕様", "Specifications on the web"), KButton::Kind::Text);
        webBtn->setIconName(QStringLiteral("open_in_new"));
        // Copied into the click handler by value, as p ends with the loop.
        const QString url = vcsStr(p, "web_url");
        connect(webBtn, &QAbstractButton::clicked, this, [url] { openExternal(url); });
        auto* pills = new QWidget();
        auto* wrap = new WrapLayout(pills, 6, 6);
        wrap->setContentsMargins(0, 0, 0, 0);
        if (!vcsStr(p, "state_label").isEmpty())
            wrap->addWidget(new GyPill(vcsStr(p, "state_label"), K::tone(vcsStr(p, "state_color"), gy::grey)));
        if (!vcsStr(p, "qty").isEmpty()) wrap->addWidget(new GyPill(quilta::tr("Qtd.", "数量", "Qty") + QLatin1Char(' ') + vcsStr(p, "qty"), gy::slate));
        if (!vcsStr(p, "due").isEmpty()) wrap->addWidget(new GyPill(quilta::tr("Prazo", "納期", "Due") + QLatin1Char(' ') + vcsStr(p, "due"), gy::slate));
        auto* caption = vcsLabel(quilta::tr("Desenhos e documentos", "図面・関連資料", "Drawings & documents"), 11.5, 700, gy::grey);
        caption->setContentsMargins(0, 8, 0, 4);
        blocks << block(vcsStr(p, "product_no") + QStringLiteral("  ") + vcsStr(p, "title"), {pills, caption, fileList(p)}, webBtn);
    }
    return page(blocks);
}

// Chooses what stands in the file area. The order of the tests matters: no files, then an error,
// then a list not yet received, then an empty list, and last the rows.
QWidget* VudizuCaseScreen::fileList(const QJsonObject& product) {
    const qint64 id = asInt(product.value(QStringLiteral("id")));
    // Tested first because load() requests nothing for such a product; without this the spinner
    // below would stay.
    if (asInt(product.value(QStringLiteral("file_count"))) == 0)
        return vcsLabel(quilta::tr("Nenhum arquivo.", "ファイルはありません。", "No files."), 12.5, 400, gy::lightGrey);
    // Ahead of the list, since a failed refresh leaves the earlier list in files_.
    if (fileErrors_.contains(id)) return new InlineError(apiErrorText(fileErrors_.value(id)));
    // Neither an error nor a list is stored yet, so the request is still running.
    if (!files_.contains(id)) {
        auto* holder = new QWidget();
        auto* h = new QHBoxLayout(holder);
        h->addWidget(new Spinner(18, QColor(), holder), 0, Qt::AlignCenter);
        return holder;
    }
    const QList<AttachmentEntry>& list = files_.value(id);
    // The product counts files but the reply listed none, so the text points to the web instead of
    // saying there are no files.
    if (list.isEmpty())
        return vcsLabel(quilta::tr("Os arquivos deste produto abrem no 業務管理 (web).", "この製品のファイルは業務管理（Web）で開けます。",
                           "This product's files open in 業務管理 (web)."),
                        12.5, 400, gy::grey);
    auto* holder = new QWidget();
    auto* col = new QVBoxLayout(holder);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    for (const AttachmentEntry& e : list) {
        // The entry and id are captured by value, so the row does not depend on files_, which a
        // refresh can replace.
        auto* row = new VcsClickRow([this, e, id] { openFile(e, id); });
        row->setObjectName(QStringLiteral("case-file-row"));
        row->setAccessibleName(e.name);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(6, 7, 6, 7);
        h->setSpacing(0);
        // A plain file icon unless the entry's viewer is "pdf" or "image".
        QString icon = QStringLiteral("insert_drive_file");
        QColor color = gy::grey;
        if (e.viewer == QLatin1String("pdf")) {
            icon = QStringLiteral("picture_as_pdf");
            color = gy::red;
        } else if (e.viewer == QLatin1String("image")) {
            icon = QStringLiteral("image");
            color = QColor(0x05, 0x96, 0x69);
        }
        auto* ic = new QLabel(row);
        ic->setPixmap(iconPixmap(icon, 18, color, devicePixelRatioF()));
        h->addWidget(ic);
        h->addSpacing(10);
        auto* name = vcsLabel(e.name, 13, 400, K::ink, row);
        // A long name gives way, so the size and the arrow keep their place at the right.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        h->addWidget(name, 1);
        // A size below 1 is left out instead of being shown as zero bytes.
        if (e.size >= 1) h->addWidget(vcsLabel(formatBytes(e.size), 11, 400, gy::lightGrey, row));
        h->addSpacing(6);
        auto* chevron = new QLabel(row);
        chevron->setPixmap(iconPixmap(QStringLiteral("chevron_right"), 16, gy::lightGrey, devicePixelRatioF()));
        h->addWidget(chevron);
        col->addWidget(row);
    }
    return holder;
}

// The quote's figures, read from the row the opener passed and not from the loaded case. A smaller
// web card below leads to the place where they are edited.
QWidget* VudizuCaseScreen::quoteMoney() {
    const QJsonObject& q = initialRow_;
    const QString margin = vcsStr(q, "margin");
    // A margin "1200" with the rate "15%" reads "1200  (15%)". Without a margin the text is empty,
    // so kv shows a dash and the rate is left out too.
    const QString marginText = margin.isEmpty() ? QString() : margin + QStringLiteral("  (") + vcsStr(q, "margin_rate") + QLatin1Char(')');
    QList<QWidget*> rows{
        kv(label(QStringLiteral("amount"), quilta::tr("Valor do orçamento", "見積金額", "Quote amount")), vcsStr(q, "amount")),
        kv(label(QStringLiteral("margin"), quilta::tr("Margem estimada", "想定粗利", "Est. margin")), marginText,
           gyColor(q.value(QStringLiteral("margin_color")), QColor(0x1E, 0x29, 0x3B))),
        kv(label(QStringLiteral("unit"), quilta::tr("Preço unitário", "単価", "Unit price")), vcsStr(q, "unit")),
        kv(label(QStringLiteral("qty"), quilta::tr("Qtd.", "数量", "Qty")), vcsStr(q, "qty")),
        kv(label(QStringLiteral("subtotal"), quilta::tr("Subtotal", "小計", "Subtotal")), vcsStr(q, "subtotal")),
        kv(label(QStringLiteral("due"), quilta::tr("Prazo", "納期", "Due")), vcsStr(q, "due")),
    };
    return page({block(gyTabLabel(QStringLiteral("money")), rows), webHint(QStringLiteral("money"), false)});
}

// Builds the card that leads to the web editor. The big form fills a tab that has no page here,
// centred under an icon; the small one stands below the quote's figures, aligned left.
QWidget* VudizuCaseScreen::webHint(const QString& key, bool big) {
    const QString t = gyTabLabel(key);
    auto* content = new QWidget();
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    const Qt::Alignment align = big ? Qt::AlignHCenter : Qt::AlignLeft;
    if (big) {
        auto* ic = new QLabel(content);
        ic->setPixmap(iconPixmap(QStringLiteral("web"), 30, QColor(0xCB, 0xD5, 0xE1), devicePixelRatioF()));
        col->addWidget(ic, 0, Qt::AlignHCenter);
        col->addSpacing(10);
    }
    const QString message =
        big ? quilta::tr(QStringLiteral("“") + t + QStringLiteral("” é editado no 業務管理 (web)."),
                 QStringLiteral("「") + t + QStringLiteral("」は業務管理（Web）で編集します。"),
                 QStringLiteral("“") + t + QStringLiteral("” is edited in 業務管理 (web)."))
            : quilta::tr("Para editar valores, custos e prazos, use o editor do caso no web.", "金額・原価・納期の編集は Web の案件編集で行います。",
                 "To edit amounts, costs and due dates, use the case editor on the web.");
    auto* msg = vcsLabel(message, big ? 14 : 12.5, big ? 600 : 400, big ? K::ink : gy::slate, content);
    msg->setWordWrap(true);
    msg->setAlignment(align);
    col->addWidget(msg);
    col->addSpacing(12);
    auto* button = new KButton(quilta::tr(QStringLiteral("Abrir “") + t + QStringLiteral("” no web"),
                                  QStringLiteral("「") + t + QStringLiteral("」をWebで開く"),
                                  QStringLiteral("Open “") + t + QStringLiteral("” on the web")),
                               KButton::Kind::Filled, content);
    button->setObjectName(QStringLiteral("web-tab-button"));
    button->setIconName(QStringLiteral("open_in_new"));
    // Read while the page is built. A refresh rebuilds the pages, so a changed address reaches the
    // button.
    const QString url = tabUrl(key);
    // With no address the button stays visible but cannot be clicked.
    button->setEnabled(!url.isEmpty());
    connect(button, &QAbstractButton::clicked, this, [url] { openExternal(url); });
    col->addWidget(button, 0, align);
    const int pad = big ? 22 : 14;
    return new KCard(content, QMargins(pad, pad, pad, pad), QMargins(0, 0, 0, 12));
}

}  // namespace quilta

/*
 * Draws a centred sign-in column and a home shell whose panes follow the shared DesktopPane state.
 * The home shell subscribes to that state; syncPanes() turns it into widgets (chat view, side
 * panel, retained pages) and then relayout() gives them geometry and visibility. Resizing writes
 * the available width and the wide flag back into the same state, and dragging the divider writes
 * the list width. Because the state outlives the shell, the destructor has to cut the
 * subscriptions before it unregisters.
 */
#include "shell/placeholder_pages.h"

#include "core/text/i18n.h"
#include "shell/desktop_pane_views.h"
#include "shell/retained_stack.h"
#include "shell/routes.h"
#include "widgets/app_bar.h"
#include "widgets/ui_style.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

// Wrapping makes the label's height depend on the width it is given, so a caller that needs a
// fixed height must ask heightForWidth().
QLabel* label(const QString& text, double px, int weight, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setFont(uiFont(px, weight));
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignCenter);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    return l;
}

}  // namespace

SignInPlaceholder::SignInPlaceholder(SignInContext context, QWidget* parent) : QWidget(parent), context_(std::move(context)) {
    setObjectName(QStringLiteral("sign-in-placeholder"));
    auto* outer = new QVBoxLayout(this);
    outer->addStretch(1);
    auto* column = new QWidget(this);
    column->setFixedWidth(420);
    auto* layout = new QVBoxLayout(column);
    layout->setSpacing(12);
    layout->addWidget(label(QStringLiteral("QUILTA"), 30, 700, Tone::ink, column));
    if (context_.sessionExpired) {
        banner_ = label(s(QStringLiteral("login_session_expired")), 14, 500, QColor(0xB4, 0x53, 0x09), column);
        banner_->setObjectName(QStringLiteral("session-expired-banner"));
        // A child label leaves its background unpainted by default; without this the Window colour
        // set below would not show.
        banner_->setAutoFillBackground(true);
        QPalette pal = banner_->palette();
        pal.setColor(QPalette::Window, QColor(0xFF, 0xFB, 0xEB));
        banner_->setPalette(pal);
        banner_->setMargin(10);
        // Reserves room for the wrapped text at 400 px, a little less than the 420 px column. It
        // comes after setMargin() because the margin counts in the result.
        banner_->setMinimumHeight(banner_->heightForWidth(400));
        layout->addWidget(banner_);
    }
    layout->addWidget(label(quilta::tr(QStringLiteral("Entre para continuar."), QStringLiteral("続けるにはログインしてください。"),
                                       QStringLiteral("Sign in to continue.")),
                            15, 400, Tone::slate500, column));
    outer->addWidget(column, 0, Qt::AlignHCenter);
    // With the stretch of 1 above, spare height is shared one to two: 300 spare pixels put about
    // 100 above the column and 200 below.
    outer->addStretch(2);
}

void SignInPlaceholder::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Tone::slate50);
}

HomePlaceholder::HomePlaceholder(HomeContext context, QWidget* parent) : QWidget(parent), context_(std::move(context)) {
    setObjectName(QStringLiteral("home-placeholder"));
    // Without tracking, move events arrive only while a button is held, and the cursor could not
    // change when merely hovering over the divider.
    setMouseTracking(true);

    // The shell itself has no layout: the list, chat pane and page host are plain children placed
    // by relayout(), which lets the page host cover the other two.
    list_ = new QWidget(this);
    list_->setObjectName(QStringLiteral("list-pane"));
    auto* listLayout = new QVBoxLayout(list_);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    listLayout->addWidget(new KAppBar(quilta::tr(QStringLiteral("Conversas"), QStringLiteral("トーク"), QStringLiteral("Chats")), list_));
    search_ = new QLineEdit(list_);
    search_->setObjectName(QStringLiteral("home-search"));
    search_->setPlaceholderText(quilta::tr(QStringLiteral("Buscar"), QStringLiteral("検索"), QStringLiteral("Search")));
    auto* searchRow = new QWidget(list_);
    auto* searchLayout = new QVBoxLayout(searchRow);
    searchLayout->setContentsMargins(12, 4, 12, 8);
    searchLayout->addWidget(search_);
    listLayout->addWidget(searchRow);
    listLayout->addWidget(label(quilta::tr(QStringLiteral("As conversas aparecem aqui."), QStringLiteral("トークはここに表示されます。"),
                                           QStringLiteral("Conversations appear here.")),
                                14, 400, Tone::slate500, list_), 1);

    chatPane_ = new QWidget(this);
    chatPane_->setObjectName(QStringLiteral("chat-pane"));
    auto* chatLayout = new QVBoxLayout(chatPane_);
    chatLayout->setContentsMargins(0, 0, 0, 0);

    pageHost_ = new RetainedStack(this);
    pageHost_->setObjectName(QStringLiteral("page-host"));

    DesktopPane& pane = DesktopPane::I();
    // Changes of page, side panel or selection may need other widgets, so they run the full
    // syncPanes(); a new list width only moves existing ones and goes straight to relayout().
    connect(&pane.page(), &ObservableBase::changed, this, &HomePlaceholder::syncPanes);
    connect(&pane.side(), &ObservableBase::changed, this, &HomePlaceholder::syncPanes);
    connect(&pane.selectedId(), &ObservableBase::changed, this, &HomePlaceholder::syncPanes);
    connect(&pane.listWidth(), &ObservableBase::changed, this, &HomePlaceholder::relayout);

    // The callbacks are handed to the pane, which outlives this shell, so they hold weak pointers
    // and do nothing once their target is gone.
    QPointer<QLineEdit> search(search_);
    QPointer<HomePlaceholder> self(this);
    pane.registerHome(this, {[search] { if (search) search->setFocus(Qt::ShortcutFocusReason); },
                             [self] { if (self) Routes::openContactPicker(self); },
                             {}});
    // The signals report changes only, so the state as it stands now has to be applied once by
    // hand.
    syncPanes();
}

HomePlaceholder::~HomePlaceholder() {
    // The pane's clearing below must not reach this half-destroyed shell.
    DesktopPane& pane = DesktopPane::I();
    // QObject drops these connections by itself only in its own destructor, which runs after this
    // body and so too late for unregisterHome().
    pane.page().disconnect(this);
    pane.side().disconnect(this);
    pane.selectedId().disconnect(this);
    pane.listWidth().disconnect(this);
    pane.unregisterHome(this);
}

// The strip in which the divider can be grabbed. With a list 300 px wide, right() is 299, so it
// spans x 297 to 302 around the line painted at 300. In the narrow layout the rectangle is empty
// and contains no point.
QRect HomePlaceholder::dividerRect() const {
    const DesktopPane& pane = const_cast<DesktopPane&>(DesktopPane::I());
    if (!pane.wide) return {};
    return QRect(list_->geometry().right() - 2, 0, 6, height());
}

void HomePlaceholder::resizeEvent(QResizeEvent*) {
    DesktopPane& pane = DesktopPane::I();
    const bool wide = width() >= DesktopPane::kWideFrom;
    pane.availableWidth = width();
    if (wide && !pane.widthLoaded()) pane.loadListWidth();
    // Compares the new width with the flag from the previous resize, so the side panel closes only
    // on the step from wide to narrow. The flag must therefore be overwritten after this line.
    if (!wide && pane.wide) pane.closeSide();
    pane.wide = wide;
    syncPanes();
}

void HomePlaceholder::syncPanes() {
    DesktopPane& pane = DesktopPane::I();
    // The chat pane: the selected conversation, or the empty placeholder.
    const std::optional<qint64> selected = pane.selectedId().value();
    // An unchanged selection keeps its view and whatever state it holds. The null test matters on
    // the first call: chatShown_ starts empty, which equals "nothing selected", and the empty pane
    // would never be built.
    if (!chatView_ || selected != chatShown_) {
        if (chatView_) chatView_->deleteLater();
        if (selected) {
            PageArgs args;
            args.id = *selected;
            args.embedded = true;
            chatView_ = Routes::build(QStringLiteral("chat_room"), args);
        } else {
            chatView_ = new DesktopEmptyPane();
        }
        chatShown_ = selected;
        chatPane_->layout()->addWidget(chatView_);
    }
    // The side panel.
    const SidePanelRef side = pane.side().value();
    // A panel belongs to one entry: another entry gets a new panel, and no entry leaves the
    // pointer null. A new panel stays hidden until relayout() calls setVisible().
    if (!side || !sidePanel_ || sidePanel_->entry() != side) {
        if (sidePanel_) sidePanel_->deleteLater();
        sidePanel_ = side ? new DesktopSidePanel(side, this) : nullptr;
    }
    // The page host: one retained area per kept page.
    QHash<QString, RetainedStack::Builder> builders;
    for (const PanePageRef& page : pane.pages()) {
        QPointer<HomePlaceholder> self(this);
        // RetainedStack runs this only when the page is first shown, so the wide flag is read
        // then. Recording the area in areas_ lets later width changes reach it.
        builders.insert(page->key, [self, page] {
            auto* area = new DesktopPageArea(page, DesktopPane::I().wide);
            if (self) self->areas_.insert(page->key, area);
            return area;
        });
    }
    // The builders go in first, so that setActive() can build a page that has just been opened.
    pageHost_->setPages(builders);
    const PanePageRef shown = pane.page().value();
    pageHost_->setActive(shown ? shown->key : QString());
    for (const QPointer<DesktopPageArea>& area : std::as_const(areas_)) {
        if (area) area->setWide(pane.wide);
    }
    relayout();
}

void HomePlaceholder::relayout() {
    DesktopPane& pane = DesktopPane::I();
    const bool pageShown = bool(pane.page().value());
    const int w = width(), h = height();
    if (pane.wide) {
        const int listW = int(DesktopPane::clampListWidth(pane.listWidth().value(), w));
        const int sideW = sidePanel_ ? DesktopPane::kSideWidth : 0;
        list_->setGeometry(0, 0, listW, h);
        // At width 1200 with a 300 px list and no side panel, the list takes x 0 to 299, the
        // divider 300, and the chat pane starts at 301 with 899 px. The max() keeps a tight window
        // from giving a negative width.
        chatPane_->setGeometry(listW + 1, 0, std::max(0, w - listW - 1 - sideW), h);
        if (sidePanel_) sidePanel_->setGeometry(w - sideW, 0, sideW, h);
        list_->setVisible(!pageShown);
        chatPane_->setVisible(!pageShown);
    } else {
        list_->setGeometry(0, 0, w, h);
        list_->setVisible(!pageShown);
        chatPane_->setVisible(false);
    }
    if (sidePanel_) sidePanel_->setVisible(pane.wide && !pageShown);
    pageHost_->setGeometry(0, 0, w, h);
    pageHost_->setVisible(pageShown);
    pageHost_->raise();
    if (sidePanel_) sidePanel_->raise();
    // The shell paints the divider itself, so it must repaint when the list edge moves.
    update();
}

void HomePlaceholder::mousePressEvent(QMouseEvent* e) {
    if (dividerRect().contains(e->position().toPoint())) {
        dragging_ = true;
        e->accept();
        return;
    }
    QWidget::mousePressEvent(e);
}

void HomePlaceholder::mouseMoveEvent(QMouseEvent* e) {
    setCursor(dragging_ || dividerRect().contains(e->position().toPoint()) ? Qt::SplitHCursor : Qt::ArrowCursor);
    // The list starts at x 0, so the pointer's x is the wanted width: at x 340 it asks for 340 px.
    // The drag goes on outside the grab strip until the button is released.
    if (dragging_) DesktopPane::I().setListWidth(e->position().x(), width());
}

void HomePlaceholder::mouseReleaseEvent(QMouseEvent*) { dragging_ = false; }

void HomePlaceholder::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (DesktopPane::I().wide && list_->isVisible()) {
        p.setPen(Tone::slate200);
        p.drawLine(list_->geometry().right() + 1, 0, list_->geometry().right() + 1, height());
    }
}

}  // namespace quilta

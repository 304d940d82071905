/*
 * Builds the frame of the mail reader once and afterwards only adjusts it to what ReaderState
 * reports. Button presses go to the state's coroutines through ReaderState::spawn. The state
 * answers with its changed signal, and follow() then picks the loading, error or thread page and
 * refreshes the bar through followBar(). build() has to run before the signals are connected and
 * before the first follow(), since both use the widgets it creates. Work that ends later, such as
 * a folder fetch or a confirmation, holds the reader or its state through a QPointer, because
 * either may be gone by then.
 */
#include "mail/screens/reader/reader_screen.h"

#include "mail/core/app_state.h"
#include "mail/core/theme.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"
#include "mail/widgets/common.h"
#include "mail/widgets/mail_body_view.h"
#include "mail/widgets/message_bar_view.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace lettra {

namespace {

// The margins sit on a holder because the line itself has a fixed size: 6 + 1 + 6 makes the
// separator 13 pixels wide in the bar.
QWidget* readerSeparator(QWidget* parent) {
    auto* holder = new QWidget(parent);
    auto* lay = new QHBoxLayout(holder);
    lay->setContentsMargins(6, 0, 6, 0);
    auto* line = new QFrame(holder);
    line->setFixedSize(1, 22);
    followLettraTheme(line, [line] {
        line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(mailColor(lettraTheme().tokens.divider).name()));
    });
    lay->addWidget(line);
    return holder;
}

}  // namespace

// The state is built from params_, not from the params argument, which has been moved from by
// then. This relies on params_ being declared before state_ in the class, as members are
// initialised in that order. The reader is the state's parent, so Qt deletes the state with it.
ReaderScreen::ReaderScreen(Params params, QWidget* parent)
    : QWidget(parent), params_(std::move(params)),
      state_(new ReaderState(AppState::instance(), params_.row, params_.folder, params_.list, params_.index, this)) {
    setObjectName(params_.embedded ? QStringLiteral("lettra-reader-pane") : QStringLiteral("lettra-reader"));
    build();
    // Each state change runs the whole of follow(), which builds the cards again when the thread
    // is shown.
    connect(state_, &ReaderState::changed, this, &ReaderScreen::follow);
    // The pictures of the mail shown go into its body as they come; no card is built again.
    connect(state_, &ReaderState::inlinePartsArrived, this, [this](const QString& messageKey, const QList<MailBodyPart>& parts) {
        // Pictures can arrive after the reader has gone on to another mail. The key comparison
        // keeps them out of the wrong body; the state has already stored them under their own key.
        if (body_ && messageKey == bodyMessage_) body_->setInlineParts(parts);
    });
    // Changes of the app state touch only the bar, so an open card and its body stay as they are.
    connect(&AppState::instance(), &AppState::changed, this, &ReaderScreen::followBar);
    connect(state_, &ReaderState::exitRequested, this, [this](bool reload) { exit(reload); });
    connect(state_, &ReaderState::scrollToTop, this, [this] {
        if (scroll_) scroll_->verticalScrollBar()->setValue(0);
    });
    // The card texts are translated while the cards are built, so a new language needs new cards
    // as well as a refreshed bar.
    connect(&L::changes(), &quilta::ObservableBase::changed, this, [this] {
        rebuildCards();
        followBar();
    });
    // A theme switch repaints the bar and rebuilds the cards in the new colours.
    followLettraTheme(this, [this] {
        const KTokens& t = lettraTheme().tokens;
        // The bar is found by its object name because no member keeps it; the name here must match
        // the one set in buildBar().
        if (auto* bar = findChild<QWidget*>(QStringLiteral("lettra-reader-bar")))
            bar->setStyleSheet(QStringLiteral("#lettra-reader-bar { border-bottom: 1px solid %1; }").arg(mailColor(t.divider).name()));
        loadingText_->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(mailColor(t.muted).name()));
        follow();
    }, false);
    // Puts the right page and button states in place before the load starts, so the reader is not
    // left with the raw result of build() while it waits.
    follow();
    ReaderState::spawn(state_->load());
}

ReaderScreen::~ReaderScreen() = default;

// The segment has to end at (1, 1) for the curve to be a complete easing. It starts steeply, with
// a slope of 0.7 / 0.2 = 3.5, and ends flat because the second control point is already at height
// 1: a quick start and a soft stop.
QEasingCurve ReaderScreen::slideCurve() {
    QEasingCurve c(QEasingCurve::BezierSpline);
    c.addCubicBezierSegment(QPointF(0.2, 0.7), QPointF(0.3, 1.0), QPointF(1.0, 1.0));
    return c;
}

// Keeps the embedded flag and the close callback of params_ and replaces only what names the mail.
// show() comes before load(), so that the load runs on a state that already points to the new
// mail.
void ReaderScreen::openMail(const MailRow& row, const QString& folder, const QList<MailRow>& list, int index) {
    params_.row = row;
    params_.folder = folder;
    params_.list = list;
    params_.index = index;
    state_->show(row, folder, list, index);
    ReaderState::spawn(state_->load());
}

// Gives null for a name that buildBar() did not register.
KIconButton* ReaderScreen::button(const QString& name) const { return buttons_.value(name); }

QWidget* ReaderScreen::cardOf(const QString& cardKey) const { return cards_.value(cardKey); }

// Follows the order of the conversation in the state. The cards_ hash could not give that order,
// as a QHash keeps none.
QStringList ReaderScreen::cardKeys() const {
    QStringList out;
    for (const MailRow& r : state_->conv()) out.append(state_->rowKey(r));
    return out;
}

// Compares the current page with the two special ones; whatever else is current counts as the
// thread. Before the first follow() this is "loading", because a stacked widget starts on the page
// added first.
QString ReaderScreen::contentCase() const {
    if (content_->currentWidget() == loadingView_) return QStringLiteral("loading");
    if (content_->currentWidget() == errorHolder_) return QStringLiteral("error");
    return QStringLiteral("thread");
}

void ReaderScreen::build() {
    const KTokens& t = lettraTheme().tokens;
    auto* root = mailSurfaceColumn(this);
    // The order of these additions is the order on screen: bar, read-only notice, content. Only
    // the content gets a stretch factor, so it takes the height left over.
    root->addWidget(buildBar());
    readOnlyBanner_ = new MailBanner(MailBanner::Kind::readOnly, this);
    root->addWidget(readOnlyBanner_);

    content_ = new QStackedWidget(this);
    loadingView_ = new QWidget(content_);
    auto* lv = new QVBoxLayout(loadingView_);
    lv->addStretch();
    loadingText_ = new QLabel(loadingView_);
    loadingText_->setAlignment(Qt::AlignCenter);
    loadingText_->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(mailColor(t.muted).name()));
    lv->addWidget(loadingText_);
    lv->addStretch();
    content_->addWidget(loadingView_);
    errorHolder_ = new QWidget(content_);
    // The layout starts empty; follow() puts the error widget in when there is an error to show.
    errorHolder_->setLayout(new QVBoxLayout);
    content_->addWidget(errorHolder_);
    scroll_ = new QScrollArea(content_);
    scroll_->setObjectName(QStringLiteral("lettra-reader-scroll"));
    // Lets the thread take the width of the viewport. With the horizontal scroll bar switched off
    // below, wider content could not be reached by a bar.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    thread_ = new QWidget(scroll_);
    thread_->setObjectName(QStringLiteral("lettra-reader-thread"));
    // The scroll area paints the thread with its own palette: the surface, following the theme.
    mailSurface(thread_);
    threadLay_ = new QVBoxLayout(thread_);
    threadLay_->setContentsMargins(20, 16, 20, 40);
    threadLay_->setSpacing(0);
    scroll_->setWidget(thread_);
    content_->addWidget(scroll_);
    root->addWidget(content_, 1);
    // Only the page version creates its own message bar view; the embedded pane leaves it out.
    if (!params_.embedded) new MailMessageBarView(this);
}

// Creates each button once and registers it in buttons_ under a short name. followBar() uses "ai",
// "star", "forward", "prev" and "next" without a null check, so these names must stay registered
// whatever the mode; buttons that do not apply are hidden there, not left out here.
QWidget* ReaderScreen::buildBar() {
    const KTokens& t = lettraTheme().tokens;
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("lettra-reader-bar"));
    bar->setFixedHeight(57);
    // A plain QWidget paints the border from its style sheet only with this attribute.
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#lettra-reader-bar { border-bottom: 1px solid %1; }").arg(mailColor(t.divider).name()));
    auto* row = new QHBoxLayout(bar);
    // The bottom margin of 1 keeps the buttons off the border line: of the 57 pixels, 56 are left
    // for the row.
    row->setContentsMargins(4, 0, 8, 1);
    row->setSpacing(0);
    // The pane shows a cross and the page a back arrow, but both lead to exit(false), which tells
    // the two modes apart.
    auto* lead = params_.embedded ? new KIconButton(QStringLiteral("x"), L::t(QStringLiteral("close")), bar)
                                  : new KIconButton(QStringLiteral("back"), L::t(QStringLiteral("back")), bar);
    lead->setObjectName(QStringLiteral("lettra-reader-leave"));
    connect(lead, &QAbstractButton::clicked, this, [this] { exit(false); });
    buttons_.insert(QStringLiteral("leave"), lead);
    row->addWidget(lead);

    // The actions scroll sideways in the room left; More stays whole at the row's end, so every
    // action (share, print, open in the browser behind it) is in reach at any width.
    auto* strip = new KScrollRow(bar);
    strip->setObjectName(QStringLiteral("lettra-reader-strip"));
    strip_ = strip;
    QWidget* icons = strip->content();
    QHBoxLayout* il = strip->row();
    // Makes a button, names it, connects it, registers it and appends it to the strip, so the
    // order of the calls is the order on screen. The captures by reference are fine because the
    // helper is used only while buildBar() runs; the action is moved into the connection, which
    // outlives it.
    auto add = [&](const QString& name, const QString& icon, const QString& tipKey, std::function<void()> action) {
        auto* b = new KIconButton(icon, L::t(tipKey), icons, 18, 44);
        b->setObjectName(QStringLiteral("lettra-reader-") + name);
        connect(b, &QAbstractButton::clicked, this, std::move(action));
        buttons_.insert(name, b);
        il->addWidget(b);
        return b;
    };
    // The handlers that only start a state action hold this guarded pointer and do nothing once
    // the state is gone.
    QPointer<ReaderState> st(state_);
    add(QStringLiteral("archive"), QStringLiteral("archive"), QStringLiteral("act_archive"), [st] {
        if (st) ReaderState::spawn(st->archive());
    });
    add(QStringLiteral("spam"), QStringLiteral("alert"), QStringLiteral("act_spam"), [st] {
        if (st) ReaderState::spawn(st->spam());
    });
    add(QStringLiteral("trash"), QStringLiteral("trash"), QStringLiteral("act_trash"), [this] { onTrash(); });
    il->addWidget(readerSeparator(icons));
    add(QStringLiteral("unread"), QStringLiteral("mail"), QStringLiteral("act_unread"), [st] {
        if (st) ReaderState::spawn(st->unread());
    });
    add(QStringLiteral("move"), QStringLiteral("tag"), QStringLiteral("folder_move_to"), [this] { onMoveMenu(); });
    add(QStringLiteral("star"), QStringLiteral("star"), QStringLiteral("act_star"), [st] {
        if (st) ReaderState::spawn(st->star());
    });
    il->addWidget(readerSeparator(icons));

    // The reply split button: reply | more replies.
    replySplit_ = new QFrame(icons);
    replySplit_->setObjectName(QStringLiteral("lettra-reader-reply-split"));
    replySplit_->setFixedHeight(38);
    auto* sl = new QHBoxLayout(replySplit_);
    sl->setContentsMargins(4, 0, 4, 0);
    sl->setSpacing(0);
    auto* main = new QPushButton(L::t(QStringLiteral("act_reply")), replySplit_);
    main->setObjectName(QStringLiteral("lettra-reader-reply"));
    main->setCursor(Qt::PointingHandCursor);
    // Text buttons inside the pill's outline, not the module's filled accent buttons.
    main->setFlat(true);
    connect(main, &QPushButton::clicked, this, [this] { compose(ComposeMode::reply); });
    sl->addWidget(main);
    auto* divider = new QFrame(replySplit_);
    divider->setObjectName(QStringLiteral("lettra-reader-reply-divider"));
    divider->setFixedSize(1, 22);
    sl->addWidget(divider);
    auto* more = new QPushButton(replySplit_);
    more->setObjectName(QStringLiteral("lettra-reader-reply-more"));
    more->setFixedWidth(30);
    more->setCursor(Qt::PointingHandCursor);
    more->setFlat(true);
    // The menu is built anew at each press, so it reflects the read-only flag of that moment:
    // reply all is left out for a read-only mailbox, while forward is offered in both cases. It
    // deletes itself when closed.
    connect(more, &QPushButton::clicked, this, [this, more] {
        auto* menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        if (!state_->readOnly())
            menu->addAction(KIcon::icon(QStringLiteral("replyAll"), 18, mailColor(lettraTheme().tokens.muted)), L::t(QStringLiteral("act_replyall")),
                            this, [this] { compose(ComposeMode::replyAll); });
        menu->addAction(KIcon::icon(QStringLiteral("forward"), 18, mailColor(lettraTheme().tokens.muted)), L::t(QStringLiteral("act_forward")),
                        this, [this] { compose(ComposeMode::forward); });
        menu->popup(more->mapToGlobal(QPoint(0, more->height())));
    });
    sl->addWidget(more);
    replyMain_ = main;
    replyMore_ = more;
    // The pill, its labels and icons in the theme's colours, again after each theme switch.
    followLettraTheme(replySplit_, [split = replySplit_, main, more] {
        const KTokens& k = lettraTheme().tokens;
        // The radius of 19 is half of the pill's fixed height of 38, which makes its ends round.
        // The first colour serves both the outline and the divider.
        split->setStyleSheet(QStringLiteral("#lettra-reader-reply-split { border: 1px solid %1; border-radius: 19px; }"
                                            "#lettra-reader-reply-divider { background: %1; }"
                                            "QPushButton { border: none; font-size: 13.5px; color: %2; padding: 0 10px; }"
                                            "QPushButton:disabled { color: %3; }")
                                 .arg(mailColor(k.border).name(), mailColor(k.text).name(), mailColor(k.muted).name()));
        main->setIcon(KIcon::icon(QStringLiteral("reply"), 18, mailColor(k.text)));
        more->setIcon(KIcon::icon(QStringLiteral("chevronDown"), 16, mailColor(k.text)));
    });
    il->addWidget(replySplit_);
    add(QStringLiteral("forward"), QStringLiteral("forward"), QStringLiteral("act_forward"), [this] { compose(ComposeMode::forward); });
    KIconButton* ai = add(QStringLiteral("ai"), QStringLiteral("sparkles"), QStringLiteral("ai_label"), [this] { onAiMenu(); });
    // In the accent of the theme as it is now, again after each theme or accent switch.
    followLettraTheme(ai, [ai] { ai->setColor(mailColor(lettraTheme().tokens.accent)); });
    il->addStretch();
    row->addWidget(strip, 1);
    auto* moreButton = new KIconButton(QStringLiteral("more"), L::t(QStringLiteral("more")), bar, 18, 44);
    moreButton->setObjectName(QStringLiteral("lettra-reader-more"));
    connect(moreButton, &QAbstractButton::clicked, this, [this] { onMoreMenu(); });
    buttons_.insert(QStringLiteral("more"), moreButton);
    row->addWidget(moreButton);

    // Position label and arrows share one box so that followBar() can hide them together when
    // there is no list to step through.
    navBox_ = new QWidget(bar);
    auto* nl = new QHBoxLayout(navBox_);
    nl->setContentsMargins(8, 0, 0, 0);
    nl->setSpacing(0);
    position_ = new QLabel(navBox_);
    position_->setObjectName(QStringLiteral("lettra-reader-position"));
    followLettraTheme(position_, [label = position_] {
        label->setStyleSheet(QStringLiteral("font-size: 12.5px; color: %1;").arg(mailColor(lettraTheme().tokens.muted).name()));
    });
    nl->addWidget(position_);
    for (const auto& [name, icon, tip, delta] : {std::tuple{QStringLiteral("prev"), QStringLiteral("chevLeft"), QStringLiteral("rd_prev"), -1},
                                                 std::tuple{QStringLiteral("next"), QStringLiteral("chevRight"), QStringLiteral("rd_next"), 1}}) {
        auto* b = new KIconButton(icon, L::t(tip), navBox_, 18, 40);
        b->setObjectName(QStringLiteral("lettra-reader-") + name);
        // The handler needs a copy of its own: delta refers to an entry of the loop's temporary
        // list, which is gone when the button is clicked.
        const int d = delta;
        connect(b, &QAbstractButton::clicked, this, [this, d] {
            // A load starts only when go() reports that it moved, so a step that leads nowhere
            // does not fetch anything.
            if (state_->go(d)) ReaderState::spawn(state_->load());
        });
        buttons_.insert(name, b);
        nl->addWidget(b);
    }
    row->addWidget(navBox_);
    return bar;
}

// Safe to repeat at any time after build(), since it derives everything from the state and keeps
// nothing itself. The listed actions need a loaded message; leave, previous and next are not in
// that list, so the user can still get away from a mail that is loading or has failed.
void ReaderScreen::followBar() {
    const bool has = state_->msg().has_value();
    const bool ro = state_->readOnly();
    for (const QString& name : {QStringLiteral("archive"), QStringLiteral("spam"), QStringLiteral("trash"), QStringLiteral("unread"),
                                QStringLiteral("move"), QStringLiteral("star"), QStringLiteral("forward"), QStringLiteral("ai"),
                                QStringLiteral("more")})
        if (KIconButton* b = buttons_.value(name)) b->setEnabled(has);
    buttons_.value(QStringLiteral("ai"))->setVisible(state_->aiEnabled());
    KIconButton* star = buttons_.value(QStringLiteral("star"));
    const bool starred = state_->isStarred();
    star->setIconName(starred ? QStringLiteral("starFilled") : QStringLiteral("star"));
    // An empty optional takes the gold back off, leaving the icon without a colour of its own.
    star->setColor(starred ? std::optional<QColor>(mailColor(0xFFF9AB00)) : std::nullopt);
    star->setToolTip(L::t(starred ? QStringLiteral("act_unstar") : QStringLiteral("act_star")));
    // Exactly one way to forward from the bar is visible: the split button with its menu normally,
    // the separate forward button when the mailbox is read-only.
    replySplit_->setVisible(!ro);
    replyMain_->setEnabled(has);
    replyMore_->setEnabled(has);
    buttons_.value(QStringLiteral("forward"))->setVisible(ro);
    readOnlyBanner_->setVisible(ro);
    navBox_->setVisible(state_->hasNav());
    if (state_->hasNav()) {
        // The index counts from 0 and the label from 1: index 2 in a list of 10 is shown as 3 of
        // 10.
        position_->setText(L::t(QStringLiteral("rd_pos"), {{QStringLiteral("a"), QString::number(state_->idx() + 1)},
                                                           {QStringLiteral("n"), QString::number(state_->list().size())}}));
        buttons_.value(QStringLiteral("prev"))->setEnabled(state_->idx() >= 1);
        // In a list of 10 the last index is 9, and 9 < 9 is false, so next is off there. Index 0
        // turns previous off in the same way.
        buttons_.value(QStringLiteral("next"))->setEnabled(state_->idx() < state_->list().size() - 1);
    }
}

// The order of the checks matters: loading, then error, then thread. The first two apply only
// without a message, so a mail already on screen stays there while it loads again or when that
// load fails.
void ReaderScreen::follow() {
    followBar();
    if (state_->loading() && !state_->msg()) {
        // A conversation of fewer than two mails gets the text for a single mail.
        loadingText_->setText(L::t(state_->conv().size() < 2 ? QStringLiteral("opening") : QStringLiteral("opening_conv")));
        content_->setCurrentWidget(loadingView_);
        return;
    }
    if (state_->error() && !state_->msg()) {
        // The error widget is rebuilt only for a different exception object. Repeated change
        // signals with the same error leave the widget, and its retry button, in place.
        if (shownError_ != state_->error()) {
            shownError_ = state_->error();
            QLayoutItem* item;
            // takeAt() hands the item over to the caller, and deleting a layout item does not
            // delete its widget, so both are deleted here.
            while ((item = errorHolder_->layout()->takeAt(0))) {
                delete item->widget();
                delete item;
            }
            QPointer<ReaderState> st(state_);
            errorHolder_->layout()->addWidget(new KError(state_->error(), [st] {
                if (st) ReaderState::spawn(st->load());
            }));
        }
        content_->setCurrentWidget(errorHolder_);
        return;
    }
    content_->setCurrentWidget(scroll_);
    rebuildCards();
}

// Only asks; the deletion starts in the callback, after a yes and if the state still exists by
// then.
void ReaderScreen::onTrash() {
    if (!state_->msg()) return;
    QPointer<ReaderState> st(state_);
    // The reader deletes the one message it shows, not its conversation.
    const QString key = state_->trashPromptKey();
    // One key has its text made by a function of its own; the others are looked up as translations
    // directly.
    const QString text = key == QLatin1String("dlg_del_one") ? deleteMessageQuestion() : L::t(key);
    MailConfirm::ask(this, L::t(QStringLiteral("dlg_del_t")), text, L::t(QStringLiteral("act_trash")), true,
                     [st](bool yes) {
                         if (yes && st) ReaderState::spawn(st->trash());
                     });
}

// The folders are fetched first and the menu opens when they are there. The callback checks the
// reader again, because it may have been closed during the fetch.
void ReaderScreen::onMoveMenu() {
    if (!state_->msg()) return;
    QPointer<ReaderScreen> self(this);
    auto shown = [self](QList<MailFolder> folders) {
        if (!self) return;
        // Two quick presses can bring two answers; the later one removes the menu of the earlier.
        // moveMenu_ is a QPointer, so it is null again once a closed menu has deleted itself.
        if (self->moveMenu_) self->moveMenu_->deleteLater();
        auto* menu = new QMenu(self);
        menu->setObjectName(QStringLiteral("lettra-reader-move-menu"));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        const QColor muted = mailColor(lettraTheme().tokens.muted);
        QPointer<ReaderState> st(self->state_);
        for (const MailFolder& f : folders) {
            QAction* a = menu->addAction(KIcon::icon(QStringLiteral("tag"), 18, muted), f.name);
            // The label shows the folder's name, but the path stored here is what move() receives.
            a->setData(f.path);
        }
        QAction* arch = menu->addAction(KIcon::icon(QStringLiteral("archive"), 18, muted), L::t(QStringLiteral("app_folder_archive")));
        // A marker in place of a path: the archive entry goes through the same move() call as the
        // folders.
        arch->setData(QStringLiteral("__archive"));
        QObject::connect(menu, &QMenu::triggered, self, [st](QAction* a) {
            if (st) ReaderState::spawn(st->move(a->data().toString()));
        });
        self->moveMenu_ = menu;
        KIconButton* anchor = self->buttons_.value(QStringLiteral("move"));
        menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
    };
    // The lambda captures nothing and takes its values as parameters on purpose. Parameters are
    // copied into the coroutine's frame, while captures would live in the temporary lambda object,
    // which is destroyed before the fetch ends.
    ReaderState::spawn([](QPointer<ReaderState> st, std::function<void(QList<MailFolder>)> then) -> QCoro::Task<void> {
        if (!st) co_return;
        QList<MailFolder> folders = co_await st->moveFolders();
        then(folders);
    }(state_, shown));
}

// The state decides whether there is anything to compose; without a request no signal goes out and
// no composer opens.
void ReaderScreen::compose(ComposeMode mode) {
    const std::optional<ComposeRequest> req = state_->compose(mode);
    if (req) emit composeRequested(*req);
}

void ReaderScreen::openMailto(const QString& address) { emit composeRequested(ReaderState::mailto(address)); }

// The embedded pane reports through the callback and never emits closed; the page only emits the
// signal. Neither mode hides or deletes the reader here, so that is up to whoever receives the
// call.
void ReaderScreen::exit(bool reload) {
    if (params_.embedded) {
        if (params_.onClose) params_.onClose(reload);
        return;
    }
    emit closed(reload);
}

}  // namespace lettra

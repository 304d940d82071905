/*
 * Puts the mailbox together from a state object, a list model and a stack of pages. User actions
 * mostly go to HomeState; its changed signal runs follow(), which brings bars, list and layout in
 * line with it. Page 0 of the stack is the mailbox itself; readers, composers and other places are
 * pushed above it, each with a closer that runs when the page is popped. A wide window shows
 * folder column, list and reader pane side by side, a narrow one slides the folders over the list.
 * build() has to run before the first follow(), which uses the widgets it makes.
 */
#include "mail/screens/home_screen.h"

#include "core/base/fire_and_forget.h"
#include "mail/core/app_state.h"
#include "mail/core/icons.h"
#include "mail/core/theme.h"
#include "mail/l10n/l.h"
#include "mail/screens/assistant/assistant_screen.h"
#include "mail/screens/calendar/calendar_screen.h"
#include "mail/screens/compose/compose_screen.h"
#include "mail/screens/compose/outbox_strip.h"
#include "mail/screens/compose/send_job.h"
#include "mail/screens/contacts/contacts_screen.h"
#include "mail/screens/contacts/sync_page.h"
#include "mail/screens/mail_list_model.h"
#include "mail/screens/reader/reader_screen.h"
#include "mail/screens/storage/saas_screens.h"
#include "mail/screens/storage/storage_pages.h"
#include "mail/widgets/common.h"
#include "mail/widgets/folder_drawer.h"
#include "mail/widgets/mail_row_tile.h"
#include "mail/widgets/message_bar_view.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QShortcut>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtCore/QPropertyAnimation>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace lettra {

namespace {

// A draft opens in the composer with its fields; without its body when it cannot be fetched.
QCoro::Task<void> homeOpenDraft(QPointer<HomeScreen> screen, MailRow row) {
    // The screen may be deleted while this waits, so the pointer is tested only after the fetch.
    const ComposeParams params = co_await ComposeState::draftParams(AppState::instance(), row);
    if (screen) screen->openCompose(params);
}

QFrame* homeLine(QWidget* parent, bool vertical) {
    auto* line = new QFrame(parent);
    if (vertical)
        line->setFixedWidth(1);
    else
        line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(mailColor(lettraTheme().tokens.divider).name()));
    return line;
}

// Replaces the only child of `holder` by `child`.
void homeHold(QWidget* holder, QWidget* child) {
    // The cast holds only for a holder with a vertical box layout, as homeHolder() makes it.
    auto* lay = static_cast<QVBoxLayout*>(holder->layout());
    while (QLayoutItem* item = lay->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Hidden at once, deleted later: the call can come from a signal of the very widget
            // being replaced, and paneReader() tells an outgoing reader by its being hidden.
            w->hide();
            w->deleteLater();
        }
        // takeAt() hands the layout item over to the caller; deleting it does not delete the
        // widget.
        delete item;
    }
    lay->addWidget(child);
    child->show();
}

QWidget* homeHolder(QWidget* parent) {
    auto* w = new QWidget(parent);
    auto* lay = new QVBoxLayout(w);
    lay->setContentsMargins(0, 0, 0, 0);
    return w;
}

// The dimmed cover behind the slide-in drawer; a click closes the drawer.
class HomeScrim : public QWidget {
public:
    std::function<void()> onTap;
    explicit HomeScrim(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("lettra-scrim"));
        setAttribute(Qt::WA_StyledBackground);
        // An alpha of 82 out of 255 covers about a third, so the mailbox stays visible below.
        setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 82);"));
    }

protected:
    void mousePressEvent(QMouseEvent*) override {
        // The handler may close the drawer and with it this scrim, which works because
        // closeDrawer() deletes with deleteLater().
        if (onTap) onTap();
    }
};

}  // namespace

// The order counts: the widgets are built first, then the signals connected, then follow() shows
// the state as it stands, and open() comes last so that its changes find their slots.
HomeScreen::HomeScreen(std::function<void()> onBack, QWidget* parent)
    : QWidget(parent), onBack_(std::move(onBack)), state_(new HomeState(AppState::instance(), this)),
      model_(new MailListModel(this)) {
    setObjectName(QStringLiteral("lettra-home"));
    StoragePages::install();
    installSyncPage();
    build();
    connect(state_, &HomeState::changed, this, &HomeScreen::follow);
    langChanged_ = connect(&L::changes(), &quilta::ObservableBase::changed, this, &HomeScreen::retext);
    // Alt+Left, the desktop's Back, wherever the focus is in the window while the mailbox is
    // shown (a focused button would otherwise take the arrow key for itself, and a click on a
    // flat control leaves the focus outside the module).
    auto* back = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), this, nullptr, nullptr, Qt::WindowShortcut);
    connect(back, &QShortcut::activated, this, &HomeScreen::goBack);
    // Two mailboxes shown in one window (the page and the side pane): the one with the focus.
    connect(back, &QShortcut::activatedAmbiguously, this, [this] {
        if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus)) goBack();
    });
    connect(&AppState::instance(), &AppState::changed, this, &HomeScreen::followBars);
    connect(state_, &HomeState::openPage, this,
            [this](const MailRow& row, const QString& folder, const QList<MailRow>& rows, int index) {
                QPointer<HomeState> st(state_);
                ReaderScreen::Params p;
                p.row = row;
                p.folder = folder;
                p.list = rows;
                p.index = index;
                // Made without a parent; the page stack takes ownership when pushPage() adds it.
                auto* reader = new ReaderScreen(p);
                connect(reader, &ReaderScreen::composeRequested, this, &HomeScreen::openComposer);
                connect(reader, &ReaderScreen::closed, this, [this](bool) { popPage(); });
                pushPage(reader, [st] {
                    // Runs from popPage() after the reader has left the stack, and asks for list
                    // and counts again whatever the reader reported on closing.
                    if (!st) return;
                    HomeState::spawn(st->load(false, true));
                    HomeState::spawn(st->loadCounts());
                });
            });
    connect(state_, &HomeState::openDraft, this, [this](const MailRow& row) {
        quilta::fireAndForget(homeOpenDraft(QPointer<HomeScreen>(this), row));
    });
    // There is one opener for all callers, so the screen made last receives the requests; once it
    // is gone the call does nothing.
    ComposeState::opener() = [self = QPointer<HomeScreen>(this)](const ComposeParams& p) {
        if (self) self->openCompose(p);
    };
    // Mails a kill or a failure left unsent are taken up again once the mailbox shows.
    SendJob::resumeOutbox(AppState::instance());
    // Run by hand once, so the widgets match the state before the first changed signal.
    follow();
    state_->open();
    // The web engine behind the mail bodies starts once the mailbox has been shown a moment (the
    // list painted, its first page asked), not when the first mail is opened.
    QTimer::singleShot(kBodyEngineWarmMs, this, [] { MailBodyView::warmUp(); });
}

HomeScreen::~HomeScreen() = default;

// Makes the fixed widgets once. What is visible is decided later: followLayout() for the columns,
// followList() for the page of the list area.
void HomeScreen::build() {
    const KTokens& t = lettraTheme().tokens;
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    pages_ = new QStackedWidget(this);
    root->addWidget(pages_);
    mailbox_ = new QWidget(pages_);
    pages_->addWidget(mailbox_);
    mailSurface(mailbox_);

    auto* col = new QVBoxLayout(mailbox_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // Both bars share one stack of fixed height, so swapping them does not move the list below.
    bars_ = new QStackedWidget(mailbox_);
    bars_->setFixedHeight(56);
    mainBar_ = buildMainBar();
    selectionBar_ = buildSelectionBar();
    bars_->addWidget(mainBar_);
    bars_->addWidget(selectionBar_);
    col->addWidget(bars_);
    col->addWidget(homeLine(mailbox_, false));

    auto* bodyHost = new QWidget(mailbox_);
    body_ = new QHBoxLayout(bodyHost);
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(0);
    col->addWidget(bodyHost, 1);

    // Docked column: compose button, then the drawer.
    dockColumn_ = new QWidget(bodyHost);
    dockColumn_->setFixedWidth(kDockWidth);
    auto* dockCol = new QVBoxLayout(dockColumn_);
    dockCol->setContentsMargins(0, 12, 0, 0);
    dockCol->setSpacing(8);
    auto* compose = new MailComposeButton(dockColumn_);
    connect(compose, &QAbstractButton::clicked, this, &HomeScreen::compose);
    dockCompose_ = compose;
    auto* composeRow = new QHBoxLayout;
    composeRow->setContentsMargins(16, 0, 16, 0);
    composeRow->addWidget(compose);
    composeRow->addStretch();
    dockCol->addLayout(composeRow);
    body_->addWidget(dockColumn_);
    // This line has no member of its own: followLayout() reaches it as item 1 of body_, so nothing
    // may be inserted before it without changing the index there.
    body_->addWidget(homeLine(bodyHost, true));

    // List column.
    listColumn_ = new QWidget(bodyHost);
    auto* lc = new QVBoxLayout(listColumn_);
    lc->setContentsMargins(0, 0, 0, 0);
    lc->setSpacing(0);
    readOnlyBanner_ = new MailBanner(MailBanner::Kind::readOnly, listColumn_);
    offlineBanner_ = new MailBanner(MailBanner::Kind::offline, listColumn_);
    lc->addWidget(readOnlyBanner_);
    lc->addWidget(offlineBanner_);
    outbox_ = new OutboxStrip(listColumn_);
    lc->addWidget(outbox_);
    // The storage warning of a hosted mailbox; a tap opens its plan page.
    auto* quota = new SaasQuotaBanner(listColumn_);
    connect(quota, &SaasQuotaBanner::openPlan, this, [this] {
        auto* plan = new MailboxPlanScreen;
        connect(plan, &MailboxPlanScreen::closed, this, [this, plan] {
            // popPage() removes whatever is on top, so it is called only while this page is the
            // last one. With mailbox and plan the index is 1 and the count 2, which matches; after
            // removal the index is -1 and a repeated signal does nothing.
            if (pages_->indexOf(plan) == pages_->count() - 1) popPage();
        });
        pushPage(plan);
    });
    lc->addWidget(quota);
    tabsBar_ = buildTabsBar();
    lc->addWidget(tabsBar_);
    lc->addWidget(buildFilterBar());
    // Four pages, one shown at a time: loading, error, empty and the list. The error and empty
    // pages are holders whose content followList() replaces.
    listArea_ = new QStackedWidget(listColumn_);
    auto* busy = new QLabel(L::t(QStringLiteral("loading")), listArea_);
    busy->setObjectName(QStringLiteral("lettra-list-loading"));
    busy->setAlignment(Qt::AlignCenter);
    busy->setStyleSheet(QStringLiteral("color: %1;").arg(mailColor(t.muted).name()));
    // Both members point to the same label: one is the page to show, the other the text retext()
    // changes.
    busyView_ = busy;
    busyLabel_ = busy;
    errorHolder_ = homeHolder(listArea_);
    emptyHolder_ = homeHolder(listArea_);
    list_ = new MailListView(listArea_);
    list_->setModel(model_);
    listArea_->addWidget(busyView_);
    listArea_->addWidget(errorHolder_);
    listArea_->addWidget(emptyHolder_);
    listArea_->addWidget(list_);
    lc->addWidget(listArea_, 1);
    body_->addWidget(listColumn_);
    connect(list_, &MailListView::rowTapped, this, &HomeScreen::onRowTapped);
    connect(list_, &MailListView::circleTapped, this, [this](int row) {
        // A row number holds only for the present model, so it is turned at once into the uid of
        // the thread's first mail; a row without a thread is ignored.
        if (const MailThread* th = model_->thread(row)) state_->toggle(th->head().uid);
    });
    connect(list_, &MailListView::rowLongPressed, this, [this](int row) {
        if (const MailThread* th = model_->thread(row)) state_->toggle(th->head().uid);
    });
    connect(list_, &MailListView::swiped, this, &HomeScreen::onSwiped);
    connect(list_, &MailListView::nearEnd, this, [this](int offset, int maxExtent) { state_->onScroll(offset, maxExtent); });

    paneLine_ = homeLine(bodyHost, true);
    body_->addWidget(paneLine_);
    pane_ = homeHolder(bodyHost);
    pane_->setObjectName(QStringLiteral("lettra-pane"));
    pane_->setAutoFillBackground(true);
    // The panel colour goes through the palette, since a bare style sheet rule would cascade to
    // the widgets inside the pane.
    QPalette pp = pane_->palette();
    pp.setColor(QPalette::Window, mailColor(t.panel));
    pane_->setPalette(pp);
    body_->addWidget(pane_, 1);

    // Narrow: floating Compose and the slide-in drawer over everything.
    fab_ = new QPushButton(KIcon::icon(QStringLiteral("edit"), 18, mailColor(MailColors::kFabForeground)), L::t(QStringLiteral("compose")), mailbox_);
    // The button is a child of the mailbox but in no layout, so placeOverlays() has to size and
    // place it.
    fab_->setObjectName(QStringLiteral("lettra-compose-fab"));
    fab_->setCursor(Qt::PointingHandCursor);
    fab_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 16px; padding: 16px 20px; font-size: 14px; font-weight: 600; }")
                            .arg(mailColor(MailColors::kFabBackground).name(), mailColor(MailColors::kFabForeground).name()));
    connect(fab_, &QPushButton::clicked, this, &HomeScreen::compose);
}

// Fits columns, drawer and reader pane to the width and the open mail. It runs on every state
// change, so it must bear repeating: the docked drawer is made only when there is none, and the
// pane is filled only when its key differs.
void HomeScreen::followLayout() {
    const bool wide = state_->wide();
    const bool readOnly = state_->readOnly();
    if (wide && !docked_) {
        FolderDrawer::Params p;
        p.docked = true;
        p.current = state_->folder();
        p.counts = state_->folderCounts();
        // The drawer's callbacks hold the state weakly and do nothing once it is gone.
        QPointer<HomeState> st(state_);
        p.onPick = [st](const QString& path, const QString& label) {
            if (st) st->goFolder(path, label);
        };
        p.onChanged = [st] {
            if (!st) return;
            HomeState::spawn(st->load());
            HomeState::spawn(st->loadCounts());
        };
        p.openPage = [this](const QString& what) { openPlace(what); };
        docked_ = new FolderDrawer(std::move(p), dockColumn_);
        static_cast<QVBoxLayout*>(dockColumn_->layout())->addWidget(docked_, 1);
        docked_->show();
    } else if (!wide && docked_) {
        // The pointer is cleared at once, before the deferred deletion, so the next wide pass
        // makes a new drawer.
        docked_->deleteLater();
        docked_ = nullptr;
    }
    // A slide-in drawer left open while the window widens would lie over the docked one.
    if (wide) closeDrawer();
    dockColumn_->setVisible(wide);
    body_->itemAt(1)->widget()->setVisible(wide);
    dockCompose_->setVisible(wide && !readOnly);
    paneLine_->setVisible(wide);
    pane_->setVisible(wide);
    if (wide)
        listColumn_->setFixedWidth(kListWidth);
    else {
        // setFixedWidth() sets both minimum and maximum, so both are lifted here; otherwise the
        // list would keep its wide-window width.
        listColumn_->setMinimumWidth(0);
        listColumn_->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    // Wide, the list stays fixed and the pane takes the rest; narrow, the list fills the row.
    body_->setStretchFactor(listColumn_, wide ? 0 : 1);
    fab_->setVisible(!wide && !readOnly);
    if (docked_) docked_->setCurrent(state_->folder(), state_->folderCounts());
    if (slide_) slide_->setCurrent(state_->folder(), state_->folderCounts());

    // The reader pane.
    static const char* const kPaneKey = "paneKey";
    // Names what the pane shows: uid 42 in INBOX at generation 3 gives "pane_INBOX_42_3". Another
    // folder, mail or generation changes the key and so refills the pane.
    const auto paneKey = [this](qint64 uid) -> QString {
        return QStringLiteral("pane_%1_%2_%3").arg(state_->folder()).arg(uid).arg(state_->paneGeneration());
    };
    const QString key = state_->paneRow() ? paneKey(state_->paneRow()->uid) : QStringLiteral("placeholder");
    // A narrow window skips this and leaves content and key as they were, so they are compared
    // again when it widens.
    if (wide && pane_->property(kPaneKey).toString() != key) {
        pane_->setProperty(kPaneKey, key);
        if (!state_->paneRow()) {
            auto* empty = new KEmpty(QStringLiteral("mail"), L::t(QStringLiteral("kit_pick_mail")), {}, nullptr, pane_);
            empty->setObjectName(QStringLiteral("lettra-pane-placeholder"));
            homeHold(pane_, empty);
        } else {
            // The reader steps through the threads as filtered. With heads 7, 9 and 12 and mail 9
            // open the index is 1 and the list has three entries; if the filter hides mail 9 the
            // index stays -1 and the list empty.
            const QList<MailThread> vis = state_->visible();
            int index = -1;
            for (int i = 0; i < vis.size(); ++i)
                if (vis.at(i).head().uid == state_->paneRow()->uid) index = i;
            QList<MailRow> heads;
            if (index >= 0)
                for (const MailThread& th : vis) heads.append(th.head());
            // A reader already in the pane shows the picked mail itself: its body view takes
            // the new body in place instead of a new web page being made for it.
            if (ReaderScreen* shown = paneReader()) {
                shown->openMail(*state_->paneRow(), state_->folder(), heads, index);
                // This way out skips the end of the method, so the overlays are placed here too.
                placeOverlays();
                return;
            }
            QPointer<HomeState> st(state_);
            ReaderScreen::Params p;
            p.row = *state_->paneRow();
            p.folder = state_->folder();
            p.list = heads;
            p.index = index;
            p.embedded = true;
            // A reader in the pane is not on the page stack, so closing it goes to the state and
            // not to popPage().
            p.onClose = [st](bool reload) {
                if (st) st->closePane(reload);
            };
            auto* page = new ReaderScreen(p, pane_);
            connect(page, &ReaderScreen::composeRequested, this, &HomeScreen::openComposer);
            // Previous and next in the pane move the list's mark with them; the reader stays.
            connect(&page->state(), &ReaderState::moved, this, [this, paneKey](const MailRow& row) {
                // The key is set before the state is told, so a layout pass that follows finds the
                // pane already right and does not open the same mail again.
                pane_->setProperty(kPaneKey, paneKey(row.uid));
                state_->followPane(row);
            });
            homeHold(pane_, page);
        }
    }
    placeOverlays();
}

void HomeScreen::follow() {
    followBars();
    followList();
    followLayout();
}

// Hands the state's threads to the model, then picks which page of the list area to show and
// refreshes the banners.
void HomeScreen::followList() {
    const HomeState& s = *state_;
    const QList<MailThread> vis = s.visible();
    // Taken before setThreads() replaces the rows and given back after it, so the list keeps its
    // place over a reload.
    const MailListView::Anchor anchor = list_->anchor();
    model_->setThreads(vis, s.folder());
    list_->keep(anchor);
    std::optional<qint64> active;
    // Only a wide window has a pane, so only there is a row marked as the open one.
    if (s.wide() && s.paneRow()) active = s.paneRow()->uid;
    model_->setMarks(s.selected(), active);
    // Counts loaded mails against the folder's total, not threads: 50 of 120 gives "50 / 120" with
    // more to come, 120 of 120 gives none.
    const bool more = s.rows().size() < s.total();
    model_->setFooter(QString::number(s.rows().size()) + QStringLiteral(" / ") + QString::number(s.total()), more);

    QString listCase;
    // Order matters. Loading and error count only while no rows are there, so a reload or a
    // failure with mails present keeps them on screen. Thirty threads of which a filter passes
    // none give "filter_none"; no threads at all give "empty", filter or not.
    if (s.loading() && s.rows().isEmpty()) listCase = QStringLiteral("loading");
    else if (s.error() && s.rows().isEmpty()) listCase = QStringLiteral("error");
    else if (vis.isEmpty() && s.filter() != QLatin1String("all") && !s.threads().isEmpty()) listCase = QStringLiteral("filter_none");
    else if (!s.threads().isEmpty()) listCase = QStringLiteral("list");
    else listCase = QStringLiteral("empty");

    if (listCase == QLatin1String("loading")) {
        listArea_->setCurrentWidget(busyView_);
    } else if (listCase == QLatin1String("error")) {
        // Made anew only for another error or when coming from another case, so repeated state
        // changes keep the same widget. Exception pointers compare by identity: a second failure
        // with the same text still counts as new.
        if (s.error() != shownError_ || listCase_ != listCase) {
            shownError_ = s.error();
            QPointer<HomeState> st(state_);
            homeHold(errorHolder_, new KError(s.error(), [st] {
                if (st) HomeState::spawn(st->load());
            }));
        }
        listArea_->setCurrentWidget(errorHolder_);
    } else if (listCase == QLatin1String("list")) {
        listArea_->setCurrentWidget(list_);
    } else {
        QString text;
        QString icon;
        if (listCase == QLatin1String("filter_none")) {
            icon = QStringLiteral("search");
            // While more mails are being loaded a match may yet come, so the text does not claim
            // there is none; afterwards it names how many loaded mails were looked through.
            text = s.loadingMore() ? L::t(QStringLiteral("opening"))
                                   : L::t(QStringLiteral("kit_filter_none"), {{QStringLiteral("n"), QString::number(s.rows().size())}});
        } else {
            icon = QStringLiteral("inbox");
            // The lead-in "Nothing in" is completed by the folder's own label.
            text = s.folder() == QLatin1String("INBOX.Trash") ? L::t(QStringLiteral("empty_none"))
                                                             : L::t(QStringLiteral("empty_tab")) + QLatin1Char(' ') + s.title();
        }
        // The text contains the folder's title in most cases, so a change of folder is noticed
        // even when both folders are empty.
        if (text != emptyText_ || listCase_ != listCase) {
            emptyText_ = text;
            auto* empty = new KEmpty(icon, text);
            empty->setObjectName(QStringLiteral("lettra-list-empty"));
            homeHold(emptyHolder_, empty);
        }
        listArea_->setCurrentWidget(emptyHolder_);
    }
    // Stored only after the comparisons above, which need the case of the previous pass.
    listCase_ = listCase;
    // The pane's "n of m" follows the list as it reloads.
    if (s.wide() && s.paneRow()) {
        if (ReaderScreen* reader = paneReader()) {
            QList<MailRow> heads;
            for (const MailThread& th : vis) heads.append(th.head());
            // Takes the heads in the same filtered order that followLayout() gives a reader when
            // it opens a mail.
            reader->state().setList(heads);
        }
    }
    readOnlyBanner_->setVisible(s.readOnly());
    offlineBanner_->setVisible(s.offline());
    outbox_->setFolder(s.folder());
}

void HomeScreen::onRowTapped(int row) {
    const MailThread* th = model_->thread(row);
    if (!th) return;
    // While mails are being selected a tap adds or removes the row instead of opening it.
    if (state_->selecting()) {
        state_->toggle(th->head().uid);
        return;
    }
    state_->openThread(*th);
}

void HomeScreen::onSwiped(int row, bool rightwards) {
    const MailThread* th = model_->thread(row);
    if (!th) return;
    // Takes all the uids of the thread, so the swipe acts on the whole conversation and not just
    // on its first mail.
    const QList<qint64> uids = th->uids();
    // Archiving starts at once, whereas a swipe to the left asks first.
    if (rightwards)
        HomeState::spawn(state_->act(uids, QStringLiteral("archive")));
    else
        confirmTrash(uids);
}

void HomeScreen::confirmTrash(const QList<qint64>& uids) {
    QPointer<HomeState> st(state_);
    // One message is asked about as a message; a thread of several as a conversation.
    const QString text = uids.size() == 1 ? (state_->folder() == QLatin1String("INBOX.Trash") ? L::t(QStringLiteral("dlg_del_one_perm"))
                                                                                               : deleteMessageQuestion())
                                          : L::t(QStringLiteral("dlg_del_one"));
    MailConfirm::ask(this, L::t(QStringLiteral("dlg_del_t")), text, L::t(QStringLiteral("act_trash")),
                     true, [st, uids](bool yes) {
                         // The uids were copied when the question was put, so the answer applies
                         // to those mails even if the list has been reloaded since.
                         if (yes && st) HomeState::spawn(st->act(uids, QStringLiteral("trash")));
                     });
}

void HomeScreen::compose() { openCompose(ComposeParams{}); }

void HomeScreen::openComposer(const ComposeRequest& request) { openCompose(ComposeParams::fromRequest(request)); }

void HomeScreen::openCompose(const ComposeParams& params) {
    QPointer<HomeState> st(state_);
    auto* page = new ComposeScreen(AppState::instance(), params);
    connect(page, &ComposeScreen::closed, this, [this, page](bool result) {
        // As with the plan page, only the page on top may be popped from its own signal.
        if (pages_->indexOf(page) == pages_->count() - 1) popPage();
        // The closer below reloads this mailbox on any pop, also when Back removes the page
        // without this signal; a true result bumps the shared state as well.
        if (result) AppState::instance().bump();
    });
    pushPage(page, [st] {
        if (!st) return;
        HomeState::spawn(st->load(false, true));
        HomeState::spawn(st->loadCounts());
    });
    // In from the right edge.
    auto* slide = new QPropertyAnimation(page, "pos", page);
    // The animation belongs to the page, so a composer closed in mid-slide takes it along;
    // otherwise it deletes itself at the end.
    slide->setDuration(ReaderScreen::kSlideMs);
    slide->setEasingCurve(ReaderScreen::slideCurve());
    // Starts one full width to the right: in a stack 900 px wide the page travels from x 900 to 0.
    // The page must already be in the stack, as the position is relative to it.
    slide->setStartValue(QPoint(pages_->width(), 0));
    slide->setEndValue(QPoint(0, 0));
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void HomeScreen::openPlace(const QString& what) {
    // The management pages get the first look at the name. A name that neither they nor the cases
    // below know opens nothing.
    if (openManagePage(what)) return;
    if (what == QLatin1String("calendar")) {
        auto* calendar = new CalendarScreen(AppState::instance());
        connect(calendar, &CalendarScreen::closed, this, &HomeScreen::popPage);
        // The empty closer means that coming back from this page reloads nothing here; the two
        // pages below do the same.
        pushPage(calendar, {});
    } else if (what == QLatin1String("assistant")) {
        auto* assistant = new AssistantScreen(AppState::instance());
        connect(assistant, &AssistantScreen::closed, this, &HomeScreen::popPage);
        pushPage(assistant, {});
    } else if (what == QLatin1String("contacts")) {
        auto* contacts = new ContactsScreen;
        connect(contacts, &ContactsScreen::closed, this, &HomeScreen::popPage);
        pushPage(contacts, {});
    }
}

QWidget* HomeScreen::topPage() const { return pages_->currentWidget(); }

ReaderScreen* HomeScreen::paneReader() const {
    // Looks only at direct children, where homeHold() puts the reader. isHidden() asks about the
    // widget's own state, so a reader still counts while another page covers the mailbox.
    for (ReaderScreen* reader : pane_->findChildren<ReaderScreen*>(QString(), Qt::FindDirectChildrenOnly))
        if (!reader->isHidden()) return reader;  // a hidden one is on its way out
    return nullptr;
}
// Counts the mailbox too, so 1 means that no page is open above it.
int HomeScreen::pageDepth() const { return pages_->count(); }

namespace {
// Keyboard focus goes into the page shown, so that its keys (Alt+Left among them) reach it.
void homeFocusInto(QWidget* page) {
    QWidget* focus = QApplication::focusWidget();
    // Focus already inside the page stays put, for example in a field the page chose itself.
    if (focus && (focus == page || page->isAncestorOf(focus))) return;
    page->setFocus(Qt::OtherFocusReason);
}
}  // namespace

// Shows a page on top of the stack, which becomes its owner. A closer is appended even when empty,
// so there is exactly one for each page above the mailbox.
void HomeScreen::pushPage(QWidget* page, std::function<void()> onClosed) {
    pages_->addWidget(page);
    pages_->setCurrentWidget(page);
    pageClosers_.append(std::move(onClosed));
    homeFocusInto(page);
}

void HomeScreen::popPage() {
    // The mailbox itself is never popped, which also keeps takeLast() below from meeting an empty
    // list: a count of 3 goes with 2 closers.
    if (pages_->count() <= 1) return;
    QWidget* top = pages_->widget(pages_->count() - 1);
    pages_->removeWidget(top);
    top->hide();
    // Deleted later because the pop is often started by the page's own closed signal, which is
    // still running.
    top->deleteLater();
    pages_->setCurrentIndex(pages_->count() - 1);
    homeFocusInto(pages_->currentWidget());
    // Taken off the list before it runs, with the page already gone, so a closer that pushes a
    // page finds stack and list in step.
    std::function<void()> closer = pageClosers_.takeLast();
    if (closer) closer();
}

// Changes the texts of the lasting widgets in place, and forgets what the rest were built for so
// that follow() makes them again.
void HomeScreen::retext() {
    busyLabel_->setText(L::t(QStringLiteral("loading")));
    fab_->setText(L::t(QStringLiteral("compose")));
    for (QWidget* w : tabButtons_) {
        auto* b = static_cast<QAbstractButton*>(w);
        b->setText(L::t(QStringLiteral("tab_") + b->property("tabKey").toString()));
        // The new text may need another width, so the layout is told to ask again.
        b->updateGeometry();
    }
    for (int i = 0; i < chips_.size(); ++i) {
        // Chips and filters are paired by index, so both lists must keep the same order and
        // length.
        chips_.at(i)->setText(L::t(QStringLiteral("kit_filter_") + HomeState::filters().at(i)));
        chips_.at(i)->updateGeometry();
    }
    for (KIconButton* b : std::as_const(barActions_)) {
        const QString tip = L::t(b->property("tipKey").toString());
        b->setToolTip(tip);
        b->setAccessibleName(tip);
    }
    // The list's empty and error states, the folder column and the empty pane are made again
    // with their texts (an open mail follows the language by itself).
    emptyText_.clear();
    // An empty case equals none of the names followList() uses, so its next pass rebuilds the
    // error or empty page.
    listCase_.clear();
    shownError_ = nullptr;
    closeDrawer();
    if (docked_) {
        // follow() adds the new drawer before the old one is deleted, so the old one is hidden now
        // to keep both from showing.
        docked_->hide();
        docked_->deleteLater();
        docked_ = nullptr;
    }
    // An empty key matches neither the placeholder nor a mail, which forces a new placeholder;
    // with a mail open the key stays and so does the reader.
    if (!state_->paneRow()) pane_->setProperty("paneKey", QString());
    follow();
}

void HomeScreen::mailboxSwitched() {
    closeDrawer();
    state_->restartForMailbox();
    // The docked drawer outlives the switch and has to load its folders again; a slide-in one was
    // closed above and is made anew when next opened.
    if (docked_) HomeState::spawn(docked_->state().load());
}

void HomeScreen::goBack() {
    // With only the mailbox on the stack there is no page to pop, and in a narrow window nothing
    // happens.
    if (pages_->count() <= 1) {
        // The mailbox itself: Back closes the mail open in the pane beside the list.
        if (state_->wide() && state_->paneRow()) state_->closePane(false);
        return;
    }
    // The page on top gets the first chance to handle Back; it is popped only when mailGoBack()
    // answers false.
    if (!mailGoBack(topPage())) popPage();
}


void HomeScreen::openDrawer() {
    // A wide window has the docked drawer instead, and a second call while the drawer is open must
    // not make another.
    if (state_->wide() || slide_) return;
    scrim_ = new HomeScrim(mailbox_);
    static_cast<HomeScrim*>(scrim_)->onTap = [this] { closeDrawer(); };
    FolderDrawer::Params p;
    p.docked = false;
    p.current = state_->folder();
    p.counts = state_->folderCounts();
    QPointer<HomeState> st(state_);
    p.onPick = [st](const QString& path, const QString& label) {
        if (st) st->goFolder(path, label);
    };
    p.onChanged = [st] {
        if (!st) return;
        HomeState::spawn(st->load());
        HomeState::spawn(st->loadCounts());
    };
    p.closeDrawer = [this] { closeDrawer(); };
    p.openPage = [this](const QString& what) { openPlace(what); };
    slide_ = new FolderDrawer(std::move(p), mailbox_);
    // Sized before being shown, so that scrim and drawer appear in their final place.
    placeOverlays();
    scrim_->show();
    slide_->show();
    slide_->raise();
}

// May be called with nothing open. It can also be reached from the drawer's own callback or the
// scrim's click, hence the deferred deletion; the cleared pointers let openDrawer() work again at
// once.
void HomeScreen::closeDrawer() {
    if (slide_) {
        slide_->hide();
        slide_->deleteLater();
        slide_ = nullptr;
    }
    if (scrim_) {
        scrim_->hide();
        scrim_->deleteLater();
        scrim_ = nullptr;
    }
}

void HomeScreen::placeOverlays() {
    const QRect r = mailbox_->rect();
    if (scrim_) scrim_->setGeometry(r);
    if (slide_) slide_->setGeometry(0, 0, FolderDrawer::kSlideWidth, r.height());
    // The width is tested as well because the button does not count as visible until the window is
    // shown, yet needs its place by then.
    if (fab_->isVisible() || !state_->wide()) {
        fab_->adjustSize();
        // Keeps 20 px from the right and bottom edges: a button of 120 by 50 in a mailbox of 400
        // by 700 goes to 260, 630.
        fab_->move(r.width() - fab_->width() - 20, r.height() - fab_->height() - 20);
        fab_->raise();
    }
    if (slide_) {
        // Raised after the button and before the drawer, giving the order button, scrim, drawer.
        // openDrawer() and closeDrawer() make and drop both together, so the scrim exists whenever
        // the drawer does.
        scrim_->raise();
        slide_->raise();
    }
}

void HomeScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The state decides from this width whether the layout is wide. Overlays are placed again in
    // any case, since a change of height alone moves them too.
    state_->setAvailableWidth(width());
    placeOverlays();
}

bool HomeScreen::event(QEvent* e) {
    // The window coming back stands for the application's return to the foreground.
    static const char* const kWasAway = "lettraWasAway";
    // Only a deactivation sets the mark, so the window's first activation does not count as a
    // return and resumed() runs once for each absence.
    if (e->type() == QEvent::WindowDeactivate) setProperty(kWasAway, true);
    if (e->type() == QEvent::WindowActivate && property(kWasAway).toBool()) {
        setProperty(kWasAway, false);
        state_->resumed();
    }
    return QWidget::event(e);
}

}  // namespace lettra

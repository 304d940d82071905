// The tour: the assembled application against the demo server, driven through the widgets a
// person uses. It signs in through the sign-in page, then opens every entry of the rail (wide
// window) and of the drawer (narrow window), checks that each page shows its content, opens one
// item of each list and checks that the item shows its content, and checks that Escape closes
// only the innermost layer: a menu over the page, the item, the emoji popover of a conversation,
// a video in full screen (where Space toggles playback). In the narrow layout each opened item is
// left once by each way back (back arrow, Alt+Left, Escape) to the list it came from. It signs
// out and in again, and lets the server forget the session (as a restart does), each time
// checking that the rail and the drawer fill again and the tour still passes.
//
// The destinations are one table (destinations()): a new module is one row, its item and the way
// it is recognised are columns of that row.
#include "app_wide/tour/tour_world.h"

#include "kits/settings/vareno_settings_tabs.h"
#include "screens/home/shell_panes.h"
#include "screens/chat/chat_room_screen.h"
#include "screens/chat/message_list_model.h"
#include "screens/chat/message_list_view.h"
#include "screens/home/lists/home_list_models.h"
#include "shell/navigator.h"
#include "widgets/media/fullscreen_video_screen.h"
#include "core/base/fire_and_forget.h"
#include "support/test_registry.h"
#include "widgets/controls.h"
#include "widgets/adaptive_menu.h"

#include <QtCore/QRegularExpression>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>

using namespace quilta;
using namespace quilta::test;

namespace {

// How a destination's one item is opened: the first row of the page's list (an item view), or
// the first of its rows that are widgets of their own.
enum class Item { None, FirstRow, RowWidget };

// The ways back from an item opened in the narrow layout: each is a row of the narrow table.
enum class Back { Escape, Arrow, AltLeft };

struct Destination {
    QString key;            // the menu entry's key
    QString page;           // the page key shown over the chat area; empty for a home tab
    std::optional<HomeTab> tab;  // the home tab a tab target makes current
    Item item = Item::None;
    // What else the page must show to count as loaded (none: a list with rows, or nothing failed
    // and the page is laid out).
    std::function<bool(QWidget* view)> ready;
    bool needsList = true;  // the page lists something: at least one filled list
    // Item::RowWidget: the rows (a widget selector, see matches()).
    QString row;
    // What the item shows (a widget selector): its view must come up with content. Empty: a pushed
    // page, a sheet or the chosen conversation.
    QString shows;
    // The item opens a sheet over the page rather than a page of its own: Escape is its way back.
    bool sheet = false;
};

// A widget selector: a class name (with or without its namespaces), an object name, or, starting
// with '^', a pattern for the object name.
bool matches(const QWidget* w, const QString& selector) {
    if (selector.startsWith(QLatin1Char('^'))) return QRegularExpression(selector).match(w->objectName()).hasMatch();
    if (w->objectName() == selector) return true;
    const QString cls = QString::fromLatin1(w->metaObject()->className());
    return cls == selector || cls.endsWith(QStringLiteral("::") + selector);
}

// The visible widgets under `root` that match `selector`, the highest (then leftmost) first.
QList<QWidget*> shownMatches(QWidget* root, const QString& selector) {
    QList<QWidget*> out;
    if (!root || selector.isEmpty()) return out;
    for (QWidget* w : root->findChildren<QWidget*>())
        if (w->isVisible() && w->width() > 0 && w->height() > 0 && matches(w, selector)) out << w;
    std::stable_sort(out.begin(), out.end(), [root](QWidget* a, QWidget* b) {
        const QPoint pa = a->mapTo(root->window(), QPoint(0, 0)), pb = b->mapTo(root->window(), QPoint(0, 0));
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return out;
}

// The back arrow of an opened page: its topmost button that goes back.
QAbstractButton* backArrow(QWidget* scope) {
    if (!scope) return nullptr;
    static const QStringList icons{QStringLiteral("arrow_back"), QStringLiteral("arrow_back_ios"), QStringLiteral("arrow_back_ios_new"),
                                   QStringLiteral("chevron_left"), QStringLiteral("back")};
    static const QStringList tips{QStringLiteral("Back"), QStringLiteral("Voltar"), QStringLiteral("戻る")};
    QAbstractButton* best = nullptr;
    QPoint bestAt;
    for (QAbstractButton* b : scope->findChildren<QAbstractButton*>()) {
        if (!b->isVisible() || !b->isEnabled()) continue;
        QString icon;
        if (auto* i = qobject_cast<IconBtn*>(b)) icon = i->iconName();
        else icon = b->property("iconName").toString();
        const bool back = icons.contains(icon) || tips.contains(b->toolTip()) || b->objectName().contains(QLatin1String("back"), Qt::CaseInsensitive) ||
                          b->objectName() == QLatin1String("app-bar-leading");
        if (!back) continue;
        const QPoint at = b->mapTo(b->window(), QPoint(0, 0));
        if (!best || at.y() < bestAt.y() || (at.y() == bestAt.y() && at.x() < bestAt.x())) {
            best = b;
            bestAt = at;
        }
    }
    return best;
}

bool laidOut(QWidget* view) { return view && view->isVisible() && view->width() > 100 && view->height() > 100; }

QList<Destination> destinations() {
    // Pages whose rows are widgets of their own (no item view) count as loaded once they show
    // text and no spinner; pages with an item view need rows in it.
    QList<Destination> d;
    d << Destination{"chats", {}, HomeTab::chats, Item::FirstRow};
    d << Destination{"groups", {}, HomeTab::groups, Item::FirstRow};
    d << Destination{"people", {}, HomeTab::people, Item::None};
    d << Destination{"calls", "screen:calls", {}, Item::FirstRow, {}, true, {}, "CallDetailView"};
    d << Destination{"clients", {}, HomeTab::site, Item::None, {}, false};
    d << Destination{"suppliers", {}, HomeTab::context, Item::None, {}, false};
    d << Destination{"tasks", "tab:1", {}, Item::FirstRow, {}, true, {}, "TaskDetailScreen"};
    d << Destination{"calendar", "tab:2", {}, Item::None, laidOut, false};  // it paints its own days
    d << Destination{"announcements", "screen:announcements", {}, Item::RowWidget, {}, false, "AnnCard", "AnnouncementDetailSheet", true};
    d << Destination{"mail", "screen:lettra", {}, Item::FirstRow, {}, true, {}, "ReaderScreen"};
    d << Destination{"team_location", "screen:team_location", {}, Item::None, {}, false};
    d << Destination{"location_settings", "screen:location_settings", {}, Item::None, {}, false};
    d << Destination{"purchases", "screen:my_purchases", {}, Item::RowWidget, {}, false, "^purchase-row-", "purchase-detail"};
    d << Destination{"partners", "screen:partners", {}, Item::FirstRow};
    d << Destination{"quotes", "screen:quotes", {}, Item::FirstRow};
    d << Destination{"tickets", "screen:tickets", {}, Item::FirstRow};
    d << Destination{"reports", "screen:reports", {}, Item::FirstRow};
    d << Destination{"ai_agents", "screen:ai", {}, Item::RowWidget, laidOut, false, "AgentRowWidget", "ChatRoomScreen"};
    d << Destination{"office", "screen:office", {}, Item::None, laidOut, false};
    d << Destination{"operations", "screen:screen:tickets", {}, Item::RowWidget, laidOut, false, "module-row", "ModuleDetailScreen"};
    d << Destination{"budgets", "screen:screen:quotes", {}, Item::RowWidget, laidOut, false, "module-row", "ModuleDetailScreen"};
    d << Destination{"my_reports", "screen:screen:reports", {}, Item::RowWidget, laidOut, false, "module-row", "ModuleDetailScreen"};
    d << Destination{"settings", "screen:settings", {}, Item::None, laidOut, false};
    d << Destination{"profile", "screen:profile", {}, Item::None, laidOut, false};
    d << Destination{"workspace", "screen:workspace", {}, Item::None, {}, false};
    return d;
}

std::optional<Destination> destination(const QString& key) {
    for (const Destination& d : destinations())
        if (d.key == key) return d;
    return std::nullopt;
}

QString railIdentity(const QString& key, const QString& page) {
    if (page == QLatin1String("screen:calls")) return QStringLiteral("calls-rail");
    if (key.startsWith(QLatin1String("ai"))) return QStringLiteral("agents-rail");
    return QStringLiteral("rail-") + key;
}

QString drawerIdentity(const QString& key, const QString& page) {
    if (page == QLatin1String("screen:calls")) return QStringLiteral("calls-rail");
    if (key.startsWith(QLatin1String("ai"))) return QStringLiteral("agents-rail");
    return QStringLiteral("drawer-") + key;
}

// A menu opened over a page, as its buttons open theirs (the answer is not needed).
QCoro::Task<void> openMenuOver(QPointer<QWidget> context) {
    if (!context) co_return;
    QList<MenuEntry> entries;
    for (const char* label : {"First", "Second"}) {
        MenuEntry e;
        e.id = QString::fromLatin1(label).toLower();
        e.label = QString::fromLatin1(label);
        entries << e;
    }
    co_await showAdaptiveMenu(context, entries);
}

}  // namespace

class AppTourTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TourWorld> world_;
    QElapsedTimer started_;

    TourWorld& w() { return *world_; }

    // The rail and the drawer hold the server's menu.
    bool navigationFull() {
        HomeShell* shell = w().shell();
        if (!shell) return false;
        return waitFor([shell] {
            return shell->rail()->entry(QStringLiteral("rail-partners")) && shell->drawer()->entry(QStringLiteral("drawer-partners")) &&
                   shell->drawer()->mainState() == QLatin1String("sections");
        });
    }

    // Opens a destination through the rail (wide) or the drawer (narrow) and checks its page.
    void visit(const Destination& d, bool wide, Back way = Back::Escape) {
        HomeShell* shell = w().shell();
        QVERIFY(shell);
        QVERIFY2(w().settle(), qPrintable(w().openThings()));
        QCOMPARE(shell->isWide(), wide);
        NavEntry* entry = nullptr;
        if (wide) {
            QVERIFY(shell->rail()->isVisible());
            entry = shell->rail()->entry(railIdentity(d.key, d.page));
        } else {
            QVERIFY(!shell->rail()->isVisible());
            auto* header = shell->findChild<HomeHeader*>();
            QVERIFY(header);
            QVERIFY2(header->menuButton()->isVisible(), "no menu button in the narrow layout");
            TourWorld::click(header->menuButton());
            QVERIFY(waitFor([shell] { return shell->isDrawerOpen() && shell->drawer()->mainState() == QLatin1String("sections"); }));
            entry = shell->drawer()->entry(drawerIdentity(d.key, d.page));
        }
        QVERIFY2(entry, qPrintable(QStringLiteral("no entry for %1").arg(d.key)));
        TourWorld::click(entry);
        if (!wide) QVERIFY(waitFor([shell] { return !shell->isDrawerOpen(); }));

        if (d.tab) {
            QVERIFY(waitFor([shell, &d] { return shell->tab() == *d.tab; }));
            QVERIFY(!w().shownPage());
            QWidget* list = shell->listFor(*d.tab);
            QVERIFY(list);
            QVERIFY(waitFor([list] { return list->isVisible(); }));
            QCOMPARE(TourWorld::failures(list), QStringList());
            if (d.needsList) QVERIFY2(waitFor([list] { return !TourWorld::filledLists(list).isEmpty(); }), "the list stayed empty");
        } else {
            QVERIFY2(waitFor([this, &d] { return w().shownPage() == d.page; }), qPrintable(QStringLiteral("%1 did not open").arg(d.page)));
            QWidget* view = w().shownView();
            QVERIFY(view);
            const bool loaded = waitFor([view, &d] {
                if (!laidOut(view) || !TourWorld::failures(view).isEmpty() || TourWorld::busy(view)) return false;
                if (d.needsList && TourWorld::filledLists(view).isEmpty()) return false;
                if (!d.needsList && !d.ready && TourWorld::filledLists(view).isEmpty() && TourWorld::texts(view) < 3) return false;
                return !d.ready || d.ready(view);
            });
            w().shot(QStringLiteral("%1-%2").arg(wide ? "wide" : "narrow", d.key));
            QVERIFY2(loaded, qPrintable(QStringLiteral("%1: %2").arg(d.page, TourWorld::failures(view).join(QStringLiteral("; ")))));
            if (!wide) {
                // The narrow page has a way back: its own bar or the page area's row.
                DesktopPageArea* area = shell->pages()->areaFor(d.page);
                QVERIFY(area);
            }
        }
        QCOMPARE(w().overlay(), nullptr);

        // A menu over the page: Escape closes it and nothing else.
        QWidget* context = d.tab ? shell->listFor(*d.tab) : w().shownView();
        fireAndForget(openMenuOver(context));
        QVERIFY(waitFor([this] { return w().overlay() != nullptr; }));
        const int root = w().rootDepth();
        const int own = w().pageDepth();
        w().pressEscape();
        QVERIFY2(waitFor([this] { return !w().overlay(); }, 3000), "Escape left the menu open");
        QCOMPARE(w().shownPage(), d.tab ? std::nullopt : std::optional<QString>(d.page));
        QCOMPARE(w().rootDepth(), root);
        QCOMPARE(w().pageDepth(), own);

        if (d.item != Item::None) openFirstItem(d, wide, way);
        if (QTest::currentTestFailed()) return;
        if (d.key == QLatin1String("tasks")) taskViews();
        else if (d.key == QLatin1String("partners")) myCard();
        else if (d.key == QLatin1String("mail")) mailSettings();
        else if (d.key == QLatin1String("settings")) settingsPages();
    }

    // The task board's other views: kanban and timeline, then the list again.
    void taskViews() {
        QWidget* view = w().shownView();
        for (const char* name : {"view_kanban", "view_cronograma", "view_list"}) {
            auto* button = view->findChild<QAbstractButton*>(QString::fromLatin1(name));
            if (!button && QLatin1String(name) == QLatin1String("view_kanban")) continue;  // a board without columns
            QVERIFY2(button, name);
            QVERIFY(waitFor([button] { return button->isVisible(); }));
            TourWorld::click(button);
            QVERIFY(waitFor([view, name] {
                const QString n = QString::fromLatin1(name);
                const char* cls = n == QLatin1String("view_kanban") ? "quilta::KanbanBoardView"
                                  : n == QLatin1String("view_cronograma") ? "quilta::TimelineView" : nullptr;
                if (!cls) return !TourWorld::filledLists(view).isEmpty();
                for (QWidget* c : view->findChildren<QWidget*>())
                    if (c->isVisible() && QLatin1String(c->metaObject()->className()) == QLatin1String(cls)) return true;
                return false;
            }));
            QCOMPARE(TourWorld::failures(view), QStringList());
            w().shot(QStringLiteral("tasks-") + QString::fromLatin1(name));
        }
    }

    // My card, from the partners page's bar.
    void myCard() {
        QWidget* view = w().shownView();
        QAbstractButton* button = nullptr;
        for (QAbstractButton* b : view->findChildren<QAbstractButton*>())
            if (b->isVisible() && b->toolTip() == QStringLiteral("My card")) button = b;
        QVERIFY2(button, "no My card button on the partners page");
        TourWorld::click(button);
        QVERIFY(waitFor([this] { return w().shownPage() == QStringLiteral("screen:my_card"); }));
        QWidget* card = w().shownView();
        QVERIFY(waitFor([card] { return laidOut(card) && TourWorld::failures(card).isEmpty(); }));
        w().shot(QStringLiteral("my-card"));
    }

    // The mailbox's settings: pushed over the mailbox, Escape takes them away and leaves the mail.
    void mailSettings() {
        QWidget* view = w().shownView();
        auto* button = view->findChild<QAbstractButton*>(QStringLiteral("lettra-settings"));
        QVERIFY(button);
        QVERIFY(waitFor([button] { return button->isVisible(); }));
        TourWorld::click(button);
        QVERIFY(waitFor([view] {
            for (QWidget* c : view->findChildren<QWidget*>())
                if (c->isVisible() && QLatin1String(c->metaObject()->className()) == QLatin1String("lettra::SettingsScreen")) return true;
            return false;
        }));
        QCOMPARE(TourWorld::failures(view), QStringList());
        w().shot(QStringLiteral("mail-settings"));
        w().pressEscape();
        QVERIFY(waitFor([view] {
            for (QWidget* c : view->findChildren<QWidget*>())
                if (c->isVisible() && QLatin1String(c->metaObject()->className()) == QLatin1String("lettra::SettingsScreen")) return false;
            return true;
        }, 3000));
        QCOMPARE(w().shownPage(), std::optional<QString>(QStringLiteral("screen:lettra")));
    }

    // Every page of the settings.
    void settingsPages() {
        QWidget* view = w().shownView();
        auto* tabs = view->findChild<VarenoSettingsTabs*>();
        QVERIFY(tabs);
        for (int i = 0; i < tabs->tabs().size(); ++i) {
            tabs->select(i);
            QVERIFY(waitFor([tabs, i] { return tabs->index() == i && tabs->page() && tabs->page()->isVisible(); }));
            QCOMPARE(TourWorld::failures(tabs->page()), QStringList());
            w().shot(QStringLiteral("settings-%1").arg(i));
        }
        tabs->select(0);
    }

    // The emoji popover of an open conversation, opened by the mouse: its search takes what is
    // typed, and Escape closes the popover and nothing else.
    void emojiPopover(QWidget* room) {
        QWidget* scope = room ? room : w().window();
        const QList<QWidget*> buttons = shownMatches(scope, QStringLiteral("emoji-button"));
        QVERIFY2(!buttons.isEmpty(), "the conversation has no emoji button");
        const QList<QWidget*> fields = shownMatches(scope, QStringLiteral("composer-field"));
        const int root = w().rootDepth();
        const std::optional<qint64> selected = DesktopPane::I().selectedId().value();
        w().activate();
        TourWorld::click(buttons.first());
        QVERIFY(waitFor([this] { return !shownMatches(w().window(), QStringLiteral("emoji-popover")).isEmpty(); }, 3000));
        QWidget* popover = shownMatches(w().window(), QStringLiteral("emoji-popover")).first();
        // The window's focus (kept while the window is not the active one).
        QWidget* focus = w().window()->focusWidget();
        auto* search = qobject_cast<QLineEdit*>(focus);
        QVERIFY2(search && popover->isAncestorOf(search),
                 qPrintable(QStringLiteral("the popover's search did not take the focus (it is with %1 %2)")
                                .arg(focus ? QLatin1String(focus->metaObject()->className()) : QLatin1String("nothing"), focus ? focus->objectName() : QString())));
        QTest::keyClicks(search, QStringLiteral("smile"));
        QCOMPARE(search->text(), QStringLiteral("smile"));
        w().shot(QStringLiteral("emoji-popover"));
        w().pressEscape();
        QVERIFY2(waitFor([this] { return shownMatches(w().window(), QStringLiteral("emoji-popover")).isEmpty(); }, 3000),
                 "Escape left the emoji popover open");
        QCOMPARE(w().rootDepth(), root);
        QCOMPARE(DesktopPane::I().selectedId().value(), selected);
        QVERIFY2(!shownMatches(scope, QStringLiteral("emoji-button")).isEmpty(), "Escape closed the conversation with the popover");
        if (!fields.isEmpty()) QCOMPARE(w().window()->focusWidget(), fields.first());
    }

    // Opens the first row of the page's list, checks that what it shows has content, and goes
    // back the given way: only what the row opened closes and the list it came from is shown.
    void openFirstItem(const Destination& d, bool wide, Back way) {
        HomeShell* shell = w().shell();
        QWidget* scope = d.tab ? shell->listFor(*d.tab) : w().shownView();
        QWidget* target = nullptr;
        QPoint at;
        if (d.item == Item::RowWidget) {
            QVERIFY2(waitFor([&] { return !shownMatches(scope, d.row).isEmpty(); }), "no rows to open");
            target = shownMatches(scope, d.row).first();
            at = target->rect().center();
        } else {
            // A page rebuilt as its data lands (the tasks' live board over the stored one) shows its
            // rows view again in the next turn: wait for it as for the row widgets above.
            QVERIFY2(waitFor([&] { return !TourWorld::filledLists(scope).isEmpty(); }), "nothing to open");
            const QList<QAbstractItemView*> lists = TourWorld::filledLists(scope);
            QAbstractItemView* list = lists.first();
            const QModelIndex first = list->model()->index(0, 0);
            list->scrollTo(first);
            target = list->viewport();
            at = list->visualRect(first).center();
        }
        const int root = w().rootDepth();
        const int own = w().pageDepth();
        const std::optional<qint64> selected = DesktopPane::I().selectedId().value();
        const auto side = DesktopPane::I().side().value();
        QList<QPointer<QWidget>> before;
        for (QWidget* v : shownMatches(w().window(), d.shows)) before << v;
        const auto fresh = [&]() -> QWidget* {
            for (QWidget* v : shownMatches(w().window(), d.shows))
                if (!before.contains(v)) return v;
            return nullptr;
        };
        QTest::mouseClick(target, Qt::LeftButton, {}, at);
        const auto opened = [&] {
            if (!d.shows.isEmpty()) return fresh() != nullptr;
            return w().rootDepth() > root || w().pageDepth() > own || w().overlay() ||
                   DesktopPane::I().selectedId().value() != selected || DesktopPane::I().side().value() != side;
        };
        QVERIFY2(waitFor(opened, 8000), qPrintable(QStringLiteral("the first row of %1 opened nothing").arg(d.key)));
        // What the item shows: its own view, else the page pushed for it, else its sheet; the
        // page pushed for it holds its way back.
        QPointer<QWidget> pushed;
        if (w().rootDepth() > root) pushed = Navigator::root()->top();
        else if (w().pageDepth() > own) pushed = qobject_cast<Navigator*>(DesktopPane::I().page().value()->navigator.data())->top();
        QPointer<QWidget> item = fresh();
        if (!item) item = pushed;
        if (!item && w().overlay()) item = w().overlay();
        if (item) {
            const bool shows = waitFor([&item] {
                return item && laidOut(item) && !TourWorld::busy(item) && TourWorld::failures(item).isEmpty() && TourWorld::hasContent(item);
            });
            w().shot(QStringLiteral("%1-%2-item").arg(wide ? "wide" : "narrow", d.key));
            QVERIFY2(item, "the item closed by itself");
            QVERIFY2(shows, qPrintable(QStringLiteral("%1's item shows no content: %2 texts; %3")
                                           .arg(d.key).arg(TourWorld::texts(item)).arg(TourWorld::failures(item).join(QStringLiteral("; ")))));
        } else {
            pumpEvents();
            w().shot(QStringLiteral("%1-%2-item").arg(wide ? "wide" : "narrow", d.key));
        }
        QCOMPARE(TourWorld::failures(w().window()), QStringList());
        if (d.key == QLatin1String("chats")) emojiPopover(item);
        if (QTest::currentTestFailed()) return;

        // A conversation chosen in the wide layout is the chat pane's, not a layer: the shell's
        // rule clears it. Anything else opened (a pushed page, a pane, a sheet) closes on its own.
        if (DesktopPane::I().selectedId().value() != selected && wide) return;
        const bool overlay = w().overlay() != nullptr;
        switch (way) {
        case Back::Escape: w().pressEscape(); break;
        case Back::Arrow: {
            QAbstractButton* arrow = backArrow(pushed ? pushed.data() : item ? item.data() : w().window());
            QVERIFY2(arrow, qPrintable(QStringLiteral("%1's item has no back arrow").arg(d.key)));
            TourWorld::click(arrow);
            break;
        }
        case Back::AltLeft: w().pressKey(Qt::Key_Left, Qt::AltModifier); break;
        }
        const auto back = [&] {
            if (overlay ? w().overlay() != nullptr : (w().rootDepth() != root || w().pageDepth() != own)) return false;
            if (item && item->isVisible()) return false;
            return scope && scope->isVisible();
        };
        QVERIFY2(waitFor(back, 3000), qPrintable(QStringLiteral("the way back did not return to the list (%1)").arg(w().openThings())));
        QCOMPARE(w().shownPage(), d.tab ? std::nullopt : std::optional<QString>(d.page));
    }

    // One row per destination; in the narrow layout an item that opens a page of its own is
    // left once by each way back.
    void table(bool narrow = false) {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("way");
        for (const Destination& d : destinations()) {
            if (!narrow || d.item == Item::None || d.sheet) {
                QTest::newRow(qPrintable(d.key)) << d.key << int(Back::Escape);
                continue;
            }
            QTest::newRow(qPrintable(d.key + QStringLiteral(", back arrow"))) << d.key << int(Back::Arrow);
            QTest::newRow(qPrintable(d.key + QStringLiteral(", Alt+Left"))) << d.key << int(Back::AltLeft);
            QTest::newRow(qPrintable(d.key + QStringLiteral(", Escape"))) << d.key << int(Back::Escape);
        }
    }

    // A colleague's story from the stories list: the viewer shows it, and Escape leaves it for
    // the list again.
    void openStory(bool wide) {
        QWidget* list = w().shell()->listFor(HomeTab::status);
        QVERIFY(waitFor([list] { return !shownMatches(list, QStringLiteral("^story-\\d+$")).isEmpty(); }));
        QWidget* row = shownMatches(list, QStringLiteral("^story-\\d+$")).first();
        const QList<QWidget*> before = shownMatches(w().window(), QStringLiteral("StoryViewerScreen"));
        const int root = w().rootDepth();
        TourWorld::click(row);
        const auto viewer = [&]() -> QWidget* {
            for (QWidget* v : shownMatches(w().window(), QStringLiteral("StoryViewerScreen")))
                if (!before.contains(v)) return v;
            return nullptr;
        };
        QVERIFY2(waitFor([&] { return viewer() != nullptr; }), "the story did not open");
        QPointer<QWidget> shown = viewer();
        const bool content = waitFor([&shown] { return shown && laidOut(shown) && TourWorld::failures(shown).isEmpty() && !TourWorld::busy(shown); });
        w().shot(QStringLiteral("%1-story").arg(wide ? "wide" : "narrow"));
        QVERIFY2(content, "the story shows nothing");
        w().pressEscape();
        QVERIFY2(waitFor([&] { return (!shown || !shown->isVisible()) && w().rootDepth() == root; }, 5000), "Escape left the story open");
        QVERIFY(list->isVisible());
    }

private slots:
    void initTestCase() {
        started_.start();
        world_ = std::make_unique<TourWorld>();
        QVERIFY(w().ok());
        QVERIFY2(w().signIn(), "signing in through the sign-in page did not reach the home");
        QVERIFY2(navigationFull(), "the rail and the drawer did not fill");
    }

    void cleanupTestCase() {
        world_.reset();
        qInfo("the tour took %lld ms", qint64(started_.elapsed()));
    }

    void wide_data() { table(); }
    void wide() {
        QFETCH(QString, key);
        w().resize(1280, 800);
        visit(*destination(key), true);
    }


    // Stories: the rail's entry in the wide layout (the chat pane shows them), the tab strip's in
    // the narrow one.
    void narrow_data() { table(true); }
    void narrow() {
        QFETCH(QString, key);
        QFETCH(int, way);
        w().resize(700, 800);
        visit(*destination(key), false, Back(way));
    }

    void stories() {
        w().resize(1280, 800);
        QVERIFY2(w().settle(), qPrintable(w().openThings()));
        HomeShell* shell = w().shell();
        NavEntry* entry = shell->rail()->entry(QStringLiteral("stories-rail"));
        QVERIFY(entry);
        TourWorld::click(entry);
        QVERIFY(waitFor([shell] { return shell->tab() == HomeTab::status; }));
        QWidget* pane = shell->findChild<QWidget*>(QStringLiteral("status-pane"));
        QVERIFY(pane);
        QVERIFY(waitFor([pane] { return pane->isVisible() && TourWorld::failures(pane).isEmpty(); }));
        w().shot(QStringLiteral("wide-stories"));
        openStory(true);
        if (QTest::currentTestFailed()) return;
        w().resize(700, 800);
        QCOMPARE(TourWorld::failures(shell->listFor(HomeTab::status)), QStringList());
        w().shot(QStringLiteral("narrow-stories"));
        openStory(false);
        if (QTest::currentTestFailed()) return;
        auto* chats = shell->findChild<QWidget*>(QStringLiteral("tab-chats"));
        QVERIFY(chats);
        TourWorld::click(chats);
        QVERIFY(waitFor([shell] { return shell->tab() == HomeTab::chats; }));
    }

    // A video of a conversation in full screen: Space toggles playback, Escape goes back to the
    // conversation and nothing else closes.
    void fullscreenVideo() {
        w().resize(1280, 800);
        QVERIFY2(w().settle(), qPrintable(w().openThings()));
        HomeShell* shell = w().shell();
        TourWorld::click(shell->rail()->entry(QStringLiteral("rail-chats")));
        QVERIFY(waitFor([shell] { return shell->tab() == HomeTab::chats; }));
        constexpr qint64 kMediaLibrary = 204;  // the demo's group with videos
        QVERIFY(TourWorld::clickChatRow(shell, kMediaLibrary));
        ChatRoomScreen* room = nullptr;
        QVERIFY(waitFor([&] {
            for (ChatRoomScreen* r : w().window()->findChildren<ChatRoomScreen*>())
                if (r->isVisible() && r->conversationId() == kMediaLibrary && r->listModel()->rowCount() > 0) room = r;
            return room != nullptr;
        }));
        // Up through the conversation to a video with its full-screen button.
        QAbstractButton* full = nullptr;
        QScrollBar* bar = room->listView()->verticalScrollBar();
        for (int step = 0; step < 40 && !full; ++step) {
            pumpEvents(3);
            for (QWidget* card : shownMatches(room, QStringLiteral("VideoMessageCard"))) {
                auto* b = card->findChild<QAbstractButton*>(QStringLiteral("video-fullscreen"));
                if (b && b->isVisible() && room->listView()->viewport()->rect().contains(
                                               b->mapTo(room->listView()->viewport(), b->rect().center())))
                    full = b;
            }
            if (!full) bar->setValue(bar->value() - bar->pageStep() / 2);
        }
        QVERIFY2(full, "no video in the conversation");
        const int root = w().rootDepth();
        w().activate();
        TourWorld::click(full);
        FullscreenVideoScreen* page = nullptr;
        QVERIFY2(waitFor([&] {
            page = w().window()->findChild<FullscreenVideoScreen*>();
            return page && page->isVisible() && page->player() && page->player()->playbackState() == QMediaPlayer::PlayingState;
        }, 30000), "the video did not play in full screen");
        QPointer<FullscreenVideoScreen> shown(page);
        QPointer<QMediaPlayer> player = page->player();
        w().shot(QStringLiteral("video-fullscreen"));
        w().pressKey(Qt::Key_Space);
        QVERIFY2(waitFor([&] { return player && player->playbackState() != QMediaPlayer::PlayingState; }, 5000), "Space did not pause");
        w().pressKey(Qt::Key_Space);
        QVERIFY2(waitFor([&] { return player && player->playbackState() == QMediaPlayer::PlayingState; }, 5000), "Space did not play again");
        w().pressEscape();
        QVERIFY2(waitFor([&] { return !shown; }, 5000), "Escape left the full-screen video open");
        QVERIFY(room->isVisible());
        QCOMPARE(DesktopPane::I().selectedId().value(), std::optional<qint64>(kMediaLibrary));
        QCOMPARE(w().rootDepth(), root);
        if (player) player->pause();
    }

    // Signing out from the drawer and in again: the rail and the drawer fill again.
    void signOutAndIn() {
        w().resize(700, 800);
        QVERIFY2(w().settle(), qPrintable(w().openThings()));
        HomeShell* shell = w().shell();
        auto* header = shell->findChild<HomeHeader*>();
        TourWorld::click(header->menuButton());
        QVERIFY(waitFor([shell] { return shell->isDrawerOpen(); }));
        auto* signOut = shell->drawer()->findChild<QWidget*>(QStringLiteral("drawer-signout"));
        QVERIFY(signOut);
        TourWorld::click(signOut);
        QVERIFY(waitFor([this] { return w().overlay() != nullptr; }));
        auto* confirm = w().overlay()->findChild<QWidget*>(QStringLiteral("confirm-ok"));
        QVERIFY(confirm);
        TourWorld::click(confirm);
        QVERIFY(waitFor([this] { return w().loginScreen() != nullptr; }));
        QVERIFY(w().signIn());
        QVERIFY2(navigationFull(), "the rail and the drawer stayed empty after signing in again");
        w().resize(1280, 800);
        QVERIFY2(navigationFull(), "the rail stayed empty after signing in again");
    }

    void afterSignIn_data() { table(); }
    void afterSignIn() {
        QFETCH(QString, key);
        w().resize(1280, 800);
        visit(*destination(key), true);
    }

    // The server forgets the session (as a restart does): the app asks to sign in again, and
    // after that the rail and the drawer fill again.
    void sessionRefused() {
        w().resize(1280, 800);
        QVERIFY2(w().settle(), qPrintable(w().openThings()));
        w().server().forgetSessions();
        // The next request of the app (a refresh of the lists) is refused.
        fireAndForget(ChatController::I().refreshWorkspace(true));
        QVERIFY(waitFor([this] { return w().loginScreen() != nullptr; }));
        QVERIFY(w().signIn());
        QVERIFY2(navigationFull(), "the rail and the drawer stayed empty after the session was refused");
    }

    void afterRefusal_data() { table(); }
    void afterRefusal() {
        QFETCH(QString, key);
        w().resize(1280, 800);
        visit(*destination(key), true);
    }
};

QUILTA_TEST(AppTourTest)
#include "test_app_tour.moc"

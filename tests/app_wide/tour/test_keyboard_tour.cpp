// The tour's main path by keyboard only, as a person without a mouse goes: sign in, open a
// conversation, reply to a message, open Mail and its Compose, close that with Escape, open
// Settings, change the language, sign out. Every step is a key typed to the widget that holds the
// focus (Tab and Shift+Tab to move, arrows inside lists, Return or Space to act), and every control
// reached shows the focus ring.
#include "app_wide/tour/tour_world.h"

#include "core/text/app_lang.h"
#include "screens/chat/chat_room_screen.h"
#include "screens/chat/message_list_view.h"
#include "support/test_registry.h"
#include "widgets/focus_ring.h"
#include "widgets/menu_list.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>

using namespace quilta;
using namespace quilta::test;

namespace {

QString describe(const QWidget* w) {
    if (!w) return QStringLiteral("(none)");
    return QStringLiteral("%1[%2]").arg(QLatin1String(w->metaObject()->className()), w->objectName());
}

bool isTextField(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w);
}

}  // namespace

class KeyboardTourTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TourWorld> world_;
    TourWorld& w() { return *world_; }

    static QWidget* focused() { return QApplication::focusWidget(); }

    // Tab (or Shift+Tab) until the focus is on a widget that `hit` accepts; the way it went, for a
    // failure message, in `path`.
    bool tabTo(const std::function<bool(QWidget*)>& hit, QString* path, bool back = false, int presses = 160) {
        QStringList seen;
        for (int i = 0; i < presses; ++i) {
            if (QWidget* f = focused(); f && hit(f)) {
                if (path) *path = seen.join(QStringLiteral(" → "));
                return true;
            }
            w().pressKey(back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
            seen << describe(focused());
        }
        if (QWidget* f = focused(); f && hit(f)) return true;
        if (path) *path = seen.join(QStringLiteral(" → "));
        return false;
    }
    bool tabToName(const QString& name, QString* path, bool back = false) {
        return tabTo([name](QWidget* f) { return f->objectName() == name; }, path, back);
    }
    static void type(const QString& text) {
        QTest::keyClicks(focused(), text);
        pumpEvents(2);
    }
    // The control with the focus shows the ring (a text field its caret).
    static bool ringShown() {
        QWidget* f = focused();
        if (!f) return false;
        if (isTextField(f) || f->property(FocusRing::kOwnFocusRing).toBool()) return true;
        FocusRing* ring = FocusRing::instance();
        return ring && waitFor([ring, f] { return ring->ringed() == f; }, 2000);
    }

private slots:
    void initTestCase() {
        AppLang::code().set(QStringLiteral("en"));
        world_ = std::make_unique<TourWorld>();
        QVERIFY2(w().ok(), "the demo server did not start");
        w().resize(1280, 800);
    }
    void cleanupTestCase() {
        world_.reset();
        AppLang::code().set(QStringLiteral("en"));
    }

    void mainPathByKeys() {
        QString path;
        // Sign in: the e-mail field has the focus, Tab leads to the password, Return signs in.
        QVERIFY(waitFor([this] { return w().loginScreen() && w().loginScreen()->isVisible(); }));
        LoginScreen* login = w().loginScreen();
        QVERIFY2(waitFor([login] { return focused() == login->emailField(); }, 3000), qPrintable(describe(focused())));
        type(QStringLiteral("demo@quilta.test"));
        QVERIFY2(tabTo([login](QWidget* f) { return f == login->passwordField(); }, &path), qPrintable(path));
        type(QStringLiteral("quilta-demo"));
        w().pressKey(Qt::Key_Return);
        QVERIFY(waitFor([this] {
            HomeShell* s = w().shell();
            return s && s->isVisible() && !ChatController::I().conversations.value().isEmpty();
        }));
        // the connection-location notice, answered by keys
        if (waitFor([this] { return w().overlay() && w().overlay()->findChild<QWidget*>(QStringLiteral("loc-notice-ok")); }, 3000)) {
            QVERIFY2(tabToName(QStringLiteral("loc-notice-ok"), &path), qPrintable(path));
            w().pressKey(Qt::Key_Return);
            QVERIFY(waitFor([this] { return !w().overlay(); }, 3000));
        }

        // The rail comes first in the Tab order, then the list, then the conversation.
        if (QWidget* f = focused()) f->clearFocus();
        w().pressKey(Qt::Key_Tab);
        QVERIFY2(focused() && focused()->objectName().startsWith(QLatin1String("rail-")), qPrintable(describe(focused())));
        QVERIFY2(ringShown(), qPrintable(describe(focused())));
        QVERIFY2(tabToName(QStringLiteral("chats-rows"), &path), qPrintable(path));
        // in reading order: the rail's entries, then the list's header and the list, not round again
        const QStringList way = path.split(QStringLiteral(" → "));
        const qsizetype leftRail = std::find_if(way.begin(), way.end(), [](const QString& s) { return !s.contains(QLatin1String("rail")); }) - way.begin();
        for (qsizetype i = leftRail; i < way.size(); ++i) QVERIFY2(!way[i].contains(QLatin1String("rail")), qPrintable(path));
        QVERIFY(ringShown());
        auto* list = qobject_cast<QListView*>(focused());
        QVERIFY(list && list->model()->rowCount() > 0);
        w().pressKey(Qt::Key_Down);
        QVERIFY(list->currentIndex().isValid());
        w().pressKey(Qt::Key_Return);
        ChatRoomScreen* room = nullptr;
        QVERIFY(waitFor([&room, this] {
            for (ChatRoomScreen* r : w().window()->findChildren<ChatRoomScreen*>())
                if (r->isVisible() && r->listModel() && r->listModel()->rowCount() > 1) room = r;
            return room != nullptr;
        }));
        const qint64 conversation = room->conversationId();

        // Reply to a message: the list takes the focus, Up marks the newest message, Return opens
        // its actions, the menu's Reply makes it the target and hands the focus to the composer.
        // opened by keyboard, the conversation has the focus in its composer; the list of messages
        // stands right before it
        QVERIFY2(waitFor([room] { return focused() && room->isAncestorOf(focused()) && isTextField(focused()); }, 3000),
                 qPrintable(describe(focused())));
        auto* messages = room->findChild<MessageListView*>(QStringLiteral("message-list"));
        QVERIFY(messages);
        QVERIFY2(tabTo([messages](QWidget* f) { return f == messages; }, &path, true), qPrintable(path));
        QVERIFY2(!path.contains(QLatin1String("rail")) && path.count(QStringLiteral(" → ")) < 8, qPrintable(path));
        w().pressKey(Qt::Key_Up);
        QVERIFY(!messages->currentKey().isEmpty());
        w().pressKey(Qt::Key_Return);
        QVERIFY(waitFor([this] { return w().overlay() != nullptr; }, 3000));
        QVERIFY2(tabTo([](QWidget* f) { return qobject_cast<MenuList*>(f) != nullptr; }, &path), qPrintable(path));
        auto* menu = qobject_cast<MenuList*>(focused());
        for (int i = 0; i < menu->entries().size() && !(menu->focusedEntry() >= 0 &&
                                                          menu->entries()[menu->focusedEntry()].id == QLatin1String("reply"));
             ++i)
            w().pressKey(Qt::Key_Down);
        QVERIFY(menu->focusedEntry() >= 0);
        QCOMPARE(menu->entries()[menu->focusedEntry()].id, QStringLiteral("reply"));
        w().pressKey(Qt::Key_Return);
        QVERIFY(waitFor([this] { return !w().overlay(); }, 3000));
        QVERIFY(ChatController::I().replyDrafts.contains(conversation));
        QVERIFY2(waitFor([room] { return focused() && room->isAncestorOf(focused()) && isTextField(focused()); }, 3000),
                 qPrintable(describe(focused())));
        type(QStringLiteral("Answered by keyboard"));
        w().pressKey(Qt::Key_Return);
        QVERIFY(waitFor([conversation] {
            for (const Message& m : ChatController::I().messagesFor(conversation).value())
                if (m.body() == QLatin1String("Answered by keyboard") && m.isMine()) return true;
            return false;
        }));
        // a menu closed with Escape gives the focus back to the list; Escape in the list hands it
        // back to the composer
        QVERIFY2(tabTo([messages](QWidget* f) { return f == messages; }, &path, true), qPrintable(path));
        w().pressKey(Qt::Key_Return);
        QVERIFY(waitFor([this] { return w().overlay() != nullptr; }, 3000));
        w().pressEscape();
        QVERIFY(waitFor([this] { return !w().overlay(); }, 3000));
        QVERIFY2(waitFor([messages] { return focused() == messages; }, 3000), qPrintable(describe(focused())));
        w().pressKey(Qt::Key_Escape);
        QVERIFY2(room->isAncestorOf(focused()) && isTextField(focused()), qPrintable(describe(focused())));

        // Mail, its Compose, closed again with Escape.
        QVERIFY2(tabToName(QStringLiteral("rail-mail"), &path), qPrintable(path));
        w().pressKey(Qt::Key_Return);
        QVERIFY(waitFor([this] { return w().shownPage() == QStringLiteral("screen:lettra"); }));
        QVERIFY2(tabTo([](QWidget* f) { return f->objectName().startsWith(QLatin1String("lettra-compose")); }, &path), qPrintable(path));
        QVERIFY(ringShown());
        w().pressKey(Qt::Key_Return);
        const auto composeOpen = [this] {
            for (QWidget* c : w().window()->findChildren<QWidget*>())
                if (c->isVisible() && QLatin1String(c->metaObject()->className()).endsWith(QLatin1String("ComposeScreen"))) return true;
            return false;
        };
        QVERIFY(waitFor(composeOpen));
        w().pressEscape();
        QVERIFY(waitFor([&] { return !composeOpen(); }, 3000));
        QCOMPARE(w().shownPage(), QStringLiteral("screen:lettra"));

        // Settings: its side list, the language page, another language.
        QVERIFY2(tabToName(QStringLiteral("rail-settings"), &path), qPrintable(path));
        w().pressKey(Qt::Key_Return);
        QVERIFY(waitFor([this] { return w().shownPage() == QStringLiteral("screen:settings"); }));
        QVERIFY2(tabToName(QStringLiteral("vareno-settings-side-language"), &path), qPrintable(path));
        QVERIFY(ringShown());
        w().pressKey(Qt::Key_Return);
        QVERIFY2(tabToName(QStringLiteral("vareno-lang-pt"), &path), qPrintable(path));
        QVERIFY(ringShown());
        w().pressKey(Qt::Key_Return);
        QVERIFY(waitFor([] { return AppLang::code().value() == QLatin1String("pt"); }, 3000));

        // Sign out from the account page, confirmed with Return.
        QVERIFY2(tabToName(QStringLiteral("vareno-settings-side-account"), &path, true), qPrintable(path));
        w().pressKey(Qt::Key_Return);
        QVERIFY2(tabToName(QStringLiteral("settings-logout"), &path), qPrintable(path));
        QVERIFY(ringShown());
        w().pressKey(Qt::Key_Return);
        QVERIFY(waitFor([this] { return w().overlay() != nullptr; }, 3000));
        QVERIFY2(tabToName(QStringLiteral("confirm-ok"), &path), qPrintable(path));
        w().pressKey(Qt::Key_Return);
        QVERIFY(waitFor([this] { return w().loginScreen() != nullptr && w().loginScreen()->isVisible(); }));
        QVERIFY2(waitFor([this] { return focused() == w().loginScreen()->emailField(); }, 3000), qPrintable(describe(focused())));
    }
};

QUILTA_TEST(KeyboardTourTest)
#include "test_keyboard_tour.moc"

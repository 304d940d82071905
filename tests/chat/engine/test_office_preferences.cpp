/*
 * Checks that the office background switch is stored per signed-in user and defaults to on.
 * Session, Prefs and OfficePreferences are process-wide state, so each test starts from a reset of
 * all three. A test signs a user in first, because the id in the session picks the preference key,
 * then loads or sets the switch and compares the shown value, the stored value and the loaded user
 * id.
 */
#include "core/models/chat_user.h"
#include "core/net/session.h"
#include "core/store/office_preferences.h"
#include "platform/prefs.h"
#include "support/test_registry.h"

#include <QCoro/QCoroTask>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using namespace quilta;

namespace {

void signInAs(qint64 id) {
    ChatUser::Fields f;
    f.id = id;
    f.name = QStringLiteral("User %1").arg(id);
    // Blocks until the asynchronous user change has finished, so the caller's next load or set
    // already sees this id.
    QCoro::waitFor(Session::I().setUser(ChatUser(f)));
}

}  // namespace

class OfficePreferencesTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
private slots:
    void init() {
        // A separate ini file per test function keeps a choice stored by one test out of the next.
        Prefs::resetForTest(dir_.filePath(QStringLiteral("prefs-%1.ini").arg(QTest::currentTestFunction())));
        Session::resetForTest();
        OfficePreferences::resetForTest();
    }
    void cleanup() {
        Session::resetForTest();
        Prefs::resetForTest();
    }

    void keyPerUser() {
        QCOMPARE(OfficePreferences::key(42), "quilta.office.background.42");
        QCOMPARE(OfficePreferences::key(0), "quilta.office.background.0");
    }

    void untouchedSwitchIsOn() {
        signInAs(5);
        OfficePreferences::load();
        QCOMPARE(OfficePreferences::background().value(), true);
        QCOMPARE(OfficePreferences::loadedUserId(), 5);
    }

    // Each user sees their own choice, never the previous user's.
    void choicesStayWithTheirUser() {
        signInAs(7);
        OfficePreferences::load();
        OfficePreferences::setBackground(false);
        // The fallback passed here is true, so false can come only from the stored row.
        QCOMPARE(Prefs::I().getBool("quilta.office.background.7", true), false);

        Session::resetForTest();  // signed out: user 0
        OfficePreferences::load();
        QCOMPARE(OfficePreferences::background().value(), true);

        signInAs(9);
        // Attached just before the load: the switch already shows true from user 0, and user 9's
        // default is also true, so no change may be signalled.
        QSignalSpy spy(&OfficePreferences::background(), &ObservableBase::changed);
        OfficePreferences::load();
        QCOMPARE(OfficePreferences::background().value(), true);
        QCOMPARE(spy.count(), 0);

        signInAs(7);
        OfficePreferences::load();
        QCOMPARE(OfficePreferences::background().value(), false);
        // Loading a default must not write it: user 9 still has no stored key.
        QVERIFY(!Prefs::I().contains("quilta.office.background.9"));
    }

    // Loading again for the same user keeps what is shown.
    void sameUserLoadKeepsValue() {
        signInAs(3);
        OfficePreferences::load();
        OfficePreferences::background().set(false);  // shown, not stored
        OfficePreferences::load();
        QCOMPARE(OfficePreferences::background().value(), false);
    }

    void laterLoadWins() {
        signInAs(1);
        OfficePreferences::setBackground(false);
        signInAs(2);
        OfficePreferences::setBackground(true);
        signInAs(1);
        OfficePreferences::load();
        signInAs(2);
        OfficePreferences::load();
        // User 1 stored false and user 2 true, so true here shows that the second load replaced
        // the first one's value.
        QCOMPARE(OfficePreferences::background().value(), true);
        QCOMPARE(OfficePreferences::loadedUserId(), 2);
    }

    // A stored value that is not a boolean counts as none.
    void unreadableStoredValue() {
        Prefs::I().setString("quilta.office.background.4", "maybe");
        signInAs(4);
        OfficePreferences::load();
        QCOMPARE(OfficePreferences::background().value(), true);
    }

    void setBackgroundDoesNotChangeLoadedUser() {
        signInAs(8);
        OfficePreferences::setBackground(false);
        // Still -1, the value after a reset, since no load has run; the choice is nevertheless
        // shown and stored under user 8.
        QCOMPARE(OfficePreferences::loadedUserId(), -1);
        QCOMPARE(OfficePreferences::background().value(), false);
        QCOMPARE(Prefs::I().getBool("quilta.office.background.8", true), false);
    }
};

QUILTA_TEST(OfficePreferencesTest)
#include "test_office_preferences.moc"

// The mail module's confirmation dialog: two text buttons, the confirming one red for a dangerous
// question, and Enter never confirming a dangerous question (sign-out, account deletion).
#include "mail/widgets/message_bar_view.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>
#include <QtWidgets/QPushButton>

#include <optional>

using namespace lettra;

class MailConfirmTest : public QObject {
    Q_OBJECT
private slots:
    void keys_data() {
        QTest::addColumn<bool>("danger");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("answer");
        QTest::newRow("danger, Return") << true << int(Qt::Key_Return) << false;
        QTest::newRow("danger, keypad Enter") << true << int(Qt::Key_Enter) << false;
        QTest::newRow("danger, Escape") << true << int(Qt::Key_Escape) << false;
        QTest::newRow("plain, Return") << false << int(Qt::Key_Return) << true;
        QTest::newRow("plain, Escape") << false << int(Qt::Key_Escape) << false;
    }
    void keys() {
        QFETCH(bool, danger);
        QFETCH(int, key);
        QFETCH(bool, answer);
        QWidget window;
        window.resize(600, 400);
        window.show();
        std::optional<bool> got;
        MailConfirm* dialog = MailConfirm::ask(&window, QStringLiteral("Sign out?"), QStringLiteral("You will need to sign in again."),
                                               QStringLiteral("Sign out"), danger, [&got](bool ok) { got = ok; });
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QCOMPARE(dialog->confirmButton()->isDefault(), !danger);
        QCOMPARE(dialog->confirmButton()->autoDefault(), !danger);
        QCOMPARE(dialog->cancelButton()->isDefault(), danger);
        // Text buttons: no filled background; red only for danger.
        QVERIFY(dialog->confirmButton()->styleSheet().contains(QStringLiteral("background: transparent")));
        QCOMPARE(dialog->confirmButton()->styleSheet().contains(QStringLiteral("#d93025")), danger);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget*>(dialog), Qt::Key(key));
        QVERIFY(quilta::test::waitUntil([&] { return got.has_value(); }, 3000));
        QCOMPARE(*got, answer);
    }

    // Even with the keyboard focus moved onto the confirming button, Enter does not confirm a
    // dangerous question (Space or a click does).
    void dangerWithFocusOnConfirm() {
        QWidget window;
        window.resize(600, 400);
        window.show();
        std::optional<bool> got;
        MailConfirm* dialog = MailConfirm::ask(&window, QStringLiteral("Delete account?"), QStringLiteral("This cannot be undone."),
                                               QStringLiteral("Delete"), true, [&got](bool ok) { got = ok; });
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        dialog->confirmButton()->setFocus();
        QTest::keyClick(dialog->confirmButton(), Qt::Key_Return);
        QVERIFY(quilta::test::waitUntil([&] { return got.has_value(); }, 3000));
        QCOMPARE(*got, false);
    }
};

QUILTA_TEST(MailConfirmTest)
#include "test_mail_confirm.moc"

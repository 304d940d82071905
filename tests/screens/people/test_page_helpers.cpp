// The helpers shared by the pages about conversations and people: the short date by language,
// presence labels, absolute attachment addresses, the mail and phone links (percent-encoded),
// the titled question and the quick-action tile's looks.
#include "core/models/person_info.h"
#include "core/net/app_config.h"
#include "core/text/app_lang.h"
#include "support/test_registry.h"
#include "widgets/overlay.h"
#include "widgets/person/page_helpers.h"
#include "widgets/person/person_lines.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>

#include <ctime>

using namespace quilta;

namespace {

// Stores the answer through a pointer so that the test can watch it from outside. It stays empty
// while the question is open, which keeps "not answered yet" apart from "no". The widget and the
// answer must both outlive the coroutine.
QCoro::Task<void> askHelperQuestion(QWidget* context, std::optional<bool>* answer) {
    const QString title = QString::fromUtf8("Leave group?");
    const QString message = QString::fromUtf8("You will stop receiving messages.");
    const QString confirm = QString::fromUtf8("Leave");
    const bool result = co_await confirmAction(context, title, message, confirm, true);
    *answer = result;
}

}  // namespace

class PageHelpersTest : public QObject {
    Q_OBJECT
    QByteArray savedTz_;

private slots:
    // Dates are shown in local time, so the zone is fixed to UTC to give the same day on every
    // machine. tzset makes the C library read the changed variable.
    void initTestCase() {
        savedTz_ = qgetenv("TZ");
        qputenv("TZ", "UTC");
        tzset();
    }
    void cleanupTestCase() {
        // An empty saved value is treated as "was not set", so the variable is removed rather than
        // set to nothing.
        if (savedTz_.isEmpty()) qunsetenv("TZ");
        else qputenv("TZ", savedTz_);
        tzset();
    }
    // Qt Test runs this after every row, so the language chosen by one row does not reach the
    // next.
    void cleanup() { AppLang::resetForTest(); }

    void shortDate_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("pt") << "pt" << QJsonValue("2026-03-05") << "05/03/2026";
        QTest::newRow("ja") << "ja" << QJsonValue("2026-03-05") << "2026/3/5";
        QTest::newRow("en") << "en" << QJsonValue("2026-03-05") << "3/5/2026";
        QTest::newRow("es") << "es" << QJsonValue("2026-03-05") << "5/3/2026";
        QTest::newRow("zh") << "zh" << QJsonValue("2026-03-05") << "2026/3/5";
        // 23:30 at five hours behind UTC is 04:30 UTC on the following day, so the 5th is shown as
        // the 6th.
        QTest::newRow("zone converted to local") << "en" << QJsonValue("2026-03-05T23:30:00-05:00") << "3/6/2026";
        // A number is read as seconds since 1970; this one is noon UTC on 5 March 2026.
        QTest::newRow("seconds") << "pt" << QJsonValue(1772712000) << "05/03/2026";
        QTest::newRow("unreadable text") << "en" << QJsonValue("soon") << "soon";
        QTest::newRow("nothing") << "en" << QJsonValue() << "";
    }
    void shortDate() {
        QFETCH(QString, lang);
        QFETCH(QJsonValue, value);
        QFETCH(QString, shown);
        AppLang::code().set(lang);
        // The namespace is needed because the test slot has the same name and would hide the
        // function here.
        QCOMPARE(quilta::shortDate(value), shown);
    }

    void presence_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("label");
        QTest::newRow("online") << "online" << "Available";
        QTest::newRow("away") << "away" << "Away";
        QTest::newRow("busy") << "busy" << "Busy";
        QTest::newRow("empty") << "" << "Offline";
        // Someone invisible gets the same label as someone with no state, so the label does not
        // give them away.
        QTest::newRow("invisible") << "invisible" << "Offline";
    }
    void presence() {
        QFETCH(QString, state);
        QFETCH(QString, label);
        AppLang::code().set(QStringLiteral("en"));
        QCOMPARE(presenceLabel(state), label);
    }

    void absAttachment_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("absolute");
        QTest::newRow("empty") << "  " << "";
        QTest::newRow("https stays") << " https://cdn.test/a.png " << "https://cdn.test/a.png";
        QTest::newRow("http stays") << "http://cdn.test/a.png" << "http://cdn.test/a.png";
        // The leading slash is dropped before the path is joined to the chat address. The expected
        // text is built with AppConfig, so the row does not depend on which address is configured.
        QTest::newRow("path joins") << "/media/a.png" << AppConfig::chat(QStringLiteral("media/a.png"));
    }
    void absAttachment() {
        QFETCH(QString, address);
        QFETCH(QString, absolute);
        QCOMPARE(absAttachmentUrl(address), absolute);
    }

    // The address of a mail or phone line cannot carry more than the address itself.
    void personLinks_data() {
        QTest::addColumn<QJsonObject>("person");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("link");
        QTest::newRow("trimmed e-mail") << QJsonObject{{"email", "  ana@x.test "}} << "email" << "mailto:ana@x.test";
        // The question mark becomes %3F, so the text after it stays part of the address and does
        // not turn into cc and body fields. The = and & have no special meaning without it and
        // stay as they are.
        QTest::newRow("extra mail fields encoded") << QJsonObject{{"email", "ana@x.test?cc=boss@x.test&body=hi"}} << "email"
                                                   << "mailto:ana@x.test%3Fcc=boss@x.test&body=hi";
        QTest::newRow("phone digits and plus") << QJsonObject{{"phone", "+81 (3) 1234-5678"}} << "phone" << "tel:+81312345678";
    }
    void personLinks() {
        QFETCH(QJsonObject, person);
        QFETCH(QString, key);
        QFETCH(QString, link);
        for (const InfoLineSpec& line : userInfoLines(person)) {
            if (line.key != key) continue;
            QCOMPARE(line.link, link);
            const QUrl url(line.link);
            // Parses the link again as a mail program would: an empty query shows that no extra
            // fields came through.
            QVERIFY(url.query().isEmpty());
            return;
        }
        // Reached when no line has the wanted key, so a missing line fails the test instead of
        // passing unchecked.
        QFAIL("no line");
    }

    // A selectable line shows its value as text the user can select; others paint it.
    void infoLineSelectableValue() {
        InfoLineSpec details{QStringLiteral("visitor_email"), QStringLiteral("E-mail"), QStringLiteral("maria@example.test")};
        details.selectable = true;
        InfoLine line(details);
        line.resize(360, line.heightForWidth(360));
        line.show();
        auto* value = line.findChild<QLabel*>(QStringLiteral("info-line-value"));
        QVERIFY(value);
        QCOMPARE(value->text(), details.value);
        QVERIFY(value->textInteractionFlags() & Qt::TextSelectableByMouse);
        // Plain text keeps a value that contains markup from being rendered as formatting.
        QCOMPARE(value->textFormat(), Qt::PlainText);
        QVERIFY(line.rect().contains(value->geometry()));
        details.selectable = false;
        InfoLine painted(details);
        QVERIFY(!painted.findChild<QLabel*>());
    }

    // The question: the filled button says yes; Cancel and Escape say no.
    void confirmActionAnswers_data() {
        QTest::addColumn<QString>("press");
        QTest::addColumn<bool>("answer");
        QTest::newRow("confirm") << "confirm-ok" << true;
        QTest::newRow("cancel") << "confirm-cancel" << false;
        QTest::newRow("escape") << "" << false;
    }
    void confirmActionAnswers() {
        QFETCH(QString, press);
        QFETCH(bool, answer);
        AppLang::code().set(QStringLiteral("en"));
        QWidget window;
        window.resize(800, 600);
        window.show();
        navigatorKey().attach(&window);
        std::optional<bool> result;
        auto task = askHelperQuestion(&window, &result);
        // The question runs as far as its co_await and hands control back. Processing the events
        // lets the dialog appear before its buttons are looked up; waiting for the task here would
        // block, as nothing has been pressed yet.
        QCoreApplication::processEvents();
        auto* ok = window.findChild<QAbstractButton*>(QStringLiteral("confirm-ok"));
        QVERIFY(ok);
        QCOMPARE(ok->text(), QStringLiteral("Leave"));
        QCOMPARE(window.findChild<QAbstractButton*>(QStringLiteral("confirm-cancel"))->text(), QStringLiteral("Cancel"));
        if (press.isEmpty()) {
            // Escape goes to the widget with the focus, as a real key would. Where none has it,
            // for example when the window is not active, the window gets the key.
            QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
            QTest::keyClick(focus, Qt::Key_Escape);
        } else {
            window.findChild<QAbstractButton*>(press)->click();
        }
        QTRY_VERIFY(result.has_value());
        QCOMPARE(*result, answer);
        // The window is a local object, so the navigator is detached before it is destroyed.
        navigatorKey().attach(nullptr);
    }

    void quickActionTile_data() {
        QTest::addColumn<bool>("filled");
        QTest::addColumn<bool>("danger");
        QTest::addColumn<QColor>("fg");
        QTest::addColumn<QColor>("ground");
        QTest::newRow("plain") << false << false << QColor(0x0A, 0x58, 0xCA) << QColor(0xEF, 0xF6, 0xFF);
        QTest::newRow("filled") << true << false << QColor(Qt::white) << QColor(0x0D, 0x6E, 0xFD);
        // Both flags are set, and the red pair must come out instead of white on blue.
        QTest::newRow("danger wins") << true << true << QColor(0xDC, 0x26, 0x26) << QColor(0xFE, 0xF2, 0xF2);
    }
    void quickActionTile() {
        QFETCH(bool, filled);
        QFETCH(bool, danger);
        QFETCH(QColor, fg);
        QFETCH(QColor, ground);
        int taps = 0;
        QuickActionTile tile(QStringLiteral("chat"), QStringLiteral("Message"), [&taps] { ++taps; }, filled, danger);
        QCOMPARE(tile.foreground(), fg);
        QCOMPARE(tile.ground(), ground);
        tile.click();
        QCOMPARE(taps, 1);
        // Made without a callback, so the click must pass without calling an empty function.
        QuickActionTile inert(QStringLiteral("chat"), QStringLiteral("Message"));
        inert.click();  // nothing happens
        QVERIFY(!inert.hasAction());
    }
};

QUILTA_TEST(PageHelpersTest)
#include "test_page_helpers.moc"

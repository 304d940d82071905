// The person helpers (the "ok" check, role and department labels, the detail lines, the presence
// badge) and RefreshArea (a full pull, F5, one refresh at a time).
#include "core/models/person_info.h"
#include "core/net/api_exception.h"
#include "core/text/app_lang.h"
#include "support/test_registry.h"
#include "widgets/person/person_lines.h"
#include "widgets/refresh_area.h"

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>

using namespace quilta;

// Checks the helpers that turn a person's JSON record into labels, lines and a badge, and then the
// widget that refreshes its content by a pull or by F5. The person tests are mostly tables: a row
// gives a record and the expected result, and the slot of the same name sets the language and
// compares. The refresh test is one long sequence on a single widget, in which each step relies on
// the state left by the one before. Both classes are registered at the end.
class PersonInfoTest : public QObject {
    Q_OBJECT
private slots:
    // The language is shared by the whole process, so it is put back after each test, including
    // one that failed halfway.
    void cleanup() { AppLang::resetForTest(); }

    void requireOk_data() {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<bool>("throws");
        QTest::addColumn<QString>("message");
        // A reply without the key counts as success; it takes a present value that does not mean
        // true to make it fail.
        QTest::newRow("no ok key") << QJsonObject{{"user", 1}} << false << "";
        QTest::newRow("ok true") << QJsonObject{{"ok", true}} << false << "";
        QTest::newRow("ok 1") << QJsonObject{{"ok", 1}} << false << "";
        QTest::newRow("ok \"true\"") << QJsonObject{{"ok", "true"}} << false << "";
        // A null value is not the same as a missing key: the key is there and does not mean true,
        // so this reply throws.
        QTest::newRow("ok null") << QJsonObject{{"ok", QJsonValue::Null}, {"error", "gone"}} << true << "gone";
        QTest::newRow("ok 0, message") << QJsonObject{{"ok", 0}, {"message", "No such user"}} << true << "No such user";
        // With both texts present, error is taken before message.
        QTest::newRow("ok \"false\"") << QJsonObject{{"ok", "false"}, {"error", "e"}, {"message", "m"}} << true << "e";
        // Neither text is there, so the message falls back to the word "error".
        QTest::newRow("ok \"yes\"") << QJsonObject{{"ok", "yes"}} << true << "error";
        // An error that is present but empty is used as it is, without falling back to that word.
        QTest::newRow("empty error") << QJsonObject{{"ok", false}, {"error", ""}} << true << "";
    }
    void requireOk() {
        QFETCH(QJsonObject, reply);
        QFETCH(bool, throws);
        QFETCH(QString, message);
        try {
            // The qualified name is needed because the slot has the same name and would hide the
            // function.
            QCOMPARE(quilta::requireOk(reply), reply);
            QVERIFY(!throws);
        } catch (const ApiException& e) {
            QVERIFY(throws);
            // Status 200 tells a reply refused for its content from an HTTP failure, and the whole
            // reply stays available as the body.
            QCOMPARE(e.status(), 200);
            QCOMPARE(e.message(), message);
            QCOMPARE(e.body(), reply);
        }
    }

    void labels_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QJsonObject>("person");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("department");
        const QJsonObject full{{"role_labels", QJsonObject{{"jp", " 課長 "}, {"en", "Manager"}, {"pt", "Gerente"}}},
                               {"department_names", QJsonObject{{"jp", "営業部"}, {"en", ""}}},
                               {"department_name", " Sales "}};
        // The app's "ja" finds the entry under "jp", and the blanks around the label are trimmed.
        QTest::newRow("ja reads jp") << "ja" << full << "課長" << "営業部";
        // The English department entry is empty, so the plain department_name is used, trimmed to
        // "Sales".
        QTest::newRow("en, empty department entry") << "en" << full << "Manager" << "Sales";
        QTest::newRow("es falls back to en") << "es" << full << "Manager" << "Sales";
        // With no entry for the language or for English, another language's label is better than
        // none.
        QTest::newRow("only pt") << "en" << QJsonObject{{"role_labels", QJsonObject{{"pt", "Gerente"}}}} << "Gerente" << "";
        // An entry that exists but is empty ends the search, so the Portuguese label is not used.
        // A missing entry, as in the row above, lets the search go on.
        QTest::newRow("empty en stops the search")
            << "en" << QJsonObject{{"role_labels", QJsonObject{{"en", ""}, {"pt", "Gerente"}}}} << "" << "";
        QTest::newRow("labels not a map") << "en" << QJsonObject{{"role_labels", "Boss"}} << "" << "";
    }
    void labels() {
        QFETCH(QString, lang);
        QFETCH(QJsonObject, person);
        QFETCH(QString, role);
        QFETCH(QString, department);
        AppLang::code().set(lang);
        QCOMPARE(roleLabelOf(person), role);
        QCOMPARE(departmentLabelOf(person), department);
    }

    void infoLines_data() {
        QTest::addColumn<QJsonObject>("person");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("detail");
        QTest::newRow("empty record") << QJsonObject{} << QStringList{} << "";
        // The e-mail address is trimmed, and the phone link keeps the plus sign and the digits:
        // "+81 (3) 1234-5678" becomes "+81312345678".
        QTest::newRow("a person") << QJsonObject{{"department_name", "Sales"}, {"role_labels", QJsonObject{{"en", "Lead"}}},
                                                 {"email", "  ana@x.test "}, {"phone", "+81 (3) 1234-5678"}}
                                  << QStringList{"department", "role", "email", "phone"} << "mailto:ana@x.test|tel:+81312345678";
        // An agent's lines put about, specialty, handles and how before the department, and the
        // role label is left out although the record has one. The blank domain is dropped, which
        // leaves two pills, and "how" is found in Portuguese for want of an English text.
        QTest::newRow("an agent: no role")
            << QJsonObject{{"is_bot", true}, {"role_labels", QJsonObject{{"en", "Bot"}}}, {"department_name", "Support"},
                           {"agent_about", QJsonObject{{"desc", QJsonObject{{"en", "Answers questions"}}},
                                                       {"specialty", " Quotes "},
                                                       {"domains", QJsonArray{"Pricing", " ", "Stock"}},
                                                       {"how", QJsonObject{{"pt", "Lê o catálogo"}}}}}}
            << QStringList{"about", "specialty", "handles", "how", "department"} << "Pricing,Stock";
        // The role "bot" marks an agent without is_bot, so the role label gives no line. The
        // domains are a text and not an array, so there is no handles line either.
        QTest::newRow("role BOT, domains as text")
            << QJsonObject{{"role", "bot"}, {"role_labels", QJsonObject{{"en", "Bot"}}}, {"agent_about", QJsonObject{{"domains", "Pricing"}}}}
            << QStringList{} << "";
        QTest::newRow("an empty entry in the UI language stops the about")
            << QJsonObject{{"agent_about", QJsonObject{{"desc", QJsonObject{{"en", ""}, {"pt", "Sobre"}}}}}} << QStringList{} << "";
    }
    void infoLines() {
        QFETCH(QJsonObject, person);
        QFETCH(QStringList, keys);
        QFETCH(QString, detail);
        AppLang::code().set(QStringLiteral("en"));
        const QList<InfoLineSpec> lines = userInfoLines(person);
        QStringList got;
        QStringList links;
        QStringList pills;
        for (const InfoLineSpec& l : lines) {
            got << l.key;
            if (!l.link.isEmpty()) links << l.link;
            pills += l.pills;
        }
        QCOMPARE(got, keys);
        // The detail column has two uses: links joined by "|" for a person, pills joined by ","
        // for an agent. A row with both would have to match the two forms at once, so keep them in
        // separate rows.
        if (!links.isEmpty()) QCOMPARE(links.join('|'), detail);
        if (!pills.isEmpty()) QCOMPARE(pills.join(','), detail);
    }

    void presenceBadge_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QColor>("dot");
        QTest::addColumn<QString>("label");
        QTest::newRow("online") << "online" << QColor(0x10, 0xB9, 0x81) << "Available";
        QTest::newRow("away") << "away" << QColor(0xF5, 0x9E, 0x0B) << "Away";
        QTest::newRow("busy") << "busy" << QColor(0xEF, 0x44, 0x44) << "Busy";
        QTest::newRow("offline") << "offline" << QColor(0x94, 0xA3, 0xB8) << "Offline";
        // An invisible person looks the same as an offline one, in colour and in label.
        QTest::newRow("invisible") << "invisible" << QColor(0x94, 0xA3, 0xB8) << "Offline";
        QTest::newRow("empty") << "" << QColor(0x94, 0xA3, 0xB8) << "Offline";
    }
    void presenceBadge() {
        QFETCH(QString, state);
        QFETCH(QColor, dot);
        QFETCH(QString, label);
        AppLang::code().set(QStringLiteral("en"));
        PresenceBadge badge(state);
        QCOMPARE(PresenceBadge::dotColor(state), dot);
        QCOMPARE(badge.label(), label);
        // The accessible name repeats the label, so a screen reader gets the state that the dot
        // shows by colour.
        QCOMPARE(badge.accessibleName(), label);
    }

    void linesOpenTheirAddress() {
        InfoLineSpec lineInfo;
        lineInfo.key = QStringLiteral("email");
        lineInfo.label = QStringLiteral("E-mail");
        lineInfo.value = QStringLiteral("ana@x.test");
        lineInfo.link = QStringLiteral("mailto:ana@x.test");
        InfoLine line(lineInfo);
        // The line's height depends on its width, so it is asked for the same 320 that it is
        // given.
        line.resize(320, line.heightForWidth(320));
        line.show();
        QSignalSpy activated(&line, &InfoLine::activated);
        // Without a position the click lands in the middle of the widget.
        QTest::mouseClick(&line, Qt::LeftButton);
        QCOMPARE(activated.size(), 1);
        QCOMPARE(activated.first().first().toString(), lineInfo.link);
    }
};

namespace {

// A refresh that takes `ms` and counts its runs.
QCoro::Task<void> slowRefresh(int* runs, int ms) {
    // A QCoro task runs at once up to its first suspension, so the count has gone up by the time
    // the call returns. The test relies on this when it reads runs directly after a trigger.
    ++*runs;
    QTimer timer;
    timer.setSingleShot(true);
    // Started before the co_await, because awaiting a timer that is not running would not wait.
    timer.start(ms);
    co_await timer;
}

}  // namespace

// Walks one RefreshArea through a short pull, a full pull, blocked triggers during the run and a
// new refresh by F5, counting the runs to show which triggers took effect.
class RefreshAreaTest : public QObject {
    Q_OBJECT
private slots:
    void pullF5AndOneAtATime() {
        RefreshArea area;
        area.setContent(new QLabel(QStringLiteral("short content")));
        area.resize(400, 300);
        area.show();
        int runs = 0;
        // The 150 ms leave the refresh running while the checks below try to start another one.
        area.setOnRefresh([&runs] { return slowRefresh(&runs, 150); });

        // A pull short of the distance springs back without refreshing.
        area.pullBy(RefreshArea::kPullDistance / 2);
        QCOMPARE(area.pullFraction(), 0.5);
        QVERIFY(area.findChild<QWidget*>(QStringLiteral("refresh-indicator"))->isVisible());
        // The way back takes time, so the fraction is polled until it reaches zero; the run count
        // is checked after that.
        QTRY_COMPARE(area.pullFraction(), 0.0);
        QCOMPARE(runs, 0);

        // A full pull by the wheel at the top: one refresh, the indicator spinning meanwhile.
        QSignalSpy finished(&area, &RefreshArea::refreshFinished);
        // The wheel events go to the viewport, since that is where a scroll area receives them.
        QWidget* viewport = area.scrollArea()->viewport();
        // Three notches of 120 upwards, with the content already at its top, add up to a full
        // pull. The count of 1 below shows that they start one refresh and not several.
        for (int i = 0; i < 3; ++i) {
            QWheelEvent wheel(QPointF(10, 10), viewport->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(viewport, &wheel);
        }
        QVERIFY(area.isRefreshing());
        QCOMPARE(runs, 1);
        // Meanwhile neither a pull nor F5 starts another.
        area.pullBy(RefreshArea::kPullDistance);
        // The key press needs the focus to be on the area, both here and for the F5 after the
        // first refresh has ended.
        area.setFocus();
        QTest::keyClick(&area, Qt::Key_F5);
        QCOMPARE(runs, 1);
        QVERIFY(quilta::test::waitForSignals(finished, 0));
        QVERIFY(!area.isRefreshing());

        // Now that the first refresh has finished, the same key that was ignored before starts a
        // second one.
        QTest::keyClick(&area, Qt::Key_F5);
        QCOMPARE(runs, 2);
        // Waits for the second run to end, so that no refresh is still under way when the area is
        // destroyed.
        QVERIFY(quilta::test::waitForSignals(finished, 1));
    }
};

QUILTA_TEST(PersonInfoTest)
QUILTA_TEST(RefreshAreaTest)
#include "test_person_info.moc"

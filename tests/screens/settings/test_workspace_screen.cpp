// The company page: the seats and storage lines per language (each language its own wording),
// the bars, role labels and lenient reading; and the page against the fake business server
// (the request, a summary that survives later failures, a first failure, a reply without plan).
#include "screens/settings/workspace_rules.h"
#include "screens/settings/workspace_screen.h"
#include "screens/settings/settings_test_env.h"
#include "support/test_registry.h"
#include "widgets/refresh_area.h"
#include "widgets/rows.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLabel>

using namespace quilta;
using namespace quilta::test;

// Checks the company page at two levels. The first class calls the text, fill, colour and member
// functions directly, on summaries built by hand or read from small JSON objects. The second shows
// a real WorkspaceScreen in a SettingsTestEnv, scripts the fake server through env_->company and
// reads the result back by widget key. The language is shared state in AppLang, so tests that
// compare wording set it first. The page loads asynchronously, so its tests wait for a request or
// a page state before they look at widgets.
class WorkspaceRulesTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after each data row as well, so a row that sets "ja" cannot leak its
    // language into the next one.
    void cleanup() { AppLang::resetForTest(); }

    void seatsLine_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("used");
        QTest::addColumn<int>("pending");
        QTest::addColumn<QString>("line");
        QTest::addColumn<double>("fill");
        QTest::newRow("en, no limit, invites") << "en" << 0 << 3 << 2 << "3 people active (no limit) · 2 invite(s)" << 0.0;
        // Open invitations count towards the bar but not towards the "active" figure: (7 + 5) / 10
        // is 1.2, capped at 1.0, while the text still says 7 of 10.
        QTest::newRow("en, limited, full bar") << "en" << 10 << 7 << 5 << "7 of 10 people active · 5 invite(s)" << 1.0;
        QTest::newRow("en, no invites") << "en" << 10 << 4 << 0 << "4 of 10 people active" << 0.4;
        QTest::newRow("ja names the limit first") << "ja" << 10 << 7 << 5 << "10 名中 7 名が利用中・招待中 5" << 1.0;
        QTest::newRow("ja, no limit") << "ja" << 0 << 3 << 0 << "3 名が利用中（無制限）" << 0.0;
        QTest::newRow("pt") << "pt" << 10 << 7 << 1 << "7 de 10 pessoas ativas · 1 convite(s)" << 0.8;
        // A negative limit means the same as 0: the wording without a limit and an empty bar, so
        // the fill never divides by it.
        QTest::newRow("pt, no limit") << "pt" << -1 << 3 << 0 << "3 pessoas ativas (sem limite)" << 0.0;
        QTest::newRow("es from its own template") << "es" << 10 << 7 << 1 << "7 de 10 personas activas · 1 invitación(es)" << 0.8;
        QTest::newRow("zh") << "zh" << 10 << 7 << 0 << "10 人中 7 人在用" << 0.7;
    }
    void seatsLine() {
        QFETCH(QString, lang);
        QFETCH(int, limit);
        QFETCH(int, used);
        QFETCH(int, pending);
        QFETCH(QString, line);
        QFETCH(double, fill);
        AppLang::code().set(lang);
        WorkspaceSummary s;
        s.isTenant = true;
        s.seatLimit = limit;
        s.seatsUsed = used;
        s.seatsPending = pending;
        QCOMPARE(workspaceSeatsLine(s), line);
        // QCOMPARE compares doubles with a tolerance, so 8 / 10 need not match the literal 0.8 bit
        // for bit.
        QCOMPARE(workspaceSeatsFill(s), fill);
    }

    void storage_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QJsonValue>("storage");
        QTest::addColumn<QString>("line");
        QTest::addColumn<double>("fill");
        QTest::addColumn<QColor>("color");
        const QColor blue(0x0D, 0x6E, 0xFD);
        const QColor red(0xEF, 0x44, 0x44);
        // The labels stay the same while the percentage varies, which shows that the line prints
        // the server's percent as it is: 4.4 of 5 GB would be 88 %, yet the rows expect 89, 90 and
        // 130.
        const auto limited = [](int percent) {
            return QJsonValue(QJsonObject{{"unlimited", false}, {"percent", percent}, {"used_label", "4.4 GB"}, {"limit_label", "5 GB"}});
        };
        QTest::newRow("89 %: blue") << "en" << limited(89) << "4.4 GB of 5 GB (89%)" << 0.89 << blue;
        // Red starts at exactly 90; the row before pins 89 as the last blue value.
        QTest::newRow("90 %: red") << "en" << limited(90) << "4.4 GB of 5 GB (90%)" << 0.9 << red;
        QTest::newRow("above 100 %: full") << "en" << limited(130) << "4.4 GB of 5 GB (130%)" << 1.0 << red;
        QTest::newRow("ja") << "ja" << limited(42) << "5 GB 中 4.4 GB（42%）" << 0.42 << blue;
        QTest::newRow("pt") << "pt" << limited(42) << "4.4 GB de 5 GB (42%)" << 0.42 << blue;
        QTest::newRow("unlimited") << "en" << QJsonValue(QJsonObject{{"unlimited", true}, {"used_label", "12 GB"}})
                                   << "12 GB used · no limit" << 0.0 << blue;
        // Without a used label the text in front of "used" is empty, so the expected line starts
        // with a blank.
        QTest::newRow("missing: unlimited") << "en" << QJsonValue() << " used · no limit" << 0.0 << blue;
        QTest::newRow("empty: unlimited, ja") << "ja" << QJsonValue(QJsonObject{}) << " 使用中・上限なし" << 0.0 << blue;
    }
    void storage() {
        QFETCH(QString, lang);
        QFETCH(QJsonValue, storage);
        QFETCH(QString, line);
        QFETCH(double, fill);
        QFETCH(QColor, color);
        AppLang::code().set(lang);
        QJsonObject plan{{"is_tenant", true}};
        // A null column value stands for a plan without the "storage" key. The empty object of the
        // last row is inserted, so an absent key and an empty object are both covered.
        if (!storage.isUndefined() && !storage.isNull()) plan.insert("storage", storage);
        const WorkspaceSummary s = WorkspaceSummary::fromJson(plan);
        QCOMPARE(workspaceStorageLine(s), line);
        // The fill and colour columns matter for limited plans; the unlimited rows carry values
        // there because each row has to fill all columns.
        if (!s.storageUnlimited) {
            QCOMPARE(workspaceStorageFill(s), fill);
            QCOMPARE(workspaceStorageColor(s.storagePercent), color);
        }
    }

    void members_data() {
        QTest::addColumn<QJsonValue>("member");
        QTest::addColumn<qint64>("userId");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<bool>("active");
        QTest::newRow("owner") << QJsonValue(QJsonObject{{"user_id", 1}, {"role", "owner"}, {"email", "a@x.test"}, {"active", true}})
                               << qint64(1) << "Owner · a@x.test" << true;
        // Lenient reading: an id sent as text becomes the number 42, and a numeric 1 counts as
        // active.
        QTest::newRow("id as text, admin") << QJsonValue(QJsonObject{{"user_id", "42"}, {"role", "admin"}, {"email", "b@x.test"}, {"active", 1}})
                                           << qint64(42) << "Admin · b@x.test" << true;
        QTest::newRow("guest without e-mail") << QJsonValue(QJsonObject{{"user_id", 3}, {"role", "guest"}, {"active", false}})
                                              << qint64(3) << "External guest · " << false;
        // Unreadable values fall back instead of dropping the member: id "x" gives 0, an unknown
        // role reads as Member, the text "null" counts as no e-mail, and a missing "active" is
        // false.
        QTest::newRow("any other role, null texts") << QJsonValue(QJsonObject{{"user_id", "x"}, {"role", "boss"}, {"email", "null"}})
                                                    << qint64(0) << "Member · " << false;
    }
    void members() {
        QFETCH(QJsonValue, member);
        QFETCH(qint64, userId);
        QFETCH(QString, subtitle);
        QFETCH(bool, active);
        AppLang::code().set(QStringLiteral("en"));
        // The 7 and the "text" are not objects and must be skipped, which leaves one member from
        // three entries.
        const QList<WorkspaceMember> list = workspaceMembersOf(QJsonObject{{"members", QJsonArray{member, 7, "text"}}});
        // Has to come before the first() calls: a failed QCOMPARE leaves the function, so first()
        // is not reached on an empty list.
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().userId, userId);
        QCOMPARE(workspaceMemberSubtitle(list.first()), subtitle);
        QCOMPARE(list.first().active, active);
        QVERIFY(workspaceMembersOf(QJsonObject{{"members", QJsonObject{}}}).isEmpty());
    }
};

class WorkspaceScreenTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SettingsTestEnv> env_;

    // Gives a marker text for a missing label, so a comparison fails with a readable value instead
    // of following a null pointer.
    QString text(const QString& key) {
        auto* label = env_->find<QLabel>(key);
        return label ? label->text() : QStringLiteral("<none>");
    }
    int requests() { return env_->dorvex().requestCount(Route::get(FakeBusinessWorkspace::kPath)); }

private slots:
    void init() {
        // A fresh world for each test, so a changed plan, reply or failure code does not carry
        // over. The sign-in comes before any page is created.
        env_ = std::make_unique<SettingsTestEnv>();
        env_->world.signIn(7);
    }
    void cleanup() { env_.reset(); }

    void showsTheCompany() {
        AppLang::code().set(QStringLiteral("ja"));
        auto* page = env_->show(new WorkspaceScreen);
        // The page starts its first load by itself. Waiting here also guarantees that last() below
        // has a request to return.
        QVERIFY(env_->dorvex().waitForRequests(Route::get(FakeBusinessWorkspace::kPath), 1));
        // The app's code for Japanese is "ja", but the server is sent "jp".
        QCOMPARE(env_->dorvex().requests(Route::get(FakeBusinessWorkspace::kPath)).last().queryValue("ui_lang"), QString("jp"));
        QTRY_VERIFY(!page->loading());
        env_->settle();
        QCOMPARE(text("ws_company"), QString("Acme Trading"));
        QCOMPARE(text("ws_seats"), QString("10 名中 7 名が利用中・招待中 1"));
        QCOMPARE(text("ws_storage"), QString("5 GB 中 4.1 GB（82%）"));
        // 7 active and 1 invited of 10 seats give 0.8; the storage bar stays blue because 82 is
        // below 90.
        QCOMPARE(env_->find<WorkspaceBar>("ws_seats_bar")->fill(), 0.8);
        QCOMPARE(env_->find<WorkspaceBar>("ws_storage_bar")->color(), QColor(0x0D, 0x6E, 0xFD));
        QCOMPARE(env_->find<SlimRow>("ws_member_2")->title(), QString("Cy Mori"));
        QCOMPARE(page->members().size(), 3);
    }

    // A summary once shown stays through a later failure, without a message.
    void laterFailureKeepsTheSummary() {
        auto* page = env_->show(new WorkspaceScreen);
        // The first load must have succeeded before the failure is switched on, or there would be
        // no summary to keep.
        QTRY_VERIFY(page->summary());
        env_->company.failWith = 503;
        page->area()->refresh();
        // The count includes the first load, hence 2. Waiting for the request first keeps the
        // isRefreshing() check from passing before the refresh has begun.
        QVERIFY(env_->dorvex().waitForRequests(Route::get(FakeBusinessWorkspace::kPath), 2));
        QTRY_VERIFY(!page->area()->isRefreshing());
        env_->settle();
        // The page still records the error; what it leaves out is the message, because there is a
        // summary to show.
        QVERIFY(page->error());
        QCOMPARE(text("ws_company"), QString("Acme Trading"));
        QVERIFY(!env_->find("ws_error"));
        // Still two requests: the 503 was not followed by an automatic retry.
        QCOMPARE(requests(), 2);
    }

    void firstFailureSaysCouldNotLoad() {
        // Set before the page exists, because the page loads without being asked.
        env_->company.failWith = 500;
        auto* page = env_->show(new WorkspaceScreen);
        QTRY_VERIFY(!page->loading());
        env_->settle();
        QVERIFY(env_->find("ws_error"));
        QVERIFY(!env_->find("ws_company"));
        // A reply without "plan": no company block, no people, no error either.
        env_->company.failWith = 0;
        // The reply does carry members, so the missing row below shows that people are not listed
        // without a plan.
        env_->company.reply = QJsonObject{{"members", env_->company.members}};
        runTask(page->load());
        env_->settle();
        QVERIFY(!env_->find("ws_error"));
        QVERIFY(!env_->find("ws_company"));
        QVERIFY(!env_->find("ws_member_0"));
    }

    void notATenant() {
        // Changes one field of the fake's plan, so the name and the people remain while the seats
        // and storage lines go.
        env_->company.plan.insert("is_tenant", false);
        auto* page = env_->show(new WorkspaceScreen);
        QTRY_VERIFY(page->summary());
        env_->settle();
        QVERIFY(env_->find("ws_company"));
        QVERIFY(!env_->find("ws_seats"));
        QVERIFY(!env_->find("ws_storage"));
        QVERIFY(env_->find("ws_member_0"));
    }
};

// The classes use Q_OBJECT inside a .cpp file, so the moc output has to be included after them.
QUILTA_TEST(WorkspaceRulesTest)
QUILTA_TEST(WorkspaceScreenTest)
#include "test_workspace_screen.moc"

// Renders of the Suppliers tab (both views, with waiting portal threads) and of the sheet, at the
// sizes people use, for a look by eye: under $QUILTA_RENDER_DIR when set, else the temporary
// folder's "quilta-context-shots".
#include "screens/home/context/context_env.h"
#include "core/text/app_lang.h"
#include "screens/home/context/context_creator.h"
#include "screens/home/context/context_row.h"
#include "screens/home/lists/filter_options.h"
#include "support/overlay_waits.h"
#include "support/test_registry.h"
#include "widgets/controls.h"
#include "widgets/ui_style.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {

// Gives the full path of the shot called name. A variable that is set but empty counts as unset.
// The folder is created here because saving an image does not create missing folders; mkpath
// accepts one that already exists. A folder that can't be made shows up as a failed save() in the
// calling test.
QString contextShot(const QString& name) {
    QString dir = qEnvironmentVariable("QUILTA_RENDER_DIR");
    if (dir.isEmpty()) dir = QDir::temp().filePath(QStringLiteral("quilta-context-shots"));
    QDir().mkpath(dir);
    return QDir(dir).filePath(name + QStringLiteral(".png"));
}

// Makes n people with ids counting up from 2; the names start over after the sixth. people(3)
// gives ids 2, 3 and 4, and tests that pick members by id rely on this numbering.
QJsonArray people(int n) {
    static const QStringList names{"Aiko Tanaka", "Bruno Costa", "Chen Wei", "Dana Okafor", "Emil Sato", "Farah Khan"};
    QJsonArray out;
    for (int i = 0; i < n; ++i) out.append(QJsonObject{{"id", 2 + i}, {"name", names[i % names.size()]}});
    return out;
}

// Four conversations chosen to look different: 7103 has a long title and names 5 of its 8
// participants, which leaves a "+3"; 7102 has an empty preview, so its client name can stand in;
// 7104 has a sector outside the known ones. 7104 must stay last and the only one the user has not
// joined, because rowStates() picks the last row to see it being resolved.
QJsonArray demoRows() {
    return QJsonArray{
        ctxJson(7101, "ticket", 2041,
                {{"code", "os-2041"}, {"title", "Replace conveyor belt at line 3"}, {"sector", "zr"},
                 {"participants", people(3)}, {"participant_count", 3}},
                {{"unread_count", 2}, {"last_message_preview", "Line 3 can stop 12:00–13:30."}}),
        ctxJson(7103, "report", 517,
                {{"code", "op-517"}, {"title", "Batch 517 paint defects in booth 2 after the humidity spike"},
                 {"sector", "production"}, {"participants", people(5)}, {"participant_count", 8}},
                {{"unread_count", 1}, {"last_message_preview", "Readings are up: 78% on Tuesday night."}}),
        ctxJson(7102, "quote", 388,
                {{"code", "orc-388"}, {"title", "Quote: 400 stainless brackets"}, {"sector", "quotes"},
                 {"audience", "external"}, {"client_name", "Kansai Metal Works"}, {"participants", people(2)},
                 {"participant_count", 2}},
                {{"last_message_preview", ""}}),
        ctxJson(7104, "ticket", 2050,
                {{"code", "os-2050"}, {"title", "Steel delivery delay"}, {"sector", "marketing"}, {"audience", "external"},
                 {"participants", people(2)}, {"participant_count", 2}},
                {{"external", QJsonObject{{"kind", "supplier_portal"}, {"site_status", "open"}}},
                 {"is_participant", false},
                 {"last_message_preview", "New date: next Tuesday."}}),
    };
}

}  // namespace

// Each test brings the window into a state, checks that the state was reached and saves a picture.
// No picture is compared with a stored one, so a change in looks alone does not fail here.
class ContextRenderTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { AppLang::set(QStringLiteral("en")); }

    // The name column becomes the file name, so it must differ from row to row, or a later shot
    // would overwrite an earlier one.
    void tabViews_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("audience");
        QTest::addColumn<QString>("name");
        QTest::newRow("list pane of 1280x800") << QSize(380, 800) << "all" << "context-tab-380x800";
        QTest::newRow("narrow window 800x600") << QSize(800, 600) << "all" << "context-tab-800x600";
        QTest::newRow("external view") << QSize(380, 800) << "external" << "context-tab-external-380x800";
    }
    void tabViews() {
        QFETCH(QSize, size);
        QFETCH(QString, audience);
        QFETCH(QString, name);
        ContextEnv env;
        env.business.contextItems = demoRows();
        // 7201 and 7202 are not among the demo rows, so they can wait in their own section. 7104
        // is also a listed conversation and therefore gets no second entry there.
        env.engine.backend.setQueue(QJsonObject{
            {"items",
             QJsonArray{FakeBusinessTasks::portalQueueItem(7201, "supplier_portal", "production", true, 2, "Kenji Mori · Nagoya Plastics"),
                        FakeBusinessTasks::portalQueueItem(7202, "client_portal", "quotes", false, 0, "Sara Lima · Sendai Build"),
                        FakeBusinessTasks::portalQueueItem(7104, "supplier_portal", "production", true, 1, "Osaka Steel")}}});
        // The tab reads its remembered filters when it is built, so the choice has to be stored
        // before build(). "all" is what an untouched audience gives, and needs no storing.
        if (audience != "all") rememberFilter("aqui_audience", audience);
        env.window.resize(size);
        ContextTab& tab = env.build();
        // The waiting threads come from the site queue and not from the "context_list" reply, so
        // both have to arrive before the shot.
        runTask(env.e().site().refreshQueue(true));
        QVERIFY(env.listed(1));
        QVERIFY(!tab.rows().isEmpty());
        // Stops any spinner at one fixed point of its turn, so that repeated runs draw the same
        // picture.
        for (Spinner* s : tab.findChildren<Spinner*>()) s->setFixedPhase(0.2);
        QCoreApplication::processEvents();
        QVERIFY(env.window.grab().save(contextShot(name)));
    }

    // The rows while one is being opened, and the status rows.
    void rowStates() {
        ContextEnv env;
        env.window.resize(380, 320);
        // The reply is held back 400 ms so that the first shot is taken while the list is still
        // loading. The route is set before build() because building the tab sends the first
        // request.
        env.chat().on(Route::chatAction("context_list"), Reply::json(QJsonObject{{"items", demoRows()}}).after(400));
        ContextTab& tab = env.build();
        for (Spinner* s : tab.findChildren<Spinner*>()) s->setFixedPhase(0.2);
        QCoreApplication::processEvents();
        QVERIFY(env.window.grab().save(contextShot("context-tab-first-load")));
        // Waits for the delayed reply; from here on the store holds the four rows.
        QVERIFY(env.listed(1));
        // Holds the resolve reply back long enough for the row to be drawn in its opening state. A
        // row the user has already joined would open at once and never show the spinner, hence the
        // pick of 7104.
        env.chat().on(Route::chatAction("context_resolve"), Reply::json(QJsonObject{}).after(2000));
        tab.pick(env.e().contextStore().conversations.value().last());
        QVERIFY(tab.rowFor(7104)->spinnerShown());
        for (Spinner* s : tab.findChildren<Spinner*>()) s->setFixedPhase(0.2);
        QCoreApplication::processEvents();
        QVERIFY(tab.rowFor(7104)->grab().save(contextShot("context-row-opening")));
        // Later list requests fail, while the rows from the first load stay in the store. Rows
        // together with an error give the saved-data warning.
        env.chat().on(Route::chatAction("context_list"), Reply::error(500, "server_error", "Broken"));
        tab.reload();
        QVERIFY(env.listed(2));
        QVERIFY(env.window.grab().save(contextShot("context-tab-saved-warning")));
        // Emptying the store while the error still stands turns the warning into the error box,
        // with no further request.
        env.e().contextStore().conversations.set({});
        QVERIFY(env.window.grab().save(contextShot("context-tab-error")));
    }

    // The 1280 row also yields a second picture, with "-selected-refused" added to its name.
    void sheet_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("name");
        QTest::newRow("1280x800") << QSize(1280, 800) << "context-sheet-1280x800";
        QTest::newRow("800x600") << QSize(800, 600) << "context-sheet-800x600";
        QTest::newRow("bottom sheet 480x760") << QSize(480, 760) << "context-sheet-480x760";
    }
    void sheet() {
        QFETCH(QSize, size);
        QFETCH(QString, name);
        ContextEnv env;
        // The results differ in what they lack: 2090 has an empty code and no client, 402 has no
        // client, and 530 has an empty client name. The picture thus shows how each gap is laid
        // out.
        env.business.contextSearchItems = QJsonArray{
            QJsonObject{{"type", "ticket"}, {"id", 2075}, {"code", "OS-2075"}, {"title", "Cold storage door seal"},
                        {"client_name", "Hokkaido Foods"}, {"status", "open"}},
            QJsonObject{{"type", "ticket"}, {"id", 2090}, {"code", ""}, {"title", "Site visit request"}, {"status", "new"}},
            QJsonObject{{"type", "quote"}, {"id", 402}, {"code", "ORC-402"}, {"title", "Quote: LED panels for the warehouse"},
                        {"status", "draft"}},
            QJsonObject{{"type", "report"}, {"id", 530}, {"code", "OP-530"}, {"title", "Weld seam cracks on frame B"},
                        {"client_name", ""}, {"status", "investigating"}}};
        // The six contacts get ids 2 to 7, so the members 3 and 5 toggled below are Bruno Costa
        // and Dana Okafor.
        QList<ChatUser> contacts;
        for (const QJsonValue& v : people(6)) contacts << ChatUser::fromJson(v);
        env.e().contacts.set(contacts);
        env.window.resize(size);
        ContextTab& tab = env.build();
        tab.newButton()->click();
        ContextCreator* creator = nullptr;
        // The sheet may not exist right after the click, so it is looked up repeatedly. The lambda
        // also stores what it finds, which is the pointer used in the rest of the test.
        QVERIFY(waitUntil([&] { return (creator = env.window.findChild<ContextCreator*>()) != nullptr; }, 2000));
        // Moves the test clock over the search's delay; the reply itself is then awaited in real
        // time.
        env.clock->advance(250);
        QVERIFY(waitUntil([&] { return !creator->searching() && !creator->results().isEmpty(); }, 5000));
        creator->chooseResult(0);
        creator->toggleMember(3);
        creator->toggleMember(5);
        // The sheet fades in, and a grab before the end would catch it partly transparent.
        QVERIFY(waitFadedIn(&env.window));
        QVERIFY(env.window.grab().save(contextShot(name)));
        if (size.width() == 1280) {
            // The chosen demand off the new results, and a refusal.
            env.chat().on(Route::chatAction("context_create"),
                          Reply::error(409, "context_already_exists", "exists"));
            creator->setQuery("weld");
            env.clock->advance(250);
            // The count is checked as well as searching(), because the four earlier results must
            // not pass for the new ones. Only "Weld seam cracks on frame B" matches "weld".
            QVERIFY(waitUntil([&] { return !creator->searching() && creator->results().size() == 1; }, 5000));
            // Nothing is chosen from the new results, so this sends the earlier choice, ticket
            // 2075, and gets the 409 set above.
            creator->create();
            QVERIFY(waitUntil([&] { return creator->error().has_value(); }, 5000));
            QCoreApplication::processEvents();
            QVERIFY(env.window.grab().save(contextShot(name + "-selected-refused")));
        }
    }
};

QUILTA_TEST(ContextRenderTest)
#include "test_context_render.moc"

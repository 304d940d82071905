// The Suppliers tab over a live engine and the fake chat server: one "context_list" per burst of
// changes with the exact fields, remembered filters, the reload gestures, opening rows (joining
// first when needed), the status rows and the waiting portal threads.
#include "screens/home/context/context_env.h"
#include "core/text/app_lang.h"
#include "platform/prefs.h"
#include "screens/home/context/context_creator.h"
#include "screens/home/context/context_row.h"
#include "screens/home/lists/compact_filter_bar.h"
#include "screens/home/lists/filter_options.h"
#include "screens/home/lists/home_list_pane.h"
#include "shell/retained_stack.h"
#include "support/replies_taken.h"
#include "support/test_registry.h"
#include "widgets/controls.h"
#include "widgets/surfaces.h"

#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {

const Route kList = Route::chatAction(QStringLiteral("context_list"));
const Route kResolve = Route::chatAction(QStringLiteral("context_resolve"));

// Reports a choice in one of the bar's groups as the filter panel does.
void chooseIn(ContextTab& tab, const QString& group, const QString& value) {
    for (const FilterGroupSpec& g : tab.bar()->groups()) {
        if (g.id != group) continue;
        const std::function<void(const QString&)> report = g.onChanged;
        report(value);
        return;
    }
    QFAIL(qPrintable("no group " + group));
}

QStringList groupIds(const ContextTab& tab) {
    QStringList out;
    for (const FilterGroupSpec& g : tab.bar()->groups()) out << g.id;
    return out;
}

}  // namespace

class ContextTabTest : public QObject {
    Q_OBJECT
    std::unique_ptr<ContextEnv> env_;

private slots:
    void initTestCase() { AppLang::set(QStringLiteral("en")); }
    void init() { env_ = std::make_unique<ContextEnv>(); }
    void cleanup() { env_.reset(); }

    // Created: one list request with the remembered filters; a burst of edits gives one more,
    // 250 ms after the last one, with the exact fields.
    void oneListRequestPerBurst() {
        ContextTab& tab = env_->build();
        QVERIFY(env_->listed(1));
        RecordedRequest first = env_->last("context_list");
        QCOMPARE(first.formValue("q"), QString(""));
        QCOMPARE(first.formValue("filter"), QString("active"));
        QCOMPARE(first.formValue("sector"), QString("all"));
        QCOMPARE(first.formValue("scope"), QString("mine"));
        QCOMPARE(first.formValue("audience"), QString("all"));
        QCOMPARE(first.formValue("limit"), QString("30"));

        QTest::keyClicks(tab.bar()->searchField(), "acm");
        env_->clock->advance(200);
        chooseIn(tab, "sector", "quotes");
        env_->clock->advance(200);
        chooseIn(tab, "audience", "external");
        QVERIFY(tab.reloadPending());
        RepliesTaken early(env_->chat());
        env_->clock->advance(249);
        QVERIFY(early.waitAll());
        QCOMPARE(env_->count("context_list"), 1);
        QVERIFY(tab.reloadPending());
        RepliesTaken due(env_->chat());
        env_->clock->advance(1);
        QVERIFY(env_->listed(2));
        QVERIFY(due.waitAll());
        QVERIFY(!tab.reloadPending());
        QCOMPARE(env_->count("context_list"), 2);
        const RecordedRequest second = env_->last("context_list");
        QCOMPARE(second.formValue("q"), QString("acm"));
        QCOMPARE(second.formValue("sector"), QString("quotes"));
        QCOMPARE(second.formValue("audience"), QString("external"));
        QCOMPARE(second.formValue("scope"), QString("mine"));
        QCOMPARE(second.formValue("filter"), QString("active"));
        QCOMPARE(second.formValue("limit"), QString("30"));
        // Remembered per user.
        QCOMPARE(Prefs::I().getString("aqui_sector_7"), QString("quotes"));
        QCOMPARE(Prefs::I().getString("aqui_audience_7"), QString("external"));
    }

    // The stored choices come back; a stored value outside a group's values is ignored.
    void rememberedFilters() {
        Prefs::I().setString("aqui_sector_7", "zr");
        Prefs::I().setString("aqui_scope_7", "everyone");
        Prefs::I().setString("aqui_filter_7", "closed");
        Prefs::I().setString("aqui_audience_8", "external");  // another user's
        ContextTab& tab = env_->build();
        QCOMPARE(tab.filters().sector, QString("zr"));
        QCOMPARE(tab.filters().scope, QString("mine"));
        QCOMPARE(tab.filters().filter, QString("closed"));
        QCOMPARE(tab.filters().audience, QString("all"));
        QVERIFY(env_->listed(1));
        QCOMPARE(env_->last("context_list").formValue("sector"), QString("zr"));
    }

    // The filter bar: key prefix, the four groups in order, "Status" only in the external view,
    // and the new-conversation button.
    void filterBar() {
        env_->engine.backend.setQueue(QJsonObject{
            {"items", QJsonArray{FakeBusinessTasks::portalQueueItem(60, "supplier_portal", "zr", true, 1, "Nagoya")}}});
        ContextTab& tab = env_->build();
        QCOMPARE(tab.bar()->keyPrefix(), QString("aqui-filters"));
        QCOMPARE(groupIds(tab), (QStringList{"sector", "scope", "audience", "filter"}));
        QCOMPARE(tab.newButton()->objectName(), QString("aqui-new"));
        QCOMPARE(tab.newButton()->toolTip(), QString("New demand chat"));
        QCOMPARE(tab.bar()->footer(), QString("Scope filters conversations. Waiting portals are shared with the team."));
        runTask(env_->e().site().refreshQueue(true));
        chooseIn(tab, "audience", "external");
        QCOMPARE(groupIds(tab), (QStringList{"sector", "scope", "audience", "filter", "status"}));
        // A pending portal and no stored stage: the view opens on Pending.
        QCOMPARE(tab.bar()->groups().last().value, QString("pending"));
        // A stage change only redraws.
        const int before = env_->count("context_list");
        env_->clock->advance(300);
        QVERIFY(env_->listed(before + 1));
        chooseIn(tab, "status", "resolved");
        QCOMPARE(tab.view().stage, QString("resolved"));
        QVERIFY(!tab.reloadPending());
        QVERIFY(tab.waitingSection()->isHidden());
        QCOMPARE(siteFilterStored("portal"), QString("resolved"));
    }

    // Rows, the waiting section with its title, and the queue tap.
    void rowsAndWaitingSection() {
        env_->business.contextItems = QJsonArray{ctxJson(11, "ticket", 1), ctxJson(12, "quote", 2, {}, {{"has_messages", false}}),
                                                 ctxJson(13, "report", 3)};
        env_->engine.backend.setQueue(QJsonObject{
            {"items", QJsonArray{FakeBusinessTasks::portalQueueItem(60, "supplier_portal", "zr", true, 1, "Nagoya"),
                                 FakeBusinessTasks::portalQueueItem(13, "client_portal", "zr", false, 0, "Listed")}}});
        ContextTab& tab = env_->build();
        runTask(env_->e().site().refreshQueue(true));
        QVERIFY(env_->listed(1));
        QCOMPARE(tab.rows().size(), 2);
        QCOMPARE(tab.rows().first()->objectName(), QString("context-row-11"));
        QVERIFY(!tab.waitingSection()->isHidden());
        QCOMPARE(tab.waitingSection()->title(), QString("PORTALS WAITING"));
        QCOMPARE(tab.waitingSection()->items().size(), 1);
        QCOMPARE(tab.view().itemCount(), 3);
        emit tab.waitingSection()->opened(tab.waitingSection()->items().first());
        QCOMPARE(env_->opened, QStringList{"queue:60"});
        // A long press asks for the conversation menu.
        emit tab.rows().last()->menuRequested();
        QCOMPARE(env_->opened.last(), QString("menu:13"));
    }

    // The participants in front of a row's tags: at most five avatars and "+N" for the rest.
    void participantsPill_data() {
        QTest::addColumn<int>("named");
        QTest::addColumn<int>("counted");
        QTest::addColumn<int>("avatars");
        QTest::addColumn<QString>("pill");
        QTest::newRow("8 counted, 5 named") << 5 << 8 << 5 << "+3";
        QTest::newRow("5 and 5") << 5 << 5 << 5 << "";
        QTest::newRow("6 named, 6 counted") << 6 << 6 << 5 << "+1";
    }
    void participantsPill() {
        QFETCH(int, named);
        QFETCH(int, counted);
        QFETCH(int, avatars);
        QFETCH(QString, pill);
        QJsonArray people;
        for (int i = 0; i < named; ++i) people.append(QJsonObject{{"id", 20 + i}, {"name", QStringLiteral("P%1").arg(i)}});
        env_->business.contextItems =
            QJsonArray{ctxJson(11, "ticket", 1, {{"participants", people}, {"participant_count", counted}})};
        ContextTab& tab = env_->build();
        QVERIFY(env_->listed(1));
        ContextParticipants* lead = tab.rowFor(11)->participants();
        QVERIFY(lead);
        QCOMPARE(lead->avatarCount(), avatars);
        QCOMPARE(lead->moreText(), pill);
        QCOMPARE(lead->sizeHint().width() >= 21 * avatars + (pill.isEmpty() ? 0 : 20), true);
    }

    // A failed load keeps the rows under the saved-data warning, whose tap reloads; without rows
    // the red box shows.
    void failuresAndWarning() {
        env_->business.contextItems = QJsonArray{ctxJson(11, "ticket", 1)};
        ContextTab& tab = env_->build();
        QVERIFY(env_->listed(1));
        QCOMPARE(tab.rows().size(), 1);
        QVERIFY(tab.warning()->isHidden());
        env_->chat().on(kList, Reply::error(500, "server_error", "Broken"));
        tab.reload();
        QVERIFY(env_->listed(2));
        QCOMPARE(tab.rows().size(), 1);
        QVERIFY(!tab.warning()->isHidden());
        emit tab.warning()->tapped();
        QVERIFY(env_->listed(3));
        env_->e().contextStore().conversations.set({});
        QCOMPARE(tab.statusRow()->objectName(), QString("context-error"));
        QVERIFY(tab.warning()->isHidden());
    }

    // Empty states: "No results." for a search (even of spaces), else "No active demands here.".
    void emptyStates() {
        ContextTab& tab = env_->build();
        QVERIFY(env_->listed(1));
        QCOMPARE(tab.statusRow()->objectName(), QString("context-empty"));
        QCOMPARE(static_cast<EmptyState*>(tab.statusRow())->text(), QString("No active demands here."));
        tab.setQuery("   ");
        QCOMPARE(static_cast<EmptyState*>(tab.statusRow())->text(), QString("No results."));
    }

    // F5, and the retained-page refresh every 60 s while shown.
    void reloadGestures() {
        ContextTab& tab = env_->build();
        QVERIFY(env_->listed(1));
        QTest::keyClick(&tab, Qt::Key_F5);
        QVERIFY(env_->listed(2));
        env_->clock->advance(60'000);
        QVERIFY(env_->listed(3));
        QVERIFY(tab.retainedRefresh()->timerRunning());
    }

    // A participant's row opens at once; another is resolved first: spinner in place of the
    // badge, a second tap does nothing, then the joined conversation opens.
    void openingRows() {
        env_->business.contextItems = QJsonArray{ctxJson(11, "ticket", 41), ctxJson(12, "quote", 42, {}, {{"is_participant", false}, {"unread_count", 4}})};
        ContextTab& tab = env_->build();
        QVERIFY(env_->listed(1));
        emit tab.rowFor(11)->tapped();
        QCOMPARE(env_->opened, QStringList{"open:11"});
        QCOMPARE(env_->count("context_resolve"), 0);

        env_->chat().once(kResolve, Reply::json(QJsonObject{{"conversation", QJsonObject{{"id", 77}}}}).after(300));
        ContextRow* row = tab.rowFor(12);
        emit row->tapped();
        QCOMPARE(tab.openingId(), std::optional<qint64>(12));
        QVERIFY(tab.rowFor(12)->spinnerShown());
        QVERIFY(tab.rowFor(12)->model().opening);
        emit tab.rowFor(12)->tapped();
        QVERIFY(waitUntil([&] { return env_->opened.size() == 2; }, 5000));
        QCOMPARE(env_->count("context_resolve"), 1);
        const RecordedRequest r = env_->last("context_resolve");
        QCOMPARE(r.formValue("context_type"), QString("quote"));
        QCOMPARE(r.formValue("context_id"), QString("42"));
        QCOMPARE(env_->opened.last(), QString("open:77"));
        QVERIFY(!tab.openingId());
        QVERIFY(!tab.rowFor(12)->spinnerShown());
    }

    // A refused resolve says the server's message (else the status) and leaves the row as it was;
    // a reply without a conversation opens nothing and says nothing.
    void resolveFailures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("server message") << 403 << "You are not on this demand" << QStringList{"You are not on this demand"};
        QTest::newRow("status only") << 502 << "" << QStringList{"HTTP 502"};
        QTest::newRow("no conversation in the reply") << 200 << "" << QStringList{};
    }
    void resolveFailures() {
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(QStringList, said);
        env_->business.contextItems = QJsonArray{ctxJson(12, "quote", 42, {}, {{"is_participant", false}})};
        if (status == 200) env_->chat().on(kResolve, Reply::json(QJsonObject{{"ok", true}}));
        else if (message.isEmpty()) env_->chat().on(kResolve, Reply::text("", "text/plain", status));
        else env_->chat().on(kResolve, Reply::json(QJsonObject{{"message", message}}, status));
        ContextTab& tab = env_->build();
        QVERIFY(env_->listed(1));
        runTask(tab.pickTask(env_->e().contextStore().conversations.value().first()));
        QCOMPARE(env_->said, said);
        QVERIFY(env_->opened.isEmpty());
        QVERIFY(!tab.openingId());
        QVERIFY(!tab.rowFor(12)->spinnerShown());
    }

    // The new-conversation button opens the sheet with the tab's sector; a created conversation
    // closes it and opens.
    void creatorFromTheTab() {
        env_->business.contextSearchItems = QJsonArray{QJsonObject{{"type", "quote"}, {"id", 5}, {"code", "Q-5"}, {"title", "Five"}}};
        env_->window.resize(900, 700);
        ContextTab& tab = env_->build();
        chooseIn(tab, "sector", "quotes");
        tab.newButton()->click();
        ContextCreator* creator = nullptr;
        QVERIFY(waitUntil([&] { return (creator = env_->window.findChild<ContextCreator*>()) != nullptr; }, 2000));
        QCOMPARE(creator->sector(), QString("quotes"));
        QCOMPARE(creator->sectorChips()->selected(), QString("quotes"));
        env_->clock->advance(250);
        QVERIFY(waitUntil([&] { return !creator->searching() && creator->results().size() == 1; }, 5000));
        creator->chooseResult(0);
        creator->create();
        QVERIFY(waitUntil([&] { return !env_->opened.isEmpty(); }, 5000));
        QCOMPARE(env_->opened, QStringList{QStringLiteral("open:%1").arg(9000)});
        QVERIFY(waitUntil([&] { return env_->window.findChild<ContextCreator*>() == nullptr; }, 2000));
    }
};

QUILTA_TEST(ContextTabTest)
#include "test_context_tab.moc"

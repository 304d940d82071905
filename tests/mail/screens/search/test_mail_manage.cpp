// Search, the folder manager and scheduled sends, driven through their state objects against the
// fake mail server: recent searches, the contact look-up's quiet time, the panel's limits, the
// chips, overtaken replies, the folder request bodies, reordering, the palette and the three
// actions of a scheduled mail.
#include "mail/core/util.h"
#include "mail/l10n/l.h"
#include "mail/screens/compose/schedule_dialog.h"
#include "mail/screens/folders/folders_state.h"
#include "mail/screens/mail_loaders.h"
#include "mail/screens/scheduled/scheduled_state.h"
#include "mail/screens/search/search_state.h"
#include "mail/mail_manage_env.h"
#include "platform/prefs.h"
#include "support/replies_taken.h"
#include "support/test_registry.h"
#include "support/wait_until.h"

#include <QtCore/QJsonDocument>
#include <QtTest/QtTest>

using namespace lettra;
using namespace quilta::test;

namespace {

// Tells that no search is running, not that one succeeded. It returns at once when none has
// started yet, so a caller first makes sure that its search is under way.
bool manageSearchDone(SearchState& s) {
    return waitUntil([&s] { return !s.searching(); }, 10000);
}

QStringList manageSubjects(const QList<MailRow>& rows) {
    QStringList out;
    for (const MailRow& r : rows) out.append(r.subject);
    return out;
}

QStringList managePaths(const QList<MailFolder>& folders) {
    QStringList out;
    for (const MailFolder& f : folders) out.append(f.path);
    return out;
}

// Parent and depth are taken as given and not worked out from the path, so a caller has to keep
// the three in step: "INBOX.Work.A" goes with parent "INBOX.Work" and depth 1.
MailFolder manageFolder(const QString& path, const QString& name, const QString& parent, int depth, const QString& colour = {}) {
    MailFolder f;
    f.path = path;
    f.name = name;
    f.parent = parent;
    f.depth = depth;
    f.delimiter = QStringLiteral(".");
    f.color = colour;
    return f;
}

}  // namespace

// A slot ending in _data supplies the rows for the slot of the same name. Tests that talk to the
// server build their own MailManageEnv, so request counts start afresh in each.
class MailManageTest : public QObject {
    Q_OBJECT
private slots:
    // --- search ---

    void recentSearches_data() {
        QTest::addColumn<QStringList>("searches");
        QTest::addColumn<QStringList>("recents");
        QTest::addColumn<int>("requests");
        QTest::newRow("blank") << QStringList{QStringLiteral("   ")} << QStringList{} << 0;
        // Both spellings are sent, hence two requests, but they share one place in the list. The
        // later spelling wins, without its outer spaces.
        QTest::newRow("case variant") << QStringList{QStringLiteral("report"), QStringLiteral("  REPORT ")} << QStringList{QStringLiteral("REPORT")} << 2;
        // The list holds six, newest first: the seventh search pushes out "a1", the oldest.
        QTest::newRow("seventh") << QStringList{"a1", "a2", "a3", "a4", "a5", "a6", "a7"} << QStringList{"a7", "a6", "a5", "a4", "a3", "a2"} << 7;
    }
    void recentSearches() {
        QFETCH(QStringList, searches);
        QFETCH(QStringList, recents);
        MailManageEnv env;
        env.open();
        SearchState s(env.state(), QStringLiteral("INBOX"));
        s.open();
        // Follows the path of typing: onChanged sets the text, and run without an argument
        // searches for what the field holds.
        for (const QString& q : searches) {
            s.onChanged(q);
            runTask(s.run());
        }
        QCOMPARE(s.recents(), recents);
        QTEST(int(env.mailCalls(QStringLiteral("search")).size()), "requests");
        // Reads the stored list as well, since the state's own copy could be right while nothing
        // had been saved.
        QCOMPARE(RecentSearches::load(), recents);
        // A search that ran closes the suggestions, and its query is the newest recent one. A
        // blank one leaves the suggestions open.
        if (!recents.isEmpty()) {
            QVERIFY(!s.suggesting());
            QCOMPARE(s.lastQuery(), recents.first());
        } else {
            QVERIFY(s.suggesting());
        }
    }

    void quickTypingAsksContactsOnce() {
        MailManageEnv env;
        env.backend.contacts = {QJsonObject{{"email", "ana@example.test"}, {"name", "Ana Lima"}}};
        env.open();
        quilta::ManualClock& clock = env.useManualClock(QDateTime(QDate(2026, 12, 16), QTime(12, 0)).toMSecsSinceEpoch());
        SearchState s(env.state(), QStringLiteral("INBOX"));
        // Keys fall at 0, 120 and 240 ms, and the loop ends at 360 ms. Each key has to restart the
        // quiet time: counted from the first key alone, it would have run out by now.
        for (const QString& t : {QStringLiteral("a"), QStringLiteral("an"), QStringLiteral("ana")}) {
            s.onChanged(t);
            clock.advance(120);
        }
        QCOMPARE(env.mailCalls(QStringLiteral("contacts")).size(), 0);
        // This makes 180 ms since the last key. Together with the check above it pins the quiet
        // time to more than 120 ms and at most 180 ms.
        clock.advance(60);
        QVERIFY(waitUntil([&s] { return !s.contactHits().isEmpty(); }, 10000));
        const QList<RecordedRequest> calls = env.mailCalls(QStringLiteral("contacts"));
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().queryValue(QStringLiteral("q")), QStringLiteral("ana"));
        // Emptying the field forgets them without asking.
        s.onChanged(QStringLiteral("  "));
        QVERIFY(s.contactHits().isEmpty());
        // Well past the quiet time, so a look-up still waiting from the emptied field would be
        // sent now and raise the count.
        clock.advance(500);
        QCOMPARE(env.mailCalls(QStringLiteral("contacts")).size(), 1);
        // The test clock is set through a static call and not on the state object, so it is taken
        // off here instead of being left for the next test.
        quilta::Clock::setForTest(nullptr);
    }

    void panelLimits_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("recents");
        QTest::addColumn<int>("contacts");
        QTest::addColumn<QString>("footer");
        QTest::addColumn<bool>("hint");
        // Five of the six stored searches are shown, so "r1" drops out. With recents to show there
        // is no start hint.
        QTest::newRow("empty field") << QString() << "ss_recent" << QStringList{"r6", "r5", "Invoice", "r3", "r2"} << 0 << QString() << false;
        // The text is trimmed and matched without regard to case, so " inv " finds "Invoice".
        // Contacts stop at four, and the footer gets the trimmed text.
        QTest::newRow("text in another case") << " inv " << "ss_suggested" << QStringList{"Invoice"} << 4 << "inv" << false;
        // With no recent search matching, the title key is empty too, while contacts and footer
        // stay.
        QTest::newRow("nothing matches") << "zzz" << QString() << QStringList{} << 4 << "zzz" << false;
    }
    void panelLimits() {
        QFETCH(QString, text);
        MailManageEnv env;
        // Each name holds both "inv" and "zzz", so all six contacts fit either query and the drop
        // to four can be put down to the panel's limit.
        for (int i = 0; i < 6; ++i)
            env.backend.contacts.append(QJsonObject{{"email", QStringLiteral("p%1@x.test").arg(i)}, {"name", QStringLiteral("P %1 inv zzz").arg(i)}});
        env.open();
        // Stored before the state is made and opened, so that the list is there when the state
        // reads it.
        RecentSearches::store({"r6", "r5", "Invoice", "r3", "r2", "r1"});
        SearchState s(env.state(), QStringLiteral("INBOX"));
        s.open();
        QCOMPARE(s.recents().size(), 6);
        s.onChanged(text);
        // The panel is taken once, as a value, so the contacts have to be in before that. All six
        // are awaited to show that the state holds more than the panel gives out. The manual clock
        // is not used here, so the quiet time passes for real.
        if (!text.trimmed().isEmpty()) QVERIFY(waitUntil([&s] { return s.contactHits().size() == 6; }, 10000));
        const SearchPanel p = s.panel();
        QTEST(p.recentTitleKey, "title");
        QTEST(p.recents, "recents");
        QTEST(int(p.contacts.size()), "contacts");
        QTEST(p.footerQuery, "footer");
        QTEST(p.startHint, "hint");
    }

    // The hint needs both an empty field and no recent searches; the rows of panelLimits cover the
    // cases where one of the two is missing.
    void startHintWithoutRecents() {
        MailManageEnv env;
        env.open();
        SearchState s(env.state(), QStringLiteral("INBOX"));
        s.open();
        QVERIFY(s.panel().startHint);
    }

    void sentChipAsksAgainOthersFilter() {
        MailManageEnv env;
        env.open();
        // Pins "now", because the last-week chip is measured against it while the fake mails have
        // fixed dates.
        env.useManualClock(QDateTime(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch());
        SearchState s(env.state(), QStringLiteral("INBOX"));
        runTask(s.run(QStringLiteral("report")));
        QCOMPARE(manageSubjects(s.visible()), (QStringList{"Quarterly report", "Report draft"}));
        s.toggleChip(SearchState::Chip::attachments);
        QCOMPARE(manageSubjects(s.visible()), QStringList{"Quarterly report"});
        // Turned off again before the next chip goes on, so that the last-week filter has to drop
        // the draft by itself.
        s.toggleChip(SearchState::Chip::attachments);
        s.toggleChip(SearchState::Chip::lastWeek);
        QCOMPARE(manageSubjects(s.visible()), QStringList{"Quarterly report"});
        // Still the one request from the first search: these two chips sift rows already held. The
        // sent chip below changes the folder searched, which needs a new answer from the server.
        QCOMPARE(env.mailCalls(QStringLiteral("search")).size(), 1);
        s.toggleChip(SearchState::Chip::sent);
        // The request is awaited first. Otherwise manageSearchDone could see the idle state left
        // by the first search and return too early.
        QVERIFY(waitUntil([&env] { return env.mailCalls(QStringLiteral("search")).size() == 2; }, 10000));
        QVERIFY(manageSearchDone(s));
        const RecordedRequest again = env.mailCalls(QStringLiteral("search")).last();
        QCOMPARE(again.queryValue(QStringLiteral("folder")), QStringLiteral("INBOX.Sent"));
        QCOMPARE(again.queryValue(QStringLiteral("q")), QStringLiteral("report"));
        QCOMPARE(manageSubjects(s.hits()), QStringList{"Re: Quarterly report"});
        // A filter that hides every row keeps the chips on screen to turn it off.
        s.toggleChip(SearchState::Chip::attachments);
        QVERIFY(s.visible().isEmpty());
        QVERIFY(s.anyChip());
        quilta::Clock::setForTest(nullptr);
    }

    // The cut-off is 604800 seconds, which is 7 × 24 × 3600. A mail exactly that old stays, one a
    // second older goes, and a mail without a date does not count as recent.
    void weekCutOffKeepsTheEdge() {
        MailManageEnv env;
        env.open();
        const QDateTime now(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC);
        env.useManualClock(now.toMSecsSinceEpoch());
        QJsonArray rows;
        QJsonObject edge = FakeMailBackend::makeRow(50, "edge", "A", "a@x.test", now.addSecs(-604800).toString(Qt::ISODate), false);
        QJsonObject older = FakeMailBackend::makeRow(51, "older", "A", "a@x.test", now.addSecs(-604801).toString(Qt::ISODate), false);
        QJsonObject undated = FakeMailBackend::makeRow(52, "undated", "A", "a@x.test", QString(), false);
        // This answer serves a single search and takes the place of the fake mailbox's own result,
        // so the rows are exactly these three.
        env.servers.mail().once(Route::get(QStringLiteral("api/mobile/v1/search")),
                                Reply::json(QJsonObject{{"messages", QJsonArray{edge, older, undated}}}));
        SearchState s(env.state(), QStringLiteral("INBOX"));
        runTask(s.run(QStringLiteral("x")));
        s.toggleChip(SearchState::Chip::lastWeek);
        QCOMPARE(manageSubjects(s.visible()), QStringList{"edge"});
        quilta::Clock::setForTest(nullptr);
    }

    void overtakenSearchIsDropped() {
        MailManageEnv env;
        env.open();
        QJsonObject stale = FakeMailBackend::makeRow(70, "stale answer", "A", "a@x.test", "2026-12-15T10:00:00Z", false);
        // The 400 ms delay belongs to the first search alone; the second gets the mailbox's normal
        // quick answer and so overtakes it.
        env.servers.mail().once(Route::get(QStringLiteral("api/mobile/v1/search")),
                                Reply::json(QJsonObject{{"messages", QJsonArray{stale}}}).after(400));
        SearchState s(env.state(), QStringLiteral("INBOX"));
        // Made before either search starts, so that waitAll also covers the late answer.
        RepliesTaken replies(env.servers.mail());
        SearchState::spawn(s.run(QStringLiteral("slow")));
        // The slow request has to reach the server before the second search starts, or the second
        // one could pick up the delayed answer meant for the first.
        QVERIFY(waitUntil([&env] { return env.mailCalls(QStringLiteral("search")).size() == 1; }, 10000));
        runTask(s.run(QStringLiteral("lunch")));
        QCOMPARE(manageSubjects(s.hits()), QStringList{"Lunch"});
        // Without this wait the checks below would pass merely because the stale answer had not
        // come yet.
        QVERIFY(replies.waitAll());  // the older answer arrives meanwhile
        QCOMPARE(manageSubjects(s.hits()), QStringList{"Lunch"});
        QCOMPARE(s.lastQuery(), QStringLiteral("lunch"));
    }

    void clearKeepsChipsAndSendsNothing() {
        MailManageEnv env;
        env.open();
        SearchState s(env.state(), QStringLiteral("INBOX"));
        runTask(s.run(QStringLiteral("report")));
        s.toggleChip(SearchState::Chip::attachments);
        // Clearing drops the rows and the query and goes back to the suggestions. The chips
        // survive it, and the request count stays at the one search made before.
        s.clear();
        QVERIFY(s.suggesting());
        QVERIFY(s.hits().isEmpty());
        QVERIFY(s.lastQuery().isEmpty());
        QVERIFY(s.chip(SearchState::Chip::attachments));
        QCOMPARE(env.mailCalls(QStringLiteral("search")).size(), 1);
        // Focus rules: leaving the field after a search brings the results back.
        runTask(s.run(QStringLiteral("lunch")));
        s.focusChanged(true);
        QVERIFY(s.suggesting());
        s.focusChanged(false);
        QVERIFY(!s.suggesting());
    }

    void removeRecentIsExact() {
        MailManageEnv env;
        env.open();
        // Stored directly, because two spellings of one word cannot both get into the list by
        // searching: the later would replace the earlier.
        RecentSearches::store({"Report", "report", "lunch"});
        SearchState s(env.state(), QStringLiteral("INBOX"));
        s.open();
        s.removeRecent(QStringLiteral("report"));
        QCOMPARE(s.recents(), (QStringList{"Report", "lunch"}));
        QCOMPARE(RecentSearches::load(), (QStringList{"Report", "lunch"}));
    }

    void resultOpensReaderWithVisibleRows() {
        MailManageEnv env;
        env.open();
        SearchState s(env.state(), QStringLiteral("INBOX"));
        runTask(s.run(QStringLiteral("report")));
        QString subject, folder;
        // Starting at -1 makes a signal that never came show up as a failure, since neither value
        // can come from a real row.
        int count = -1, index = -1;
        connect(&s, &SearchState::openReader, this, [&](const MailRow& row, const QString& f, const QList<MailRow>& rows, int i) {
            subject = row.subject;
            folder = f;
            count = int(rows.size());
            index = i;
        });
        // The index counts within the visible rows, and the signal carries that whole list along
        // with the place in it. The checks follow without a wait, so the signal has to come during
        // this call.
        s.openAt(1);
        QCOMPARE(subject, QStringLiteral("Report draft"));
        QCOMPARE(folder, QStringLiteral("INBOX"));
        QCOMPARE(count, 2);
        QCOMPARE(index, 1);
    }

    // --- folders ---

    void folderRequests_data() {
        // An op is a verb and its argument, parted by a colon. An empty path means that nothing
        // may be sent; otherwise body is the exact JSON expected and after is the folder list once
        // the change is through.
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("create at the top") << "create:Travel" << "folders" << QJsonObject{{"name", "Travel"}}
                                           << QStringList{"INBOX.Work", "INBOX.Work.Reports", "INBOX.Work2", "INBOX.Travel"};
        // The new folder lands among the subfolders of its parent, ahead of Work2, and not at the
        // end of the list.
        QTest::newRow("create below") << "createSub:Q4" << "folders" << QJsonObject{{"name", "Q4"}, {"parent", "INBOX.Work"}}
                                      << QStringList{"INBOX.Work", "INBOX.Work.Reports", "INBOX.Work.Q4", "INBOX.Work2"};
        QTest::newRow("create blank") << "create:   " << QString() << QJsonObject{} << QStringList{};
        QTest::newRow("rename unchanged") << "rename:Work" << QString() << QJsonObject{} << QStringList{};
        // A change of case alone counts as a new name, unlike the unchanged name above. The
        // subfolder's path changes along with its parent's.
        QTest::newRow("rename in another case") << "rename:work" << "folders/rename" << QJsonObject{{"path", "INBOX.Work"}, {"name", "work"}}
                                                << QStringList{"INBOX.work", "INBOX.work.Reports", "INBOX.Work2"};
        // The empty argument is the parent dialog's answer for the top level. It is sent as an
        // explicit null.
        QTest::newRow("move to the top") << "moveReports:" << "folders/move" << QJsonObject{{"path", "INBOX.Work.Reports"}, {"parent", QJsonValue()}}
                                         << QStringList{"INBOX.Work", "INBOX.Work2", "INBOX.Reports"};
        // The whole branch moves: Reports ends up two levels below Work2.
        QTest::newRow("move under a parent") << "moveWork:INBOX.Work2" << "folders/move"
                                             << QJsonObject{{"path", "INBOX.Work"}, {"parent", "INBOX.Work2"}}
                                             << QStringList{"INBOX.Work2", "INBOX.Work2.Work", "INBOX.Work2.Work.Reports"};
        // Work is at the top already, so this answer changes nothing and no request goes out. The
        // next row does the same for a folder below a parent.
        QTest::newRow("top level stays") << "moveWork:" << QString() << QJsonObject{} << QStringList{};
        QTest::newRow("same parent") << "moveReports:INBOX.Work" << QString() << QJsonObject{} << QStringList{};
        // Work already has this colour. Picking it again sends it once more; it neither clears the
        // colour nor skips the request.
        QTest::newRow("marked colour again") << "color:#1a73e8" << "folders/color" << QJsonObject{{"path", "INBOX.Work"}, {"color", "#1a73e8"}}
                                             << QStringList{"INBOX.Work", "INBOX.Work.Reports", "INBOX.Work2"};
    }
    void folderRequests() {
        QFETCH(QString, op);
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        QFETCH(QStringList, after);
        MailManageEnv env;
        env.open();
        FoldersState s(env.state());
        runTask(s.load());
        QCOMPARE(s.folders().size(), 3);
        // Copies, because the state's list is loaded anew after a change while the folder is still
        // needed as it was.
        const MailFolder work = s.folders().at(0);
        const MailFolder reports = s.folders().at(1);
        const int revBefore = env.state().rev();
        const QString verb = op.section(QLatin1Char(':'), 0, 0);
        // Takes everything after the first colon, so "moveWork:INBOX.Work2" gives "INBOX.Work2"
        // and "moveReports:" gives an empty string.
        const QString arg = op.section(QLatin1Char(':'), 1);
        // The name dialog answers trimmed, as the real one does.
        s.hooks().askName = [arg](const FolderNamePrompt&, FoldersState::NameAnswer answer) { answer(arg.trimmed()); };
        // Both hooks answer within the call, so no dialog opens and the request, if there is one,
        // follows from the operation itself.
        s.hooks().askParent = [arg](const MailFolder&, const QList<MailFolder>&, FoldersState::ParentAnswer answer) { answer(arg); };
        const QStringList pathsBefore = env.mailPaths();
        RepliesTaken replies(env.servers.mail());
        if (verb == QLatin1String("create")) s.create();
        else if (verb == QLatin1String("createSub")) s.create(work);
        else if (verb == QLatin1String("rename")) s.rename(work);
        else if (verb == QLatin1String("moveReports")) s.move(reports);
        else if (verb == QLatin1String("moveWork")) s.move(work);
        else if (verb == QLatin1String("color")) runTask(s.setColor(work, arg));
        // For the rows where nothing may change: the list of requested paths and the revision must
        // both be as they were before the operation.
        if (path.isEmpty()) {
            QVERIFY(replies.waitAll());  // a change would be out now
            QCOMPARE(env.mailPaths(), pathsBefore);
            QCOMPARE(env.state().rev(), revBefore);
            return;
        }
        // The revision rises after a successful change, so it serves as the sign that the
        // operation is through and the folder list can be compared.
        QVERIFY(waitUntil([&env, revBefore] { return env.state().rev() > revBefore; }, 10000));
        QList<RecordedRequest> calls = env.mailCalls(path);
        // Creating posts to the same path that the list is read from, so the reads are taken out
        // before counting.
        calls.removeIf([](const RecordedRequest& r) { return r.method == "GET"; });
        QCOMPARE(calls.size(), 1);
        const QJsonObject sent = calls.first().json.toObject();
        QCOMPARE(sent, body);
        // "parent" is absent at the top level and null for a move to the top.
        QCOMPARE(sent.contains(QStringLiteral("parent")), body.contains(QStringLiteral("parent")));
        QCOMPARE(managePaths(s.folders()), after);
        QVERIFY(!env.toastIsError());
        QVERIFY(!env.toastText().isEmpty());
    }

    void moveTargets_data() {
        // The number is an index into the list built in the test: 0 is Work, 1 is A, 2 is B, 3 is
        // Work2 and 4 is Home.
        QTest::addColumn<int>("moved");
        QTest::addColumn<QStringList>("targets");
        // A folder cannot go into itself or anything below it, so Work, A and B drop out. Work2
        // merely begins with the same letters; a bare prefix test on the path would wrongly lose
        // it.
        QTest::newRow("Work: Work2 stays") << 0 << QStringList{"INBOX.Work2", "INBOX.Home"};
        // The present parent, Work, is still offered. Choosing it is harmless, as the "same
        // parent" row of folderRequests shows: nothing is sent.
        QTest::newRow("Work.A") << 1 << QStringList{"INBOX.Work", "INBOX.Work2", "INBOX.Home"};
        QTest::newRow("Work2") << 3 << QStringList{"INBOX.Work", "INBOX.Work.A", "INBOX.Work.A.B", "INBOX.Home"};
    }
    void moveTargets() {
        QFETCH(int, moved);
        const QList<MailFolder> all{manageFolder("INBOX.Work", "Work", "", 0), manageFolder("INBOX.Work.A", "A", "INBOX.Work", 1),
                                    manageFolder("INBOX.Work.A.B", "B", "INBOX.Work.A", 2), manageFolder("INBOX.Work2", "Work2", "", 0),
                                    manageFolder("INBOX.Home", "Home", "", 0)};
        QTEST(managePaths(FoldersState::moveTargets(all, all.at(moved))), "targets");
    }

    void reorderFirstOfThree() {
        MailManageEnv env;
        env.open();
        FoldersState s(env.state());
        runTask(s.load());
        const int rev = env.state().rev();
        // Work moves past its sibling Work2 together with its subfolder.
        runTask(s.reorder(0, 2));
        // The server gets the complete flat order, subfolders included, and not just the folder
        // that moved.
        QCOMPARE(env.lastBody(QStringLiteral("folders/order")).value("order").toArray(),
                 (QJsonArray{"INBOX.Work2", "INBOX.Work", "INBOX.Work.Reports"}));
        QCOMPARE(managePaths(s.folders()), (QStringList{"INBOX.Work2", "INBOX.Work", "INBOX.Work.Reports"}));
        // Exactly one step, so a single reorder makes those who watch the revision refresh once.
        QCOMPARE(env.state().rev(), rev + 1);
        QCOMPARE(env.toastText(), L::t(QStringLiteral("app_folder_order_saved")));
    }

    void reorderFailureBringsServerOrderBack() {
        MailManageEnv env;
        env.open();
        FoldersState s(env.state());
        runTask(s.load());
        // Fails the next order request only; the folder list can still be read afterwards.
        env.servers.mail().once(Route::post(QStringLiteral("api/mobile/v1/folders/order")), Reply::error(500, QStringLiteral("busy"), QStringLiteral("Try later")));
        const int rev = env.state().rev();
        runTask(s.reorder(0, 2));
        // The moved order must not stay on screen after a refusal, so the list has to match the
        // server's again.
        QCOMPARE(managePaths(s.folders()), (QStringList{"INBOX.Work", "INBOX.Work.Reports", "INBOX.Work2"}));
        QVERIFY(env.toastIsError());
        QVERIFY(env.toastText().startsWith(L::t(QStringLiteral("fail_prefix"))));
        QVERIFY(env.toastText().contains(QStringLiteral("Try later")));
        // Nothing changed on the server, so the revision must not tell others to refresh.
        QCOMPARE(env.state().rev(), rev);
    }

    void palette_data() {
        QTest::addColumn<QJsonArray>("server");
        QTest::addColumn<QStringList>("shown");
        // An empty list from the server falls back on the eight built-in colours. A list that was
        // sent replaces them completely, as the next row shows with three.
        QTest::newRow("none sent") << QJsonArray{}
                                   << QStringList{"#1a73e8", "#188038", "#e37400", "#d93025", "#9334e6", "#12b5cb", "#e52592", "#a8a116"};
        QTest::newRow("three sent") << QJsonArray{"#111111", "#222222", "#333333"} << QStringList{"#111111", "#222222", "#333333"};
    }
    void palette() {
        QFETCH(QJsonArray, server);
        MailManageEnv env;
        env.open(server);
        FoldersState s(env.state());
        runTask(s.load());
        QTEST(s.palette(), "shown");
        // The swatch of a colour written in capitals is the marked one.
        QVERIFY(FoldersState::swatchMarked(s.folders().at(0), QStringLiteral("#1a73e8")));
        QVERIFY(!FoldersState::swatchMarked(s.folders().at(1), QStringLiteral("#1a73e8")));
        QCOMPARE(FoldersState::indentOf(2), 50);
    }

    void deleteAsksFirst() {
        MailManageEnv env;
        env.open();
        FoldersState s(env.state());
        runTask(s.load());
        bool answer = false;
        QString askedFor;
        // Captures answer by reference, so the same hook says no the first time and yes once the
        // variable is flipped.
        s.hooks().askDelete = [&answer, &askedFor](const MailFolder& f, FoldersState::YesNo yes) {
            askedFor = f.name;
            yes(answer);
        };
        RepliesTaken replies(env.servers.mail());
        s.remove(s.folders().at(0));
        QVERIFY(replies.waitAll());  // a delete would be out now
        QCOMPARE(askedFor, QStringLiteral("Work"));
        QCOMPARE(env.mailCalls(QStringLiteral("folders/delete")).size(), 0);
        answer = true;
        s.remove(s.folders().at(0));
        // Deleting Work takes its subfolder Reports with it, so three folders become one.
        QVERIFY(waitUntil([&s] { return s.folders().size() == 1; }, 10000));
        QCOMPARE(managePaths(s.folders()), QStringList{"INBOX.Work2"});
        QCOMPARE(env.toastText(), L::t(QStringLiteral("folder_deleted")));
    }

    void loadFailureOverEmptyList() {
        MailManageEnv env;
        env.open();
        // Set with on and not once, so the list keeps failing however often it is asked for. It is
        // in place before the first load, which leaves no older list to fall back on.
        env.servers.mail().on(Route::get(QStringLiteral("api/mobile/v1/folders")), Reply::error(500, QStringLiteral("down")));
        FoldersState s(env.state());
        runTask(s.load());
        QVERIFY(s.error());
        QVERIFY(s.folders().isEmpty());
        QVERIFY(!s.loading());
    }

    // --- scheduled sends ---

    void scheduledActions_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("toastKey");
        // Says whether the mailbox revision rises. Among these actions sending now does that; a
        // new time or a cancelled send leaves it alone.
        QTest::addColumn<bool>("bumps");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("send now") << "now" << "scheduled/send-now" << "toast_sent" << true << QStringList{"b2"};
        QTest::newRow("reschedule") << "resched" << "scheduled/reschedule" << "app_sch_resched_ok" << false << QStringList{"a1", "b2"};
        QTest::newRow("cancel") << "cancel" << "scheduled/cancel" << "app_sch_canceled" << false << QStringList{"b2"};
        // Declining the question and closing the time dialog both come to nothing: no request, no
        // toast and both mails still listed.
        QTest::newRow("cancel declined") << "decline" << QString() << QString() << false << QStringList{"a1", "b2"};
        QTest::newRow("time dialog closed") << "noTime" << QString() << QString() << false << QStringList{"a1", "b2"};
    }
    void scheduledActions() {
        QFETCH(QString, action);
        QFETCH(QString, path);
        QFETCH(QString, toastKey);
        QFETCH(QStringList, left);
        MailManageEnv env;
        env.open();
        ScheduledState s(env.state());
        runTask(s.load());
        QCOMPARE(s.bodyCase(), QStringLiteral("list"));
        // A copy, since the action may replace the list that this entry comes from.
        const ScheduledSend first = s.items()->first();
        const QDateTime newTime = first.when().addDays(1);
        QString askedSubject;
        s.hooks().askWhen = [&](const QDateTime& initial, std::function<void(std::optional<QDateTime>)> answer) {
            // The time dialog has to open at the mail's present time, not at the current one.
            QCOMPARE(initial, first.when());
            answer(action == QLatin1String("noTime") ? std::nullopt : std::optional<QDateTime>(newTime));
        };
        s.hooks().askCancel = [&](const QString& subject, std::function<void(bool)> answer) {
            askedSubject = subject;
            answer(action == QLatin1String("cancel"));
        };
        const int rev = env.state().rev();
        // sendNow hands back a task that can be run to its end. The other two go through a hook
        // and return without one, so their outcome is awaited further down.
        if (action == QLatin1String("now")) runTask(s.sendNow(first));
        else if (action == QLatin1String("resched") || action == QLatin1String("noTime")) s.reschedule(first);
        else s.cancel(first);
        if (path.isEmpty()) {
            // The answers come at once, and a change marks its card busy before it sends.
            QVERIFY(s.busyIds().isEmpty());
            QCOMPARE(env.mailCalls(QStringLiteral("scheduled/cancel")).size() + env.mailCalls(QStringLiteral("scheduled/reschedule")).size(), 0);
        } else {
            QVERIFY(waitUntil([&env, path] { return env.mailCalls(path).size() == 1; }, 10000));
            // A card stops being busy when its action is over, so the toast and the remaining ids
            // can be checked after this without another wait.
            QVERIFY(waitUntil([&s] { return s.busyIds().isEmpty(); }, 10000));
            QCOMPARE(env.lastBody(path).value("id").toString(), QStringLiteral("a1"));
            if (action == QLatin1String("resched")) {
                // The new time travels as milliseconds since the epoch, and the toast names the
                // same moment in readable form.
                QCOMPARE(env.lastBody(path).value("fireAt").toInteger(), newTime.toMSecsSinceEpoch());
                QCOMPARE(env.toastText(), L::t(toastKey, {{QStringLiteral("when"), fmtWhen(newTime)}}));
            } else {
                QCOMPARE(env.toastText(), L::t(toastKey));
            }
        }
        if (action == QLatin1String("cancel") || action == QLatin1String("decline")) QCOMPARE(askedSubject, QStringLiteral("Weekly summary"));
        // Compared as a bool, so the row asks whether the revision rose and not by how much.
        QTEST(env.state().rev() > rev, "bumps");
        QStringList ids;
        for (const ScheduledSend& x : *s.items()) ids.append(x.id);
        QCOMPARE(ids, left);
    }

    // Needs no server: the texts come from static functions. An empty subject gets a placeholder,
    // and the preview with its dot is added only when there is one.
    void scheduledCardTexts() {
        ScheduledSend s;
        s.to = QStringLiteral("bo@x.test");
        QCOMPARE(ScheduledState::subjectOf(s), L::t(QStringLiteral("rd_no_subject")));
        QCOMPARE(ScheduledState::lineOf(s), L::t(QStringLiteral("rd_to")) + QStringLiteral(": bo@x.test"));
        s.preview = QStringLiteral("Hi");
        QCOMPARE(ScheduledState::lineOf(s), L::t(QStringLiteral("rd_to")) + QStringLiteral(": bo@x.test · Hi"));
    }

    void failedActionToastsTheReason() {
        MailManageEnv env;
        env.open();
        ScheduledState s(env.state());
        runTask(s.load());
        env.servers.mail().once(Route::post(QStringLiteral("api/mobile/v1/scheduled/send-now")),
                                Reply::error(409, QStringLiteral("already_sent"), QStringLiteral("Already on its way")));
        // Counted after the first load, so that any reload caused by the failed send would show as
        // a difference.
        const int loads = env.mailCalls(QStringLiteral("scheduled")).size();
        runTask(s.sendNow(s.items()->first()));
        QVERIFY(env.toastIsError());
        // The server's message stands alone here, without the prefix that a failed folder reorder
        // puts in front.
        QCOMPARE(env.toastText(), QStringLiteral("Already on its way"));
        QCOMPARE(env.mailCalls(QStringLiteral("scheduled")).size(), loads);
        QCOMPARE(s.items()->size(), 2);
        // The card has to be freed after a failure too, or its actions would stay blocked with the
        // mail still waiting in the list.
        QVERIFY(s.busyIds().isEmpty());
    }

    void busyIdsOverlap() {
        MailManageEnv env;
        env.open();
        ScheduledState s(env.state());
        runTask(s.load());
        // Holding this answer for 600 ms keeps the first mail busy while the second one is
        // cancelled from start to finish.
        env.servers.mail().once(Route::post(QStringLiteral("api/mobile/v1/scheduled/send-now")),
                                Reply::json(QJsonObject{{"ok", true}}).after(600));
        const ScheduledSend a = s.items()->at(0);
        const ScheduledSend b = s.items()->at(1);
        ScheduledState::spawn(s.sendNow(a));
        // Checked without a wait: the card has to be marked busy before the task first pauses, so
        // that a second tap finds it taken.
        QVERIFY(s.busy(a.id));
        s.hooks().askCancel = [](const QString&, std::function<void(bool)> yes) { yes(true); };
        s.cancel(b);
        QVERIFY(s.busy(b.id));
        QVERIFY(waitUntil([&s, &b] { return !s.busy(b.id); }, 10000));
        // The slower send still runs and its card stays busy.
        QVERIFY(s.busy(a.id));
        QVERIFY(waitUntil([&s] { return s.busyIds().isEmpty(); }, 10000));
    }

    void failedReloadShowsError() {
        MailManageEnv env;
        env.open();
        ScheduledState s(env.state());
        QCOMPARE(s.bodyCase(), QStringLiteral("loading"));
        runTask(s.load());
        QCOMPARE(s.bodyCase(), QStringLiteral("list"));
        // Fails one load; the third load below gets the normal answer again.
        env.servers.mail().once(Route::get(QStringLiteral("api/mobile/v1/scheduled")), Reply::error(503, QStringLiteral("down")));
        runTask(s.load());
        QCOMPARE(s.bodyCase(), QStringLiteral("error"));
        // The items of the first load are kept behind the error, which is why the next load can
        // show them at once instead of the loading state.
        QVERIFY(s.items());
        ScheduledState::spawn(s.load());
        QCOMPARE(s.bodyCase(), QStringLiteral("list"));  // the older list again while the reply is awaited
        // The third request is the spawned load: one good, one failed and this one. Waiting for it
        // keeps the test from ending before that load has reached the server.
        QVERIFY(waitUntil([&env] { return env.mailCalls(QStringLiteral("scheduled")).size() == 3; }, 10000));
    }
};

QUILTA_TEST(MailManageTest)
#include "test_mail_manage.moc"

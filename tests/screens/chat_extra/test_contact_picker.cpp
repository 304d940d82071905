// The contact picker over the engine's directory and agents: its sections and empty states, one
// open at a time, an existing direct conversation reused without a request, and a group created
// from the picker that closes it with the new group's id.
#include "extra_test_env.h"

#include "core/base/fire_and_forget.h"
#include "screens/chat_extra/contact_picker_screen.h"
#include "screens/chat_extra/extra_rules.h"
#include "screens/chat_extra/group_editor.h"
#include "support/test_registry.h"
#include "support/wait_until.h"
#include "widgets/rows.h"
#include "widgets/surfaces.h"

#include <QCoro/QCoroTask>
#include <QtWidgets/QLineEdit>

using namespace quilta;
using namespace quilta::test;

namespace {

// Person 3 already has a direct conversation in this suite, person 4 has none, and 5 is a bot that
// belongs under the agents. That gives the counts 2 and 1 in the section titles.
QJsonArray pickerDirectory() {
    return QJsonArray{QJsonObject{{"id", 3}, {"name", "Ana Lima"}, {"department_name", "Sales"}},
                      QJsonObject{{"id", 4}, {"name", "Bruno"}, {"presence", "away"}},
                      QJsonObject{{"id", 5}, {"name", "Helper Bot"}, {"is_bot", true}}};
}

}  // namespace

class ContactPickerTest : public QObject {
    Q_OBJECT
    std::unique_ptr<ExtraTestEnv> env_;

private slots:
    void init() {
        env_ = std::make_unique<ExtraTestEnv>();
        // Conversation 60 with person 3 is loaded from the start. The reuse test depends on it,
        // and so does the check that a second open is ignored.
        QVERIFY(env_->start({directConv(60, QJsonObject{{"id", 3}, {"name", "Ana Lima"}})}, pickerDirectory()));
    }
    void cleanup() { env_.reset(); }

    void sectionsAndEmptyStates() {
        auto* page = env_->show(new ContactPickerScreen(env_->engine()));
        QVERIFY(env_->find("picker-new-group"));
        QCOMPARE(env_->find<SectionLabel>("picker-contacts")->text(), QString("Contacts · 2"));
        QCOMPARE(env_->find<SectionLabel>("picker-agents")->text(), QString("AI agents · 1"));
        QVERIFY(!env_->find("picker-row-7"));
        page->setSearchText("nobody matches");
        env_->settle();
        // With a search text that matches nobody, the empty state speaks of results. Further down,
        // with no people at all and no search, it speaks of contacts.
        QCOMPARE(env_->find<EmptyState>("picker-empty")->text(), QString("No results."));
        QVERIFY(env_->find("picker-new-group"));  // always there
        // Contacts and agents are separate sources, and both must be empty before the second text
        // can appear; one remaining agent would still be a row.
        env_->engine().contacts.set({});
        env_->engine().agents.set({});
        page->setSearchText("");
        env_->settle();
        QCOMPARE(env_->find<EmptyState>("picker-empty")->text(), QString("No other contacts."));
    }

    void existingDirectConversationClosesAtOnce() {
        qint64 picked = 0;
        auto* page = env_->pushOver(new ContactPickerScreen(env_->engine(), [&picked](qint64 id) { picked = id; }));
        // A QPointer turns null when its object is deleted, so it can tell that the picker is
        // really gone, where a plain pointer would dangle.
        QPointer<ContactPickerScreen> guard(page);
        QTest::mouseClick(env_->find("picker-row-3"), Qt::LeftButton);
        QVERIFY(waitUntil([&picked] { return picked != 0; }, 5000));
        QCOMPARE(picked, qint64(60));
        // Other requests to open a conversation may be recorded, so the loop does not ask for none
        // at all. It asks that none of them names a person.
        for (const RecordedRequest& r : env_->chat().requests(Route::chatAction("open_conversation")))
            QVERIFY(r.value("user_id").isEmpty());  // no request for the person
        env_->settle();
        QVERIFY(!guard);
    }

    void oneOpenAtATime() {
        // The answer is held back for 300 ms. That leaves time to see the opening state and to try
        // a second open while the first is still running.
        env_->chat().once(Route::chatAction("open_conversation"), Reply::json(QJsonObject{
            {"conversation", QJsonObject{{"id", 504}, {"type", "direct"}, {"other_user", QJsonObject{{"id", 4}}}}},
            {"messages", QJsonArray()}}).after(300));
        qint64 picked = 0;
        auto* page = env_->pushOver(new ContactPickerScreen(env_->engine(), [&picked](qint64 id) { picked = id; }));
        // Person 4 has no conversation yet, so this has to ask the server, unlike person 3.
        fireAndForget(page->open(4));
        env_->settle();
        QCOMPARE(page->openingId().value_or(0), qint64(4));
        QVERIFY(env_->find("picker-spinner"));
        fireAndForget(page->open(3));  // ignored while one opens
        QVERIFY(waitUntil([&picked] { return picked != 0; }, 10000));
        // Had the second open run, it would have found conversation 60 without a request and
        // reported 60 well before the delayed 504.
        QCOMPARE(picked, qint64(504));
    }

    // End to end: "New group", tick a person, name it, create: the picker closes with the new id.
    void createGroupFromPicker() {
        qint64 picked = 0;
        auto* page = env_->pushOver(new ContactPickerScreen(env_->engine(), [&picked](qint64 id) { picked = id; }));
        QPointer<ContactPickerScreen> guard(page);
        QTest::mouseClick(env_->find("picker-new-group"), Qt::LeftButton);
        QVERIFY(waitUntil([this] { return env_->nav->depth() == 3; }, 5000));
        auto* editor = qobject_cast<GroupEditor*>(env_->nav->top());
        QVERIFY(editor);
        // Opened from the picker, the editor creates a group; it has none to load, so the test can
        // fill it in straight away.
        QVERIFY(!editor->editMode());
        editor->findChild<QLineEdit*>(QStringLiteral("group-name"))->setText(QStringLiteral("Sales trio"));
        editor->toggle(3);
        editor->toggle(4);
        fireAndForget(editor->save());
        QVERIFY(waitUntil([&picked] { return picked != 0; }, 10000));
        // Id 900 appears nowhere in the test's own data, so it must have come from the server's
        // answer to the creation.
        QCOMPARE(picked, qint64(900));
        env_->settle();
        QVERIFY(!guard);
        // Both the editor and the picker are closed, which leaves only the first screen.
        QCOMPARE(env_->nav->depth(), 1);
    }

    void cancelledGroupLeavesPickerOpen() {
        qint64 picked = 0;
        auto* page = env_->pushOver(new ContactPickerScreen(env_->engine(), [&picked](qint64 id) { picked = id; }));
        QPointer<ContactPickerScreen> guard(page);
        QTest::mouseClick(env_->find("picker-new-group"), Qt::LeftButton);
        QVERIFY(waitUntil([this] { return env_->nav->depth() == 3; }, 5000));
        // Only the editor on top is closed. No group was made, so the picker must stay and its
        // callback must not run.
        env_->nav->maybePop();
        env_->settle(8);
        QVERIFY(guard);
        // The value is still the initial 0: the callback was never given an id.
        QCOMPARE(picked, qint64(0));
        QCOMPARE(env_->nav->depth(), 2);
    }
};

QUILTA_TEST(ContactPickerTest)
#include "test_contact_picker.moc"

// The person page drawn for people to look at: a colleague, an agent and the signed-in user, at
// 1280 × 800 and at 560 px wide (QUILTA_GALLERY_DIR keeps them).
#include "people_test_env.h"

#include "core/models/chat_user.h"
#include "support/test_registry.h"
#include "support/wait_until.h"
#include "widgets/gallery.h"

#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

// Opens the page once per person and width and saves a picture each time, so three rows and two
// widths give six images. Apart from the start of the environment and the end of loading nothing
// is checked, so a changed look does not fail here.
class PeopleRendersTest : public QObject {
    Q_OBJECT

private slots:
    // The ids have to match the profiles inserted in renders(); 7 is the user the environment
    // signs in.
    void renders_data() {
        QTest::addColumn<qint64>("userId");
        QTest::newRow("colleague") << qint64(3);
        QTest::newRow("agent") << qint64(9);
        QTest::newRow("me") << qint64(7);
    }
    void renders() {
        QFETCH(qint64, userId);
        Gallery gallery;
        // Each width gets an environment of its own, so the second page loads from scratch instead
        // of finding the first one's data.
        for (const QSize size : {QSize(1280, 800), QSize(560, 800)}) {
            PeopleTestEnv env;
            QVERIFY(env.start());
            // The colleague also gets a record in the engine; for the agent and the user the test
            // supplies just a profile.
            env.engine().contacts.set({ChatUser::fromJson(QJsonObject{{"id", 3}, {"name", "Ana Lima"}, {"presence", "online"}})});
            env.settings.profiles.insert(
                3, QJsonObject{{"id", 3}, {"name", "Ana Lima"}, {"email", "ana@quilta.test"}, {"phone", "+81 3 0000 0003"},
                               {"department_name", "Sales"}, {"role_labels", QJsonObject{{"en", "Team member"}}},
                               {"presence", "online"}, {"is_guest", true}});
            env.settings.profiles.insert(
                9, QJsonObject{{"id", 9}, {"name", "Quilta Assistant"}, {"role", "BOT"}, {"is_bot", true}, {"presence", "online"},
                               {"agent_about", QJsonObject{{"desc", QJsonObject{{"en", "Answers questions about the workspace."}}},
                                                           {"specialty", "Workspace assistant"},
                                                           {"domains", QJsonArray{"Onboarding", "Summaries", "Drafts"}},
                                                           {"how", QJsonObject{{"en", "Reads the conversation it is asked in."}}}}}});
            env.settings.profiles.insert(7, QJsonObject{{"id", 7}, {"name", "Test User"}, {"email", "me@quilta.test"},
                                                        {"department_name", "Operations"}, {"presence", "busy"}});
            auto* page = env.show(new UserDetailScreen(env.engine(), userId), size);
            QVERIFY(waitUntil([page] { return !page->isLoading(); }, 10000));
            env.settle(8);
            // Tag and width make the name, such as person-agent-560. Without the width the second
            // picture would take the name of the first.
            gallery.save(env.window.get(), QStringLiteral("person-%1-%2").arg(QString(QTest::currentDataTag())).arg(size.width()));
        }
    }
};

QUILTA_TEST(PeopleRendersTest)
#include "test_people_renders.moc"

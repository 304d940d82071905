// The pages drawn for people to look at (QUILTA_GALLERY_DIR keeps them): the information page of
// a person, a group, a website visitor and the self memo, the group editor in both modes and the
// contact picker, at 1280 × 800 and at 560 px wide. Also: every text these pages add exists in
// all seven languages.
#include "extra_test_env.h"

#include "core/text/i18n.h"
#include "screens/chat_extra/contact_picker_screen.h"
#include "screens/chat_extra/group_editor.h"
#include "support/test_registry.h"
#include "support/wait_until.h"
#include "widgets/gallery.h"

#include <QtWidgets/QLineEdit>
#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {

// One conversation for each header the pictures show: group 40, person 60, website visitor 70 and
// self memo 80. The visitor's details travel inside the conversation itself, which is why that
// page needs no request of its own.
QJsonArray renderConversations() {
    return QJsonArray{
        groupConv(40, "Design Team"),
        directConv(60, QJsonObject{{"id", 3}, {"name", "Ana Lima"}, {"presence", "online"}}),
        QJsonObject{{"id", 70}, {"type", "direct"}, {"source", "site"}, {"name", "Maria Souza"},
                    {"visitor", QJsonObject{{"name", "Maria Souza"}, {"email", "maria@example.test"}, {"phone", "+55 11 5555"},
                                            {"company", "Acme Ltda."}}},
                    {"assigned_user_name", "Bruno Costa"}, {"last_message_at", "2024-05-01 09:00:00"}},
        QJsonObject{{"id", 80}, {"type", "self"}, {"is_self", true}, {"name", "Me"}, {"last_message_at", "2024-05-01 08:00:00"}},
    };
}

// The people differ in which field can fill their second line: 3 has a department, 4 a presence, 5
// only an email and 9 an agent specialty. One picture of the picker thus shows several kinds of
// subtitle.
QJsonArray renderDirectory() {
    return QJsonArray{QJsonObject{{"id", 3}, {"name", "Ana Lima"}, {"department_name", "Sales"}, {"presence", "online"}},
                      QJsonObject{{"id", 4}, {"name", "Bruno Costa"}, {"presence", "away"}, {"is_guest", true}},
                      QJsonObject{{"id", 5}, {"name", "Chen Wei"}, {"email", "chen@x.test"}},
                      QJsonObject{{"id", 9}, {"name", "Quilta Assistant"}, {"is_bot", true}, {"agent_specialty", "Answers questions"}}};
}

}  // namespace

// There is no init here: each picture builds its own environment inside the test function, because
// one row needs two of them, one for each size.
class ExtraRendersTest : public QObject {
    Q_OBJECT

private slots:
    // Eight pages at two sizes make sixteen pictures. The row name is also the first part of the
    // picture's name, so renaming a row renames its pictures.
    void renders_data() {
        QTest::addColumn<QString>("page");
        for (const char* name : {"info-person", "info-group", "info-visitor", "info-self", "info-media", "editor-create",
                                 "editor-edit", "picker"})
            QTest::newRow(name) << QString(name);
    }
    void renders() {
        QFETCH(QString, page);
        // The gallery lives outside the loop and takes both sizes, while the environment inside is
        // rebuilt, so the narrow picture does not inherit state from the wide one.
        Gallery gallery;
        for (const QSize size : {QSize(1280, 800), QSize(560, 800)}) {
            ExtraTestEnv env;
            QVERIFY(env.start(renderConversations(), renderDirectory()));
            // Group, media and profile are put in place before any page is shown, since a page may
            // ask for them as soon as it opens.
            env.groups.setGroup(40, FakeChatGroups::sampleGroup());
            // Videos and images alternate, so both kinds of cell stand side by side in the grid.
            env.groups.setMedia(40, QJsonArray{
                QJsonObject{{"attachment_kind", "video"}, {"attachment_url", "/u/v.mp4"}},
                QJsonObject{{"attachment_kind", "image"}, {"attachment_url", "/u/a.png"}},
                QJsonObject{{"attachment_kind", "video"}, {"attachment_url", "/u/w.mp4"}},
                QJsonObject{{"attachment_kind", "image"}, {"attachment_url", "/u/b.png"}}});
            env.settings.profiles.insert(3, QJsonObject{{"id", 3}, {"name", "Ana Lima"}, {"presence", "online"},
                                                        {"email", "ana@quilta.test"}, {"phone", "+81 3 0000 0003"},
                                                        {"department_name", "Sales"},
                                                        {"role_labels", QJsonObject{{"en", "Account manager"}}}});
            // Every request the page makes is answered before its picture is taken.
            int asked = 0;
            // Both counters start after the environment has started, so requests that came in
            // before this point are not in "asked".
            int answered = 0;
            connect(&env.chat(), &FakeHttpServer::requestReceived, &env.chat(), [&asked] { ++asked; });
            connect(&env.chat(), &FakeHttpServer::replied, &env.chat(), [&answered] { ++answered; });
            QWidget* shown = nullptr;
            if (page.startsWith("info")) {
                // The group page and the media page both use conversation 40; "info-media" differs
                // only by the tab chosen afterwards.
                const qint64 id = page == "info-person" ? 60 : page == "info-visitor" ? 70 : page == "info-self" ? 80 : 40;
                auto* info = env.show(new ChatInfoScreen(env.engine(), id), size);
                if (page == "info-media") info->selectTab(1);
                // the person and the group ask the server; the visitor and the self page do not
                QVERIFY(id == 70 || id == 80 || waitUntil([&env] { return env.chat().requestCount() > 0; }, 3000));
                shown = info;
            } else if (page == "editor-create") {
                // A new group starts empty, so a name and one ticked person are filled in to draw
                // the form in use.
                auto* editor = env.show(new CreateGroupScreen(env.engine()), size);
                editor->findChild<QLineEdit*>(QStringLiteral("group-name"))->setText(QStringLiteral("Launch crew"));
                editor->toggle(3);
                shown = editor;
            } else if (page == "editor-edit") {
                auto* editor = env.show(new GroupSettingsScreen(env.engine(), 40), size);
                // The edit form reads the group first. Without this wait the picture could show
                // the loading state.
                QVERIFY(waitUntil([editor] { return !editor->isLoading(); }, 10000));
                shown = editor;
            } else {
                // This last branch takes every remaining row name, at present only "picker". A new
                // row without a branch of its own would draw the picker under the new name.
                shown = env.show(new ContactPickerScreen(env.engine()), size);
            }
            QVERIFY(shown);
            // The comparison is >= because a reply to a request from before the counters were
            // connected can put "answered" ahead. A page that asks nothing passes at once with 0
            // >= 0.
            QVERIFY(waitUntil([&] { return answered >= asked; }, 5000));
            // A reply that was sent still has to be read and drawn, so the window is given more
            // time before the picture.
            env.settle(8);
            // The width tells the two sizes apart: the picker is saved as "picker-1280" and
            // "picker-560".
            gallery.save(env.window.get(), QStringLiteral("%1-%2").arg(page).arg(size.width()));
        }
    }

    // Every text the pages add has a row in each extra language (English stays English only
    // where the word is the same).
    void textsInAllLanguages() {
        // Each entry must match the English text in the page's code letter for letter, with its
        // "…" and "%1", because that text is what the translation is looked up by. A text added to
        // a page should be added here too.
        const QStringList english{
            "Manage group", "Create group", "Loading group…", "Search person…", "No contacts available to add.",
            "Saving…", "Change photo", "Group name", "e.g. Production Team", "Owner", "guest", "Invite link",
            "Generating…", "Anyone who opens this link joins as an external guest in this group only.", "Leave group",
            "Delete group", "Delete the group for everyone? This cannot be undone.",
            "Are you sure you want to leave this group?", "Group saved", "Group created", "Enter a group name.",
            "Select at least one member besides yourself.", "Could not save the group.", "New conversation",
            "Tap a name to open the conversation", "New group", "Create a group with several people", "No results.",
            "No other contacts.", "AI agents", "Group info", "%1 members", "Website chat", "Unmute",
            "Conversation muted", "Conversation unmuted", "Unpin", "Manage", "Subject", "Client", "Due date",
            "Open in DORVEX", "Partner", "View in portal", "Visitor", "Assignee", "No additional info.", "you",
            "Could not complete the group action.", "Media", "Files", "No shared media yet.", "No shared files yet.",
            "No shared links yet.", "Open link", "Copy link"};
        // Four languages are enough to reach seven: English is the text itself, and Portuguese and
        // Japanese are passed at each call, so only these four depend on a table that can lack a
        // row.
        for (const QString& lang : {QStringLiteral("es"), QStringLiteral("tl"), QStringLiteral("vi"), QStringLiteral("zh")}) {
            // The language is one setting shared by the whole process, and tr reads it at the
            // moment of the call.
            AppLang::code().set(lang);
            for (const QString& text : english) {
                const QString shown = quilta::tr(QStringLiteral("pt"), QStringLiteral("ja"), text);
                // A text without a row comes back in English, so equality is taken as a missing
                // row. A word whose translation is spelled exactly like the English cannot be on
                // this list; it would fail although its row exists.
                QVERIFY2(shown != text, qPrintable(QString(lang + ": no row for " + text)));
            }
        }
        // Puts the shared language back to English, which the tests that compare English texts
        // count on.
        AppLang::code().set(QStringLiteral("en"));
    }
};

QUILTA_TEST(ExtraRendersTest)
#include "test_extra_renders.moc"

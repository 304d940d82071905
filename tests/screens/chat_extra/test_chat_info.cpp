// The information page against the fake chat server: the header by kind of conversation, the
// profile laid over the cached participant, the group's members in rank order with "(you)", the
// tabs that share one request and recover after an error, muting with its toast, a refused leave
// with its toast, and managing a group that reloads the member list when the editor closes.
#include "extra_test_env.h"

#include "core/base/fire_and_forget.h"
#include "screens/chat_extra/group_editor.h"
#include "screens/chat_extra/shared_tabs.h"
#include "support/test_registry.h"
#include "support/wait_until.h"
#include "widgets/app_bar.h"
#include "widgets/person/page_helpers.h"
#include "widgets/person/person_lines.h"
#include "widgets/rows.h"
#include "widgets/surfaces.h"

#include <QCoro/QCoroTask>
#include <QtWidgets/QLabel>

using namespace quilta;
using namespace quilta::test;

namespace {

// The tests pick these by id: 40 and 41 are groups, 60 is a person and 61 an agent. Group 41 is
// built with false as its third argument, and notAParticipant relies on that to see a page without
// manage or leave controls.
QJsonArray infoConversations() {
    return QJsonArray{groupConv(40, "Design Team"), groupConv(41, "Old group", false),
                      directConv(60, QJsonObject{{"id", 3}, {"name", "Ana Lima"}, {"presence", "away"}}),
                      directConv(61, QJsonObject{{"id", 9}, {"name", "Helper"}, {"is_bot", true}, {"role", "BOT"}})};
}

// One item for each rule the tabs apply: an image, a video whose kind is in capitals, a file with
// a separate download address, and a sticker that also says it is an image. From these four the
// grid shows two and the files tab one.
QJsonArray sampleMedia() {
    return QJsonArray{QJsonObject{{"attachment_kind", "image"}, {"attachment_url", "/u/a.png"}, {"attachment_name", "a.png"}},
                      QJsonObject{{"attachment_kind", "VIDEO"}, {"attachment_url", "/u/v.mp4"}},
                      QJsonObject{{"attachment_kind", "file"}, {"attachment_url", "/u/r.pdf"},
                                  {"attachment_download_url", "/u/r.pdf?download=1"}, {"attachment_name", "r.pdf"},
                                  {"attachment_size_bytes", 1200}},
                      QJsonObject{{"attachment_kind", "image"}, {"media_type", "sticker"}, {"attachment_url", "/stickers/s.webp"}}};
}

// Gives an empty string when the widget was not found or is not a label, since qobject_cast passes
// null through. A missing label then fails the comparison with both texts printed instead of
// crashing the run.
QString labelText(QWidget* w) {
    auto* label = qobject_cast<QLabel*>(w);
    return label ? label->text() : QString();
}

}  // namespace

class ChatInfoTest : public QObject {
    Q_OBJECT
    std::unique_ptr<ExtraTestEnv> env_;

    // Pushes the page over the screen already there, so the navigator stands at depth 2
    // afterwards. Server answers may still be on their way when this returns; a test that needs
    // one waits for it on the returned page.
    ChatInfoScreen* openInfo(qint64 id) {
        auto* page = env_->pushOver(new ChatInfoScreen(env_->engine(), id));
        env_->settle();
        return page;
    }

private slots:
    // QtTest calls this before each test function and cleanup after it, so canned replies, request
    // counts and mute state do not carry over from one test to the next.
    void init() {
        env_ = std::make_unique<ExtraTestEnv>();
        QVERIFY(env_->start(infoConversations()));
    }
    void cleanup() { env_.reset(); }

    // Id 999 is in no list, so the page must fall back to general texts and still draw its
    // actions.
    void unknownConversation() {
        auto* page = openInfo(999);
        QCOMPARE(page->headerName(), QString("Conversation"));
        QCOMPARE(page->bar()->title(), QString("Contact info"));
        QCOMPARE(page->secondLine(), QString());
        QVERIFY(env_->find("info-mute") && env_->find("info-pin"));
        QVERIFY(env_->find("info-empty"));
        // Counts cannot be negative, so a sum of 0 proves that neither request was sent for a
        // conversation the engine does not know.
        QCOMPARE(env_->count("user_profile") + env_->count("group_members"), 0);
    }

    void personHeaderAndProfile() {
        // The cached participant of conversation 60 is "away" and has no department, role or
        // email. Whatever the checks below find of those, and the "online" badge, can only come
        // from this profile.
        env_->settings.profiles.insert(3, QJsonObject{{"id", 3}, {"name", "Ana Lima"}, {"presence", "online"},
                                                      {"email", "ana@x.test"}, {"department_name", "Sales"},
                                                      {"role_labels", QJsonObject{{"en", "Buyer"}}}});
        auto* page = openInfo(60);
        // The profile arrives after the page is drawn. Reading the labels before it is held would
        // still show the cached participant.
        QVERIFY(waitUntil([page] { return page->profile().has_value(); }, 10000));
        env_->settle();
        QCOMPARE(env_->last("user_profile").value("user_id"), QString("3"));
        QCOMPARE(labelText(env_->find("info-name")), QString("Ana Lima"));
        QCOMPARE(labelText(env_->find("info-second")), QString("Buyer · Sales"));
        QCOMPARE(env_->find<PresenceBadge>("presence-badge")->state(), QString("online"));
        QVERIFY(env_->find<InfoLine>("info-line-email"));
        QVERIFY(!env_->find("info-manage") && !env_->find("info-leave"));
    }

    void agentShowsPill() {
        // The profile of the agent is refused, so the header has to be built from the cached
        // participant alone: the pill shows and there is no second line.
        env_->settings.profileReplies.insert(9, QJsonObject{{"ok", false}, {"error", "nope"}});
        openInfo(61);
        env_->settle(8);
        // This check also shows that the header was drawn, which gives the absence check after it
        // a meaning.
        QVERIFY(env_->find("info-agent"));
        QVERIFY(!env_->find("info-second"));
    }

    void groupMembersInRankOrder() {
        env_->groups.setGroup(40, FakeChatGroups::sampleGroup());
        auto* page = openInfo(40);
        QVERIFY(waitUntil([page] { return page->groupAnswer().has_value(); }, 10000));
        env_->settle();
        QCOMPARE(page->bar()->title(), QString("Group info"));
        // Every member map counts (the entry without a usable id too); the text entry does not.
        QCOMPARE(labelText(env_->find("info-second")), QString("6 members"));
        // Six, where groupFacts reads five member ids from the same sample: the row titled "Zero"
        // counts here but has no usable id for the editor.
        QCOMPARE(env_->find<SectionLabel>("info-members-label")->text(), QString("Members · 6"));
        QStringList order;
        // findChildren follows the object tree, not the position on screen, so the list compared
        // below is the order of the rows as children. Rows that are hidden within the window are
        // left out.
        for (SlimRow* row : env_->window->findChildren<SlimRow*>())
            if (row->objectName().startsWith("info-member-") && row->isVisibleTo(env_->window.get())) order << row->title();
        // Rank goes before name: "carla flag" comes second although a lower-case name would sort
        // last. "Bruno Admin" stands by name among the rest, because the order looks at the flags
        // on each member's own row.
        QCOMPARE(order, (QStringList{"Me Myself (you)", "carla flag", "Ana Plain", "Bruno Admin", "Dora Guest", "Zero"}));
        QVERIFY(env_->find("info-manage") && env_->find("info-leave"));
        QVERIFY(env_->find("info-delete-group"));
    }

    void groupFailureShowsTryAgain() {
        env_->groups.answerNotOk("group_members", "Group closed");
        auto* page = openInfo(40);
        QVERIFY(waitUntil([page] { return page->groupError().has_value(); }, 10000));
        env_->settle();
        // The text the server sent with the refusal is kept as the page's error.
        QCOMPARE(page->groupError().value_or(""), QString("Group closed"));
        QVERIFY(env_->find("info-retry"));
        // The refusal must be lifted and the group put in place before the click, or the retry
        // would meet the same answer again.
        env_->groups.clear("group_members");
        env_->groups.setGroup(40, FakeChatGroups::sampleGroup());
        QVERIFY(waitUntil([this] { return env_->find("info-retry") != nullptr; }, 5000));
        QTest::mouseClick(env_->find("info-retry"), Qt::LeftButton);
        // Both halves matter: the new answer has to be held and the old error has to be gone, or
        // the page would show a member list together with a failure.
        QVERIFY(waitUntil([page] { return page->groupAnswer().has_value() && !page->groupError(); }, 10000));
    }

    void notAParticipant() {
        openInfo(41);
        env_->settle(8);
        // All three controls are checked because leaving has more than one object name on this
        // page.
        QVERIFY(!env_->find("info-manage") && !env_->find("info-leave") && !env_->find("info-leave-group"));
    }

    void tabsShareOneRequest() {
        env_->groups.setMedia(40, sampleMedia());
        auto* page = openInfo(40);
        // The tabs are chosen by position: 1 is the media grid, 2 the files and 3 the links. Tabs
        // 1 and 2 are two views of one answer.
        page->selectTab(1);
        QVERIFY(waitUntil([page] { return page->media().has_value(); }, 10000));
        env_->settle();
        auto* grid = env_->find<SharedMediaGrid>("media-grid");
        QVERIFY(grid);
        QCOMPARE(grid->mediaModel()->rowCount(), 2);  // the sticker dropped, the file elsewhere
        // Row 1 is the item whose kind is "VIDEO", so this proves both that the kind is read
        // without regard to case and that the server's order is kept.
        QVERIFY(grid->mediaModel()->data(grid->mediaModel()->index(1), SharedMediaModel::VideoRole).toBool());
        page->selectTab(2);
        env_->settle();
        QVERIFY(env_->find("file-row-0"));
        // With a single file row, the dropped sticker has not slipped into the files tab instead.
        QVERIFY(!env_->find("file-row-1"));
        // Still one after both tabs were opened: the second tab reads what the first one fetched.
        QCOMPARE(env_->count("conversation_media"), 1);
        QCOMPARE(env_->last("conversation_media").value("conversation_id"), QString("40"));
        // Opening a file uses its download address.
        QVERIFY(env_->find("file-row-0"));
        QTest::mouseClick(env_->find("file-row-0"), Qt::LeftButton);
        QVERIFY(waitUntil([this] { return env_->nav->routeNames().contains("attachment"); }, 5000));
    }

    void tabsRecoverAfterAnError() {
        // The refusal stays in force until it is cleared below, so the retry button must not be
        // pressed before that.
        env_->groups.refuse("conversation_links", 500, "links down");
        auto* page = openInfo(40);
        page->selectTab(3);
        QVERIFY(waitUntil([page] { return page->linksError().has_value(); }, 10000));
        env_->settle();
        QCOMPARE(page->linksError().value_or(""), QString("links down"));
        QVERIFY(env_->find("tab-retry"));
        env_->groups.clear("conversation_links");
        env_->groups.setLinks(40, QJsonArray{QJsonObject{{"url", "https://www.example.test/a"}, {"created_at", "2024-05-01 10:00:00"}}});
        QVERIFY(waitUntil([this] { return env_->find("tab-retry") != nullptr; }, 5000));
        QTest::mouseClick(env_->find("tab-retry"), Qt::LeftButton);
        QVERIFY(waitUntil([page] { return page->links().has_value(); }, 10000));
        env_->settle();
        // One request was refused and one was made by the retry. The count is the baseline for the
        // check after the tab switch.
        QCOMPARE(env_->count("conversation_links"), 2);
        QCOMPARE(env_->last("conversation_links").value("limit"), QString("60"));
        QVERIFY(env_->find("link-row-0"));
        // Going to another tab and back must find the links still held, so the count stays at 2.
        page->selectTab(0);
        page->selectTab(3);
        env_->settle();
        QCOMPARE(env_->count("conversation_links"), 2);  // kept for the page
    }

    void muteToasts() {
        auto* page = openInfo(60);
        // toggleMute flips the current state, so the expected toasts depend on starting unmuted.
        QVERIFY(!env_->engine().isMuted(60));
        page->toggleMute();
        // Nothing is waited for between the toggle and these checks: the toast and the engine's
        // state must change at once, not when the server answers.
        QCOMPARE(env_->toastText(), QString("Conversation muted"));
        QVERIFY(env_->engine().isMuted(60));
        env_->settle();
        page->toggleMute();
        QCOMPARE(env_->toastText(), QString("Conversation unmuted"));
    }

    void refusedLeaveShowsToast() {
        env_->groups.setGroup(40, FakeChatGroups::sampleGroup());
        env_->groups.answerNotOk("leave_group", "owner cannot leave");
        auto* page = openInfo(40);
        QVERIFY(waitUntil([page] { return page->groupAnswer().has_value(); }, 10000));
        env_->settle();
        QVERIFY(waitUntil([this] { return env_->find("info-leave") != nullptr; }, 5000));
        QTest::mouseClick(env_->find("info-leave"), Qt::LeftButton);
        QVERIFY(waitUntil([this] { return env_->find("confirm-ok") != nullptr; }, 5000));
        QTest::mouseClick(env_->find("confirm-ok"), Qt::LeftButton);
        QVERIFY(waitUntil([this] { return env_->count("leave_group") == 1; }, 10000));
        // The count reaches 1 as soon as the request arrives, which is before the page has dealt
        // with the answer. Waiting for the busy state to end keeps the toast check from running
        // too early.
        QVERIFY(waitUntil([page] { return !page->isBusy(); }, 10000));
        env_->settle();
        // The toast is the page's general text; the server's "owner cannot leave" is not shown.
        QCOMPARE(env_->toastText(), QString("Could not complete the group action."));
        // Depth 2 means the information page is still open over the first screen. A leave that
        // went through would be expected to change that.
        QCOMPARE(env_->nav->depth(), 2);
    }

    // End to end: manage the group from its information page, change it, and see the list reload.
    void manageReloadsMembers() {
        env_->groups.setGroup(40, FakeChatGroups::sampleGroup());
        auto* page = openInfo(40);
        QVERIFY(waitUntil([page] { return page->groupAnswer().has_value(); }, 10000));
        env_->settle();
        QVERIFY(waitUntil([this] { return env_->find("info-manage") != nullptr; }, 5000));
        QTest::mouseClick(env_->find("info-manage"), Qt::LeftButton);
        // The screens are now the first one, the information page and the editor.
        QVERIFY(waitUntil([this] { return env_->nav->depth() == 3; }, 5000));
        auto* editor = qobject_cast<GroupEditor*>(env_->nav->top());
        QVERIFY(editor);
        // The editor reads the group itself, so ticks can only be changed once that load is over.
        QVERIFY(waitUntil([editor] { return !editor->isLoading(); }, 10000));
        editor->toggle(10);
        // The reloaded list is prepared by hand: the sample without Dora replaces the group before
        // the save starts, so any request sent after the editor closes is answered with the
        // shorter list.
        QJsonObject after = FakeChatGroups::sampleGroup();
        QJsonArray members = after.value("members").toArray();
        members.removeAt(3);  // Dora left
        after.insert("members", members);
        env_->groups.setGroup(40, after);
        // The save is a coroutine; it is started without waiting, and the test sees its success
        // when the depth falls from 3 back to 2.
        fireAndForget(editor->save());
        QVERIFY(waitUntil([this] { return env_->nav->depth() == 2; }, 10000));
        // The page still holds its first answer, so asking only for an answer would pass at once.
        // The count shows that further requests went out, and the loading check below that the
        // last one is finished.
        QVERIFY(waitUntil([this] { return env_->count("group_members") >= 3; }, 10000));
        QVERIFY(waitUntil([page] { return page->groupAnswer().has_value() && !page->isGroupLoading(); }, 10000));
        env_->settle();
        // Six rows before, less Dora, gives 5.
        QCOMPARE(env_->find<SectionLabel>("info-members-label")->text(), QString("Members · 5"));
        QVERIFY(!env_->find("info-member-10"));
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its generated .moc has to be included
// here, after the class.
QUILTA_TEST(ChatInfoTest)
#include "test_chat_info.moc"

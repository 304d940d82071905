// The conversation bar: what it shows for each kind of conversation (title, height, status line
// and its order, avatar ring and dot, calls), where its taps lead, the text-size buttons by window
// width and scale, and the translation button's suggested language.
#include "support/test_registry.h"
#include "support/wait_until.h"

#include "chat/engine/translation_prefs.h"
#include "core/text/app_lang.h"
#include "core/text/i18n.h"
#include "core/text/text_scale.h"
#include "screens/chat/chat_room_header.h"
#include "shell/routes.h"
#include "widgets/controls.h"
#include "widgets/ui_style.h"
#include "widgets/gallery.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {

// The cases go through the JSON parser, so they cover the reading of the keys as well as the
// header's rules.
Conversation headerConv(const QJsonObject& o) { return Conversation::fromJson(QJsonValue(o)); }

// With no argument the presence key is left out altogether. That differs from an unknown value: a
// missing key gives the role and no dot, an unknown one gives the offline text with a dot.
QJsonObject hdrPerson(const QString& presence = QString()) {
    QJsonObject u{{"id", 2}, {"name", "Ana Lima"}, {"role_labels", QJsonObject{{"en", "Designer"}}}};
    if (!presence.isEmpty()) u.insert("presence", presence);
    return u;
}

// The conversation takes its name from the other person, so title checks expect "Ana Lima". Its id
// 5 is the one the widget tests build their header with.
QJsonObject hdrDirect(const QJsonObject& other) {
    return QJsonObject{{"id", 5}, {"type", "direct"}, {"name", other.value("name")}, {"other_user", other}};
}

Activity hdrTyping(qint64 user, const QString& phase = QStringLiteral("typing")) {
    Activity a;
    a.userId = user;
    a.userName = QStringLiteral("User");
    a.phase = phase;
    return a;
}

// The portal address gives the link in the status line. "Acme Ltd" differs from the role label
// "Client", so the role chip shows, and the person gives the name for the avatar.
QJsonObject hdrPortal() {
    return QJsonObject{{"id", 9},
                       {"type", "direct"},
                       {"name", "Acme support"},
                       {"external", QJsonObject{{"kind", "client_portal"},
                                                {"party", "client"},
                                                {"portal_url", "https://portal.example.com/t/9"},
                                                {"display_name", "Acme Ltd"},
                                                {"person", "Joe Doe"},
                                                {"role_labels", QJsonObject{{"en", "Client"}}}}}};
}

// There is no external block here, so the bar keeps its normal height while the entity address
// still gives a link in the status line.
QJsonObject hdrTicket() {
    return QJsonObject{{"id", 11},
                       {"type", "group"},
                       {"source", "context"},
                       {"name", "WO-17 Pump"},
                       {"context", QJsonObject{{"type", "ticket"},
                                               {"code", "WO-17"},
                                               {"client_name", "Acme"},
                                               {"entity_url", "https://erp.example.com/wo/17"}}}};
}

}  // namespace

// The first tests check chatRoomHeaderValues and its small helpers without a window, and the later
// ones check that the widget follows the same rules. opened_ collects the addresses that would
// have left the program.
class RoomHeaderTest : public QObject {
    Q_OBJECT
    QList<QUrl> opened_;

private slots:
    // With animations off, the widget checks and the saved pictures do not depend on how far a
    // transition has got.
    void initTestCase() { setAnimationsEnabled(false); }
    // Language, translation settings, text scale and routes are shared by the whole process, and
    // Qt Test calls init before each test and each data row. Without the resets, the 0.9 scale
    // left by widgetFollowsState would reach the tests after it.
    void init() {
        AppLang::code().set(QStringLiteral("en"));
        TranslationPrefs::resetForTest();
        TextScale::resetForTest();
        Routes::resetForTest();
        opened_.clear();
        // The opener notes the address and reports success, so a clicked link can be checked
        // without starting a browser.
        Routes::setUrlOpener([this](const QUrl& url) {
            opened_.append(url);
            return true;
        });
    }

    // The subtitle rules, tried from the top; the external line and the height; the avatar's
    // ring, dot and tap; the call buttons.
    void values_data() {
        QTest::addColumn<QJsonObject>("conversation");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<int>("height");
        QTest::addColumn<qint64>("storyUser");
        QTest::addColumn<bool>("dot");
        QTest::addColumn<bool>("calls");
        QTest::addColumn<int>("tap");

        // The enum travels through the table as an int, and values() casts the result the same way
        // before comparing.
        const int story = int(HeaderAvatarTap::story);
        const int info = int(HeaderAvatarTap::info);
        QTest::newRow("person away") << hdrDirect(hdrPerson("away")) << "Ana Lima" << w("presence_away") << 60 << qint64(2) << true
                                     << true << story;
        QTest::newRow("person busy") << hdrDirect(hdrPerson("busy")) << "Ana Lima" << w("presence_busy") << 60 << qint64(2) << true
                                     << true << story;
        // An unknown presence word reads as offline, and the dot still shows, because a presence
        // was given.
        QTest::newRow("person, odd presence") << hdrDirect(hdrPerson("lunch")) << "Ana Lima" << w("presence_offline") << 60
                                              << qint64(2) << true << true << story;
        // Without a presence there is no dot, and the role label in the current language, here
        // English, takes the place of the status.
        QTest::newRow("person without presence: role") << hdrDirect(hdrPerson()) << "Ana Lima" << "Designer" << 60 << qint64(2)
                                                       << false << true << story;
        // The bot flag wins over the presence: although "online" is set, the badge text shows and
        // there is no dot. The story id is 0, yet the tap still takes the story way.
        QJsonObject agent = hdrPerson("online");
        agent.insert("is_bot", true);
        QTest::newRow("agent") << hdrDirect(agent) << "Ana Lima" << w("agent_badge") << 60 << qint64(0) << false << false << story;
        // The same object is extended, so it is still an agent. The only value that changes is
        // that calls are now offered.
        agent.insert("is_call_test", true);
        QTest::newRow("agent for call tests") << hdrDirect(agent) << "Ana Lima" << w("agent_badge") << 60 << qint64(0) << false
                                              << true << story;
        QTest::newRow("group") << QJsonObject{{"id", 6}, {"type", "group"}, {"is_group", true}, {"name", "Design"}} << "Design"
                               << w("tab_groups") << 60 << qint64(0) << false << false << info;
        // The JSON has no name, so the title comes from the program's own text.
        QTest::newRow("self memo") << QJsonObject{{"id", 7}, {"type", "self"}, {"is_self", true}} << selfMemoTitle()
                                   << selfMemoSubtitle() << 60 << qint64(0) << false << false << info;
        // The site source outweighs the other person: despite an online user there is no dot, no
        // story and no call button. The external display name replaces "Visitor 12", and an
        // external block that is no portal leaves the height at 60.
        QTest::newRow("visitor, department")
            << QJsonObject{{"id", 8}, {"source", "site"}, {"name", "Visitor 12"}, {"department_name", "Sales"},
                           {"external", QJsonObject{{"display_name", "Maria"}}}, {"other_user", hdrPerson("online")}}
            << "Maria" << "Sales" << 60 << qint64(0) << false << false << info;
        // Without a department the line names the assigned user, and the next row, with neither,
        // says that nobody is responsible.
        QTest::newRow("visitor, assignee") << QJsonObject{{"id", 8}, {"source", "site"}, {"name", "Visitor"},
                                                          {"assigned_user_name", "Rui"}}
                                           << "Visitor" << s("site_responsible", {"Rui"}) << 60 << qint64(0) << false << false
                                           << info;
        QTest::newRow("visitor, nobody") << QJsonObject{{"id", 8}, {"source", "site"}, {"name", "Visitor"}} << "Visitor"
                                         << s("site_no_responsible") << 60 << qint64(0) << false << false << info;
        // The external line adds 16 to the height, giving 76. The type is direct, but the portal
        // block turns the calls off and sends the tap to the info.
        QTest::newRow("portal: links") << hdrPortal() << "Acme support" << QString("View in portal") << 76 << qint64(0) << false
                                       << false << info;
        QTest::newRow("context: work order link") << hdrTicket() << "WO-17 Pump" << QString("View work order WO-17") << 60
                                                  << qint64(0) << false << false << info;
        QJsonObject quote = hdrTicket();
        // Inserting under an existing key replaces the whole context, so the entity address is
        // gone too. With no link to show, the line falls back to the code and client, "Q-3 ·
        // Acme".
        quote.insert("context", QJsonObject{{"type", "sales_record"}, {"code", "Q-3"}, {"client_name", "Acme"}});
        QTest::newRow("context without address: code and client") << quote << "WO-17 Pump" << QString("Q-3 · Acme") << 60
                                                                   << qint64(0) << false << false << info;
    }
    void values() {
        QFETCH(QJsonObject, conversation);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(int, height);
        QFETCH(qint64, storyUser);
        QFETCH(bool, dot);
        QFETCH(bool, calls);
        QFETCH(int, tap);
        // The activity list is empty, since any activity would hide the subtitle or links these
        // rows check.
        const ChatRoomHeaderValues v = chatRoomHeaderValues(headerConv(conversation), {});
        QCOMPARE(v.title, title);
        QCOMPARE(v.statusText(), subtitle);
        QCOMPARE(v.height, height);
        QCOMPARE(v.storyUserId, storyUser);
        // Only whether a presence exists is compared here; its wording is covered by the subtitle.
        QCOMPARE(v.presence.has_value(), dot);
        QCOMPARE(v.showCalls, calls);
        QCOMPARE(int(v.avatarTap), tap);
    }

    // Activity comes first (one phase label, or the count), then links, then the subtitle; an
    // unknown conversation shows nothing at all.
    void statusLinePriority() {
        // The ticket has a link of its own, so this shows that activity takes its place.
        ChatRoomHeaderValues v = chatRoomHeaderValues(headerConv(hdrTicket()), {hdrTyping(3)});
        QCOMPARE(v.statusKind, HeaderStatusKind::activity);
        QCOMPARE(v.statusText(), phaseLabelForTest("typing"));
        // With two people active the text gives only the count, while the phase comes out as
        // "typing" although the second person is recording.
        v = chatRoomHeaderValues(headerConv(hdrTicket()), {hdrTyping(3), hdrTyping(4, "recording")});
        QCOMPARE(v.statusText(), w("typing_many", {{"n", 2}}));
        QCOMPARE(v.activityPhase, QString("typing"));
        v = chatRoomHeaderValues(headerConv(hdrTicket()), {});
        QCOMPARE(v.statusKind, HeaderStatusKind::links);
        QCOMPARE(v.links, (QList<HeaderLink>{{"View work order WO-17", "https://erp.example.com/wo/17"}}));
        // With both a context address and a portal address, both links are kept and the portal one
        // comes last.
        QJsonObject both = hdrTicket();
        both.insert("external", QJsonObject{{"kind", "client_portal"}, {"portal_url", "https://portal.example.com/x"}});
        v = chatRoomHeaderValues(headerConv(both), {});
        QCOMPARE(v.links.size(), 2);
        QCOMPARE(v.links.last().label, QString("View in portal"));
        // Activity is passed in on purpose: without a conversation even that is not shown. The
        // height stays at 60, so the bar keeps its room.
        v = chatRoomHeaderValues(std::nullopt, {hdrTyping(3)});
        QCOMPARE(v.statusText(), QString());
        QCOMPARE(v.avatarTap, HeaderAvatarTap::none);
        QCOMPARE(v.height, 60);
    }

    // The external line: the role chip only when it differs from the name; the avatar's initials
    // from the person of the outside party.
    void externalLine() {
        ChatRoomHeaderValues v = chatRoomHeaderValues(headerConv(hdrPortal()), {});
        QVERIFY(v.externalLine);
        QCOMPARE(v.externalName, QString("Acme Ltd"));
        QCOMPARE(v.roleChip, QString("Client"));
        QCOMPARE(v.avatarName, QString("Joe Doe"));
        QJsonObject same = hdrPortal();
        // The replacement has a display name equal to its role label, so the chip would only
        // repeat the name and is left empty.
        same.insert("external", QJsonObject{{"display_name", "Client"}, {"role_labels", QJsonObject{{"en", "Client"}}}});
        v = chatRoomHeaderValues(headerConv(same), {});
        QCOMPARE(v.roleChip, QString());
    }

    // The suggestion is never the interface language itself in these rows: Japanese gets
    // Portuguese, the other two get Japanese.
    void suggestedSendLang_data() {
        QTest::addColumn<QString>("ui");
        QTest::addColumn<QString>("suggested");
        QTest::newRow("ja") << "ja" << "pt";
        QTest::newRow("pt") << "pt" << "ja";
        QTest::newRow("en") << "en" << "ja";
    }
    void suggestedSendLang() {
        QFETCH(QString, ui);
        QFETCH(QString, suggested);
        QCOMPARE(headerSuggestedSendLang(ui), suggested);
    }

    void textSizeBounds_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("smaller");
        QTest::addColumn<bool>("bigger");
        // 0.9 and 1.3 are the ends of the scale. At each end only the button leading further out
        // is disabled.
        QTest::newRow("smallest") << 0.9 << false << true;
        QTest::newRow("default") << 1.0 << true << true;
        QTest::newRow("largest") << 1.3 << true << false;
    }
    void textSizeBounds() {
        QFETCH(double, scale);
        QFETCH(bool, smaller);
        QFETCH(bool, bigger);
        const HeaderTextSizeButtons b = headerTextSizeButtons(scale);
        QCOMPARE(b.smallerEnabled, smaller);
        QCOMPARE(b.biggerEnabled, bigger);
        // Both tips name the current scale, not the one a click would lead to.
        QCOMPARE(b.smallerTip, QString("Smaller text · ") + TextScale::label(scale));
        QCOMPARE(b.biggerTip, QString("Larger text · ") + TextScale::label(scale));
        // The limit itself counts as wide enough: 599 hides the buttons and 600 shows them.
        QVERIFY(!headerShowsTextSize(599));
        QVERIFY(headerShowsTextSize(600));
    }

    // The widget: text-size buttons by window width and scale, calls only where allowed, the
    // status line following the activity, links opening outside, the search toggle.
    void widgetFollowsState() {
        ChatRoomHeader header(5, true);
        header.resize(700, 60);
        header.show();
        QVERIFY(QTest::qWaitForWindowExposed(&header));
        // setState also sets the height: 60 here, and 76 further down for the portal, without
        // another resize to that height.
        header.setState(headerConv(hdrDirect(hdrPerson("away"))), {});
        QCOMPARE(header.subtitle(), w("presence_away"));
        QCOMPARE(header.height(), 60);
        // The buttons are found by object name, so renaming one in the header breaks these
        // lookups.
        auto* smaller = header.findChild<IconBtn*>("text-smaller");
        auto* bigger = header.findChild<IconBtn*>("text-bigger");
        QVERIFY(smaller && bigger);
        QVERIFY(header.textSizeShown());
        // No setState follows, so the header has to react to the shared scale by itself, and at
        // once, since the checks do not wait.
        TextScale::set(0.9);
        QVERIFY(!smaller->isEnabled());
        QVERIFY(bigger->isEnabled());
        QVERIFY(smaller->toolTip().startsWith("Smaller text · "));
        // isVisibleTo asks whether the button is hidden inside the header, whatever the state of
        // the window around it.
        QVERIFY(header.findChild<IconBtn*>("room-header-audio-call")->isVisibleTo(&header));
        QVERIFY(!header.findChild<IconBtn*>("room-header-back"));  // embedded: a gap instead
        header.setState(headerConv(hdrDirect(hdrPerson("away"))), {hdrTyping(2)});
        QCOMPARE(header.subtitle(), phaseLabelForTest("typing"));
        // When the activity ends, the presence text must come back rather than stay on the last
        // phase.
        header.setState(headerConv(hdrDirect(hdrPerson("away"))), {});
        QCOMPARE(header.subtitle(), w("presence_away"));
        header.resize(560, 60);
        // 560 is under the limit of 600. The wait gives the resize up to two seconds to take
        // effect.
        QVERIFY(waitUntil([&] { return !header.textSizeShown(); }, 2000));

        // The same widget now gets a different kind of conversation, so whatever the direct chat
        // showed has to be replaced. The call button still exists but is hidden, which is why it
        // can be looked up and asked.
        header.setState(headerConv(hdrPortal()), {});
        QCOMPARE(header.height(), 76);
        QVERIFY(header.findChild<QWidget*>("external-party"));
        QVERIFY(!header.findChild<IconBtn*>("room-header-audio-call")->isVisibleTo(&header));
        QWidget* link = header.findChild<QWidget*>("header-link");
        QVERIFY(link);
        QTest::mouseClick(link, Qt::LeftButton);
        // The whole list is compared, so one click must open exactly one address and nothing may
        // have opened before it.
        QCOMPARE(opened_, (QList<QUrl>{QUrl("https://portal.example.com/t/9")}));

        // A click only asks for the search through the signal. The active look is checked after
        // setSearching, the call that tells the header the search is on.
        QSignalSpy toggled(&header, &ChatRoomHeader::searchToggled);
        QTest::mouseClick(header.findChild<IconBtn*>("chat-room-search"), Qt::LeftButton);
        QCOMPARE(toggled.size(), 1);
        header.setSearching(true);
        QVERIFY(header.findChild<IconBtn*>("chat-room-search")->isActive());
    }

    // The translation button lights up while incoming translation or translate-before-send is on.
    void translationButtonFollowsPrefs() {
        ChatRoomHeader header(5, false);
        header.setState(headerConv(hdrDirect(hdrPerson("online"))), {});
        auto* btn = header.findChild<IconBtn*>("conv-translation-btn");
        QVERIFY(btn);
        QVERIFY(!btn->isActive());
        // The settings are keyed by conversation id as text, so "5" belongs to this header.
        // Sending translated is enough to light the button, with nothing set for incoming
        // messages.
        TranslationPrefs::I().apply(QJsonObject{{"conversations", QJsonObject{{"5", QJsonObject{{"send_auto", true}}}}}});
        QVERIFY(btn->isActive());
        // This data has no send_auto, so here the incoming setting lights the button alone.
        TranslationPrefs::I().apply(QJsonObject{{"conversations", QJsonObject{{"5", QJsonObject{{"auto", "always"}}}}}});
        QVERIFY(btn->isActive());
        // apply replaces the earlier settings instead of merging them. Conversation 5 is no longer
        // listed, so its button goes dark; with a merge it would stay lit.
        TranslationPrefs::I().apply(QJsonObject{{"conversations", QJsonObject{{"6", QJsonObject{{"auto", "always"}}}}}});
        QVERIFY(!btn->isActive());
    }

    // A chat partner's avatar goes through the story choice with the profile as its "info"; an
    // agent's id is 0 for the stories, and its profile opens.
    void avatarTap() {
        // Neither tap expects -1, so a handler that was never called cannot pass for one that got
        // the agent's 0.
        qint64 storyUser = -1;
        int infos = 0;
        // The handler stands in for the story choice and keeps what it was given. onInfo is not
        // run, so infos counts the taps that arrived, not the profiles opened.
        ChatRoomHeader::setStoryTap([&](QWidget*, qint64 userId, const QString&, std::function<void()> onInfo) {
            storyUser = userId;
            ++infos;
            Q_UNUSED(onInfo);
        });
        ChatRoomHeader header(5, false);
        header.setState(headerConv(hdrDirect(hdrPerson("online"))), {});
        header.tapAvatar();
        QCOMPARE(storyUser, qint64(2));
        QJsonObject agent = hdrPerson();
        agent.insert("is_bot", true);
        header.setState(headerConv(hdrDirect(agent)), {});
        header.tapAvatar();
        QCOMPARE(storyUser, qint64(0));
        QCOMPARE(infos, 2);
        // The handler is static and refers to local variables of this test, so it must be taken
        // out before they go out of scope.
        ChatRoomHeader::setStoryTap({});
    }

    // The looks: several kinds of conversation at a wide and a narrow width.
    void gallery() {
        // Each picture is only checked for being written; how it looks is for a person to judge.
        Gallery g;
        struct Case {
            const char* name;
            QJsonObject conversation;
            QList<Activity> activity;
        };
        QJsonObject agent = hdrPerson("online");
        agent.insert("is_bot", true);
        const QList<Case> cases{
            {"person-away", hdrDirect(hdrPerson("away")), {}},
            {"person-typing", hdrDirect(hdrPerson("away")), {hdrTyping(2)}},
            {"agent", hdrDirect(agent), {}},
            {"group", QJsonObject{{"id", 6}, {"type", "group"}, {"is_group", true}, {"name", "Design team"}}, {}},
            {"visitor", QJsonObject{{"id", 8}, {"source", "site"}, {"site_status", "open"}, {"name", "Visitor"},
                                    {"external", QJsonObject{{"display_name", "Maria Souza"}}}, {"department_name", "Sales"}}, {}},
            {"portal", hdrPortal(), {}},
            {"context", hdrTicket(), {}},
            {"self-memo", QJsonObject{{"id", 7}, {"type", "self"}, {"is_self", true}}, {}},
        };
        // The widths lie on either side of the 600 limit, and the constructor's flag changes with
        // them. Eight cases at two widths give 16 pictures, told apart by name and width.
        for (int width : {1280, 560}) {
            for (const Case& c : cases) {
                // A new header for each picture keeps the state of one case out of the next.
                ChatRoomHeader header(5, width < 600);
                header.resize(width, 76);
                header.setState(headerConv(c.conversation), c.activity);
                header.show();
                QVERIFY(QTest::qWaitForWindowExposed(&header));
                const QString path = g.save(&header, QStringLiteral("header-%1-%2").arg(QString::fromLatin1(c.name)).arg(width));
                // QFileInfo gives size 0 for a file that does not exist, so this catches a failed
                // save as well as an empty one.
                QVERIFY(QFileInfo(path).size() > 0);
            }
        }
    }

private:
    // Only declared here, since the body needs phaseLabel from the header included below the
    // class.
    static QString phaseLabelForTest(const QString& phase);
};

#include "widgets/badges.h"

// The expected text comes from the label function itself, so the checks follow a change of wording
// or language.
QString RoomHeaderTest::phaseLabelForTest(const QString& phase) { return phaseLabel(phase); }

QUILTA_TEST(RoomHeaderTest)
#include "test_room_header.moc"

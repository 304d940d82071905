#pragma once
// The local demo server: every server of the platform on loopback, answering from the demo
// workspace. Sign-in on the business server hands out a token that the chat server and the
// realtime channel then accept; sent messages are stored and announced over the realtime
// WebSocket and the chat event stream.
#include "demo_engine.h"
#include "demo_mail.h"
#include "demo_media.h"
#include "demo_whats_new.h"
#include "demo_workspace.h"
#include "support/fake_business_auth.h"
#include "support/fake_servers.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QTimer>

#include <memory>
#include <optional>

namespace quilta::test {
class FakeNotifyPrefs;
class FakeChatSettings;
class FakeChatAssist;
class FakeBusinessWorkspace;
class FakeChatLocation;
class FakeCardServer;
class FakeCardTemplate;
class FakeNotificationTypes;
class FakeAccountDeletion;
class FakeWiki;
class FakeBusinessWork;
class FakeChatStories;
class FakeCallHistory;
class FakeBusinessModules;
class FakeBusinessVudizu;
class FakeBusinessReports;
class FakeDocumentHost;
class FakeChatContacts;
class FakeBusinessAnnouncements;
}

namespace quilta::devserver {

class DemoCalls;
class DemoStateFile;

class DemoServer : public QObject {
    Q_OBJECT
public:
    DemoServer(DemoWorkspace workspace, quint16 portBase, QObject* parent = nullptr);
    ~DemoServer() override;  // writes the kept state one last time

    // Keeps the state (sign-ins, accounts, conversations and their messages, reactions, stars) in
    // `folder` (demo_state.cpp): takes back what an earlier run left there, unless `reset` or the
    // file is missing or damaged (then it starts afresh and says so), and writes it a little after
    // each change (`setStateDelayMs`, default 2 s; changes in between make one write) and when the
    // server stops. Without it the server keeps nothing.
    void keepStateIn(const QString& folder, bool reset = false);
    void setStateDelayMs(int ms) { stateDelayMs_ = ms; }
    // Writes the kept state now; false when none is kept or it could not be written.
    bool saveStateNow();
    // Every server listens, the position feed included.
    bool ok() const { return servers_.ok() && feedFailure_.isEmpty(); }
    // Which port could not be listened on and why; empty when ok().
    QString listenFailure() const { return servers_.ok() ? feedFailure_ : servers_.listenFailure(); }
    quilta::test::FakeServers& servers() { return servers_; }
    // The media host of the demo attachments (request counts for tests).
    quilta::test::FakeMediaHost& media() { return *media_; }
    // "NAME=value" lines for the shell, one per server (and the position feed).
    QByteArray envFileText() const;
    // Pause before the demo agent answers a message (default 1.2 s).
    void setAgentDelayMs(int ms) { agentDelayMs_ = ms; }
    // The demo peers (demo_peer.cpp): pause before a colleague starts typing an answer, then
    // before the answer arrives; and how often a peer reacts to the message (1: every one).
    void setPeerDelays(int typingMs, int replyMs);
    void setPeerReactEvery(int count);
    // On by default; off, the colleagues stay silent.
    void setPeersAnswer(bool on);
    // Answers scheduled by the peers so far.
    int peerRepliesScheduled() const;
    // The calls interface and the colleagues who answer calls (demo_calls.cpp).
    DemoCalls& calls() { return *calls_; }
    // The number of colleagues of the demo office (demo_office.cpp; default 60).
    void setOfficePeople(int count);
    // Forgets every session handed out, as a restart of the server does: the next request of a
    // signed-in app is refused (401) and the app asks its user to sign in again.
    void forgetSessions();
    // The sign-in service (accounts made for a test, as "Create one" makes them).
    quilta::test::FakeBusinessAuth& auth() { return *auth_; }

private:
    using Request = quilta::test::RecordedRequest;
    using Reply = quilta::test::Reply;

    void installRoutes();
    bool authorized(const Request& r) const;
    Reply chatAction(const Request& r);
    Reply bootstrap(const Request& r);
    Reply openConversation(const Request& r);
    Reply loadOlder(const Request& r);
    Reply messageMarks(const Request& r);
    Reply sendMessage(const Request& r);
    void installAuth();  // demo_auth.cpp
    QJsonObject realtimeBlock();
    void announce(const QJsonObject& event);
    void scheduleAgentAnswer(qint64 conversationId, qint64 agentId, const QString& text);
    // Synchronisation extras (demo_sync.cpp): the message-cache form of "open_conversation",
    // reactions, typing and the conversation record; none when the action is not one of them.
    std::optional<Reply> syncAction(const Request& r);
    QJsonObject withReactions(QJsonObject message) const;
    void announceAgentWork(qint64 conversationId, qint64 agentId, const QString& answer);
    // demo_send.cpp: media, files, chunked uploads, the media policy, one message per client id.
    struct SendState;
    std::optional<Reply> sendAction(const Request& r);
    // The bytes of a file sent in one piece (GET modules/chat/demo_file?cid=<client message id>).
    Reply demoFile(const Request& r);
    std::shared_ptr<SendState> send_;
    // demo_mail.cpp: the demo mailbox of the mail module.
    std::shared_ptr<quilta::test::FakeMailBackend> mail_;
    // demo_ops.cpp: conversation, group, deletion and website-visitor actions.
    std::optional<Reply> opsAction(const Request& r);
    std::optional<Reply> deleteMessages(const Request& r);
    std::optional<Reply> forwardMessage(const Request& r);
    // demo_groups.cpp: the group editor (members with an owner, an admin and a guest, addable
    // colleagues, saving, photos, invite links) and a conversation's shared media, files and links.
    std::optional<Reply> groupsAction(const Request& r);
    int nextGroupPhoto_ = 1;
    QHash<QString, QString> groupPhotos_;  // uploaded photo reference -> its address
    // demo_site_flow.cpp: the Site list's chats with their changes and the website tools.
    struct SiteFlowState;
    SiteFlowState& siteFlow();
    std::optional<Reply> siteFlowAction(const Request& r);
    QJsonArray withSiteFlowConversations(const QJsonArray& conversations);
    std::shared_ptr<SiteFlowState> siteFlow_;
    // Per-message actions (demo_message_actions.cpp): action state, pins and stars, read
    // receipts and translations.
    std::optional<Reply> messageAction(const Request& r);
    QSet<qint64> starred_;
    int nextDemoGroup_ = 1;
    // demo_peer.cpp: a colleague in a direct conversation answers the demo user's text.
    struct PeerState;
    PeerState& peer();
    void peerAnswer(qint64 conversationId, qint64 messageId, const QString& text);
    std::shared_ptr<PeerState> peer_;
    // demo_tasks.cpp: context conversations, the media catalogue and link previews.
    struct TasksState;
    // demo_work.cpp: the task board, one task store behind "api/tasks.php" and the board, the
    // recurring rules, comments and the edit form; writes are kept while the server runs.
    void installWork();
    std::shared_ptr<quilta::test::FakeBusinessWork> work_;
    std::optional<Reply> tasksAction(const Request& r);
    // The GIF or sticker of the media catalogue with this id (empty when there is none).
    QJsonObject mediaCatalogueItem(const QString& id);
    std::shared_ptr<TasksState> tasks_;
    // demo_compose.cpp: the composer's mention candidates.
    std::optional<Reply> composeAction(const Request& r);
    // demo_context.cpp: supplier (context) conversations, the demands to search, their creation
    // and joining, and the opening of waiting portal threads.
    struct ContextState;
    std::optional<Reply> contextAction(const Request& r);
    std::shared_ptr<ContextState> context_;
    // demo_agents.cpp: "open_conversation" by user id, which starts a direct conversation (with
    // an AI agent, say) when there is none.
    std::optional<Reply> directAction(const Request& r);
    // demo_notify.cpp: account-notice preferences, the update feed and its release page.
    void installNotifyAndUpdates();
    std::shared_ptr<quilta::test::FakeNotifyPrefs> notifyPrefs_;
    // demo_settings.cpp: translation and reply-mode summaries, "user_profile", the company.
    void installSettings();
    // demo_account.cpp: notification types, account deletion, the credits page.
    void installAccount();
    std::shared_ptr<quilta::test::FakeNotificationTypes> types_;
    std::shared_ptr<quilta::test::FakeAccountDeletion> deletion_;
    QSet<QByteArray> demoUserTokens_;  // tokens of the demo user (its account stays)
    // demo_wiki.cpp: the help wiki and its pictures.
    void installWiki();
    std::shared_ptr<quilta::test::FakeWiki> wiki_;
    void addSettingsBlocks(QJsonObject& reply) const;
    std::shared_ptr<quilta::test::FakeChatSettings> settings_;
    // OVIK's composer helpers: reply suggestions and translate-before-send.
    std::shared_ptr<quilta::test::FakeChatAssist> assist_;
    // Which reply modes a demo conversation allows.
    QJsonObject demoReplyModeOptions(qint64 conversationId) const;
    std::shared_ptr<quilta::test::FakeBusinessWorkspace> company_;
    // demo_location.cpp: connection-location preferences and pings (the demo user under the
    // company's policy, new accounts under the personal one), live shares announced to the
    // conversation, and an NMEA position feed over TCP for the app's position source.
    struct LocationState;
    void installLocation();
    QByteArray locationEnvText() const;
    std::shared_ptr<LocationState> location_;
    // demo_cards.cpp: the business-card directory on the card server.
    void installCards();
    std::shared_ptr<quilta::test::FakeCardServer> cards_;
    // demo_cards_mine.cpp: the demo user's own card (vCard, public profile) and the company's
    // card template on the business server with its logo, wordmark and PDF.
    void installMyCard();
    std::shared_ptr<quilta::test::FakeCardTemplate> cardTemplate_;
    // demo_stories.cpp: colleagues' status updates, the demo user's own, uploads and replies.
    void installStories();
    std::shared_ptr<quilta::test::FakeChatStories> stories_;
    // demo_modules.cpp: the generic records (tickets, quotes, reports) and their files.
    void installModules();
    std::shared_ptr<quilta::test::FakeBusinessModules> modules_;
    std::shared_ptr<quilta::test::FakeBusinessVudizu> vudizu_;  // cases, quotes and the quote form
    // demo_reports.cpp: problem reports in every folder (comments, files, a video) and purchase
    // requests with timelines; called by installModules with its sample PDF and picture.
    void installReports(const QByteArray& pdf, const QByteArray& png);
    std::shared_ptr<quilta::test::FakeBusinessReports> reports_;
    std::shared_ptr<quilta::test::FakeDocumentHost> reportDocs_;
    // demo_contacts.cpp: personal contacts (requests both ways, people of other companies found
    // by ID, a blocked person, codes and reports); the People tab reads the same state.
    void installContacts();
    QJsonArray personalContactsJson() const;
    std::shared_ptr<quilta::test::FakeChatContacts> contacts_;
    // demo_announcements.cpp: about twenty company announcements with translations, pictures, a
    // PDF and viewers, marked read as they are opened.
    void installAnnouncements();
    std::shared_ptr<quilta::test::FakeBusinessAnnouncements> announcements_;

    // demo_accounts.cpp: an account signed up while the server runs has a workspace of its own;
    // its chat requests are answered with that workspace in place of the demo user's.
    struct AccountState;
    void noteAccountToken(const QByteArray& token, const QJsonObject& user);
    std::optional<Reply> answerForAccount(const Request& r);
    // The signed-up account a request is signed in as, 0 for the demo user (and the guest).
    qint64 accountUserId(const Request& r) const;
    // The user a bearer token is signed in as: an account or the demo user; 0 for an unknown token.
    qint64 signedInUser(const QByteArray& token) const;
    // The account's own call history, stories, mailbox and announcements for a signed-up
    // account's request (made at its first use: no calls, no status of its own, a mailbox with a
    // welcome mail, the company's announcements but none meant for the demo user); none for the
    // demo user's, who keeps the demo's.
    quilta::test::FakeCallHistory* accountCallHistory(qint64 userId);
    quilta::test::FakeChatStories* accountStories(const Request& r);
    quilta::test::FakeMailBackend* accountMail(const Request& r);
    quilta::test::FakeBusinessAnnouncements* accountAnnouncements(const Request& r);
    // The mail server's paths and the mail ticket, routed to the mailbox of the signed-in user.
    void installAccountMail();
    // The rail's badge counters of the user a request is signed in as.
    QJsonObject menuBadges(const Request& r);
    std::shared_ptr<AccountState> accounts_;
    bool servingAccount_ = false;  // a signed-up account's request is being answered

    // demo_state.cpp and demo_accounts.cpp: the kept state.
    QJsonObject stateJson() const;
    void restoreState(const QJsonObject& state);
    QJsonObject addressesJson() const;  // "QUILTA_CHAT_URL" … -> this run's address
    QJsonArray accountsStateJson() const;
    void restoreAccounts(const QJsonArray& accounts);
    // The workspace of a signed-up account, made at its first use.
    DemoWorkspace& accountWorkspace(const QJsonObject& user);
    void stateChanged();
    // The small files sent in one piece, each written once into `folder`/files/ (demo_send.cpp);
    // the index (client message id -> type) goes into the state.
    QJsonObject heldFilesState(const QString& folder) const;
    void restoreHeldFiles(const QString& folder, const QJsonObject& index);
    // The stores kept beside the conversations (demo_state_stores.cpp): the mailbox, stories,
    // tasks, settings and preferences (the location ones too), the Site list's chats and the
    // uploads in pieces, each
    // under its name with the version of its form; a part that is missing, of another version
    // or damaged starts afresh on its own (said in one line).
    QJsonObject storesStateJson() const;
    void restoreStores(const QJsonObject& stores);
    QJsonObject siteFlowStateJson() const;
    bool restoreSiteFlow(const QJsonObject& state);
    QJsonObject uploadsStateJson() const;
    QJsonObject locationStateJson() const;
    bool restoreLocation(const QJsonObject& state);
    bool restoreUploads(const QJsonObject& state);
    // The files of stories posted here, written once into `folder`/files/.
    QJsonArray storyFilesState(const QString& folder) const;
    bool restoreStoryFiles(const QString& folder, const QJsonArray& names);
    mutable QSet<QString> storyFilesKept_;
    std::unique_ptr<DemoStateFile> state_;
    QTimer stateTimer_;
    int stateDelayMs_ = 2000;
    QHash<QByteArray, QJsonObject> sessions_;  // bearer token -> the user it was handed out to

    // demo_office.cpp: the living office of the office page.
    struct OfficeState;
    void installOffice();
    std::shared_ptr<OfficeState> office_;
    DemoWorkspace workspace_;
    DemoEngine engine_;
    quilta::test::FakeServers servers_;
    quint16 portBase_ = 0;  // fixed ports from here (the position feed's is +7); 0: free ones
    QString feedFailure_;
    QSet<QByteArray> tokens_;          // bearer tokens handed out by sign-in
    QSet<QString> realtimeTokens_;     // tokens accepted by the realtime channel
    QTimer keepAlive_;
    int agentDelayMs_ = 1200;
    QHash<qint64, QJsonArray> reactions_;  // by message id
    std::unique_ptr<quilta::test::FakeBusinessAuth> auth_;
    std::unique_ptr<quilta::test::FakeMediaHost> media_;
    std::unique_ptr<quilta::test::FakeWhatsNewFeed> whatsNew_;  // demo_whats_new.cpp
    std::shared_ptr<DemoCalls> calls_;                           // demo_calls.cpp
};

}  // namespace quilta::devserver

// The demo server's per-user settings and company: the translation and reply-mode summaries
// (sent with the bootstrap and kept while the server runs when the app saves them), the fuller
// profiles that "user_profile" answers for the demo people, and the company workspace of the
// business server (seats with invitations, storage close to its limit, the people with their
// roles, one of them inactive).
#include "demo_server.h"

#include "support/fake_business_workspace.h"
#include "support/fake_chat_assist.h"
#include "support/fake_chat_settings.h"

#include <QtCore/QJsonArray>

namespace quilta::devserver {

using quilta::test::FakeBusinessWorkspace;
using quilta::test::FakeChatSettings;

namespace {

// Department names in the UI languages the servers know ("jp" for Japanese).
QJsonObject demoDepartmentNames(const QString& english) {
    // Built once, at the first call, and looked up by the exact English name, so "sales" in lower
    // case finds nothing. Design has no "es" entry, so a reader of these names must cope with a
    // language that is absent.
    static const QHash<QString, QJsonObject> names{
        {QStringLiteral("Operations"), QJsonObject{{"en", "Operations"}, {"pt", "Operações"}, {"jp", "オペレーション部"},
                                                   {"es", "Operaciones"}}},
        {QStringLiteral("Design"), QJsonObject{{"en", "Design"}, {"pt", "Design"}, {"jp", "デザイン部"}}},
        {QStringLiteral("Sales"), QJsonObject{{"en", "Sales"}, {"pt", "Vendas"}, {"jp", "営業部"}, {"es", "Ventas"}}},
        {QStringLiteral("Engineering"), QJsonObject{{"en", "Engineering"}, {"pt", "Engenharia"}, {"jp", "技術部"},
                                                    {"es", "Ingeniería"}}},
        {QStringLiteral("Support"), QJsonObject{{"en", "Support"}, {"pt", "Suporte"}, {"jp", "サポート部"}, {"es", "Soporte"}}},
    };
    // An unlisted department gives an empty object, which demoProfile takes as the sign to add no
    // "department_names".
    return names.value(english);
}

// The role is compared exactly, in capitals. Whatever is neither ADMIN nor BOT, an empty role
// included, is labelled as a team member.
QJsonObject demoRoleLabels(const QString& role) {
    if (role == QLatin1String("ADMIN"))
        return QJsonObject{{"en", "Administrator"}, {"pt", "Administrador"}, {"jp", "管理者"}, {"es", "Administrador"}};
    if (role == QLatin1String("BOT")) return QJsonObject{{"en", "AI agent"}, {"pt", "Agente de IA"}, {"jp", "AIエージェント"}};
    return QJsonObject{{"en", "Team member"}, {"pt", "Membro da equipe"}, {"jp", "メンバー"}, {"es", "Miembro del equipo"}};
}

// What the demo assistant is about.
QJsonObject demoAssistantAbout() {
    // "desc" and "how" hold one text per language, while "specialty" and "domains" are plain
    // English values.
    return QJsonObject{
        {"desc", QJsonObject{{"en", "Answers questions about the workspace, drafts replies and summarises long threads."},
                             {"pt", "Responde dúvidas sobre o espaço de trabalho, rascunha respostas e resume conversas longas."},
                             {"jp", "ワークスペースに関する質問に答え、返信の下書きや長いスレッドの要約をします。"}}},
        {"how", QJsonObject{{"en", "Reads the conversation it is asked in and the files you point it to; it never sends anything on its own."},
                            {"pt", "Lê a conversa em que é chamado e os arquivos que você indicar; nunca envia nada por conta própria."},
                            {"jp", "呼ばれた会話と指定したファイルを読みます。自分から何かを送信することはありません。"}}},
        {"specialty", "Workspace assistant"},
        {"domains", QJsonArray{"Onboarding", "Summaries", "Drafts"}}};
}
// A person's fuller record: the workspace's record with the labels in every language.
QJsonObject demoProfile(QJsonObject user) {
    // The record is taken by value, so the additions below stay in this copy and the caller's
    // object keeps its content.
    const QString department = user.value(QStringLiteral("department_name")).toString();
    const QJsonObject names = demoDepartmentNames(department);
    if (!names.isEmpty()) user.insert(QStringLiteral("department_names"), names);
    // A record without a role reads as an empty string here and so gets the team member labels.
    user.insert(QStringLiteral("role_labels"), demoRoleLabels(user.value(QStringLiteral("role")).toString()));
    // Either mark is enough to count as an agent. The early return keeps agents from getting the
    // made-up phone number below.
    if (user.value(QStringLiteral("role")).toString() == QLatin1String("BOT") || user.value(QStringLiteral("is_bot")).toBool()) {
        user.insert(QStringLiteral("agent_about"),
                    QJsonObject{{"specialty", user.value(QStringLiteral("agent_specialty")).toString()}});
        return user;
    }
    // A number already in the record is kept, even an empty one. Otherwise the id, padded to four
    // digits, makes a stable and distinct one: id 7 gives "+81 3 0000 0007".
    if (!user.contains(QStringLiteral("phone")))
        user.insert(QStringLiteral("phone"), QStringLiteral("+81 3 0000 %1").arg(user.value(QStringLiteral("id")).toInteger(), 4, 10, QLatin1Char('0')));
    return user;
}

}  // namespace

// Fills two stores from the workspace, one for the chat server's settings and one for the business
// server's company, and installs each on its server. Their callbacks capture this object, so they
// must not be called after it is gone.
void DemoServer::installSettings() {
    settings_ = std::make_shared<FakeChatSettings>();
    // The check runs at each call and not once here, so it follows sign-ins that happen after the
    // installation.
    settings_->authorize = [this](const Request& r) { return authorized(r); };
    // The server knows reply modes: the app offers "Suggestions".
    settings_->translation = QJsonObject{
        {QStringLiteral("global"), QJsonObject{{QStringLiteral("auto"), false}, {QStringLiteral("target_lang"), QString()}}},
        {QStringLiteral("conversations"), QJsonObject{}}};
    // The demo user, the colleagues and the agents share one table keyed by user id; if an id came
    // up twice, the later record would replace the earlier one.
    QList<QJsonObject> people{workspace_.me()};
    for (const QJsonValue& v : workspace_.contactsJson()) people.append(v.toObject());
    for (const QJsonValue& v : workspace_.agentsJson()) people.append(v.toObject());
    for (const QJsonObject& person : people) {
        const qint64 id = person.value(QStringLiteral("id")).toInteger();
        // A record without a usable id reads as 0 and gets no profile.
        if (id > 0) settings_->profiles.insert(id, demoProfile(person));
    }
    // The assistant tells what it does and how, in the servers' three languages.
    const qint64 assistant = workspace_.assistantAgentJson().value(QStringLiteral("user_id")).toInteger();
    // This has to follow the loop, which stores the assistant with only a "specialty" in
    // "agent_about"; the fuller text replaces that. Without an assistant the id is 0, which the
    // loop never stores, so the step is skipped.
    if (settings_->profiles.contains(assistant)) {
        QJsonObject profile = settings_->profiles.value(assistant);
        profile.insert(QStringLiteral("agent_about"), demoAssistantAbout());
        settings_->profiles.insert(assistant, profile);
    }
    // Worked out from the conversation when asked, so conversations started after the installation
    // are covered too.
    settings_->replyModeOptions = [this](qint64 id) { return demoReplyModeOptions(id); };
    // The name is read once, here; a later change to the demo user's record does not reach it.
    settings_->replyModeSetByName = workspace_.me().value(QStringLiteral("name")).toString();
    settings_->install(servers_.chat());
    assist_ = std::make_shared<quilta::test::FakeChatAssist>();
    assist_->install(servers_.chat());

    company_ = std::make_shared<FakeBusinessWorkspace>();
    company_->authorize = [this](const Request& r) { return authorized(r); };
    // These figures are fixed and not counted from the members below, so related ones must be
    // changed together: 4.4 GB of 5 GB is 88 percent, and 5 seats used plus 2 pending leave 3 of
    // 10. The fallback company name serves only when the record has no such text; an empty name
    // stays empty.
    company_->plan = QJsonObject{
        {QStringLiteral("company_name"), workspace_.me().value(QStringLiteral("company_name")).toString(QStringLiteral("Quilta Demo Co."))},
        {QStringLiteral("is_tenant"), true},
        {QStringLiteral("seats"), QJsonObject{{QStringLiteral("limit"), 10}, {QStringLiteral("used"), 5}, {QStringLiteral("pending"), 2}}},
        {QStringLiteral("storage"), QJsonObject{{QStringLiteral("unlimited"), false},
                                                {QStringLiteral("percent"), 88},
                                                {QStringLiteral("used_label"), QStringLiteral("4.4 GB")},
                                                {QStringLiteral("limit_label"), QStringLiteral("5 GB")}}}};
    // The people of the demo with their company roles; Dana's account is switched off.
    static const QHash<qint64, QString> roles{{1, QStringLiteral("owner")}, {2, QStringLiteral("admin")}, {6, QStringLiteral("guest")}};
    // Only the demo user and the colleagues become members; the agents are left out here, though
    // they have profiles above.
    QJsonArray members;
    QList<QJsonObject> colleagues{workspace_.me()};
    for (const QJsonValue& v : workspace_.contactsJson()) colleagues.append(v.toObject());
    for (const QJsonObject& person : colleagues) {
        const qint64 id = person.value(QStringLiteral("id")).toInteger();
        // The id goes out as text, and an id missing from the roles table gets "member".
        members.append(QJsonObject{{QStringLiteral("user_id"), QString::number(id)},
                                   {QStringLiteral("name"), person.value(QStringLiteral("name"))},
                                   {QStringLiteral("role"), roles.value(id, QStringLiteral("member"))},
                                   {QStringLiteral("email"), person.value(QStringLiteral("email"))},
                                   {QStringLiteral("active"), id != 5}});
    }
    company_->members = members;
    company_->install(servers_.dorvex());
}

// The cases are tried in order and the first match decides: unknown conversation, one with an
// agent, plain direct one, everything else. "manual" is available in each of them, and a refused
// mode carries its reason.
QJsonObject DemoServer::demoReplyModeOptions(qint64 conversationId) const {
    const auto yes = [] { return QJsonObject{{QStringLiteral("available"), true}}; };
    const auto no = [](const QString& reason) {
        return QJsonObject{{QStringLiteral("available"), false}, {QStringLiteral("reason"), reason}};
    };
    const DemoConversation* c = workspace_.conversation(conversationId);
    if (!c) return QJsonObject{{QStringLiteral("manual"), yes()}, {QStringLiteral("suggest"), no(QStringLiteral("permission"))},
                               {QStringLiteral("agent"), no(QStringLiteral("permission"))}};
    bool withAgent = false;
    // The demo user's own id is passed over, and a single agent among the others is enough, in a
    // group as well.
    for (qint64 member : c->members)
        if (member != workspace_.meId() && workspace_.isAgent(member)) withAgent = true;
    // Tested before the conversation type, so a direct conversation with an agent is refused with
    // "bot" and does not get every mode.
    if (withAgent)
        return QJsonObject{{QStringLiteral("manual"), yes()}, {QStringLiteral("suggest"), no(QStringLiteral("bot"))},
                           {QStringLiteral("agent"), no(QStringLiteral("bot"))}};
    // Direct conversations with colleagues offer every mode; groups only suggestions.
    if (c->type == QLatin1String("direct") && c->extra.isEmpty())
        return QJsonObject{{QStringLiteral("manual"), yes()}, {QStringLiteral("suggest"), yes()}, {QStringLiteral("agent"), yes()}};
    // A direct conversation with a non-empty `extra` ends up here too and is given the reason
    // "group".
    return QJsonObject{{QStringLiteral("manual"), yes()}, {QStringLiteral("suggest"), yes()},
                       {QStringLiteral("agent"), no(QStringLiteral("group"))}};
}

void DemoServer::addSettingsBlocks(QJsonObject& reply) const {
    // Until installSettings has run there is no store, and the reply is left as it came.
    if (!settings_) return;
    // Both blocks are read from the store at each call, so a reply carries its present values and
    // not those set at the installation.
    reply.insert(QStringLiteral("translation_prefs"), settings_->translation);
    reply.insert(QStringLiteral("reply_mode"), settings_->replyMode);
}

}  // namespace quilta::devserver

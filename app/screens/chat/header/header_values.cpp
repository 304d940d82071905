/*
 * Works out what a chat bar shows from a conversation and the list of live activities, as plain
 * values without drawing. chatRoomHeaderValues does the main work: it settles the conversation's
 * kind and other user first, since the later fields depend on them, then asks headerSubtitleOf and
 * headerLinksOf for the status line. statusText turns the chosen status into one string, and
 * chatRoomHeaderText keeps just that string and the title. The functions share no state, so equal
 * input gives equal values as long as the language stays the same.
 */
#include "screens/chat/header/header_values.h"

#include "core/text/app_lang.h"
#include "core/text/i18n.h"
#include "core/text/text_scale.h"
#include "widgets/chat_tiles.h"

#include <QtCore/QStringList>

namespace quilta {

namespace {

// The kinds are tested in order and the first match decides, so a conversation that is both site
// and group reads as a site.
QString headerSubtitleOf(const Conversation& c, const std::optional<ChatUser>& other, bool agent) {
    if (c.isSelf()) return selfMemoSubtitle();
    if (c.isSite()) {
        if (!c.departmentName().isEmpty()) return c.departmentName();
        if (!c.assignedUserName().isEmpty()) return s(QStringLiteral("site_responsible"), {c.assignedUserName()});
        return s(QStringLiteral("site_no_responsible"));
    }
    if (c.isContext()) {
        QStringList parts;
        if (c.context()) {
            const QString code = c.context()->code().trimmed();
            const QString client = c.context()->clientName().trimmed();
            if (!code.isEmpty()) parts << code;
            if (!client.isEmpty()) parts << client;
        }
        // Blank parts were left out above, so no stray separator appears: code "A1" and client
        // "Lima" give "A1 · Lima", and a blank client gives "A1".
        return parts.join(QStringLiteral(" · "));
    }
    if (c.isGroup()) return w(QStringLiteral("tab_groups"));
    if (!other) return {};
    // Tested before presence, so an agent shows its badge even when it has a presence state.
    if (agent) return w(QStringLiteral("agent_badge"));
    if (const std::optional<QString> presence = other->presenceState()) {
        if (*presence == QLatin1String("online")) return w(QStringLiteral("presence_online"));
        if (*presence == QLatin1String("away")) return w(QStringLiteral("presence_away"));
        if (*presence == QLatin1String("busy")) return w(QStringLiteral("presence_busy"));
        // A state that is set but not one of the three above counts as offline; a state that is
        // not set at all falls through to the role label.
        return w(QStringLiteral("presence_offline"));
    }
    return other->roleLabel(AppLang::code().value());
}

// The context's own link comes before the portal link, and a context type other than the two named
// gets the report label.
QList<HeaderLink> headerLinksOf(const Conversation& c) {
    QList<HeaderLink> out;
    if (c.isContext() && c.context() && !c.context()->entityUrl().isEmpty()) {
        const QString type = c.context()->type();
        QString label = type == QLatin1String("ticket")         ? w(QStringLiteral("context_view_ticket"))
                        : type == QLatin1String("sales_record") ? w(QStringLiteral("context_view_quote"))
                                                                : w(QStringLiteral("context_view_report"));
        const QString code = c.context()->code();
        out.append({label + QLatin1Char(' ') + code, c.context()->entityUrl()});
    }
    if (!c.portalUrl().isEmpty()) out.append({HeaderTexts::viewInPortal(), c.portalUrl()});
    return out;
}

}  // namespace

bool headerUserIsAgent(const ChatUser& user) {
    // the server marks bots ("is_bot" or the role "BOT"); AI agents of the workspace also come
    // flagged as agents
    return user.isBot() || user.isAgent() || user.isAiAgent().value_or(false);
}

QString ChatRoomHeaderValues::statusText() const {
    switch (statusKind) {
    case HeaderStatusKind::activity: return activityText;
    case HeaderStatusKind::links: {
        QStringList labels;
        for (const HeaderLink& l : links) labels << l.label;
        return labels.join(QStringLiteral("  "));
    }
    case HeaderStatusKind::subtitle: break;
    }
    return subtitle;
}

ChatRoomHeaderValues chatRoomHeaderValues(const std::optional<Conversation>& conversation, const QList<Activity>& activity) {
    ChatRoomHeaderValues v;
    if (!conversation) {
        // the bar of a conversation the engine does not know yet: empty, 60 px, no actions
        return v;
    }
    const Conversation& c = *conversation;
    v.known = true;
    v.selfMemo = c.isSelf();
    v.isSite = c.isSite();
    v.isGroup = c.isGroup();
    v.isContext = c.isContext();
    // A self memo gets no other user whatever otherUser() would give, which keeps the user ids at
    // 0, the calls off and the avatar tap on info.
    const std::optional<ChatUser> other = v.selfMemo ? std::nullopt : c.otherUser();
    v.otherUserId = other ? other->id() : 0;
    v.isAgent = other && headerUserIsAgent(*other);

    // The role label stands in for a missing name. In that case name and role are equal, and the
    // chip below is dropped so that the same word does not appear twice.
    v.externalName = !c.externalDisplayName().isEmpty() ? c.externalDisplayName() : c.externalRoleLabel();
    const QString role = c.externalRoleLabel();
    // A site chat gets no external line because its external name becomes the title instead.
    v.externalLine = !v.isSite && c.isExternal() && !v.externalName.isEmpty();
    v.externalIsWebsite = c.externalParty() == QLatin1String("website");
    v.roleChip = v.externalLine && !role.isEmpty() && role != v.externalName ? role : QString();
    v.title = v.isSite && !v.externalName.isEmpty() ? v.externalName : c.displayName();
    v.height = v.externalLine ? 76 : 60;
    v.subtitle = headerSubtitleOf(c, other, v.isAgent);
    if (v.isSite) v.siteStatus = c.siteStatus();

    const bool person = other && !v.isAgent;
    const bool oneToOnePerson = person && !v.isGroup && !v.isSite;
    v.storyUserId = oneToOnePerson ? other->id() : 0;
    v.avatarUrl = v.isSite ? QString() : c.avatarUrl();
    if (v.externalLine) v.avatarName = !c.externalPerson().isEmpty() ? c.externalPerson() : v.externalName;
    else v.avatarName = !c.avatarName().isEmpty() ? c.avatarName() : v.title;
    v.avatarSeed = QVariant::fromValue<qint64>(c.avatarSeed());
    if (oneToOnePerson) v.presence = other->presenceState();
    // This test does not exclude agents, unlike oneToOnePerson: an agent's avatar still opens the
    // choice, with a tap id of 0 but its real id for the profile.
    if (other && !v.isGroup && !v.isSite) {
        v.avatarTap = HeaderAvatarTap::story;
        v.tapUserId = v.isAgent ? 0 : other->id();
        v.profileUserId = other->id();
    } else {
        v.avatarTap = HeaderAvatarTap::info;
    }

    // Activity wins over links and subtitle. The links are not even collected meanwhile, so
    // v.links is empty while somebody is active.
    if (!activity.isEmpty()) {
        v.statusKind = HeaderStatusKind::activity;
        v.activityText = activityLabel(activity);
        v.activityPhase = activity.first().phase;
    } else {
        v.links = headerLinksOf(c);
        v.statusKind = v.links.isEmpty() ? HeaderStatusKind::subtitle : HeaderStatusKind::links;
    }

    // Calls need a real user id in a plain one-to-one chat; an agent qualifies only when
    // isCallTest() says so.
    v.showCalls = !v.isSite && !v.isGroup && !v.isContext && other && other->id() > 0 &&
                  (!v.isAgent || other->isCallTest());
    return v;
}

QString headerSuggestedSendLang(const QString& uiLang) {
    return uiLang == QLatin1String("ja") ? QStringLiteral("pt") : QStringLiteral("ja");
}

bool headerShowsTextSize(int windowWidth) { return windowWidth >= kHeaderTextSizeMinWidth; }

HeaderTextSizeButtons headerTextSizeButtons(double scale) {
    HeaderTextSizeButtons b;
    // The index is the place in the list of steps: with four steps, index 0 enables only the
    // bigger button and index 3 only the smaller one.
    const int index = TextScale::indexOf(scale);
    const QString label = TextScale::label(scale);
    b.smallerEnabled = index > 0;
    b.biggerEnabled = index < int(TextScale::kSteps.size()) - 1;
    // Both tips end in the label of the current scale, not of the one a press would lead to.
    b.smallerTip = HeaderTexts::smallerText() + QStringLiteral(" · ") + label;
    b.biggerTip = HeaderTexts::largerText() + QStringLiteral(" · ") + label;
    return b;
}

namespace HeaderTexts {
QString viewInPortal() { return quilta::tr("Ver no portal", "ポータルで見る", "View in portal"); }
QString translation() {
    return quilta::tr("Tradução desta conversa", "この会話の翻訳", "Translation for this conversation");
}
QString smallerText() { return quilta::tr("Diminuir letra", "文字を小さく", "Smaller text"); }
QString largerText() { return quilta::tr("Aumentar letra", "文字を大きく", "Larger text"); }
QString notAvailableYet() { return quilta::tr("Ainda não disponível", "まだ利用できません", "Not available yet"); }
}  // namespace HeaderTexts

// The subtitle field receives the whole status line, so it may hold activity or link labels
// instead of the conversation's subtitle.
ChatRoomHeaderText chatRoomHeaderText(const std::optional<Conversation>& conversation, const QList<Activity>& activity) {
    const ChatRoomHeaderValues v = chatRoomHeaderValues(conversation, activity);
    return {v.title, v.statusText()};
}

}  // namespace quilta

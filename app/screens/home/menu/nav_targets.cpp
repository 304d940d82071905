/*
 * Turns the short target text of a menu entry into one decision and carries it out on the home
 * shell. parseNavTarget() only classifies the text, and openNavTarget() turns the result into
 * calls on a NavigationHost. applyMenuChange() compares the host's retained pages with the targets
 * of a new menu. The two consume functions take a waiting request out of the caller's optional
 * once the host is mounted, so a request is acted on at most once.
 */
#include "screens/home/menu/nav_targets.h"

#include "core/base/json.h"
#include "core/text/i18n.h"
#include "l10n/home_strings.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QUrlQuery>

namespace quilta {

Q_LOGGING_CATEGORY(lcNav, "quilta-nav")

namespace {

const QString kAgentsKey = QStringLiteral("screen:ai");

// A plain, case-sensitive prefix test: "ai_chat" and "aid" both match, "AI" does not.
bool isAiKey(const QString& key) { return key.startsWith(QLatin1String("ai")); }

QString after(const QString& text, QLatin1String prefix) { return text.mid(prefix.size()); }

}  // namespace

QString homeTabName(HomeTab tab) {
    switch (tab) {
    case HomeTab::chats: return QStringLiteral("chats");
    case HomeTab::status: return QStringLiteral("status");
    case HomeTab::groups: return QStringLiteral("groups");
    case HomeTab::people: return QStringLiteral("people");
    case HomeTab::context: return QStringLiteral("context");
    case HomeTab::site: return QStringLiteral("site");
    }
    return QStringLiteral("chats");
}

// Checks the characters before converting, so only an optional sign and ASCII digits get through:
// " 12 " gives 12 and "+3" gives 3, while "1 2", "7a", "-" and an empty text give none.
std::optional<qint64> navTargetNumber(const QString& rest) {
    const QString t = rest.trimmed();
    if (t.isEmpty()) return std::nullopt;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c.isDigit() && c.unicode() < 128) continue;
        if (i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+')) && t.size() > 1) continue;
        return std::nullopt;
    }
    bool ok = false;
    const qint64 n = t.toLongLong(&ok, 10);
    if (!ok) return std::nullopt;  // beyond 64 bits
    return n;
}

// The order of the tests decides the result: fixed pages and the AI rule first, then the numbered
// tabs, then the exact names, and the general "screen:" form last. A result of kind Page leaves
// closesPage false because it returns before the flag is set.
NavTarget parseNavTarget(const QString& t, const QString& key) {
    NavTarget r;
    const auto page = [&r](const QString& k) {
        r.kind = NavTarget::Kind::Page;
        r.text = k;
        return r;
    };
    if (t == QLatin1String("screen:calls") || t == QLatin1String("screen:my_purchases") || t == kAgentsKey)
        return page(t);
    if (t.startsWith(QLatin1String("dm:")) || isAiKey(key)) return page(kAgentsKey);

    r.closesPage = t.startsWith(QLatin1String("chat:")) || t == QLatin1String("tab:0") || t == QLatin1String("tab:4") ||
                   t == QLatin1String("tab:5");

    if (t.startsWith(QLatin1String("chat:"))) {
        // Every "chat:" text ends in a tab: "chat:1" gives groups, "chat:7" is clamped to 2 and
        // gives people, "chat:-4" and "chat:x" give 0 and so chats.
        const qint64 n = std::clamp<qint64>(navTargetNumber(after(t, QLatin1String("chat:"))).value_or(0), 0, 2);
        r.kind = NavTarget::Kind::ChatTab;
        r.number = n;
        r.tab = n == 0 ? HomeTab::chats : n == 1 ? HomeTab::groups : HomeTab::people;
        return r;
    }
    if (t.startsWith(QLatin1String("tab:"))) {
        const std::optional<qint64> n = navTargetNumber(after(t, QLatin1String("tab:")));
        if (!n || *n < 0 || *n > 5) return r;  // nothing (a shown page stays: see closesPage)
        r.kind = NavTarget::Kind::Tab;
        r.number = *n;
        // Numbers 1 to 3 lead to screens that are not home tabs, so `tab` stays at its default
        // there and `number` is what tells them apart.
        if (*n == 0) r.tab = HomeTab::chats;
        if (*n == 4) r.tab = HomeTab::site;
        if (*n == 5) r.tab = HomeTab::context;
        return r;
    }
    if (t.startsWith(QLatin1String("web:"))) {
        r.kind = NavTarget::Kind::Web;
        r.text = after(t, QLatin1String("web:"));
        return r;
    }
    static const QList<QPair<QString, NavTarget::Kind>> exact = {
        {QStringLiteral("screen:partners"), NavTarget::Kind::Partners},
        {QStringLiteral("screen:my_card"), NavTarget::Kind::MyCard},
        {QStringLiteral("screen:mycard"), NavTarget::Kind::MyCard},
        {QStringLiteral("screen:profile"), NavTarget::Kind::Profile},
        {QStringLiteral("screen:settings"), NavTarget::Kind::Settings},
        {QStringLiteral("screen:workspace"), NavTarget::Kind::Workspace},
        {QStringLiteral("screen:contacts"), NavTarget::Kind::Contacts},
    };
    // Must run before the general "screen:" branch below, which would otherwise read
    // "screen:settings" as a module named "settings".
    for (const auto& e : exact) {
        if (t != e.first) continue;
        r.kind = e.second;
        r.text = e.second == NavTarget::Kind::MyCard ? QStringLiteral("screen:my_card") : t;
        return r;
    }
    if (t.startsWith(QLatin1String("report:"))) {
        // A missing, malformed or zero number becomes 0 and fails the test, so "report:0" and
        // "report:x" fall through to None, while "report:12" opens report 12.
        const qint64 n = navTargetNumber(after(t, QLatin1String("report:"))).value_or(0);
        if (n > 0) {
            r.kind = NavTarget::Kind::Report;
            r.number = n;
            return r;
        }
    }
    if (t.startsWith(QLatin1String("vudizu_case:"))) {
        const qint64 n = navTargetNumber(after(t, QLatin1String("vudizu_case:"))).value_or(0);
        if (n > 0) {
            r.kind = NavTarget::Kind::VudizuCase;
            r.number = n;
            return r;
        }
    }
    if (t.startsWith(QLatin1String("screen:"))) {
        r.kind = NavTarget::Kind::Module;
        r.text = after(t, QLatin1String("screen:"));
        return r;
    }
    // Nothing matched, and closesPage is false here, since the forms that set it have all
    // returned; an unknown target therefore has no effect.
    return r;
}

QString navItemLabel(const MenuItemData& item) {
    if (!item.label().isEmpty()) return item.label();
    if (!item.labelKey().isEmpty()) {
        const QString keyed = s(item.labelKey());
        // Getting the key itself back counts as having no text for it, and the label is then
        // derived from the target.
        if (keyed != item.labelKey()) return keyed;
    }
    const QString& t = item.target();
    if (t == QLatin1String("chat:0")) return w(QStringLiteral("tab_chats"));
    if (t == QLatin1String("chat:1")) return w(QStringLiteral("tab_groups"));
    if (t == QLatin1String("chat:2")) return w(QStringLiteral("tab_people"));
    if (t == QLatin1String("tab:4")) return w(QStringLiteral("tab_site"));
    if (t == QLatin1String("tab:5")) return w(QStringLiteral("tab_context"));
    if (t == QLatin1String("tab:1")) return homeText(QStringLiteral("tasks"));
    if (t == QLatin1String("tab:2")) return s(QStringLiteral("nav_calendar"));
    if (t == QLatin1String("screen:profile")) return s(QStringLiteral("menu_item_profile"));
    if (t == QLatin1String("screen:settings")) return s(QStringLiteral("nav_settings"));
    if (t == QLatin1String("screen:workspace")) return homeText(QStringLiteral("my_company"));
    if (isAiKey(item.key())) return homeText(QStringLiteral("ai_assistant"));
    return item.key();
}

QString navSectionLabel(const MenuSection& section) {
    if (!section.label().isEmpty()) return section.label();
    if (!section.labelKey().isEmpty()) {
        const QString keyed = s(section.labelKey());
        if (keyed != section.labelKey()) return keyed;
    }
    if (section.id() == QLatin1String("quilta")) return s(QStringLiteral("menu_section_quilta"));
    if (section.id() == QLatin1String("account")) return s(QStringLiteral("menu_section_account"));
    return section.id();
}

// Maps entries with different "dm:" targets to one key, so that railItemActive() marks them while
// the shared agents page is shown.
QString navPageKey(const MenuItemData& item) {
    if (item.target().startsWith(QLatin1String("dm:")) || isAiKey(item.key())) return kAgentsKey;
    return item.target();
}

bool railItemActive(const MenuItemData& item, const std::optional<QString>& page) {
    const QString key = navPageKey(item);
    if (!page) return key == QLatin1String("chat:0");
    return key == *page;
}

QSet<QString> liveNavTargets(const WorkspaceMenu& menu) {
    QSet<QString> live;
    for (const MenuSection& section : menu.sections())
        for (const MenuItemData& item : section.items()) live.insert(item.target());
    for (const MenuItemData& item : menu.footer()) live.insert(item.target());
    for (const char* always : {"screen:profile", "screen:settings", "screen:contacts", "screen:workspace", "screen:my_card"})
        live.insert(QString::fromLatin1(always));
    return live;
}

NavigationHost::~NavigationHost() = default;

void openNavTarget(NavigationHost& host, const MenuItemData& item) {
    const NavTarget t = parseNavTarget(item.target(), item.key());
    // Only "chat:" targets and tabs 0, 4 and 5 carry this flag, so the page over the chat area is
    // closed before the tab is selected.
    if (t.closesPage) host.closePage();
    switch (t.kind) {
    case NavTarget::Kind::None: return;
    case NavTarget::Kind::Page: host.openPage(t.text); return;
    case NavTarget::Kind::ChatTab: host.selectTab(t.tab); return;
    case NavTarget::Kind::Tab:
        switch (t.number) {
        case 0: host.selectTab(HomeTab::chats); return;
        case 1: host.openTasks(); return;
        case 2: host.openCalendar(); return;
        case 3: host.openSettings(); return;
        case 4:
            host.selectTab(HomeTab::site);
            host.refreshWorkspace();
            return;
        case 5: host.selectTab(HomeTab::context); return;
        default: return;
        }
    case NavTarget::Kind::Web: host.openExternal(t.text); return;
    case NavTarget::Kind::Partners: host.openPartners(); return;
    case NavTarget::Kind::MyCard: host.openMyCard(); return;
    case NavTarget::Kind::Profile: host.openProfile(); return;
    case NavTarget::Kind::Settings: host.openSettings(); return;
    case NavTarget::Kind::Workspace: host.openWorkspace(); return;
    case NavTarget::Kind::Contacts: host.openContacts(); return;
    case NavTarget::Kind::Report: host.openReport(t.number); return;
    case NavTarget::Kind::VudizuCase: host.openVudizuCase(t.number); return;
    case NavTarget::Kind::Module: host.openModule(t.text, item.label()); return;
    }
}

void applyMenuChange(NavigationHost& host, const std::optional<WorkspaceMenu>& menu) {
    if (!menu) return;
    const QSet<QString> live = liveNavTargets(*menu);
    // The loop runs over a list returned by value, so dropping a page inside it does not disturb
    // the iteration.
    for (const QString& key : host.retainedPageKeys())
        if (!live.contains(key)) host.dropRetainedPage(key);
    if (live.contains(QStringLiteral("tab:1"))) host.prewarmTasks();
    const std::optional<QString> shown = host.shownPageKey();
    // The keys are asked for again after the drops: if "screen:calls" was shown and has just been
    // dropped, it is missing now and the page is closed.
    if (shown && !host.retainedPageKeys().contains(*shown)) host.closePage();
    if (host.isMounted()) host.rebuild();
}

bool consumePushOpenRequest(NavigationHost& host, std::optional<QJsonObject>& pending) {
    if (!pending || !host.isMounted()) return false;
    // The request is copied and cleared before any host call, so a nested call from the host finds
    // nothing pending and cannot handle it twice.
    const QJsonObject request = *pending;
    pending.reset();
    const QJsonValue call = request.value(QLatin1String("call"));
    if (call.isBool() && call.toBool()) {
        host.startIncomingCall(request);
        return true;
    }
    // A conversation goes before a story author, and an author before the url: a request with
    // conversation_id 5 and a url opens only the conversation.
    const qint64 conversation = asInt(request.value(QLatin1String("conversation_id")));
    if (conversation >= 1) {
        host.popToFirstRoute();
        host.openConversation(conversation);
        return true;
    }
    const qint64 author = asInt(request.value(QLatin1String("story_author")));
    if (author < 1) {
        const QString url = asStr(request.value(QLatin1String("url")));
        if (!url.isEmpty()) host.openExternal(url);
        return true;
    }
    host.openStoriesOfUser(author);
    return true;
}

bool consumeDeepLink(NavigationHost& host, std::optional<QUrl>& pending) {
    if (!pending || !host.isMounted()) return false;
    const QUrl link = *pending;
    pending.reset();
    const QUrlQuery query(link);
    // The action is the host part of the link, such as "add" or "office"; the query carries its
    // argument.
    const QString where = link.host().toLower();
    if (where == QLatin1String("add")) {
        const QString code = query.queryItemValue(QStringLiteral("c"), QUrl::FullyDecoded);
        if (!code.isEmpty()) host.openAddByCode(code);
    } else if (where == QLatin1String("office")) {
        // A missing peer reads as an empty text, which gives none and then 0, so no conversation
        // is opened; "peer=17" opens the one with user 17.
        const qint64 peer = navTargetNumber(query.queryItemValue(QStringLiteral("peer"))).value_or(0);
        if (peer > 0) host.openDirectWith(peer);
    } else {
        qCDebug(lcNav) << "an application link with another host is not for the home shell";
    }
    // Links with an unknown host or a missing argument are consumed too, so they are not tried
    // again.
    return true;
}

}  // namespace quilta

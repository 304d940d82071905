/*
 * Builds the navigation menu as JSON in the language a request asks for and answers the menu and
 * badge paths with it. The language code becomes a column number, which picks each label from one
 * table, and small helpers assemble the items into sections. Menu entries carry only the name of a
 * counter; the numbers come from a separate path, so the names used in the menu and in the
 * counters must match. Both kinds of answer are given only after the same sign-in check, when one
 * is supplied.
 */
#include "demo_menu.h"
#include "demo_text.h"

#include <QtCore/QJsonArray>

namespace quilta::devserver {

using quilta::test::Reply;
using quilta::test::Route;

namespace {

// An empty label is still sent, as an empty string; the entries that use it leave the wording to
// the client.
QJsonObject item(const QString& key, const QString& label, const QString& icon, const QString& target,
                 const QJsonObject& extra = {}) {
    QJsonObject o{{QStringLiteral("key"), key},
                  {QStringLiteral("label"), label},
                  {QStringLiteral("icon"), icon},
                  {QStringLiteral("target"), target}};
    // The extras go in last and insert() replaces, so an extra named like one of the four basic
    // fields would win over it.
    for (auto it = extra.begin(); it != extra.end(); ++it) o.insert(it.key(), it.value());
    return o;
}

// Unlike in an item, an empty label is left out here altogether, so an unnamed section has no
// "label" field. The sections start expanded.
QJsonObject section(const QString& id, const QString& label, const QJsonArray& items, bool separator = false) {
    QJsonObject o{{QStringLiteral("id"), id}, {QStringLiteral("items"), items}, {QStringLiteral("expanded"), true}};
    if (!label.isEmpty()) o.insert(QStringLiteral("label"), label);
    if (separator) o.insert(QStringLiteral("separator_before"), true);
    return o;
}

// The menu's own labels in the seven UI languages (pt, ja, en, tl, zh, vi, es).
struct MenuText {
    const char* key;
    // The order is shared with kLangs in demoLangColumn, which supplies the index. A new language
    // needs a text in the same place in each row, a larger array and a larger loop bound there.
    const char* texts[7];
};

const MenuText kMenuTexts[] = {
    {"work", {"Trabalho", "業務", "Work", "Trabaho", "工作", "Công việc", "Trabajo"}},
    {"platform", {"Plataforma", "プラットフォーム", "Platform", "Plataporma", "平台", "Nền tảng", "Plataforma"}},
    {"announcements", {"Comunicados", "お知らせ", "Announcements", "Mga anunsyo", "公告", "Thông báo", "Comunicados"}},
    {"mail", {"E-mail", "メール", "Mail", "Mail", "邮件", "Thư", "Correo"}},
    {"office", {"Escritório", "オフィス", "Office", "Opisina", "办公室", "Văn phòng", "Oficina"}},
    {"team_location", {"Localização da equipe", "チームの位置", "Team location", "Lokasyon ng team", "团队位置", "Vị trí nhóm",
                       "Ubicación del equipo"}},
    {"location_settings", {"Configurações de localização", "位置情報の設定", "Location settings", "Mga setting ng lokasyon", "位置设置",
                           "Cài đặt vị trí", "Ajustes de ubicación"}},
    {"purchases", {"Minhas compras", "購入依頼", "My purchases", "Aking mga binili", "我的采购", "Yêu cầu mua hàng của tôi", "Mis compras"}},
    {"partners", {"Parceiros", "取引先", "Partners", "Mga partner", "合作伙伴", "Đối tác", "Socios"}},
    {"quotes", {"Orçamentos", "見積", "Quotes", "Mga quote", "报价", "Báo giá", "Cotizaciones"}},
    {"tickets", {"Casos", "案件", "Cases", "Mga kaso", "案件", "Vụ việc", "Casos"}},
    {"reports", {"Relatórios", "報告", "Reports", "Mga ulat", "报告", "Báo cáo", "Informes"}},
    {"operations", {"Operações", "作業", "Operations", "Mga operasyon", "作业", "Vận hành", "Operaciones"}},
    {"budgets", {"Propostas", "予算", "Budgets", "Mga badyet", "预算", "Ngân sách", "Presupuestos"}},
    {"my_reports", {"Meus relatórios", "自分の報告", "My reports", "Aking mga ulat", "我的报告", "Báo cáo của tôi", "Mis informes"}},
    {"help", {"Central de ajuda", "ヘルプセンター", "Help centre", "Help center", "帮助中心", "Trung tâm trợ giúp", "Centro de ayuda"}},
};

// The column is not checked here and must be 0 to 6, which demoLangColumn guarantees. A key
// without a row comes back as its own text, so a forgotten translation shows up in the menu as,
// say, "partners".
QString menuText(const char* key, int column) {
    for (const MenuText& t : kMenuTexts)
        if (qstrcmp(t.key, key) == 0) return QString::fromUtf8(t.texts[column]);
    return QString::fromLatin1(key);
}

}  // namespace

// Turns a language code into a column of kMenuTexts, ignoring case and region: "pt-BR" gives 0,
// "zh_CN" gives 4, "fil-PH" gives 3, and an empty or unknown code gives 2.
int demoLangColumn(const QString& lang) {
    static const char* const kLangs[] = {"pt", "ja", "en", "tl", "zh", "vi", "es"};
    // Both separators are cut off because codes arrive as "pt-BR" as well as "pt_BR".
    QString base = lang.trimmed().toLower().section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0);
    // The aliases are compared after the region is gone, so "jp-JP" is caught as well.
    if (base == QLatin1String("jp")) base = QStringLiteral("ja");
    if (base == QLatin1String("fil")) base = QStringLiteral("tl");
    for (int i = 0; i < 7; ++i)
        if (base == QLatin1String(kLangs[i])) return i;
    // 2 is the place of "en" in kLangs and has to follow it if the order changes.
    return 2;
}

// An empty "ui_lang" counts as missing. With neither value given the result is empty, which
// demoLangColumn turns into English.
QString demoMenuLang(const quilta::test::RecordedRequest& request) {
    const QString ui = request.queryValue(QStringLiteral("ui_lang"));
    return ui.isEmpty() ? request.queryValue(QStringLiteral("lang")) : ui;
}

QJsonObject demoMenu(const QString& lang) {
    const int col = demoLangColumn(lang);
    // Binds the column once, so the labels of one menu all come out in the same language.
    const auto T = [col](const char* key) -> QString { return menuText(key, col); };
    // This name, like the other badge keys below, must be spelled as in demoMenuBadges or the
    // entry finds no counter.
    const QJsonObject badge{{QStringLiteral("badge_key"), QStringLiteral("tasks_open")}};
    const QJsonObject platform{{QStringLiteral("scope"), QStringLiteral("dorvex")}};
    QJsonObject announcements{{QStringLiteral("badge_key"), QStringLiteral("announcements_unread")}};
    QJsonObject bottom{{QStringLiteral("placement"), QStringLiteral("bottom")}};
    QJsonObject profileKeyed{{QStringLiteral("label_key"), QStringLiteral("menu_item_profile")}};

    // The labels stay empty in this section, so the requested language makes no difference to it.
    const QJsonArray quilta{
        item(QStringLiteral("chats"), QString(), QStringLiteral("fa-comments"), QStringLiteral("chat:0")),
        item(QStringLiteral("groups"), QString(), QStringLiteral("fa-users"), QStringLiteral("chat:1")),
        item(QStringLiteral("people"), QString(), QStringLiteral("fa-address-book"), QStringLiteral("chat:2")),
        item(QStringLiteral("ai_agents"), QString(), QStringLiteral("fa-robot"), QStringLiteral("dm:900")),
        item(QStringLiteral("clients"), QString(), QStringLiteral("fa-globe"), QStringLiteral("tab:4")),
        item(QStringLiteral("suppliers"), QString(), QStringLiteral("fa-truck"), QStringLiteral("tab:5")),
    };
    const QJsonArray work{
        item(QStringLiteral("tasks"), QString(), QStringLiteral("fa-tasks"), QStringLiteral("tab:1"), badge),
        item(QStringLiteral("calendar"), QString(), QStringLiteral("fa-calendar"), QStringLiteral("tab:2")),
        item(QStringLiteral("announcements"), T("announcements"), QStringLiteral("fa-bullhorn"),
             QStringLiteral("screen:announcements"), announcements),
        item(QStringLiteral("mail"), T("mail"), QStringLiteral("fa-envelope"),
             QStringLiteral("screen:lettra")),
        item(QStringLiteral("office"), T("office"), QStringLiteral("fa-building"),
             QStringLiteral("screen:office")),
        item(QStringLiteral("team_location"), T("team_location"), QStringLiteral("fa-map-marker-alt"),
             QStringLiteral("screen:team_location")),
        item(QStringLiteral("location_settings"), T("location_settings"), QStringLiteral("fa-map-marked-alt"),
             QStringLiteral("screen:location_settings")),
        item(QStringLiteral("purchases"), T("purchases"), QStringLiteral("fa-shopping-cart"),
             QStringLiteral("screen:my_purchases")),
        item(QStringLiteral("partners"), T("partners"), QStringLiteral("fa-handshake"),
             QStringLiteral("screen:partners")),
    };
    const QJsonArray platformItems{
        item(QStringLiteral("quotes"), T("quotes"), QStringLiteral("fa-file-invoice"),
             QStringLiteral("screen:quotes"), [&] {
                 // Works on a copy, because the shared platform object also goes to the other
                 // entries, which must not get this badge.
                 QJsonObject o = platform;
                 o.insert(QStringLiteral("badge_key"), QStringLiteral("quotes_new"));
                 return o;
             }()),
        item(QStringLiteral("tickets"), T("tickets"), QStringLiteral("fa-clipboard-list"),
             QStringLiteral("screen:tickets"), platform),
        item(QStringLiteral("reports"), T("reports"), QStringLiteral("fa-chart-bar"),
             QStringLiteral("screen:reports"), platform),
        // The generic record lists (any module key the dedicated pages do not take).
        item(QStringLiteral("operations"), T("operations"), QStringLiteral("fa-wrench"),
             QStringLiteral("screen:screen:tickets"), platform),
        item(QStringLiteral("budgets"), T("budgets"), QStringLiteral("fa-file-invoice-dollar"),
             QStringLiteral("screen:screen:quotes"), platform),
        item(QStringLiteral("my_reports"), T("my_reports"), QStringLiteral("fa-bug"),
             QStringLiteral("screen:screen:reports"), platform),
        item(QStringLiteral("help"), T("help"), QStringLiteral("fa-question-circle"),
             QStringLiteral("web:https://example.com/help"), [&] {
                 // Again a copy, so that only the help entry is marked as external.
                 QJsonObject o = platform;
                 o.insert(QStringLiteral("external"), true);
                 return o;
             }()),
    };
    const QJsonArray account{
        item(QStringLiteral("workspace"), QString(), QStringLiteral("fa-briefcase"), QStringLiteral("screen:workspace"),
             bottom),
        item(QStringLiteral("settings"), QString(), QStringLiteral("fa-cog"), QStringLiteral("screen:settings")),
        item(QStringLiteral("profile"), QString(), QStringLiteral("fa-user"), QStringLiteral("screen:profile"),
             profileKeyed),
    };
    // The sections are sent in this order. The first and last have an empty label, so theirs is
    // omitted; the footer is present but empty.
    return QJsonObject{
        {QStringLiteral("sections"),
         QJsonArray{section(QStringLiteral("quilta"), QString(), quilta),
                    section(QStringLiteral("work"), T("work"), work),
                    section(QStringLiteral("platform"), T("platform"), platformItems),
                    section(QStringLiteral("account"), QString(), account)}},
        {QStringLiteral("footer"), QJsonArray{}},
    };
}

// Only two counters follow the arguments; the one for new quotes is always 1.
QJsonObject demoMenuBadges(int unreadAnnouncements, int openTasks) {
    return QJsonObject{{QStringLiteral("counters"),
                        QJsonObject{{QStringLiteral("tasks_open"), openTasks},
                                    {QStringLiteral("announcements_unread"), unreadAnnouncements},
                                    {QStringLiteral("quotes_new"), 1}}}};
}

void installDemoMenu(quilta::test::FakeHttpServer& dorvex,
                     std::function<bool(const quilta::test::RecordedRequest&)> authorized,
                     std::function<QJsonObject(const quilta::test::RecordedRequest&)> badges) {
    // The check is captured by value because the handler runs on later requests, when this
    // function's parameters are gone.
    const auto menu = [authorized](const quilta::test::RecordedRequest& r) {
        // An empty check function means that no sign-in is needed; testing it first also avoids
        // calling an empty std::function, which would throw.
        if (authorized && !authorized(r)) return Reply::error(401, QStringLiteral("unauthorized"));
        // The menu is built anew for each request, so two clients can get different languages from
        // the same server.
        return Reply::json(demoMenu(demoMenuLang(r)));
    };
    // One handler serves both paths, so the older path cannot drift from the newer one.
    dorvex.on(Route::get(QStringLiteral("api/mobile/quilta_rail.php")), menu);
    dorvex.on(Route::get(QStringLiteral("api/mobile/menu.php")), menu);
    dorvex.on(Route::get(QStringLiteral("api/mobile/menu_badges.php")),
              [authorized, badges](const quilta::test::RecordedRequest& r) {
                  if (authorized && !authorized(r)) return Reply::error(401, QStringLiteral("unauthorized"));
                  // Without a badge function everybody gets the default counters: 150 unread
                  // announcements and 3 open tasks.
                  return Reply::json(badges ? badges(r) : demoMenuBadges());
              });
}

}  // namespace quilta::devserver

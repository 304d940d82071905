/*
 * Builds the wiki kit's settings from the configured server address and the current language, and
 * resolves screen keys to readable names. The label table is fixed and comes before any label from
 * the wiki index.
 */
#include "desktop/help_wiki.h"

#include "core/net/app_config.h"
#include "core/text/app_lang.h"

#include <QtCore/QUrl>

namespace quilta {

HelpWikiSettings HelpWiki::settings() {
    const QUrl base(AppConfig::dorvexBase());
    // Scheme, host and port remain, so a base with a path such as /app/ does not put that path in
    // front of /api/wiki/v1.php.
    const QString origin = base.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment |
                                         QUrl::RemoveUserInfo).toString(QUrl::StripTrailingSlash);
    // Filled by position: 8000 is timeoutMs and 80 is limit, both int, so swapping them would
    // still compile. The language is read at each call, so settings built earlier keep the old
    // one.
    return {QStringLiteral("quilta"), origin + QStringLiteral("/api/wiki/v1.php"), AppLang::current(), 8000, 80};
}

const QHash<QString, QHash<QString, QString>>& HelpWiki::screenLabels() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QHash<QString, QHash<QString, QString>> labels = [] {
        QHash<QString, QHash<QString, QString>> t;
        auto add = [&t](const char* key, const QString& en, const QString& pt, const QString& ja) {
            t.insert(QString::fromLatin1(key), {{QStringLiteral("en"), en}, {QStringLiteral("pt"), pt}, {QStringLiteral("ja"), ja}});
        };
        add("login", QStringLiteral("Sign in"), QStringLiteral("Entrar"), QStringLiteral("ログイン"));
        add("chats", QStringLiteral("Chats"), QStringLiteral("Chats"), QStringLiteral("チャット"));
        add("chat_room", QStringLiteral("Conversation"), QStringLiteral("Conversa"), QStringLiteral("トーク画面"));
        add("status", QStringLiteral("Status"), QStringLiteral("Status"), QStringLiteral("ストーリー"));
        add("groups", QStringLiteral("Groups"), QStringLiteral("Grupos"), QStringLiteral("グループ"));
        add("people", QStringLiteral("People"), QStringLiteral("Pessoas"), QStringLiteral("連絡先"));
        add("calls", QStringLiteral("Calls"), QStringLiteral("Chamadas"), QStringLiteral("通話"));
        add("context", QStringLiteral("Suppliers"), QStringLiteral("Fornecedores"), QStringLiteral("仕入れ先"));
        add("site", QStringLiteral("Clients"), QStringLiteral("Clientes"), QStringLiteral("顧客"));
        add("settings", QStringLiteral("Settings"), QStringLiteral("Configurações"), QStringLiteral("設定"));
        return t;
    }();
    return labels;
}

QString HelpWiki::screenLabel(const QString& key, const QString& language, const QString& indexLabel) {
    const auto it = screenLabels().constFind(key);
    if (it != screenLabels().constEnd()) {
        // A missing language gives an empty string, which selects English: "chat_room" in "fr"
        // becomes "Conversation", even when indexLabel has a text.
        const QString own = it->value(language);
        return own.isEmpty() ? it->value(QStringLiteral("en")) : own;
    }
    // Reached only for keys outside the table. A blank index label counts as none, so
    // "call-history" then becomes "call history".
    if (!indexLabel.trimmed().isEmpty()) return indexLabel.trimmed();
    QString plain = key;
    plain.replace(QLatin1Char('_'), QLatin1Char(' ')).replace(QLatin1Char('-'), QLatin1Char(' '));
    return plain;
}

}  // namespace quilta

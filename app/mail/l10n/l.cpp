#include "mail/l10n/l.h"

#include "core/text/app_lang.h"
#include "mail/l10n/lang.h"
#include "mail/l10n/mail_tables.h"

#include <array>

namespace lettra {

namespace {

using l10n::MailTable;
using TextColumn = const QHash<QString, QString>*;

// The columns a look-up reads for one code, in order: the code's own columns of the five tables,
// then the English columns of all but the extra-language table. A table without the code's column
// is left out, so a chain holds at most nine columns.
struct LookupChain {
    std::array<TextColumn, 9> columns{};
    int size = 0;
};

LookupChain buildLookupChain(const QString& code) {
    LookupChain chain;
    auto add = [&chain](TextColumn column) {
        if (column) chain.columns[std::size_t(chain.size++)] = column;
    };
    for (MailTable table : l10n::mailTables()) add(l10n::mailTableColumn(table, code));
    const QString english = QStringLiteral("en");
    for (MailTable table : l10n::mailTables())
        if (table != MailTable::ExtraLanguage) add(l10n::mailTableColumn(table, english));
    return chain;
}

const LookupChain& lookupChainFor(const QString& code) {
    // The last code asked for on this thread and its chain: the language changes rarely, so a
    // look-up normally only compares two shared texts here.
    thread_local QString cachedCode;
    thread_local LookupChain cachedChain;
    thread_local bool cachedValid = false;
    if (!cachedValid || cachedCode != code) {
        cachedChain = buildLookupChain(code);
        cachedCode = code;
        cachedValid = true;
    }
    return cachedChain;
}

QString fillTextValues(QString text, const TextValues& values) {
    for (const auto& [name, value] : values) {
        const QString mark = QLatin1Char('{') + name + QLatin1Char('}');
        text.replace(mark, value);
    }
    return text;
}

QString codeForUiLanguage(const QString& uiCode) {
    const QString normalized = KLang::normalize(uiCode).value_or(uiCode);
    return KLang::isSupported(normalized) ? normalized : QStringLiteral("en");
}

}  // namespace

QString L::t(const QString& key, const TextValues& values) { return textIn(code(), key, values); }

QString L::textIn(const QString& code, const QString& key, const TextValues& values) {
    const LookupChain& chain = lookupChainFor(code);
    for (int i = 0; i < chain.size; ++i) {
        const auto found = chain.columns[std::size_t(i)]->constFind(key);
        if (found != chain.columns[std::size_t(i)]->constEnd())
            return values.isEmpty() ? found.value() : fillTextValues(found.value(), values);
    }
    return values.isEmpty() ? key : fillTextValues(key, values);
}

QString L::code() {
    // Recomputed only when QUILTA's language changed since the last call on this thread.
    thread_local QString seenUiCode;
    thread_local QString effective;
    const QString uiCode = quilta::AppLang::current();
    if (effective.isEmpty() || uiCode != seenUiCode) {
        effective = codeForUiLanguage(uiCode);
        seenUiCode = uiCode;
    }
    return effective;
}

QLocale L::locale() {
    if (KLang::normalize(quilta::AppLang::current()).has_value()) return quilta::AppLang::locale();
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

quilta::ObservableBase& L::changes() { return quilta::AppLang::code(); }

const QList<std::pair<QString, QString>>& L::names() {
    static const QList<std::pair<QString, QString>> list{
        {QStringLiteral("ja"), QStringLiteral("日本語")},
        {QStringLiteral("pt"), QStringLiteral("Português (BR)")},
        {QStringLiteral("en"), QStringLiteral("English")},
        {QStringLiteral("fil"), QStringLiteral("Filipino")},
        {QStringLiteral("zh"), QStringLiteral("简体中文")},
        {QStringLiteral("vi"), QStringLiteral("Tiếng Việt")},
        {QStringLiteral("es"), QStringLiteral("Español")},
    };
    return list;
}

QString L::name(const QString& code) {
    for (const auto& [c, n] : names())
        if (c == code) return n;
    return {};
}

}  // namespace lettra

/*
 * Holds one list of every table and language pair and answers all look-ups from it, either as raw
 * rows or as hashes. Joined tables and hashes are built on first use in function-local statics and
 * then stay unchanged, so the references and pointers handed out stay valid while the program
 * runs.
 */
#include "mail/l10n/mail_tables.h"

#include <array>

namespace lettra::l10n {

// The two parts are joined once, on the first call, and the static owns the joined result that the
// returned reference points to.
const TextTable& extraTableZh() {
    static const quilta::l10n::JoinedTextTable joined(extraTableZhMain(), extraTableZhApp());
    return joined.table;
}
const TextTable& extraTableVi() {
    static const quilta::l10n::JoinedTextTable joined(extraTableViMain(), extraTableViApp());
    return joined.table;
}
const TextTable& extraTableEs() {
    static const quilta::l10n::JoinedTextTable joined(extraTableEsMain(), extraTableEsApp());
    return joined.table;
}

namespace {

using TableFn = const TextTable& (*)();

// One table and language pair with the function that yields its rows; storing the function instead
// of the rows lets the list be constexpr and puts off the joining of the extra-language tables.
struct MailColumn {
    MailTable table;
    const char* code;
    TableFn rows;
};

// Every column of every table.
constexpr std::array<MailColumn, 22> kMailColumns{{
    {MailTable::Main, "pt", &mainTablePt},
    {MailTable::Main, "ja", &mainTableJa},
    {MailTable::Main, "en", &mainTableEn},
    {MailTable::Main, "fil", &mainTableFil},
    {MailTable::Application, "pt", &appTablePt},
    {MailTable::Application, "ja", &appTableJa},
    {MailTable::Application, "en", &appTableEn},
    {MailTable::Application, "fil", &appTableFil},
    {MailTable::FreeAccount, "pt", &freeTablePt},
    {MailTable::FreeAccount, "ja", &freeTableJa},
    {MailTable::FreeAccount, "en", &freeTableEn},
    {MailTable::FreeAccount, "fil", &freeTableFil},
    {MailTable::ExtraLanguage, "zh", &extraTableZh},
    {MailTable::ExtraLanguage, "vi", &extraTableVi},
    {MailTable::ExtraLanguage, "es", &extraTableEs},
    {MailTable::Kit, "ja", &kitTableJa},
    {MailTable::Kit, "pt", &kitTablePt},
    {MailTable::Kit, "en", &kitTableEn},
    {MailTable::Kit, "fil", &kitTableFil},
    {MailTable::Kit, "zh", &kitTableZh},
    {MailTable::Kit, "vi", &kitTableVi},
    {MailTable::Kit, "es", &kitTableEs},
}};

// Both table and code must match exactly, so "pt-BR" finds nothing; callers normalise the code
// first.
const MailColumn* findMailColumn(MailTable table, const QString& code) {
    for (const auto& column : kMailColumns)
        if (column.table == table && code == QLatin1String(column.code)) return &column;
    return nullptr;
}

using ColumnHashes = std::array<QHash<QString, QString>, kMailColumns.size()>;

// Entry i belongs to entry i of kMailColumns. The first request for any column builds the hashes
// of all 22.
const ColumnHashes& columnHashes() {
    static const ColumnHashes hashes = [] {
        ColumnHashes built;
        for (std::size_t i = 0; i < kMailColumns.size(); ++i) {
            const TextTable& rows = kMailColumns[i].rows();
            built[i].reserve(qsizetype(rows.size));
            // insert() replaces an existing entry, so if a key occurred twice in a column its last
            // row would win.
            for (std::size_t r = 0; r < rows.size; ++r)
                built[i].insert(QString::fromUtf8(rows.rows[r].key), QString::fromUtf8(rows.rows[r].text));
        }
        return built;
    }();
    return hashes;
}

}  // namespace

// This order decides which table wins in L. For "zh" the chain is extra-language and kit, then
// main, application, free-account and kit in English: six columns.
const QList<MailTable>& mailTables() {
    static const QList<MailTable> tables{MailTable::Main, MailTable::Application, MailTable::FreeAccount,
                                         MailTable::ExtraLanguage, MailTable::Kit};
    return tables;
}

// These lists repeat by hand what kMailColumns holds, so a column added or removed there needs the
// same change here.
const QStringList& mailTableLanguages(MailTable table) {
    static const QStringList base{QStringLiteral("pt"), QStringLiteral("ja"), QStringLiteral("en"), QStringLiteral("fil")};
    static const QStringList extra{QStringLiteral("zh"), QStringLiteral("vi"), QStringLiteral("es")};
    static const QStringList all{QStringLiteral("ja"), QStringLiteral("pt"), QStringLiteral("en"), QStringLiteral("fil"),
                                 QStringLiteral("zh"), QStringLiteral("vi"), QStringLiteral("es")};
    switch (table) {
    case MailTable::ExtraLanguage: return extra;
    case MailTable::Kit: return all;
    default: return base;
    }
}

const TextTable* mailTableRows(MailTable table, const QString& code) {
    const MailColumn* column = findMailColumn(table, code);
    return column ? &column->rows() : nullptr;
}

const QHash<QString, QString>* mailTableColumn(MailTable table, const QString& code) {
    const MailColumn* column = findMailColumn(table, code);
    if (!column) return nullptr;
    // The match points into kMailColumns, so its distance from the start is the hash's index:
    // extra-language "zh" is entry 12 and gives hash 12.
    return &columnHashes()[std::size_t(column - kMailColumns.data())];
}

QString mailTableName(MailTable table) {
    // There is no default case, so a compiler can warn when a new table has no name here.
    switch (table) {
    case MailTable::Main: return QStringLiteral("main");
    case MailTable::Application: return QStringLiteral("application");
    case MailTable::FreeAccount: return QStringLiteral("free-account");
    case MailTable::ExtraLanguage: return QStringLiteral("extra-language");
    case MailTable::Kit: return QStringLiteral("kit");
    }
    return {};
}

}  // namespace lettra::l10n

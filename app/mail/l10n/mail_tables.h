#pragma once
// The mail module's built-in text tables: constant rows of key and UTF-8 text, one function per
// table and language (tables/*.cpp). Their key sets are disjoint, and within a table every
// language has the same keys:
//
//   main            pt, ja, en, fil           the screens' keys
//   application     pt, ja, en, fil           "app_…", "saas_…" and "ok"
//   free-account    pt, ja, en, fil           "free_…"
//   extra-language  zh, vi, es                exactly the keys of the three above
//   kit             all seven                 "kit_…"
//
// So Chinese, Vietnamese and Spanish read the extra-language table where the others read the
// first three, and every language reads the kit table.
#include "app_export.h"
#include "l10n/text_table.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

namespace lettra::l10n {

using quilta::l10n::TextRow;
using quilta::l10n::TextTable;

enum class MailTable { Main, Application, FreeAccount, ExtraLanguage, Kit };

// The tables in look-up order.
QUILTA_APP_EXPORT const QList<MailTable>& mailTables();
// The languages that have a column in a table, in the module's order of codes.
QUILTA_APP_EXPORT const QStringList& mailTableLanguages(MailTable table);
// A table's rows in one language, or nullptr when the table has no such column.
QUILTA_APP_EXPORT const TextTable* mailTableRows(MailTable table, const QString& code);
// The same column as a hash from key to text, built once on first use; nullptr when the table has
// no such column. The texts are shared, so handing one out allocates nothing.
QUILTA_APP_EXPORT const QHash<QString, QString>* mailTableColumn(MailTable table, const QString& code);
// A short name for messages: "main", "application", "free-account", "extra-language", "kit".
QUILTA_APP_EXPORT QString mailTableName(MailTable table);

const TextTable& mainTablePt();
const TextTable& mainTableJa();
const TextTable& mainTableEn();
const TextTable& mainTableFil();
const TextTable& appTablePt();
const TextTable& appTableJa();
const TextTable& appTableEn();
const TextTable& appTableFil();
const TextTable& freeTablePt();
const TextTable& freeTableJa();
const TextTable& freeTableEn();
const TextTable& freeTableFil();
const TextTable& extraTableZh();
const TextTable& extraTableVi();
const TextTable& extraTableEs();
// Each extra-language table is kept in two files, read as one: the main table's keys (…Main)
// and the application's and free account's (…App).
const TextTable& extraTableZhMain();
const TextTable& extraTableViMain();
const TextTable& extraTableEsMain();
const TextTable& extraTableZhApp();
const TextTable& extraTableViApp();
const TextTable& extraTableEsApp();
const TextTable& kitTableJa();
const TextTable& kitTablePt();
const TextTable& kitTableEn();
const TextTable& kitTableFil();
const TextTable& kitTableZh();
const TextTable& kitTableVi();
const TextTable& kitTableEs();

}  // namespace lettra::l10n

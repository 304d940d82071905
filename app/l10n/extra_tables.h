#pragma once
// The built-in tables besides the keyed `s` and `w` tables (see text_table.h for the row format).
//
// - Phrase tables (tl, zh, vi, es): English text of an inline triple → its translation.
// - Mold tables (tl, zh, vi, es): English template with "{0}", "{1}", … for values built into
//   the text at run time → the translated template with the same placeholders, in any order.
// - Override tables (tl, zh, vi, es): English text → translation; they win over the phrase table.
// - Plural tables (all seven languages): key "outbox_pending|<form>" ("one", "other") → text
//   with "%1$d". A language's forms are listed in their preferred order.
#include "l10n/text_table.h"

namespace quilta::l10n {

const TextTable& phraseTableTl();
const TextTable& phraseTableZh();
const TextTable& phraseTableVi();
const TextTable& phraseTableEs();
// Each phrase table is kept in two files, read as one: the conversation, home lists and shell
// (…Shell) and the feature modules (…Modules).
const TextTable& phraseTableTlShell();
const TextTable& phraseTableZhShell();
const TextTable& phraseTableViShell();
const TextTable& phraseTableEsShell();
const TextTable& phraseTableTlChat();
const TextTable& phraseTableTlPeople();
const TextTable& phraseTableTlBusiness();
const TextTable& phraseTableZhChat();
const TextTable& phraseTableZhPeople();
const TextTable& phraseTableZhBusiness();
const TextTable& phraseTableViChat();
const TextTable& phraseTableViPeople();
const TextTable& phraseTableViBusiness();
const TextTable& phraseTableEsChat();
const TextTable& phraseTableEsPeople();
const TextTable& phraseTableEsBusiness();

const TextTable& moldTableTl();
const TextTable& moldTableZh();
const TextTable& moldTableVi();
const TextTable& moldTableEs();

const TextTable& overrideTableTl();
const TextTable& overrideTableZh();
const TextTable& overrideTableVi();
const TextTable& overrideTableEs();

const TextTable& pluralTablePt();
const TextTable& pluralTableJa();
const TextTable& pluralTableEn();
const TextTable& pluralTableTl();
const TextTable& pluralTableZh();
const TextTable& pluralTableVi();
const TextTable& pluralTableEs();

}  // namespace quilta::l10n

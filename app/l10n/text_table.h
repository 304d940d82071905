#pragma once
// Built-in text tables: plain constant data, UTF-8, looked up through the functions of
// core/i18n.h. One file per table and language keeps each file easy to read and extend.
#include <cstddef>
#include <vector>

namespace quilta::l10n {

struct TextRow {
    const char* key;   // the key, or for phrase and mold tables the English text
    const char* text;  // the text in the table's language
};

struct TextTable {
    const TextRow* rows;
    std::size_t size;
};

// One table read from several kept in files of their own: their rows in the order given.
struct JoinedTextTable {
    std::vector<TextRow> rows;
    TextTable table{nullptr, 0};
    template <typename... More>
    explicit JoinedTextTable(const TextTable& first, const More&... more) {
        const TextTable* parts[] = {&first, &more...};
        std::size_t total = 0;
        for (const TextTable* t : parts) total += t->size;
        rows.reserve(total);
        for (const TextTable* t : parts) rows.insert(rows.end(), t->rows, t->rows + t->size);
        table = TextTable{rows.data(), rows.size()};
    }
};

// Keyed tables behind `s` (positional "%1$s" arguments) and `w` (named "{name}" placeholders).
// Languages: "pt", "ja", "en", "tl", "zh", "vi", "es".
const TextTable& sTablePt();
const TextTable& sTableJa();
const TextTable& sTableEn();
const TextTable& sTableTl();
const TextTable& sTableZh();
const TextTable& sTableVi();
const TextTable& sTableEs();

const TextTable& wTablePt();
const TextTable& wTableJa();
const TextTable& wTableEn();
const TextTable& wTableTl();
const TextTable& wTableZh();
const TextTable& wTableVi();
const TextTable& wTableEs();

}  // namespace quilta::l10n

// Defines `const TextTable& name()` over a static array of rows.
#define QUILTA_TEXT_TABLE(name, ...)                                                  \
    const ::quilta::l10n::TextTable& name() {                                         \
        static const ::quilta::l10n::TextRow rows[] = {__VA_ARGS__};                  \
        static const ::quilta::l10n::TextTable table{rows, sizeof(rows) / sizeof(rows[0])}; \
        return table;                                                                  \
    }

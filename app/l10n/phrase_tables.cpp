// The phrase tables as the catalogue reads them: each language's two files joined in order.
#include "l10n/extra_tables.h"

#include <vector>

namespace quilta::l10n {

namespace {

struct JoinedPhraseTable {
    std::vector<TextRow> rows;
    TextTable table{nullptr, 0};
    JoinedPhraseTable(const TextTable& first, const TextTable& second) {
        rows.reserve(first.size + second.size);
        rows.insert(rows.end(), first.rows, first.rows + first.size);
        rows.insert(rows.end(), second.rows, second.rows + second.size);
        table = TextTable{rows.data(), rows.size()};
    }
};

}  // namespace

const TextTable& phraseTableTl() {
    static const JoinedPhraseTable joined(phraseTableTlShell(), phraseTableTlModules());
    return joined.table;
}
const TextTable& phraseTableZh() {
    static const JoinedPhraseTable joined(phraseTableZhShell(), phraseTableZhModules());
    return joined.table;
}
const TextTable& phraseTableVi() {
    static const JoinedPhraseTable joined(phraseTableViShell(), phraseTableViModules());
    return joined.table;
}
const TextTable& phraseTableEs() {
    static const JoinedPhraseTable joined(phraseTableEsShell(), phraseTableEsModules());
    return joined.table;
}

}  // namespace quilta::l10n

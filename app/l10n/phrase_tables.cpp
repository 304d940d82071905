// The phrase tables as the catalogue reads them: each language's two files joined in order.
#include "l10n/extra_tables.h"

namespace quilta::l10n {

const TextTable& phraseTableTl() {
    static const JoinedTextTable joined(phraseTableTlShell(), phraseTableTlModules());
    return joined.table;
}
const TextTable& phraseTableZh() {
    static const JoinedTextTable joined(phraseTableZhShell(), phraseTableZhModules());
    return joined.table;
}
const TextTable& phraseTableVi() {
    static const JoinedTextTable joined(phraseTableViShell(), phraseTableViModules());
    return joined.table;
}
const TextTable& phraseTableEs() {
    static const JoinedTextTable joined(phraseTableEsShell(), phraseTableEsModules());
    return joined.table;
}

}  // namespace quilta::l10n

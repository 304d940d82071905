// The phrase tables as the catalogue reads them: each language's four files joined in order.
#include "l10n/extra_tables.h"

namespace quilta::l10n {

// Joins each language's Shell, Chat, People and Business tables, in that order, into one table.
// The joined object is a function-local static, built on the first call and then reused, so the
// returned reference and the row vector behind it stay valid. Rows are copied, but their text
// pointers still refer to the source strings.
const TextTable& phraseTableTl() {
    static const JoinedTextTable joined(phraseTableTlShell(), phraseTableTlChat(), phraseTableTlPeople(),
                                        phraseTableTlBusiness());
    return joined.table;
}
const TextTable& phraseTableZh() {
    static const JoinedTextTable joined(phraseTableZhShell(), phraseTableZhChat(), phraseTableZhPeople(),
                                        phraseTableZhBusiness());
    return joined.table;
}
const TextTable& phraseTableVi() {
    static const JoinedTextTable joined(phraseTableViShell(), phraseTableViChat(), phraseTableViPeople(),
                                        phraseTableViBusiness());
    return joined.table;
}
const TextTable& phraseTableEs() {
    static const JoinedTextTable joined(phraseTableEsShell(), phraseTableEsChat(), phraseTableEsPeople(),
                                        phraseTableEsBusiness());
    return joined.table;
}

}  // namespace quilta::l10n

// The mail module's text tables: their shape, completeness in every language, matching
// placeholders and the fixed wording of the texts other parts of the product rely on.
#include "mail/given_mail_texts.h"
#include "mail/l10n/l.h"
#include "mail/l10n/mail_tables.h"
#include "support/test_registry.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtTest/QtTest>

using namespace lettra;
using lettra::l10n::MailTable;

namespace {

// Key order of a column as written.
QStringList mailColumnKeys(MailTable table, const QString& code) {
    QStringList keys;
    // Reads the rows as written instead of the keyed column, because a key that occurs twice still
    // shows up twice here. tableShape relies on that to find duplicates.
    const l10n::TextTable* rows = l10n::mailTableRows(table, code);
    // A language the table does not have gives an empty list.
    if (!rows) return keys;
    for (std::size_t i = 0; i < rows->size; ++i) keys << QString::fromUtf8(rows->rows[i].key);
    return keys;
}

// The column whose keys a table's columns must all have: English, or for the extra-language
// table (which has no English column) the keys of the main, application and free-account tables.
QStringList referenceKeys(MailTable table) {
    if (table != MailTable::ExtraLanguage) return mailColumnKeys(table, QStringLiteral("en"));
    // The three lists are joined without removing repeats. With 706, 240 and 46 keys this gives
    // the 992 that tableShape expects, and a key shared by two of the tables would show as a
    // repeat there.
    return mailColumnKeys(MailTable::Main, QStringLiteral("en")) +
           mailColumnKeys(MailTable::Application, QStringLiteral("en")) +
           mailColumnKeys(MailTable::FreeAccount, QStringLiteral("en"));
}

// The English text of any key of the five tables.
QString englishMailText(const QString& key) {
    // The extra-language table is left out because it has no English column; its keys are found in
    // the first three tables. The order has no effect as long as no key is in two tables, which
    // keySetsAreDisjointAndPrefixed checks.
    for (MailTable table : {MailTable::Main, MailTable::Application, MailTable::FreeAccount, MailTable::Kit}) {
        const auto* column = l10n::mailTableColumn(table, QStringLiteral("en"));
        if (column && column->contains(key)) return column->value(key);
    }
    // An unknown key gives an empty string, which has no placeholders and differs from every
    // non-empty text. Callers report problems by key, so they do not test for this case.
    return {};
}

// Collects the names in braces as a set, so neither their order nor a repeated name counts: a
// translation may move {n} in front of {a}. "{a}–{b} of {n}" gives a, b and n.
QSet<QString> placeholderNames(const QString& text) {
    // A name starts with a letter or underscore, so "{1}" or "{}" in a text does not count as a
    // placeholder.
    static const QRegularExpression re(QStringLiteral("\\{([A-Za-z_][A-Za-z0-9_]*)\\}"));
    QSet<QString> names;
    auto it = re.globalMatch(text);
    while (it.hasNext()) names.insert(it.next().captured(1));
    return names;
}

QString sortedJoin(const QSet<QString>& set) {
    QStringList list(set.cbegin(), set.cend());
    // A QSet has no fixed order; sorting keeps the failure messages the same from run to run.
    list.sort();
    return list.join(QLatin1Char(','));
}

// Lets a test gather all its problems and fail once at the end. QFAIL only returns from the
// function it stands in, here this helper, so a caller would go on running after it. Call it as
// the last statement of a test.
void failOnProblems(const QStringList& problems, const char* what) {
    if (problems.isEmpty()) return;
    // At most 60 problems are printed, while the failure line gives the full number. With 200
    // problems the log shows 60 lines and then a count of 200.
    for (const QString& p : problems.mid(0, 60)) qWarning("%s", qPrintable(p));
    QFAIL(qPrintable(QStringLiteral("%1 %2").arg(problems.size()).arg(QLatin1String(what))));
}

// Words that really are the same as in English, reviewed one by one: English text → languages.
const QHash<QString, QStringList>& sameAsEnglish() {
    // The entries go by English text, not by key, so one entry covers each key with that wording.
    // The match is exact, blanks included: "Error: " needs its trailing blank. everyTextWritten
    // reports an entry that no longer matches a text, so it has to be removed once the word is
    // translated.
    static const QHash<QString, QStringList> words{
        {QStringLiteral("Agenda"), {"pt", "fil", "es"}},
        {QStringLiteral("Bcc"), {"ja", "fil", "vi"}},
        {QStringLiteral("Cc"), {"pt", "ja", "fil", "vi"}},
        {QStringLiteral("Inbox"), {"fil"}},
        {QStringLiteral("Spam"), {"pt", "fil", "es"}},
        {QStringLiteral("Backup"), {"pt"}},
        {QStringLiteral("Social"), {"pt", "fil", "es"}},
        {QStringLiteral("Error: "), {"es"}},
        {QStringLiteral("Menu"), {"pt", "fil", "vi"}},
        {QStringLiteral("Password"), {"fil"}},
        {QStringLiteral("OK"), {"pt", "ja", "fil", "vi"}},
        {QStringLiteral("General"), {"es"}},
        {QStringLiteral("Visual"), {"pt", "es"}},
        {QStringLiteral("Domain"), {"fil"}},
        {QStringLiteral("Host"), {"pt", "es"}},
        {QStringLiteral("Plan"), {"es"}},
        {QStringLiteral("via {who}"), {"pt"}},
    };
    return words;
}

// The fixed texts by key and language.
QHash<QString, QString> givenByKeyAndLanguage() {
    // Joins key and language with a bar, for example "yesterday|en"; everyTextWritten builds the
    // same form when it looks a text up.
    QHash<QString, QString> given;
    for (const auto& row : test::givenMailTexts()) {
        // The two arrays run in parallel and must keep the same order. Swapping entries in one of
        // them would file a text under another language.
        const char* texts[] = {row.en, row.pt, row.ja, row.fil, row.zh, row.vi, row.es};
        const char* codes[] = {"en", "pt", "ja", "fil", "zh", "vi", "es"};
        for (int i = 0; i < 7; ++i)
            if (texts[i]) given.insert(QString::fromUtf8(row.key) + QLatin1Char('|') + QLatin1String(codes[i]), QString::fromUtf8(texts[i]));
    }
    return given;
}

// The main table's prefix groups and its keys outside them.
const QStringList kMainGroups{"acc", "act", "ag", "ai", "att", "auth", "bug", "bulk", "cal", "chat", "conv",
                              "cp", "ct", "df", "dlg", "empty", "filter", "folder", "gc", "hdr", "imap",
                              "ir", "list", "opening", "page", "pf", "quota", "range", "rd", "rec", "scan",
                              "scanr", "sch", "search", "set", "sh", "skin", "ss", "st", "tab", "toast",
                              "today", "wlc"};
const QStringList kMainOtherKeys{
    "acct_switch_hint", "add", "apply", "back", "bk_messages", "cancel", "close", "compose", "confirm",
    "copy", "create", "del", "download", "edit", "email", "err_prefix", "fail_prefix", "job_interrupted",
    "loading", "menu", "more", "name", "nav_agenda", "open", "password", "print_popup", "remove",
    "rt_reconnecting", "save", "sc_hint", "searching_server", "send", "soon", "switching_account",
    "sync_err", "tags_head", "upload_fail", "yesterday"};

// Returns the prefix group of a main-table key, "other" for a listed key without a group, or an
// empty string when the key does not belong in the table. A new key outside the known prefixes has
// to be added to one of the two lists.
QString mainGroupOf(const QString& key) {
    // The underscore keeps groups apart that begin alike: "scanr_macro" does not start with
    // "scan_" and so falls into "scanr", and "searching_server" is not in "search" but a listed
    // other key.
    for (const QString& g : kMainGroups)
        if (key == g || key.startsWith(g + QLatin1Char('_'))) return g;
    return kMainOtherKeys.contains(key) ? QStringLiteral("other") : QString();
}

}  // namespace

// The tests look at the tables on three levels: mailTableRows shows the rows as written, repeats
// included, mailTableColumn gives a text by key, and L::textIn gives what a caller receives. Each
// look-up names its language, so the application language plays no part and there is nothing to
// reset between tests. Adding a key or a placeholder usually means changing the expected numbers
// here as well.
class TestMailTextTables : public QObject {
    Q_OBJECT

private slots:
    // The mailbox-full notice says that the mailbox neither receives nor sends until space is
    // freed and names the account administrator; the warning names the administrator too. In
    // every language (each row: the word for the administrator, the word for sending).
    void quotaTextsNameTheAdministrator_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("admin");
        QTest::addColumn<QString>("send");
        QTest::newRow("en") << "en" << "administrator" << "send";
        // The words are matched as parts of the text, so a stem is enough: "envia" is also found
        // in "enviar".
        QTest::newRow("pt") << "pt" << "administrador" << "envia";
        QTest::newRow("ja") << "ja" << "管理者" << "送信";
        QTest::newRow("fil") << "fil" << "administrator" << "padala";
        QTest::newRow("es") << "es" << "administrador" << "enviar";
        QTest::newRow("vi") << "vi" << "quản trị viên" << "gửi";
        QTest::newRow("zh") << "zh" << "管理员" << "发送";
    }
    void quotaTextsNameTheAdministrator() {
        QFETCH(QString, lang);
        QFETCH(QString, admin);
        QFETCH(QString, send);
        const QString full = L::textIn(lang, QStringLiteral("saas_level_full_store"));
        // A value is passed for pct so that the check for "87" below shows the percentage really
        // reaches the text.
        const QString warn = L::textIn(lang, QStringLiteral("saas_level_warn_store"), {{QStringLiteral("pct"), QStringLiteral("87")}});
        QVERIFY2(full.contains(admin, Qt::CaseInsensitive), qPrintable(full));
        // Only the full notice has to mention sending; the warning is checked for the
        // administrator and the percentage.
        QVERIFY2(full.contains(send, Qt::CaseInsensitive), qPrintable(full));
        QVERIFY2(warn.contains(admin, Qt::CaseInsensitive), qPrintable(warn));
        QVERIFY2(warn.contains(QStringLiteral("87")), qPrintable(warn));
    }

    void tableShape_data() {
        QTest::addColumn<int>("table");
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<int>("keys");
        // The table travels through the data column as an int and is cast back to MailTable in the
        // test.
        QTest::newRow("application") << int(MailTable::Application) << QStringList{"pt", "ja", "en", "fil"} << 240;
        QTest::newRow("main") << int(MailTable::Main) << QStringList{"pt", "ja", "en", "fil"} << 706;
        QTest::newRow("free-account") << int(MailTable::FreeAccount) << QStringList{"pt", "ja", "en", "fil"} << 46;
        // This number is the sum of the three above, 706 + 240 + 46. One more application key
        // means 241 there and 993 here, along with a Chinese, Vietnamese and Spanish text for it.
        QTest::newRow("extra-language") << int(MailTable::ExtraLanguage) << QStringList{"zh", "vi", "es"} << 992;
        QTest::newRow("kit") << int(MailTable::Kit) << QStringList{"ja", "pt", "en", "fil", "zh", "vi", "es"} << 22;
    }
    // Each table has exactly its languages, and every column exactly the table's keys, once each.
    void tableShape() {
        QFETCH(int, table);
        QFETCH(QStringList, languages);
        QFETCH(int, keys);
        const auto t = MailTable(table);
        // The order of the languages is compared too, not just which ones there are.
        QCOMPARE(l10n::mailTableLanguages(t), languages);
        // "tl" and "de" are in no table's list, so for them both access functions have to return
        // null. The other codes are tried on every table, which also catches a column too many.
        for (const char* name : {"ja", "pt", "en", "fil", "zh", "vi", "es", "tl", "de"}) {
            const QString code = QString::fromLatin1(name);
            const bool has = languages.contains(code);
            QCOMPARE(l10n::mailTableRows(t, code) != nullptr, has);
            QCOMPARE(l10n::mailTableColumn(t, code) != nullptr, has);
        }
        const QStringList reference = referenceKeys(t);
        QCOMPARE(reference.size(), keys);
        // The list and the set made from it have the same size only if no key occurs twice.
        QCOMPARE(QSet<QString>(reference.cbegin(), reference.cend()).size(), keys);
        for (const QString& code : languages) {
            const QStringList column = mailColumnKeys(t, code);
            QCOMPARE(QSet<QString>(column.cbegin(), column.cend()), QSet<QString>(reference.cbegin(), reference.cend()));
            // The set comparison alone would accept a column with a repeated row: 47 rows holding
            // the 46 free-account keys give the same set. Comparing the size as well rules that
            // out. The order of the rows may differ between languages.
            QCOMPARE(column.size(), keys);
        }
    }

    // The main, application, free-account and kit tables share no key, and each holds only its
    // own kinds of keys.
    void keySetsAreDisjointAndPrefixed() {
        QStringList problems;
        QHash<QString, QString> owner;
        for (MailTable t : {MailTable::Main, MailTable::Application, MailTable::FreeAccount, MailTable::Kit}) {
            // The English keys are enough here, because tableShape already requires the other
            // columns to have the same ones.
            for (const QString& key : mailColumnKeys(t, QStringLiteral("en"))) {
                // The later table then takes over as owner, so a key found in three tables is
                // reported twice, each time with the two tables that met.
                if (owner.contains(key)) problems << QStringLiteral("%1 is in %2 and %3").arg(key, owner.value(key), l10n::mailTableName(t));
                owner.insert(key, l10n::mailTableName(t));
                bool fits = false;
                switch (t) {
                case MailTable::Main: fits = !mainGroupOf(key).isEmpty(); break;
                case MailTable::Application:
                    // "ok" is the one application key accepted without a prefix.
                    fits = key.startsWith(QLatin1String("app_")) || key.startsWith(QLatin1String("saas_")) || key == QLatin1String("ok");
                    break;
                case MailTable::FreeAccount: fits = key.startsWith(QLatin1String("free_")); break;
                // Of the four tables in the loop only the kit table reaches the default branch. A
                // table added to the loop needs its own case, or its keys would be held to the
                // "kit_" prefix.
                default: fits = key.startsWith(QLatin1String("kit_")); break;
                }
                if (!fits) problems << QStringLiteral("%1 does not belong in the %2 table").arg(key, l10n::mailTableName(t));
            }
        }
        QSet<QString> groups;
        for (const QString& key : mailColumnKeys(MailTable::Main, QStringLiteral("en"))) groups.insert(mainGroupOf(key));
        // The 43 prefix groups and "other" make 44. A group in the list that no key uses lowers
        // the count and fails, so a prefix has to leave kMainGroups together with its last key.
        QCOMPARE(groups.size(), kMainGroups.size() + 1);
        failOnProblems(problems, "keys outside their table's kinds");
    }

    // Every text of every column: not empty, not its own key, and in a language other than
    // English not the English text, unless the word really is the same (reviewed list) or the text
    // is one whose wording is fixed.
    void everyTextWritten() {
        const QHash<QString, QString> given = givenByKeyAndLanguage();
        QStringList problems;
        // A working copy of the reviewed list. Each language whose entry is used is struck off
        // below, and what remains at the end is out of date.
        QHash<QString, QStringList> unusedSame = sameAsEnglish();
        for (MailTable t : l10n::mailTables()) {
            for (const QString& code : l10n::mailTableLanguages(t)) {
                // Needs no null check, since the code comes from the table's own language list and
                // tableShape requires rows for each of those.
                const l10n::TextTable* rows = l10n::mailTableRows(t, code);
                for (std::size_t i = 0; i < rows->size; ++i) {
                    const QString key = QString::fromUtf8(rows->rows[i].key);
                    const QString text = QString::fromUtf8(rows->rows[i].text);
                    const QString where = QStringLiteral("%1/%2 %3").arg(l10n::mailTableName(t), code, key);
                    const bool fixed = given.contains(key + QLatin1Char('|') + code);
                    // Reported for fixed texts as well; fixing the wording does not permit an
                    // empty text.
                    if (text.isEmpty()) problems << where + QStringLiteral(": empty");
                    // A text equal to its key looks like a missing one, because the look-up
                    // returns the key when it finds nothing. "yesterday" has exactly its key as
                    // English text and passes only when it is among the fixed texts.
                    if (text == key && !fixed) problems << where + QStringLiteral(": the key itself");
                    // Fixed texts leave the loop here, before the reviewed list is consulted. An
                    // entry in sameAsEnglish that only fixed texts would match is therefore never
                    // struck off and gets reported as unused.
                    if (code == QLatin1String("en") || fixed) continue;
                    const QString english = englishMailText(key);
                    if (text != english) continue;
                    // A text equal to English is accepted only for the languages listed with it.
                    // "Menu" passes in Portuguese and is struck off there; the same text in
                    // Japanese would be reported.
                    if (sameAsEnglish().value(english).contains(code)) {
                        // Several keys may share one English text; striking the same language off
                        // a second time does nothing.
                        unusedSame[english].removeAll(code);
                        continue;
                    }
                    problems << where + QStringLiteral(": English text \"%1\"").arg(text);
                }
            }
        }
        // Reports the languages still left in the copy. If the Filipino text for "Inbox" were
        // translated, its entry would show up here until it is taken out of the list.
        for (auto it = unusedSame.cbegin(); it != unusedSame.cend(); ++it)
            for (const QString& code : it.value())
                problems << QStringLiteral("same-as-English entry \"%1\" for %2 matches no text").arg(it.key(), code);
        failOnProblems(problems, "texts missing or left in English");
    }

    void placeholdersOfTheEnglishTexts_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("names");
        // Uses the key as the row's name too, so a failure shows which text is meant.
        auto row = [](const char* key, QStringList names) { QTest::newRow(key) << QString::fromLatin1(key) << names; };
        for (const char* k : {"cal_year_items", "conv_count", "list_to_more", "scan_more_files", "free_mb_hint",
                              "kit_filter_none", "kit_sending_undo"})
            row(k, {"n"});
        for (const char* k : {"scanr_av_found", "scanr_double_ext", "scanr_exec_ext", "scanr_macro", "scanr_rtlo",
                              "scanr_type_mismatch"})
            row(k, {"d"});
        for (const char* k : {"saas_limits_note", "saas_limits_val", "saas_limits_used"}) row(k, {"h", "d"});
        for (const char* k : {"app_chat_thinking", "free_su_detected"}) row(k, {"name"});
        for (const char* k : {"app_imap_ios_2", "free_mb_remove_q"}) row(k, {"email"});
        for (const char* k : {"app_imap_ol_3", "app_imap_gen_2"}) row(k, {"host"});
        for (const char* k : {"app_sch_ok", "app_sch_resched_ok"}) row(k, {"when"});
        for (const char* k : {"saas_level_warn_store", "saas_level_warn"}) row(k, {"pct"});
        row("page_range", {"a", "b", "n"});
        row("rd_pos", {"a", "n"});
        row("app_delete_account_type", {"word"});
        row("app_cp_invalid_addr", {"a"});
        row("app_cp_quote", {"date", "from", "subject"});
        row("saas_dns_spf_once", {"ip"});
        row("saas_storage_admin", {"company"});
        row("kit_via", {"who"});
        row("kit_not_sent", {"s"});
    }
    // The keys that take placeholders, with the names callers pass.
    void placeholdersOfTheEnglishTexts() {
        QFETCH(QString, key);
        QFETCH(QStringList, names);
        // Compares in both directions: a name missing from the text fails as well as one not
        // listed. An unknown key fails too, since its empty text has no names while each row lists
        // at least one.
        QCOMPARE(placeholderNames(englishMailText(key)), QSet<QString>(names.cbegin(), names.cend()));
    }

    // No other key takes a placeholder, and every text has exactly the placeholders of its English
    // text.
    void placeholdersMatchAcrossLanguages() {
        QStringList problems;
        int withPlaceholders = 0;
        for (MailTable t : {MailTable::Main, MailTable::Application, MailTable::FreeAccount, MailTable::Kit}) {
            const auto* english = l10n::mailTableColumn(t, QStringLiteral("en"));
            // Counts keys, not placeholders: "page_range" with its three names adds one.
            for (auto it = english->cbegin(); it != english->cend(); ++it)
                if (!placeholderNames(it.value()).isEmpty()) ++withPlaceholders;
        }
        // The 35 rows of placeholdersOfTheEnglishTexts_data, 26 from its loops and 9 single ones.
        // A text that gains a placeholder without a row there makes the count 36, so row and
        // number have to change together.
        QCOMPARE(withPlaceholders, 35);
        for (MailTable t : l10n::mailTables()) {
            for (const QString& code : l10n::mailTableLanguages(t)) {
                const auto* column = l10n::mailTableColumn(t, code);
                for (auto it = column->cbegin(); it != column->cend(); ++it) {
                    const QSet<QString> mine = placeholderNames(it.value());
                    // The English text is found by key across the tables, which is how the
                    // extra-language columns, without English of their own, can be compared.
                    const QSet<QString> english = placeholderNames(englishMailText(it.key()));
                    // A name spelled differently in a translation would not match the value the
                    // caller passes, and the braces would stay visible in the text.
                    if (mine != english)
                        problems << QStringLiteral("%1/%2 %3 has {%4}, English has {%5}")
                                        .arg(l10n::mailTableName(t), code, it.key(), sortedJoin(mine), sortedJoin(english));
                }
            }
        }
        failOnProblems(problems, "texts whose placeholders differ from English");
    }

    void fixedWording_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        for (const auto& row : test::givenMailTexts()) {
            const char* texts[] = {row.en, row.pt, row.ja, row.fil, row.zh, row.vi, row.es};
            const char* codes[] = {"en", "pt", "ja", "fil", "zh", "vi", "es"};
            for (int i = 0; i < 7; ++i) {
                // No row is made for a language whose wording is free; everyTextWritten still
                // covers that text.
                if (!texts[i]) continue;
                const QByteArray name = QByteArray(row.key) + '/' + codes[i];
                QTest::newRow(name.constData()) << QString::fromUtf8(row.key) << QString::fromLatin1(codes[i])
                                                << QString::fromUtf8(texts[i]);
            }
        }
    }
    // The texts whose wording is fixed, through the look-up, exactly.
    void fixedWording() {
        QFETCH(QString, key);
        QFETCH(QString, code);
        QFETCH(QString, text);
        // No values are passed, so a fixed text with placeholders is compared with its braces in
        // place.
        QCOMPARE(L::textIn(code, key), text);
    }

    // A few of the fixed texts where a careless copy would go wrong: the en dash, the ellipsis,
    // the lower-case "yesterday", the line breaks of the quote header, the trailing blanks.
    void fixedCharacters_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        // Written as an escape because the en dash is easily mistaken for a hyphen in an editor.
        QTest::newRow("en dash") << "page_range" << QStringLiteral("{a}\u2013{b} of {n}");
        // One ellipsis character; three full stops would look much the same but fail the
        // comparison.
        QTest::newRow("ellipsis") << "kit_sending_undo" << QStringLiteral("Sending in {n} s\u2026");
        QTest::newRow("lower case") << "yesterday" << "yesterday";
        QTest::newRow("quote header")
            << "app_cp_quote" << "\n\n----- Original message -----\nFrom: {from}\nDate: {date}\nSubject: {subject}\n\n";
        // The blank at the end belongs to the text, and a copy with the end trimmed fails.
        QTest::newRow("trailing blank") << "fail_prefix" << "Failed: ";
        QTest::newRow("lead-in") << "empty_tab" << "Nothing in";
    }
    void fixedCharacters() {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QCOMPARE(L::textIn(QStringLiteral("en"), key), text);
    }
};

QUILTA_TEST(TestMailTextTables)
#include "test_mail_texts.moc"

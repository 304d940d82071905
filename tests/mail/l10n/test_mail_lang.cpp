// The mail module's language rules: normalisation, the module's code from QUILTA's language,
// the device language, the DORVEX code, the display names, which table answers in which language,
// placeholder replacement and following a change of QUILTA's language.
#include "core/text/app_lang.h"
#include "kits/lang_picker/vareno_language.h"
#include "mail/l10n/l.h"
#include "mail/l10n/lang.h"
#include "mail/l10n/mail_tables.h"
#include "support/test_registry.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

using namespace lettra;
using lettra::l10n::MailTable;

// Checks how a language code turns into a mail text, from raw codes through the choice of column
// to placeholder replacement. A test either hands a code straight to KLang or L::textIn, or sets
// quilta::AppLang and reads what L::code(), L::locale() and L::t() make of it. Expected texts are
// literals or come from the tables through l10n::mailTableColumn. The application language and the
// device language source are shared state, which cleanup() resets between runs. The declaration
// here lets TextValues serve as a test data column, which lookUp needs.
Q_DECLARE_METATYPE(lettra::TextValues)

namespace {

// Gives an empty string both when the table has no column for the code and when the column lacks
// the key. As an expected value, that turns a missing column into a failed comparison rather than
// a null dereference.
QString mailColumnText(MailTable table, const QString& code, const QString& key) {
    const auto* column = l10n::mailTableColumn(table, code);
    return column ? column->value(key) : QString();
}

}  // namespace

class TestMailLang : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and after each data row. Without it, the
    // language set by codeFollowsQuilta or the lambda installed by device would still be in force
    // when the next row starts.
    void cleanup() {
        quilta::AppLang::resetForTest();
        KLang::setDeviceLanguageSource({});
    }

    void normalize_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");  // empty: none
        QTest::newRow("empty") << "" << "";
        QTest::newRow("pt-BR") << "pt-BR" << "pt";
        QTest::newRow("pt_PT") << "pt_PT" << "pt";
        QTest::newRow("tl") << "tl" << "fil";
        QTest::newRow("TL") << "TL" << "fil";
        QTest::newRow("fil-PH") << "fil-PH" << "fil";
        // The code "tl" is recognised in either case, but not with a region behind it, whereas
        // "fil-PH" is accepted by its first part.
        QTest::newRow("tl-PH is not tl") << "tl-PH" << "";
        QTest::newRow("jp") << "jp" << "ja";
        QTest::newRow("JP") << "JP" << "ja";
        QTest::newRow("ja-JP") << "ja-JP" << "ja";
        QTest::newRow("zh-Hant") << "zh-Hant" << "zh";
        QTest::newRow("zh_CN") << "zh_CN" << "zh";
        QTest::newRow("es-MX") << "es-MX" << "es";
        QTest::newRow("vi_VN") << "vi_VN" << "vi";
        QTest::newRow("en-US") << "en-US" << "en";
        QTest::newRow("de") << "de" << "";
        QTest::newRow("de-DE") << "de-DE" << "";
        QTest::newRow("he") << "he" << "";
    }
    void normalize() {
        QFETCH(QString, text);
        QFETCH(QString, code);
        // No match becomes an empty string here, which equals the "" of rows such as "de-DE",
        // because QString compares null and empty as equal.
        QCOMPARE(KLang::normalize(text).value_or(QString()), code);
    }

    void codeFollowsQuilta_data() {
        QTest::addColumn<QString>("ui");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("language");  // of L::locale()
        QTest::newRow("ja") << "ja" << "ja" << "ja";
        QTest::newRow("pt") << "pt" << "pt" << "pt";
        QTest::newRow("en") << "en" << "en" << "en";
        QTest::newRow("tl becomes fil") << "tl" << "fil" << "fil";
        QTest::newRow("zh") << "zh" << "zh" << "zh";
        QTest::newRow("vi") << "vi" << "vi" << "vi";
        QTest::newRow("es") << "es" << "es" << "es";
        QTest::newRow("pt-BR") << "pt-BR" << "pt" << "pt";
        // normalize() has no result for "de" or an empty code, but the module still needs a
        // language to show, so L::code() falls back to English.
        QTest::newRow("unsupported") << "de" << "en" << "en";
        QTest::newRow("empty") << "" << "en" << "en";
    }
    void codeFollowsQuilta() {
        QFETCH(QString, ui);
        QFETCH(QString, code);
        QFETCH(QString, language);
        quilta::AppLang::code().set(ui);
        QCOMPARE(L::code(), code);
        QVERIFY(KLang::supported().contains(L::code()));
        // Only the language of the locale is compared; a territory in L::locale() has no influence
        // on the result.
        QCOMPARE(QLocale::languageToCode(L::locale().language()), language);
    }

    void device_data() {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("code");
        QTest::newRow("ja") << "ja" << "ja";
        QTest::newRow("fil") << "fil" << "fil";
        QTest::newRow("tl") << "tl" << "fil";
        QTest::newRow("pt") << "pt" << "pt";
        QTest::newRow("zh") << "zh" << "zh";
        QTest::newRow("vi") << "vi" << "vi";
        QTest::newRow("es") << "es" << "es";
        QTest::newRow("de") << "de" << "en";
        QTest::newRow("empty") << "" << "en";
    }
    void device() {
        QFETCH(QString, system);
        QFETCH(QString, code);
        // The lambda captures by value because the source stays installed after this function
        // returns, until cleanup() replaces it. A reference to the local string would dangle by
        // then.
        KLang::setDeviceLanguageSource([system] { return system; });
        QCOMPARE(KLang::device(), code);
    }

    void saasCode_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("saas");
        QTest::newRow("ja") << "ja" << "ja";
        QTest::newRow("pt") << "pt" << "pt";
        QTest::newRow("en") << "en" << "en";
        QTest::newRow("fil") << "fil" << "en";
        QTest::newRow("zh") << "zh" << "en";
        QTest::newRow("vi") << "vi" << "en";
        QTest::newRow("es") << "es" << "en";
        // saasCode() expects a code that is already normalised: "jp" is not read as "ja" here,
        // although normalize() does so, and gets the English fallback.
        QTest::newRow("jp") << "jp" << "en";
    }
    void saasCode() {
        QFETCH(QString, code);
        QFETCH(QString, saas);
        QCOMPARE(KLang::saasCode(code), saas);
    }

    // The display names, in the order of the supported codes; apart from Portuguese and Filipino
    // each is the language picker's own name for the language.
    void names() {
        const QList<std::pair<QString, QString>> expected{
            {"ja", "日本語"}, {"pt", "Português (BR)"}, {"en", "English"}, {"fil", "Filipino"},
            {"zh", "简体中文"}, {"vi", "Tiếng Việt"}, {"es", "Español"}};
        // Lists are compared element by element, so the order of the languages is fixed as well as
        // their names.
        QCOMPARE(L::names(), expected);
        QStringList codes;
        for (const auto& [code, name] : L::names()) {
            codes << code;
            QCOMPARE(L::name(code), name);
            if (code != QLatin1String("pt") && code != QLatin1String("fil"))
                QCOMPARE(quilta::langpicker::varenoLanguage(code).nativeName, name);
        }
        QCOMPARE(codes, KLang::supported());
        QCOMPARE(L::name(QStringLiteral("de")), QString());
    }

    // In Chinese (and Vietnamese and Spanish) a "kit_" key comes from the kit table and every other
    // key from the extra-language table; the main table has no such column.
    void extraLanguagesReadTheExtraTable_data() {
        QTest::addColumn<QString>("code");
        QTest::newRow("zh") << "zh";
        QTest::newRow("vi") << "vi";
        QTest::newRow("es") << "es";
    }
    void extraLanguagesReadTheExtraTable() {
        QFETCH(QString, code);
        for (MailTable t : {MailTable::Main, MailTable::Application, MailTable::FreeAccount})
            QCOMPARE(l10n::mailTableColumn(t, code), nullptr);
        const auto* extra = l10n::mailTableColumn(MailTable::ExtraLanguage, code);
        // No values are passed, so placeholders stay as written and the result can be compared
        // with the raw column text.
        for (auto it = extra->cbegin(); it != extra->cend(); ++it) QCOMPARE(L::textIn(code, it.key()), it.value());
        const auto* kit = l10n::mailTableColumn(MailTable::Kit, code);
        for (auto it = kit->cbegin(); it != kit->cend(); ++it) {
            QCOMPARE(L::textIn(code, it.key()), it.value());
            // The kit text must also differ from English, so a column filled with copied English
            // texts fails; the message names the key.
            QVERIFY2(it.value() != mailColumnText(MailTable::Kit, QStringLiteral("en"), it.key()), qPrintable(it.key()));
        }
    }

    // In Filipino the main, application and free-account tables answer from their Filipino column;
    // the extra-language table has none.
    void filipinoReadsTheBaseTables() {
        const QString fil = QStringLiteral("fil");
        QCOMPARE(l10n::mailTableColumn(MailTable::ExtraLanguage, fil), nullptr);
        for (MailTable t : {MailTable::Main, MailTable::Application, MailTable::FreeAccount, MailTable::Kit}) {
            const auto* column = l10n::mailTableColumn(t, fil);
            for (auto it = column->cbegin(); it != column->cend(); ++it) QCOMPARE(L::textIn(fil, it.key()), it.value());
        }
        // The loop compares whatever keys the columns hold. This line requires one known key to be
        // there, since for a missing one the expected text would be empty.
        QCOMPARE(L::textIn(fil, QStringLiteral("cancel")), mailColumnText(MailTable::Main, fil, QStringLiteral("cancel")));
    }

    void lookUp_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("key");
        QTest::addColumn<TextValues>("values");
        QTest::addColumn<QString>("text");
        QTest::newRow("via") << "en" << "kit_via" << TextValues{{"who", "Ana"}} << "via Ana";
        QTest::newRow("rd_pos") << "en" << "rd_pos" << TextValues{{"a", "3"}, {"n", "12"}} << "3 of 12";
        QTest::newRow("not passed stays") << "en" << "page_range" << TextValues{{"a", "1"}, {"b", "50"}} << "1–50 of {n}";
        QTest::newRow("no values") << "en" << "page_range" << TextValues{} << "{a}–{b} of {n}";
        // The inserted text is not searched again for the same name. "{who}" becomes "{who}{who}"
        // and stays that way, where repeated replacement would never end.
        QTest::newRow("every occurrence") << "en" << "kit_via" << TextValues{{"who", "{who}{who}"}} << "via {who}{who}";
        // Entries are applied one after the other to the whole text. Setting a gives "{b}–{b} of
        // {n}", then setting b replaces both and gives "2–2 of {n}".
        QTest::newRow("later entry replaces an earlier value")
            << "en" << "page_range" << TextValues{{"a", "{b}"}, {"b", "2"}} << "2–2 of {n}";
        // The same values in the other order: b is replaced first, giving "{a}–2 of {n}", and the
        // "{b}" that a then brings in is left alone. The order of entries in TextValues therefore
        // matters.
        QTest::newRow("earlier entry does not see a later value")
            << "en" << "page_range" << TextValues{{"b", "2"}, {"a", "{b}"}} << "{b}–2 of {n}";
        QTest::newRow("missing key") << "en" << "no_such_key" << TextValues{} << "no_such_key";
        // A key found nowhere is returned as the text, and placeholders are replaced in it like in
        // any other text.
        QTest::newRow("missing key, values") << "fil" << "nope_{n}" << TextValues{{"n", "7"}} << "nope_7";
        QTest::newRow("unsupported code reads English") << "de" << "kit_undo" << TextValues{} << "Undo";
        // textIn() takes the code as it is, without normalize(), so "tl" reads English here.
        // Callers need a supported code such as the one from L::code().
        QTest::newRow("tl has no column") << "tl" << "cancel" << TextValues{} << "Cancel";
        QTest::newRow("ja") << "ja" << "rd_pos" << TextValues{{"a", "3"}, {"n", "12"}} << "3 / 12";
    }
    void lookUp() {
        QFETCH(QString, code);
        QFETCH(QString, key);
        QFETCH(TextValues, values);
        QFETCH(QString, text);
        QCOMPARE(L::textIn(code, key, values), text);
    }

    // Switching QUILTA's language switches the mail texts, and screens are told.
    void followsLanguageChanges() {
        // Set before the spy exists, so that this change is not among those counted below.
        quilta::AppLang::code().set(QStringLiteral("en"));
        QSignalSpy changed(&L::changes(), &quilta::ObservableBase::changed);
        QCOMPARE(L::t(QStringLiteral("kit_undo")), QStringLiteral("Undo"));
        quilta::AppLang::code().set(QStringLiteral("ja"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(L::t(QStringLiteral("kit_undo")), mailColumnText(MailTable::Kit, QStringLiteral("ja"), QStringLiteral("kit_undo")));
        // "tl" has no column of its own; the text comes from the Filipino one because L::t() goes
        // through the module's code.
        quilta::AppLang::code().set(QStringLiteral("tl"));
        QCOMPARE(L::t(QStringLiteral("cancel")), mailColumnText(MailTable::Main, QStringLiteral("fil"), QStringLiteral("cancel")));
        quilta::AppLang::code().set(QStringLiteral("es"));
        QCOMPARE(L::t(QStringLiteral("rd_pos"), {{"a", "1"}, {"n", "2"}}), QStringLiteral("1 de 2"));
        // One signal for each of the switches to ja, tl and es, and none for the look-ups in
        // between.
        QCOMPARE(changed.count(), 3);
    }
};


QUILTA_TEST(TestMailLang)
#include "test_mail_lang.moc"

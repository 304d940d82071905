// The language picker's catalogue: the record of any code (aliases, region suffixes, letter case,
// unknown codes) and the device-language rule.
#include "kits/lang_picker/vareno_language.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace quilta::langpicker;

// Table-driven checks of the catalogue lookup and the device-language rule. Qt Test runs each
// _data slot first, then calls the slot of the same name once per row, where QFETCH reads the
// row's values by column name. The two lookups treat the same input differently, so a code such as
// ja-JP stands in both tables with different results.
class TestLangCatalogue : public QObject {
    Q_OBJECT

private slots:
    // The lookup trims and ignores case (" JA " finds Japanese) and cuts a region or script suffix
    // at "-" or "_" when the primary part is itself a catalogue code, so pt-PT and pt-BR share one
    // record.
    void language_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("nativeName");
        QTest::addColumn<QString>("shortLabel");
        QTest::addColumn<QString>("flagId");
        QTest::newRow("ja") << "ja" << "日本語" << "JP" << "jp";
        QTest::newRow("JA padded") << " JA " << "日本語" << "JP" << "jp";
        QTest::newRow("jp") << "jp" << "日本語" << "JP" << "jp";
        QTest::newRow("jpn") << "jpn" << "日本語" << "JP" << "jp";
        QTest::newRow("pt-BR alias") << "pt-BR" << "Português" << "PT" << "br";
        QTest::newRow("pt-PT region") << "pt-PT" << "Português" << "PT" << "br";
        QTest::newRow("br") << "br" << "Português" << "PT" << "br";
        QTest::newRow("en-US") << "en-US" << "English" << "EN" << "us";
        QTest::newRow("fil") << "fil" << "Tagalog" << "TL" << "ph";
        QTest::newRow("tl") << "tl" << "Tagalog" << "TL" << "ph";
        QTest::newRow("zh-Hant") << "zh-Hant" << "简体中文" << "中文" << "cn";
        QTest::newRow("zh_CN") << "zh_CN" << "简体中文" << "中文" << "cn";
        QTest::newRow("vn") << "vn" << "Tiếng Việt" << "VI" << "vn";
        QTest::newRow("es") << "es" << "Español" << "ES" << "es";
        // Flag ids are not derived from the language code: my has mm and bn has bd.
        QTest::newRow("my") << "my" << "မြန်မာ" << "MY" << "mm";
        QTest::newRow("bn") << "bn" << "বাংলা" << "BN" << "bd";
        // A region-tagged code whose primary part is only an alias is not found.
        QTest::newRow("ja-JP") << "ja-JP" << "JA-JP" << "JA-JP" << "";
        QTest::newRow("fil-PH") << "fil-PH" << "FIL-PH" << "FIL-PH" << "";
        // An unknown code still gives a usable record: its upper-cased text serves as name and
        // label, and the flag id stays empty.
        QTest::newRow("system") << "system" << "SYSTEM" << "SYSTEM" << "";
        QTest::newRow("empty") << "" << "" << "" << "";
    }
    void language() {
        QFETCH(QString, code);
        QFETCH(QString, nativeName);
        QFETCH(QString, shortLabel);
        QFETCH(QString, flagId);
        const VarenoLanguage record = varenoLanguage(code);
        // The record carries the code exactly as asked, so " JA " comes back with its spaces and
        // capitals, not as ja.
        QCOMPARE(record.code, code);
        QCOMPARE(record.nativeName, nativeName);
        QCOMPARE(record.shortLabel, shortLabel);
        QCOMPARE(record.flagId, flagId);
    }

    void languagesKeepOrderAndRepeats() {
        const auto records = varenoLanguages({"es", "ja", "es"});
        QCOMPARE(records.size(), 3);
        QCOMPARE(records.at(0).nativeName, QStringLiteral("Español"));
        QCOMPARE(records.at(1).nativeName, QStringLiteral("日本語"));
        QCOMPARE(records.at(2), records.at(0));
    }

    // Here the suffix is cut before aliases are resolved, so ja-JP gives ja and fil-PH gives fil.
    // Anything unknown ends at en.
    void deviceLanguage_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("ui");
        QTest::newRow("ja-JP") << "ja-JP" << "ja";
        QTest::newRow("jpn") << "jpn" << "ja";
        QTest::newRow("JP") << "JP" << "ja";
        QTest::newRow("tl") << "tl" << "fil";
        QTest::newRow("ph") << "ph" << "fil";
        QTest::newRow("fil-PH") << "fil-PH" << "fil";
        QTest::newRow("br") << "br" << "pt";
        QTest::newRow("pt-PT") << "pt-PT" << "pt";
        QTest::newRow("zh-Hant-TW") << "zh-Hant-TW" << "zh";
        QTest::newRow("vi") << "vi" << "vi";
        QTest::newRow("es_MX") << "es_MX" << "es";
        QTest::newRow("de") << "de" << "en";
        QTest::newRow("empty") << "" << "en";
        // Unlike the catalogue lookup, this rule does not trim: the leading space makes the code
        // unknown.
        QTest::newRow("not trimmed") << " ja" << "en";
    }
    void deviceLanguage() {
        QFETCH(QString, code);
        QFETCH(QString, ui);
        QCOMPARE(varenoDeviceLanguage(code), ui);
    }
};

QUILTA_TEST(TestLangCatalogue)
#include "test_lang_catalogue.moc"

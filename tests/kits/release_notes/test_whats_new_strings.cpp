// The release-notes kit's own texts: seven complete tables, the Japanese fallback, placeholders
// and month headings.
#include "kits/release_notes/whats_new_strings.h"
#include "support/test_registry.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QtTest>

using namespace quilta::whatsnew;

namespace {

// Sorting makes the result independent of word order, so "{n} / {i}" and "{i} / {n}" compare
// equal. Repeats are kept, so a placeholder used twice in one language and once in another is a
// difference.
QStringList placeholdersOf(const QString& text) {
    QStringList out;
    static const QRegularExpression re(QStringLiteral("\\{[a-z]+\\}"));
    for (auto it = re.globalMatch(text); it.hasNext();) out << it.next().captured(0);
    out.sort();
    return out;
}

}  // namespace

// Works on the text tables alone, with no window, server or controller. Slots ending in _data
// supply rows to the slot of the same name, which QtTest runs once per row.
class WhatsNewStringsTest : public QObject {
    Q_OBJECT

private slots:
    void tablesAreComplete() {
        // Japanese serves as the reference for the keys, being the table that unknown languages
        // fall back to. Adding a text means adding its key to all seven tables, in the same order,
        // and raising the 22.
        const QStringList keys = WhatsNewStrings::keys("ja");
        QCOMPARE(keys.size(), 22);
        QCOMPARE(WhatsNewStrings::languages(), QStringList({"ja", "pt", "en", "tl", "zh", "vi", "es"}));
        for (const QString& lang : WhatsNewStrings::languages()) {
            QCOMPARE(WhatsNewStrings::keys(lang), keys);
            const WhatsNewStrings s(lang);
            QCOMPARE(s.language(), lang);
            for (const QString& key : keys) {
                const QString text = s.t(key);
                // A key that is not found comes back as its own text, so a text equal to its key
                // is treated as missing.
                QVERIFY2(!text.trimmed().isEmpty() && text != key, qPrintable(lang + "/" + key));
                // The same placeholders as the English text.
                QVERIFY2(placeholdersOf(text) == placeholdersOf(WhatsNewStrings("en").t(key)), qPrintable(lang + "/" + key));
            }
            // The month names are one text split at the bars; a missing or extra bar would shift
            // the names after it.
            QCOMPARE(s.t("months").split('|').size(), 12);
            // Each language reads as itself, not as another's words.
            if (lang != "en") QVERIFY2(s.t("show_on_update") != WhatsNewStrings("en").t("show_on_update"), qPrintable(lang));
        }
    }

    void givenTexts() {
        const WhatsNewStrings en("en"), ja("ja"), pt("pt");
        QCOMPARE(en.t("title", {{"v", "2.0"}}), QString("What's new in version 2.0"));
        QCOMPARE(ja.t("title", {{"v", "2.0"}}), QString("バージョン 2.0 のアップデート内容"));
        QCOMPARE(pt.t("title", {{"v", "2.0"}}), QString("Novidades da versão 2.0"));
        QCOMPARE(pt.t("dont_show"), QString("Não mostrar mais"));
        QCOMPARE(pt.t("got_it"), QString("Entendi"));
        QCOMPARE(en.t("more", {{"n", "18"}}), QString("Show more (18 versions)"));
        QCOMPARE(ja.t("empty"), QString("まだ登録されたアップデート情報はありません。"));
        QCOMPARE(en.type(WhatsNewType::added), QString("New"));
        QCOMPARE(ja.type(WhatsNewType::fixed), QString("修正"));
        QCOMPARE(en.type(WhatsNewType::improved), QString("Improved"));
    }

    // A region or script after a hyphen or underscore is ignored, "fil" and "JP" are aliases for
    // "tl" and "ja", and unknown or empty requests end at Japanese.
    void languageOfTable_data() {
        QTest::addColumn<QString>("requested");
        QTest::addColumn<QString>("table");
        QTest::newRow("pt-BR") << "pt-BR" << "pt";
        QTest::newRow("fr") << "fr" << "ja";
        QTest::newRow("empty") << "" << "ja";
        QTest::newRow("fil") << "fil" << "tl";
        QTest::newRow("JP") << "JP" << "ja";
        QTest::newRow("zh_Hans") << "zh_Hans" << "zh";
    }
    void languageOfTable() {
        QFETCH(QString, requested);
        QFETCH(QString, table);
        QCOMPARE(WhatsNewStrings(requested).language(), table);
    }

    // An unknown key is still run through the parameters. In the last case {a}{a} first becomes
    // {b}{b} and then xx; with b given first, {b}{b} would remain. Without parameters the
    // placeholders stay visible.
    void lookUp() {
        const WhatsNewStrings en("en");
        QCOMPARE(en.t("no_such_key"), QString("no_such_key"));
        QCOMPARE(en.t("page"), QString("{i} of {n}"));
        QCOMPARE(en.t("page", {{"i", "2"}, {"n", "5"}}), QString("2 of 5"));
        // Parameters are replaced in the order given, every occurrence.
        QCOMPARE(en.t("no_such {a}{a}", {{"a", "{b}"}, {"b", "x"}}), QString("no_such xx"));
    }

    // A year and month without a day are enough. Months outside 1 to 12, a two-digit year and
    // full-width digits all get the undated heading instead of a guess.
    void month_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("date");  // "-": none
        QTest::addColumn<QString>("heading");
        QTest::newRow("en July") << "en" << "2024-07-15" << "July 2024";
        QTest::newRow("ja July") << "ja" << "2024-07-15" << "2024年7月";
        QTest::newRow("pt March") << "pt" << "2024-03" << "Março de 2024";
        QTest::newRow("zh December") << "zh" << "2023-12-31" << "2023年12月";
        QTest::newRow("vi January") << "vi" << "2025-01-02" << "Tháng 1 năm 2025";
        QTest::newRow("month 13") << "en" << "2024-13-01" << "No date";
        QTest::newRow("month 00") << "en" << "2024-00-10" << "No date";
        QTest::newRow("written out") << "en" << "July 2024" << "No date";
        QTest::newRow("short year") << "en" << "24-07-01" << "No date";
        QTest::newRow("wide digits") << "en" << "２０２４-07-01" << "No date";
        QTest::newRow("absent") << "en" << "-" << "No date";
        QTest::newRow("absent ja") << "ja" << "-" << "日付なし";
    }
    void month() {
        QFETCH(QString, language);
        QFETCH(QString, date);
        QFETCH(QString, heading);
        // A QString column cannot carry an absent value, so the dash stands for it and becomes
        // nullopt here.
        const std::optional<QString> d = date == "-" ? std::nullopt : std::optional<QString>(date);
        QCOMPARE(WhatsNewStrings(language).month(d), heading);
    }
};

QUILTA_TEST(WhatsNewStringsTest)
#include "test_whats_new_strings.moc"

// The built-in tables: the keyed tables agree between languages, the extra-language tables are
// complete for the texts of this area, and the rows whose wording the rest of the app relies on.
#include "core/text/i18n.h"
#include "core/text/social_login_error.h"
#include "core/text/text_catalog.h"
#include "core/text/text_scale.h"
#include "l10n/call_history_strings.h"
#include "l10n/text_table.h"
#include "lang_util.h"
#include "support/test_registry.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtTest/QtTest>

using namespace quilta;

using namespace quilta::test;

namespace {

// Languages are compared against "en", so it must stay in this list. "pt" and "ja" are treated as
// base languages that have to be complete, while the four codes in kExtra may lack the rows that
// checkComplete() is told to excuse. A new extra language has to be added to both lists.
const QStringList kAll{"pt", "ja", "en", "tl", "zh", "vi", "es"};
const QStringList kExtra{"tl", "zh", "vi", "es"};

// Rows of a table with their order, skipping the empty-key placeholder rows.
QList<QPair<QString, QString>> rowsOf(const l10n::TextTable* table) {
    QList<QPair<QString, QString>> rows;
    // A null table reads as an empty one, so a language without a table ends up as a list of
    // missing keys in checkComplete() rather than a crash.
    if (!table) return rows;
    for (std::size_t i = 0; i < table->size; ++i) {
        const auto& row = table->rows[i];
        if (!row.key || !*row.key) continue;
        // A row whose text is null is kept with an empty text, so the emptiness checks can report
        // it by its key.
        rows.append({QString::fromUtf8(row.key), QString::fromUtf8(row.text ? row.text : "")});
    }
    return rows;
}

// When a key occurs twice the later row replaces the earlier one, so duplicates can't be seen in
// the map. Checks for duplicates walk rowsOf() instead.
QHash<QString, QString> mapOf(const l10n::TextTable* table) {
    QHash<QString, QString> map;
    for (const auto& [k, v] : rowsOf(table)) map.insert(k, v);
    return map;
}

// The positional references of a text, normalised to "index$conversion" ("%%" is no reference).
QSet<QString> positional(const QString& text) {
    // Group 1 is the explicit index, group 2 flags, width and precision, group 3 the conversion.
    // Group 2 is ignored by the comparison, so "%05d" and "%d" both give "1$d". "%%" is consumed
    // as one match, which keeps its second sign from starting a reference, and the sign in "(%)"
    // matches nothing.
    static const QRegularExpression re(QStringLiteral("%(?:(\\d+)\\$)?([-#+ 0,(]*\\d*(?:\\.\\d+)?)([sdfx%])"));
    QSet<QString> refs;
    int counter = 0;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.captured(3) == QLatin1String("%")) continue;
        // References without an index are numbered in order of appearance, and only they advance
        // the counter. "%s of %d" gives "1$s" and "2$d", which equals the set of "%2$d: %1$s", so
        // a translation may reorder its arguments as long as it writes the indexes.
        const QString index = m.captured(1).isEmpty() ? QString::number(++counter) : m.captured(1);
        refs.insert(index + QLatin1Char('$') + m.captured(3));
    }
    return refs;
}

// Collects what group 1 of the pattern captures, so a custom pattern needs a capturing group. With
// the default, "3 / {max} characters" gives {"max"}. Repeats and order are lost in the set, and
// extraTablesAgree() passes a pattern for numbered placeholders.
QSet<QString> named(const QString& text, const QString& pattern = QStringLiteral("\\{([A-Za-z_][A-Za-z0-9_]*)\\}")) {
    const QRegularExpression re(pattern);
    QSet<QString> names;
    auto it = re.globalMatch(text);
    while (it.hasNext()) names.insert(it.next().captured(1));
    return names;
}

// QSet has no fixed iteration order. Sorting keeps the failure messages the same from run to run.
QString describe(const QSet<QString>& set) {
    QStringList list(set.cbegin(), set.cend());
    list.sort();
    return list.join(QLatin1Char(','));
}


// Guards the table comparisons: if the tables of all languages were empty, checkComplete() would
// find nothing to complain about and pass. A table that holds only placeholder rows counts as not
// loaded.
bool englishLoaded(const l10n::TextTable* table) { return !rowsOf(table).isEmpty(); }

}  // namespace

// Checks the keyed s and w tables in two ways. The completeness tests read the raw rows from src_
// and compare each language with English, without going through the lookup functions. The row
// tests then select a language with useLang() and call s() or w(), which covers argument filling
// and the fallback to English. src_ is filled once when the object is built and is only read
// afterwards.
class TestKeyedTables : public QObject {
    Q_OBJECT
    QHash<QString, TextSources> src_ = TextCatalog::builtInSources();

    // Compares one kind of table, "s" or otherwise w, in both directions against English. Problems
    // are collected so that one run shows them together. The QFAIL at the end leaves only this
    // helper, not the calling test, so callers should do nothing after it that relies on success.
    void checkComplete(const char* kind, const QStringList& missingInExtra, const QStringList& missingInZh) {
        const bool isS = qstrcmp(kind, "s") == 0;
        auto tableOf = [&](const QString& code) { return isS ? src_.value(code).s : src_.value(code).w; };
        const auto english = rowsOf(tableOf("en"));
        QSet<QString> englishKeys;
        QStringList problems;
        for (const auto& [key, text] : english) {
            // Duplicates are looked for here in the English rows only. In the other languages the
            // later row silently wins through mapOf().
            if (englishKeys.contains(key)) problems << QStringLiteral("en: duplicate key %1").arg(key);
            englishKeys.insert(key);
        }
        const QHash<QString, QString> en = mapOf(tableOf("en"));
        for (const QString& code : kAll) {
            if (code == QLatin1String("en")) continue;
            const QHash<QString, QString> other = mapOf(tableOf(code));
            const bool base = code == QLatin1String("pt") || code == QLatin1String("ja");
            for (const auto& [key, englishText] : english) {
                // The first list excuses tl, zh, vi and es, the second only zh, and pt and ja are
                // never excused. So "typing_many" may be absent in es but not in ja, and
                // "splash_subtitle" may be absent in zh but not in vi.
                const bool excused = (!base && missingInExtra.contains(key)) ||
                                     (code == QLatin1String("zh") && missingInZh.contains(key));
                if (!other.contains(key)) {
                    if (!excused) problems << QStringLiteral("%1: missing %2").arg(code, key);
                    // Without a row there is no text to compare. An excused key that does have a
                    // row goes on to the checks below like any other.
                    continue;
                }
                const QString text = other.value(key);
                if (text.isEmpty()) problems << QStringLiteral("%1: empty %2").arg(code, key);
                // The two kinds mark their arguments differently: s texts use printf-style
                // references, w texts use names in braces. A translation that drops, adds or
                // renames one would show a wrong or unfilled argument, so the sets must be equal.
                const QSet<QString> mine = isS ? positional(text) : named(text);
                const QSet<QString> theirs = isS ? positional(englishText) : named(englishText);
                if (mine != theirs)
                    problems << QStringLiteral("%1: %2 has {%3}, English has {%4}")
                                    .arg(code, key, describe(mine), describe(theirs));
            }
            // The reverse direction catches misspelled and leftover keys. For an excused key this
            // is the only check that notices a misspelling, since its absence is not reported
            // above.
            for (const auto& [key, text] : rowsOf(tableOf(code))) {
                if (!en.contains(key)) problems << QStringLiteral("%1: key %2 is not in English").arg(code, key);
            }
        }
        // English is skipped by the language loop, so its empty texts are checked on their own.
        for (auto it = en.cbegin(); it != en.cend(); ++it)
            if (it.value().isEmpty()) problems << QStringLiteral("en: empty %1").arg(it.key());
        if (!problems.isEmpty()) {
            // At most 40 problems are printed, while the failure message below gives the full
            // number.
            for (const QString& p : problems.mid(0, 40)) qWarning("%s", qPrintable(p));
            QFAIL(qPrintable(QStringLiteral("%1 problem(s) in the %2 tables").arg(problems.size()).arg(kind)));
        }
    }

private slots:
    // Qt Test calls init() before each test function and, for data-driven tests, before each data
    // row, so the catalogue reset is repeated for every row.
    void init() { TextCatalog::resetForTest(); }
    // The language is reset once, after the last test. Between tests it stays as the previous one
    // left it, so a test that reads a text must call useLang() first.
    void cleanupTestCase() { AppLang::resetForTest(); }

    void sTablesAgree() {
        QVERIFY2(englishLoaded(src_.value("en").s), "the English s table holds no rows");
        // Only zh may lack this row. missingExtraRowsFallBackToEnglish() checks what is shown in
        // its place.
        checkComplete("s", {}, {"splash_subtitle"});
    }

    void wTablesAgree() {
        QVERIFY2(englishLoaded(src_.value("en").w), "the English w table holds no rows");
        // These rows may be absent in the four extra languages but are required in pt and ja.
        checkComplete("w", {"call_incoming_toast", "gen_eta_tip_measured", "tool_activity_many", "typing_many"}, {});
    }

    void knownRows_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zoom") << "en" << "document_zoom_reset" << QVariantList{150} << "150%";
        QTest::newRow("page of") << "en" << "document_page_of" << QVariantList{2, 9} << "2 / 9";
        // The arguments are 3 and 10, yet the text shows 10 first, so this row fails if arguments
        // are filled by position in the text instead of by index.
        QTest::newRow("ja total, second first") << "ja" << "module_total_count" << QVariantList{3, 10} << "10件中 3件";
        QTest::newRow("margin pt") << "pt" << "quote_form_margin" << QVariantList{} << "Margem (%)";
        // The text has no references, so the extra argument must be ignored and the bare percent
        // sign must survive formatting. The row above covers the same text without arguments.
        QTest::newRow("margin pt, args") << "pt" << "quote_form_margin" << QVariantList{5} << "Margem (%)";
        QTest::newRow("tax") << "en" << "quote_money_tax" << QVariantList{"10"} << "Tax (10%)";
        QTest::newRow("forward") << "pt" << "chat_forward_done" << QVariantList{"Ana"} << "Encaminhada para Ana";
        QTest::newRow("product name") << "zh" << "app_name" << QVariantList{} << "QUILTA";
    }
    void knownRows() {
        QFETCH(QString, code);
        QFETCH(QString, key);
        QFETCH(QVariantList, args);
        QFETCH(QString, expected);
        // Fails with the key's name when the row is gone from English, so a removed key is not
        // mistaken for a wording or formatting difference.
        QVERIFY2(mapOf(src_.value("en").s).contains(key), qPrintable(key));
        useLang(code);
        QCOMPARE(s(key, args), expected);
    }

    void missingExtraRowsFallBackToEnglish() {
        const auto enS = mapOf(src_.value("en").s);
        const auto enW = mapOf(src_.value("en").w);
        // This part is skipped when English has no such row, whereas "typing_many" below is
        // required to exist.
        if (enS.contains("splash_subtitle")) {
            useLang("zh");
            QCOMPARE(s("splash_subtitle"), enS.value("splash_subtitle"));
        }
        QVERIFY(enW.contains("typing_many"));
        // Expects the English wording in each extra language. Giving one of them its own
        // "typing_many" row breaks this test although checkComplete() still accepts it, so the
        // excuse list and this loop have to change together.
        for (const QString& code : kExtra) {
            useLang(code);
            QCOMPARE(w("typing_many", {{"n", 3}}), QStringLiteral("3 people typing…"));
        }
        // ja has its own row, which shows that the English text above comes from the missing rows
        // and not from ignoring the chosen language.
        useLang("ja");
        QCOMPARE(w("typing_many", {{"n", 3}}), QStringLiteral("3 人が入力中…"));
        useLang("en");
        // Only the names that are passed get replaced. "{max}" was given no value and stays in the
        // text as written.
        QCOMPARE(w("composer_count", {{"n", 3}}), QStringLiteral("3 / {max} characters"));
    }
};
QUILTA_TEST(TestKeyedTables)

class TestExtraTables : public QObject {
    Q_OBJECT
    QHash<QString, TextSources> src_ = TextCatalog::builtInSources();

private slots:
    void init() { TextCatalog::resetForTest(); }
    void cleanupTestCase() { AppLang::resetForTest(); }

    // Phrase, mold and override tables carry the same English keys in the four languages, with
    // a text for each; molds keep their placeholders.
    void extraTablesAgree() {
        QStringList problems;
        // Pointers to members let one loop body read three different tables. The names array is
        // matched by position, so a new kind needs its name at the same place.
        const auto kinds = {&TextSources::phrase, &TextSources::mold, &TextSources::overrides};
        const char* names[] = {"phrase", "mold", "override"};
        int n = 0;
        for (auto member : kinds) {
            const char* kind = names[n++];
            // tl serves as the reference for the key set. It must not be empty, because four empty
            // tables would otherwise agree with each other. tl also passes through the loop below,
            // so its own duplicates and empty texts are found too.
            const auto reference = rowsOf(src_.value("tl").*member);
            QVERIFY(!reference.isEmpty());
            QSet<QString> keys;
            for (const auto& row : reference) keys.insert(row.first);
            for (const QString& code : kExtra) {
                const auto rows = rowsOf(src_.value(code).*member);
                QSet<QString> seen;
                for (const auto& [english, text] : rows) {
                    // The comparison of key sets further down can't see a key that occurs twice,
                    // so repeats are reported while the rows are walked.
                    if (seen.contains(english)) problems << QStringLiteral("%1 %2: duplicate %3").arg(code, kind, english);
                    seen.insert(english);
                    if (text.isEmpty()) problems << QStringLiteral("%1 %2: empty %3").arg(code, kind, english);
                    // The English key of a mold is itself the pattern, so its numbered
                    // placeholders can be compared directly with those of the translation. For
                    // example "{0} of {1}" and "{1} / {0}" both give {"0", "1"}: order is free,
                    // but a lost or added number is a problem.
                    if (member == &TextSources::mold && named(english, "\\{(\\d+)\\}") != named(text, "\\{(\\d+)\\}"))
                        problems << QStringLiteral("%1 mold: placeholders differ in %2").arg(code, english);
                }
                // Row order doesn't matter here. The message names the language and table but not
                // the differing keys.
                if (seen != keys) problems << QStringLiteral("%1 %2: keys differ from tl").arg(code, kind);
            }
        }
        if (!problems.isEmpty()) QFAIL(qPrintable(problems.join('\n')));
    }

    void overrideRows_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("expected");
        // The lookup key is the English text itself, including punctuation such as the ellipsis in
        // "Uploading…", so changing an English wording in the app means changing its key in the
        // four tables as well.
        QTest::newRow("tl notes") << "tl" << "notes" << "tala";
        QTest::newRow("zh me") << "zh" << "Me (notes)" << "我（备忘）";
        QTest::newRow("vi only you") << "vi" << "Only you can see this chat" << "Chỉ bạn thấy cuộc trò chuyện này";
        QTest::newRow("es uploading") << "es" << "Uploading…" << "Enviando…";
        QTest::newRow("es video") << "es" << "Could not compress the video. Tap to retry."
                                  << "No se pudo comprimir el vídeo. Toca para reintentar.";
        QTest::newRow("zh audio") << "zh" << "Could not switch audio output." << "无法切换音频输出。";
    }
    void overrideRows() {
        QFETCH(QString, code);
        QFETCH(QString, english);
        QFETCH(QString, expected);
        useLang(code);
        QCOMPARE(ExtraTr::lookup(english), expected);
    }

    // Covers fixed texts, texts with values in them, and a text without a row. Values must be
    // carried into the translation: "3 of 10 (30%)" becomes a text with 10 before 3, and the word
    // "Photo" is passed on as it stands.
    void phraseAndMoldRows_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("expected");
        QTest::newRow("tl conversation") << "tl" << "Conversation" << "Pag-uusap";
        QTest::newRow("zh conversation") << "zh" << "Conversation" << "对话";
        QTest::newRow("es delete") << "es" << "Delete 12 messages?" << "¿Eliminar 12 mensajes?";
        QTest::newRow("zh progress") << "zh" << "3 of 10 (30%)" << "10 中 3（30%）";
        QTest::newRow("tl too large") << "tl" << "File too large. Photo can be up to 25 MB."
                                      << "Masyadong malaki ang file. Pwedeng hanggang 25 MB lang ang Photo.";
        // A text without a row comes back unchanged. ownTriplesAreTranslated() builds on this when
        // it takes a result equal to the English as untranslated.
        QTest::newRow("vi no row") << "vi" << "Something nobody wrote" << "Something nobody wrote";
    }
    void phraseAndMoldRows() {
        QFETCH(QString, code);
        QFETCH(QString, english);
        QFETCH(QString, expected);
        useLang(code);
        QCOMPARE(ExtraTr::lookup(english), expected);
    }

    void pluralRows_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("expected");
        // The counts are written as qint64 because Qt Test requires the value's type to match the
        // column's exactly. A plain int literal would not fit the column.
        QTest::newRow("en one") << "en" << qint64(1) << "1 message waiting for the network";
        // Zero takes the plural form in English; only 1 is singular.
        QTest::newRow("en zero") << "en" << qint64(0) << "0 messages waiting for the network";
        QTest::newRow("ja one") << "ja" << qint64(1) << "1 件のメッセージが送信待ちです";
        QTest::newRow("pt two") << "pt" << qint64(2) << "2 mensagens esperando a rede";
        // tl has two forms too: from 2 on the sample has "na" between number and noun, which the
        // form for 1 lacks.
        QTest::newRow("tl one") << "tl" << qint64(1) << "1 mensahe ang naghihintay sa network";
        QTest::newRow("tl two") << "tl" << qint64(2) << "2 na mensahe ang naghihintay sa network";
        QTest::newRow("zh") << "zh" << qint64(3) << "3 条消息等待发送";
        QTest::newRow("vi") << "vi" << qint64(1) << "1 tin nhắn đang chờ gửi";
        QTest::newRow("es one") << "es" << qint64(1) << "1 mensaje en espera de conexión";
        QTest::newRow("es many") << "es" << qint64(40) << "40 mensajes en espera de conexión";
        // A language without its own wording gets the English one, including the English singular
        // for 1.
        QTest::newRow("unknown language") << "fr" << qint64(1) << "1 message waiting for the network";
    }
    void pluralRows() {
        QFETCH(QString, code);
        QFETCH(qint64, count);
        QFETCH(QString, expected);
        useLang(code);
        QCOMPARE(plural(count), expected);
    }

    // Every inline triple of the texts, formatting and text-size code is translated in each extra
    // language.
    void ownTriplesAreTranslated() {
        QStringList missing;
        // "token_issue_failed" is not listed because it shares its wording with
        // "social_code_storage", as the rows of TestSocialLoginError show.
        const QStringList codes{"social_code_missing", "social_code_used", "social_code_expired", "social_state_mismatch",
                                "social_code_storage", "account_inactive", "network", "device_storage", "conflict"};
        for (const QString& lang : kExtra) {
            // Reads the same text twice, first under English and then under the tested language,
            // so the callback must look the text up at each call and not return a stored string.
            // With an empty first argument the English comes from the callback itself. A
            // translation that happens to equal the English is reported as missing, so these texts
            // must differ in every extra language.
            auto check = [&](const QString& english, const std::function<QString()>& text) {
                useLang("en");
                const QString en = english.isEmpty() ? text() : english;
                useLang(lang);
                const QString got = text();
                if (got.isEmpty() || got == en) missing << QStringLiteral("%1: %2").arg(lang, en);
            };
            for (const QString& code : codes) check({}, [&] { return socialLoginError(code); });
            for (double step : TextScale::kSteps) check({}, [&] { return TextScale::label(step); });
            // These words are already the English lookup keys, so they are passed in as the
            // English text.
            for (const char* word : {"Today", "Yesterday", "now", "yesterday"}) {
                check(QString::fromUtf8(word), [&] { return ExtraTr::lookup(QString::fromUtf8(word)); });
            }
        }
        if (!missing.isEmpty()) QFAIL(qPrintable(missing.join('\n')));
    }
};
QUILTA_TEST(TestExtraTables)

class TestSocialLoginError : public QObject {
    Q_OBJECT
private slots:
    void init() { TextCatalog::resetForTest(); }
    void cleanupTestCase() {
        // extraLanguages() leaves an empty catalogue installed, and init() does not run again
        // after the last test, so the catalogue is reset here as well as the language.
        TextCatalog::resetForTest();
        AppLang::resetForTest();
    }

    void texts_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("pt");
        QTest::addColumn<QString>("ja");
        QTest::addColumn<QString>("en");
        QTest::newRow("missing") << "social_code_missing"
                                 << "O servidor não encontrou o código deste login. Abra o Google novamente pelo QUILTA."
                                 << "このログインコードがサーバーに見つかりません。QUILTA から Google を開き直してください。"
                                 << "The server could not find this sign-in code. Open Google again from QUILTA.";
        QTest::newRow("used") << "social_code_used" << "Este código de login já foi usado. Inicie um novo login no QUILTA."
                              << "このログインコードは使用済みです。QUILTA からログインをやり直してください。"
                              << "This sign-in code has already been used. Start sign-in again in QUILTA.";
        QTest::newRow("expired") << "social_code_expired" << "O código de login expirou. Inicie um novo login no QUILTA."
                                 << "ログインコードの有効期限が切れました。QUILTA からやり直してください。"
                                 << "The sign-in code expired. Start sign-in again in QUILTA.";
        QTest::newRow("state") << "social_state_mismatch"
                               << "O retorno pertence a outra tentativa de login. Feche as abas de login e tente novamente pelo QUILTA."
                               << "別のログイン操作の応答です。ログインタブを閉じ、QUILTA からやり直してください。"
                               << "The response belongs to another sign-in attempt. Close the sign-in tabs and try again from QUILTA.";
        // Two error codes must give the same message, so the texts are shared and can't drift
        // apart between the rows.
        const char* storagePt = "O servidor não conseguiu registrar o acesso. Tente novamente; se continuar, relate o problema.";
        const char* storageJa = "サーバーでアクセスを保存できませんでした。再試行し、続く場合は問題を報告してください。";
        const char* storageEn = "The server could not save your access. Try again; if it continues, report the problem.";
        QTest::newRow("storage") << "social_code_storage" << storagePt << storageJa << storageEn;
        QTest::newRow("token issue") << "token_issue_failed" << storagePt << storageJa << storageEn;
        QTest::newRow("inactive") << "account_inactive" << "Esta conta está inativa. Consulte o administrador."
                                  << "このアカウントは無効です。管理者にお問い合わせください。"
                                  << "This account is inactive. Contact your administrator.";
        QTest::newRow("network") << "network" << "Não foi possível contatar o servidor. Verifique a conexão e tente novamente."
                                 << "サーバーに接続できません。接続を確認して再試行してください。"
                                 << "Could not contact the server. Check your connection and try again.";
        QTest::newRow("device") << "device_storage"
                                << "O login foi autorizado, mas o QUILTA não conseguiu guardar o acesso neste aparelho."
                                << "認証されましたが、この端末にアクセスを保存できませんでした。"
                                << "Sign-in was authorized, but QUILTA could not save access on this device.";
        QTest::newRow("conflict") << "conflict" << "Este Google já possui outro vínculo. Consulte o administrador."
                                  << "この Google アカウントには別の連携があります。管理者にお問い合わせください。"
                                  << "This Google account has a different link. Contact your administrator.";
        // Codes that are not recognised, the empty one included, give an empty string in all three
        // languages and not a general message. Matching is case-sensitive: "network" has a text,
        // "NETWORK" has none.
        QTest::newRow("empty") << "" << "" << "" << "";
        QTest::newRow("capitals") << "NETWORK" << "" << "" << "";
        QTest::newRow("unknown") << "timeout" << "" << "" << "";
    }
    // Each row is checked in three languages in turn, which also shows that the message follows
    // the current language at the time of the call.
    void texts() {
        QFETCH(QString, code);
        QFETCH(QString, pt);
        QFETCH(QString, ja);
        QFETCH(QString, en);
        useLang("pt");
        QCOMPARE(socialLoginError(code), pt);
        useLang("ja");
        QCOMPARE(socialLoginError(code), ja);
        useLang("en");
        QCOMPARE(socialLoginError(code), en);
    }

    void extraLanguages() {
        useLang("es");
        QCOMPARE(socialLoginError("network"),
                 QStringLiteral("No se pudo contactar con el servidor. Comprueba tu conexión e inténtalo de nuevo."));
        // Without a row the English text is shown.
        TextCatalog::installForTest(std::make_unique<TextCatalog>(QHash<QString, TextSources>{}));
        // The language is still "es" here and only the catalogue was replaced by one without
        // sources. The English text therefore can't come from a catalogue row and has to be
        // supplied by the social login code.
        QCOMPARE(socialLoginError("network"), QStringLiteral("Could not contact the server. Check your connection and try again."));
    }
};
QUILTA_TEST(TestSocialLoginError)

class TestCallHistoryStrings : public QObject {
    Q_OBJECT
private slots:
    void cleanupTestCase() { AppLang::resetForTest(); }

    void lookups_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("vi calls") << "vi" << "calls" << "Cuộc gọi";
        QTest::newRow("ja calls") << "ja" << "calls" << "通話";
        // The label is not simply the key with a capital letter: "audio" is shown as "Voice".
        QTest::newRow("en audio is voice") << "en" << "audio" << "Voice";
        QTest::newRow("pt missed") << "pt" << "missed" << "Perdida";
        QTest::newRow("tl declined") << "tl" << "declined" << "Tinanggihan";
        QTest::newRow("zh incoming") << "zh" << "incoming" << "呼入";
        QTest::newRow("es agents") << "es" << "agents" << "Agentes de IA";
        // Two different fallbacks are covered from here on. An unknown language uses the English
        // label, while an unknown key is returned as it is, whatever the language, so "answered"
        // stays "answered" and an empty key gives an empty text.
        QTest::newRow("unknown language gives en") << "fr" << "outgoing" << "Outgoing";
        QTest::newRow("unknown disposition") << "es" << "answered" << "answered";
        QTest::newRow("unknown disposition ja") << "ja" << "answered" << "answered";
        QTest::newRow("empty key") << "en" << "" << "";
    }
    void lookups() {
        QFETCH(QString, code);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        useLang(code);
        QCOMPARE(ch(key), expected);
    }

    void everyKeyInEveryLanguage() {
        const QStringList keys = callHistoryKeys();
        // A set drops repeats, so equal sizes mean that no key is listed twice.
        QCOMPARE(QSet<QString>(keys.cbegin(), keys.cend()).size(), keys.size());
        for (const QString& code : kAll) {
            useLang(code);
            for (const QString& key : keys) {
                const QString text = ch(key);
                // Since ch() returns an unknown key unchanged, a text equal to its key means the
                // label is missing. The comparison is case-sensitive, so "Outgoing" for "outgoing"
                // passes, but a label spelled exactly like its key would fail in any language. The
                // test stops at the first such key and names the language with it.
                QVERIFY2(!text.isEmpty() && text != key, qPrintable(code + ": " + key));
            }
        }
    }
};
QUILTA_TEST(TestCallHistoryStrings)

#include "test_i18n_tables.moc"

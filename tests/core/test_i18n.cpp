// The UI language and the look-ups over tables of the test's own, so every fall-back step is
// exercised whatever the built-in tables hold.
#include <list>
#include "core/text/i18n.h"
#include "core/text/pref_access.h"
#include "core/text/qt_texts.h"
#include "core/text/text_catalog.h"
#include "l10n/text_table.h"
#include "lang_util.h"
#include "platform/prefs.h"
#include "support/test_registry.h"

#include <QtCore/QFileInfo>
#include <QtCore/QLibraryInfo>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <stdexcept>

using namespace quilta;
using l10n::TextRow;
using l10n::TextTable;

using namespace quilta::test;

namespace {

// A preference store whose every access fails.
class BrokenPrefs : public PrefAccess {
public:
    QVariant get(const QString&) override { throw std::runtime_error("store unavailable"); }
    void set(const QString&, const QVariant&) override { throw std::runtime_error("store unavailable"); }
    void remove(const QString&) override { throw std::runtime_error("store unavailable"); }
};

// The row with the empty key must stay out of reach: looking up an empty key has to give an empty
// text, not sentinel. only_pt is in no other table, which lets a test see whether a fall-back got
// as far as pt. The lone percent sign in margin has to survive the argument filling.
const TextRow sPtRows[] = {{"", "sentinel"}, {"greet", "Olá %1$s"}, {"only_pt", "Só pt"},
                           {"pct", "%1$d%%"}, {"margin", "Margem (%)"}};
const TextRow sJaRows[] = {{"greet", "%1$sさん、こんにちは"}, {"order", "%2$d件中 %1$d件"}};
const TextRow sEnRows[] = {{"greet", "Hello %1$s"}, {"order", "%1$d of %2$d"}, {"only_en", "Only en"}};
const TextRow sTlRows[] = {{"greet", "Kumusta %1$s"}, {"", ""}};
// An array can't have zero rows in standard C++, so one row with an empty key stands for an empty
// table.
const TextRow sZhRows[] = {{"", ""}};

const TextRow wPtRows[] = {{"count", "{n} / {max} caracteres"}, {"only_pt_w", "Só pt w"}};
const TextRow wJaRows[] = {{"count", "{n} / {max} 文字"}};
const TextRow wEnRows[] = {{"count", "{n} / {max} characters"}, {"typing", "{n} people typing…"}};
const TextRow wEsRows[] = {{"count", "{n} / {max} caracteres (es)"}};

// A plural key is the name, a bar and the form. The Portuguese rows have one and other, the
// Japanese row just other.
const TextRow pPtRows[] = {{"outbox_pending|one", "%1$d mensagem"}, {"outbox_pending|other", "%1$d mensagens"}};
const TextRow pJaRows[] = {{"outbox_pending|other", "%1$d 件"}};
const TextRow pEnRows[] = {{"something_else|other", "%1$d things"}};
const TextRow pTlRows[] = {{"outbox_pending|one", "%1$d mensahe"}, {"outbox_pending|other", "%1$d na mensahe"}};
// Neither one nor other is here, which forces the choice of the first form present, few.
const TextRow pViRows[] = {{"outbox_pending|few", "%1$d tin (few)"}, {"outbox_pending|many", "%1$d tin (many)"}};

const TextRow phTlRows[] = {{"Conversation", "Pag-uusap"}, {"notes", "tala (phrase)"}, {"", "x"}};
const TextRow ovTlRows[] = {{"notes", "tala"}};
const TextRow phEsRows[] = {{"Conversation", "Conversación"}};

// Molds are English patterns with numbered gaps and their translations. Order and signs matter for
// the tests: the short pattern stands before Photos {0} selected though it also fits such texts;
// brackets and question marks have to be matched as plain characters; and {5} in the Keep row has
// no counterpart on the English side.
const TextRow moldEsRows[] = {
    {"{0} selected", "{0} seleccionados"},
    {"Photos {0} selected", "Fotos: {0} seleccionadas"},
    {"Delete {0} messages?", "¿Eliminar {0} mensajes?"},
    {"{0} of {1} ({2}%)", "{0} de {1} ({2}%)"},
    {"Sent {0} files to {1}", "{1}: {0} archivos"},
    {"Keep {0} and {9}", "{9} y {0} y {5}"},
    {"", "ignored"},
};
const TextRow moldZhRows[] = {{"{0} of {1} ({2}%)", "{1} 中 {0}（{2}%）"}};

// Wraps a row array in a TextTable and returns a lasting pointer to it. N comes from the array
// type, so the row count can't differ from the array.
template <std::size_t N>
const TextTable* table(const TextRow (&rows)[N]) {
    // Live for the test process, like the built-in tables, and are freed at its end.
    static std::list<TextTable> tables;
    // A std::list doesn't move its nodes when it grows, so pointers handed out earlier stay valid;
    // a vector could move them.
    return &tables.emplace_back(TextTable{rows, N});
}

// Lists the tables by language. The positions are texts with %1$s style gaps, texts with {name}
// gaps, plurals, phrases, molds and overrides; nullptr means the language has no such table. pt,
// ja and en have just the first three, the others a mix with holes that make look-ups fall
// through. The hash is built on the first call and reused by later ones.
QHash<QString, TextSources> fixtureSources() {
    static const QHash<QString, TextSources> sources = [] {
        QHash<QString, TextSources> all;
        all.insert(QStringLiteral("pt"), {table(sPtRows), table(wPtRows), table(pPtRows), nullptr, nullptr, nullptr});
        all.insert(QStringLiteral("ja"), {table(sJaRows), table(wJaRows), table(pJaRows), nullptr, nullptr, nullptr});
        all.insert(QStringLiteral("en"), {table(sEnRows), table(wEnRows), table(pEnRows), nullptr, nullptr, nullptr});
        all.insert(QStringLiteral("tl"), {table(sTlRows), nullptr, table(pTlRows), table(phTlRows), nullptr, table(ovTlRows)});
        all.insert(QStringLiteral("zh"), {table(sZhRows), nullptr, nullptr, nullptr, table(moldZhRows), nullptr});
        all.insert(QStringLiteral("vi"), {nullptr, nullptr, table(pViRows), nullptr, nullptr, nullptr});
        all.insert(QStringLiteral("es"), {nullptr, table(wEsRows), nullptr, table(phEsRows), table(moldEsRows), nullptr});
        return all;
    }();
    return sources;
}


}  // namespace

// Tests the language choice on a memory store and a fake device language. The state in AppLang and
// PrefAccess is shared by the whole process, so init replaces it before each row and
// cleanupTestCase resets it.
class TestAppLang : public QObject {
    Q_OBJECT
    std::shared_ptr<MemoryPrefAccess> prefs_;
    // Read by the lambda in restart at each call, so a test can change the device language by
    // assigning it; the current code follows once restart or an empty AppLang::set asks again.
    QString device_ = QStringLiteral("en");

    // As at a fresh start: no choice, the language of the (fake) device.
    void restart() {
        AppLang::resetForTest();
        AppLang::setDeviceLanguageSource([this] { return device_; });
        // The code is written through the observable and not with AppLang::set, so that chosen()
        // stays empty and nothing is stored.
        AppLang::code().set(AppLang::deviceDefault());
    }

private slots:
    void init() {
        prefs_ = std::make_shared<MemoryPrefAccess>();
        PrefAccess::install(prefs_);
        device_ = QStringLiteral("en");
        restart();
    }

    void cleanupTestCase() {
        AppLang::resetForTest();
        PrefAccess::resetForTest();
    }

    // The system's fil is kept as tl, letter case is ignored, and a language outside the supported
    // list, or an empty one, becomes en.
    void fromDevice_data() {
        QTest::addColumn<QString>("os");
        QTest::addColumn<QString>("code");
        QTest::newRow("filipino") << "fil" << "tl";
        QTest::newRow("tagalog") << "tl" << "tl";
        QTest::newRow("german") << "de" << "en";
        QTest::newRow("portuguese") << "pt" << "pt";
        QTest::newRow("upper case") << "JA" << "ja";
        QTest::newRow("chinese") << "zh" << "zh";
        QTest::newRow("hebrew") << "he" << "en";
        QTest::newRow("empty") << "" << "en";
    }
    void fromDevice() {
        QFETCH(QString, os);
        QFETCH(QString, code);
        QCOMPARE(AppLang::fromDevice(os), code);
    }

    void supportedOrder() {
        QCOMPARE(AppLang::supported(), (QStringList{"ja", "pt", "en", "tl", "zh", "vi", "es"}));
    }

    void systemDefaultIsSupported() {
        AppLang::setDeviceLanguageSource(nullptr);
        QVERIFY(AppLang::isSupported(AppLang::deviceDefault()));
    }

    void loadRestoresSupportedChoice() {
        // Written straight to the store, as if left by an earlier run; load has to take it up both
        // as the current code and as the choice.
        prefs_->set("app_language", "zh");
        AppLang::load();
        QCOMPARE(AppLang::current(), QStringLiteral("zh"));
        QCOMPARE(AppLang::chosen(), std::optional<QString>("zh"));
        QCOMPARE(AppLang::apiLang(), QStringLiteral("zh"));
        QCOMPARE(AppLang::intlLocale(), QStringLiteral("zh_CN"));
        const QLocale l = AppLang::locale();
        QCOMPARE(l.language(), QLocale::Chinese);
        QCOMPARE(l.script(), QLocale::SimplifiedHanScript);
        QCOMPARE(l.territory(), QLocale::China);
    }

    void loadIgnoresUnsupportedAndKeepsIt() {
        device_ = QStringLiteral("pt");
        restart();
        prefs_->set("app_language", "fr");
        AppLang::load();
        QCOMPARE(AppLang::current(), QStringLiteral("pt"));
        QVERIFY(!AppLang::chosen());
        QCOMPARE(prefs_->get("app_language").toString(), QStringLiteral("fr"));  // neither removed nor changed
    }

    void loadWithoutStoredValueKeepsDevice() {
        device_ = QStringLiteral("fil");
        restart();
        AppLang::load();
        QCOMPARE(AppLang::current(), QStringLiteral("tl"));
        QVERIFY(!AppLang::chosen());
    }

    // load, saved and set each reach the store and must catch what it throws. saved answers with
    // an empty text, and set still changes the language in memory, so es applies though it could
    // not be kept.
    void brokenStoreIsSwallowed() {
        PrefAccess::install(std::make_shared<BrokenPrefs>());
        AppLang::load();
        QCOMPARE(AppLang::current(), QStringLiteral("en"));
        QCOMPARE(AppLang::saved(), QString());
        AppLang::set("es");  // the choice still applies for this run
        QCOMPARE(AppLang::current(), QStringLiteral("es"));
        AppLang::set("");
        QCOMPARE(AppLang::current(), QStringLiteral("en"));
    }

    void setStoresAndNotifies() {
        QSignalSpy spy(&AppLang::code(), &ObservableBase::changed);
        AppLang::set("es");
        QCOMPARE(spy.count(), 1);
        QCOMPARE(AppLang::saved(), QStringLiteral("es"));
        QCOMPARE(AppLang::chosen(), std::optional<QString>("es"));
        AppLang::set("es");
        QCOMPARE(spy.count(), 1);  // same value: nobody is told
        // Unlike load, which turns fr down, set takes it. With no locale of its own here, fr gets
        // en_US from intlLocale.
        AppLang::set("fr");        // any non-empty code is accepted
        QCOMPARE(AppLang::current(), QStringLiteral("fr"));
        QVERIFY(AppLang::isExtra());
        QCOMPARE(AppLang::intlLocale(), QStringLiteral("en_US"));
    }

    void emptySetReturnsToDeviceNow() {
        AppLang::set("es");
        device_ = QStringLiteral("ja");  // the device language is read again at that moment
        AppLang::set("");
        QCOMPARE(AppLang::current(), QStringLiteral("ja"));
        QVERIFY(!AppLang::chosen());
        QCOMPARE(AppLang::saved(), QString());
        // The key is removed, not stored as an empty text: an empty text would still be a valid
        // QVariant.
        QVERIFY(!prefs_->get("app_language").isValid());
    }

    // One app code has several outside forms, which must not be mixed up: ja is jp for the API,
    // and tl is fil for locales. The base is the built-in language a code leans on; for the extra
    // ones it is en.
    void derivedCodes_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("extra");
        QTest::addColumn<QString>("api");
        QTest::addColumn<QString>("intl");
        QTest::addColumn<QString>("localeName");
        QTest::newRow("ja") << "ja" << "ja" << false << "jp" << "ja" << "ja_JP";
        QTest::newRow("pt") << "pt" << "pt" << false << "pt" << "pt_BR" << "pt_BR";
        QTest::newRow("en") << "en" << "en" << false << "en" << "en_US" << "en_US";
        QTest::newRow("tl") << "tl" << "en" << true << "tl" << "fil" << "fil_PH";
        QTest::newRow("vi") << "vi" << "en" << true << "vi" << "vi" << "vi_VN";
        QTest::newRow("es") << "es" << "en" << true << "es" << "es" << "es_ES";
    }
    void derivedCodes() {
        QFETCH(QString, code);
        QFETCH(QString, base);
        QFETCH(bool, extra);
        QFETCH(QString, api);
        QFETCH(QString, intl);
        QFETCH(QString, localeName);
        AppLang::set(code);
        QCOMPARE(AppLang::current(), code);
        QCOMPARE(AppLang::baseCode(), base);
        QCOMPARE(AppLang::isExtra(), extra);
        QCOMPARE(AppLang::apiLang(), api);
        QCOMPARE(AppLang::intlLocale(), intl);
        QCOMPARE(AppLang::locale().name(), localeName);
    }

    void settingsFileKeepsChoiceAcrossInstances() {
        QTemporaryDir dir;
        // The folder sub does not exist yet, so the store has to create it when it writes.
        const QString path = dir.filePath("sub/prefs.ini");
        PrefAccess::install(std::make_shared<SettingsPrefAccess>(path));
        AppLang::set("vi");
        // A second object on the same path, and restart below to drop the choice held in memory:
        // vi can then come back only from the file.
        PrefAccess::install(std::make_shared<SettingsPrefAccess>(path));
        restart();
        QCOMPARE(AppLang::current(), QStringLiteral("en"));
        AppLang::load();
        QCOMPARE(AppLang::current(), QStringLiteral("vi"));
        AppLang::set("");
        QCOMPARE(SettingsPrefAccess(path).get("app_language"), QVariant());
    }

    void defaultStoreLivesInConfigDir() {
        PrefAccess::resetForTest();
        auto* settings = dynamic_cast<SettingsPrefAccess*>(&PrefAccess::I());
        QVERIFY(settings);
        QVERIFY(settings->path().endsWith("/prefs.ini"));
        QVERIFY(settings->path().contains(".qttest"));  // tests never touch the real config
        // The default is the application's own preference store, not a second file.
        PrefAccess::I().set(QStringLiteral("app_language"), QStringLiteral("vi"));
        QCOMPARE(Prefs::I().getString(QStringLiteral("app_language")), QStringLiteral("vi"));
        // This store is a file and outlives the test, unlike the memory store of init, so the key
        // is taken out again.
        PrefAccess::I().remove(QStringLiteral("app_language"));
        QVERIFY(!Prefs::I().contains(QStringLiteral("app_language")));
    }

    // Qt's own texts (a file dialog's buttons) follow the app's language, not the system's.
    void qtsOwnTextsFollowTheLanguage_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("cancel");
        QTest::newRow("ja") << "ja" << "キャンセル";
        QTest::newRow("pt") << "pt" << "Cancelar";
        QTest::newRow("es") << "es" << "Cancelar";
        QTest::newRow("en") << "en" << "Cancel";
    }
    void qtsOwnTextsFollowTheLanguage() {
        QFETCH(QString, code);
        QFETCH(QString, cancel);
        if (!QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qt_ja.qm")))
            QSKIP("Qt's translations are not installed (qt6-translations-l10n)");
        // follow() comes before AppLang::set, so the test sees Qt's texts react to a change and
        // not just to the language at the start.
        QtOwnTexts::follow();
        AppLang::set(code);
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), cancel);
        // Going back to English has to take the earlier translation away again; with none found,
        // translate returns its source text Cancel.
        AppLang::set(QStringLiteral("en"));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    }
};
QUILTA_TEST(TestAppLang)

class TestTextLookups : public QObject {
    Q_OBJECT
private slots:
    void init() {
        // A new catalog for each row. The memo tests rely on a fresh start, as they expect a count
        // of 0 before their first look-up.
        TextCatalog::installForTest(std::make_unique<TextCatalog>(fixtureSources()));
        useLang("en");
    }
    void cleanupTestCase() {
        TextCatalog::resetForTest();
        AppLang::resetForTest();
    }

    // pt, ja and en take one of the three texts in the call. The extra languages look up the
    // English one in their phrase table, and when there is no row, as for vi, or no such language,
    // as for fr, it is shown as it is.
    void trPicksByLanguage_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        QTest::newRow("pt") << "pt" << "Conversa";
        QTest::newRow("ja") << "ja" << "トーク";
        QTest::newRow("en") << "en" << "Conversation";
        QTest::newRow("tl phrase") << "tl" << "Pag-uusap";
        QTest::newRow("es phrase") << "es" << "Conversación";
        QTest::newRow("vi no row") << "vi" << "Conversation";
        QTest::newRow("unknown code") << "fr" << "Conversation";
    }
    void trPicksByLanguage() {
        QFETCH(QString, code);
        QFETCH(QString, expected);
        useLang(code);
        QCOMPARE(quilta::tr("Conversa", "トーク", "Conversation"), expected);
    }

    void languageChangeAppliesAtNextCall() {
        useLang("ja");
        QCOMPARE(quilta::tr("a", "b", "c"), QStringLiteral("b"));
        useLang("pt");
        QCOMPARE(quilta::tr("a", "b", "c"), QStringLiteral("a"));
        useLang("ja");
        useLang("en");
        useLang("ja");  // several changes between two look-ups
        QCOMPARE(quilta::tr("a", "b", "c"), QStringLiteral("b"));
    }

    void overrideWinsOverPhrase() {
        useLang("tl");
        QCOMPARE(ExtraTr::lookup("notes"), QStringLiteral("tala"));
        QCOMPARE(quilta::tr("notas", "メモ", "notes"), QStringLiteral("tala"));
        useLang("ja");
        QCOMPARE(ExtraTr::lookup("notes"), QStringLiteral("notes"));  // base languages are never translated
        QCOMPARE(ExtraTr::memoSize("ja"), 0);
    }

    void emptyKeyRowsAreIgnored() {
        // Both tables hold a row with an empty key, sentinel in pt and x in the tl phrases;
        // neither may come out.
        useLang("pt");
        QCOMPARE(s(""), QString());
        useLang("tl");
        QCOMPARE(ExtraTr::lookup(""), QString());
    }

    // The whole English text must fit a pattern; the pieces found in the gaps are then put into
    // the translation by number, in whatever order it has them. For 3 of 10 (30%), {0} is 3, {1}
    // is 10 and {2} is 30, so the zh mold gives 10 中 3（30%）. A text that fits no mold comes back
    // unchanged.
    void moldsFillAndReorder_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("expected");
        QTest::newRow("count") << "es" << "Delete 12 messages?" << "¿Eliminar 12 mensajes?";
        QTest::newRow("special characters") << "es" << "3 of 10 (30%)" << "3 de 10 (30%)";
        QTest::newRow("reordered") << "zh" << "3 of 10 (30%)" << "10 中 3（30%）";
        QTest::newRow("moved placeholders") << "es" << "Sent 4 files to Ana" << "Ana: 4 archivos";
        QTest::newRow("unknown placeholder stays") << "es" << "Keep a and b" << "b y a y {5}";
        // {0} selected would fit too, with Photos 3 in the gap, and it is listed first; the longer
        // pattern must win.
        QTest::newRow("longest pattern first") << "es" << "Photos 3 selected" << "Fotos: 3 seleccionadas";
        QTest::newRow("short pattern") << "es" << "7 selected" << "7 seleccionados";
        QTest::newRow("line break inside value") << "es" << "Delete 3\n4 messages?" << "¿Eliminar 3\n4 mensajes?";
        // The final line break is not part of the pattern. A regular expression ending in $ could
        // overlook it and match.
        QTest::newRow("whole text only") << "es" << "Delete 3 messages?\n" << "Delete 3 messages?\n";
        QTest::newRow("case sensitive") << "es" << "delete 3 messages?" << "delete 3 messages?";
        QTest::newRow("empty value") << "es" << "Delete  messages?" << "¿Eliminar  mensajes?";
        QTest::newRow("no mold") << "es" << "Nothing like it" << "Nothing like it";
        QTest::newRow("other language has no molds") << "vi" << "Delete 12 messages?" << "Delete 12 messages?";
    }
    void moldsFillAndReorder() {
        QFETCH(QString, code);
        QFETCH(QString, english);
        QFETCH(QString, expected);
        useLang(code);
        QCOMPARE(ExtraTr::lookup(english), expected);
        QCOMPARE(ExtraTr::lookup(english), expected);  // again, from the memo
    }

    void memoHoldsComputedResultsOnly() {
        useLang("es");
        QCOMPARE(ExtraTr::memoSize("es"), 0);
        ExtraTr::lookup("Conversation");  // phrase row: not memoised
        QCOMPARE(ExtraTr::memoSize("es"), 0);
        ExtraTr::lookup("Delete 12 messages?");
        ExtraTr::lookup("Delete 12 messages?");
        QCOMPARE(ExtraTr::memoSize("es"), 1);
        ExtraTr::lookup("Unknown text");  // a miss is memoised as itself
        QCOMPARE(ExtraTr::memoSize("es"), 2);
    }

    void memoResetsOneLanguageOnly() {
        useLang("vi");
        for (int i = 0; i < 10; ++i) ExtraTr::lookup(QStringLiteral("vi text %1").arg(i));
        useLang("es");
        // The <= puts in one entry more than kMemoLimit, which the memo still holds. The next new
        // text finds it over the limit, so es is emptied and that text alone remains, a count of
        // 1. The memo hit in between neither adds nor empties, and vi keeps its 10.
        for (int i = 0; i <= ExtraTr::kMemoLimit; ++i) ExtraTr::lookup(QStringLiteral("Delete %1 messages?").arg(i));
        QCOMPARE(ExtraTr::memoSize("es"), ExtraTr::kMemoLimit + 1);
        QCOMPARE(ExtraTr::lookup("Delete 1 messages?"), QStringLiteral("¿Eliminar 1 mensajes?"));  // memo hit
        QCOMPARE(ExtraTr::memoSize("es"), ExtraTr::kMemoLimit + 1);
        QCOMPARE(ExtraTr::lookup("Delete 99999 messages?"), QStringLiteral("¿Eliminar 99999 mensajes?"));
        QCOMPARE(ExtraTr::memoSize("es"), 1);
        QCOMPARE(ExtraTr::memoSize("vi"), 10);
    }

    // The chain differs by language: ja and en go on to pt, the extra languages go on to en and
    // stop there, and at the end the key itself is used as the text. Thus only_en stays only_en in
    // ja, and only_pt stays only_pt in tl. A key used this way is still formatted, as the 100%%
    // row shows.
    void sFallbacks_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QString>("expected");
        QTest::newRow("pt own") << "pt" << "greet" << QVariantList{"Ana"} << "Olá Ana";
        QTest::newRow("ja own, reordered") << "ja" << "order" << QVariantList{3, 10} << "10件中 3件";
        QTest::newRow("ja falls back to pt") << "ja" << "only_pt" << QVariantList{} << "Só pt";
        QTest::newRow("ja skips en") << "ja" << "only_en" << QVariantList{} << "only_en";
        QTest::newRow("en falls back to pt") << "en" << "only_pt" << QVariantList{} << "Só pt";
        QTest::newRow("tl own") << "tl" << "greet" << QVariantList{"Ana"} << "Kumusta Ana";
        QTest::newRow("tl falls back to en") << "tl" << "order" << QVariantList{3, 10} << "3 of 10";
        QTest::newRow("tl skips pt") << "tl" << "only_pt" << QVariantList{} << "only_pt";
        QTest::newRow("zh empty table") << "zh" << "greet" << QVariantList{"Ana"} << "Hello Ana";
        QTest::newRow("es no table") << "es" << "greet" << QVariantList{"Ana"} << "Hello Ana";
        QTest::newRow("percent") << "pt" << "pct" << QVariantList{150} << "150%";
        QTest::newRow("lone percent, args") << "pt" << "margin" << QVariantList{1} << "Margem (%)";
        QTest::newRow("lone percent, no args") << "pt" << "margin" << QVariantList{} << "Margem (%)";
        QTest::newRow("missing key is formatted") << "en" << "100%% of %1$s" << QVariantList{"x"} << "100% of x";
        QTest::newRow("missing arg stays") << "en" << "greet" << QVariantList{} << "Hello %1$s";
    }
    void sFallbacks() {
        QFETCH(QString, code);
        QFETCH(QString, key);
        QFETCH(QVariantList, args);
        QFETCH(QString, expected);
        useLang(code);
        QCOMPARE(s(key, args), expected);
    }

    // Here ja goes to en for typing, unlike in sFallbacks, and es goes through en to pt for
    // only_pt_w. Past that the key itself serves as the text.
    void wFallbacks_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("pt") << "pt" << "count" << "3 / 500 caracteres";
        QTest::newRow("ja") << "ja" << "count" << "3 / 500 文字";
        QTest::newRow("es own") << "es" << "count" << "3 / 500 caracteres (es)";
        QTest::newRow("tl falls back to en") << "tl" << "count" << "3 / 500 characters";
        QTest::newRow("ja falls back to en") << "ja" << "typing" << "3 people typing…";
        QTest::newRow("es falls back to en") << "es" << "typing" << "3 people typing…";
        QTest::newRow("en falls back to pt") << "en" << "only_pt_w" << "Só pt w";
        QTest::newRow("es falls back to pt") << "es" << "only_pt_w" << "Só pt w";
        QTest::newRow("unknown key") << "en" << "{n} of {max}" << "3 of 500";
    }
    void wFallbacks() {
        QFETCH(QString, code);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        useLang(code);
        QCOMPARE(w(key, {{"n", 3}, {"max", 500}}), expected);
    }

    void wValues() {
        QCOMPARE(w("count", {{"n", 3}}), QStringLiteral("3 / {max} characters"));
        QCOMPARE(w("count"), QStringLiteral("{n} / {max} characters"));
        QCOMPARE(w("count", {{"n", QVariant()}, {"max", 1.5}}), QStringLiteral(" / 1.5 characters"));
        QCOMPARE(w("count", {{"n", true}, {"max", QStringLiteral("{n}")}}), QStringLiteral("true / {n} characters"));
        // Replaced in the given order: a value may bring a placeholder that a later entry fills.
        QCOMPARE(w("{a}", {{"a", "{b}"}, {"b", "B"}}), QStringLiteral("B"));
        QCOMPARE(w("{a}", {{"b", "B"}, {"a", "{b}"}}), QStringLiteral("{b}"));
        QCOMPARE(w("{a}{a}", {{"a", "x"}}), QStringLiteral("xx"));
    }

    // 1 takes the form one, and the other counts, 0 and -1 included, take other. If the form one
    // is missing, other is next, as for ja, and then the first form in the table, as for vi.
    void pluralForms_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("expected");
        QTest::newRow("pt one") << "pt" << qint64(1) << "1 mensagem";
        QTest::newRow("pt zero") << "pt" << qint64(0) << "0 mensagens";
        QTest::newRow("pt many") << "pt" << qint64(12) << "12 mensagens";
        QTest::newRow("ja other for one") << "ja" << qint64(1) << "1 件";
        QTest::newRow("en falls back to pt") << "en" << qint64(1) << "1 mensagem";
        QTest::newRow("tl own") << "tl" << qint64(2) << "2 na mensahe";
        // zh goes on to en, which has no row for this key, and the search ends there with the bare
        // number, although pt has the forms.
        QTest::newRow("zh: own none, en none") << "zh" << qint64(5) << "5";
        QTest::newRow("vi first form") << "vi" << qint64(1) << "1 tin (few)";
        QTest::newRow("negative") << "pt" << qint64(-1) << "-1 mensagens";
    }
    void pluralForms() {
        QFETCH(QString, code);
        QFETCH(qint64, count);
        QFETCH(QString, expected);
        useLang(code);
        QCOMPARE(plural(count), expected);
    }
};
QUILTA_TEST(TestTextLookups)

class TestFillPrintfArgs : public QObject {
    Q_OBJECT
private slots:
    // %% becomes a percent sign, %2$s takes the second argument, and a plain %s takes the next one
    // by a counter of its own. A conversion that has no argument stays in the text as written, so
    // the gap can be seen.
    void format_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zoom") << "%1$d%%" << QVariantList{150} << "150%";
        QTest::newRow("page") << "%1$d / %2$d" << QVariantList{2, 9} << "2 / 9";
        QTest::newRow("second first") << "%2$d件中 %1$d件" << QVariantList{3, 10} << "10件中 3件";
        QTest::newRow("index beyond args") << "%3$s and %1$s" << QVariantList{"a", "b"} << "%3$s and a";
        // Indexes start at 1, so 0 names no argument; the row below has one too large for an
        // integer type, which must not wrap round to a valid one.
        QTest::newRow("index zero") << "%0$s" << QVariantList{"a"} << "%0$s";
        QTest::newRow("huge index") << "%99999999999999999999$s!" << QVariantList{"a"} << "%99999999999999999999$s!";
        QTest::newRow("no args: only %%") << "100%% %1$s %s" << QVariantList{} << "100% %1$s %s";
        QTest::newRow("no args: triple") << "%%%" << QVariantList{} << "%%";
        QTest::newRow("lone percent") << "Margem (%)" << QVariantList{} << "Margem (%)";
        QTest::newRow("lone percent with args") << "Margem (%) %s" << QVariantList{"x"} << "Margem (%) x";
        // In C, "% o" would be a conversion with a space flag; here it is left as plain text.
        QTest::newRow("not a conversion") << "50% off %s" << QVariantList{"x"} << "50% off x";
        QTest::newRow("sequential") << "%s and %s" << QVariantList{"a", "b"} << "a and b";
        // %1$s doesn't move the counter: the first %s takes a, and the last one still takes b.
        QTest::newRow("explicit keeps counter") << "%s %1$s %s" << QVariantList{"a", "b"} << "a a b";
        QTest::newRow("sequential beyond") << "%s %s %s" << QVariantList{"a"} << "a %s %s";
        QTest::newRow("percent conversion keeps counter") << "%s%% %s" << QVariantList{"a", "b"} << "a% b";
        QTest::newRow("fixed") << "%.2f" << QVariantList{3.14159} << "3.14";
        QTest::newRow("fixed default") << "%f" << QVariantList{1.5} << "1.500000";
        QTest::newRow("fixed width ignored") << "%8.1f" << QVariantList{2} << "2.0";
        QTest::newRow("fixed indexed") << "%1$.3f" << QVariantList{2.5} << "2.500";
        // C's printf commonly gives 2 here, as it rounds the exact tie to the even digit.
        QTest::newRow("fixed zero decimals, half up") << "%.0f" << QVariantList{2.5} << "3";
        QTest::newRow("fixed of text") << "%.2f" << QVariantList{"abc"} << "abc";
        // The precision is capped, so a broken text can't ask for billions of digits.
        QTest::newRow("fixed huge precision") << "%.99999999999f" << QVariantList{1} << "1.00000000000000000000";
        QTest::newRow("grouping flag ignored") << "%,d" << QVariantList{1000} << "1000";
        QTest::newRow("padding ignored") << "%05d" << QVariantList{7} << "7";
        QTest::newRow("x is decimal") << "%x" << QVariantList{255} << "255";
        // The letters d and x don't shape the value: 2.5 stays 2.5 and 255 is not turned into hex.
        // Rounding is left to f.
        QTest::newRow("d of double") << "%d" << QVariantList{2.5} << "2.5";
        QTest::newRow("none") << "[%1$s]" << QVariantList{QVariant()} << "[]";
        QTest::newRow("bool") << "%1$s" << QVariantList{true} << "true";
        // This is 2^53 + 1, which a double can't hold, so a detour through double would change the
        // last digit.
        QTest::newRow("big integer") << "%d" << QVariantList{qint64(9007199254740993)} << "9007199254740993";
        QTest::newRow("no percent") << "plain" << QVariantList{1} << "plain";
        QTest::newRow("trailing percent") << "%s %" << QVariantList{"a"} << "a %";
        QTest::newRow("empty") << "" << QVariantList{1} << "";
    }
    void format() {
        QFETCH(QString, text);
        QFETCH(QVariantList, args);
        QFETCH(QString, expected);
        QCOMPARE(fillPrintfArgs(text, args), expected);
    }
};
QUILTA_TEST(TestFillPrintfArgs)

#include "test_i18n.moc"

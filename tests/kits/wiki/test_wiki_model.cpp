// The wiki kit's pure parts: the cache key hash, the language rule, the text folding, the card
// reading, the filter test, the local search and the texts.
#include "kits/wiki/vareno_wiki.h"
#include "kits/wiki/wiki_model.h"
#include "kits/wiki/wiki_strings.h"
#include "support/test_registry.h"

#include <QtCore/QJsonArray>
#include <QtTest/QtTest>

using namespace quilta;

// Nothing here needs a server. The functions are called on literal input, and the two cases that
// build a VarenoWiki only ask it for labels and its language, which send no request.
class WikiModelTest : public QObject {
    Q_OBJECT
private slots:
    // The rows pin exact results because the hash names things that outlive a run: picture files
    // are stored under the hash of their address. A changed hash would leave the files already
    // there unfound.
    void hash_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hash");
        QTest::newRow("abc") << "abc" << "1a47e90bfd33f5d0";
        QTest::newRow("empty") << "" << "811c9dc5050c5d1f";
    }
    void hash() {
        QFETCH(QString, text);
        QFETCH(QString, hash);
        QCOMPARE(wikiHash(text), hash);
    }

    // Case, region and separator must not matter, so pt_BR and pt-br style codes end as two
    // letters. JP, a country code, is taken as ja, and fil in any case becomes tl.
    void normalize_data() {
        QTest::addColumn<QString>("in");
        QTest::addColumn<bool>("none");
        QTest::addColumn<QString>("out");
        QTest::newRow("pt_BR") << "pt_BR" << false << "pt";
        QTest::newRow("JP") << "JP" << false << "ja";
        QTest::newRow("fil-PH") << "fil-PH" << false << "tl";
        QTest::newRow("FIL") << "FIL" << false << "tl";
        QTest::newRow("zh_Hant_TW") << "zh_Hant_TW" << false << "zh";
        QTest::newRow("nothing") << "" << true << "";
    }
    void normalize() {
        QFETCH(QString, in);
        QFETCH(bool, none);
        QFETCH(QString, out);
        // The none column tells a missing value from a text. A missing language gives an empty
        // result, not a default, so the caller can go on to its next source.
        QCOMPARE(normalizeLang(none ? std::nullopt : std::optional<QString>(in)), out);
    }

    // Folding makes texts comparable for the search: width, case, kana and spacing are levelled.
    // Each row covers one of these.
    void fold_data() {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("full-width and ideographic space") << QString::fromUtf8("ＡＢＣ　Ｖｉｄｅｏ") << "abc video";
        QTest::newRow("katakana") << QString::fromUtf8("カメラ") << QString::fromUtf8("かめら");
        QTest::newRow("accents") << QString::fromUtf8("Configuração") << "configuracao";
        // Only some accents are removed. Here the capital is lowered, but the stroke and the
        // accents stay, so Łódź does not turn into lodz, while ç and ã in the row above become c
        // and a.
        QTest::newRow("other accents stay") << QString::fromUtf8("Łódź") << QString::fromUtf8("łodź");
        QTest::newRow("white space") << "  a \t\n b  " << "a b";
        // The emoji takes two UTF-16 units. Folding unit by unit must pass both through unchanged
        // and in order.
        QTest::newRow("surrogate pair kept") << QString::fromUtf8("😀 Hi") << QString::fromUtf8("😀 hi");
    }
    void fold() {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(wikiFold(in), out);
    }

    // A card is read leniently: a value of the wrong type never fails the whole card. The number
    // 12 becomes the text "12", an empty tab falls back to screens, a null title is empty, and a
    // plain string where a list belongs gives an empty list.
    void cardReading() {
        const WikiTopicCard c = WikiTopicCard::fromJson(QJsonObject{{QStringLiteral("slug"), 12},
                                                                    {QStringLiteral("tab"), QString()},
                                                                    {QStringLiteral("title"), QJsonValue::Null},
                                                                    {QStringLiteral("roles"), QStringLiteral("admin")},
                                                                    {QStringLiteral("platforms"), QJsonArray{QStringLiteral("web"), 3}},
                                                                    {QStringLiteral("thumb"), QStringLiteral("http://example.com/a.png")}});
        QCOMPARE(c.slug, QStringLiteral("12"));
        QCOMPARE(c.tab, QStringLiteral("screens"));
        QCOMPARE(c.title, QString());
        QVERIFY(c.roles.isEmpty());
        QCOMPARE(c.platforms, (QStringList{QStringLiteral("web"), QStringLiteral("3")}));
        // The plain http thumb is dropped while the rest of the card is kept. The two cards below
        // show what passes: https on any host, and http on loopback, which a local test server
        // needs.
        QVERIFY(!c.thumb);
        const WikiTopicCard secure = WikiTopicCard::fromJson(QJsonObject{{QStringLiteral("thumb"), QStringLiteral("https://x/a.png")}});
        QVERIFY(secure.thumb == std::optional<QString>(QStringLiteral("https://x/a.png")));
        const WikiTopicCard loopback =
            WikiTopicCard::fromJson(QJsonObject{{QStringLiteral("thumb"), QStringLiteral("http://127.0.0.1:9/a.png")}});
        QVERIFY(loopback.thumb);
    }

    void blocks() {
        const WikiBlock h = WikiBlock::fromJson(QJsonObject{{QStringLiteral("t"), QStringLiteral("h")}});
        // A heading without a level counts as level 2.
        QCOMPARE(h.l, 2);
        const WikiBlock li = WikiBlock::fromJson(QJsonObject{{QStringLiteral("t"), QStringLiteral("li")}, {QStringLiteral("n"), 3}});
        QVERIFY(li.n == std::optional<int>(3));
        const WikiTopic topic = WikiTopic::fromJson(QJsonObject{
            {QStringLiteral("blocks"), QJsonArray{QJsonObject{{QStringLiteral("t"), QStringLiteral("img")}, {QStringLiteral("src"), QStringLiteral("a")}},
                                                  QJsonObject{{QStringLiteral("t"), QStringLiteral("img")}},
                                                  QStringLiteral("junk"),
                                                  QJsonObject{{QStringLiteral("t"), QStringLiteral("img")}, {QStringLiteral("src"), QStringLiteral("b")}}}}});
        // Of four entries the bare string is dropped, which leaves three blocks. The picture
        // without an address stays a block but adds nothing to images(), which lists the other two
        // in document order.
        QCOMPARE(topic.blocks.size(), 3);
        QCOMPARE(topic.images(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    }

    // An empty list of roles means the card is for everybody, and an empty filter lets every card
    // through. Only a card that names roles can fail, and only against a role it does not name.
    void matches_data() {
        QTest::addColumn<QStringList>("roles");
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("passes");
        QTest::newRow("admin card, operator filter") << QStringList{"admin"} << "operator" << false;
        QTest::newRow("no roles, operator filter") << QStringList{} << "operator" << true;
        QTest::newRow("admin card, no filter") << QStringList{"admin"} << "" << true;
    }
    void matches() {
        QFETCH(QStringList, roles);
        QFETCH(QString, role);
        QFETCH(bool, passes);
        WikiTopicCard c;
        c.roles = roles;
        QCOMPARE(c.matches(QString(), role, std::nullopt, QString()), passes);
    }

    // Each word scores 10 when the title has it and 3 when only another field does, and a card
    // that misses a word is dropped. For "video call" that gives both 20, one 13 and screen 6; the
    // card none lacks "call".
    void localSearchScores() {
        const auto card = [](const char* slug, const char* title, const char* summary, const char* screen = "") {
            WikiTopicCard c;
            c.slug = QString::fromLatin1(slug);
            c.title = QString::fromLatin1(title);
            c.summary = QString::fromLatin1(summary);
            c.screen = QString::fromLatin1(screen);
            return c;
        };
        const QList<WikiTopicCard> cards{card("one", "Video settings", "How to call someone"),   // 10 + 3
                                         card("none", "Video", "Nothing else"),                  // dropped
                                         card("both", "Video call basics", "Start"),             // 20
                                         card("screen", "Camera", "", "video call screen")};     // 3 + 3
        QList<WikiTopicCard> found = localSearch(cards, QStringLiteral("  VIDEO   call "), {}, {}, {});
        QStringList slugs;
        for (const WikiTopicCard& c : found) slugs.append(c.slug);
        // The expected order differs from the order of the input, so this checks the sorting by
        // score and not only the filter.
        QCOMPARE(slugs, (QStringList{QStringLiteral("both"), QStringLiteral("one"), QStringLiteral("screen")}));
        // A query without words matches nothing, rather than every card.
        QVERIFY(localSearch(cards, QStringLiteral("   "), {}, {}, {}).isEmpty());
    }

    // The label is looked up in steps, and each check below reaches one step further: the given
    // labels in the asked language, their Japanese text, the label in the index facets, the title
    // of a topic on the screens tab, and last the id itself.
    void screenLabelChain() {
        VarenoWiki wiki(QStringLiteral("quilta"), QStringLiteral("https://x/api/wiki/v1.php"), [] { return std::optional<QString>(); },
                        {{QStringLiteral("calls"), {{QStringLiteral("en"), QStringLiteral("Calls")}, {QStringLiteral("ja"), QStringLiteral("通話")}}}},
                        8000, 80);
        WikiIndex index = WikiIndex::fromJson(QJsonObject{
            {QStringLiteral("facets"), QJsonObject{{QStringLiteral("screens"), QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("site")},
                                                                                                    {QStringLiteral("label"), QStringLiteral("Website")}}}}}},
            {QStringLiteral("topics"), QJsonArray{QJsonObject{{QStringLiteral("topic"), QStringLiteral("people")}, {QStringLiteral("tab"), QStringLiteral("screens")},
                                                              {QStringLiteral("title"), QStringLiteral("Contacts")}}}}});
        QCOMPARE(wiki.screenLabel(QStringLiteral("calls"), QStringLiteral("en"), index), QStringLiteral("Calls"));
        // The given labels have no Portuguese, so the Japanese text is used, not the English one.
        QCOMPARE(wiki.screenLabel(QStringLiteral("calls"), QStringLiteral("pt"), index), QStringLiteral("通話"));
        QCOMPARE(wiki.screenLabel(QStringLiteral("site"), QStringLiteral("en"), index), QStringLiteral("Website"));
        QCOMPARE(wiki.screenLabel(QStringLiteral("people"), QStringLiteral("en"), index), QStringLiteral("Contacts"));
        // Known nowhere, the id is made readable by turning both the underscore and the hyphen
        // into spaces.
        QCOMPARE(wiki.screenLabel(QStringLiteral("chat_room-x"), QStringLiteral("en"), index), QStringLiteral("chat room x"));
    }

    void resolveLanguage_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("lang");
        // A language set by the host is kept even when the kit has no texts for it, so de stays
        // de. The device language counts only when there are texts: vi passes, fr ends as ja.
        QTest::newRow("host wins, even without texts") << "de_DE" << "pt" << "de";
        QTest::newRow("device with texts") << "" << "vi_VN" << "vi";
        QTest::newRow("device without texts") << "" << "fr_FR" << "ja";
    }
    void resolveLanguage() {
        QFETCH(QString, host);
        QFETCH(QString, device);
        QFETCH(QString, lang);
        VarenoWiki::setDeviceLanguageSource([device] { return device; });
        VarenoWiki wiki(QStringLiteral("quilta"), QStringLiteral("https://x/"),
                        [host]() -> std::optional<QString> { return host.isEmpty() ? std::nullopt : std::optional<QString>(host); }, {},
                        8000, 80);
        QCOMPARE(wiki.resolveLanguage(), lang);
        // The source is set through a static call and so outlives the wiki object above. Leaving
        // it in place would let this row's language reach later cases.
        VarenoWiki::setDeviceLanguageSource({});
    }

    void strings() {
        // Texts fall back to Japanese for a language that has none.
        QCOMPARE(WikiStrings(QStringLiteral("de")).language(), QStringLiteral("ja"));
        QCOMPARE(WikiStrings(QStringLiteral("pt_BR")).t(QStringLiteral("no_results"), {{QStringLiteral("q"), QStringLiteral("vpn")}}),
                 QStringLiteral("Nada encontrado para \"vpn\"."));
        // An unknown key comes back as it is, so a missing text shows on the page instead of a
        // blank.
        QCOMPARE(WikiStrings(QStringLiteral("en")).t(QStringLiteral("missing_key")), QStringLiteral("missing_key"));
        // Every language must hold the same number of keys. A new text therefore has to be added
        // to each of them, and the number here raised with it.
        for (const QString& lang : WikiStrings::languages()) QCOMPARE(WikiStrings::keys(lang).size(), 36);
    }
};

QUILTA_TEST(WikiModelTest)

#include "test_wiki_model.moc"

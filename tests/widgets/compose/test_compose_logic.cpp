// The composer helpers' rules without a server: which message suggestions are for, how a
// suggestions reply is read, the emoji catalogue's folding, search, recent and favourite lists,
// the reply-mode picker's entries, and what the translation panel's send toggle saves.
#include "chat/engine/reply_mode.h"
#include "chat/engine/translation_prefs.h"
#include "core/net/api_test_env.h"
#include "core/compose/emoji_catalog.h"
#include "core/compose/reply_suggestions.h"
#include "core/models/conversation.h"
#include "core/text/app_lang.h"
#include "platform/prefs.h"
#include "support/test_registry.h"
#include "support/wait_until.h"
#include "widgets/compose/compose_texts.h"
#include "widgets/compose/conversation_translation.h"
#include "widgets/compose/reply_mode_controls.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using namespace quilta;

namespace {

// A message as the server sends it: "o" own, "t" theirs; "-" not yet on the server (id 0),
// "d" deleted, "n" a notification, "i" an internal note, "a" an automatic message to a visitor.
Message walkMessage(qint64 id, const QString& kind) {
    // Whatever is not "o" comes from user 9. The deleted, notification, note and automatic kinds
    // would therefore count as theirs if the extra field set below did not rule them out.
    QJsonObject m{{"id", kind == "-" ? 0 : id}, {"body", "text"}, {"is_mine", kind == "o"}, {"sender_id", kind == "o" ? 7 : 9}};
    if (kind == "d") m.insert("deleted", true);
    if (kind == "n") m.insert("source", "notification_task");
    if (kind == "i") m.insert("display_kind", "internal_note");
    if (kind == "a") m.insert("display_kind", "auto_to_client");
    return Message::fromJson(m);
}

// Builds the asset's format: categories with an id and a list of pairs, each an emoji and its
// names by language. In a name string the part before the first "|" is the main name and the rest
// are aliases.
QByteArray emojiDoc() {
    const auto e = [](const QString& emoji, const QJsonObject& names) { return QJsonArray{emoji, names}; };
    // Each entry has English plus either Portuguese or Japanese, so a search also meets entries
    // that lack a language.
    QJsonArray smileys{
        e("😅", QJsonObject{{"en", "sweat smile|cafe nervous"}, {"pt", "sorriso suado|suor"}}),
        e("☕", QJsonObject{{"en", "hot beverage|coffee|cafe"}, {"pt", "café|bebida"}}),
        e("🥐", QJsonObject{{"en", "croissant|breakfast"}, {"pt", "croissant|café da manhã"}}),
        e("🏖", QJsonObject{{"en", "beach|sand"}, {"ja", "ビーチ|海"}}),
        e("🎂", QJsonObject{{"en", "birthday cake"}, {"pt", "bolo de aniversário|décafé"}}),
    };
    QJsonArray objects{e("📎", QJsonObject{{"en", "paperclip|attachment"}, {"ja", "クリップ|添付"}})};
    return QJsonDocument(QJsonObject{{"categories", QJsonArray{QJsonObject{{"id", "smileys"}, {"emoji", smileys}},
                                                                QJsonObject{{"id", "objects"}, {"emoji", objects}}}}})
        .toJson();
}

// JSON written with single quotes.
QByteArray q(const char* text) { return QByteArray(text).replace('\'', '"'); }

// Keeps the order of the list, since the search tests check ranking and not just membership.
QStringList emojisOf(const QList<EmojiEntry>& list) {
    QStringList out;
    for (const EmojiEntry& e : list) out << e.emoji;
    return out;
}

}  // namespace

// Prefs, the language, the catalogue and the reply modes are shared by the whole process. Tests
// therefore reset the ones they use first, and point prefs and asset at a temporary folder where
// they need their own files.
class TestComposeLogic : public QObject {
    Q_OBJECT
private slots:
    // ---- the newest unanswered message ----
    void suggestionTarget_data() {
        QTest::addColumn<QStringList>("kinds");  // oldest first; ids 1, 2, 3 …
        QTest::addColumn<qint64>("expected");    // 0: none
        QTest::newRow("newest theirs") << QStringList{"o", "t", "t"} << qint64(3);
        // The user has already replied, so there is nothing to suggest an answer to.
        QTest::newRow("own is newest") << QStringList{"t", "t", "o"} << qint64(0);
        // Walking back from the newest, the note and the notification are skipped, then the own
        // message stops the walk. Message 1 is theirs but already answered, so it must not be
        // found.
        QTest::newRow("own ends the walk") << QStringList{"t", "o", "n", "i"} << qint64(0);
        // The deleted message and the pending one are passed over, and the walk reaches message 1.
        QTest::newRow("pending and deleted skipped") << QStringList{"t", "-", "d"} << qint64(1);
        // Ids 5, 4 and 3 are skipped in turn; 2 is the first real message from the other side.
        QTest::newRow("notification, note, auto skipped") << QStringList{"o", "t", "n", "i", "a"} << qint64(2);
        QTest::newRow("nothing left") << QStringList{"n", "a"} << qint64(0);
        QTest::newRow("empty") << QStringList{} << qint64(0);
    }
    void suggestionTarget() {
        QFETCH(QStringList, kinds);
        QFETCH(qint64, expected);
        QList<Message> list;
        // Ids start at 1 and follow the position in the row, which keeps 0 free to mean "none".
        for (int i = 0; i < kinds.size(); ++i) list << walkMessage(i + 1, kinds.at(i));
        const std::optional<Message> found = ReplySuggestions::newestUnanswered(list);
        QCOMPARE(found ? found->id() : 0, expected);
    }

    // ---- reading a suggestions reply ----
    void suggestionReply_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("expected");
        // The empty text and the blank string are dropped and " b " is trimmed. "d" would be valid
        // too, but the result stops at three.
        QTest::newRow("empty text, spaces, four valid")
            << q("[{'text': ''}, '   ', 'a', {'text': ' b '}, 'c', 'd']") << QStringList{"a", "b", "c"};
        // The string 'null' is refused like a real null, so that word never shows up as a
        // suggestion. Numbers, booleans and objects without a text are skipped without spoiling
        // the valid entry after them.
        QTest::newRow("null text and other values")
            << q("[{'text': null}, {'text': 'null'}, 5, true, null, {'x': 1}, {'text': 'ok'}]") << QStringList{"ok"};
        // A single suggestion object is not treated as a list of one.
        QTest::newRow("not a list") << q("{'text': 'a'}") << QStringList{};
        QTest::newRow("absent") << QByteArray() << QStringList{};
    }
    void suggestionReply() {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, expected);
        // The row's JSON is wrapped in an object and read back by key, as a field of a reply would
        // be. An empty row stands for a missing field, which Qt reports as Undefined rather than
        // null.
        const QJsonValue v = json.isEmpty() ? QJsonValue(QJsonValue::Undefined)
                                            : QJsonDocument::fromJson("{\"s\": " + json + "}").object().value("s");
        QCOMPARE(ReplySuggestions::parse(v), expected);
    }

    // ---- emoji catalogue ----
    void fold_data() {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        // Folding also lowers capitals, including accented ones: "ÉÈ" becomes "ee".
        QTest::newRow("accents") << QString("Café Ação ÉÈ") << QString("cafe acao ee");
        // Each accented letter maps to exactly one plain letter, so the length stays the same.
        QTest::newRow("all mapped") << QString("áàâãäåçéèêëíìîïñóòôõöúùûüýÿ") << QString("aaaaaaceeeeiiiinooooouuuuyy");
        // Stripping all combining marks after Unicode decomposition would turn ビ into ヒ, a
        // different letter. The fold must leave such text alone, as well as ß and ø.
        QTest::newRow("others stay") << QString("ビーチ ß ø") << QString("ビーチ ß ø");
    }
    void fold() {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(EmojiCatalog::fold(in), out);
    }

    void search_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        // "cafe": ☕ by its Portuguese main name "café"; 😅 and 🥐 by a word of an alias;
        // 🎂 only inside "décafé".
        QTest::newRow("main before alias before infix") << "en" << "cafe" << QStringList{"☕", "😅", "🥐", "🎂"};
        // The query is trimmed and folded before matching, so it must give the same order as plain
        // "cafe".
        QTest::newRow("capitals and accents") << "en" << "  CAFÉ " << QStringList{"☕", "😅", "🥐", "🎂"};
        // Matches the start of the alias "décafé" although the query has no accent.
        QTest::newRow("e finds é") << "pt" << "decaf" << QStringList{"🎂"};
        // A blank query finds nothing instead of listing the whole catalogue.
        QTest::newRow("blank") << "en" << "   " << QStringList{};
        // No entry has Vietnamese names, so the match has to come from the English ones.
        QTest::newRow("English names through another UI") << "vi" << "paperc" << QStringList{"📎"};
        QTest::newRow("Japanese names from any UI") << "en" << "添付" << QStringList{"📎"};
        QTest::newRow("no match") << "en" << "zzz" << QStringList{};
    }
    void search() {
        QFETCH(QString, lang);
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        QFile f(dir.filePath("emoji.json"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(emojiDoc());
        // Closing writes out the buffered data; the catalogue opens the same path on its own
        // later.
        f.close();
        Prefs::resetForTest(dir.filePath("prefs.ini"));
        AppLang::resetForTest();
        AppLang::set(lang);
        // The catalogue is reset after the prefs and the language, and loaded last, so nothing
        // from the previous row takes part in the search.
        EmojiCatalog::resetForTest(dir.filePath("emoji.json"));
        test::runTask(EmojiCatalog::I().load());
        QVERIFY(EmojiCatalog::I().loaded());
        QCOMPARE(EmojiCatalog::I().categories().size(), 2);
        QCOMPARE(emojisOf(EmojiCatalog::I().search(query)), expected);
        // Later tests must not inherit this row's language.
        AppLang::resetForTest();
    }

    void searchCapsAtMost120() {
        QTemporaryDir dir;
        QJsonArray many;
        // All 200 main names start with "smile", so "smi" matches each of them and the cap alone
        // decides the size.
        for (int i = 0; i < 200; ++i) many.append(QJsonArray{QString::number(i), QJsonObject{{"en", QString("smile " + QString::number(i))}}});
        QFile f(dir.filePath("emoji.json"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(QJsonObject{{"categories", QJsonArray{QJsonObject{{"id", "a"}, {"emoji", many}}}}}).toJson());
        f.close();
        Prefs::resetForTest(dir.filePath("prefs.ini"));
        EmojiCatalog::resetForTest(dir.filePath("emoji.json"));
        test::runTask(EmojiCatalog::I().load());
        const QList<EmojiEntry> found = EmojiCatalog::I().search("smi");
        QCOMPARE(found.size(), 120);
        // Matches of equal rank keep the asset's order, so the cut falls at the end and "0" stays
        // first.
        QCOMPARE(found.first().emoji, QString("0"));
    }

    void brokenOrMissingAssetStillLoads_data() {
        QTest::addColumn<QByteArray>("content");  // empty: no file
        QTest::newRow("missing") << QByteArray();
        // Stops in the middle of a string, so the JSON does not parse at all. The next row parses,
        // but has a number where the list of categories belongs.
        QTest::newRow("truncated") << q("{'categories': [{'id': 'a', 'emoji': [['x");
        QTest::newRow("wrong shape") << q("{'categories': 5}");
    }
    void brokenOrMissingAssetStillLoads() {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        // The file lives in this inner block, so it is closed and written out before the catalogue
        // reads it.
        if (!content.isEmpty()) {
            QFile f(dir.filePath("emoji.json"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        Prefs::resetForTest(dir.filePath("prefs.ini"));
        EmojiCatalog::resetForTest(dir.filePath("emoji.json"));
        // Has to be registered before the load. It also serves as a check: Qt Test fails the test
        // if the expected warning never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^quilta-emoji: "));
        test::runTask(EmojiCatalog::I().load());
        // loaded() means that the attempt has ended, not that it succeeded. A broken asset gives
        // an empty catalogue that can still be searched.
        QVERIFY(EmojiCatalog::I().loaded());
        QVERIFY(EmojiCatalog::I().categories().isEmpty());
        QVERIFY(EmojiCatalog::I().search("a").isEmpty());
    }

    void builtInAssetLoads() {
        QTemporaryDir dir;
        Prefs::resetForTest(dir.filePath("prefs.ini"));
        // Without a path the catalogue goes back to the asset built into the program. The checks
        // below look for one well-known emoji and avoid exact counts, so the asset can grow.
        EmojiCatalog::resetForTest();
        test::runTask(EmojiCatalog::I().load());
        QVERIFY(!EmojiCatalog::I().categories().isEmpty());
        QVERIFY(EmojiCatalog::I().entry(QStringLiteral("👍")).has_value());
        QVERIFY(!EmojiCatalog::I().search(QStringLiteral("thumbs")).isEmpty());
    }

    void recentAndFavorites() {
        QTemporaryDir dir;
        Prefs::resetForTest(dir.filePath("prefs.ini"));
        // This file is never created, so the catalogue stays empty. The recent and favourite lists
        // must work all the same, and they accept plain strings such as "20".
        EmojiCatalog::resetForTest(dir.filePath("none.json"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^quilta-emoji: "));
        test::runTask(EmojiCatalog::I().load());
        EmojiCatalog& c = EmojiCatalog::I();
        // Uses "0" to "36", one more than the 36 places in the list, newest first.
        for (int i = 0; i < 37; ++i) test::runTask(c.markUsed(QString::number(i)));
        QCOMPARE(c.recent().size(), 36);
        QCOMPARE(c.recent().first(), QString("36"));
        QVERIFY(!c.recent().contains("0"));  // the 37th pushed the oldest out
        // "20" is already in the list, so it moves to the front: it is still there once and the
        // size stays 36.
        test::runTask(c.markUsed("20"));
        QCOMPARE(c.recent().first(), QString("20"));
        QCOMPARE(c.recent().count("20"), 1);
        QCOMPARE(c.recent().size(), 36);
        // Each use is saved by the time its task ends, so the stored list already equals the one
        // in memory.
        QCOMPARE(Prefs::I().getStringList("emoji_recent_v1"), c.recent());

        // The result is the new state: true when the emoji has become a favourite, false when it
        // was removed.
        QCOMPARE(test::runTask(c.toggleFavorite("a")), true);
        QCOMPARE(test::runTask(c.toggleFavorite("b")), true);
        QCOMPARE(c.favorites(), (QStringList{"a", "b"}));
        QCOMPARE(test::runTask(c.toggleFavorite("a")), false);
        // Adding "a" again puts it at the end instead of its old place, so a, b becomes b and then
        // b, a.
        QCOMPARE(test::runTask(c.toggleFavorite("a")), true);
        QCOMPARE(c.favorites(), (QStringList{"b", "a"}));
        QCOMPARE(Prefs::I().getStringList("emoji_favorites_v1"), c.favorites());

        // A new process reads both lists back.
        EmojiCatalog::resetForTest(dir.filePath("none.json"));
        // One ignoreMessage covers one warning, and this second load of the missing file warns
        // again.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^quilta-emoji: "));
        test::runTask(EmojiCatalog::I().load());
        QCOMPARE(EmojiCatalog::I().recent().first(), QString("20"));
        QCOMPARE(EmojiCatalog::I().favorites(), (QStringList{"b", "a"}));
    }

    // ---- reply-mode picker entries ----
    void pickerEntries_data() {
        QTest::addColumn<bool>("group");
        QTest::addColumn<QString>("own");  // the conversation's own mode, "" follows the default
        QTest::addColumn<QString>("ticked");
        QTest::newRow("direct, follows default") << false << "" << "global";
        QTest::newRow("direct, own agent") << false << "agent" << "agent";
        QTest::newRow("group, own suggest") << true << "suggest" << "suggest";
    }
    void pickerEntries() {
        QFETCH(bool, group);
        QFETCH(QString, own);
        QFETCH(QString, ticked);
        // The store would otherwise still hold the mode that the previous row set for conversation
        // 5.
        ReplyModePrefs::resetForTest();
        QJsonObject convs;
        // Conversations are keyed by their id as text. A row without its own mode leaves the key
        // out, which means that the default applies.
        if (!own.isEmpty()) convs.insert("5", QJsonObject{{"mode", own}});
        ReplyModePrefs::I().apply(QJsonObject{{"global", QJsonObject{{"mode", "suggest"}}}, {"conversations", convs}});
        const Conversation c = Conversation::fromJson(QJsonObject{{"id", 5}, {"type", group ? "group" : "direct"},
                                                                  {"name", "C"}, {"is_participant", true}});
        const QList<MenuEntry> entries = replyModeMenuEntries(5, &c);
        QStringList ids, on;
        QString tick;
        for (const MenuEntry& e : entries) {
            ids << e.id;
            if (e.enabled) on << e.id;
            // Joins the ids of all ticked entries, so two ticks would give something like
            // "globalagent" and fail the comparison.
            if (e.ticked) tick += e.id;
        }
        QCOMPARE(ids, (QStringList{"global", "manual", "suggest", "agent"}));
        QCOMPARE(tick, ticked);
        // The first entry stands for following the default, and its tooltip names what that
        // default is right now, here "suggest".
        QCOMPARE(entries.first().tooltip, ComposeTexts::settingsWith(replyModeLabel(ReplyMode::Suggest)));
        // Until the server answers, only "global" and "manual" can be chosen; each disabled mode
        // explains itself.
        QCOMPARE(on, (QStringList{"global", "manual"}));
        QCOMPARE(entries.at(1).tooltip, replyModeDescription(ReplyMode::Manual));
        const MenuEntry agent = entries.last();
        // In a group the "group" reason wins over the "server" one, even though the server has not
        // answered here either.
        if (group) {
            QVERIFY(!agent.enabled);
            QCOMPARE(agent.tooltip, replyModeReasonText("group"));
        } else {
            // Before the server's answer the AI modes show the "server" reason.
            QVERIFY(!agent.enabled);
            QCOMPARE(agent.tooltip, replyModeReasonText("server"));
        }
        ReplyModePrefs::resetForTest();
    }

    // ---- the translation panel's send toggle ----
    void sendToggle_data() {
        QTest::addColumn<bool>("sendAuto");
        QTest::addColumn<QString>("sendLang");
        QTest::addColumn<bool>("savesAuto");
        QTest::addColumn<QString>("savesLang");  // "-": not saved
        // Sending translated text needs a target, so switching on without a stored language also
        // saves the suggested "pt".
        QTest::newRow("on with no language stores the suggested") << false << "" << true << "pt";
        // The stored "en" wins over the suggested "pt", and since it does not change it is not
        // saved again.
        QTest::newRow("on keeps a stored language") << false << "en" << true << "-";
        // Switching off leaves the language alone, even when none is stored.
        QTest::newRow("off changes only the flag") << true << "" << false << "-";
    }
    void sendToggle() {
        QFETCH(bool, sendAuto);
        QFETCH(QString, sendLang);
        QFETCH(bool, savesAuto);
        QFETCH(QString, savesLang);
        ConvTranslation cur;
        cur.sendAuto = sendAuto;
        cur.sendLang = sendLang;
        // The change holds the opposite of the current flag; "pt" is the suggested language.
        const ConvTranslationChange change = ConvTranslationSheet::sendToggleChange(cur, "pt");
        QCOMPARE(change.sendAuto, std::optional<bool>(savesAuto));
        // "-" stands for an unset field. Saving an empty language would give "" and fail, so the
        // two cases cannot be confused.
        QCOMPARE(change.sendLang.value_or("-"), savesLang);
        // The other two settings stay unset in the change, so the send toggle does not touch them.
        QVERIFY(!change.autoMode && !change.targetLang);
    }
};

QUILTA_TEST(TestComposeLogic)
#include "test_compose_logic.moc"

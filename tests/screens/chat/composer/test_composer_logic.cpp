// The composer's rules without pixels: the "@" query, inserting a mention, the ids a text still
// mentions, the candidate filter, the key table, the counter lines and the attach menu's entries.
#include "chat/engine/message_parts.h"
#include "core/text/app_lang.h"
#include "screens/chat/composer/composer.h"
#include "screens/chat/composer/composer_count.h"
#include "screens/chat/composer/composer_logic.h"
#include "screens/chat/composer/composer_texts.h"
#include "widgets/media/local_attachment_preview.h"
#include "support/test_registry.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using namespace quilta;

namespace {

// Goes through the same JSON parser as real records, with nothing but id and name set, so the
// filter tests depend on those two values alone.
ChatUser user(qint64 id, const QString& name) {
    return ChatUser::fromJson(QJsonObject{{"id", id}, {"name", name}});
}

// Keeps the order of the list, so comparing the result checks ranking as well as membership.
QList<qint64> ids(const QList<ChatUser>& users) {
    QList<qint64> out;
    for (const ChatUser& u : users) out << u.id();
    return out;
}

// The defaults go in first and QJsonObject::insert replaces an existing key, so a row can add a
// key such as "source" or override one such as "type".
Conversation conversation(const QJsonObject& extra) {
    QJsonObject c{{"id", 5}, {"type", "direct"}, {"name", "Ana"}};
    for (auto it = extra.begin(); it != extra.end(); ++it) c.insert(it.key(), it.value());
    return Conversation::fromJson(c);
}

}  // namespace

// Qt Test pairs each slot with the slot of the same name plus "_data" and runs it once per row.
// The language and the message limits are process-wide, so a slot sets what it needs before
// calling the code.
class TestComposerLogic : public QObject {
    Q_OBJECT
private slots:
    // Runs after every row, also after a failed one. Without it the limits of counter() or a
    // Portuguese interface would leak into the next row.
    void cleanup() {
        MessageLimits::resetForTest();
        AppLang::code().set(QStringLiteral("en"));
    }

    // A caret of -1 stands for the end of the text. In rows with active = false the query and
    // start columns are placeholders that mentionQuery() never compares.
    void mentionQuery_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("start");
        // A lone "@" is an open query with empty text, so callers must test the optional itself
        // and not whether the query is empty.
        QTest::newRow("at start") << "@" << -1 << true << "" << 0;
        // The start is the index of the "@", not of the first letter after it: h=0, i=1, space=2,
        // "@"=3.
        QTest::newRow("after space") << "hi @an" << -1 << true << "an" << 3;
        QTest::newRow("after line break") << "hi\n@Jo" << -1 << true << "Jo" << 3;
        QTest::newRow("inside e-mail") << "mail a@b" << -1 << false << "" << -1;
        QTest::newRow("after a digit") << "1@x" << -1 << false << "" << -1;
        QTest::newRow("space ends it") << "hi @an " << -1 << false << "" << -1;
        QTest::newRow("second @ ends it") << "@an@" << -1 << false << "" << -1;
        // The limit of 30 leaves out the "@" itself: this text has 31 characters and still counts,
        // while the next row, with one more letter, does not.
        QTest::newRow("30 characters") << "@" + QString(30, 'a') << -1 << true << QString(30, 'a') << 0;
        QTest::newRow("31 characters") << "@" + QString(31, 'a') << -1 << false << "" << -1;
        // Only the text before the caret matters: at caret 3 that is "@an", so the query is "an"
        // although the word goes on to "anna".
        QTest::newRow("caret in the query") << "@anna rest" << 3 << true << "an" << 0;
        QTest::newRow("caret after the query") << "@anna rest" << 10 << false << "" << -1;
        // A caret beyond the text is treated as its end: 99 acts like 4 here, which gives "b" with
        // its "@" at index 2.
        QTest::newRow("caret past the end") << "x @b" << 99 << true << "b" << 2;
        QTest::newRow("empty") << "" << 0 << false << "" << -1;
    }
    void mentionQuery() {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(bool, active);
        QFETCH(QString, query);
        QFETCH(int, start);
        const std::optional<MentionQuery> q = mentionQueryAt(text, caret);
        // QCOMPARE leaves the function on a mismatch, so the optional is not dereferenced below
        // when it is unexpectedly empty.
        QCOMPARE(q.has_value(), active);
        if (active) {
            QCOMPARE(q->query, query);
            QCOMPARE(q->start, start);
        }
    }

    // The inserted piece is "@Ana Lima " with its trailing space, 10 characters, so the expected
    // caret is start + 10, for example 3 + 10 = 13 in the first row.
    void insertion_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("caret");
        QTest::newRow("end of text") << "hi @an" << 3 << "an" << "hi @Ana Lima " << 13;
        // Only "@an" is replaced. The space that followed it stays, so two spaces meet and the
        // caret at 10 sits between them.
        QTest::newRow("rest kept") << "@an see you" << 0 << "an" << "@Ana Lima  see you" << 10;
        QTest::newRow("empty query") << "@" << 0 << "" << "@Ana Lima " << 10;
        // The "@" plus six query letters would reach index 7 in a text of length 2; the
        // replacement stops at the end of the text.
        QTest::newRow("query beyond text") << "@a" << 0 << "abcdef" << "@Ana Lima " << 10;
    }
    void insertion() {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(QString, query);
        QFETCH(QString, expected);
        QFETCH(int, caret);
        const std::optional<MentionInsert> r = insertMention(text, start, query, QStringLiteral("Ana Lima"));
        QVERIFY(r);
        QCOMPARE(r->text, expected);
        QCOMPARE(r->caret, caret);
        // A negative start, which means no mention was found, must give an empty result and not an
        // edit at some guessed place.
        QVERIFY(!insertMention(text, -1, query, QStringLiteral("Ana")));
    }

    // Twice the same person gives one id; an edited mention gives none; order of insertion.
    void mentionIds() {
        const QList<MentionToken> tokens{{"@Bo", 2}, {"@Ana Lima", 1}, {"@Bo", 2}, {"@Cy", 3}};
        QCOMPARE(mentionIdsIn(tokens, QStringLiteral("@Bo and @Ana Lima, @Bo")), (QList<qint64>{2, 1}));
        // A label has to occur whole: "@Ana Lma" lost a letter and "@C y" is split by a space, so
        // neither id survives.
        QCOMPARE(mentionIdsIn(tokens, QStringLiteral("@Ana Lma and @C y")), QList<qint64>{});
        // Ids come from the tokens alone. A name typed by hand, without a token, mentions nobody.
        QCOMPARE(mentionIdsIn({}, QStringLiteral("@Bo")), QList<qint64>{});
    }

    void candidateFilter() {
        QList<ChatUser> people;
        for (int i = 1; i <= 10; ++i) people << user(i, QStringLiteral("Person %1").arg(i));
        people << user(11, QStringLiteral("Ana Lima"));
        const QList<ChatUser> agents{user(50, QStringLiteral("Lima Bot")), user(51, QStringLiteral("Helper"))};
        // An empty query matches everyone, but people stop at eight: 9, 10 and 11 drop out. The
        // agents follow after them and do not use up those eight places.
        QCOMPARE(ids(filterCandidates(people, agents, QString())), (QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 50, 51}));
        // Matching ignores case and finds the word anywhere in the name. Person 11 stands beyond
        // the eighth place yet is found, so the filter has to run before the cut to eight.
        QCOMPARE(ids(filterCandidates(people, agents, QStringLiteral("LIMA"))), (QList<qint64>{11, 50}));
        QCOMPARE(ids(filterCandidates(people, agents, QStringLiteral("zz"))), QList<qint64>{});
    }

    // Enum values travel as int, which keeps the columns to types Qt's meta-type system already
    // knows; keys() casts them back.
    void keys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<bool>("composing");
        QTest::addColumn<bool>("choices");
        QTest::addColumn<int>("expected");
        const int none = Qt::NoModifier;
        QTest::newRow("Enter sends") << int(Qt::Key_Return) << none << false << false << false << int(ComposerKey::Send);
        // The keypad's Enter has its own key code and carries KeypadModifier, which must not be
        // taken for a modifier that breaks the line.
        QTest::newRow("keypad Enter sends") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << false << false << false
                                            << int(ComposerKey::Send);
        QTest::newRow("Ctrl+Enter sends") << int(Qt::Key_Return) << int(Qt::ControlModifier) << false << false << false
                                          << int(ComposerKey::Send);
        QTest::newRow("Shift+Enter breaks the line") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << false << false
                                                     << false << int(ComposerKey::Field);
        QTest::newRow("Alt+Enter breaks the line") << int(Qt::Key_Return) << int(Qt::AltModifier) << false << false
                                                   << false << int(ComposerKey::Field);
        // While an input method is composing, Enter confirms its text, so the key has to reach the
        // field and must not send a half-written message.
        QTest::newRow("Enter while composing") << int(Qt::Key_Return) << none << false << true << false
                                               << int(ComposerKey::Field);
        // An open candidate list takes Enter before sending does.
        QTest::newRow("Enter with candidates") << int(Qt::Key_Return) << none << false << false << true
                                               << int(ComposerKey::InsertMention);
        // Auto-repeat is swallowed, so one long press does not send again and again.
        QTest::newRow("held Enter") << int(Qt::Key_Return) << none << true << false << false << int(ComposerKey::Ignore);
        QTest::newRow("Ctrl+V pastes") << int(Qt::Key_V) << int(Qt::ControlModifier) << false << false << false
                                       << int(ComposerKey::Paste);
        // Windows reports AltGr as Ctrl+Alt, so this combination can be ordinary typing and must
        // not be taken for a paste.
        QTest::newRow("Ctrl+Alt+V to the field") << int(Qt::Key_V) << int(Qt::ControlModifier | Qt::AltModifier) << false
                                                 << false << false << int(ComposerKey::Field);
        QTest::newRow("held Ctrl+V") << int(Qt::Key_V) << int(Qt::ControlModifier) << true << false << false
                                     << int(ComposerKey::Ignore);
        // Letters still go to the field while candidates show, so typing can narrow the list.
        QTest::newRow("a letter") << int(Qt::Key_A) << none << false << false << true << int(ComposerKey::Field);
    }
    void keys() {
        QFETCH(int, key);
        QFETCH(int, mods);
        QFETCH(bool, repeat);
        QFETCH(bool, composing);
        QFETCH(bool, choices);
        QFETCH(int, expected);
        ComposerKeyInput in;
        in.key = key;
        in.modifiers = Qt::KeyboardModifiers(mods);
        in.autoRepeat = repeat;
        in.composing = composing;
        in.mentionChoices = choices;
        QCOMPARE(int(composerKeyAction(in)), expected);
    }

    void counter_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("tone");
        QTest::addColumn<QString>("line");
        const QString s799(799, 'a'), s800(800, 'a');
        // 600 + 2 + 399 = 1001, one over the limit of 1000 set in counter(), the smallest excess
        // that needs a second message.
        const QString two = QString(600, 'a') + ". " + QString(399, 'b');  // 1001 characters
        QTest::newRow("short") << "en" << "hello" << int(ComposerCountLine::Tone::Hidden) << "";
        QTest::newRow("799") << "en" << s799 << int(ComposerCountLine::Tone::Hidden) << "";
        QTest::newRow("800 en") << "en" << s800 << int(ComposerCountLine::Tone::Plain) << "800 / 1,000 characters";
        QTest::newRow("800 pt") << "pt" << s800 << int(ComposerCountLine::Tone::Plain) << "800 / 1.000 caracteres";
        // With its six surrounding blanks the text has 805 characters and would show the counter;
        // trimmed it has 799 and stays hidden.
        QTest::newRow("spaces not counted") << "en" << "  \n" + s799 + "\n  " << int(ComposerCountLine::Tone::Hidden)
                                            << "";
        QTest::newRow("two parts en") << "en" << two << int(ComposerCountLine::Tone::Long)
                                      << "Long text: it will go as 2 messages in a row, in order · 1,001 / 1,000 characters";
        QTest::newRow("two parts pt") << "pt" << two << int(ComposerCountLine::Tone::Long)
                                      << "Texto longo: vai em 2 mensagens seguidas, na ordem · 1.001 / 1.000 caracteres";
        // 420 emoji: 840 code units reach the threshold, 420 code points do not.
        QString emoji;
        // This character lies outside the basic plane, so QString stores it as two code units. The
        // length 1 passed to fromUcs4 counts code points.
        for (int i = 0; i < 420; ++i) emoji += QString::fromUcs4(U"\U0001F600", 1);
        QTest::newRow("emoji count once") << "en" << emoji << int(ComposerCountLine::Tone::Hidden) << "";
        QString words;
        while (words.size() < 3500) words += QStringLiteral("word ");
        // The loop stops at 3500 characters, more than the 3 × 1000 that three messages can hold.
        // The warning then replaces the counter instead of joining it.
        QTest::newRow("too long en") << "en" << words << int(ComposerCountLine::Tone::TooLong)
                                     << "Text too long (more than 3 messages). Split it before sending.";
        QTest::newRow("too long pt") << "pt" << words << int(ComposerCountLine::Tone::TooLong)
                                     << "Texto longo demais (mais de 3 mensagens). Divida antes de enviar.";
    }
    void counter() {
        QFETCH(QString, lang);
        QFETCH(QString, text);
        QFETCH(int, tone);
        QFETCH(QString, line);
        // composerCountLine() receives only the text and reads limits and language from shared
        // state, so both must be set before the call.
        MessageLimits::apply(QJsonObject{{"max_chars", 1000}, {"max_parts", 3}});
        AppLang::code().set(lang);
        const ComposerCountLine got = composerCountLine(text);
        QCOMPARE(int(got.tone), tone);
        QCOMPARE(got.text, line);
    }

    void thousands_data() {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("en");
        QTest::addColumn<QString>("pt");
        QTest::newRow("0") << qint64(0) << "0" << "0";
        QTest::newRow("950") << qint64(950) << "950" << "950";
        QTest::newRow("3200") << qint64(3200) << "3,200" << "3.200";
        QTest::newRow("1234567") << qint64(1234567) << "1,234,567" << "1.234.567";
        // Negative numbers are shown as zero, without a minus sign.
        QTest::newRow("negative") << qint64(-5) << "0" << "0";
    }
    void thousands() {
        QFETCH(qint64, n);
        QFETCH(QString, en);
        QFETCH(QString, pt);
        // The language is switched between two calls with the same number, which shows that the
        // separator is chosen at each call and not cached.
        AppLang::code().set(QStringLiteral("en"));
        QCOMPARE(formatThousands(n), en);
        AppLang::code().set(QStringLiteral("pt"));
        QCOMPARE(formatThousands(n), pt);
    }

    void attachMenu_data() {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QJsonObject>("record");  // empty: not in the engine's lists
        QTest::addColumn<bool>("location");
        QTest::newRow("plain") << qint64(5) << QJsonObject{{"source", "chat"}} << true;
        // Without a record the id alone decides.
        QTest::newRow("unknown conversation") << qint64(5) << QJsonObject() << true;
        QTest::newRow("id 0") << qint64(0) << QJsonObject() << false;
        // The range is open at both ends: 0 and 2000000000 are refused, 1999999999 is still
        // accepted.
        QTest::newRow("id 2000000000") << qint64(2000000000) << QJsonObject() << false;
        QTest::newRow("id 1999999999") << qint64(1999999999) << QJsonObject() << true;
        QTest::newRow("site") << qint64(5) << QJsonObject{{"source", "site"}} << false;
        QTest::newRow("external") << qint64(5) << QJsonObject{{"external", QJsonObject{{"kind", "line"}}}} << false;
        // An empty "external" object counts as none; only one with content, as in the row above,
        // removes the location entry.
        QTest::newRow("empty external") << qint64(5) << QJsonObject{{"external", QJsonObject()}} << true;
    }
    void attachMenu() {
        QFETCH(qint64, id);
        QFETCH(QJsonObject, record);
        QFETCH(bool, location);
        const std::optional<Conversation> c =
            record.isEmpty() ? std::nullopt : std::optional<Conversation>(conversation(record));
        QCOMPARE(Composer::canShareLocation(id, c), location);
        // The list comparison also fixes the order: the three constant entries first, "location"
        // last when it is allowed.
        QStringList expected{"gallery", "file", "audio"};
        if (location) expected << "location";
        QCOMPARE(Composer::attachMenuIds(Composer::canShareLocation(id, c)), expected);
    }

    // The extra languages read the composer's texts from their tables, numbers included.
    void extraLanguages() {
        AppLang::code().set(QStringLiteral("es"));
        QCOMPARE(ComposerTexts::sendItems(3), QString("Enviar 3 elementos"));
        QCOMPARE(ComposerTexts::uploading(1, 2), QString("Subiendo 1/2"));
        // The label inserts the numbers as it gets them, so the English comma stays in the Spanish
        // text. Formatting them is the caller's job.
        QCOMPARE(ComposerTexts::charCountLabel("800", "1,000"), QString("800 / 1,000 caracteres"));
        AppLang::code().set(QStringLiteral("zh"));
        QCOMPARE(ComposerTexts::queuedOffline(), QString("已排队——等待网络连接"));
        QCOMPARE(ComposerTexts::textTooLong(3), QString("文本过长（超过 3 条消息）。请拆分后再发送。"));
    }

    // The local preview's helpers: extensions, time stamps and bounded text excerpts.
    void localPreview() {
        QCOMPARE(LocalAttachmentPreview::extensionOf("Report.PDF"), QString("pdf"));
        // A name without a dot is returned whole, so a bare "json" works as an extension too.
        QCOMPARE(LocalAttachmentPreview::extensionOf("json"), QString("json"));
        // 4,503,000 ms are 75 minutes and 3 seconds. Minutes run on past 59 without an hours part,
        // and seconds are padded to two digits.
        QCOMPARE(LocalAttachmentPreview::stamp(75 * 60000 + 3000), QString("75:03"));
        QCOMPARE(LocalAttachmentPreview::stamp(-1), QString("0:00"));
        QTemporaryDir dir;
        const QString big = dir.filePath("big.log");
        {
            // The inner block destroys the QFile, which flushes and closes it, before the excerpt
            // is read from disk.
            QFile f(big);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(1024 * 1024, 'x'));
        }
        auto item = PendingAttachment::fromPath(big);
        QVERIFY(item);
        // The excerpt stops at 128 × 1024 bytes, an eighth of this 1 MiB file, so a huge log is
        // not loaded whole.
        QCOMPARE(LocalAttachmentPreview::readExcerpt(*item).size(), qsizetype(131072));
        // The recorded size counts here, not the one on disk: with 0 the excerpt is empty although
        // the file still has its content.
        item->sizeBytes = 0;
        QCOMPARE(LocalAttachmentPreview::readExcerpt(*item), QString());
        // The record claims 50 bytes but no such file exists; a failed open must end in an empty
        // excerpt.
        PendingAttachment gone{dir.filePath("gone.txt"), "gone.txt", 50, false};
        QCOMPARE(LocalAttachmentPreview::readExcerpt(gone), QString());
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the moc output must be included after it;
// without that its meta-object would be missing at link time.
QUILTA_TEST(TestComposerLogic)
#include "test_composer_logic.moc"

// What the outbox builds without a server: client ids, stamps, pending messages and split ids,
// the failure classes, the outbox folder check, attachment classes and limits, upload progress.
#include "chat/engine/attachment_upload.h"
#include "chat/engine/message_parts.h"
#include "chat/engine/outbox.h"
#include "core/net/api_test_env.h"
#include "core/text/app_lang.h"
#include "platform/app_paths.h"
#include "support/test_registry.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>

using namespace quilta;
using namespace quilta::test;

// Calls the functions that build and judge outbox records directly and compares their results with
// fixed values. A slot whose name ends in _data fills a table, and Qt Test then runs the slot of
// the same name once per row, where QFETCH reads the columns by name. Message limits and the app
// language are settings shared by the whole process, so cleanup puts them back after each run. The
// folder check works on real files; initTestCase has switched the standard paths to test mode
// before it starts.
class TestOutboxRecords : public QObject {
    Q_OBJECT
private slots:
    // In test mode QStandardPaths answers with separate test locations, so paths taken from it
    // stay out of the user's own data. The switch has to come before the first path is asked for,
    // and Qt Test runs this slot once, ahead of the tests.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void cleanup() {
        // Runs after each test and each data row, also after a failed one. Otherwise the limit of
        // 500 set in textsBecomePendingParts or the language set in tooLargeTexts would stay in
        // force, and results would depend on the order of the tests.
        MessageLimits::resetForTest();
        AppLang::resetForTest();
    }

    void clientIdsAreRandomHex() {
        static const QRegularExpression shape(QStringLiteral("^flt-[0-9a-f]{32}$"));
        QSet<QString> seen;
        for (int i = 0; i < 200; ++i) {
            const QString id = newClientMsgId();
            QVERIFY2(shape.match(id).hasMatch(), qPrintable(id));
            seen.insert(id);
        }
        QCOMPARE(seen.size(), 200);
    }

    // Ids made later sort later, even within one millisecond: entries with equal stamps are
    // ordered by their ids.
    void clientIdsSortInTheOrderMade() {
        QString previous = newClientMsgId();
        for (int i = 0; i < 500; ++i) {
            const QString id = newClientMsgId();
            // Strictly rising neighbours put the whole run in order and also rule out repeats. The
            // comparison goes by characters, where "10" comes before "9", so a part of the id that
            // counts up must keep a fixed width.
            QVERIFY2(previous < id, qPrintable(previous + " " + id));
            previous = id;
        }
    }

    void stampsAreJapanTime_data() {
        QTest::addColumn<QString>("utc");
        QTest::addColumn<QString>("stamp");
        // Each stamp is the UTC time plus nine hours. 15:00:00Z on 31 December becomes midnight on
        // 1 January, so the carry has to reach the year; 20:59:59Z on 28 February 2024 lands on
        // the 29th.
        QTest::newRow("same day") << "2024-03-05T01:02:03Z" << "2024-03-05 10:02:03";
        QTest::newRow("next day") << "2024-12-31T15:00:00Z" << "2025-01-01 00:00:00";
        QTest::newRow("leap day") << "2024-02-28T20:59:59Z" << "2024-02-29 05:59:59";
        QTest::newRow("padding") << "2001-01-01T00:00:00Z" << "2001-01-01 09:00:00";
    }
    void stampsAreJapanTime() {
        QFETCH(QString, utc);
        QFETCH(QString, stamp);
        const qint64 ms = QDateTime::fromString(utc, Qt::ISODate).toMSecsSinceEpoch();
        QCOMPARE(outboxStamp(ms), stamp);
        // Milliseconds are cut off, not rounded: 999 ms later is still the same second and must
        // give the same text.
        QCOMPARE(outboxStamp(ms + 999), stamp);
    }

    void textsBecomePendingParts() {
        // A paragraph of 400 characters fits within 500, but two of them with the blank line
        // between take 802, so three paragraphs must end up as three parts. The limit has to be in
        // place before the text is split.
        MessageLimits::apply(QJsonObject{{"max_chars", 500}});
        const QString para = QString(400, QLatin1Char('a'));
        const QString text = QStringLiteral("  ") + para + QStringLiteral("\n\n") + para + QStringLiteral("\n\n") + para + QStringLiteral("\n ");
        MessageFields replyF;
        replyF.id = 42;
        replyF.senderName = QStringLiteral("Ana");
        replyF.body = QStringLiteral("question");
        replyF.attachmentName = QStringLiteral("doc.pdf");
        const QJsonArray mentions{3, 4};
        const PendingSender me{7, QStringLiteral("Me"), QStringLiteral("https://a/me.png")};
        const QList<Message> parts = pendingTextMessages(9, text, mentions, me, Message(replyF), QStringLiteral("flt-base"),
                                                         QStringLiteral("2024-01-01 10:00:00"));
        QCOMPARE(parts.size(), 3);
        QStringList ids;
        for (const Message& m : parts) {
            ids.append(m.clientMsgId());
            QCOMPARE(m.body(), para);
            // There is no server id yet, so id stays 0 and the key is made from the client id:
            // flt-base-p02 has the key c:flt-base-p02.
            QCOMPARE(m.id(), 0);
            QCOMPARE(m.conversationId(), 9);
            QVERIFY(m.isMine());
            QCOMPARE(m.sendState(), QString("pending"));
            QVERIFY(m.inOutbox());
            QCOMPARE(m.senderId(), 7);
            QCOMPARE(m.senderAvatarUrl(), QString("https://a/me.png"));
            QCOMPARE(m.createdAt(), QString("2024-01-01 10:00:00"));
            QCOMPARE(m.key(), "c:" + m.clientMsgId());
        }
        // Part numbers start at 1 and are padded to two digits, so that sorting as text gives the
        // part order: p02 comes before p10, while p2 would come after it.
        QCOMPARE(ids, (QStringList{"flt-base-p01", "flt-base-p02", "flt-base-p03"}));
        QCOMPARE(parts[0].replyToMessageId(), 42);
        QCOMPARE(parts[0].replyTo().value("sender_name").toString(), QString("Ana"));
        QCOMPARE(parts[0].replyTo().value("attachment_name").toString(), QString("doc.pdf"));
        QCOMPARE(parts[0].mentions(), mentions);
        // The quote and the mentions go with the first part alone, so one long text does not quote
        // the same message three times.
        for (int i = 1; i < 3; ++i) {
            QCOMPARE(parts[i].replyToMessageId(), 0);
            QVERIFY(parts[i].replyTo().isEmpty());
            QVERIFY(parts[i].mentions().isEmpty());
        }
        // Equal stamps: the part numbers keep the order.
        QList<Message> shuffled{parts[2], parts[0], parts[1]};
        std::sort(shuffled.begin(), shuffled.end(), outboxOrderLess);
        QCOMPARE(shuffled[0].clientMsgId(), ids[0]);
        QCOMPARE(shuffled[2].clientMsgId(), ids[2]);
    }

    void shortAndBlankTexts() {
        const QList<Message> one = pendingTextMessages(1, QStringLiteral(" hi "), {}, {}, std::nullopt, QStringLiteral("flt-x"), {});
        QCOMPARE(one.size(), 1);
        QCOMPARE(one[0].clientMsgId(), QString("flt-x"));
        QCOMPARE(one[0].body(), QString("hi"));
        // Blank text gives an empty list, not a message with an empty body, so callers cannot
        // count on a first element.
        QVERIFY(pendingTextMessages(1, QStringLiteral(" \n\t \n"), {}, {}, std::nullopt, QStringLiteral("flt-x"), {}).isEmpty());
        QVERIFY(pendingTextMessages(1, QString(), {}, {}, std::nullopt, QStringLiteral("flt-x"), {}).isEmpty());
    }

    void pendingRoundTripsThroughItsRow() {
        const Message m = pendingMessage(3, QStringLiteral("body"), {7, "Me", {}}, std::nullopt, QStringLiteral("flt-1"),
                                         QStringLiteral("2024-01-01 10:00:00"));
        const MessageRow row = messageRowOf(m);
        QCOMPARE(row.conv, 3);
        QCOMPARE(row.mkey, QString("c:flt-1"));
        QVERIFY(row.outbox);
        QCOMPARE(row.clientId, QString("flt-1"));
        const Message back = Message::decode(row.json, 3);
        QCOMPARE(back.sendState(), QString("pending"));
        QCOMPARE(back.key(), m.key());
        // Only the send state differs in this copy, so a row's outbox flag follows the state and
        // not the presence of a client id.
        QVERIFY(!messageRowOf(m.copyWith(MessageChanges{.sendState = QStringLiteral("sent")})).outbox);
    }

    void transientStatuses_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("transient");
        // In this table a status is final only if it lies in 400 to 499 and is not 401, 408 or
        // 429. Everything else counts as transient, even 200, 302, 0 and -1.
        for (int s : {0, 200, 302, 399, 500, 502, 503, 504, 599, 401, 408, 429, -1})
            QTest::addRow("%d", s) << s << true;
        for (int s : {400, 402, 403, 404, 409, 410, 413, 415, 422, 499}) QTest::addRow("%d", s) << s << false;
    }
    void transientStatuses() {
        QFETCH(int, status);
        QFETCH(bool, transient);
        QCOMPARE(isTransientSendStatus(status), transient);
    }

    // Only files inside the outbox folder are read or deleted for an outbox entry.
    void outboxFolderCheck() {
        QTemporaryDir elsewhere;
        const QString dir = outboxDir();
        QVERIFY(QDir(dir).exists());
        auto touch = [](const QString& path) {
            QFile f(path);
            return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
        };
        const QString inside = QDir(dir).filePath(QStringLiteral("flt-a-file.txt"));
        const QString outside = elsewhere.filePath(QStringLiteral("victim.txt"));
        QVERIFY(touch(inside));
        QVERIFY(touch(outside));
        QVERIFY(touch(inside + ".compressed.mp4"));
        QVERIFY(isOutboxFile(inside));
        QVERIFY(!isOutboxFile(outside));
        // This path begins with the folder's own text, so a plain prefix comparison would accept
        // it. Resolved, it goes up to the parent, into a sibling named like the folder plus an x,
        // and up twice more, ending one level above the parent.
        QVERIFY(!isOutboxFile(dir + QStringLiteral("/../") + QFileInfo(dir).fileName() + QStringLiteral("x/../../victim.txt")));
        QVERIFY(!isOutboxFile(dir + QStringLiteral("/../outbox-evil/f")));
        QVERIFY(!isOutboxFile(dir));
        QVERIFY(!isOutboxFile(QString()));
        QVERIFY(!isOutboxFile(QDir(dir).filePath(QStringLiteral("missing"))));
        const QString link = QDir(dir).filePath(QStringLiteral("flt-link"));
        QVERIFY(QFile::link(outside, link));
        QVERIFY(!isOutboxFile(link));  // a link out of the folder is not ours
        const QString dotted = QDir(dir).filePath(QStringLiteral("../") + QFileInfo(outside).fileName());
        QVERIFY(!isOutboxFile(dotted));

        // The result is empty both for a refused path and for a completed removal, so it cannot
        // tell the two apart. The checks with QFile::exists show what really happened to the
        // files.
        QVERIFY(removeOutboxCopy(outside).isEmpty());
        QVERIFY(QFile::exists(outside));
        QVERIFY(removeOutboxCopy(link).isEmpty());
        QVERIFY(QFile::exists(outside));
        // Only the original's path is passed, yet the copy with .compressed.mp4 added to that path
        // has to go as well.
        QVERIFY(removeOutboxCopy(inside).isEmpty());
        QVERIFY(!QFile::exists(inside));
        QVERIFY(!QFile::exists(inside + ".compressed.mp4"));
        // QFile::link does not replace an existing file, and this folder is not a temporary one,
        // so a leftover link would make the next run fail where it creates the link.
        QFile::remove(link);
    }

    void attachmentClasses_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mime");
        QTest::addColumn<QString>("cls");
        QTest::newRow("mov by name") << "Clip.MOV" << "application/octet-stream" << "video";
        QTest::newRow("mkv") << "a.mkv" << "" << "video";
        // The extension is looked at first, in any letter case, and the MIME type decides only
        // when the name settles nothing: noext with video/x-foo is a video.
        QTest::newRow("m4a by name beats mime") << "voice.m4a" << "video/mp4" << "audio";
        QTest::newRow("video mime") << "noext" << "video/x-foo" << "video";
        QTest::newRow("audio mime") << "noext" << "audio/ogg" << "audio";
        QTest::newRow("apk") << "app.APK" << "application/vnd.android.package-archive" << "apk";
        QTest::newRow("image") << "p.png" << "image/png" << "image";
        QTest::newRow("pdf") << "d.pdf" << "application/pdf" << "file";
        QTest::newRow("extension must end the name") << "movie.mp4.txt" << "text/plain" << "file";
        QTest::newRow("empty") << "" << "" << "file";
    }
    void attachmentClasses() {
        QFETCH(QString, name);
        QFETCH(QString, mime);
        QFETCH(QString, cls);
        QCOMPARE(attachmentClassOf(name, mime), cls);
    }

    void sizeLimits_data() {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<qint64>("limit");
        // Limits count in units of 1048576 bytes: 524288000 is 500 of them and 10485760 is 10. The
        // casts are needed because Qt Test wants a cell to have exactly its column's type, and a
        // bare literal is an int.
        QTest::newRow("video") << "video" << qint64(524288000);
        QTest::newRow("audio") << "audio" << qint64(52428800);
        QTest::newRow("apk") << "apk" << qint64(62914560);
        QTest::newRow("image") << "image" << qint64(10485760);
        QTest::newRow("file") << "file" << qint64(10485760);
    }
    void sizeLimits() {
        QFETCH(QString, cls);
        QFETCH(qint64, limit);
        QCOMPARE(attachmentLimitBytes(cls, kDefaultVideoLimitBytes), limit);
    }

    void tooLargeTexts_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("cls");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QString>("text");
        QTest::newRow("en files") << "en" << "file" << qint64(10485760) << "File too large. Files can be up to 10 MB.";
        // This limit is one byte short of 501 MB. Rounding it up would name a size that is itself
        // too large.
        QTest::newRow("en video, rounded down") << "en" << "video" << qint64(524288000 + 1048575) << "File too large. Videos can be up to 500 MB.";
        QTest::newRow("pt audio") << "pt" << "audio" << qint64(52428800) << "Arquivo grande demais. Áudios podem ter até 50 MB.";
        QTest::newRow("ja apk counts as files") << "ja" << "apk" << qint64(62914560) << "ファイルが大きすぎます。ファイルは 60 MB までです。";
    }
    void tooLargeTexts() {
        QFETCH(QString, lang);
        QFETCH(QString, cls);
        QFETCH(qint64, limit);
        QFETCH(QString, text);
        AppLang::set(lang);
        QCOMPARE(attachmentTooLargeText(cls, limit), text);
    }

    void mimeFixes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mime");
        QTest::addColumn<QString>("fixed");
        QTest::newRow("mov unknown") << "clip.mov" << "application/octet-stream" << "video/quicktime";
        QTest::newRow("MOV upper") << "CLIP.MOV" << "" << "video/quicktime";
        QTest::newRow("webm unknown") << "clip.webm" << "application/octet-stream" << "video/mp4";
        QTest::newRow("video kept") << "clip.mov" << "video/x-matroska" << "video/x-matroska";
        QTest::newRow("m4a octet") << "a.m4a" << "application/octet-stream" << "audio/mp4";
        QTest::newRow("audio kept") << "a.ogg" << "audio/ogg" << "audio/ogg";
        QTest::newRow("file untouched") << "a.bin" << "application/octet-stream" << "application/octet-stream";
    }
    void mimeFixes() {
        QFETCH(QString, name);
        QFETCH(QString, mime);
        QFETCH(QString, fixed);
        // The class is worked out first and steers the fix: clip.webm sent as
        // application/octet-stream is a video by its name, has no video type to keep, and so gets
        // video/mp4.
        QCOMPARE(fixedAttachmentMime(attachmentClassOf(name, mime), name, mime), fixed);
    }

    void progressThrottle() {
        QMap<QString, double> p;
        QVERIFY(!applyUploadProgress(p, QString(), 0.5));
        QVERIFY(applyUploadProgress(p, "c", 0.5));
        QVERIFY(!applyUploadProgress(p, "c", 0.505));  // below 0.01
        // The refused 0.505 was not stored, so 0.51 is measured against 0.5 and reaches the step
        // of 0.01. If refused values were stored, a slow upload made of tiny steps would never
        // show any progress.
        QVERIFY(applyUploadProgress(p, "c", 0.51));
        QVERIFY(applyUploadProgress(p, "c", 0.995));
        QVERIFY(applyUploadProgress(p, "c", 1.0));     // the end always shows
        QVERIFY(!applyUploadProgress(p, "c", 1.0));    // but only once
        QVERIFY(!applyUploadProgress(p, "c", 7.0));    // clamped to 1
        QCOMPARE(p.value("c"), 1.0);
        QVERIFY(applyUploadProgress(p, "d", -3.0));
        QCOMPARE(p.value("d"), 0.0);
        QVERIFY(!applyUploadProgress(p, "d", std::nan("")));  // not a number counts as 0
        // No value means the entry is removed, which is a change only while there is one; the
        // second call finds nothing to remove.
        QVERIFY(applyUploadProgress(p, "d", std::nullopt));
        QVERIFY(!applyUploadProgress(p, "d", std::nullopt));
        QVERIFY(!p.contains("d"));
    }

    void serverCounts_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<qint64>("expected");  // -999: none
        QTest::newRow("int") << QJsonValue(1048576) << qint64(1048576);
        QTest::newRow("real truncated") << QJsonValue(12.9) << qint64(12);
        QTest::newRow("text") << QJsonValue("1048576") << qint64(1048576);
        QTest::newRow("text spaced") << QJsonValue(" 42 ") << qint64(42);
        QTest::newRow("negative") << QJsonValue(-5) << qint64(-5);
        QTest::newRow("garbage text") << QJsonValue("12abc") << qint64(-999);
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << qint64(-999);
        QTest::newRow("bool") << QJsonValue(true) << qint64(-999);
        QTest::newRow("list") << QJsonValue(QJsonArray{1}) << qint64(-999);
        QTest::newRow("map") << QJsonValue(QJsonObject{{"a", 1}}) << qint64(-999);
        // Converting a double this large straight to an integer is undefined in C++, so the result
        // has to be capped at the largest qint64.
        QTest::newRow("huge") << QJsonValue(1e300) << std::numeric_limits<qint64>::max();
    }
    void serverCounts() {
        QFETCH(QJsonValue, value);
        QFETCH(qint64, expected);
        const std::optional<qint64> n = serverCount(value);
        // -999 marks rows without a count, so no row may use it as a real one. A missing count
        // elsewhere becomes -1, which no row expects, and the comparison then fails with both
        // numbers shown.
        if (expected == -999) QVERIFY(!n);
        else QCOMPARE(n.value_or(-1), expected);
    }
};

QUILTA_TEST(TestOutboxRecords)
#include "test_outbox_records.moc"

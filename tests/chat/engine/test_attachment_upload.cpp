// Files: the checks and outbox copy made when one is queued, and its upload (one request up to
// 8 MiB, resumable chunks above) against the stateful fake chat server.
#include "chat/engine/attachment_upload.h"
#include "core/text/app_lang.h"
#include "outbox_env.h"
#include "support/test_registry.h"
#include "support/wait_until.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>

using namespace quilta;
using namespace quilta::test;
using namespace Qt::StringLiterals;

namespace {

// The one-request route stands alone; the other three are the steps of a resumable upload in
// order: begin, one or more chunks, finish. Counting requests per route tells the tests which way
// a file went.
const Route kSingle = Route::chatAction(QStringLiteral("send_attachment"));
const Route kBegin = Route::chatAction(QStringLiteral("upload_begin"));
const Route kChunk = Route::chatAction(QStringLiteral("upload_chunk"));
const Route kFinish = Route::chatAction(QStringLiteral("upload_finish"));
constexpr qint64 kMiB = 1048576;

// Bytes that differ at every offset, so a chunk read at the wrong place shows.
QByteArray pattern(qint64 size) {
    // The factor 131 is odd, so i * 131 alone repeats every 256 bytes, and chunks starting at
    // multiples of 256 would look alike. The i / 4099 term breaks that: offsets 0, 8388608 and
    // 16777216 hold 0, 254 and 253, so swapped or repeated chunks fail the comparison.
    QByteArray out(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i) out[i] = char((i * 131 + i / 4099) & 0xff);
    return out;
}

// Returns the path on success and an empty string when the file can't be opened or takes fewer
// bytes than given, so a caller can test the result with isEmpty().
QString writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size()) return {};
    return path;
}

// A sparse file of `size` bytes (fast for the size-limit checks).
QString sparseFile(const QString& path, qint64 size) {
    // resize() sets the length without writing any content, which is enough where just the size is
    // checked. Failure gives an empty string, as in writeFile().
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || !f.resize(size)) return {};
    return path;
}

// A pending file message whose outbox copy holds `data`.
Message fileEntry(qint64 conv, const QString& cid, const QByteArray& data, const QString& name = QStringLiteral("f.bin")) {
    // The copy is named "<cid>-<name>" inside the outbox folder, the same shape prepareChecks()
    // expects from prepareAttachment(). If the write fails, localPath ends up empty.
    const QString path = writeFile(QDir(outboxDir()).filePath(cid + QLatin1Char('-') + name), data);
    // Starts from an ordinary pending text so that the client id, sender and stamp are set as for
    // any queued message, then adds the attachment fields on top. The text becomes the caption.
    MessageFields f = pendingMessage(conv, QStringLiteral("caption"), {7, QStringLiteral("Me"), {}}, std::nullopt, cid,
                                     QStringLiteral("2024-01-01 10:00:00"))
                          .fields();
    f.attachmentName = name;
    f.attachmentMime = QStringLiteral("application/octet-stream");
    f.attachmentKind = QStringLiteral("file");
    f.attachmentSizeBytes = data.size();
    f.localPath = path;
    return Message(f);
}

// Hooks for calling uploadInParts() without an Outbox: the answer to "was this discarded?" is a
// constant no, and no progress callback is set.
UploadHooks quietHooks() {
    UploadHooks h;
    h.discarded = [] { return false; };
    return h;
}

}  // namespace

// Tests either queue an entry and run Outbox::flush(), which covers the row, the copy and the
// published state, or call uploadInParts() directly to look at the chunk protocol alone. Each test
// function builds its own OutboxEnv, so no server state is carried from one data row to the next.
class TestAttachmentUpload : public QObject {
    Q_OBJECT
private slots:
    // The threshold, end to end: the right requests, the bytes arrive whole, the copy and row go.
    void singleOrChunkedAtThreshold_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("chunked");
        // 8 MiB is 8 * 1048576 = 8388608 bytes. The limit is inclusive: exactly that size still
        // goes as one request, and one byte more switches to chunks.
        QTest::newRow("one byte below") << qint64(8388607) << false;
        QTest::newRow("exactly 8 MiB") << qint64(8388608) << false;
        QTest::newRow("one byte above") << qint64(8388609) << true;
    }
    void singleOrChunkedAtThreshold() {
        QFETCH(qint64, size);
        QFETCH(bool, chunked);
        OutboxEnv env;
        ListsHost host;
        Outbox outbox(&host.stores);
        host.watch(outbox);
        const QByteArray data = pattern(size);
        // The size is part of the client id, so the rows use different ids, for example
        // "flt-big8388607".
        const Message entry = fileEntry(5, QStringLiteral("flt-big%1").arg(size), data);
        outbox.enqueue(entry);
        runTask(outbox.flush());

        QCOMPARE(env.chat().requestCount(kSingle), chunked ? 0 : 1);
        QCOMPARE(env.chat().requestCount(kBegin), chunked ? 1 : 0);
        QCOMPARE(env.chat().requestCount(kFinish), chunked ? 1 : 0);
        QCOMPARE(env.send->stored().size(), 1);
        const FakeChatSend::Stored& s = env.send->stored().first();
        // Compared with QVERIFY rather than QCOMPARE, as the arrays are over 8 million bytes long
        // and only equality matters.
        QVERIFY(s.data == data);
        QCOMPARE(s.fileName, QString("f.bin"));
        QCOMPARE(s.clientMsgId, entry.clientMsgId());
        if (chunked) {
            // No chunk size was set on the fake server, so the default of 8388608 applies: 8388609
            // bytes split into a full chunk at 0 and a single byte at 8388608.
            QCOMPARE(env.send->chunkOffsets(), (QList<qint64>{0, 8388608}));
            QCOMPARE(env.send->chunkSizes(), (QList<qint64>{8388608, 1}));
            const RecordedRequest begin = env.chat().requests(kBegin).first();
            QCOMPARE(begin.formValue("size"), QString::number(size));
            QCOMPARE(begin.formValue("client_msg_id"), entry.clientMsgId());
            QCOMPARE(begin.formValue("conversation_id"), QString("5"));
            // The caption is checked on the finish request, while the size, client id and
            // conversation are checked on begin.
            QCOMPARE(env.chat().requests(kFinish).first().formValue("body"), QString("caption"));
        } else {
            const RecordedRequest r = env.chat().requests(kSingle).first();
            QCOMPARE(r.formValue("action"), QString("send_attachment"));
            // The two ways use different field names: here the conversation is "chat_id" and the
            // caption "message", whereas the chunked way has "conversation_id" and "body".
            QCOMPARE(r.formValue("chat_id"), QString("5"));
            QCOMPARE(r.formValue("message"), QString("caption"));
            QCOMPARE(r.formValue("attachment_name"), QString("f.bin"));
            QCOMPARE(r.formValue("client_msg_id"), entry.clientMsgId());
            QCOMPARE(r.file("file")->contentType, QByteArray("application/octet-stream"));
        }
        // Once the server has taken the file, its outbox copy, its database row and its published
        // stage and progress entries must all be gone.
        QVERIFY(!QFile::exists(entry.localPath()));
        QVERIFY(LocalDb::I().outbox().isEmpty());
        QVERIFY(host.progress.isEmpty());
        QVERIFY(host.stage.isEmpty());
        // Progress only ever grows, and reaches the end.
        QVERIFY(!host.progressSeen.isEmpty());
        // progressSeen keeps the history that the emptied progress map no longer shows. Just one
        // file is queued, so the values form a single sequence; an emptied map appends nothing,
        // which leaves 1.0 as the last value.
        for (qsizetype i = 1; i < host.progressSeen.size(); ++i) QVERIFY(host.progressSeen[i] >= host.progressSeen[i - 1]);
        QCOMPARE(host.progressSeen.last(), 1.0);
    }

    // A file's name reaches the server as typed, whatever it holds: the exact name in the
    // extended parameter, a plain ASCII one beside it for servers that read only that.
    void fileNameArrivesAsTyped_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("arrives");
        QTest::addColumn<QByteArray>("plain");
        QTest::newRow("spaces") << u"my  final report.pdf"_s << u"my  final report.pdf"_s
                                << QByteArray("my  final report.pdf");
        // The plain name gets one underscore per code point, not per UTF-16 unit: the party emoji
        // gives one, and the family, three emoji held together by two joiners, gives five.
        QTest::newRow("emoji") << u"party 🎉 👨‍👩‍👧.png"_s << u"party 🎉 👨‍👩‍👧.png"_s
                               << QByteArray("party _ _____.png");
        // A double quote would end the quoted header value early, so the plain name carries it as
        // %22. Single quotes need no escape.
        QTest::newRow("quotes") << u"say \"hi\" 'now'.txt"_s << u"say \"hi\" 'now'.txt"_s
                                << QByteArray("say %22hi%22 'now'.txt");
        // The one row where the arriving name differs from the typed one: a line break can't stand
        // in a header, so "\n" and "\r\n" each turn into a single space.
        QTest::newRow("newline") << u"two\nlines\r\nhere.txt"_s << u"two lines here.txt"_s
                                 << QByteArray("two lines here.txt");
        // A typed percent sign is left alone in the plain name, so "%22" there may be typed text
        // or an escaped quote. The extended parameter is what keeps the two apart.
        QTest::newRow("escapes typed") << u"100%22 back\\slash;x=1.txt"_s << u"100%22 back\\slash;x=1.txt"_s
                                       << QByteArray("100%22 back%5Cslash;x=1.txt");
        QTest::newRow("accents") << u"Überweisung März.pdf"_s << u"Überweisung März.pdf"_s
                                 << QByteArray("_berweisung M_rz.pdf");
    }
    void fileNameArrivesAsTyped() {
        QFETCH(QString, name);
        QFETCH(QString, arrives);
        QFETCH(QByteArray, plain);
        OutboxEnv env;
        ListsHost host;
        Outbox outbox(&host.stores);
        host.watch(outbox);
        // Three bytes are far below the chunk threshold, so the name travels in the multipart
        // headers of the single request.
        const Message entry = fileEntry(5, QStringLiteral("flt-name"), QByteArray("abc"), name);
        // The copy on disk carries the odd name too; this stops the test early if the file system
        // refused it.
        QVERIFY(!entry.localPath().isEmpty());
        outbox.enqueue(entry);
        runTask(outbox.flush());

        QCOMPARE(env.send->stored().size(), 1);
        QCOMPARE(env.send->stored().first().fileName, arrives);
        const RecordedRequest r = env.chat().requests(kSingle).first();
        QCOMPARE(r.formValue("attachment_name"), arrives);
        const MultipartPart* part = nullptr;
        // `part` points into r.parts, so `r` has to be a local copy that outlives the checks
        // below.
        for (const MultipartPart& p : r.parts)
            if (p.name == u"file") part = &p;
        QVERIFY(part);
        const QByteArray disposition = headerValue(part->headers, "Content-Disposition");
        // The whole header must be printable ASCII, even for emoji names; control characters and
        // raw UTF-8 bytes both fail here.
        for (const char c : disposition) QVERIFY2(uchar(c) >= 0x20 && uchar(c) < 0x7f, disposition.constData());
        const HeaderParams params = parseHeaderParams(disposition);
        QCOMPARE(params.param("filename"), plain);
        // The prefix names the charset, followed by an empty language tag between the two quotes.
        QVERIFY(params.param("filename*").startsWith("UTF-8''"));
    }

    void twentyMiBInThreeChunks() {
        OutboxEnv env;
        env.send->setChunkSize(8388608);
        const QByteArray data = pattern(20 * kMiB);
        const Message entry = fileEntry(5, QStringLiteral("flt-20"), data, QStringLiteral("v.mp4"));
        const QJsonObject reply = runTask(uploadInParts(entry, entry.localPath(), data.size(), quietHooks()));
        QCOMPARE(env.send->chunkOffsets(), (QList<qint64>{0, 8388608, 16777216}));
        // 20 MiB is 20971520 bytes; two full chunks cover 16777216, which leaves 4194304 for the
        // last.
        QCOMPARE(env.send->chunkSizes(), (QList<qint64>{8388608, 8388608, 4194304}));
        QVERIFY(env.send->stored().first().data == data);
        // The task's result is the server's answer, with the stored message in it.
        QVERIFY(reply.value("message").isObject());
        const RecordedRequest chunk = env.chat().requests(kChunk).first();
        QCOMPARE(chunk.file("chunk")->fileName, QString("part.bin"));
        QCOMPARE(chunk.file("chunk")->contentType, QByteArray("application/octet-stream"));
        // The first and last chunk must name the same upload, or the server could not put the
        // parts together.
        QCOMPARE(chunk.formValue("upload_id"), env.chat().requests(kChunk).last().formValue("upload_id"));
    }

    // Where "upload_begin" says the server stands, and what a chunk size from it turns into.
    void beginAnswers_data() {
        QTest::addColumn<QJsonValue>("chunkSize");
        QTest::addColumn<qint64>("seeded");     // bytes the server already holds
        QTest::addColumn<QJsonValue>("received");  // begin's "received" (undefined: the true count)
        QTest::addColumn<QList<qint64>>("offsets");
        QTest::addColumn<bool>("finishes");
        // 9 MiB is 9437184 bytes: one default chunk of 8388608 plus a rest of 1048576, hence the
        // offsets 0 and 8388608 in the rows that fall back to the default.
        const qint64 size = 9 * kMiB;
        const QJsonValue undef(QJsonValue::Undefined);
        QTest::newRow("fresh, default chunk") << undef << qint64(0) << undef << QList<qint64>{0, 8388608} << true;
        QTest::newRow("chunk size 0 means default") << QJsonValue(0) << qint64(0) << undef << QList<qint64>{0, 8388608} << true;
        QTest::newRow("negative chunk size") << QJsonValue(-5) << qint64(0) << undef << QList<qint64>{0, 8388608} << true;
        QTest::newRow("unreadable chunk size") << QJsonValue("lots") << qint64(0) << undef << QList<qint64>{0, 8388608} << true;
        // A single chunk at 0 is expected, so whatever the cap is, it still lets all 9437184 bytes
        // go at once.
        QTest::newRow("absurd chunk size is capped") << QJsonValue(1e12) << qint64(0) << undef << QList<qint64>{0} << true;
        // A number sent as text counts as a number: 4 MiB steps give 0, 4194304 and 8388608, the
        // last chunk being 1048576 bytes long.
        QTest::newRow("chunk size as text") << QJsonValue("4194304") << qint64(0) << undef
                                            << QList<qint64>{0, 4194304, 8388608} << true;
        // The first 4 MiB are already on the server, so offset 0 must not be sent again.
        QTest::newRow("resume where the server stands") << QJsonValue(4194304) << qint64(4194304) << undef
                                                        << QList<qint64>{4194304, 8388608} << true;
        QTest::newRow("all received: straight to finish") << undef << size << undef << QList<qint64>{} << true;
        // A count past the end leaves nothing to send, so the client goes straight to finish. The
        // server holds no bytes and refuses, which is why this row doesn't finish.
        QTest::newRow("received beyond the file: no read outside it") << undef << qint64(0) << QJsonValue(1e15)
                                                                      << QList<qint64>{} << false;
        QTest::newRow("negative received starts at 0") << undef << qint64(0) << QJsonValue(-100) << QList<qint64>{0, 8388608}
                                                       << true;
    }
    void beginAnswers() {
        QFETCH(QJsonValue, chunkSize);
        QFETCH(qint64, seeded);
        QFETCH(QJsonValue, received);
        QFETCH(QList<qint64>, offsets);
        QFETCH(bool, finishes);
        OutboxEnv env;
        const QByteArray data = pattern(9 * kMiB);
        const Message entry = fileEntry(5, QStringLiteral("flt-begin"), data);
        env.send->setChunkSize(chunkSize);
        // The upload is seeded under the entry's client id, with the full size as its total, so
        // the begin request for the same message finds it and can resume.
        if (seeded > 0) env.send->seedUpload(entry.clientMsgId(), 5, data.left(seeded), data.size());
        if (!received.isUndefined()) env.send->setBeginReceived(received);
        // Both outcomes are checked: a return is right just for rows marked `finishes`, and an
        // ApiException just for the others. A wrong outcome fails in whichever branch it lands.
        try {
            runTask(uploadInParts(entry, entry.localPath(), data.size(), quietHooks()));
            QVERIFY(finishes);
            QVERIFY(env.send->stored().first().data == data);
        } catch (const ApiException& e) {
            QVERIFY2(!finishes, qPrintable(e.text()));
            QCOMPARE(e.status(), 409);  // the server's answer to a finish it cannot honour
        }
        QCOMPARE(env.send->chunkOffsets(), offsets);
        // Finish is asked for exactly once in each row, including the one where it is refused.
        QCOMPARE(env.chat().requestCount(kFinish), 1);
    }

    void doneAtBeginSendsNothingMore() {
        OutboxEnv env;
        ListsHost host;
        Outbox outbox(&host.stores);
        host.watch(outbox);
        const QByteArray data = pattern(9 * kMiB);
        const Message entry = fileEntry(5, QStringLiteral("flt-done"), data);
        // The server already finished this upload (the reply to the finish was lost).
        env.send->seedUpload(entry.clientMsgId(), 5, data, data.size());
        // Run outside the outbox, this first upload stores the message on the server but leaves
        // the local copy in place, just as if the reply had never reached the client.
        runTask(uploadInParts(entry, entry.localPath(), data.size(), quietHooks()));
        QCOMPARE(env.send->stored().size(), 1);
        // Forgets the first upload's requests, so the counts below belong to the second attempt
        // alone.
        env.chat().clearRequests();
        outbox.enqueue(entry);
        runTask(outbox.flush());
        QCOMPARE(env.chat().requestCount(kBegin), 1);
        QCOMPARE(env.chat().requestCount(kChunk), 0);
        QCOMPARE(env.chat().requestCount(kFinish), 0);
        // Still one stored message: the repeated client id led to the existing one instead of a
        // duplicate, and the local entry took over its server id.
        QCOMPARE(env.send->stored().size(), 1);
        QCOMPARE(host.list(5).first().id(), env.send->stored().first().id);
        QVERIFY(LocalDb::I().outbox().isEmpty());
    }

    void conflictMovesTheOffset() {
        OutboxEnv env;
        const QByteArray data = pattern(9 * kMiB);
        const Message entry = fileEntry(5, QStringLiteral("flt-409"), data);
        env.send->seedUpload(entry.clientMsgId(), 5, data.left(kMiB), data.size());
        env.send->setBeginReceived(QJsonValue(0));  // begin is behind; the chunk's 409 corrects it
        // One conflict is enough, and its count comes as text. The next chunk starts at 1048576
        // and, as 9437184 - 1048576 is exactly 8388608, it carries the whole rest. Hence two chunk
        // requests.
        env.send->conflictChunks(1, QJsonValue(QStringLiteral("1048576")));
        runTask(uploadInParts(entry, entry.localPath(), data.size(), quietHooks()));
        QCOMPARE(env.send->chunkOffsets(), (QList<qint64>{0, 1048576}));
        QVERIFY(env.send->stored().first().data == data);
    }

    // A server that never lets the upload advance ends the attempt as a transient failure.
    void stalledServerEndsAttempt_data() {
        QTest::addColumn<int>("conflicts");
        QTest::addColumn<QJsonValue>("conflictReceived");
        QTest::addColumn<QJsonValue>("chunkReceived");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("chunks");
        const QJsonValue undef(QJsonValue::Undefined);
        // 1000 conflicts stand for "forever": the client is expected to stop after
        // kMaxStalledChunks requests. Giving up by itself shows as status 0, while a 409 it can't
        // act on is passed on with its own status.
        QTest::newRow("409 at 0 forever") << 1000 << QJsonValue(0) << undef << 0 << kMaxStalledChunks;
        // An unreadable count is treated as no advance and tried again, unlike a missing one,
        // which ends the attempt at the first answer.
        QTest::newRow("409 with unreadable count") << 1000 << QJsonValue("zzz") << undef << 0 << kMaxStalledChunks;
        QTest::newRow("409 beyond the file") << 1000 << QJsonValue(1e15) << undef << 409 << 1;
        QTest::newRow("409 without count") << 1 << undef << undef << 409 << 1;
        // Here no chunk is refused, yet the reported count stays at 0. Success answers without
        // movement must run into the same limit, or the loop would never end.
        QTest::newRow("accepted but count stuck") << 0 << undef << QJsonValue(0) << 0 << kMaxStalledChunks;
    }
    void stalledServerEndsAttempt() {
        QFETCH(int, conflicts);
        QFETCH(QJsonValue, conflictReceived);
        QFETCH(QJsonValue, chunkReceived);
        QFETCH(int, status);
        QFETCH(int, chunks);
        OutboxEnv env;
        const QByteArray data = pattern(9 * kMiB);
        const Message entry = fileEntry(5, QStringLiteral("flt-stall"), data);
        env.send->conflictChunks(conflicts, conflictReceived);
        env.send->setChunkReceived(chunkReceived);
        const ApiException e = failureOf(uploadInParts(entry, entry.localPath(), data.size(), quietHooks()));
        QCOMPARE(e.status(), status);
        QCOMPARE(env.chat().requestCount(kChunk), chunks);
        // Even with a reported count of 1e15, no request may start outside the file's 9437184
        // bytes.
        for (qint64 offset : env.send->chunkOffsets()) QVERIFY(offset >= 0 && offset < data.size());
    }

    void discardDuringChunkedUpload() {
        OutboxEnv env;
        ListsHost host;
        Outbox outbox(&host.stores);
        host.watch(outbox);
        const QByteArray data = pattern(20 * kMiB);
        const Message entry = fileEntry(5, QStringLiteral("flt-discard"), data);
        outbox.enqueue(entry);
        // A text queued behind the file shows that discarding the file doesn't stop the rest of
        // the run.
        outbox.enqueue(OutboxEnv::text(5, QStringLiteral("after"), QStringLiteral("flt-text"), QStringLiteral("2024-01-01 11:00:00")));
        // Discards the entry from inside the flush, as a chunk request reaches the server. At 20
        // MiB more chunks would have to follow, so a single chunk and no finish prove that the
        // upload stopped midway.
        connect(&env.chat(), &FakeHttpServer::requestReceived, this, [&](const RecordedRequest& r) {
            if (r.action() == QLatin1String("upload_chunk")) outbox.discard(entry);
        });
        runTask(outbox.flush());
        QCOMPARE(env.chat().requestCount(kChunk), 1);
        QCOMPARE(env.chat().requestCount(kFinish), 0);
        QVERIFY(!host.find(5, entry.clientMsgId()));
        QVERIFY(!QFile::exists(entry.localPath()));
        QVERIFY(host.progress.isEmpty());
        QVERIFY(host.stage.isEmpty());
        QCOMPARE(env.send->storedClientIds(), (QStringList{"flt-text"}));
        QVERIFY(LocalDb::I().outbox().isEmpty());
        // A discard is not a failure to be tried again, so no retry may be left waiting.
        QVERIFY(!outbox.retryPending());
    }

    // A copy that is gone, or a stored path that points outside the outbox folder, fails the
    // entry without reading or deleting anything; the run goes on.
    void copyGoneOrOutsideFails_data() {
        QTest::addColumn<bool>("outside");
        QTest::newRow("copy deleted") << false;
        QTest::newRow("path outside the outbox folder") << true;
    }
    void copyGoneOrOutsideFails() {
        QFETCH(bool, outside);
        OutboxEnv env;
        ListsHost host;
        Outbox outbox(&host.stores);
        host.watch(outbox);
        const QByteArray secret("not for upload");
        // A real, readable file outside the outbox folder: if the path check were missing, the
        // upload would succeed and the test would notice.
        const QString victim = writeFile(env.api.dir.filePath(QStringLiteral("flt-gone-victim")), secret);
        MessageFields f = fileEntry(5, QStringLiteral("flt-gone"), QByteArray("x")).fields();
        // Both rows start from a valid entry. One redirects its path to the outside file, the
        // other keeps the path and removes the copy behind it.
        if (outside) f.localPath = victim;
        else QVERIFY(QFile::remove(f.localPath));
        outbox.enqueue(Message(f));
        outbox.enqueue(OutboxEnv::text(5, QStringLiteral("after"), QStringLiteral("flt-text"), QStringLiteral("2024-01-01 11:00:00")));
        AppLang::set(QStringLiteral("en"));
        runTask(outbox.flush());
        // Reset before the checks, because a failing QCOMPARE or QVERIFY returns from the function
        // at once and would leave English set for later tests.
        AppLang::resetForTest();
        const std::optional<Message> failed = host.find(5, QStringLiteral("flt-gone"));
        QVERIFY(failed);
        QCOMPARE(failed->sendState(), QString("failed"));
        QCOMPARE(failed->lastSendError(), QString("The attachment file is no longer available on this device"));
        // The one-byte entry would have used the single request, so a count of 0 means it was
        // never sent.
        QCOMPARE(env.chat().requestCount(kSingle), 0);
        QCOMPARE(env.send->storedClientIds(), (QStringList{"flt-text"}));
        QVERIFY(QFile::exists(victim));
        // The failure is final: trying again can't bring the file back.
        QVERIFY(!outbox.retryPending());
        QVERIFY(host.stage.isEmpty());
    }

    void progressCallsAreMonotonicInParts() {
        OutboxEnv env;
        env.send->setChunkSize(4194304);
        const QByteArray data = pattern(12 * kMiB);
        const Message entry = fileEntry(5, QStringLiteral("flt-prog"), data);
        QList<double> seen;
        UploadHooks hooks = quietHooks();
        hooks.progress = [&seen](double p) { seen.append(p); };
        runTask(uploadInParts(entry, entry.localPath(), data.size(), hooks));
        // 12 MiB in 4 MiB chunks makes three chunks, so at least the start and one value per chunk
        // are expected: 0, 1/3, 2/3 and 1. More calls within a chunk are allowed.
        QVERIFY(seen.size() >= 4);
        QCOMPARE(seen.first(), 0.0);
        QCOMPARE(seen.last(), 1.0);
        for (qsizetype i = 1; i < seen.size(); ++i) QVERIFY(seen[i] >= seen[i - 1]);
        for (double p : seen) QVERIFY(p >= 0.0 && p <= 1.0);
    }

    // Queueing a file: the limits per class, the MIME fixes, the copy and the pending record.
    void prepareChecks_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QJsonValue>("videoPolicy");  // undefined: the policy request fails
        QTest::addColumn<QString>("error");            // empty: accepted
        QTest::addColumn<QString>("mime");
        QTest::addColumn<QString>("kind");
        const QJsonValue undef(QJsonValue::Undefined);
        // Limits are inclusive, which is why the refused rows are one byte over: 10485760 bytes
        // pass as a document and 10485761 don't.
        QTest::newRow("document over 10 MiB") << "d.pdf" << qint64(10 * kMiB + 1) << undef
                                              << "File too large. Files can be up to 10 MB." << "" << "";
        QTest::newRow("document at 10 MiB") << "d.pdf" << qint64(10 * kMiB) << undef << "" << "application/pdf" << "file";
        QTest::newRow("audio at 50 MiB") << "a.mp3" << qint64(50 * kMiB) << undef << "" << "audio/mpeg" << "audio";
        QTest::newRow("audio over 50 MiB") << "a.mp3" << qint64(50 * kMiB + 1) << undef
                                           << "File too large. Audio files can be up to 50 MB." << "" << "";
        // For videos the limit comes from the server's media policy, and the error text names that
        // value: 2097152 bytes read as "2 MB".
        QTest::newRow("video over the server's limit") << "v.mp4" << qint64(2 * kMiB + 1) << QJsonValue(2 * kMiB)
                                                       << "File too large. Videos can be up to 2 MB." << "" << "";
        QTest::newRow("video limit as text") << "v.mp4" << qint64(2 * kMiB + 1) << QJsonValue(QStringLiteral("2097152"))
                                             << "File too large. Videos can be up to 2 MB." << "" << "";
        // A failed policy request must not block the video; the built-in limit takes over and lets
        // 3 MiB through.
        QTest::newRow("video, policy fails: default limit") << "v.mov" << qint64(3 * kMiB) << undef << ""
                                                            << "video/quicktime" << "video";
        QTest::newRow("unknown extension") << "blob.zzzq" << qint64(10) << undef << "" << "application/octet-stream" << "file";
        // An APK has the kind "file" but is accepted at 60 MiB, so the 10 MiB document limit
        // doesn't apply to it.
        QTest::newRow("apk at 60 MiB") << "a.apk" << qint64(60 * kMiB) << undef << "" << "application/vnd.android.package-archive"
                                       << "file";
    }
    void prepareChecks() {
        QFETCH(QString, name);
        QFETCH(qint64, size);
        QFETCH(QJsonValue, videoPolicy);
        QFETCH(QString, error);
        QFETCH(QString, mime);
        QFETCH(QString, kind);
        OutboxEnv env;
        AppLang::set(QStringLiteral("en"));
        env.send->setMediaPolicy(videoPolicy);
        const QString path = sparseFile(env.api.dir.filePath(name), size);
        QVERIFY(!path.isEmpty());
        AttachmentRequest req;
        req.conversationId = 5;
        req.path = path;
        req.fileName = name;
        req.caption = QStringLiteral("look");
        req.sender = OutboxEnv::me();
        req.stamp = QStringLiteral("2024-01-01 10:00:00");
        const PreparedAttachment out = runTask(prepareAttachment(req));
        AppLang::resetForTest();
        QCOMPARE(out.error, error);
        // Video rows are recognised by their "v." names. They ask for the policy once; other files
        // must be checked without a request.
        QCOMPARE(env.chat().requestCount(Route::chatAction("media_policy")), name.startsWith("v.") ? 1 : 0);
        if (!error.isEmpty()) {
            // An error and a message exclude each other: a refused file yields no record that
            // could be queued.
            QVERIFY(!out.message);
            return;
        }
        QVERIFY(out.message);
        const Message& m = *out.message;
        QCOMPARE(m.attachmentMime(), mime);
        QCOMPARE(m.attachmentKind(), kind);
        QCOMPARE(m.attachmentName(), name);
        QCOMPARE(m.attachmentSizeBytes(), size);
        QCOMPARE(m.body(), QString("look"));
        QVERIFY(m.inOutbox());
        QVERIFY(isOutboxFile(m.localPath()));
        // The client id in front keeps copies of equally named files apart.
        QCOMPARE(QFileInfo(m.localPath()).fileName(), m.clientMsgId() + "-" + name);
        QCOMPARE(QFileInfo(m.localPath()).size(), size);
        // Sends the record through its database form and back: if the path were lost there, a
        // queue read back from the database couldn't find its file.
        QCOMPARE(Message::decode(messageRowOf(m).json).localPath(), m.localPath());
        // Nothing was queued here, so no outbox will delete the copy.
        QFile::remove(m.localPath());
    }

    void prepareVoiceNoteAndPhotoSeam() {
        OutboxEnv env;
        const QString path = writeFile(env.api.dir.filePath(QStringLiteral("IMG_1.heic")), pattern(1000));
        AttachmentRequest req;
        req.conversationId = 5;
        req.path = path;
        req.fileName = QStringLiteral("IMG_1.heic");
        // Levels and duration are set on a photo request just to cover both features in one test;
        // they are expected to be carried over unchanged.
        req.waveform = {1, 50, 100};
        req.durationMs = 1234;
        QString askedTarget;
        // The coroutine takes its strings by value, so its frame owns them. The capture lives in
        // the closure instead, which `req` keeps alive until the test ends.
        req.preparePhoto = [&askedTarget](QString, QString target, QString) -> QCoro::Task<std::optional<QString>> {
            askedTarget = target;
            QFile f(target);
            f.open(QIODevice::WriteOnly);
            f.write("jpegbytes");
            f.close();
            co_return target;
        };
        const PreparedAttachment out = runTask(prepareAttachment(req));
        QVERIFY(out.message);
        const Message& m = *out.message;
        // The converted photo replaces the original: the extension and MIME type become JPEG, and
        // the size is that of the 9 bytes in "jpegbytes", not the source's 1000.
        QCOMPARE(m.attachmentName(), QString("IMG_1.jpg"));
        QCOMPARE(m.attachmentMime(), QString("image/jpeg"));
        QCOMPARE(m.attachmentKind(), QString("image"));
        QCOMPARE(m.attachmentSizeBytes(), 9);
        // The hook's target is named from the client id alone, without the original file name that
        // plain copies carry.
        QCOMPARE(QFileInfo(askedTarget).fileName(), m.clientMsgId() + ".jpg");
        QCOMPARE(m.localPath(), QFileInfo(askedTarget).absoluteFilePath());
        QVERIFY(m.attachmentMediaInfo());
        QCOMPARE(m.attachmentMediaInfo()->waveform, (QList<int>{1, 50, 100}));
        QCOMPARE(m.attachmentMediaInfo()->durationMs, 1234);
        QFile::remove(m.localPath());

        // The voice-note levels travel with the send.
        ListsHost host;
        Outbox outbox(&host.stores);
        host.watch(outbox);
        // Reuses the prepared record, media info included, but points it to a fresh three-byte
        // file in the outbox folder, as the photo copy was just removed.
        MessageFields f = m.fields();
        f.localPath = writeFile(QDir(outboxDir()).filePath(m.clientMsgId() + QStringLiteral("-v.m4a")), QByteArray("aud"));
        outbox.enqueue(Message(f));
        runTask(outbox.flush());
        // The levels go as one comma-separated field: {1, 50, 100} becomes "1,50,100".
        QCOMPARE(env.chat().requests(kSingle).first().formValue("audio_waveform"), QString("1,50,100"));
    }

    void prepareRefusesMissingSource() {
        OutboxEnv env;
        AppLang::set(QStringLiteral("en"));
        AttachmentRequest req;
        req.conversationId = 5;
        // The path is never created. Preparing must report this as an error text with no message,
        // rather than queue an entry that can't be sent.
        req.path = env.api.dir.filePath(QStringLiteral("nope.txt"));
        const PreparedAttachment out = runTask(prepareAttachment(req));
        AppLang::resetForTest();
        QVERIFY(!out.message);
        QCOMPARE(out.error, QString("Could not prepare the attachment for sending"));
    }
};

// Q_OBJECT is used inside a .cpp file, so the generated .moc has to be included after the class
// definition.
QUILTA_TEST(TestAttachmentUpload)
#include "test_attachment_upload.moc"

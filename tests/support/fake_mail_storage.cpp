// The mail server's storage routes: the mailbox plan's information, the backup's estimate and
// the backup archive itself (whole, streamed without a length, or cut off).
#include "support/fake_mail_backend.h"

#include <QtCore/QTimer>

namespace quilta::test {

namespace {

// Table-driven CRC-32. The table is built once, on the first call, and empty data gives 0.
quint32 fakeZipCrc(const QByteArray& data) {
    static const QList<quint32> table = [] {
        QList<quint32> t(256);
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            // Shifts one bit out per round, eight rounds for the byte value `i`.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[int(i)] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (const char ch : data) c = table.at(int((c ^ quint8(ch)) & 0xFF)) ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Appends the low `bytes` bytes of `value`, lowest first: 0x0800 with 2 becomes 00 08. Higher
// bytes are dropped.
void fakeZipLe(QByteArray& out, quint32 value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.append(char((value >> (8 * i)) & 0xFF));
}

}  // namespace

// Builds an uncompressed ZIP: a header and the data for each file, then the central directory,
// then the end record. The fixed time stamp makes equal input give equal bytes. An empty list
// yields just the 22-byte end record.
QByteArray FakeMailBackend::zipOf(const QList<QPair<QString, QByteArray>>& files) {
    constexpr quint32 kTime = (12u << 11) | (0u << 5);               // 12:00:00
    constexpr quint32 kDate = ((2026u - 1980u) << 9) | (12u << 5) | 17u;  // 2026-12-17
    QByteArray out;
    QByteArray central;
    for (const auto& [name, data] : files) {
        const QByteArray n = name.toUtf8();
        const quint32 crc = fakeZipCrc(data);
        // Must be read before this file's header is written, because the directory entry points at
        // the header's start. A first file "a.txt" of 3 bytes takes 30 + 5 + 3 bytes, so the
        // second file's offset is 38.
        const quint32 offset = quint32(out.size());
        fakeZipLe(out, 0x04034b50u, 4);
        fakeZipLe(out, 20, 2);
        fakeZipLe(out, 0x0800, 2);  // names in UTF-8
        fakeZipLe(out, 0, 2);       // stored
        fakeZipLe(out, kTime, 2);
        fakeZipLe(out, kDate, 2);
        fakeZipLe(out, crc, 4);
        // Packed and unpacked size are the same number, since the data is stored as it is.
        fakeZipLe(out, quint32(data.size()), 4);
        fakeZipLe(out, quint32(data.size()), 4);
        fakeZipLe(out, quint32(n.size()), 2);
        fakeZipLe(out, 0, 2);
        out.append(n);
        out.append(data);
        // The directory entry repeats the flags, time, checksum and sizes of the local header;
        // change both together or readers will see a mismatch. It is collected apart because the
        // directory has to follow the last file.
        fakeZipLe(central, 0x02014b50u, 4);
        fakeZipLe(central, 20, 2);
        fakeZipLe(central, 20, 2);
        fakeZipLe(central, 0x0800, 2);
        fakeZipLe(central, 0, 2);
        fakeZipLe(central, kTime, 2);
        fakeZipLe(central, kDate, 2);
        fakeZipLe(central, crc, 4);
        fakeZipLe(central, quint32(data.size()), 4);
        fakeZipLe(central, quint32(data.size()), 4);
        fakeZipLe(central, quint32(n.size()), 2);
        fakeZipLe(central, 0, 2);
        fakeZipLe(central, 0, 2);
        fakeZipLe(central, 0, 2);
        fakeZipLe(central, 0, 2);
        fakeZipLe(central, 0, 4);
        fakeZipLe(central, offset, 4);
        central.append(n);
    }
    // Taken before the directory is appended, so it is the directory's start.
    const quint32 centralAt = quint32(out.size());
    out.append(central);
    fakeZipLe(out, 0x06054b50u, 4);
    fakeZipLe(out, 0, 2);
    fakeZipLe(out, 0, 2);
    // The entry count goes in twice, for this disk and for the whole archive, which are the same
    // here.
    fakeZipLe(out, quint32(files.size()), 2);
    fakeZipLe(out, quint32(files.size()), 2);
    fakeZipLe(out, quint32(central.size()), 4);
    fakeZipLe(out, centralAt, 4);
    fakeZipLe(out, 0, 2);
    return out;
}

QJsonObject FakeMailBackend::saasDocument() const {
    // Without a scripted document the answer is a bare "ok", with no "email" added.
    if (!saasMe) return QJsonObject{{QStringLiteral("ok"), true}};
    QJsonObject doc = *saasMe;
    // A scripted "email" stays, so a test can answer with another address than the active mailbox.
    if (!doc.contains(QStringLiteral("email"))) doc.insert(QStringLiteral("email"), active_);
    return doc;
}

std::optional<Reply> FakeMailBackend::storageRoute(const RecordedRequest& r, const QString& path) {
    if (r.method != "GET") return std::nullopt;
    if (path == QLatin1String("saas/me")) {
        // A status above 0 selects the error; the delay applies to success and failure alike.
        Reply reply = saasStatus > 0 ? Reply::error(saasStatus, QStringLiteral("saas_failed"))
                                     : Reply::json(saasDocument());
        return reply.after(saasDelayMs);
    }
    if (path == QLatin1String("backup/preview")) {
        Reply reply = backupPreviewStatus > 0 ? Reply::error(backupPreviewStatus, QStringLiteral("preview_failed")) : Reply::json(backupPreview);
        return reply.after(backupPreviewDelayMs);
    }
    if (path != QLatin1String("backup")) return std::nullopt;
    // Checked ahead of the chunk and cut settings, so a scripted failure wins over both.
    if (backupStatus > 0) return Reply::error(backupStatus, QStringLiteral("backup_failed"));
    // A negative `backupCutAt` means no cut, while 0 cuts before the first byte. This shortened
    // copy feeds the streamed form; the whole form below hands over the full archive and leaves
    // the cut to truncatedAfter().
    const QByteArray body = backupCutAt >= 0 ? backupZip.left(backupCutAt) : backupZip;
    if (backupChunkBytes <= 0) {
        Reply whole = Reply::text(backupZip, "application/zip");
        if (backupCutAt >= 0) whole.truncatedAfter(backupCutAt);
        return whole;
    }
    Reply streamed = Reply::stream("application/zip");
    int elapsed = 0;
    // The first chunk goes out at once and later ones `backupChunkMs` apart. For 2500 bytes in
    // chunks of 1000 at 20 ms the delays are 0, 20 and 20, so `elapsed` ends at 40 and a cut
    // follows at 190 ms.
    for (qsizetype at = 0; at < body.size(); at += backupChunkBytes) {
        streamed.chunk(body.mid(at, backupChunkBytes), at == 0 ? 0 : backupChunkMs);
        elapsed += at == 0 ? 0 : backupChunkMs;
    }
    if (backupCutAt < 0) return streamed.finished();
    // Cut: the connection closes a little after the last chunk, without the final one.
    if (server_) {
        // The server may be destroyed before the timer fires, so it is the timer's context and is
        // also held by a guarded pointer.
        QPointer<FakeHttpServer> server(server_);
        QTimer::singleShot(elapsed + 150, server_, [server] {
            if (!server) return;
            for (HttpStream* s : server->openStreams(Route::get(QStringLiteral("api/mobile/v1/backup")))) s->drop();
        });
    }
    return streamed;
}

}  // namespace quilta::test

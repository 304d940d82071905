/*
 * Splits a conversation into runs in one pass, so that a burst of photos or files can be shown as
 * one row. albumRuns asks albumKind whether a message can be in an album at all, then albumJoins
 * whether it continues the run still open. The optional day key cache belongs to the caller and is
 * filled along the way. The rest builds the texts of albums in three languages.
 */
#include "screens/chat/bodies/album_runs.h"

#include "core/base/json.h"
#include "core/text/i18n.h"
#include "screens/chat/message_list_items.h"

#include <QtCore/QDateTime>

namespace quilta {

std::optional<AlbumMode> albumKind(const Message& m) {
    if (m.attachmentUrl().isEmpty() || m.isDeleted()) return std::nullopt;
    if (m.sendState() == QLatin1String("pending") || m.sendState() == QLatin1String("failed")) return std::nullopt;
    // A body of nothing but spaces or line breaks counts as no caption, so such a photo can still
    // join.
    if (!m.body().trimmed().isEmpty()) return std::nullopt;
    // Either sign of a reply is enough: an id of 1 or more, or quoted data that came without an
    // id.
    if (m.replyToMessageId() >= 1 || !m.replyTo().isEmpty()) return std::nullopt;
    if (!m.mediaType().isEmpty() || isPackMediaRef(m.mediaType(), m.attachmentUrl())) return std::nullopt;
    if (m.source().startsWith(QLatin1String("notification"))) return std::nullopt;
    if (m.displayKind() == QLatin1String("internal_note") || m.displayKind() == QLatin1String("auto_to_client")) {
        return std::nullopt;
    }
    // Whatever passed the tests above and is neither picture, video nor audio ends as doc, so a
    // file of an unknown type is listed rather than left alone.
    if (m.isImage() || m.isVideo()) return AlbumMode::media;
    if (m.isAudio()) return std::nullopt;
    return AlbumMode::doc;
}

namespace {

// Without a cache the key is worked out on each call. With one, equal time texts share an entry,
// and nothing here removes entries.
QString albumDayOf(const QString& createdAt, QHash<QString, QString>* dayKeys) {
    if (!dayKeys) return messageDayKey(createdAt);
    auto it = dayKeys->constFind(createdAt);
    if (it == dayKeys->constEnd()) it = dayKeys->insert(createdAt, messageDayKey(createdAt));
    return *it;
}

}  // namespace

bool albumJoins(const Message& l, const Message& m, QHash<QString, QString>* dayKeys) {
    const std::optional<AlbumMode> k = albumKind(m);
    // Testing k first matters: two messages without a kind compare as equal and would otherwise
    // join.
    if (!k || albumKind(l) != k) return false;
    if (l.senderId() != m.senderId() || l.isMine() != m.isMine()) return false;
    const std::optional<QDateTime> a = parseTs(QJsonValue(l.createdAt()));
    const std::optional<QDateTime> b = parseTs(QJsonValue(m.createdAt()));
    if (!a || !b || !a->isValid() || !b->isValid()) return false;
    // The day is compared apart from the time gap: 23:59:30 and 00:00:10 are only 40 seconds apart
    // but start separate albums.
    if (albumDayOf(l.createdAt(), dayKeys) != albumDayOf(m.createdAt(), dayKeys)) return false;
    // whole seconds, truncated toward zero
    const qint64 secs = (b->toMSecsSinceEpoch() - a->toMSecsSinceEpoch()) / 1000;
    // The gap is taken from the previous message, not the first, so photos at 0, 100 and 200
    // seconds form one run. 120.9 seconds truncates to 120 and still joins, 121 does not. Negative
    // gaps are allowed for times slightly out of order.
    return secs >= -120 && secs <= 120;
}

QList<AlbumRun> albumRuns(const QList<Message>& messages, QHash<QString, QString>* dayKeys) {
    QList<AlbumRun> out;
    out.reserve(messages.size());
    QList<Message> open;
    std::optional<AlbumMode> openMode;
    // Flushes the open run. A run of one becomes a plain single without a mode, and an empty run
    // adds nothing, so calling this at any point is harmless.
    auto close = [&] {
        if (open.size() >= 2 && openMode) {
            out.append(AlbumRun{open, openMode});
        } else {
            for (const Message& m : open) out.append(AlbumRun::single(m));
        }
        open.clear();
        openMode.reset();
    };
    for (const Message& m : messages) {
        const std::optional<AlbumMode> k = albumKind(m);
        if (k && !open.isEmpty() && k == openMode && albumJoins(open.last(), m, dayKeys)) {
            open.append(m);
            continue;
        }
        // The open run must go out before this message is handled, or the order of the
        // conversation would change. Photo, photo, text, photo gives an album of two and then two
        // singles.
        close();
        if (!k) {
            out.append(AlbumRun::single(m));
        } else {
            open.append(m);
            openMode = k;
        }
    }
    // The last run has no following message to end it, so without this call it would be lost.
    close();
    return out;
}

// Built from the first message, so the key stays the same while newer messages join the end of the
// album.
QString albumRowKey(const Message& first) { return QStringLiteral("album:") + first.key(); }

QString AlbumText::count(AlbumMode mode, const QList<Message>& messages) {
    const QString n = QString::number(messages.size());
    if (mode == AlbumMode::doc) return tr(n + QStringLiteral(" arquivos"), QStringLiteral("ファイル") + n + QStringLiteral("件"), n + QStringLiteral(" files"));
    // One video is enough to change the word: three photos and a video read "4 media".
    bool video = false;
    for (const Message& m : messages) video |= m.isVideo();
    if (video) return tr(n + QStringLiteral(" mídias"), QStringLiteral("メディア") + n + QStringLiteral("件"), n + QStringLiteral(" media"));
    return tr(n + QStringLiteral(" fotos"), QStringLiteral("写真") + n + QStringLiteral("枚"), n + QStringLiteral(" photos"));
}

QString AlbumText::downloadAll() { return tr("Baixar tudo", "すべて保存", "Download all"); }
QString AlbumText::forwardAll() { return tr("Encaminhar tudo", "まとめて転送", "Forward all"); }
QString AlbumText::download() { return tr("Baixar", "ダウンロード", "Download"); }
QString AlbumText::reply() { return tr("Responder", "返信", "Reply"); }
QString AlbumText::forward() { return tr("Encaminhar", "転送", "Forward"); }

QString AlbumText::pos(int i, int n) {
    const QString a = QString::number(i), b = QString::number(n);
    return tr(a + QStringLiteral(" de ") + b, a + QStringLiteral(" / ") + b, a + QStringLiteral(" of ") + b);
}

QString AlbumText::legacyTag() { return tr("Histórico do LINE WORKS", "LINE WORKSの履歴", "LINE WORKS history"); }
QString AlbumText::legacyHint() {
    return tr("O arquivo não veio na migração. Peça para reenviar se precisar.",
              "ファイルは移行されませんでした。必要なら再送を依頼してください。",
              "The file was not migrated. Ask for it to be resent if you need it.");
}

QString AlbumText::kind(const QString& legacyKind) {
    if (legacyKind == QLatin1String("image")) return tr("Foto", "写真", "Photo");
    if (legacyKind == QLatin1String("audio")) return tr("Áudio", "音声", "Audio");
    return tr("Arquivo", "ファイル", "File");
}

}  // namespace quilta

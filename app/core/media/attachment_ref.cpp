/*
 * Turns a message into a downloadable reference and settles the name and path it is saved under.
 * fromMessage picks the address before the name, because one of the name fallbacks is read out of
 * that address. The name it stores is raw and may hold separators or be too long; uniqueTarget
 * passes it through fileSystemName before it looks for a free path. isLaunchable works on a file
 * already on disk and stops at the first sign that it would run.
 */
#include "core/media/attachment_ref.h"

#include "core/base/clock.h"
#include "core/media/notification_photo.h"
#include "core/models/message.h"
#include "core/net/app_config.h"
#include "core/net/session.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeDatabase>
#include <QtCore/QStringDecoder>
#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>

namespace quilta {

namespace {

bool isForbidden(QChar c) {
    switch (c.unicode()) {
    case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|': return true;
    default: break;
    }
    if (c.unicode() < 32) return true;
    // Other control characters, and invisible format characters that can reverse how a name
    // reads (a disguised extension).
    const QChar::Category cat = c.category();
    return cat == QChar::Other_Control || cat == QChar::Other_Format || cat == QChar::Separator_Line
           || cat == QChar::Separator_Paragraph;
}

// The position of the extension's dot, or -1: the last dot when it is not the first character.
qsizetype extensionDot(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // "a.tar.gz" gives 5, while ".profile" gives -1 and so counts as a name without an extension.
    return dot > 0 ? dot : -1;
}

// Cuts `base` so that base + ext stays within the byte limit, never splitting a surrogate pair.
QString fitBytes(QString base, const QString& ext, int maxBytes) {
    // The extension is not cut, only the base. A hundred three-byte characters with ".pdf" make
    // 304 bytes; against a limit of 240 the loop stops at 78 characters, which is 234 + 4 = 238
    // bytes.
    while (!base.isEmpty() && (base + ext).toUtf8().size() > maxBytes) {
        base.chop(1);
        if (!base.isEmpty() && base.back().isHighSurrogate()) base.chop(1);
    }
    return base + ext;
}

QString percentDecoded(const QString& text) {
    const QByteArray bytes = QByteArray::fromPercentEncoding(text.toUtf8());
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString out = decoder.decode(bytes);
    // Bytes that the decoder rejects as UTF-8 leave the text as it came: "caf%C3%A9.pdf" becomes
    // "café.pdf", but "caf%E9.pdf" stays encoded.
    return decoder.hasError() ? text : out;
}

}  // namespace

AttachmentRef AttachmentRef::fromMessage(const Message& message) {
    AttachmentRef ref;
    const std::optional<NotificationPhotoAccess> photo = notificationPhotoAccess(message, Session::I().userId());
    if (photo) ref.url = photo->thumbnailUrl();
    else if (!message.attachmentUrl().isEmpty()) ref.url = AppConfig::absChat(message.attachmentUrl());
    else ref.url = message.localPath();

    ref.fileName = message.attachmentName().trimmed();
    // This stands ahead of the address lookup, so that a photo without a name does not take one
    // from its thumbnail address.
    if (ref.fileName.isEmpty() && photo) ref.fileName = QStringLiteral("notification-image.jpg");
    if (ref.fileName.isEmpty()) ref.fileName = AttachmentNames::nameFromUrl(ref.url);
    // The last fallback depends on the kind of message and ends in a plain word, which is what
    // keeps fileName from being empty.
    if (ref.fileName.isEmpty()) {
        if (message.isImage()) ref.fileName = QStringLiteral("imagem.jpg");
        else if (message.isVideo()) ref.fileName = QStringLiteral("video.mp4");
        else if (message.isAudio()) ref.fileName = QStringLiteral("audio.m4a");
        else ref.fileName = QStringLiteral("arquivo");
    }
    ref.mime = message.attachmentMime();
    ref.scan = message.attachmentScan();
    return ref;
}

QString AttachmentRef::effectiveMime() const {
    if (!mime.isEmpty()) return mime;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    if (type.isValid() && !type.isDefault()) return type.name();
    return QStringLiteral("application/octet-stream");
}

QString AttachmentNames::fileSystemName(const QString& name) {
    QString out;
    out.reserve(name.size());
    // Each UTF-16 unit is judged alone and replaced by one underscore, so the length does not
    // change here. Surrogate halves have a category of their own and pass, which lets emoji
    // survive.
    for (const QChar c : name) out.append(isForbidden(c) ? QChar(QLatin1Char('_')) : c);
    out = out.trimmed();
    // Separators are already underscores at this point, so "../../a.txt" arrives as ".._.._a.txt"
    // and leaves as "_.._a.txt". The second trim removes a space that stood behind the dots.
    qsizetype lead = 0;
    while (lead < out.size() && out.at(lead) == QLatin1Char('.')) ++lead;
    out = out.mid(lead).trimmed();
    if (out.isEmpty()) return QStringLiteral("arquivo");
    if (out.size() <= kMaxChars && out.toUtf8().size() <= kMaxBytes) return out;

    QString ext;
    const qsizetype dot = extensionDot(out);
    // The dot counts towards the limit: ".torrent" has 8 characters and is kept, ".download" has 9
    // and is cut like any other part of the base.
    if (dot >= 0 && out.size() - dot <= kMaxExtension) ext = out.mid(dot);
    QString base = out.left(dot >= 0 && !ext.isEmpty() ? dot : out.size());
    // With ".pdf" the base keeps at most 180 - 4 = 176 characters. The cut can fall inside a
    // surrogate pair, hence the check that follows; the byte limit is applied last, since it
    // depends on what is left.
    if (base.size() + ext.size() > kMaxChars) base = base.left(kMaxChars - ext.size());
    if (!base.isEmpty() && base.back().isHighSurrogate()) base.chop(1);
    return fitBytes(base, ext, kMaxBytes);
}

QString AttachmentNames::uniqueTarget(const QString& directory, const QString& name) {
    const QDir dir(directory);
    const QString n = fileSystemName(name);
    if (!QFileInfo::exists(dir.filePath(n))) return dir.filePath(n);
    // The number goes before the last extension only: if "a.tar.gz" is taken, the next candidate
    // is "a.tar (1).gz".
    const qsizetype dot = extensionDot(n);
    const QString base = dot >= 0 ? n.left(dot) : n;
    const QString ext = dot >= 0 ? n.mid(dot) : QString();
    for (int i = 1; i <= 999; ++i) {
        const QString candidate = dir.filePath(base + QStringLiteral(" (") + QString::number(i) + QLatin1Char(')') + ext);
        if (!QFileInfo::exists(candidate)) return candidate;
    }
    return dir.filePath(base + QStringLiteral(" (") + QString::number(Clock::I().nowMs()) + QLatin1Char(')') + ext);
}

QString AttachmentNames::nameFromUrl(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    if (address.isEmpty() || !url.isValid()) return {};
    QString raw;
    const QString pathParam = QUrlQuery(url).queryItemValue(QStringLiteral("path"), QUrl::FullyDecoded);
    if (!pathParam.isEmpty()) {
        // Without a slash lastIndexOf gives -1, so mid(0) keeps the whole value.
        raw = pathParam.mid(pathParam.lastIndexOf(QLatin1Char('/')) + 1);
    } else {
        // The path is split while still encoded, so an escaped slash does not start a new segment:
        // "/f/a%2Fb.pdf" gives "a/b.pdf", which fileSystemName later turns into "a_b.pdf".
        const QStringList segments = url.path(QUrl::FullyEncoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (segments.isEmpty()) return {};
        raw = segments.last();
    }
    return percentDecoded(raw);
}

bool AttachmentNames::isLaunchable(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile()) return false;
    if (info.permissions() & (QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther)) return true;

    static const QStringList kSuffixes = {
        "sh", "bash", "zsh", "csh", "ksh", "fish", "desktop", "exe", "com", "bat", "cmd", "msi", "ps1", "psm1",
        "vbs", "vbe", "js", "jse", "wsf", "wsh", "scr", "pif", "lnk", "jar", "py", "pyw", "pl", "rb", "php",
        "appimage", "run", "bin", "deb", "rpm", "command", "app", "apk", "elf", "so", "reg", "hta", "cpl", "msc",
        "kdelnk", "flatpakref", "snap", "tool"};
    // Only the last extension is compared, in lower case, so "photo.jpg.EXE" is caught as "exe".
    if (kSuffixes.contains(info.suffix().toLower())) return true;

    // The content counts whatever the name says: scripts, ELF, Windows and Mach-O programs.
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        // A file shorter than four bytes gives a shorter array, which simply fails the longer
        // comparisons. If the file cannot be opened, the decision is left to the MIME types below.
        const QByteArray head = f.peek(4);
        if (head.startsWith("#!") || head.startsWith("\x7F" "ELF") || head.startsWith("MZ")
            || head == QByteArray("\xCF\xFA\xED\xFE", 4) || head == QByteArray("\xFE\xED\xFA\xCF", 4)
            || head == QByteArray("\xCA\xFE\xBA\xBE", 4))
            return true;
    }

    static const QStringList kTypes = {
        "application/x-executable", "application/x-sharedlib", "application/x-pie-executable",
        "application/x-desktop", "application/x-shellscript", "application/x-ms-dos-executable",
        "application/x-msdownload", "application/x-msi", "application/x-ms-shortcut", "application/x-java-archive",
        "application/vnd.debian.binary-package", "application/x-rpm", "application/vnd.appimage",
        "application/x-perl", "application/x-ruby", "text/x-python", "text/x-python3", "application/javascript",
        "application/x-php", "application/x-bat", "application/x-mach-binary", "application/x-elf"};
    const QMimeDatabase db;
    // The first lookup weighs name and content together, the second ignores the name. inherits()
    // also matches types derived from a listed one, so the list need not name every variant.
    for (const QMimeType& type : {db.mimeTypeForFile(path), db.mimeTypeForFile(path, QMimeDatabase::MatchContent)}) {
        for (const QString& t : kTypes) {
            if (type.inherits(t)) return true;
        }
    }
    return false;
}

}  // namespace quilta

/*
 * Finds the attachments a mail's HTML refers to by content id and downloads them one at a time as
 * body parts. named() is the cheap test to run first; fetch() then matches ids against the HTML,
 * asks the mail client for the bytes and lets imageType() judge them by content.
 */
#include "mail/core/inline_pictures.h"

#include "mail/core/app_state.h"
#include "mail/core/mail_api.h"

#include <QtCore/QBuffer>
#include <QtCore/QRegularExpression>
#include <QtGui/QImageReader>

#include <algorithm>

namespace lettra {

namespace {

// Whether `html` names the content id as a whole "cid:" source.
bool inlineNamed(const QString& html, const QString& contentId) {
    // The id is escaped so that its dots and plus signs match literally, and the lookahead demands
    // an end: id "img1" isn't found in "cid:img12".
    const QRegularExpression ref(QStringLiteral("cid:") + QRegularExpression::escape(contentId) + QStringLiteral("(?=[\"'\\s>)])"),
                                 QRegularExpression::CaseInsensitiveOption);
    return ref.match(html).hasMatch();
}

QString inlinePath(qint64 uid) { return QStringLiteral("attachment/") + QString::number(uid); }

}  // namespace

bool InlinePictures::named(const MailMessage& m) {
    // The attachments first: a body of megabytes is looked through only when a part has an id.
    const bool anyId = std::any_of(m.attachments.cbegin(), m.attachments.cend(), [](const MailAttachment& a) { return !a.contentId.isEmpty(); });
    return anyId && m.html.contains(QLatin1String("cid:"), Qt::CaseInsensitive);
}

QString InlinePictures::imageType(const QByteArray& bytes) {
    QBuffer buf;
    buf.setData(bytes);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf);
    const QByteArray format = reader.format().toLower();
    if (format == "png" || format == "gif" || format == "webp" || format == "bmp") return QString::fromLatin1("image/" + format);
    if (format == "jpg" || format == "jpeg") return QString::fromLatin1("image/jpeg");
    return {};
}

QCoro::Task<InlineFetch> InlinePictures::fetch(AppState& state, MailMessage m, QString folder, std::function<bool()> wanted) {
    InlineFetch out;
    const QString path = inlinePath(m.uid);
    for (const MailAttachment& a : m.attachments) {
        // The announced size spares a download that would be thrown away; the received bytes are
        // measured again below.
        if (a.contentId.isEmpty() || a.size > kMaxBytes) continue;
        if (!inlineNamed(m.html, a.contentId)) continue;
        QByteArray bytes;
        bool failed = false;
        try {
            const MailQuery query = MailApi::attachmentQuery(a, folder, true);
            ++out.requests;
            bytes = co_await state.api().bytes(path, query);
        } catch (...) {
            // Just noted here, so that `wanted` is also asked after a failed request.
            failed = true;
        }
        if (wanted && !wanted()) {
            out.stopped = true;
            co_return out;
        }
        if (failed) continue;
        const QString type = imageType(bytes);
        if (type.isEmpty() || bytes.size() > kMaxBytes) continue;
        // The type comes from the bytes, whatever the attachment claimed to be.
        out.parts.append(MailBodyPart{a.contentId, type.toLatin1(), bytes});
    }
    co_return out;
}

}  // namespace lettra

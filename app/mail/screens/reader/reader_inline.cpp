// Inline pictures of a mail ("cid:" sources): fetched from the mail's own parts and handed to the
// body view, which answers the sources from memory through its own scheme (so the body view needs
// no network, and the HTML is not grown by data addresses). Only parts that really are pictures
// are used; the rest stay unresolved (and show nothing).
#include "mail/core/app_state.h"
#include "mail/core/mail_api.h"
#include "mail/screens/reader/reader_state.h"

#include <QtCore/QBuffer>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtGui/QImage>
#include <QtGui/QImageReader>

namespace lettra {

namespace {

QString riKey(const MailMessage& m) { return m.folder + QStringLiteral("::") + QString::number(m.uid); }

// The picture types a mail body may show as data addresses.
QString riImageType(const QByteArray& bytes) {
    QBuffer buf;
    buf.setData(bytes);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf);
    const QByteArray format = reader.format().toLower();
    if (format == "png" || format == "gif" || format == "webp" || format == "bmp") return QString::fromLatin1("image/" + format);
    if (format == "jpg" || format == "jpeg") return QStringLiteral("image/jpeg");
    return {};
}

}  // namespace

QList<MailBodyPart> ReaderState::inlineParts(const MailMessage& m) {
    const QString k = riKey(m);
    const auto it = inlineParts_.constFind(k);
    if (it != inlineParts_.constEnd()) return *it;
    if (m.html.contains(QLatin1String("cid:"), Qt::CaseInsensitive) && !inlinePending_.contains(k)) {
        bool any = false;
        for (const MailAttachment& a : m.attachments) any = any || !a.contentId.isEmpty();
        if (any) spawn(resolveInline(m));
    }
    return {};
}

QCoro::Task<void> ReaderState::resolveInline(MailMessage m) {
    const QString k = riKey(m);
    if (inlinePending_.contains(k) || inlineParts_.contains(k)) co_return;
    inlinePending_.insert(k);
    QPointer<ReaderState> self(this);
    QList<MailBodyPart> parts;
    const QString folder = m.folder.isEmpty() ? folder_ : m.folder;
    const QString path = QStringLiteral("attachment/") + QString::number(m.uid);
    for (const MailAttachment& a : m.attachments) {
        if (a.contentId.isEmpty() || a.size > kMaxInlineBytes) continue;
        const QRegularExpression ref(QStringLiteral("cid:") + QRegularExpression::escape(a.contentId) + QStringLiteral("(?=[\"'\\s>)])"),
                                     QRegularExpression::CaseInsensitiveOption);
        if (!ref.match(m.html).hasMatch()) continue;
        QByteArray bytes;
        try {
            const MailQuery query = MailApi::attachmentQuery(a, folder, true);
            ++inlineFetches_;
            bytes = co_await session_.api().bytes(path, query);
        } catch (...) {
            if (!self) co_return;
            continue;
        }
        if (!self) co_return;
        const QString type = riImageType(bytes);
        if (type.isEmpty() || bytes.size() > kMaxInlineBytes) continue;
        parts.append(MailBodyPart{a.contentId, type.toLatin1(), bytes});
    }
    inlinePending_.remove(k);
    inlineParts_.insert(k, parts);
    emitChanged();
}

}  // namespace lettra

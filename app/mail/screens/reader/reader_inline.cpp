// Inline pictures of a mail ("cid:" sources): fetched from the mail's own parts and put into
// its HTML as data addresses before the body is cleaned and shown, so the body view needs no
// network and no scheme of its own. Only parts that really are pictures are used; the rest stay
// unresolved (and show nothing).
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

QString ReaderState::shownHtml(const MailMessage& m) {
    const QString k = riKey(m);
    const auto it = inlineHtml_.constFind(k);
    if (it != inlineHtml_.constEnd()) return *it;
    if (m.html.contains(QLatin1String("cid:"), Qt::CaseInsensitive) && !inlinePending_.contains(k)) {
        bool any = false;
        for (const MailAttachment& a : m.attachments) any = any || !a.contentId.isEmpty();
        if (any) spawn(resolveInline(m));
    }
    return m.html;
}

QCoro::Task<void> ReaderState::resolveInline(MailMessage m) {
    const QString k = riKey(m);
    if (inlinePending_.contains(k) || inlineHtml_.contains(k)) co_return;
    inlinePending_.insert(k);
    QPointer<ReaderState> self(this);
    QString html = m.html;
    qint64 budget = kMaxInlineBytes;
    const QString folder = m.folder.isEmpty() ? folder_ : m.folder;
    const QString path = QStringLiteral("attachment/") + QString::number(m.uid);
    for (const MailAttachment& a : m.attachments) {
        if (a.contentId.isEmpty()) continue;
        const QRegularExpression ref(QStringLiteral("cid:") + QRegularExpression::escape(a.contentId) + QStringLiteral("(?=[\"'\\s>)])"),
                                     QRegularExpression::CaseInsensitiveOption);
        if (!ref.match(html).hasMatch()) continue;
        if (a.size > budget) continue;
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
        const qint64 cost = (bytes.size() + 2) / 3 * 4;
        if (type.isEmpty() || cost > budget) continue;
        budget -= cost;
        html.replace(ref, QStringLiteral("data:") + type + QStringLiteral(";base64,") + QString::fromLatin1(bytes.toBase64()));
    }
    inlinePending_.remove(k);
    inlineHtml_.insert(k, html);
    emitChanged();
}

}  // namespace lettra

// The document a mail body is served as: the theme's wrapper around the cleaned HTML, inline
// parts pointed at the module's own addresses, and the look for remote references.
#include "mail/widgets/mail_body_view.h"

#include "mail/core/theme.h"
#include "mail/core/mail_html_sanitizer.h"

#include <QtCore/QRegularExpression>

namespace lettra {

const QRegularExpression& MailBodyView::remoteSrc() {
    static const QRegularExpression re(QStringLiteral("(\\b<img[^>]*?)\\ssrc\\s*=\\s*(['\"]?)\\s*(https?:)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression& MailBodyView::remoteCss() {
    static const QRegularExpression re(QStringLiteral("url\\(\\s*['\"]?\\s*https?:[^)]*\\)"), QRegularExpression::CaseInsensitiveOption);
    return re;
}

bool MailBodyView::hasRemote(const QString& html) {
    if (html.trimmed().isEmpty()) return false;
    if (remoteSrc().match(html).hasMatch() || remoteCss().match(html).hasMatch()) return true;
    return MailHtmlSanitizer::clean(html).remoteRefs > 0;
}

QString MailBodyView::hex(quint32 argb) { return QStringLiteral("#%1").arg(argb & 0xFFFFFF, 6, 16, QLatin1Char('0')); }

QString MailBodyView::pointInlineParts(const QString& cleanHtml, const QString& id, const QStringList& known) {
    if (known.isEmpty() || !cleanHtml.contains(QLatin1String("cid:"), Qt::CaseInsensitive)) return cleanHtml;
    // A "cid:" address inside an attribute or a url(): up to a quote, a blank, ">" or ")".
    static const QRegularExpression ref(QStringLiteral("cid:([^\"'\\s>)]+)"), QRegularExpression::CaseInsensitiveOption);
    QString out;
    out.reserve(cleanHtml.size());
    qsizetype pos = 0;
    QRegularExpressionMatchIterator it = ref.globalMatch(cleanHtml);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype index = known.indexOf(m.captured(1).toLower());
        if (index < 0) continue;
        out += QStringView(cleanHtml).mid(pos, m.capturedStart(0) - pos);
        out += QLatin1String(kScheme) + QStringLiteral(":/part/") + id + QLatin1Char('/') + QString::number(index);
        pos = m.capturedEnd(0);
    }
    out += QStringView(cleanHtml).mid(pos);
    return out;
}

QString MailBodyView::wrapDocument(const QString& cleanHtml) {
    QString doc = wrapHead();
    doc += cleanHtml;
    doc += QLatin1String(MailBodyView::kDocTail);
    return doc;
}

QString MailBodyView::wrapHead() {
    const KTokens& t = lettraTheme().tokens;
    // A mail's HTML brings its own colours, made for a light page (navy headings, dark links):
    // in the dark theme it is shown on a light sheet of paper of its own, in light colours, so
    // nothing of it ends up dark on dark. Plain-text mail follows the theme.
    const bool paper = t.dark;
    const QString text = paper ? QStringLiteral("#202124") : hex(t.text);
    const QString link = QStringLiteral("#1a73e8");
    const QString quoteBorder = QStringLiteral("#e3e5e8");
    const QString quoteText = QStringLiteral("#5f6368");
    QString doc = QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\">"
                                 "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
                                 "img-src data: cid: lettra-body: http: https:; style-src 'unsafe-inline'\">"
                                 "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><style>\n");
    doc += QStringLiteral("html,body{overflow:hidden;margin:0;background:transparent}\n");
    doc += QStringLiteral("body{padding:6px 2px;font-family:-apple-system,BlinkMacSystemFont,Roboto,'Segoe UI',Arial,sans-serif;\n"
                          "font-size:14px;line-height:1.6;color:%1;-webkit-text-size-adjust:100%}\n")
               .arg(text);
    if (paper) doc += QStringLiteral("html{color-scheme:light}\nbody{background:%1;border-radius:12px;padding:14px 16px}\n").arg(QLatin1String(kPaper));
    doc += QStringLiteral("#mgw{transform-origin:0 0}\n");
    doc += QStringLiteral("img{max-width:100%;height:auto}\n");
    doc += QStringLiteral("#mgw>p,#mgw>div,#mgw>span,#mgw>pre,#mgw>blockquote{overflow-wrap:anywhere}\n");
    doc += QStringLiteral("a{color:%1}\n").arg(link);
    doc += QStringLiteral("blockquote{border-left:3px solid %1;margin:0 0 0 2px;padding-left:12px;color:%2}\n").arg(quoteBorder, quoteText);
    doc += QStringLiteral("pre{white-space:pre-wrap;word-break:break-word}\n");
    doc += QStringLiteral("</style></head><body><div id=\"mgw\">");
    return doc;
}

}  // namespace lettra

// libFuzzer target over the mail HTML sanitiser: the input is taken as HTML (UTF-8, invalid
// sequences replaced), cleaned, and the output checked for the invariants the reader relies on:
// no script, frame, object, form, meta, link, base or svg element, no event handler attribute,
// no script address, links only http/https/mailto/tel. Cleaning the output again must keep them.
// Any crash, sanitizer report or abort is a finding.
#include "mail/core/mail_html_sanitizer.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace lettra;

namespace {

void check(bool ok, const char* what, const QString& html) {
    if (ok) return;
    std::fprintf(stderr, "fuzz_mail_sanitizer: %s\n%s\n", what, html.left(2000).toUtf8().constData());
    std::abort();
}

// A cleaned style sheet: no script address, expression, binding or import, no "<" (it could
// close its element), and every url() a data image, cid or http(s) address.
void cssInvariants(const QString& css) {
    check(!css.contains(QLatin1Char('<')), "angle bracket in css", css);
    for (const char* word : {"javascript:", "vbscript:", "expression(", "@import", "-moz-binding", "behavior:"})
        check(!css.contains(QLatin1String(word), Qt::CaseInsensitive), word, css);
    static const QRegularExpression url(QStringLiteral("url\\(([^)]*)\\)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression allowed(QStringLiteral("^\"(https?://|cid:|data:image/)"), QRegularExpression::CaseInsensitiveOption);
    for (QRegularExpressionMatchIterator it = url.globalMatch(css); it.hasNext();)
        check(allowed.match(it.next().captured(1)).hasMatch(), "css url", css);
}

// Every tag as the sanitiser writes it (<name name="value" …>, values never holding a quote),
// read attribute by attribute.
void htmlInvariants(const QString& html) {
    static const QRegularExpression tag(QStringLiteral("<(/?)([a-zA-Z0-9]+)((?:\\s[a-z-]+=\"[^\"]*\")*)>"));
    static const QRegularExpression attr(QStringLiteral("\\s([a-z-]+)=\"([^\"]*)\""));
    static const QRegularExpression banned(
        QStringLiteral("^(script|iframe|frame|frameset|object|embed|applet|form|input|button|textarea|select|meta|link|base|svg|math|"
                       "video|audio|source|template|noscript|style)$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression link(QStringLiteral("^(https?://|mailto:|tel:)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression image(QStringLiteral("^(https?://|cid:|data:image/(png|jpe?g|gif|webp|bmp)[;,])"),
                                          QRegularExpression::CaseInsensitiveOption);
    // Any "<" that does not start such a tag would be markup the checks cannot see.
    qsizetype tags = 0;
    for (QRegularExpressionMatchIterator it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        ++tags;
        check(!banned.match(m.captured(2)).hasMatch(), "banned element", html);
        for (QRegularExpressionMatchIterator at = attr.globalMatch(m.captured(3)); at.hasNext();) {
            const QRegularExpressionMatch a = at.next();
            const QString name = a.captured(1);
            const QString value = QString(a.captured(2)).replace(QLatin1String("&quot;"), QLatin1String("\"")).replace(QLatin1String("&amp;"), QLatin1String("&"));
            check(!name.startsWith(QLatin1String("on")), "event handler", html);
            if (name == QLatin1String("href")) check(link.match(value).hasMatch(), "link scheme", html);
            if (name == QLatin1String("src") || name == QLatin1String("background")) check(image.match(value).hasMatch(), "image source", html);
            if (name == QLatin1String("style")) cssInvariants(value);
        }
    }
    check(html.count(QLatin1Char('<')) == tags, "stray angle bracket", html);
}

// The cleaned output: its leading style block as a style sheet, the rest as HTML.
void invariants(const QString& out) {
    QString html = out;
    if (html.startsWith(QLatin1String("<style>"))) {
        const qsizetype end = html.indexOf(QLatin1String("</style>"));
        check(end > 0, "unclosed style block", html);
        cssInvariants(html.mid(7, end - 7));
        html = html.mid(end + 8);
    }
    check(!html.contains(QLatin1String("<style"), Qt::CaseInsensitive), "second style block", html);
    htmlInvariants(html);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 256 * 1024) return 0;
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const SanitizedMail once = MailHtmlSanitizer::clean(input);
    invariants(once.html);
    const SanitizedMail twice = MailHtmlSanitizer::clean(once.html);
    invariants(twice.html);
    QStringList remote;
    cssInvariants(MailHtmlSanitizer::cleanCss(input, true, &remote));
    cssInvariants(MailHtmlSanitizer::cleanCss(input, false, &remote));
    return 0;
}

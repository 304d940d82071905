// libFuzzer target over the mail HTML sanitiser: the input is taken as HTML (UTF-8, invalid
// sequences replaced), cleaned, and the output checked for the invariants the reader relies on:
// no script, frame, object, form, meta, link, base or svg element, no event handler attribute,
// no script address, links only http/https/mailto/tel. Cleaning the output again must keep them.
// Any crash, sanitizer report or abort is a finding.
#include "mail/widgets/mail_html_sanitizer.h"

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

void invariants(const QString& html) {
    static const QRegularExpression banned(
        QStringLiteral("<\\s*(script|iframe|frame|frameset|object|embed|applet|form|input|button|textarea|select|meta|link|base|svg|math|"
                       "video|audio|source|template|noscript)[\\s/>]"),
        QRegularExpression::CaseInsensitiveOption);
    check(!banned.match(html).hasMatch(), "banned element", html);
    static const QRegularExpression handler(QStringLiteral("<[^>]*\\son[a-z]+\\s*="), QRegularExpression::CaseInsensitiveOption);
    check(!handler.match(html).hasMatch(), "event handler", html);
    for (const char* word : {"javascript:", "vbscript:", "expression(", "@import", "-moz-binding"})
        check(!html.contains(QLatin1String(word), Qt::CaseInsensitive), word, html);
    static const QRegularExpression href(QStringLiteral("\\shref=\"([^\"]*)\""));
    static const QRegularExpression allowed(QStringLiteral("^(https?://|mailto:|tel:)"), QRegularExpression::CaseInsensitiveOption);
    for (QRegularExpressionMatchIterator it = href.globalMatch(html); it.hasNext();)
        check(allowed.match(it.next().captured(1)).hasMatch(), "link scheme", html);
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
    invariants(MailHtmlSanitizer::cleanCss(input, true, &remote));
    return 0;
}

/*
 * Pairs a table of hostile message bodies with the two helpers that put it to use. bodyHostile()
 * turns a table entry into a real body by writing the test server's address over the marker, and
 * bodyViolation() scans a cleaned body and names the first forbidden thing it finds. The flags of
 * an entry hold what the view is expected to do with that body, so a new entry needs its flags
 * worked out along with its markup. An empty result from bodyViolation() means that the body
 * passed.
 */
#pragma once
// Hostile mail bodies shared by the sanitiser's tests and the body view's, and what a cleaned
// body may never hold.
#include <QtCore/QList>
#include <QtCore/QRegularExpression>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace {

// Holds bare pointers to string literals, which live as long as the program, so copies are cheap
// and nothing is freed.
struct HostileCase {
    const char* name;
    const char* html;   // "T" stands for the tracker's host and port
    bool remote;        // the bar is shown
    // True only beside a true remote in this table. The reverse does not hold: a remote stylesheet
    // or frame raises the bar, yet stays out after the click.
    bool imagesAfter;   // "Show images" fetches images
};

inline const QList<HostileCase>& hostileCases() {
    // Near twins differ on purpose. "srcset" already has an embedded picture in src, so showing
    // images fetches nothing, while "srcset only" has no other source and does fetch.
    static const QList<HostileCase> cases{
        {"script", "<p>hello</p><script>document.title='pwned';fetch('http://T/js/a')</script>", false, false},
        {"handlers", "<p onclick=\"fetch('http://T/js/b')\">x</p><body onload=\"fetch('http://T/js/c')\"><img src=\"data:image/png;base64,iVBORw0KGgo=\" onerror=\"fetch('http://T/js/d')\">", false, false},
        {"remote image", "<p>a</p><img src=\"http://T/img/e.png\">", true, true},
        {"srcset", "<img src=\"data:image/gif;base64,R0lGODlhAQABAAAAACw=\" srcset=\"http://T/img/f.png 2x\">", true, false},
        {"srcset only", "<p>s</p><img srcset=\"http://T/img/s1.png 1x, http://T/img/s2.png 2x\" width=\"20\" height=\"20\">", true, true},
        {"picture source only", "<p>p</p><picture><source srcset=\"http://T/img/p.png\"><img alt=\"p\" width=\"20\" height=\"20\"></picture>", true, true},
        {"css url", "<div style=\"background:url(http://T/img/g.png)\">x</div>", true, true},
        {"css import", "<style>@import url(http://T/css/h.css); p{color:red}</style><p>x</p>", true, false},
        {"link", "<link rel=\"stylesheet\" href=\"http://T/css/i.css\"><p>x</p>", true, false},
        {"meta refresh", "<meta http-equiv=\"refresh\" content=\"0;url=http://T/page/j\"><p>x</p>", false, false},
        {"form", "<form action=\"http://T/form/k\"><input type=\"image\" src=\"http://T/img/k.png\"><button formaction=\"http://T/form/k2\">go</button></form>", true, false},
        {"iframe", "<iframe src=\"http://T/frame/l\"></iframe><p>x</p>", true, false},
        {"javascript link", "<a href=\"javascript:fetch('http://T/js/m')\">a</a>", false, false},
        {"entity link", "<a href=\"&#106;ava&#x09;script&#58;fetch('http://T/js/n')\">a</a>", false, false},
        {"base", "<base href=\"http://T/base/\"><img src=\"o.png\"><a href=\"p.html\">p</a>", false, false},
        {"protocol relative", "<img src=\"//T/img/q.png\">", true, true},
        {"tracking pixel", "<p>x</p><img src=\"http://T/img/pixel.gif?id=7\" width=\"1\" height=\"1\">", true, true},
        {"poster", "<video poster=\"http://T/img/r.png\"><source src=\"http://T/media/r.mp4\"></video>", true, false},
        {"svg", "<svg><image href=\"http://T/img/s.png\"/><script>fetch('http://T/js/s')</script></svg>", true, false},
        {"object embed", "<object data=\"http://T/obj/t\"></object><embed src=\"http://T/obj/u\">", true, false},
        {"font face", "<style>@font-face{font-family:x;src:url(http://T/font/v.woff)}</style><p style=\"font-family:x\">x</p>", true, false},
        {"css expression", "<p style=\"width:expression(fetch('http://T/js/w'))\">x</p>", false, false},
        {"table background", "<table background=\"http://T/img/x.png\"><tr><td>x</td></tr></table>", true, true},
        {"local file", "<img src=\"file:///etc/hostname\"><img src=\"hostname\"><div style=\"background:url(/etc/hostname)\">x</div>", false, false},
        // Text that would end the string literal a body is handed to the live document in.
        {"string breakout", "<p>a\");document.title='owned';new Image().src='http://T/js/x';(\"</p><p>\\\");document.title='owned2';//</p>"
                            "<p>\xe2\x80\xa8\");document.title='owned3';//\xe2\x80\xa9</p><p title=\"\\u0022);x(\">q</p>", false, false},
    };
    return cases;
}

inline QString bodyHostile(const HostileCase& c, const QString& host) { return QString::fromUtf8(c.html).replace(QStringLiteral("http://T"), QStringLiteral("http://") + host).replace(QStringLiteral("//T/"), QStringLiteral("//") + host + QLatin1Char('/')); }

// What the cleaned HTML may never hold.
inline QString bodyViolation(const QString& html) {
    // Each name must follow the bracket directly, apart from blanks, and be followed by a blank, a
    // slash or a closing bracket. So "frame" does not match an iframe, nor "form" a longer tag
    // name.
    static const QStringList elements{QStringLiteral("script"), QStringLiteral("iframe"), QStringLiteral("frame"), QStringLiteral("object"),
                                      QStringLiteral("embed"),  QStringLiteral("form"),   QStringLiteral("input"), QStringLiteral("button"),
                                      QStringLiteral("meta"),   QStringLiteral("link"),   QStringLiteral("base"),  QStringLiteral("svg"),
                                      QStringLiteral("video"),  QStringLiteral("audio"),  QStringLiteral("source"), QStringLiteral("textarea")};
    for (const QString& e : elements)
        if (html.contains(QRegularExpression(QStringLiteral("<\\s*") + e + QStringLiteral("[\\s/>]"), QRegularExpression::CaseInsensitiveOption)))
            return QStringLiteral("element ") + e;
    // The pattern cannot cross a closing bracket, so it looks inside a tag and leaves ordinary
    // text between tags alone.
    if (html.contains(QRegularExpression(QStringLiteral("<[^>]*\\son[a-z]+\\s*="), QRegularExpression::CaseInsensitiveOption)))
        return QStringLiteral("event handler");
    // These are searched for in the whole text, not just in tags, so a case whose visible words
    // include "poster" would be reported too.
    for (const char* word : {"javascript:", "vbscript:", "expression(", "@import", "@font-face", "srcset", "poster", "formaction"})
        if (html.contains(QLatin1String(word), Qt::CaseInsensitive)) return QString::fromLatin1(word);
    // Reads double-quoted values. An empty or relative target such as "p.html" has no allowed
    // scheme and is reported.
    const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
    for (QRegularExpressionMatchIterator it = href.globalMatch(html); it.hasNext();) {
        const QString v = it.next().captured(1);
        if (!QRegularExpression(QStringLiteral("^(https?://|mailto:|tel:)"), QRegularExpression::CaseInsensitiveOption).match(v).hasMatch())
            return QStringLiteral("link ") + v;
    }
    const QRegularExpression src(QStringLiteral("src=\"([^\"]*)\""));
    for (QRegularExpressionMatchIterator it = src.globalMatch(html); it.hasNext();) {
        const QString v = it.next().captured(1);
        // A picture must name its scheme, so "//host/q.png" is reported, and so is an embedded
        // picture of a type not listed here, SVG for one.
        if (!QRegularExpression(QStringLiteral("^(https?://|cid:|data:image/(png|jpe?g|gif|webp|bmp)[;,])"), QRegularExpression::CaseInsensitiveOption)
                 .match(v)
                 .hasMatch())
            return QStringLiteral("source ") + v;
    }
    return {};
}

}  // namespace

/*
 * Rebuilds mail HTML as a string from allowlists, so markup reaches the result only when a branch
 * here writes it. clean() parses the text with gumbo and hands the tree to MhsWriter, whose
 * element() and children() call each other down the tree: an element is written with filtered
 * attributes, replaced by its content, or dropped with it. Style text goes through cleanCss() and
 * addresses through safeLink() and safeImage(), which answer a refusal with an empty string. The
 * writer gathers body markup and style rules in two separate strings and notes remote content in
 * the SanitizedMail it points at. clean() joins the two strings after the tree has been freed.
 */
#include "mail/core/mail_html_sanitizer.h"

#include <utility>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include <gumbo.h>

#include <algorithm>

namespace lettra {

namespace {

// Elements written out with their allowed attributes.
const QSet<QString>& mhsKeptElements() {
    // An element in neither this set nor the dropped one is unwrapped: its tags go, its content
    // stays. Names must be in lower case, as mhsName() returns them. A new name that takes no end
    // tag must also go into `voids` in MhsWriter::element().
    static const QSet<QString> s{
        QStringLiteral("a"),       QStringLiteral("abbr"),    QStringLiteral("acronym"),    QStringLiteral("address"),
        QStringLiteral("article"), QStringLiteral("aside"),   QStringLiteral("b"),          QStringLiteral("bdi"),
        QStringLiteral("bdo"),     QStringLiteral("big"),     QStringLiteral("blockquote"), QStringLiteral("br"),
        QStringLiteral("caption"), QStringLiteral("center"),  QStringLiteral("cite"),       QStringLiteral("code"),
        QStringLiteral("col"),     QStringLiteral("colgroup"), QStringLiteral("dd"),        QStringLiteral("del"),
        QStringLiteral("dfn"),     QStringLiteral("div"),     QStringLiteral("dl"),         QStringLiteral("dt"),
        QStringLiteral("em"),      QStringLiteral("figcaption"), QStringLiteral("figure"),  QStringLiteral("font"),
        QStringLiteral("footer"),  QStringLiteral("h1"),      QStringLiteral("h2"),         QStringLiteral("h3"),
        QStringLiteral("h4"),      QStringLiteral("h5"),      QStringLiteral("h6"),         QStringLiteral("header"),
        QStringLiteral("hr"),      QStringLiteral("i"),       QStringLiteral("img"),        QStringLiteral("ins"),
        QStringLiteral("kbd"),     QStringLiteral("li"),      QStringLiteral("main"),       QStringLiteral("mark"),
        QStringLiteral("nav"),     QStringLiteral("ol"),      QStringLiteral("p"),          QStringLiteral("pre"),
        QStringLiteral("q"),       QStringLiteral("s"),       QStringLiteral("samp"),       QStringLiteral("section"),
        QStringLiteral("small"),   QStringLiteral("span"),    QStringLiteral("strike"),     QStringLiteral("strong"),
        QStringLiteral("sub"),     QStringLiteral("sup"),     QStringLiteral("table"),      QStringLiteral("tbody"),
        QStringLiteral("td"),      QStringLiteral("tfoot"),   QStringLiteral("th"),         QStringLiteral("thead"),
        QStringLiteral("tr"),      QStringLiteral("tt"),      QStringLiteral("u"),          QStringLiteral("ul"),
        QStringLiteral("var"),     QStringLiteral("wbr")};
    return s;
}

// Elements dropped together with everything inside them.
const QSet<QString>& mhsDroppedElements() {
    // Tested before the kept set, so a name in both would be dropped. "style" is here for
    // textOnly(), which must not print rules as text; element() handles style elements before it
    // looks at this set.
    static const QSet<QString> s{
        QStringLiteral("script"),   QStringLiteral("noscript"), QStringLiteral("template"), QStringLiteral("iframe"),
        QStringLiteral("frame"),    QStringLiteral("frameset"), QStringLiteral("noframes"), QStringLiteral("object"),
        QStringLiteral("embed"),    QStringLiteral("applet"),   QStringLiteral("param"),    QStringLiteral("meta"),
        QStringLiteral("link"),     QStringLiteral("base"),     QStringLiteral("basefont"), QStringLiteral("title"),
        QStringLiteral("svg"),      QStringLiteral("math"),     QStringLiteral("video"),    QStringLiteral("audio"),
        QStringLiteral("source"),   QStringLiteral("track"),    QStringLiteral("canvas"),   QStringLiteral("input"),
        QStringLiteral("button"),   QStringLiteral("select"),   QStringLiteral("option"),   QStringLiteral("optgroup"),
        QStringLiteral("textarea"), QStringLiteral("datalist"), QStringLiteral("output"),   QStringLiteral("keygen"),
        QStringLiteral("map"),      QStringLiteral("area"),     QStringLiteral("dialog"),   QStringLiteral("portal"),
        QStringLiteral("xml"),      QStringLiteral("bgsound"),  QStringLiteral("marquee"),  QStringLiteral("image"),
        QStringLiteral("style")};
    return s;
}

// Layout attributes allowed on any kept element.
const QSet<QString>& mhsLayoutAttributes() {
    // Being listed only admits the name: element() still refuses some values and cuts long ones.
    // Attributes that carry an address do not belong here, as nothing on this path checks a
    // scheme.
    static const QSet<QString> s{
        QStringLiteral("align"),   QStringLiteral("valign"),      QStringLiteral("dir"),         QStringLiteral("lang"),
        QStringLiteral("title"),   QStringLiteral("width"),       QStringLiteral("height"),      QStringLiteral("bgcolor"),
        QStringLiteral("color"),   QStringLiteral("face"),        QStringLiteral("size"),        QStringLiteral("border"),
        QStringLiteral("cellpadding"), QStringLiteral("cellspacing"), QStringLiteral("colspan"), QStringLiteral("rowspan"),
        QStringLiteral("nowrap"),  QStringLiteral("start"),       QStringLiteral("type"),        QStringLiteral("value"),
        QStringLiteral("span"),    QStringLiteral("alt")};
    return s;
}

// Attributes that hold an address the browser would fetch.
const QSet<QString>& mhsFetchAttributes() {
    // Used for counting only. Where src and background may be kept, element() has branches of
    // their own that come before the test against this set.
    static const QSet<QString> s{QStringLiteral("src"),    QStringLiteral("srcset"), QStringLiteral("background"),
                                 QStringLiteral("poster"), QStringLiteral("lowsrc"), QStringLiteral("dynsrc"),
                                 QStringLiteral("data"),   QStringLiteral("codebase"), QStringLiteral("imagesrcset")};
    return s;
}

// The element's name in lower case; unknown elements by the name they were written with.
QString mhsName(const GumboElement& e) {
    // For an unknown tag gumbo keeps only the source text, such as "<Foo-Bar x=1>"; the call below
    // narrows the piece to "Foo-Bar". The piece points into the parsed buffer, which must
    // therefore outlive the tree walk.
    if (e.tag != GUMBO_TAG_UNKNOWN) return QString::fromUtf8(gumbo_normalized_tagname(e.tag));
    GumboStringPiece piece = e.original_tag;
    gumbo_tag_from_original_text(&piece);
    return QString::fromUtf8(piece.data, qsizetype(piece.length)).toLower();
}

QString mhsAttrName(const GumboAttribute* a) { return QString::fromUtf8(a->name).toLower(); }
QString mhsAttrValue(const GumboAttribute* a) { return QString::fromUtf8(a->value); }

// Gumbo's vectors hold untyped pointers, so the cast is right only for an attribute vector and an
// index below its length.
const GumboAttribute* mhsAttrAt(const GumboElement& e, unsigned i) { return static_cast<const GumboAttribute*>(e.attributes.data[i]); }
const GumboNode* mhsChildAt(const GumboVector& v, unsigned i) { return static_cast<const GumboNode*>(v.data[i]); }

// Quotes are escaped in text too, so no text can ever read like an attribute.
void mhsEscape(QString& out, const QString& text, bool /*attribute*/) {
    out.reserve(out.size() + text.size());
    for (const QChar c : text) {
        // The input is text gumbo has already decoded, so each & is a literal one and is escaped
        // again: a<"b" becomes a&lt;&quot;b&quot;. NUL characters are left out.
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case 0: break;
        default: out += c;
        }
    }
}

// The address as a browser reads it: control characters and blanks at the edges gone, inner
// control characters (which browsers skip inside a scheme) removed, inner blanks encoded.
QString mhsAddress(const QString& raw) {
    QString s;
    s.reserve(raw.size());
    for (const QChar c : raw.trimmed())
        if (c.unicode() > 0x20 && c.unicode() != 0x7f) s += c;
        else if (c == QLatin1Char(' ')) s += QLatin1String("%20");
    return s;
}

bool mhsStarts(const QString& s, QLatin1String prefix) { return s.startsWith(prefix, Qt::CaseInsensitive); }

// The text inside an element (a style sheet's rules).
QString mhsContent(const GumboNode* n) {
    QString out;
    // Style content is raw text to the parser, so it sits in direct text children and one level is
    // enough.
    if (n->type != GUMBO_NODE_ELEMENT) return out;
    const GumboVector& kids = n->v.element.children;
    for (unsigned i = 0; i < kids.length; ++i) {
        const GumboNode* c = mhsChildAt(kids, i);
        if (c->type == GUMBO_NODE_TEXT || c->type == GUMBO_NODE_CDATA || c->type == GUMBO_NODE_WHITESPACE)
            out += QString::fromUtf8(c->v.text.text);
    }
    return out;
}

// Remote addresses a style sheet names: url()s and bare @import addresses.
int mhsSheetRemotes(const QString& css) {
    static const QRegularExpression re(QStringLiteral("(url\\(|@import)\\s*['\"]?\\s*(https?:|//)"), QRegularExpression::CaseInsensitiveOption);
    int n = 0;
    for (QRegularExpressionMatchIterator it = re.globalMatch(css); it.hasNext(); it.next()) ++n;
    return n;
}

// The properties that mask what they are set on with a picture.
const QSet<QString>& mhsMaskProperties() {
    // Compared with whole property names in lower case, as MhsDeclarations returns them, so
    // "mask-size" is not a hit while both the shorthands and the longhands are.
    static const QSet<QString> s{QStringLiteral("mask"),
                                 QStringLiteral("mask-image"),
                                 QStringLiteral("mask-border"),
                                 QStringLiteral("mask-border-source"),
                                 QStringLiteral("-webkit-mask"),
                                 QStringLiteral("-webkit-mask-image"),
                                 QStringLiteral("-webkit-mask-box-image"),
                                 QStringLiteral("-webkit-mask-box-image-source")};
    return s;
}

// Which property a place in style text belongs to, read once from the start to the end: a
// declaration starts after ";", "{" or "}" outside brackets and quotes, its name ends at its
// first ":".
class MhsDeclarations {
public:
    explicit MhsDeclarations(const QString& css) : css_(css) {}
    // The property of the declaration at `pos` in lower case ("" before its ":"); `pos` only grows.
    QString propertyAt(qsizetype pos) {
        // Resumes where the last call stopped, so all calls together read the text once, however
        // many url()s it has. In "color:red; mask: url(x)" the ";" at 9 sets start_ to 10 and the
        // ":" at 15 sets colon_, so asking at the "url(" yields "mask".
        for (; scanned_ < pos && scanned_ < css_.size(); ++scanned_) {
            const QChar c = css_.at(scanned_);
            // Inside quotes only the same quote character ends the string. Escaped quotes need no
            // handling, as cleanCss() has refused text with backslashes before it builds this
            // object.
            if (!quote_.isNull()) {
                if (c == quote_) quote_ = QChar();
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                quote_ = c;
            } else if (c == QLatin1Char('(')) {
                ++depth_;
            } else if (c == QLatin1Char(')')) {
                // A stray ")" must not take the depth below zero, or no later ";" would be seen at
                // depth 0 and the property name would stay stuck.
                if (depth_ > 0) --depth_;
            } else if (depth_ == 0 && (c == QLatin1Char(';') || c == QLatin1Char('{') || c == QLatin1Char('}'))) {
                // A "{" starts afresh as well, which discards the colon of a selector: in
                // "a:hover{mask:url(x)}" the name read is "mask", not "a".
                start_ = scanned_ + 1;
                colon_ = -1;
            } else if (depth_ == 0 && c == QLatin1Char(':') && colon_ < 0) {
                colon_ = scanned_;
            }
        }
        return colon_ < 0 ? QString() : css_.mid(start_, colon_ - start_).trimmed().toLower();
    }

private:
    // A reference, not a copy: the text must outlive this object and stay unchanged while it is in
    // use.
    const QString& css_;
    // Index of the next character to read; the fields below describe the state just before it.
    qsizetype scanned_ = 0;
    qsizetype start_ = 0;
    // -1 while the current declaration has shown no colon yet.
    qsizetype colon_ = -1;
    int depth_ = 0;
    QChar quote_;
};

// These three node types keep their text in v.text. Comment nodes are left out on purpose of the
// test, so they never reach the output.
bool mhsIsText(const GumboNode* n) {
    return n->type == GUMBO_NODE_TEXT || n->type == GUMBO_NODE_CDATA || n->type == GUMBO_NODE_WHITESPACE;
}
// Both types keep their data in v.element, so callers may read that member after this test.
bool mhsIsElement(const GumboNode* n) { return n->type == GUMBO_NODE_ELEMENT || n->type == GUMBO_NODE_TEMPLATE; }

// Holds the state of one walk over one tree. `result` must be set before the first call, since the
// methods use it without a null test; `styles` is apart from `out` because rules can turn up
// anywhere in the mail but are written ahead of the body.
struct MhsWriter {
    QString out;
    QString styles;
    SanitizedMail* result = nullptr;
    MailHtmlSanitizer::RemoteImages images = MailHtmlSanitizer::RemoteImages::held;
    // Inside a <picture>: the best candidate of its first <source srcset>, for an <img> in it
    // that has no source of its own.
    QString pictureSource;

    // Counts what a dropped element (and everything in it) would have fetched.
    void countFetches(const GumboNode* n, int depth) {
        // Past the depth limit nothing more is counted, which bounds the recursion.
        if (!n || depth > MailHtmlSanitizer::kMaxDepth || !mhsIsElement(n)) return;
        const GumboElement& e = n->v.element;
        const QString en = mhsName(e);
        for (unsigned i = 0; i < e.attributes.length; ++i) {
            const GumboAttribute* a = mhsAttrAt(e, i);
            const QString an = mhsAttrName(a);
            // A plain link is no fetch, so href passes this test only to be narrowed below to the
            // elements that load their target; a prefixed name such as "xlink:href" counts on any
            // element.
            if (mhsFetchAttributes().contains(an) || an == QLatin1String("href") || an.endsWith(QLatin1String(":href"))) {
                const QString v = mhsAttrValue(a);
                // isRemote() sees only the start of a value, while a srcset may name its remote
                // address later, hence the search for a scheme anywhere in it.
                if (MailHtmlSanitizer::isRemote(v) || v.contains(QLatin1String("http:"), Qt::CaseInsensitive) ||
                    v.contains(QLatin1String("https:"), Qt::CaseInsensitive)) {
                    // A link is not fetched; only fetching attributes and link elements count.
                    if (an != QLatin1String("href") || en == QLatin1String("link") || en == QLatin1String("image") ||
                        en == QLatin1String("use"))
                        ++result->remoteRefs;
                }
            } else if (an == QLatin1String("style")) {
                QStringList remote;
                // Run for the addresses it finds; the returned text is not needed, as the element
                // is not written. Only the count grows here: remoteImages stays limited to
                // addresses that were kept.
                MailHtmlSanitizer::cleanCss(mhsAttrValue(a), false, &remote);
                result->remoteRefs += int(remote.size());
            }
        }
        if (en == QLatin1String("style")) result->remoteRefs += mhsSheetRemotes(mhsContent(n));
        for (unsigned i = 0; i < e.children.length; ++i) countFetches(mhsChildAt(e.children, i), depth + 1);
    }

    void text(const GumboNode* n) {
        if (n->v.text.text) mhsEscape(out, QString::fromUtf8(n->v.text.text), false);
    }

    // Only the text of a subtree, iteratively: whatever its depth, no recursion.
    void textOnly(const GumboNode* root) {
        QList<const GumboNode*> stack{root};
        while (!stack.isEmpty()) {
            const GumboNode* n = stack.takeLast();
            if (mhsIsText(n)) {
                text(n);
            } else if (mhsIsElement(n) && !mhsDroppedElements().contains(mhsName(n->v.element))) {
                const GumboVector& kids = n->v.element.children;
                // Pushed last to first because the stack gives back its newest item: children A,
                // B, C go on as C, B, A and come off as A, B, C, each followed by its own content
                // before the next sibling, so the text keeps its order.
                for (unsigned i = kids.length; i > 0; --i) stack.append(mhsChildAt(kids, i - 1));
            }
        }
    }

    // `depth` is the level of the children themselves; a caller inside element() passes its own
    // level plus one. Nodes that are neither text nor element, such as comments, are skipped.
    void children(const GumboVector& kids, int depth) {
        for (unsigned i = 0; i < kids.length; ++i) {
            const GumboNode* n = mhsChildAt(kids, i);
            if (mhsIsText(n)) text(n);
            else if (mhsIsElement(n)) element(n, depth);
        }
    }

    void element(const GumboNode* n, int depth) {
        const GumboElement& e = n->v.element;
        // Foreign content (svg, math and what they hold) never comes out.
        const QString name = e.tag_namespace == GUMBO_NAMESPACE_HTML ? mhsName(e) : QStringLiteral("svg");
        // Has to come before the test for dropped elements, since "style" is in that set too and
        // the rules would be lost.
        if (name == QLatin1String("style")) {
            const QString css = mhsContent(n);
            QStringList remote;
            const QString clean = MailHtmlSanitizer::cleanCss(css, true, &remote, images, &result->remoteMasks);
            // Imports and font sources are dropped but still count as remote content.
            result->remoteRefs += std::max(int(remote.size()), mhsSheetRemotes(css));
            result->remoteImages += remote;
            if (!clean.isEmpty()) styles += clean + QLatin1Char('\n');
            return;
        }
        if (mhsDroppedElements().contains(name)) {
            countFetches(n, depth);
            return;
        }
        // Ends the mutual recursion of element() and children(), which would otherwise use up the
        // stack on deeply nested input.
        if (depth >= MailHtmlSanitizer::kMaxDepth) {
            textOnly(n);
            return;
        }
        if (name == QLatin1String("picture")) {
            // Its <source> elements are dropped; the first one's best candidate serves the
            // <img> in it that has no source of its own.
            QString best;
            // Stops at the first <source> whose srcset yields a candidate; one with an empty
            // srcset is passed over.
            for (unsigned i = 0; i < e.children.length && best.isEmpty(); ++i) {
                const GumboNode* c = mhsChildAt(e.children, i);
                if (!mhsIsElement(c) || mhsName(c->v.element) != QLatin1String("source")) continue;
                for (unsigned j = 0; j < c->v.element.attributes.length; ++j) {
                    const GumboAttribute* a = mhsAttrAt(c->v.element, j);
                    if (mhsAttrName(a) == QLatin1String("srcset")) best = MailHtmlSanitizer::bestCandidate(mhsAttrValue(a));
                }
            }
            // The outer value is put back after the children, so a nested <picture> neither leaks
            // its source to later siblings nor inherits one it lacks. The <source> children
            // themselves go through the dropped branch, where countFetches() looks at their
            // srcset.
            const QString outer = std::exchange(pictureSource, best);
            children(e.children, depth + 1);
            pictureSource = outer;
            return;
        }
        if (name == QLatin1String("details") || name == QLatin1String("summary")) {
            // Shown open, as plain blocks without their attributes: the summary's words stand on
            // a line of their own above the body's (they ran together as "detailsbody").
            out += QLatin1String("<div>");
            children(e.children, depth + 1);
            out += QLatin1String("</div>");
            return;
        }
        if (!mhsKeptElements().contains(name)) {  // html, body, head, form, label, unknown: their content only
            children(e.children, depth + 1);
            return;
        }
        QString attrs;
        // Cleared when an <img> has a src that is refused or empty; the whole element is then left
        // out, not just the attribute. The loop still runs to its end, so remote references in the
        // remaining attributes are counted.
        bool keep = true;
        bool hasSrc = false;
        QString srcset;
        for (unsigned i = 0; i < e.attributes.length; ++i) {
            const GumboAttribute* a = mhsAttrAt(e, i);
            const QString an = mhsAttrName(a);
            const QString v = mhsAttrValue(a);
            // Stays empty unless a branch below fills it, and an empty value means the attribute
            // is not written. That is how event handlers, id, class and other unlisted names
            // disappear.
            QString safe;
            if (an == QLatin1String("href") && name == QLatin1String("a")) {
                safe = MailHtmlSanitizer::safeLink(v);
            } else if (an == QLatin1String("src") && name == QLatin1String("img")) {
                hasSrc = true;
                safe = MailHtmlSanitizer::safeImage(v);
                // Tested on the raw value, not on `safe`, so a remote address that was refused
                // still raises the count while only a kept one is listed.
                if (MailHtmlSanitizer::isRemote(v)) {
                    ++result->remoteRefs;
                    if (!safe.isEmpty()) result->remoteImages.append(safe);
                }
                // A relative address such as "logo.png" ends here too: safeImage() refuses it, as
                // a mail has no base to resolve it against.
                if (safe.isEmpty()) keep = false;
            } else if (an == QLatin1String("background")) {
                safe = MailHtmlSanitizer::safeImage(v);
                if (MailHtmlSanitizer::isRemote(v)) {
                    ++result->remoteRefs;
                    if (!safe.isEmpty()) result->remoteImages.append(safe);
                }
            } else if (an == QLatin1String("style")) {
                QStringList remote;
                safe = MailHtmlSanitizer::cleanCss(v, false, &remote, images, &result->remoteMasks);
                result->remoteRefs += int(remote.size());
                result->remoteImages += remote;
            } else if (mhsLayoutAttributes().contains(an)) {
                // A value with "(" or "javascript" in it is refused whole. The cut to 512
                // characters comes before escaping, so it can never split an entity such as &amp;.
                if (!v.contains(QLatin1String("javascript"), Qt::CaseInsensitive) && !v.contains(QLatin1Char('(')))
                    safe = v.left(512);
            } else if (mhsFetchAttributes().contains(an)) {
                // Counted but not written. The value may be a list, so it is searched throughout;
                // it adds at most one to the count, however many addresses it holds. An <img>'s
                // srcset is kept aside for the step after the loop.
                if (v.contains(QLatin1String("http"), Qt::CaseInsensitive) || v.contains(QLatin1String("//"))) ++result->remoteRefs;
                if (an == QLatin1String("srcset") && name == QLatin1String("img")) srcset = v;
            }
            if (safe.isEmpty()) continue;
            // The name can go out unescaped because `safe` is filled only for names that matched a
            // fixed word or a set entry. The value is always quoted and escaped.
            attrs += QLatin1Char(' ') + an + QLatin1String("=\"");
            mhsEscape(attrs, safe, true);
            attrs += QLatin1Char('"');
        }
        if (!keep) return;
        if (name == QLatin1String("img") && !hasSrc) {
            // Given only by a set of candidates (its own srcset, or its <picture>'s source): the
            // best of them becomes its source, checked as any source is. Remote, it loads only
            // once the reader has asked for images, as every remote picture.
            const QString candidate = srcset.isEmpty() ? pictureSource : MailHtmlSanitizer::bestCandidate(srcset);
            const QString safe = candidate.isEmpty() ? QString() : MailHtmlSanitizer::safeImage(candidate);
            if (!safe.isEmpty()) {
                // The count is not raised here: the srcset was already examined for it, either in
                // the loop above or by countFetches() for a <source>.
                if (MailHtmlSanitizer::isRemote(candidate)) result->remoteImages.append(safe);
                attrs += QStringLiteral(" src=\"");
                mhsEscape(attrs, safe, true);
                attrs += QLatin1Char('"');
            }
        }
        // `name` has passed the kept set, so it is a plain word that needs no escaping.
        out += QLatin1Char('<') + name + attrs + QLatin1Char('>');
        static const QSet<QString> voids{QStringLiteral("br"), QStringLiteral("hr"), QStringLiteral("img"), QStringLiteral("col"),
                                         QStringLiteral("wbr")};
        // These elements have no end tag and no content in HTML. For the others the end tag
        // follows the children, so the output nests properly even when the mail's own tags did
        // not, as the parser has already repaired the tree.
        if (voids.contains(name)) return;
        children(e.children, depth + 1);
        out += QLatin1String("</") + name + QLatin1Char('>');
    }
};

}  // namespace

QString MailHtmlSanitizer::bestCandidate(const QString& srcset) {
    // Candidates are an address (no blanks in it; a comma ends it only at its end, as a data:
    // address holds commas) and an optional descriptor ("480w", "2x") up to the next comma.
    QString best;
    // Below any real value, so the first candidate always wins against it.
    double bestValue = -1;
    const qsizetype n = srcset.size();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && (srcset.at(i).isSpace() || srcset.at(i) == QLatin1Char(','))) ++i;
        const qsizetype start = i;
        while (i < n && !srcset.at(i).isSpace()) ++i;
        QString url = srcset.mid(start, i - start);
        bool descriptorFollows = true;
        // A comma at the end of the address closes the candidate with no descriptor: in "a.png,
        // b.png 2x" the first piece read is "a.png,", which becomes "a.png" with value 1, and
        // "b.png" then wins with 2.
        while (url.endsWith(QLatin1Char(','))) {
            url.chop(1);
            descriptorFollows = false;
        }
        QString descriptor;
        if (descriptorFollows) {
            const qsizetype d = i;
            while (i < n && srcset.at(i) != QLatin1Char(',')) ++i;
            descriptor = srcset.mid(d, i - d).trimmed();
        }
        // Happens when only blanks or commas were left at the end of the list.
        if (url.isEmpty()) continue;
        // The value of a candidate whose descriptor is missing, unreadable or not above zero,
        // matching the implied "1x". Widths and densities are compared as bare numbers.
        double value = 1;
        if (descriptor.endsWith(QLatin1Char('w'), Qt::CaseInsensitive) || descriptor.endsWith(QLatin1Char('x'), Qt::CaseInsensitive)) {
            bool ok = false;
            const double v = descriptor.chopped(1).toDouble(&ok);
            if (ok && v > 0) value = v;
        }
        // Strictly greater, so the earlier of two equal candidates stays.
        if (value > bestValue) {
            bestValue = value;
            best = url;
        }
    }
    return best;
}

bool MailHtmlSanitizer::isRemote(const QString& address) {
    const QString s = mhsAddress(address);
    // Wider than what safeImage() accepts: browsers read "\" as "/" in such addresses and also
    // take "http:host" without slashes. These forms count as remote even though they are refused
    // as a source.
    return mhsStarts(s, QLatin1String("http:")) || mhsStarts(s, QLatin1String("https:")) || s.startsWith(QLatin1String("//")) ||
           s.startsWith(QLatin1String("\\\\")) || s.startsWith(QLatin1String("/\\")) || s.startsWith(QLatin1String("\\/"));
}

QString MailHtmlSanitizer::safeLink(const QString& href) {
    QString s = mhsAddress(href);
    // Refused rather than converted, since a browser and other readers may disagree on which part
    // of such an address is the host.
    if (s.contains(QLatin1Char('\\'))) return {};
    if (s.startsWith(QLatin1String("//"))) s.prepend(QLatin1String("https:"));
    if (mhsStarts(s, QLatin1String("http://")) || mhsStarts(s, QLatin1String("https://")) || mhsStarts(s, QLatin1String("mailto:")) ||
        mhsStarts(s, QLatin1String("tel:")))
        return s;
    // Relative addresses, fragments such as "#top" and every other scheme end here; the <a> is
    // then written without an href and keeps its text.
    return {};
}

QString MailHtmlSanitizer::safeImage(const QString& src) {
    QString s = mhsAddress(src);
    if (s.contains(QLatin1Char('\\'))) return {};
    if (s.startsWith(QLatin1String("//"))) s.prepend(QLatin1String("https:"));
    if (mhsStarts(s, QLatin1String("http://")) || mhsStarts(s, QLatin1String("https://")) || mhsStarts(s, QLatin1String("cid:")))
        return s;
    // Bitmap types only; image/svg+xml does not match, as SVG is a document format of its own. The
    // closing [;,] makes the type name end there, so "image/pngx" is no match.
    static const QRegularExpression dataImage(QStringLiteral("^data:image/(png|jpe?g|gif|webp|bmp)[;,]"),
                                              QRegularExpression::CaseInsensitiveOption);
    if (dataImage.match(s).hasMatch()) return s;
    return {};
}

QString MailHtmlSanitizer::cleanCss(const QString& input, bool sheet, QStringList* remote, RemoteImages images, int* masks) {
    // A CSS escape can spell any letter (u\72l( is url( to a browser), so the plain text searches
    // below would miss it. Refusing the backslash keeps those searches valid.
    if (input.contains(QLatin1Char('\\')) || input.contains(QChar(0))) return {};
    // Comments out first: they can split a keyword in two.
    QString css;
    css.reserve(input.size());
    for (qsizetype i = 0; i < input.size(); ++i) {
        if (input.at(i) == QLatin1Char('/') && i + 1 < input.size() && input.at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = input.indexOf(QLatin1String("*/"), i + 2);
            // An unclosed comment swallows the rest of the text, as it does in a browser.
            if (end < 0) break;
            i = end + 1;
            css += QLatin1Char(' ');
            continue;
        }
        if (input.at(i) == QLatin1Char('<')) continue;  // never closes the style element it is written into
        css += input.at(i);
    }
    if (sheet) {
        static const QRegularExpression atRules(QStringLiteral("@(import|charset|namespace)[^;{}]*;?"),
                                                QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression fontFace(QStringLiteral("@font-face\\s*\\{[^}]*\\}?"), QRegularExpression::CaseInsensitiveOption);
        // Taken out before the search for banned words, which also lists @import and @font-face: a
        // well-formed rule costs only itself, while a remnant these patterns miss makes the whole
        // sheet empty.
        css.replace(atRules, QStringLiteral(" "));
        css.replace(fontFace, QStringLiteral(" "));
    }
    QString squeezed = css.toLower();
    squeezed.remove(QRegularExpression(QStringLiteral("\\s")));
    static const QStringList banned{QStringLiteral("expression("), QStringLiteral("javascript:"), QStringLiteral("vbscript:"),
                                    QStringLiteral("-moz-binding"), QStringLiteral("behavior:"), QStringLiteral("behaviour:"),
                                    QStringLiteral("@import"), QStringLiteral("@font-face"), QStringLiteral("image-set("),
                                    QStringLiteral("src("), QStringLiteral("element("), QStringLiteral("cross-fade(")};
    for (const QString& b : banned)
        if (squeezed.contains(b)) return {};
    // A style attribute holds bare declarations, so braces or at-rules mean it is something else.
    if (!sheet && (squeezed.contains(QLatin1Char('{')) || squeezed.contains(QLatin1Char('}')) || squeezed.contains(QLatin1Char('@'))))
        return {};

    // Group 1 is the opening quote, if there is one, and \1 asks for the same one at the end.
    // Group 2 excludes quotes and brackets, which the rewritten url("...") below depends on.
    static const QRegularExpression urlRe(QStringLiteral("url\\(\\s*(['\"]?)([^'\"()]*)\\1\\s*\\)"), QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype last = 0;
    int matched = 0;
    MhsDeclarations declarations(css);
    QRegularExpressionMatchIterator it = urlRe.globalMatch(css);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Counts every url() read, refused ones included, for the comparison at the end.
        ++matched;
        out += css.mid(last, m.capturedStart() - last);
        last = m.capturedEnd();
        const QString property = declarations.propertyAt(m.capturedStart());
        declarations.propertyAt(m.capturedEnd());
        const QString address = m.captured(2);
        const QString safe = MailHtmlSanitizer::safeImage(address);
        if (safe.isEmpty()) {
            out += QLatin1String("none");
            continue;
        }
        const bool isRemoteAddress = isRemote(address);
        // Filled before the mask test, so a remote mask picture is reported even when it is then
        // replaced by "none".
        if (isRemoteAddress && remote) remote->append(safe);
        if (isRemoteAddress && mhsMaskProperties().contains(property)) {
            if (masks) ++*masks;
            if (images == RemoteImages::held) {
                out += QLatin1String("none");
                continue;
            }
        }
        // `safe` cannot close this string early: the pattern let no quote or bracket into the
        // address, safeImage() refuses backslashes, and line breaks were removed.
        out += QLatin1String("url(\"") + safe + QLatin1String("\")");
    }
    out += css.mid(last);
    // A url( that the pattern could not read (quotes or brackets inside) is not let through.
    if (squeezed.count(QLatin1String("url(")) != matched) return {};
    return out.trimmed();
}

SanitizedMail MailHtmlSanitizer::clean(const QString& html, RemoteImages images) {
    SanitizedMail result;
    if (html.trimmed().isEmpty()) return result;
    // Must live until the walk is over, because the tree points into it for the names of unknown
    // elements.
    QByteArray bytes = html.toUtf8();
    if (bytes.size() > kMaxInput) {
        // The limit is in bytes, so the cut can fall inside a multi-byte character or a tag; the
        // parser accepts such an ending and closes what is open.
        bytes.truncate(kMaxInput);
        result.truncated = true;
    }
    GumboOutput* doc = gumbo_parse_with_options(&kGumboDefaultOptions, bytes.constData(), size_t(bytes.size()));
    if (!doc) return result;
    MhsWriter w;
    w.result = &result;
    w.images = images;
    // Starts at the children of the root <html> element, normally head and body, at depth 0. A
    // direct child of body is thus at depth 1, although body's own tags are not written.
    if (doc->root && mhsIsElement(doc->root)) w.children(doc->root->v.element.children, 0);
    // The writer holds copies in QStrings, so nothing it gathered refers to the tree any more.
    gumbo_destroy_output(&kGumboDefaultOptions, doc);
    // Only the list is made unique: one logo used three times leaves remoteRefs at 3 and one entry
    // here.
    result.remoteImages.removeDuplicates();
    if (!w.styles.isEmpty()) result.html = QLatin1String("<style>") + w.styles + QLatin1String("</style>");
    result.html += w.out;
    return result;
}

}  // namespace lettra

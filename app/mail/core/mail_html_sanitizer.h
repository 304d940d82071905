#pragma once
// Mail HTML is hostile input. MailHtmlSanitizer parses it with a real HTML5 parser (gumbo, which
// builds the same tree from any input as a browser does) and writes back only what an
// allowlist admits: text and layout elements with their layout attributes. Scripts, frames,
// objects, forms and their controls, meta, link, base, svg, media, event handlers, CSS
// expressions and @import never come out. Links keep only http, https, mailto and tel
// addresses; images only data, cid and http(s) sources. Remote references (image sources, CSS
// url()s, table backgrounds, srcset, poster …) are counted whether they were kept or dropped,
// so the reader can say that remote content is held back. Pure function, safe on a worker.
#include "app_export.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace lettra {

struct QUILTA_APP_EXPORT SanitizedMail {
    QString html;               // the safe fragment (one <style> block first when the mail had styles)
    int remoteRefs = 0;         // remote references found, kept or dropped
    QStringList remoteImages;   // the http(s) image addresses kept (sources and backgrounds)
    int remoteMasks = 0;        // masks with a remote picture found (left out while images are held)
    bool truncated = false;     // the input was longer than kMaxInput and was cut
};

class QUILTA_APP_EXPORT MailHtmlSanitizer {
public:
    static constexpr qsizetype kMaxInput = 8 * 1024 * 1024;  // UTF-8 bytes
    static constexpr int kMaxDepth = 400;                     // deeper content is kept as text only

    // Whether the reader asked for the remote pictures of the body. Until then a mask with a
    // remote picture (mask, mask-image and their -webkit- forms) loses that picture ("none"): a
    // mask whose picture does not load hides everything under it, the text included.
    enum class RemoteImages { held, shown };

    static SanitizedMail clean(const QString& html, RemoteImages images = RemoteImages::held);

    // A style attribute's or style sheet's text made safe: comments, @import, @font-face and
    // @charset removed; anything with escapes, expressions, bindings or script addresses
    // dropped whole (empty result); url()s other than data images, cid and http(s) become
    // "none", as do remote mask pictures while `images` are held. Remote addresses found are
    // appended to `remote`, and the remote masks are counted in `masks`.
    static QString cleanCss(const QString& css, bool sheet, QStringList* remote, RemoteImages images = RemoteImages::held,
                            int* masks = nullptr);
    // A link address that may be followed (http, https, mailto, tel; "//host" as https), or "".
    static QString safeLink(const QString& href);
    // An image source that may be shown: data images, cid, http(s) ("//host" as https), or "".
    static QString safeImage(const QString& src);
    // The best candidate of a srcset (the widest, or the highest density; the first of equals).
    static QString bestCandidate(const QString& srcset);
    static bool isRemote(const QString& address);
};

}  // namespace lettra

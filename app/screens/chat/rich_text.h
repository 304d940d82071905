#pragma once
// The small Markdown subset of message texts: headings, rules and list markers per line; pictures,
// links, bare web addresses, bold, emphasis and inline code within lines. Everything else (mentions,
// HTML, quotes, tables) is shown exactly as written: the runs only ever carry plain text.
#include "app_export.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>

#include <optional>

class QTextDocument;

namespace quilta {

struct QUILTA_APP_EXPORT RichSpan {
    enum class Kind { Plain, Highlight, Link, Image, Bold, Code };
    Kind kind = Kind::Plain;
    QString text;    // what is shown (empty for pictures)
    QString target;  // link target or picture address

    bool operator==(const RichSpan&) const = default;
};

// The block step: headings become bold lines, rules vanish, list markers become "• ", runs of
// three or more line breaks become two. A text without any block mark comes back unchanged.
QUILTA_APP_EXPORT QString blockMarkdown(const QString& text);

// The inline runs of a message text. `highlight` (a search text) is marked, ignoring case, inside
// plain stretches. No character of the text is lost except the markup itself.
QUILTA_APP_EXPORT QList<RichSpan> richSpans(const QString& text, const QString& highlight = {});

// The address of the first link of a text that is not a picture; none when there is no such link.
QUILTA_APP_EXPORT std::optional<QString> firstLink(const QString& text);

// Whether an address ends in a picture file extension (optionally followed by a query).
QUILTA_APP_EXPORT bool isImageAddress(const QString& address);

struct RichStyle {
    QFont font;
    QColor text;
    QColor link;
    double lineHeight = 1.35;
};

// Anchors of picture runs in a filled document start with this prefix; link anchors are the target.
inline constexpr const char* kRichImageAnchor = "quilta-image:";

// Fills `doc` with the runs in the style. Pictures show the image cache's picture at most
// 220 × 260 px once it is loaded, a grey placeholder until then. Returns whether any run is a picture.
QUILTA_APP_EXPORT bool fillRichDocument(QTextDocument& doc, const QList<RichSpan>& spans, const RichStyle& style,
                                        double devicePixelRatio = 1.0);

}  // namespace quilta

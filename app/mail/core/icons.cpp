/*
 * Turns an icon name and a colour into an SVG document, a QImage or a QIcon. The steps build on
 * one another: icon() calls image(), image() renders what svg() returns, and svg() wraps the shape
 * found in one table of path fragments in a root element that carries the stroke settings. A name
 * the table lacks falls through to the help shape, so callers get a picture rather than an error.
 * Nothing rendered is kept: a repeated call parses and paints again, and the shared data is
 * constant.
 */
#include "mail/core/icons.h"

#include <QtCore/QHash>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtSvg/QSvgRenderer>

namespace lettra {

namespace {

// Shapes of each icon, drawn for this module on a 24 × 24 grid.
const QHash<QString, const char*>& mailIconShapes() {
    // Built on the first call and kept for the process; the values point at string literals, so
    // the table owns no text. The fragments set no stroke of their own and inherit colour, width
    // and caps from the root element svg() writes. That is why a dot can be a line of almost no
    // length: "M12 18h.01" in "alert" shows as a round spot 2 units wide, because the round caps
    // remain. A new shape must stay within 0 to 24 on both axes, or the view box cuts it off.
    static const QHash<QString, const char*> shapes{
        {QStringLiteral("menu"), R"(<path d="M4 6h16M4 12h16M4 18h16"/>)"},
        {QStringLiteral("edit"), R"(<path d="M4 20h4L19 9l-4-4L4 16z"/><path d="M13 7l4 4"/>)"},
        {QStringLiteral("inbox"), R"(<path d="M3 13l3-8h12l3 8v6H3z"/><path d="M3 13h5l1 3h6l1-3h5"/>)"},
        {QStringLiteral("send"), R"(<path d="M21 3L10 14"/><path d="M21 3l-7 18-4-7-7-4z"/>)"},
        {QStringLiteral("copy"), R"(<rect x="8" y="8" width="12" height="12" rx="2"/><path d="M16 8V5a1 1 0 0 0-1-1H5a1 1 0 0 0-1 1v10a1 1 0 0 0 1 1h3"/>)"},
        {QStringLiteral("globe"), R"(<circle cx="12" cy="12" r="9"/><path d="M3 12h18"/><path d="M12 3c3 3 3 15 0 18c-3-3-3-15 0-18z"/>)"},
        {QStringLiteral("file"), R"(<path d="M6 3h8l5 5v13H6z"/><path d="M14 3v5h5"/>)"},
        {QStringLiteral("alert"), R"(<path d="M12 3l10 18H2z"/><path d="M12 10v5"/><path d="M12 18h.01"/>)"},
        {QStringLiteral("trash"), R"(<path d="M4 7h16"/><path d="M9 7V4h6v3"/><path d="M6 7l1 13h10l1-13"/><path d="M10 11v6M14 11v6"/>)"},
        {QStringLiteral("refresh"), R"(<path d="M20 11a8 8 0 0 0-14-5L4 8"/><path d="M4 3v5h5"/><path d="M4 13a8 8 0 0 0 14 5l2-2"/><path d="M20 21v-5h-5"/>)"},
        {QStringLiteral("sparkles"), R"(<path d="M10 3l2 5 5 2-5 2-2 5-2-5-5-2 5-2z"/><path d="M18 14l1 2.5 2.5 1-2.5 1-1 2.5-1-2.5-2.5-1 2.5-1z"/>)"},
        {QStringLiteral("reply"), R"(<path d="M9 6l-5 5 5 5"/><path d="M4 11h10a6 6 0 0 1 6 6v2"/>)"},
        {QStringLiteral("back"), R"(<path d="M20 12H4"/><path d="M10 6l-6 6 6 6"/>)"},
                {QStringLiteral("settings"), R"(<circle cx="12" cy="12" r="3"/><path d="M10.3 3h3.4l.6 2.5 1.8 1 2.4-.8 1.7 2.9-1.9 1.8v2.1l1.9 1.8-1.7 2.9-2.4-.8-1.8 1-.6 2.6h-3.4l-.6-2.6-1.8-1-2.4.8-1.7-2.9 1.9-1.8v-2.1L3.8 8.6l1.7-2.9 2.4.8 1.8-1z"/>)"},
        {QStringLiteral("search"), R"(<circle cx="11" cy="11" r="7"/><path d="M16 16l5 5"/>)"},
        {QStringLiteral("x"), R"(<path d="M6 6l12 12M18 6L6 18"/>)"},
        {QStringLiteral("logout"), R"(<path d="M10 4H5v16h5"/><path d="M15 8l4 4-4 4"/><path d="M19 12H9"/>)"},
        {QStringLiteral("mail"), R"(<rect x="3" y="5" width="18" height="14" rx="2"/><path d="M3 7l9 6 9-6"/>)"},
        {QStringLiteral("lock"), R"(<rect x="5" y="11" width="14" height="10" rx="2"/><path d="M8 11V7a4 4 0 0 1 8 0v4"/>)"},
        {QStringLiteral("tag"), R"(<path d="M3 3h8l10 10-8 8L3 11z"/><circle cx="7.5" cy="7.5" r="1"/>)"},
        {QStringLiteral("users"), R"(<circle cx="9" cy="8" r="3.5"/><path d="M2 20c0-4 3-6 7-6s7 2 7 6"/><path d="M16 4.5a3.5 3.5 0 0 1 0 7"/><path d="M18 14c2.5.7 4 2.7 4 6"/>)"},
        {QStringLiteral("info"), R"(<circle cx="12" cy="12" r="9"/><path d="M12 11v6"/><path d="M12 7.5h.01"/>)"},
        {QStringLiteral("paperclip"), R"(<path d="M20 11l-8 8a5 5 0 0 1-7-7l8.5-8.5a3.5 3.5 0 0 1 5 5L10 17a2 2 0 0 1-3-3l7.5-7.5"/>)"},
        {QStringLiteral("download"), R"(<path d="M12 3v12"/><path d="M7 10l5 5 5-5"/><path d="M4 20h16"/>)"},
        {QStringLiteral("check"), R"(<path d="M4 12l5 5L20 6"/>)"},
        {QStringLiteral("filter"), R"(<path d="M3 5h18l-7 8v6l-4 2v-8z"/>)"},
        {QStringLiteral("clock"), R"(<circle cx="12" cy="12" r="9"/><path d="M12 7v5l3 3"/>)"},
        {QStringLiteral("calendar"), R"(<rect x="3" y="5" width="18" height="16" rx="2"/><path d="M3 10h18"/><path d="M8 3v4M16 3v4"/>)"},
        {QStringLiteral("bug"), R"(<rect x="7" y="8" width="10" height="13" rx="5"/><path d="M9 5l1.5 3M15 5l-1.5 3"/><path d="M3 13h4M17 13h4M4 8l3 2M20 8l-3 2M4 19l3-2M20 19l-3-2"/>)"},
        {QStringLiteral("chat"), R"(<path d="M4 5h16v11H9l-5 4z"/>)"},
        {QStringLiteral("robot"), R"(<rect x="4" y="8" width="16" height="12" rx="3"/><path d="M12 4v4"/><circle cx="12" cy="3.5" r="0.5"/><circle cx="9" cy="14" r="1"/><circle cx="15" cy="14" r="1"/><path d="M2 13v3M22 13v3"/>)"},
        {QStringLiteral("archive"), R"(<rect x="3" y="4" width="18" height="5" rx="1"/><path d="M5 9v11h14V9"/><path d="M10 13h4"/>)"},
        {QStringLiteral("chevLeft"), R"(<path d="M15 5l-7 7 7 7"/>)"},
        {QStringLiteral("chevRight"), R"(<path d="M9 5l7 7-7 7"/>)"},
        {QStringLiteral("eye"), R"(<path d="M2 12s4-7 10-7 10 7 10 7-4 7-10 7S2 12 2 12z"/><circle cx="12" cy="12" r="3"/>)"},
        {QStringLiteral("plus"), R"(<path d="M12 5v14M5 12h14"/>)"},
        {QStringLiteral("user"), R"(<circle cx="12" cy="8" r="4"/><path d="M4 21c0-4.5 3.5-7 8-7s8 2.5 8 7"/>)"},
        {QStringLiteral("userPlus"), R"(<circle cx="9" cy="8" r="4"/><path d="M2 21c0-4.5 3-7 7-7s7 2.5 7 7"/><path d="M19 8v6M16 11h6"/>)"},
        {QStringLiteral("userCheck"), R"(<circle cx="9" cy="8" r="4"/><path d="M2 21c0-4.5 3-7 7-7s7 2.5 7 7"/><path d="M16 11l2 2 4-4"/>)"},
        {QStringLiteral("chevronDown"), R"(<path d="M5 9l7 7 7-7"/>)"},
        {QStringLiteral("downloadCloud"), R"(<path d="M7 17a5 5 0 0 1-.5-10A6 6 0 0 1 18 8a4.5 4.5 0 0 1 0 9"/><path d="M12 11v10"/><path d="M9 18l3 3 3-3"/>)"},
        {QStringLiteral("more"), R"(<circle cx="12" cy="5" r="1"/><circle cx="12" cy="12" r="1"/><circle cx="12" cy="19" r="1"/>)"},
        {QStringLiteral("printer"), R"(<path d="M7 9V3h10v6"/><rect x="3" y="9" width="18" height="8" rx="2"/><path d="M7 14h10v7H7z"/>)"},
        {QStringLiteral("external"), R"(<path d="M19 13v6a1 1 0 0 1-1 1H5a1 1 0 0 1-1-1V6a1 1 0 0 1 1-1h6"/><path d="M15 3h6v6"/><path d="M21 3L11 13"/>)"},
        {QStringLiteral("forward"), R"(<path d="M15 6l5 5-5 5"/><path d="M20 11H10a6 6 0 0 0-6 6v2"/>)"},
        {QStringLiteral("replyAll"), R"(<path d="M8 6l-5 5 5 5"/><path d="M12 6l-5 5 5 5"/><path d="M7 11h7a6 6 0 0 1 6 6v2"/>)"},
        {QStringLiteral("star"), R"(<path d="M12 3.5l2.6 5.4 5.9.8-4.3 4.1 1.1 5.9L12 16.9l-5.3 2.8 1.1-5.9-4.3-4.1 5.9-.8z"/>)"},
        // Filled in the icon's colour (the shape's fill names it).
        {QStringLiteral("starFilled"), R"(<path fill="@COLOUR@" d="M12 3.5l2.6 5.4 5.9.8-4.3 4.1 1.1 5.9L12 16.9l-5.3 2.8 1.1-5.9-4.3-4.1 5.9-.8z"/>)"},
    };
    return shapes;
}

// Kept outside the table on purpose of lookup: svg() passes it as the default value, so it is
// drawn for unknown names, while isKnown() has no entry to find for it and names() doesn't list
// it.
const char* const kMailHelpShape = R"(<circle cx="12" cy="12" r="9"/><path d="M9.5 9a2.5 2.5 0 1 1 3.5 2.3c-.7.3-1 .9-1 1.7"/><path d="M12 17h.01"/>)";

}  // namespace

// The names in a fixed order. A QHash gives its keys in no dependable order, so the list is
// written out here instead of being taken from the table. The two must be changed together: a name
// present only here would draw the help icon, and one present only in the table would draw
// correctly but not be listed.
const QStringList& KIcon::names() {
    static const QStringList list{
        QStringLiteral("menu"), QStringLiteral("edit"), QStringLiteral("inbox"), QStringLiteral("send"),
        QStringLiteral("copy"), QStringLiteral("globe"), QStringLiteral("file"), QStringLiteral("alert"),
        QStringLiteral("trash"), QStringLiteral("refresh"), QStringLiteral("sparkles"), QStringLiteral("reply"),
        QStringLiteral("back"), QStringLiteral("settings"), QStringLiteral("search"), QStringLiteral("x"),
        QStringLiteral("logout"), QStringLiteral("mail"), QStringLiteral("lock"), QStringLiteral("tag"),
        QStringLiteral("users"), QStringLiteral("info"), QStringLiteral("paperclip"), QStringLiteral("download"),
        QStringLiteral("check"), QStringLiteral("filter"), QStringLiteral("clock"), QStringLiteral("calendar"),
        QStringLiteral("bug"), QStringLiteral("chat"), QStringLiteral("robot"), QStringLiteral("archive"),
        QStringLiteral("chevLeft"), QStringLiteral("chevRight"), QStringLiteral("eye"), QStringLiteral("plus"),
        QStringLiteral("user"), QStringLiteral("userPlus"), QStringLiteral("userCheck"), QStringLiteral("chevronDown"),
        QStringLiteral("downloadCloud"), QStringLiteral("more"), QStringLiteral("printer"), QStringLiteral("external"),
        QStringLiteral("forward"), QStringLiteral("replyAll"), QStringLiteral("star"), QStringLiteral("starFilled")};
    return list;
}

// Asks the table and not names(), so the answer agrees with what svg() will draw: false means the
// help shape. The match is exact, including case: "chevLeft" is known, "chevleft" is not.
bool KIcon::isKnown(const QString& name) { return mailIconShapes().contains(name); }

QByteArray KIcon::svg(const QString& name, const QColor& color) {
    // A QByteArray made from a char pointer copies the text, so the replacement below changes this
    // copy and leaves the literal in the table as it was.
    QByteArray shape(mailIconShapes().value(name, kMailHelpShape));
    // Changes something in "starFilled" alone, the one shape with the placeholder. The root
    // element says fill="none", so a filled shape has to name its colour itself.
    shape.replace("@COLOUR@", color.name(QColor::HexRgb).toLatin1());
    // HexRgb leaves the alpha out of the colour, so the stroke's alpha travels separately as
    // stroke-opacity. For QColor(255, 0, 0, 128) the root gets stroke="#ff0000" and
    // stroke-opacity="0.502". QByteArray::number writes a decimal point whatever the locale, as
    // SVG requires.
    return QByteArrayLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" width="24" height="24" fill="none" stroke=")") +
           color.name(QColor::HexRgb).toLatin1() + QByteArrayLiteral(R"(" stroke-opacity=")") +
           QByteArray::number(color.alphaF(), 'f', 3) +
           QByteArrayLiteral(R"(" stroke-width="2" stroke-linecap="round" stroke-linejoin="round">)") + shape +
           QByteArrayLiteral("</svg>");
}

QImage KIcon::image(const QString& name, int size, const QColor& color, qreal dpr) {
    // The real pixel count: size 18 at a ratio of 1.25 gives 22.5, rounded to 23. The lower bound
    // of 1 keeps a size of zero or less from producing a null image, on which QPainter cannot
    // begin.
    const int px = qMax(1, qRound(size * dpr));
    QImage img(px, px, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and the SVG paints just its strokes, so the background
    // must be cleared first.
    img.fill(Qt::transparent);
    QSvgRenderer renderer(svg(name, color));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The target is given in real pixels, which is right because the image still has a ratio of 1
    // here. With a ratio of 2 already set, the painter would double these coordinates and just the
    // top left quarter of the icon would land in the image.
    renderer.render(&p, QRectF(0, 0, px, px));
    p.end();
    // Set after painting has ended. It changes no pixel, but makes the image count as size × size
    // logical pixels when drawn: 48 pixels at ratio 2 take up 24.
    img.setDevicePixelRatio(dpr);
    return img;
}

// Holds two renderings, for ratios 1 and 2, and lets QIcon choose by the screen; at other ratios
// it works from these two. QPixmap needs a QGuiApplication, so this cannot run before one exists.
QIcon KIcon::icon(const QString& name, int size, const QColor& color) {
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(image(name, size, color, 1.0)));
    icon.addPixmap(QPixmap::fromImage(image(name, size, color, 2.0)));
    return icon;
}

}  // namespace lettra

/*
 * Paints the two faces of a business card in canvas units and shows them in a widget that scales
 * and caches the result. A face's setData() drops the cached pictures and asks for a repaint;
 * paintEvent() then takes a picture for the current size from picture(), which runs the face's
 * paintCanvas() when none is cached. Images come through a callback that may answer "still
 * loading"; the view notes the key of each image asked for, and an ImageCache update for such a
 * key clears the cache and paints again. The painters themselves keep no state.
 */
#include "screens/partners/business_card_face.h"

#include "widgets/icons.h"
#include "widgets/image_cache.h"
#include "widgets/qr_code.h"
#include "widgets/ui_style.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextLayout>

#include <cmath>

namespace quilta {

namespace {

constexpr double kPx = kCardPx;

QColor argb(quint32 v) { return QColor::fromRgba(v); }

// Size and letter spacing are both given in design pixels and scaled together, so 8 becomes about
// 21.2 canvas units and the proportions of the text hold.
QFont cardFont(double designPx, int weight, double designSpacing = 0) {
    return fixedFont(designPx * kPx, weight, designSpacing * kPx);
}

// The text cut into at most `maxLines` lines of `width`; the last one ends in "…" when cut.
QStringList wrapCardText(const QString& text, const QFont& font, double width, int maxLines) {
    QStringList lines;
    // QTextLayout chooses the break positions; a line's start and length index into `text`, which
    // is how the pieces are cut out below.
    QTextLayout layout(text, font);
    layout.beginLayout();
    int consumed = 0;
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        // Trimming removes the space left at a break, while `consumed` still counts it, so that a
        // text that fits completely is not taken for a cut one.
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
        consumed = line.textStart() + line.textLength();
    }
    layout.endLayout();
    // Text is left over, so the last line must show it. The "…" is added before eliding: if it
    // still fits it simply stays, otherwise elidedText shortens the line and puts its own at the
    // end. The check for an empty list protects last() when no line was made, as with maxLines 0.
    if (consumed < text.size() && !lines.isEmpty()) {
        const QFontMetricsF fm(font);
        lines.last() = fm.elidedText(lines.last() + QStringLiteral("…"), Qt::ElideRight, width);
    }
    return lines;
}

// One line of text in `box`, cut with an ellipsis, placed by `align`.
void drawCardLine(QPainter& p, const QRectF& box, const QString& text, const QFont& font, const QColor& color,
                  Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    p.setFont(font);
    p.setPen(color);
    const QFontMetricsF fm(font);
    p.drawText(box, int(align) | Qt::TextSingleLine, fm.elidedText(text, Qt::ElideRight, box.width()));
}

double lineBox(const QFont& font, double factor) { return QFontMetricsF(font).height() * factor; }

QString stripScheme(const QString& url) {
    QString t = url;
    // The scheme is matched in any letter case, and at most one is removed because the first match
    // returns. The rest of the address keeps its form.
    for (const QString& prefix : {QStringLiteral("https://"), QStringLiteral("http://")})
        if (t.startsWith(prefix, Qt::CaseInsensitive)) return t.mid(prefix.size());
    return t;
}

}  // namespace

QString defaultCardNameMark() { return QStringLiteral("Your Company"); }
QString defaultCardCompanyName() { return QStringLiteral("Your Company"); }
QString defaultCardSlogan() { return QStringLiteral("Good work, done together."); }

bool BusinessCardData::compactName() const {
    int count = 0;
    // Counting in UCS-4 makes a character outside the basic plane count once, not as its two
    // UTF-16 halves. A name of 8 counted characters is not compact, one of 9 is, and
    // paintCardFront() then uses the smaller font.
    for (const char32_t c : name.toUcs4()) {
        if (c == 0x3000 || QChar::isSpace(c)) continue;
        ++count;
    }
    return count > 8;
}

QString BusinessCardData::role() const {
    QStringList parts;
    // Blank parts are dropped before joining, so no separator stands alone. With both blank the
    // result is empty and paintCardFront() leaves out the role line.
    for (const QString& t : {department.trimmed(), title.trimmed()})
        if (!t.isEmpty()) parts.append(t);
    return parts.join(QStringLiteral(" · "));
}

QList<CardContactRow> cardContactRows(const BusinessCardData& d) {
    QList<CardContactRow> rows;
    // Postal code and address share one row, which appears when either is set; the mark and the
    // space after it come only with a postal code.
    if (!d.postal.isEmpty() || !d.address.isEmpty()) {
        const QString postal = d.postal.isEmpty() ? QString() : QStringLiteral("〒") + d.postal + QLatin1Char(' ');
        rows.append({QStringLiteral("location_on"), postal + d.address});
    }
    // The fax number is an addition to the phone row, so it appears only when a phone number is
    // set.
    if (!d.phone.isEmpty()) {
        const QString fax = d.fax.isEmpty() ? QString() : QStringLiteral("\u3000FAX ") + d.fax;
        rows.append({QStringLiteral("call"), d.phone + fax});
    }
    if (!d.mobile.isEmpty()) rows.append({QStringLiteral("smartphone"), d.mobile});
    if (!d.email.isEmpty()) rows.append({QStringLiteral("mail_outline"), d.email});
    if (!d.siteUrl.isEmpty()) rows.append({QStringLiteral("language"), stripScheme(d.siteUrl)});
    return rows;
}

QList<QPair<QString, QString>> cardQrEntries(const BusinessCardData& d) {
    QList<QPair<QString, QString>> entries;
    if (!d.linkedinUrl.isEmpty()) entries.append({QStringLiteral("LinkedIn"), d.linkedinUrl});
    // The address goes in whole, scheme included, because it is what the QR code encodes; only the
    // printed contact row shortens it.
    if (!d.siteUrl.isEmpty()) entries.append({QStringLiteral("Website"), d.siteUrl});
    if (!d.instagramUrl.isEmpty()) entries.append({QStringLiteral("Instagram"), d.instagramUrl});
    return entries;
}

QString cardDivisionIcon(const QString& keyword) {
    const QString k = keyword.toLower();
    // Substring tests on the lowercased keyword, first match wins: a keyword holding both "truck"
    // and "network" gets the truck's icon. An empty keyword matches none and gets the default.
    if (k.contains(QLatin1String("gear")) || k.contains(QLatin1String("cog"))) return QStringLiteral("settings");
    if (k.contains(QLatin1String("truck"))) return QStringLiteral("local_shipping");
    if (k.contains(QLatin1String("bullhorn"))) return QStringLiteral("campaign");
    if (k.contains(QLatin1String("network"))) return QStringLiteral("hub");
    return QStringLiteral("business");
}

void paintCardFront(QPainter& p, const BusinessCardData& d, const QStringList& divisionIcons, const CardImageSourceFn& images) {
    p.fillRect(QRectF(0, 0, kCardCanvasW, kCardCanvasH), Qt::white);
    const QColor navy = argb(0xFF0B3565);

    // 1. Logo box.
    const QRectF logoBox(65, 45, 340, 70);
    bool logoDrawn = false;
    bool logoPending = false;
    if (!d.logoUrl.isEmpty()) {
        // Without an image source the logo counts as failed, not as loading, so the text mark
        // below takes its place at once.
        const CardPicture pic = images ? images(d.logoUrl, 400) : CardPicture{QImage(), true};
        if (!pic.image.isNull()) {
            // The logo is fitted into 340 × 70, kept at the left edge and centred vertically: an
            // 800 × 80 picture becomes 340 × 34 and starts at y 63.
            const QSizeF s = QSizeF(pic.image.size()).scaled(logoBox.size(), Qt::KeepAspectRatio);
            p.drawImage(QRectF(logoBox.left(), logoBox.center().y() - s.height() / 2, s.width(), s.height()), pic.image);
            logoDrawn = true;
        } else {
            // A logo still loading leaves the box empty, which avoids showing the text mark for a
            // moment before the picture arrives. The mark is drawn only when there is no address
            // or the load has failed.
            logoPending = !pic.failed;
        }
    }
    if (!logoDrawn && !logoPending) {
        drawCardLine(p, logoBox, defaultCardNameMark(), cardFont(19, 800, -0.76), argb(0xFF0966C7));
    }

    // 2. Name block.
    double y = 135;
    const double nameW = 460;
    const QString role = d.role();
    if (!role.isEmpty()) {
        const QFont f = cardFont(7.5, 800, 0.3);
        const double h = lineBox(f, 1.0);
        drawCardLine(p, QRectF(65, y, nameW, h), role, f, argb(0xFF172F50));
        y += h;
    }
    // Added with or without a role line, so a card without a role has its name at y 149.
    y += 14;
    {
        // The compact font is about 39.7 units high against 50.3, to give a long name more room in
        // the 460 units; what still does not fit is elided by drawCardLine().
        const QFont f = d.compactName() ? cardFont(15, 900, -0.3) : cardFont(19, 900);
        const double h = QFontMetricsF(f).height() * 1.08;
        drawCardLine(p, QRectF(65, y, nameW, h), d.name, f, navy);
        y += h;
    }
    if (!d.romajiName.isEmpty()) {
        y += 10;
        const QFont f = cardFont(10, 800, 0.4);
        drawCardLine(p, QRectF(65, y, nameW, lineBox(f, 1.0)), d.romajiName, f, argb(0xFF203955));
    }

    // 3. Contact block, anchored at the bottom.
    {
        const QFont companyFont = cardFont(8, 800);
        const QFont rowFont = cardFont(6.1, 600);
        const double rowLine = QFontMetricsF(rowFont).height() * 1.42;
        const double textX = 65 + 28 + 14;
        const double textW = 450 - 28 - 14;
        QList<QPair<CardContactRow, QStringList>> rows;
        // The block is measured before anything is drawn, because it grows upwards from a fixed
        // lower edge and the start depends on the number of wrapped lines. The heights added here
        // must match the steps taken while drawing.
        double total = lineBox(companyFont, 1.0) + 7;
        for (const CardContactRow& r : cardContactRows(d)) {
            // The wrapped lines are kept with their row, so measuring and drawing use the same
            // breaks. A row takes at most two lines of 408 units.
            const QStringList lines = wrapCardText(r.text, rowFont, textW, 2);
            rows.append({r, lines});
            total += rowLine * std::max<qsizetype>(1, lines.size());
        }
        // Puts the end of the last row 46 units above the card's lower edge, at y 504, however
        // many rows there are.
        double cy = kCardCanvasH - 46 - total;
        drawCardLine(p, QRectF(65, cy, 450, lineBox(companyFont, 1.0)), d.companyName, companyFont, navy);
        cy += lineBox(companyFont, 1.0) + 7;
        for (const auto& [row, lines] : rows) {
            // The icon stands beside the first line only; a second line continues under the text,
            // not under the icon.
            paintIcon(p, QRectF(65, cy + 3, 28, rowLine), row.icon, argb(0xFF377FB3), 5.6 * kPx);
            p.setFont(rowFont);
            p.setPen(argb(0xFF183A64));
            for (const QString& line : lines) {
                p.drawText(QRectF(textX, cy, textW, rowLine), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
                cy += rowLine;
            }
        }
    }

    // 4. Divisions.
    if (!d.divisions.isEmpty()) {
        const QFont f = cardFont(8, 800);
        // A row is at least as high as its icon, 11 design pixels or about 29.1 units, and higher
        // if the font needs it.
        const double rowH = std::max(11 * kPx, lineBox(f, 1.0));
        // Gaps of 13 lie between rows only, hence the count less one. Three rows of 29.1 give 87.3
        // + 26 = 113.3, and as the column ends at y 460 it starts at about 346.7.
        const double colH = d.divisions.size() * rowH + (d.divisions.size() - 1) * 13;
        const double right = kCardCanvasW - 190;
        const double bottom = kCardCanvasH - 90;
        const double top = bottom - colH;
        p.fillRect(QRectF(right - 4.5, top, 4.5, colH), argb(0xFF174B7A));
        const double textRight = right - 4.5 - 25;
        const double left = right - 210;
        for (int i = 0; i < d.divisions.size(); ++i) {
            const double ry = top + i * (rowH + 13);
            // Icons are matched to divisions by position. The icon list may be shorter; the
            // divisions beyond it get the default icon.
            const QString icon = cardDivisionIcon(i < divisionIcons.size() ? divisionIcons.at(i) : QString());
            paintIcon(p, QRectF(left, ry, 40, rowH), icon, argb(0xFF3481B8), 11 * kPx);
            const QRectF textBox(left + 40 + 18, ry, textRight - (left + 40 + 18), rowH);
            p.setFont(f);
            p.setPen(argb(0xFF153D69));
            p.drawText(QRectF(textBox.left(), textBox.top(), 1000, rowH), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       d.divisions.at(i));
        }
    }

    // 5. Slogan.
    if (!d.slogan.isEmpty()) {
        const QFont f = cardFont(5.4, 800, 0.378);
        const double h = lineBox(f, 1.0);
        p.setFont(f);
        p.setPen(argb(0xFF74808B));
        // Right-aligned to x 715, with the lower edge of the text box 40 units above the bottom of
        // the card.
        p.drawText(QRectF(0, kCardCanvasH - 40 - h, kCardCanvasW - 195, h), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                   d.slogan);
    }

    // 6. QR column.
    const QList<QPair<QString, QString>> qrs = cardQrEntries(d);
    if (!qrs.isEmpty()) {
        const QFont f = cardFont(5.2, 900);
        const double labelH = QFontMetricsF(f).height() * 1.1;
        // Must equal the sum of the steps of `qy` in the loop below, or the column is no longer
        // centred.
        const double entryH = 3.5 + labelH + 4 + 105 + 3.5;
        const double left = kCardCanvasW - 38 - 140;
        // Centres the entries between y 40 and 510. With a label height of 18 an entry is 134
        // high, so three take 402 of the 470 units and start at y 74.
        double qy = 40 + ((kCardCanvasH - 80) - entryH * qrs.size()) / 2;
        for (const auto& [label, url] : qrs) {
            qy += 3.5;
            p.setFont(f);
            p.setPen(argb(0xFF142D4D));
            p.drawText(QRectF(left, qy, 140, labelH), Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, label);
            qy += labelH + 4;
            // The 105-unit code is centred under its label in the 140-unit column: 732 + 17.5
            // gives x 749.5.
            paintQr(p, QRectF(left + (140 - 105) / 2.0, qy, 105, 105), url);
            qy += 105 + 3.5;
        }
    }
}

void paintCardBack(QPainter& p, const BusinessCardData& d, const CardImageSourceFn& images) {
    const QColor teal = argb(0xFF005477);
    const QColor accent = argb(0xFF23AEDD);
    p.fillRect(QRectF(0, 0, kCardCanvasW, kCardCanvasH), teal);
    p.setRenderHint(QPainter::Antialiasing, true);

    // 1. Two turned square outlines.
    QColor line = accent;
    line.setAlphaF(0.5);
    p.setPen(QPen(line, 2.6));
    p.setBrush(Qt::NoBrush);
    // The boxes describe the squares before turning and reach past the canvas on purpose;
    // BusinessCardFaceView::picture() clips what lies outside.
    for (const QRectF& sq : {QRectF(-300, -100, 750, 750), QRectF(kCardCanvasW + 200 - 550, 0, 550, 550)}) {
        p.save();
        // Moving the origin to the square's centre makes it turn in place. save() and restore()
        // keep the turn from adding up on the second square and from affecting the rest of the
        // face.
        p.translate(sq.center());
        p.rotate(35);
        p.drawRect(QRectF(-sq.width() / 2, -sq.height() / 2, sq.width(), sq.height()));
        p.restore();
    }

    // 2. The bar: white above, accent below, a hard edge between.
    const QRectF bar(kCardCanvasW - 50 - 8, 140, 8, 260);
    // Two separate fills give the hard edge, at y 140 + 124.8 = 264.8.
    p.fillRect(QRectF(bar.left(), bar.top(), 8, 260 * 0.48), Qt::white);
    p.fillRect(QRectF(bar.left(), bar.top() + 260 * 0.48, 8, 260 * 0.52), accent);

    // 3. Wordmark, or 4. the name mark.
    const QString mark = d.wordmarkUrl.isEmpty() ? d.logoUrl : d.wordmarkUrl;
    if (mark.isEmpty()) {
        const QFont f = cardFont(31, 900, 0.62);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(0, 0, kCardCanvasW, kCardCanvasH), Qt::AlignCenter | Qt::TextSingleLine, defaultCardNameMark().toUpper());
        return;
    }
    const CardPicture pic = images ? images(mark, 800) : CardPicture{QImage(), true};
    const QFont tagFont = cardFont(11, 800, 1.32);
    const double tagH = d.tagline.isEmpty() ? 0 : lineBox(tagFont, 1.0);
    QSizeF wordSize;
    if (!pic.image.isNull()) {
        // Laid out 87 high first, then scaled to a width of 380 with the aspect kept: an 800 × 200
        // picture gives 348 × 87 and ends as 380 × 95. The lower limit of 1 on the laid width
        // bounds the height for extremely narrow pictures.
        const QSizeF laid(87.0 * pic.image.width() / std::max(1, pic.image.height()), 87);
        wordSize = QSizeF(380, 380 * laid.height() / std::max(1.0, laid.width()));
    }
    // Height of emblem, gap, wordmark, gap and tagline, to centre them as one column. With a
    // wordmark 95 high and no tagline it is 265, so the column starts at y 142.5. The steps of `y`
    // further down must use the same numbers.
    const double colH = 140 + 8 + wordSize.height() + 22 + tagH;
    double y = (kCardCanvasH - colH) / 2;
    const double cx = kCardCanvasW / 2;
    const QRectF emblem(cx - 70, y, 140, 140);
    if (!pic.image.isNull()) {
        // The wordmark's left part at 140 units high, cut to its first 108 units.
        const double scale = 140.0 / pic.image.height();
        // Converts the 108 units back to source pixels, rounded up and limited to the picture's
        // width. A picture 200 high has scale 0.7, so 155 pixels are taken, which cover 108.5
        // units.
        const int srcW = std::min(pic.image.width(), int(std::ceil(108 / scale)));
        // ARGB32 gives 32-bit pixels with colour not multiplied by alpha, which the QRgb access
        // and the qRgba() values below rely on.
        const QImage part = pic.image.copy(0, 0, srcW, pic.image.height()).convertToFormat(QImage::Format_ARGB32);
        // Both images share their pixels until the first scanLine() call detaches `white`, so
        // `part` keeps the original colours for the second drawing.
        QImage white = part;
        for (int yy = 0; yy < white.height(); ++yy) {
            auto* px = reinterpret_cast<QRgb*>(white.scanLine(yy));
            // Colour becomes white and alpha stays, which leaves the shape of the mark with its
            // soft edges.
            for (int xx = 0; xx < white.width(); ++xx) px[xx] = qRgba(255, 255, 255, qAlpha(px[xx]));
        }
        const QRectF partBox(emblem.left(), emblem.top(), srcW * scale, 140);
        p.drawImage(partBox, white);
        QPainterPath poly;
        // The corner points are relative to the emblem's top left. Inside this polygon the
        // original colours are drawn over the white copy.
        poly.addPolygon(QPolygonF({QPointF(49, 81), QPointF(108, 125), QPointF(108, 140), QPointF(80, 140), QPointF(50, 101)})
                            .translated(emblem.topLeft()));
        poly.closeSubpath();
        p.save();
        // Intersecting keeps the clip already set on the painter, such as the card's edge from
        // picture(); the restore() below lifts the polygon before the circles are drawn.
        p.setClipPath(poly, Qt::IntersectClip);
        p.drawImage(partBox, part);
        p.restore();
    }
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // Both circles are placed from the emblem's right and lower edges and do not depend on the
    // picture, so they also show while it is loading.
    p.drawEllipse(QRectF(emblem.right() - 30, emblem.bottom() - 12 - 30, 30, 30));
    p.setBrush(accent);
    p.drawEllipse(QRectF(emblem.right() - 20 - 11, emblem.bottom() - 46 - 11, 11, 11));
    y += 140 + 8;
    if (!pic.image.isNull()) {
        // The complete wordmark gets the same treatment as the emblem's part: white everywhere,
        // with its own alpha.
        QImage white = pic.image.convertToFormat(QImage::Format_ARGB32);
        for (int yy = 0; yy < white.height(); ++yy) {
            auto* px = reinterpret_cast<QRgb*>(white.scanLine(yy));
            for (int xx = 0; xx < white.width(); ++xx) px[xx] = qRgba(255, 255, 255, qAlpha(px[xx]));
        }
        p.drawImage(QRectF(cx - wordSize.width() / 2, y, wordSize.width(), wordSize.height()), white);
    }
    y += wordSize.height() + 22;
    if (!d.tagline.isEmpty()) {
        p.setFont(tagFont);
        p.setPen(Qt::white);
        p.drawText(QRectF(0, y, kCardCanvasW, tagH), Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, d.tagline);
    }
}

QRectF cardFrameRect(const QRectF& area) {
    // The limiting side decides: an area of 910 × 1100 gives a card of 910 × 550 with 275 units
    // free above and below.
    const QSizeF s = QSizeF(kCardCanvasW, kCardCanvasH).scaled(area.size(), Qt::KeepAspectRatio);
    return QRectF(area.center().x() - s.width() / 2, area.center().y() - s.height() / 2, s.width(), s.height());
}

// ---- BusinessCardFaceView ----

namespace {

// Shadow room around the card, in logical pixels at a card of 560.
constexpr double kShadowPad = 14;

}  // namespace

BusinessCardFaceView::BusinessCardFaceView(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The cache reports updates for all images through one signal; onImageUpdated() picks out the
    // ones this face has asked for.
    connect(&ImageCache::I(), &ImageCache::updated, this, &BusinessCardFaceView::onImageUpdated);
}

void BusinessCardFaceView::setMaxWidth(double maxWidth) {
    maxWidth_ = maxWidth;
    // The limit applies to the card, so the widget may be wider by the shadow room on both sides:
    // 588 for a card of 560.
    setMaximumWidth(int(std::ceil(maxWidth + 2 * kShadowPad)));
    updateGeometry();
}

int BusinessCardFaceView::heightForWidth(int width) const {
    // Mirrors paintEvent(): shadow room off the width, then the card limit. A width of 588 gives a
    // card 560 × 338.5 and, with 28 of vertical room, a height of 367. Widths below 28 count as a
    // card of zero width.
    const double w = std::min<double>(width - 2 * kShadowPad, maxWidth_);
    return int(std::ceil(std::max(0.0, w) * kCardCanvasH / kCardCanvasW + 2 * kShadowPad));
}

QSize BusinessCardFaceView::sizeHint() const {
    const int w = int(std::ceil(maxWidth_ + 2 * kShadowPad));
    return QSize(w, heightForWidth(w));
}

void BusinessCardFaceView::invalidate() {
    cache_.clear();
    // The keys go together with the pictures. The next painting notes again the images it really
    // uses, so an address that was replaced no longer causes repaints.
    watched_.clear();
    update();
}

void BusinessCardFaceView::onImageUpdated(const QString& key) {
    if (watched_.contains(key)) invalidate();
}

CardPicture BusinessCardFaceView::imageFor(const QString& url, int decodeWidth) {
    const QString key = ImageCache::keyFor(url);
    // Noted whatever the state, even for a picture that is ready, so that a later update of it
    // also redraws the face.
    if (!watched_.contains(key)) watched_.append(key);
    const ImageCache::Result r = ImageCache::I().get(url, decodeWidth, false);
    if (r.state == ImageCache::State::Ready && !r.image.isNull()) return {r.image, false};
    // A ready entry with a null image counts as failed; otherwise the front would wait for a logo
    // that never comes and not show its text mark.
    return {QImage(), r.state == ImageCache::State::Failed || (r.state == ImageCache::State::Ready && r.image.isNull())};
}

QImage BusinessCardFaceView::picture(const QSize& size, double dpr) {
    // The ratio is part of the key because it is stored in the image: the same pixel size at
    // another ratio is a different entry.
    const QString key = QStringLiteral("%1x%2@%3").arg(size.width()).arg(size.height()).arg(dpr);
    auto hit = cache_.constFind(key);
    if (hit != cache_.constEnd()) return *hit;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // 3780 dots per metre are about 96 per inch (3780 × 0.0254 = 96.01), the base of the design
    // pixels, so the picture's resolution does not follow the screen.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is changed, stored and returned.
        QPainter p(&image);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        // Each axis has its own factor, so the canvas fills the image exactly even when rounding
        // to whole pixels has shifted the aspect slightly.
        p.scale(size.width() / kCardCanvasW, size.height() / kCardCanvasH);
        p.setClipRect(QRectF(0, 0, kCardCanvasW, kCardCanvasH));
        paintCanvas(p);
    }
    // Set only after painting: a ratio present earlier would make QPainter scale by it on top of
    // the factors above, as `size` is already in device pixels.
    image.setDevicePixelRatio(dpr);
    // Resizing produces a new size at many steps. At five pictures the cache is emptied before the
    // new one goes in, so it never holds more than five.
    if (cache_.size() > 4) cache_.clear();
    cache_.insert(key, image);
    return image;
}

void BusinessCardFaceView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The room is 7 above and 21 below, because the shadow is shifted down; together they are the
    // two pads that heightForWidth() adds.
    const QRectF area = QRectF(rect()).adjusted(kShadowPad, kShadowPad * 0.5, -kShadowPad, -kShadowPad * 1.5);
    QRectF box = cardFrameRect(area);
    // On a widget that is too wide the card is fitted again into a strip of the maximum width,
    // with the same centre both ways.
    if (box.width() > maxWidth_) box = cardFrameRect(QRectF(box.center().x() - maxWidth_ / 2, box.top(), maxWidth_, box.height()));
    if (box.width() < 4) return;
    // A soft drop shadow (0x2E0F2442, 12 down, blur 32 on the canvas scale).
    const double k = box.width() / kCardCanvasW;
    const QColor shadow = QColor::fromRgba(0x2E0F2442);
    p.setPen(Qt::NoPen);
    const int steps = 8;
    // Eight layers, the widest first, each with an eighth of the alpha, add up to a shadow that
    // darkens towards the card. At a card width of 560 the widest reaches about 9.8 out and is
    // shifted 7.4 down, so it ends 17.2 below the card, within the 21 reserved.
    for (int i = steps; i >= 1; --i) {
        QColor c = shadow;
        c.setAlphaF(shadow.alphaF() / steps);
        p.setBrush(c);
        const double spread = 32 * k * i / steps / 2;
        p.drawRoundedRect(box.translated(0, 12 * k).adjusted(-spread, -spread, spread, spread), spread, spread);
    }
    const double dpr = devicePixelRatioF();
    // The picture is made in device pixels to stay sharp: at ratio 2 a box of 560 × 338.5 asks for
    // 1120 × 677.
    const QSize px(int(std::round(box.width() * dpr)), int(std::round(box.height() * dpr)));
    p.drawImage(box, picture(px, dpr));
}

BusinessCardFront::BusinessCardFront(QWidget* parent) : BusinessCardFaceView(parent) { setObjectName(QStringLiteral("card-front")); }

void BusinessCardFront::setData(const BusinessCardData& data, const QStringList& divisionIcons) {
    // Equal data keeps the cached pictures, so callers may set the same card repeatedly without a
    // new painting.
    if (data == data_ && divisionIcons == icons_) return;
    data_ = data;
    icons_ = divisionIcons;
    invalidate();
}

void BusinessCardFront::paintCanvas(QPainter& p) {
    // The callback goes through imageFor(), which is what ties the logo to this view: a logo still
    // loading is noted there, and its arrival repaints the face.
    paintCardFront(p, data_, icons_, [this](const QString& url, int w) { return imageFor(url, w); });
}

BusinessCardBack::BusinessCardBack(QWidget* parent) : BusinessCardFaceView(parent) { setObjectName(QStringLiteral("card-back")); }

void BusinessCardBack::setData(const BusinessCardData& data) {
    // As on the front, only a real change drops the cached pictures.
    if (data == data_) return;
    data_ = data;
    invalidate();
}

void BusinessCardBack::paintCanvas(QPainter& p) {
    // Passing imageFor() here has the wordmark, or the logo in its place, watched for updates.
    paintCardBack(p, data_, [this](const QString& url, int w) { return imageFor(url, w); });
}

}  // namespace quilta

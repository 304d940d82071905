#include "screens/chat/bodies/media_bodies.h"

#include "core/base/fire_and_forget.h"
#include "core/media/attachment_files.h"
#include "core/media/attachment_ref.h"
#include "core/media/attachment_scan.h"
#include "core/media/downloads_in_flight.h"
#include "core/media/file_card_facts.h"
#include "core/net/app_config.h"
#include "core/text/format.h"
#include "core/text/i18n.h"
#include "widgets/gif_frames.h"
#include "widgets/icons.h"
#include "widgets/image_cache.h"
#include "widgets/media/blurred_media_placeholder.h"
#include "widgets/net_image.h"
#include "widgets/ui_style.h"

#include <QtCore/QCache>
#include <QtCore/QSet>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <QCoro/QCoroTask>

#include <cmath>

namespace quilta {

namespace {

// Turns a width in logical pixels into device pixels, rounded up so the decoded picture is not
// narrower than its box: 220 at a ratio of 1.25 gives 275, and 131 at 1.5 gives 197. A painter
// without a device counts as ratio 1.
int bodyDecodeWidth(const QPainter& p, double width) {
    const double dpr = p.device() ? std::max(1.0, p.device()->devicePixelRatioF()) : 1.0;
    return int(std::ceil(width * dpr));
}

// Renders a PDF's first page, then asks the image cache for it so that the list repaints.
QCoro::Task<void> renderFileThumb(QString url, QString name, qint64 sizeBytes) {
    // The parameters are taken by value because the coroutine can outlive the card whose paint
    // started it.
    std::optional<QString> file;
    try {
        file = co_await AttachmentFiles::pdfThumb(url, name, sizeBytes);
    } catch (...) {
        // A throw counts as "no page": the cache is not asked and the card keeps its type icon.
        file.reset();
    }
    if (file) ImageCache::I().get(*file, 0);
}

}  // namespace

// The fill has square corners; on a card, the clip set in MediaCardPart::paint rounds them.
void paintMediaFallback(QPainter& p, const QRectF& box, const QString& text, bool own) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(own ? QColor(0xEF, 0xF6, 0xFF) : QColor(0xF8, 0xFA, 0xFC));
    p.drawRect(box);
    p.setFont(uiFont(12));
    p.setPen(own ? QColor(0x1D, 0x4E, 0xD8) : QColor(0x47, 0x55, 0x69));
    p.drawText(box.adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap, text);
    p.restore();
}

bool paintChainPicture(QPainter& p, const QRectF& box, const QString& first, bool auth, const QString& second,
                       bool contain, const QString& fallbackText, bool own) {
    const int dw = bodyDecodeWidth(p, box.width());
    const ImageFit fit = contain ? ImageFit::Contain : ImageFit::Cover;
    const ImageCache::Result a = ImageCache::I().get(first, dw, auth);
    if (a.state == ImageCache::State::Ready) {
        // GIFs and stickers (the contained pictures) move while they are painted
        const QImage moving = contain ? GifFrames::I().frame(first) : QImage();
        // Without a frame the still picture from the cache is painted. A frame is wrapped in a
        // ready Result so that both go through paintPicture with the same fit.
        if (!moving.isNull()) {
            ImageCache::Result frame;
            frame.state = ImageCache::State::Ready;
            frame.image = moving;
            paintPicture(p, box, frame, fit);
        } else {
            paintPicture(p, box, a, fit);
        }
        return true;
    }
    if (a.state == ImageCache::State::Loading) return false;
    // An empty or identical second address could only repeat the failure, so the chain ends here.
    if (second.isEmpty() || second == first) {
        paintMediaFallback(p, box, fallbackText, own);
        return true;
    }
    // Credentials go with the first address only.
    const ImageCache::Result b = ImageCache::I().get(second, dw, false);
    if (b.state == ImageCache::State::Ready) {
        paintPicture(p, box, b, ImageFit::Cover);
        return true;
    }
    if (b.state == ImageCache::State::Failed) paintMediaFallback(p, box, fallbackText, own);
    return b.state != ImageCache::State::Loading;
}

QString mediaGateLabel(qint64 sizeBytes, const QString& extraLabel) {
    return BlurredMediaPlaceholder::labelFor(sizeBytes, extraLabel);
}

void paintMediaGate(QPainter& p, const QRectF& box, const QString& previewUrl, qint64 sizeBytes, const QString& icon,
                    const QString& extraLabel) {
    // The conversation paints gated media with the placeholder's own look.
    BlurredMediaPlaceholder::paintBox(p, box, BlurredMediaPlaceholder::Look{previewUrl, sizeBytes, icon, extraLabel, false});
}

// The two levels of `progress` mean different things: no outer value is "no download running" and
// draws the arrow, while an outer value without an inner one is a running download of unknown
// size.
void paintDownloadButton(QPainter& p, const QRectF& box, bool overlay, std::optional<std::optional<double>> progress) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(overlay ? QColor(0, 0, 0, 110) : QColor(0xF1, 0xF5, 0xF9));
    p.drawEllipse(box);
    const QColor mark = overlay ? QColor(Qt::white) : QColor(0x47, 0x55, 0x69);
    if (!progress) {
        paintIcon(p, box, QStringLiteral("download"), mark, box.width() * 0.58);
    } else {
        p.setRenderHint(QPainter::Antialiasing);
        // A 30 px button gets an inset of 7.2, a ring 15.6 px across and a stroke of 2.5. The
        // stroke's floor of 2 applies to buttons under 24 px.
        const double inset = box.width() * 0.24;
        const QRectF ring = box.adjusted(inset, inset, -inset, -inset);
        const double stroke = qMax(2.0, box.width() / 12);
        QColor track = mark;
        track.setAlphaF(0.3);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(track, stroke));
        p.drawEllipse(ring);
        const double fraction = progress->value_or(0.25);
        p.setPen(QPen(mark, stroke, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arcs in sixteenths of a degree, from three o'clock and counter-clockwise. The
        // start of 90 * 16 is therefore twelve o'clock, and the negative span runs clockwise: 0.5
        // gives -2880. The lower bound of 0.03 keeps a visible dot at the very start.
        p.drawArc(ring, 90 * 16, -int(std::lround(360 * 16 * std::clamp(fraction, 0.03, 1.0))));
    }
    p.restore();
}

// Looks the download up by the address from AttachmentRef, the same one a file card keeps as
// downloadUrl.
std::optional<std::optional<double>> downloadProgressOf(const Message& m) {
    return DownloadsInFlight::I().progressOf(AttachmentRef::fromMessage(m).url);
}

void paintPlayBadge(QPainter& p, const QPointF& c, double d) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 120));
    const QRectF r(c.x() - d / 2, c.y() - d / 2, d, d);
    p.drawEllipse(r);
    paintIcon(p, r, QStringLiteral("play_arrow"), Qt::white, d * 0.6);
    p.restore();
}

FileCardLook FileCardLook::of(const Message& m, bool previews) {
    FileCardLook l;
    // `abs` stays empty while the message has no attachment address. The facts then come from the
    // local file, and the card can neither be opened nor show a first page.
    const QString abs = m.attachmentUrl().isEmpty() ? QString() : AppConfig::absChat(m.attachmentUrl());
    const std::optional<AttachmentScan> scan = AttachmentScan::fromJson(QJsonValue(m.attachmentScan()));
    const FileCardFacts facts = FileCardFacts::of(abs.isEmpty() ? m.localPath() : abs, m.attachmentName(),
                                                  m.attachmentMime(), m.attachmentSizeBytes(), scan, previews);
    l.name = facts.fileName;
    l.meta = facts.meta;
    l.ext = facts.ext.toUpper();
    l.icon = facts.icon.icon;
    l.iconColor = facts.icon.color;
    // No scan record and a safe verdict both leave scanLabel empty, which also keeps rowHeight()
    // at 58 instead of 78.
    if (scan && !scan->isSafe()) {
        l.scanLabel = quilta::scanLabel(scan->status());
        l.scanDanger = scan->isDanger();
    }
    l.own = m.isMine();
    l.canOpen = !abs.isEmpty();
    l.canDownload = bodyCanDownload(m);
    if (l.canDownload) l.downloadUrl = AttachmentRef::fromMessage(m).url;
    // A filled thumbUrl is the switch for the page area: height() adds 132 px for it and paint
    // calls paintThumb.
    if (facts.previewable && !abs.isEmpty()) {
        l.thumbUrl = abs;
        l.thumbName = facts.fileName;
        l.sizeBytes = m.attachmentSizeBytes();
    }
    return l;
}

void FileCardLook::paint(QPainter& p, const QPointF& o) const {
    p.save();
    p.translate(o);
    const QRectF card(0, 0, kWidth, height());
    p.setPen(own ? Qt::NoPen : QPen(QColor(0xE2, 0xE8, 0xF0), 1));
    p.setBrush(own ? QColor(255, 255, 255, 38) : QColor(0xF8, 0xFA, 0xFC));
    p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    // The page area lies inside the 1 px border, hence its clip radius of 11 against the card's
    // 12.
    if (!thumbUrl.isEmpty()) paintThumb(p, QRectF(1, 1, kWidth - 2, kThumbHeight - 1));
    // From here on the origin is the top of the information row, 132 px down when there is a page
    // area and 0 otherwise.
    p.translate(0, height() - rowHeight());
    const QRectF tile(9, (rowHeight() - 40) / 2, 40, 40);
    p.setPen(Qt::NoPen);
    p.setBrush(own ? QColor(255, 255, 255, 235) : QColor(Qt::white));
    p.drawRoundedRect(tile, 10, 10);
    paintIcon(p, tile, icon, iconColor, 24);
    const double tx = tile.right() + 10;
    // The text starts at 59. With a download button it ends 6 px before it (194 - 59 = 135 px
    // wide), without one 10 px before the card's edge (171 px).
    const double tw = (canDownload ? downloadRect().left() - 6 : kWidth - 10) - tx;
    const QFont nf = uiFont(13, 600), mf = uiFont(11);
    p.setFont(nf);
    p.setPen(own ? QColor(Qt::white) : QColor(0x1E, 0x29, 0x3B));
    p.drawText(QRectF(tx, 9, tw, 19), Qt::AlignVCenter | Qt::AlignLeft, elide(nf, name, tw));
    // The meta line has the width of the name; the safety chip, when there is one, sits on a
    // line of its own below it, so neither cuts the other.
    p.setFont(mf);
    p.setPen(own ? QColor(255, 255, 255, 200) : QColor(0x64, 0x74, 0x8B));
    if (tw > 10) p.drawText(QRectF(tx, 30, tw, 18), Qt::AlignVCenter | Qt::AlignLeft, elide(mf, meta, tw));
    if (!scanLabel.isEmpty()) {
        const QFont cf = uiFont(10, 600);
        const double cw = textWidth(cf, scanLabel) + 10;
        const QRectF chip(tx, 30 + kChipLine, qMin(cw, tw), 16);
        p.setPen(Qt::NoPen);
        p.setBrush(scanDanger ? QColor(0xFE, 0xE2, 0xE2) : QColor(0xFE, 0xF3, 0xC7));
        p.drawRoundedRect(chip, 8, 8);
        p.setFont(cf);
        p.setPen(scanDanger ? QColor(0xB9, 0x1C, 0x1C) : QColor(0xB4, 0x53, 0x09));
        p.drawText(chip, Qt::AlignCenter, elide(cf, scanLabel, chip.width() - 6));
    }
    // downloadRect() is in card coordinates, as the hit test needs it, but the painter now stands
    // at the row, so the page area's height is subtracted again.
    if (canDownload)
        paintDownloadButton(p, downloadRect().translated(0, rowHeight() - height()), own,
                            DownloadsInFlight::I().progressOf(downloadUrl));
    p.restore();
}

void FileCardLook::paintThumb(QPainter& p, const QRectF& box) const {
    p.save();
    QPainterPath clip;
    clip.addRoundedRect(box, 11, 11);
    p.setClipPath(clip);
    p.fillRect(box, Qt::white);
    // the first page is rendered once per address, off the paint; the cache's notice repaints
    static QSet<QString> asked;
    const std::optional<QString> file = AttachmentFiles::thumbIfReady(thumbUrl);
    bool drawn = false;
    if (file) {
        const ImageCache::Result r = ImageCache::I().get(*file, bodyDecodeWidth(p, box.width()));
        if (r.state == ImageCache::State::Ready) {
            // the top of the page, as wide as the card
            const QSizeF src = r.image.size() / std::max(1.0, r.image.devicePixelRatio());
            // The height follows the page's shape and may exceed the box: a page of 595 × 842 in a
            // 238 px wide box is drawn 336.8 px high, and the clip cuts it at the box's 131 px.
            const double h = box.width() * src.height() / qMax(1.0, src.width());
            p.drawImage(QRectF(box.left(), box.top(), box.width(), h), r.image);
            drawn = true;
        }
    } else if (!asked.contains(thumbUrl)) {
        // Entered before the render starts, so repaints in the meantime do not start it again. The
        // set is shared by all cards and lasts as long as the process.
        asked.insert(thumbUrl);
        fireAndForget(renderFileThumb(thumbUrl, thumbName, sizeBytes));
    }
    if (!drawn) {
        // While the page is not there (still rendering, failed, or not a picture) the area keeps
        // the type icon and the extension, never a blank box.
        const QRectF glyph(box.left(), box.center().y() - 27, box.width(), 38);
        paintIcon(p, glyph, icon, iconColor, 38);
        if (!ext.isEmpty()) {
            const QFont ef = uiFont(10, 700, 0.6);
            p.setFont(ef);
            p.setPen(iconColor);
            p.drawText(QRectF(box.left(), glyph.bottom() + 4, box.width(), 16), Qt::AlignHCenter | Qt::AlignTop, ext);
        }
    }
    p.setPen(QPen(QColor(0xE2, 0xE8, 0xF0), 1));
    p.drawLine(box.bottomLeft(), box.bottomRight());
    p.restore();
}

}  // namespace quilta

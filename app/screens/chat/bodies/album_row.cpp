/*
 * Lays out and paints one chat row that gathers several messages, either as a grid of up to four
 * tiles or as a list of documents, with shared buttons, reactions, footer and read avatars. The
 * constructor works from top to bottom and stores each rectangle, moving y down as it goes; paint
 * and hitTest just read them, so what is drawn and what is clicked agree. Tiles and document rows
 * are relative to the frame's corner, the other rectangles to the row itself. Nothing is
 * recomputed later, so a new width or state needs a new object from buildAlbumRow.
 */
#include "screens/chat/bodies/album_row.h"

#include "core/media/file_card_facts.h"
#include "core/net/app_config.h"
#include "core/text/format.h"
#include "screens/chat/bodies/media_bodies.h"
#include "screens/chat/message_row_parts.h"
#include "widgets/avatar.h"
#include "widgets/icons.h"
#include "widgets/image_cache.h"
#include "widgets/net_image.h"
#include "widgets/ui_style.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>
#include <utility>

#include <cmath>

namespace quilta {

using namespace rowparts;

// Positions are relative to the frame. Two tiles stand side by side, three are a wide one above
// two, and four or more give a 2 by 2 grid. For 0 or 1 the list is empty.
QList<QRectF> albumTileRects(qsizetype count) {
    // The second column starts at 2 + 119 + 2 = 123 and ends at 242; with the 2 px edge that makes
    // 244, the width of an own album. The wide tile of three is 2 * 119 + 2 = 240.
    const double t = 119, gap = 2, x0 = 2, y0 = 2;
    switch (qMin<qsizetype>(count, 4)) {
    case 2: return {QRectF(x0, y0, t, t), QRectF(x0 + t + gap, y0, t, t)};
    case 3: return {QRectF(x0, y0, 2 * t + gap, t), QRectF(x0, y0 + t + gap, t, t), QRectF(x0 + t + gap, y0 + t + gap, t, t)};
    case 4:
        return {QRectF(x0, y0, t, t), QRectF(x0 + t + gap, y0, t, t), QRectF(x0, y0 + t + gap, t, t),
                QRectF(x0 + t + gap, y0 + t + gap, t, t)};
    default: return {};
    }
}

// Merges by emoji, in the order of first appearance. A heart counted 2 on one picture and 1 of the
// viewer's on another become one heart with count 3, marked as mine. Counts are summed, so a
// person who reacted to two pictures counts twice.
QList<Reaction> albumReactions(const QList<Message>& messages) {
    QList<Reaction> out;
    for (const Message& m : messages) {
        for (const Reaction& r : m.reactions()) {
            auto it = std::find_if(out.begin(), out.end(), [&](const Reaction& o) { return o.emoji == r.emoji; });
            if (it == out.end()) {
                Reaction c;
                c.emoji = r.emoji;
                c.count = r.count;
                c.mine = r.mine;
                out.append(c);
            } else {
                it->count += r.count;
                it->mine = it->mine || r.mine;
            }
        }
    }
    return out;
}

namespace {

// Width kept free at the left of other people's albums. It is kept without an avatar too, so that
// their frames line up.
constexpr double kAlbumSlot = 36;
constexpr double kDocRowH = 44;

// Address of the small picture for a tile: a video's poster, else the preview. Empty means there
// is none, and paintGrid draws an icon.
QString albumTileDisplay(const Message& m) {
    QString url;
    if (m.isVideo()) {
        const std::optional<AttachmentMedia>& am = m.attachmentMediaInfo();
        url = am ? am->posterUrl : QString();
    } else {
        url = m.attachmentPreviewUrl();
    }
    return url.isEmpty() ? QString() : AppConfig::absChat(url);
}

QString albumTileFull(const Message& m) {
    // A video gives its poster again, not the video file. paintGrid sees that both addresses are
    // equal and passes no fallback.
    if (m.isVideo()) return albumTileDisplay(m);
    return m.attachmentUrl().isEmpty() ? QString() : AppConfig::absChat(m.attachmentUrl());
}

class AlbumRow final : public MessageRowLayout {
public:
    AlbumRow(const MessageListRow& row, double width, const RowViewState& state, double dpr)
        : row_(row), msgs_(row.album), mode_(row.albumMode.value_or(AlbumMode::media)), allowed_(state.allowsMedia),
          dpr_(dpr) {
        // The album must hold at least one message, as first() and last() are used without a
        // check. The first one decides the side for the whole row.
        own_ = msgs_.first().isMine();
        double y = row.blockStart ? 10 : 2;
        const double slot = own_ ? 0 : kAlbumSlot;
        const double bodyW = mode_ == AlbumMode::media ? (own_ ? 244 : 246) : 260;
        const double left = own_ ? width - bodyW : slot;
        if (!own_ && row.showSender) {
            hasAvatar_ = true;
            const Message& f = msgs_.first();
            avatar_.avatarUrl = f.senderAvatarUrl();
            avatar_.name = f.senderName();
            avatar_.seed = QVariant(f.senderId());
            avatar_.size = AvatarSize::sm;
            // Taken before y moves down for the name, so the avatar lines up with the name and not
            // with the frame.
            avatarPos_ = QPointF(0, y);
            if (!f.senderName().isEmpty()) {
                senderRect_ = QRectF(left, y, bodyW, 17);
                y += 19;
            }
        }
        if (mode_ == AlbumMode::media) {
            tiles_ = albumTileRects(msgs_.size());
            // The last tile is also the lowest: two tiles give 121 + 2 = 123, three or four give
            // 242 + 2 = 244. Without tiles the height is 0.
            const double h = tiles_.isEmpty() ? 0 : tiles_.last().bottom() + 2;
            frame_ = QRectF(left, y, bodyW, h);
        } else {
            // Two documents take 8 to 52 and 56 to 100 in a frame 108 high: 8 px at the top and
            // bottom, 4 px between them.
            double ry = 6;
            for (qsizetype i = 0; i < msgs_.size(); ++i) {
                rows_.append(QRectF(6, ry + 2, bodyW - 12, kDocRowH));
                ry += kDocRowH + 4;
            }
            frame_ = QRectF(left, y, bodyW, ry + 6);
        }
        y = frame_.bottom() + 6;
        const QFont cf = uiFont(12, 500);
        // The 30 px are 26 for the icon, where the text starts in paint, and 4 at the right. The
        // two have to change together.
        const double dw = 30 + textWidth(cf, AlbumText::downloadAll()), fw = 30 + textWidth(cf, AlbumText::forwardAll());
        // For an own album the start is counted back from the right edge, so the second button
        // ends exactly there.
        double cx = own_ ? width - dw - 6 - fw : left;
        downloadAll_ = QRectF(cx, y, dw, 26);
        forwardAll_ = QRectF(cx + dw + 6, y, fw, 26);
        y += 26;
        reactions_ = albumReactions(msgs_);
        if (!reactions_.isEmpty()) {
            y += 4;
            const QFont rf = uiFont(12);
            // The chips are first placed from 0, because their total width is needed before an own
            // line can be moved to the right edge. They stay on one line.
            double x = 0;
            QList<QRectF> line;
            for (const Reaction& r : reactions_) {
                const double w = textWidth(rf, reactionChipText(r)) + 16;
                line.append(QRectF(x, y, w, 22));
                x += w + 4;
            }
            // x includes the gap after the last chip, so 4 is taken off: chips of 30 and 40 px
            // leave x at 78, and the line is 74 px wide.
            const double shift = own_ ? width - (x - 4) : left;
            for (QRectF& r : line) chips_.append(r.translated(shift, 0));
            y += 22;
        }
        const Message& last = msgs_.last();
        footerText_ = formatTime(QJsonValue(last.createdAt())) + QStringLiteral(" · ") + AlbumText::count(mode_, msgs_);
        const QFont ff = uiFont(10);
        // An own footer is 16 px wider, for the tick that paint puts at its right end.
        const double fw2 = textWidth(ff, footerText_) + 1 + (own_ ? 16 : 0);
        footer_ = QRectF(own_ ? width - fw2 : left, y + 3, fw2, 16);
        y = footer_.bottom();
        if (own_ && row.showReads) {
            const QList<ReadReceipt>& reads = last.reads();
            // Up to five avatars, 22 px apart, end at the right edge: with three the first is at
            // width - 64 and the last at width - 20, with five the first is at width - 108 and the
            // last again at width - 20.
            double x = width - qMin<qsizetype>(5, reads.size()) * 22 + 2;
            for (qsizetype i = 0; i < reads.size() && i < 5; ++i) {
                AvatarSpec a;
                a.avatarUrl = reads[i].avatarUrl;
                a.name = reads[i].name;
                a.seed = QVariant(reads[i].userId);
                a.size = AvatarSize::xs;
                readers_.append({QPointF(x, y + 4), a});
                x += 22;
            }
            if (!readers_.isEmpty()) y += 24;
        }
        height_ = y + 2;
    }

    QRectF bubbleRect() const override { return frame_; }

    void paint(QPainter& p) const override {
        smooth(p);
        if (hasAvatar_) paintAvatar(p, avatarPos_, avatar_, avatarPhoto(avatar_, dpr_));
        if (!senderRect_.isEmpty()) {
            const QFont nf = uiFont(12, 600);
            p.setFont(nf);
            p.setPen(QColor(0x47, 0x55, 0x69));
            p.drawText(senderRect_, Qt::AlignVCenter | Qt::AlignLeft, elide(nf, msgs_.first().senderName(), senderRect_.width()));
        }
        // frame
        p.setPen(Qt::NoPen);
        // A faint copy one pixel lower serves as the shadow, so it has to be drawn before the
        // frame.
        p.setBrush(QColor(15, 23, 42, 14));
        p.drawRoundedRect(frame_.translated(0, 1), 16, 16);
        p.setPen(own_ ? Qt::NoPen : QPen(kOtherBorder, 1));
        p.setBrush(own_ ? kOwnFill : QColor(Qt::white));
        // The half pixel inset puts the 1 px border in the middle of a pixel, which keeps its
        // straight edges sharp.
        p.drawRoundedRect(frame_.adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
        if (row_.isSearchHit) {
            p.setPen(QPen(kSearchHit, 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(frame_.adjusted(1, 1, -1, -1), 16, 16);
        }
        p.save();
        // paintGrid and paintDocs draw relative to the frame. The restore below has to come before
        // the buttons, which use row coordinates.
        p.translate(frame_.topLeft());
        if (mode_ == AlbumMode::media) paintGrid(p);
        else paintDocs(p);
        p.restore();
        // chips
        const QFont cf = uiFont(12, 500);
        auto chip = [&](const QRectF& r, const QString& icon, const QString& text) {
            p.setPen(QPen(kOtherBorder, 1));
            p.setBrush(Qt::white);
            p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 13, 13);
            paintIcon(p, QRectF(r.left() + 8, r.top() + 5, 16, 16), icon, QColor(0x0A, 0x58, 0xCA), 15);
            p.setFont(cf);
            p.setPen(QColor(0x33, 0x41, 0x55));
            p.drawText(QRectF(r.left() + 26, r.top(), r.width() - 30, r.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
        };
        chip(downloadAll_, QStringLiteral("download"), AlbumText::downloadAll());
        chip(forwardAll_, QStringLiteral("forward"), AlbumText::forwardAll());
        const QFont rf = uiFont(12);
        for (qsizetype i = 0; i < chips_.size(); ++i) {
            const Reaction& r = reactions_[i];
            p.setPen(QPen(r.mine ? QColor(0xBF, 0xDB, 0xFE) : kOtherBorder, 1));
            p.setBrush(r.mine ? QColor(0xEF, 0xF6, 0xFF) : QColor(Qt::white));
            p.drawRoundedRect(chips_[i].adjusted(0.5, 0.5, -0.5, -0.5), 11, 11);
            p.setFont(rf);
            p.setPen(r.mine ? QColor(0x1D, 0x4E, 0xD8) : QColor(0x33, 0x41, 0x55));
            p.drawText(chips_[i], Qt::AlignCenter, reactionChipText(r));
        }
        p.setFont(uiFont(10));
        p.setPen(kMuted);
        p.drawText(footer_, Qt::AlignVCenter | Qt::AlignLeft, footerText_);
        if (own_) {
            // The last message speaks for the whole album here, as it does for the footer's time
            // and the read avatars.
            const bool read = msgs_.last().readCount() >= 1;
            paintIcon(p, QRectF(footer_.right() - 13, footer_.top() + 2, 13, 13), read ? QStringLiteral("done_all") : QStringLiteral("done"),
                      read ? kReadBlue : kMuted, 12);
        }
        for (const auto& [pos, a] : readers_) paintAvatar(p, pos, a, avatarPhoto(a, dpr_));
    }

    RowHit hitTest(const QPointF& pos) const override {
        if (downloadAll_.contains(pos)) return {RowHit::Kind::DownloadAll, {}};
        if (forwardAll_.contains(pos)) return {RowHit::Kind::ForwardAll, {}};
        // The counterpart of the translate in paint: tiles and document rows are tested relative
        // to the frame, the buttons above and the frame itself below in row coordinates.
        const QPointF local = pos - frame_.topLeft();
        for (qsizetype i = 0; i < tiles_.size(); ++i) {
            if (!tiles_[i].contains(local)) continue;
            // While media is not allowed, a click on a tile asks for the gate and carries no
            // index. Document rows are not tested for this.
            if (!allowed_) return {RowHit::Kind::Gate, {}};
            RowHit h{RowHit::Kind::AlbumTile, {}};
            // The index is the position in the album. The fourth tile answers 3 even when it also
            // stands for the hidden messages.
            h.index = int(i);
            return h;
        }
        for (qsizetype i = 0; i < rows_.size(); ++i) {
            if (!rows_[i].contains(local)) continue;
            RowHit h{docDownload(rows_[i]).contains(local) ? RowHit::Kind::Download : RowHit::Kind::AlbumRow, {}};
            h.index = int(i);
            return h;
        }
        if (frame_.contains(pos)) return {RowHit::Kind::Body, {}};
        return {};
    }

private:
    // A 28 px square, 8 px from the top, bottom and right of a 44 px row. Both hitTest and
    // paintDocs take it from here, so the button is clicked where it is drawn.
    static QRectF docDownload(const QRectF& row) { return QRectF(row.right() - 36, row.top() + 8, 28, 28); }

    void paintGrid(QPainter& p) const {
        QPainterPath clip;
        clip.addRoundedRect(QRectF(2, 2, frame_.width() - 4, frame_.height() - 4), 14, 14);
        p.save();
        p.setClipPath(clip);
        qint64 total = 0;
        // Adds up the whole album, with the messages beyond the fourth tile, and counts a negative
        // size as 0. The gate shows the sum on the first tile; the others get 0.
        for (const Message& m : msgs_) total += qMax<qint64>(0, m.attachmentSizeBytes());
        for (qsizetype i = 0; i < tiles_.size(); ++i) {
            const Message& m = msgs_[i];
            const QRectF t = tiles_[i];
            const QString display = albumTileDisplay(m);
            // Behind the gate just the tiny preview's address is handed on, and the continue keeps
            // the normal picture from being asked for.
            if (!allowed_) {
                paintMediaGate(p, t, tinyPreviewUrl(display), i == 0 ? total : 0,
                               m.isVideo() ? QStringLiteral("videocam") : QStringLiteral("image"), {});
                continue;
            }
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0xE2, 0xE8, 0xF0));
            p.drawRect(t);
            if (display.isEmpty()) {
                paintIcon(p, t, m.isVideo() ? QStringLiteral("videocam") : QStringLiteral("image"), QColor(0x94, 0xA3, 0xB8), 30);
            } else {
                const QString full = albumTileFull(m);
                // The full image is passed as second choice when it differs from the preview; an
                // empty string means there is none.
                paintChainPicture(p, t, display, false, full == display ? QString() : full, false, mediaFallbackText(m), false);
            }
            if (m.isVideo()) paintPlayBadge(p, t.center(), 38);
            // With 7 messages the fourth tile is darkened and reads "+3"; with exactly 4 it stays
            // plain.
            if (i == 3 && msgs_.size() > 4) {
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(0, 0, 0, 115));
                p.drawRect(t);
                p.setFont(uiFont(28, 700));
                p.setPen(Qt::white);
                p.drawText(t, Qt::AlignCenter, QStringLiteral("+%1").arg(msgs_.size() - 4));
            }
        }
        p.restore();
    }

    void paintDocs(QPainter& p) const {
        const QFont nf = uiFont(13, 600), sf = uiFont(11);
        for (qsizetype i = 0; i < rows_.size(); ++i) {
            const Message& m = msgs_[i];
            const QRectF r = rows_[i];
            p.setPen(Qt::NoPen);
            p.setBrush(own_ ? QColor(255, 255, 255, 38) : QColor(0xF1, 0xF5, 0xF9));
            p.drawRoundedRect(r, 8, 8);
            paintIcon(p, QRectF(r.left() + 8, r.top() + 10, 24, 24), QStringLiteral("insert_drive_file"),
                      own_ ? QColor(Qt::white) : kOwnFill, 22);
            // The text keeps 40 px free at the left for the icon and 44 at the right for the
            // button: in a 248 px row it gets 164, and a longer name is elided.
            const double tx = r.left() + 40, tw = r.width() - 40 - 44;
            const QString name = m.attachmentName().isEmpty() ? QStringLiteral("file") : m.attachmentName();
            const bool sized = m.attachmentSizeBytes() > 0;
            p.setFont(nf);
            p.setPen(own_ ? QColor(Qt::white) : kOtherText);
            // With a known size the name takes the upper line and the size the lower one;
            // otherwise the name is centred in the full height of the row.
            p.drawText(QRectF(tx, sized ? r.top() + 4 : r.top(), tw, sized ? 19 : r.height()), Qt::AlignVCenter | Qt::AlignLeft,
                       elide(nf, name, tw));
            if (sized) {
                p.setFont(sf);
                p.setPen(own_ ? QColor(255, 255, 255, 200) : QColor(0x64, 0x74, 0x8B));
                p.drawText(QRectF(tx, r.top() + 23, tw, 16), Qt::AlignVCenter | Qt::AlignLeft, formatBytes(m.attachmentSizeBytes()));
            }
            paintDownloadButton(p, docDownload(r), own_, downloadProgressOf(m));
        }
    }

    MessageListRow row_;
    QList<Message> msgs_;
    AlbumMode mode_;
    bool allowed_;
    double dpr_;
    bool own_ = false;
    bool hasAvatar_ = false;
    AvatarSpec avatar_;
    QPointF avatarPos_;
    QRectF senderRect_;
    QRectF frame_;
    QList<QRectF> tiles_;
    QList<QRectF> rows_;
    QRectF downloadAll_, forwardAll_;
    // Runs in step with chips_: chip i shows reaction i, so both must keep the same order and
    // length.
    QList<Reaction> reactions_;
    QList<QRectF> chips_;
    QString footerText_;
    QRectF footer_;
    QList<QPair<QPointF, AvatarSpec>> readers_;
};

}  // namespace

namespace rowparts {
std::shared_ptr<const MessageRowLayout> buildAlbumRow(const MessageListRow& row, double width, const RowViewState& state,
                                                      double dpr) {
    return std::make_shared<AlbumRow>(row, width, state, dpr);
}
}  // namespace rowparts

}  // namespace quilta

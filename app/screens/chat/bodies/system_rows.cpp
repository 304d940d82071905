/*
 * Lays out and paints the full-width system rows and the fixed-size legacy card. Each row class
 * does its measuring once, in the constructor, and leaves rectangles that paint and hitTest only
 * read, so a new width or state needs a new row. The outer rectangle is in row coordinates, while
 * the inner ones are relative to its top-left corner, which is why paint translates first. The
 * build functions hand rows out as shared pointers to const. LegacyCardLook works apart from them:
 * its values are gathered first and then painted at whatever origin the caller gives.
 */
#include "screens/chat/bodies/system_rows.h"

#include "core/base/json.h"
#include "core/text/format.h"
#include "core/text/i18n.h"
#include "screens/chat/bodies/album_runs.h"
#include "screens/chat/bodies/body_facts.h"
#include "screens/chat/bodies/media_bodies.h"
#include "screens/chat/bodies/system_cards.h"
#include "screens/chat/message_row_parts.h"
#include "widgets/icons.h"
#include "widgets/ui_style.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QTextDocument>

#include <algorithm>
#include <cmath>
#include <utility>

namespace quilta {

namespace {

QString sysTime(const Message& m) { return formatTime(QJsonValue(m.createdAt())); }

// Measures text wrapped to a width; the 1e6 height leaves room for any realistic number of lines.
// The font, width and alignment must match those used in paint, or lines break elsewhere and the
// text outgrows its box. lineHeight scales only the reserved height, not the drawn lines: 45 px at
// 1.1 reserves 50.
double wrappedHeight(const QFont& f, const QString& text, double width, int flags, double lineHeight = 1.0) {
    const QFontMetricsF fm(f);
    const QRectF br = fm.boundingRect(QRectF(0, 0, width, 1e6), flags | Qt::TextWordWrap, text);
    return std::ceil(br.height() * lineHeight);
}

// ---- notification card ----

class NotificationRow final : public MessageRowLayout {
public:
    // Stacks title, text, picture and footer with a running y in card coordinates. Parts that are
    // absent keep an empty rectangle, which paint and hitTest take as "not there". The card starts
    // with height 0 and gets its real height at the end, once the stack is known.
    NotificationRow(const MessageListRow& row, double width, const RowViewState& state) : m_(row.message) {
        c_ = notificationContent(m_);
        tone_ = notificationTone(asStr(m_.notification().value(QLatin1String("tone")), QStringLiteral("slate")));
        const BodyValues v = bodyValues(m_, state.userId);
        access_ = v.photoAccess;
        picture_ = access_ ? access_->thumbnailUrl() : v.absoluteUrl;
        const double top = row.blockStart ? 10 : 2;
        // At least 12 px stay free on each side until the card reaches 460: a 400 px row gives a
        // 376 px card at x 12, a 500 px row a 460 px card at x 20.
        const double w = qMin(width - 24, 460.0);
        card_ = QRectF((width - w) / 2, top, w, 0);
        // The text column starts right of the icon tile: 12 padding, 32 tile and 10 gap make 54,
        // and with 12 padding on the right a 460 px card leaves 394 for text.
        const double tx = 12 + 32 + 10, tw = w - tx - 12;
        double y = 12;
        if (!c_.title.isEmpty()) {
            titleRect_ = QRectF(tx, y, tw, wrappedHeight(uiFont(13, 600), c_.title, tw, Qt::AlignLeft));
            y = titleRect_.bottom() + 2;
        }
        if (!c_.text.isEmpty()) {
            textRect_ = QRectF(tx, y, tw, wrappedHeight(uiFont(12.5), c_.text, tw, Qt::AlignLeft));
            y = textRect_.bottom() + 2;
        }
        if (!m_.isDeleted() && m_.isImage() && !m_.attachmentUrl().isEmpty()) {
            const double pw = qMin(220.0, tw);
            const std::optional<AttachmentMedia>& am = m_.attachmentMediaInfo();
            double ph = 160;
            // Keeps the picture's shape within limits. At 220 px wide, a 400x300 picture becomes
            // 165 high, while a 100x1000 one would be 2200 and is held at 260. Requiring both
            // sides to be at least 1 also rules out a division by zero; without known sides the
            // height stays 160.
            if (am && am->width >= 1 && am->height >= 1) ph = std::clamp(pw * double(am->height) / double(am->width), 80.0, 260.0);
            pictureRect_ = QRectF(tx, y + 4, pw, ph);
            y = pictureRect_.bottom() + 4;
        }
        // The footer never starts above 28, so its bottom is level with or below the icon tile's
        // bottom at 44. A title 16 px high ends the stack at 30, which puts the footer at 32.
        footer_ = QRectF(tx, qMax(y + 2, 12.0 + 32 - 16), tw, 16);
        y = footer_.bottom() + 10;
        // 56 is the tile with 12 px above and below, the least that holds it evenly.
        card_.setHeight(qMax(y, 56.0));
        // The row is taller than the card by the gap above it, 10 at the start of a block or else
        // 2, and by 4 px below.
        height_ = card_.bottom() + 4;
    }

    QRectF bubbleRect() const override { return card_; }

    void paint(QPainter& p) const override {
        smooth(p);
        p.save();
        p.translate(card_.topLeft());
        const QRectF box(0, 0, card_.width(), card_.height());
        p.setPen(QPen(tone_.border, 1));
        p.setBrush(tone_.background);
        // The half-pixel inset centers the 1 px pen on whole pixels and keeps the border inside
        // the card.
        p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        const QRectF tile(12, 12, 32, 32);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(tile, 8, 8);
        paintIcon(p, tile, QStringLiteral("notifications_none"), tone_.mark, 18);
        const QColor ink(0x1E, 0x29, 0x3B);
        if (!titleRect_.isEmpty()) {
            p.setFont(uiFont(13, 600));
            p.setPen(ink);
            p.drawText(titleRect_, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, c_.title);
        }
        if (!textRect_.isEmpty()) {
            p.setFont(uiFont(12.5));
            p.setPen(QColor(0x33, 0x41, 0x55));
            p.drawText(textRect_, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, c_.text);
        }
        if (!pictureRect_.isEmpty()) {
            paintChainPicture(p, pictureRect_, picture_, access_.has_value(), {}, true, mediaFallbackText(m_), false);
        }
        const QFont tf = uiFont(10);
        if (!c_.link.isEmpty()) {
            paintIcon(p, QRectF(footer_.left(), footer_.top(), 16, 16), QStringLiteral("link"), QColor(0x0A, 0x58, 0xCA), 14);
            p.setFont(uiFont(12, 600));
            p.setPen(QColor(0x0A, 0x58, 0xCA));
            p.drawText(QRectF(footer_.left() + 19, footer_.top(), 120, 16), Qt::AlignVCenter | Qt::AlignLeft,
                       tr("Abrir", "開く", "Open"));
        }
        p.setFont(tf);
        p.setPen(rowparts::kMuted);
        // Shares the footer line with the link label: the label starts at the left, the time is
        // aligned to the right edge.
        p.drawText(footer_, Qt::AlignVCenter | Qt::AlignRight, sysTime(m_));
        p.restore();
    }

    // The picture is tested before the card because it lies inside it; the other way round, its
    // clicks would go to the link or the body. The picture is compared in card coordinates, the
    // card itself in row coordinates.
    RowHit hitTest(const QPointF& pos) const override {
        const QPointF local = pos - card_.topLeft();
        if (!pictureRect_.isEmpty() && pictureRect_.contains(local)) {
            const QString name = m_.attachmentName().isEmpty() ? tr("imagem", "画像", "image") : m_.attachmentName();
            const OpenTarget t = notificationPhotoTarget(access_, picture_, name);
            RowHit h{RowHit::Kind::OpenMedia, t.url};
            h.name = t.name;
            return h;
        }
        if (!card_.contains(pos)) return {};
        // With a link the whole card outside the picture opens it, not just the label in the
        // footer.
        if (!c_.link.isEmpty()) return {RowHit::Kind::Link, c_.link};
        return {RowHit::Kind::Body, {}};
    }

private:
    Message m_;
    NotificationContent c_;
    NotificationTone tone_;
    std::optional<NotificationPhotoAccess> access_;
    QString picture_;
    QRectF card_, titleRect_, textRect_, pictureRect_, footer_;
};

// ---- internal note ----

class NoteRow final : public MessageRowLayout {
public:
    // A collapsed note is a single 30 px line. An expanded one puts the full text at y 28 under
    // that line and ends 8 px below it, so 40 px of text gives a 76 px tile. An expanded note
    // without text keeps the collapsed height.
    NoteRow(const MessageListRow& row, double width, bool expanded) : m_(row.message), expanded_(expanded) {
        label_ = internalNoteLabel(m_);
        text_ = m_.body().trimmed();
        first_ = noteFirstLine(m_);
        time_ = sysTime(m_);
        const double top = row.blockStart ? 10 : 2;
        const double w = qMin(width - 24, 560.0);
        double h = 30;
        if (expanded_ && !text_.isEmpty()) {
            textRect_ = QRectF(12, 28, w - 24, wrappedHeight(uiFont(11), text_, w - 24, Qt::AlignLeft, 1.1));
            h = textRect_.bottom() + 8;
        }
        tile_ = QRectF((width - w) / 2, top, w, h);
        height_ = tile_.bottom() + 4;
    }
    QRectF bubbleRect() const override { return tile_; }
    void paint(QPainter& p) const override {
        smooth(p);
        p.save();
        p.translate(tile_.topLeft());
        const QRectF box(0, 0, tile_.width(), tile_.height());
        p.setPen(QPen(QColor(0xE2, 0xE8, 0xF0), 1));
        p.setBrush(QColor(0xF1, 0xF5, 0xF9));
        p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        const QColor grey(0x47, 0x55, 0x69);
        double x = 10;
        paintIcon(p, QRectF(x, 7, 16, 16), QStringLiteral("edit_note"), grey, 15);
        x += 20;
        const QFont lf = uiFont(11, 600), ff = uiFont(11), tf = uiFont(10);
        const double timeW = textWidth(tf, time_) + 2;
        // The right limit for label and first line, found by going back from the edge: 10 margin,
        // the time, 4 gap, 16 for the arrow, 4 gap. With a 560 px tile and a 30 px time it is 496,
        // the arrow takes 500 to 516 and the time starts at 520.
        const double right = box.width() - 10 - timeW - 4 - 16 - 4;
        // The label gets its space first and is cut only if it reaches the limit; the first line
        // of the note lives on what remains.
        const double lw = qMin(textWidth(lf, label_) + 1, right - x);
        p.setFont(lf);
        p.setPen(grey);
        p.drawText(QRectF(x, 6, lw, 18), Qt::AlignVCenter | Qt::AlignLeft, elide(lf, label_, lw));
        x += lw;
        // The first line is left out when expanded, since the full text stands below, and when 20
        // px or less remain, where hardly more than the dots would fit.
        if (!expanded_ && !first_.isEmpty() && right - x > 20) {
            p.setFont(ff);
            p.setPen(QColor(0x64, 0x74, 0x8B));
            p.drawText(QRectF(x, 6, right - x, 18), Qt::AlignVCenter | Qt::AlignLeft,
                       elide(ff, QStringLiteral(" · ") + first_, right - x));
        }
        paintIcon(p, QRectF(right + 4, 7, 16, 16), expanded_ ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                  grey, 16);
        p.setFont(tf);
        p.setPen(rowparts::kMuted);
        p.drawText(QRectF(box.width() - 10 - timeW, 6, timeW, 18), Qt::AlignVCenter | Qt::AlignRight, time_);
        if (!textRect_.isEmpty()) {
            p.setFont(ff);
            p.setPen(QColor(0x33, 0x41, 0x55));
            p.drawText(textRect_, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text_);
        }
        p.restore();
    }
    RowHit hitTest(const QPointF& pos) const override {
        if (!tile_.contains(pos)) return {};
        // A note without text has nothing to unfold, so it answers as a plain body and not as a
        // toggle.
        if (text_.isEmpty()) return {RowHit::Kind::Body, {}};
        return {RowHit::Kind::NoteToggle, {}};
    }

private:
    Message m_;
    bool expanded_;
    QString label_, text_, first_, time_;
    QRectF tile_, textRect_;
};

// ---- automatic line to a website visitor ----

class AutoRow final : public MessageRowLayout {
public:
    // The text is always shown in full here, with no collapsed form. The header line alone makes a
    // 28 px tile; with text the tile ends 8 px below it, so 32 px of text at y 26 gives 66.
    AutoRow(const MessageListRow& row, double width) : m_(row.message) {
        label_ = autoClientLabel(m_);
        text_ = m_.body().trimmed();
        time_ = sysTime(m_);
        const double top = row.blockStart ? 10 : 2;
        const double w = qMin(width - 24, 560.0);
        double h = 28;
        if (!text_.isEmpty()) {
            textRect_ = QRectF(12, 26, w - 24, wrappedHeight(uiFont(12), text_, w - 24, Qt::AlignHCenter));
            h = textRect_.bottom() + 8;
        }
        tile_ = QRectF((width - w) / 2, top, w, h);
        height_ = tile_.bottom() + 4;
    }
    QRectF bubbleRect() const override { return tile_; }
    void paint(QPainter& p) const override {
        smooth(p);
        p.save();
        p.translate(tile_.topLeft());
        const QRectF box(0, 0, tile_.width(), tile_.height());
        p.setPen(QPen(QColor(0xE0, 0xF2, 0xFE), 1));
        p.setBrush(QColor(0xF0, 0xF9, 0xFF));
        p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        const QFont lf = uiFont(10.5, 600), tf = uiFont(10);
        const QColor blue(0x03, 0x69, 0xA1);
        const double timeW = textWidth(tf, time_) + 2;
        // The label is centered, so the room for the time on its right is also kept free on the
        // left, where the icon sits. With a 560 px tile and a 30 px time the label gets at most
        // 440: it then starts at 60, the icon at 40, and the time runs from 506 to 536.
        const double lw = qMin(textWidth(lf, label_) + 1, box.width() - 2 * (timeW + 30));
        const double x = (box.width() - lw) / 2;
        paintIcon(p, QRectF(x - 20, 5, 16, 16), QStringLiteral("smart_toy"), blue, 14);
        p.setFont(lf);
        p.setPen(blue);
        p.drawText(QRectF(x, 4, lw, 18), Qt::AlignCenter, elide(lf, label_, lw));
        p.setFont(tf);
        p.setPen(rowparts::kMuted);
        p.drawText(QRectF(x + lw + 6, 4, timeW, 18), Qt::AlignVCenter | Qt::AlignLeft, time_);
        if (!textRect_.isEmpty()) {
            p.setFont(uiFont(12));
            p.setPen(QColor(0x1E, 0x29, 0x3B));
            p.drawText(textRect_, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text_);
        }
        p.restore();
    }
    RowHit hitTest(const QPointF& pos) const override { return tile_.contains(pos) ? RowHit{RowHit::Kind::Body, {}} : RowHit{}; }

private:
    Message m_;
    QString label_, text_, time_;
    QRectF tile_, textRect_;
};

}  // namespace

namespace rowparts {

std::shared_ptr<const MessageRowLayout> buildNotificationRow(const MessageListRow& row, double width,
                                                             const RowViewState& state, double) {
    return std::make_shared<NotificationRow>(row, width, state);
}

std::shared_ptr<const MessageRowLayout> buildNoteRow(const MessageListRow& row, double width, const RowViewState& state) {
    // The expanded flag is copied into the row here, so a toggle shows only after the row is built
    // again.
    return std::make_shared<NoteRow>(row, width, state.noteExpanded);
}

std::shared_ptr<const MessageRowLayout> buildAutoRow(const MessageListRow& row, double width) {
    return std::make_shared<AutoRow>(row, width);
}

}  // namespace rowparts

// ---- legacy card ----

LegacyCardLook LegacyCardLook::of(const Message& m) {
    // Copies what the card needs out of the message, so paint no longer depends on it. Kinds other
    // than "image" and "audio", an empty one included, get the file icon.
    LegacyCardLook l;
    const QJsonObject& la = m.legacyAttachment();
    const QString kind = asStr(la.value(QLatin1String("kind")));
    l.name = asStr(la.value(QLatin1String("name")));
    if (l.name.isEmpty()) l.name = asStr(la.value(QLatin1String("label")));
    l.kindText = AlbumText::kind(kind);
    l.icon = kind == QLatin1String("image") ? QStringLiteral("image")
             : kind == QLatin1String("audio") ? QStringLiteral("audiotrack")
                                              : QStringLiteral("insert_drive_file");
    l.time = formatTime(QJsonValue(m.createdAt()));
    l.own = m.isMine();
    return l;
}

void LegacyCardLook::paint(QPainter& p, const QPointF& o) const {
    p.save();
    p.translate(o);
    smooth(p);
    const QRectF box(0, 0, kWidth, kHeight);
    p.setPen(QPen(own ? QColor(0xBF, 0xDB, 0xFE) : QColor(0xE2, 0xE8, 0xF0), 1));
    p.setBrush(own ? QColor(0xEF, 0xF6, 0xFF) : QColor(Qt::white));
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    const QRectF sq(12, 12, 40, 40);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xF1, 0xF5, 0xF9));
    p.drawRoundedRect(sq, 8, 8);
    paintIcon(p, sq, icon, QColor(0x64, 0x74, 0x8B), 22);
    const QFont nf = uiFont(13, 600), kf = uiFont(11), tf = uiFont(10);
    const double timeW = textWidth(tf, time) + 2;
    // The name stops 6 px before the time: 260 less 62, 12, 6 and a 30 px time leaves 150, and
    // longer names are elided.
    const double tx = 62, tw = kWidth - tx - 12 - timeW - 6;
    p.setFont(nf);
    p.setPen(QColor(0x1E, 0x29, 0x3B));
    p.drawText(QRectF(tx, 13, tw, 19), Qt::AlignVCenter | Qt::AlignLeft, elide(nf, name, tw));
    p.setFont(kf);
    p.setPen(QColor(0x64, 0x74, 0x8B));
    p.drawText(QRectF(tx, 32, tw, 17), Qt::AlignVCenter | Qt::AlignLeft, kindText);
    p.setFont(tf);
    p.setPen(rowparts::kMuted);
    p.drawText(QRectF(kWidth - 12 - timeW, 13, timeW, 19), Qt::AlignVCenter | Qt::AlignRight, time);
    // Starts 8 px under the icon square and is 56 high, which leaves 10 px to the card's lower
    // edge.
    const QRectF noteBox(10, 60, kWidth - 20, kHeight - 70);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xFB, 0xEB));
    p.drawRoundedRect(noteBox, 8, 8);
    paintIcon(p, QRectF(noteBox.left() + 6, noteBox.top() + 6, 14, 14), QStringLiteral("info_outline"), QColor(0xB4, 0x53, 0x09), 13);
    // the tag in bold, then " · " and the hint, wrapped inside the note
    const QRectF textBox = noteBox.adjusted(24, 5, -6, -4);
    // A text document is used because one wrapped paragraph mixes bold and normal type, which a
    // single drawText call with one font can't do.
    QTextDocument note;
    note.setDefaultFont(uiFont(10.5));
    // The default margin would push the text in from textBox and narrow its lines.
    note.setDocumentMargin(0);
    note.setTextWidth(textBox.width());
    // Both strings go into HTML, so they are escaped to keep characters such as "<" or "&" as
    // text. Passing both to one arg call keeps a "%2" inside the tag from being replaced.
    note.setHtml(QStringLiteral("<span style=\"color:#92400E\"><b>%1</b> · %2</span>")
                     .arg(AlbumText::legacyTag().toHtmlEscaped(), AlbumText::legacyHint().toHtmlEscaped()));
    p.save();
    p.translate(textBox.topLeft());
    // The rectangle clips: text that wraps past the 47 px of the box is cut off and does not run
    // over the card's edge.
    note.drawContents(&p, QRectF(0, 0, textBox.width(), textBox.height()));
    p.restore();
    p.restore();
}

}  // namespace quilta

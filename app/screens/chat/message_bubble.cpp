/*
 * Lays out one chat message in row coordinates, then paints it and answers pointer questions from
 * the stored rectangles. buildMessageRow chooses an album, a card row or the general BubbleRow;
 * while selecting, a card row is wrapped in SelectingCardRow. BubbleRow's constructor carries a
 * running y down through sender, tool panel, body, reactions, footer and readers, so the order of
 * its steps is the order on screen. Painting and hit testing change nothing in the layout, so new
 * content or a new width needs a new row object.
 */
#include "screens/chat/message_bubble.h"

#include "screens/chat/actions/delete_messages.h"

#include "core/base/json.h"
#include "core/models/conversation.h"
#include "core/text/format.h"
#include "core/text/i18n.h"
#include "screens/chat/bodies/album_row.h"
#include "screens/chat/bodies/media_card.h"
#include "screens/chat/bodies/system_cards.h"
#include "screens/chat/bodies/system_rows.h"
#include "screens/chat/message_row_parts.h"
#include "screens/chat/rich_text.h"
#include "screens/chat/tool_activity_panel.h"
#include "widgets/avatar.h"
#include "widgets/icons.h"
#include "widgets/ui_style.h"

#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QPainter>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>

#include <QtCore/QRegularExpression>

#include <cmath>
#include <cstring>
#include <functional>

namespace quilta {

using namespace rowparts;

// ---- shared drawing helpers ----

namespace rowparts {

// Walks clockwise from the top edge. Each corner is a quarter of a circle in a box twice its
// radius: with right 200 and tr 16, the box spans 168 to 200 and the arc leads from (184, top) to
// (200, top + 16). The radii are not limited here, so the rectangle has to be large enough for
// them.
QPainterPath cornerPath(const QRectF& r, double tl, double tr, double br, double bl) {
    QPainterPath p;
    p.moveTo(r.left() + tl, r.top());
    p.lineTo(r.right() - tr, r.top());
    p.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    p.lineTo(r.right(), r.bottom() - br);
    p.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    p.lineTo(r.left() + bl, r.bottom());
    p.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    p.lineTo(r.left(), r.top() + tl);
    p.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    p.closeSubpath();
    return p;
}

// The small 6 px corner is at the bottom on the sender's side: right for own messages, left for
// the others.
QPainterPath bubblePath(const QRectF& r, bool own) {
    return own ? cornerPath(r, 16, 16, 6, 16) : cornerPath(r, 16, 16, 16, 6);
}

}  // namespace rowparts

MessageRowLayout::~MessageRowLayout() = default;
// These defaults serve rows with nothing to press, explain or select; a row overrides just the
// ones it needs.
RowHit MessageRowLayout::hitTest(const QPointF&) const { return {}; }
QString MessageRowLayout::toolTipAt(const QPointF&) const { return {}; }
std::optional<SelectableTextBox> MessageRowLayout::selectableTextAt(const QPointF&) const { return std::nullopt; }

// ---- the message row ----

namespace {

// Room left of other people's bubbles for the avatar. It is kept on rows without an avatar too, so
// that the bubbles of one sender stay aligned.
constexpr double kSlot = 36;
constexpr double kPadH = 12;
constexpr double kPadV = 8;
// The 22 px check mark with 6 px on either side.
constexpr double kSelectColumn = 34;

// A measured bit of text or an icon, ready to draw. Pieces are built with braces in field order,
// so moving a field breaks the places that create them.
struct Piece {
    QRectF rect;
    QString text;
    QFont font;
    QColor color;
    QString icon;  // drawn instead of text when set
    double iconPx = 12;
};

// Created once and shared. It fills the invisible box that layoutBody puts at the end of a text to
// hold room for the time.
QImage transparentPixel() {
    static const QImage img = [] {
        QImage i(1, 1, QImage::Format_ARGB32_Premultiplied);
        i.fill(Qt::transparent);
        return i;
    }();
    return img;
}

// Every state but Read gives the single check mark, so callers sort out pending, failed and
// missing states first.
QString deliveryIcon(DeliveryState s) { return s == DeliveryState::Read ? QStringLiteral("done_all") : QStringLiteral("done"); }

// An optional part is absent when its rectangle or text is empty or its optional is unset, and
// paint and hitTest rely on that. Measuring happens in the constructor and the layout methods, so
// a font or padding changed there has to change in the paint methods as well.
class BubbleRow final : public MessageRowLayout {
public:
    BubbleRow(const MessageListRow& row, double width, const RowViewState& state, double dpr);
    void paint(QPainter& p) const override;
    RowHit hitTest(const QPointF& pos) const override;
    QString toolTipAt(const QPointF& pos) const override;
    QRectF bubbleRect() const override { return bubble_; }
    QRectF embedRect() const override { return embedRect_; }
    bool paintsOnlyItself() const override {
        return !hasPictures_ && !card_ && !attach_ && !linkCard_ && !legacy_ && !tool_ && !embed_;
    }

private:
    void layoutSystem(double x0, double width);
    void layoutBody(double x0, double colLeft, double colW, double& y);
    void layoutFooter(double x0, double width, double colW, double& y);
    void paintBody(QPainter& p) const;

    // The row is held by value, so the message reference from m() lasts as long as the layout.
    MessageListRow row_;
    const Message& m() const { return row_.message; }
    bool own_ = false;
    bool selecting_ = false;
    bool deletable_ = false;
    QRectF selectDot_;
    QRectF selectBg_;

    bool system_ = false;
    QRectF systemRect_;

    bool hasAvatar_ = false;
    AvatarSpec avatar_;
    QPointF avatarPos_;
    QRectF senderRect_;
    QString senderName_;
    QRectF roleRect_;
    QString role_;

    std::optional<ToolActivity> tool_;
    bool toolExpanded_ = false;
    QPointF toolPos_;
    ToolActivityPanelGeometry toolGeom_;

    BubbleBody kind_ = BubbleBody::Text;
    RowViewState state_;
    // A media card or a legacy card fills the bubble alone, because layoutBody returns right after
    // making one. The attachment and the link card, in contrast, share the bubble with text.
    std::optional<MediaCardPart> card_;      // picture, sticker or video
    std::optional<AttachmentPart> attach_;   // voice note or file card in the text bubble
    QPointF attachPos_;
    std::optional<LinkCardPart> linkCard_;
    QPointF linkPos_;
    std::optional<LegacyCardLook> legacy_;
    QRectF bubble_;
    bool fade_ = false;
    QRectF replyRect_;
    QString replyName_, replyText_;
    std::shared_ptr<QTextDocument> doc_;
    QPointF docPos_;
    QRectF cardRect_;
    QString cardIcon_, cardTitle_, cardSub_;
    std::optional<RowEmbedSlot> embed_;
    QRectF embedRect_;
    QList<Piece> innerMeta_;
    QList<Piece> deletedPieces_;

    QList<QPair<QRectF, Reaction>> chips_;
    QList<Piece> footer_;
    QRectF retryRect_;
    QRectF errorRect_;
    QString error_;
    QList<QPair<QPointF, AvatarSpec>> readers_;
    Piece more_;
    QString uploadStage_;
    double dpr_ = 1;
};

BubbleRow::BubbleRow(const MessageListRow& row, double width, const RowViewState& state, double dpr)
    : row_(row), state_(state), embed_(state.embed), uploadStage_(state.uploadStage), dpr_(dpr) {
    own_ = m().isMine();
    selecting_ = row.selecting;
    // Messages with an id below 1 and call logs cannot be picked: they get no check mark, and
    // hitTest ignores them while selecting.
    deletable_ = m().id() >= 1 && !m().isCallLog();
    double x0 = 0;
    if (selecting_) {
        x0 = kSelectColumn;
        // The content moves right by the column and gives up the same width: 400 becomes 366 from
        // x 34. The floor of 60 keeps the widths below positive.
        width = qMax(60.0, width - kSelectColumn);
    }
    double y = row.blockStart ? 10 : 2;
    const double top = y;

    // A system row ends after its own layout and takes no sender, reactions, footer or readers.
    if (m().isNotification() || m().isSystemLine()) {
        system_ = true;
        layoutSystem(x0, width);
        height_ = systemRect_.bottom() + 4;
    } else {
        const double slot = own_ ? 0 : kSlot;
        // For another person's message in a width of 400, the column is at most 400 − 36 = 364, or
        // less if bubbleMaxWidth says so. Own messages have no avatar slot and align to the right
        // edge.
        const double colW = qMin(bubbleMaxWidth(width), width - slot);
        const double colLeft = own_ ? x0 + width - colW : x0 + slot;

        if (!own_ && row.showSender) {
            hasAvatar_ = true;
            avatar_.avatarUrl = m().senderAvatarUrl();
            avatar_.name = bubbleAvatarName(m());
            avatar_.seed = QVariant(m().senderId());
            avatar_.size = AvatarSize::sm;
            // The avatar does not move y: it stands in the slot beside the name and the bubble,
            // not above them.
            avatarPos_ = QPointF(x0, y);
            senderName_ = m().senderName();
            if (!senderName_.isEmpty()) {
                const QFont nf = uiFont(12, 600);
                const QString r = bubbleExternalRole(m());
                if (!r.isEmpty() && r != senderName_) role_ = r;
                const double roleW = role_.isEmpty() ? 0 : textWidth(uiFont(10, 600), role_) + 12;
                // The name gives way to the role chip: in a column of 300 with a chip of 50, the
                // name gets at most 300 − 56 = 244 and is shortened when painted.
                const double nameW = qMin(textWidth(nf, senderName_) + 1, colW - (roleW ? roleW + 6 : 0));
                senderRect_ = QRectF(colLeft, y, nameW, 17);
                if (!role_.isEmpty()) roleRect_ = QRectF(senderRect_.right() + 6, y + 1, roleW, 15);
                y += 19;
            }
        }
        // The assignment is intended: it stores the tool activity and tests whether there is one.
        if ((tool_ = m().toolActivity())) {
            toolExpanded_ = state.toolExpanded;
            toolGeom_ = toolActivityPanelGeometry(*tool_, toolExpanded_);
            toolPos_ = QPointF(own_ ? x0 + width - toolGeom_.width : colLeft, y);
            y += toolGeom_.height + 4;
        }
        layoutBody(x0, colLeft, colW, y);
        (void)top;
        // reactions
        if (!m().reactions().isEmpty()) {
            y += 4;
            const QFont cf = uiFont(12);
            double x = 0, rowTop = y;
            QList<QPair<QRectF, Reaction>> line;
            // Chips are collected from x 0 and moved into place line by line, since own messages
            // align right and that needs the line's full width. The last line leaves rowTop alone,
            // so that y can be set from it afterwards.
            auto flush = [&](bool last) {
                double used = line.isEmpty() ? 0 : line.last().first.right();
                const double shift = own_ ? (x0 + width - used) : colLeft;
                for (auto& c : line) chips_.append({c.first.translated(shift, 0), c.second});
                line.clear();
                if (!last) rowTop += 26;
            };
            for (const Reaction& r : m().reactions()) {
                const double cw = textWidth(cf, reactionChipText(r)) + 16;
                // The test x > 0 keeps a chip wider than the column from leaving an empty line
                // before it. With a column of 100 and chips of 40, two fit at 0 and 44, and the
                // third would end at 128, so it wraps.
                if (x > 0 && x + cw > colW) {
                    flush(false);
                    x = 0;
                }
                line.append({QRectF(x, rowTop, cw, 22), r});
                x += cw + 4;
            }
            flush(true);
            y = rowTop + 22;
        }
        layoutFooter(x0, width, colW, y);
        // readers
        const ReadersStrip rs = readersStrip(m(), row.showReads);
        if (!rs.shown.isEmpty()) {
            y += 4;
            const QFont mf = uiFont(11, 500);
            const double moreW = rs.more > 0 ? textWidth(mf, rs.moreText()) + 4 : 0;
            // Avatars stand 22 px apart with no gap after the last: three take 3 × 22 − 2 = 64.
            // The total is needed first because the strip is right-aligned for every sender.
            const double total = rs.shown.size() * 22 - 2 + moreW;
            double x = x0 + width - total;
            for (const ReadReceipt& r : rs.shown) {
                AvatarSpec a;
                a.avatarUrl = r.avatarUrl;
                a.name = r.name;
                a.seed = QVariant(r.userId);
                a.size = AvatarSize::xs;
                readers_.append({QPointF(x, y), a});
                x += 22;
            }
            if (rs.more > 0) more_ = {QRectF(x + 2, y, moreW, 20), rs.moreText(), mf, kMuted, {}, 0};
            y += 20;
        }
        height_ = y + 2;
    }
    if (selecting_) {
        // x0 + width is the full row width again, so the background also covers the check mark's
        // column.
        selectBg_ = QRectF(0, 0, x0 + width, height_);
        // The check mark is centred on the bubble, not on the row, whose height also counts the
        // name, reactions and footer.
        const double cy = bubble_.isEmpty() ? height_ / 2 : bubble_.center().y();
        selectDot_ = QRectF(6, cy - 11, 22, 22);
    }
}

void BubbleRow::layoutSystem(double x0, double width) {
    QString text = m().body();
    if (m().isNotification()) {
        const QString title = asStr(m().notification().value(QLatin1String("title")));
        const QString body = asStr(m().notification().value(QLatin1String("body")));
        // The filter drops parts without a visible character, so no blank line is left. Title
        // "Backup" with an empty notification body and the message body "Done" gives the two lines
        // "Backup" and "Done".
        text = QStringList{title, body.isEmpty() ? m().body() : body}.filter(QRegularExpression(QStringLiteral("\\S"))).join(QLatin1Char('\n'));
    }
    // A width of 400 gives a card of 376 and text of 352; from 584 on the card stays at 560 and is
    // centred.
    const double cardW = qMin(width - 24, 560.0);
    doc_ = std::make_shared<QTextDocument>();
    RichStyle style{uiFont(12), QColor(0x47, 0x55, 0x69), kOtherLink, 1.3};
    fillRichDocument(*doc_, {{RichSpan::Kind::Plain, text, {}}}, style, dpr_);
    QTextOption opt = doc_->defaultTextOption();
    opt.setAlignment(Qt::AlignHCenter);
    doc_->setDefaultTextOption(opt);
    doc_->setTextWidth(cardW - 24);
    const double y = row_.blockStart ? 10 : 2;
    systemRect_ = QRectF(x0 + (width - cardW) / 2, y, cardW, doc_->size().height() + 12);
    docPos_ = systemRect_.topLeft() + QPointF(12, 6);
    // Lets code that works from bubble_, such as hitTest and the check mark's position, treat a
    // system row like any other.
    bubble_ = systemRect_;
}

// Deleted, legacy and media bodies have sizes of their own and return early. The others are a
// stack: each part is measured and adds its height to cy, the widest sets contentW, and positions
// are given out once the bubble exists. On return y is the bubble's bottom edge.
void BubbleRow::layoutBody(double x0, double colLeft, double colW, double& y) {
    Q_UNUSED(x0);
    kind_ = bubbleBodyKind(m());
    const DeliveryState ds = deliveryState(m());
    const QString time = formatTime(QJsonValue(m().createdAt()));
    const QFont timeFont = uiFont(10);
    const QColor metaColor = own_ ? QColor(255, 255, 255, 184) : kMuted;
    // Uses y as it stands at the call, and keeps the bubble against the sender's side of the
    // column.
    auto place = [&](double w, double h) {
        return QRectF(own_ ? colLeft + colW - w : colLeft, y, w, h);
    };

    if (kind_ == BubbleBody::Deleted) {
        const QFont f = uiFont(13, 400);
        QFont italic = f;
        italic.setItalic(true);
        const QString text = own_ ? w(QStringLiteral("msg_deleted_mine")) : w(QStringLiteral("msg_deleted"));
        const double tw = qMin(textWidth(italic, text) + 1, colW - 24 - 16 - 8 - textWidth(timeFont, time));
        // From left to right: padding 12, icon 14, gap 6, text, gap 8, time, padding 12. The
        // pieces below step x through the same numbers, so both have to change together.
        const double w = 12 + 14 + 6 + tw + 8 + textWidth(timeFont, time) + 12;
        bubble_ = place(w, 34);
        double x = bubble_.left() + 12;
        deletedPieces_.append({QRectF(x, bubble_.top(), 14, 34), {}, {}, kMuted, QStringLiteral("delete_outline"), 14});
        x += 20;
        deletedPieces_.append({QRectF(x, bubble_.top(), tw, 34), elide(italic, text, tw), italic, kMuted, {}, 0});
        x += tw + 8;
        deletedPieces_.append({QRectF(x, bubble_.top() + 2, textWidth(timeFont, time) + 1, 32), time, timeFont, kMuted, {}, 0});
        y = bubble_.bottom();
        return;
    }

    if (kind_ == BubbleBody::Legacy) {
        legacy_ = LegacyCardLook::of(m());
        bubble_ = place(qMin(LegacyCardLook::kWidth, colW), LegacyCardLook::kHeight);
        y = bubble_.bottom();
        return;
    }
    if (kind_ == BubbleBody::Sticker || kind_ == BubbleBody::Picture || kind_ == BubbleBody::Video) {
        card_.emplace(m(), kind_, state_, row_.highlight, colW, dpr_);
        const QSizeF size = card_->size();
        bubble_ = place(size.width(), size.height());
        // The card reports its media area from its own corner; embedRect_ is kept in row
        // coordinates.
        if (card_->embedded()) embedRect_ = card_->mediaRect().translated(bubble_.topLeft());
        hasPictures_ = card_->hasPictures();
        y = bubble_.bottom();
        return;
    }
    fade_ = ds == DeliveryState::Pending && kind_ != BubbleBody::Video && kind_ != BubbleBody::Legacy;
    const double cm = qMax(40.0, colW - 2 * kPadH);
    double contentW = 0;
    double cy = 0;
    // Positions wait here because an own bubble's left edge depends on its final width, which is
    // known only after the last part. Each entry copies its offset from the top, as cy keeps
    // growing.
    QList<std::function<void(double left, double top)>> placeAt;

    const QJsonObject& reply = m().replyTo();
    if (!reply.isEmpty()) {
        const ReplyChipText rc = replyChipText(reply);
        replyName_ = rc.sender;
        replyText_ = rc.text;
        const double want = qMax(textWidth(uiFont(11, 600), replyName_), textWidth(uiFont(12), replyText_)) + 20;
        // At least 120 wide but never wider than the content, which wins when the two conflict:
        // with cm 276, a wish of 90 gives 120 and one of 400 gives 276.
        const double rw = qMin(cm, qMax(120.0, want));
        contentW = qMax(contentW, rw);
        const double top = cy;
        placeAt.append([this, rw, top](double left, double t) { replyRect_ = QRectF(left, t + top, rw, 38); });
        cy += 38 + 6;
    }

    auto placeEmbed = [&] {
        const QSizeF size = embed_->size;
        contentW = qMax(contentW, size.width());
        const double top = cy;
        placeAt.append([this, size, top](double left, double t) {
            // against the sender's side when the bubble is wider than the widget
            const double x = own_ ? bubble_.right() - kPadH - size.width() : left;
            embedRect_ = QRectF(x, t + top, size.width(), size.height());
        });
        cy += size.height();
    };
    // a location card shows its place itself: the body's map link stays out of the bubble
    const bool hasText = !m().body().trimmed().isEmpty() && !(kind_ == BubbleBody::Location && embed_);
    if (embed_ && embed_->aboveText) {
        placeEmbed();
        if (hasText) cy += 6;
    }
    const bool painted = kind_ == BubbleBody::Audio || kind_ == BubbleBody::File;
    // The plain file card is a fallback: it is left out when an embedded widget replaces it or
    // when AttachmentPart paints the voice note or file.
    const QString fallback = (embed_ && embed_->replacesCard) || painted ? QString() : attachmentFallbackLabel(m());
    const bool hasCard = !fallback.isEmpty();
    const bool link = hasText && firstLink(m().body()).has_value();
    // Only when text is the last thing in the bubble can the time share its final line. A reply
    // does not matter, since it stands above the text.
    const bool textOnly = hasText && !hasCard && !link && !embed_ && !painted;
    const bool drawsInnerMeta = metaInside(m()) && kind_ != BubbleBody::Video;
    // Own messages need more room because a delivery mark may follow the time.
    const double metaReserve = own_ ? 50 : 34;

    if (hasText) {
        doc_ = std::make_shared<QTextDocument>();
        const RichStyle style{uiFont(14), own_ ? QColor(Qt::white) : kOtherText, own_ ? QColor(Qt::white) : kOtherLink, 1.35};
        hasPictures_ = fillRichDocument(*doc_, richSpans(m().body(), row_.highlight), style, dpr_);
        if (textOnly && drawsInnerMeta) {
            // An invisible box the size of the time ends the text, so the text engine itself
            // decides on the wrap. With 276 available and 50 reserved, a last line of 200 keeps
            // the time beside it, while one of 240 sends the box to a new line. It has to be
            // inserted before the width is set, or the measured height would miss that line.
            doc_->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("quilta-meta")), transparentPixel());
            QTextCursor c(doc_.get());
            c.movePosition(QTextCursor::End);
            QTextImageFormat box;
            box.setName(QStringLiteral("quilta-meta"));
            box.setWidth(metaReserve);
            box.setHeight(10);
            c.insertImage(box);
        }
        doc_->setTextWidth(cm);
        const double ideal = std::ceil(doc_->idealWidth()) + 1;
        // Shrinks the bubble to short texts. The ideal width comes from the layout at full width
        // just above, so the order of these calls matters.
        if (ideal < cm) doc_->setTextWidth(ideal);
        contentW = qMax(contentW, doc_->textWidth());
        const double top = cy;
        placeAt.append([this, top](double left, double t) { docPos_ = QPointF(left, t + top); });
        cy += doc_->size().height();
    }
    if (hasCard) {
        if (hasText) cy += 6;
        cardTitle_ = fallback;
        switch (kind_) {
        case BubbleBody::Picture: cardIcon_ = QStringLiteral("image"); break;
        case BubbleBody::Video: cardIcon_ = QStringLiteral("videocam"); break;
        case BubbleBody::Location: cardIcon_ = QStringLiteral("place"); break;
        case BubbleBody::Legacy: cardIcon_ = QStringLiteral("broken_image"); break;
        default:
            cardIcon_ = m().isAudio()              ? QStringLiteral("mic")
                        : mediaWithoutSource(m()) ? QStringLiteral("broken_image")
                                                  : QStringLiteral("insert_drive_file");
            break;
        }
        if (m().attachmentSizeBytes() > 0) cardSub_ = formatBytes(m().attachmentSizeBytes());
        // Leaves cardSub_ with the size alone, or empty when there is no size.
        if (kind_ == BubbleBody::Text && !m().isAudio() && !m().attachmentName().isEmpty()) {
            // the title is the file name already
        } else if (!m().attachmentName().isEmpty() && m().attachmentName() != cardTitle_) {
            cardSub_ = cardSub_.isEmpty() ? m().attachmentName() : m().attachmentName() + QStringLiteral(" · ") + cardSub_;
        }
        // The 44 is the 36 px circle plus a gap of 8, the same offset at which paintBody starts
        // the text.
        const double want = 44 + qMax(textWidth(uiFont(13, 600), cardTitle_), textWidth(uiFont(11), cardSub_)) + 8;
        const double cw = qMin(cm, qMax(180.0, want));
        contentW = qMax(contentW, cw);
        const double top = cy;
        placeAt.append([this, cw, top](double left, double t) { cardRect_ = QRectF(left, t + top, cw, 40); });
        cy += 40;
    }
    if (painted) {
        attach_.emplace(m(), kind_, state_);
        // Space is added only below something else; a file under text gets 8, other combinations
        // get 6.
        if (cy > 0) cy += kind_ == BubbleBody::File && hasText ? 8 : 6;
        const QSizeF size = attach_->size();
        contentW = qMax(contentW, size.width());
        const double top = cy;
        placeAt.append([this, top](double left, double t) { attachPos_ = QPointF(left, t + top); });
        cy += size.height();
    }
    // linkPreviewDrawn comes first because the preview is read through its pointer right after. No
    // check on cy is needed for the gap below, as a link implies text above it.
    if (link && linkPreviewDrawn(state_.linkPreview) && !state_.linkPreview->media) {
        linkCard_.emplace(*state_.linkPreview, own_, cm);
        cy += 6;
        contentW = qMax(contentW, linkCard_->size().width());
        const double top = cy;
        placeAt.append([this, top](double left, double t) { linkPos_ = QPointF(left, t + top); });
        cy += linkCard_->size().height();
    }
    if (embed_ && !embed_->aboveText) {
        if (cy > 0) cy += 6;
        placeEmbed();
    }
    // With nothing to show, the bubble still gets room for the time. An own message with the time
    // inside becomes 50 + 24 = 74 wide and 12 + 14 + 16 = 42 high.
    if (!hasText && !hasCard && reply.isEmpty() && !embed_ && !painted) {
        contentW = metaReserve;
        cy = 12;
    }
    // Under a card, an attachment or a link the time gets a strip of its own; for text alone the
    // invisible box has already made the room.
    if (drawsInnerMeta && !textOnly) cy += 14;
    contentW = qMax(contentW, drawsInnerMeta ? metaReserve : 0.0);

    // Has to come before the loop: the stored functions take their origin from this rectangle, and
    // the embed also reads its right edge.
    bubble_ = place(contentW + 2 * kPadH, cy + 2 * kPadV);
    for (auto& f : placeAt) f(bubble_.left() + kPadH, bubble_.top() + kPadV);

    if (drawsInnerMeta) {
        const bool mark = ds == DeliveryState::Sent || ds == DeliveryState::Read;
        const double tw = textWidth(timeFont, time) + 1;
        // The mark takes 12 px plus a gap of 3. With right at 290 and a time of 26, the time spans
        // 249 to 275 and the mark 278 to 290.
        const double w = tw + (mark ? 15 : 0);
        const double right = bubble_.right() - 10;
        const double bottom = bubble_.bottom() - 5;
        innerMeta_.append({QRectF(right - w, bottom - 12, tw, 12), time, timeFont, metaColor, {}, 0});
        if (mark) {
            const QColor c = own_ ? (ds == DeliveryState::Read ? QColor(Qt::white) : QColor(255, 255, 255, 184))
                                  : kMuted;
            innerMeta_.append({QRectF(right - 12, bottom - 12, 12, 12), {}, {}, c, deliveryIcon(ds), 12});
        }
    }
    y = bubble_.bottom();
}

// Adds the line under the bubble and then the send error. Pieces are measured from x 0 and moved
// together at the end, because an own footer is right-aligned and needs its total width first.
void BubbleRow::layoutFooter(double x0, double width, double colW, double& y) {
    const bool inside = metaInside(m());
    if (inside && !hasOuterFooter(m())) {
        // nothing under the body
    } else {
        const QFont f = uiFont(10);
        QList<Piece> pieces;
        double x = 0;
        // A maxW of 0 means no limit; otherwise longer text is shortened to that width. x moves on
        // by the width used, which lines the pieces up.
        auto add = [&](const QString& text, const QFont& font, const QColor& color, double maxW = 0) {
            const double need = textWidth(font, text) + 1;
            const bool cut = maxW > 0 && need > maxW;
            const double tw = cut ? maxW : need;
            pieces.append({QRectF(x, 0, tw, 16), cut ? elide(font, text, maxW) : text, font, color, {}, 0});
            x += tw;
        };
        const QString time = formatTime(QJsonValue(m().createdAt()));
        const bool timeShown = !inside && !time.isEmpty();
        if (timeShown) add(time, f, kMuted);
        if (!m().aiRuntimeLabel().isEmpty()) add((timeShown ? QStringLiteral(" · ") : QString()) + m().aiRuntimeLabel(), f, kMuted, 200);
        if (!m().aiRuntimeDuration().isEmpty()) add(QStringLiteral(" · ") + m().aiRuntimeDuration(), f, kMuted);
        const DeliveryState ds = deliveryState(m());
        if (ds != DeliveryState::None) {
            if (x > 0) x += 5;
            if (ds == DeliveryState::Pending) {
                QFont it = f;
                it.setItalic(true);
                add(uploadStage_ == QLatin1String("compressing")
                        ? tr(QStringLiteral("Comprimindo…"), QStringLiteral("圧縮中…"), QStringLiteral("Compressing…"))
                        : s(QStringLiteral("outbox_sending")),
                    it, kMuted);
            } else if (ds == DeliveryState::Failed) {
                // The retry area runs from the icon to the end of the label, so both can be
                // pressed.
                const double start = x;
                pieces.append({QRectF(x, 0, 13, 16), {}, {}, kRed, QStringLiteral("error_outline"), 12});
                x += 16;
                add(s(QStringLiteral("outbox_failed")), f, kRed);
                retryRect_ = QRectF(start, 0, x - start, 16);
            } else if (!inside) {
                pieces.append({QRectF(x, 0, 13, 16), {}, {}, ds == DeliveryState::Read ? kReadBlue : kMuted, deliveryIcon(ds), 12});
                x += 13;
            }
        }
        if (!pieces.isEmpty()) {
            y += 3;
            const double dx = own_ ? x0 + width - x : bubble_.left();
            for (Piece& p : pieces) {
                p.rect.translate(dx, y);
                footer_.append(p);
            }
            // The retry area was measured from 0 like the pieces and needs the same shift, or
            // presses would miss the label.
            if (!retryRect_.isEmpty()) retryRect_.translate(dx, y);
            y += 16;
        }
    }
    error_ = visibleSendError(m());
    if (!error_.isEmpty()) {
        const QFont ef = uiFont(11);
        const QFontMetricsF fm(ef);
        const QRectF br = fm.boundingRect(QRectF(0, 0, colW, 1e6), Qt::TextWordWrap | Qt::AlignRight, error_);
        // At most four lines are kept; paint clips to this rectangle, so the rest of a long error
        // does not run into the readers below.
        const double h = qMin(br.height(), fm.lineSpacing() * 4);
        y += 2;
        errorRect_ = QRectF(x0 + width - colW, y, colW, h);
        y += h;
    }
}

}  // namespace

namespace {

void drawPiece(QPainter& p, const Piece& piece) {
    if (!piece.icon.isEmpty()) {
        paintIcon(p, piece.rect, piece.icon, piece.color, piece.iconPx);
        return;
    }
    p.setFont(piece.font);
    p.setPen(piece.color);
    p.drawText(piece.rect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, piece.text);
}

// The marks of a row while messages are being selected: the light blue background of a selected
// row and, for a message that may be deleted, its check mark.
void paintSelectionMarks(QPainter& p, const QRectF& background, const QRectF& dot, bool selected, bool deletable) {
    // A row that is not selected gets no background, and one that cannot be deleted gets no check
    // mark; the two tests are independent.
    if (selected) {
        QColor bg(0xBF, 0xDB, 0xFE);
        bg.setAlphaF(0.55);
        p.setPen(Qt::NoPen);
        p.setBrush(bg);
        p.drawRoundedRect(background, 10, 10);
    }
    if (deletable) paintSelectDot(p, dot, selected);
}

void BubbleRow::paint(QPainter& p) const {
    smooth(p);
    // Painted first so that the light background lies under the row's content.
    if (selecting_) paintSelectionMarks(p, selectBg_, selectDot_, row_.selected, deletable_);
    if (system_) {
        p.setPen(QPen(kOtherBorder, 1));
        p.setBrush(QColor(0xF8, 0xFA, 0xFC));
        p.drawRoundedRect(systemRect_.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        p.save();
        p.translate(docPos_);
        doc_->drawContents(&p);
        p.restore();
        return;
    }
    if (hasAvatar_) paintAvatar(p, avatarPos_, avatar_, avatarPhoto(avatar_, dpr_));
    if (!senderRect_.isEmpty()) {
        // The same fonts as in the constructor, 12 for the name and 10 for the role; other fonts
        // would not fit the rectangles measured there.
        const QFont nf = uiFont(12, 600);
        p.setFont(nf);
        p.setPen(QColor(0x47, 0x55, 0x69));
        p.drawText(senderRect_, Qt::AlignVCenter | Qt::AlignLeft, elide(nf, senderName_, senderRect_.width()));
        if (!roleRect_.isEmpty()) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0xFE, 0xF3, 0xC7));
            p.drawRoundedRect(roleRect_, 7.5, 7.5);
            p.setFont(uiFont(10, 600));
            p.setPen(QColor(0xB4, 0x53, 0x09));
            p.drawText(roleRect_, Qt::AlignCenter, role_);
        }
    }
    if (tool_) paintToolActivityPanel(p, toolPos_, *tool_, toolExpanded_);
    paintBody(p);
    const QFont cf = uiFont(12);
    for (const auto& [r, reaction] : chips_) {
        p.setPen(QPen(reaction.mine ? QColor(0xBF, 0xDB, 0xFE) : kOtherBorder, 1));
        p.setBrush(reaction.mine ? QColor(0xEF, 0xF6, 0xFF) : QColor(Qt::white));
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 11, 11);
        p.setFont(cf);
        p.setPen(reaction.mine ? QColor(0x1D, 0x4E, 0xD8) : QColor(0x33, 0x41, 0x55));
        p.drawText(r, Qt::AlignCenter, reactionChipText(reaction));
    }
    for (const Piece& piece : footer_) drawPiece(p, piece);
    if (!error_.isEmpty()) {
        p.save();
        p.setClipRect(errorRect_);
        p.setFont(uiFont(11));
        p.setPen(kRed);
        p.drawText(errorRect_, Qt::TextWordWrap | Qt::AlignRight | Qt::AlignTop, error_);
        p.restore();
    }
    for (const auto& [pos, a] : readers_) {
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(Qt::white);
        paintAvatar(p, pos, a, avatarPhoto(a, dpr_));
    }
    if (!more_.text.isEmpty()) drawPiece(p, more_);
}

// Handles the legacy card, the media card and the deleted note first, each with an early return,
// and then the ordinary bubble from the back to the front.
void BubbleRow::paintBody(QPainter& p) const {
    if (legacy_) {
        legacy_->paint(p, bubble_.topLeft());
        return;
    }
    if (card_) {
        card_->paint(p, bubble_.topLeft());
        const bool failed = deliveryState(m()) == DeliveryState::Failed;
        if (card_->hasCard() && (row_.isSearchHit || failed)) {
            // A search hit wins over a failed send for the outline colour. The 2 px pen is why the
            // path is inset by 1 rather than by half a pixel.
            p.setPen(QPen(row_.isSearchHit ? kSearchHit : kFailed, 2));
            p.setBrush(Qt::NoBrush);
            p.drawPath(bubblePath(bubble_.adjusted(1, 1, -1, -1), own_));
        }
        return;
    }
    if (kind_ == BubbleBody::Deleted) {
        p.setPen(QPen(own_ ? QColor(0xBF, 0xDB, 0xFE) : kOtherBorder, 1));
        p.setBrush(own_ ? QColor(0xEF, 0xF6, 0xFF) : QColor(Qt::white));
        p.drawPath(bubblePath(bubble_.adjusted(0.5, 0.5, -0.5, -0.5), own_));
        for (const Piece& piece : deletedPieces_) drawPiece(p, piece);
        return;
    }
    // This pair encloses the opacity, so a pending message fades with its text and cards, while
    // footer and reactions stay at full strength.
    p.save();
    if (fade_) p.setOpacity(0.6);
    const bool failed = deliveryState(m()) == DeliveryState::Failed;
    if (own_) {
        p.setPen(Qt::NoPen);
        p.setBrush(kOwnFill);
    } else {
        p.setPen(QPen(kOtherBorder, 1));
        p.setBrush(Qt::white);
    }
    const QPainterPath shape = bubblePath(bubble_.adjusted(0.5, 0.5, -0.5, -0.5), own_);
    p.drawPath(shape);
    if (row_.isSearchHit || failed) {
        p.setPen(QPen(row_.isSearchHit ? kSearchHit : kFailed, 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(bubblePath(bubble_.adjusted(1, 1, -1, -1), own_));
    }
    const QColor ink = own_ ? QColor(Qt::white) : kOtherText;
    if (!replyRect_.isEmpty()) paintReplyChip(p, replyRect_, replyName_, replyText_, own_);
    if (doc_) {
        p.save();
        p.translate(docPos_);
        doc_->drawContents(&p);
        p.restore();
    }
    if (!cardRect_.isEmpty()) {
        const QRectF circle(cardRect_.left(), cardRect_.top() + 2, 36, 36);
        p.setPen(Qt::NoPen);
        p.setBrush(own_ ? QColor(255, 255, 255, 51) : QColor(0xEF, 0xF6, 0xFF));
        p.drawEllipse(circle);
        paintIcon(p, circle, cardIcon_, own_ ? QColor(Qt::white) : kOwnFill, 20);
        const double tx = cardRect_.left() + 44, tw = cardRect_.width() - 44;
        const QFont tf = uiFont(13, 600), sf = uiFont(11);
        p.setFont(tf);
        p.setPen(ink);
        const double titleTop = cardSub_.isEmpty() ? cardRect_.top() + 11 : cardRect_.top() + 3;
        p.drawText(QRectF(tx, titleTop, tw, 18), Qt::AlignVCenter | Qt::AlignLeft, elide(tf, cardTitle_, tw));
        if (!cardSub_.isEmpty()) {
            p.setFont(sf);
            p.setPen(own_ ? QColor(255, 255, 255, 200) : QColor(0x64, 0x74, 0x8B));
            p.drawText(QRectF(tx, cardRect_.top() + 21, tw, 16), Qt::AlignVCenter | Qt::AlignLeft, elide(sf, cardSub_, tw));
        }
    }
    if (attach_) attach_->paint(p, attachPos_);
    if (linkCard_) linkCard_->paint(p, linkPos_);
    for (const Piece& piece : innerMeta_) drawPiece(p, piece);
    p.restore();
}

// The first match wins, so small targets are tested before the bubble that contains them. While
// selecting, nothing but the selection reacts: links, reactions and retry are out of reach.
RowHit BubbleRow::hitTest(const QPointF& pos) const {
    if (selecting_) {
        if (!deletable_) return {};
        return {selectDot_.contains(pos) ? RowHit::Kind::SelectDot : RowHit::Kind::Row, {}};
    }
    for (const auto& [r, reaction] : chips_) {
        if (r.contains(pos)) return {RowHit::Kind::Reaction, reaction.emoji};
    }
    if (!retryRect_.isEmpty() && retryRect_.contains(pos)) return {RowHit::Kind::Retry, {}};
    if (tool_ && toolGeom_.header.translated(toolPos_).contains(pos)) return {RowHit::Kind::ToolHeader, {}};
    if (card_ && bubble_.contains(pos)) return card_->hitTest(pos - bubble_.topLeft());
    if (attach_ && QRectF(attachPos_, attach_->size()).contains(pos)) {
        const RowHit h = attach_->hitTest(pos - attachPos_);
        // A place in the attachment without an action of its own falls through, so it can still
        // count as part of the body.
        if (h.kind != RowHit::Kind::None) return h;
    }
    if (linkCard_ && QRectF(linkPos_, linkCard_->size()).contains(pos)) return {RowHit::Kind::LinkCard, linkCard_->url()};
    if (doc_ && bubble_.contains(pos)) {
        // Anchors are looked up in document coordinates, hence the subtraction. A picture in the
        // text is an anchor that starts with kRichImageAnchor, and what follows the prefix is
        // returned as its data; other anchors are links.
        const QString anchor = doc_->documentLayout()->anchorAt(pos - docPos_);
        if (anchor.startsWith(QLatin1String(kRichImageAnchor))) {
            return {RowHit::Kind::Picture, anchor.mid(qsizetype(strlen(kRichImageAnchor)))};
        }
        if (!anchor.isEmpty()) return {RowHit::Kind::Link, anchor};
    }
    if (bubble_.contains(pos)) return {RowHit::Kind::Body, {}};
    return {};
}

QString BubbleRow::toolTipAt(const QPointF& pos) const {
    if (attach_ && QRectF(attachPos_, attach_->size()).contains(pos)) return attach_->toolTipAt(pos - attachPos_);
    if (card_ && bubble_.contains(pos)) return card_->toolTipAt(pos - bubble_.topLeft());
    if (!tool_ || !toolExpanded_) return {};
    // Geometry and items are two lists matched by position, so the loop stops at the end of the
    // shorter one.
    for (qsizetype i = 0; i < toolGeom_.rows.size() && i < tool_->items.size(); ++i) {
        if (toolGeom_.rows[i].translated(toolPos_).contains(pos)) return toolActivityRowLook(tool_->items[i]).tooltip;
    }
    return {};
}

}  // namespace

namespace {

// A card row (notification, internal note, automatic line) while messages are being selected: the
// card keeps its own look in the column beside the check mark; the row only toggles the selection.
class SelectingCardRow final : public MessageRowLayout {
public:
    // Takes height and picture flag from the finished card, which was laid out for the narrower
    // column, and centres the check mark on the card's bubble if it has one.
    SelectingCardRow(const MessageListRow& row, std::shared_ptr<const MessageRowLayout> card)
        : card_(std::move(card)), selected_(row.selected), deletable_(row.message.id() >= 1 && !row.message.isCallLog()) {
        height_ = card_->height();
        hasPictures_ = card_->hasPictures();
        const QRectF inner = card_->bubbleRect();
        const double cy = inner.isEmpty() ? height_ / 2 : inner.center().y();
        dot_ = QRectF(6, cy - 11, 22, 22);
    }
    void paint(QPainter& p) const override {
        smooth(p);
        paintSelectionMarks(p, QRectF(0, 0, kSelectColumn + width_, height_), dot_, selected_, deletable_);
        p.save();
        // The card paints as if it began at x 0; bubbleRect below adds the same 34 px so that
        // callers get the place it really has.
        p.translate(kSelectColumn, 0);
        card_->paint(p);
        p.restore();
    }
    // The wrapped card is not asked, so its own buttons and links do nothing while messages are
    // being selected.
    RowHit hitTest(const QPointF& pos) const override {
        if (!deletable_) return {};
        return {dot_.contains(pos) ? RowHit::Kind::SelectDot : RowHit::Kind::Row, {}};
    }
    QRectF bubbleRect() const override { return card_->bubbleRect().translated(kSelectColumn, 0); }
    // Takes the card's width without the column. Until it is called, the selection background
    // covers only the 34 px of the column.
    void setWidth(double w) { width_ = w; }

private:
    std::shared_ptr<const MessageRowLayout> card_;
    QRectF dot_;
    double width_ = 0;
    bool selected_ = false;
    bool deletable_ = false;
};

std::shared_ptr<const MessageRowLayout> buildCardRow(const MessageListRow& row, double width, const RowViewState& state,
                                                     double dpr) {
    const Message& m = row.message;
    if (m.isNotification()) return rowparts::buildNotificationRow(row, width, state, dpr);
    if (m.isInternalNote()) return rowparts::buildNoteRow(row, width, state);
    if (m.isAutoToClient()) return rowparts::buildAutoRow(row, width);
    // An empty pointer means that the message is not a card, and buildMessageRow goes on to
    // BubbleRow.
    return {};
}

}  // namespace

namespace rowparts {
std::shared_ptr<const MessageRowLayout> buildMessageRow(const MessageListRow& row, double width,
                                                        const RowViewState& state, double dpr) {
    // Albums are tested before the selecting mode, so they get the full width and are not wrapped
    // in SelectingCardRow.
    if (!row.album.isEmpty()) return buildAlbumRow(row, width, state, dpr);
    if (!row.selecting) {
        if (auto card = buildCardRow(row, width, state, dpr)) return card;
    } else {
        // The same reduction and floor as in BubbleRow, so that cards and bubbles line up beside
        // the check marks.
        const double inner = qMax(60.0, width - kSelectColumn);
        if (auto card = buildCardRow(row, inner, state, dpr)) {
            auto wrapped = std::make_shared<SelectingCardRow>(row, std::move(card));
            wrapped->setWidth(inner);
            return wrapped;
        }
    }
    return std::make_shared<BubbleRow>(row, width, state, dpr);
}
}  // namespace rowparts

}  // namespace quilta

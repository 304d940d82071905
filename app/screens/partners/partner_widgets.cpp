/*
 * Paints card tiles and list rows straight onto the caller's QPainter and implements the small
 * widgets around them. Tile and row both draw their picture through paintPartnerCardFace, which
 * asks ImageCache for the photo at each paint. Table rows and PartnerSlimHeader take their columns
 * from the same partnerSlimColumns, so that headings stand over their cells. The widgets act on
 * nothing themselves: the status block runs the action it was given and the banner emits a signal.
 */
#include "screens/partners/partner_widgets.h"

#include "api/partners/partners_api.h"
#include "core/text/i18n.h"
#include "core/text/theme.h"
#include "widgets/controls.h"
#include "widgets/icons.h"
#include "widgets/image_cache.h"
#include "widgets/net_image.h"
#include "widgets/pill.h"
#include "widgets/ui_style.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

QColor cardTileBorder() { return Tone::slate200; }

// Cuts the text to the width of `r` before drawing. The font and the pen stay set on the painter
// afterwards, so the next drawing step has to set its own.
void drawElided(QPainter& p, const QRectF& r, const QString& text, const QFont& font, const QColor& color,
                Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    p.setFont(font);
    p.setPen(color);
    p.drawText(r, int(align), elide(font, text, r.width()));
}

PillSpec titlePill(const QString& title) { return PillSpec{title.trimmed(), Tone::slate700, Tone::slate100, false, {}}; }
PillSpec draftsPill() { return PillSpec{partnerDraftsLabel(), Qt::white, kPartnerViolet, false, QStringLiteral("drafts")}; }

}  // namespace

// The seed is trimmed before it picks a colour, so "Acme" and " Acme " end up with the same one.
QColor vestoColor(const QString& colorText, const QString& seed) {
    const QString s = seed.trimmed();
    const QColor fallback = s.isEmpty() ? kPartnerSlate : QColor::fromRgba(vestoColorValue(s));
    return K::tone(colorText, fallback);
}

// Only the test trims: a text that is not blank comes back with its outer spaces.
QString partnerDash(const QString& text) { return text.trimmed().isEmpty() ? QStringLiteral("—") : text; }

QString partnerDraftsLabel() { return tr("Rascunhos", "下書き", "Drafts"); }

// The order has to follow partnerSlimColumns, because the header pairs the two lists by index:
// five entries with the category, four without.
QStringList partnerSlimHeadings(bool showCategory) {
    QStringList h{tr("Nome", "氏名", "Name"), tr("Empresa", "会社", "Company"), tr("Cargo", "役職", "Title")};
    if (showCategory) h.append(tr("Categoria", "カテゴリ", "Category"));
    h.append(tr("Registrado por", "登録者", "Added by"));
    return h;
}

// The painter is saved before the clip is set and restored on each of the three ways out, so a new
// early return needs its own restore().
void paintPartnerCardFace(QPainter& p, const QRectF& box, const PartnerRow& row, double initialPx, int decodeWidth,
                          double radius) {
    const QColor colour = vestoColor(row);
    p.save();
    QPainterPath clip;
    clip.addRoundedRect(box, radius, radius);
    p.setClipPath(clip);
    const QString url = row.frontUrl();
    if (!url.isEmpty()) {
        // The photo covers the box: decoded at least as tall as the box too, so that a photo
        // wider than the box is cropped, never stretched up to its height.
        const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
        // `decodeWidth` is already in device pixels while the box is not, hence the scaling of the
        // height: a box 38 high at a ratio of 1.5 asks for at least 57 pixels.
        const ImageCache::Result r = ImageCache::I().get(url, decodeWidth, true, int(std::ceil(box.height() * dpr)));
        if (r.state == ImageCache::State::Ready) {
            paintPicture(p, box, r, ImageFit::Cover);
            p.restore();
            return;
        }
        // Anything other than Ready or Loading falls through to the coloured box with the initial,
        // the same as a card without a photo.
        if (r.state == ImageCache::State::Loading) {
            QColor faint = colour;
            faint.setAlphaF(0.35);
            p.fillRect(box, faint);
            p.restore();
            return;
        }
    }
    p.fillRect(box, colour);
    p.setPen(Qt::white);
    p.setFont(uiFont(initialPx, 700));
    p.drawText(box, Qt::AlignCenter, row.initial);
    p.restore();
}

// The width adds up as 8 padding, 12 icon, 4 gap, the label and 8 padding: a label 40 wide gives
// 72, one without text gives 28. The badge grows upwards and to the right from `bottomLeft`.
void paintPartnerBadge(QPainter& p, const QPointF& bottomLeft, const QString& icon, const QColor& color,
                       const QString& label) {
    const QFont font = uiFont(10.5, 600);
    const double h = 20;
    const double w = 8 + 12 + (label.isEmpty() ? 0 : 4 + textWidth(font, label)) + 8;
    const QRectF r(bottomLeft.x(), bottomLeft.y() - h, w, h);
    QColor fill = color;
    fill.setAlphaF(0.85);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, h / 2, h / 2);
    paintIcon(p, QRectF(r.left() + 8, r.top() + 4, 12, 12), icon, Qt::white, 12);
    if (!label.isEmpty()) {
        p.setFont(font);
        p.setPen(Qt::white);
        // The text starts at 24, which is 8 + 12 + 4 from the width above; changing one of those
        // means changing this too.
        p.drawText(QRectF(r.left() + 24, r.top(), w - 28, h), Qt::AlignVCenter | Qt::AlignLeft, label);
    }
    p.restore();
}

void paintPartnerGridCard(QPainter& p, const QRectF& rect, const PartnerRow& row, int decodeWidth, bool hovered) {
    smooth(p);
    const double radius = 12;
    p.save();
    p.setPen(QPen(hovered ? Tone::accentBorder : cardTileBorder(), 1));
    p.setBrush(Qt::white);
    // The half-pixel inset puts the centre of the 1-px pen on pixel centres, so the border is one
    // sharp line that stays inside `rect`.
    p.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.restore();
    // A tile 158 wide has a picture area 100 high. The thumbnail begins one pixel lower and is one
    // pixel shorter, so it still ends exactly at 100, where the text area starts.
    const double thumbH = rect.width() / kPartnerCardAspect;
    const QRectF thumb(rect.left() + 1, rect.top() + 1, rect.width() - 2, thumbH - 1);
    {
        p.save();
        QPainterPath clip;
        clip.addRoundedRect(rect.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
        p.setClipPath(clip);
        paintPartnerCardFace(p, thumb, row, 30, decodeWidth, 0);
        p.restore();
    }
    if (row.favorite) paintIcon(p, QRectF(thumb.right() - 30, thumb.top() + 6, 24, 24), QStringLiteral("star"), kPartnerAmber, 20);
    const QPointF badgeAt(thumb.left() + 8, thumb.bottom() - 8);
    // At most one badge is drawn. A draft shows as a draft whatever its visibility, and a finished
    // card gets the lock unless it is visible to the team.
    if (row.isDraft())
        paintPartnerBadge(p, badgeAt, QStringLiteral("drafts"), kPartnerViolet, partnerDraftsLabel());
    else if (row.visibilityState != QLatin1String("team"))
        paintPartnerBadge(p, badgeAt, QStringLiteral("lock"), Tone::ink, {});
    // `extra` is the height left for the text. The roomy steps are 8 + 20 + 22 = 50, plus a pill
    // of up to 17, so 67 in all; below 72 the tighter steps 6 + 19 + 18 = 43 bring that down to
    // 60.
    const double extra = rect.height() - thumbH;
    const bool compact = extra < 72;
    const double pad = 10;
    double y = rect.top() + thumbH + (compact ? 6 : 8);
    const double w = rect.width() - pad * 2;
    drawElided(p, QRectF(rect.left() + pad, y, w, 20), partnerDash(row.name), uiFont(14, 700), Tone::ink);
    y += compact ? 19 : 20;
    drawElided(p, QRectF(rect.left() + pad, y, w, 18), partnerDash(row.company), uiFont(12.5), Tone::slate500);
    y += compact ? 18 : 22;
    if (!row.title.trimmed().isEmpty()) {
        const PillSpec pill = titlePill(row.title);
        const QSizeF ps = pillSize(pill);
        // The pill is held to the text width and to 17 high, the height that the steps above leave
        // room for.
        paintPill(p, QRectF(rect.left() + pad, y, std::min(ps.width(), w), std::min(ps.height(), 17.0)), pill);
    }
}

// The height of a 60-px wide thumbnail, about 38, plus 9 above and below it: about 56.
// paintPartnerSlimRow centres the same thumbnail size.
double partnerSlimRowHeight() { return 60 / kPartnerCardAspect + 18; }

// Shares out the width that is left after the side margins, the thumbnail space and the gaps, by
// weight. A row 1042 wide without the category has 1042 - 12 - 84 - 36 = 910 left, or 70 for each
// of the 13 weight units: columns of 280, 280, 210 and 140, the last one ending 12 before the
// right edge.
QList<QRectF> partnerSlimColumns(const QRectF& row, bool showCategory) {
    const QList<int> weights = showCategory ? QList<int>{4, 4, 3, 2, 2} : QList<int>{4, 4, 3, 2};
    int total = 0;
    for (int w : weights) total += w;
    const double gap = 12;
    const double left = row.left() + 12 + 72;
    const double width = row.right() - 12 - left - gap * (weights.size() - 1);
    QList<QRectF> cols;
    double x = left;
    for (int w : weights) {
        const double cw = width * w / total;
        cols.append(QRectF(x, row.top(), cw, row.height()));
        x += cw + gap;
    }
    return cols;
}

// Draws the background, the line and the thumbnail for both layouts, then either the table cells
// or two lines of text with a chevron. The painter is not saved here, so its pen and font are
// changed on return.
void paintPartnerSlimRow(QPainter& p, const QRectF& rect, const PartnerRow& row, bool table, bool showCategory,
                         bool hovered, double dpr) {
    smooth(p);
    if (hovered) p.fillRect(rect, Tone::slate50);
    p.setPen(QPen(Tone::slate100, 1));
    p.drawLine(QPointF(rect.left() + 12, rect.bottom() - 0.5), QPointF(rect.right() - 12, rect.bottom() - 0.5));
    const QRectF thumb(rect.left() + 12, rect.center().y() - 60 / kPartnerCardAspect / 2, 60, 60 / kPartnerCardAspect);
    // Asks for twice the drawn width of 60 in device pixels: 120 at a ratio of 1, 180 at 1.5.
    paintPartnerCardFace(p, thumb, row, 15, int(std::lround(120 * dpr)), 6);

    // The name with its markers.
    auto nameLine = [&](const QRectF& r) {
        const QFont font = uiFont(14, 700);
        double markers = 0;
        const bool drafts = row.isDraft();
        const bool locked = !drafts && row.visibilityState != QLatin1String("team");
        if (row.favorite) markers += 18;
        if (drafts) markers += pillSize(draftsPill()).width() + 6;
        if (locked) markers += 18;
        const QString name = elide(font, partnerDash(row.name), std::max(20.0, r.width() - markers));
        p.setFont(font);
        p.setPen(Tone::ink);
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, name);
        // Markers follow the end of the cut name, not the column's edge, so they stay next to a
        // short name.
        double x = r.left() + textWidth(font, name) + 6;
        if (row.favorite) {
            paintIcon(p, QRectF(x, r.center().y() - 8, 16, 16), QStringLiteral("star"), kPartnerAmber, 15);
            x += 18;
        }
        if (drafts) {
            const PillSpec pill = draftsPill();
            const QSizeF ps = pillSize(pill);
            paintPill(p, QRectF(x, r.center().y() - ps.height() / 2, ps.width(), ps.height()), pill);
        } else if (locked) {
            paintIcon(p, QRectF(x, r.center().y() - 7, 14, 14), QStringLiteral("lock"), Tone::slate500, 13);
        }
    };

    if (table) {
        const QList<QRectF> cols = partnerSlimColumns(rect, showCategory);
        const QRectF nameCol = cols.at(0);
        // Without a reading the name is centred in the full row height; with one, the two lines
        // sit above and below the middle.
        if (row.nameKana.trimmed().isEmpty()) {
            nameLine(nameCol);
        } else {
            nameLine(QRectF(nameCol.left(), nameCol.center().y() - 19, nameCol.width(), 20));
            drawElided(p, QRectF(nameCol.left(), nameCol.center().y() + 1, nameCol.width(), 17), row.nameKana, uiFont(11.5),
                       Tone::slate500);
        }
        drawElided(p, cols.at(1), partnerDash(row.company), uiFont(13), Tone::slate700);
        if (!row.title.trimmed().isEmpty()) {
            const PillSpec pill = titlePill(row.title);
            const QSizeF ps = pillSize(pill);
            paintPill(p, QRectF(cols.at(2).left(), cols.at(2).center().y() - ps.height() / 2, std::min(ps.width(), cols.at(2).width()),
                                ps.height()),
                      pill);
        }
        // With the category, column 3 holds it and the owner moves to 4; without it, the owner is
        // column 3. `showCategory` has to be the value that partnerSlimColumns got, or at() would
        // go out of range.
        int next = 3;
        if (showCategory) drawElided(p, cols.at(next++), row.category, uiFont(12.5), Tone::slate500);
        drawElided(p, cols.at(next), row.ownerName, uiFont(12.5), Tone::slate500);
        return;
    }
    const double left = thumb.right() + 12;
    // Keeps the text off the chevron, which begins 34 before the right edge.
    const double right = rect.right() - 40;
    nameLine(QRectF(left, rect.center().y() - 20, right - left, 20));
    QString sub = partnerDash(row.company);
    if (!row.title.trimmed().isEmpty()) sub += QStringLiteral("  ·  ") + row.title;
    drawElided(p, QRectF(left, rect.center().y() + 1, right - left, 18), sub, uiFont(12.5), Tone::slate500);
    paintIcon(p, QRectF(rect.right() - 34, rect.center().y() - 10, 20, 20), QStringLiteral("chevron_right"), Tone::slate400, 18);
}

// ---- Widgets ----------------------------------------------------------------------------------

PartnerSlimHeader::PartnerSlimHeader(bool showCategory, QWidget* parent) : QWidget(parent), showCategory_(showCategory) {
    setFixedHeight(32);
    followTextScale(this);
}

void PartnerSlimHeader::setShowCategory(bool show) {
    showCategory_ = show;
    update();
}

void PartnerSlimHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Tone::slate50);
    p.setPen(QPen(Tone::slate200, 1));
    p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
    // Computed over the header's own width, so the header has to be as wide as the rows for the
    // headings to line up.
    const QList<QRectF> cols = partnerSlimColumns(QRectF(rect()), showCategory_);
    const QStringList h = headings();
    for (int i = 0; i < cols.size() && i < h.size(); ++i)
        drawElided(p, cols.at(i), h.at(i), uiFont(11.5, 600), Tone::slate500);
}

PartnersStatusBlock::PartnersStatusBlock(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 40, 24, 24);
    layout->setSpacing(10);
    icon_ = new QLabel(this);
    icon_->setFixedSize(64, 64);
    icon_->setAlignment(Qt::AlignCenter);
    icon_->setStyleSheet(QStringLiteral("background:#F1F5F9;border-radius:16px;"));
    title_ = new QLabel(this);
    title_->setFont(uiFont(16, 700));
    title_->setAlignment(Qt::AlignCenter);
    // Plain text keeps Qt from reading a title or a message that contains tags as rich text.
    title_->setTextFormat(Qt::PlainText);
    title_->setWordWrap(true);
    message_ = new QLabel(this);
    message_->setFont(uiFont(13));
    message_->setAlignment(Qt::AlignCenter);
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    QPalette mp = message_->palette();
    mp.setColor(QPalette::WindowText, Tone::slate500);
    message_->setPalette(mp);
    auto* button = new KButton(QString(), KButton::Kind::Outlined, this);
    button->setIconName(QStringLiteral("refresh"));
    // Connected once. The handler looks up `action_` at the moment of the click, so set() can swap
    // the action without connecting again.
    connect(button, &QAbstractButton::clicked, this, [this] {
        if (action_) action_();
    });
    button_ = button;
    layout->addWidget(icon_, 0, Qt::AlignHCenter);
    layout->addWidget(title_);
    layout->addWidget(message_);
    layout->addWidget(button_, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

// Replaces the whole content, so that nothing of an earlier state stays behind. An argument left
// out hides its part: no message line without a message, and no button unless both a label and an
// action are given.
void PartnersStatusBlock::set(const QString& icon, const QString& title, const QString& message,
                              const QString& actionLabel, std::function<void()> action) {
    icon_->setPixmap(iconPixmap(icon, 30, Tone::slate500, devicePixelRatioF()));
    title_->setText(title);
    message_->setText(message);
    message_->setVisible(!message.trimmed().isEmpty());
    action_ = std::move(action);
    // The cast holds because the constructor stores a KButton in `button_`; another kind of widget
    // there would break it.
    static_cast<KButton*>(button_)->setText(actionLabel);
    button_->setVisible(!actionLabel.isEmpty() && bool(action_));
}

QString PartnersStatusBlock::title() const { return title_->text(); }
// isVisibleTo(this) asks whether the label would show if the block did, so the answer is also
// right while the block is on a hidden page.
QString PartnersStatusBlock::message() const { return message_->isVisibleTo(this) ? message_->text() : QString(); }
bool PartnersStatusBlock::hasButton() const { return button_->isVisibleTo(this); }

PartnersErrorBanner::PartnersErrorBanner(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    followTextScale(this);
}

void PartnersErrorBanner::setMessage(const QString& message) {
    message_ = message;
    // A longer message may wrap onto more lines, so the layout has to ask heightForWidth() again;
    // update() alone would repaint at the old height.
    updateGeometry();
    update();
}

QSize PartnersErrorBanner::sizeHint() const { return QSize(400, heightForWidth(400)); }

int PartnersErrorBanner::heightForWidth(int width) const {
    const QFontMetricsF fm(uiFont(13));
    const QRectF r = fm.boundingRect(QRectF(0, 0, std::max(40, width - 84), 10000), Qt::TextWordWrap, message_);
    return int(std::ceil(std::max(20.0, r.height()) + 20));
}

// Used for drawing the mark and for the click test, so the two cannot drift apart. It spans the
// full height, however many lines the message has.
QRectF PartnersErrorBanner::closeRect() const { return QRectF(width() - 40, 0, 40, height()); }

void PartnersErrorBanner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    p.fillRect(rect(), QColor(0xB4, 0x53, 0x09));
    paintIcon(p, QRectF(12, 10, 20, 20), QStringLiteral("error_outline"), Qt::white, 18);
    p.setFont(uiFont(13));
    p.setPen(Qt::white);
    p.drawText(QRectF(42, 10, width() - 84, height() - 20), Qt::TextWordWrap | Qt::AlignVCenter, message_);
    const QRectF c = closeRect();
    paintIcon(p, QRectF(c.center().x() - 10, c.center().y() - 10, 20, 20), QStringLiteral("close"), Qt::white, 18);
}

void PartnersErrorBanner::mouseReleaseEvent(QMouseEvent* event) {
    // The banner does not hide itself: whoever listens clears the error and then hides it.
    if (closeRect().contains(event->position())) emit closeClicked();
}

PartnerActionChip::PartnerActionChip(const QString& icon, const QString& label, bool danger, QWidget* parent)
    : QAbstractButton(parent), icon_(icon), danger_(danger) {
    // The label is kept as the button's own text, which both sizeHint() and paintEvent() read
    // back.
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    followTextScale(this);
}

// 12 + 18 + 6 = 36 is where paintEvent starts the label. A label 50.2 wide needs 100.2, rounded up
// to 101 so that the text is not cut.
QSize PartnerActionChip::sizeHint() const { return QSize(int(std::ceil(12 + 18 + 6 + textWidth(uiFont(13, 600), text()) + 14)), 34); }

void PartnerActionChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    const QColor fill = danger_ ? QColor(0xFE, 0xF2, 0xF2) : QColor(Qt::white);
    const QColor border = danger_ ? QColor(0xFE, 0xCA, 0xCA) : Tone::slate200;
    const QColor iconColor = danger_ ? QColor(0xDC, 0x26, 0x26) : QColor(0x0A, 0x58, 0xCA);
    const QColor label = danger_ ? QColor(0xDC, 0x26, 0x26) : Tone::ink;
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    paintIcon(p, QRectF(12, height() / 2.0 - 9, 18, 18), icon_, iconColor, 17);
    p.setFont(uiFont(13, 600));
    p.setPen(label);
    p.drawText(QRectF(36, 0, width() - 44, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

}  // namespace quilta

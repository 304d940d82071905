/*
 * Measures and paints small marks for rows and headers: count badge, note badge, status pill and
 * typing dots. The size and paint functions take a plain spec or phase, so a caller with a painter
 * needs no widget, and the badge widgets call the same functions from their paint events. The dots
 * are a pure function of a clock value that the caller passes in; typingClock() supplies one
 * shared by the whole process, or the override when one is set.
 */
#include "widgets/badges.h"

#include "core/text/i18n.h"
#include "core/text/theme.h"
#include "widgets/avatar.h"
#include "widgets/icons.h"
#include "widgets/ui_style.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QPainter>

#include <cmath>

namespace quilta {

// The phase is matched exactly and case-sensitively. An empty or unknown phase ends at the last
// line and reads as ordinary typing, so a new phase needs its own branch here to get its own
// words.
QString phaseLabel(const QString& phase) {
    if (phase == QLatin1String("thinking")) return w(QStringLiteral("phase_thinking"));
    if (phase == QLatin1String("searching")) return w(QStringLiteral("phase_searching"));
    if (phase == QLatin1String("drawing")) return w(QStringLiteral("phase_drawing"));
    if (phase == QLatin1String("writing")) return w(QStringLiteral("phase_writing"));
    if (phase == QLatin1String("image")) return w(QStringLiteral("phase_image"));
    if (phase == QLatin1String("dxf")) return w(QStringLiteral("phase_dxf"));
    if (phase == QLatin1String("model3d")) return w(QStringLiteral("phase_model3d"));
    if (phase == QLatin1String("recording")) {
        return tr(QStringLiteral("está gravando áudio…"), QStringLiteral("が録音中…"), QStringLiteral("is recording audio…"));
    }
    return w(QStringLiteral("typing_one"));
}

// ---- UnreadBadge ------------------------------------------------------------------------------

QString unreadBadgeLabel(qint64 count) {
    if (count < 1) return {};
    if (count >= 100) return QStringLiteral("99+");
    return QString::number(count);
}

namespace {

// Measuring and painting both take the font from here; if they differed, the text would no longer
// fit the width that unreadBadgeSize() worked out.
QFont badgeFont(bool small) { return uiFont(small ? 8 : 10, 700); }

}  // namespace

QSizeF unreadBadgeSize(const UnreadBadgeSpec& look) {
    if (look.count < 1) return {0, 0};
    const double h = look.small ? 16 : 18;
    // The height is the lower bound for the width, so a short label gives a circle and a longer
    // one a capsule. For a normal badge, a 6 px wide "5" needs 14 and gets 18, while a 20 px wide
    // "99+" gets 28.
    const double w = std::max(h, textWidth(badgeFont(look.small), unreadBadgeLabel(look.count)) + 8);
    return {std::ceil(w), h};
}

void paintUnreadBadge(QPainter& p, const QRectF& rect, const UnreadBadgeSpec& look) {
    if (look.count < 1 || rect.isEmpty()) return;
    p.save();
    smooth(p);
    // Half the height as corner radius gives fully round ends at any width.
    const double r = rect.height() / 2;
    p.setPen(Qt::NoPen);
    if (look.white) {
        // The ring lies outside the badge so its size stays as specified.
        p.setBrush(Qt::white);
        // Growing the radius by the same 2 px as the rectangle keeps the ring equally thick around
        // the corners.
        p.drawRoundedRect(rect.adjusted(-2, -2, 2, 2), r + 2, r + 2);
    }
    p.setBrush(look.small ? Tone::accentStrong : Tone::accent);
    p.drawRoundedRect(rect, r, r);
    const QFont font = badgeFont(look.small);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(rect, Qt::AlignCenter, unreadBadgeLabel(look.count));
    p.restore();
}

UnreadBadge::UnreadBadge(UnreadBadgeSpec look, QWidget* parent) : QWidget(parent), spec_(look) {
    setObjectName(QStringLiteral("unread-badge"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    followTextScale(this);
}

void UnreadBadge::setSpec(const UnreadBadgeSpec& look) {
    spec_ = look;
    // The label can change the width, as from 9 to 99+, so the layout has to ask for the size hint
    // again; a repaint alone would keep the old width.
    updateGeometry();
    update();
}

QSize UnreadBadge::sizeHint() const {
    const QSizeF s = unreadBadgeSize(spec_);
    // The white ring needs 2 px on each side, hence 4 in each direction. A count below 1 draws
    // nothing, so it gets no ring space and the hint stays 0 by 0.
    const int ring = spec_.white && spec_.count >= 1 ? 4 : 0;
    return QSize(int(std::ceil(s.width())) + ring, int(std::ceil(s.height())) + ring);
}

void UnreadBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QSizeF s = unreadBadgeSize(spec_);
    // Centring the badge leaves half of the extra 4 px on each side, which is where the ring is
    // painted.
    paintUnreadBadge(p, QRectF(QPointF((width() - s.width()) / 2, (height() - s.height()) / 2), s), spec_);
}

// ---- SelfMemoAvatarBadge ----------------------------------------------------------------------

QRectF selfMemoBadgeRect(const QSizeF& child, bool small) {
    const double d = small ? 16 : 20;
    // With a 40 by 40 child and the normal size, the left and top are 40 + 2 - 20 = 22, so the
    // badge spans 22 to 42.
    return QRectF(child.width() + 2 - d, child.height() + 2 - d, d, d);
}

void paintSelfMemoBadge(QPainter& p, const QRectF& rect, bool small) {
    p.save();
    smooth(p);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(rect);
    p.setBrush(Tone::accent);
    // The inner disc is inset by 2 px, which leaves the white one showing as a ring.
    p.drawEllipse(rect.adjusted(2, 2, -2, -2));
    paintIcon(p, rect, QStringLiteral("edit_note"), Qt::white, small ? 8 : 10);
    p.restore();
}

namespace {

class MemoBadge : public QWidget {
public:
    MemoBadge(bool small, QWidget* parent) : QWidget(parent), small_(small) {
        setObjectName(QStringLiteral("self-memo-badge"));
        // Clicks on the badge pass through to what lies beneath, so it does not block the avatar.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // These diameters must match selfMemoBadgeRect(), which later sets this widget's geometry.
        const int d = small ? 16 : 20;
        setFixedSize(d, d);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintSelfMemoBadge(p, QRectF(rect()), small_);
    }

private:
    bool small_;
};

}  // namespace

SelfMemoAvatarBadge::SelfMemoAvatarBadge(QWidget* child, bool isSelf, bool small, QWidget* parent)
    : QWidget(parent), child_(child), small_(small) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (child) {
        child->setParent(this);
        // Changing a widget's parent hides it, so it must be shown again explicitly. The wrapper
        // now owns the child.
        child->show();
    }
    if (isSelf) {
        badge_ = new MemoBadge(small, this);
        badge_->raise();
    }
}

QSize SelfMemoAvatarBadge::sizeHint() const {
    const QSize c = childSize();
    // The badge overhangs the child by 2 px.
    return badge_ ? c + QSize(2, 2) : c;
}

QSize SelfMemoAvatarBadge::childSize() const {
    if (!child_) return {0, 0};
    // An Avatar's widget carries one spare pixel for its presence dot; the badge sits on the disc.
    if (auto* avatar = qobject_cast<Avatar*>(child_.data())) {
        // A fractional diameter is rounded up to whole pixels. A 40 px avatar counts as 40 here
        // although its widget is 41 wide.
        const int d = int(std::ceil(avatar->dim()));
        return {d, d};
    }
    return child_->sizeHint();
}

void SelfMemoAvatarBadge::resizeEvent(QResizeEvent*) {
    const QSize c = childSize();
    // The child gets its full size hint, including an Avatar's spare pixel, while the badge below
    // is placed from childSize(), the disc alone.
    if (child_) child_->setGeometry(QRect(QPoint(0, 0), child_->sizeHint()));
    if (badge_) {
        badge_->setGeometry(selfMemoBadgeRect(QSizeF(c), small_).toAlignedRect());
        // Raised again so that the badge stays on top whatever the stacking order has become.
        badge_->raise();
    }
}

// ---- SiteStatusPill ---------------------------------------------------------------------------

PillSpec siteStatusPill(const QString& status) {
    const QString site = tr(QStringLiteral("site"), QStringLiteral("サイト"), QStringLiteral("site"));
    QString word;
    QColor fg, bg;
    if (status == QLatin1String("resolved")) {
        word = tr(QStringLiteral("resolvida"), QStringLiteral("解決済み"), QStringLiteral("resolved"));
        fg = QColor(0x47, 0x55, 0x69);
        bg = QColor(0xF1, 0xF5, 0xF9);
    } else if (status == QLatin1String("archived")) {
        word = tr(QStringLiteral("arquivada"), QStringLiteral("アーカイブ"), QStringLiteral("archived"));
        fg = QColor(0xB4, 0x53, 0x09);
        bg = QColor(0xFF, 0xFB, 0xEB);
    } else {
        // Any status other than the two above lands here, not just an empty one.
        word = tr(QStringLiteral("aberta"), QStringLiteral("対応中"), QStringLiteral("open"));
        fg = QColor(0x04, 0x78, 0x57);
        bg = QColor(0xEC, 0xFD, 0xF5);
    }
    return PillSpec{site + QStringLiteral(" · ") + word, fg, bg, true, {}};
}

SiteStatusPill::SiteStatusPill(const QString& status, QWidget* parent) : Pill(siteStatusPill(status), parent) {
    setObjectName(QStringLiteral("site-status-pill"));
}

// ---- typing dots -------------------------------------------------------------------------------

namespace {

constexpr double kDotsHeight = 20;
constexpr double kDotsPadX = 5;
constexpr double kDot = 7;
constexpr double kDotGap = 3;
constexpr double kMic = 11;
constexpr double kMicGap = 3;

// A function-local static holds the override, so the setter and typingClock() share one value that
// is created on first use.
std::optional<double>& clockOverride() {
    static std::optional<double> t;
    return t;
}

}  // namespace

// Each dot runs the same cycle, 0.133 later than the one before. The weight w climbs from 0 to 1
// at u = 0.3, falls back to 0 at 0.6 and rests until 1. At rest a dot is 5.04 px wide, 0.38 opaque
// and 2 px low; at the peak it is 7 px, opaque and 3 px high.
TypingDot typingDot(int i, double t) {
    double u = std::fmod(t - 0.133 * i, 1.0);
    // fmod keeps the sign of its first operand, so later dots start out negative: i = 2 at t = 0.1
    // gives -0.166, which wraps to 0.834, in the rest part.
    if (u < 0) u += 1.0;
    const double w = u > 0.6 ? 0.0 : std::clamp(1.0 - std::abs(u - 0.3) / 0.3, 0.0, 1.0);
    return {kDot * (0.72 + 0.28 * w), 0.38 + 0.62 * w, 2 - 5 * w};
}

QSizeF typingDotsSize(const QString& phase) {
    const double mic = phase == QLatin1String("recording") ? kMic + kMicGap : 0;
    // The sum is 10 + 21 + 6 = 37, or 51 with the microphone and its gap.
    const double w = kDotsPadX * 2 + mic + kDot * 3 + kDotGap * 2;
    return {std::max(30.0, w), kDotsHeight};
}

void paintTypingDots(QPainter& p, const QPointF& topLeft, const QString& phase, double t) {
    const QColor color = K::phaseColor(phase);
    const QSizeF size = typingDotsSize(phase);
    const QRectF box(topLeft, size);
    p.save();
    smooth(p);
    QColor fill = color;
    fill.setAlphaF(0.10);
    QColor border = color;
    border.setAlphaF(0.14);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    // Half a pixel inwards, the 1 px border falls wholly inside the box.
    const QRectF pill = box.adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    double x = box.left() + kDotsPadX;
    const double cy = box.center().y();
    if (phase == QLatin1String("recording")) {
        paintIcon(p, QRectF(x, cy - kMic / 2, kMic, kMic), QStringLiteral("mic"), color, kMic);
        x += kMic + kMicGap;
    }
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        const TypingDot dot = typingDot(i, t);
        QColor c = color;
        c.setAlphaF(dot.opacity);
        p.setBrush(c);
        // Slot centres are fixed 10 px apart, so a dot grows and shrinks about its own centre
        // without pushing its neighbours.
        const double slotCx = x + i * (kDot + kDotGap) + kDot / 2;
        p.drawEllipse(QPointF(slotCx, cy + dot.dy), dot.diameter / 2, dot.diameter / 2);
    }
    p.restore();
}

double typingClock() {
    if (clockOverride()) return *clockOverride();
    static QElapsedTimer clock;
    // The clock starts at the first call, and the modulo keeps the result below 1.
    if (!clock.isValid()) clock.start();
    return double(clock.elapsed() % 1050) / 1050.0;
}

void setTypingClockOverride(std::optional<double> t) { clockOverride() = t; }

}  // namespace quilta

/*
 * Paints a mailbox's storage use by hand as a title, a bar and one line of text. The first show
 * event starts a single request; its reply is turned into figures, or its exception is kept, and
 * painting, sizing and the text line then read those two members. While neither is set, the box
 * counts as loading. A timer started after a reply without a limit advances the phase that places
 * the sweeping segment of the bar.
 */
#include "mail/screens/account/quota_box.h"

#include "core/base/fire_and_forget.h"
#include "mail/core/app_state.h"
#include "mail/core/mail_api.h"
#include "mail/core/theme.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"
#include "mail/widgets/common.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

namespace lettra {

namespace {
// Takes a JSON number or a number sent as text, so 2048.9 and " 2048.9 " both give 2048. A missing
// key, null, another type or text that does not parse leaves 0.
qint64 quotaWholeBytes(const QJsonValue& v) {
    double d = 0;
    if (v.isDouble()) d = v.toDouble();
    else if (v.isString()) d = v.toString().trimmed().toDouble();
    if (!std::isfinite(d)) return 0;
    return qint64(std::trunc(d));
}
// QFont takes whole pixels only, so a fractional size is rounded: 12.5 becomes 13.
QFont quotaFont(const QFont& base, double px, int weight) {
    QFont f = base;
    f.setPixelSize(qRound(px));
    f.setWeight(QFont::Weight(weight));
    return f;
}
}  // namespace

QuotaBoxFigures QuotaBoxFigures::fromReply(const QJsonObject& reply) {
    QuotaBoxFigures f;
    const QJsonValue q = reply.value(QStringLiteral("quota"));
    // The defaults already mean "no limit, 0 used", so a reply without a usable map ends up as a
    // running bar.
    if (!q.isObject()) return f;
    const QJsonObject o = q.toObject();
    f.used = quotaWholeBytes(o.value(QStringLiteral("used")));
    f.limit = quotaWholeBytes(o.value(QStringLiteral("limit")));
    // The limit test also keeps the division below away from zero: a limit of 0.5 was cut to 0 and
    // counts as unlimited.
    f.unlimited = o.value(QStringLiteral("unlimited")).toBool(false) || f.limit < 1;
    // Clamped because use can exceed the limit: 150 of 100 gives 1.0 and not 1.5, so the fill
    // never leaves the track.
    if (!f.unlimited) f.ratio = std::clamp(double(f.used) / double(f.limit), 0.0, 1.0);
    return f;
}

// Both bounds are exclusive: exactly 0.9 is still amber and exactly 0.75 still the accent. Without
// a limit the ratio stays 0, which gives the accent.
quint32 QuotaBoxFigures::colour(quint32 accent) const {
    if (ratio > 0.9) return QuotaBox::kRed;
    if (ratio > 0.75) return QuotaBox::kAmber;
    return accent;
}

QString QuotaBoxFigures::line() const {
    if (unlimited)
        return humanBytes(used) + L::t(QStringLiteral("quota_used")) + QStringLiteral(" · ") + L::t(QStringLiteral("app_quota_unlimited"));
    return humanBytes(used) + L::t(QStringLiteral("quota_of")) + humanBytes(limit) + L::t(QStringLiteral("quota_used"));
}

QuotaBox::QuotaBox(QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("quota_box"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    tick_ = new QTimer(this);
    tick_->setInterval(33);
    connect(tick_, &QTimer::timeout, this, [this] {
        // Runs 0 to 89 and wraps; 90 ticks of 33 ms make one sweep last about three seconds.
        phase_ = (phase_ + 1) % 90;
        update();
    });
}

QuotaBox::~QuotaBox() = default;

void QuotaBox::showEvent(QShowEvent* e) {
    QAbstractButton::showEvent(e);
    start();
}

void QuotaBox::start() {
    if (started_) return;
    // Set before the request and never cleared, so later show events do nothing, even after a
    // failure.
    started_ = true;
    quilta::fireAndForget(fetch());
}

QCoro::Task<void> QuotaBox::fetch() {
    QPointer<QuotaBox> self(this);
    MailApi api(AppState::instance());
    try {
        const QJsonObject reply = co_await api.quota();
        // The box can be destroyed while the reply is awaited, so no member may be touched before
        // this check. The catch branch needs the same one.
        if (!self) co_return;
        figures_ = QuotaBoxFigures::fromReply(reply);
        if (figures_->unlimited) tick_->start();
    } catch (...) {
        if (!self) co_return;
        error_ = std::current_exception();
    }
    // The height hint grows from 71 to 88 once figures exist, so the layout has to ask for it
    // again.
    updateGeometry();
    update();
}

QString QuotaBox::lineText() const {
    if (figures_) return figures_->line();
    if (error_) return errText(error_);
    return L::t(QStringLiteral("loading"));
}

bool QuotaBox::running() const { return figures_ && figures_->unlimited && tick_->isActive(); }

QSize QuotaBox::sizeHint() const {
    // 14 inside; title 18; then 8 + line 17, or 10 + bar 7 + 8 + line 17.
    const int h = figures_ ? 14 + 18 + 10 + 7 + 8 + 17 + 14 : 14 + 18 + 8 + 17 + 14;
    return {320, h};
}

void QuotaBox::paintEvent(QPaintEvent*) {
    const KTokens& t = lettraTheme().tokens;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, so that the 1-px border, which is centred on its path, is not cut off
    // at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor panel = mailColor(t.panel);
    if (isDown()) panel = panel.darker(104);
    p.setPen(QPen(mailColor(t.divider), 1));
    p.setBrush(panel);
    p.drawRoundedRect(box, 12, 12);
    const int inner = width() - 28;
    // The steps that y takes from here must add up to the heights in sizeHint; change both
    // together.
    int y = 14;
    p.setPen(mailColor(t.text));
    p.setFont(quotaFont(font(), 13, 600));
    p.drawText(QRect(14, y, inner, 18), Qt::AlignLeft | Qt::AlignVCenter, L::t(QStringLiteral("quota_title")));
    y += 18;
    if (figures_) {
        y += 10;
        const QRectF track(14, y, inner, 7);
        p.setPen(Qt::NoPen);
        p.setBrush(mailColor(t.divider));
        p.drawRoundedRect(track, 4, 4);
        const QColor fill = mailColor(figures_->colour(t.accent));
        p.setBrush(fill);
        if (figures_->unlimited) {
            // A segment of a third of the track sweeping from left to right.
            QPainterPath clip;
            clip.addRoundedRect(track, 4, 4);
            p.setClipPath(clip);
            const double seg = track.width() / 3;
            // Starts one segment left of the track and ends at its right edge, so the wrap is
            // hardly seen. With a 300-px track the segment is 100 wide: phase 0 puts it at -100,
            // phase 45 at 100 and phase 89 at about 296, counted from the track's left.
            const double x = track.left() - seg + (track.width() + seg) * (phase_ / 90.0);
            p.drawRect(QRectF(x, track.top(), seg, track.height()));
            p.setClipping(false);
        } else if (figures_->ratio > 0) {
            p.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * figures_->ratio, track.height()), 4, 4);
        }
        y += 7 + 8;
    } else {
        y += 8;
    }
    p.setPen(mailColor(t.muted));
    p.setFont(quotaFont(font(), 12.5, 400));
    p.drawText(QRect(14, y, inner, 17), Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(lineText(), Qt::ElideRight, inner));
}

}  // namespace lettra

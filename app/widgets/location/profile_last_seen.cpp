/*
 * Loads one record when the widget is created and paints it as a pill. Until record_ is set, both
 * size hints are 0x0 and nothing is painted; a failed request or an empty reply leaves it that
 * way. Once the record arrives, load() announces the new size and repaints.
 */
#include "widgets/location/profile_last_seen.h"

#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/location/location_api.h"
#include "core/net/session.h"
#include "core/text/i18n.h"
#include "core/text/short_times.h"
#include "widgets/icons.h"
#include "widgets/ui_style.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>

#include <QCoro/QCoroTask>

namespace quilta {

namespace {

constexpr int kSeenTop = 6;
constexpr int kSeenHeight = 24;

QJsonObject lastSeenRecordOf(const QJsonObject& reply) { return asMap(reply.value(QStringLiteral("last"))); }

}  // namespace

QString lastSeenText(const LocationLogItem& record) {
    const QString p = record.nearText();
    const QString w = whenText(record.createdAt());
    return quilta::tr(QStringLiteral("Visto pela última vez ") + p + QStringLiteral(" · ") + w,
              QStringLiteral("最終確認：") + p + QStringLiteral(" · ") + w,
              QStringLiteral("Last seen ") + p + QStringLiteral(" · ") + w);
}

ProfileLastSeen::ProfileLastSeen(qint64 userId, QWidget* parent) : QWidget(parent), userId_(userId) {
    setObjectName(QStringLiteral("profile-last-seen"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // asked_ stays false on this path, so it tells a skipped request from one that brought
    // nothing.
    if (userId_ <= 0 || userId_ == Session::I().userId()) return;
    asked_ = true;
    fireAndForget(load());
}

QCoro::Task<void> ProfileLastSeen::load() {
    // The widget can be destroyed before the reply comes, so self is tested before members are
    // touched again.
    QPointer<ProfileLastSeen> self(this);
    const qint64 id = userId_;
    QJsonObject reply;
    try {
        reply = co_await LocationApi::userLast(id);
    } catch (...) {
        co_return;  // no pill
    }
    if (!self) co_return;
    const QJsonObject last = lastSeenRecordOf(reply);
    if (last.isEmpty()) co_return;
    record_ = LocationLogItem(last);
    // The hint grows from nothing to 30 px high, and the parent layout makes room only when told.
    updateGeometry();
    update();
}

QString ProfileLastSeen::text() const { return record_ ? lastSeenText(*record_) : QString(); }

QSize ProfileLastSeen::sizeHint() const {
    if (!record_) return QSize(0, 0);
    // Leaves the text just enough room: at 150.6 px wide the hint is 190, and paintEvent() takes
    // off 1 and 38, which leaves 151, so nothing is elided.
    return QSize(int(textWidth(uiFont(12), text())) + 40, kSeenTop + kSeenHeight);
}

// A narrow parent may squeeze the pill to 60 px; the text is then elided.
QSize ProfileLastSeen::minimumSizeHint() const { return record_ ? QSize(60, kSeenTop + kSeenHeight) : QSize(0, 0); }

void ProfileLastSeen::paintEvent(QPaintEvent*) {
    if (!record_) return;
    QPainter p(this);
    smooth(p);
    const QRectF pill(0.5, kSeenTop + 0.5, width() - 1.0, kSeenHeight - 1.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xF1, 0xF5, 0xF9));
    p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    const QColor slate(0x47, 0x55, 0x69);
    paintIcon(p, QRectF(pill.left() + 10, pill.center().y() - 7, 14, 14), QStringLiteral("location_on"), slate, 14);
    p.setPen(slate);
    p.setFont(uiFont(12));
    const QRectF box(pill.left() + 28, pill.top(), pill.width() - 38, pill.height());
    p.drawText(box, Qt::AlignVCenter | Qt::AlignLeft, elide(uiFont(12), text(), box.width()));
}

}  // namespace quilta

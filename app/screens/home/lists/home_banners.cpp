// The home banners' decision and drawing.
#include "screens/home/lists/home_banners.h"

#include "chat/engine/chat_controller.h"
#include "core/base/fire_and_forget.h"
#include "core/net/net.h"
#include "core/net/server_reach.h"
#include "l10n/connection_strings.h"
#include "core/text/format.h"
#include "core/text/i18n.h"
#include "l10n/list_strings.h"
#include "shell/routes.h"
#include "widgets/icons.h"
#include "widgets/ui_style.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

QColor bannerForeground(BannerTone tone) {
    switch (tone) {
    case BannerTone::Problem:
        return QColor(0xB9, 0x1C, 0x1C);
    case BannerTone::Warning:
        return QColor(0xB4, 0x53, 0x09);
    case BannerTone::Info:
        break;
    }
    return QColor(0x1D, 0x4E, 0xD8);
}

QColor bannerBackground(BannerTone tone) {
    switch (tone) {
    case BannerTone::Problem:
        return QColor(0xFE, 0xF2, 0xF2);
    case BannerTone::Warning:
        return QColor(0xFF, 0xFB, 0xEB);
    case BannerTone::Info:
        break;
    }
    return QColor(0xEF, 0xF6, 0xFF);
}

namespace {

QString offerText(const QJsonObject& offer, const char* key) {
    const QJsonValue v = offer.value(QLatin1String(key));
    return v.isString() ? v.toString() : (v.isDouble() ? QString::number(v.toDouble()) : QString());
}

bool offerFar(const QJsonObject& offer) {
    const QJsonValue v = offer.value(QLatin1String("far"));
    if (v.isBool()) return v.toBool();
    if (v.isDouble()) return v.toDouble() != 0;
    if (v.isString()) return v.toString() == QLatin1String("true") || v.toString() == QLatin1String("1");
    return false;
}

}  // namespace

QList<BannerSpec> decideBanners(const BannerInputs& in) {
    QList<BannerSpec> out;
    if (in.desktopUpdate) {
        const DesktopUpdateState& u = *in.desktopUpdate;
        if (u.state == QLatin1String("download") || u.state == QLatin1String("ready") ||
            u.state == QLatin1String("installing")) {
            BannerSpec b;
            b.id = QStringLiteral("desktop_update");
            b.icon = QStringLiteral("download");
            b.title = u.title;
            b.subtitle = u.notes;
            if (u.state == QLatin1String("download")) {
                b.action = BannerAction::OpenUrl;
                b.url = u.url;
            } else if (u.state == QLatin1String("ready")) {
                b.action = BannerAction::InstallDesktopUpdate;
            }
            out.append(b);
        }
    }
    if (in.offer) {
        const QJsonObject& o = *in.offer;
        const bool far = offerFar(o);
        const QString name = offerText(o, "name");
        const QString notes = offerText(o, "notes");
        BannerSpec b;
        b.id = QStringLiteral("offer");
        b.icon = QStringLiteral("system_update");
        b.tone = far ? BannerTone::Problem : BannerTone::Info;
        b.title = far ? s(QStringLiteral("update_banner_title_urgent")) : s(QStringLiteral("update_banner_title"), {name});
        if (offerText(o, "channel") == QLatin1String("apk")) {
            // The package updater belongs to the mobile build; its banner keeps its texts here.
            b.subtitle = notes.isEmpty() ? listText(QStringLiteral("apk_tap_to_install")) : notes;
            b.action = BannerAction::InstallPackage;
        } else {
            b.subtitle = notes.isEmpty() ? s(QStringLiteral("update_banner_action")) : notes;
            b.action = BannerAction::OpenUrl;
            b.url = offerText(o, "url");
        }
        out.append(b);
    }
    if (in.online && !in.serverReachable) {
        // Says more than a stale refresh would, and goes once the server answers.
        BannerSpec b;
        b.id = QStringLiteral("server_offline");
        b.icon = QStringLiteral("cloud_off");
        b.tone = BannerTone::Warning;
        b.title = connectionText(QStringLiteral("server_offline_title"));
        b.subtitle = connectionText(QStringLiteral("server_offline_subtitle"));
        b.action = BannerAction::ForceRefresh;
        out.append(b);
    } else if (in.online && in.syncStale) {
        BannerSpec b;
        b.id = QStringLiteral("stale");
        b.icon = QStringLiteral("sync_problem");
        b.tone = BannerTone::Problem;
        b.title = s(QStringLiteral("sync_stale_title"));
        const qint64 at = in.syncStale->lastSuccessfulSyncAt;
        if (at < 1) {
            b.subtitle = s(QStringLiteral("sync_stale_never"));
        } else {
            const QDateTime when = QDateTime::fromMSecsSinceEpoch(at).toLocalTime();
            const QString since = dayHeader(when) + QLatin1Char(' ') + formatTime(when);
            b.subtitle = s(QStringLiteral("sync_stale_since"), {since});
        }
        b.action = BannerAction::ForceRefresh;
        out.append(b);
    }
    if (!in.online) {
        BannerSpec b;
        b.id = QStringLiteral("offline");
        b.icon = QStringLiteral("wifi_off");
        b.tone = BannerTone::Warning;
        b.title = s(QStringLiteral("offline_title"));
        b.subtitle = s(QStringLiteral("offline_subtitle"));
        out.append(b);
    }
    if (in.outboxCount > 0) {
        BannerSpec b;
        b.id = QStringLiteral("outbox");
        b.icon = QStringLiteral("schedule_send");
        b.title = plural(in.outboxCount);
        b.action = BannerAction::RetryOutbox;
        out.append(b);
    }
    return out;
}

// ---- HomeBanner -----------------------------------------------------------------------------

namespace {
constexpr double kPadX = 14, kPadY = 8, kIcon = 16, kGap = 10;
QFont titleFont() { return uiFont(12.5, 600); }
QFont subtitleFont() { return uiFont(11.5); }
}  // namespace

HomeBanner::HomeBanner(BannerSpec banner, QWidget* parent) : QWidget(parent), spec_(std::move(banner)) {
    setObjectName(QStringLiteral("banner-") + spec_.id);
    if (spec_.action != BannerAction::None) setCursor(Qt::PointingHandCursor);
    // As tall as the text wraps at the width given (a layout keeps a Fixed item at its size
    // hint, which is measured at 360 px, and would cut a third line off at 300).
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    followTextScale(this);
}

int HomeBanner::heightForWidth(int width) const {
    const double textW = std::max(40.0, width - 2 * kPadX - kIcon - kGap);
    double h = QFontMetricsF(titleFont()).boundingRect(QRectF(0, 0, textW, 1e6), Qt::TextWordWrap, spec_.title).height();
    if (!spec_.subtitle.isEmpty())
        h += 2 + QFontMetricsF(subtitleFont())
                     .boundingRect(QRectF(0, 0, textW, 1e6), Qt::TextWordWrap, spec_.subtitle)
                     .height();
    return int(std::ceil(std::max(h, kIcon) + 2 * kPadY));
}

QSize HomeBanner::sizeHint() const { return QSize(360, heightForWidth(360)); }

void HomeBanner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    const QColor fg = bannerForeground(spec_.tone);
    p.fillRect(rect(), bannerBackground(spec_.tone));
    paintIcon(p, QRectF(kPadX, kPadY + 1, kIcon, kIcon), spec_.icon, fg, kIcon);
    const double x = kPadX + kIcon + kGap;
    const double textW = std::max(40.0, width() - x - kPadX);
    p.setPen(fg);
    p.setFont(titleFont());
    const QRectF t = p.boundingRect(QRectF(x, kPadY, textW, 1e6), Qt::TextWordWrap, spec_.title);
    p.drawText(QRectF(x, kPadY, textW, t.height()), Qt::TextWordWrap, spec_.title);
    if (!spec_.subtitle.isEmpty()) {
        QColor sub = fg;
        sub.setAlphaF(0.85);
        p.setPen(sub);
        p.setFont(subtitleFont());
        p.drawText(QRectF(x, kPadY + t.height() + 2, textW, height()), Qt::TextWordWrap, spec_.subtitle);
    }
}

void HomeBanner::mouseReleaseEvent(QMouseEvent* event) {
    if (spec_.action != BannerAction::None && event->button() == Qt::LeftButton && rect().contains(event->pos()))
        emit tapped();
}

// ---- HomeBanners ----------------------------------------------------------------------------

HomeBanners::HomeBanners(ChatController& engine, QWidget* parent) : QWidget(parent), engine_(&engine) {
    setObjectName(QStringLiteral("home-banners"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    const auto later = [this] { rebuild(); };
    connect(&engine.appUpdateOffer, &ObservableBase::changed, this, later);
    connect(&engine.syncStale, &ObservableBase::changed, this, later);
    connect(&engine.outboxCount, &ObservableBase::changed, this, later);
    connect(&Net::I().online(), &ObservableBase::changed, this, later);
    connect(&ServerReach::I().reachable(), &ObservableBase::changed, this, later);
    rebuild();
}

void HomeBanners::setDesktopUpdate(std::optional<DesktopUpdateState> state) {
    update_ = std::move(state);
    rebuild();
}

BannerInputs HomeBanners::inputs() const {
    BannerInputs in;
    in.desktopUpdate = update_;
    in.online = Net::I().isOnline();
    in.serverReachable = ServerReach::I().isReachable();
    if (engine_) {
        in.offer = engine_->appUpdateOffer.value();
        in.syncStale = engine_->syncStale.value();
        in.outboxCount = engine_->outboxCount.value();
    }
    return in;
}

void HomeBanners::rebuild() {
    const QList<BannerSpec> next = decideBanners(inputs());
    if (next == shown_ && layout_->count() == next.size()) {
        showIfAny();
        return;
    }
    shown_ = next;
    while (QLayoutItem* item = layout_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    for (const BannerSpec& banner : shown_) {
        auto* band = new HomeBanner(banner, this);
        connect(band, &HomeBanner::tapped, this, [this, banner] { activate(banner); }, Qt::QueuedConnection);
        layout_->addWidget(band);
    }
    showIfAny();
    updateGeometry();
}

void HomeBanners::showIfAny() {
    // Without banners the stack takes no space; a stack not placed anywhere yet is never shown
    // as a window of its own.
    if (shown_.isEmpty()) hide();
    else if (parentWidget()) show();
    else setAttribute(Qt::WA_WState_ExplicitShowHide, false);
}

void HomeBanners::activate(const BannerSpec& banner) {
    switch (banner.action) {
    case BannerAction::OpenUrl:
        if (banner.url.isEmpty()) return;
        if (openUrl_) openUrl_(banner.url);
        else openExternal(banner.url);
        return;
    case BannerAction::InstallDesktopUpdate:
        if (install_) install_();
        return;
    case BannerAction::ForceRefresh:
        if (engine_) fireAndForget(engine_->refreshWorkspace(true));
        return;
    case BannerAction::RetryOutbox:
        if (engine_) engine_->sender().retryNow();
        return;
    case BannerAction::InstallPackage:  // no package updater on the desktop
    case BannerAction::None:
        return;
    }
}

}  // namespace quilta

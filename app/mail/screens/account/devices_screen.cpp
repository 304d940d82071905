/*
 * Shows the mailbox's signed-in devices as rows and lets a person end the sign-in of one. load()
 * and revoke() change the shared state (devices_, error_ and busy_), then redraw() works out from
 * it which body to show and builds that body anew, so tiles are not updated in place. A tile turns
 * a DeviceSession into text once, and its button calls back into revoke(). Both coroutines check
 * after a wait whether the page is still there before they touch it, and busy_ must change before
 * redraw() for a row to swap its button and ring.
 */
#include "mail/screens/account/devices_screen.h"

#include "core/base/fire_and_forget.h"
#include "mail/core/app_state.h"
#include "mail/core/icons.h"
#include "mail/core/mail_api.h"
#include "mail/core/theme.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"
#include "mail/screens/account/privacy_tab.h"
#include "mail/screens/accounts/account_parts.h"
#include "mail/screens/settings/settings_blocks.h"
#include "mail/widgets/common.h"
#include "widgets/controls.h"
#include "widgets/plain_label.h"
#include "widgets/refresh_area.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace lettra {

namespace {
// The round badge with the device's icon.
class DeviceBadge : public QWidget {
public:
    DeviceBadge(const QString& icon, bool current, QWidget* parent) : QWidget(parent), icon_(icon), current_(current) { setFixedSize(38, 38); }

protected:
    void paintEvent(QPaintEvent*) override {
        // The colours are read at each paint, so the badge picks up a changed theme at its next
        // repaint, while the label colours of a tile are fixed when the tile is built.
        const KTokens& t = lettraTheme().tokens;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(mailColor(current_ ? t.accentWeak : t.panel));
        p.drawEllipse(rect());
        // The 38-pixel badge leaves (38 − 18) / 2 = 10 pixels on each side of the 18-pixel icon.
        // The image is made for the screen's pixel ratio but drawn into a rectangle in logical
        // pixels, which keeps it sharp on dense displays.
        const QImage img = KIcon::image(icon_, 18, mailColor(current_ ? t.accentInk : t.muted), devicePixelRatioF());
        p.drawImage(QRectF(10, 10, 18, 18), img);
    }

private:
    QString icon_;
    bool current_;
};

}  // namespace

// ---- DeviceTile ----

QString DeviceTile::iconFor(const DeviceSession& d) {
    return d.platform.toLower().contains(QLatin1String("ios")) ? QStringLiteral("user") : QStringLiteral("inbox");
}

namespace {

// QUILTA's desktop client signs in under the platform word "macos" (the mail server knows it so);
// on this build it runs on Linux, and that is what a person reads.
bool deviceIsQuiltaDesktop(const DeviceSession& d) {
    // Both halves must hold. The platform matches in any case, the "QUILTA" prefix only as
    // written, in the name or in the version; a "macos" device with neither prefix keeps its own
    // platform word.
    return d.platform.compare(QLatin1String("macos"), Qt::CaseInsensitive) == 0 &&
           (d.deviceName.startsWith(QLatin1String("QUILTA")) || d.appVersion.startsWith(QLatin1String("QUILTA")));
}

QString devicePlatformShown(const DeviceSession& d) { return deviceIsQuiltaDesktop(d) ? QStringLiteral("Linux") : d.platform; }

}  // namespace

QString DeviceTile::titleOf(const DeviceSession& d) {
    if (d.deviceName.isEmpty()) return devicePlatformShown(d);
    // Only the ending is swapped: "macOS" has five characters, so "QUILTA on macOS" becomes
    // "QUILTA on Linux". A name with the word elsewhere stays as it is.
    if (deviceIsQuiltaDesktop(d) && d.deviceName.endsWith(QLatin1String("macOS")))
        return d.deviceName.chopped(5) + QStringLiteral("Linux");
    return d.deviceName;
}

QStringList DeviceTile::linesOf(const DeviceSession& d) {
    QStringList out;
    QStringList meta;
    if (!d.platform.isEmpty()) meta << devicePlatformShown(d);
    // A bare number reads "v4.2"; a version that names its program stays as it is.
    if (!d.appVersion.isEmpty()) meta << (d.appVersion.front().isDigit() ? QStringLiteral("v") + d.appVersion : d.appVersion);
    if (!meta.isEmpty()) out << meta.join(QStringLiteral(" · "));
    // The value is in milliseconds since the epoch; anything below 1 gives no line instead of a
    // date around 1970.
    if (d.lastUsedAt >= 1)
        out << L::t(QStringLiteral("app_device_last_use")) + QStringLiteral(": ") +
                   longDate(QDateTime::fromMSecsSinceEpoch(d.lastUsedAt).toLocalTime());
    if (!d.lastIp.isEmpty()) out << QStringLiteral("IP ") + d.lastIp;
    return out;
}

DeviceTile::DeviceTile(const DeviceSession& device, bool busy, std::function<void()> onRevoke, QWidget* parent)
    : QWidget(parent), device_(device) {
    setObjectName(QStringLiteral("lettra-device-") + device.id);
    const KTokens& t = lettraTheme().tokens;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 8, 12);
    row->setSpacing(12);
    row->addWidget(new DeviceBadge(iconFor(device), device.current, this), 0, Qt::AlignTop);
    auto* col = new QVBoxLayout;
    col->setSpacing(2);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    auto* title = new MailElidedLabel(titleOf(device), this);
    title->setStyleSheet(QStringLiteral("font-size: 14.5px; font-weight: 600; color: %1;").arg(mailColor(t.text).name()));
    title->setObjectName(QStringLiteral("lettra-device-title"));
    title->setToolTip(titleOf(device));
    title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    head->addWidget(title, 0);
    if (device.current) {
        auto* pill = new Pill(L::t(QStringLiteral("app_device_this")));
        pill->setObjectName(QStringLiteral("lettra-device-this"));
        head->addWidget(pill, 0, Qt::AlignVCenter);
    }
    head->addStretch(1);
    col->addLayout(head);
    for (const QString& line : linesOf(device)) {
        QLabel* l = quilta::plainLabel(line, QStringLiteral("font-size: 12.5px; color: %1;").arg(mailColor(t.muted).name()), false, this);
        l->setObjectName(QStringLiteral("lettra-device-line"));
        col->addWidget(l);
    }
    col->addStretch(1);
    row->addLayout(col, 1);
    // A busy tile has no button, so revokeButton() returns null until redraw() builds the row
    // again without the busy flag.
    if (busy) {
        auto* ring = new quilta::Spinner(20, mailColor(t.accent), this);
        ring->setObjectName(QStringLiteral("lettra-device-busy"));
        row->addWidget(ring, 0, Qt::AlignVCenter);
    } else {
        revoke_ = new KIconButton(QStringLiteral("logout"), L::t(QStringLiteral("app_device_revoke")), this, 20, 44);
        revoke_->setObjectName(QStringLiteral("lettra-device-revoke"));
        revoke_->setColor(QColor::fromRgba(MailColors::kError));
        connect(revoke_, &QAbstractButton::clicked, this, [onRevoke = std::move(onRevoke)] {
            if (onRevoke) onRevoke();
        });
        row->addWidget(revoke_, 0, Qt::AlignVCenter);
    }
}

// ---- DevicesScreen ----

DevicesScreen::DevicesScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("lettra-devices-screen"));
    auto* col = mailSurfaceColumn(this);
    QWidget* bar = pageBar(this, L::t(QStringLiteral("app_devices")));
    refresh_ = new KIconButton(QStringLiteral("refresh"), L::t(QStringLiteral("app_retry")), bar);
    refresh_->setObjectName(QStringLiteral("lettra-devices-refresh"));
    static_cast<QHBoxLayout*>(bar->layout())->addWidget(refresh_);
    col->addWidget(bar);
    QPointer<DevicesScreen> self(this);
    // The refresh key also reaches the page while redraw() has the button hidden, so the state is
    // tested here: outside the list neither of them starts a request.
    const auto reload = [self] {
        if (self && self->bodyState_ == QLatin1String("list")) quilta::fireAndForget(self->load());
    };
    connect(refresh_, &QAbstractButton::clicked, this, reload);
    quilta::addRefreshKey(this, reload);
    // With no list and no error yet, this puts up the loading body, so body_ is set before the
    // first request starts.
    redraw();
    quilta::fireAndForget(load());
}

QList<DeviceTile*> DevicesScreen::tiles() const { return body_ ? body_->findChildren<DeviceTile*>() : QList<DeviceTile*>{}; }

// Fetches the list and redraws once, at the end. The body on screen stays as it is during the
// request, and devices_ is replaced only on success, so a failed reload leaves the earlier list in
// view.
QCoro::Task<void> DevicesScreen::load() {
    QPointer<DevicesScreen> self(this);
    error_ = nullptr;
    try {
        MailApi api(AppState::instance());
        QList<DeviceSession> list = co_await api.devices();
        // The page may have been closed during the wait; no member is touched until this check has
        // passed.
        if (!isShown(QPointer<QWidget>(self.data()))) co_return;
        devices_ = std::move(list);
    } catch (...) {
        if (!isShown(QPointer<QWidget>(self.data()))) co_return;
        error_ = std::current_exception();
    }
    redraw();
}

// The device is taken by value because the coroutine outlives the click: redraw() discards the
// tile and its callback, and load() replaces devices_, while the id is still needed here.
QCoro::Task<void> DevicesScreen::revoke(DeviceSession device) {
    QPointer<DevicesScreen> self(this);
    // The stack is looked up before the first wait, since the page may be gone by the time
    // backToModuleRoot() needs it.
    QPointer<PageStack> stack = PageStack::of(this);
    const QString message = device.current ? L::t(QStringLiteral("acc_logout_m")) : device.deviceName;
    const bool yes = co_await askDanger(this, L::t(QStringLiteral("app_device_revoke")), message, L::t(QStringLiteral("app_device_revoke")));
    if (!yes || !isShown(QPointer<QWidget>(self.data()))) co_return;
    // The id goes in before redraw() so that the new tile is built with its ring. Being a set of
    // ids, busy_ lets other rows be revoked at the same time.
    busy_.insert(device.id);
    redraw();
    try {
        MailApi api(AppState::instance());
        co_await api.revokeDevice(device.id);
        if (device.current) {
            // The server ended this sign-in: the token is worthless now, so the module signs out
            // whether or not the page is still there.
            co_await AppState::instance().signOut(false);
            if (self) self->busy_.remove(device.id);
            backToModuleRoot(stack);
            co_return;
        }
        if (!isShown(QPointer<QWidget>(self.data()))) co_return;
        busy_.remove(device.id);
        redraw();
        MailMessageBar::I().toast(L::t(QStringLiteral("app_device_revoked")));
        co_await load();
        co_return;
    } catch (...) {
        if (isShown(QPointer<QWidget>(self.data()))) MailMessageBar::I().toast(errText(std::current_exception()), true);
    }
    // Only a failed call gets this far, as both successful paths return inside the try block.
    // Dropping the id gives the row its button back for another attempt.
    if (!isShown(QPointer<QWidget>(self.data()))) co_return;
    busy_.remove(device.id);
    redraw();
}

void DevicesScreen::redraw() {
    QString next;
    // An unset devices_ means that no load has succeeded yet, which differs from a list that came
    // back empty. An error therefore takes over the page only without a list: a first load that
    // fails shows "error", a later one still shows "list" or "empty".
    if (error_ && !devices_) next = QStringLiteral("error");
    else if (!devices_) next = QStringLiteral("loading");
    else if (devices_->isEmpty()) next = QStringLiteral("empty");
    else next = QStringLiteral("list");
    bodyState_ = next;
    refresh_->setVisible(next == QLatin1String("list"));
    // deleteLater() keeps the old body alive until the event loop runs again, so a handler still
    // running in one of its widgets stays valid. Hiding it at once keeps two bodies from sharing
    // the column meanwhile.
    if (body_) {
        body_->hide();
        body_->deleteLater();
    }
    const KTokens& t = lettraTheme().tokens;
    auto* col = static_cast<QVBoxLayout*>(layout());
    QPointer<DevicesScreen> self(this);
    if (next == QLatin1String("error")) {
        body_ = new KError(error_, [self] {
            if (self) quilta::fireAndForget(self->load());
        }, this);
    } else if (next == QLatin1String("loading")) {
        body_ = new QWidget(this);
        auto* c = new QVBoxLayout(body_);
        c->addStretch();
        c->addWidget(new quilta::Spinner(32, mailColor(t.accent), body_), 0, Qt::AlignCenter);
        c->addStretch();
    } else if (next == QLatin1String("empty")) {
        body_ = new KEmpty(QStringLiteral("globe"), L::t(QStringLiteral("app_devices_sub")), {}, nullptr, this);
    } else {
        auto* scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* inner = new QWidget;
        auto* ic = new QVBoxLayout(inner);
        ic->setContentsMargins(0, 0, 0, 16);
        ic->setSpacing(0);
        QLabel* intro = mutedLine(L::t(QStringLiteral("app_devices_sub")), 12.5, inner);
        intro->setContentsMargins(16, 12, 16, 4);
        ic->addWidget(intro);
        bool first = true;
        // A divider goes in front of each row but the first, so three devices get two lines.
        for (const DeviceSession& d : *devices_) {
            if (!first) {
                auto* line = new QFrame(inner);
                line->setFixedHeight(1);
                line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(mailColor(t.divider).name()));
                ic->addWidget(line);
            }
            first = false;
            // The callback keeps its own copy of the session, because load() may replace the list
            // while this tile still exists.
            ic->addWidget(new DeviceTile(d, busy_.contains(d.id), [self, d] {
                if (self) quilta::fireAndForget(self->revoke(d));
            }, inner));
        }
        ic->addStretch();
        scroll->setWidget(inner);
        body_ = scroll;
    }
    body_->setObjectName(QStringLiteral("lettra-devices-body"));
    col->addWidget(body_, 1);
}

}  // namespace lettra

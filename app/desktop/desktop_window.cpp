/*
 * Places the main window, tracks its visibility and focus, and decides what closing it means.
 * init() runs once: it waits for the startup choices, computes the placement, sets up the tray and
 * then installs an event filter on the window. From then on the filter feeds the focused and
 * hidden observables, schedules saves of the geometry and hands close requests to onWindowClose().
 * System services are reached through the replaceable functions in Env, and the tray pointer, null
 * when there is no tray, chooses between hiding and minimising.
 */
#include "desktop/desktop_window.h"

#include "core/base/app_info.h"
#include "core/base/clock.h"
#include "core/net/app_messenger.h"
#include "core/text/i18n.h"
#include "desktop/desktop_startup.h"
#include "desktop/launcher_badge.h"
#include "platform/prefs.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QLoggingCategory>
#include <QtGui/QAction>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QSystemTrayIcon>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cmath>

namespace quilta {

Q_LOGGING_CATEGORY(lcDesktop, "quilta-desktop")

namespace {

std::unique_ptr<DesktopWindow>& desktopWindowSlot() {
    static std::unique_ptr<DesktopWindow> w;
    return w;
}

// The primary screen appears twice, once in front and once in the full list; cleanWorkAreas()
// drops the repeat. The available geometry leaves out panels and docks, and the full geometry
// stands in when it is empty.
QList<QRect> systemScreens() {
    QList<QRect> out;
    auto frameOf = [](QScreen* s) {
        const QRect visible = s->availableGeometry();
        return visible.isEmpty() ? s->geometry() : visible;
    };
    if (QScreen* primary = QGuiApplication::primaryScreen()) out << frameOf(primary);
    for (QScreen* s : QGuiApplication::screens()) out << frameOf(s);
    return out;
}

// Fills in only what the caller left empty. The functions for focus and attention stay empty on
// purpose: isFocused() and requestAttention() test them and use their own default.
DesktopWindow::Env completed(DesktopWindow::Env env) {
    if (!env.screens) env.screens = systemScreens;
    if (!env.trayAvailable) env.trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    if (!env.badge) env.badge = [](int count, const QString&) { sendLauncherCount(count); };
    // exit() ends the event loop without first asking the windows to close.
    if (!env.quitApp) env.quitApp = [] { QCoreApplication::exit(0); };
    return env;
}

// Rounds halves away from zero.
int roundAway(double v) { return int(std::lround(v)); }

// The comparisons are strict, so rectangles that merely share an edge do not overlap.
bool overlaps(const QRectF& a, const QRectF& b) {
    return a.left() < b.right() && a.right() > b.left() && a.top() < b.bottom() && a.bottom() > b.top();
}

QIcon trayIcon() {
    QPixmap pm(64, 64);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x0D, 0x6E, 0xFD));
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 16, 16);
    QFont f = p.font();
    f.setPixelSize(38);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, 64, 64), Qt::AlignCenter, QStringLiteral("Q"));
    return QIcon(pm);
}

}  // namespace

DesktopWindow::DesktopWindow(Env env) : env_(completed(std::move(env))) {}

DesktopWindow& DesktopWindow::I() {
    auto& w = desktopWindowSlot();
    if (!w) w.reset(new DesktopWindow(Env{}));
    return *w;
}

void DesktopWindow::resetForTest(Env env) {
    auto& w = desktopWindowSlot();
    // The window belongs to someone else and may outlive this object, so the filter is taken off
    // first.
    if (w && w->window_) w->window_->removeEventFilter(w.get());
    w.reset(new DesktopWindow(std::move(env)));
}

QList<QRect> DesktopWindow::cleanWorkAreas(const QList<QRect>& screens) {
    QList<QRect> areas;
    for (const QRect& r : screens) {
        if (r.width() > 100 && r.height() > 100 && !areas.contains(r)) areas << r;
    }
    // The result is never empty, which windowBoundsFor() relies on when it takes the first area.
    if (areas.isEmpty()) areas << QRect(0, 0, 1280, 720);
    return areas;
}

// Tries the saved bounds first and falls back to a centred default on the primary area when they
// are unreadable, too small or out of reach on the present screens.
DesktopWindow::Placement DesktopWindow::windowBoundsFor(const QList<QRect>& workAreas, const QString& saved,
                                                        bool savedMaximized) {
    const QList<QRect> areas = workAreas.isEmpty() ? cleanWorkAreas({}) : workAreas;
    const QStringList pieces = saved.split(QLatin1Char(','));
    QList<double> n;
    for (const QString& piece : pieces) {
        bool ok = false;
        const double v = piece.trimmed().toDouble(&ok);
        // Stopping at the first bad piece leaves fewer than four numbers, so the text is refused
        // below.
        if (!ok || !std::isfinite(v)) break;
        n << v;
    }
    // Both counts are needed: "10,20,800,600,x" yields four numbers but has five pieces.
    if (n.size() == 4 && pieces.size() == 4 && n[2] >= 200 && n[3] >= 200) {
        const double x = n[0], y = n[1], w = n[2], h = n[3];
        // The top 32 pixels, less 40 at each side, must touch an area, so that enough of the
        // window's top can be reached. On a 1920×1080 screen, "1900,100,800,600" has its strip
        // start at 1940 and is refused. "1800,100,800,600" starts at 1840, is accepted and moves
        // left to 1120.
        const QRectF strip(x + 40, y, std::max(w - 80, 1.0), 32);
        for (const QRect& a : areas) {
            const QRectF area(a);
            if (!overlaps(strip, area)) continue;
            // Shrinking to the area comes before clamping, because std::clamp needs an upper limit
            // that is not below the lower one.
            const double w2 = std::min(w, area.width());
            const double h2 = std::min(h, area.height());
            const double left = std::clamp(x, area.left(), area.left() + area.width() - w2);
            const double top = std::clamp(y, area.top(), area.top() + area.height() - h2);
            return {QRect(roundAway(left), roundAway(top), roundAway(w2), roundAway(h2)), savedMaximized};
        }
    }
    const QRect primary = areas.first();
    const double W = primary.width(), H = primary.height();
    // On 1920×1040 this gives 1200×800 at 360,120. On 1280×720 the 92 per cent limit applies:
    // 1177×662 at 52,29.
    const int w = int(std::floor(std::min(1200.0, 0.92 * W)));
    const int h = int(std::floor(std::min(800.0, 0.92 * H)));
    const int left = primary.left() + roundAway((W - w) / 2);
    const int top = primary.top() + roundAway((H - h) / 2);
    // A small primary area starts maximised whatever was saved: 1024×768 does, 1280×720 does not.
    // This holds only for the default placement.
    const bool maximized = (W < 1100 || H < 700) ? true : savedMaximized;
    return {QRect(left, top, w, h), maximized};
}

QString DesktopWindow::badgeLabel(int count) {
    if (count <= 0) return {};
    if (count >= 100) return QStringLiteral("99+");
    return QString::number(count);
}

QString DesktopWindow::windowTitle() {
    if (appVersionText.isEmpty() || appVersionText == QLatin1String("0")) return QStringLiteral("QUILTA");
    // Both values are filled in one pass, so a percent sign in the version is not taken for a
    // placeholder.
    return QStringLiteral("QUILTA %1 (%2)").arg(appVersionText, appBuildNumber);
}

QCoro::Task<void> DesktopWindow::init(QWidget* window, QStringList arguments) {
    if (initStarted_ || !window) co_return;
    // Set before the first wait, so a second call made while this one is suspended returns at
    // once. A call without a window does not use up the one chance.
    initStarted_ = true;
    QPointer<DesktopWindow> self(this);
    window_ = window;

    co_await DesktopStartup::I().init();
    // Either the object or the window may have been destroyed during the wait; the same test
    // follows the next one.
    if (!self || !window_) co_return;

    bool startHidden = false;
    // The host is asked about the launch only when the user wants a minimised start.
    if (DesktopStartup::I().startMinimized()) {
        try {
            startHidden = co_await DesktopStartup::I().launchedAtLogin(arguments);
        } catch (...) {
            startHidden = false;  // a launch the host cannot tell about counts as a normal one
        }
        if (!self || !window_) co_return;
    }

    Prefs& prefs = Prefs::I();
    closeToTray_.set(prefs.getBool(QString::fromLatin1(kCloseToTrayKey), true));

    QList<QRect> screens;
    // If the screens cannot be read the list stays empty and cleanWorkAreas() supplies its
    // standard area, so the window still opens.
    try {
        screens = env_.screens();
    } catch (const std::exception& e) {
        qCInfo(lcDesktop).noquote() << "quilta-desktop telas:" << e.what();
    }
    const Placement place = windowBoundsFor(cleanWorkAreas(screens), prefs.getString(QString::fromLatin1(kBoundsKey)),
                                            prefs.getBool(QString::fromLatin1(kMaximizedKey), false));

    // The minimum never exceeds the placed size; otherwise a 400 pixel wide placement would be
    // forced to 420.
    window_->setMinimumSize(std::min(kMinWidth, place.bounds.width()), std::min(kMinHeight, place.bounds.height()));
    window_->setAutoFillBackground(true);
    QPalette pal = window_->palette();
    pal.setColor(QPalette::Window, Qt::white);
    window_->setPalette(pal);
    // The normal bounds are set before maximising, so there is a sensible size to return to.
    window_->setGeometry(place.bounds);
    if (place.maximized) window_->setWindowState(window_->windowState() | Qt::WindowMaximized);
    // The application's menu bar owns the quit key from now on; a second binding of the same
    // key on the window would make both silent.
    const QKeySequence quitKeys(Qt::CTRL | Qt::Key_Q);
    for (QAction* action : window_->actions()) {
        if (action->shortcut() == quitKeys) action->setShortcut(QKeySequence());
    }
    // Until this is set, scheduleSave() and setUnread() return without doing anything.
    initialised_ = true;
    applyTitle();
    setupTray();
    // Installed before the window is shown, so the first show and activation events already update
    // the observables.
    window_->installEventFilter(this);
    if (startHidden) {
        window_->hide();
        // The observables start out as visible and focused, and are corrected here by hand for a
        // window that begins hidden.
        hidden_.set(true);
        lastFocused_ = false;
        focused_.set(false);
    } else {
        window_->show();
        window_->raise();
        window_->activateWindow();
    }
}

void DesktopWindow::setupTray() {
    if (tray_ || !env_.trayAvailable()) return;
    tray_ = new QSystemTrayIcon(trayIcon(), this);
    auto* menu = new QMenu();
    // The tray icon does not take ownership of its context menu, and this object is no widget that
    // could be its parent, so the menu is deleted through the destroyed signal.
    connect(this, &QObject::destroyed, menu, &QObject::deleteLater);
    menu->addAction(quilta::tr(QStringLiteral("Mostrar QUILTA"), QStringLiteral("QUILTAを表示"), QStringLiteral("Show QUILTA")),
                    this, &DesktopWindow::showAndFocus);
    menu->addAction(quilta::tr(QStringLiteral("Sair do QUILTA"), QStringLiteral("QUILTAを終了"), QStringLiteral("Quit QUILTA")),
                    this, &DesktopWindow::quit);
    tray_->setContextMenu(menu);
    tray_->setToolTip(QStringLiteral("QUILTA"));
    connect(tray_, &QSystemTrayIcon::messageClicked, this, &DesktopWindow::trayMessageClicked);
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Other reasons, such as the right click that opens the menu, do not raise the window.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) showAndFocus();
    });
    tray_->show();
}

void DesktopWindow::applyTitle() {
    if (!window_) return;
    const QString title = windowTitle();
    // With three unread the title reads "(3) QUILTA 1.4.0 (27)" and the tooltip "QUILTA (3)".
    window_->setWindowTitle(badgeLabel_.isEmpty() ? title : QStringLiteral("(%1) %2").arg(badgeLabel_, title));
    if (tray_) tray_->setToolTip(badgeLabel_.isEmpty() ? QStringLiteral("QUILTA") : QStringLiteral("QUILTA (%1)").arg(badgeLabel_));
}

void DesktopWindow::showAndFocus() {
    if (!window_) return;
    // Clears only the minimised bit, so a window that was maximised comes back maximised.
    if (window_->isMinimized()) window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
    window_->show();
    window_->raise();
    window_->activateWindow();
    hidden_.set(false);
}

bool DesktopWindow::isFocused() const {
    if (env_.focused) return env_.focused();
    if (!window_) return lastFocused_;
    return window_->isActiveWindow() && window_->isVisible();
}

void DesktopWindow::requestAttention() {
    if (env_.attention) {
        env_.attention();
        return;
    }
    if (!initialised_) return;
    // The lambda captures nothing: its captures would die with the lambda object while the
    // coroutine is still suspended.
    auto ask = []() -> QCoro::Task<void> {
        const QVariant none;
        (void)co_await invokeChannel(QStringLiteral("quilta/desktop_native"), QStringLiteral("requestAttention"), none);
    };
    ask();
}

bool DesktopWindow::showTrayMessage(const QString& title, const QString& body) {
    if (!tray_) return false;
    tray_->showMessage(title, body, tray_->icon());
    return true;
}

void DesktopWindow::setUnread(int count) {
    if (!initialised_) return;
    count = std::max(count, 0);
    // The stored count starts at -1, so a first call with 0 still goes through and resets the
    // launcher's count.
    if (count == badgeCount_) return;
    badgeCount_ = count;
    badgeLabel_ = badgeLabel(count);
    // A failing launcher is only logged; the title and tooltip still get the new count.
    try {
        env_.badge(count, badgeLabel_);
    } catch (const std::exception& e) {
        qCInfo(lcDesktop).noquote() << "quilta-desktop contador:" << e.what();
    }
    applyTitle();
}

void DesktopWindow::toggleMaximize() {
    if (!window_) return;
    if (window_->isMaximized()) window_->showNormal();
    else window_->showMaximized();
}

void DesktopWindow::minimize() {
    if (window_) window_->showMinimized();
}

void DesktopWindow::setCloseToTray(bool value) {
    closeToTray_.set(value);
    Prefs::I().setBool(QString::fromLatin1(kCloseToTrayKey), value);
}

void DesktopWindow::quit() {
    // Set before the application is told to end, so that a close event arriving during shutdown
    // passes the filter and is not turned into hiding.
    quitting_ = true;
    env_.quitApp();
}

void DesktopWindow::onWindowClose() {
    if (quitting_) return;
    if (!closeToTray_.value()) {
        quit();
        return;
    }
    if (!window_) return;
    if (tray_) {
        window_->hide();
    } else {
        // Without a tray a hidden window could not be found again: it goes to the taskbar.
        window_->showMinimized();
    }
    // Minimising for want of a tray counts as hidden too; the filter clears the flag when the
    // window is restored.
    hidden_.set(true);
}

bool DesktopWindow::eventFilter(QObject* watched, QEvent* event) {
    // Returning false lets an event go on to its receiver; only a close request is held back.
    if (watched != window_) return false;
    switch (event->type()) {
    case QEvent::WindowActivate:
        lastFocused_ = true;
        focused_.set(true);
        // An activation that arrives after the window went away does not bring it back.
        if (window_->isVisible() && !window_->isMinimized()) hidden_.set(false);
        break;
    case QEvent::WindowDeactivate:
        lastFocused_ = false;
        focused_.set(false);
        break;
    case QEvent::Show:
        if (!window_->isMinimized()) hidden_.set(false);
        break;
    case QEvent::WindowStateChange:
        // Covers the return from the minimised state, which may come without a show event.
        if (!window_->isMinimized() && window_->isVisible()) hidden_.set(false);
        scheduleSave();
        break;
    case QEvent::Move:
    case QEvent::Resize:
        scheduleSave();
        break;
    case QEvent::Close:
        if (quitting_) return false;
        // The window's own close handling never sees the event. Even when closing means quitting,
        // the exit goes through quit() and not through this event.
        event->ignore();
        onWindowClose();
        return true;
    default:
        break;
    }
    return false;
}

void DesktopWindow::scheduleSave() {
    if (!initialised_) return;
    // Each move or resize replaces the pending timer, so a long drag is written once, 600 ms after
    // its last event.
    saveTimer_ = Clock::I().startTimer(kSaveDelayMs, [this] { save(); });
}

void DesktopWindow::save() {
    if (!window_) return;
    const Qt::WindowStates state = window_->windowState();
    // A minimised window tells nothing about the user's choice, so the earlier values stay.
    if (state & Qt::WindowMinimized) return;
    const bool big = (state & Qt::WindowMaximized) || (state & Qt::WindowFullScreen);
    Prefs& prefs = Prefs::I();
    prefs.setBool(QString::fromLatin1(kMaximizedKey), big);
    // Only the flag is stored for a maximised or full-screen window; the bounds of its last normal
    // size are kept for later.
    if (big) return;
    const QRect g = window_->geometry();
    // windowBoundsFor() would refuse such a size, so it does not overwrite usable bounds.
    if (g.width() < 200 || g.height() < 200) return;
    prefs.setString(QString::fromLatin1(kBoundsKey),
                    QStringLiteral("%1,%2,%3,%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height()));
}

}  // namespace quilta

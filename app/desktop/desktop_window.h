#pragma once
// The one main window: placed on the screens from the saved bounds at start, bounds and the
// maximised state saved as the user changes them (debounced), started hidden after a launch at
// login, the close button turned into hide (tray), minimise (no tray) or quit, the unread badge,
// and the window operations the shell needs.
#include "app_export.h"
#include "core/base/clock.h"
#include "core/base/observable.h"

#include <QCoro/QCoroTask>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

class QSystemTrayIcon;
class QWidget;

namespace quilta {


class QUILTA_APP_EXPORT DesktopWindow : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kBoundsKey = "desktop_window_bounds";
    static constexpr const char* kMaximizedKey = "desktop_window_maximized";
    static constexpr const char* kCloseToTrayKey = "desktop_close_to_tray";
    static constexpr int kSaveDelayMs = 600;
    static constexpr int kMinWidth = 420;
    static constexpr int kMinHeight = 560;

    // What the window needs of the system; tests give their own.
    struct Env {
        std::function<QList<QRect>()> screens;       // primary first, then all, visible frames
        std::function<bool()> trayAvailable;
        std::function<void(int count, const QString& label)> badge;  // the launcher's count
        std::function<void()> quitApp;
        // Whether the window has the keyboard focus (default: asks the window itself).
        std::function<bool()> focused;
        // Asks the desktop for the user's attention (default: the host's "requestAttention").
        std::function<void()> attention;
    };

    static DesktopWindow& I();
    static void resetForTest(Env env = {});

    struct Placement {
        QRect bounds;
        bool maximized = false;
        bool operator==(const Placement&) const = default;
    };
    // Where the window goes, from the work areas (the first is the primary), the saved bounds
    // text ("left,top,width,height") and the saved maximised flag.
    static Placement windowBoundsFor(const QList<QRect>& workAreas, const QString& saved, bool savedMaximized);
    // The work areas: each wider and taller than 100, without repeats; 0,0 1280×720 when none.
    static QList<QRect> cleanWorkAreas(const QList<QRect>& screens);
    // "" for 0, the number up to 99, "99+" from 100.
    static QString badgeLabel(int count);
    // "QUILTA <version> (<build>)", or "QUILTA" without a version.
    static QString windowTitle();

    // Once per process: places and shows (or hides) `window` and takes over its close button.
    QCoro::Task<void> init(QWidget* window, QStringList arguments);
    bool initialised() const { return initialised_; }
    QWidget* window() const { return window_; }

    Observable<bool>& focused() { return focused_; }
    Observable<bool>& hidden() { return hidden_; }
    Observable<bool>& closeToTray() { return closeToTray_; }
    bool quitting() const { return quitting_; }
    int badgeCount() const { return badgeCount_; }
    bool hasTray() const { return tray_ != nullptr; }

    void showAndFocus();
    bool isFocused() const;
    void requestAttention();
    // A balloon message at the tray icon; false when there is no tray icon.
    bool showTrayMessage(const QString& title, const QString& body);
    void setUnread(int count);
    void toggleMaximize();
    void minimize();
    void setCloseToTray(bool value);
    void quit();
    // The close button and "Close window": hide (with a tray), minimise (without), or quit.
    void onWindowClose();

signals:
    // The user clicked the last balloon message of the tray icon.
    void trayMessageClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit DesktopWindow(Env env);
    void scheduleSave();
    void save();
    void applyTitle();
    void setupTray();

    Env env_;
    QPointer<QWidget> window_;
    QSystemTrayIcon* tray_ = nullptr;
    bool initialised_ = false;
    bool initStarted_ = false;
    bool quitting_ = false;
    bool lastFocused_ = true;
    int badgeCount_ = -1;
    QString badgeLabel_;
    Observable<bool> focused_{true};
    Observable<bool> hidden_{false};
    Observable<bool> closeToTray_{true};
    std::unique_ptr<ClockTimer> saveTimer_;
};

}  // namespace quilta

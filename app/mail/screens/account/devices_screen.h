#pragma once
// The devices where this mailbox is signed in, as the server lists them ("auth/devices"), each
// with a button that ends its sign-in after a danger-style question. Ending another device's
// sign-in toasts "app_device_revoked" and reloads; ending this device's signs the module out
// without a further call to the server, removes the token from the keychain and goes back to the
// module's root (also when this page was closed meanwhile). Several rows may be busy at once.
// Pull-to-refresh is the bar's refresh button and F5.
#include "app_export.h"
#include "mail/core/models.h"

#include <QCoro/QCoroTask>
#include <QtCore/QSet>
#include <QtWidgets/QWidget>

#include <exception>
#include <optional>

class QScrollArea;
class QStackedWidget;

namespace lettra {

class KIconButton;

// One row: badge, name (or platform) with the this-device pill, platform · version, last use,
// IP; a ring while busy, else the red sign-out button.
class QUILTA_APP_EXPORT DeviceTile : public QWidget {
    Q_OBJECT
public:
    DeviceTile(const DeviceSession& device, bool busy, std::function<void()> onRevoke, QWidget* parent = nullptr);
    // "user" for a platform containing "ios" in any case, else "inbox".
    static QString iconFor(const DeviceSession& d);
    static QString titleOf(const DeviceSession& d);
    // The muted lines under the title, in order, only those with something to say.
    static QStringList linesOf(const DeviceSession& d);
    const DeviceSession& device() const { return device_; }
    KIconButton* revokeButton() const { return revoke_; }

private:
    DeviceSession device_;
    KIconButton* revoke_ = nullptr;
};

class QUILTA_APP_EXPORT DevicesScreen : public QWidget {
    Q_OBJECT
public:
    explicit DevicesScreen(QWidget* parent = nullptr);

    // "error", "loading", "empty" or "list".
    QString bodyState() const { return bodyState_; }
    const std::optional<QList<DeviceSession>>& devices() const { return devices_; }
    const QSet<QString>& busyIds() const { return busy_; }
    QList<DeviceTile*> tiles() const;
    KIconButton* refreshButton() const { return refresh_; }

    QCoro::Task<void> load();
    QCoro::Task<void> revoke(DeviceSession device);

private:
    void redraw();
    std::optional<QList<DeviceSession>> devices_;
    std::exception_ptr error_;
    QSet<QString> busy_;
    QString bodyState_;
    QWidget* body_ = nullptr;
    KIconButton* refresh_ = nullptr;
};

}  // namespace lettra

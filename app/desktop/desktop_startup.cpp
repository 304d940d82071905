#include "desktop/desktop_startup.h"

#include "core/net/app_messenger.h"
#include "platform/app_profile.h"
#include "platform/prefs.h"

#include <QtCore/QLoggingCategory>

#include <memory>
#include <stdexcept>

namespace quilta {

Q_LOGGING_CATEGORY(lcStartup, "quilta-desktop")

namespace {

constexpr const char* kChannel = "quilta/desktop";

std::unique_ptr<DesktopStartup>& desktopStartupSlot() {
    static std::unique_ptr<DesktopStartup> s;
    return s;
}

// A failed host call, with the host's message (or its code when it gave none).
class HostError : public std::runtime_error {
public:
    explicit HostError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

void throwIfError(const bridge::MethodResponse& r) {
    if (r.isError()) throw HostError(r.message.isEmpty() ? r.code : r.message);
}

QString textOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromStdString(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

QCoro::Task<bool> hostBool(QString method) {
    const QVariant none;
    const bridge::MethodResponse r = co_await invokeChannel(QString::fromLatin1(kChannel), method, none);
    throwIfError(r);
    co_return r.isSuccess() && r.value.typeId() == QMetaType::Bool && r.value.toBool();
}

}  // namespace

DesktopStartup& DesktopStartup::I() {
    auto& s = desktopStartupSlot();
    if (!s) s.reset(new DesktopStartup());
    return *s;
}

void DesktopStartup::resetForTest() { desktopStartupSlot().reset(new DesktopStartup()); }

QCoro::Task<void> DesktopStartup::init() {
    try {
        Prefs& prefs = Prefs::I();
        startMinimized_ = prefs.getBool(QString::fromLatin1(kStartMinimizedKey), true);
        if (!prefs.getBool(QString::fromLatin1(kInitializedKey), false)) {
            const bool firstRun = !prefs.contains(QStringLiteral("desktop_window_bounds")) &&
                                  !prefs.contains(QStringLiteral("desktop_close_to_tray"));
            // A run with a profile of its own (the demo) is not an installation: it is not started
            // at login unless the person switches it on.
            if (firstRun && !AppProfile::active()) {
                const QString method = QStringLiteral("setStartupEnabled");
                const QVariant on(true);
                const bridge::MethodResponse r = co_await invokeChannel(QString::fromLatin1(kChannel), method, on);
                throwIfError(r);
            }
            prefs.setBool(QString::fromLatin1(kInitializedKey), true);
        }
        enabled_ = co_await hostBool(QStringLiteral("startupEnabled"));
    } catch (...) {
        error_ = textOf(std::current_exception());
        qCInfo(lcStartup).noquote() << "quilta-desktop start at login:" << error_;
    }
    emit changed();
}

QCoro::Task<bool> DesktopStartup::launchedAtLogin(QStringList arguments) {
    if (arguments.contains(QString::fromLatin1(kAutostartFlag))) co_return true;
    co_return co_await hostBool(QStringLiteral("launchedAtLogin"));
}

QCoro::Task<void> DesktopStartup::setEnabled(bool enabled) {
    if (busy_) co_return;
    busy_ = true;
    error_.clear();
    emit changed();
    try {
        const QString method = QStringLiteral("setStartupEnabled");
        const QVariant value(enabled);
        const bridge::MethodResponse r = co_await invokeChannel(QString::fromLatin1(kChannel), method, value);
        throwIfError(r);
        enabled_ = co_await hostBool(QStringLiteral("startupEnabled"));
        Prefs::I().setBool(QString::fromLatin1(kInitializedKey), true);
        if (enabled_ != enabled) throw std::logic_error(std::string("Bad state: ") + kStateNotApplied);
    } catch (...) {
        error_ = textOf(std::current_exception());
    }
    busy_ = false;
    emit changed();
}

void DesktopStartup::setMinimized(bool value) {
    if (Prefs::I().setBool(QString::fromLatin1(kStartMinimizedKey), value)) {
        startMinimized_ = value;
        error_.clear();
    } else {
        error_ = QStringLiteral("the preference could not be stored");
    }
    emit changed();
}

}  // namespace quilta

#pragma once
// The two desktop method channels that the host serves to the app library:
//
// "quilta/desktop"
//   "launchedAtLogin"    no argument      → bool: this process was started at login
//   "startupEnabled"     no argument      → bool: start at login is switched on
//   "setStartupEnabled"  bool             → null; only the plain boolean true switches it on,
//                                           anything else switches it off;
//                                           error "login_item_error" (message: why) on failure
//   "openWith"           text (file path) → bool, once the user has chosen an application and
//                                           the file was handed to it; false on cancel, on any
//                                           failure and at once for a missing or non-text argument
// "quilta/desktop_native"
//   "revealFile"         {"path": text}   → bool: the file manager was asked to show the file;
//                                           false for a bad argument or no file manager
//   "showCharacterPalette" no argument    → true
//   "requestAttention"   no argument      → bool: true when the application was not active and
//                                           the attention request was made
//
// Methods are looked up in the order above; any other name answers not-implemented. Both
// handlers are stateless; the facilities behind them come from a DesktopPlatform.
#include <quilta/method_channel.h>

#include <QtCore/QString>

#include <functional>
#include <optional>

class MainWindow;

namespace host {

inline constexpr const char* kDesktopChannel = "quilta/desktop";
inline constexpr const char* kDesktopNativeChannel = "quilta/desktop_native";

// What the channels need of the desktop. Tests provide their own.
class DesktopPlatform {
public:
    virtual ~DesktopPlatform() = default;

    virtual bool launchedAsLoginItem() const = 0;
    // False where this system cannot manage start at login at all.
    virtual bool loginItemsSupported() const = 0;
    virtual bool startupEnabled() const = 0;
    // Returns the system's explanation when the change failed.
    virtual std::optional<QString> setStartupEnabled(bool enabled) = 0;
    // Lets the user choose an application and opens the file with it; `done` runs exactly once,
    // later, with whether the file was handed over. Must not block: other calls go on meanwhile.
    virtual void openWith(const QString& path, std::function<void(bool)> done) = 0;
    // Asks the file manager to show the file; `done` runs exactly once with whether it was asked.
    virtual void revealFile(const QString& path, std::function<void(bool)> done) = 0;
    virtual void showCharacterPalette() = 0;
    virtual bool applicationActive() const = 0;
    virtual void requestAttention() = 0;
};

// The errors of the channels: code and message.
struct ChannelError {
    const char* code;
    const char* message;  // empty: the message comes from the failure itself
};
inline constexpr ChannelError kLoginItemsUnsupported{"macos_13_required", "Requires macOS 13 or later"};
inline constexpr ChannelError kLoginItemError{"login_item_error", ""};

void handleDesktopCall(DesktopPlatform& platform, const quilta::bridge::MethodCall& call,
                       const quilta::bridge::MethodResult& result);
void handleDesktopNativeCall(DesktopPlatform& platform, const quilta::bridge::MethodCall& call,
                             const quilta::bridge::MethodResult& result);

// Creates "quilta/desktop" (kept by the window) and then "quilta/desktop_native" on `messenger`.
// `platform` must outlive the messenger's use of the handlers.
void installDesktopChannels(MainWindow& window, quilta::bridge::Messenger& messenger, DesktopPlatform& platform);

}  // namespace host

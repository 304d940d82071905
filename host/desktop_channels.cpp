/*
 * Answers the app's method calls for desktop facilities by looking the method name up in a table
 * and running a small function against a DesktopPlatform. installDesktopChannels() registers one
 * handler per channel; these lead to handleDesktopCall() and handleDesktopNativeCall(), and
 * dispatch() picks the table row. The functions check the argument where they use one, call the
 * platform and answer through the MethodResult, either directly or, for openWith and revealFile,
 * from the platform's callback.
 */
#include "desktop_channels.h"

#include "main_window.h"

#include <QtCore/QVariantMap>

#include <array>
#include <memory>
#include <utility>

namespace host {

using quilta::bridge::MethodCall;
using quilta::bridge::MethodChannel;
using quilta::bridge::MethodResult;

namespace {

using Handler = void (*)(DesktopPlatform&, const QVariant&, const MethodResult&);
// Plain function pointers let the tables be constexpr; a new method needs a function with this
// signature and a row in one of the tables.
struct Method {
    const char* name;
    Handler run;
};

void answerError(const MethodResult& result, const ChannelError& error, const QString& message = {}) {
    // A fixed message in the ChannelError wins; for kLoginItemError it is empty, so the platform's
    // explanation is passed on.
    const QString text = *error.message ? QString::fromLatin1(error.message) : message;
    result.error(QString::fromLatin1(error.code), text, QVariant());
}

// Tests the stored type and not convertibility, so a number is refused although QVariant could
// turn it into text.
bool isText(const QVariant& v) { return v.typeId() == QMetaType::QString; }

void launchedAtLogin(DesktopPlatform& p, const QVariant&, const MethodResult& result) {
    result.success(p.launchedAsLoginItem());
}

void startupEnabled(DesktopPlatform& p, const QVariant&, const MethodResult& result) {
    // An error and not false, so the app can tell "switched off" from "cannot be managed here".
    if (!p.loginItemsSupported()) return answerError(result, kLoginItemsUnsupported);
    result.success(p.startupEnabled());
}

void setStartupEnabled(DesktopPlatform& p, const QVariant& argument, const MethodResult& result) {
    if (!p.loginItemsSupported()) return answerError(result, kLoginItemsUnsupported);
    // Only the plain boolean true switches it on; anything else (a map holding true included) off.
    const bool enable = argument.typeId() == QMetaType::Bool && argument.toBool();
    if (const std::optional<QString> failure = p.setStartupEnabled(enable))
        return answerError(result, kLoginItemError, *failure);
    result.success(QVariant());
}

void openWith(DesktopPlatform& p, const QVariant& argument, const MethodResult& result) {
    if (!isText(argument) || argument.toString().isEmpty()) return result.success(false);
    // The lambda holds its own copy of result, because the user's choice arrives after this
    // function has returned.
    p.openWith(argument.toString(), [result](bool handedOver) { result.success(handedOver); });
}

void revealFile(DesktopPlatform& p, const QVariant& argument, const MethodResult& result) {
    QVariantMap map;
    if (argument.typeId() == QMetaType::QVariantMap) map = argument.toMap();
    else if (argument.typeId() == QMetaType::QVariantHash) {
        // Either map type may arrive; a hash is copied into the map so that the lookup below is
        // the same for both.
        const QVariantHash hash = argument.toHash();
        for (auto it = hash.begin(); it != hash.end(); ++it) map.insert(it.key(), it.value());
    } else return result.success(false);
    const QVariant path = map.value(QStringLiteral("path"));
    if (!isText(path) || path.toString().isEmpty()) return result.success(false);
    // Whether the file exists is the file manager's business.
    p.revealFile(path.toString(), [result](bool asked) { result.success(asked); });
}

void showCharacterPalette(DesktopPlatform& p, const QVariant&, const MethodResult& result) {
    p.showCharacterPalette();
    result.success(true);
}

void requestAttention(DesktopPlatform& p, const QVariant&, const MethodResult& result) {
    if (!p.applicationActive()) p.requestAttention();
    // The state is read again for the answer, so it reflects the moment after the request rather
    // than the check above.
    result.success(!p.applicationActive());
}

constexpr std::array<Method, 4> kDesktopMethods{{
    {"launchedAtLogin", launchedAtLogin},
    {"startupEnabled", startupEnabled},
    {"setStartupEnabled", setStartupEnabled},
    {"openWith", openWith},
}};

constexpr std::array<Method, 3> kDesktopNativeMethods{{
    {"revealFile", revealFile},
    {"showCharacterPalette", showCharacterPalette},
    {"requestAttention", requestAttention},
}};

template <std::size_t N>
void dispatch(const std::array<Method, N>& table, DesktopPlatform& p, const MethodCall& call, const MethodResult& result) {
    for (const Method& m : table) {
        // Names are compared exactly, case included, and the first matching row ends the search.
        if (call.method == QLatin1String(m.name)) return m.run(p, call.arguments, result);
    }
    result.notImplemented();
}

}  // namespace

void handleDesktopCall(DesktopPlatform& platform, const MethodCall& call, const MethodResult& result) {
    dispatch(kDesktopMethods, platform, call, result);
}

void handleDesktopNativeCall(DesktopPlatform& platform, const MethodCall& call, const MethodResult& result) {
    dispatch(kDesktopNativeMethods, platform, call, result);
}

void installDesktopChannels(MainWindow& window, quilta::bridge::Messenger& messenger, DesktopPlatform& platform) {
    auto desktop = std::make_unique<MethodChannel>(&messenger, QString::fromLatin1(kDesktopChannel));
    DesktopPlatform* p = &platform;
    desktop->setMethodCallHandler([p](const MethodCall& call, const MethodResult& result) { handleDesktopCall(*p, call, result); });
    // The handler is set before ownership moves to the window; desktop is null after this line.
    window.setDesktopChannel(std::move(desktop));

    // Nobody keeps this one: its handler stays with the messenger.
    MethodChannel native(&messenger, QString::fromLatin1(kDesktopNativeChannel));
    native.setMethodCallHandler([p](const MethodCall& call, const MethodResult& result) { handleDesktopNativeCall(*p, call, result); });
}

}  // namespace host

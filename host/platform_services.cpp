/*
 * Provides a fixed list of service keys and a function that walks it in order and reports the keys
 * it went through. Both build a fresh list on each call and keep no state.
 */
#include "platform_services.h"

namespace host {

// The order of the entries is the result callers see: "deep_links" comes first and
// "window_manager" last.
QStringList platformServiceKeys() {
    return {
        QStringLiteral("deep_links"),          QStringLiteral("audio_playback"),
        QStringLiteral("connectivity"),        QStringLiteral("file_drop"),
        QStringLiteral("file_picker"),         QStringLiteral("file_dialogs"),
        QStringLiteral("push_core"),           QStringLiteral("push_messaging"),
        QStringLiteral("image_compression"),   QStringLiteral("local_notifications"),
        QStringLiteral("secure_storage"),      QStringLiteral("webrtc"),
        QStringLiteral("geolocation"),         QStringLiteral("video_output"),
        QStringLiteral("package_info"),        QStringLiteral("clipboard"),
        QStringLiteral("pdf_renderer"),        QStringLiteral("pdf_page_images"),
        QStringLiteral("audio_recording"),     QStringLiteral("screen_geometry"),
        QStringLiteral("share_sheet"),         QStringLiteral("preferences"),
        QStringLiteral("sqlite"),              QStringLiteral("status_icon"),
        QStringLiteral("url_launcher"),        QStringLiteral("video_playback"),
        QStringLiteral("wakelock"),            QStringLiteral("web_view"),
        QStringLiteral("window_manager"),
    };
}

// Appends each key in list order and leaves none out, so the result equals platformServiceKeys()
// entry for entry.
QStringList registerPlatformServices() {
    QStringList done;
    for (const QString& key : platformServiceKeys()) done << key;
    return done;
}

}  // namespace host

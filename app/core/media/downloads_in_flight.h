#pragma once
// Attachment downloads the user started and that are still running, by address, with their
// progress, so that painted download buttons can show a ring instead of the arrow. The same
// address downloaded twice at once counts until both have ended.
#include "app_export.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <optional>

namespace quilta {

class QUILTA_APP_EXPORT DownloadsInFlight : public QObject {
    Q_OBJECT
public:
    static DownloadsInFlight& I();

    void begin(const QString& url);
    // Received fraction 0..1, or none while the size is not known.
    void report(const QString& url, std::optional<double> fraction);
    void end(const QString& url);

    bool running(const QString& url) const { return entries_.contains(url); }
    // Running: its fraction (none = size not known); not running: none at the outer level.
    std::optional<std::optional<double>> progressOf(const QString& url) const;

signals:
    void changed(const QString& url);

private:
    DownloadsInFlight() = default;
    struct Entry {
        int count = 0;
        std::optional<double> fraction;
    };
    QHash<QString, Entry> entries_;
};

// Keeps a download counted for the lifetime of the object.
class QUILTA_APP_EXPORT DownloadInFlightScope {
public:
    explicit DownloadInFlightScope(QString url) : url_(std::move(url)) { DownloadsInFlight::I().begin(url_); }
    ~DownloadInFlightScope() { DownloadsInFlight::I().end(url_); }
    DownloadInFlightScope(const DownloadInFlightScope&) = delete;
    DownloadInFlightScope& operator=(const DownloadInFlightScope&) = delete;

private:
    QString url_;
};

}  // namespace quilta

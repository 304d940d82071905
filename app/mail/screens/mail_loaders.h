#pragma once
// Data of the search and scheduled-sends pages that open from the mailbox: the stored recent
// searches ("lettra_recent_searches": a JSON array of texts, newest first) and the scheduled
// sends' loader.
#include "app_export.h"
#include "mail/core/models.h"

#include <QCoro/QCoroTask>
#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <exception>
#include <optional>

namespace lettra {

class AppState;

class QUILTA_APP_EXPORT RecentSearches {
public:
    static constexpr const char* kPrefKey = "lettra_recent_searches";
    static constexpr int kMax = 6;

    // The stored list: every element as text, empty ones dropped; unreadable → empty.
    static QStringList load();
    // `query` first, then the others without one equal ignoring case, at most six.
    static QStringList remember(const QStringList& current, const QString& query);
    static void store(const QStringList& list);
};

class QUILTA_APP_EXPORT ScheduledLoader : public QObject {
    Q_OBJECT
public:
    explicit ScheduledLoader(AppState& session, QObject* parent = nullptr);
    const std::optional<QList<ScheduledSend>>& items() const { return items_; }
    std::exception_ptr error() const { return error_; }
    // Clears the error at once; the older list stays until the reply.
    QCoro::Task<void> load();

signals:
    void changed();

private:
    AppState& session_;
    std::optional<QList<ScheduledSend>> items_;
    std::exception_ptr error_;
};

}  // namespace lettra

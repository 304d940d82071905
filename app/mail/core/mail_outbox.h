#pragma once
// The mails the user sent that the server has not confirmed yet, kept on disk so that a kill
// inside the undo window or during the upload loses nothing. Each entry is a folder under the
// application's data directory (the run's profile folder when it has one), in
// "mail-outbox/<user>/<mailbox>/<id>": "send.json" (headers, bodies, the reopen content, the
// state and the moment delivery is due) and a copy of every attached file. An entry is written
// before the undo bar shows, marked "delivering" when the upload starts, and removed when the
// server took the mail; a failed or interrupted send stays as "failed" until the user sends it
// again or discards it. changed() fires after every change.
#include "app_export.h"
#include "mail/core/mail_api.h"

#include <QtCore/QJsonObject>
#include <QtCore/QObject>

#include <optional>

namespace lettra {

struct QUILTA_APP_EXPORT MailOutboxFile {
    QString name;
    qint64 size = 0;
    QString path;
    bool operator==(const MailOutboxFile&) const = default;
};

struct QUILTA_APP_EXPORT MailOutboxEntry {
    enum class State { waiting, delivering, failed };
    QString id;
    State state = State::waiting;
    // When the undo window runs out (ms since the epoch on the app clock).
    qint64 deliverAtMs = 0;
    OutgoingMail mail;
    // The editor's own HTML and the quote, for reopening the mail in a composer.
    QString html, quotedHtml;
    QList<MailOutboxFile> files;
    // Why the last delivery failed (empty when it was cut off or not tried).
    QString reason;

    QJsonObject toJson() const;
    static std::optional<MailOutboxEntry> fromJson(const QJsonObject& j);
};

class QUILTA_APP_EXPORT MailOutbox : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kFolder = "mail-outbox";
    static constexpr const char* kEntryFile = "send.json";

    static MailOutbox& I();
    // Tests may set the directory that holds "mail-outbox".
    static void setBaseForTest(const QString& base);

    // The signed-in user's and active mailbox's folder ("" when there is no data directory).
    static QString folder();
    // The entries of the active mailbox, oldest first; unreadable ones are skipped.
    QList<MailOutboxEntry> entries() const;
    std::optional<MailOutboxEntry> entry(const QString& id) const;
    // Stores `entry` with a copy of each of its files (a file already inside the entry's folder
    // stays as it is; files no longer attached go). Returns the entry as stored, its file paths
    // inside the outbox. Throws std::runtime_error when it cannot be written.
    MailOutboxEntry put(MailOutboxEntry entry);
    void setState(const QString& id, MailOutboxEntry::State state, const QString& reason = {});
    void remove(const QString& id);
    // Whether `path` lies in the entry's own folder.
    static bool owns(const QString& id, const QString& path);
    // The signed-in user's entries (every mailbox of theirs); every entry of the module.
    void removeUser();
    void removeAll();

signals:
    void changed();

private:
    MailOutbox() = default;
    static QString entryDir(const QString& id);
};

}  // namespace lettra

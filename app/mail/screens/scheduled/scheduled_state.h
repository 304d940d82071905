#pragma once
// The scheduled-sends page without pixels: the list (the older one stays while reloading; an
// error wins over it; nothing before the first answer) and the three actions of a card: send
// now, a new time, cancel. Each card whose action runs is busy (a set of ids, so the end of one
// action leaves another running card busy). The questions (new time, cancel) go through hooks
// the page answers with its dialogs.
#include "app_export.h"
#include "mail/core/models.h"

#include <QCoro/QCoroTask>
#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QSet>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace lettra {

class AppState;
class MailApi;
class ScheduledLoader;

class QUILTA_APP_EXPORT ScheduledState : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // The new time, from the card's time; nothing when cancelled.
        std::function<void(const QDateTime& initial, std::function<void(std::optional<QDateTime>)>)> askWhen;
        // The cancel confirmation naming the subject.
        std::function<void(const QString& subject, std::function<void(bool)>)> askCancel;
    };

    explicit ScheduledState(AppState& session, QObject* parent = nullptr);
    ~ScheduledState() override;

    Hooks& hooks() { return hooks_; }
    const std::optional<QList<ScheduledSend>>& items() const;
    std::exception_ptr error() const;
    bool busy(const QString& id) const { return busy_.contains(id); }
    const QSet<QString>& busyIds() const { return busy_; }
    // What the body shows: "error", "loading", "empty" or "list".
    QString bodyCase() const;
    // The subject shown: "rd_no_subject" for an empty one.
    static QString subjectOf(const ScheduledSend& s);
    // "rd_to: <to>", then " · <preview>" when there is one.
    static QString lineOf(const ScheduledSend& s);

    QCoro::Task<void> load();
    QCoro::Task<void> sendNow(ScheduledSend s);
    void reschedule(const ScheduledSend& s);
    void cancel(const ScheduledSend& s);
    QCoro::Task<void> rescheduleTo(ScheduledSend s, QDateTime when);
    QCoro::Task<void> cancelNow(ScheduledSend s);

    static void spawn(QCoro::Task<void> task);

signals:
    void changed();

private:
    void setBusy(const QString& id, bool on);

    AppState& session_;
    std::unique_ptr<MailApi> api_;
    ScheduledLoader* loader_;
    Hooks hooks_;
    QSet<QString> busy_;
};

}  // namespace lettra

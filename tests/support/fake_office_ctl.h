#pragma once
// The office endpoint's work-queue controls (call "ctl"): GET answers the control state
// {"can", "dry"}; POST {"op": "request"} checks the action against the task's state and answers a
// request id with a six-digit confirmation code (or {"error", "min", "max", "state"}); POST
// {"op": "confirm"} accepts each id and code pair once, before it expires, and answers
// {"ok", "state": "dry_run" | "queued"}. A person without the right is refused with HTTP 403.
#include "support/fake_office.h"

#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QStringList>

#include <functional>

namespace quilta::test {

class FakeOfficeCtl {
public:
    bool can = true;
    bool dry = true;
    // How long a code stays valid.
    qint64 ttlMs = 120000;
    // Wrong codes a request survives; the next wrong one drops it.
    int attempts = 3;
    // Task name to state ("queue", "paused", "running" …). Empty: every task is known and queued.
    QHash<QString, QString> tasks;
    // The lines of the "view" action ("{task}" is the task's name).
    QStringList viewLines{QStringLiteral("task: {task}"), QStringLiteral("state: queue"), QStringLiteral("engine: worker-2")};
    // Time and codes (tests fix them).
    std::function<qint64()> nowMs;
    std::function<QString()> makeCode;

    struct Confirmed {
        QString action;
        QString task;
        QJsonValue arg;
        bool dry = false;
    };
    QList<Confirmed> confirmed;
    // The last code handed out and its request id.
    QString lastCode;
    QJsonValue lastId;

    void install(FakeOfficeServer& office);
    Reply handle(const RecordedRequest& r);

private:
    struct Open {
        QString code;
        QString action;
        QString task;
        QJsonValue arg;
        qint64 expiresAt = 0;
        int wrong = 0;
    };
    qint64 now() const;
    QJsonObject request(const QJsonObject& body);
    QJsonObject confirm(const QJsonObject& body);
    QHash<QString, Open> open_;
    int next_ = 1;
};

}  // namespace quilta::test

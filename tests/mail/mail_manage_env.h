/*
 * Loads a fixed mailbox into the fake mail server, starts the session on it and reads back what
 * the client did. A test calls open() first, since the backend has to hold its data before the
 * session starts. After that lastBody() looks into the recorded requests, while the two toast
 * helpers look at the message bar shared by the whole process.
 */
#pragma once
// A signed-in mailbox for the search, folder and scheduled-send tests: a few searchable mails,
// three folders (Work, Work.Reports below it, Work2 beside it), a palette and two scheduled
// mails; and short look-ups over what the client sent.
#include "mail/mail_home_env.h"

namespace quilta::test {

struct MailManageEnv : MailHomeEnv {
    // The depth is passed by hand and has to agree with the parent, which is a full path: Reports
    // has the parent "INBOX.Work" and depth 1. Top-level folders get one unread mail, nested ones
    // none.
    static QJsonObject folder(const QString& path, const QString& name, const QString& parent, int depth, const QString& colour = {}) {
        return QJsonObject{{"path", path}, {"name", name}, {"parent", parent}, {"depth", depth}, {"delimiter", "."},
                           {"color", colour}, {"count", 3}, {"unread", depth == 0 ? 1 : 0}};
    }

    void open(const QJsonArray& palette = QJsonArray{QStringLiteral("#1a73e8"), QStringLiteral("#188038"), QStringLiteral("#d93025")}) {
        // A fixed moment in UTC keeps the order and age of the mails the same on every machine.
        const QDateTime base(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC);
        QJsonArray messages;
        const auto add = [&](int uid, const QString& folderPath, const QString& subject, const QString& from, int daysAgo, bool attach) {
            QJsonObject row = FakeMailBackend::makeRow(uid, subject, from, from.toLower() + QStringLiteral("@example.test"),
                                                       base.addDays(-daysAgo).toString(Qt::ISODate), false);
            row.insert("folder", folderPath);
            row.insert("hasAttachments", attach);
            messages.append(row);
        };
        add(1, "INBOX", "Quarterly report", "Ana", 1, true);
        add(2, "INBOX", "Report draft", "Bruno", 20, false);
        add(3, "INBOX", "Lunch", "Carla", 2, false);
        add(4, "INBOX.Sent", "Re: Quarterly report", "Me", 1, false);
        // "INBOX.Work2" starts with "INBOX.Work" without lying below it, so code that looks for
        // subfolders must compare up to the delimiter.
        QJsonArray folders{folder("INBOX.Work", "Work", "", 0, "#1A73E8"), folder("INBOX.Work.Reports", "Reports", "INBOX.Work", 1),
                           folder("INBOX.Work2", "Work2", "", 0, "#188038")};
        // The second entry has no subject, preview or attachments, which covers the display of
        // blanks.
        QJsonArray scheduled{QJsonObject{{"id", "a1"}, {"to", "ana@example.test"}, {"subject", "Weekly summary"}, {"preview", "Numbers"},
                                         {"fireAt", base.addDays(2).toMSecsSinceEpoch()}, {"attachCount", 2}},
                             QJsonObject{{"id", "b2"}, {"to", "bruno@example.test"}, {"subject", ""}, {"preview", ""},
                                         {"fireAt", base.addDays(3).toMSecsSinceEpoch()}, {"attachCount", 0}}};
        backend.load(QJsonObject{{"accounts", QJsonArray{QJsonObject{{"email", "ana@x.test"}, {"displayName", "Ana"}, {"folders", folders},
                                                                     {"messages", messages}}}},
                                 {"palette", palette},
                                 {"scheduled", scheduled}});
        start();
    }

    // The body of the last POST to `path`.
    QJsonObject lastBody(const QString& path) const {
        QList<RecordedRequest> calls = mailCalls(path);
        // Without the GETs, a reload of the same path cannot hide the save before it. With nothing
        // left the result is an empty object.
        calls.removeIf([](const RecordedRequest& r) { return r.method == "GET"; });
        return calls.isEmpty() ? QJsonObject() : calls.last().json.toObject();
    }
    QString toastText() const {
        const auto& bar = lettra::MailMessageBar::I().current();
        return bar ? bar->text : QString();
    }
    bool toastIsError() const {
        const auto& bar = lettra::MailMessageBar::I().current();
        return bar && bar->error;
    }
};

}  // namespace quilta::test

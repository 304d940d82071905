#pragma once
// A signed-in mailbox for the mailbox list's tests: the mail world of MailTestEnv started with a
// document of inbox rows shaped by the test (uids 1…n in list order, each its own thread unless
// the shape says otherwise), and small look-ups over the requests the client sent.
#include "mail/core/notifications.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"
#include "mail/mail_test_env.h"

#include <QtCore/QJsonArray>

#include <functional>

namespace quilta::test {

struct MailHomeEnv : MailTestEnv {
    using Shape = std::function<void(int uid, QJsonObject& row)>;

    // `count` inbox rows, newest first in uid order; `shape` may change each row.
    static QJsonArray inboxRows(int count, const Shape& shape = {}, int firstUid = 1) {
        QJsonArray out;
        const QDateTime base(QDate(2026, 11, 30), QTime(12, 0), Qt::UTC);
        for (int i = 0; i < count; ++i) {
            const int uid = firstUid + i;
            QJsonObject row = FakeMailBackend::makeRow(uid, QStringLiteral("Subject %1").arg(uid), QStringLiteral("Sender %1").arg(uid),
                                                       QStringLiteral("s%1@example.test").arg(uid),
                                                       base.addSecs(-60LL * uid).toString(Qt::ISODate), false);
            row.insert(QStringLiteral("threadKey"), QString());
            row.insert(QStringLiteral("folder"), QStringLiteral("INBOX"));
            row.insert(QStringLiteral("tab"), QStringLiteral("primary"));
            if (shape) shape(uid, row);
            out.append(row);
        }
        return out;
    }

    // The attachment entry of an inline picture: its part, file name, size and content id (as a
    // mail writes it, brackets and all), and its type when the mail gives one.
    static QJsonObject inlinePart(const QString& part, const QString& filename, int size, const QString& contentId,
                                  const QString& mimeType = {}) {
        QJsonObject a{{QStringLiteral("part"), part},
                      {QStringLiteral("filename"), filename},
                      {QStringLiteral("size"), size},
                      {QStringLiteral("contentId"), contentId}};
        if (!mimeType.isEmpty()) a.insert(QStringLiteral("mimeType"), mimeType);
        return a;
    }

    void loadMailbox(const QJsonArray& messages, const QJsonObject& me = {}, const QStringList& more = {}) {
        QJsonArray accounts{QJsonObject{{QStringLiteral("email"), QStringLiteral("ana@x.test")},
                                        {QStringLiteral("displayName"), QStringLiteral("Ana")},
                                        {QStringLiteral("messages"), messages}}};
        for (const QString& a : more)
            accounts.append(QJsonObject{{QStringLiteral("email"), a}, {QStringLiteral("messages"), QJsonArray{}}});
        QJsonObject doc{{QStringLiteral("accounts"), accounts}};
        if (!me.isEmpty()) doc.insert(QStringLiteral("me"), me);
        backend.load(doc);
    }

    void start() {
        runTask(state().startEmbedded(&host));
        lettra::MailMessageBar::I().resetForTest();
    }

    QList<RecordedRequest> mailCalls(const QString& path) const {
        QList<RecordedRequest> out;
        for (const RecordedRequest& r : const_cast<FakeServers&>(servers).mail().requests())
            if (r.path == QStringLiteral("/api/mobile/v1/") + path) out.append(r);
        return out;
    }
    QStringList mailPaths() const {
        QStringList out;
        for (const RecordedRequest& r : const_cast<FakeServers&>(servers).mail().requests())
            out.append(r.path.mid(QStringLiteral("/api/mobile/v1/").size()));
        return out;
    }
};

}  // namespace quilta::test

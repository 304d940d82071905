#pragma once
// The business server's announcements page "api/mobile/dorvex/v1/announcements_page.php": the
// GET answers the page record (title, filters, labels, the items matching "read", "scope" and
// "q") with a snapshot revision, and "_snapshot_unchanged" when the client's revision is current;
// the POST {"action": "mark_read", "id"} marks one read (readers + 1, the reader among the
// viewers). Failures and delays can be scripted per request.
#include "support/fake_http_server.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QList>

#include <functional>

namespace quilta::test {

class FakeBusinessAnnouncements {
public:
    static constexpr const char* kPath = "api/mobile/dorvex/v1/announcements_page.php";

    QList<QJsonObject> items;
    QString title = QStringLiteral("Announcements");
    QString subtitle;
    QString webUrl;
    QString defaultRead;  // the read filter applied when the request names none
    QJsonObject labels;
    QJsonObject filters;
    QString readerName = QStringLiteral("Test User");
    // Puts a page into the request's "ui_lang" (titles, labels, filters, the items' pills), as the
    // real server answers in the language asked for; none answers the page as it is.
    std::function<void(QJsonObject& page, const QString& uiLang)> localize;

    QList<int> pageDelays;    // one per page request, taken in order
    QList<int> pageStatuses;  // one per page request (0: answer), taken in order
    int markStatus = 0;       // fails every mark-read with this status
    int markDelayMs = 0;
    QList<qint64> marked;     // ids of mark-read requests, in order

    // Another reader's page for a request (one per signed-in user, say); none answers from this one.
    std::function<FakeBusinessAnnouncements*(const RecordedRequest&)> forRequest;

    void install(FakeHttpServer& dorvex);
    QList<RecordedRequest> pageRequests() const;
    QJsonObject page(const Fields& query) const;

    // A record with the keys the page reads.
    static QJsonObject item(qint64 id, const QString& title, const QString& body, bool individual, bool read);
    static QJsonObject standardFilters();
    static FakeBusinessAnnouncements sample();

private:
    Reply pageReply(const RecordedRequest& r);
    Reply markReply(const RecordedRequest& r);
    FakeHttpServer* server_ = nullptr;
};

}  // namespace quilta::test

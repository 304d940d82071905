// Notification photos: which messages get the business server's chat-media address.
#include "support/test_registry.h"

#include "core/media/notification_photo.h"
#include "core/models/message.h"
#include "core/net/app_config.h"

#include <QtCore/QJsonObject>
#include <QtCore/QUrlQuery>
#include <QtTest/QtTest>

using namespace quilta;

namespace {
// init() puts this address into the environment before each test. The rows and expected results
// below spell out the same host and /app/ path as literals, so a change here has to be made there
// too.
const char* kBase = "https://dorvex.test/app/";

// The defaults describe a message that passes whenever the url does, so a row can vary one
// property at a time. The ids 55 and 9 come back in the query that buildsChatMediaAddress()
// checks.
QJsonObject photo(const QString& url, const QString& path = QString(), const QString& source = "notification:task") {
    return QJsonObject{{"id", 55}, {"conversation_id", 9}, {"source", source}, {"attachment_url", url},
                       {"attachment_path", path}, {"attachment_kind", "image"}, {"attachment_mime", "image/jpeg"}};
}
}  // namespace

class NotificationPhotoTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this before each test function and again before each data row. The variable is
    // set before the reset, so the config cannot keep an address from before.
    void init() {
        qputenv("QUILTA_DORVEX_URL", kBase);
        AppConfig::resetForTest();
    }
    void cleanup() {
        qunsetenv("QUILTA_DORVEX_URL");
        AppConfig::resetForTest();
    }
    void recognises_data();
    void recognises();
    void buildsChatMediaAddress();
};

void NotificationPhotoTest::recognises_data() {
    QTest::addColumn<QJsonObject>("message");
    QTest::addColumn<bool>("matches");
    const QString ep = QStringLiteral("https://dorvex.test/app/notification_object_media");
    QTest::newRow("endpoint") << photo(ep + "?id=3") << true;
    QTest::newRow("endpoint .php") << photo(ep + ".php?id=3") << true;
    // Host names are compared without regard to case, while the rows from "other host" on show
    // that host, scheme, fragment, port, user info and path each disqualify an address on their
    // own.
    QTest::newRow("host case ignored") << photo("https://DORVEX.test/app/notification_object_media") << true;
    QTest::newRow("humanize source") << photo(ep, {}, "ulma-humanize:x") << true;
    QTest::newRow("valid stored path") << photo(ep, " notification-image:42.jpg ") << true;
    QTest::newRow("other host") << photo("https://evil.test/app/notification_object_media") << false;
    QTest::newRow("http") << photo("http://dorvex.test/app/notification_object_media") << false;
    QTest::newRow("fragment") << photo(ep + "#x") << false;
    QTest::newRow("other port") << photo("https://dorvex.test:8443/app/notification_object_media") << false;
    QTest::newRow("user info") << photo("https://u:p@dorvex.test/app/notification_object_media") << false;
    QTest::newRow("other path") << photo("https://dorvex.test/app/other") << false;
    // An empty stored path is accepted, but one that is present must be well formed even when the
    // address is right: a positive number without leading zeros, then .jpg. Blanks around it do no
    // harm, as "valid stored path" shows.
    QTest::newRow("path zero") << photo(ep, "notification-image:0.jpg") << false;
    QTest::newRow("path leading zero") << photo(ep, "notification-image:042.jpg") << false;
    QTest::newRow("path png") << photo(ep, "notification-image:42.png") << false;
    QTest::newRow("path traversal") << photo(ep, "notification-image:../../etc/passwd.jpg") << false;
    QTest::newRow("chat photo") << photo(ep, {}, "chat") << false;
    QJsonObject deleted = photo(ep);
    deleted.insert("deleted", true);
    QTest::newRow("deleted") << deleted << false;
    QJsonObject noId = photo(ep);
    // insert() replaces the 55 that photo() put there.
    noId.insert("id", 0);
    QTest::newRow("no id") << noId << false;
    QJsonObject notImage = photo(ep);
    notImage.insert("attachment_kind", "file");
    notImage.insert("attachment_mime", "application/pdf");
    QTest::newRow("not an image") << notImage << false;
}

void NotificationPhotoTest::recognises() {
    QFETCH(QJsonObject, message);
    QFETCH(bool, matches);
    QCOMPARE(notificationPhotoAccess(Message::fromJson(message), 7).has_value(), matches);
}

void NotificationPhotoTest::buildsChatMediaAddress() {
    const QString ep = QStringLiteral("https://dorvex.test/app/notification_object_media.php?id=3");
    const auto withPath = notificationPhotoAccess(Message::fromJson(photo(ep, "notification-image:42.jpg")), 7);
    QVERIFY(withPath);
    const QUrl url(withPath->thumbnailUrl());
    QCOMPARE(url.toString(QUrl::RemoveQuery), QString("https://dorvex.test/app/api/mobile/chat_media.php"));
    const QUrlQuery q(url);
    // The list comparison also fixes the order of the parameters. Note that id=3 of the
    // attachment's own address does not appear.
    QCOMPARE(q.queryItems(QUrl::FullyDecoded),
             (QList<QPair<QString, QString>>{{"kind", "notification_image"}, {"message_id", "55"}, {"conversation_id", "9"},
                                             {"path", "notification-image:42.jpg"}, {"cache_user_id", "7"}}));
    // User id 0 is still written as cache_user_id=0, not left out.
    const auto noPath = notificationPhotoAccess(Message::fromJson(photo(ep)), 0);
    QVERIFY(noPath);
    QCOMPARE(QUrlQuery(QUrl(noPath->thumbnailUrl())).queryItemValue("path"), QString());
    // queryItemValue() returns an empty string for a missing and for an empty parameter alike;
    // only this check proves that path is absent.
    QVERIFY(!QUrlQuery(QUrl(noPath->thumbnailUrl())).hasQueryItem("path"));
    QCOMPARE(QUrlQuery(QUrl(noPath->thumbnailUrl())).queryItemValue("cache_user_id"), QString("0"));
}

QUILTA_TEST(NotificationPhotoTest)
#include "test_notification_photo.moc"

// The media host's byte ranges: media players read files in parts and give up on a server that
// cannot answer a range.
#include "support/fake_http_server.h"
#include "support/fake_media_host.h"
#include "support/test_registry.h"
#include "support_selftest/client_helpers.h"

#include <QtTest/QtTest>

using namespace quilta::test;

// Downloads a ten-byte file from a media host that sits on a local HTTP server, once per table
// row, with a different Range header each time. ranges_data() supplies the header and the expected
// status, body and Content-Range, and Qt Test calls ranges() for each row. Every call builds its
// own server, host and network client, so no state passes from one row to the next.
class FakeMediaHostTest : public QObject {
    Q_OBJECT
private slots:
    void ranges_data() {
        QTest::addColumn<QByteArray>("range");  // "" sends none
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentRange");
        QTest::newRow("whole file") << QByteArray() << 200 << QByteArray("0123456789") << QByteArray();
        QTest::newRow("from to") << QByteArray("bytes=2-5") << 206 << QByteArray("2345") << QByteArray("bytes 2-5/10");
        QTest::newRow("open end") << QByteArray("bytes=7-") << 206 << QByteArray("789") << QByteArray("bytes 7-9/10");
        // The end is clamped to the last index: bytes 8 to 99 of a ten-byte file become 8-9, two
        // bytes.
        QTest::newRow("end past the file") << QByteArray("bytes=8-99") << 206 << QByteArray("89") << QByteArray("bytes 8-9/10");
        // A suffix counts back from the end, so the last 3 of 10 bytes start at 10 - 3 = 7.
        QTest::newRow("suffix") << QByteArray("bytes=-3") << 206 << QByteArray("789") << QByteArray("bytes 7-9/10");
        QTest::newRow("past the end") << QByteArray("bytes=10-") << 416 << QByteArray() << QByteArray("bytes */10");
        QTest::newRow("not a range: whole file") << QByteArray("bytes=x-y") << 200 << QByteArray("0123456789") << QByteArray();
        QTest::newRow("several ranges: whole file") << QByteArray("bytes=0-1,4-5") << 200 << QByteArray("0123456789") << QByteArray();
    }
    void ranges() {
        QFETCH(QByteArray, range);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentRange);
        FakeHttpServer server;
        QVERIFY(server.listen());
        FakeMediaHost media(server);
        media.addFile(QStringLiteral("clip.webm"), "0123456789", "video/webm");
        QNetworkAccessManager nam;
        QNetworkRequest request(QUrl(media.signedUrl(QStringLiteral("clip.webm"), QDateTime::currentSecsSinceEpoch() + 600)));
        if (!range.isEmpty()) request.setRawHeader("Range", range);
        QNetworkReply* reply = nam.get(request);
        QVERIFY(waitFinished(reply));
        QCOMPARE(statusOf(reply), status);
        QCOMPARE(reply->readAll(), body);
        // rawHeader() gives an empty array for an absent header, so the 200 rows also check that
        // no Content-Range is sent.
        QCOMPARE(reply->rawHeader("Content-Range"), contentRange);
        if (status != 416) QCOMPARE(reply->rawHeader("Accept-Ranges"), QByteArray("bytes"));
        reply->deleteLater();
    }
};

QUILTA_TEST(FakeMediaHostTest)
#include "test_fake_media_host.moc"

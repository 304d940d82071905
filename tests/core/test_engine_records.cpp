/*
 * Turns small JSON texts into RealtimeConfig and checks when a config comes out at all and with
 * which url, token and lifetime. Each table row holds a JSON text and the expected result; the
 * test function parses the text and compares the fields. The table ends with inputs that aren't a
 * map. A last test checks the default values and the equality of the plain records SyncStale and
 * Activity.
 */
#include "core/models/engine_records.h"
#include "support/test_json.h"
#include "support/test_registry.h"

#include <QtCore/QJsonDocument>
#include <QtTest/QtTest>

using namespace quilta;

using namespace quilta::test;

namespace {
// Addresses in raw strings are written "https:\/\/…": moc would read a bare "//" there as a comment.
}  // namespace

class TestEngineRecords : public QObject {
    Q_OBJECT
private slots:
    void realtimeConfig_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("url");
        QTest::addColumn<qint64>("ttl");
        QTest::newRow("url and token") << QByteArray(R"({"url": "wss:\/\/a/", "token": "t"})") << true << "wss://a/" << qint64(3600);
        QTest::newRow("node url wins") << QByteArray(R"({"node_url": "wss:\/\/n/", "url": "wss:\/\/a/", "token": "t"})") << true << "wss://n/" << qint64(3600);
        QTest::newRow("null node url passes") << QByteArray(R"({"node_url": null, "url": "wss:\/\/a/", "token": "t"})") << true << "wss://a/" << qint64(3600);
        // An empty node_url still counts as given: it hides url, and with an empty address there
        // is no config at all. A null one, as in the row above, lets url through.
        QTest::newRow("empty node url is present") << QByteArray(R"({"node_url": "", "url": "wss:\/\/a/", "token": "t"})") << false << "" << qint64(0);
        QTest::newRow("ttl text") << QByteArray(R"({"url": "u", "token": "t", "token_ttl_seconds": "900"})") << true << "u" << qint64(900);
        // Number text such as "900" is read, but "15m" gives the default 3600, not 15.
        QTest::newRow("ttl junk") << QByteArray(R"({"url": "u", "token": "t", "token_ttl_seconds": "15m"})") << true << "u" << qint64(3600);
        QTest::newRow("ttl null") << QByteArray(R"({"url": "u", "token": "t", "token_ttl_seconds": null})") << true << "u" << qint64(3600);
        QTest::newRow("no token") << QByteArray(R"({"url": "u"})") << false << "" << qint64(0);
        QTest::newRow("token text null") << QByteArray(R"({"url": "u", "token": "null"})") << false << "" << qint64(0);
        QTest::newRow("none") << QByteArray("null") << false << "" << qint64(0);
        QTest::newRow("list") << QByteArray(R"([{"url": "u", "token": "t"}])") << false << "" << qint64(0);
    }
    void realtimeConfig() {
        QFETCH(QByteArray, json);
        QFETCH(bool, present);
        QFETCH(QString, url);
        QFETCH(qint64, ttl);
        const auto config = RealtimeConfig::fromJson(J(json));
        QCOMPARE(config.has_value(), present);
        // An empty optional has no fields to read, so the url and ttl of absent rows are mere
        // fillers.
        if (!config) return;
        QCOMPARE(config->url, url);
        QCOMPARE(config->token, "t");
        QCOMPARE(config->tokenTtlSeconds, ttl);
    }

    void plainRecords() {
        QCOMPARE(SyncStale{}.lastSuccessfulSyncAt, 0);
        QVERIFY(SyncStale{5} == SyncStale{5});
        const Activity typing{7, "Ana", "typing", 1000, "", false};
        Activity streaming = typing;
        streaming.phase = "writing";
        streaming.text = "Hel";
        QVERIFY(!(typing == streaming));
        // The inner parentheses keep the commas in the braces from being taken as macro argument
        // separators.
        QCOMPARE(Activity{}, (Activity{0, "", "", 0, "", false}));
    }
};
QUILTA_TEST(TestEngineRecords)

#include "test_engine_records.moc"

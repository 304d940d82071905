// The location records read leniently, and every location action sends its fields in order.
#include "core/lang_util.h"
#include "core/location/location_api.h"
#include "core/location/location_records.h"
#include "core/location/location_test_env.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {

// Qt::ISODate has no milliseconds, so the text can lie up to a second before ms. The rows below
// keep their distance from the limit: a second in the past or a minute ahead.
QString isoAt(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODate); }

// Keeps the order in which the fields were received, since the tests compare whole lists. "action"
// and "client_state" are left out because the expected lists cover only an action's own fields.
QStringList formKeys(const RecordedRequest& r) {
    QStringList keys;
    for (const auto& field : r.form)
        if (field.first != QLatin1String("action") && field.first != QLatin1String("client_state")) keys.append(field.first);
    return keys;
}

}  // namespace

// Most tests here are table driven: Qt Test calls the slot ending in _data once, then runs the
// slot of the same name for each row, with init and cleanup around each run. Rows therefore cannot
// affect each other through env_.
class LocationRecordsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<LocationTestEnv> env_;

private slots:
    void init() { env_ = std::make_unique<LocationTestEnv>(); }
    void cleanup() {
        env_.reset();
        // The language outlives env_, and placeAndNearText changes it, so it is put back to
        // English for the tests that follow.
        useLang(QStringLiteral("en"));
    }

    void shareActiveRules_data() {
        QTest::addColumn<QJsonObject>("raw");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("live");
        // The environment's clock stands at this moment until a test advances it, so expiry times
        // are built around it and not around the real time.
        const qint64 now = LocationTestEnv::kStartMs;
        QTest::newRow("no kind is live") << QJsonObject{{"active", true}} << true << true;
        // The kind outranks the flag: a static share is not active even when the server says so.
        QTest::newRow("static never active") << QJsonObject{{"kind", "static"}, {"active", true}} << false << false;
        QTest::newRow("active missing") << QJsonObject{{"kind", "live"}} << false << true;
        QTest::newRow("active as text 1") << QJsonObject{{"active", "1"}} << true << true;
        // Expiry ends activity but not the kind. isLive stays true here, so the two answers must
        // be kept apart.
        QTest::newRow("expired") << QJsonObject{{"active", true}, {"expires_at", isoAt(now - 1000)}} << false << true;
        QTest::newRow("not yet expired") << QJsonObject{{"active", true}, {"expires_at", isoAt(now + 60000)}} << true << true;
        QTest::newRow("unparsable expiry counts as none") << QJsonObject{{"active", true}, {"expires_at", "soon"}} << true << true;
    }
    void shareActiveRules() {
        QFETCH(QJsonObject, raw);
        QFETCH(bool, active);
        QFETCH(bool, live);
        const LiveShare share(raw);
        QCOMPARE(share.active(), active);
        QCOMPARE(share.isLive(), live);
    }

    void shareValuesReadLeniently() {
        const LiveShare share(QJsonObject{{"share_id", "12"}, {"user_id", 7}, {"lat", "35.68"}, {"lng", "east"}, {"accuracy_m", 12.7},
                                          {"position_at", "2026-09-21T10:00:00Z"}});
        QCOMPARE(share.id(), 12);
        QCOMPARE(share.lat(), std::optional<double>(35.68));
        // "east" is no number, so the longitude is absent, not zero. One readable coordinate is
        // not enough for hasPosition, even though lat was read from text.
        QVERIFY(!share.lng());
        QVERIFY(!share.hasPosition());
        // The fraction is cut off, not rounded: 12.7 gives 12, where rounding would give 13.
        QCOMPARE(share.accuracyM(), std::optional<qint64>(12));
        // User 7 is the signed-in user in this environment; the share of user 8 below is the
        // counterexample.
        QVERIFY(share.isMine());
        QCOMPARE(share.positionAt()->toUTC(), QDateTime(QDate(2026, 9, 21), QTime(10, 0), Qt::UTC));
        QVERIFY(!LiveShare(QJsonObject{{"user_id", 8}}).isMine());
        QVERIFY(!LiveShare(QJsonObject{{"accuracy_m", QJsonValue::Null}}).accuracyM());
        // A log item's latitude is a plain number with no way to say "absent", so unreadable text
        // becomes 0.0, unlike the optional a LiveShare gives.
        QCOMPARE(LocationLogItem(QJsonObject{{"lat", "nope"}}).lat(), 0.0);
    }

    void mergeKeepsTheOtherKeys() {
        const LiveShare share(QJsonObject{{"share_id", 3}, {"user_name", "Ana"}, {"lat", 1.0}, {"lng", 2.0}});
        const LiveShare merged = share.merge(QJsonObject{{"lat", 5.0}, {"lng", 6.0}});
        QCOMPARE(merged.userName(), QString("Ana"));
        QCOMPARE(merged.lat(), std::optional<double>(5.0));
        // merge returns a new share and leaves the one it was called on as it was; code that holds
        // the old one keeps seeing latitude 1.0.
        QCOMPARE(share.lat(), std::optional<double>(1.0));
    }

    void placeAndNearText_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QJsonObject>("raw");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("near");
        // The spaces at both ends are deliberate: the result must be trimmed as well as shortened,
        // from " Shibuya, Tokyo Prefecture, Japan " to "Shibuya, Tokyo".
        const QJsonObject shibuya{{"lat", 35.66}, {"lng", 139.7}, {"place_en", " Shibuya, Tokyo Prefecture, Japan "}};
        QJsonObject both = shibuya;
        both.insert("place_ja", "東京都渋谷区");
        QTest::newRow("english trims prefecture and country") << "en" << shibuya << "Shibuya, Tokyo" << "near Shibuya, Tokyo";
        QTest::newRow("japanese prefers the japanese text") << "ja" << both << "東京都渋谷区" << "東京都渋谷区付近";
        // The empty last column means that the near text is not checked for this row;
        // placeAndNearText skips the comparison when it is empty.
        QTest::newRow("chinese prefers the japanese text") << "zh" << both << "東京都渋谷区" << "";
        QTest::newRow("japanese falls back to english") << "ja" << shibuya << "Shibuya, Tokyo" << "Shibuya, Tokyo付近";
        QTest::newRow("nothing known") << "en" << QJsonObject{{"lat", 1}} << "unknown place" << "near unknown place";
        // With the source "ip" the near text does not fall back to "near unknown place" as in the
        // row above. It says the position is approximate and adds the country only when there is
        // one.
        QTest::newRow("ip only without country") << "en" << QJsonObject{{"source", "ip"}, {"lat", 1}} << "unknown place"
                                                 << "approximate position unavailable · IP";
        // This row has neither a source nor a latitude, yet it reads as IP only. The spaces around
        // the country code are trimmed.
        QTest::newRow("ip only with country") << "en" << QJsonObject{{"country_code", " JP "}} << "unknown place"
                                              << "approximate position unavailable · IP · JP";
    }
    void placeAndNearText() {
        QFETCH(QString, lang);
        QFETCH(QJsonObject, raw);
        QFETCH(QString, place);
        QFETCH(QString, near);
        useLang(lang);
        const LocationLogItem item(raw);
        QCOMPARE(item.place(), place);
        if (!near.isEmpty()) QCOMPARE(item.nearText(), near);
    }

    void positionFields_data() {
        QTest::addColumn<double>("heading");
        QTest::addColumn<double>("speed");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("both known") << 90.0 << 1.5 << QStringList{"lat", "lng", "accuracy", "heading", "speed"};
        // Zero is a real speed and is sent, while a negative value means unknown and leaves the
        // field out. A check for "greater than zero" would lose the speed of someone standing
        // still.
        QTest::newRow("heading unknown, standing still") << -1.0 << 0.0 << QStringList{"lat", "lng", "accuracy", "speed"};
        // The same rule for the heading: 0 is north and must be sent.
        QTest::newRow("heading north, speed unknown") << 0.0 << -1.0 << QStringList{"lat", "lng", "accuracy", "heading"};
        QTest::newRow("neither") << -1.0 << -1.0 << QStringList{"lat", "lng", "accuracy"};
    }
    void positionFields() {
        QFETCH(double, heading);
        QFETCH(double, speed);
        QFETCH(QStringList, keys);
        ApiParams p;
        // The 8 is the accuracy and the 0 after it the age of the fix; heading and speed come last
        // and are the only values that vary by row.
        LocationApi::addPositionFields(p, fixAt(35.1, 139.2, 8, 0, heading, speed));
        QStringList got;
        for (const auto& e : p.entries()) got.append(e.first);
        QCOMPARE(got, keys);
    }

    void clientMessageIdWritesFiveDecimals() {
        // The fifth decimal is rounded: -23.5505199 becomes -23.55052, where cutting it off would
        // give -23.55051.
        QCOMPARE(LocationApi::clientMessageId(1700000000123, -23.5505199), QString("app-loc:1700000000123:-23.55052"));
        // Zeros are kept at the end, so the same latitude gives the same text however it was
        // written.
        QCOMPARE(LocationApi::clientMessageId(5, 35.0), QString("app-loc:5:35.00000"));
    }

    // Every action against the fake server: its fields, in order, as the server receives them.
    void actionFields_data() {
        QTest::addColumn<int>("op");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("keys");
        // These three fields go together and in this order in several actions. "start" is not one
        // of them: it sends the platform alone, so its row is written out.
        const QStringList client{"platform", "dist", "precise"};
        QTest::newRow("ping with position") << 0 << "location_ping"
                                            << (QStringList{"lat", "lng", "accuracy", "speed", "reason"} + client +
                                                QStringList{"device", "app_version", "ui_lang"});
        // Without a fix the source takes the place of all position fields, and the rest of the
        // ping stays the same.
        QTest::newRow("ping without position") << 1 << "location_ping"
                                               << (QStringList{"source", "reason"} + client + QStringList{"device", "app_version", "ui_lang"});
        // The position comes last here, after the language, whereas a ping begins with it.
        QTest::newRow("start") << 2 << "location_share_start"
                               << QStringList{"conversation_id", "kind", "duration_min", "platform", "client_msg_id", "ui_lang", "lat", "lng",
                                              "accuracy", "speed"};
        QTest::newRow("update") << 3 << "location_share_update" << QStringList{"share_id", "lat", "lng", "accuracy"};
        QTest::newRow("stop") << 4 << "location_share_stop" << QStringList{"share_id"};
        QTest::newRow("prefs") << 5 << "location_prefs" << (client + QStringList{"with_ip", "ui_lang"});
        QTest::newRow("save prefs") << 6 << "location_prefs_save" << (QStringList{"enabled", "delete_history"} + client + QStringList{"ui_lang"});
        QTest::newRow("ack notice") << 7 << "location_notice_ack" << (client + QStringList{"ui_lang"});
        QTest::newRow("save admin") << 8 << "location_admin_save" << QStringList{"interval_min", "retention_days", "ui_lang"};
        QTest::newRow("team") << 9 << "location_team" << QStringList{"with_ip", "ui_lang"};
        QTest::newRow("user") << 10 << "location_user" << QStringList{"user_id", "with_ip", "ui_lang"};
        QTest::newRow("conversation") << 11 << "location_conversation" << QStringList{"conversation_id"};
        QTest::newRow("history, all filters") << 12 << "location_history_days"
                                              << QStringList{"user_id", "period", "platform", "app", "before", "with_ip", "ui_lang"};
        // Only the optional filters disappear when they are empty; the period, with_ip and the
        // language are still sent.
        QTest::newRow("history, none") << 13 << "location_history_days" << QStringList{"period", "with_ip", "ui_lang"};
        QTest::newRow("delete history") << 14 << "location_history_delete" << QStringList{"ui_lang"};
    }
    void actionFields() {
        QFETCH(int, op);
        QFETCH(QString, action);
        QFETCH(QStringList, keys);
        // Heading -1 is unknown and speed 0 is known, which is why the ping and start rows expect
        // "speed" but no "heading".
        const PositionFix fix = fixAt(35.6812, 139.7671, 9, 0, -1, 0);
        try {
            switch (op) {
            case 0: runTask(LocationApi::ping(fix, "open")); break;
            case 1: runTask(LocationApi::ping(std::nullopt, "interval")); break;
            case 2: runTask(LocationApi::start(42, fix, true, 15)); break;
            // Built without heading and speed, so both are unknown and the update carries only
            // latitude, longitude and accuracy.
            case 3: runTask(LocationApi::update(1, fixAt(1, 2, 3))); break;
            case 4: runTask(LocationApi::stop(1)); break;
            case 5: runTask(LocationApi::prefs()); break;
            // One argument, two fields: delete_history is sent even when the caller does not
            // mention it.
            case 6: runTask(LocationApi::savePrefs(true)); break;
            case 7: runTask(LocationApi::ackNotice()); break;
            case 8: runTask(LocationApi::saveAdmin(30, 90)); break;
            case 9: runTask(LocationApi::team()); break;
            case 10: runTask(LocationApi::userLast(9)); break;
            case 11: runTask(LocationApi::conversation(42)); break;
            // The arguments are app, before, period, platform and user, an order unlike that of
            // the form fields. The distinct keys in the row catch a filter sent under the wrong
            // name only through the order, so keep every filter set here.
            case 12: runTask(LocationApi::historyDays("quilta", QJsonObject{{"before", "2026-09-01"}}, "30d", "macos", 9)); break;
            case 13: runTask(LocationApi::historyDays({}, std::nullopt, "7d", {}, std::nullopt)); break;
            case 14: runTask(LocationApi::deleteHistory()); break;
            }
        } catch (const ApiException&) {
            // "update" and "stop" of a share the server does not know fail; their fields still count
        }
        const auto sent = env_->chat().requests(Route::chatAction(action));
        // Exactly one request also guards the call to first() below: a failed comparison returns
        // from the test before an empty list is read.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(formKeys(sent.first()), keys);
        const RecordedRequest& r = sent.first();
        // In case 12 "platform" is a filter the caller chose, not the device's own platform, so it
        // is left out of this check.
        if (keys.contains("platform") && op != 12) QCOMPARE(r.formValue("platform"), QString("macos"));
        if (keys.contains("dist")) QCOMPARE(r.formValue("dist"), QString("dmg"));
        if (op == 1) QCOMPARE(r.formValue("source"), QString("ip"));
        if (op == 0) QCOMPARE(r.formValue("device"), QString("macOS · QUILTA"));
        if (op == 2) {
            QCOMPARE(r.formValue("kind"), QString("live"));
            // The id is built from the clock, still at kStartMs, and the latitude: 35.6812 is
            // written as 35.68120.
            QCOMPARE(r.formValue("client_msg_id"), QString("app-loc:%1:35.68120").arg(LocationTestEnv::kStartMs));
            // A speed of zero goes out as "0.0", so the field is neither dropped nor shortened to
            // "0".
            QCOMPARE(r.formValue("speed"), QString("0.0"));
        }
        if (op == 6) QCOMPARE(r.formValue("enabled"), QString("1"));
    }
};

QUILTA_TEST(LocationRecordsTest)
#include "test_location_records.moc"

/*
 * Makes up a month of location history, last-seen records and a live team list for the fake
 * location server. Seeding stores the history and last records once, counted back from a given
 * time, and installs a callback that builds the team list afresh from the current clock on each
 * call. One small table of places supplies the names and coordinates for all of these, and also
 * names the app's own pings by the nearest entry. Variety comes from arithmetic on person, day and
 * hour, not from random numbers, so the same start time and time zone give the same history.
 */
#include "demo_location_team.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonArray>
#include <QtCore/QtMath>

#include <cmath>

namespace quilta::devserver {

namespace {

// One row of the place table. The text is UTF-8 in string literals, so the pointers stay valid for
// the whole run.
struct DemoPlace {
    const char* key;
    const char* place;
    const char* placeJa;
    const char* code;
    const char* country;
    const char* countryJa;
    double lat;
    double lng;
    // When set, lat and lng are mere fillers: demoRecord and demoLast leave the coordinates out.
    bool ipOnly;
};

const DemoPlace kDemoTokyo{"tokyo-marunouchi", "Marunouchi, Chiyoda, Tokyo", "東京都千代田区丸の内", "JP", "Japan", "日本", 35.68123, 139.76712, false};
const DemoPlace kDemoShibuya{"tokyo-shibuya", "Shibuya, Tokyo", "東京都渋谷区", "JP", "Japan", "日本", 35.65800, 139.70160, false};
const DemoPlace kDemoOsaka{"osaka-umeda", "Umeda, Kita, Osaka", "大阪府大阪市北区梅田", "JP", "Japan", "日本", 34.70250, 135.49590, false};
const DemoPlace kDemoSaoPaulo{"sao-paulo-paulista", "Bela Vista, São Paulo", "サンパウロ・ベラヴィスタ", "BR", "Brazil", "ブラジル", -23.56130, -46.65590, false};
const DemoPlace kDemoGinza{"tokyo-ginza", "Ginza, Chuo, Tokyo", "東京都中央区銀座", "JP", "Japan", "日本", 35.67170, 139.76500, false};
const DemoPlace kDemoIp{"ip-de", "", "", "DE", "Germany", "ドイツ", 0, 0, true};

// demoMonth picks from these two arrays with a literal % 6 and % 3, so a change in their length
// needs the same change there.
const char* const kDemoPlatforms[] = {"linux", "windows", "macos", "android", "ios", "web"};
const char* const kDemoApps[] = {"quilta_app", "quilta_web", "dorvex_dock"};

// The UTC spec makes Qt end the text with "Z": 0 gives 1970-01-01T00:00:00Z.
QString demoTeamIso(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODate); }

// A history record's place keys, in English and Japanese (the server answers in the asker's language).
void nameDemoPlace(QJsonObject& record, const DemoPlace& p) {
    // The plain "place" starts out in English, the same as place_en. Names that may hold accents
    // or Japanese go through fromUtf8; QLatin1String is enough for the ASCII key, code and
    // country.
    record.insert(QStringLiteral("place"), QString::fromUtf8(p.place));
    record.insert(QStringLiteral("place_ja"), QString::fromUtf8(p.placeJa));
    record.insert(QStringLiteral("place_en"), QString::fromUtf8(p.place));
    record.insert(QStringLiteral("place_key"), QLatin1String(p.key));
    record.insert(QStringLiteral("country_code"), QLatin1String(p.code));
    record.insert(QStringLiteral("country_name"), QLatin1String(p.country));
    record.insert(QStringLiteral("country_name_ja"), QString::fromUtf8(p.countryJa));
}

QJsonObject demoRecord(const DemoPlace& p, qint64 ms, const char* os, const char* app, bool company, int jitter) {
    QJsonObject r{{QStringLiteral("created_at"), demoTeamIso(ms)},
                  {QStringLiteral("os"), QLatin1String(os)},
                  {QStringLiteral("app"), QLatin1String(app)},
                  {QStringLiteral("policy"), company ? QStringLiteral("company") : QStringLiteral("personal")}};
    nameDemoPlace(r, p);
    // A record without "lat" is how an address-only position is told apart; describeDemoPlace
    // relies on the same sign.
    if (!p.ipOnly) {
        // Spreads records around the place so they don't stack on one point. For a jitter of 0 or
        // more the offset is at most 0.0012 degrees of latitude (about 133 m) and 0.0008 of
        // longitude; a jitter of 9 gives -0.0004 and +0.0008.
        r.insert(QStringLiteral("lat"), p.lat + (jitter % 7 - 3) * 0.0004);
        r.insert(QStringLiteral("lng"), p.lng + (jitter % 5 - 2) * 0.0004);
    }
    return r;
}

// Where a person was on day `d` (0 = today) of the month.
const DemoPlace& demoPlaceOn(int person, int d, int hour) {
    // The first matching rule wins, so the order matters. This one gives each person a single
    // address-only day, day 10 for person 1, and must come before the São Paulo rule or person 3
    // would never have one.
    if (d == 9 + person) return kDemoIp;
    // Person 3 lives in São Paulo; person 1 only visits on days 17 to 20.
    if (person == 3 || (person == 1 && d >= 17 && d <= 20)) return kDemoSaoPaulo;
    // An Osaka day every nine days, shifted by person: days 5, 14 and 23 for person 1.
    if ((d % 9) == 4 + (person % 3)) return kDemoOsaka;
    if (hour >= 18 && person % 2 == 0) return kDemoShibuya;
    return kDemoTokyo;
}

// Days run back from today while the hours within a day run forward, so the list as a whole is not
// in time order.
QList<QJsonObject> demoMonth(int person, qint64 nowMs, bool company) {
    QList<QJsonObject> out;
    // Days and hours are those of the machine's local time zone; demoRecord turns each moment back
    // into UTC text.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(nowMs).toLocalTime();
    for (int d = 0; d < 30; ++d) {
        const QDate day = now.date().addDays(-d);
        // Today is kept even on a Sunday, so the newest day isn't skipped.
        if (day.dayOfWeek() == 7 && d != 0) continue;  // a quiet Sunday
        for (int hour = 8; hour <= 20; hour += 2) {
            // The % 60 keeps the minute valid while varying it by person and day: person 1 on day
            // 2 gets 7 + 22 = 29, so 08:29, 10:29 and so on.
            const QDateTime at(day, QTime(hour, (person * 7 + d * 11) % 60));
            // Drops today's slots that are still to come; early in the morning today may have no
            // records.
            if (at.toMSecsSinceEpoch() > nowMs) continue;
            const int seq = d * 13 + hour + person;
            // Person 1 today at 8 gives (4 + 1 + 3) % 6 = 2, "macos"; seq is 9, so the app index
            // is 3 % 3 = 0, "quilta_app".
            const char* os = kDemoPlatforms[(hour / 2 + person + (d % 3 == 0 ? 3 : 0)) % 6];
            const char* app = kDemoApps[(seq / 3) % 3];
            out << demoRecord(demoPlaceOn(person, d, hour), at.toMSecsSinceEpoch(), os, app, company, seq);
        }
    }
    return out;
}

// The place only lends its names and is not compared with lat and lng, so the caller must pass a
// pair that fits. An empty net leaves the key out.
QJsonObject demoDevice(const QString& key, const QString& platform, double lat, double lng, int accuracy, qint64 seenMs,
                       const QString& net, const DemoPlace& near) {
    QJsonObject d{{QStringLiteral("key"), key},
                  {QStringLiteral("platform"), platform},
                  {QStringLiteral("lat"), lat},
                  {QStringLiteral("lng"), lng},
                  {QStringLiteral("accuracy_m"), accuracy},
                  {QStringLiteral("seen_at"), demoTeamIso(seenMs)},
                  {QStringLiteral("created_at"), demoTeamIso(seenMs)}};
    if (!net.isEmpty()) d.insert(QStringLiteral("net"), net);
    d.insert(QStringLiteral("place_en"), QString::fromUtf8(near.place));
    d.insert(QStringLiteral("place_ja"), QString::fromUtf8(near.placeJa));
    return d;
}

QJsonObject demoLast(const DemoPlace& p, qint64 ms, bool company) {
    QJsonObject last{{QStringLiteral("created_at"), demoTeamIso(ms)},
                     {QStringLiteral("policy"), company ? QStringLiteral("company") : QStringLiteral("personal")},
                     {QStringLiteral("place_en"), QString::fromUtf8(p.place)},
                     {QStringLiteral("place_ja"), QString::fromUtf8(p.placeJa)},
                     {QStringLiteral("country_code"), QLatin1String(p.code)}};
    if (p.ipOnly) {
        last.insert(QStringLiteral("source"), QStringLiteral("ip"));
    } else {
        last.insert(QStringLiteral("source"), QStringLiteral("gps"));
        last.insert(QStringLiteral("lat"), p.lat);
        last.insert(QStringLiteral("lng"), p.lng);
        last.insert(QStringLiteral("accuracy_m"), 18);
    }
    return last;
}

// Holds only the basic keys; the team list adds "pin", "seen_at" and "devices" for those who have
// them.
QJsonObject demoPerson(qint64 id, const QString& name, const QJsonObject& last, bool enabled) {
    return QJsonObject{{QStringLiteral("user_id"), id},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("avatar_url"), QString()},
                       {QStringLiteral("enabled"), enabled},
                       {QStringLiteral("last"), last}};
}

}  // namespace

void describeDemoPlace(QJsonObject& record) {
    // An address-only ping gets just this key, with no place or country names.
    if (!record.contains(QStringLiteral("lat"))) {
        record.insert(QStringLiteral("place_key"), QStringLiteral("ip"));
        return;
    }
    const double lat = record.value(QStringLiteral("lat")).toDouble();
    const double lng = record.value(QStringLiteral("lng")).toDouble();
    const DemoPlace* nearest = nullptr;
    // The starting best is also the limit: a place must be closer than 30 km to count.
    double best = 30000;
    // kDemoIp is left out because its 0, 0 is not a real position.
    for (const DemoPlace* p : {&kDemoTokyo, &kDemoShibuya, &kDemoOsaka, &kDemoSaoPaulo, &kDemoGinza}) {
        // Flat-earth distance in metres, with longitude shrunk by the cosine of the latitude. It
        // is close enough at this range: Marunouchi to Shibuya comes out at about 6.5 km.
        const double dLat = (p->lat - lat) * 111195.0;
        const double dLng = (p->lng - lng) * 111195.0 * std::cos(qDegreesToRadians(lat));
        const double d = std::hypot(dLat, dLng);
        if (d < best) {
            best = d;
            nearest = p;
        }
    }
    if (!nearest) {
        // Far from every listed place, the rounded coordinates serve as name and key: 43.0621,
        // 141.3544 becomes "43.062, 141.354". Nearby pings can thus share a key, and no Japanese
        // name or country is set.
        const QString near = QStringLiteral("%1, %2").arg(lat, 0, 'f', 3).arg(lng, 0, 'f', 3);
        record.insert(QStringLiteral("place"), near);
        record.insert(QStringLiteral("place_en"), near);
        record.insert(QStringLiteral("place_key"), near);
        return;
    }
    nameDemoPlace(record, *nearest);
}

void seedDemoLocationTeam(quilta::test::FakeChatLocation& location, qint64 demoId, qint64 nowMs,
                          std::function<DemoTeamPosition()> aikoNow) {
    // The demo user takes the person 1 pattern whatever demoId is; colleagues use their own id, so
    // demoId has to lie outside 2 to 6.
    location.history.insert(demoId, demoMonth(1, nowMs, true));
    for (qint64 id = 2; id <= 6; ++id) location.history.insert(id, demoMonth(int(id), nowMs, id != 6));
    // the person pages and "Last seen" pills of the colleagues
    location.prefsFor(2).insert(QStringLiteral("last"), demoLast(kDemoTokyo, nowMs - 4 * 60000, true));
    // These times are fixed at seeding and grow older as the demo runs, unlike those in the team
    // list.
    location.prefsFor(3).insert(QStringLiteral("last"), demoLast(kDemoSaoPaulo, nowMs - 2 * 60000, true));
    location.prefsFor(4).insert(QStringLiteral("last"), demoLast(kDemoShibuya, nowMs - 3 * 3600000LL, true));
    location.prefsFor(5).insert(QStringLiteral("last"), demoLast(kDemoOsaka, nowMs - 25 * 60000, false));
    location.prefsFor(6).insert(QStringLiteral("last"), demoLast(kDemoIp, nowMs - 50 * 60000, false));

    // Captures by value because the callback outlives this call. Whatever aikoNow itself refers to
    // must live as long as the callback does.
    location.teamItems = [demoId, startMs = nowMs, aikoNow] {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // Seconds since seeding drive Bruno's drift, a sine of 0.004 degrees that starts at 0,
        // peaks after about 141 s and repeats about every 565 s.
        const double t = (now - startMs) / 1000.0;
        QJsonArray items;
        // the demo user: the laptop at Tokyo Station
        QJsonObject me = demoPerson(demoId, QStringLiteral("Demo User"), demoLast(kDemoTokyo, now - 60000, true), true);
        me.insert(QStringLiteral("pin"), true);
        me.insert(QStringLiteral("seen_at"), demoTeamIso(now - 60000));
        me.insert(QStringLiteral("devices"), QJsonArray{demoDevice(QStringLiteral("demo-linux"), QStringLiteral("linux"), 35.68123, 139.76712,
                                                                   25, now - 60000, QStringLiteral("office"), kDemoTokyo)});
        items.append(me);
        // Aiko: her phone on the ride round Ginza and her office desktop
        const DemoTeamPosition aiko = aikoNow ? aikoNow() : DemoTeamPosition{35.675, 139.7631};
        QJsonObject a = demoPerson(2, QStringLiteral("Aiko Tanaka"), demoLast(kDemoTokyo, now - 4 * 60000, true), true);
        a.insert(QStringLiteral("pin"), true);
        a.insert(QStringLiteral("seen_at"), demoTeamIso(now - 5000));
        // The phone follows aikoNow, or a fixed point when that is empty, but keeps the Ginza name
        // wherever it is; the desktop stays put.
        a.insert(QStringLiteral("devices"),
                 QJsonArray{demoDevice(QStringLiteral("aiko-android"), QStringLiteral("android"), aiko.lat, aiko.lng, 12, now - 5000, {}, kDemoGinza),
                            demoDevice(QStringLiteral("aiko-win"), QStringLiteral("windows"), 35.68190, 139.76590, 30, now - 120000,
                                       QStringLiteral("office"), kDemoTokyo)});
        items.append(a);
        // Bruno: walking along Avenida Paulista with his iPhone and the Mac at the hotel
        const double drift = std::sin(t / 90.0) * 0.004;
        QJsonObject b = demoPerson(3, QStringLiteral("Bruno Costa"), demoLast(kDemoSaoPaulo, now - 2 * 60000, true), true);
        b.insert(QStringLiteral("pin"), true);
        b.insert(QStringLiteral("seen_at"), demoTeamIso(now - 10000));
        // The same drift is added to both coordinates, so the phone goes to and fro on one
        // diagonal line.
        b.insert(QStringLiteral("devices"),
                 QJsonArray{demoDevice(QStringLiteral("bruno-ios"), QStringLiteral("ios"), -23.5613 + drift, -46.6559 + drift, 9, now - 10000, {}, kDemoSaoPaulo),
                            demoDevice(QStringLiteral("bruno-mac"), QStringLiteral("macos"), -23.5580, -46.6620, 40, now - 240000, {}, kDemoSaoPaulo)});
        items.append(b);
        // Chen: not seen for three hours
        QJsonObject c = demoPerson(4, QStringLiteral("Chen Wei"), demoLast(kDemoShibuya, now - 3 * 3600000LL, true), true);
        c.insert(QStringLiteral("pin"), true);
        // Counted from the current clock, so Chen stays three hours away however long the demo
        // runs.
        c.insert(QStringLiteral("seen_at"), demoTeamIso(now - 3 * 3600000LL));
        c.insert(QStringLiteral("devices"), QJsonArray{demoDevice(QStringLiteral("chen-web"), QStringLiteral("web"), 35.658, 139.7016, 60,
                                                                  now - 3 * 3600000LL, {}, kDemoShibuya)});
        items.append(c);
        // Dana and Emil: the older format (Emil's last record came from the address alone)
        items.append(demoPerson(5, QStringLiteral("Dana Okafor"), demoLast(kDemoOsaka, now - 25 * 60000, false), true));
        // Emil has location switched off yet is still listed, with a last record that has no
        // coordinates.
        items.append(demoPerson(6, QStringLiteral("Emil Sato"), demoLast(kDemoIp, now - 50 * 60000, false), false));
        return items;
    };
}

}  // namespace quilta::devserver

// The living demo office (business server, "api/mobile/dorvex/v1/office_v3.php"): the demo layout,
// people who arrive and leave by Japan time, agents at work, talks and events, factory workers at
// their stations, the weather, the work queue with tasks, builds and the reception, occupancy of
// the product rooms. Everything is worked out from the server clock, so every answer is current.
#include "demo_office_talk.h"
#include "demo_server.h"
#include "support/fake_business_auth.h"
#include "support/fake_office.h"
#include "support/fake_office_details.h"

#include <QtCore/QBuffer>
#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTimeZone>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

namespace quilta::devserver {

using quilta::test::FakeOfficeServer;
using quilta::test::RecordedRequest;
using quilta::test::Reply;

namespace {

// Answers the office requests from JSON resources loaded at start, fixed tables of names and
// agents, and the current time. installOffice creates an OfficeState, loads the resources and
// registers handlers that call live(), world() and workQueue() on each request. These divide the
// clock into slots and derive people, events and keys from the slot number, so repeated requests
// can agree without a stored history. The head count and the notification settings are kept
// between requests. Desk people and factory workers are also entered in the chat workspace, under
// the same ids and names.
QJsonObject officeResource(const char* name) {
    QFile file(QStringLiteral(":/demo/") + QLatin1String(name));
    // A resource that cannot be opened gives an empty object, and so does text that is not valid
    // JSON. The office then starts with empty lists instead of failing.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// A stable number in [0, 1) for a text.
double officeHash01(const QString& text) {
    // This is the 32-bit FNV-1a scheme applied to UTF-16 units. The multiplication is meant to
    // wrap, which unsigned arithmetic allows. The same text gives the same number in every run, so
    // a person's habits survive a restart.
    quint32 h = 2166136261u;
    for (const QChar c : text) h = (h ^ c.unicode()) * 16777619u;
    // The remainder is at most 99999, so the result ends at 0.99999 and never reaches 1.
    return double(h % 100000u) / 100000.0;
}

// The position decides who has which name: entry 0 belongs to person id 1000. Reordering the list
// renames people both in the office and in the chat. Some names have accents, so they are read as
// UTF-8.
const char* const kOfficeNames[] = {"Haru",  "Iori",  "Kana",  "Ren",   "Sora",  "Yuki",  "Mio",   "Daichi", "Emi",   "Kenta",
                                    "Nao",   "Riku",  "Saki",  "Taro",  "Yui",   "Aki",   "Hina",  "Jun",    "Kaito", "Mei",
                                    "Noa",   "Rin",   "Shun",  "Tomo",  "Umi",   "Yota",  "Ayame", "Goro",   "Hana",  "Ichiro",
                                    "Kei",   "Luna",  "Mako",  "Nori",  "Rei",   "Sho",   "Toshi", "Waka",   "Yoko",  "Zen",
                                    "Bruno", "Carla", "Diego", "Elena", "Fábio", "Gabi",  "Hugo",  "Inês",   "João",  "Lara",
                                    "Marco", "Nina",  "Otto",  "Paula", "Rafa",  "Sofia", "Tiago", "Vera",   "Wagner", "Xavi"};
constexpr int kOfficeNameCount = int(sizeof(kOfficeNames) / sizeof(kOfficeNames[0]));
// Indexed by a person's number modulo 10, so the length must stay 10 unless live() changes too.
// Departments 3, 8 and 10 stand twice and get twice as many people. Each id needs an entry in the
// department list of live().
const int kOfficeDepts[] = {1, 2, 3, 8, 10, 12, 15, 3, 8, 10};

struct OfficeAgent {
    int uid;
    const char* name;
    const char* key;
    int dept;
};
// live() picks agents with a remainder by 6, so that number must follow the length of this table.
// The uids from 9001 lie apart from desk people (from 1000) and factory workers (from 5000).
const OfficeAgent kOfficeAgents[] = {{9001, "OVIK", "ovik", 10}, {9002, "Aoi", "aoi", 12}, {9003, "Ben", "ben", 8},
                                     {9004, "Chika", "chika", 3}, {9005, "Dai", "dai", 15}, {9006, "Eri", "eri", 2}};

// The product badges the office's room titles and dialogs show ("/assets/vareno-app-badges/icons/
// <name>.png"): a rounded tile in the product's colour with a white mark, drawn with shapes only
// (the demo server has no fonts).
struct OfficeBadge {
    const char* name;
    QRgb color;
};
// Each name becomes the file name of an icon route, and the colour is written as alpha, red,
// green, blue, with FF for opaque.
const OfficeBadge kOfficeBadges[] = {{"dorvex", 0xFF2563EB}, {"telmo", 0xFF0EA5E9}, {"qzx", 0xFF7C3AED},
                                     {"quilta", 0xFF16A34A}, {"vesto", 0xFFF59E0B}, {"sarvel", 0xFFDC2626},
                                     {"lettra", 0xFFDB2777}, {"dorvex-home", 0xFF0F766E}};

QByteArray officeBadgePng(QRgb color) {
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    // Clears the undefined pixels of a new image; the corners outside the rounded tile stay
    // transparent.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is saved.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(color));
        p.drawRoundedRect(QRectF(2, 2, 60, 60), 14, 14);
        p.setBrush(Qt::white);
        // A path fills by the odd-even rule unless told otherwise, so the inner circle cuts a hole
        // in the outer one. The mark is a white ring 8 pixels wide, (28 - 12) / 2, with the tile
        // colour showing in the middle.
        QPainterPath mark;
        mark.addEllipse(QRectF(18, 18, 28, 28));
        mark.addEllipse(QRectF(26, 26, 12, 12));
        p.drawPath(mark);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// The office's colleagues (the desks' people and the factory's workers) are people of the chat
// workspace too, so tapping one opens the direct conversation with them.
void registerOfficeColleagues(DemoWorkspace& w, int people) {
    auto colleague = [&w](int id, const QString& name) {
        w.addColleague(QJsonObject{{"id", id}, {"name", name}, {"role", "MEMBER"}, {"presence", "online"}});
    };
    for (int i = 0; i < people; ++i) {
        // Past the end of the list the names start again with a number: person 60 is "Haru 2" and
        // person 125 is "Yuki 3". live() repeats this formula, and the two must stay alike or a
        // tag and its conversation would show different names.
        QString name = QString::fromUtf8(kOfficeNames[i % kOfficeNameCount]);
        if (i >= kOfficeNameCount) name += u' ' + QString::number(i / kOfficeNameCount + 1);
        colleague(1000 + i, name);
    }
    // The step of 7 shares no factor with the 60 names, so the ten workers have ten different
    // names, beginning with Yuki and Saki. world() uses the same ids and formula.
    for (int i = 0; i < 10; ++i) colleague(5000 + i, QString::fromUtf8(kOfficeNames[(i * 7 + 5) % kOfficeNameCount]));
}

// Japan has no daylight saving time, so a fixed offset of nine hours is enough: 20:00 UTC on 1
// June becomes 05:00 on 2 June.
QString officeJst(const QDateTime& t) {
    return t.toOffsetFromUtc(9 * 3600).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

}  // namespace

// Holds the loaded resources and the few settings that change while the server runs. The methods
// that build answers are const and work on copies, so no request alters the resources for the next
// one.
struct DemoServer::OfficeState {
    FakeOfficeServer server;
    QJsonObject layout;
    QJsonObject v3;
    QJsonObject copy;
    int people = 60;
    // The office notification settings, kept while the server runs.
    QJsonObject pushPrefs{{"enabled", true},
                          {"types", QJsonObject{{"sale", true}, {"build", true}, {"task", false}, {"game", false}}},
                          {"quiet", QJsonObject{{"on", true}, {"from", 22}, {"to", 7}}}};

    // Sends the current settings along with the list of known types and the defaults; a type that
    // the defaults do not name is "task" or "game".
    QJsonObject pushDoc() const {
        return QJsonObject{{"prefs", pushPrefs},
                           {"types", QJsonArray{"sale", "build", "task", "game"}},
                           {"defaults", QJsonObject{{"sale", true}, {"build", true}}}};
    }

    // Japan time as a decimal hour from 0 up to but not including 24, so 14:30 is 14.5. The shift
    // limits below use the same scale.
    double hourNow() const {
        const QDateTime jst = QDateTime::currentDateTimeUtc().toOffsetFromUtc(9 * 3600);
        return jst.time().hour() + jst.time().minute() / 60.0 + jst.time().second() / 3600.0;
    }
    // The copy texts of a language (English when the language has none).
    QJsonObject copyFor(const QString& lang) const {
        // Turns a table of key, language and text into one of key and text. The choice is made for
        // each key, so a language with some texts missing gets English just for those. A key with
        // neither text is left out, as inserting an undefined value removes the key.
        const QJsonObject texts = copy.value(QLatin1String("texts")).toObject();
        QJsonObject out;
        for (auto it = texts.begin(); it != texts.end(); ++it) {
            const QJsonObject perLang = it.value().toObject();
            const QJsonValue v = perLang.contains(lang) ? perLang.value(lang) : perLang.value(QLatin1String("en"));
            out.insert(it.key(), v);
        }
        return out;
    }
    // Whether a colleague is in: a day shift (most), a late shift, or a night watch, with short
    // absences (meetings elsewhere, errands) that make people come and go by elevator.
    bool present(int i, double hour, qint64 slot) const {
        // Shift and hours are drawn from the person's number alone, so they are the same every
        // day. Each draw has its own word in front, which keeps the shift, the arrival and the
        // departure independent of one another.
        const QString id = QString::number(i);
        const double shift = officeHash01(QStringLiteral("shift") + id);
        double from = 0, to = 0;
        // About 70 percent work by day, from between 8 and 10 until between 17 and 19:30. Another
        // 20 percent come in the afternoon, and the rest keep the night watch.
        if (shift < 0.7) {
            from = 8 + 2 * officeHash01(QStringLiteral("in") + id);
            to = 17 + 2.5 * officeHash01(QStringLiteral("out") + id);
        } else if (shift < 0.9) {
            from = 13 + 3 * officeHash01(QStringLiteral("in") + id);
            to = 22 + 2 * officeHash01(QStringLiteral("out") + id);
        } else {
            // A night watch ends after midnight, so its end is counted past 24: 30 means 06:00 the
            // next morning.
            from = 21 + 2 * officeHash01(QStringLiteral("in") + id);
            to = 30 + 2 * officeHash01(QStringLiteral("out") + id);
        }
        // In the early hours a night watch is compared on the same extended scale: 02:00 becomes
        // 26, which lies between 21 and 30. Without this the watch would vanish at midnight. The
        // other shifts end before 24 and keep the plain hour.
        const double h = hour < 8 && to > 24 ? hour + 24 : hour;
        if (h < from || h >= to) return false;
        // The slot number is part of the text, so each slot draws again, and about one person in
        // ten is away at a time.
        return officeHash01(QStringLiteral("away") + id + u':' + QString::number(slot)) > 0.1;
    }

    // Builds the whole scene from whole-number divisions of the current second. Keys contain the
    // slot number and so stay the same through a slot, which lets a client tell a new item from
    // one it already has.
    QJsonObject live() const {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const qint64 secs = now.toSecsSinceEpoch();
        const double hour = hourNow();
        const qint64 slot = secs / 90;  // arrivals and departures every minute and a half
        QJsonArray agents, peopleList, working, events, conversations, departments;
        for (const OfficeAgent& a : kOfficeAgents)
            agents.append(QJsonObject{{"uid", a.uid}, {"name", QLatin1String(a.name)}, {"agent_key", QLatin1String(a.key)},
                                      {"base_department_id", a.dept}});
        // Collects the ids of those who are in, because the talk further down may only join people
        // who are present.
        QList<int> inIds;
        for (int i = 0; i < people; ++i) {
            const int id = 1000 + i;
            const bool in = present(i, hour, slot);
            QString state = QStringLiteral("working");
            // The lunch draw has no time in it, so the same people, about 60 percent, have lunch
            // each day between 12 and 13. Breaks are drawn again every five minutes and take about
            // 8 percent.
            if (hour >= 12 && hour < 13 && officeHash01(QStringLiteral("lunch") + QString::number(i)) < 0.6) state = QStringLiteral("lunch");
            else if (officeHash01(QStringLiteral("break") + QString::number(i) + u':' + QString::number(secs / 300)) < 0.08) state = QStringLiteral("break");
            QString name = QString::fromUtf8(kOfficeNames[i % kOfficeNameCount]);
            if (i >= kOfficeNameCount) name += u' ' + QString::number(i / kOfficeNameCount + 1);
            // People who are out are listed too, with present set to false; their attendance state
            // is still filled in.
            peopleList.append(QJsonObject{{"id", id},
                                      {"name", name},
                                      {"present", in},
                                      {"department_id", kOfficeDepts[i % 10]},
                                      {"attendance", QJsonObject{{"state", state}}}});
            if (in) inIds << id;
        }
        // Two or three agents at work, changing every half minute.
        const qint64 workSlot = secs / 30;
        static const char* const kinds[] = {"ocr", "report", "task"};
        for (int k = 0; k < 3; ++k) {
            // Steps of two through six agents give three different ones. In work slot 10 they are
            // entries 4, 0 and 2 of the table: Dai, OVIK and Ben.
            const OfficeAgent& a = kOfficeAgents[(workSlot + k * 2) % 6];
            // In every third slot the last agent is dropped, which leaves two at work.
            if (k == 2 && workSlot % 3 == 0) break;
            working.append(QJsonObject{{"agent_uid", a.uid},
                                       {"key", QStringLiteral("w-%1-%2").arg(workSlot).arg(k)},
                                       {"kind", QLatin1String(kinds[(workSlot + k) % 3])},
                                       {"department_id", a.dept}});
        }
        // An event every 40 s, the last five kept.
        for (qint64 e = secs / 40 - 4; e <= secs / 40; ++e) {
            const OfficeAgent& a = kOfficeAgents[e % 6];
            // All fields come from e, so an event looks the same in each answer until it drops off
            // the list. Its time is the start of its 40 seconds, and the list runs from oldest to
            // newest.
            events.append(QJsonObject{{"event_key", QStringLiteral("ev-%1").arg(e)},
                                      {"agent_uid", a.uid},
                                      {"created_at", officeJst(QDateTime::fromSecsSinceEpoch(e * 40, QTimeZone::utc()))},
                                      {"department_id", a.dept},
                                      {"action", e % 2 ? QStringLiteral("report") : QStringLiteral("ai_reply")}});
        }
        // A talk between two colleagues who are in, changing every two minutes.
        if (inIds.size() >= 2) {
            const qint64 talkSlot = secs / 120;
            // Both places come from the slot number and are kept within the list by the remainder.
            // They can meet: with 9 people in and talk slot 1, both give place 1, so the check
            // below leaves the talk out.
            const int a = inIds.at(int(talkSlot % inIds.size()));
            const int b = inIds.at(int((talkSlot * 7 + 3) % inIds.size()));
            if (a != b)
                conversations.append(QJsonObject{{"a", a}, {"b", b}, {"key", QStringLiteral("c-%1").arg(talkSlot)},
                                                 {"created_at", officeJst(QDateTime::fromSecsSinceEpoch(talkSlot * 120, QTimeZone::utc()))}});
        }
        // Must contain every department id used by the people and agent tables. The names are
        // UTF-8 in three languages.
        const struct {
            int id;
            const char* pt;
            const char* en;
            const char* ja;
        } depts[] = {{1, "Fábrica", "Factory", "工場"},    {2, "Logística", "Logistics", "物流"}, {3, "Vendas", "Sales", "営業"},
                     {8, "Financeiro", "Finance", "経理"}, {10, "TI", "IT", "情報システム"},         {12, "Suporte", "Support", "サポート"},
                     {15, "Marketing", "Marketing", "マーケティング"}};
        for (const auto& d : depts)
            departments.append(QJsonObject{{"id", d.id}, {"name_pt", QString::fromUtf8(d.pt)}, {"name_en", QString::fromUtf8(d.en)},
                                           {"name_ja", QString::fromUtf8(d.ja)}});
        // Swings between 5 and 85 percent, with one full wave in about ten minutes.
        const double load = 45 + 40 * std::sin(double(secs) / 97.0);
        return QJsonObject{{"agents", agents},
                           {"people", peopleList},
                           {"working", working},
                           {"events", events},
                           {"conversations", conversations},
                           {"departments", departments},
                           {"metrics", QJsonObject{{"load_percent", std::round(load)},
                                                   {"cron_recent", int(secs / 20 % 25)},
                                                   {"cron_running", int(secs / 60 % 3)}}},
                           {"ai_usage", QJsonObject{{"groups", QJsonObject{{"ovik", QJsonObject{{"calls_1h", int(secs / 45 % 4)}}}}}}}};
    }

    // Builds the factory, the weather and the nicknames. The stations come from the loaded layout,
    // so without a layout there are neither processes nor workers.
    QJsonObject world() const {
        const qint64 secs = QDateTime::currentSecsSinceEpoch();
        const double hour = hourNow();
        const QJsonArray procs = layout.value(QLatin1String("factory")).toObject().value(QLatin1String("processes")).toArray();
        QJsonArray workers, processes;
        QJsonObject roles;
        const bool shift = hour >= 7 && hour < 20;
        // The test for an empty list also protects the remainder by procs.size() from a division
        // by zero. Outside 7 to 20 o'clock Japan time no worker is listed.
        for (int i = 0; i < 10 && shift && !procs.isEmpty(); ++i) {
            const QString proc = procs.at(i % procs.size()).toObject().value(QLatin1String("key")).toString();
            const int uid = 5000 + i;
            workers.append(QJsonObject{{"uid", uid},
                                       {"name", QString::fromUtf8(kOfficeNames[(i * 7 + 5) % kOfficeNameCount])},
                                       {"process", proc},
                                       {"ticket", QJsonObject{{"id", int(secs / 240 + i)}}}});
            // JSON keys are text, so the uid is written as a string here and as a number in the
            // worker entry. The first worker is the lead.
            roles.insert(QString::number(uid), QJsonObject{{"kind", i == 0 ? QStringLiteral("lead") : QStringLiteral("floor")}});
        }
        for (int i = 0; i < procs.size(); ++i) {
            const QString key = procs.at(i).toObject().value(QLatin1String("key")).toString();
            // Adding the station's place shifts the minute, so stations do not change in step.
            // With s = 28 nothing runs (28 divides by 4), three wait, one is paused and there is
            // no problem.
            const qint64 s = secs / 60 + i;
            processes.append(QJsonObject{{"key", key},
                                         {"counts", QJsonObject{{"running", shift && s % 4 != 0 ? 1 : 0},
                                                                {"waiting", int(s % 5)},
                                                                {"paused", s % 7 == 0 ? 1 : 0},
                                                                {"problem", s % 11 == 0 ? 1 : 0}}}});
        }
        // Weather: a rainy spell every few hours, clouds drifting.
        const double cloud = 0.5 + 0.5 * std::sin(double(secs) / 1800.0);
        // Rain falls in the first of every five hours counted from the epoch. The cloud wave takes
        // a little over three hours and runs independently of it.
        const double rain = std::fmod(double(secs) / 3600.0, 5.0) < 1.0 ? 0.6 : 0;
        // A few colleagues go by a nickname on their tags.
        const QJsonObject nicks{{"1000", QStringLiteral("Ami")}, {"1003", QStringLiteral("Taku")}, {"1007", QStringLiteral("Nana")}};
        return QJsonObject{{"nicks", nicks},
                           {"city", QJsonObject{{"enabled", false}}},
                           {"factory", QJsonObject{{"available", true}, {"ok", true}, {"workers", workers},
                                                   {"processes", processes}, {"roles", roles}}},
                           {"weather", QJsonObject{{"scene", QJsonObject{{"cloud", cloud}, {"rain", rain}}}}}};
    }

    // Starts from a copy of the loaded document and overwrites the parts that move with time; the
    // other parts go out as loaded, except the "_about" entry.
    QJsonObject workQueue() const {
        QJsonObject doc = v3;
        doc.remove(QStringLiteral("_about"));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // The clients' waiting times and the occupancy's time follow the clock.
        QJsonObject reception = doc.value(QLatin1String("reception")).toObject();
        for (const char* list : {"serving", "waiting"}) {
            QJsonArray items = reception.value(QLatin1String(list)).toArray();
            for (qsizetype i = 0; i < items.size(); ++i) {
                QJsonObject c = items.at(i).toObject();
                // The place in the list sets the wait: the first client has waited two minutes,
                // the second three. It is worked out from the current time on each request, so the
                // waits do not grow.
                c.insert(QStringLiteral("since"), now.toSecsSinceEpoch() - 60 * (i + 2));
                items.replace(i, c);
            }
            reception.insert(QLatin1String(list), items);
        }
        doc.insert(QStringLiteral("reception"), reception);
        QJsonObject occupancy = doc.value(QLatin1String("occupancy")).toObject();
        occupancy.insert(QStringLiteral("at"), now.toSecsSinceEpoch());
        doc.insert(QStringLiteral("occupancy"), occupancy);
        // A sale every 90 s in one of the product rooms; each new key is celebrated once.
        const qint64 saleSlot = now.toSecsSinceEpoch() / 90;
        static const char* const kSaleRooms[][2] = {
            {"pirum", "Pirum"}, {"kanri", "Kanri"}, {"nuvo", "Nuvo"}, {"tegami", "Tegami Mail"}, {"hakobu", "Hakobu"}};
        // The remainder must match the number of rooms in the table above.
        const auto& sale = kSaleRooms[saleSlot % 5];
        QJsonObject fronts = doc.value(QLatin1String("fronts")).toObject();
        QJsonArray flash = fronts.value(QLatin1String("flash")).toArray();
        const QString saleKey = QStringLiteral("sale-%1").arg(saleSlot);
        const QString saleRoom = QStringLiteral("saas:") + QLatin1String(sale[0]);
        const QString saleProduct = QString::fromLatin1(sale[1]);
        // Multiplying by a large prime makes amounts jump from sale to sale while staying between
        // 800 and 24799. Slot 4 gives 31676, of which 7676 remains, so the amount is 8476.
        const double saleAmount = 800 + double((saleSlot * 7919) % 24000);
        flash.append(QJsonObject{{"key", saleKey}, {"room", saleRoom}, {"product", saleProduct}, {"amount", saleAmount}});
        fronts.insert(QStringLiteral("flash"), flash);
        doc.insert(QStringLiteral("fronts"), fronts);
        // Game rooms: players come and go; one game sets off fireworks for 20 s every 3 minutes.
        QJsonArray games;
        const qint64 secs = now.toSecsSinceEpoch();
        // Counts game rooms across all floors, not per floor, so that each has its own player
        // count and turn.
        int gi = 0;
        for (const QJsonValue& floor : layout.value(QLatin1String("upper")).toArray()) {
            for (const QJsonValue& r : floor.toObject().value(QLatin1String("rooms")).toArray()) {
                const QJsonObject room = r.toObject();
                if (room.value(QLatin1String("kind")).toString() != u"game") continue;
                // The first test opens a 20-second window in each three minutes and the second
                // chooses whose turn it is. At second 370 the window is open and the turn is 2, so
                // the third game room has the fireworks.
                const bool fireworks = secs % 180 < 20 && (secs / 180) % 3 == gi % 3;
                games.append(QJsonObject{{"key", room.value(QLatin1String("key"))},
                                         {"version", room.value(QLatin1String("version"))},
                                         {"players", int((secs / 30 + gi) % 4)},
                                         {"fireworks", fireworks}});
                ++gi;
            }
        }
        doc.insert(QStringLiteral("games"), QJsonObject{{"games", games}});
        // Every four minutes the map changes: "demo-2" opens a new game room, "demo-1" closes it again.
        const QString mapRev = (secs / 240) % 2 == 0 ? QStringLiteral("demo-1") : QStringLiteral("demo-2");
        // The revision names must match the "mapa" and "arte" documents that installOffice stores,
        // because a client goes by them to ask for the map and the art.
        doc.insert(QStringLiteral("manifest"), QJsonObject{{"map_rev", mapRev}, {"art_rev", "demo-1"}});
        return doc;
    }
};

// Has no effect until installOffice has created the state.
void DemoServer::setOfficePeople(int count) {
    if (!office_) return;
    // The upper limit keeps the desk ids between 1000 and 2999, below the factory workers at 5000.
    // A lower count shortens the list in live(), but colleagues already entered in the workspace
    // are not taken out here.
    office_->people = std::clamp(count, 0, 2000);
    registerOfficeColleagues(workspace_, office_->people);
}

// The resources are loaded first because the map documents below are built from the layout at
// once, not on request.
void DemoServer::installOffice() {
    office_ = std::make_shared<OfficeState>();
    // The handlers are stored inside the state itself, so a captured shared pointer would keep it
    // alive for good. The plain pointer is valid as long as office_ holds this state.
    OfficeState* st = office_.get();
    st->layout = officeResource("office_layout.json");
    st->v3 = officeResource("office_v3.json");
    st->copy = officeResource("office_copy.json");
    registerOfficeColleagues(workspace_, st->people);
    FakeOfficeServer& server = st->server;
    server.handlers.insert(QStringLiteral("access"), [st](const RecordedRequest& r) {
        return Reply::json(QJsonObject{{"allowed", true}, {"copy", st->copyFor(r.queryValue(QStringLiteral("screen_lang")))}});
    });
    server.handlers.insert(QStringLiteral("layout"), [st](const RecordedRequest& r) {
        return Reply::json(QJsonObject{{"layout", st->layout}, {"copy", st->copyFor(r.queryValue(QStringLiteral("screen_lang")))}});
    });
    server.handlers.insert(QStringLiteral("live"), [st](const RecordedRequest&) { return Reply::json(st->live()); });
    server.handlers.insert(QStringLiteral("world"), [st](const RecordedRequest&) { return Reply::json(st->world()); });
    // The demo user sees the full view; any other account (the guest, new sign-ups) the team view,
    // which carries no personal data.
    server.handlers.insert(QStringLiteral("v3"), [this, st](const RecordedRequest& r) {
        QJsonObject doc = st->workQueue();
        // The token decides the view, not the name or address in the profile.
        const bool full = demoUserTokens_.contains(r.bearerToken());
        doc.insert(QStringLiteral("view"), full ? QStringLiteral("full") : QStringLiteral("team"));
        // The view and the details go in before officeV3ForView receives the document. Anything
        // added after that call would go out without passing through it.
        quilta::test::officeAddDetails(doc, QDateTime::currentSecsSinceEpoch());
        return Reply::json(quilta::test::officeV3ForView(doc));
    });
    // A second demo account that does not get the full view.
    if (auth_ && !auth_->hasAccount(QStringLiteral("guest@quilta.test"))) {
        // Starts from the demo user's profile and replaces the address and the name; the other
        // fields stay the same.
        QJsonObject guest = workspace_.me();
        guest.insert(QStringLiteral("email"), QStringLiteral("guest@quilta.test"));
        guest.insert(QStringLiteral("name"), QStringLiteral("Guest"));
        auth_->addAccount(QStringLiteral("guest@quilta.test"), QStringLiteral("quilta-guest"), guest);
    }
    server.answers.insert(QStringLiteral("ctl"), QJsonObject{{"can", false}, {"dry", true}});
    server.handlers.insert(QStringLiteral("push"), [st](const RecordedRequest& r) {
        if (r.method == "POST") {
            // A POST replaces the settings as a whole and does not merge: a body with only "types"
            // drops the quiet hours. A body that is not an object gets 400 and leaves the stored
            // settings as they were.
            const QJsonDocument body = QJsonDocument::fromJson(r.body);
            if (!body.isObject()) return Reply::json(QJsonObject{{"error", "prefs must be an object"}}, 400);
            st->pushPrefs = body.object();
        }
        // Reading and storing give the same full document, so after a POST the client sees what is
        // now kept.
        return Reply::json(st->pushDoc());
    });
    server.documents[QStringLiteral("mapa")].insert(
        QStringLiteral("demo-1"), QJsonObject{{"rev", "demo-1"},
                                              {"floors", st->layout.value(QLatin1String("upper"))},
                                              {"products", st->layout.value(QLatin1String("saasProducts"))}});
    // JSON values are copied on change, so the extra room appears only in "demo-2" and the loaded
    // layout stays as it was. With no floors both revisions are alike.
    QJsonArray floorsWithLab = st->layout.value(QLatin1String("upper")).toArray();
    if (!floorsWithLab.isEmpty()) {
        QJsonObject first = floorsWithLab.at(0).toObject();
        QJsonArray rooms = first.value(QLatin1String("rooms")).toArray();
        rooms.append(QJsonObject{{"key", "retro_lab"}, {"kind", "game"}, {"name", "Retro Lab"}, {"color", "#5ad1e6"}, {"version", "0.9.1"}});
        first.insert(QStringLiteral("rooms"), rooms);
        floorsWithLab.replace(0, first);
    }
    server.documents[QStringLiteral("mapa")].insert(
        QStringLiteral("demo-2"),
        QJsonObject{{"rev", "demo-2"}, {"floors", floorsWithLab}, {"products", st->layout.value(QLatin1String("saasProducts"))}});
    server.documents[QStringLiteral("arte")].insert(QStringLiteral("demo-1"), QJsonObject{{"rev", "demo-1"}, {"agents", QJsonObject{}}});
    installOfficeTalk(server);
    server.install(servers_.dorvex());
    for (const OfficeBadge& badge : kOfficeBadges) {
        // Each icon is drawn once at start, and its route keeps the finished bytes by value, so
        // requests do no drawing.
        const QByteArray png = officeBadgePng(badge.color);
        servers_.dorvex().on(quilta::test::Route::get(QStringLiteral("assets/vareno-app-badges/icons/%1.png").arg(QLatin1String(badge.name))),
                             [png](const RecordedRequest&) {
                                 // Clients may keep an icon for 86400 seconds, one day, so a
                                 // changed colour can take that long to show.
                                 return Reply::text(png, "image/png").withHeader("Cache-Control", "max-age=86400");
                             });
    }
}

}  // namespace quilta::devserver

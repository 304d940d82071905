/*
 * Builds and filters the office "v3" document. officeAddDetails() fills an existing document with
 * invented but repeatable detail, and officeV3ForView() takes personal fields out again unless the
 * view is "full". officeDetailsV3() runs the two in that order on a small base document; the other
 * order would let the added names through. Values depend on list positions and the given time, not
 * on chance, so tests can rely on them. Since QJson objects and arrays are values, each nested
 * change is made on a copy that has to be inserted back into its parent.
 */
#include "support/fake_office_details.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonArray>
#include <QtCore/QTimeZone>

namespace quilta::test {

namespace {

// A missing key or a value of another type gives an empty object, so callers can read nested
// fields without checking each level.
QJsonObject fodMap(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toObject(); }
QJsonArray fodList(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toArray(); }

// Drops `keys` from every map of the list under `key` of `o`.
void fodStrip(QJsonObject& o, const char* key, std::initializer_list<const char*> keys) {
    QJsonArray list = fodList(o, key);
    // Entries that are not objects stay in place untouched, so the list keeps its length and
    // order.
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (!list.at(i).isObject()) continue;
        QJsonObject e = list.at(i).toObject();
        for (const char* k : keys) e.remove(QLatin1String(k));
        list.replace(i, e);
    }
    // Written back when the key was there, so a document without the list does not gain an empty
    // one. If the key held something other than a list, it now holds an empty list.
    if (o.contains(QLatin1String(key))) o.insert(QLatin1String(key), list);
}

// Does for task lists what fodStrip() cannot: besides fields of the task itself it removes two
// from the nested "work" object. State, key and the other work fields stay, so the reduced view
// can still draw the queue.
void fodStripTasks(QJsonObject& vps, const char* key) {
    QJsonArray list = fodList(vps, key);
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (!list.at(i).isObject()) continue;
        QJsonObject t = list.at(i).toObject();
        for (const char* k : {"title", "short", "who"}) t.remove(QLatin1String(k));
        // Without this check a task that has no "work" would get an empty one.
        if (t.value(QLatin1String("work")).isObject()) {
            QJsonObject w = fodMap(t, "work");
            for (const char* k : {"actions", "account"}) w.remove(QLatin1String(k));
            t.insert(QStringLiteral("work"), w);
        }
        list.replace(i, t);
    }
    if (vps.contains(QLatin1String(key))) vps.insert(QLatin1String(key), list);
}

// A day's hour series: a steady rhythm up to the current hour, nothing after it.
QJsonArray fodHours(int hourNow, int seed, int scale) {
    // Always 24 entries, one per hour, with 0 for the hours after `hourNow`. Hours 7 to 22 give
    // values from 0 to `scale`, the others 0 or 1. With `hourNow` 10, seed 1 and scale 4, hour 6
    // gives (6 + 1) % 2 = 1, hour 7 gives (49 + 13) % 5 = 2, and hour 11 gives 0.
    QJsonArray out;
    for (int h = 0; h < 24; ++h) {
        const bool working = h >= 7 && h <= 22;
        const int v = h > hourNow ? 0 : working ? (h * 7 + seed * 13) % (scale + 1) : (h + seed) % 2;
        out.append(v);
    }
    return out;
}

}  // namespace

// Takes the document by value, so the caller's copy keeps its personal fields. Anything but
// "full", a missing "view" included, gets the reduced form. Each section is handled when it is
// present as an object, so none is created here. Sections not named below, such as "occupancy",
// pass through unchanged; a new personal field needs its own line here.
QJsonObject officeV3ForView(QJsonObject doc) {
    if (doc.value(QLatin1String("view")).toString() == u"full") return doc;
    if (doc.value(QLatin1String("vps")).isObject()) {
        QJsonObject vps = fodMap(doc, "vps");
        for (const char* list : {"tasks", "today", "recent"}) fodStripTasks(vps, list);
        // The resolver's steps describe work for clients in free text, so the whole list goes;
        // "busy" stays.
        fodStrip(vps, "resolver", {"actions"});
        doc.insert(QStringLiteral("vps"), vps);
    }
    if (doc.value(QLatin1String("reception")).isObject()) {
        QJsonObject r = fodMap(doc, "reception");
        fodStrip(r, "serving", {"first"});
        fodStrip(r, "waiting", {"first"});
        doc.insert(QStringLiteral("reception"), r);
    }
    if (doc.value(QLatin1String("builds")).isObject()) {
        QJsonObject b = fodMap(doc, "builds");
        // The names sit two lists deep, inside each machine, so every machine is unpacked,
        // stripped and put back before the outer list is stored.
        QJsonArray machines = fodList(b, "machines");
        for (qsizetype i = 0; i < machines.size(); ++i) {
            QJsonObject m = machines.at(i).toObject();
            fodStrip(m, "running", {"name", "step"});
            fodStrip(m, "emulators", {"name"});
            machines.replace(i, m);
        }
        // `machines` is empty both when the list is missing and when it has no entries; the check
        // on `b` tells the two apart and keeps a missing list missing.
        if (b.contains(QLatin1String("machines"))) b.insert(QStringLiteral("machines"), machines);
        fodStrip(b, "recent", {"name"});
        // When "queues" is missing this is an empty object. The strip calls then add nothing to
        // it, and the check further down keeps it out of the result.
        QJsonObject queues = fodMap(b, "queues");
        fodStrip(queues, "build", {"name"});
        fodStrip(queues, "emu", {"name"});
        if (b.contains(QLatin1String("queues"))) b.insert(QStringLiteral("queues"), queues);
        doc.insert(QStringLiteral("builds"), b);
    }
    if (doc.value(QLatin1String("fronts")).isObject()) {
        QJsonObject f = fodMap(doc, "fronts");
        // Single sales are removed as a whole, amounts included, while "sales_total" is kept for
        // the reduced view.
        f.remove(QStringLiteral("sales"));
        fodStrip(f, "flash", {"client"});
        doc.insert(QStringLiteral("fronts"), f);
    }
    if (doc.value(QLatin1String("games")).isObject()) {
        QJsonObject g = fodMap(doc, "games");
        // "games" is both the section and the list inside it. Each game loses its roster but keeps
        // its "players" count.
        fodStrip(g, "games", {"roster"});
        doc.insert(QStringLiteral("games"), g);
    }
    return doc;
}

// Changes `doc` in place; `now` is in Unix seconds. Most fields are added just where they are
// missing, so values a test has set survive. The "hours" series are the exception and are written
// anew on each call, which lets them follow the clock.
void officeAddDetails(QJsonObject& doc, qint64 now) {
    // A fixed offset of nine hours makes the result independent of the machine's time zone: `now`
    // = 0 falls in hour 9.
    const int hourNow = QDateTime::fromSecsSinceEpoch(now, QTimeZone(9 * 3600)).time().hour();
    // The work queue: hours, today's tasks, requesters and engines, resolver actions.
    QJsonObject vps = fodMap(doc, "vps");
    // Each series has its own seed so that the curves differ, and its own scale as the upper
    // limit: at most 4 started, 3 done and 1 failed in a working hour.
    vps.insert(QStringLiteral("hours"), QJsonObject{{"started", fodHours(hourNow, 1, 4)}, {"done", fodHours(hourNow, 2, 3)},
                                                    {"failed", fodHours(hourNow, 3, 1)}});
    QJsonArray tasks = fodList(vps, "tasks");
    static const char* const kWho[] = {"Haru", "Kana", "Ren", "Sora"};
    // Missing fields are derived from the position. The second task (i = 1) gets the second name,
    // a start 1200 s ago, "engine-2", 5 files and a median of 1800 s.
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        QJsonObject t = tasks.at(i).toObject();
        if (!t.contains(QLatin1String("who"))) t.insert(QStringLiteral("who"), QLatin1String(kWho[i % 4]));
        if (!t.contains(QLatin1String("started"))) t.insert(QStringLiteral("started"), now - 600 * (i + 1));
        // A task without "work" starts from an empty object here and leaves the loop with a filled
        // one.
        QJsonObject w = fodMap(t, "work");
        if (!w.contains(QLatin1String("account"))) w.insert(QStringLiteral("account"), QStringLiteral("engine-%1").arg(i % 2 + 1));
        if (!w.contains(QLatin1String("model"))) w.insert(QStringLiteral("model"), QStringLiteral("vareno-large"));
        if (!w.contains(QLatin1String("files"))) w.insert(QStringLiteral("files"), int(i * 3 + 2));
        if (!w.contains(QLatin1String("median_secs"))) w.insert(QStringLiteral("median_secs"), 1500 + 300 * int(i));
        // Only a running task gets a list of actions, so queued tasks show the case without any.
        if (t.value(QLatin1String("state")).toString() == u"running" && !w.contains(QLatin1String("actions")))
            w.insert(QStringLiteral("actions"), QJsonArray{QJsonObject{{"ts", "10:02"}, {"text", "Read the export module"}},
                                                           QJsonObject{{"ts", "10:05"}, {"text", "Wrote the CSV writer"}}});
        t.insert(QStringLiteral("work"), w);
        tasks.replace(i, t);
    }
    // Keeps a document without tasks from gaining an empty list.
    if (!tasks.isEmpty()) vps.insert(QStringLiteral("tasks"), tasks);
    // One finished and one failed entry. The failed one has a "reason" and no "who", which gives
    // readers an entry with that field absent.
    if (!vps.contains(QLatin1String("today")))
        vps.insert(QStringLiteral("today"),
                   QJsonArray{QJsonObject{{"key", "t-done-01"}, {"outcome", "done"}, {"title", "Nuvo price table"}, {"short", "Nuvo prices"}, {"who", "Kana"}},
                              QJsonObject{{"key", "t-fail-02"}, {"outcome", "failed"}, {"reason", "tests"}, {"title", "Hakobu route sync"}, {"short", "Route sync"}}});
    if (!vps.contains(QLatin1String("resolver")))
        vps.insert(QStringLiteral("resolver"),
                   QJsonArray{QJsonObject{{"busy", true},
                                          {"actions", QJsonArray{QJsonObject{{"ts", "10:01"}, {"step", "Looked up the failing invoice"}},
                                                                 QJsonObject{{"ts", "10:03"}, {"step", "Asked the client for the order number"}}}}}});
    // Stored unconditionally, so a document that had no "vps" has one afterwards; the same holds
    // for "builds", "reception" and "fronts" below.
    doc.insert(QStringLiteral("vps"), vps);

    QJsonObject builds = fodMap(doc, "builds");
    // Seeds go on counting from the queue's series, so no two series in this function share one.
    builds.insert(QStringLiteral("hours"), QJsonObject{{"ok", fodHours(hourNow, 4, 3)}, {"fail", fodHours(hourNow, 5, 1)}});
    doc.insert(QStringLiteral("builds"), builds);

    QJsonObject reception = fodMap(doc, "reception");
    reception.insert(QStringLiteral("hours"), QJsonObject{{"new", fodHours(hourNow, 6, 4)}, {"msgs", fodHours(hourNow, 7, 12)}});
    doc.insert(QStringLiteral("reception"), reception);

    // Products with tiers and today's sales.
    QJsonObject fronts = fodMap(doc, "fronts");
    // The list is added as a whole or not at all; products already present are not completed. The
    // counts add up to "total": 42 + 7 + 15 + 0 + 2 = 66 and 12 + 3 = 15. The second product
    // leaves out some counts and "flow", so readers also meet the shorter shape.
    if (!fronts.contains(QLatin1String("products"))) {
        fronts.insert(QStringLiteral("products"),
                      QJsonArray{QJsonObject{{"key", "pirum"},
                                             {"count", QJsonObject{{"paid", 42}, {"trial", 7}, {"free", 15}, {"pending", 0}, {"overdue", 2}}},
                                             {"total", 66},
                                             {"active_now", 9},
                                             {"series", QJsonObject{{"active", fodHours(hourNow, 8, 9)}}},
                                             {"flow", QJsonObject{{"n", fodHours(hourNow, 9, 2)}}}},
                                 QJsonObject{{"key", "kanri"},
                                             {"count", QJsonObject{{"paid", 12}, {"trial", 3}}},
                                             {"total", 15},
                                             {"active_now", 2},
                                             {"series", QJsonObject{{"active", fodHours(hourNow, 10, 3)}}}}});
    }
    if (!fronts.contains(QLatin1String("sales"))) {
        QJsonArray sales;
        static const char* const kSale[][3] = {{"saas:pirum", "Pirum", "Aiko"}, {"saas:kanri", "Kanri", "Ben"}, {"saas:pirum", "Pirum", ""}};
        // The newest sale comes first: 1800, 3600 and 5400 s ago, with amounts 1200.5, 2000.5 and
        // 2800.5. The last one has an empty client, to cover a sale without a name.
        for (int i = 0; i < 3; ++i)
            sales.append(QJsonObject{{"room", kSale[i][0]}, {"at", now - 1800 * (i + 1)}, {"amount", 1200.5 + 800 * i},
                                     {"product", kSale[i][1]}, {"client", kSale[i][2]}});
        fronts.insert(QStringLiteral("sales"), sales);
    }
    // Checked apart from "sales", so a document that brings its own sales can still receive a
    // total series.
    if (!fronts.contains(QLatin1String("sales_total")))
        fronts.insert(QStringLiteral("sales_total"), QJsonObject{{"flow", fodHours(hourNow, 11, 3)}});
    doc.insert(QStringLiteral("fronts"), fronts);

    // Game rosters.
    QJsonObject games = fodMap(doc, "games");
    QJsonArray gl = fodList(games, "games");
    static const char* const kPlayers[] = {"Aki", "Hina", "Jun", "Kaito", "Mei", "Noa", "Rin", "Shun", "Tomo", "Umi"};
    static const char* const kPlatforms[] = {"ios", "android", "web"};
    for (qsizetype i = 0; i < gl.size(); ++i) {
        QJsonObject g = gl.at(i).toObject();
        // An existing roster is kept, even an empty one.
        if (!g.contains(QLatin1String("roster"))) {
            const int n = g.value(QLatin1String("players")).toInt();
            QJsonArray roster;
            // At most 10 entries, so a game with 25 players lists 10, and one without a "players"
            // number gets an empty roster. Ten is also the number of names; as `p` stays below it,
            // no name repeats within a game. Adding `i` makes each game start at another name. For
            // the first game, levels run 3, 8, 13 and so on, and stay between 3 and 22.
            for (int p = 0; p < n && p < 10; ++p)
                roster.append(QJsonObject{{"first", QLatin1String(kPlayers[(p + i) % 10])}, {"level", 3 + (p * 5 + int(i)) % 20},
                                          {"platform", QLatin1String(kPlatforms[p % 3])}});
            g.insert(QStringLiteral("roster"), roster);
        }
        gl.replace(i, g);
    }
    // Unlike the sections above, "games" is stored only when it lists something, so this function
    // does not create it.
    if (!gl.isEmpty()) {
        games.insert(QStringLiteral("games"), gl);
        doc.insert(QStringLiteral("games"), games);
    }

    // Present colleagues: the version they use and, for Pirum, their instances; photos.
    QJsonObject occupancy = fodMap(doc, "occupancy");
    QJsonArray people = fodList(occupancy, "people");
    for (qsizetype i = 0; i < people.size(); ++i) {
        QJsonObject p = people.at(i).toObject();
        // An anonymous person gets no photo, as the address would carry their key. Only a literal
        // true counts as anonymous; a missing or different value leads to a photo.
        if (!p.contains(QLatin1String("photo")) && p.value(QLatin1String("anonymous")) != QJsonValue(true))
            p.insert(QStringLiteral("photo"), QStringLiteral("/media/office/people/%1.png").arg(p.value(QLatin1String("key")).toString()));
        QJsonArray rooms = fodList(p, "rooms");
        for (qsizetype r = 0; r < rooms.size(); ++r) {
            QJsonObject room = rooms.at(r).toObject();
            // Versions rotate by person, not by room: persons 0, 1 and 2 get 2.4.0, 2.5.0 and
            // 2.6.0, and person 3 starts over. A person in several rooms has the same version in
            // each, unless a room brought its own.
            if (!room.contains(QLatin1String("version"))) room.insert(QStringLiteral("version"), QStringLiteral("2.%1.0").arg(4 + i % 3));
            // Instances belong to this one room key and run from 1 to 3 by the same rotation.
            if (room.value(QLatin1String("key")).toString() == u"saas:pirum" && !room.contains(QLatin1String("instances")))
                room.insert(QStringLiteral("instances"), int(1 + i % 3));
            rooms.replace(r, room);
        }
        // Written for each person, so someone without "rooms" ends up with an empty list.
        p.insert(QStringLiteral("rooms"), rooms);
        people.replace(i, p);
    }
    // As with the games, a document without people keeps its "occupancy" as it was.
    if (!people.isEmpty()) {
        occupancy.insert(QStringLiteral("people"), people);
        doc.insert(QStringLiteral("occupancy"), occupancy);
    }
}

QJsonObject officeDetailsV3(const QString& view, qint64 now) {
    // The base leaves gaps on purpose for officeAddDetails() to fill: the queued task has no
    // "work", the running one no "account", and the game a player count but no roster. One of the
    // two people is anonymous, so both photo cases occur. Times are set relative to `now`, such as
    // a client served for 120 s and one waiting for 60 s.
    QJsonObject doc{
        {"view", view},
        {"vps", QJsonObject{{"available", true},
                            {"tasks", QJsonArray{QJsonObject{{"key", "t-pirum-01"}, {"state", "running"}, {"name", "pirum-invoice-export"},
                                                             {"title", "Pirum invoice export"}, {"short", "Pirum invoices"},
                                                             {"work", QJsonObject{{"phase", "editing"}, {"now", "export.csv"}}}},
                                                 QJsonObject{{"key", "t-kanri-02"}, {"state", "queue"}, {"queue_pos", 1}, {"reason", "slot"},
                                                             {"name", "kanri-login"}, {"title", "Kanri Cloud login page"}}}},
                            {"slots", QJsonObject{{"used", 1}, {"total", 4}}}}},
        {"builds", QJsonObject{{"available", true},
                               {"machines", QJsonArray{QJsonObject{{"key", "mac-1"}, {"label", "mac-1"}, {"online", true},
                                                                   {"running", QJsonArray{QJsonObject{{"key", "b-1"}, {"name", "pirum-ios release"}}}},
                                                                   {"emulators", QJsonArray{}},
                                                                   {"build", QJsonObject{{"used", 1}, {"total", 2}}},
                                                                   {"emu", QJsonObject{{"used", 0}, {"total", 2}}}}}},
                               {"recent", QJsonArray{QJsonObject{{"key", "b-0"}, {"ok", true}, {"name", "tegami-web"}}}}}},
        {"reception", QJsonObject{{"available", true},
                                  {"serving", QJsonArray{QJsonObject{{"key", "c-aiko"}, {"first", "Aiko"}, {"product", "Pirum"}, {"since", now - 120}}}},
                                  {"waiting", QJsonArray{QJsonObject{{"key", "c-ben"}, {"first", "Ben"}, {"pos", 1}, {"since", now - 60}}}},
                                  {"totals", QJsonObject{{"waiting", 1}, {"serving", 1}}}}},
        {"fronts", QJsonObject{{"available", true}}},
        {"games", QJsonObject{{"games", QJsonArray{QJsonObject{{"key", "game:retro"}, {"players", 3}}}}}},
        {"occupancy", QJsonObject{{"rooms", QJsonArray{QJsonObject{{"key", "saas:pirum"}, {"available", true}, {"online", 2}, {"today", 5}}}},
                                  {"people", QJsonArray{QJsonObject{{"key", "p-haru"}, {"name", "Haru"}, {"rooms", QJsonArray{QJsonObject{{"key", "saas:pirum"}}}}},
                                                        QJsonObject{{"key", "p-kana"}, {"name", "Kana"}, {"anonymous", true},
                                                                    {"rooms", QJsonArray{QJsonObject{{"key", "saas:pirum"}}}}}}}}}};
    // Has to run before the filter, because it adds requesters, rosters and sales that the reduced
    // view must not carry.
    officeAddDetails(doc, now);
    // With "full" the document comes back complete. With another view the tasks lose "title",
    // "short" and "who" but keep "name", and the three-player game keeps its count without the
    // roster.
    return officeV3ForView(doc);
}

}  // namespace quilta::test

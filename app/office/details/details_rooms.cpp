// The tabs of product, sales, game and other rooms and of rooms with presence data; the sales
// list and the game section.
#include "office/details/details_model.h"

#include "office/overlay/office_texts.h"

#include <cmath>

namespace quilta::office {

namespace {

// Builds the tabs for a room subject and the sales and game lists that fill them. roomTabs works
// from the fronts document, the simulation's game records and the world events, while presenceTabs
// works from the live layer's presence people and task list. Both turn records into display
// elements first and put the tabs together last, so the order in the final list is the order of
// the tabs. They read room_ without a check and so need a room as subject; presenceTabs needs a
// live layer as well.
QString rFigure(const QJsonObject& o, const char* key) {
    const QString s = detStr(o, key);
    return s.isEmpty() ? QStringLiteral("0") : s;
}

using RKpi = std::optional<std::pair<QString, QString>>;

}  // namespace

std::vector<OTab> OfficeDetailsContent::roomTabs(const OElems&) const {
    const QString K = room_->key;
    // The product id is what follows the five characters of "saas:", so "saas:abc" gives "abc".
    // For other rooms it stays empty, which also leaves entry unset below.
    const QString product = K.startsWith(QLatin1String("saas:")) ? K.mid(5) : QString();
    const QJsonObject fr = fronts();
    std::optional<QJsonObject> entry;
    // There is no break, so if two records carry the same key the last one is used.
    if (!product.isEmpty())
        for (const QJsonObject& p : detMaps(fr, "products"))
            if (detStr(p, "key") == product) entry = p;
    const bool salesRoom = !product.isEmpty() || K == u"saaslobby" || K.startsWith(QLatin1String("zr:"));
    const bool isFull = full();
    std::vector<QJsonObject> sales;
    // The lobby collects the sales of all rooms, any other room just those whose "room" equals its
    // full key, prefix included. The list is built in both views, but its uses below each check
    // isFull.
    for (const QJsonObject& s : detMaps(fr, "sales"))
        if (K == u"saaslobby" || detStr(s, "room") == K) sales.push_back(s);
    const std::vector<OActorP> people = inRoom(*room_);
    std::optional<QJsonObject> game;
    // Games are stored under the full room key, "game:" included. Without a record game stays
    // empty, and gameNow answers with its no-source line.
    if (K.startsWith(QLatin1String("game:")) && ctx_.sim && ctx_.sim->games.contains(K)) game = ctx_.sim->games.value(K);

    // summary
    OElems summary;
    // The people tile is always there. The two client tiles need a product record, and a missing
    // figure in it reads as "0" through rFigure.
    std::vector<RKpi> tiles{std::pair(QString::number(people.size()), copyText(QStringLiteral("ov3_k_people")))};
    if (entry) {
        tiles.push_back(std::pair(rFigure(*entry, "total"), copyText(QStringLiteral("ov3_k_clients"))));
        tiles.push_back(std::pair(rFigure(*entry, "active_now"), copyText(QStringLiteral("ov3_k_active"))));
    }
    if (salesRoom && isFull) tiles.push_back(std::pair(QString::number(sales.size()), copyText(QStringLiteral("ov3_k_sales_today"))));
    summary.push_back(kpis(tiles));
    const QJsonObject counts = entry ? detMap(*entry, "count") : QJsonObject();
    if (!counts.isEmpty()) {
        std::vector<RKpi> tierTiles;
        // This fixed order is the order of the tiles, and each name doubles as the end of its text
        // key ("paid" gives ov3_tier_paid). With paid 4, trial 0 and overdue 1, two tiles appear:
        // paid and overdue. A count sent as text reads as 0 in detNum and gets no tile.
        for (const char* tier : {"paid", "trial", "free", "pending", "overdue"})
            if (detNum(counts, tier) > 0)
                tierTiles.push_back(std::pair(detStr(counts, tier), copyText(QStringLiteral("ov3_tier_") + QLatin1String(tier))));
        summary.push_back(OElem::section(copyText(QStringLiteral("ov3_tiers")), {kpis(tierTiles)}));
    }

    // now
    OElems now;
    // In a game room the game section comes before the people standing in the room.
    if (K.startsWith(QLatin1String("game:")))
        for (OElem& e : gameNow(game, isFull)) now.push_back(std::move(e));
    for (OElem& e : peopleList(people)) now.push_back(std::move(e));

    // today
    OElem chart;
    // The chart has three sources: a product record brings its own hourly activity, the lobby in
    // full view shows the sales flow, and everything else counts world events. A product room
    // without a record and the lobby outside the full view therefore both end at the events chart.
    if (entry) {
        std::vector<std::pair<QString, QJsonValue>> series{{copyText(QStringLiteral("ov3_lg_active")), detMap(*entry, "series").value(QLatin1String("active"))}};
        // The sales curve joins the activity curve only in full view and only when "flow" is an
        // object. If its "n" is not a list of 24, officeHourSeries makes it an empty series and
        // the label stays.
        if (isFull && entry->value(QLatin1String("flow")).isObject())
            series.emplace_back(copyText(QStringLiteral("ov3_lg_sales")), detMap(*entry, "flow").value(QLatin1String("n")));
        chart = hours(series, copyText(QStringLiteral("ov3_today_sampling")));
    } else if (K == u"saaslobby" && isFull) {
        chart = hours({{copyText(QStringLiteral("ov3_lg_sales")), detMap(fr, "sales_total").value(QLatin1String("flow"))}}, copyText(QStringLiteral("ov3_today_sales")));
    } else {
        chart = hoursOf({{copyText(QStringLiteral("ov3_lg_events")), officeRoomEventHours(ctx_.worldDoc, K)}}, copyText(QStringLiteral("ov3_today_events")));
    }

    // details
    OElems details;
    // This is the same test gameNow makes, so the source note appears exactly when the game
    // section has a player count.
    if (game && game->value(QLatin1String("players")).isDouble()) details.push_back(OElem::dimLine(copyText(QStringLiteral("ov3_g_src"))));
    if (const auto note = roomNote(K)) details.push_back(OElem::dimLine(*note));
    details.push_back(OElem::dimLine(copyText(QStringLiteral("real_data"))));

    std::vector<OTab> out{{QStringLiteral("summary"), summary}, {QStringLiteral("now"), now}, {QStringLiteral("today"), {chart}}};
    // Added before the details tab so that details stays last in both views.
    if (salesRoom && isFull) out.push_back({QStringLiteral("sales"), salesList(sales)});
    out.push_back({QStringLiteral("details"), details});
    return out;
}

// The list shows client names without looking at the view itself, so that check belongs to the
// caller; roomTabs adds the tab only when isFull holds.
OElems OfficeDetailsContent::salesList(const std::vector<QJsonObject>& sales) const {
    qint64 total = 0;
    // Each amount loses its fraction before it is added: 10.9 and 5.9 make 15, not 16. An absent
    // or non-numeric amount adds 0.
    for (const QJsonObject& s : sales) total += qint64(std::trunc(detNum(s, "amount")));
    OElems out;
    out.push_back(kpis({std::pair(QString::number(sales.size()), copyText(QStringLiteral("ov3_k_sales_today"))),
                         std::pair(officeYen(double(total)), copyText(QStringLiteral("ov3_k_amount")))}));
    if (sales.empty()) out.push_back(OElem::dimLine(copyText(QStringLiteral("ov3_sales_none"))));
    // At most 12 rows, in the order received. The tiles above still cover the whole list, so with
    // 20 sales the count reads 20 over 12 rows.
    for (size_t i = 0; i < sales.size() && i < 12; ++i) {
        const QJsonObject& s = sales[i];
        QString text = officeClockTime(qint64(detNum(s, "at"))) + QStringLiteral("  ") + officeYen(detNum(s, "amount")) + QStringLiteral("  ") + detStr(s, "product");
        if (const QString client = detStr(s, "client"); !client.isEmpty()) text += QStringLiteral(" · ") + client;
        out.push_back(OElem::line(text));
    }
    out.push_back(OElem::dimLine(copyText(QStringLiteral("ov3_sales_src"))));
    return out;
}

OElems OfficeDetailsContent::gameNow(const std::optional<QJsonObject>& game, bool isFull) const {
    // A missing or non-numeric count means there is no source, which is kept apart from a count of
    // 0: that one still gets the section, with a line saying nobody plays.
    if (!game || !game->value(QLatin1String("players")).isDouble()) return {OElem::dimLine(copyText(QStringLiteral("ov3_g_nosrc")))};
    const double playersD = game->value(QLatin1String("players")).toDouble();
    // The finite check comes first because converting an infinite or NaN double to an integer is
    // undefined.
    const qint64 players = std::isfinite(playersD) ? qint64(std::trunc(playersD)) : 0;
    // Outside the full view the roster is treated as empty, which drops the rows and the "more"
    // line below while the heading keeps the player count.
    const QJsonArray roster = isFull && game->value(QLatin1String("roster")).isArray() ? game->value(QLatin1String("roster")).toArray() : QJsonArray();
    OElems children;
    if (players <= 0) children.push_back(OElem::dimLine(copyText(QStringLiteral("ov3_g_none"))));
    // Counts roster places looked at, not rows made: an entry that is not an object is skipped but
    // still uses up one of the eight.
    const qint64 looked = std::min<qint64>(8, roster.size());
    if (players > 0) {
        for (qint64 i = 0; i < looked; ++i) {
            const QJsonValue v = roster.at(i);
            if (!v.isObject()) continue;
            const QJsonObject p = v.toObject();
            ORowElem row;
            row.lead = ORowElem::Lead::Dot;
            row.leadSize = 8;
            row.title = detStr(p, "first").isEmpty() ? QStringLiteral("—") : detStr(p, "first");
            QStringList parts;
            // Tests for presence rather than value, so level 0 is still shown.
            if (p.contains(QLatin1String("level")) && !p.value(QLatin1String("level")).isNull())
                parts << copyText(QStringLiteral("ov3_g_lv"), {{QStringLiteral("n"), detStr(p, "level")}});
            if (const QString platform = detStr(p, "platform"); !platform.isEmpty()) parts << platform.toUpper();
            row.right = parts.join(QStringLiteral(" · "));
            children.push_back(OElem::rowOf(std::move(row)));
        }
    }
    // The rest is measured against the player count, not the roster's length: 12 players with a
    // roster of 5 give five rows and 7 more.
    if (!roster.isEmpty() && players > looked)
        children.push_back(OElem::dimLine(copyText(QStringLiteral("ov3_more"), {{QStringLiteral("n"), QString::number(players - looked)}})));
    return {OElem::section(QStringLiteral("🎮 ") + copyText(QStringLiteral("ov3_g_playing"), {{QStringLiteral("n"), QString::number(players)}}),
                           std::move(children))};
}

std::vector<OTab> OfficeDetailsContent::presenceTabs(const OElems& lines, const QJsonObject& E) const {
    const QString K = room_->key;
    const bool isFull = full();
    // head opens the summary, now and details tabs alike; it is copied into each of them at the
    // end, so whatever is added here shows up three times.
    OElems head;
    head.push_back(OElem::line(ctx_.layer->presence.suffix(K)));
    head.push_back(OElem::dimLine(copyText(QStringLiteral("ov3_p_legend"))));
    const QJsonValue missing = E.value(QLatin1String("missing"));
    if (missing.isArray() && !missing.toArray().isEmpty()) head.push_back(OElem::dimLine(copyText(QStringLiteral("ov3_p_partial"))));
    // The product's tasks: names begin with the product id ("_" written "-") and "-".
    const QString prefix = K.mid(5).replace(u'_', u'-') + u'-';
    for (const QJsonObject& t : detMaps(vps(), "tasks")) {
        // The trailing "-" keeps products with similar names apart: for "saas:my_app" the prefix
        // is "my-app-", which takes "my-app-login" but not "my-apple-login".
        if (!detStr(t, "name").startsWith(prefix)) continue;
        ORowElem row;
        row.lead = ORowElem::Lead::Task;
        row.leadSize = 28;
        row.key = detStr(t, "key");
        row.actor = ctx_.layer->figureOf(row.key);
        row.titleSize = 13;
        // The full view prefers the title and falls back to the task's name; otherwise each task
        // gets the same neutral text.
        if (isFull) {
            row.title = detStr(t, "title");
            if (row.title.isEmpty()) row.title = detStr(t, "name");
        } else {
            row.title = copyText(QStringLiteral("ov3_task"));
        }
        // Only the state "queue" shows a position, with "?" when none was sent; every other state
        // reads as working.
        row.subs.push_back({detStr(t, "state") == u"queue"
                                ? copyText(QStringLiteral("ov3_queue_pos"), {{QStringLiteral("n"), detStr(t, "queue_pos").isEmpty() ? QStringLiteral("?") : detStr(t, "queue_pos")}})
                                : copyText(QStringLiteral("ov3_phase_working")),
                            QColor(0xB9, 0xB2, 0xCC), 12});
        head.push_back(OElem::rowOf(std::move(row)));
    }
    OElems tiles;
    int shown = 0;
    for (const QJsonObject& person : ctx_.layer->presence.people) {
        // The limit counts people found in this room, since shown grows only after a match; people
        // elsewhere do not use it up.
        if (shown >= 40) break;
        std::optional<QJsonObject> here;
        for (const QJsonObject& r : detMaps(person, "rooms"))
            if (detStr(r, "key") == K) {
                // The first record of this room wins, and its version and instance count are the
                // ones shown below.
                here = r;
                break;
            }
        if (!here) continue;
        ++shown;
        ORowElem row;
        // Only a JSON true counts as anonymous. Such a person gets the plain icon and a general
        // label even if a photo or name came along.
        const bool anonymous = person.value(QLatin1String("anonymous")) == QJsonValue(true);
        const QString photo = detStr(person, "photo");
        row.leadSize = 28;
        if (!anonymous && !photo.isEmpty()) {
            row.lead = ORowElem::Lead::Photo;
            row.marker = officeAbsUrl(photo, ctx_.baseUrl);
        } else {
            row.lead = ORowElem::Lead::PersonIcon;
        }
        row.titleSize = 13;
        row.title = anonymous ? copyText(QStringLiteral("ov3_p_user")) : detStr(person, "name");
        QString sub = detStr(*here, "version");
        if (K == u"saas:pirum") {
            // A missing instance count reads as 1, so version "2.1" alone becomes "2.1 · 1" and
            // the word for instances.
            const QString n = detStr(*here, "instances");
            sub += QStringLiteral(" · ") + (n.isEmpty() ? QStringLiteral("1") : n) + u' ' + copyText(QStringLiteral("ov3_p_instances"));
        }
        row.subs.push_back({sub, QColor(0xB9, 0xB2, 0xCC), 12});
        tiles.push_back(OElem::rowOf(std::move(row)));
    }
    // All three start as copies of head; the room's lines then go to summary and details, the
    // people rows only to now.
    OElems summary = head, now = head, details = head;
    for (const OElem& e : lines) summary.push_back(e);
    for (const OElem& e : tiles) now.push_back(e);
    for (const OElem& e : lines) details.push_back(e);
    const QString today = detStr(E, "today");
    return {{QStringLiteral("summary"), summary},
            {QStringLiteral("now"), now},
            {QStringLiteral("today"),
             {OElem::line(copyText(QStringLiteral("ov3_p_today")) + QStringLiteral(": ") + (today.isEmpty() ? QStringLiteral("—") : today)),
              OElem::dimLine(copyText(QStringLiteral("ov3_p_legend")))}},
            {QStringLiteral("details"), details}};
}

}  // namespace quilta::office

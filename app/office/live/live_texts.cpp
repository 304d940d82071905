// What the overlay shows from the work-queue document: names, colours and rooms of tasks, builds
// and clients, rack loads, room signs, counters and status lines.
#include "office/live/live_layer.h"

#include "office/live/live_text_p.h"

#include <QtCore/QRegularExpression>

#include <algorithm>
#include <cmath>

namespace quilta::office {

using namespace livetext;

namespace {

// Returns a reference to a static string, so callers may hold on to it, as statusLine does.
const QString& textsJoiner() {
    static const QString joiner = QStringLiteral(" \u00B7 ");
    return joiner;
}

// A counter as the document gives it, but a whole number without a trailing ".0".
QString textsCount(const QJsonValue& v) {
    // A missing or null counter reads as "0", so a sign never shows a blank number.
    if (oIsNone(v)) return QStringLiteral("0");
    if (v.isDouble()) {
        const double d = v.toDouble();
        // Below 9e15 a double holds whole numbers exactly and fits a qint64. So 12.0 gives "12",
        // while 12.5 goes on to oText.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9e15) return QString::number(qint64(d));
    }
    return oText(v);
}

// Minutes "Nmin" below an hour, else "HhMM".
QString textsWaitTime(qint64 seconds) {
    // Whole minutes, rounded down: 59 seconds give "0min" and 3599 give "59min".
    const qint64 minutes = seconds / 60;
    if (minutes < 60) return QString::number(minutes) + QStringLiteral("min");
    // The minutes are padded to two digits: 7500 seconds are 125 minutes, shown as "2h05".
    return QString::number(minutes / 60) + u'h' + QStringLiteral("%1").arg(minutes % 60, 2, 10, QLatin1Char('0'));
}


// Lower case with "ō" as "o", for finding product names in task texts.
QString taskFold(const QString& s) { return s.toLower().replace(QChar(0x014D), QLatin1Char('o')); }

}  // namespace

// The presence suffix wins over everything else. Only when it is empty do the server, the lobby
// and the hub show their own counts, and a room without data gets an empty text.
QString OLiveLayer::roomSuffix(const QString& roomKey) const {
    const QString s = presence.suffix(roomKey);
    if (!s.isEmpty()) return s;
    if (roomKey == u"server" && isTrue(builds, "available")) {
        OTrParams params;
        // The short names from buildTotals serve directly as the placeholder names of the
        // translated sign.
        for (const auto& [name, value] : buildTotals()) params.insert(name, QString::number(value));
        return this->tr(QStringLiteral("ov3_sign_builds"), params);
    }
    if (roomKey == u"lobby") return receptionSign();
    if (roomKey == u"hub" && loaded && isTrue(vps, "available")) {
        const VpsCounts c = vpsCounts();
        return this->tr(QStringLiteral("ov3_sign_wait"),
                  {{QStringLiteral("u"), QString::number(c.u)}, {QStringLiteral("t"), QString::number(c.t)}, {QStringLiteral("q"), QString::number(c.q)}});
    }
    return {};
}

QString OLiveLayer::receptionSign() const {
    if (!isTrue(reception, "available")) return {};
    const QJsonObject totals = map(reception, "totals");
    return this->tr(QStringLiteral("ov3_recep_sign"), {{QStringLiteral("w"), textsCount(totals.value(QLatin1String("waiting")))},
                                                 {QStringLiteral("s"), textsCount(totals.value(QLatin1String("serving")))}});
}

// Used and total places come from the document, while q is counted here. It covers only tasks in
// state "queue", so it can be smaller than the list from OLiveTaskFigures::waiting, which takes in
// every task that is not running.
OLiveLayer::VpsCounts OLiveLayer::vpsCounts() const {
    VpsCounts c;
    for (const QJsonObject& t : maps(vps, "tasks")) c.q += str(t, "state") == u"queue";
    const QJsonObject places = map(vps, "slots");
    c.u = int(num(places, "used"));
    c.t = int(num(places, "total"));
    return c;
}

std::vector<std::pair<QString, int>> OLiveLayer::buildTotals() const {
    // Each pair holds the placeholder on the sign and the key in the totals. Renaming the first
    // needs the same change in the "ov3_sign_builds" text.
    static const char* const kNames[10][2] = {{"bu", "build_used"},        {"bt", "build_total"},   {"eu", "emu_used"},
                                              {"et", "emu_total"},         {"m", "maquinas_online"}, {"mt", "maquinas_total"},
                                              {"u", "vagas_usadas"},       {"t", "vagas_total"},     {"qb", "fila_build"},
                                              {"qe", "fila_emu"}};
    const QJsonObject totals = map(builds, "totals");
    std::vector<std::pair<QString, int>> out;
    // An absent total becomes 0 through num, so the sign still gets a value for each placeholder.
    for (const auto& n : kNames) out.emplace_back(QLatin1String(n[0]), int(num(totals, n[1])));
    return out;
}

// Picks the line by the figure's kind. Attendants, clients and tasks return from their own
// branches, so the lines after them serve the remaining kinds. An actor without live data gets an
// empty text.
QString OLiveLayer::statusLine(const OActor& actor) const {
    const OLiveFigure* v = figureData(actor);
    if (!v) return {};
    const QString& kind = v->kind;
    const QString& j = textsJoiner();
    if (kind == u"ratt") {
        QString s = this->tr(QStringLiteral("ov3_recep_attendant"), {});
        const auto agent = sim.agents.find(num(v->data, "uid"));
        // An attendant may also exist as an agent under the same uid. The work text is added only
        // while that agent's intent is "work".
        if (agent != sim.agents.end() && agent->second->intent && agent->second->intent->kind == u"work")
            s += j + this->tr(QStringLiteral("st_work"), {});
        return s;
    }
    if (kind == u"rclient") {
        const QString product = str(v->data, "product");
        if (v->serving) {
            QString s = this->tr(QStringLiteral("ov3_recep_serving"), {});
            if (!product.isEmpty()) s += j + product;
            return s;
        }
        const qint64 since = num(v->data, "since");
        // A missing or zero start counts as no waiting time; otherwise the whole clock value would
        // appear as the wait. With since 1000 and a clock of 1130.7, the result is 130 seconds,
        // shown as "2min".
        const qint64 seconds = since >= 1 ? qint64(std::floor(wallNow())) - since : 0;
        QString s = this->tr(QStringLiteral("ov3_recep_waiting"), {{QStringLiteral("n"), QString::number(v->pos)}}) + j +
                    this->tr(QStringLiteral("ov3_recep_wait_for"), {{QStringLiteral("m"), textsWaitTime(seconds)}});
        if (!product.isEmpty()) s += j + product;
        return s;
    }
    if (kind == u"task") {
        const QJsonObject work = map(v->data, "work");
        // Must come before the plain finished check, or a failed task would read as done.
        if (v->finished && v->failure) {
            const QString reason = str(*v->failure, "reason");
            return this->tr(QStringLiteral("ov3_fail"),
                      {{QStringLiteral("r"), this->tr(QStringLiteral("ov3_reason_") + (reason.isEmpty() ? QStringLiteral("error") : reason), {})}});
        }
        if (v->finished) return this->tr(QStringLiteral("ov3_done"), {});
        // The position is passed on as text, so a missing one can show as "?".
        if (str(v->data, "state") == u"queue")
            return this->tr(QStringLiteral("ov3_queue_pos"), {{QStringLiteral("n"), str(v->data, "queue_pos", QStringLiteral("?"))}});
        QString s = this->tr(QStringLiteral("ov3_phase_") + str(work, "phase", QStringLiteral("working")), {});
        const QString project = str(work, "project");
        if (!project.isEmpty()) s += j + project;
        return s;
    }
    // For the remaining kinds the finished state is tested first, so a figure on its way out no
    // longer shows a queue position or a running build.
    if (v->finished) return this->tr(v->failure ? QStringLiteral("ov3_b_failed") : QStringLiteral("ov3_b_done"), {});
    if (kind == u"queue" || kind == u"qemu") return this->tr(QStringLiteral("ov3_queue_pos"), {{QStringLiteral("n"), QString::number(v->pos)}});
    if (kind == u"emu") return this->tr(QStringLiteral("ov3_b_emu"), {}) + j + str(v->data, "mlabel");
    return this->tr(QStringLiteral("ov3_b_build"), {}) + j + str(v->data, "mlabel");
}

// The short title appears only when full() allows it and the title is not empty. Otherwise the
// name is built from the key: "abcdefgh" gives "BCDE", while a key of up to five characters is
// used whole.
QString OLiveLayer::displayName(const QJsonObject& task) const {
    const QString s = str(task, "short");
    if (full() && !s.isEmpty()) return s;
    return this->tr(QStringLiteral("ov3_team_name"), {{QStringLiteral("k"), keyCode(str(task, "key"))}});
}

QString OLiveLayer::phaseColor(const QJsonObject& task) const {
    const QString state = str(task, "state");
    if (state == u"running") return str(map(task, "work"), "phase") == u"editing" ? QStringLiteral("#ff9f43") : QStringLiteral("#ffd166");
    if (state == u"queue") return QStringLiteral("#8fd6ff");
    // Any state other than running or queue gets the same red that a failed task's tag has.
    return QStringLiteral("#ff6b5a");
}

// Looks for a product in the task's texts, the name first, then the project or title. When nothing
// matches, the task goes to dept:15, or to the hub if that room does not exist.
QString OLiveLayer::roomForTask(const QJsonObject& task) const {
    const OWorld& world = sim.world;
    const QString fallback = world.roomOf(QStringLiteral("dept:15")) ? QStringLiteral("dept:15") : QStringLiteral("hub");
    static const QRegularExpression dorvexHome(QStringLiteral("dorvex[ \\-_]?home"));
    const auto hit = [&](const QString& text) -> QString {
        // The first match wins, so the order of productRooms decides when a text names several
        // products.
        for (const auto& [roomKey, product] : productRooms) {
            // As a plain substring "dorvex" would also match every mention of the home product.
            // Both are left out here, and only the home form is looked for after the loop.
            if (product == u"dorvex" || product == u"dorvex_home") continue;
            QString dashed = product, spaced = product;
            dashed.replace(u'_', u'-');
            spaced.replace(u'_', u' ');
            // Underscore, dash and space spellings all count: "red_box" is also found as "red-box"
            // or "red box". The text arrives in lower case, so product names must be in lower case
            // to match.
            if (text.contains(product) || text.contains(dashed) || text.contains(spaced)) return roomKey;
        }
        // The separator is optional, so "dorvexhome" matches too. The room must exist in this
        // world, or the search goes on.
        if (dorvexHome.match(text).hasMatch() && world.roomOf(QStringLiteral("saas:dorvex_home")))
            return QStringLiteral("saas:dorvex_home");
        return {};
    };
    const QJsonObject work = map(task, "work");
    QString room = hit(taskFold(str(task, "name")));
    if (!room.isEmpty()) return room;
    const QString project = str(work, "project");
    // The title is read only when the project is empty. A project that matches no product leads to
    // the fallback without a look at the title.
    room = hit(taskFold(project.isEmpty() ? str(task, "title") : project));
    return room.isEmpty() ? fallback : room;
}

// Follows the same rule as displayName: the first name needs full(), and the coded key stands in
// for it otherwise.
QString OLiveLayer::clientName(const QJsonObject& client) const {
    const QString f = str(client, "first");
    if (full() && !f.isEmpty()) return f;
    return this->tr(QStringLiteral("ov3_recep_team_name"), {{QStringLiteral("k"), keyCode(str(client, "key"))}});
}

// Returns a load from 0 to 1, or a code: -1 for a bench without a machine, -2 for a machine not
// online. A rack on no bench gives nullopt. Callers must check for the negative codes before using
// the value as a load.
std::optional<double> OLiveLayer::rackState(const OObj* rack) const {
    for (const OLiveBench& b : benches) {
        if (std::find(b.racks.begin(), b.racks.end(), rack) == b.racks.end()) continue;
        if (!b.machine) return -1.0;
        const QJsonObject& m = *b.machine;
        if (!isTrue(m, "online")) return -2.0;
        const QJsonObject bu = map(m, "build"), em = map(m, "emu");
        const double used = double(num(bu, "used") + num(em, "used"));
        // At least 1, so a machine reporting no places gives no division by zero.
        const double total = double(std::max<qint64>(1, num(bu, "total") + num(em, "total")));
        // Builds at 3 of 4 and emulators at 2 of 4 give 5 / 8 = 0.625. More used than total is
        // capped at 1.
        return std::min(1.0, used / total);
    }
    return std::nullopt;
}

}  // namespace quilta::office

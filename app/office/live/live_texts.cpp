// What the overlay writes from the work-queue document: room signs, counters and status lines.
#include "office/live/live_layer.h"

#include "office/live/live_text_p.h"

#include <cmath>

namespace quilta::office {

using namespace livetext;

namespace {

const QString& textsJoiner() {
    static const QString joiner = QStringLiteral(" \u00B7 ");
    return joiner;
}

// A counter as the document gives it, but a whole number without a trailing ".0".
QString textsCount(const QJsonValue& v) {
    if (oIsNone(v)) return QStringLiteral("0");
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9e15) return QString::number(qint64(d));
    }
    return oText(v);
}

// Minutes "Nmin" below an hour, else "HhMM".
QString textsWaitTime(qint64 seconds) {
    const qint64 minutes = seconds / 60;
    if (minutes < 60) return QString::number(minutes) + QStringLiteral("min");
    return QString::number(minutes / 60) + u'h' + QStringLiteral("%1").arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

QString OLiveLayer::roomSuffix(const QString& roomKey) const {
    const QString s = presence.suffix(roomKey);
    if (!s.isEmpty()) return s;
    if (roomKey == u"server" && isTrue(builds, "available")) {
        OTrParams params;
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

OLiveLayer::VpsCounts OLiveLayer::vpsCounts() const {
    VpsCounts c;
    for (const QJsonObject& t : maps(vps, "tasks")) c.q += str(t, "state") == u"queue";
    const QJsonObject places = map(vps, "slots");
    c.u = int(num(places, "used"));
    c.t = int(num(places, "total"));
    return c;
}

std::vector<std::pair<QString, int>> OLiveLayer::buildTotals() const {
    static const char* const kNames[10][2] = {{"bu", "build_used"},        {"bt", "build_total"},   {"eu", "emu_used"},
                                              {"et", "emu_total"},         {"m", "maquinas_online"}, {"mt", "maquinas_total"},
                                              {"u", "vagas_usadas"},       {"t", "vagas_total"},     {"qb", "fila_build"},
                                              {"qe", "fila_emu"}};
    const QJsonObject totals = map(builds, "totals");
    std::vector<std::pair<QString, int>> out;
    for (const auto& n : kNames) out.emplace_back(QLatin1String(n[0]), int(num(totals, n[1])));
    return out;
}

QString OLiveLayer::statusLine(const OActor& actor) const {
    const OLiveFigure* v = figureData(actor);
    if (!v) return {};
    const QString& kind = v->kind;
    const QString& j = textsJoiner();
    if (kind == u"ratt") {
        QString s = this->tr(QStringLiteral("ov3_recep_attendant"), {});
        const auto agent = sim.agents.find(num(v->data, "uid"));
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
        const qint64 seconds = since >= 1 ? qint64(std::floor(wallNow())) - since : 0;
        QString s = this->tr(QStringLiteral("ov3_recep_waiting"), {{QStringLiteral("n"), QString::number(v->pos)}}) + j +
                    this->tr(QStringLiteral("ov3_recep_wait_for"), {{QStringLiteral("m"), textsWaitTime(seconds)}});
        if (!product.isEmpty()) s += j + product;
        return s;
    }
    if (kind == u"task") {
        const QJsonObject work = map(v->data, "work");
        if (v->finished && v->failure) {
            const QString reason = str(*v->failure, "reason");
            return this->tr(QStringLiteral("ov3_fail"),
                      {{QStringLiteral("r"), this->tr(QStringLiteral("ov3_reason_") + (reason.isEmpty() ? QStringLiteral("error") : reason), {})}});
        }
        if (v->finished) return this->tr(QStringLiteral("ov3_done"), {});
        if (str(v->data, "state") == u"queue")
            return this->tr(QStringLiteral("ov3_queue_pos"), {{QStringLiteral("n"), str(v->data, "queue_pos", QStringLiteral("?"))}});
        QString s = this->tr(QStringLiteral("ov3_phase_") + str(work, "phase", QStringLiteral("working")), {});
        const QString project = str(work, "project");
        if (!project.isEmpty()) s += j + project;
        return s;
    }
    if (v->finished) return this->tr(v->failure ? QStringLiteral("ov3_b_failed") : QStringLiteral("ov3_b_done"), {});
    if (kind == u"queue" || kind == u"qemu") return this->tr(QStringLiteral("ov3_queue_pos"), {{QStringLiteral("n"), QString::number(v->pos)}});
    if (kind == u"emu") return this->tr(QStringLiteral("ov3_b_emu"), {}) + j + str(v->data, "mlabel");
    return this->tr(QStringLiteral("ov3_b_build"), {}) + j + str(v->data, "mlabel");
}

}  // namespace quilta::office

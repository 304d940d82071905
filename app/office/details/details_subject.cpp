// The details dialog's subject: its kind, header texts and subject lines, and the list builders
// that every kind of tab shares (key figures, hour charts, the people in a room).
#include "office/details/details_model.h"

#include "office/overlay/office_texts.h"

#include <cmath>

namespace quilta::office {

namespace {

// Works out what kind of subject the dialog has and builds its header, its lines and the lists
// shared by the tabs. kindOf decides first, and header and subjectLines branch on its answer; the
// line builders for jobs and characters then rely on that decision having been made. Documents
// come through small accessors that give an empty object when there is no live layer, so loops
// over them simply find nothing. Texts go through copyText, and time comes from the context's
// clock with the system clock as fallback.
QString dDash(const QJsonObject& o, const char* key) {
    const QString s = detStr(o, key);
    return s.isEmpty() ? QStringLiteral("—") : s;
}

// A figure as received: numbers without a fraction as integers, texts as they are.
QString dFigure(const QJsonValue& v) {
    // Fifteen significant digits print 3.0 as "3" and 2.5 as "2.5" without the binary tail of a
    // double; from 1e15 upwards the result switches to exponent form.
    if (v.isDouble()) return QString::number(v.toDouble(), 'g', 15);
    if (v.isString()) return v.toString();
    return {};
}

const QColor kDim(0xA7, 0xA1, 0xBD);

}  // namespace

// An actor takes precedence: when one is given, room_ becomes null even if a room was passed too.
// The test reads the member actor_, which is declared before room_ and so is already set; the
// parameter has been moved from by then. The room is held as a plain pointer and not owned, so it
// must outlive this object.
OfficeDetailsContent::OfficeDetailsContent(OfficeDetailsContext ctx, OActorP actor, ORoom* room)
    : ctx_(std::move(ctx)), actor_(std::move(actor)), room_(actor_ ? nullptr : room) {}

QString OfficeDetailsContent::copyText(const QString& key, const OTrParams& params) const {
    if (ctx_.tr) return ctx_.tr(key, params);
    // Without a translator the key itself serves as the text, with any "{name}" in it replaced
    // from params.
    QString text = key;
    for (auto it = params.begin(); it != params.end(); ++it) text.replace(u'{' + it.key() + u'}', it.value());
    return text;
}

qint64 OfficeDetailsContent::nowSecs() const {
    const QDateTime now = ctx_.now ? ctx_.now() : QDateTime::currentDateTimeUtc();
    // Milliseconds are cut down to whole seconds, the unit that "started" in the job records is
    // compared in.
    return now.toMSecsSinceEpoch() / 1000;
}

QString OfficeDetailsContent::statusOf(const OActor& a) const {
    return officeStatusOf(a, ctx_.layer, [this](const QString& key) { return copyText(key); });
}

std::optional<QString> OfficeDetailsContent::roomNote(const QString& key) const {
    const QString name = QStringLiteral("roomnote_") + key;
    const QString text = copyText(name);
    // A note is taken as missing when the lookup hands back its own key, so "roomnote_hall" coming
    // back means no note. This relies on the translator returning unknown keys unchanged, and a
    // real note must not begin with "roomnote_".
    if (text.startsWith(QLatin1String("roomnote_"))) return std::nullopt;
    return text;
}

// These four return a copy of the layer's current document, so two calls in one build may be made
// freely but a long loop should hold one copy, as serverLines does with builds().
QJsonObject OfficeDetailsContent::vps() const { return ctx_.layer ? ctx_.layer->vps : QJsonObject(); }
QJsonObject OfficeDetailsContent::builds() const { return ctx_.layer ? ctx_.layer->builds : QJsonObject(); }
QJsonObject OfficeDetailsContent::reception() const { return ctx_.layer ? ctx_.layer->reception : QJsonObject(); }
QJsonObject OfficeDetailsContent::fronts() const { return ctx_.layer ? ctx_.layer->fronts : QJsonObject(); }

// The order of the tests matters: a missing actor means a room, presence data wins over a live
// figure, and whatever matches nothing ends as a character. A task actor without a figure, or with
// a figure of another kind, is therefore a character too. The answers "task", "job" and
// "reception" are given only when figureData found a record, and header and jobLines use that
// record without checking it again.
QString OfficeDetailsContent::kindOf() const {
    if (!actor_) return QStringLiteral("room");
    if (actor_->data.value(QLatin1String("presence")).isObject()) return QStringLiteral("presence");
    const OLiveFigure* rec = ctx_.layer ? ctx_.layer->figureData(*actor_) : nullptr;
    if (actor_->kind == u"task" && rec) {
        if (rec->kind == u"task") return QStringLiteral("task");
        if (rec->kind == u"build" || rec->kind == u"queue" || rec->kind == u"emu" || rec->kind == u"qemu")
            return QStringLiteral("job");
        if (rec->kind == u"ratt" || rec->kind == u"rclient") return QStringLiteral("reception");
    }
    return QStringLiteral("character");
}

OHeader OfficeDetailsContent::header() const {
    OHeader h;
    h.actor = actor_;
    if (!actor_) {
        h.kicker = copyText(QStringLiteral("room_label"));
        // The room's key stands in when the context has no naming function; with neither actor nor
        // room the title is empty.
        h.title = room_ ? (ctx_.roomName ? ctx_.roomName(*room_) : room_->key) : QString();
        if (room_) h.badge = officeLogoOf(room_->key, ctx_.baseUrl);
        return h;
    }
    h.title = actor_->name;
    const QString kind = kindOf();
    // May be null here, but the branches that read it are those where kindOf has already found the
    // same record.
    const OLiveFigure* rec = ctx_.layer ? ctx_.layer->figureData(*actor_) : nullptr;
    if (kind == u"presence") {
        h.kicker = copyText(QStringLiteral("ov3_p_title"));
    } else if (kind == u"task") {
        h.kicker = copyText(QStringLiteral("ov3_task"));
        const QString tag = detStr(rec->data, "model_tag");
        if (!tag.isEmpty()) h.kicker += QStringLiteral(" · ") + tag;
    } else if (kind == u"job") {
        // "emu" and "qemu" share the emulator label; the other two job kinds, "build" and "queue",
        // get the build label.
        h.kicker = copyText(rec->kind == u"emu" || rec->kind == u"qemu" ? QStringLiteral("ov3_b_emu") : QStringLiteral("ov3_b_build"));
    } else if (kind == u"reception") {
        h.kicker = copyText(rec->kind == u"ratt" ? QStringLiteral("ov3_recep_attendant") : QStringLiteral("ov3_recep_client"));
    } else {
        h.kicker = actor_->kind == u"agent" ? QStringLiteral("AI") : copyText(QStringLiteral("room_department"));
    }
    return h;
}

OElem OfficeDetailsContent::statusLine() const {
    if (!actor_) return OElem::line({});
    return OElem::line(statusOf(*actor_), officeHex(actor_->tagColor));
}

OElem OfficeDetailsContent::signLine(const QString& text, QColor c) const { return OElem::line(text, c); }

OElems OfficeDetailsContent::subjectLines() const {
    const QString kind = kindOf();
    if (kind == u"presence")
        return {OElem::line(copyText(QStringLiteral("ov3_p_online"))), OElem::dimLine(copyText(QStringLiteral("ov3_p_legend")))};
    if (kind == u"job") return jobLines();
    if (kind == u"character") return characterLines();
    if (kind == u"room" && room_) {
        // The machine list needs the builds document to say "available" with a JSON true.
        // Otherwise the server room is described like any other room. This check also guarantees
        // the layer that serverLines reads without testing.
        if (room_->key == u"server" && ctx_.layer && ctx_.layer->builds.value(QLatin1String("available")) == QJsonValue(true))
            return serverLines();
        return roomLines();
    }
    // Tasks and reception figures have no subject lines, nor does a dialog without actor and room.
    return {};
}

OElems OfficeDetailsContent::jobLines() const {
    // Call only when kindOf says "job": the record and the layer are used below without a null
    // check.
    const OLiveFigure* rec = (ctx_.layer ? ctx_.layer->figureData(*actor_) : nullptr);
    const QJsonObject d = rec->data;
    OElems out;
    out.push_back(OElem::line(ctx_.layer->statusLine(*actor_), officeHex(actor_->tagColor)));
    if (const QString l = detStr(d, "mlabel"); !l.isEmpty()) out.push_back(OElem::line(l));
    if (full()) {
        if (const QString n = detStr(d, "name"); !n.isEmpty()) out.push_back(OElem::dimLine(n));
        if (const QString s = detStr(d, "step"); !s.isEmpty())
            out.push_back(OElem::line(copyText(QStringLiteral("ov3_b_step"), {{QStringLiteral("s"), s}})));
    }
    const QJsonValue started = d.value(QLatin1String("started"));
    // The start is in epoch seconds, and 0 or a missing value leaves the line out. Started at
    // 996280 and read at 1000000, the job has run 3720 seconds, shown as "1h02". A start ahead of
    // the clock gives a negative span, which officeDuration shows as "0min".
    if (started.isDouble() && qint64(started.toDouble()) > 0)
        out.push_back(OElem::line(copyText(QStringLiteral("ov3_running_for"),
                                     {{QStringLiteral("m"), officeDuration(nowSecs() - qint64(started.toDouble()))}})));
    // The empty heading makes a section of its own for the source note, apart from the job's
    // facts.
    out.push_back(OElem::section({}, {OElem::dimLine(copyText(QStringLiteral("ov3_b_src")))}));
    return out;
}

OElems OfficeDetailsContent::characterLines() const {
    OElems out;
    out.push_back(statusLine());
    if (actor_->intent && actor_->intent->requester) {
        const QString name = detStr(*actor_->intent->requester, "name");
        if (!name.isEmpty()) out.push_back(OElem::dimLine(name));
    }
    // Action logs are for agents and the full view only.
    if (full() && actor_->kind == u"agent") {
        for (const QJsonValue& v : detList(vps(), "resolver")) {
            if (!v.isObject()) continue;
            const QJsonObject entry = v.toObject();
            const QJsonArray actions = detList(entry, "actions");
            // A busy entry with no actions is passed over, so a later one that has some can still
            // be shown.
            if (actions.isEmpty()) continue;
            if (entry.value(QLatin1String("busy")) != QJsonValue(true)) continue;
            OElems lines;
            for (const QJsonValue& a : actions) {
                const QJsonObject action = a.isObject() ? a.toObject() : QJsonObject();
                lines.push_back(OElem::line(detStr(action, "ts") + QStringLiteral("  ") + detStr(action, "step")));
            }
            out.push_back(OElem::section(copyText(QStringLiteral("ov3_resolver_actions")), std::move(lines)));
            // Only the first busy entry with actions is shown.
            break;
        }
    }
    return out;
}

OElems OfficeDetailsContent::serverLines() const {
    const bool isFull = full();
    OTrParams totals;
    // The totals become text once and serve both lines below: the first receives the whole set as
    // parameters, the second picks "u", "t", "qb" and "qe" from it.
    for (const auto& [name, value] : ctx_.layer->buildTotals()) totals.insert(name, QString::number(value));
    OElems out;
    out.push_back(OElem::line(copyText(QStringLiteral("ov3_sign_builds"), totals), QColor(0xFF, 0xB3, 0x47)));
    out.push_back(OElem::line(copyText(QStringLiteral("ov3_b_slots"), {{QStringLiteral("u"), totals.value(QStringLiteral("u"))},
                                                                  {QStringLiteral("t"), totals.value(QStringLiteral("t"))}}) +
                              QStringLiteral(" · ") + copyText(QStringLiteral("ov3_b_queue_build"), {{QStringLiteral("n"), totals.value(QStringLiteral("qb"))}}) +
                              QStringLiteral(" · ") + copyText(QStringLiteral("ov3_b_queue_emu"), {{QStringLiteral("n"), totals.value(QStringLiteral("qe"))}})));
    const QJsonObject b = builds();
    for (const QJsonValue& mv : detList(b, "machines")) {
        const QJsonObject m = mv.isObject() ? mv.toObject() : QJsonObject();
        const QJsonObject B = detMap(m, "build"), E = detMap(m, "emu");
        QString heading = detStr(m, "label");
        // Anything but a JSON true counts as offline, a missing flag included.
        if (m.value(QLatin1String("online")) != QJsonValue(true)) heading += QStringLiteral(" · ") + copyText(QStringLiteral("ov3_b_offline"));
        OElems lines;
        const QJsonValue total = B.value(QLatin1String("total"));
        // A machine whose build total is 0 or absent has no build line, while the emulator line
        // after it is always written. One used of two reads "1/2".
        if (total.isDouble() && total.toDouble() > 0)
            lines.push_back(OElem::line(copyText(QStringLiteral("ov3_b_build")) + QStringLiteral(": ") + dFigure(B.value(QLatin1String("used"))) +
                                        u'/' + dFigure(total)));
        lines.push_back(OElem::line(copyText(QStringLiteral("ov3_b_emu")) + QStringLiteral(": ") + dFigure(E.value(QLatin1String("used"))) + u'/' +
                                    dFigure(E.value(QLatin1String("total")))));
        // The presence of cpu_pct decides for the whole line; memory or disk figures missing
        // beside it show as a dash.
        if (isFull && m.contains(QLatin1String("cpu_pct")))
            lines.push_back(OElem::dimLine(copyText(QStringLiteral("ov3_b_cpu"), {{QStringLiteral("c"), dDash(m, "cpu_pct")},
                                                                          {QStringLiteral("m"), dDash(m, "mem_used_pct")},
                                                                          {QStringLiteral("d"), dDash(m, "disk_free_gb")}})));
        // Outside the full view each running job still gets a line, with a general word in place
        // of its name, so the amount of work can be seen but not what it is. The emulators below
        // follow the same rule.
        for (const QJsonValue& r : detList(m, "running"))
            lines.push_back(OElem::line(QStringLiteral("🔨 ") + (isFull ? detStr(r.toObject(), "name") : copyText(QStringLiteral("ov3_b_builder")))));
        for (const QJsonValue& e : detList(m, "emulators"))
            lines.push_back(OElem::line(QStringLiteral("📱 ") + (isFull ? detStr(e.toObject(), "name") : copyText(QStringLiteral("ov3_b_emu_actor")))));
        if (detStr(m, "kind") == u"vps") lines.push_back(OElem::dimLine(copyText(QStringLiteral("ov3_b_vps_note"))));
        out.push_back(OElem::section(heading, std::move(lines)));
    }
    const QJsonArray recent = detList(b, "recent");
    if (!recent.isEmpty()) {
        OElems lines;
        for (const QJsonValue& r : recent) {
            const QJsonObject o = r.isObject() ? r.toObject() : QJsonObject();
            // Only a JSON true earns the tick; a build without a result shows the cross.
            lines.push_back(OElem::line(QString(o.value(QLatin1String("ok")) == QJsonValue(true) ? QStringLiteral("✔") : QStringLiteral("✖")) +
                                        u' ' + (isFull ? detStr(o, "name") : copyText(QStringLiteral("ov3_b_builder")))));
        }
        out.push_back(OElem::section(copyText(QStringLiteral("ov3_b_recent")), std::move(lines)));
    }
    out.push_back(OElem::section({}, {OElem::dimLine(copyText(QStringLiteral("ov3_b_src")))}));
    return out;
}

OElems OfficeDetailsContent::roomLines() const {
    OElems out;
    if (ctx_.layer) {
        const QString suffix = ctx_.layer->roomSuffix(room_->key);
        if (!suffix.isEmpty()) out.push_back(OElem::line(suffix, QColor(0x8F, 0xD6, 0xFF)));
    }
    if (const auto note = roomNote(room_->key)) out.push_back(OElem::dimLine(*note));
    const std::vector<OActorP> in = inRoom(*room_);
    if (!in.empty()) {
        OElems lines;
        // The heading gives the full number while the lines stop at 12, so 15 people show as "15"
        // above twelve names.
        for (size_t i = 0; i < in.size() && i < 12; ++i)
            lines.push_back(OElem::line(in[i]->name + QStringLiteral(" · ") + statusOf(*in[i])));
        out.push_back(OElem::section(QString::number(in.size()), std::move(lines)));
    }
    return out;
}

// ---- shared builders

OElem OfficeDetailsContent::kpis(std::vector<std::optional<std::pair<QString, QString>>> pairs) const {
    std::vector<std::pair<QString, QString>> kept;
    // Empty pairs are dropped and the rest keep their order, which lets callers pass a tile that
    // applies only sometimes without filtering the list themselves.
    for (auto& p : pairs)
        if (p) kept.push_back(std::move(*p));
    return OElem::kpiTiles(std::move(kept));
}

OElem OfficeDetailsContent::hoursOf(std::vector<OHourSeries> series, const QString& note) const {
    OHoursChart chart;
    // Series without 24 counts are stored too; leaving them out of sums and bars is the work of
    // OHoursChart::kept.
    chart.series = std::move(series);
    chart.note = note;
    chart.emptyText = copyText(QStringLiteral("ov3_today_none"));
    chart.tableLabel = copyText(QStringLiteral("ov3_table"));
    // Uses the same clock as nowSecs, so a fixed clock in the context governs the marked hour as
    // well as the running times.
    chart.hour = officeHourJst(ctx_.now ? ctx_.now() : QDateTime::currentDateTimeUtc());
    return OElem::hours(std::move(chart));
}

OElem OfficeDetailsContent::hours(const std::vector<std::pair<QString, QJsonValue>>& series, const QString& note) const {
    std::vector<OHourSeries> made;
    // Takes raw JSON where hoursOf takes finished counts. A value that is not a list of exactly 24
    // becomes an empty series under its label instead of failing.
    for (const auto& [label, source] : series) made.emplace_back(label, officeHourSeries(source));
    return hoursOf(std::move(made), note);
}

std::vector<OActorP> OfficeDetailsContent::inRoom(const ORoom& room) const {
    std::vector<OActorP> out;
    // Positions come from the simulation and rooms from the world; without either the room counts
    // as empty.
    if (!ctx_.sim || !ctx_.world) return out;
    for (const OActorP& a : ctx_.sim->actors) {
        if (!a || !a->visible) continue;
        // Tiles are 16 units wide, and y is moved up by 4 before the division, so an actor on the
        // upper edge of a tile still belongs to the one above. At x 40 the column is 2; y 52 gives
        // row 3, but y 51 gives row 2. floor keeps positions below 0 out of tile 0, where a plain
        // cast would put them.
        const int col = int(std::floor(a->x / 16)), row = int(std::floor((a->y - 4) / 16));
        // Compares addresses, not keys, so the argument must be the world's own room object; a
        // copy of it would match nobody.
        if (ctx_.world->roomAt(col, row) == &room) out.push_back(a);
    }
    return out;
}

OElems OfficeDetailsContent::peopleList(const std::vector<OActorP>& actors) const {
    // An empty room gives one dim line, so the tab never ends up blank.
    if (actors.empty()) return {OElem::dimLine(copyText(QStringLiteral("ov3_now_none")))};
    OElems out;
    for (size_t i = 0; i < actors.size() && i < 12; ++i) {
        ORowElem row;
        row.lead = ORowElem::Lead::Actor;
        row.leadSize = 26;
        row.actor = actors[i];
        row.title = actors[i]->name + QStringLiteral(" · ") + statusOf(*actors[i]);
        // The tap keeps its own copies of the actor handle and both functions instead of this
        // object, because close() runs first and the content may be gone by the time select is
        // called.
        const OActorP who = actors[i];
        const auto close = ctx_.close;
        const auto select = ctx_.select;
        row.tap = [who, close, select] {
            if (close) close();
            if (select) select(who);
        };
        out.push_back(OElem::rowOf(std::move(row)));
    }
    // The line counts those left out: 15 actors give 12 rows and 3 more.
    if (actors.size() > 12)
        out.push_back(OElem::dimLine(copyText(QStringLiteral("ov3_more"), {{QStringLiteral("n"), QString::number(actors.size() - 12)}})));
    return out;
}

}  // namespace quilta::office

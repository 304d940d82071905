// The tabs of the details dialog for characters, machines and the server room, the reception and
// the work queue with its tasks; the task and reception lists.
#include "office/details/details_model.h"

#include "office/overlay/office_texts.h"

#include <cmath>

namespace quilta::office {

namespace {

// An absent key and an empty text must look alike here: if detStr yields an empty string, the
// fallback is used. With "0" as fallback, a tile shows 0 instead of staying blank.
QString tOr(const QJsonObject& o, const char* key, const QString& fallback) {
    const QString s = detStr(o, key);
    return s.isEmpty() ? fallback : s;
}

// Starts from 0, so an empty series adds up to 0 and a series of 2, 0 and 5 gives 7.
int tSum(const std::vector<int>& v) {
    int s = 0;
    for (int x : v) s += x;
    return s;
}

// The sky colour marks the signs of lobby and hub and the state line of a task row; the grey one
// is for the account and requester lines below that state.
const QColor kTabSky(0x8F, 0xD6, 0xFF);
const QColor kTabGrey(0xA7, 0xA1, 0xBD);

using Kpi = std::optional<std::pair<QString, QString>>;

}  // namespace

// Picks the tab set by a fixed order of tests. A room is handled before an actor, so if both are
// set the actor is ignored. Each builder relies on this choice, since it uses room_ or actor_
// without testing it again.
std::vector<OTab> OfficeDetailsContent::tabs() const {
    const OElems lines = subjectLines();
    // The presence test comes before the tests on the room key, so a room listed in presence gets
    // the presence tabs even if its key is server, lobby or hub.
    if (room_ && ctx_.layer && ctx_.layer->presence.rooms.contains(room_->key))
        return presenceTabs(lines, ctx_.layer->presence.rooms.value(room_->key));
    // With neither an actor nor a room there is just one tab. After this line and the room branch
    // below, which returns in each case, actor_ is known to be set and may be dereferenced.
    if (!actor_ && !room_) return {{QStringLiteral("summary"), lines}};
    if (room_) {
        if (room_->key == u"server") return machineTabs(lines, true);
        if (room_->key == u"lobby") return receptionTabs(true);
        if (room_->key == u"hub") return hubTabs();
        return roomTabs(lines);
    }
    // The live record decides what an actor stands for. An actor without a record is a plain
    // character, known record kinds get their own tabs, and the remaining kinds fall through to
    // the machine tabs.
    const OLiveFigure* rec = ctx_.layer ? ctx_.layer->figureData(*actor_) : nullptr;
    if (!rec) return characterTabs(lines);
    if (rec->kind == u"task") return taskTabs();
    if (rec->kind == u"rclient" || rec->kind == u"ratt") return receptionTabs(false);
    return machineTabs(lines, false);
}

// Needs actor_ to be set. The prepared lines go under the second tab, while the summary is built
// here from the status line and one tile for the room.
std::vector<OTab> OfficeDetailsContent::characterTabs(const OElems& lines) const {
    OElems summary{statusLine()};
    Kpi roomTile;
    if (ctx_.world) {
        // Converts world pixels to tiles of 16 px, with y moved up by 4 first. An actor at x 40, y
        // 66 gives column 2 and row 3, since 62 / 16 is 3.875; without the shift it would be row
        // 4. Using floor keeps slightly negative positions at -1 instead of 0.
        const int col = int(std::floor(actor_->x / 16)), row = int(std::floor((actor_->y - 4) / 16));
        const ORoom* r = ctx_.world->roomAt(col, row);
        // In a corridor, or outside the rooms, roomTile stays empty and is handed to kpis as an
        // empty optional. If no naming callback is set, the raw room key serves as the name.
        if (r && !r->corridor)
            roomTile = std::pair(ctx_.roomName ? ctx_.roomName(*r) : r->key, copyText(QStringLiteral("room_label")));
    }
    summary.push_back(kpis({roomTile}));
    // Hourly events are looked up for agents alone. Other characters pass no series at all, so
    // they get a chart element without data while the tab itself stays in place. The clock
    // callback is optional too, with the system time in UTC as the fallback.
    OElem chart = actor_->kind == u"agent"
                      ? hoursOf({{copyText(QStringLiteral("ov3_lg_events")),
                                   officeAgentEventHours(ctx_.sim ? ctx_.sim->live : QJsonObject(), actor_->id,
                                                 ctx_.now ? ctx_.now() : QDateTime::currentDateTimeUtc())}},
                                 {})
                      : hoursOf({}, {});
    return {{QStringLiteral("summary"), summary},
            {QStringLiteral("now"), lines},
            {QStringLiteral("today"), {chart}},
            {QStringLiteral("details"), {OElem::dimLine(copyText(QStringLiteral("real_data")))}}};
}

OElem OfficeDetailsContent::taskChart() const {
    // The hour values are handed on as raw JSON, so a missing key arrives as an undefined value
    // and hours() has to cope with it. The same chart serves the hub and a single task, and it
    // covers the whole queue in both cases.
    const QJsonObject h = detMap(vps(), "hours");
    return hours({{copyText(QStringLiteral("ov3_lg_started")), h.value(QLatin1String("started"))},
                   {copyText(QStringLiteral("ov3_lg_done")), h.value(QLatin1String("done"))},
                   {copyText(QStringLiteral("ov3_lg_failed")), h.value(QLatin1String("failed"))}},
                  copyText(QStringLiteral("ov3_today_tasks")));
}

OElem OfficeDetailsContent::buildChart() const {
    // The data comes from the builds feed and not from the selected actor, so the server room and
    // a single machine show the same chart.
    const QJsonObject h = detMap(builds(), "hours");
    return hours({{copyText(QStringLiteral("ov3_lg_ok")), h.value(QLatin1String("ok"))}, {copyText(QStringLiteral("ov3_lg_fail")), h.value(QLatin1String("fail"))}},
                  copyText(QStringLiteral("ov3_today_builds")));
}

OElem OfficeDetailsContent::receptionChart() const {
    // Reads the counts of the whole reception, so the chart is the same for the lobby and for a
    // figure standing in it.
    const QJsonObject h = detMap(reception(), "hours");
    return hours({{copyText(QStringLiteral("ov3_lg_new")), h.value(QLatin1String("new"))}, {copyText(QStringLiteral("ov3_lg_msgs")), h.value(QLatin1String("msgs"))}},
                  copyText(QStringLiteral("ov3_today_recep")));
}

// The server flag tells which pointer is valid: with true the code reads room_, with false it
// builds the status line of the actor. Passing true without a room would dereference a null
// pointer.
std::vector<OTab> OfficeDetailsContent::machineTabs(const OElems& lines, bool server) const {
    int u = 0, t = 0, qb = 0, m = 0;
    if (ctx_.layer)
        for (const auto& [name, value] : ctx_.layer->buildTotals()) {
            // The totals arrive as name and value pairs in no assumed order. Unmatched names are
            // skipped, an absent name leaves its count at 0, and if a name came twice the last
            // value would win.
            if (name == u"u") u = value;
            else if (name == u"t") t = value;
            else if (name == u"qb") qb = value;
            else if (name == u"m") m = value;
        }
    // Joins two counts into a single tile text, so 3 and 8 become 3/8.
    const QString ut = QString::number(u) + u'/' + QString::number(t);
    OElems summary;
    // The server room gets the sign of the room and an extra queue tile; a single machine gets its
    // status line and no queue count, as the queue does not belong to one machine.
    if (server) {
        summary.push_back(signLine(ctx_.layer ? ctx_.layer->roomSuffix(room_->key) : QString(), QColor(0xFF, 0xB3, 0x47)));
        summary.push_back(kpis({std::pair(ut, QStringLiteral("BUILD+EMU")), std::pair(QString::number(qb), copyText(QStringLiteral("ov3_k_queue"))),
                                 std::pair(QString::number(m), copyText(QStringLiteral("ov3_k_machines")))}));
    } else {
        summary.push_back(statusLine());
        summary.push_back(kpis({std::pair(ut, QStringLiteral("BUILD+EMU")), std::pair(QString::number(m), copyText(QStringLiteral("ov3_k_machines")))}));
    }
    return {{QStringLiteral("summary"), summary},
            {QStringLiteral("now"), lines},
            {QStringLiteral("today"), {buildChart()}},
            {QStringLiteral("details"), {OElem::dimLine(copyText(QStringLiteral("ov3_b_src")))}}};
}

// With lobby true the subject is a room and actor_ is not touched; with false actor_ must be set.
// The list and the chart are the same for both, so just the summary head and the details differ.
std::vector<OTab> OfficeDetailsContent::receptionTabs(bool lobby) const {
    const QJsonObject totals = detMap(reception(), "totals");
    const Kpi w = std::pair(tOr(totals, "waiting", QStringLiteral("0")), copyText(QStringLiteral("ov3_k_waiting")));
    const Kpi s = std::pair(tOr(totals, "serving", QStringLiteral("0")), copyText(QStringLiteral("ov3_k_serving")));
    OElems summary;
    summary.push_back(lobby ? signLine(ctx_.layer ? ctx_.layer->receptionSign() : QString(), kTabSky) : statusLine());
    summary.push_back(kpis({w, s}));
    OElems details;
    if (lobby) {
        // A visitor's own facts are shown for the rclient kind alone. For another kind, or without
        // a layer or record, the details hold no more than the source line added after this block.
        details.push_back(OElem::dimLine(copyText(QStringLiteral("roomnote_lobby"))));
    } else if (const OLiveFigure* rec = (ctx_.layer ? ctx_.layer->figureData(*actor_) : nullptr); rec && rec->kind == u"rclient") {
        const QJsonObject c = rec->data;
        QString text = copyText(detStr(c, "kind") == u"report" ? QStringLiteral("ov3_recep_report") : QStringLiteral("ov3_recep_chat"));
        text += QStringLiteral(" · ") + detStr(c, "product");
        // Compares with a JSON true, so a number 1 or the text "true" does not count as a handoff.
        if (c.value(QLatin1String("handoff")) == QJsonValue(true)) text += QStringLiteral(" · ") + copyText(QStringLiteral("ov3_recep_handoff"));
        details.push_back(OElem::line(text));
    }
    details.push_back(OElem::dimLine(copyText(QStringLiteral("ov3_recep_src"))));
    return {{QStringLiteral("summary"), summary},
            {QStringLiteral("now"), recepList()},
            {QStringLiteral("today"), {receptionChart()}},
            {QStringLiteral("details"), details}};
}

std::vector<OTab> OfficeDetailsContent::hubTabs() const {
    const std::vector<QJsonObject> tasks = detMaps(vps(), "tasks");
    int q = 0;
    // Adds 1 for each task whose state is not running, so paused tasks, tasks held by quota and
    // tasks without a state count as queued. With 5 tasks of which 2 run, q is 3 and the running
    // tile shows n - q, which is 2.
    for (const QJsonObject& t : tasks) q += detStr(t, "state") != u"running";
    const int n = int(tasks.size());
    const QJsonObject h = detMap(vps(), "hours");
    // The day's totals are summed from the same hourly values the chart uses, so tile and chart
    // rest on one source and not on the length of the recent list.
    const int done = tSum(officeHourSeries(h.value(QLatin1String("done")))), failed = tSum(officeHourSeries(h.value(QLatin1String("failed"))));
    OElems summary;
    summary.push_back(signLine(ctx_.layer ? ctx_.layer->roomSuffix(room_->key) : QString(), kTabSky));
    summary.push_back(kpis({std::pair(QString::number(q), copyText(QStringLiteral("ov3_k_queue"))),
                             std::pair(QString::number(n - q), copyText(QStringLiteral("ov3_k_running"))),
                             std::pair(QString::number(done), copyText(QStringLiteral("ov3_k_done_today"))),
                             std::pair(QString::number(failed), copyText(QStringLiteral("ov3_k_failed_today")))}));
    OElems today{taskChart()};
    // The loop takes a non-const reference because it moves the elements out of the temporary
    // list, which lives until the loop ends.
    for (OElem& e : taskList(true)) today.push_back(std::move(e));
    OElems details = taskList();
    // The room note is optional and adds no blank line when absent; the note on actions follows in
    // either case.
    if (const auto note = roomNote(QStringLiteral("hub"))) details.push_back(OElem::dimLine(*note));
    details.push_back(OElem::dimLine(copyText(QStringLiteral("ov3_note_actions"))));
    return {{QStringLiteral("summary"), summary},
            {QStringLiteral("now"), taskList()},
            {QStringLiteral("today"), today},
            {QStringLiteral("details"), details}};
}

// Needs a live record for actor_, which tabs() has found before it comes here. That is why the
// record is used at once, and why another caller would have to make the same test first.
std::vector<OTab> OfficeDetailsContent::taskTabs() const {
    const OLiveFigure* rec = (ctx_.layer ? ctx_.layer->figureData(*actor_) : nullptr);
    const QJsonObject T = rec->data;
    const QJsonObject Wk = detMap(T, "work");
    const qint64 started = detSecs(T, "started");
    // A start below 1 means no usable start time and gives a dash. Without the test the duration
    // would be counted from the epoch and come out as decades. A start 90 seconds ago passes 90 to
    // officeDuration.
    const QString R = started < 1 ? QStringLiteral("—") : officeDuration(nowSecs() - started);
    Kpi queueTile;
    // Stays empty for a task in another state, so kpis receives an empty optional as its third
    // entry. A queued task without a position shows #?.
    if (detStr(T, "state") == u"queue") queueTile = std::pair(u'#' + tOr(T, "queue_pos", QStringLiteral("?")), copyText(QStringLiteral("ov3_k_queue")));
    OElems summary;
    summary.push_back(kpis({std::pair(R, copyText(QStringLiteral("ov3_k_running_for"))),
                             std::pair(tOr(Wk, "files", QStringLiteral("0")), copyText(QStringLiteral("ov3_k_files"))), queueTile}));
    summary.push_back(statusLine());
    // The title is held back unless full() is true, and an empty title adds no line.
    if (full() && !detStr(T, "title").isEmpty()) summary.push_back(OElem::dimLine(detStr(T, "title")));

    OElems now;
    // The phase is part of the text key, so each phase the feed can send needs a matching text. A
    // missing phase is treated as working.
    QString phase = copyText(QStringLiteral("ov3_phase_") + tOr(Wk, "phase", QStringLiteral("working")));
    if (const QString doing = detStr(Wk, "now"); !doing.isEmpty()) phase += QStringLiteral(" · ") + doing;
    now.push_back(OElem::line(phase));
    std::vector<QJsonObject> actions;
    // Without full() the list stays empty on purpose of the same path: the reader then sees the
    // line for no actions, exactly as for a task that has none yet.
    if (full()) actions = detMaps(Wk, "actions");
    if (actions.empty()) now.push_back(OElem::dimLine(copyText(QStringLiteral("ov3_no_actions"))));
    for (const QJsonObject& a : actions) now.push_back(OElem::line(detStr(a, "ts") + QStringLiteral("  ✎ ") + detStr(a, "text")));
    now.push_back(OElem::dimLine(copyText(QStringLiteral("ov3_note_actions"))));

    return {{QStringLiteral("summary"), summary},
            {QStringLiteral("now"), now},
            {QStringLiteral("today"), {taskChart()}},
            {QStringLiteral("details"), taskDetails(T)}};
}

// Builds the sections in reading order: failure, reason for waiting, engine and requester, median
// time, and the control last. It looks up the record again for the failure, which is stored beside
// the task data and not inside it, so it has the same precondition as taskTabs().
OElems OfficeDetailsContent::taskDetails(const QJsonObject& T) const {
    const OLiveFigure* rec = (ctx_.layer ? ctx_.layer->figureData(*actor_) : nullptr);
    const QJsonObject Wk = detMap(T, "work");
    OElems out;
    if (rec->failure) {
        const QJsonObject f = *rec->failure;
        // A failure without a reason uses the text for error. The retry line is shown in both
        // cases, and just a JSON true selects the positive wording.
        out.push_back(OElem::section(
            copyText(QStringLiteral("ov3_sec_result")),
            {OElem::line(QStringLiteral("⚠ ") + copyText(QStringLiteral("ov3_reason_") + tOr(f, "reason", QStringLiteral("error"))), QColor(0xFF, 0xB4, 0xA8)),
             OElem::dimLine(copyText(f.value(QLatin1String("retry")) == QJsonValue(true) ? QStringLiteral("ov3_retry_yes") : QStringLiteral("ov3_retry_no")))}));
    }
    const QString state = detStr(T, "state");
    // Any state other than running gets this section, also an empty one. A slot reason is tested
    // first and wins over the state, since it can name the total number of slots.
    if (state != u"running") {
        QString text;
        if (detStr(T, "reason") == u"slot") {
            text = copyText(QStringLiteral("ov3_reason_slot"), {{QStringLiteral("n"), tOr(detMap(vps(), "slots"), "total", QStringLiteral("?"))}});
        } else {
            // Quota and paused have their own texts; the rest, including queue and unknown states,
            // share the waiting text, so no text key is built from an unknown state.
            text = copyText(QStringLiteral("ov3_phase_") + (state == u"quota" ? QStringLiteral("quota") : state == u"paused" ? QStringLiteral("paused") : QStringLiteral("waiting")));
        }
        out.push_back(OElem::section(copyText(QStringLiteral("ov3_sec_queue")), {OElem::line(text)}));
    }
    // Account, model and requester appear for full() alone. The cost note is added without a
    // condition inside, so the engine section has at least one line even if account and model are
    // empty.
    if (full()) {
        OElems engine;
        if (const QString a = detStr(Wk, "account"); !a.isEmpty()) engine.push_back(OElem::line(copyText(QStringLiteral("ov3_account")) + QStringLiteral(": ") + a));
        if (const QString m = detStr(Wk, "model"); !m.isEmpty()) engine.push_back(OElem::line(copyText(QStringLiteral("ov3_model")) + QStringLiteral(": ") + m));
        engine.push_back(OElem::dimLine(copyText(QStringLiteral("ov3_note_cost"))));
        out.push_back(OElem::section(copyText(QStringLiteral("ov3_sec_engine")), std::move(engine)));
        if (const QString who = detStr(T, "who"); !who.isEmpty())
            out.push_back(OElem::section(copyText(QStringLiteral("ov3_sec_who")), {OElem::line(who)}));
    }
    const QJsonValue median = Wk.value(QLatin1String("median_secs"));
    // Seconds are rounded to whole minutes: 150 gives 2.5 and shows 3, while 20 shows 0. A median
    // that is no number, or not above zero, leaves the line out.
    if (median.isDouble() && median.toDouble() > 0)
        out.push_back(OElem::dimLine(copyText(QStringLiteral("ov3_median"), {{QStringLiteral("m"), QString::number(qint64(std::round(median.toDouble() / 60)))}})));
    // This element holds the task and no widget, because the model knows nothing of widgets;
    // addOfficeElems later hands the task to a callback that may build one.
    OElem control;
    control.kind = OElem::Kind::Control;
    control.task = T;
    out.push_back(std::move(control));
    return out;
}

OActorP OfficeDetailsContent::taskActorOf(const QString& key) const {
    // An empty key is refused up front, since it would otherwise match the first figure whose
    // record also has an empty key.
    if (!ctx_.sim || !ctx_.layer || key.isEmpty()) return nullptr;
    for (const OActorP& a : ctx_.sim->actors) {
        // Searches the actors one by one and returns the first match. Null entries and actors
        // without a live record are passed over.
        const OLiveFigure* rec = a ? ctx_.layer->figureData(*a) : nullptr;
        if (rec && rec->key == key) return a;
    }
    return nullptr;
}

// Serves two lists with one row layout: open tasks by default, finished ones with recent set. The
// flag changes the source and the wording of the state line; the title, the extra lines and the
// tap work alike.
OElems OfficeDetailsContent::taskList(bool recent) const {
    const QJsonObject q = vps();
    std::vector<QJsonObject> source;
    if (!recent) source = detMaps(q, "tasks");
    else source = detMaps(q, q.contains(QLatin1String("today")) ? "today" : "recent");
    if (!ctx_.layer || source.empty()) return {OElem::dimLine(copyText(QStringLiteral("ov3_now_none")))};
    const bool isFull = full();
    // Read once before the loop, so the ages of all rows are measured against the same moment.
    const qint64 now = nowSecs();
    OElems out;
    for (const QJsonObject& e : source) {
        const QJsonObject work = detMap(e, "work");
        ORowElem row;
        row.lead = ORowElem::Lead::Task;
        row.leadSize = 42;
        row.key = detStr(e, "key");
        row.actor = taskActorOf(row.key);
        row.titleBold = true;
        // Zero means no limit: DetRow wraps such a title over as many lines as it needs.
        row.titleLines = 0;
        // Full view takes the title from the task's own fields; otherwise the layer chooses the
        // name, so the raw title is not put into the row.
        if (isFull) {
            row.title = detFirstStr(e, {"title", "short", "name"});
        } else {
            row.title = ctx_.layer->displayName(e);
        }
        QString state;
        const QString st = detStr(e, "state");
        if (recent) {
            // The feed's failure line without a name: the blank the name leaves goes too.
            state = detStr(e, "outcome") == u"done"
                        ? copyText(QStringLiteral("ov3_done"))
                        : copyText(QStringLiteral("ov3_feed_fail"), {{QStringLiteral("name"), QString()},
                                                               {QStringLiteral("r"), copyText(QStringLiteral("ov3_reason_") + tOr(e, "reason", QStringLiteral("error")))}})
                              .simplified();
        } else if (st == u"queue") {
            // A queued task shows its position and then what it waits for. The folder reason names
            // its argument and so needs full view; without it, or for another reason, the general
            // account text is used.
            state = copyText(QStringLiteral("ov3_queue_pos"), {{QStringLiteral("n"), tOr(e, "queue_pos", QStringLiteral("?"))}}) + QStringLiteral(" · ") +
                    (detStr(e, "reason") == u"folder" && isFull ? copyText(QStringLiteral("ov3_wait_for"), {{QStringLiteral("name"), detStr(e, "reason_arg")}})
                                                              : copyText(QStringLiteral("ov3_account_wait")));
        } else if (const QString doing = detStr(work, "now"); !doing.isEmpty()) {
            // While editing, the current item is set into a sentence; in other phases it is shown
            // as it came. With no current item the phase text is used.
            state = detStr(work, "phase") == u"editing" ? copyText(QStringLiteral("ov3_editing"), {{QStringLiteral("f"), doing}}) : doing;
        } else {
            state = copyText(QStringLiteral("ov3_phase_") + tOr(work, "phase", QStringLiteral("working")));
        }
        row.subs.push_back({state, kTabSky, 12});
        if (isFull) {
            QString account = detStr(work, "account");
            if (account.isEmpty()) account = copyText(st == u"queue" ? QStringLiteral("ov3_account_wait") : QStringLiteral("ov3_account_unknown"));
            // The model recorded for the work goes first, then the one on the task entry, and last
            // a text for unknown, so the line keeps its two parts.
            QString model = tOr(work, "model", detStr(e, "model"));
            if (model.isEmpty()) model = copyText(QStringLiteral("ov3_model_unknown"));
            row.subs.push_back({account + QStringLiteral(" · ") + model, kTabGrey, 12});
            const QString who = detStr(e, "who");
            QString req = who.isEmpty() ? copyText(QStringLiteral("ov3_requester_unknown")) : copyText(QStringLiteral("ov3_requested_by"), {{QStringLiteral("name"), who}});
            const qint64 started = detSecs(e, "started");
            if (started >= 1) req += QStringLiteral(" · ") + copyText(QStringLiteral("ov3_age"), {{QStringLiteral("m"), officeDuration(now - started)}});
            row.subs.push_back({req, kTabGrey, 12});
        }
        // A task without a figure on the floor gets no tap, and the row then stays plain instead
        // of clickable.
        if (row.actor) {
            const OActorP who = row.actor;
            const auto close = ctx_.close;
            const auto select = ctx_.select;
            // The lambda holds copies of the actor pointer and both callbacks, not this, so it
            // does not depend on the object that built the list. Closing comes before selecting,
            // and either callback may be unset.
            row.tap = [who, close, select] {
                if (close) close();
                if (select) select(who);
            };
        }
        out.push_back(OElem::rowOf(std::move(row)));
    }
    return out;
}

OElems OfficeDetailsContent::recepList() const {
    const QJsonObject r = reception();
    // Just a JSON true counts as available. Otherwise one dash is shown, which keeps a feed that
    // cannot be read apart from a reception with no visitors.
    if (r.value(QLatin1String("available")) != QJsonValue(true)) return {OElem::dimLine(QStringLiteral("—"))};
    const qint64 now = nowSecs();
    const auto rowFor = [&](const QJsonObject& c, const QString& marker) {
        ORowElem row;
        row.lead = ORowElem::Lead::Marker;
        row.leadSize = 34;
        row.marker = marker;
        row.titleLines = 2;
        const QJsonValue since = c.value(QLatin1String("since"));
        // Without a numeric start the current time is used, so the wait comes out as 0 and not as
        // the time since the epoch.
        const qint64 from = since.isDouble() ? qint64(since.toDouble()) : now;
        row.title = (ctx_.layer ? ctx_.layer->clientName(c) : QString()) + QStringLiteral(" · ") + detStr(c, "product") + QStringLiteral(" · ") +
                    copyText(detStr(c, "kind") == u"report" ? QStringLiteral("ov3_recep_report") : QStringLiteral("ov3_recep_chat")) + QStringLiteral(" · ") +
                    copyText(QStringLiteral("ov3_recep_wait_for"), {{QStringLiteral("m"), officeDuration(now - from)}});
        return OElem::rowOf(std::move(row));
    };
    OElems out;
    // Visitors being served come first and are not limited in number; the cap below applies to the
    // waiting ones.
    for (const QJsonObject& c : detMaps(r, "serving")) out.push_back(rowFor(c, QStringLiteral("💬")));
    const std::vector<QJsonObject> waiting = detMaps(r, "waiting");
    // At most 12 waiting visitors get a row. With 15 waiting, 12 rows are followed by a line that
    // reports 3 more; with exactly 12 there is no such line.
    for (size_t i = 0; i < waiting.size() && i < 12; ++i) out.push_back(rowFor(waiting[i], u'#' + tOr(waiting[i], "pos", QStringLiteral("?"))));
    if (waiting.size() > 12) out.push_back(OElem::dimLine(copyText(QStringLiteral("ov3_more"), {{QStringLiteral("n"), QString::number(waiting.size() - 12)}})));
    // Reached with an empty list just when nobody is served and nobody waits, since either group
    // adds at least one element.
    if (out.empty()) return {OElem::dimLine(copyText(QStringLiteral("ov3_recep_none")))};
    return out;
}

}  // namespace quilta::office

#pragma once
// The details dialog of the office as plain records: what the dialog shows for its subject (the
// character or room selected when it opened), tab by tab, as a list of display elements that the
// widgets draw. Building the records reads the office's live state afresh at every call and keeps
// nothing, so the dialog's refresh is one more call.
//
// Personal data (task titles, requesters, client names, rosters, sales, action logs, engine lines)
// appear only in the full view; nothing here writes any of them to the log.
#include "office/live/live_layer.h"
#include "office/sim/office_sim.h"
#include "office/world/office_world.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QColor>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QPainter;
class QWidget;

namespace quilta::office {

// ---- readers of the office documents (a wrong type reads as empty or 0)

QString detStr(const QJsonObject& o, const char* key);  // texts as they are, numbers as written
QJsonObject detMap(const QJsonObject& o, const char* key);
// The text of the first key that is present and not null (JSON null counts as missing); empty
// when none is.
QString detFirstStr(const QJsonObject& o, std::initializer_list<const char*> keys);
QJsonArray detList(const QJsonObject& o, const char* key);
std::vector<QJsonObject> detMaps(const QJsonObject& o, const char* key);  // the objects of a list
double detNum(const QJsonObject& o, const char* key);                     // finite numbers only
qint64 detSecs(const QJsonObject& o, const char* key);

// ---- small formatting and counting routines

// A duration: "0min" … "59min", then "1h00", "1h02", "25h00"; negative counts as 0.
QString officeDuration(qint64 seconds);
// The clock time "HH:MM" of epoch seconds in Japan time (UTC+9); below 1 the empty text.
QString officeClockTime(qint64 epochSeconds);
// 24 integers of an hour series (the integer part of numbers, 0 for absent or other values), or
// the empty list when the value is not a list of exactly 24.
std::vector<int> officeHourSeries(const QJsonValue& value);
// The hour of a clock text: the first place where one or two digits, a colon and two digits stand;
// the hour must read 0–23 (one or two digits, not part of a longer number) and a following "am" or
// "pm" is applied. None when there is no such place.
std::optional<int> officeClockHour(const QString& text);
// The hour written at characters 11 and 12 of a server date-time ("YYYY-MM-DD HH…"), strictly two
// digits 00–23; none otherwise.
std::optional<int> officeStampHour(const QString& stamp);
// An agent's events per hour of today (Japan time) in the live document's "events" list.
std::vector<int> officeAgentEventHours(const QJsonObject& live, qint64 uid, const QDateTime& now);
// A room's events per hour in the world document's "events" list.
std::vector<int> officeRoomEventHours(const QJsonObject& worldDoc, const QString& roomKey);
// The current hour in Japan time.
int officeHourJst(const QDateTime& now);

// ---- display elements

// One hour series: legend and counts (24, or empty when the source was not usable).
using OHourSeries = std::pair<QString, std::vector<int>>;

// An hour chart: its series, the caption, the text shown when there is nothing to draw and the
// title of the expandable table.
struct OHoursChart {
    std::vector<OHourSeries> series;
    QString note, emptyText, tableLabel;
    int hour = 0;  // current hour in Japan time when the chart was made
    // The series with 24 counts, in order, and the sum of their counts.
    std::vector<OHourSeries> kept() const;
    int total() const;
    // The accessible description: "label: sum" per kept series, joined by " · ".
    QString description() const;
};

// The bars of a chart on a canvas `width` wide: one shared scale, at least 3 px high.
struct OHourBar {
    int series = 0, hour = 0;
    QRectF rect;
    bool faded = false;
};
std::vector<OHourBar> hourBars(const std::vector<OHourSeries>& kept, int hour, double width);
// The colour of series j.
QColor hourSeriesColor(int j);

// A row of a list: something leading, a title, lines under it, a text at the right, a tap.
struct ORowElem {
    enum class Lead { None, Actor, Task, Marker, Dot, Photo, PersonIcon };
    Lead lead = Lead::None;
    int leadSize = 0;
    OActorP actor;          // Actor, Task (may be null for a task avatar from its key)
    QString key;            // Task: the task's key
    QString marker;         // Marker text; Photo: the picture address
    QString title;
    double titleSize = 13.5;
    bool titleBold = false;
    int titleLines = 1;     // 0: wraps freely
    struct Sub {
        QString text;
        QColor color;
        double size = 12;
    };
    std::vector<Sub> subs;
    QString right;          // a small text at the right (game rows)
    std::function<void()> tap;
};

// One element of a tab's content.
struct OElem {
    enum class Kind { Line, Section, Kpis, Chart, Row, Control };
    Kind kind = Kind::Line;
    QString text;    // Line: the text; Section: the heading as given (shown upper-cased)
    QColor color;    // Line: invalid for white
    bool dim = false;
    std::vector<OElem> children;                    // Section
    std::vector<std::pair<QString, QString>> kpis;  // Kpis: (value, label)
    std::shared_ptr<OHoursChart> chart;             // Chart
    std::shared_ptr<ORowElem> row;                  // Row
    QJsonObject task;                               // Control: the task record

    static OElem line(QString text, QColor c = {}, bool dim = false);
    static OElem dimLine(QString text) { return line(std::move(text), {}, true); }
    static OElem section(QString heading, std::vector<OElem> children);
    static OElem kpiTiles(std::vector<std::pair<QString, QString>> pairs);
    static OElem hours(OHoursChart chart);
    static OElem rowOf(ORowElem row);
    // Every text of the element and its children, in order (tests and accessibility).
    QStringList texts() const;
};
using OElems = std::vector<OElem>;

struct OTab {
    QString id;
    OElems elems;
};

// ---- the dialog's content

// What the dialog reads and what it may do; the office view fills it (`officeDetailsContext`).
struct OfficeDetailsContext {
    OLiveLayer* layer = nullptr;
    OSim* sim = nullptr;
    OWorld* world = nullptr;
    QJsonObject worldDoc;  // the last answer of the world call
    std::function<QString(const QString& key, const OTrParams& params)> tr;
    std::function<QString(const ORoom& room)> roomName;
    std::function<QDateTime()> now;
    QString baseUrl;
    // Draws a character's avatar as the selection card does (false: not drawn).
    std::function<bool(QPainter& p, const OActor& actor, QRectF box)> face;
    // Closes the dialog (set by the dialog); selects a character as a tap in the scene does.
    std::function<void()> close;
    std::function<void(const OActorP& actor)> select;
};

// Header of the dialog.
struct OHeader {
    QString kicker, title;
    OActorP actor;  // picture: the character's avatar
    std::optional<QString> badge;  // else a room's product badge address
};

// The content of one dialog: the subject captured at opening; every call of `tabs` reads the live
// state again.
class OfficeDetailsContent {
public:
    OfficeDetailsContent(OfficeDetailsContext ctx, OActorP actor, ORoom* room);

    QString copyText(const QString& key, const OTrParams& params = {}) const;
    OHeader header() const;
    OElems subjectLines() const;
    std::vector<OTab> tabs() const;

    // Builders shared by the tabs.
    OElem kpis(std::vector<std::optional<std::pair<QString, QString>>> pairs) const;
    OElem hours(const std::vector<std::pair<QString, QJsonValue>>& series, const QString& note) const;
    OElem hoursOf(std::vector<OHourSeries> series, const QString& note) const;
    std::vector<OActorP> inRoom(const ORoom& room) const;
    OElems peopleList(const std::vector<OActorP>& actors) const;
    OElems taskList(bool recent = false) const;
    OElems recepList() const;
    OElems salesList(const std::vector<QJsonObject>& sales) const;
    OElems gameNow(const std::optional<QJsonObject>& game, bool full) const;

    bool full() const { return ctx_.layer && ctx_.layer->full(); }
    qint64 nowSecs() const;
    const OfficeDetailsContext& ctx() const { return ctx_; }
    OfficeDetailsContext& ctx() { return ctx_; }
    const OActorP& actor() const { return actor_; }
    ORoom* room() const { return room_; }

private:
    QString kindOf() const;  // "presence", "task", "job", "reception", "character", "room"
    OElem statusLine() const;
    OElem signLine(const QString& text, QColor c) const;
    OElems roomLines() const;
    OElems serverLines() const;
    OElems jobLines() const;
    OElems characterLines() const;
    std::vector<OTab> characterTabs(const OElems& lines) const;
    std::vector<OTab> machineTabs(const OElems& lines, bool server) const;
    std::vector<OTab> receptionTabs(bool lobby) const;
    std::vector<OTab> hubTabs() const;
    std::vector<OTab> taskTabs() const;
    std::vector<OTab> roomTabs(const OElems& lines) const;
    std::vector<OTab> presenceTabs(const OElems& lines, const QJsonObject& record) const;
    OElems taskDetails(const QJsonObject& task) const;
    OElem taskChart() const;
    OElem buildChart() const;
    OElem receptionChart() const;
    QJsonObject vps() const;
    QJsonObject builds() const;
    QJsonObject reception() const;
    QJsonObject fronts() const;
    QString statusOf(const OActor& a) const;
    OActorP taskActorOf(const QString& key) const;
    std::optional<QString> roomNote(const QString& key) const;

    OfficeDetailsContext ctx_;
    OActorP actor_;
    ORoom* room_;
};

}  // namespace quilta::office

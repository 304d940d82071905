/*
 * Shows recorded connection locations as day cards built from server pages. Filter chips, pull to
 * refresh, the scroll position and reload() lead to load(), which asks LocationApi for a page,
 * folds the reply into state_ and calls rebuild(). rebuild() builds a fresh widget column from
 * state_ alone, so a change becomes visible by altering state_ and rebuilding, not by editing
 * widgets. applyLayout() then decides from the width and the pins between the list alone and the
 * list beside a map. A generation number in state_ ties a reply to the newest request, and a reply
 * to an older one is dropped.
 */
#include "widgets/location/location_history_view.h"

#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/location/location_api.h"
#include "core/location/location_records.h"
#include "core/net/api_exception.h"
#include "core/text/i18n.h"
#include "core/text/short_times.h"
#include "widgets/flags/vareno_flag.h"
#include "widgets/controls.h"
#include "widgets/gy_chip.h"
#include "widgets/icons.h"
#include "widgets/map/quilta_map.h"
#include "widgets/refresh_area.h"
#include "widgets/side_scroll_area.h"
#include "widgets/surfaces.h"
#include "widgets/ui_style.h"
#include "widgets/plain_label.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <QCoro/QCoroTask>

#include <algorithm>

namespace quilta {

namespace {

// Slate is for secondary text and small icons, ink for main text, light for the chevron and the
// retention note, red for errors and deletion.
const QColor kLocHistSlate(0x64, 0x74, 0x8B);
const QColor kLocHistInk(0x1E, 0x29, 0x3B);
const QColor kLocHistLight(0x94, 0xA3, 0xB8);
const QColor kLocHistRed(0xDC, 0x26, 0x26);

// The pixmap is drawn at the label's device pixel ratio while the label is fixed at the logical
// size, so at ratio 2 a 16 px icon still takes 16 px in the row. The label has no parent here; the
// layout it is added to gives it one.
QLabel* locHistIcon(const QString& icon, double px, const QColor& colour, const QString& tip = {}) {
    auto* l = new QLabel;
    l->setPixmap(iconPixmap(icon, px, colour, l->devicePixelRatioF()));
    l->setFixedSize(int(px), int(px));
    if (!tip.isEmpty()) l->setToolTip(tip);
    return l;
}

// A row that answers a click.
class LocHistTapRow : public QWidget {
public:
    // May stay empty, in which case clicks do nothing; the release handler tests it because
    // calling an empty std::function throws.
    std::function<void()> onTap;
    using QWidget::QWidget;

protected:
    // Acts on release, and only inside the row, so pressing and then sliding off cancels the tap.
    // Nothing follows onTap() because a tap rebuilds the list that holds this row.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onTap) onTap();
    }
};

// The grey box of a country without a drawn flag.
class LocHistCodeBox : public QWidget {
public:
    // Takes the text countryMark() gives when there is no flag, such as "?" for a group without a
    // country. The fixed 26 x 18 size keeps group titles aligned whatever the text is.
    explicit LocHistCodeBox(QString code) : code_(std::move(code)) {
        setObjectName(QStringLiteral("loc-country-box"));
        setFixedSize(26, 18);
    }
    QString code() const { return code_; }

protected:
    // The pen is off while the box is filled, so it has no outline, and is set again for the text,
    // which would not be drawn without one.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        smooth(p);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xE2, 0xE8, 0xF0));
        p.drawRoundedRect(QRectF(rect()), 3, 3);
        p.setPen(kLocHistSlate);
        p.setFont(uiFont(9, 600));
        p.drawText(rect(), Qt::AlignCenter, code_);
    }

private:
    QString code_;
};

// Used for failures that are not an ApiException and so carry no server text to show.
QString locHistLoadFailure() { return quilta::tr("Não foi possível carregar.", "読み込めませんでした。", "Could not load."); }

// Prefers the "message" in the reply body to the exception's own message, which is the fallback
// when the body gives none.
QString locHistErrorOf(const ApiException& e) {
    const QString message = asStr(e.body().value(QStringLiteral("message")));
    return message.isEmpty() ? e.message() : message;
}

// Reads facets.<name> from a reply, with name being "platforms" or "apps". Entries that are not
// objects are dropped here, so buildFilters() can read "id" and "count" without checking again.
QJsonArray locHistFacets(const QJsonObject& reply, const char* name) {
    QJsonArray out;
    for (const QJsonValue& v : asList(asMap(reply.value(QStringLiteral("facets"))).value(QLatin1String(name))))
        if (v.isObject()) out.append(v);
    return out;
}

// Drops entries that are not objects, so mergeDays() and the code that walks state_.days receive
// day objects only.
QJsonArray locHistDays(const QJsonObject& reply) {
    QJsonArray out;
    for (const QJsonValue& v : asList(reply.value(QStringLiteral("days"))))
        if (v.isObject()) out.append(v);
    return out;
}

}  // namespace

// header_ is read from options_, not from the parameter, which has been moved from by then; this
// relies on options_ being declared before header_ in the class. The list must exist before
// rebuild(), which fills it, and rebuild() also runs the first applyLayout().
LocationHistoryView::LocationHistoryView(LocationHistoryOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), header_(options_.header) {
    setObjectName(QStringLiteral("loc-history-view"));
    if (header_) {
        // The view takes ownership at once and keeps the header hidden until rebuild() finds a
        // place for it.
        header_->setParent(this);
        header_->hide();
    }
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(0);
    mapBox_ = new QWidget(this);
    auto* mapLayout = new QVBoxLayout(mapBox_);
    mapLayout->setContentsMargins(12, 12, 12, 12);
    mapBox_->hide();
    row_->addWidget(mapBox_, 1);
    listBox_ = new QWidget(this);
    auto* centre = new QHBoxLayout(listBox_);
    centre->setContentsMargins(0, 0, 0, 0);
    list_ = new RefreshArea(listBox_);
    list_->setObjectName(QStringLiteral("loc-history"));
    // The task is returned rather than started and forgotten, so the refresh area can tell when
    // the reload has ended.
    list_->setOnRefresh([this] { return pullRefresh(); });
    centre->addWidget(list_, 1);
    row_->addWidget(listBox_, 1);
    // near the end: by scrolling, or because a page left the list short
    connect(list_->scrollArea()->verticalScrollBar(), &QScrollBar::valueChanged, this, &LocationHistoryView::onScrolled);
    connect(list_->scrollArea()->verticalScrollBar(), &QScrollBar::rangeChanged, this, &LocationHistoryView::onScrolled);
    rebuild();
    fireAndForget(load());
}

LocationHistoryView::~LocationHistoryView() = default;

QScrollArea* LocationHistoryView::scrollArea() const { return list_->scrollArea(); }

QWidget* LocationHistoryView::content() const { return list_->content(); }

// Uses isHidden(), the flag set by applyLayout(), rather than isVisible(), which would also be
// false while the window itself is not shown.
bool LocationHistoryView::mapShown() const { return map_ && !mapBox_->isHidden(); }

void LocationHistoryView::reload() { fireAndForget(load()); }

QCoro::Task<void> LocationHistoryView::pullRefresh() { co_await load(); }

// With a maximum of 2000, the next page is requested once the value passes 1600. A list too short
// to scroll has value and maximum 0, and 0 > -400 holds, so pages keep coming until the list is
// long enough or the cursor is gone.
void LocationHistoryView::onScrolled() {
    QScrollBar* bar = list_->scrollArea()->verticalScrollBar();
    if (state_.cursor && !state_.loading && bar->value() > bar->maximum() - kMoreWithin) fireAndForget(load(true));
}

// A next page gives way to a running request, but a first page does not wait: it raises the
// generation, which makes the reply still under way stale. That is how a filter change overrides a
// slow earlier load.
QCoro::Task<void> LocationHistoryView::load(bool more) {
    if (more && (!state_.cursor || state_.loading)) co_return;
    const int generation = ++state_.generation;
    state_.loading = true;
    if (!more) state_.error.clear();
    // Shows the cleared error or the first spinner before the request starts; days already loaded
    // stay visible meanwhile.
    rebuild();
    // The view may be destroyed while the request runs, and a QPointer turns null when that
    // happens.
    QPointer<LocationHistoryView> self(this);
    // The filters and the cursor are copied before the wait, so the request keeps the values it
    // was started with even if a chip changes state_ meanwhile.
    const QString app = state_.app;
    const QString period = state_.period;
    const QString platform = state_.platform;
    // Without a cursor the request is for the first page, even when state_ still holds the cursor
    // of an earlier list.
    const std::optional<QJsonObject> cursor = more ? state_.cursor : std::nullopt;
    const std::optional<qint64> userId = options_.userId;
    QJsonObject reply;
    std::optional<QString> failure;
    try {
        reply = co_await LocationApi::historyDays(app, cursor, period, platform, userId);
    } catch (const ApiException& e) {
        failure = locHistErrorOf(e);
    } catch (...) {
        failure = locHistLoadFailure();
    }
    // self is tested first, since reading state_ of a destroyed view is invalid. A stale reply
    // leaves without clearing `loading`, because that flag now belongs to the newer request.
    if (!self || generation != state_.generation) co_return;
    if (failure) {
        // Days, facets and cursor are left as they were, so a failed load shows its error above
        // the list already there.
        state_.error = *failure;
    } else {
        const QJsonArray incoming = locHistDays(reply);
        // A first page is merged onto an empty array and so replaces the old days; a next page is
        // joined onto them.
        state_.days = lochistory::mergeDays(more ? state_.days : QJsonArray(), incoming);
        state_.platformFacets = locHistFacets(reply, "platforms");
        state_.appFacets = locHistFacets(reply, "apps");
        const QJsonValue next = reply.value(QLatin1String("next"));
        // Anything but an object in "next" ends the paging: without a cursor, onScrolled() asks
        // for nothing more and the end spinner goes.
        state_.cursor = next.isObject() ? std::optional<QJsonObject>(next.toObject()) : std::nullopt;
        state_.retention = int(asInt(reply.value(QLatin1String("retention_days")), 30));
        state_.loaded = true;
    }
    state_.loading = false;
    rebuild();
}

// An absent argument keeps that filter, while a present but empty string clears it to "all". For
// example, (nullopt, "30d", nullopt) changes the period and keeps app and device.
void LocationHistoryView::setFilters(std::optional<QString> app, std::optional<QString> period, std::optional<QString> platform) {
    if (app) state_.app = *app;
    if (period) state_.period = *period;
    if (platform) state_.platform = *platform;
    // Group ids are built from a date and a position, so under other filters the same id could
    // name a different group and open the wrong one.
    state_.expanded.clear();
    rebuild();
    fireAndForget(load());
}

// Finds a group by rebuilding ids in the same way as buildDay(). Gives an empty object when no
// group matches, for instance after the days have changed.
QJsonObject LocationHistoryView::groupById(const QString& id) const {
    for (const QJsonValue& d : state_.days) {
        const QJsonObject day = d.toObject();
        const QString date = asStr(day.value(QLatin1String("date")));
        int i = 0;
        for (const QJsonValue& g : asList(day.value(QLatin1String("groups")))) {
            // Skipped entries do not use up an index. With [object, null, object] the groups get 0
            // and 1, as in buildDay(); counting differently here would make a tap act on the wrong
            // group.
            if (!g.isObject()) continue;
            if (lochistory::groupId(date, i) == id) return g.toObject();
            ++i;
        }
    }
    return {};
}

// A group of several records opens or closes; a group of one has nothing more to show. In both
// cases the map focus moves to the group if it has a position, and otherwise stays where it was.
// The rebuild hands the new focus to the map through applyLayout().
void LocationHistoryView::tapGroup(const QString& id) {
    const QJsonObject group = groupById(id);
    if (asInt(group.value(QLatin1String("count"))) > 1) {
        if (state_.expanded.contains(id)) state_.expanded.remove(id);
        else state_.expanded.insert(id);
    }
    if (const std::optional<LatLng> at = lochistory::groupFocus(group)) state_.focus = at;
    rebuild();
}

QCoro::Task<void> LocationHistoryView::runDelete() {
    QPointer<LocationHistoryView> self(this);
    // A local copy keeps the callable alive until its task ends, even if the view and its options_
    // are destroyed during the wait.
    std::function<QCoro::Task<void>()> action = options_.onDeleteAll;
    if (action) co_await action();
    // The action may have led to the view being closed, so this comes before load(), which uses
    // its members.
    if (!self) co_return;
    co_await load();
}

void LocationHistoryView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyLayout();
}

// Picks one of three modes: 0 narrow, 1 wide without pins, 2 wide with the map. Runs on each
// resize and after each rebuild, since both the width and the days can change the mode.
void LocationHistoryView::applyLayout() {
    const bool wide = isWide();
    const QList<MapPin> shownPins = wide ? pins() : QList<MapPin>();
    const int mode = !wide ? 0 : shownPins.isEmpty() ? 1 : 2;
    // The cast holds because the constructor gives listBox_ a QHBoxLayout.
    auto* centre = static_cast<QHBoxLayout*>(listBox_->layout());
    if (mode == 2) {
        QuiltaMapOptions o;
        o.pins = shownPins;
        o.interactive = true;
        o.fullscreenTitle = quilta::tr("Histórico de localização", "位置情報の履歴", "Location history");
        o.focus = state_.focus;
        // The map is created the first time it is needed and then kept; leaving mode 2 only hides
        // its box.
        if (!map_) {
            map_ = new QuiltaMap(o);
            map_->setObjectName(QStringLiteral("history-map"));
            auto* card = new KCard(map_, QMargins(0, 0, 0, 0), QMargins(), Qt::white);
            mapBox_->layout()->addWidget(card);
        } else if (map_->options() != o) {
            map_->setOptions(o);
        }
        // The list takes 40% of the width within limits: 900 px gives 360, raised to 380; 1000 px
        // gives 400; 1400 px gives 560, cut to 540. The map takes the rest.
        listBox_->setFixedWidth(std::clamp(int(width() * 0.4), 380, 540));
        centre->setContentsMargins(0, 0, 0, 0);
    } else {
        // setFixedWidth() sets both the minimum and the maximum, so both have to be released for
        // the list to fill the view again.
        listBox_->setMinimumWidth(0);
        listBox_->setMaximumWidth(QWIDGETSIZE_MAX);
        // wide without places: the list centred, at most 820 px
        const int side = mode == 1 ? std::max(0, (width() - 820) / 2) : 0;
        // In mode 1 a view of 1000 px gets (1000 - 820) / 2 = 90 px on each side; in mode 0 the
        // side is 0.
        centre->setContentsMargins(side, 0, side, 0);
    }
    mapBox_->setVisible(mode == 2);
    if (mode != layoutMode_) {
        const bool headerWasShown = layoutMode_ != 2;
        // Stored before the rebuild below, because rebuild() calls this method again; that inner
        // call finds the mode unchanged and the recursion stops.
        layoutMode_ = mode;
        // Only entering or leaving mode 2 moves the header, so a change between 0 and 1 needs no
        // rebuild.
        if (header_ && headerWasShown != (mode != 2)) rebuild();
    }
}

void LocationHistoryView::rebuild() {
    // The header is reused by successive columns, and a child is deleted with its parent widget.
    // Taking it back to the view first keeps it from sharing the fate of the old column.
    if (header_) {
        header_->hide();
        header_->setParent(this);
    }
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("loc-history-content"));
    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    if (header_ && layoutMode_ != 2) {
        col->addWidget(header_);
        // After the explicit hide() above, showing the column would not reveal the header, so it
        // needs its own show().
        header_->show();
    }
    col->addWidget(buildFilters());
    if (!state_.error.isEmpty()) {
        QLabel* error = plainLabel(state_.error, uiFont(13), kLocHistRed, QStringLiteral("loc-error"));
        error->setWordWrap(true);
        error->setContentsMargins(16, 8, 16, 8);
        col->addWidget(error);
    }
    // Seen until a first reply has been applied or a load has failed. Later reloads keep the old
    // days on screen instead.
    if (!state_.loaded && state_.error.isEmpty()) {
        auto* spin = new Spinner(20, QColor(0x0D, 0x6E, 0xFD));
        spin->setObjectName(QStringLiteral("loc-first-spinner"));
        col->addSpacing(24);
        col->addWidget(spin, 0, Qt::AlignHCenter);
    }
    // An error hides the empty message, since a failed request does not tell whether the period
    // has records.
    if (state_.loaded && state_.days.isEmpty() && state_.error.isEmpty()) {
        auto* empty = new EmptyState(quilta::tr("Sem registros neste período.", "この期間の記録はありません。", "No records in this period."),
                                     QStringLiteral("location_on"));
        empty->setObjectName(QStringLiteral("loc-empty"));
        col->addWidget(empty);
    }
    for (const QJsonValue& d : state_.days) col->addWidget(buildDay(d.toObject()));
    // Stands for as long as there is a next page, not only while one is being fetched, so the end
    // of the list does not jump when a request starts.
    if (state_.cursor) {
        auto* spin = new Spinner(18, QColor(0x0D, 0x6E, 0xFD));
        spin->setObjectName(QStringLiteral("loc-end-spinner"));
        col->addSpacing(8);
        col->addWidget(spin, 0, Qt::AlignHCenter);
    }
    if (state_.loaded) {
        QLabel* note = plainLabel(lochistory::retentionNote(state_.retention), uiFont(11), kLocHistLight, QStringLiteral("loc-retention"));
        note->setWordWrap(true);
        note->setContentsMargins(16, 12, 16, 4);
        col->addWidget(note);
    }
    if (options_.onDeleteAll && !state_.days.isEmpty()) {
        auto* del = new KButton(quilta::tr("Apagar meu histórico", "自分の履歴を削除", "Delete my history"), KButton::Kind::Text);
        del->setObjectName(QStringLiteral("loc-delete-all"));
        del->setIconName(QStringLiteral("delete_outline"));
        del->setColor(kLocHistRed);
        // With `this` as the context object, the connection ends with the view.
        connect(del, &QAbstractButton::clicked, this, [this] { fireAndForget(runDelete()); });
        auto* holder = new QHBoxLayout;
        holder->setContentsMargins(8, 4, 8, 0);
        holder->addWidget(del, 0);
        holder->addStretch(1);
        col->addLayout(holder);
    }
    col->addSpacing(28);
    col->addStretch(1);
    list_->setContent(column, true);
    // New days may bring the first pins or remove the last one, so the layout is worked out again
    // after the content is in place.
    applyLayout();
}

// Builds the chip rows from state_: the period row is there in any case, the device and app rows
// only when facetRowShown() agrees. Chips do not change their own look; a click goes through
// setFilters(), whose rebuild draws the new selection.
QWidget* LocationHistoryView::buildFilters() {
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("loc-filters"));
    bar->setAutoFillBackground(true);
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Window, Qt::white);
    bar->setPalette(pal);
    auto* rows = new QVBoxLayout(bar);
    rows->setContentsMargins(12, 8, 12, 8);
    rows->setSpacing(6);
    // each row scrolls sideways when its chips do not fit (the wheel and the edge arrows reach
    // the rest)
    const auto chipRow = [rows] {
        auto* strip = new QWidget;
        auto* r = new QHBoxLayout(strip);
        r->setContentsMargins(0, 0, 0, 0);
        r->setSpacing(6);
        auto* scroll = new SideScrollArea;
        scroll->setObjectName(QStringLiteral("loc-chip-row"));
        scroll->setWidget(strip);
        // A temporary chip supplies the height, so the row follows the chip's own size; 2 px are
        // added.
        scroll->setFixedHeight(GyChip().sizeHint().height() + 2);
        scroll->viewport()->setAutoFillBackground(false);
        strip->setAutoFillBackground(false);
        rows->addWidget(scroll);
        return r;
    };
    const auto chip = [this](QHBoxLayout* r, const QString& label, bool selected, std::function<void()> run,
                             std::optional<qint64> count, const QString& key) {
        // With a count the text is, for example, "Android · 12"; the period and "all" chips pass
        // none and show the plain label.
        auto* c = new GyChip(count ? label + QStringLiteral(" · ") + QString::number(*count) : label);
        c->setObjectName(key);
        c->setSelected(selected);
        connect(c, &QAbstractButton::clicked, this, [run = std::move(run)] { run(); });
        r->addWidget(c);
    };
    QHBoxLayout* period = chipRow();
    const struct {
        const char* value;
        const char* key;
        QString label;
    } periods[] = {{"today", "loc-p-today", quilta::tr("Hoje", "今日", "Today")},
                   {"7d", "loc-p-7d", quilta::tr("7 dias", "7日間", "7 days")},
                   {"30d", "loc-p-30d", quilta::tr("30 dias", "30日間", "30 days")}};
    for (const auto& p : periods) {
        const QString value = QLatin1String(p.value);
        chip(period, p.label, state_.period == value, [this, value] { setFilters(std::nullopt, value, std::nullopt); }, std::nullopt,
             QLatin1String(p.key));
    }
    period->addStretch(1);
    if (lochistory::facetRowShown(state_.platformFacets, state_.platform)) {
        QHBoxLayout* r = chipRow();
        // QString() here is a present, empty value that clears the device filter; std::nullopt
        // would leave it as it is.
        chip(r, quilta::tr("Todos os aparelhos", "すべての端末", "All devices"), state_.platform.isEmpty(),
             [this] { setFilters(std::nullopt, std::nullopt, QString()); }, std::nullopt, QStringLiteral("loc-dev-all"));
        for (const QJsonValue& f : state_.platformFacets) {
            const QString id = asStr(f.toObject().value(QLatin1String("id")));
            chip(r, locPlatformLabel(id), state_.platform == id, [this, id] { setFilters(std::nullopt, std::nullopt, id); },
                 asInt(f.toObject().value(QLatin1String("count"))), QStringLiteral("loc-dev-") + id);
        }
        r->addStretch(1);
    }
    if (lochistory::facetRowShown(state_.appFacets, state_.app)) {
        QHBoxLayout* r = chipRow();
        // As in the device row, the empty string clears the filter, this time the one for apps.
        chip(r, quilta::tr("Todos os apps", "すべてのアプリ", "All apps"), state_.app.isEmpty(), [this] { setFilters(QString(), std::nullopt, std::nullopt); },
             std::nullopt, QStringLiteral("loc-app-all"));
        for (const QJsonValue& f : state_.appFacets) {
            const QString id = asStr(f.toObject().value(QLatin1String("id")));
            chip(r, locAppLabel(id), state_.app == id, [this, id] { setFilters(id, std::nullopt, std::nullopt); },
                 asInt(f.toObject().value(QLatin1String("count"))), QStringLiteral("loc-app-") + id);
        }
        r->addStretch(1);
    }
    return bar;
}

// Builds a heading with the day's label and record count above one card of groups, with a 1 px
// line between neighbours.
QWidget* LocationHistoryView::buildDay(const QJsonObject& day) {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("loc-day"));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(12, 12, 12, 0);
    col->setSpacing(6);
    auto* head = new QHBoxLayout;
    head->setContentsMargins(4, 0, 4, 0);
    head->addWidget(plainLabel(lochistory::dayLabel(day), uiFont(13, 600), kLocHistInk, QStringLiteral("loc-day-label")), 1);
    head->addWidget(plainLabel(lochistory::recordCountText(asInt(day.value(QLatin1String("count")))), uiFont(12), kLocHistSlate,
                                 QStringLiteral("loc-day-count")));
    col->addLayout(head);
    auto* groups = new QWidget;
    auto* list = new QVBoxLayout(groups);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    const QString date = asStr(day.value(QLatin1String("date")));
    int i = 0;
    for (const QJsonValue& g : asList(day.value(QLatin1String("groups")))) {
        // Must skip the same entries as groupById(), because the index becomes part of the group's
        // id.
        if (!g.isObject()) continue;
        if (i > 0) {
            auto* line = new QFrame;
            line->setFixedHeight(1);
            line->setStyleSheet(QStringLiteral("background: #EEF2F6;"));
            list->addWidget(line);
        }
        list->addWidget(buildGroup(date, i, g.toObject()));
        ++i;
    }
    col->addWidget(new KCard(groups, QMargins(0, 0, 0, 0)));
    return box;
}

// Builds the tappable row of one group and, when its id is in state_.expanded, the records below
// it. Closed groups get no record widgets, so long histories stay light.
QWidget* LocationHistoryView::buildGroup(const QString& date, int index, const QJsonObject& group) {
    const QString id = lochistory::groupId(date, index);
    const bool open = state_.expanded.contains(id);
    const qint64 count = asInt(group.value(QLatin1String("count")));
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* row = new LocHistTapRow;
    row->setObjectName(QStringLiteral("loc-group-") + id);
    row->setCursor(Qt::PointingHandCursor);
    // Captures the id rather than the group, so a tap looks the group up in the days held at that
    // moment.
    row->onTap = [this, id] { tapGroup(id); };
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(12, 10, 12, 10);
    h->setSpacing(10);
    const lochistory::CountryMark mark = lochistory::countryMark(asStr(group.value(QLatin1String("country_code"))));
    if (mark.flag) {
        auto* flag = new VarenoFlag(mark.code, 22);
        flag->setObjectName(QStringLiteral("loc-country-flag"));
        h->addWidget(flag, 0, Qt::AlignVCenter);
    } else {
        h->addWidget(new LocHistCodeBox(mark.code), 0, Qt::AlignVCenter);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* title = plainLabel(lochistory::groupTitle(group), uiFont(14, 500), kLocHistInk, QStringLiteral("loc-group-title"));
    title->setWordWrap(true);
    // Leaves room for two lines plus 2 px; with a line height of 20 the limit is 42, and a longer
    // title is cut there.
    title->setMaximumHeight(int(lineHeight(title->font()) * 2) + 2);
    texts->addWidget(title);
    texts->addWidget(plainLabel(lochistory::groupSubtitle(group), uiFont(12), kLocHistSlate, QStringLiteral("loc-group-subtitle")));
    h->addLayout(texts, 1);
    int shown = 0;
    for (const QJsonValue& p : asList(group.value(QLatin1String("platforms")))) {
        // The test reads the value before the increment: 0, 1 and 2 pass and 3 stops the loop, so
        // five platforms still give three icons.
        if (shown++ >= 3) break;
        const QString pid = asStr(p);
        QLabel* icon = locHistIcon(locPlatformIcon(pid), 16, kLocHistSlate, locPlatformLabel(pid));
        icon->setObjectName(QStringLiteral("loc-group-platform"));
        h->addWidget(icon, 0, Qt::AlignVCenter);
    }
    // The same condition as in tapGroup(), so the chevron appears just on the groups that a tap
    // can open.
    if (count > 1) {
        QLabel* chevron = locHistIcon(open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), 20, kLocHistLight);
        chevron->setObjectName(QStringLiteral("loc-group-chevron"));
        h->addWidget(chevron, 0, Qt::AlignVCenter);
    }
    col->addWidget(row);
    if (open) {
        auto* items = new QWidget;
        items->setObjectName(QStringLiteral("loc-group-items"));
        auto* list = new QVBoxLayout(items);
        // The left margin of 48 equals the row's margin 12, the code box's 26 and the spacing 10,
        // which puts the records under the title of a group with a code box.
        list->setContentsMargins(48, 0, 12, 10);
        list->setSpacing(4);
        for (const QJsonValue& v : asList(group.value(QLatin1String("items")))) {
            if (!v.isObject()) continue;
            const QJsonObject item = v.toObject();
            auto* line = new QHBoxLayout;
            line->setSpacing(8);
            QLabel* time = plainLabel(hmText(locationDate(item.value(QLatin1String("created_at")))), fixedFont(12), kLocHistSlate);
            // A fixed width for the time puts the icons and texts of all records in one column.
            time->setFixedWidth(44);
            line->addWidget(time);
            line->addWidget(locHistIcon(locPlatformIcon(asStr(item.value(QLatin1String("os")))), 14, kLocHistSlate));
            line->addWidget(plainLabel(lochistory::recordLine(item), uiFont(12), kLocHistInk, QStringLiteral("loc-record-line")), 1);
            list->addLayout(line);
        }
        col->addWidget(items);
    }
    return box;
}

}  // namespace quilta

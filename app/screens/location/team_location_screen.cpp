/*
 * Draws the team page, with its map, people and rules form, and the page of one person, with a map
 * above their history. On the team page load() and save() store what came back in people_ and
 * status_ and then call rebuild(), which picks a layout and builds the content anew around the
 * form and map it keeps. A timer repeats load(), and a tap on a row opens the person's page. Both
 * pages wait for the network in coroutines, so after each wait they check that the page still
 * exists before touching its members.
 */
#include "screens/location/team_location_screen.h"

#include "core/base/clock.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/location/connection_location.h"
#include "core/location/location_api.h"
#include "core/net/api_exception.h"
#include "core/text/i18n.h"
#include "screens/location/team_location_logic.h"
#include "shell/routes.h"
#include "widgets/app_bar.h"
#include "widgets/avatar.h"
#include "widgets/controls.h"
#include "widgets/icons.h"
#include "widgets/location/location_history_view.h"
#include "widgets/rows.h"
#include "widgets/surfaces.h"
#include "widgets/ui_style.h"
#include "widgets/plain_label.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <QCoro/QCoroTask>

#include <algorithm>

namespace quilta {

namespace {

// Slate is for secondary text and the names of stale people, ink for the names of current ones.
const QColor kTeamSlate(0x64, 0x74, 0x8B);
const QColor kTeamInk(0x1E, 0x29, 0x3B);
const QColor kTeamPage(0xF8, 0xFA, 0xFC);

// A plain widget that reports a click through a callback, so it needs no signal of its own.
class TeamTapRow : public QWidget {
public:
    std::function<void()> onTap;
    using QWidget::QWidget;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Releasing outside the row cancels the tap, as with a button.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onTap) onTap();
    }
};

// Prefers the message in the reply's body and falls back to a general one, so the page has a text
// to show either way.
QString teamRefusalText(const ApiException& e) {
    const QString message = asStr(e.body().value(QStringLiteral("message")));
    return message.isEmpty() ? quilta::tr("Sem permissão.", "権限がありません。", "Not allowed.") : message;
}

QString teamSavedText() { return quilta::tr("Salvo.", "保存しました。", "Saved."); }
QString teamSaveFailedText() { return quilta::tr("Não foi possível salvar.", "保存できませんでした。", "Could not save."); }

QScrollArea* teamScroll(QWidget* content) {
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    // This has to follow setWidget(), which turns the content's background filling on. With both
    // turned off, the page colour shows through.
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    return scroll;
}

QWidget* teamRulesHeading() {
    auto* label = new SectionLabel(quilta::tr("Regras da empresa", "会社のルール", "Company rules"));
    label->setInset(QMargins(4, 16, 4, 6));
    return label;
}

QLineEdit* teamField(const QString& name) {
    auto* f = new QLineEdit;
    f->setObjectName(name);
    // Only a hint for on-screen keyboards: other characters can still be typed or pasted, and
    // parseRules() deals with them.
    f->setInputMethodHints(Qt::ImhDigitsOnly);
    f->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #CBD5E1; border-radius: 8px; padding: 6px 8px; background: white; }"));
    return f;
}

// A free coroutine that uses nothing of the page, so it can finish after the page is closed.
QCoro::Task<void> teamRefreshPolicy() { co_await ConnectionLocation::I().refresh(); }

}  // namespace

TeamLocationScreen::TeamLocationScreen(bool embedded, QString label, QWidget* parent)
    : QWidget(parent), embedded_(embedded), label_(std::move(label)) {
    setObjectName(QStringLiteral("team-location"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kTeamPage);
    setPalette(pal);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    if (!embedded_) {
        bar_ = new KAppBar(title(), this);
        col->addWidget(bar_);
    }
    body_ = new QWidget(this);
    bodyLayout_ = new QVBoxLayout(body_);
    bodyLayout_->setContentsMargins(0, 0, 0, 0);
    col->addWidget(body_, 1);

    // The fields and their form are made once and kept, so typed text outlives the rebuilds. The
    // form stays hidden until rulesCard() places it.
    interval_ = teamField(QStringLiteral("team-interval"));
    retention_ = teamField(QStringLiteral("team-retention"));
    form_ = new QWidget(this);
    form_->setObjectName(QStringLiteral("team-rules"));
    auto* formRow = new QHBoxLayout(form_);
    formRow->setContentsMargins(0, 0, 0, 0);
    formRow->setSpacing(10);
    const auto labelled = [formRow](const QString& text, QLineEdit* field) {
        auto* box = new QVBoxLayout;
        box->setSpacing(4);
        box->addWidget(plainLabel(text, uiFont(12), kTeamSlate));
        box->addWidget(field);
        formRow->addLayout(box, 1);
    };
    labelled(quilta::tr("Intervalo (min)", "間隔（分）", "Interval (min)"), interval_);
    labelled(quilta::tr("Guardar (dias)", "保存（日）", "Keep (days)"), retention_);
    auto* saveBtn = new KButton(quilta::tr("Salvar", "保存", "Save"), KButton::Kind::Filled);
    saveBtn->setObjectName(QStringLiteral("team-save"));
    connect(saveBtn, &QAbstractButton::clicked, this, [this] { fireAndForget(save()); });
    formRow->addWidget(saveBtn, 0, Qt::AlignBottom);
    form_->hide();

    // Needs body_, bodyLayout_ and form_ from above. As people_ is still unset, it shows the
    // spinner.
    rebuild();
    // The coroutine runs at once up to its first wait, so the page has to be complete by now.
    fireAndForget(load());
    arm();
}

TeamLocationScreen::~TeamLocationScreen() = default;

QString TeamLocationScreen::title() const {
    return label_.isEmpty() ? quilta::tr("Visto pela última vez", "最終確認位置", "Last seen") : label_;
}

void TeamLocationScreen::arm() {
    timer_ = Clock::I().startTimer(kRefreshMs, [this] {
        // The next run is set before loading starts, so a slow or failed request does not stop the
        // refreshing.
        arm();
        fireAndForget(load());
    });
}

QList<MapPin> TeamLocationScreen::pins() const {
    // The clock is read on each call, so pins can drop out with age between two calls although
    // people_ has not changed.
    return people_ ? locteam::pins(*people_, Clock::I().nowMs()) : QList<MapPin>();
}

QCoro::Task<void> TeamLocationScreen::load() {
    QPointer<TeamLocationScreen> self(this);
    QJsonObject reply;
    std::optional<QString> refusal;
    bool other = false;
    try {
        reply = co_await LocationApi::team();
    } catch (const ApiException& e) {
        refusal = teamRefusalText(e);
    } catch (...) {
        other = true;  // the page keeps what it shows
    }
    // After the wait the page may be gone, so self is tested before any member is used. On other
    // errors people_ stays as it was: a first load keeps its spinner until a later run succeeds or
    // is refused.
    if (!self || other) co_return;
    if (refusal) {
        // A refusal does not wipe a list already on show. Otherwise people_ becomes an empty list
        // rather than staying unset, which ends the spinner and lets the refusal appear as the
        // empty text.
        if (people_ && !people_->isEmpty()) co_return;
        people_ = QList<QJsonObject>();
        status_ = *refusal;
        rebuild();
        co_return;
    }
    const bool first = !people_;
    people_ = locteam::people(reply);
    // The fields are filled only if people_ was unset before this reply; later refreshes would
    // otherwise overwrite what the user is typing.
    if (first) {
        interval_->setText(QString::number(asInt(reply.value(QLatin1String("interval_min")), 15)));
        retention_->setText(QString::number(asInt(reply.value(QLatin1String("retention_days")), 30)));
    }
    rebuild();
}

QCoro::Task<void> TeamLocationScreen::save() {
    QPointer<TeamLocationScreen> self(this);
    // The fields are read before the wait, so typing during the request does not change what is
    // sent.
    const locteam::Rules rules = locteam::parseRules(interval_->text(), retention_->text());
    QJsonObject reply;
    bool failed = false;
    try {
        reply = co_await LocationApi::saveAdmin(rules.intervalMin, rules.retentionDays);
    } catch (...) {
        failed = true;
    }
    if (!self) co_return;
    if (failed) {
        status_ = teamSaveFailedText();
        rebuild();
        co_return;
    }
    // Shows the values from the reply, which also replaces text that parseRules() could not read:
    // "abc" as interval is sent as 15.
    interval_->setText(QString::number(asInt(reply.value(QLatin1String("interval_min")))));
    retention_->setText(QString::number(asInt(reply.value(QLatin1String("retention_days")))));
    status_ = teamSavedText();
    rebuild();
    // Has the app's own connection location refresh after the rules were saved; the page does not
    // wait for it.
    fireAndForget(teamRefreshPolicy());
}

TeamLocationScreen::Layout TeamLocationScreen::layoutFor(int width) const {
    // Unset means no answer yet, which differs from an empty list; pins() and the rest of this
    // function rely on that.
    if (!people_) return Layout::Loading;
    // A wide page without people uses the narrow layout, as there is nothing to put in a grid or
    // beside a map. With people, the pins decide between map and grid, so the layout can change as
    // positions age.
    if (width >= kWideFrom && !people_->isEmpty()) return pins().isEmpty() ? Layout::WideGrid : Layout::WideMap;
    return Layout::Narrow;
}

void TeamLocationScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The wide layouts take their side column's width or their column count from the page width,
    // so they are rebuilt on every resize. The others stretch by themselves and are rebuilt only
    // when the layout changes.
    if (layoutFor(width()) != layout_ || layout_ == Layout::WideMap || layout_ == Layout::WideGrid) rebuild();
}

void TeamLocationScreen::openPerson(const QJsonObject& person) {
    push(this, new UserLocationScreen(asInt(person.value(QLatin1String("user_id"))), asStr(person.value(QLatin1String("name")))),
         QStringLiteral("user_location"));
}

QWidget* TeamLocationScreen::personRow(const QJsonObject& person, bool card) {
    // One time for the whole row, so the fade, the icons and the status line cannot disagree about
    // who is stale.
    const qint64 now = Clock::I().nowMs();
    const bool stale = locteam::isStale(person, now);
    auto* row = new TeamTapRow;
    row->setObjectName(QStringLiteral("team-person-%1").arg(asInt(person.value(QLatin1String("user_id")))));
    row->setCursor(Qt::PointingHandCursor);
    // The record is captured by value, because the next load() replaces the list it came from.
    row->onTap = [this, person] { openPerson(person); };
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(12, 10, 12, 10);
    h->setSpacing(12);
    AvatarSpec face;
    face.avatarUrl = asStr(person.value(QLatin1String("avatar_url")));
    face.name = asStr(person.value(QLatin1String("name")));
    face.seed = asInt(person.value(QLatin1String("user_id")));
    face.size = AvatarSize::sm;
    auto* avatar = new Avatar(face);
    if (stale) {
        auto* fade = new QGraphicsOpacityEffect(avatar);
        fade->setOpacity(0.55);
        avatar->setGraphicsEffect(fade);
    }
    h->addWidget(avatar, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(4);
    QLabel* name = plainLabel(face.name, uiFont(14, 500), stale ? kTeamSlate : kTeamInk, QStringLiteral("team-person-name"));
    name->setMinimumWidth(20);
    nameRow->addWidget(name);
    for (const QString& icon : locteam::platformIcons(person, now)) {
        auto* glyph = new QLabel;
        glyph->setObjectName(QStringLiteral("team-person-platform"));
        glyph->setPixmap(iconPixmap(icon, 14, kTeamSlate, glyph->devicePixelRatioF()));
        glyph->setFixedSize(14, 14);
        nameRow->addWidget(glyph, 0, Qt::AlignVCenter);
    }
    nameRow->addStretch(1);
    texts->addLayout(nameRow);
    QLabel* line = plainLabel(locteam::statusLine(person, now), uiFont(12), kTeamSlate, QStringLiteral("team-person-status"));
    line->setWordWrap(true);
    // Room for two lines and 2 px to spare: a line height of 16 gives 34. Longer text is cut off
    // so that rows stay of similar height.
    line->setMaximumHeight(int(lineHeight(line->font()) * 2) + 2);
    texts->addWidget(line);
    h->addLayout(texts, 1);
    if (!card) return row;
    auto* wrapped = new KCard(row, QMargins(0, 0, 0, 0));
    // The width of 380 is also the cell width in the column count of rebuild(); change the two
    // together.
    wrapped->setMaximumSize(380, 76);
    return wrapped;
}

QWidget* TeamLocationScreen::rulesCard() {
    auto* card = new KCard(form_, QMargins(12, 12, 12, 12));
    // rebuild() hid the form before moving it, so it has to be shown again once it sits in the
    // card.
    form_->show();
    return card;
}

// Puts the one kept map into a new card. Without a height the card takes the room its layout gives
// it.
QWidget* TeamLocationScreen::mapView(std::optional<int> height) {
    QuiltaMapOptions o;
    o.pins = pins();
    o.interactive = true;
    o.fullscreenTitle = quilta::tr("Localização da equipe", "チームの位置情報", "Team location");
    // The map is first made when a layout needs it. After that it gets new options only if they
    // differ, so a refresh with the same pins leaves it alone.
    if (!map_) {
        map_ = new QuiltaMap(o);
        map_->setObjectName(QStringLiteral("team-map"));
    } else if (map_->options() != o) {
        map_->setOptions(o);
    }
    auto* card = new KCard(map_, QMargins(0, 0, 0, 0), QMargins(), Qt::white);
    map_->show();
    if (height) card->setFixedHeight(*height);
    return card;
}

QWidget* TeamLocationScreen::statusLabel(const QString& text) {
    QLabel* l = plainLabel(text, uiFont(12), kTeamSlate, QStringLiteral("team-status"));
    l->setWordWrap(true);
    l->setContentsMargins(4, 8, 4, 0);
    return l;
}

void TeamLocationScreen::rebuild() {
    // the form and the map live on across rebuilds
    form_->hide();
    // Taking the form out of the old content, and the map below likewise, must come before that
    // content is deleted, or they would be deleted with their parent.
    form_->setParent(this);
    if (map_) {
        map_->hide();
        map_->setParent(this);
    }
    // deleteLater() leaves the old content alive until control is back in the event loop; hiding
    // it keeps it from showing beside the new one.
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    // Stored for resizeEvent(), which compares it with the layout the new width asks for.
    layout_ = layoutFor(width());
    auto* content = new QWidget;
    content_ = content;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    const QList<MapPin> teamPins = pins();
    if (layout_ == Layout::Loading) {
        auto* spin = new Spinner(20, QColor(0x0D, 0x6E, 0xFD));
        spin->setObjectName(QStringLiteral("team-spinner"));
        col->addStretch(1);
        col->addWidget(spin, 0, Qt::AlignCenter);
        col->addStretch(1);
    } else if (layout_ == Layout::WideMap) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        auto* mapBox = new QWidget;
        auto* mapLayout = new QVBoxLayout(mapBox);
        mapLayout->setContentsMargins(14, 14, 14, 14);
        mapLayout->addWidget(mapView(std::nullopt));
        row->addWidget(mapBox, 1);
        auto* side = new QWidget;
        auto* sideCol = new QVBoxLayout(side);
        sideCol->setContentsMargins(0, 14, 14, 14);
        sideCol->setSpacing(0);
        const QString n = QString::number(people_->size());
        auto* count = new SectionLabel(quilta::tr(n + QStringLiteral(" pessoa(s)"), n + QStringLiteral("人"), n + QStringLiteral(" people")));
        count->setObjectName(QStringLiteral("team-count"));
        count->setInset(QMargins(4, 0, 4, 6));
        sideCol->addWidget(count);
        auto* rows = new QWidget;
        auto* rowsCol = new QVBoxLayout(rows);
        rowsCol->setContentsMargins(0, 0, 0, 0);
        rowsCol->setSpacing(0);
        for (const QJsonObject& p : *people_) rowsCol->addWidget(personRow(p, false));
        sideCol->addWidget(new KCard(rows, QMargins(0, 4, 0, 4)));
        sideCol->addWidget(teamRulesHeading());
        sideCol->addWidget(rulesCard());
        if (!status_.isEmpty()) sideCol->addWidget(statusLabel(status_));
        sideCol->addStretch(1);
        QScrollArea* sideScroll = teamScroll(side);
        // About a third of the page, within limits: 900 px would give 306 and get 340, 1300 px
        // gives 442, and 1400 px would give 476 and gets 460.
        sideScroll->setFixedWidth(std::clamp(int(width() * 0.34), 340, 460));
        row->addWidget(sideScroll);
        col->addLayout(row, 1);
    } else if (layout_ == Layout::WideGrid) {
        auto* inner = new QWidget;
        auto* innerCol = new QVBoxLayout(inner);
        innerCol->setContentsMargins(14, 14, 14, 14);
        innerCol->setSpacing(0);
        auto* grid = new QGridLayout;
        grid->setSpacing(10);
        // 28 is the left and right margin together. n cards need n × 380 px and n − 1 gaps of 10,
        // so adding one gap lets the width be divided by 390: at 1200 px, 1182 / 390 gives 3
        // columns. max() keeps the divisor below from being zero.
        const int columns = std::max(1, (width() - 28 + 10) / (380 + 10));
        int i = 0;
        for (const QJsonObject& p : *people_) {
            grid->addWidget(personRow(p, true), i / columns, i % columns);
            ++i;
        }
        // The unused column after the last card takes the spare width, which keeps the cards
        // together on the left.
        grid->setColumnStretch(columns, 1);
        innerCol->addLayout(grid);
        innerCol->addWidget(teamRulesHeading());
        QWidget* rules = rulesCard();
        rules->setMaximumWidth(560);
        innerCol->addWidget(rules);
        innerCol->addStretch(1);
        col->addWidget(teamScroll(inner), 1);
    } else {
        auto* inner = new QWidget;
        auto* innerCol = new QVBoxLayout(inner);
        innerCol->setContentsMargins(14, 14, 14, 14);
        innerCol->setSpacing(0);
        // Without pins the list starts at the top instead of below an empty map.
        if (!teamPins.isEmpty()) {
            innerCol->addWidget(mapView(220));
            innerCol->addSpacing(12);
        }
        auto* rows = new QWidget;
        auto* rowsCol = new QVBoxLayout(rows);
        rowsCol->setContentsMargins(0, 0, 0, 0);
        rowsCol->setSpacing(0);
        // Here the status text stands inside the card, so the label under the form is left out for
        // an empty list.
        if (people_->isEmpty()) {
            QLabel* empty = plainLabel(locteam::emptyText(status_), uiFont(13), kTeamSlate, QStringLiteral("team-empty"));
            empty->setWordWrap(true);
            empty->setContentsMargins(14, 14, 14, 14);
            rowsCol->addWidget(empty);
        }
        for (const QJsonObject& p : *people_) rowsCol->addWidget(personRow(p, false));
        innerCol->addWidget(new KCard(rows, QMargins(0, 4, 0, 4)));
        innerCol->addWidget(teamRulesHeading());
        innerCol->addWidget(rulesCard());
        if (!status_.isEmpty() && !people_->isEmpty()) innerCol->addWidget(statusLabel(status_));
        innerCol->addStretch(1);
        col->addWidget(teamScroll(inner), 1);
    }
    bodyLayout_->addWidget(content);
}

UserLocationScreen::UserLocationScreen(qint64 userId, QString name, QWidget* parent)
    : QWidget(parent), userId_(userId), name_(std::move(name)) {
    setObjectName(QStringLiteral("user-location"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kTeamPage);
    setPalette(pal);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(new KAppBar(name_, this));
    // Starts empty and is handed to the history view as its header; load() adds the map card later
    // if there is a position.
    header_ = new QWidget;
    header_->setObjectName(QStringLiteral("user-location-header"));
    auto* headerLayout = new QVBoxLayout(header_);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    LocationHistoryOptions o;
    o.userId = userId_;
    o.header = header_;
    history_ = new LocationHistoryView(std::move(o), this);
    col->addWidget(history_, 1);
    // Comes last because load() starts running at once and later relies on header_.
    fireAndForget(load());
}

UserLocationScreen::~UserLocationScreen() = default;

QCoro::Task<void> UserLocationScreen::load() {
    QPointer<UserLocationScreen> self(this);
    const qint64 id = userId_;
    QJsonObject reply;
    try {
        reply = co_await LocationApi::userLast(id);
    } catch (...) {
        co_return;  // no map header
    }
    if (!self) co_return;
    const QJsonObject last = asMap(reply.value(QLatin1String("last")));
    // No last record, or one known by IP only, leaves the header empty; the history below does not
    // depend on it.
    if (last.isEmpty()) co_return;
    const LocationLogItem record(last);
    if (record.isIpOnly()) co_return;
    last_ = record;
    MapPin pin;
    pin.id = asInt(last.value(QLatin1String("id")));
    pin.userId = userId_;  // the person's colour, as everywhere else
    pin.point = LatLng{record.lat(), record.lng()};
    pin.accuracyM = record.accuracyM();
    pin.name = name_;
    pin.active = true;
    QuiltaMapOptions o;
    o.pins = {pin};
    o.interactive = true;
    // load() is called once, from the constructor, so the map is made without looking for an
    // earlier one.
    map_ = new QuiltaMap(o);
    map_->setObjectName(QStringLiteral("user-location-map"));
    auto* card = new KCard(map_, QMargins(0, 0, 0, 0), QMargins(12, 12, 12, 0));
    card->setFixedHeight(212);
    // Goes through the layout set in the constructor, so the header grows to fit the card.
    header_->layout()->addWidget(card);
}

}  // namespace quilta

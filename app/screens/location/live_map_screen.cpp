#include "screens/location/live_map_screen.h"

#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/location/live_shares.h"
#include "core/location/location_api.h"
#include "core/text/i18n.h"
#include "core/text/short_times.h"
#include "screens/location/location_settings_screen.h"
#include "screens/location/team_location_screen.h"
#include "shell/routes.h"
#include "widgets/app_bar.h"
#include "widgets/avatar.h"
#include "widgets/controls.h"
#include "widgets/location/location_message_card.h"
#include "widgets/pill.h"
#include "widgets/ui_style.h"
#include "widgets/plain_label.h"

#include <QtCore/QJsonArray>
#include <QtCore/QSet>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <QCoro/QCoroTask>

#include <algorithm>

namespace quilta {

QList<LiveShare> chooseLiveMapShares(const QList<LiveShare>& shares, qint64 openingShareId) {
    QList<LiveShare> sorted;
    for (const LiveShare& s : shares)
        if (s.hasPosition()) sorted << s;
    std::stable_sort(sorted.begin(), sorted.end(), [](const LiveShare& a, const LiveShare& b) { return a.id() > b.id(); });
    QList<LiveShare> out;
    QSet<qint64> people;
    for (const LiveShare& s : sorted) {
        if (!s.active() || people.contains(s.userId())) continue;
        people.insert(s.userId());
        out << s;
    }
    for (const LiveShare& s : sorted) {
        if (s.id() != openingShareId || people.contains(s.userId())) continue;
        people.insert(s.userId());
        out << s;
    }
    return out;
}

MapPin liveMapPin(const LiveShare& s) {
    MapPin pin;
    pin.id = s.id();
    pin.userId = s.userId();
    pin.point = LatLng{s.lat().value_or(0), s.lng().value_or(0)};
    pin.accuracyM = s.accuracyM();
    pin.name = s.userName();
    pin.avatarUrl = s.userAvatarUrl();
    pin.active = s.isLive() ? s.active() : true;
    pin.mine = s.isMine();
    return pin;
}

QString liveMapSubtitle(const LiveShare& s) {
    if (!s.isLive()) return quilta::tr("Localização enviada", "送信した位置", "Location sent");
    if (!s.active()) {
        const QString h = hmText(s.positionAt());
        return quilta::tr(QStringLiteral("Compartilhamento encerrado · ") + h, QStringLiteral("共有は終了しました · ") + h,
                  QStringLiteral("Sharing ended · ") + h);
    }
    QStringList parts;
    const QString a = agoText(s.positionAt());
    parts << quilta::tr(QStringLiteral("atualizado ") + a, a + QStringLiteral("に更新"), QStringLiteral("updated ") + a);
    if (const std::optional<qint64> acc = s.accuracyM()) parts << QStringLiteral("±%1 m").arg(*acc);
    if (const std::optional<QDateTime> exp = s.expiresAt()) {
        const QString h = hmText(exp);
        parts << quilta::tr(QStringLiteral("até ") + h, h + QStringLiteral("まで"), QStringLiteral("until ") + h);
    }
    return parts.join(QStringLiteral(" · "));
}

namespace {

QWidget* liveMapRow(const LiveShare& s) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("live-row-%1").arg(s.id()));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(16, 8, 16, 8);
    h->setSpacing(12);
    AvatarSpec face;
    face.avatarUrl = s.userAvatarUrl();
    face.name = s.userName();
    face.seed = s.userId();
    face.size = AvatarSize::sm;
    h->addWidget(new Avatar(face), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    const QString name = s.isMine() ? quilta::tr("Você", "あなた", "You") : s.userName();
    auto* title = plainLabel(name, uiFont(14, 600), QColor(0x1E, 0x29, 0x3B));
    title->setObjectName(QStringLiteral("live-row-title"));
    title->setMinimumWidth(20);
    titleRow->addWidget(title, 0);
    if (s.active()) {
        auto* pill = new Pill(PillSpec{QStringLiteral("LIVE"), QColor(0x04, 0x78, 0x57), QColor(0xEC, 0xFD, 0xF5), false, {}});
        pill->setObjectName(QStringLiteral("live-pill"));
        titleRow->addWidget(pill, 0, Qt::AlignVCenter);
    }
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    auto* sub = plainLabel(liveMapSubtitle(s), uiFont(12), QColor(0x64, 0x74, 0x8B));
    sub->setObjectName(QStringLiteral("live-row-subtitle"));
    texts->addWidget(sub);
    h->addLayout(texts, 1);
    if (!s.isMine()) {
        auto* go = new KButton(quilta::tr("Como chegar", "経路", "Directions"), KButton::Kind::Filled);
        go->setObjectName(QStringLiteral("live-row-directions"));
        go->setIconName(QStringLiteral("directions"));
        const double lat = s.lat().value_or(0), lng = s.lng().value_or(0);
        QObject::connect(go, &QAbstractButton::clicked, go, [lat, lng] { openDirections(lat, lng); });
        h->addWidget(go, 0, Qt::AlignVCenter);
    }
    return row;
}

}  // namespace

LiveMapScreen::LiveMapScreen(qint64 conversationId, qint64 shareId, std::optional<MapPin> fallbackPin, QWidget* parent)
    : QWidget(parent), conversationId_(conversationId), shareId_(shareId), fallbackPin_(std::move(fallbackPin)) {
    setObjectName(QStringLiteral("live-map"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(new KAppBar(quilta::tr("Localização ao vivo", "リアルタイム位置情報", "Live location"), this));
    mapArea_ = new QStackedWidget(this);
    auto* spinBox = new QWidget;
    auto* spinLayout = new QVBoxLayout(spinBox);
    spinLayout->addWidget(new Spinner(24, QColor(0x0D, 0x6E, 0xFD)), 0, Qt::AlignCenter);
    mapArea_->addWidget(spinBox);
    col->addWidget(mapArea_, 1);
    empty_ = plainLabel(quilta::tr("Ninguém está compartilhando a localização nesta conversa agora.", "今このトークで位置情報を共有している人はいません。",
                             "Nobody is sharing their location in this chat right now."),
                          uiFont(13), QColor(0x64, 0x74, 0x8B));
    empty_->setObjectName(QStringLiteral("live-empty"));
    empty_->setWordWrap(true);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setContentsMargins(16, 12, 16, 12);
    empty_->hide();
    col->addWidget(empty_);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setMaximumHeight(220);
    rows_ = new QWidget;
    rowsLayout_ = new QVBoxLayout(rows_);
    rowsLayout_->setContentsMargins(0, 4, 0, 4);
    rowsLayout_->setSpacing(0);
    scroll_->setWidget(rows_);
    scroll_->hide();
    col->addWidget(scroll_);

    connect(&LocationStore::I(), &LocationStore::changed, this, &LiveMapScreen::rebuild);
    ticker_ = LocationTicker::I().subscribe();
    connect(&LocationTicker::I(), &LocationTicker::tick, this, &LiveMapScreen::rebuild);
    rebuild();
    fireAndForget(load());
}

LiveMapScreen::~LiveMapScreen() = default;

QCoro::Task<void> LiveMapScreen::load() {
    QPointer<LiveMapScreen> self(this);
    const qint64 conversationId = conversationId_;
    try {
        const QJsonObject reply = co_await LocationApi::conversation(conversationId);
        // the store takes the shares even when the page has closed meanwhile
        const QJsonValue list = reply.value(QStringLiteral("shares"));
        if (list.isArray())
            for (const QJsonValue& v : list.toArray())
                if (v.isObject()) LocationStore::I().apply(v.toObject());
    } catch (...) {
        // a failed load leaves the store as it was
    }
    if (!self) co_return;
    loaded_ = true;
    rebuild();
}

bool LiveMapScreen::emptyLineShown() const { return !empty_->isHidden(); }

QWidget* LiveMapScreen::list() const { return scroll_; }

void LiveMapScreen::rebuild() {
    chosen_ = chooseLiveMapShares(LocationStore::I().forConversation(conversationId_), shareId_);
    pins_.clear();
    for (const LiveShare& s : chosen_) pins_ << liveMapPin(s);
    if (chosen_.isEmpty() && fallbackPin_) pins_ << *fallbackPin_;
    if (!pins_.isEmpty()) {
        QuiltaMapOptions o;
        o.pins = pins_;
        o.interactive = true;
        if (!map_) {
            map_ = new QuiltaMap(o);
            mapArea_->addWidget(map_);
        } else {
            map_->setOptions(o);
        }
        mapArea_->setCurrentWidget(map_);
    } else {
        mapArea_->setCurrentIndex(0);
    }
    empty_->setVisible(loaded_ && chosen_.isEmpty() && !fallbackPin_);
    scroll_->setVisible(!chosen_.isEmpty());
    fillList();
}

void LiveMapScreen::fillList() {
    if (listed_ == chosen_ && rowsLayout_->count() > 0) {
        // same shares: only the relative times move
        for (int i = 0; i < chosen_.size() && i < rowsLayout_->count(); ++i) {
            QWidget* row = rowsLayout_->itemAt(i)->widget();
            if (auto* sub = row ? row->findChild<QLabel*>(QStringLiteral("live-row-subtitle")) : nullptr)
                sub->setText(liveMapSubtitle(chosen_[i]));
        }
        return;
    }
    listed_ = chosen_;
    while (QLayoutItem* item = rowsLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    for (const LiveShare& s : chosen_) rowsLayout_->addWidget(liveMapRow(s));
    rowsLayout_->addStretch(1);
}

void installLocationScreens() {
    liveMapOpener() = [](QWidget* context, qint64 conversationId, qint64 shareId, std::optional<MapPin> fallbackPin) {
        push(context, new LiveMapScreen(conversationId, shareId, std::move(fallbackPin)), QStringLiteral("live_map"));
    };
    mapLinkOpener() = [](const QString& address) { openExternal(address); };
    // the menu's "team_location" module and the settings' privacy row
    Routes::setPageBuilder(QStringLiteral("team_location"),
                           [](const PageArgs& args) -> QWidget* { return new TeamLocationScreen(args.embedded, args.label); });
    Routes::setPageBuilder(QStringLiteral("location_settings"), [](const PageArgs&) -> QWidget* { return new LocationSettingsScreen(); });
}

}  // namespace quilta

#include "screens/location/location_settings_screen.h"

#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/location/connection_location.h"
#include "core/location/location_api.h"
#include "core/location/precise_location.h"
#include "core/net/session.h"
#include "core/text/i18n.h"
#include "core/text/short_times.h"
#include "kits/settings/vareno_settings_tabs.h"
#include "screens/location/team_location_screen.h"
#include "widgets/app_bar.h"
#include "widgets/controls.h"
#include "widgets/dialogs.h"
#include "widgets/icons.h"
#include "widgets/location/location_history_view.h"
#include "widgets/map/quilta_map.h"
#include "widgets/pill.h"
#include "widgets/surfaces.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"
#include "widgets/plain_label.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <QCoro/QCoroTask>

namespace quilta {

namespace locsettings {

QString companyText(int intervalMin, const QString& service) {
    const QString n = QString::number(intervalMin);
    return quilta::tr(QStringLiteral("Nos apps de computador (Windows, Mac baixado do site e Linux), no navegador e no chat flutuante do DORVEX, a "
                             "localização de conexão é registrada automaticamente para todos da empresa: ao entrar e a cada ") +
                  n +
                  QStringLiteral(" min enquanto o QUILTA está aberto. É regra da empresa (você aceitou ao entrar) e não tem como desligar aqui. "
                                 "No celular e no Mac instalado pela App Store continua opcional, por regra da Apple e do Google. Usamos ") +
                  service +
                  QStringLiteral(" (a posição do aparelho, com a precisão dele) quando está ligada e permitida; se não, registramos só o IP da "
                                 "conexão."),
              QStringLiteral("パソコンのアプリ（Windows、サイトからダウンロードした Mac 版、Linux）、ブラウザ、DORVEX のフローティングチャットでは、"
                             "会社の全員の接続位置を自動で記録します（ログイン時と、QUILTA を開いている間") +
                  n +
                  QStringLiteral("分ごと）。会社のルールのため（ログイン時に同意済み）、ここではオフにできません。スマートフォンと App Store "
                                 "からインストールした Mac 版は、Apple・Google のルールにより、引き続き任意です。") +
                  service + QStringLiteral("がオンで許可されている場合はそれ（端末の位置と精度）を使い、そうでない場合は接続元の IP アドレスだけを記録します。"),
              QStringLiteral("In the desktop apps (Windows, Mac downloaded from our site and Linux), the browser and the DORVEX floating chat, "
                             "connection location is recorded automatically for everyone in the company: when you sign in and every ") +
                  n +
                  QStringLiteral(" min while QUILTA is open. It is a company rule (you accepted it when signing in) and cannot be turned off "
                                 "here. On phones and on the Mac installed from the App Store it stays optional, because of Apple and Google "
                                 "rules. We use ") +
                  service +
                  QStringLiteral(" (the device position, with its accuracy) when it is on and allowed; otherwise we record only the connection "
                                 "IP."));
}

QString personalText(int intervalMin) {
    const QString n = QString::number(intervalMin);
    return quilta::tr(QStringLiteral("A cada ") + n +
                  QStringLiteral(" min, enquanto o QUILTA está aberto e em uso, registramos sua localização (a posição do GPS do aparelho, com "
                                 "a precisão dele, e a cidade) para a empresa saber de onde você se conecta. Não é rastreamento em tempo real "
                                 "e não roda com o app fechado. Você pode desligar quando quiser."),
              QStringLiteral("QUILTA を開いて使っている間、") + n +
                  QStringLiteral("分ごとに位置（端末のGPSの位置と精度、市区町村）を記録し、どこから接続しているかを会社が確認できるようにします。"
                                 "リアルタイムの追跡ではなく、アプリを閉じている間は動きません。いつでもオフにできます。"),
              QStringLiteral("Every ") + n +
                  QStringLiteral(" min, while QUILTA is open and in use, we record your location (the device GPS position with its accuracy, "
                                 "and the city) so the company knows where you connect from. This is not real-time tracking and does not run "
                                 "with the app closed. You can turn it off any time."));
}

QString visibilityText(int retentionDays) {
    const QString n = QString::number(retentionDays);
    return quilta::tr(QStringLiteral("Quem vê: você e os administradores da empresa. Os registros são apagados sozinhos depois de ") + n +
                  QStringLiteral(" dias."),
              QStringLiteral("閲覧できるのは、あなたと会社の管理者です。記録は") + n + QStringLiteral("日後に自動で削除されます。"),
              QStringLiteral("Who can see it: you and your company administrators. Records are deleted automatically after ") + n +
                  QStringLiteral(" days."));
}

QString deletedText(qint64 count) {
    const QString n = QString::number(count);
    return quilta::tr(n + QStringLiteral(" registro(s) apagado(s)."), n + QStringLiteral("件を削除しました。"), n + QStringLiteral(" record(s) deleted."));
}

QStringList tabIds(const QJsonObject& prefs) {
    QStringList ids{QStringLiteral("status"), QStringLiteral("history")};
    if (asBool(prefs.value(QLatin1String("can_view_team")))) ids << QStringLiteral("team");
    return ids;
}

}  // namespace locsettings

namespace {

const QColor kLocSetSlate(0x64, 0x74, 0x8B);
const QColor kLocSetInk(0x1E, 0x29, 0x3B);
const QColor kLocSetLight(0x94, 0xA3, 0xB8);
const QColor kLocSetGreen(0x04, 0x78, 0x57);

QLabel* locSetLabel(const QString& text, const QFont& font, const QColor& colour, const QString& name = {}) {
    return plainLabel(text, font, colour, name, true);
}

QString locSetLoadFailure() { return quilta::tr("Não foi possível carregar.", "読み込めませんでした。", "Could not load."); }
QString locSetNoRecord() { return quilta::tr("Nenhum registro ainda.", "まだ記録はありません。", "No records yet."); }
QString locSetLastTitle() { return quilta::tr("Último registro", "最後の記録", "Last record"); }

std::optional<LocationLogItem> locSetLast(const QJsonObject& prefs) {
    const QJsonObject last = asMap(prefs.value(QLatin1String("last")));
    if (last.isEmpty()) return std::nullopt;
    return LocationLogItem(last);
}

VarenoIcon locSetIcon(const QString& name) { return VarenoIcon{IconFont::family(), IconFont::codepoint(name)}; }

QCoro::Task<bool> locSetEnsure(QObject* context) {
    return LocationAccess::ensure(QPointer<QObject>(context), LocationPurpose::connection);
}
QCoro::Task<void> locSetTick() { return ConnectionLocation::I().tick(); }
QString locSetOnText() { return quilta::tr("Localização de conexão ligada.", "接続位置の記録をオンにしました。", "Connection location turned on."); }
QString locSetOffText() {
    return quilta::tr("Localização de conexão desligada — nada mais é registrado.", "接続位置の記録をオフにしました。今後は記録されません。",
              "Connection location turned off — nothing else is recorded.");
}
QString locSetSaveFailure() { return quilta::tr("Não foi possível salvar.", "保存できませんでした。", "Could not save."); }
QString locSetDeleteQuestion() {
    return quilta::tr("Apagar todo o seu histórico de localização? Isso não pode ser desfeito.", "位置情報の履歴をすべて削除しますか？元に戻せません。",
              "Delete all of your location history? This cannot be undone.");
}
ConfirmOptions locSetDeleteOptions() {
    ConfirmOptions o;
    o.confirm = quilta::tr("Apagar", "削除", "Delete");
    o.danger = true;
    return o;
}
QString locSetDeleteFailure() { return quilta::tr("Não foi possível apagar.", "削除できませんでした。", "Could not delete."); }
qint64 locSetDeletedOf(const QJsonObject& reply) { return asInt(reply.value(QStringLiteral("deleted"))); }

}  // namespace

// ---- LocationSwitch ----

LocationSwitch::LocationSwitch(bool on, QWidget* parent) : QAbstractButton(parent), on_(on) {
    setObjectName(QStringLiteral("loc-switch"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(quilta::tr("Localização de conexão", "接続位置の記録", "Connection location"));
    connect(this, &QAbstractButton::clicked, this, [this] { emit requested(!on_); });
}

void LocationSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    const QRectF track(1, 3, 42, 20);
    QColor fill = on_ ? QColor(0x0D, 0x6E, 0xFD) : QColor(0xCB, 0xD5, 0xE1);
    if (!isEnabled()) fill.setAlphaF(0.45);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(track, 10, 10);
    p.setBrush(Qt::white);
    const double x = on_ ? track.right() - 18 : track.left() + 2;
    p.drawEllipse(QRectF(x, track.top() + 2, 16, 16));
}

// ---- LocationStatusTab ----

LocationStatusTab::LocationStatusTab(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("loc-status-tab"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
}

void LocationStatusTab::setValues(const QJsonObject& prefs, const QString& message, bool busy) {
    prefs_ = prefs;
    message_ = message;
    busy_ = busy;
    rebuild();
}

void LocationStatusTab::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (int(isWide()) != builtWide_) rebuild();
}

QWidget* LocationStatusTab::statusCard() {
    const bool company = asStr(prefs_.value(QLatin1String("policy"))) == QLatin1String("company");
    const bool enabled = asBool(prefs_.value(QLatin1String("enabled")));
    const int interval = int(asInt(prefs_.value(QLatin1String("interval_min")), 15));
    const int retention = int(asInt(prefs_.value(QLatin1String("retention_days")), 30));
    const std::optional<LocationLogItem> last = locSetLast(prefs_);

    auto* inner = new QWidget;
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    auto* left = new QVBoxLayout;
    left->setSpacing(6);
    left->addWidget(locSetLabel(quilta::tr("Localização de conexão", "接続位置の記録", "Connection location"), uiFont(15, 600), kLocSetInk));
    if (company) {
        auto* pill = new Pill(PillSpec{quilta::tr("Ativa — política da empresa", "有効 — 会社のポリシー", "On — company policy"), kLocSetGreen,
                                       QColor(0xD1, 0xFA, 0xE5), false, QStringLiteral("check_circle")});
        pill->setObjectName(QStringLiteral("loc-company"));
        left->addWidget(pill, 0, Qt::AlignLeft);
        left->addWidget(locSetLabel(locsettings::companyText(interval, systemLocationName()), uiFont(13), kLocSetSlate,
                                    QStringLiteral("loc-explanation")));
    } else {
        left->addWidget(locSetLabel(locsettings::personalText(interval), uiFont(13), kLocSetSlate, QStringLiteral("loc-explanation")));
    }
    left->addWidget(locSetLabel(locsettings::visibilityText(retention), uiFont(11), kLocSetLight, QStringLiteral("loc-visibility")));
    top->addLayout(left, 1);
    if (!company) {
        auto* sw = new LocationSwitch(enabled);
        sw->setEnabled(!busy_);
        connect(sw, &LocationSwitch::requested, this, [this](bool on) {
            if (onToggle) onToggle(on);
        });
        top->addWidget(sw, 0, Qt::AlignTop);
    }
    col->addLayout(top);
    if (!message_.isEmpty()) {
        QLabel* msg = locSetLabel(message_, uiFont(13), kLocSetGreen, QStringLiteral("loc-message"));
        msg->setContentsMargins(10, 8, 10, 8);
        msg->setStyleSheet(QStringLiteral("QLabel#loc-message { background: #ECFDF5; border-radius: 8px; }"));
        col->addWidget(msg);
    }
    QString line = locSetNoRecord();
    if (last)
        line = quilta::tr(QStringLiteral("Último registro: ") + last->nearText() + QStringLiteral(" · ") + whenText(last->createdAt()),
                  QStringLiteral("最後の記録：") + last->nearText() + QStringLiteral(" · ") + whenText(last->createdAt()),
                  QStringLiteral("Last record: ") + last->nearText() + QStringLiteral(" · ") + whenText(last->createdAt()));
    col->addWidget(locSetLabel(line, uiFont(12), kLocSetSlate, QStringLiteral("loc-last-line")));
    auto* card = new KCard(inner, QMargins(12, 12, 12, 12));
    card->setObjectName(QStringLiteral("loc-status-card"));
    return card;
}

QWidget* LocationStatusTab::lastCard() {
    const std::optional<LocationLogItem> last = locSetLast(prefs_);
    auto* inner = new QWidget;
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    col->addWidget(locSetLabel(locSetLastTitle(), uiFont(14, 600), kLocSetInk));
    if (last && !last->isIpOnly()) {
        MapPin pin;
        pin.id = asInt(last->raw().value(QLatin1String("id")));
        pin.point = LatLng{last->lat(), last->lng()};
        pin.accuracyM = last->accuracyM();
        if (const auto& user = Session::I().user()) {
            pin.userId = user->id();  // the user's own colour, as everywhere else
            pin.name = user->name();
            pin.avatarUrl = user->avatarUrl();
        }
        pin.active = true;
        pin.mine = true;
        QuiltaMapOptions o;
        o.pins = {pin};
        o.interactive = true;
        o.fullscreenTitle = locSetLastTitle();
        map_ = new QuiltaMap(o);
        map_->setObjectName(QStringLiteral("status-map"));
        map_->setMinimumHeight(260);
        col->addWidget(map_, 1);
    } else {
        map_ = nullptr;
        auto* empty = new EmptyState(last ? quilta::tr("Último registro só pelo IP (sem posição).", "最後の記録は IP のみ（位置なし）。",
                                               "Last record by IP only (no position).")
                                          : locSetNoRecord(),
                                     QStringLiteral("location_on"));
        empty->setObjectName(QStringLiteral("loc-last-empty"));
        col->addWidget(empty, 1);
    }
    auto* card = new KCard(inner, QMargins(12, 12, 12, 12));
    card->setObjectName(QStringLiteral("loc-last-card"));
    return card;
}

void LocationStatusTab::rebuild() {
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    map_ = nullptr;
    builtWide_ = int(isWide());
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* body = new QWidget;
    auto* outer = new QVBoxLayout(body);
    outer->setContentsMargins(14, 14, 14, 14);
    if (!isWide()) {
        outer->addWidget(statusCard());
        outer->addStretch(1);
    } else {
        auto* rowBox = new QWidget;
        rowBox->setMaximumWidth(1280);
        auto* row = new QHBoxLayout(rowBox);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(14);
        auto* cardCol = new QVBoxLayout;
        cardCol->addWidget(statusCard());
        cardCol->addStretch(1);
        row->addLayout(cardCol, 5);
        row->addWidget(lastCard(), 4);
        outer->addWidget(rowBox, 1, Qt::AlignHCenter);
    }
    scroll->setWidget(body);
    content_ = scroll;
    layout_->addWidget(scroll);
}

// ---- LocationSettingsScreen ----

LocationSettingsScreen::LocationSettingsScreen(std::optional<QString> initialTab, QWidget* parent)
    : QWidget(parent), initialTab_(std::move(initialTab)) {
    setObjectName(QStringLiteral("location-settings"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xF8, 0xFA, 0xFC));
    setPalette(pal);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(new KAppBar(quilta::tr("Localização", "位置情報", "Location"), this));
    body_ = new QStackedWidget(this);
    waiting_ = new QWidget;
    waitingLayout_ = new QVBoxLayout(waiting_);
    body_->addWidget(waiting_);
    col->addWidget(body_, 1);
    refresh();
    fireAndForget(load());
}

LocationSettingsScreen::~LocationSettingsScreen() = default;

QString LocationSettingsScreen::bodyMessage() const { return prefs_ ? QString() : message_; }

void LocationSettingsScreen::refresh() {
    if (!prefs_) {
        while (QLayoutItem* item = waitingLayout_->takeAt(0)) {
            if (QWidget* w = item->widget()) w->deleteLater();
            delete item;
        }
        if (message_.isEmpty()) {
            auto* spin = new Spinner(20, QColor(0x0D, 0x6E, 0xFD));
            spin->setObjectName(QStringLiteral("loc-settings-spinner"));
            waitingLayout_->addWidget(spin, 0, Qt::AlignCenter);
        } else {
            QLabel* text = locSetLabel(message_, uiFont(14), kLocSetSlate, QStringLiteral("loc-load-failure"));
            text->setAlignment(Qt::AlignCenter);
            waitingLayout_->addWidget(text, 0, Qt::AlignCenter);
        }
        return;
    }
    const QStringList ids = locsettings::tabIds(*prefs_);
    if (ids != shownTabs_) {
        shownTabs_ = ids;
        QList<VarenoSettingsTab> tabs;
        tabs << VarenoSettingsTab{QStringLiteral("status"), quilta::tr("Status e política", "ステータスとポリシー", "Status & policy"),
                                  locSetIcon(QStringLiteral("location_on")), [this]() -> QWidget* {
                                      auto* tab = new LocationStatusTab;
                                      tab->onToggle = [this](bool on) { fireAndForget(toggle(on)); };
                                      statusTab_ = tab;
                                      tab->setValues(prefs_.value_or(QJsonObject()), message_, busy_);
                                      return tab;
                                  }};
        tabs << VarenoSettingsTab{QStringLiteral("history"), quilta::tr("Meu histórico", "自分の履歴", "My history"),
                                  locSetIcon(QStringLiteral("history")), [this]() -> QWidget* {
                                      LocationHistoryOptions o;
                                      o.onDeleteAll = [this] { return deleteAll(); };
                                      auto* view = new LocationHistoryView(std::move(o));
                                      history_ = view;
                                      return view;
                                  }};
        if (ids.contains(QStringLiteral("team")))
            tabs << VarenoSettingsTab{QStringLiteral("team"), quilta::tr("Equipe", "チーム", "Team"), locSetIcon(QStringLiteral("groups")),
                                      [this]() -> QWidget* {
                                          auto* page = new TeamLocationScreen(true, QString());
                                          team_ = page;
                                          return page;
                                      }};
        if (!tabs_) {
            VarenoSettingsTabsOptions o;
            o.initialId = initialTab_;
            o.sideBreakpoint = 720;
            o.sideWidth = 232;
            o.maxContentWidth = 4000;
            tabs_ = new VarenoSettingsTabs(std::move(tabs), o);
            tabs_->setObjectName(QStringLiteral("loc-settings-tabs"));
            body_->addWidget(tabs_);
        } else {
            tabs_->setTabs(std::move(tabs));
        }
        body_->setCurrentWidget(tabs_);
    }
    if (statusTab_) statusTab_->setValues(*prefs_, message_, busy_);
}

QCoro::Task<void> LocationSettingsScreen::load() {
    QPointer<LocationSettingsScreen> self(this);
    QJsonObject reply;
    bool failed = false;
    try {
        reply = co_await LocationApi::prefs();
    } catch (...) {
        failed = true;
    }
    if (!self) co_return;
    if (failed) {
        message_ = locSetLoadFailure();
        refresh();
        co_return;
    }
    prefs_ = reply;
    refresh();
    if (history_) history_->reload();
}

QCoro::Task<void> LocationSettingsScreen::toggle(bool enabled) {
    if (busy_) co_return;
    QPointer<LocationSettingsScreen> self(this);
    if (enabled) {
        const bool allowed = co_await locSetEnsure(this);
        if (!self || !allowed) co_return;
    }
    busy_ = true;
    refresh();
    QJsonObject reply;
    bool failed = false;
    try {
        reply = co_await LocationApi::savePrefs(enabled);
    } catch (...) {
        failed = true;
    }
    if (!self) co_return;
    if (failed) {
        message_ = locSetSaveFailure();
    } else {
        ConnectionLocation::I().setEnabledLocally(enabled);
        prefs_ = reply;
        message_ = enabled ? locSetOnText() : locSetOffText();
        refresh();
        if (enabled) {
            try {
                co_await locSetTick();
            } catch (...) {
                // the report's own failures are the reporter's business
            }
            if (!self) co_return;
            co_await load();
            if (!self) co_return;
        }
    }
    busy_ = false;
    refresh();
}

QCoro::Task<void> LocationSettingsScreen::deleteAll() {
    QPointer<LocationSettingsScreen> self(this);
    const QString question = locSetDeleteQuestion();
    const ConfirmOptions options = locSetDeleteOptions();
    const bool confirmed = co_await confirmDialog(this, question, options);
    if (!self || !confirmed) co_return;
    QJsonObject reply;
    bool failed = false;
    try {
        reply = co_await LocationApi::deleteHistory();
    } catch (...) {
        failed = true;
    }
    if (failed) {
        toast(locSetDeleteFailure());
        co_return;
    }
    if (!self) co_return;
    prefs_ = reply;
    // Said where the person is (on the History tab), not in the Status tab's message line.
    message_.clear();
    refresh();
    toast(locsettings::deletedText(locSetDeletedOf(reply)));
}

}  // namespace quilta

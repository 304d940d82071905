/*
 * Shows the signed-in user's page by rebuilding its whole content from the session's user, the
 * last loaded profile and the presence value being saved. Session and language changes, a loaded
 * profile and both ends of a presence change lead to redraw(), which hands a new widget tree to
 * the refresh area. A click on a presence row goes to pick(), whose saving_ marker blocks a second
 * change and also drives the spinner and the badge. The coroutines hold guarded pointers, because
 * the page can be destroyed while they wait.
 */
#include "screens/settings/profile_screen.h"

#include "api/conversations/conversation_api.h"
#include "chat/engine/chat_controller.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/models/person_info.h"
#include "core/net/api.h"
#include "core/net/session.h"
#include "core/text/i18n.h"
#include "screens/settings/settings_screen.h"
#include "shell/routes.h"
#include "widgets/app_bar.h"
#include "widgets/avatar.h"
#include "widgets/controls.h"
#include "widgets/icons.h"
#include "widgets/person/person_header.h"
#include "widgets/person/person_lines.h"
#include "widgets/plain_label.h"
#include "widgets/refresh_area.h"
#include "widgets/rows.h"
#include "widgets/surfaces.h"
#include "widgets/text_block.h"
#include "widgets/ui_style.h"

#include <QCoro/QCoroTask>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

constexpr int kProfileMaxWidth = 760;
const QColor kProfileChosen(0x0A, 0x58, 0xCA);

// The avatar at 96 px inside a white ring.
class ProfileAvatar : public QWidget {
public:
    explicit ProfileAvatar(AvatarSpec look) : look_(std::move(look)) {
        // The 96 px picture plus 4 px on each side gives the 104 px widget, so the avatar is
        // painted from (4, 4); change these numbers together.
        look_.px = 96;
        setFixedSize(104, 104);
        // The handler ignores which image was updated and repaints each time; paintEvent then asks
        // for the photo again, so one that arrives late still appears.
        connect(&ImageCache::I(), &ImageCache::updated, this, [this](const QString&) { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        smooth(p);
        p.setPen(QPen(Tone::slate200, 1));
        p.setBrush(Qt::white);
        // The half-pixel inset keeps the 1 px outline inside the widget and aligned to whole
        // pixels; without it the outer half would be clipped.
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        paintAvatar(p, QPointF(4, 4), look_, avatarPhoto(look_, devicePixelRatioF()));
    }

private:
    AvatarSpec look_;
};

// One presence option: dot, label (blue when chosen) with its hint, and a spinner while it is
// being saved or a check mark when chosen.
class PresenceRow : public QAbstractButton {
public:
    PresenceRow(const ProfileScreen::PresenceOption& option, bool chosen, bool saving, bool inert)
        : option_(option), chosen_(chosen), inert_(inert) {
        setObjectName(QStringLiteral("presence-") + option.value);
        setAccessibleName(option.label);
        setCheckable(true);
        setChecked(chosen);
        setCursor(inert ? Qt::ArrowCursor : Qt::PointingHandCursor);
        // An inert row leaves the tab order, so the keyboard cannot reach it; the mouse handlers
        // below do the same for clicks.
        setFocusPolicy(inert ? Qt::NoFocus : Qt::TabFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(16, 10, 16, 10);
        // Only the spinner is a child widget, and the stretch pushes it to the right edge. Dot,
        // texts and check mark are drawn in paintEvent.
        layout->addStretch(1);
        if (saving) {
            auto* spinner = new Spinner(16, Tone::accent, this);
            spinner->setObjectName(QStringLiteral("presence-saving"));
            layout->addWidget(spinner);
        }
        followTextScale(this);
    }
    bool isInert() const { return inert_; }
    QSize sizeHint() const override {
        // The 20 is the 10 px margin above and below. With line heights of 20 and 17, a row with a
        // hint needs 20 + 17 + 2 + 20 = 59 px; without one, 40 px is raised to the minimum of 48.
        const double h = lineHeight(uiFont(14, 500)) + (option_.hint.isEmpty() ? 0 : lineHeight(uiFont(12)) + 2) + 20;
        return QSize(320, int(std::max(48.0, std::ceil(h))));
    }

protected:
    // A checkable button toggles itself on a click. Doing nothing here keeps the checked state the
    // row was built with, so a new choice shows only once redraw() has built new rows.
    void nextCheckState() override {}
    void mousePressEvent(QMouseEvent* e) override {
        // Accepting the event without passing it to the base class means no clicked signal, and
        // the press does not travel on to the parent widget.
        if (inert_) {
            e->accept();
            return;
        }
        QAbstractButton::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (inert_) {
            e->accept();
            return;
        }
        QAbstractButton::mouseReleaseEvent(e);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        smooth(p);
        if (!inert_ && (underMouse() || hasFocus())) p.fillRect(rect(), rowHoverColor());
        p.setPen(Qt::NoPen);
        p.setBrush(option_.dot);
        p.drawEllipse(QRectF(16, (height() - 10) / 2.0, 10, 10));
        const QFont lf = uiFont(14, 500);
        const QFont hf = uiFont(12);
        const double lh = lineHeight(lf);
        const double hh = option_.hint.isEmpty() ? 0 : lineHeight(hf) + 2;
        // Label and hint are centred as one block, so hh includes the 2 px gap and is 0 without a
        // hint.
        const double top = (height() - lh - hh) / 2;
        // Left margin 16, dot 10 and gap 14 put the text at 40. On the right, 16 px of margin and
        // 28 px for the mark are kept free, so a 320 px row leaves 320 - 40 - 16 - 28 = 236 px
        // before the text is elided.
        const double x = 16 + 10 + 14;
        const double w = width() - x - 16 - 28;
        p.setFont(lf);
        p.setPen(chosen_ ? kProfileChosen : Tone::slate700);
        p.drawText(QRectF(x, top, w, lh), Qt::AlignLeft | Qt::AlignVCenter, elide(lf, option_.label, w));
        if (!option_.hint.isEmpty()) {
            p.setFont(hf);
            p.setPen(Tone::slate500);
            p.drawText(QRectF(x, top + lh + 2, w, lh), Qt::AlignLeft | Qt::AlignTop, elide(hf, option_.hint, w));
        }
        // A row can be chosen and still saving. The spinner occupies the place of the check mark,
        // so the mark is left out while a spinner child exists.
        if (chosen_ && !findChild<Spinner*>())
            paintIcon(p, QRectF(width() - 16 - 20, (height() - 20) / 2.0, 20, 20), QStringLiteral("check"), kProfileChosen, 20);
    }
    void enterEvent(QEnterEvent* e) override {
        // The hover fill is decided from underMouse() during painting, so entering and leaving
        // must each request a repaint.
        update();
        QAbstractButton::enterEvent(e);
    }
    void leaveEvent(QEvent* e) override {
        update();
        QAbstractButton::leaveEvent(e);
    }

private:
    ProfileScreen::PresenceOption option_;
    bool chosen_;
    bool inert_;
};

// The pointer is taken by value, so the coroutine owns its guarded copy; if the page is already
// gone, the task simply finishes.
QCoro::Task<void> profileReload(QPointer<ProfileScreen> screen) {
    if (screen) co_await screen->load();
}

// The state the badge under the name shows: the user's own choice (the one being saved first)
// wins over the presence the server last reported, so choosing "Busy" shows "Busy" at once and
// keeps showing it when the server echoes the plain online state.
std::optional<QString> shownPresence(const ChatUser& user, const std::optional<QString>& saving) {
    const QString choice = saving ? *saving : user.manualPresence();
    if (choice == QLatin1String("available")) return QStringLiteral("online");
    if (choice == QLatin1String("busy")) return QStringLiteral("busy");
    if (choice == QLatin1String("away")) return QStringLiteral("away");
    if (choice == QLatin1String("invisible")) return QStringLiteral("offline");
    // Reached for "auto" and for an empty choice, as neither names a state of its own. Saving
    // "auto" therefore shows the last reported presence at once.
    return user.presenceState();
}

}  // namespace

QList<ProfileScreen::PresenceOption> ProfileScreen::options() {
    return {
        {QStringLiteral("available"), quilta::tr("Disponível", "オンライン", "Available"), QColor(0x10, 0xB9, 0x81), QString()},
        {QStringLiteral("busy"), quilta::tr("Ocupado", "取り込み中", "Busy"), QColor(0xEF, 0x44, 0x44), QString()},
        {QStringLiteral("away"), quilta::tr("Ausente", "離席中", "Away"), QColor(0xF5, 0x9E, 0x0B), QString()},
        {QStringLiteral("invisible"), quilta::tr("Invisível", "非表示", "Invisible"), QColor(0x94, 0xA3, 0xB8),
         quilta::tr("Aparece offline para os outros.", "他の人にはオフラインとして表示されます。", "You appear offline to others.")},
        {QStringLiteral("auto"), quilta::tr("Automático", "自動", "Automatic"), QColor(0xCB, 0xD5, 0xE1),
         quilta::tr("Detectado pela atividade.", "アクティビティから自動判定します。", "Detected from activity.")},
    };
}

QJsonObject ProfileScreen::personMap(const std::optional<QJsonObject>& loaded, const ChatUser& user) {
    QJsonObject map = loaded.value_or(QJsonObject());
    const OrderedJsonObject session = user.toJson();
    // The session's entries replace loaded ones with the same key, even where the session's value
    // is empty; keys found only in the loaded profile stay.
    for (const auto& [key, value] : session.entries()) map.insert(key, value);
    if (loaded) {
        // These keys are put back from the loaded profile if they hold text. A loaded
        // "department_name" of "Sales" beats the session's value, while a loaded "" leaves the
        // session's value in place.
        for (const char* key : {"department_names", "department_name", "email", "phone", "role_labels"}) {
            const QString k = QString::fromLatin1(key);
            if (!loaded->contains(k)) continue;
            // asStr gives "" for null, for "null" and for empty texts.
            const QJsonValue v = loaded->value(k);
            if (!asStr(v).isEmpty()) map.insert(k, v);
        }
    }
    return map;
}

ProfileScreen::ProfileScreen(ChatController& engine, QWidget* parent) : QWidget(parent), engine_(&engine) {
    setObjectName(QStringLiteral("profile-screen"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new KAppBar(s(QStringLiteral("title_my_profile")), this);
    auto* settings = new IconBtn(QStringLiteral("settings"));
    settings->setObjectName(QStringLiteral("profile-settings"));
    settings->setToolTip(s(QStringLiteral("title_configuration")));
    settings->setAccessibleName(s(QStringLiteral("title_configuration")));
    QPointer<ProfileScreen> self(this);
    connect(settings, &QAbstractButton::clicked, this, [self] {
        // Both are guarded pointers: without a living engine the click does nothing, since
        // SettingsScreen needs a reference to one.
        if (self && self->engine_) push(self, new SettingsScreen(*self->engine_));
    });
    bar_->addAction(settings);
    column->addWidget(bar_);
    area_ = new RefreshArea(this);
    area_->setOnRefresh([self] { return profileReload(self); });
    column->addWidget(area_, 1);

    connect(&Session::I(), &Session::changed, this, &ProfileScreen::redraw);
    connect(&AppLang::code(), &ObservableBase::changed, this, [self] {
        if (!self) return;
        // The bar lies outside the content that redraw() replaces, so its title has to be set
        // here.
        self->bar_->setTitle(s(QStringLiteral("title_my_profile")));
        self->redraw();
    });
    // The first drawing uses the session's data alone, so the page has content while the profile
    // is still being fetched; load() draws again when it arrives.
    redraw();
    fireAndForget(load());
}

ProfileScreen::~ProfileScreen() = default;

QString ProfileScreen::currentChoice() const {
    // This reads the session's value and not saving_. During a change the blue label can therefore
    // still be on the old row while the spinner is on the new one.
    const std::optional<ChatUser>& user = Session::I().user();
    const QString manual = user ? user->manualPresence() : QString();
    return manual.isEmpty() ? QStringLiteral("auto") : manual;
}

QString ProfileScreen::displayName() const {
    const ChatUser user = Session::I().user().value_or(ChatUser());
    if (!user.name().isEmpty()) return user.name();
    return asStr(personMap(loaded_, user).value(QStringLiteral("name")));
}

QCoro::Task<void> ProfileScreen::load() {
    const qint64 id = Session::I().userId();
    if (id <= 0) co_return;
    QPointer<ProfileScreen> self(this);
    try {
        const QJsonObject user = co_await ConversationApi::userProfile(id);
        // The page may have been destroyed during the wait, so self is tested before any member is
        // touched. An empty reply is dropped, so it cannot wipe out an earlier profile.
        if (!self || user.isEmpty()) co_return;
        self->loaded_ = user;
        self->redraw();
    } catch (...) {
        // The page keeps the session's data and the previous profile.
    }
}

QCoro::Task<void> ProfileScreen::pick(QString value) {
    // saving_ is set before the first wait, so a second call made meanwhile ends here and is
    // dropped, not queued.
    if (saving_ || !engine_) co_return;
    QPointer<ProfileScreen> self(this);
    QPointer<ChatController> engine = engine_;
    saving_ = value;
    // Redrawing before the request makes the rows inert, puts the spinner on the picked one and
    // switches the badge to the new choice.
    redraw();
    try {
        co_await engine->presenceStore().update(value);
    } catch (...) {
        // The engine keeps the local choice and says so itself.
    }
    // Success and failure both arrive here. Clearing saving_ and drawing again is what makes the
    // rows clickable once more.
    if (!self) co_return;
    self->saving_.reset();
    self->redraw();
}

// Needs area_, so the constructor creates it before connecting the signals that lead here.
void ProfileScreen::redraw() { area_->setContent(buildContent(), true); }

QWidget* ProfileScreen::buildContent() {
    const ChatUser user = Session::I().user().value_or(ChatUser());
    const QJsonObject map = personMap(loaded_, user);

    auto* outer = new QWidget;
    outer->setObjectName(QStringLiteral("profile-content"));
    QVBoxLayout* column = centredColumn(outer, kProfileMaxWidth, QMargins(0, 24, 0, 32));

    // Header.
    AvatarSpec look;
    // The session's picture wins; the merged map is asked only when the session has none.
    look.avatarUrl = user.avatarUrl().isEmpty() ? asStr(map.value(QStringLiteral("avatar_url"))) : user.avatarUrl();
    look.name = displayName();
    look.seed = user.id();
    auto* header = new PersonHeader(new ProfileAvatar(look),
                                    plainLabel(displayName(), uiFont(20, 700), Tone::ink, QStringLiteral("profile-name")), QMargins());
    if (PresenceBadge* badge = header->addPresence(shownPresence(user, saving_))) badge->setProperty("presence", badge->state());
    QStringList parts;
    // Empty parts are skipped so that the separator stands only between two texts: "Engineer" and
    // "Sales" give "Engineer · Sales", "Sales" alone has no dot, and two empty parts add no line.
    for (const QString& part : {roleLabelOf(map), departmentLabelOf(map)})
        if (!part.isEmpty()) parts.append(part);
    if (!parts.isEmpty()) {
        QLabel* roleLine = plainLabel(parts.join(QStringLiteral(" · ")), uiFont(13), Tone::slate500, QStringLiteral("profile-role-line"), true);
        roleLine->setAlignment(Qt::AlignHCenter);
        header->addLine(roleLine, 4);
    }
    column->addWidget(header);
    column->addSpacing(8);

    // Status.
    column->addWidget(new SectionLabel(quilta::tr("Definir status", "ステータスを設定", "Set status")));
    auto* statusColumn = new QWidget;
    auto* statusLayout = new QVBoxLayout(statusColumn);
    statusLayout->setContentsMargins(0, 4, 0, 4);
    statusLayout->setSpacing(0);
    const QString chosen = currentChoice();
    QPointer<ProfileScreen> self(this);
    for (const PresenceOption& option : options()) {
        // While "busy" is being saved, only that row gets the spinner, but all rows are inert,
        // matching the guard in pick().
        auto* row = new PresenceRow(option, option.value == chosen, saving_ && *saving_ == option.value, saving_.has_value());
        const QString value = option.value;
        // pick() redraws while this click is still being handled, which builds a new set of rows.
        // It takes the value by copy, so its coroutine does not depend on the clicked row.
        connect(row, &QAbstractButton::clicked, this, [self, value] {
            if (self) fireAndForget(self->pick(value));
        });
        statusLayout->addWidget(row);
    }
    column->addWidget(new KCard(statusColumn, QMargins(0, 0, 0, 0), QMargins(12, 0, 12, 0)));

    // Account details.
    column->addWidget(new SectionLabel(quilta::tr("Dados da conta", "アカウント情報", "Account details")));
    for (const InfoLineSpec& lineInfo : userInfoLines(map)) {
        auto* line = new InfoLine(lineInfo);
        connect(line, &InfoLine::activated, this, [](const QString& link) { openExternal(link); });
        column->addWidget(line);
    }

    // Where the data comes from.
    auto* note = new QWidget;
    note->setObjectName(QStringLiteral("profile-note"));
    auto* noteRow = new QHBoxLayout(note);
    noteRow->setContentsMargins(20, 16, 20, 0);
    noteRow->setSpacing(8);
    auto* icon = new QLabel;
    icon->setPixmap(iconPixmap(QStringLiteral("info_outline"), 16, Tone::slate400, devicePixelRatioF()));
    noteRow->addWidget(icon, 0, Qt::AlignTop);
    noteRow->addWidget(new TextBlock(quilta::tr("Nome, foto, cargo e departamento vêm do cadastro do DORVEX. Para alterar, fale com o administrador.",
                                        "名前・写真・役職・部署はDORVEXの登録情報です。変更は管理者にご依頼ください。",
                                        "Name, photo, role and department come from your DORVEX record. Ask an administrator to change them."),
                                     [] { return uiFont(12); }, Tone::slate500, 1.4),
                       1);
    column->addWidget(note);
    column->addStretch(1);
    return outer;
}

}  // namespace quilta

/*
 * Shows the company's name, seats, storage and people, drawn from the state the screen holds.
 * load() fetches the workspace document and stores the summary and members or an error text;
 * redraw() then hands the refresh area a new widget tree from buildContent(). The constructor
 * draws once and starts a load, and the refresh area starts further ones. A language change only
 * redraws from the data already held. Loads may overlap, and generation_ lets only the newest one
 * write its result.
 */
#include "screens/settings/workspace_screen.h"

#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "api/account/account_api.h"
#include "core/net/api_exception.h"
#include "core/text/app_lang.h"
#include "core/text/i18n.h"
#include "widgets/app_bar.h"
#include "widgets/avatar.h"
#include "widgets/controls.h"
#include "widgets/pill.h"
#include "widgets/plain_label.h"
#include "widgets/refresh_area.h"
#include "widgets/rows.h"
#include "widgets/surfaces.h"
#include "widgets/text_block.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"

#include <QCoro/QCoroTask>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

constexpr int kWorkspaceMaxWidth = 760;

// Takes the guarded pointer by value, so it stays in the coroutine's frame; a refresh that arrives
// after the screen has gone ends at once.
QCoro::Task<void> workspaceReload(QPointer<WorkspaceScreen> screen) {
    if (screen) co_await screen->load();
}

// The layout makes the child a child of the holder, so the holder owns it from here on.
QWidget* workspaceInset(QWidget* child, const QMargins& margins) {
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(margins);
    layout->addWidget(child);
    return holder;
}

// One line of text cut with an ellipsis to the room it gets.
class WorkspaceElidedLine : public QWidget {
public:
    WorkspaceElidedLine(const QString& text, const QString& key) : text_(text) {
        setObjectName(key);
        // Carries the full text, so assistive tools can read what the painted line cuts off.
        setAccessibleName(text);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        followTextScale(this);
    }
    QString text() const { return text_; }
    QSize sizeHint() const override { return QSize(int(textWidth(uiFont(12.5), text_)), int(lineHeight(uiFont(12.5)))); }
    // The small minimum width lets a layout squeeze the line below the length of its text;
    // otherwise a long e-mail would hold the whole row wide.
    QSize minimumSizeHint() const override { return QSize(20, sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QFont f = uiFont(12.5);
        p.setFont(f);
        p.setPen(Tone::slate500);
        // Cut anew at every paint to the current width, so a resize needs no stored result.
        p.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter, elide(f, text_, width()));
    }

private:
    QString text_;
};

}  // namespace

WorkspaceBar::WorkspaceBar(double fill, const QColor& color, QWidget* parent)
    : QWidget(parent), fill_(std::clamp(fill, 0.0, 1.0)), color_(color) {
    // The height is twice the corner radius of 3 used in paintEvent, which gives the bar fully
    // round ends; the two numbers belong together.
    setFixedHeight(6);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void WorkspaceBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE2, 0xE8, 0xF0));
    p.drawRoundedRect(QRectF(rect()), 3, 3);
    // Without this return, the minimum width below would draw a dot for an empty bar.
    if (fill_ <= 0) return;
    p.setBrush(color_);
    // At least 6 px wide, the room two corners of radius 3 need: a fill of 0.01 on a 300 px bar
    // would be 3 px and is drawn as 6.
    p.drawRoundedRect(QRectF(0, 0, std::max(6.0, width() * fill_), height()), 3, 3);
}

WorkspaceScreen::WorkspaceScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("workspace-screen"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new KAppBar(quilta::tr("Minha empresa", "自社ワークスペース", "My company"), this);
    column->addWidget(bar_);
    area_ = new RefreshArea(this);
    QPointer<WorkspaceScreen> self(this);
    // The refresh area keeps this callback, so it holds a guarded pointer instead of a bare
    // `this`.
    area_->setOnRefresh([self] { return workspaceReload(self); });
    column->addWidget(area_, 1);
    connect(&AppLang::code(), &ObservableBase::changed, this, [self] {
        if (!self) return;
        self->bar_->setTitle(quilta::tr("Minha empresa", "自社ワークスペース", "My company"));
        self->redraw();
    });
    redraw();
    // Nothing waits for this load; a failed request is caught inside load() and ends up in error_.
    fireAndForget(load());
}

WorkspaceScreen::~WorkspaceScreen() = default;

QCoro::Task<void> WorkspaceScreen::load() {
    QPointer<WorkspaceScreen> self(this);
    // Each load takes a number of its own. If load 1 is still waiting when load 2 starts, 1 no
    // longer matches when its reply arrives and it leaves without touching the page; loading_ then
    // stays set until load 2 ends.
    const int generation = ++generation_;
    loading_ = true;
    // Only the error is cleared. summary_ and members_ stay, so a refresh keeps showing the former
    // data while it waits.
    error_.reset();
    redraw();
    // The outcome stays in locals until the check after the request has passed, because the screen
    // may be gone by then; from there on members are reached through `self`.
    std::optional<QString> failure;
    QJsonObject reply;
    try {
        reply = co_await AccountApi::workspace();
    } catch (...) {
        failure = apiErrorText(std::current_exception());
    }
    // A newer load owns the page; a closed page takes nothing.
    if (!self || generation != self->generation_) co_return;
    if (failure) {
        self->error_ = failure;
    } else {
        const QJsonObject plan = asMap(reply.value(QStringLiteral("plan")));
        // A reply without a plan keeps the former summary, while the member list is replaced on
        // every successful reply.
        if (!plan.isEmpty()) self->summary_ = WorkspaceSummary::fromJson(plan);
        self->members_ = workspaceMembersOf(reply);
    }
    self->loading_ = false;
    self->redraw();
}

void WorkspaceScreen::redraw() { area_->setContent(buildContent(), true); }

QWidget* WorkspaceScreen::buildContent() {
    auto* outer = new QWidget;
    outer->setObjectName(QStringLiteral("workspace-content"));
    QVBoxLayout* column = centredColumn(outer, kWorkspaceMaxWidth, QMargins(0, 8, 0, 32));

    // The spinner and the error are shown only while there is no summary. Once one has arrived it
    // stays in view during later loads, including one that fails.
    if (!summary_) {
        if (loading_) {
            auto* spinner = new Spinner(24);
            spinner->setObjectName(QStringLiteral("ws_loading"));
            column->addSpacing(48);
            column->addWidget(spinner, 0, Qt::AlignHCenter);
        } else if (error_) {
            auto* empty = new EmptyState(quilta::tr("Não foi possível carregar", "読み込めませんでした", "Could not load"),
                                         QStringLiteral("cloud_off"));
            empty->setObjectName(QStringLiteral("ws_error"));
            column->addSpacing(32);
            column->addWidget(empty);
        }
        column->addStretch(1);
        return outer;
    }

    const WorkspaceSummary& s = *summary_;
    column->addWidget(workspaceInset(plainLabel(s.companyName, uiFont(22, 700), Tone::ink, QStringLiteral("ws_company"), true),
                                     QMargins(16, 16, 16, 4)));
    // Seats and storage belong to tenants only; the company name above and the people below are
    // shown either way.
    if (s.isTenant) {
        column->addWidget(new SectionLabel(quilta::tr("Assentos", "ユーザー枠", "Seats")));
        column->addWidget(workspaceInset(plainLabel(workspaceSeatsLine(s), uiFont(14), Tone::ink, QStringLiteral("ws_seats"), true),
                                         QMargins(16, 0, 16, 8)));
        // Unlike the storage bar, this one is also drawn without a limit: the fill is then 0 and
        // only the grey track shows.
        auto* seatsBar = new WorkspaceBar(workspaceSeatsFill(s), QColor(0x0D, 0x6E, 0xFD));
        seatsBar->setObjectName(QStringLiteral("ws_seats_bar"));
        column->addWidget(workspaceInset(seatsBar, QMargins(16, 0, 16, 4)));

        column->addWidget(new SectionLabel(quilta::tr("Armazenamento de arquivos", "ファイル保存容量", "File storage")));
        column->addWidget(workspaceInset(
            plainLabel(workspaceStorageLine(s), uiFont(14), Tone::ink, QStringLiteral("ws_storage"), true), QMargins(16, 0, 16, 8)));
        if (!s.storageUnlimited) {
            auto* storageBar = new WorkspaceBar(workspaceStorageFill(s), workspaceStorageColor(s.storagePercent));
            storageBar->setObjectName(QStringLiteral("ws_storage_bar"));
            column->addWidget(workspaceInset(storageBar, QMargins(16, 0, 16, 8)));
        }
        column->addWidget(workspaceInset(
            new TextBlock(quilta::tr("Fotos, vídeos, áudios e documentos enviados pela equipe. Texto não conta.",
                             "チームが送信した写真・動画・音声・書類の合計（テキストは含みません）。",
                             "Photos, videos, audio and documents sent by your team. Text does not count."),
                          [] { return uiFont(12); }, Tone::slate500, 1.35),
            QMargins(16, 0, 16, 4)));
    }
    if (!members_.isEmpty()) {
        column->addWidget(new SectionLabel(quilta::tr("Pessoas", "メンバー", "People")));
        for (qsizetype i = 0; i < members_.size(); ++i) {
            const WorkspaceMember& m = members_.at(i);
            AvatarSpec look;
            look.name = m.name;
            look.seed = m.userId;
            look.size = AvatarSize::sm;
            auto* row = new SlimRow(new Avatar(look), m.name);
            // Rows are numbered in list order, starting with "ws_member_0". The subtitle and
            // status names repeat in every row, so look them up beneath their row.
            row->setObjectName(QStringLiteral("ws_member_") + QString::number(i));
            // No tap is connected to these rows, hence the plain arrow.
            row->setCursor(Qt::ArrowCursor);
            row->setSubtitle(new WorkspaceElidedLine(workspaceMemberSubtitle(m), QStringLiteral("ws_member_subtitle")));
            const PillSpec pill = m.active ? PillSpec{quilta::tr("Ativo", "有効", "Active"), QColor(0x04, 0x78, 0x57), QColor(0xEC, 0xFD, 0xF5)}
                                           : PillSpec{quilta::tr("Desativado", "無効", "Inactive"), QColor(0x47, 0x55, 0x69),
                                                      QColor(0xF1, 0xF5, 0xF9)};
            auto* status = new Pill(pill);
            status->setObjectName(QStringLiteral("ws_member_status"));
            row->setTrailing(status);
            column->addWidget(workspaceInset(row, QMargins(6, 0, 6, 0)));
        }
    }
    column->addSpacing(32);
    // Takes up the spare height, so a short list stays at the top.
    column->addStretch(1);
    return outer;
}

}  // namespace quilta

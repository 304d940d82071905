/*
 * Shows a hosted mailbox's plan and storage use in two places, a warning banner and a full page,
 * both fed by the same request. Each accepts a reply only when its "saas" value is the JSON value
 * true. The banner asks once when it is built, stays hidden unless the quota level calls for a
 * notice, and emits openPlan when clicked. The page can ask repeatedly and swaps its body between
 * loading, empty and plan, numbering its requests so that a late answer cannot replace a newer
 * one. Wording, level colours and size figures come from StorageRules.
 */
#include "mail/screens/storage/saas_screens.h"

#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "mail/core/app_state.h"
#include "mail/core/icons.h"
#include "mail/core/saas.h"
#include "mail/core/theme.h"
#include "mail/l10n/l.h"
#include "mail/screens/settings/settings_ctl.h"
#include "mail/screens/storage/storage_rules.h"
#include "mail/widgets/common.h"
#include "widgets/controls.h"
#include "widgets/refresh_area.h"

#include <QtCore/QPointer>
#include <QtGui/QKeySequence>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace lettra {

namespace {

// Builds a wrapping label that shows its text literally, since names and addresses from the server
// could contain characters that QLabel would otherwise take for markup. A null parent is allowed;
// saasCard then takes the label over.
QLabel* saasText(const QString& text, const QString& css, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setStyleSheet(css);
    return l;
}

QLabel* saasIcon(const QString& name, const QColor& colour, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setFixedSize(18, 18);
    l->setPixmap(KIcon::icon(name, 18, colour).pixmap(18, 18));
    return l;
}

// The usage bar of the plan page: 10 high, round ends, the track in the border colour.
class SaasPlanBar : public QWidget {
public:
    // Fill and colour are also published as dynamic properties, so they can be read without access
    // to this local class. Painting uses the members, so changing a property later does not alter
    // the bar.
    SaasPlanBar(double fill, QColor colour, QColor track, QWidget* parent) : QWidget(parent), fill_(fill), colour_(colour), track_(track) {
        setObjectName(QStringLiteral("saas_quota_bar"));
        setFixedHeight(10);
        setProperty("fill", fill);
        setProperty("colour", colour);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(track_);
        p.drawRoundedRect(QRectF(rect()), 5, 5);
        // The track is already drawn at this point, so an empty mailbox shows a bare track and not
        // the minimum stub below.
        if (fill_ <= 0) return;
        p.setBrush(colour_);
        // The filled part is at least 10 wide, equal to the bar's height, so its round ends stay
        // whole. On a 200 wide bar a fill of 0.02 would give 4 and is drawn as 10, while 0.5 gives
        // 100.
        p.drawRoundedRect(QRectF(0, 0, std::max(10.0, width() * fill_), height()), 5, 5);
    }

private:
    double fill_;
    QColor colour_, track_;
};

// A titled box of the plan page: icon and title, then the children.
QFrame* saasCard(const QString& icon, const QString& title, const QList<QWidget*>& children, const QList<int>& gapsAbove, QWidget* parent) {
    const KTokens& t = lettraTheme().tokens;
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("lettra-plan-card"));
    // Limited to the card by object name, because the labels inside are QFrames too and a general
    // rule would give each of them the border.
    card->setStyleSheet(QStringLiteral("QFrame#lettra-plan-card { background: %1; border: 1px solid %2; border-radius: 12px; }")
                            .arg(mailColor(t.background).name(), mailColor(t.border).name()));
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(14, 14, 14, 14);
    col->setSpacing(0);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(saasIcon(icon, mailColor(t.accent), card));
    auto* titleLabel = saasText(title, QStringLiteral("font-size: 16px; font-weight: 700; color: %1; border: none;").arg(mailColor(t.text).name()), card);
    titleLabel->setObjectName(QStringLiteral("lettra-plan-card-title"));
    head->addWidget(titleLabel, 1);
    col->addLayout(head);
    col->addSpacing(10);
    for (int i = 0; i < children.size(); ++i) {
        // gapsAbove runs parallel to children. The first entry is ignored, since the heading
        // already leaves 10 below it, and value(i) yields 0 past the end, so a shorter list simply
        // means no extra gap.
        if (i > 0 && gapsAbove.value(i) > 0) col->addSpacing(gapsAbove.value(i));
        // The children may arrive without a parent; from here the card owns them and they are
        // deleted with it.
        children.at(i)->setParent(card);
        col->addWidget(children.at(i));
    }
    return card;
}

// The one request shared by the banner and the page. Errors are not caught here: they reach the
// awaiting caller, and each caller decides what a failure looks like.
QCoro::Task<QJsonObject> saasAsk() { co_return co_await saasMailboxInfo(); }

}  // namespace

// ---- SaasQuotaBanner ----

SaasQuotaBanner::SaasQuotaBanner(QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("lettra-quota-banner"));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(10);
    icon_ = new QLabel(this);
    icon_->setFixedSize(18, 18);
    row->addWidget(icon_, 0, Qt::AlignTop);
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("lettra-quota-banner-text"));
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    row->addWidget(text_, 1);
    connect(this, &QAbstractButton::clicked, this, &SaasQuotaBanner::openPlan);
    // A language change rewrites only the text, from the stored quota and without a new request.
    // The colours depend on the level and stay as they are.
    langChanged_ = connect(&L::changes(), &quilta::ObservableBase::changed, this, [this] {
        // Before a reply, or when the level needs no notice, there is no text on show to
        // translate.
        if (!shown_ || !quota_) return;
        text_->setText(StorageRules::bannerText(StorageRules::bannerFor(quilta::asStr(quota_->value(QStringLiteral("level")))), *quota_));
        // The new wording may wrap to a different number of lines, so the surrounding layout has
        // to ask for the height again.
        updateGeometry();
    });
    // Hidden until a reply asks for a notice; a hidden widget takes no room in a layout, so the
    // list does not start with a gap.
    hide();
    quilta::fireAndForget(ask());
}

QCoro::Task<void> SaasQuotaBanner::ask() {
    // Nothing waits for this coroutine, and the banner can be destroyed before the reply comes.
    // The reply is then dropped.
    QPointer<SaasQuotaBanner> self(this);
    try {
        const QJsonObject reply = co_await saasAsk();
        if (self) self->apply(reply);
    } catch (...) {
        // No banner on any failure; it is not asked again while this list lives.
    }
}

// Turns a reply into the banner's state. The quota is stored before the level is judged, because
// text, colours and a later translation are all derived from it.
void SaasQuotaBanner::apply(const QJsonObject& reply) {
    // Only a real JSON true passes. A missing key, the number 1 or the string "true" has a
    // different type, compares unequal and leaves the banner as it was.
    if (reply.value(QStringLiteral("saas")) != QJsonValue(true)) return;
    quota_ = quilta::asMap(reply.value(QStringLiteral("quota")));
    const StorageRules::Banner kind = StorageRules::bannerFor(quilta::asStr(quota_->value(QStringLiteral("level"))));
    // shown_ records that a notice is due. isVisible would not do for this, as it is also false
    // whenever a parent is hidden.
    shown_ = kind != StorageRules::Banner::None;
    if (!shown_) {
        hide();
        return;
    }
    const QColor ink = StorageRules::bannerInk(kind);
    icon_->setPixmap(KIcon::icon(QStringLiteral("archive"), 18, ink).pixmap(18, 18));
    text_->setText(StorageRules::bannerText(kind, *quota_));
    text_->setStyleSheet(QStringLiteral("font-size: 12.5px; color: %1;").arg(ink.name()));
    show();
    update();
}

// Depends on shown_ and not on the label, so the text is empty whenever there is no notice to
// give.
QString SaasQuotaBanner::text() const {
    if (!shown_) return {};
    return text_->text();
}

// An invalid colour means that no plan reply has been accepted yet. The colour is derived from the
// stored level at each call, so it cannot drift from the quota.
QColor SaasQuotaBanner::strip() const {
    return quota_ ? StorageRules::bannerStrip(StorageRules::bannerFor(quilta::asStr(quota_->value(QStringLiteral("level"))))) : QColor();
}

QColor SaasQuotaBanner::ink() const {
    return quota_ ? StorageRules::bannerInk(StorageRules::bannerFor(quilta::asStr(quota_->value(QStringLiteral("level"))))) : QColor();
}

QSize SaasQuotaBanner::sizeHint() const { return layout()->sizeHint(); }

// The row's layout answers this, so the banner grows taller when a narrow window makes the text
// wrap.
int SaasQuotaBanner::heightForWidth(int width) const { return layout()->heightForWidth(width); }

// QAbstractButton leaves painting to its subclasses. Only the background is filled here; the icon
// and the text are child labels that draw themselves on top.
void SaasQuotaBanner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), strip());
}

// ---- MailboxPlanScreen ----

MailboxPlanScreen::MailboxPlanScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("lettra-plan-page"));
    const KTokens& t = lettraTheme().tokens;
    auto* col = mailSurfaceColumn(this);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("lettra-page-bar"));
    bar->setFixedHeight(56);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 0, 6, 0);
    auto* back = new KIconButton(QStringLiteral("back"), L::t(QStringLiteral("back")), bar);
    back->setObjectName(QStringLiteral("lettra-page-back"));
    row->addWidget(back);
    auto* head = new QLabel(L::t(QStringLiteral("saas_storage_title")), bar);
    head->setObjectName(QStringLiteral("lettra-page-title"));
    head->setTextFormat(Qt::PlainText);
    head->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 600; color: %1;").arg(mailColor(t.text).name()));
    row->addWidget(head, 1);
    refresh_ = new KIconButton(QStringLiteral("refresh"), QStringLiteral("F5"), bar);
    refresh_->setObjectName(QStringLiteral("lettra-plan-refresh"));
    row->addWidget(refresh_);
    col->addWidget(bar);
    auto* line = new QFrame(this);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(mailColor(t.divider).name()));
    col->addWidget(line);
    body_ = new QStackedWidget(this);
    col->addWidget(body_, 1);

    QPointer<MailboxPlanScreen> self(this);
    // Inside a page stack the page closes itself through the stack. Elsewhere it only emits closed
    // and leaves it to its host to take the page away.
    connect(back, &QAbstractButton::clicked, this, [self] {
        if (!self) return;
        if (PageStack::of(self)) closePage(self);
        else Q_EMIT self->closed();
    });
    connect(refresh_, &QAbstractButton::clicked, this, &MailboxPlanScreen::refresh);
    // The key follows the refresh button, which is visible only in the "plan" state. While loading
    // or on the empty page it does nothing, so holding it down does not pile up requests.
    quilta::addRefreshKey(this, [self] {
        if (self && self->bodyState_ == QLatin1String("plan")) self->refresh();
    });
    // The first request takes the same path as a refresh. It must come last in the constructor,
    // since showLoading uses both refresh_ and body_.
    refresh();
}

void MailboxPlanScreen::refresh() {
    // Each request gets its own number. If request 1 is still out when refresh starts request 2,
    // generation_ is 2, and the answer to 1 is discarded on arrival because 1 no longer matches.
    const int generation = ++generation_;
    // The loading page goes up before the request starts. A coroutine runs at once until it first
    // suspends, so in the other order a quick answer could be covered by the spinner.
    showLoading();
    quilta::fireAndForget(ask(generation));
}

QCoro::Task<void> MailboxPlanScreen::ask(int generation) {
    QPointer<MailboxPlanScreen> self(this);
    std::optional<QJsonObject> reply;
    try {
        reply = co_await saasAsk();
    } catch (...) {
        // A failure leaves the reply empty and so takes the same branch as a mailbox without a
        // plan: the user sees the empty page and no error message.
        reply.reset();
    }
    // Only the answer of the last request counts.
    if (!self || generation != self->generation_) co_return;
    if (reply && reply->value(QLatin1String("saas")) == QJsonValue(true)) {
        self->info_ = *reply;
        self->showPlan();
    } else {
        // The old data is cleared, so the figures of an earlier successful reply do not remain
        // behind the empty page.
        self->info_ = QJsonObject();
        self->showEmpty();
    }
}

namespace {
// Keeps exactly one page in the stack. removeWidget only takes a page out without deleting it, so
// each old one is deleted explicitly, from the event loop; without that every refresh would leave
// a page in memory.
void saasReplaceBody(QStackedWidget* body, QWidget* next) {
    while (body->count() > 0) {
        QWidget* old = body->widget(0);
        body->removeWidget(old);
        old->deleteLater();
    }
    body->addWidget(next);
    body->setCurrentWidget(next);
}
}  // namespace

void MailboxPlanScreen::showLoading() {
    bodyState_ = QStringLiteral("loading");
    // With the button hidden, a second click cannot start another request while this one is out.
    refresh_->hide();
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("lettra-plan-loading"));
    auto* c = new QVBoxLayout(holder);
    c->addStretch();
    c->addWidget(new quilta::Spinner(32, mailColor(lettraTheme().tokens.accent), holder), 0, Qt::AlignCenter);
    c->addStretch();
    saasReplaceBody(body_, holder);
}

void MailboxPlanScreen::showEmpty() {
    bodyState_ = QStringLiteral("empty");
    refresh_->hide();
    auto* empty = new KEmpty(QStringLiteral("info"), L::t(QStringLiteral("saas_not_saas")), L::t(QStringLiteral("saas_not_saas_sub")));
    empty->setObjectName(QStringLiteral("lettra-plan-empty"));
    saasReplaceBody(body_, empty);
}

// Builds the plan page anew from info_ each time, from top to bottom: notice, mailbox card,
// sending limits, and who manages the plan. Optional parts add their own spacing, so a part left
// out leaves no double gap.
void MailboxPlanScreen::showPlan() {
    bodyState_ = QStringLiteral("plan");
    refresh_->show();
    const KTokens& t = lettraTheme().tokens;
    const QString muted = mailColor(t.muted).name();
    const QJsonObject quota = quilta::asMap(info_.value(QStringLiteral("quota")));
    const QString level = quilta::asStr(quota.value(QStringLiteral("level")));

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("lettra-plan-list"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* list = new QWidget;
    auto* col = new QVBoxLayout(list);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(0);

    // 1. The level's notice.
    const StorageRules::Banner notice = StorageRules::bannerFor(level);
    if (notice != StorageRules::Banner::None) {
        auto* box = new QFrame(list);
        box->setObjectName(QStringLiteral("lettra-plan-notice"));
        // The notice uses fixed red tones for whatever level triggers it, unlike the banner, whose
        // colours vary with the kind of notice.
        box->setStyleSheet(QStringLiteral("QFrame#lettra-plan-notice { background: #FCE8E6; border-radius: 10px; }"));
        auto* b = new QVBoxLayout(box);
        b->setContentsMargins(12, 12, 12, 12);
        auto* text = saasText(StorageRules::bannerText(notice, quota), QStringLiteral("font-size: 13.5px; font-weight: 600; color: #C5221F;"), box);
        text->setObjectName(QStringLiteral("lettra-plan-notice-text"));
        b->addWidget(text);
        col->addWidget(box);
        col->addSpacing(12);
    }

    // 2. The mailbox card.
    auto* planLine = new QLabel;
    planLine->setObjectName(QStringLiteral("lettra-plan-name"));
    // One label carries two colours, which needs rich text. Both inserted texts must therefore be
    // escaped: a plan called "A<B" would otherwise be read as the start of a tag.
    planLine->setTextFormat(Qt::RichText);
    planLine->setWordWrap(true);
    const QString planName = StorageRules::planName(info_.value(QStringLiteral("plan")), SaasApi::lang());
    // The bare name is kept as a property, since the label's own text is wrapped in markup.
    planLine->setProperty("planName", planName);
    // All four values go into a single arg call, which fills the places in one pass. With chained
    // calls, a plan name containing "%1" could be replaced by a later value.
    planLine->setText(QStringLiteral("<span style=\"color:%1\">%2: </span><span style=\"color:%3; font-weight:600\">%4</span>")
                          .arg(muted, L::t(QStringLiteral("saas_f_plan")).toHtmlEscaped(), mailColor(t.text).name(), planName.toHtmlEscaped()));
    planLine->setStyleSheet(QStringLiteral("font-size: 14px; border: none;"));
    auto* usage = new SaasPlanBar(StorageRules::fill(quota), StorageRules::levelColor(level, mailColor(t.accent)), mailColor(t.border), nullptr);
    const QString figuresText = StorageRules::sizeFigure(quota.value(QStringLiteral("used"))) + QStringLiteral(" / ") +
                                StorageRules::sizeFigure(quota.value(QStringLiteral("limit"))) + QStringLiteral(" (") +
                                StorageRules::pctText(quota) + QStringLiteral("%)");
    auto* figures = saasText(figuresText, QStringLiteral("font-size: 13px; color: %1; border: none;").arg(muted), nullptr);
    figures->setObjectName(QStringLiteral("lettra-plan-figures"));
    auto* rules = saasText(L::t(QStringLiteral("saas_full_rules")), QStringLiteral("font-size: 12.5px; color: %1; border: none;").arg(muted), nullptr);
    // The gaps put 12 above the bar, 6 above the figures so that they read as belonging to it, and
    // 12 above the rules. The first 0 has no effect.
    col->addWidget(saasCard(QStringLiteral("mail"), StorageRules::asSent(info_.value(QStringLiteral("email"))), {planLine, usage, figures, rules},
                            {0, 12, 6, 12}, list));
    col->addSpacing(14);

    // 4. The sending limits, when the plan has any.
    const QJsonValue limitsValue = info_.value(QStringLiteral("sendLimit"));
    // A missing value, one that is not an object and an empty object all mean no limits card, and
    // no gap for it either.
    if (limitsValue.isObject() && !limitsValue.toObject().isEmpty()) {
        const QJsonObject limits = limitsValue.toObject();
        const auto shown = [&limits](const char* key) {
            const QJsonValue v = limits.value(QLatin1String(key));
            // A limit that is null or absent is shown as a dash. A 0 is neither, so it is passed
            // on as a value and stays distinct from "not given".
            return (v.isNull() || v.isUndefined()) ? QStringLiteral("—") : StorageRules::asSent(v);
        };
        auto* values = saasText(L::t(QStringLiteral("saas_limits_val"), {{QStringLiteral("h"), shown("perHour")}, {QStringLiteral("d"), shown("perDay")}}),
                                QStringLiteral("font-size: 14px; color: %1; border: none;").arg(mailColor(t.text).name()), nullptr);
        values->setObjectName(QStringLiteral("lettra-plan-limits"));
        auto* used = saasText(L::t(QStringLiteral("saas_limits_used"), {{QStringLiteral("h"), shown("usedHour")}, {QStringLiteral("d"), shown("usedDay")}}),
                              QStringLiteral("font-size: 12.5px; color: %1; border: none;").arg(muted), nullptr);
        used->setObjectName(QStringLiteral("lettra-plan-limits-used"));
        auto* card = saasCard(QStringLiteral("send"), L::t(QStringLiteral("saas_limits")), {values, used}, {0, 4}, list);
        // Both cards on this page have the same object name, so this property is what tells the
        // limits card from the mailbox card.
        card->setProperty("limitsCard", true);
        col->addWidget(card);
        col->addSpacing(14);
    }

    // 6. Who manages the plan.
    auto* admin = saasText(L::t(QStringLiteral("saas_storage_admin"), {{QStringLiteral("company"), quilta::asStr(info_.value(QStringLiteral("company")))}}),
                           QStringLiteral("font-size: 12.5px; color: %1;").arg(muted), list);
    admin->setObjectName(QStringLiteral("lettra-plan-admin"));
    col->addWidget(admin);
    // The stretch takes up the spare height, so the cards stay at the top of a tall window and are
    // not spread over it.
    col->addStretch();
    scroll->setWidget(list);
    // The scroll area was created without a parent; handing it over here gives it to the stack,
    // which also discards the loading page.
    saasReplaceBody(body_, scroll);
}

}  // namespace lettra

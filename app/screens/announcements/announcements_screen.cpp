/*
 * Shows the controller's state and sends the user's actions back to it. Each `changed` signal
 * leads to render, which picks the spinner, the error view or the list and, for the list, makes
 * chips and cards anew from the current page. Chips, search, refresh and retry only call the
 * controller, whose next signal updates the page. Opening a card starts the mark-read and hands
 * the same shared record to the detail sheet; once that closes, the page renders again.
 */
#include "screens/announcements/announcements_screen.h"

#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/text/i18n.h"
#include "screens/announcements/ann_widgets.h"
#include "screens/announcements/announcement_detail_sheet.h"
#include "shell/retained_stack.h"
#include "shell/routes.h"
#include "widgets/app_bar.h"
#include "widgets/controls.h"
#include "widgets/gy_chip.h"
#include "widgets/refresh_area.h"
#include "widgets/surfaces.h"
#include "widgets/ui_style.h"
#include "widgets/wrap_layout.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

// Server texts (failure messages, the "empty" label) are never read as markup.
void plainAnnLabels(QWidget* w) {
    // This reaches only labels that exist at the time of the call, so it has to come after the
    // widget is fully built.
    for (QLabel* l : w->findChildren<QLabel*>()) l->setTextFormat(Qt::PlainText);
}

// Widgets are deleted later because a card's own click can lead here: open() starts markRead,
// which emits `changed` before its first wait, and the card whose handler is still running is
// cleared away. Deleting it on the spot would also destroy the handler's record, which open()
// holds by reference.
void clearAnnBox(QLayout* box) {
    while (QLayoutItem* item = box->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
}

}  // namespace

AnnouncementsScreen::AnnouncementsScreen(QString label, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("announcements-screen"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Tone::slate50);
    setPalette(pal);
    controller_ = new AnnouncementsController(std::move(label), this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new KAppBar(controller_->title(), this);
    web_ = new IconBtn(QStringLiteral("open_in_new"), bar_);
    web_->setObjectName(QStringLiteral("ann-web"));
    web_->setToolTip(quilta::tr("Abrir no DORVEX", "DORVEXで開く", "Open in DORVEX"));
    connect(web_, &QAbstractButton::clicked, this, [this] {
        if (controller_->data()) openExternal(asStr(controller_->data()->raw.value(QStringLiteral("web_url"))));
    });
    bar_->addAction(web_);
    column->addWidget(bar_);

    auto* holder = new QWidget(this);
    // render selects the pages by number, so the order in which they are added matters: 0 is the
    // spinner, 1 the error view, 2 the list.
    stack_ = new QStackedLayout(holder);
    auto* spinBox = new QWidget(holder);
    auto* sl = new QVBoxLayout(spinBox);
    sl->addWidget(new Spinner(20, Tone::accent, spinBox), 0, Qt::AlignCenter);
    stack_->addWidget(spinBox);
    errorView_ = new QWidget(holder);
    errorBox_ = new QVBoxLayout(errorView_);
    stack_->addWidget(errorView_);
    area_ = new RefreshArea(holder);
    area_->setOnRefresh([this] { return controller_->load(); });
    stack_->addWidget(area_);
    column->addWidget(holder, 1);

    auto* content = new QWidget();
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(16, 12, 16, 24);
    body->setSpacing(10);
    warning_ = new SavedDataWarning(content);
    connect(warning_, &SavedDataWarning::tapped, this, [this] { fireAndForget(controller_->load()); });
    body->addWidget(warning_);
    search_ = new SearchField(quilta::tr("Buscar", "検索", "Search"), content);
    search_->setObjectName(QStringLiteral("ann-search"));
    // textEdited reports typing only, so a text set from code starts no search.
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) { controller_->searchEdited(text); });
    body->addWidget(search_);
    chips_ = new QWidget(content);
    // The layout attaches itself to chips_, and fillChips fetches it from there.
    new WrapLayout(chips_, 8, 8, WrapLayout::HintIsMinimum);
    body->addWidget(chips_);
    cards_ = new QWidget(content);
    cardBox_ = new QVBoxLayout(cards_);
    cardBox_->setContentsMargins(0, 0, 0, 0);
    cardBox_->setSpacing(12);
    body->addWidget(cards_);
    body->addStretch(1);
    area_->setContent(content);

    refresh_ = new RetainedRefresh(this, [this] { fireAndForget(controller_->load()); });
    // Connected before the first load so that none of its signals is missed; the direct call to
    // render shows the spinner until one arrives.
    connect(controller_, &AnnouncementsController::changed, this, &AnnouncementsScreen::render);
    render();
    fireAndForget(controller_->load());
}

// Data and failure are independent. Neither gives the spinner, a failure alone the error view,
// data alone the list, and both together the list under the saved-data warning. Starting a retry
// does not clear the old failure, so the error view stays until data arrives.
void AnnouncementsScreen::render() {
    const std::optional<AnnPage>& data = controller_->data();
    const std::optional<AnnFailure>& failure = controller_->failure();
    bar_->setTitle(controller_->title());
    bar_->setSubtitle(data ? asStr(data->raw.value(QStringLiteral("subtitle"))) : QString());
    web_->setVisible(data && !asStr(data->raw.value(QStringLiteral("web_url"))).isEmpty());
    if (!data) {
        if (failure) {
            clearAnnBox(errorBox_);
            auto* retry = new KButton(quilta::tr("Tentar de novo", "再試行", "Try again"), KButton::Kind::Filled);
            retry->setObjectName(QStringLiteral("ann-retry"));
            connect(retry, &QAbstractButton::clicked, this, [this] { fireAndForget(controller_->load()); });
            auto* empty = new EmptyState(failure->text, QStringLiteral("error_outline"), retry, errorView_);
            empty->setObjectName(QStringLiteral("ann-error"));
            plainAnnLabels(empty);
            errorBox_->addWidget(empty);
            stack_->setCurrentIndex(1);
        } else {
            stack_->setCurrentIndex(0);
        }
        return;
    }
    stack_->setCurrentIndex(2);
    warning_->setVisible(failure.has_value());
    const QString hint = data->searchHint();
    search_->setHint(hint.isEmpty() ? quilta::tr("Buscar", "検索", "Search") : hint);
    fillChips();
    fillCards();
}

void AnnouncementsScreen::fillChips() {
    QLayout* flow = chips_->layout();
    clearAnnBox(flow);
    const AnnPage& page = *controller_->data();
    QPointer<AnnouncementsController> c(controller_);
    const QString selectedRead = controller_->selectedRead();
    const auto readOptions = page.filterOptions(QStringLiteral("read"));
    for (const auto& [value, label] : readOptions) {
        auto* chip = new GyChip(label, chips_);
        chip->setObjectName(QStringLiteral("ann-read-") + value);
        chip->setSelected(value == selectedRead);
        const QString v = value;
        connect(chip, &QAbstractButton::clicked, this, [c, v] {
            if (c) c->chooseRead(v);
        });
        flow->addWidget(chip);
    }
    // Starts out true when there are no read chips, so the row never begins with a separator;
    // otherwise one goes in before the first scope chip.
    bool separated = readOptions.isEmpty();
    for (const auto& [value, label] : page.filterOptions(QStringLiteral("scope"))) {
        // The option with an empty value gets no chip, because a second click on the selected
        // scope already clears it in toggleScope.
        if (value.isEmpty()) continue;
        if (!separated) {
            flow->addWidget(new GyChipSep(chips_));
            separated = true;
        }
        auto* chip = new GyChip(label, chips_);
        chip->setObjectName(QStringLiteral("ann-scope-") + value);
        chip->setSelected(value == controller_->scope());
        const QString v = value;
        connect(chip, &QAbstractButton::clicked, this, [c, v] {
            if (c) c->toggleScope(v);
        });
        flow->addWidget(chip);
    }
    // An empty row is hidden so that it takes up no spacing in the body.
    chips_->setVisible(flow->count() > 0);
}

void AnnouncementsScreen::fillCards() {
    clearAnnBox(cardBox_);
    const AnnPage& page = *controller_->data();
    const QJsonObject labels = page.labels();
    if (page.items.isEmpty()) {
        const QString text = annLabel(labels, QStringLiteral("empty"), quilta::tr("Nenhum comunicado.", "お知らせはありません。", "No announcements."));
        auto* empty = new EmptyState(text, QStringLiteral("campaign"), nullptr, cards_);
        empty->setObjectName(QStringLiteral("ann-empty"));
        plainAnnLabels(empty);
        cardBox_->addWidget(empty);
        return;
    }
    QPointer<AnnouncementsScreen> self(this);
    for (const AnnItem& item : page.items) {
        const qint64 id = asInt(item->value(QStringLiteral("id")));
        // The handler keeps its own share of the record, which stays valid when a reload replaces
        // the page.
        const AnnItem shared = item;
        cardBox_->addWidget(new AnnCard(item, labels, controller_->isMarking(id), [self, shared] {
            if (self) self->open(shared);
        }, cards_));
    }
}

// Static and given everything by value, since the coroutine may resume after the page is gone; the
// QPointer is then null and nothing is drawn.
QCoro::Task<void> AnnouncementsScreen::renderAfterSheet(Pending<QVariant> closed, QPointer<AnnouncementsScreen> page) {
    co_await closed;
    if (page) page->render();
}

// markRead runs up to its first wait before the sheet exists, so the cards have already been
// redrawn with this one as being marked. The sheet gets the controller to pick up the new count
// when the request ends. Without page data the labels are empty and the sheet falls back to its
// built-in texts.
void AnnouncementsScreen::open(const AnnItem& item) {
    if (!item) return;
    fireAndForget(controller_->markRead(item));
    const QJsonObject labels = controller_->data() ? controller_->data()->labels() : QJsonObject();
    Pending<QVariant> closed = showAnnouncementDetail(this, item, labels, controller_);
    // The page draws the cards again once the sheet is gone (a mark-read may have finished).
    fireAndForget(renderAfterSheet(closed, QPointer<AnnouncementsScreen>(this)));
}

}  // namespace quilta

/*
 * Builds the quote form once and afterwards updates it from the controller. Typed text goes to the
 * controller, whose updated signal runs sync(); that refreshes hints, errors, buttons, client
 * rows, line editors and the price, or switches the stack to the forbidden or created page. Line
 * editors are tied to draft lines through keys_, a list of ids that runs parallel to the
 * controller's items, so both lists must change together. The back button, Cancel and Close all
 * lead to handlePop(), which returns the created quote, asks before dropping a dirty draft, or
 * simply leaves.
 */
#include "screens/modules/quote_create_screen.h"

#include "kits/calendar/kcal_picker.h"
#include "widgets/rows.h"

#include "core/base/fire_and_forget.h"
#include "core/text/app_lang.h"
#include "core/text/i18n.h"
#include "core/text/theme.h"
#include "screens/modules/quote_item_editor.h"
#include "shell/routes.h"
#include "widgets/app_bar.h"
#include "widgets/business/gy_pieces.h"
#include "widgets/business/module_widgets.h"
#include "widgets/controls.h"
#include "widgets/dialogs.h"
#include "widgets/icons.h"
#include "widgets/surfaces.h"
#include "widgets/ui_style.h"

#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

QLabel* qcLabel(const QString& text, double px, int weight, const QColor& color) {
    auto* l = new QLabel(text);
    // Plain text, because names, titles and messages from the server or the user end up here; a
    // "<b>" in one of them is shown as typed instead of being read as markup.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setFont(uiFont(px, weight));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    return l;
}

// Adding the children to the layout makes the new widget their parent. The column itself has no
// parent yet, so the caller must place it in a layout.
QWidget* qcColumn(const QList<QWidget*>& children, int spacing = 4) {
    auto* w = new QWidget();
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(spacing);
    for (QWidget* c : children) col->addWidget(c);
    return w;
}

QWidget* qcBlock(QWidget* content) { return new ModuleBlock(content); }

// Without a text the label is only hidden and keeps its last message, which the next error
// overwrites.
void qcError(QLabel* label, const std::optional<QString>& text) {
    label->setVisible(text.has_value());
    if (text) label->setText(*text);
}

QLabel* qcErrorLabel() {
    auto* l = qcLabel(QString(), 12.5, 500, QColor(0xB9, 0x1C, 0x1C));
    // A label does not paint its Window colour by itself; without this the light red background
    // set below would not show.
    l->setAutoFillBackground(true);
    QPalette pal = l->palette();
    pal.setColor(QPalette::Window, QColor(0xFE, 0xF2, 0xF2));
    l->setPalette(pal);
    l->setContentsMargins(10, 8, 10, 8);
    l->setVisible(false);
    return l;
}

// Blocks in a nested event loop until the dialog closes, and returns nothing when it is cancelled.
// The "tl" language picks its calendar labels by its own code, the others by their base code.
std::optional<QDate> qcChooseDate(QWidget* context, QDate initial, QDate first, QDate last) {
    const KCalLabels& labels =
        AppLang::current() == QLatin1String("tl") ? KCalLabels::of(QStringLiteral("tl")) : KCalLabels::of(AppLang::baseCode());
    std::unique_ptr<KCalPickerDialog> dialog(KCalPickerDialog::forDate(context ? context->window() : nullptr,
                                                                       s(QStringLiteral("quote_form_delivery")), labels, initial, first,
                                                                       last, s(QStringLiteral("common_ok")),
                                                                       s(QStringLiteral("common_cancel"))));
    if (dialog->exec() != QDialog::Accepted) return std::nullopt;
    return dialog->chosenDate();
}

}  // namespace

// Returns a reference to one shared function, so assigning to it replaces the date dialog for all
// instances of this page. It starts out as the built-in picker.
std::function<std::optional<QDate>(QWidget*, QDate, QDate, QDate)>& QuoteCreateScreen::dateChooser() {
    static std::function<std::optional<QDate>(QWidget*, QDate, QDate, QDate)> chooser = qcChooseDate;
    return chooser;
}

// From 1 January of last year to 1 January five years ahead: with today at 2025-06-15 that is
// 2024-01-01 to 2030-01-01, both ends allowed.
QPair<QDate, QDate> QuoteCreateScreen::deliveryRange(const QDate& today) {
    return {QDate(today.year() - 1, 1, 1), QDate(today.year() + 5, 1, 1)};
}

// Picks the day the calendar opens on. Only the first ten characters are read as a date, so
// "2025-07-01T09:00" gives 2025-07-01. Empty or unreadable text, or a day outside deliveryRange(),
// gives today: with today at 2025-06-15, "2023-12-31" lies before 2024-01-01 and falls back.
QDate QuoteCreateScreen::initialDeliveryDate(const QString& text, const QDate& today) {
    const QString t = text.trimmed();
    QDate d = QDate::fromString(t.left(10), Qt::ISODate);
    if (!d.isValid()) d = QDateTime::fromString(t, Qt::ISODate).date();
    const auto [first, last] = deliveryRange(today);
    if (!d.isValid() || d < first || d > last) return today;
    return d;
}

// The controller is a child of the page, so Qt deletes it with the page. The form's fixed widgets
// are made here just once; what changes in number (client rows, line editors, the price card) goes
// into holder layouts that the sync methods fill.
QuoteCreateScreen::QuoteCreateScreen(QWidget* parent) : QWidget(parent), controller_(new QuoteCreateController(this)) {
    setObjectName(QStringLiteral("quote-create"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xF8, 0xFA, 0xFC));
    setPalette(pal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    bar_ = new KAppBar(s(QStringLiteral("quote_new_title")), this);
    bar_->setOnBack([this] { fireAndForget(handlePop()); });
    layout->addWidget(bar_);
    stack_ = new QStackedWidget(this);
    layout->addWidget(stack_, 1);

    // The form.
    auto* scroll = new QScrollArea(stack_);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the form take the width of the viewport, so that wrapped labels and fields follow the
    // window and only the height scrolls.
    scroll->setWidgetResizable(true);
    auto* form = new QWidget();
    auto* col = new QVBoxLayout(form);
    col->setContentsMargins(16, 12, 16, 24);
    col->setSpacing(12);
    scroll->setWidget(form);
    // The first page added to a stacked widget becomes the current one, so the form shows until
    // sync() switches to another page.
    stack_->addWidget(scroll);

    loadErrorText_ = qcErrorLabel();
    auto* retry = new KButton(s(QStringLiteral("common_retry")), KButton::Kind::Text);
    // Retry runs the same open() as the first load, which clears the error before it asks again.
    connect(retry, &QAbstractButton::clicked, this, [this] { fireAndForget(controller_->open()); });
    loadError_ = qcColumn({loadErrorText_});
    loadError_->layout()->addWidget(retry);
    loadError_->layout()->setAlignment(retry, Qt::AlignRight);
    col->addWidget(loadError_);
    loadingRow_ = new QWidget();
    (new QHBoxLayout(loadingRow_))->addWidget(new Spinner(18, QColor(), loadingRow_), 0, Qt::AlignCenter);
    col->addWidget(loadingRow_);

    title_ = new QLineEdit();
    title_->setObjectName(QStringLiteral("quote-title"));
    // textEdited fires only for the user's own typing, not for setText(). The fields can therefore
    // be filled from code without the change coming back as an edit, which would drop the price.
    connect(title_, &QLineEdit::textEdited, this, [this](const QString& t) { controller_->setTitle(t); });
    delivery_ = new QLineEdit();
    delivery_->setObjectName(QStringLiteral("quote-delivery"));
    connect(delivery_, &QLineEdit::textEdited, this, [this](const QString& t) { controller_->setDeliveryDate(t); });
    auto* calendar = new IconBtn(QStringLiteral("calendar_today"));
    calendar->setObjectName(QStringLiteral("quote-delivery-pick"));
    connect(calendar, &QAbstractButton::clicked, this, [this] { pickDate(); });
    notes_ = new QPlainTextEdit();
    notes_->setObjectName(QStringLiteral("quote-notes"));
    notes_->setFixedHeight(84);
    connect(notes_, &QPlainTextEdit::textChanged, this, [this] {
        // A plain text edit has no textEdited signal, and textChanged also fires for changes made
        // by code. The comparison lets only a real difference through, so an unchanged text does
        // not drop the price.
        if (notes_->toPlainText() != controller_->notes()) controller_->setNotes(notes_->toPlainText());
    });
    col->addWidget(qcBlock(qcColumn({quoteFieldBox(s(QStringLiteral("quote_form_title")), title_),
                                     quoteFieldBox(s(QStringLiteral("quote_form_delivery")), delivery_, calendar),
                                     quoteFieldBox(s(QStringLiteral("quote_form_notes")), notes_)})));

    // Client.
    clientCardName_ = qcLabel(QString(), 13.5, 700, K::ink);
    clientCardLine_ = qcLabel(QString(), 12, 400, gy::grey);
    auto* clear = new IconBtn(QStringLiteral("close"));
    clear->setObjectName(QStringLiteral("quote-client-clear"));
    clear->setToolTip(s(QStringLiteral("quote_form_client_clear")));
    connect(clear, &QAbstractButton::clicked, this, [this] {
        // Clearing the field in code does not reach the controller; the pickClient() call after it
        // empties both the client and the name there.
        clientName_->clear();
        controller_->pickClient(std::nullopt);
    });
    auto* cardRow = new QWidget();
    auto* cardLayout = new QHBoxLayout(cardRow);
    cardLayout->addWidget(qcColumn({clientCardName_, clientCardLine_}, 2), 1);
    cardLayout->addWidget(clear);
    clientCard_ = new KCard(cardRow, QMargins(12, 10, 8, 10), QMargins(), K::accentTint);
    clientSearch_ = new QLineEdit();
    clientSearch_->setObjectName(QStringLiteral("quote-client-search"));
    connect(clientSearch_, &QLineEdit::textEdited, this, [this](const QString& t) { controller_->searchClients(t); });
    clientSearchSpinner_ = new Spinner(16);
    clientErrorText_ = qcErrorLabel();
    auto* results = new QWidget();
    clientResults_ = new QVBoxLayout(results);
    clientResults_->setContentsMargins(0, 0, 0, 0);
    clientResults_->setSpacing(0);
    clientEmpty_ = qcLabel(s(QStringLiteral("quote_form_client_empty")), 12, 400, gy::grey);
    clientName_ = new QLineEdit();
    clientName_->setObjectName(QStringLiteral("quote-client-name"));
    connect(clientName_, &QLineEdit::textEdited, this, [this](const QString& t) { controller_->setClientName(t); });
    // The free-text name sits in the same box as the search, so syncClient() hides both together
    // once a client is picked.
    clientSearchBox_ = qcColumn({quoteFieldBox(s(QStringLiteral("quote_form_client_search")), clientSearch_, clientSearchSpinner_),
                                 clientErrorText_, results, clientEmpty_,
                                 quoteFieldBox(s(QStringLiteral("quote_form_client_free")), clientName_)});
    col->addWidget(qcBlock(qcColumn({new BlockHeader(s(QStringLiteral("quote_form_client")), QStringLiteral("business")), clientCard_,
                                     clientSearchBox_})));

    // Lines.
    auto* linesHolder = new QWidget();
    lines_ = new QVBoxLayout(linesHolder);
    lines_->setContentsMargins(0, 0, 0, 0);
    lines_->setSpacing(0);
    auto* add = new KButton(s(QStringLiteral("quote_item_add")), KButton::Kind::Text);
    add->setObjectName(QStringLiteral("quote-item-add"));
    add->setIconName(QStringLiteral("add"));
    connect(add, &QAbstractButton::clicked, this, [this] { addItem(); });
    auto* linesCol = qcColumn({new BlockHeader(s(QStringLiteral("quote_items_section")), QStringLiteral("list")), linesHolder, add});
    linesCol->layout()->setAlignment(add, Qt::AlignLeft);
    col->addWidget(qcBlock(linesCol));

    // Rules.
    margin_ = new QLineEdit();
    margin_->setObjectName(QStringLiteral("quote-margin"));
    // Prepares the field for numbers; the controller still gets the raw text and judges it in
    // numbersOk().
    makeQuoteNumeric(margin_);
    connect(margin_, &QLineEdit::textEdited, this, [this](const QString& t) { controller_->setMargin(t); });
    hourRate_ = new QLineEdit();
    hourRate_->setObjectName(QStringLiteral("quote-hour-rate"));
    makeQuoteNumeric(hourRate_);
    connect(hourRate_, &QLineEdit::textEdited, this, [this](const QString& t) { controller_->setHourRate(t); });
    marginHint_ = qcLabel(QString(), 11.5, 400, gy::grey);
    rateHint_ = qcLabel(QString(), 11.5, 400, gy::grey);
    versionHint_ = qcLabel(QString(), 11, 400, gy::lightGrey);
    col->addWidget(qcBlock(qcColumn({quoteFieldBox(s(QStringLiteral("quote_form_margin")), margin_), marginHint_,
                                     quoteFieldBox(s(QStringLiteral("quote_form_hour_rate")), hourRate_), rateHint_, versionHint_})));

    // Amounts.
    previewBtn_ = new KButton(s(QStringLiteral("quote_preview")), KButton::Kind::Outlined);
    previewBtn_->setObjectName(QStringLiteral("quote-preview"));
    previewBtn_->setIconName(QStringLiteral("calculate"));
    connect(previewBtn_, &QAbstractButton::clicked, this, [this] { fireAndForget(controller_->requestPreview()); });
    previewErrorText_ = qcErrorLabel();
    auto* moneyHolder = new QWidget();
    moneyBox_ = new QVBoxLayout(moneyHolder);
    moneyBox_->setContentsMargins(0, 0, 0, 0);
    moneyHint_ = qcLabel(QString(), 12, 400, gy::grey);
    auto* amountsHead = new QWidget();
    auto* ah = new QHBoxLayout(amountsHead);
    ah->setContentsMargins(0, 0, 0, 0);
    ah->addWidget(qcLabel(s(QStringLiteral("quote_values_title")), 13.5, 700, K::ink), 1);
    ah->addWidget(previewBtn_);
    col->addWidget(qcBlock(qcColumn({amountsHead, previewErrorText_, moneyHolder, moneyHint_}, 8)));

    submitErrorText_ = qcErrorLabel();
    col->addWidget(submitErrorText_);
    missing_ = qcLabel(QString(), 12, 400, gy::grey);
    // The room of what is missing stays when it is filled in (the page would move under the pointer).
    QSizePolicy keepMissing = missing_->sizePolicy();
    // A hidden widget normally gives up its space in a layout; this flag makes it keep its size.
    keepMissing.setRetainSizeWhenHidden(true);
    missing_->setSizePolicy(keepMissing);
    col->addWidget(missing_);
    saveBtn_ = new KButton(s(QStringLiteral("quote_save")), KButton::Kind::Filled);
    saveBtn_->setObjectName(QStringLiteral("quote-save"));
    connect(saveBtn_, &QAbstractButton::clicked, this, [this] { fireAndForget(controller_->submit()); });
    saveBtn_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    col->addWidget(saveBtn_);
    auto* cancel = new KButton(s(QStringLiteral("quote_cancel")), KButton::Kind::Text);
    connect(cancel, &QAbstractButton::clicked, this, [this] { fireAndForget(handlePop()); });
    col->addWidget(cancel, 0, Qt::AlignHCenter);
    col->addStretch(1);

    forbiddenPage_ = new QWidget(stack_);
    new QVBoxLayout(forbiddenPage_);
    stack_->addWidget(forbiddenPage_);

    // Connected before open() is started below, so the loading state it announces right away
    // already reaches sync().
    connect(controller_, &SafeNotifier::updated, this, [this] { sync(); });
    syncLines();
    sync();
    fireAndForget(controller_->open());
}

// The controller outlives this body, because child objects are deleted later, in the base
// destructor. Disposing it here stops its search timer and makes requests still under way end
// without touching their results.
QuoteCreateScreen::~QuoteCreateScreen() { controller_->dispose(); }

// Lists the editors in the order of the lines on screen, which is the order of keys_; a key that
// has no editor yet is skipped.
QList<QuoteItemEditor*> QuoteCreateScreen::editors() const {
    QList<QuoteItemEditor*> out;
    for (int k : keys_)
        if (editors_.contains(k)) out.append(editors_.value(k));
    return out;
}

bool QuoteCreateScreen::showingCreated() const { return createdPage_ && stack_->currentWidget() == createdPage_; }

void QuoteCreateScreen::pop(const QVariant& result) {
    Navigator* nav = Navigator::of(this);
    // Does nothing when another page lies on top, since popping then would close that page instead
    // of this one.
    if (!nav || nav->top() != this) return;
    // Set before the navigator is called, so that mayPop() agrees if it is asked during the pop.
    leaving_ = true;
    nav->pop(result);
}

QCoro::Task<void> QuoteCreateScreen::handlePop() {
    // A second back press while the question is open must not raise a second dialog.
    if (asking_) co_return;
    if (controller_->created()) {
        // The created quote travels back as the result; the opener reads a non-null result as a
        // sign that a quote was made.
        pop(QVariant::fromValue(*controller_->created()));
        co_return;
    }
    if (!controller_->dirty()) {
        pop(QVariant());
        co_return;
    }
    QPointer<QuoteCreateScreen> self(this);
    asking_ = true;
    ConfirmOptions options;
    options.confirm = quilta::tr("Descartar", "破棄", "Discard");
    options.danger = true;
    options.title = quilta::tr("Descartar orçamento?", "見積を破棄しますか？", "Discard quote?");
    const QString message = quilta::tr("O que você digitou será perdido.", "入力した内容は失われます。", "What you typed will be lost.");
    const bool discard = co_await confirmDialog(this, message, options);
    // The page may have been destroyed while the dialog was open, so no member is touched before
    // this check.
    if (!self) co_return;
    asking_ = false;
    if (discard) pop(QVariant());
}

// Refuses a pop that did not come from pop() and starts handlePop() instead, so that other ways of
// leaving also get the discard question and return the created quote. The call is put off to the
// next event loop turn because handlePop() can pop at once on a clean draft, which must not happen
// while the navigator is still asking.
bool QuoteCreateScreen::mayPop() {
    if (leaving_) return true;
    QPointer<QuoteCreateScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) fireAndForget(self->handlePop());
    });
    return false;
}

void QuoteCreateScreen::addItem() {
    // The key goes in before the controller changes: its notification leads to syncLines(), which
    // needs a key for the new line in order to build its editor.
    keys_.append(nextKey_++);
    controller_->addItem();
}

// Mirrors the controller's removeItem() case by case, so keys and lines stay in step: an index out
// of range removes neither, and the only line is replaced, not removed. Its fresh key makes
// syncLines() build a new editor for the blank line instead of reusing the old one.
void QuoteCreateScreen::removeItem(int index) {
    if (keys_.size() > 1) {
        if (index >= 0 && index < keys_.size()) keys_.removeAt(index);
    } else {
        keys_ = {nextKey_++};
    }
    controller_->removeItem(index);
}

void QuoteCreateScreen::pickDate() {
    const QDate today = QDate::currentDate();
    const auto [first, last] = deliveryRange(today);
    const QDate initial = initialDeliveryDate(delivery_->text(), today);
    const std::optional<QDate> chosen = dateChooser()(this, initial, first, last);
    if (!chosen) return;
    const QString text = chosen->toString(QStringLiteral("yyyy-MM-dd"));
    delivery_->setText(text);
    // Needed because setText() does not fire textEdited; without this call the date would show in
    // the field but not be sent.
    controller_->setDeliveryDate(text);
}

// Copies the controller's margin and hour rate only into an empty field, so the server's defaults
// appear after loading but typed text and the cursor are left alone. A field the user has emptied
// stays empty, because the controller's text was emptied by the same edit.
void QuoteCreateScreen::syncFromDefaults() {
    if (margin_->text().isEmpty() && !controller_->marginText().isEmpty()) margin_->setText(controller_->marginText());
    if (hourRate_->text().isEmpty() && !controller_->hourRateText().isEmpty()) hourRate_->setText(controller_->hourRateText());
}

// Runs on each notification of the controller, so it must be cheap to repeat and must not set off
// an edit itself. The created page comes before the forbidden one, and both return early and leave
// the form as it was.
void QuoteCreateScreen::sync() {
    const QuoteCreateController& c = *controller_;
    syncFromDefaults();
    if (c.created()) {
        showCreated();
        return;
    }
    if (c.forbidden()) {
        QLayout* l = forbiddenPage_->layout();
        // The message is built on the first pass only; later notifications find the layout filled
        // and just show the page.
        if (!l->count())
            l->addWidget(new StatusBlock(QStringLiteral("lock"), s(QStringLiteral("module_forbidden_title")), forbiddenBody(c.error().value_or(QString()))));
        stack_->setCurrentWidget(forbiddenPage_);
        return;
    }
    loadError_->setVisible(c.error().has_value());
    qcError(loadErrorText_, c.error());
    loadingRow_->setVisible(c.loading());
    syncClient();
    syncLines();
    syncRulesAndMoney();
    qcError(submitErrorText_, c.submitError());
    // Hidden, the last message keeps its room (its text stays for that).
    if (c.title().trimmed().isEmpty())
        missing_->setText(s(QStringLiteral("quote_error_title_required")));
    else if (c.filledItems().isEmpty())
        missing_->setText(s(QStringLiteral("quote_error_items_required")));
    // The title is asked for first when both are missing. Other reasons for a disabled save
    // button, such as a malformed number or a submission under way, give no text here.
    missing_->setVisible(c.title().trimmed().isEmpty() || c.filledItems().isEmpty());
    saveBtn_->setEnabled(c.canSubmit());
    saveBtn_->setIconName(c.submitting() ? QStringLiteral("hourglass_empty") : QString());
}

void QuoteCreateScreen::syncClient() {
    const QuoteCreateController& c = *controller_;
    clientCard_->setVisible(c.client().has_value());
    // Card and search box exclude each other: a picked client shows the card, otherwise the user
    // can search or type a name.
    clientSearchBox_->setVisible(!c.client().has_value());
    if (c.client()) {
        clientCardName_->setText(c.client()->name);
        clientCardLine_->setText(c.client()->detailLine());
        clientCardLine_->setVisible(!c.client()->detailLine().isEmpty());
    }
    clientSearchSpinner_->setVisible(c.searchingClients());
    qcError(clientErrorText_, c.clientError());
    // "No clients" is held back while a search runs, so it does not flash up between two queries.
    clientEmpty_->setVisible(c.clients().isEmpty() && !c.searchingClients());
    // A fingerprint of the rows on show, such as "7Acme|9Birch|" for two clients. When it is
    // unchanged the rows stay, so typing in other fields does not rebuild them under the pointer.
    QString sig;
    for (const QuoteClient& cl : c.clients().mid(0, 6)) sig += QString::number(cl.id) + cl.name + QLatin1Char('|');
    if (sig == clientsSig_) return;
    clientsSig_ = sig;
    // takeAt() hands the layout item to the caller, and deleting the item does not delete its
    // widget, so both are released here. The widget goes through deleteLater() in case one of its
    // events is still being handled.
    while (QLayoutItem* item = clientResults_->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    for (const QuoteClient& cl : c.clients().mid(0, 6)) {
        // A directory row: the company icon, the name and, under it, code and contact.
        auto* icon = new QLabel();
        icon->setPixmap(iconPixmap(QStringLiteral("business"), 18, gy::grey));
        icon->setFixedSize(28, 28);
        icon->setAlignment(Qt::AlignCenter);
        auto* row = new SlimRow(icon, cl.name);
        row->setObjectName(QStringLiteral("quote-client-row"));
        row->setCursor(Qt::PointingHandCursor);
        if (!cl.detailLine().isEmpty()) row->setSubtitle(qcLabel(cl.detailLine(), 12, 400, gy::grey));
        // Queued, so the pick runs after the row has finished handling its click, as picking hides
        // the box the row sits in. The client is captured by value and stays valid when the list
        // is replaced.
        connect(row, &SlimRow::tapped, this, [this, cl] {
            clientName_->setText(cl.name);
            controller_->pickClient(cl);
        }, Qt::QueuedConnection);
        clientResults_->addWidget(row);
    }
}

// Matches editors to draft lines by key instead of by position, so that removing a line leaves the
// other editors, with their focus and cursor, alive. Surviving editors are updated and moved, new
// keys get a new editor, and editors whose key is gone are deleted at the end.
void QuoteCreateScreen::syncLines() {
    const QList<QuoteDraftItem>& items = controller_->items();
    const QStringList units = controller_->defaults().units;
    QSet<int> live;
    // Stops at the shorter of the two lists, so a moment in which keys and lines differ in number
    // cannot read past either end.
    for (int i = 0; i < items.size() && i < keys_.size(); ++i) {
        const int key = keys_[i];
        live.insert(key);
        QuoteItemEditor* e = editors_.value(key);
        if (!e) {
            e = new QuoteItemEditor(i, items[i], units, {}, {});
            editors_.insert(key, e);
        }
        // The callbacks capture the key and look up the position when they run. After the first of
        // three lines is removed, the editor that was at 2 is found at 1, where a captured index
        // would hit the wrong line or none.
        e->setOnChanged([this, key](const QuoteDraftItem& item) {
            const int pos = int(keys_.indexOf(key));
            if (pos >= 0) controller_->updateItem(pos, item);
        });
        e->setOnRemove([this, key] {
            const int pos = int(keys_.indexOf(key));
            if (pos >= 0) removeItem(pos);
        });
        e->setPosition(i);
        e->setUnits(units);
        e->setItem(items[i]);
        // A new editor has index -1 and is inserted here too. With editors A, B, C and A removed,
        // B moves to 0, giving B, A, C; then C moves to 1, giving B, C, A. A is left at the end
        // for the loop below to take out.
        if (lines_->indexOf(e) != i) {
            lines_->removeWidget(e);
            lines_->insertWidget(i, e);
        }
    }
    for (auto it = editors_.begin(); it != editors_.end();) {
        if (!live.contains(it.key())) {
            lines_->removeWidget(it.value());
            // The removal may have been started by this very editor's button, so it must not be
            // destroyed before its callback has returned.
            it.value()->deleteLater();
            // erase() returns the next entry; advancing the old iterator after erasing would be
            // invalid.
            it = editors_.erase(it);
        } else {
            ++it;
        }
    }
}

void QuoteCreateScreen::syncRulesAndMoney() {
    const QuoteCreateController& c = *controller_;
    const QuoteFormDefaults& d = c.defaults();
    marginHint_->setVisible(d.marginPercent > 0);
    marginHint_->setText(s(QStringLiteral("quote_rule_margin"), {trimNumber(d.marginPercent)}));
    hourRate_->setEnabled(d.mayOverride);
    // The hint names two rates, read by index, hence the size check. With an override allowed but
    // fewer than two rates the hint is hidden; with no override it says that the rate is locked.
    if (d.mayOverride && d.hourRates.size() >= 2) {
        rateHint_->setText(s(QStringLiteral("quote_rule_rates"), {formatYen(d.hourRates[0].hourRate), formatYen(d.hourRates[1].hourRate)}));
        rateHint_->setVisible(true);
    } else if (!d.mayOverride) {
        rateHint_->setText(s(QStringLiteral("quote_form_hour_rate_locked")));
        rateHint_->setVisible(true);
    } else {
        rateHint_->setVisible(false);
    }
    versionHint_->setVisible(!d.version.isEmpty());
    versionHint_->setText(s(QStringLiteral("quote_rule_version"), {d.version}));
    previewBtn_->setEnabled(!c.filledItems().isEmpty() && !c.previewing());
    previewBtn_->setIconName(c.previewing() ? QStringLiteral("hourglass_empty") : QStringLiteral("calculate"));
    qcError(previewErrorText_, c.previewError());
    QString sig;
    if (c.preview()) {
        const QuoteMoney& m = *c.preview();
        // As with the client rows, the card is rebuilt only when one of these amounts changes.
        // Having no price gives an empty string, which differs from that of any price, so dropping
        // a price also removes its card.
        sig = QStringLiteral("%1|%2|%3|%4").arg(m.material).arg(m.subtotal).arg(m.tax).arg(m.total);
    }
    if (sig != moneySig_) {
        moneySig_ = sig;
        while (QLayoutItem* item = moneyBox_->takeAt(0)) {
            if (item->widget()) item->widget()->deleteLater();
            delete item;
        }
        if (c.preview()) moneyBox_->addWidget(new MoneyCard(*c.preview()));
    }
    moneyHint_->setVisible(!c.preview());
    // The stale mark outlives the dropped price, so after an edit the amber text asks for a new
    // calculation in the place of the card. The colour is set in both branches, because the label
    // is reused and would otherwise stay amber.
    if (c.previewStale()) {
        moneyHint_->setText(s(QStringLiteral("quote_preview_stale")));
        QPalette pal = moneyHint_->palette();
        pal.setColor(QPalette::WindowText, gy::amber);
        moneyHint_->setPalette(pal);
    } else {
        moneyHint_->setText(s(QStringLiteral("quote_preview_hint")));
        QPalette pal = moneyHint_->palette();
        pal.setColor(QPalette::WindowText, gy::grey);
        moneyHint_->setPalette(pal);
    }
}

// Builds the confirmation page the first time a created quote is seen and only shows it again on
// later notifications.
void QuoteCreateScreen::showCreated() {
    if (createdPage_) {
        stack_->setCurrentWidget(createdPage_);
        return;
    }
    const QuoteCreated created = *controller_->created();
    auto* scroll = new QScrollArea(stack_);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* page = new QWidget();
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(24, 32, 24, 24);
    col->setSpacing(10);
    auto* check = new QLabel();
    // The pixel ratio is passed so that the large icon stays sharp on high-density screens.
    check->setPixmap(iconPixmap(QStringLiteral("check_circle"), 56, QColor(0x05, 0x96, 0x69), devicePixelRatioF()));
    col->addWidget(check, 0, Qt::AlignHCenter);
    for (QLabel* l : {qcLabel(s(QStringLiteral("quote_created_title")), 18, 800, K::ink),
                      qcLabel(s(QStringLiteral("quote_created_body"), {created.id, created.itemCount}), 13, 500, gy::grey),
                      qcLabel(created.title, 14, 600, K::ink)}) {
        l->setAlignment(Qt::AlignHCenter);
        col->addWidget(l);
    }
    col->addWidget(new ModuleBlock(new MoneyCard(created.pricing)));
    // The button appears only for an address that begins with "http", which covers https as well;
    // an empty address or another scheme gives no button.
    if (created.webUrl.startsWith(QLatin1String("http"))) {
        auto* open = new KButton(s(QStringLiteral("quote_created_open")), KButton::Kind::Text);
        open->setObjectName(QStringLiteral("quote-created-open"));
        open->setIconName(QStringLiteral("open_in_new"));
        const QString url = created.webUrl;
        connect(open, &QAbstractButton::clicked, this, [url] { openExternal(url); });
        col->addWidget(open, 0, Qt::AlignHCenter);
    }
    auto* close = new KButton(s(QStringLiteral("quote_created_close")), KButton::Kind::Filled);
    close->setObjectName(QStringLiteral("quote-created-close"));
    // Close takes the same way out as the back button, so handlePop() returns the created quote
    // instead of an empty result.
    connect(close, &QAbstractButton::clicked, this, [this] { fireAndForget(handlePop()); });
    col->addWidget(close, 0, Qt::AlignHCenter);
    col->addStretch(1);
    scroll->setWidget(page);
    createdPage_ = scroll;
    stack_->addWidget(scroll);
    stack_->setCurrentWidget(scroll);
}

}  // namespace quilta

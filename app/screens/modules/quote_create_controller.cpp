/*
 * Holds the state of a quote draft and talks to the server for the form's defaults, the client
 * search, the price and the creation. Field changes pass through edit(), which drops the price and
 * its messages and then notifies. Each request raises a busy flag, waits, and touches members
 * again only after checking that the object still exists and is not disposed. Search and price
 * answers are also compared with the current input and dropped when it has moved on.
 */
#include "screens/modules/quote_create_controller.h"
#include "screens/modules/quote_item_editor.h"

#include "api/modules/module_api.h"
#include "core/base/fire_and_forget.h"
#include "widgets/business/module_error_text.h"

#include <QtCore/QPointer>

namespace quilta {

namespace {

// Order counts: the same lines in another sequence compare as different.
bool quoteSameItems(const QList<QuoteDraftItem>& a, const QList<QuoteDraftItem>& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!a[i].sameFields(b[i])) return false;
    return true;
}

}  // namespace

QuoteCreateController::QuoteCreateController(QObject* parent) : SafeNotifier(parent) {
    clientTimer_.setSingleShot(true);
    clientTimer_.setInterval(kClientSearchMs);
    connect(&clientTimer_, &QTimer::timeout, this, [this] { fireAndForget(runClientSearch(pendingQuery_)); });
}

QList<QuoteDraftItem> QuoteCreateController::filledItems() const {
    QList<QuoteDraftItem> out;
    for (const QuoteDraftItem& i : items_)
        if (i.filled()) out.append(i);
    return out;
}

// Margin and hour rate do not count, because open() may fill them without the user typing
// anything. Once the quote is created there is nothing left to lose.
bool QuoteCreateController::dirty() const {
    if (created_) return false;
    return !title_.trimmed().isEmpty() || !notes_.trimmed().isEmpty() || !clientName_.trimmed().isEmpty() || client_ ||
           !filledItems().isEmpty();
}

// Looks at all lines, not just the filled ones, so a malformed number in a line that would not be
// sent still blocks pricing and saving.
bool QuoteCreateController::numbersOk() const {
    if (!quoteNumberOk(marginText_) || !quoteNumberOk(hourRateText_)) return false;
    for (const QuoteDraftItem& item : items_)
        if (!quoteNumberOk(item.quantity) || !quoteNumberOk(item.unitPrice) || !quoteNumberOk(item.minutes)) return false;
    return true;
}

bool QuoteCreateController::canSubmit() const {
    return !title_.trimmed().isEmpty() && !filledItems().isEmpty() && numbersOk() && !submitting_;
}

QCoro::Task<void> QuoteCreateController::open() {
    // The pointer lives in the coroutine and turns null if the controller is destroyed during the
    // wait; it must be tested before any member is read.
    QPointer<QuoteCreateController> self(this);
    loading_ = true;
    error_.reset();
    notify();
    try {
        const QuoteFormDefaults d = co_await ModuleApi::fetchQuoteForm();
        if (!self || isDisposed()) co_return;
        defaults_ = d;
        // A default goes only into a blank field, so text typed while the form was loading
        // survives. A default of zero or less leaves the field blank.
        if (marginText_.trimmed().isEmpty() && d.marginPercent > 0) marginText_ = trimNumber(d.marginPercent);
        if (hourRateText_.trimmed().isEmpty() && d.laborHourRate > 0) hourRateText_ = trimNumber(d.laborHourRate);
        // Not awaited, so the form stops loading without waiting for the client list.
        fireAndForget(runClientSearch(QString()));
    } catch (...) {
        if (!self || isDisposed()) co_return;
        const std::exception_ptr e = std::current_exception();
        if (!isUnauthorizedError(e)) {
            forbidden_ = isForbiddenError(e);
            error_ = moduleErrorText(e);
        }
    }
    if (!self || isDisposed()) co_return;
    loading_ = false;
    notify();
}

void QuoteCreateController::searchClients(const QString& query) {
    // Set at the keystroke, not when the timer fires: with an answer for "ab" under way, typing
    // "abc" already makes that answer outdated.
    clientQuery_ = query;
    searchingClients_ = true;
    clientError_.reset();
    notify();
    pendingQuery_ = query;
    clientTimer_.start();
}

QCoro::Task<void> QuoteCreateController::runClientSearch(QString query) {
    QPointer<QuoteCreateController> self(this);
    clientQuery_ = query;
    searchingClients_ = true;
    notify();
    try {
        const QList<QuoteClient> found = co_await ModuleApi::searchQuoteClients(query);
        // An outdated answer leaves the searching flag on, since the newer query will clear it.
        if (!self || isDisposed() || clientQuery_ != query) co_return;
        clients_ = found;
        clientError_.reset();
    } catch (...) {
        if (!self || isDisposed() || clientQuery_ != query) co_return;
        const std::exception_ptr e = std::current_exception();
        if (!isUnauthorizedError(e)) clientError_ = moduleErrorText(e);
    }
    searchingClients_ = false;
    notify();
}

template <class F>
void QuoteCreateController::edit(F change) {
    change();
    // Must run before the reset below. A second edit finds no price but keeps the mark, which
    // lasts until a new price arrives.
    if (preview_) previewStale_ = true;
    preview_.reset();
    previewError_.reset();
    submitError_.reset();
    notify();
}

void QuoteCreateController::pickClient(std::optional<QuoteClient> client) {
    edit([&] {
        client_ = client;
        clientName_ = client ? client->name : QString();
    });
}

void QuoteCreateController::setClientName(const QString& text) {
    edit([&] {
        clientName_ = text;
        // Typing a name detaches the picked client, so submit() sends the text with id 0.
        client_.reset();
    });
}

void QuoteCreateController::setTitle(const QString& text) { edit([&] { title_ = text; }); }
void QuoteCreateController::setDeliveryDate(const QString& text) { edit([&] { deliveryDate_ = text; }); }
void QuoteCreateController::setNotes(const QString& text) { edit([&] { notes_ = text; }); }
void QuoteCreateController::setMargin(const QString& text) { edit([&] { marginText_ = text; }); }
void QuoteCreateController::setHourRate(const QString& text) { edit([&] { hourRateText_ = text; }); }
void QuoteCreateController::addItem() { edit([&] { items_.append(QuoteDraftItem{}); }); }

void QuoteCreateController::removeItem(int index) {
    edit([&] {
        // The draft never runs out of lines: removing the only one puts a blank line in its place,
        // whatever the index.
        if (items_.size() > 1) {
            if (index >= 0 && index < items_.size()) items_.removeAt(index);
        } else {
            items_ = {QuoteDraftItem{}};
        }
    });
}

void QuoteCreateController::updateItem(int index, const QuoteDraftItem& item) {
    edit([&] {
        if (index >= 0 && index < items_.size()) items_[index] = item;
    });
}

QCoro::Task<void> QuoteCreateController::requestPreview() {
    // A number that does not read as one is said under its field; nothing is priced meanwhile.
    if (previewing_ || filledItems().isEmpty() || !numbersOk()) co_return;
    QPointer<QuoteCreateController> self(this);
    previewing_ = true;
    previewError_.reset();
    notify();
    // Copies of what is sent, taken before the wait because the user can go on editing meanwhile.
    const QList<QuoteDraftItem> sentItems = filledItems();
    const QString sentMargin = marginText_;
    const QString sentRate = hourRateText_;
    try {
        const QuoteMoney money = co_await ModuleApi::previewQuote(sentRate, sentItems, sentMargin);
        if (!self || isDisposed()) co_return;
        // If the margin went from 20 to 25 during the wait, the answer is dropped and no price
        // appears; only the busy flag is cleared.
        if (marginText_ == sentMargin && hourRateText_ == sentRate && quoteSameItems(filledItems(), sentItems)) {
            preview_ = money;
            previewStale_ = false;
        }
    } catch (...) {
        if (!self || isDisposed()) co_return;
        const std::exception_ptr e = std::current_exception();
        if (!isUnauthorizedError(e)) previewError_ = moduleErrorText(e);
    }
    if (!self || isDisposed()) co_return;
    previewing_ = false;
    notify();
}

QCoro::Task<void> QuoteCreateController::submit() {
    // Checked here as well as on the button: a second call during a submission finds submitting_
    // set and sends nothing.
    if (!canSubmit()) co_return;
    QPointer<QuoteCreateController> self(this);
    submitting_ = true;
    submitError_.reset();
    notify();
    QuoteCreateFields fields;
    fields.clientId = client_ ? client_->id : 0;
    fields.clientName = clientName_;
    fields.deliveryDate = deliveryDate_;
    fields.hourRate = hourRateText_;
    fields.items = filledItems();
    fields.margin = marginText_;
    fields.notes = notes_;
    fields.title = title_;
    try {
        const QuoteCreated result = co_await ModuleApi::createQuote(fields);
        if (!self || isDisposed()) co_return;
        created_ = result;
    } catch (...) {
        if (!self || isDisposed()) co_return;
        const std::exception_ptr e = std::current_exception();
        if (!isUnauthorizedError(e)) submitError_ = moduleErrorText(e);
    }
    if (!self || isDisposed()) co_return;
    submitting_ = false;
    notify();
}

void QuoteCreateController::dispose() {
    // Stopped first so that no delayed search starts on a disposed controller.
    clientTimer_.stop();
    SafeNotifier::dispose();
}

}  // namespace quilta

/*
 * Drives the card directory: each user action changes the shared state `s_`, starts a coroutine
 * against PartnersApi, and emits changed() so that a view can read the state again. The page,
 * customer and company loads share one generation counter, so an answer overtaken by a newer load
 * is dropped. The bootstrap and the quiet company reload stay outside that counter. open() starts
 * the first loads and subscribes to the API revision, which later triggers reloads of the mode in
 * use. Navigation, toasts and the photo picker are reached through optional hooks.
 */
#include "screens/partners/partners_state.h"

#include "api/partners/card_photo_files.h"
#include "api/partners/partners_api.h"
#include "core/base/fire_and_forget.h"
#include "core/net/api_exception.h"
#include "core/net/session.h"
#include "core/text/i18n.h"
#include "platform/prefs.h"
#include "screens/partners/partners_error.h"

#include <QtCore/QPointer>

namespace quilta {

namespace {

const QString kPartnersViewKey = QStringLiteral("partners_view");

// Rethrows the stored exception to read its type. Anything but an ApiException gives -1, so it can
// match neither the 401 nor the 403 check in the callers.
int statusOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& e) {
        return e.status();
    } catch (...) {
        return -1;
    }
}

}  // namespace

PartnersController::PartnersController(QString company, QObject* parent)
    : QObject(parent), initialCompany_(std::move(company)) {}

PartnersController::~PartnersController() = default;

// The choice is kept per user: user 42 reads "partners_view_42". A missing or unknown stored value
// falls back to "cards", so `s_.view` starts out as one of the two known names.
QString PartnersController::rememberedView() {
    const QString key = kPartnersViewKey + QLatin1Char('_') + QString::number(Session::I().userId());
    const QString stored = Prefs::I().getString(key);
    return stored == QLatin1String("list") || stored == QLatin1String("cards") ? stored : QStringLiteral("cards");
}

void PartnersController::rememberView(const QString& view) {
    Prefs::I().setString(kPartnersViewKey + QLatin1Char('_') + QString::number(Session::I().userId()), view);
}

// Call once per controller, since each call would add another revision connection. The revision is
// recorded before connecting, so onRevision() reacts only to values that differ from the one seen
// here.
void PartnersController::open() {
    s_.seenRevision = PartnersApi::revision().value();
    s_.view = rememberedView();
    connect(&PartnersApi::revision(), &ObservableBase::changed, this, &PartnersController::onRevision);
    loadBootstrap();
    const QString company = initialCompany_.trimmed();
    if (!company.isEmpty()) {
        s_.openedForCompany = true;
        openCompany(company);
    } else {
        load(1, true);
    }
}

// The order of the tests matters: a refusal hides data that is already loaded, and the spinner
// shows only when the current mode is empty. Reloading with 20 cards on hand therefore stays on
// List, while an empty result that has finished loading ends at Status.
PartnersContent PartnersController::content() const {
    if (s_.forbidden) return PartnersContent::Forbidden;
    // The spinner stays while the shown mode has nothing of its own yet (a company opened while
    // cards are listed waits for the company, not for "No partners").
    const bool nothingShown = s_.companyMode ? !s_.companyData
                                             : (s_.customersMode ? s_.customers.isEmpty() : s_.items.isEmpty());
    if (s_.loading && nothingShown) return PartnersContent::Spinner;
    if (s_.companyMode && s_.companyData) return PartnersContent::Company;
    if (!s_.companyMode && (s_.customersMode ? !s_.customers.isEmpty() : !s_.items.isEmpty())) return PartnersContent::List;
    return PartnersContent::Status;
}

QString PartnersController::title() const {
    // Until the company data arrives, or when its short name is blank, the title is the name the
    // company was opened with.
    if (s_.companyMode) {
        if (s_.companyData && !s_.companyData->shortName.trimmed().isEmpty()) return s_.companyData->shortName;
        return s_.company;
    }
    return s(QStringLiteral("partners_title"));
}

QString PartnersController::subtitle() const {
    qint64 n = s_.total;
    if (s_.companyMode) n = s_.companyData ? s_.companyData->cardCount : 0;
    else if (s_.customersMode) n = s_.customers.size();
    // A count of zero gives an empty string rather than "0".
    return n >= 1 ? QString::number(n) : QString();
}

void PartnersController::loadBootstrap() { fireAndForget(bootstrapTask()); }

QCoro::Task<void> PartnersController::bootstrapTask() {
    // The controller can be destroyed while a request is pending, so `self` must be checked after
    // every co_await, also in the catch branch, before any member is touched.
    QPointer<PartnersController> self(this);
    try {
        const PartnersBootstrap b = co_await PartnersApi::fetchBootstrap();
        if (!self) co_return;
        s_.counts = b.counts;
        s_.categories = b.categories;
        s_.canEdit = b.canEdit;
    } catch (...) {
        if (!self) co_return;
        const int status = statusOf(std::current_exception());
        // A 401 ends here without an error text or a changed() signal.
        if (status == 401) co_return;
        if (status == 403) s_.forbidden = true;
        s_.error = partnersError(std::current_exception());
    }
    emit changed();
}

void PartnersController::load(int page, bool reset) { fireAndForget(loadTask(page, reset)); }

QCoro::Task<void> PartnersController::loadTask(int page, bool reset) {
    QPointer<PartnersController> self(this);
    // Each load takes the next number and compares it after the wait. If load 4 is pending when a
    // search starts load 5, the answer to 4 finds 4 != 5 and leaves the state alone, including the
    // loading flags that now belong to 5.
    const int gen = ++s_.generation;
    s_.loading = reset;
    s_.loadingMore = !reset;
    s_.error.reset();
    s_.forbidden = false;
    emit changed();
    try {
        const PartnersPage answer = co_await PartnersApi::fetchPage(page, s_.filter, s_.query, s_.category, s_.company, s_.sort);
        if (!self || gen != s_.generation) co_return;
        // The old items stay in place until the first page has arrived, so a reload does not blank
        // the list. Later pages are appended.
        if (reset) s_.items = answer.items;
        else s_.items = s_.items + answer.items;
        // The page number moves only on success. If page 3 fails, `s_.page` is still 2 and the
        // next loadMore() asks for 3 again.
        s_.page = answer.page;
        s_.total = answer.total;
        s_.hasMore = answer.hasMore;
        // A page answer can grant editing but not withdraw it; only the bootstrap sets the flag to
        // false.
        if (answer.canEdit) s_.canEdit = true;
        s_.loading = false;
        s_.loadingMore = false;
    } catch (...) {
        if (!self || gen != s_.generation) co_return;
        s_.loading = false;
        s_.loadingMore = false;
        const int status = statusOf(std::current_exception());
        if (status != 401) {
            s_.forbidden = status == 403;
            s_.error = partnersError(std::current_exception());
        }
    }
    emit changed();
}

// Scrolling may call this many times in a row; the flags let one request through at a time and
// stop at the last page.
void PartnersController::loadMore() {
    if (s_.loadingMore || s_.loading || !s_.hasMore) return;
    load(s_.page + 1, false);
}

void PartnersController::onScroll(double remainingBelow) {
    if (!inCardList()) return;
    if (remainingBelow < kLoadMoreWithin) loadMore();
}

// Choosing a filter leaves the customer and company modes but keeps the query, category and sort,
// which go into the new request.
void PartnersController::selectFilter(PartnersFilter filter) {
    s_.filter = filter;
    s_.customersMode = false;
    s_.companyMode = false;
    s_.companyData.reset();
    s_.company.clear();
    s_.customers.clear();
    if (hooks_.jumpTop) hooks_.jumpTop();
    load(1, true);
}

void PartnersController::selectCategory(const QString& category) {
    s_.category = category;
    s_.customersMode = false;
    s_.companyMode = false;
    s_.companyData.reset();
    s_.company.clear();
    if (hooks_.jumpTop) hooks_.jumpTop();
    load(1, true);
}

void PartnersController::selectSort(PartnersSort sort) {
    s_.sort = sort;
    s_.customersMode = false;
    s_.companyMode = false;
    s_.companyData.reset();
    if (hooks_.jumpTop) hooks_.jumpTop();
    load(1, true);
}

// Searches whichever list is active: the customers in customer mode, otherwise the cards from page
// 1.
void PartnersController::search(const QString& text) {
    s_.query = text.trimmed();
    s_.companyData.reset();
    s_.companyMode = false;
    if (s_.customersMode) loadCustomers();
    else load(1, true);
}

void PartnersController::showCustomers() {
    s_.customersMode = true;
    s_.companyMode = false;
    s_.companyData.reset();
    s_.company.clear();
    s_.customers.clear();
    loadCustomers();
}

void PartnersController::loadCustomers() { fireAndForget(customersTask()); }

QCoro::Task<void> PartnersController::customersTask() {
    QPointer<PartnersController> self(this);
    const int gen = ++s_.generation;
    s_.loading = true;
    s_.error.reset();
    emit changed();
    try {
        const QList<PartnerCustomer> customers = co_await PartnersApi::fetchCustomers(s_.query);
        if (!self || gen != s_.generation) co_return;
        s_.customers = customers;
        s_.loading = false;
    } catch (...) {
        if (!self || gen != s_.generation) co_return;
        s_.loading = false;
        const int status = statusOf(std::current_exception());
        if (status != 401) {
            if (status == 403) s_.forbidden = true;
            s_.error = partnersError(std::current_exception());
        }
    }
    emit changed();
}

void PartnersController::openCompany(const QString& name) { fireAndForget(companyTask(name)); }

// The name is taken by value because the coroutine outlives its caller, and retry() passes
// `s_.company` itself, which is assigned below.
QCoro::Task<void> PartnersController::companyTask(QString name) {
    QPointer<PartnersController> self(this);
    const int gen = ++s_.generation;
    s_.query.clear();
    s_.company = name;
    s_.customersMode = false;
    s_.companyMode = true;
    s_.companyData.reset();
    s_.filter = PartnersFilter::all;
    s_.customers.clear();
    s_.loading = true;
    s_.error.reset();
    s_.forbidden = false;
    emit changed();
    try {
        const PartnerCompany company = co_await PartnersApi::fetchCompany(name);
        if (!self || gen != s_.generation) co_return;
        s_.companyData = company;
        s_.loading = false;
    } catch (...) {
        if (!self || gen != s_.generation) co_return;
        s_.loading = false;
        const int status = statusOf(std::current_exception());
        if (status != 401) {
            if (status == 403) s_.forbidden = true;
            s_.error = partnersError(std::current_exception());
        }
    }
    emit changed();
}

// A page opened directly on a company has no customer list behind it, so closing means leaving the
// page. Otherwise the query is emptied first, so that the customer list is fetched unfiltered.
void PartnersController::closeCompany() {
    if (s_.openedForCompany) {
        if (hooks_.leave) hooks_.leave();
        return;
    }
    if (hooks_.clearSearchField) hooks_.clearSearchField();
    s_.companyMode = false;
    s_.companyData.reset();
    s_.company.clear();
    s_.query.clear();
    showCustomers();
}

void PartnersController::reloadCompanyQuietly() { fireAndForget(quietCompanyTask(s_.company)); }

// Refreshes the company without a spinner and without taking a generation number. The answer is
// used only if the same company is still open; on failure the data already shown stays.
QCoro::Task<void> PartnersController::quietCompanyTask(QString name) {
    QPointer<PartnersController> self(this);
    try {
        const PartnerCompany company = co_await PartnersApi::fetchCompany(name);
        if (!self || !s_.companyMode || s_.company != name) co_return;
        s_.companyData = company;
        emit changed();
    } catch (...) {
    }
}

void PartnersController::onRevision() {
    const qint64 now = PartnersApi::revision().value();
    // A notification carrying the revision already handled causes no reload.
    if (now == s_.seenRevision) return;
    s_.seenRevision = now;
    loadBootstrap();
    if (s_.companyMode && !s_.company.isEmpty()) reloadCompanyQuietly();
    else if (s_.customersMode) loadCustomers();
    else load(1, true);
}

void PartnersController::retry() {
    loadBootstrap();
    if (s_.companyMode && !s_.company.isEmpty()) openCompany(s_.company);
    else if (s_.customersMode) loadCustomers();
    else load(1, true);
}

void PartnersController::scan() {
    if (s_.scanning) return;
    fireAndForget(scanTask());
}

QCoro::Task<void> PartnersController::scanTask() {
    QPointer<PartnersController> self(this);
    if (s_.scanning || !hooks_.pickPhoto) co_return;
    // The hook is copied into the coroutine frame, so the callable stays alive while the picker is
    // open even if the controller goes away.
    std::function<QCoro::Task<std::optional<QString>>()> pick = hooks_.pickPhoto;
    const std::optional<QString> file = co_await pick();
    // No file means nothing was picked; the state has not been touched yet, so there is nothing to
    // undo.
    if (!file) co_return;
    if (!self) {
        // From here on this task owns the photo file and must delete it on every path, even when
        // the controller is gone.
        deleteQuietly(*file);
        co_return;
    }
    s_.scanning = true;
    s_.error.reset();
    emit changed();
    try {
        const PartnerOcrResult result = co_await PartnersApi::scanCard(*file, s_.engine);
        deleteQuietly(*file);
        if (!self) co_return;
        s_.scanning = false;
        emit changed();
        if (hooks_.toast) hooks_.toast(s(QStringLiteral("vesto_saved_as_draft")));
        // Without a usable id there is no card to open, so the drafts are listed instead.
        if (result.id <= 0) selectFilter(PartnersFilter::draft);
        else openPartner(result.id);
    } catch (...) {
        deleteQuietly(*file);
        if (!self) co_return;
        s_.scanning = false;
        if (statusOf(std::current_exception()) != 401) s_.error = partnersError(std::current_exception());
        emit changed();
    }
}

void PartnersController::toggleEngine() {
    // The engine cannot be switched while a scan is running.
    if (s_.scanning) return;
    s_.engine = s_.engine == OcrEngine::cascade ? OcrEngine::ovikGpu : OcrEngine::cascade;
    emit changed();
}

void PartnersController::setView(const QString& view) {
    if (view != QLatin1String("cards") && view != QLatin1String("list")) return;
    // Saved even when the view is already the current one; only a real change emits changed().
    rememberView(view);
    if (s_.view == view) return;
    s_.view = view;
    emit changed();
}

void PartnersController::setSearchOpen(bool open) {
    if (s_.searchOpen == open) return;
    s_.searchOpen = open;
    emit changed();
}

void PartnersController::clearError() {
    if (!s_.error) return;
    s_.error.reset();
    emit changed();
}

void PartnersController::openPartner(qint64 id) {
    if (hooks_.openPartner) hooks_.openPartner(id);
}

}  // namespace quilta

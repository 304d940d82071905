/*
 * Holds what the announcements page shows and runs the requests that change it. The filter, scope
 * and search methods store their choice and start load, which sends all three together, updates
 * the page or the failure and emits `changed`. markRead instead works on a single shared record
 * and alters it in place. Both coroutines check after a wait that the controller still exists
 * before they touch it.
 */
#include "screens/announcements/announcements_state.h"

#include "api/announcements/announcements_api.h"
#include "core/base/clock.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/net/api_exception.h"
#include "core/text/i18n.h"
#include "widgets/toast.h"

#include <QtCore/QJsonArray>
#include <QtCore/QPointer>

namespace quilta {

// Each record becomes a shared object of its own, so a later mark-read changes the item but not
// `raw`. Entries that are not objects are dropped.
AnnPage AnnPage::fromJson(const QJsonObject& page) {
    AnnPage p;
    p.raw = page;
    for (const QJsonValue& v : asList(page.value(QStringLiteral("items"))))
        if (v.isObject()) p.items.append(std::make_shared<QJsonObject>(v.toObject()));
    return p;
}

QJsonObject AnnPage::labels() const { return asMap(raw.value(QStringLiteral("labels"))); }

QList<QPair<QString, QString>> AnnPage::filterOptions(const QString& group) const {
    QList<QPair<QString, QString>> out;
    const QJsonObject filters = asMap(raw.value(QStringLiteral("filters")));
    for (const QJsonValue& v : asList(filters.value(group))) {
        if (!v.isObject()) continue;
        const QJsonObject o = v.toObject();
        out.append({annText(o.value(QStringLiteral("value"))), annText(o.value(QStringLiteral("label")))});
    }
    return out;
}

QString AnnPage::searchHint() const {
    const QJsonObject filters = asMap(raw.value(QStringLiteral("filters")));
    return asStr(asMap(filters.value(QStringLiteral("labels"))).value(QStringLiteral("search")));
}

QString annLabel(const QJsonObject& labels, const QString& key, const QString& builtIn) {
    const QString given = asStr(labels.value(key));
    return given.isEmpty() ? builtIn : given;
}

AnnouncementsController::AnnouncementsController(QString label, QObject* parent) : QObject(parent), label_(std::move(label)) {}

AnnouncementsController::~AnnouncementsController() = default;

QString AnnouncementsController::title() const {
    const QString own = data_ ? asStr(data_->raw.value(QStringLiteral("title"))) : QString();
    if (!own.isEmpty()) return own;
    if (!label_.isEmpty()) return label_;
    return quilta::tr("Comunicados", "お知らせ", "Announcements");
}

// Until the user picks a filter, the one named in the reply counts as selected.
QString AnnouncementsController::selectedRead() const {
    if (read_) return *read_;
    return data_ ? annText(data_->raw.value(QStringLiteral("read"))) : QString();
}

QCoro::Task<void> AnnouncementsController::load() {
    QPointer<AnnouncementsController> self(this);
    // Only the newest request may change the page. If request 1 is still running when request 2
    // starts, requestNumber_ is 2, and whatever request 1 still brings, be it cached copy, reply
    // or error, is ignored.
    const int number = ++requestNumber_;
    const std::optional<QString> read = read_;
    const QString scope = scope_;
    const QString searchText = q_;
    const std::function<void(const QJsonObject&)> onCached = [self, number](const QJsonObject& copy) {
        if (!self || self->requestNumber_ != number) return;
        self->data_ = AnnPage::fromJson(copy);
        emit self->changed();
    };
    std::optional<AnnFailure> failed;
    try {
        const QJsonObject reply = co_await AnnouncementsApi::page(read, scope, searchText, onCached);
        if (!self || self->requestNumber_ != number) co_return;
        data_ = AnnPage::fromJson(reply);
        failure_.reset();
        emit changed();
        co_return;
    } catch (const ApiException& e) {
        failed = AnnFailure{e.status(), apiErrorText(e.status(), e.message())};
    } catch (...) {
        failed = AnnFailure{-1, apiErrorText(std::current_exception())};
    }
    if (!self || self->requestNumber_ != number) co_return;
    failure_ = failed;
    // When access is refused the old page must not stay on screen. Other failures, including those
    // given status -1 above, keep it.
    if (failed->status == 401 || failed->status == 403) data_.reset();
    emit changed();
}

void AnnouncementsController::chooseRead(const QString& value) {
    // An empty value still counts as a choice, unlike the unset optional, which makes selectedRead
    // fall back to the reply.
    read_ = value;
    fireAndForget(load());
}

void AnnouncementsController::toggleScope(const QString& value) {
    scope_ = scope_ == value ? QString() : value;
    fireAndForget(load());
}

void AnnouncementsController::searchEdited(const QString& text) {
    pendingQ_ = text;
    QPointer<AnnouncementsController> self(this);
    // reloadSoon reads pendingQ_ when the timer fires, so the latest text is searched. Until then
    // a load started by a chip still uses the previous q_.
    debounce_ = Clock::I().startTimer(kSearchPauseMs, [self] {
        if (self) self->reloadSoon();
    });
}

void AnnouncementsController::reloadSoon() {
    q_ = pendingQ_;
    fireAndForget(load());
}

// The record is held by value, so it survives a page reload during the request. marking_ keeps a
// second click from sending the same id again meanwhile. With 4 readers, success sets 5 and
// read_by_me; a failure leaves the record unread and frees the id, so opening it again retries.
QCoro::Task<void> AnnouncementsController::markRead(AnnItem item) {
    if (!item) co_return;
    const qint64 id = asInt(item->value(QLatin1String("id")));
    if (asBool(item->value(QLatin1String("read_by_me"))) || marking_.contains(id)) co_return;
    QPointer<AnnouncementsController> self(this);
    marking_.insert(id);
    emit changed();
    try {
        co_await AnnouncementsApi::markRead(id);
        // The record itself changes: the card and an open sheet share it.
        const qint64 readers = asInt(item->value(QLatin1String("readers")));
        item->insert(QString::fromLatin1("read_by_me"), true);
        item->insert(QString::fromLatin1("readers"), readers + 1);
    } catch (...) {
        toast(apiErrorText(std::current_exception()));
    }
    if (!self) co_return;
    marking_.remove(id);
    emit changed();
}

}  // namespace quilta

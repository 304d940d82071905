#include "screens/vudizu/vudizu_cases_state.h"

#include "api/vudizu/vudizu_api.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/text/i18n.h"
#include "widgets/remembered_filter.h"

#include <QtCore/QPointer>

namespace quilta {

const QStringList& VudizuCasesState::allowedStages() {
    static const QStringList kStages{QStringLiteral("all"),       QStringLiteral("todo"),   QStringLiteral("purchasing"),
                                     QStringLiteral("receiving"), QStringLiteral("making"), QStringLiteral("delivery"),
                                     QStringLiteral("billing"),   QStringLiteral("done")};
    return kStages;
}

VudizuCasesState::VudizuCasesState(QObject* parent)
    : QObject(parent), search_(this, kDebounceMs, [this] { reload(); }, [this] { emit changed(); }) {
    fstate_ = rememberedFilter(QString::fromLatin1(kStageKey), QStringLiteral("all"), allowedStages());
}

qint64 VudizuCasesState::total() const { return pageData_ ? asInt(pageData_->value(QStringLiteral("total"))) : 0; }

QCoro::Task<void> VudizuCasesState::load(bool more) {
    if (more) {
        co_await runMore();
    } else {
        co_await runFirst();
    }
}

QCoro::Task<void> VudizuCasesState::runFirst() {
    const int gen = ++generation_;
    QPointer<VudizuCasesState> self(this);
    // Paging starts over at once: a running next page no longer counts and none starts meanwhile.
    reloading_ = true;
    loadingMore_ = false;
    page_ = 1;
    totalPages_ = 1;
    if (!pageData_) loading_ = true;
    error_ = nullptr;
    emit changed();
    const QString stage = fstate_;
    const QString search = search_.text();
    const QString section = section_;
    const bool internal = showInternal_;
    try {
        const QJsonObject reply = co_await VudizuApi::casesPage(stage, 1, search, section, internal);
        if (!self || gen != generation_) co_return;
        pageData_ = reply;
        page_ = asInt(reply.value(QString::fromLatin1("page")), 1);
        totalPages_ = asInt(reply.value(QString::fromLatin1("total_pages")), 1);
        rows_ = gyList(reply.value(QString::fromLatin1("items")));
    } catch (...) {
        if (!self || gen != generation_) co_return;
        error_ = std::current_exception();
    }
    loading_ = false;
    reloading_ = false;
    emit changed();
}

QCoro::Task<void> VudizuCasesState::runMore() {
    if (reloading_ || loadingMore_ || !hasMore()) co_return;
    const int gen = generation_;  // a next page never supersedes; a newer first page drops it
    QPointer<VudizuCasesState> self(this);
    loadingMore_ = true;
    emit changed();
    const qint64 next = page_ + 1;
    const QString stage = fstate_;
    const QString search = search_.text();
    const QString section = section_;
    const bool internal = showInternal_;
    try {
        const QJsonObject reply = co_await VudizuApi::casesPage(stage, next, search, section, internal);
        if (!self || gen != generation_) co_return;
        pageData_ = reply;
        page_ = asInt(reply.value(QString::fromLatin1("page")), 1);
        totalPages_ = asInt(reply.value(QString::fromLatin1("total_pages")), 1);
        rows_.append(gyList(reply.value(QString::fromLatin1("items"))));
    } catch (...) {
        if (!self || gen != generation_) co_return;
        // A failed next page says nothing; reaching the end again retries it.
    }
    loadingMore_ = false;
    emit changed();
}

void VudizuCasesState::reload() {
    search_.stop();
    fireAndForget(load(false));
}

void VudizuCasesState::loadMoreIfNeeded() {
    if (reloading_ || loadingMore_ || !hasMore()) return;
    fireAndForget(load(true));
}

void VudizuCasesState::chooseStage(const QString& key) { setFstate(key == fstate_ ? QStringLiteral("all") : key); }

void VudizuCasesState::setFstate(const QString& value) {
    rememberFilter(QString::fromLatin1(kStageKey), value);
    fstate_ = value;
    reload();
}

void VudizuCasesState::chooseSection(const QString& value) {
    section_ = value == section_ ? QStringLiteral("all") : value;
    reload();
}

void VudizuCasesState::toggleInternal() {
    showInternal_ = !showInternal_;
    reload();
}

void VudizuCasesState::typeSearch(const QString& text) { search_.type(text); }

void VudizuCasesState::submitSearch(const QString& text) { search_.submit(text); }

void VudizuCasesState::toggleSearchRow() { search_.toggle(); }

QString VudizuCasesState::countText() const {
    if (!pageData_) return {};
    const QString loaded = QString::number(rows_.size());
    const QString all = QString::number(total());
    return quilta::tr(loaded + QStringLiteral(" de ") + all, all + QStringLiteral("件中 ") + loaded + QStringLiteral("件"),
              loaded + QStringLiteral(" of ") + all);
}

}  // namespace quilta

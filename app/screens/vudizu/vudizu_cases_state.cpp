/*
 * Narrows the paged case list on the server: the stage, the section, the internal flag and the
 * search text go into fetch(). A change to one of the first three sets its field first and then
 * calls reload(), because fetch() reads the fields.
 */
#include "screens/vudizu/vudizu_cases_state.h"

#include "api/vudizu/vudizu_api.h"
#include "screens/vudizu/vudizu_rows.h"
#include "widgets/remembered_filter.h"

namespace quilta {

const QStringList& VudizuCasesState::allowedStages() {
    static const QStringList kStages{QStringLiteral("all"),       QStringLiteral("todo"),   QStringLiteral("purchasing"),
                                     QStringLiteral("receiving"), QStringLiteral("making"), QStringLiteral("delivery"),
                                     QStringLiteral("billing"),   QStringLiteral("done")};
    return kStages;
}

VudizuCasesState::VudizuCasesState(QObject* parent) : PagedListState(parent) {
    fstate_ = rememberedFilter(QString::fromLatin1(kStageKey), QStringLiteral("all"), allowedStages());
}

QCoro::Task<QJsonObject> VudizuCasesState::fetch(qint64 page, CachedCopy) {
    return VudizuApi::casesPage(fstate_, page, searchText(), section_, showInternal_);
}

void VudizuCasesState::chooseStage(const QString& key) { setFstate(key == fstate_ ? QStringLiteral("all") : key); }

void VudizuCasesState::setFstate(const QString& value) {
    // The value is stored as given, so going back to "all" is remembered too.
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

QString VudizuCasesState::countText() const {
    // Sets the rows held so far against total(), for instance 50 of 320.
    return pageData() ? vudizuCountText(rows().size(), total()) : QString();
}

}  // namespace quilta

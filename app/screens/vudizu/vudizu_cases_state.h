#pragma once
// The state of the case list: a paged list narrowed by the flow stage (remembered per user), the
// section, the internal cases and the search. The error page shows only while no rows are held.
#include "app_export.h"
#include "widgets/business/paged_list_state.h"

#include <QtCore/QStringList>

namespace quilta {

class QUILTA_APP_EXPORT VudizuCasesState : public PagedListState {
    Q_OBJECT
public:
    static constexpr const char* kStageKey = "gy_cases_fstate";
    static const QStringList& allowedStages();

    // Reads the remembered stage; loads nothing yet.
    explicit VudizuCasesState(QObject* parent = nullptr);

    const QString& fstate() const { return fstate_; }
    const QString& section() const { return section_; }
    bool showInternal() const { return showInternal_; }
    bool showsErrorBody() const override { return error() && rows().isEmpty(); }

    // Re-choosing the stage in force chooses "all". Stored per user.
    void chooseStage(const QString& key);
    void setFstate(const QString& value);
    // Toggles: a second tap on the section in force goes back to "all".
    void chooseSection(const QString& value);
    void toggleInternal();

    // "loaded of total" in the UI language ("" before any page).
    QString countText() const;

protected:
    QCoro::Task<QJsonObject> fetch(qint64 page, CachedCopy cached) override;

private:
    QString fstate_;
    QString section_ = QStringLiteral("all");
    bool showInternal_ = false;
};

}  // namespace quilta

#pragma once
// The company announcements page: a filterable, searchable list of cards from the business
// server. Opening a card marks it read and shows it in the detail sheet. Reloads every 60 s
// while it is the shown page (RetainedRefresh).
#include "app_export.h"
#include "screens/announcements/announcements_state.h"
#include "widgets/overlay.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>

#include <QtWidgets/QWidget>

class QStackedLayout;
class QVBoxLayout;

namespace quilta {

class EmptyState;
class IconBtn;
class KAppBar;
class RefreshArea;
class RetainedRefresh;
class SavedDataWarning;
class SearchField;

class QUILTA_APP_EXPORT AnnouncementsScreen : public QWidget {
    Q_OBJECT
public:
    explicit AnnouncementsScreen(QString label, QWidget* parent = nullptr);

    AnnouncementsController* controller() const { return controller_; }
    SearchField* searchField() const { return search_; }
    KAppBar* bar() const { return bar_; }
    // Marks the item read (without waiting) and shows it in the detail sheet.
    void open(const AnnItem& item);

private:
    static QCoro::Task<void> renderAfterSheet(Pending<QVariant> closed, QPointer<AnnouncementsScreen> page);
    void render();
    void fillChips();
    void fillCards();

    AnnouncementsController* controller_;
    KAppBar* bar_;
    IconBtn* web_;
    QStackedLayout* stack_;
    QWidget* errorView_;
    QVBoxLayout* errorBox_;
    RefreshArea* area_;
    SavedDataWarning* warning_;
    SearchField* search_;
    QWidget* chips_;
    QWidget* cards_;
    QVBoxLayout* cardBox_;
    RetainedRefresh* refresh_;
};

}  // namespace quilta

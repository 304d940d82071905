#pragma once
// The card directory page ("screen:partners"): the app bar, the search bar, the filter panel
// (filter chips with counts, customers, category and sort menus, the scan chips and the view
// switch), the cards as a grid or a compact list (model/view), the customer list, the company
// view and the floating scan button. Its state lives in PartnersController.
#include "app_export.h"
#include "screens/partners/partners_state.h"
#include "shell/navigator.h"

#include <QtWidgets/QWidget>

class QLabel;
class QListView;
class QScrollArea;
class QStackedWidget;

namespace quilta {

class GyChip;
class IconBtn;
class KAppBar;
class KButton;
class PartnerCardModel;
class PartnerCompanyView;
class PartnerCustomerModel;
class PartnerGridDelegate;
class PartnerListView;
class PartnerRowDelegate;
class PartnerSlimHeader;
class PartnersErrorBanner;
class PartnersStatusBlock;
class SearchField;
class Spinner;

class QUILTA_APP_EXPORT PartnersScreen : public QWidget, public PopGuard {
    Q_OBJECT
public:
    // Room left under the list's footer for the floating scan button.
    static constexpr int kPartnersScanRoom = 96;
    // `company` empty: the directory; otherwise the page opens on that company's view.
    explicit PartnersScreen(const QString& company = {}, QWidget* parent = nullptr);
    ~PartnersScreen() override;

    PartnersController& controller() { return *controller_; }
    // Back is refused in the company view reached from the customer list (it closes the view).
    bool mayPop() override;

    // Parts, for tests.
    KAppBar* appBar() const { return bar_; }
    PartnerListView* cardsView() const { return cards_; }
    QListView* customersView() const;
    PartnerCompanyView* companyView() const { return companyView_; }
    PartnersStatusBlock* statusBlock() const { return status_; }
    PartnersStatusBlock* forbiddenBlock() const { return forbidden_; }
    PartnersErrorBanner* errorBanner() const { return banner_; }
    PartnerSlimHeader* slimHeader() const { return slimHeader_; }
    QWidget* currentContent() const;
    QWidget* searchBar() const { return searchBar_; }
    SearchField* searchField() const { return field_; }
    QList<GyChip*> filterChips() const { return filterChips_; }
    GyChip* customersChip() const { return customersChip_; }
    GyChip* categoryChip() const { return categoryChip_; }
    GyChip* sortChip() const { return sortChip_; }
    GyChip* galleryChip() const { return galleryChip_; }
    GyChip* engineChip() const { return engineChip_; }
    QWidget* viewToggle() const { return viewToggle_; }
    KButton* scanButton() const { return fab_; }
    QWidget* footer() const { return footer_; }
    QString footerText() const;
    // The grid's geometry and the list's layout now.
    int gridColumns() const;
    bool tableLayout() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildBar();
    void buildFilters();
    void render();
    void relayout();
    void checkPaging();
    void showCategoryMenu();
    void showSortMenu();

    PartnersController* controller_;
    KAppBar* bar_;
    IconBtn* searchBtn_;
    IconBtn* myCardBtn_;
    IconBtn* addBtn_;
    QWidget* searchBar_;
    SearchField* field_;
    IconBtn* clearBtn_;
    QWidget* filterPanel_;
    QList<GyChip*> filterChips_;
    GyChip* customersChip_;
    QWidget* sep_;
    GyChip* categoryChip_;
    GyChip* sortChip_;
    GyChip* galleryChip_;
    GyChip* engineChip_;
    QWidget* viewToggle_;
    IconBtn* cardsToggle_;
    IconBtn* listToggle_;
    QStackedWidget* content_;
    PartnersStatusBlock* forbidden_;
    QWidget* spinnerPage_;
    PartnerCompanyView* companyView_;
    QWidget* listPage_;
    PartnersErrorBanner* banner_;
    PartnerSlimHeader* slimHeader_;
    PartnerListView* cards_;
    PartnerCardModel* cardsModel_;
    PartnerGridDelegate* gridDelegate_;
    PartnerRowDelegate* rowDelegate_;
    PartnerListView* customers_;
    PartnerCustomerModel* customersModel_;
    QWidget* footer_;
    Spinner* footerSpinner_;
    KButton* loadMore_;
    QLabel* countLine_;
    PartnersStatusBlock* status_;
    KButton* fab_;
    QString shownView_;
};

// Opens a card's detail page (a plain page for the card until the detail screen is installed
// under the route kind "partner_detail").
QUILTA_APP_EXPORT void openPartnerDetail(QWidget* context, qint64 id);

}  // namespace quilta

#pragma once
// The card directory's state and behaviour without pixels: the card list (filter, category,
// sort, search, pages), the customer list and the company view, the bootstrap counts, the
// permission and error states, the scan of a card photo and the reaction to changed cards. The
// page (partners_screen.h) shows this state; tests drive it directly.
//
// The latest of a card page, customer list or company request wins (a request number); the
// bootstrap and the quiet company reload carry none. A 401 changes nothing here (the session
// expiry takes over); a 403 shows "No permission" until the next card page or company request.
#include "api/partners/partners_records.h"
#include "app_export.h"

#include <QCoro/QCoroTask>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

namespace quilta {

struct QUILTA_APP_EXPORT PartnersState {
    QList<PartnerRow> items;
    int page = 1;
    int total = 0;
    bool hasMore = false;
    QString query;
    PartnersFilter filter = PartnersFilter::all;
    QString category;
    QString company;
    PartnersSort sort = PartnersSort::recommended;
    QMap<QString, qint64> counts;
    QStringList categories;
    QList<PartnerCustomer> customers;
    bool customersMode = false;
    std::optional<PartnerCompany> companyData;
    bool companyMode = false;
    bool openedForCompany = false;
    bool loading = false;
    bool loadingMore = false;
    bool canEdit = false;
    bool forbidden = false;
    std::optional<QString> error;
    bool scanning = false;
    OcrEngine engine = OcrEngine::cascade;
    bool searchOpen = false;
    QString view = QStringLiteral("cards");
    int generation = 0;
    qint64 seenRevision = 0;
};

// What the content area shows, decided in this order.
enum class PartnersContent { Forbidden, Spinner, Company, List, Status };

class QUILTA_APP_EXPORT PartnersController : public QObject {
    Q_OBJECT
public:
    static constexpr double kLoadMoreWithin = 700;

    struct Hooks {
        std::function<void(qint64)> openPartner;                          // a card's detail
        std::function<QCoro::Task<std::optional<QString>>()> pickPhoto;  // a working copy, or none
        std::function<void(const QString&)> toast;
        std::function<void()> leave;            // closes the page
        std::function<void()> jumpTop;          // the card list to its top
        std::function<void()> clearSearchField;
    };

    explicit PartnersController(QString company = {}, QObject* parent = nullptr);
    ~PartnersController() override;
    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }

    // Records the revision, reads the remembered view, follows the revision and starts the loads.
    void open();

    const PartnersState& state() const { return s_; }
    PartnersContent content() const;
    QString title() const;
    QString subtitle() const;  // "" below 1
    bool inCardList() const { return !s_.customersMode && !s_.companyMode; }

    // Actions of the page.
    void loadBootstrap();
    void load(int page, bool reset);
    void loadMore();
    void onScroll(double remainingBelow);
    void selectFilter(PartnersFilter filter);
    void selectCategory(const QString& category);
    void selectSort(PartnersSort sort);
    void search(const QString& text);
    void showCustomers();
    void loadCustomers();
    void openCompany(const QString& name);
    void closeCompany();
    void reloadCompanyQuietly();
    void retry();
    void scan();
    void toggleEngine();
    void setView(const QString& view);
    void setSearchOpen(bool open);
    void clearError();
    void openPartner(qint64 id);

    // The remembered view of the signed-in user ("cards" or "list").
    static QString rememberedView();
    static void rememberView(const QString& view);

signals:
    void changed();

private:
    QCoro::Task<void> bootstrapTask();
    QCoro::Task<void> loadTask(int page, bool reset);
    QCoro::Task<void> customersTask();
    QCoro::Task<void> companyTask(QString name);
    QCoro::Task<void> quietCompanyTask(QString name);
    QCoro::Task<void> scanTask();
    void failWith(std::exception_ptr error);
    void onRevision();

    PartnersState s_;
    Hooks hooks_;
    QString initialCompany_;
};

}  // namespace quilta

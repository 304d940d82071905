#pragma once
// The draft behind the in-app quote form. It keeps every field as typed, never computes an
// amount, asks the server for a price on demand and drops that price on any edit (marking it
// stale when one was shown); a price answer counts only for the inputs it was asked for. The
// client search runs 300 ms after the last change and only the latest query's answer counts.
// A 403 on the form sets `forbidden`; a 401 sets no text (the session-expiry handling signs out).
#include "api/modules/quote_create_records.h"
#include "app_export.h"
#include "screens/modules/safe_notifier.h"

#include <QCoro/QCoroTask>
#include <QtCore/QTimer>

#include <optional>

namespace quilta {

class QUILTA_APP_EXPORT QuoteCreateController : public SafeNotifier {
    Q_OBJECT
public:
    static constexpr int kClientSearchMs = 300;

    explicit QuoteCreateController(QObject* parent = nullptr);

    const QuoteFormDefaults& defaults() const { return defaults_; }
    bool loading() const { return loading_; }
    const std::optional<QString>& error() const { return error_; }
    bool forbidden() const { return forbidden_; }
    const QString& title() const { return title_; }
    const std::optional<QuoteClient>& client() const { return client_; }
    const QString& clientName() const { return clientName_; }
    const QString& deliveryDate() const { return deliveryDate_; }
    const QString& notes() const { return notes_; }
    const QString& marginText() const { return marginText_; }
    const QString& hourRateText() const { return hourRateText_; }
    const QList<QuoteDraftItem>& items() const { return items_; }
    const QString& clientQuery() const { return clientQuery_; }
    const QList<QuoteClient>& clients() const { return clients_; }
    bool searchingClients() const { return searchingClients_; }
    const std::optional<QString>& clientError() const { return clientError_; }
    const std::optional<QuoteMoney>& preview() const { return preview_; }
    bool previewing() const { return previewing_; }
    const std::optional<QString>& previewError() const { return previewError_; }
    bool previewStale() const { return previewStale_; }
    bool submitting() const { return submitting_; }
    const std::optional<QString>& submitError() const { return submitError_; }
    const std::optional<QuoteCreated>& created() const { return created_; }

    QList<QuoteDraftItem> filledItems() const;
    bool dirty() const;
    // Every number field (margin, hour rate, the lines' quantity, price and minutes) reads as a
    // number or is empty.
    bool numbersOk() const;
    bool canSubmit() const;

    // Loads the form's rules (also the retry), then lists the first clients.
    QCoro::Task<void> open();
    void searchClients(const QString& query);
    void pickClient(std::optional<QuoteClient> client);
    void setClientName(const QString& text);
    void setTitle(const QString& text);
    void setDeliveryDate(const QString& text);
    void setNotes(const QString& text);
    void setMargin(const QString& text);
    void setHourRate(const QString& text);
    void addItem();
    void removeItem(int index);
    void updateItem(int index, const QuoteDraftItem& item);
    QCoro::Task<void> requestPreview();
    QCoro::Task<void> submit();
    void dispose();

private:
    template <class F>
    void edit(F change);
    QCoro::Task<void> runClientSearch(QString query);

    QuoteFormDefaults defaults_;
    bool loading_ = false;
    std::optional<QString> error_;
    bool forbidden_ = false;
    QString title_;
    std::optional<QuoteClient> client_;
    QString clientName_;
    QString deliveryDate_;
    QString notes_;
    QString marginText_;
    QString hourRateText_;
    QList<QuoteDraftItem> items_{QuoteDraftItem{}};
    QString clientQuery_;
    QList<QuoteClient> clients_;
    bool searchingClients_ = false;
    std::optional<QString> clientError_;
    std::optional<QuoteMoney> preview_;
    bool previewing_ = false;
    std::optional<QString> previewError_;
    bool previewStale_ = false;
    bool submitting_ = false;
    std::optional<QString> submitError_;
    std::optional<QuoteCreated> created_;
    QTimer clientTimer_;
    QString pendingQuery_;
};

}  // namespace quilta

#pragma once
// The one client of the card (Vesto) server: every card action over Api::vestoRequest, the media
// address of card photos, the card palette and the process-wide revision that lists of cards
// follow. It holds no state besides that revision and keeps no cache.
//
//   const PartnersPage page = co_await PartnersApi::fetchPage(1, PartnersFilter::all, query);
//   const qint64 id = co_await PartnersApi::save({{"contact_person", "Ana"}}, 0, "draft", "private");
//
// Every failure (transport, a status outside 200-299) is an ApiException; a 401 also reaches the
// session-expiry handling through Api. Successful writes raise revision() before their reply is
// read; failed ones leave it.
#include "api/partners/partners_records.h"
#include "app_export.h"
#include "core/base/observable.h"
#include "core/base/ordered_json.h"
#include "core/net/api_params.h"

#include <QCoro/QCoroTask>
#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

#include <optional>

namespace quilta {

// Entries of a card form, in the caller's order (key, text).
using PartnerFields = QList<QPair<QString, QString>>;

class QUILTA_APP_EXPORT PartnersApi {
public:
    static constexpr int kPerPage = 30;
    static constexpr int kUploadTimeoutMs = 45000;
    static constexpr int kScanTimeoutMs = 120000;
    static constexpr int kDownloadTimeoutMs = 30000;

    PartnersApi() = delete;

    // Grows by one after every successful write; starts at 0 and is never reset.
    static Observable<qint64>& revision();

    static QCoro::Task<PartnersBootstrap> fetchBootstrap();
    // "q" (trimmed), "category", "company" and "sort" are sent only when not empty.
    static QCoro::Task<PartnersPage> fetchPage(int page, PartnersFilter filter, QString q = {}, QString category = {},
                                               QString company = {}, PartnersSort sort = PartnersSort::recommended);
    // A missing or empty "card" fails with ApiException(404, "card").
    static QCoro::Task<PartnerDetail> fetchDetail(qint64 id);
    // A missing or empty "company" fails with ApiException(404, "company").
    static QCoro::Task<PartnerCompany> fetchCompany(QString company);
    static QCoro::Task<QList<PartnerCustomer>> fetchCustomers(QString q = {});
    static QCoro::Task<MyCard> fetchMyCard();

    // Creates (id 0) or changes a card. Form keys are renamed for the server ("contact_person" ->
    // "name", "company_name" -> "company", "job_title" -> "title", "phone" -> "tel",
    // "observations" -> "note", "area" -> "address"); the reply's id, else `id`.
    static QCoro::Task<qint64> save(PartnerFields fields, qint64 id = 0, std::optional<QString> status = {},
                                    std::optional<QString> visibility = {});
    static QCoro::Task<void> deleteCard(qint64 id);
    static QCoro::Task<qint64> copyPrivate(qint64 id);
    static QCoro::Task<void> publish(qint64 id);
    // The card's new favourite state.
    static QCoro::Task<bool> toggleFavorite(qint64 id);
    // Sends `file` as "image/jpeg" named "card.jpg"; the stored photo's address.
    static QCoro::Task<QString> uploadImage(qint64 id, QString file, bool back);
    static QCoro::Task<void> deleteImage(qint64 id, bool back);
    // Reads a photo of a paper card into a new draft card on the server.
    static QCoro::Task<PartnerOcrResult> scanCard(QString file, OcrEngine engine);
    // The front photo's bytes, outside the JSON envelope.
    static QCoro::Task<QByteArray> downloadCardImage(qint64 id);

    // The server's key for a form key (see save).
    static QString serverFieldKey(const QString& formKey);
    // "<vesto>api/mobile.php?action=media&id=<id>&side=front|back[&v=<version, form-encoded>]".
    static QString cardPhotoUrl(qint64 id, bool back = false, const QString& version = {});
    // The card's web page on the card server.
    static QString cardWebLink(qint64 id);
    // The reply of a scan: when its "id" reads as 0 and `fullBody` holds a JSON object opening
    // with "ok" after some notice, the map decoded from there on; else `reply` as it is.
    static QJsonObject recoverScanReply(const QJsonObject& reply, const QByteArray& fullBody);

private:
    static QCoro::Task<QJsonObject> get(ApiParams query);
    static QCoro::Task<QJsonObject> post(QString action, OrderedJsonObject fields);
    static void changed();
};

// A card's colour from the fixed palette of ten, by a hash of the seed's UTF-8 bytes (ARGB).
QUILTA_APP_EXPORT quint32 vestoColorValue(const QString& seed);

}  // namespace quilta

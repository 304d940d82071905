/*
 * Talks to the partner card endpoint: lists, details, edits, images and card scans. Most calls go
 * through the get and post wrappers, which hand a query or an ordered JSON body to the shared Api
 * and return the decoded reply for a record's fromJson. Calls that alter cards bump one shared
 * revision counter once the reply is in, so observers know to reload. Scans and image downloads
 * work on network replies more directly, because they need the raw body or bytes.
 */
#include "api/partners/partners_api.h"

#include "core/base/json.h"
#include "core/base/reply_wait.h"
#include "core/net/api.h"
#include "core/net/app_config.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QLoggingCategory>
#include <QtNetwork/QHttpMultiPart>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <memory>

namespace quilta {

Q_LOGGING_CATEGORY(lcPartners, "quilta-partners")

namespace {

QString sideText(bool back) { return back ? QStringLiteral("back") : QStringLiteral("front"); }

// Deleter for unique_ptr. A QNetworkReply may still be delivering its signals when the waiting
// coroutine resumes, so it is handed to the event loop instead of being deleted on the spot.
struct DeleteReplyLater {
    void operator()(QNetworkReply* r) const {
        if (r) r->deleteLater();
    }
};

// A multipart request on the card endpoint.
QNetworkReply* startVestoMultipart(const QString& action, const MultipartForm& form, int timeoutMs) {
    ApiParams query{{QStringLiteral("action"), action}};
    QUrl url = AppConfig::vestoUrl(QString::fromLatin1(Api::kVestoPath));
    url.setQuery(QString::fromLatin1(encodeQuery(query)));
    QNetworkRequest request(url);
    for (const auto& h : Api::I().headers(true)) request.setRawHeader(h.first, h.second);
    ApiClient::setReceiveTimeout(request, timeoutMs);
    QHttpMultiPart* multi = form.build(nullptr);
    QNetworkReply* reply = Api::I().client().sendCustomRequest(request, "POST", multi);
    // Qt does not take ownership of the multipart body, which must outlive the upload. As a child
    // of the reply it lives exactly as long as needed and is freed with it.
    multi->setParent(reply);
    return reply;
}

MultipartForm cardImageForm(const QList<QPair<QString, QString>>& fields, const QString& file) {
    MultipartForm form;
    for (const auto& [name, value] : fields) form.addField(name, value);
    // The name and type sent are fixed whatever the local file is called, so callers have to pass
    // a JPEG.
    form.addFile(QStringLiteral("image"), file, QStringLiteral("card.jpg"), "image/jpeg");
    return form;
}

}  // namespace

// One counter for the whole process, created on first use. Its value has no meaning beyond having
// changed.
Observable<qint64>& PartnersApi::revision() {
    static Observable<qint64> counter(0);
    return counter;
}

// Callers run this after their co_await, so a request that throws leaves the revision as it was
// and triggers no reload.
void PartnersApi::changed() { revision().set(revision().value() + 1); }

QCoro::Task<QJsonObject> PartnersApi::get(ApiParams query) {
    VestoOptions options;
    options.query = std::move(query);
    co_return co_await Api::I().vestoRequest("GET", std::move(options));
}

// The action is sent twice, in the query and as the first key of the body; the caller's fields
// follow in their own order.
QCoro::Task<QJsonObject> PartnersApi::post(QString action, OrderedJsonObject fields) {
    OrderedJsonObject body{{QStringLiteral("action"), action}};
    for (const auto& [key, value] : fields.entries()) body.insert(key, value);
    VestoOptions options;
    options.query = ApiParams{{QStringLiteral("action"), action}};
    options.json = JsonBody(body);
    co_return co_await Api::I().vestoRequest("POST", std::move(options));
}

QCoro::Task<PartnersBootstrap> PartnersApi::fetchBootstrap() {
    ApiParams query{{QStringLiteral("action"), QStringLiteral("bootstrap")}};
    const QJsonObject reply = co_await get(std::move(query));
    co_return PartnersBootstrap::fromJson(reply);
}

QCoro::Task<PartnersPage> PartnersApi::fetchPage(int page, PartnersFilter filter, QString q, QString category,
                                                 QString company, PartnersSort sort) {
    ApiParams query{{QStringLiteral("action"), QStringLiteral("cards")},
                    {QStringLiteral("page"), QString::number(page)},
                    {QStringLiteral("per_page"), QString::number(kPerPage)},
                    {QStringLiteral("filter"), partnersFilterWire(filter)}};
    // Just the search text is trimmed; category and company are sent as given. Empty filters are
    // left out of the query altogether.
    const QString search = q.trimmed();
    if (!search.isEmpty()) query.set(QStringLiteral("q"), search);
    if (!category.isEmpty()) query.set(QStringLiteral("category"), category);
    if (!company.isEmpty()) query.set(QStringLiteral("company"), company);
    const QString order = partnersSortWire(sort);
    if (!order.isEmpty()) query.set(QStringLiteral("sort"), order);
    const QJsonObject reply = co_await get(std::move(query));
    co_return PartnersPage::fromJson(reply, page);
}

QCoro::Task<PartnerDetail> PartnersApi::fetchDetail(qint64 id) {
    ApiParams query{{QStringLiteral("action"), QStringLiteral("card")}, {QStringLiteral("id"), QString::number(id)}};
    const QJsonObject reply = co_await get(std::move(query));
    const QJsonObject card = asMap(reply.value(QStringLiteral("card")));
    // A reply that succeeds but holds no card is raised as a 404 made here, so callers meet the
    // same exception type as for a refused request.
    if (card.isEmpty()) throw ApiException(404, QStringLiteral("card"));
    co_return PartnerDetail::fromJson(card, id);
}

QCoro::Task<PartnerCompany> PartnersApi::fetchCompany(QString company) {
    ApiParams query{{QStringLiteral("action"), QStringLiteral("company")}, {QStringLiteral("company"), company}};
    const QJsonObject reply = co_await get(std::move(query));
    const QJsonObject object = asMap(reply.value(QStringLiteral("company")));
    if (object.isEmpty()) throw ApiException(404, QStringLiteral("company"));
    co_return PartnerCompany::fromJson(object);
}

QCoro::Task<QList<PartnerCustomer>> PartnersApi::fetchCustomers(QString q) {
    ApiParams query{{QStringLiteral("action"), QStringLiteral("customers")}};
    const QString search = q.trimmed();
    if (!search.isEmpty()) query.set(QStringLiteral("q"), search);
    const QJsonObject reply = co_await get(std::move(query));
    QList<PartnerCustomer> customers;
    for (const QJsonValue& item : asList(reply.value(QStringLiteral("items"))))
        customers.append(PartnerCustomer::fromJson(asMap(item)));
    co_return customers;
}

QCoro::Task<MyCard> PartnersApi::fetchMyCard() {
    ApiParams query{{QStringLiteral("action"), QStringLiteral("my_card")}};
    const QJsonObject reply = co_await get(std::move(query));
    co_return MyCard::fromReply(reply);
}

// Translates the form's names into the server's and passes others through: "phone" becomes "tel",
// while "email" stays "email". A form holding both "phone" and "tel" would aim two values at one
// server key.
QString PartnersApi::serverFieldKey(const QString& formKey) {
    static const QHash<QString, QString> renames{
        {QStringLiteral("contact_person"), QStringLiteral("name")}, {QStringLiteral("company_name"), QStringLiteral("company")},
        {QStringLiteral("job_title"), QStringLiteral("title")},     {QStringLiteral("phone"), QStringLiteral("tel")},
        {QStringLiteral("observations"), QStringLiteral("note")},   {QStringLiteral("area"), QStringLiteral("address")}};
    return renames.value(formKey, formKey);
}

QCoro::Task<qint64> PartnersApi::save(PartnerFields fields, qint64 id, std::optional<QString> status,
                                      std::optional<QString> visibility) {
    OrderedJsonObject body;
    // An id of 0 or less means a new card, so no id is sent.
    if (id > 0) body.insert(QStringLiteral("id"), id);
    for (const auto& [key, value] : fields) body.insert(serverFieldKey(key), value);
    // An absent status or visibility is not mentioned to the server, which differs from sending an
    // empty text.
    if (status) body.insert(QStringLiteral("status"), *status);
    if (visibility) body.insert(QStringLiteral("visibility"), *visibility);
    const QJsonObject reply = co_await post(QStringLiteral("save"), std::move(body));
    changed();
    // For an edit the given id serves when the reply has none; for a new card the reply is the
    // sole source of a real id.
    co_return asInt(reply.value(QStringLiteral("id")), id);
}

QCoro::Task<void> PartnersApi::deleteCard(qint64 id) {
    OrderedJsonObject body{{QStringLiteral("id"), id}};
    co_await post(QStringLiteral("delete"), std::move(body));
    changed();
}

QCoro::Task<qint64> PartnersApi::copyPrivate(qint64 id) {
    OrderedJsonObject body{{QStringLiteral("id"), id}};
    const QJsonObject reply = co_await post(QStringLiteral("copy_private"), std::move(body));
    changed();
    // No fallback to the source's id here, so the original cannot be mistaken for the copy.
    co_return asInt(reply.value(QStringLiteral("id")));
}

QCoro::Task<void> PartnersApi::publish(qint64 id) {
    OrderedJsonObject body{{QStringLiteral("id"), id}};
    co_await post(QStringLiteral("publish"), std::move(body));
    changed();
}

// The request names the card but no wanted state; the resulting state is the one the reply
// reports.
QCoro::Task<bool> PartnersApi::toggleFavorite(qint64 id) {
    OrderedJsonObject body{{QStringLiteral("id"), id}};
    const QJsonObject reply = co_await post(QStringLiteral("favorite"), std::move(body));
    changed();
    co_return asBool(reply.value(QStringLiteral("favorite")));
}

QCoro::Task<QString> PartnersApi::uploadImage(qint64 id, QString file, bool back) {
    VestoOptions options;
    options.query = ApiParams{{QStringLiteral("action"), QStringLiteral("image")}};
    options.form = cardImageForm({{QStringLiteral("id"), QString::number(id)}, {QStringLiteral("side"), sideText(back)}}, file);
    options.timeoutMs = kUploadTimeoutMs;
    const QJsonObject reply = co_await Api::I().vestoRequest("POST", std::move(options));
    changed();
    co_return asStr(reply.value(QStringLiteral("url")));
}

QCoro::Task<void> PartnersApi::deleteImage(qint64 id, bool back) {
    OrderedJsonObject body{{QStringLiteral("id"), id}, {QStringLiteral("side"), sideText(back)}};
    co_await post(QStringLiteral("image_delete"), std::move(body));
    changed();
}

// Rescues the result of a scan whose JSON was preceded by other output. The reply is returned
// untouched when it already has an id, when it lacks the "_raw" key, or when no complete object
// can be parsed. For the body Notice: x{"ok":true,"id":7} the search finds offset 9 and the parsed
// object brings id 7.
QJsonObject PartnersApi::recoverScanReply(const QJsonObject& reply, const QByteArray& fullBody) {
    if (asInt(reply.value(QStringLiteral("id"))) != 0) return reply;
    if (!reply.contains(QStringLiteral("_raw"))) return reply;
    const QByteArray text = fullBody.trimmed();
    // Looks for the exact opening bytes, so "ok" has to be the first key with no space before it.
    // Text after the closing brace makes the parse fail, and the original reply is kept.
    const qsizetype start = text.indexOf("{\"ok\"");
    if (start < 0) return reply;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.mid(start), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return reply;
    return doc.object();
}

QCoro::Task<PartnerOcrResult> PartnersApi::scanCard(QString file, OcrEngine engine) {
    MultipartForm form = cardImageForm({{QStringLiteral("engine"), ocrEngineWire(engine)}}, file);
    // A function instead of a started reply: it holds its own copy of the form and builds a new
    // multipart body and request at each call.
    std::function<QNetworkReply*()> send = [form] { return startVestoMultipart(QStringLiteral("ocr"), form, kScanTimeoutMs); };
    // The whole body is kept beside its map: the map of a body that is not JSON keeps only a cut.
    BodyReader keepBody = [](const QByteArray& body, QJsonObject& map) -> std::shared_ptr<const void> {
        map = Api::decodeBody(body);
        return std::make_shared<const QByteArray>(body);
    };
    const ReadReply reply = co_await Api::I().handleRead(std::move(send), std::move(keepBody));
    // Bumped before the id is looked at, so a scan that ends with id 0 also notifies observers.
    changed();
    // The reader's result is type-erased, so this cast has to name the same QByteArray type that
    // keepBody stores. A null result becomes an empty body, for which recoverScanReply returns the
    // map as it is.
    const auto* whole = static_cast<const QByteArray*>(reply.read.get());
    const QJsonObject read = recoverScanReply(reply.map, whole ? *whole : QByteArray());
    co_return PartnerOcrResult{asInt(read.value(QStringLiteral("id")))};
}

// Fetches the front side as raw bytes, without passing through the JSON decoding of the other
// calls.
QCoro::Task<QByteArray> PartnersApi::downloadCardImage(qint64 id) {
    QNetworkRequest request{QUrl(cardPhotoUrl(id, false))};
    for (const auto& h : Api::I().headers(true)) request.setRawHeader(h.first, h.second);
    ApiClient::setReceiveTimeout(request, kDownloadTimeoutMs);
    // Ownership sits in the coroutine's frame, so the reply is released on the normal return and
    // on both throws below.
    std::unique_ptr<QNetworkReply, DeleteReplyLater> reply(Api::I().client().get(request));
    co_await replyFinished(reply.get());
    const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status attribute means that no HTTP answer arrived. That case is reported as status 0,
    // with the timeout's text when one fired, else Qt's error text, else a fixed word so the
    // message is not empty.
    if (!statusAttr.isValid()) {
        QString message = ApiClient::timeoutOf(reply.get()) != TimeoutKind::None
                              ? ApiClient::timeoutText(ApiClient::timeoutOf(reply.get()))
                              : reply->errorString();
        if (message.isEmpty()) message = QStringLiteral("network_error");
        throw ApiException(0, message);
    }
    const int status = statusAttr.toInt();
    // Anything outside 200 to 299 is an error, so the body of a 404 page is not returned as image
    // data.
    if (status < 200 || status > 299) throw ApiException(status, QStringLiteral("HTTP %1").arg(status));
    co_return reply->readAll();
}

QString PartnersApi::cardPhotoUrl(qint64 id, bool back, const QString& version) {
    QString url = AppConfig::vesto(QString::fromLatin1(Api::kVestoPath)) + QStringLiteral("?action=media&id=")
                  + QString::number(id) + QStringLiteral("&side=") + sideText(back);
    // A changed version gives a changed address, so a cache keyed by address does not serve the
    // earlier picture. The version is free text and has to be encoded.
    if (!version.isEmpty()) url += QStringLiteral("&v=") + QString::fromLatin1(formEncodeComponent(version));
    return url;
}

QString PartnersApi::cardWebLink(qint64 id) {
    return AppConfig::vesto(QStringLiteral("index.php")) + QStringLiteral("?p=card_view&id=") + QString::number(id);
}

// Picks a colour that stays the same for the same seed. "AB" gives 65, then 65 * 31 + 66 = 2081,
// and 2081 % 10 selects entry 1, 0xFF6366F1; an empty seed selects entry 0. Reordering the palette
// would recolour existing seeds.
quint32 vestoColorValue(const QString& seed) {
    static constexpr quint32 kPalette[10] = {0xFF0EA5A4, 0xFF6366F1, 0xFFF59E0B, 0xFFEF4444, 0xFF10B981,
                                             0xFF3B82F6, 0xFF8B5CF6, 0xFFEC4899, 0xFF14B8A6, 0xFFF97316};
    quint32 h = 0;
    // The cast matters where char is signed, since bytes above 127 would otherwise enter as
    // negative numbers. Unsigned wraparound loses just bits above the 31 that the mask keeps, so
    // the result equals exact arithmetic.
    for (const char byte : seed.toUtf8()) h = (h * 31 + quint8(byte)) & 0x7FFFFFFF;
    return kPalette[h % 10];
}

}  // namespace quilta

#pragma once
// A stateful fake of the card (Vesto) server: one router on "api/mobile.php" (GET query, JSON
// POST and multipart POST) over seeded cards and companies. It filters, searches, sorts and
// pages the cards, answers the company, customers, card and own-card reads, applies every write
// action, serves photos by id and side ("action=media") and reads any uploaded photo "by OCR"
// into a new draft card. Tests script failures and delays with FakeHttpServer::once on
// Route::endpointAction(method, "api/mobile.php", action), or with the fields below.
#include "support/fake_http_server.h"

#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QStringList>

namespace quilta::test {

class FakeCardServer {
public:
    static constexpr const char* kPath = "api/mobile.php";

    // Card objects as the server sends them ("id", "name", "company", "status", "favorite",
    // "is_owner", "visibility_state", "category", "updated_at", "has_card" …).
    QList<QJsonObject> cards;
    // Company objects by name ("short_name", "color", "logo_url", "info"); "cards" and
    // "card_count" are filled in from `cards` when answered.
    QHash<QString, QJsonObject> companies;
    // Names of the companies listed as customers, in order (each one's company object or cards
    // give its address and business).
    QStringList customers;
    QStringList categories;
    bool canEdit = true;
    // The own card ("card" of "my_card") and its vCard text.
    QJsonObject myCard;
    QString myVcard;
    // Photos by "<id>/<side>".
    QHash<QString, QByteArray> images;
    // OCR: the reply starts with a notice line before its JSON (sent as text/html).
    bool ocrNoticeBeforeJson = false;
    QString ocrNotice = QStringLiteral("<b>Notice</b>: Undefined index: engine_hint in /srv/vesto/ocr.php on line 88");
    // OCR: the reply carries no "id" (the draft is still made).
    bool ocrWithoutId = false;
    // Delays in milliseconds per action.
    QHash<QString, int> delays;
    // The body keys of each "save", in the order sent.
    QList<QStringList> savedKeyOrders;

    // A card object with the usual fields; `extra` entries are laid over it.
    static QJsonObject card(qint64 id, const QString& name, const QString& company, const QJsonObject& extra = {});
    // A few cards over three companies, two categories and one customer.
    static FakeCardServer sample();

    void install(FakeHttpServer& vesto);
    Reply answer(const RecordedRequest& r);

    qint64 nextId() const;
    const QJsonObject* findCard(qint64 id) const;

private:
    Reply answerAction(const QString& action, const RecordedRequest& r);
    Reply cardsPage(const RecordedRequest& r) const;
    Reply bootstrap() const;
    Reply company(const RecordedRequest& r) const;
    Reply customerList(const RecordedRequest& r) const;
    Reply save(const RecordedRequest& r);
    Reply ocr(const RecordedRequest& r);
    bool passesFilter(const QJsonObject& c, const QString& filter) const;
    QJsonObject& cardRef(qint64 id);
    QString stamp();
    int clock_ = 0;
};

}  // namespace quilta::test

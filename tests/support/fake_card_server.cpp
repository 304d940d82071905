/*
 * Answers the requests of a business card service from in-memory data that starts out as a test
 * sets it. answer() takes the action name, lets answerAction() build the reply and then adds a
 * scripted delay. Counts, pages and company views share passesFilter(), so they agree on who sees
 * a draft. Saving, publishing, scanning and image changes take a new time from stamp(), which
 * moves the card in lists sorted by date. The cards list is the shared state: references from
 * cardRef() point into it and end when it grows or shrinks.
 */
#include "support/fake_card_server.h"

#include <QtCore/QJsonDocument>

#include <algorithm>

namespace quilta::test {

namespace {

// Going through QVariant lets a field hold a number, text or a bool: an id of 3 and one of "3"
// both read as 3. A missing field gives an empty string, 0 or false, so tests can leave fields out
// of a card.
QString cardStr(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toVariant().toString(); }
qint64 cardInt(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toVariant().toLongLong(); }
bool cardFlag(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toVariant().toBool(); }

// The value of a field from the query, the form or the JSON body, as text.
QString fieldOf(const RecordedRequest& r, const QString& name) {
    const QString v = r.value(name);
    return v.isNull() ? QString() : v;
}

// One field that contains the text, in either case, is enough: "kumo" finds a card by its company
// as well as by its name.
bool matchesSearch(const QJsonObject& c, const QString& q) {
    if (q.isEmpty()) return true;
    for (const char* key : {"name", "name_kana", "company", "title", "tel", "mobile", "email", "tags"})
        if (cardStr(c, key).contains(q, Qt::CaseInsensitive)) return true;
    return false;
}

Reply notFound() { return Reply::error(404, QStringLiteral("not_found")); }

}  // namespace

// Fills in the defaults and then lays extra over them, so extra can replace any field, even id or
// status. The initial falls back to the company's first letter when there is no name. The default
// time uses the id as its seconds, so card 4 is newer than card 3, while card 64 wraps round to
// the same time as card 4.
QJsonObject FakeCardServer::card(qint64 id, const QString& name, const QString& company, const QJsonObject& extra) {
    QJsonObject c{{QStringLiteral("id"), id},
                  {QStringLiteral("name"), name},
                  {QStringLiteral("company"), company},
                  {QStringLiteral("title"), QString()},
                  {QStringLiteral("initial"), name.isEmpty() ? company.left(1) : name.left(1)},
                  {QStringLiteral("status"), QStringLiteral("published")},
                  {QStringLiteral("visibility_state"), QStringLiteral("team")},
                  {QStringLiteral("favorite"), false},
                  {QStringLiteral("is_owner"), false},
                  {QStringLiteral("has_card"), false},
                  {QStringLiteral("has_back"), false},
                  {QStringLiteral("owner_name"), QStringLiteral("Demo User")},
                  {QStringLiteral("updated_at"), QStringLiteral("2025-01-01 09:00:%1").arg(id % 60, 2, 10, QLatin1Char('0'))}};
    for (auto it = extra.begin(); it != extra.end(); ++it) c.insert(it.key(), it.value());
    return c;
}

// Covers owned and foreign cards, a draft, private cards and a customer, Blue Harbor, that has no
// entry in companies.
FakeCardServer FakeCardServer::sample() {
    FakeCardServer f;
    f.categories = {QStringLiteral("Supplier"), QStringLiteral("Customer")};
    const QString acme = QStringLiteral("Acme Corp");
    const QString blue = QStringLiteral("Blue Harbor");
    const QString kumo = QStringLiteral("Kumo Systems");
    f.cards = {
        card(1, QStringLiteral("Ana Souza"), acme, {{"title", "Sales lead"}, {"category", "Customer"}, {"favorite", true}}),
        card(2, QStringLiteral("Bruno Lima"), acme, {{"category", "Customer"}, {"tel", "+55 11 5555-0102"}}),
        card(3, QStringLiteral("Chiyo Tanaka"), kumo, {{"title", "CTO"}, {"category", "Supplier"}, {"is_owner", true}}),
        card(4, QStringLiteral("Daniel Ito"), kumo, {{"status", "draft"}, {"is_owner", true}, {"visibility_state", "private"}}),
        card(5, QStringLiteral("Eva Martins"), blue, {{"is_owner", true}, {"visibility_state", "private"}}),
    };
    f.companies.insert(acme, QJsonObject{{"short_name", "ACME"},
                                         {"color", "#0EA5E9"},
                                         {"info", QJsonObject{{"postal", "100-0001"},
                                                              {"address", "1-1 Chiyoda, Tokyo"},
                                                              {"tel", "+81 3-0000-0001"},
                                                              {"website", "acme.example"},
                                                              {"business", "Industrial parts"},
                                                              {"category", "Customer"}}}});
    f.companies.insert(kumo, QJsonObject{{"info", QJsonObject{{"business", "Cloud software"}}}});
    f.customers = {acme, blue};
    // Separate data, not a view of card 3: saving that card leaves myCard as it is.
    f.myCard = QJsonObject{{"id", 3}, {"name", "Chiyo Tanaka"}, {"company", kumo}, {"job_title", "CTO"}};
    f.myVcard = QStringLiteral("BEGIN:VCARD\nVERSION:3.0\nFN:Chiyo Tanaka\nEND:VCARD");
    return f;
}

void FakeCardServer::install(FakeHttpServer& vesto) {
    // The route holds this pointer, so install the server once it is in its final place and keep
    // it alive while vesto answers requests.
    vesto.on(Route::any(QString::fromLatin1(kPath)), [this](const RecordedRequest& r) { return answer(r); });
}

// One above the highest id in the list, or 1 when the list is empty. Gaps lower down are not
// filled.
qint64 FakeCardServer::nextId() const {
    qint64 top = 0;
    for (const QJsonObject& c : cards) top = std::max(top, cardInt(c, "id"));
    return top + 1;
}

const QJsonObject* FakeCardServer::findCard(qint64 id) const {
    for (const QJsonObject& c : cards)
        if (cardInt(c, "id") == id) return &c;
    return nullptr;
}

// Gives the stored card for editing in place. A miss gives a shared empty object, so callers must
// test isEmpty() before they write. That object is emptied on each miss, so nothing written to it
// earlier can pass for a card.
QJsonObject& FakeCardServer::cardRef(qint64 id) {
    for (QJsonObject& c : cards)
        if (cardInt(c, "id") == id) return c;
    static QJsonObject none;
    none = QJsonObject();
    return none;
}

// Moves a made-up clock on by one second, so a later change gets a later time without waiting. A
// counter of 75 gives 10:01:15. The zero padding matters because cardsPage() compares times as
// text. After 3600 steps, minutes and seconds start again at 00:00.
QString FakeCardServer::stamp() {
    ++clock_;
    return QStringLiteral("2025-06-01 10:%1:%2").arg(clock_ / 60 % 60, 2, 10, QLatin1Char('0')).arg(clock_ % 60, 2, 10, QLatin1Char('0'));
}

Reply FakeCardServer::answer(const RecordedRequest& r) {
    const QString action = r.action();
    Reply reply = answerAction(action, r);
    // The action has already changed the data at this point, and the delay is set on the finished
    // reply. An action missing from delays reads as 0 and gets none.
    if (const int delay = delays.value(action); delay > 0) reply.after(delay);
    return reply;
}

// Decides which cards a list shows. An empty or unknown filter name follows the same rule as
// "all": published cards plus the user's own drafts. That is why cardsPage() can pass on a missing
// filter unchecked.
bool FakeCardServer::passesFilter(const QJsonObject& c, const QString& filter) const {
    const bool draft = cardStr(c, "status") == QLatin1String("draft");
    const bool owner = cardFlag(c, "is_owner");
    if (filter == QLatin1String("favorite")) return cardFlag(c, "favorite");
    if (filter == QLatin1String("mine")) return owner;
    if (filter == QLatin1String("private")) return owner && cardStr(c, "visibility_state") == QLatin1String("private");
    if (filter == QLatin1String("draft")) return draft && owner;
    return !draft || owner;
}

Reply FakeCardServer::answerAction(const QString& action, const RecordedRequest& r) {
    if (action == QLatin1String("bootstrap")) return bootstrap();
    if (action == QLatin1String("cards")) return cardsPage(r);
    if (action == QLatin1String("company")) return company(r);
    if (action == QLatin1String("customers")) return customerList(r);
    if (action == QLatin1String("card")) {
        const QJsonObject* c = findCard(fieldOf(r, QStringLiteral("id")).toLongLong());
        if (!c) return notFound();
        // A copy, so the permission flags go out with the reply and are not stored in cards.
        QJsonObject detail = *c;
        detail.insert(QStringLiteral("can_edit"), canEdit);
        detail.insert(QStringLiteral("can_manage_image"), canEdit);
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("card"), detail}});
    }
    if (action == QLatin1String("my_card"))
        return Reply::json(QJsonObject{{QStringLiteral("card"), myCard}, {QStringLiteral("vcard"), myVcard}});
    if (action == QLatin1String("media")) {
        // Keys look like "3/front" or "3/back", the form in which the image action and ocr() write
        // them. The side must be spelled out here, as "3/" matches neither.
        const QString key = fieldOf(r, QStringLiteral("id")) + QLatin1Char('/') + fieldOf(r, QStringLiteral("side"));
        if (!images.contains(key)) return notFound();
        return Reply::text(images.value(key), "image/jpeg");
    }
    if (action == QLatin1String("save")) return save(r);
    if (action == QLatin1String("ocr")) return ocr(r);
    // From here on the actions work on one existing card and the lookup comes first. An unknown
    // action therefore gets 404 without a valid id, and 400 when the card exists.
    const qint64 id = fieldOf(r, QStringLiteral("id")).toLongLong();
    QJsonObject& c = cardRef(id);
    if (c.isEmpty()) return notFound();
    if (action == QLatin1String("delete")) {
        // The id is captured by value because c refers into the list being shifted. c must not be
        // used after the erase.
        cards.erase(std::remove_if(cards.begin(), cards.end(), [id](const QJsonObject& o) { return cardInt(o, "id") == id; }),
                    cards.end());
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    }
    if (action == QLatin1String("publish")) {
        // Only the status and the time change; a private card stays private.
        c.insert(QStringLiteral("status"), QStringLiteral("published"));
        c.insert(QStringLiteral("updated_at"), stamp());
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    }
    if (action == QLatin1String("favorite")) {
        // A toggle, not a set: sending it twice restores the first state, and the reply tells
        // which state was reached. No new time is stamped, so the order by date stays as it was.
        const bool now = !cardFlag(c, "favorite");
        c.insert(QStringLiteral("favorite"), now);
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("favorite"), now}});
    }
    if (action == QLatin1String("copy_private")) {
        // Copied before append(), which may move the list and leave c dangling. Fields not
        // replaced below, such as status and favorite, carry over.
        QJsonObject copy = c;
        const qint64 newId = nextId();
        copy.insert(QStringLiteral("id"), newId);
        copy.insert(QStringLiteral("is_owner"), true);
        copy.insert(QStringLiteral("visibility_state"), QStringLiteral("private"));
        copy.insert(QStringLiteral("source_card_id"), id);
        cards.append(copy);
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("id"), newId}});
    }
    if (action == QLatin1String("image")) {
        const RecordedFile* file = r.file(QStringLiteral("image"));
        if (!file || file->data.isEmpty()) return Reply::error(422, QStringLiteral("invalid_image"));
        // Any side other than "back" counts as the front, whose flag is has_card. Picture and flag
        // change together, so that card lists and the media action agree.
        const bool back = fieldOf(r, QStringLiteral("side")) == QLatin1String("back");
        images.insert(QString::number(id) + (back ? QStringLiteral("/back") : QStringLiteral("/front")), file->data);
        c.insert(back ? QStringLiteral("has_back") : QStringLiteral("has_card"), true);
        c.insert(QStringLiteral("updated_at"), stamp());
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("url"), QStringLiteral("/media/%1").arg(id)}});
    }
    if (action == QLatin1String("image_delete")) {
        const bool back = fieldOf(r, QStringLiteral("side")) == QLatin1String("back");
        // Removing a picture that is not there does nothing, and the request still succeeds.
        images.remove(QString::number(id) + (back ? QStringLiteral("/back") : QStringLiteral("/front")));
        c.insert(back ? QStringLiteral("has_back") : QStringLiteral("has_card"), false);
        c.insert(QStringLiteral("updated_at"), stamp());
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    }
    return Reply::error(400, QStringLiteral("unknown_action"));
}

Reply FakeCardServer::bootstrap() const {
    QJsonObject counts;
    // The rule is the one cardsPage() uses, so each count equals the total of that list without
    // search terms. For sample() this gives all 5, favorite 1, mine 3, private 2 and draft 1.
    for (const char* f : {"all", "favorite", "mine", "private", "draft"}) {
        int n = 0;
        for (const QJsonObject& c : cards) n += passesFilter(c, QLatin1String(f)) ? 1 : 0;
        counts.insert(QLatin1String(f), n);
    }
    counts.insert(QStringLiteral("customers"), int(customers.size()));
    return Reply::json(QJsonObject{{QStringLiteral("ok"), true},
                                   {QStringLiteral("counts"), counts},
                                   {QStringLiteral("categories"), QJsonArray::fromStringList(categories)},
                                   {QStringLiteral("user"), QJsonObject{{QStringLiteral("can_edit"), canEdit}}}});
}

Reply FakeCardServer::cardsPage(const RecordedRequest& r) const {
    const QString filter = fieldOf(r, QStringLiteral("filter"));
    const QString q = fieldOf(r, QStringLiteral("q")).trimmed();
    const QString category = fieldOf(r, QStringLiteral("category"));
    const QString companyName = fieldOf(r, QStringLiteral("company"));
    const QString sort = fieldOf(r, QStringLiteral("sort"));
    // Missing or non-numeric text reads as 0 and becomes page 1. Likewise a page size of 0 or less
    // becomes 30.
    const int page = std::max(1, fieldOf(r, QStringLiteral("page")).toInt());
    int perPage = fieldOf(r, QStringLiteral("per_page")).toInt();
    if (perPage <= 0) perPage = 30;
    QList<QJsonObject> hits;
    for (const QJsonObject& c : cards) {
        if (!passesFilter(c, filter)) continue;
        if (!matchesSearch(c, q)) continue;
        // Category and company must match exactly, including case, while q is a loose search. All
        // the given terms must hold at once.
        if (!category.isEmpty() && cardStr(c, "category") != category) continue;
        if (!companyName.isEmpty() && cardStr(c, "company") != companyName) continue;
        hits.append(c);
    }
    // Makes a comparison on one field that ignores case. Equal values come first in neither
    // direction, as sorting requires, and the stable sort then keeps them in list order.
    auto by = [](const char* key, bool desc) {
        return [key, desc](const QJsonObject& a, const QJsonObject& b) {
            const int cmp = QString::compare(cardStr(a, key), cardStr(b, key), Qt::CaseInsensitive);
            return desc ? cmp > 0 : cmp < 0;
        };
    };
    // The stamped times have a fixed width, so text order is time order. An empty or unknown sort
    // name keeps the order of cards, where save() and ocr() put new ones first.
    if (sort == QLatin1String("new")) std::stable_sort(hits.begin(), hits.end(), by("updated_at", true));
    else if (sort == QLatin1String("old")) std::stable_sort(hits.begin(), hits.end(), by("updated_at", false));
    else if (sort == QLatin1String("name")) std::stable_sort(hits.begin(), hits.end(), by("name", false));
    else if (sort == QLatin1String("company")) std::stable_sort(hits.begin(), hits.end(), by("company", false));
    else if (sort == QLatin1String("favorite"))
        std::stable_sort(hits.begin(), hits.end(), [](const QJsonObject& a, const QJsonObject& b) {
            return cardFlag(a, "favorite") && !cardFlag(b, "favorite");
        });
    QJsonArray items;
    // With 65 hits at 30 a page, page 2 starts at 30 and has more (60 < 65), while page 3 starts
    // at 60, holds 5 and is the last (90 is not below 65). A page past the end has no items but
    // still the full total. The cast comes before the multiplication, so on 64-bit platforms a
    // large page number does not overflow int.
    const qsizetype from = qsizetype(page - 1) * perPage;
    for (qsizetype i = from; i < hits.size() && i < from + perPage; ++i) items.append(hits.at(i));
    return Reply::json(QJsonObject{{QStringLiteral("ok"), true},
                                   {QStringLiteral("items"), items},
                                   {QStringLiteral("page"), page},
                                   {QStringLiteral("total"), int(hits.size())},
                                   {QStringLiteral("has_more"), from + perPage < hits.size()},
                                   {QStringLiteral("can_edit"), canEdit}});
}

Reply FakeCardServer::company(const RecordedRequest& r) const {
    const QString name = fieldOf(r, QStringLiteral("company"));
    QJsonArray list;
    for (const QJsonObject& c : cards)
        if (cardStr(c, "company") == name && passesFilter(c, QStringLiteral("all"))) list.append(c);
    // A name with neither details nor visible cards still gets ok, but without "company", so a
    // client must check for that key. A company with details and no cards gets a card_count of 0.
    if (!companies.contains(name) && list.isEmpty()) return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    // A copy, so the computed fields do not end up in companies. A stored initial is kept, while
    // name, card_count and cards are replaced.
    QJsonObject o = companies.value(name);
    o.insert(QStringLiteral("name"), name);
    if (!o.contains(QStringLiteral("initial"))) o.insert(QStringLiteral("initial"), name.left(1));
    o.insert(QStringLiteral("card_count"), int(list.size()));
    o.insert(QStringLiteral("cards"), list);
    return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("company"), o}});
}

Reply FakeCardServer::customerList(const RecordedRequest& r) const {
    const QString q = fieldOf(r, QStringLiteral("q")).trimmed();
    QJsonArray items;
    for (const QString& name : customers) {
        // A customer without an entry in companies is still listed, with an empty address and
        // business.
        const QJsonObject info = companies.value(name).value(QStringLiteral("info")).toObject();
        if (!q.isEmpty() && !name.contains(q, Qt::CaseInsensitive)) continue;
        int count = 0;
        int favorites = 0;
        // These counts take in all the company's cards, drafts included, without passesFilter().
        // In sample(), Acme Corp has 2 cards and 1 favorite.
        for (const QJsonObject& c : cards) {
            if (cardStr(c, "company") != name) continue;
            ++count;
            favorites += cardFlag(c, "favorite") ? 1 : 0;
        }
        items.append(QJsonObject{{QStringLiteral("company"), name},
                                 {QStringLiteral("company_kana"), QString()},
                                 {QStringLiteral("address"), cardStr(info, "address")},
                                 {QStringLiteral("business"), cardStr(info, "business")},
                                 {QStringLiteral("card_count"), count},
                                 {QStringLiteral("favorite_count"), favorites}});
    }
    return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("items"), items}});
}

Reply FakeCardServer::save(const RecordedRequest& r) {
    const QJsonObject body = r.json.toObject();
    // The keys as written (QJsonObject sorts them).
    QStringList order = body.keys();
    // Sorts keys by where "key": first stands in the raw body, so a body that writes name before
    // id gives name, id. A key with a space before its colon is not found, reads as -1 and sorts
    // to the front.
    std::sort(order.begin(), order.end(), [&r](const QString& a, const QString& b) {
        return r.body.indexOf(QByteArray("\"" + a.toUtf8() + "\":")) < r.body.indexOf(QByteArray("\"" + b.toUtf8() + "\":"));
    });
    // Recorded ahead of the checks below, so a refused save leaves its key order too.
    savedKeyOrders.append(order);
    const qint64 id = cardInt(body, "id");
    // A positive id means an edit: the keys sent are overwritten and the rest of the card stays.
    // The keys action and id steer the request and are not copied in.
    if (id > 0) {
        QJsonObject& c = cardRef(id);
        if (c.isEmpty()) return notFound();
        for (auto it = body.begin(); it != body.end(); ++it)
            if (it.key() != QLatin1String("action") && it.key() != QLatin1String("id")) c.insert(it.key(), it.value());
        c.insert(QStringLiteral("updated_at"), stamp());
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("id"), id}});
    }
    // New cards need one of the two, and blanks do not count.
    if (cardStr(body, "name").trimmed().isEmpty() && cardStr(body, "company").trimmed().isEmpty())
        return Reply::error(422, QStringLiteral("name_or_company_required"));
    const qint64 newId = nextId();
    QJsonObject c = card(newId, cardStr(body, "name"), cardStr(body, "company"),
                         {{"is_owner", true}, {"owner_name", "Demo User"}});
    // Values from the body go over the defaults of card(). visibility is held back because it is
    // stored as visibility_state; if it is not sent, the default "team" stays.
    for (auto it = body.begin(); it != body.end(); ++it)
        if (it.key() != QLatin1String("action") && it.key() != QLatin1String("visibility")) c.insert(it.key(), it.value());
    if (body.contains(QStringLiteral("visibility"))) c.insert(QStringLiteral("visibility_state"), body.value(QStringLiteral("visibility")));
    // Set after the body is copied, so an updated_at sent by the client does not last.
    c.insert(QStringLiteral("updated_at"), stamp());
    cards.prepend(c);
    return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("id"), newId}});
}

Reply FakeCardServer::ocr(const RecordedRequest& r) {
    const RecordedFile* file = r.file(QStringLiteral("image"));
    if (!file || file->data.isEmpty()) return Reply::error(422, QStringLiteral("invalid_image"));
    // The picture is not read; it becomes the front of a private draft owned by the user. With
    // sample() the first scan gets id 6 and the name "Scanned card 6".
    const qint64 id = nextId();
    QJsonObject c = card(id, QStringLiteral("Scanned card %1").arg(id), QStringLiteral("Read by OCR"),
                         {{"status", "draft"}, {"is_owner", true}, {"visibility_state", "private"}, {"has_card", true}});
    c.insert(QStringLiteral("updated_at"), stamp());
    c.insert(QStringLiteral("note"), QString(QStringLiteral("engine: ") + fieldOf(r, QStringLiteral("engine"))));
    cards.prepend(c);
    images.insert(QString::number(id) + QStringLiteral("/front"), file->data);
    QJsonObject reply{{QStringLiteral("ok"), true}, {QStringLiteral("ai"), true}, {QStringLiteral("status"), QStringLiteral("draft")}};
    // The card is in the list either way; with ocrWithoutId the client is not told its id and has
    // to find the new draft itself.
    if (!ocrWithoutId) reply.insert(QStringLiteral("id"), id);
    // Past this line the body is the notice, a line break and then the JSON, sent as HTML, so a
    // client has to pick the JSON out of the text. It is put together by hand because QJsonObject
    // would sort "ai" ahead of "ok".
    if (!ocrNoticeBeforeJson) return Reply::json(reply);
    // The server prints "ok" first.
    QByteArray json = "{\"ok\":true,\"ai\":true,\"status\":\"draft\"";
    if (!ocrWithoutId) json += ",\"id\":" + QByteArray::number(id);
    json += "}";
    return Reply::text(ocrNotice.toUtf8() + "\n" + json,
                       "text/html; charset=utf-8");
}

}  // namespace quilta::test

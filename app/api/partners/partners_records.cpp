/*
 * Turns JSON replies of the card server into plain value records and enum choices into the texts
 * sent back to it. Each record is built by one static function that reads the reply key by key
 * through the lenient as... helpers, so a malformed field does not reject the whole record. Lists
 * of cards for a page and for a company go through one shared helper, and a detailed card embeds
 * the list row read from the same object. Photo addresses and web links are not read from the
 * reply but built by PartnersApi. Nothing here is shared or changed between calls except two
 * constant lists built on first use.
 */
#include "api/partners/partners_records.h"

#include "api/partners/partners_api.h"
#include "core/base/json.h"

#include <QtCore/QJsonArray>

namespace quilta {

namespace {

QString cardText(const QJsonObject& o, const char* key, const QString& fallback = {}) {
    return asStr(o.value(QLatin1String(key)), fallback);
}


// A blank or missing initial becomes "?", the same value a default-constructed record has, so a
// badge always has something to draw.
QString cardInitial(const QJsonObject& o) {
    const QString v = asStr(o.value(QStringLiteral("initial"))).trimmed();
    return v.isEmpty() ? QStringLiteral("?") : v;
}

// Gives one row for each entry, in the server's order. An entry that is not a map is not skipped
// here, unlike in dorvexLinkGroupsFromJson; it is read like an empty card.
QList<PartnerRow> cardRows(const QJsonValue& v) {
    QList<PartnerRow> rows;
    for (const QJsonValue& item : asList(v)) rows.append(PartnerRow::fromJson(asMap(item)));
    return rows;
}

}  // namespace

// The switch has no default, so a compiler can warn when a new filter lacks its text. The return
// after it only serves a value outside the enum and falls back to the widest filter.
QString partnersFilterWire(PartnersFilter filter) {
    switch (filter) {
    case PartnersFilter::all: return QStringLiteral("all");
    case PartnersFilter::favorite: return QStringLiteral("favorite");
    case PartnersFilter::mine: return QStringLiteral("mine");
    case PartnersFilter::private_: return QStringLiteral("private");
    case PartnersFilter::draft: return QStringLiteral("draft");
    }
    return QStringLiteral("all");
}

// The wire text is not always the enumerator's name: newest is sent as "new" and oldest as "old".
// The empty text for recommended makes fetchPage leave "sort" out of the query.
QString partnersSortWire(PartnersSort sort) {
    switch (sort) {
    case PartnersSort::recommended: return {};
    case PartnersSort::newest: return QStringLiteral("new");
    case PartnersSort::oldest: return QStringLiteral("old");
    case PartnersSort::name: return QStringLiteral("name");
    case PartnersSort::company: return QStringLiteral("company");
    case PartnersSort::favorite: return QStringLiteral("favorite");
    }
    return {};
}

// Any value other than ovikGpu is sent as "cascade", so a third engine would need its own case
// here.
QString ocrEngineWire(OcrEngine engine) {
    return engine == OcrEngine::ovikGpu ? QStringLiteral("ovik_ocr") : QStringLiteral("cascade");
}

// Built once on the first call and kept until the program ends, so callers may hold the reference.
// A new filter has to be added here as well as in partnersFilterWire; the compiler does not notice
// a missing entry in this list.
const QList<PartnersFilter>& allPartnersFilters() {
    static const QList<PartnersFilter> all{PartnersFilter::all, PartnersFilter::favorite, PartnersFilter::mine,
                                           PartnersFilter::private_, PartnersFilter::draft};
    return all;
}

const QList<PartnersSort>& allPartnersSorts() {
    static const QList<PartnersSort> all{PartnersSort::recommended, PartnersSort::newest, PartnersSort::oldest,
                                         PartnersSort::name,        PartnersSort::company, PartnersSort::favorite};
    return all;
}

// Reads one list entry. The object may also be a full card: PartnerDetail::fromJson passes its
// whole object here and the extra keys are ignored.
PartnerRow PartnerRow::fromJson(const QJsonObject& o) {
    PartnerRow r;
    r.id = asInt(o.value(QStringLiteral("id")));
    r.name = cardText(o, "name");
    r.nameKana = cardText(o, "name_kana");
    r.company = cardText(o, "company");
    r.title = cardText(o, "title");
    r.business = cardText(o, "business");
    r.category = cardText(o, "category");
    r.tags = cardText(o, "tags");
    r.color = cardText(o, "color");
    r.initial = cardInitial(o);
    r.hasCard = asBool(o.value(QStringLiteral("has_card")));
    r.hasBack = asBool(o.value(QStringLiteral("has_back")));
    r.favorite = asBool(o.value(QStringLiteral("favorite")));
    // The fallbacks repeat the struct's defaults. With no "status" the card counts as published,
    // so isDraft() is false for it.
    r.visibilityState = cardText(o, "visibility_state", QStringLiteral("team"));
    r.status = cardText(o, "status", QStringLiteral("published"));
    r.ownerName = cardText(o, "owner_name");
    r.isOwner = asBool(o.value(QStringLiteral("is_owner")));
    r.sourceCardId = asInt(o.value(QStringLiteral("source_card_id")));
    r.updatedAt = cardText(o, "updated_at");
    return r;
}

// updatedAt goes into the address as its version, so a changed card gets a new address and a
// picture cached under the old one is not shown again.
QString PartnerRow::frontUrl() const { return hasCard ? PartnersApi::cardPhotoUrl(id, false, updatedAt) : QString(); }

// Cards of one company get the same seed and so the same palette colour. A company of "  " with
// the name "Ana " gives "Ana"; with both blank the seed is empty.
QString PartnerRow::colorSeed() const {
    const QString c = company.trimmed();
    return c.isEmpty() ? name.trimmed() : c;
}

// Anything but an array, a missing value included, gives no groups. A group whose "items" is
// missing or empty is still kept, with its title alone.
QList<DorvexLinkGroup> dorvexLinkGroupsFromJson(const QJsonValue& value) {
    QList<DorvexLinkGroup> groups;
    if (!value.isArray()) return groups;
    for (const QJsonValue& entry : value.toArray()) {
        const QJsonObject g = asMap(entry);
        if (g.isEmpty()) continue;
        DorvexLinkGroup group;
        const QString label = cardText(g, "label");
        // Trimming only decides whether the label is blank; the label itself is kept untrimmed. A
        // label of "  " with the key "files" gives the title "files".
        group.title = label.trimmed().isEmpty() ? cardText(g, "key") : label;
        for (const QJsonValue& it : asList(g.value(QStringLiteral("items")))) {
            const QJsonObject m = asMap(it);
            group.items.append(DorvexLinkItem{cardText(m, "label"), cardText(m, "date"), cardText(m, "status"),
                                              cardText(m, "url")});
        }
        groups.append(group);
    }
    return groups;
}

// The caller's id, not the one in the object, becomes the detail's id and the base of its web
// link. The embedded row keeps the id that the object carries.
PartnerDetail PartnerDetail::fromJson(const QJsonObject& o, qint64 id) {
    PartnerDetail d;
    d.id = id;
    // Name, kana, back photo flag and update time are held both in the row and in the detail. Both
    // copies come from the same object, so they agree until someone changes one of them.
    d.row = PartnerRow::fromJson(o);
    d.name = cardText(o, "name");
    d.nameKana = cardText(o, "name_kana");
    d.department = cardText(o, "department");
    d.tel = cardText(o, "tel");
    d.mobile = cardText(o, "mobile");
    d.fax = cardText(o, "fax");
    d.email = cardText(o, "email");
    d.website = cardText(o, "website");
    d.address = cardText(o, "address");
    d.postal = cardText(o, "postal");
    d.linkedin = cardText(o, "linkedin");
    d.instagram = cardText(o, "instagram");
    d.metAt = cardText(o, "met_at");
    d.createdAt = cardText(o, "created_at");
    d.note = cardText(o, "note");
    d.hasBack = asBool(o.value(QStringLiteral("has_back")));
    d.updatedAt = cardText(o, "updated_at");
    d.canEdit = asBool(o.value(QStringLiteral("can_edit")));
    d.canManageImage = asBool(o.value(QStringLiteral("can_manage_image")));
    d.webLink = PartnersApi::cardWebLink(id);
    d.companyCount = asInt(o.value(QStringLiteral("company_count")));
    d.privateCopyId = asInt(o.value(QStringLiteral("private_copy_id")));
    d.canCopyPrivate = asBool(o.value(QStringLiteral("can_copy_private")));
    d.publicProfileUrl = cardText(o, "public_profile_url");
    d.vcard = cardText(o, "vcard");
    d.visibilityUntil = cardText(o, "visibility_until");
    d.dorvexLinks = dorvexLinkGroupsFromJson(o.value(QStringLiteral("dorvex_links")));
    return d;
}

// The own card uses other keys than the cards in lists: "job_title" and "phone" here, "title" and
// "tel" there. A reply without "card" gives a record with an empty name, which isUsable() turns
// down.
MyCard MyCard::fromReply(const QJsonObject& reply) {
    const QJsonObject card = asMap(reply.value(QStringLiteral("card")));
    MyCard c;
    c.id = asInt(card.value(QStringLiteral("id")));
    c.name = cardText(card, "name");
    c.company = cardText(card, "company");
    c.department = cardText(card, "department");
    c.jobTitle = cardText(card, "job_title");
    c.email = cardText(card, "email");
    c.phone = cardText(card, "phone");
    c.vcard = cardText(reply, "vcard");
    c.publicProfileUrl = cardText(card, "public_profile_url");
    return c;
}

// Needs both a non-blank name and a vCard text with its opening marker. The marker is matched
// case-sensitively and may stand anywhere in the text.
bool MyCard::isUsable() const { return !name.trimmed().isEmpty() && vcard.contains(QLatin1String("BEGIN:VCARD")); }

PartnersPage PartnersPage::fromJson(const QJsonObject& o, int askedPage) {
    PartnersPage p;
    p.items = cardRows(o.value(QStringLiteral("items")));
    // The page asked for stands in when the reply names none, so a caller counting pages does not
    // fall back to the first.
    p.page = int(asInt(o.value(QStringLiteral("page")), askedPage));
    p.total = int(asInt(o.value(QStringLiteral("total"))));
    p.hasMore = asBool(o.value(QStringLiteral("has_more")));
    p.canEdit = asBool(o.value(QStringLiteral("can_edit")));
    return p;
}

// Count keys are taken as the server sends them, without a check against the known filters. Blank
// categories are dropped, while the order and any duplicates stay.
PartnersBootstrap PartnersBootstrap::fromJson(const QJsonObject& o) {
    PartnersBootstrap b;
    const QJsonObject counts = asMap(o.value(QStringLiteral("counts")));
    for (auto it = counts.begin(); it != counts.end(); ++it) b.counts.insert(it.key(), asInt(it.value()));
    for (const QJsonValue& c : asList(o.value(QStringLiteral("categories")))) {
        const QString name = asStr(c).trimmed();
        if (!name.isEmpty()) b.categories.append(name);
    }
    // The edit right sits inside "user" in this reply, whereas a page of cards carries it at the
    // top level.
    b.canEdit = asBool(asMap(o.value(QStringLiteral("user"))).value(QStringLiteral("can_edit")));
    return b;
}

PartnerCompany PartnerCompany::fromJson(const QJsonObject& o) {
    PartnerCompany c;
    c.name = cardText(o, "name");
    c.shortName = cardText(o, "short_name");
    c.color = cardText(o, "color");
    c.initial = cardInitial(o);
    c.logoUrl = cardText(o, "logo_url");
    c.cardCount = asInt(o.value(QStringLiteral("card_count")));
    const QJsonObject info = asMap(o.value(QStringLiteral("info")));
    // Each info value is turned into text untrimmed; field() trims on reading. The map orders its
    // entries by key, not by their place in the reply.
    for (auto it = info.begin(); it != info.end(); ++it) c.info.insert(it.key(), asStr(it.value()));
    c.cards = cardRows(o.value(QStringLiteral("cards")));
    return c;
}

// value() does not insert a missing key, so asking for an unknown field leaves info unchanged.
QString PartnerCompany::field(const QString& key) const { return info.value(key).trimmed(); }

PartnerCustomer PartnerCustomer::fromJson(const QJsonObject& o) {
    PartnerCustomer c;
    c.company = cardText(o, "company");
    c.address = cardText(o, "address");
    c.business = cardText(o, "business");
    c.cardCount = asInt(o.value(QStringLiteral("card_count")));
    c.favoriteCount = asInt(o.value(QStringLiteral("favorite_count")));
    return c;
}

}  // namespace quilta

#pragma once
// Records of the card (Vesto) server, read leniently from its replies: a card as the lists show
// it, a card with every field, the own card, a page of cards, the directory's bootstrap, a
// company with its cards, a customer company and the result of a scan. All are plain values.
#include "app_export.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace quilta {

// The directory's filters; wire texts as the server knows them.
enum class PartnersFilter { all, favorite, mine, private_, draft };
// The sort orders, in the order the directory lists them.
enum class PartnersSort { recommended, newest, oldest, name, company, favorite };
// The OCR engines of the server.
enum class OcrEngine { ovikGpu, cascade };

QUILTA_APP_EXPORT QString partnersFilterWire(PartnersFilter filter);
// The empty text for `recommended` (no sort is sent).
QUILTA_APP_EXPORT QString partnersSortWire(PartnersSort sort);
QUILTA_APP_EXPORT QString ocrEngineWire(OcrEngine engine);
QUILTA_APP_EXPORT const QList<PartnersFilter>& allPartnersFilters();
QUILTA_APP_EXPORT const QList<PartnersSort>& allPartnersSorts();

// One card as the lists show it.
struct QUILTA_APP_EXPORT PartnerRow {
    qint64 id = 0;
    QString name;
    QString nameKana;
    QString company;
    QString title;
    QString business;
    QString category;
    QString tags;
    QString color;
    QString initial = QStringLiteral("?");
    bool hasCard = false;
    bool hasBack = false;
    bool favorite = false;
    QString visibilityState = QStringLiteral("team");
    QString status = QStringLiteral("published");
    QString ownerName;
    bool isOwner = false;
    qint64 sourceCardId = 0;
    QString updatedAt;

    static PartnerRow fromJson(const QJsonObject& o);
    bool isDraft() const { return status == QLatin1String("draft"); }
    // The front photo's media address (versioned by updatedAt), or "" without a photo.
    QString frontUrl() const;
    // The trimmed company, else the trimmed name.
    QString colorSeed() const;
    bool operator==(const PartnerRow&) const = default;
};

struct QUILTA_APP_EXPORT DorvexLinkItem {
    QString label;
    QString date;
    QString status;
    QString url;
    bool operator==(const DorvexLinkItem&) const = default;
};

struct QUILTA_APP_EXPORT DorvexLinkGroup {
    QString title;
    QList<DorvexLinkItem> items;
    bool operator==(const DorvexLinkGroup&) const = default;
};

// The groups of a "dorvex_links" value: non-maps and empty maps skipped; a group's title is its
// non-blank "label", else its "key".
QUILTA_APP_EXPORT QList<DorvexLinkGroup> dorvexLinkGroupsFromJson(const QJsonValue& value);

// One card with every field.
struct QUILTA_APP_EXPORT PartnerDetail {
    qint64 id = 0;
    PartnerRow row;
    QString name, nameKana, department;
    QString tel, mobile, fax, email;
    QString website, address, postal;
    QString linkedin, instagram;
    QString metAt, createdAt, note;
    bool hasBack = false;
    QString updatedAt;
    bool canEdit = false;
    bool canManageImage = false;
    QString webLink;
    qint64 companyCount = 0;
    qint64 privateCopyId = 0;
    bool canCopyPrivate = false;
    QString publicProfileUrl;
    QString vcard;
    QString visibilityUntil;
    QList<DorvexLinkGroup> dorvexLinks;

    static PartnerDetail fromJson(const QJsonObject& o, qint64 id);
    bool operator==(const PartnerDetail&) const = default;
};

// The signed-in user's own card.
struct QUILTA_APP_EXPORT MyCard {
    qint64 id = 0;
    QString name, company, department, jobTitle, email, phone;
    QString vcard;
    QString publicProfileUrl;

    // From the whole reply: the "card" object and the top-level "vcard".
    static MyCard fromReply(const QJsonObject& reply);
    bool isUsable() const;
    bool operator==(const MyCard&) const = default;
};

struct QUILTA_APP_EXPORT PartnersPage {
    QList<PartnerRow> items;
    int page = 1;
    int total = 0;
    bool hasMore = false;
    bool canEdit = false;

    static PartnersPage fromJson(const QJsonObject& o, int askedPage);
    bool operator==(const PartnersPage&) const = default;
};

struct QUILTA_APP_EXPORT PartnersBootstrap {
    QMap<QString, qint64> counts;
    QStringList categories;
    bool canEdit = false;

    static PartnersBootstrap fromJson(const QJsonObject& o);
    bool operator==(const PartnersBootstrap&) const = default;
};

struct QUILTA_APP_EXPORT PartnerCompany {
    QString name;
    QString shortName;
    QString color;
    QString initial = QStringLiteral("?");
    QString logoUrl;
    qint64 cardCount = 0;
    QMap<QString, QString> info;
    QList<PartnerRow> cards;

    static PartnerCompany fromJson(const QJsonObject& o);
    // The trimmed info value of `key`, "" when absent.
    QString field(const QString& key) const;
    bool operator==(const PartnerCompany&) const = default;
};

struct QUILTA_APP_EXPORT PartnerCustomer {
    QString company;
    QString address;
    QString business;
    qint64 cardCount = 0;
    qint64 favoriteCount = 0;

    static PartnerCustomer fromJson(const QJsonObject& o);
    bool operator==(const PartnerCustomer&) const = default;
};

struct QUILTA_APP_EXPORT PartnerOcrResult {
    qint64 id = 0;
    bool operator==(const PartnerOcrResult&) const = default;
};

}  // namespace quilta

/*
 * Loads the card and its template, keeps them in one state struct and derives from it what the
 * screen shows. Each load raises the request number, announces the loading state, then starts a
 * coroutine that fetches both parts and publishes them together. Only the coroutine with the
 * latest number may write its result, and listeners hear of it through the changed signal. The
 * free functions are pure, so the body choice, the fallbacks and the QR payload depend on their
 * arguments alone.
 */
#include "screens/partners/my_card_state.h"

#include "api/partners/my_card_api.h"
#include "api/partners/partners_api.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/net/api.h"
#include "core/net/api_exception.h"
#include "desktop/mobile_bridges.h"
#include "screens/partners/partners_error.h"
#include "widgets/share_sheet.h"
#include "widgets/toast.h"
#include "core/text/i18n.h"

#include <QtCore/QPointer>

namespace quilta {

namespace {

// A template text where absent, null and the text "null" all mean "not given".
std::optional<QString> givenText(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    if (v.isString() && v.toString() == QLatin1String("null")) return std::nullopt;
    return asStr(v);
}

// Unlike givenText, blank text counts as missing here: a template name of two spaces yields the
// card's own name. Both sources are trimmed.
QString orCard(const QJsonObject& person, const char* key, const QString& cardValue) {
    const QString t = asStr(person.value(QLatin1String(key))).trimmed();
    return t.isEmpty() ? cardValue.trimmed() : t;
}

// Turns any failure into an empty object, so the card still shows without its template and
// loadTask can await this outside a try block. myCardData recognises the empty object when
// choosing the slogan.
QCoro::Task<QJsonObject> fetchMyCardTemplate() {
    try {
        co_return co_await MyCardApi::cardTemplate();
    } catch (...) {
        co_return QJsonObject();
    }
}

}  // namespace

// A usable card outranks both loading and an error, so a reload, even a failed one, keeps the
// earlier card on screen. Only a refusal hides it.
MyCardBody myCardBody(const MyCardState& s) {
    if (s.forbidden) return MyCardBody::Forbidden;
    if (s.loading && !s.card.isUsable()) return MyCardBody::Spinner;
    if (s.card.isUsable()) return MyCardBody::Card;
    return MyCardBody::Failed;
}

BusinessCardData myCardData(const MyCard& card, const QJsonObject& t) {
    const QJsonObject person = asMap(t.value(QStringLiteral("person")));
    BusinessCardData d;
    d.name = orCard(person, "name", card.name);
    d.romajiName = asStr(person.value(QStringLiteral("romaji_name")));
    d.department = orCard(person, "department", card.department);
    d.title = orCard(person, "title", card.jobTitle);
    d.mobile = orCard(person, "phone", card.phone);
    d.email = orCard(person, "email", card.email);
    d.linkedinUrl = asStr(person.value(QStringLiteral("linkedin_url")));
    d.instagramUrl = asStr(person.value(QStringLiteral("instagram_url")));
    // Three steps: the template's company, then the card's own, then the built-in name.
    if (const std::optional<QString> company = givenText(t, QStringLiteral("company_name"))) d.companyName = *company;
    else d.companyName = card.company.isEmpty() ? defaultCardCompanyName() : card.company;
    d.postal = asStr(t.value(QStringLiteral("postal")));
    d.address = asStr(t.value(QStringLiteral("address")));
    d.phone = asStr(t.value(QStringLiteral("phone")));
    d.fax = asStr(t.value(QStringLiteral("fax")));
    d.siteUrl = asStr(t.value(QStringLiteral("site_url")));
    d.tagline = asStr(t.value(QStringLiteral("tagline")));
    // The default slogan needs a template that arrived without one. With an empty template, as
    // after a failed fetch, the slogan stays blank.
    if (const std::optional<QString> slogan = givenText(t, QStringLiteral("slogan"))) d.slogan = *slogan;
    else d.slogan = t.isEmpty() ? QString() : defaultCardSlogan();
    d.logoUrl = asStr(t.value(QStringLiteral("logo_url")));
    d.wordmarkUrl = asStr(t.value(QStringLiteral("wordmark_url")));
    // A division without a label still adds an empty entry. Skipping it would shift later labels
    // against the icons, which myCardDivisionIcons collects by the same rule.
    for (const QJsonValue& v : asList(t.value(QStringLiteral("divisions"))))
        d.divisions.append(givenText(asMap(v), QStringLiteral("label")).value_or(QString()));
    return d;
}

QStringList myCardDivisionIcons(const QJsonObject& t) {
    QStringList icons;
    for (const QJsonValue& v : asList(t.value(QStringLiteral("divisions"))))
        icons.append(givenText(asMap(v), QStringLiteral("icon")).value_or(QString()));
    return icons;
}

QString myCardQrPayload(const MyCard& card) {
    const QString profile = card.publicProfileUrl.trimmed();
    return profile.isEmpty() ? card.vcard : profile;
}

double myCardActionMargin(double windowWidth) { return windowWidth > 720 ? (windowWidth - 560) / 2 : 16; }

bool myCardFacesSideBySide(double panelWidth) { return panelWidth >= 760; }

MyCardController::MyCardController(QObject* parent) : QObject(parent) {}

// Meant to be called once: a second call would add a second connection, and each revision change
// would then start two loads.
void MyCardController::open() {
    connect(&PartnersApi::revision(), &ObservableBase::changed, this, &MyCardController::load);
    load();
}

// The prefix test accepts https addresses too; an empty address fails it and hides the button.
bool MyCardController::showsPublicProfile() const { return s_.card.publicProfileUrl.startsWith(QLatin1String("http")); }

QString MyCardController::pdfUrl() const { return asStr(s_.templ.value(QStringLiteral("pdf_url"))); }

// Card and template are left alone, so the old card stays visible meanwhile. If load 2 starts
// while load 1 runs, reply 1 finds the number at 2 and is dropped, and the loading flag stays set
// until load 2 ends.
void MyCardController::load() {
    const int number = ++requestNo_;
    s_.loading = true;
    s_.error.reset();
    s_.forbidden = false;
    emit changed();
    fireAndForget(loadTask(number));
}

QCoro::Task<void> MyCardController::loadTask(int number) {
    QPointer<MyCardController> self(this);
    const bool nfcAvailable = NfcBridge::isSupported();
    const bool nfcOn = false;  // the desktop bridge never holds a card
    // A QCoro task starts running when created, so the template request is under way while the
    // card is fetched.
    QCoro::Task<QJsonObject> templTask = fetchMyCardTemplate();
    std::optional<MyCard> card;
    std::exception_ptr failure;
    try {
        card = co_await PartnersApi::fetchMyCard();
    } catch (...) {
        // Kept for later because co_await is not allowed inside a handler and the template task
        // still has to be awaited.
        failure = std::current_exception();
    }
    const QJsonObject templ = co_await templTask;
    // A newer load (or a closed screen) makes this answer stale.
    if (!self || number != requestNo_) co_return;
    s_.nfcAvailable = nfcAvailable;
    s_.nfcOn = nfcOn;
    s_.loading = false;
    if (card) {
        s_.card = *card;
        s_.templ = templ;
        if (s_.nfcOn && s_.card.isUsable()) NfcBridge::setCard(s_.card.vcard);
    } else {
        // Stays -1 for failures that are no ApiException; these still get an error text. A 403
        // sets both the flag and the text, and a 401 sets neither. Card and template keep their
        // last good values in all cases.
        int status = -1;
        try {
            std::rethrow_exception(failure);
        } catch (const ApiException& e) {
            status = e.status();
        } catch (...) {
        }
        if (status != 401) {
            if (status == 403) s_.forbidden = true;
            s_.error = partnersError(failure);
        }
    }
    emit changed();
}

// An empty vCard and a failed write both end in the same toast and an empty result, so callers
// need not report anything.
std::optional<QString> MyCardController::prepareShareFile() {
    std::optional<QString> path;
    if (!s_.card.vcard.isEmpty()) path = writeShareFile(QStringLiteral("my_card.vcf"), s_.card.vcard.toUtf8());
    if (!path) toast(s(QStringLiteral("vesto_share_error")));
    return path;
}

}  // namespace quilta

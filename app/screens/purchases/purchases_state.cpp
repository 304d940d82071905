/*
 * Holds the logic behind the purchase board: the filters, the page requests, the open request and
 * the texts and photo addresses drawn from server replies. A filter change stores its value, drops
 * the open request and goes to page 1; fetch() then turns the stored filters into a query that
 * runs in a coroutine independent of the board. Details load separately through open(), and a
 * generation counter shared with the filter and selection methods discards answers that arrive too
 * late. Labels sent by the server win over the built-in ones.
 */
#include "screens/purchases/purchases_state.h"

#include "core/base/json.h"
#include "core/net/api_exception.h"
#include "core/net/app_config.h"
#include "core/text/i18n.h"
#include "l10n/seven_texts.h"
#include "widgets/image_cache.h"
#include "widgets/toast.h"

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QUrl>

#include <iterator>

namespace quilta {

namespace {

// The texts of a row run Portuguese, Japanese, English, Filipino, Chinese, Vietnamese, Spanish;
// sevenText() finds the row by its key, so keep both the order and the keys.
const SevenTextRow kPurchaseSevenTexts[] = {
    {"no_case", {"Sem caso", "案件なし", "No case", "Walang kaso", "无案件", "Không có vụ việc", "Sin caso"}},
    {"badge_notice",
     {"Identifique-se com o crachá no DORVEX para consultar seus pedidos.", "DORVEXで社員証を読み取って依頼を確認してください。",
      "Identify with your badge in DORVEX to view your requests.",
      "Magpakilala gamit ang iyong badge sa DORVEX upang makita ang mga kahilingan.", "请在 DORVEX 中扫描工牌以查看您的申请。",
      "Quét thẻ nhân viên trong DORVEX để xem yêu cầu của bạn.",
      "Identifícate con tu tarjeta en DORVEX para consultar tus solicitudes."}},
};

// Rethrows the stored exception to sort it by type. The pointer must not be null: errorText()
// returns early without an error, and open() calls this from inside a catch block. An API error
// with no message and status 503 reads "HTTP 503".
QString purchaseFailureText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& e) {
        return e.message().isEmpty() ? QStringLiteral("HTTP ") + QString::number(e.status()) : e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("?");
    }
}

// Accepts whole numbers from 1 up: "12" passes, while "0", "-3", "none" and empty text do not.
bool purchaseIsCaseId(const QString& text) {
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    return ok && n >= 1;
}

}  // namespace

// Keeps an absolute http or https address as it came, gives an empty string for any other scheme,
// and hands a path without a scheme to AppConfig::dorvex() to complete.
QString purchasePhotoUrl(const QString& photo) {
    const QUrl url(photo);
    if (url.isValid() && !url.scheme().isEmpty()) {
        const QString scheme = url.scheme().toLower();
        return scheme == QLatin1String("http") || scheme == QLatin1String("https") ? photo : QString();
    }
    return AppConfig::dorvex(photo);
}

// Judges the completed address rather than the raw text, so a relative path is tested with its
// final host. An address that purchasePhotoUrl() refuses gets no authentication.
bool purchasePhotoUsesAuth(const QString& photo) {
    const QString address = purchasePhotoUrl(photo);
    if (address.isEmpty()) return false;
    const QUrl url(address);
    return url.isValid() && AppConfig::isDorvex(url);
}

// Drops the first '#' and needs exactly six hex digits after that: "#1A2B3C" becomes the opaque
// 0xFF1A2B3C, while "#FFF" or an empty text gives the fallback.
QColor purchaseStageColor(const QString& text, const QColor& fallback) {
    QString hex = text;
    const int hash = hex.indexOf(QLatin1Char('#'));
    if (hash >= 0) hex.remove(hash, 1);
    static const QRegularExpression six(QStringLiteral("^[0-9A-Fa-f]{6}$"));
    if (!six.match(hex).hasMatch()) return fallback;
    return QColor(QRgb(0xFF000000u | hex.toUInt(nullptr, 16)));
}

QString purchaseBadgeNotice() { return sevenText(kPurchaseSevenTexts, QStringLiteral("badge_notice")); }
QString purchaseNoCaseText() { return sevenText(kPurchaseSevenTexts, QStringLiteral("no_case")); }

// An unknown key comes back unchanged, so a missing label shows as its key instead of a blank.
QString purchaseBuiltInLabel(const QString& key) {
    const auto is = [&key](const char* k) { return key == QLatin1String(k); };
    if (is("title")) return quilta::tr("Minhas compras", "購入依頼", "My purchases");
    if (is("sub")) return quilta::tr("Escolha um pedido para ver os detalhes.", "依頼を選択すると詳細が表示されます。", "Choose a request to see its details.");
    if (is("tab_mine")) return quilta::tr("Meus pedidos", "自分の依頼", "My requests");
    if (is("tab_team")) return quilta::tr("Da equipe", "チームの依頼", "Team requests");
    if (is("search")) return quilta::tr("Buscar item ou nº", "品名・番号で検索", "Search item or number");
    if (is("all")) return quilta::tr("Todas", "すべて", "All");
    if (is("status")) return quilta::tr("Etapa", "状況", "Stage");
    if (is("case")) return quilta::tr("Caso", "案件", "Case");
    if (is("from")) return quilta::tr("De", "開始", "From");
    if (is("to")) return quilta::tr("Até", "終了", "To");
    if (is("clear")) return quilta::tr("Limpar", "クリア", "Clear");
    if (is("item")) return quilta::tr("Item", "品目", "Item");
    if (is("qty")) return quilta::tr("Qtd", "数量", "Quantity");
    if (is("requested_at")) return quilta::tr("Pedido em", "依頼日", "Requested");
    if (is("expected")) return quilta::tr("Previsão", "到着予定", "Expected");
    if (is("decided_by")) return quilta::tr("Quem decidiu", "判断者", "Decided by");
    if (is("person")) return quilta::tr("Quem pediu", "依頼者", "Requester");
    if (is("stage")) return quilta::tr("Etapa atual", "現在の状況", "Current stage");
    if (is("where")) return quilta::tr("Onde ficou", "保管・納品先", "Destination");
    if (is("supplier")) return quilta::tr("Fornecedor", "仕入先", "Supplier");
    if (is("reason")) return quilta::tr("Motivo", "理由", "Reason");
    if (is("timeline")) return quilta::tr("Andamento", "履歴", "Timeline");
    if (is("my_withdrawals")) return quilta::tr("Minhas retiradas", "自分の出庫", "My withdrawals");
    if (is("withdrawals_none"))
        return quilta::tr("Você ainda não retirou este item", "この品目の出庫はまだありません", "You have not withdrawn this item");
    if (is("not_decided")) return quilta::tr("Ainda não decidido", "未決定", "Not decided yet");
    if (is("empty")) return quilta::tr("Nenhum pedido com esses filtros.", "条件に一致する依頼はありません。", "No requests match these filters.");
    if (is("load_error")) return quilta::tr("Não foi possível carregar.", "読み込めませんでした。", "Unable to load.");
    if (is("no_case")) return purchaseNoCaseText();
    return key;
}

// A sent label equal to its own key counts as untranslated and gives way to the built-in text,
// just like an empty one.
QString purchaseLabel(const QJsonObject& labels, const QString& key) {
    const QString sent = asStr(labels.value(key));
    if (!sent.isEmpty() && sent != key) return sent;
    return purchaseBuiltInLabel(key);
}

// The text "null" counts as no value, so it can't show up as an option or match a filter.
QString purchaseOptionText(const QJsonValue& value) {
    const QString text = asStr(value);
    return text == QLatin1String("null") ? QString() : text;
}

// Anything but an array gives an empty list, and entries that are not objects are skipped, so
// callers can loop without checks.
QList<QJsonObject> purchaseMaps(const QJsonValue& value) {
    QList<QJsonObject> out;
    if (!value.isArray()) return out;
    for (const QJsonValue& v : value.toArray())
        if (v.isObject()) out.append(v.toObject());
    return out;
}

QStringList purchaseWarmAddresses(const QJsonObject& reply) {
    QStringList out;
    QSet<QString> seen;
    const QList<QJsonObject> rows = purchaseMaps(reply.value(QStringLiteral("items")));
    // The limit counts rows, not addresses: a row without a photo, or with a repeated one, still
    // uses up a place.
    for (int i = 0; i < rows.size() && i < PurchaseBoardState::kWarmRows; ++i) {
        const QString photo = asStr(rows.at(i).value(QStringLiteral("photo")));
        const QUrl url(photo);
        // Photos given as a path without a scheme are not warmed, and a photo shared by several
        // rows is listed once.
        if (photo.isEmpty() || !url.isValid() || url.scheme().isEmpty() || seen.contains(photo)) continue;
        seen.insert(photo);
        const QString scheme = url.scheme().toLower();
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) out << photo;
    }
    return out;
}

namespace {

// One page of the board; runs to the end even when the board has gone, so it takes the request
// by value. The photos of a page that shows warm up in the image cache.
QCoro::Task<QJsonObject> purchasesPage(PurchaseListQuery request) {
    const QJsonObject reply = co_await PurchasesApi::listPage(request);
    if (!asBool(reply.value(QString::fromLatin1("requires_badge")))) {
        for (const QString& address : purchaseWarmAddresses(reply)) ImageCache::I().get(address, 0, purchasePhotoUsesAuth(address));
    }
    co_return reply;
}

}  // namespace

PurchaseBoardState::PurchaseBoardState(QObject* parent) : PagedListState(parent, kDebounceMs) { setNumberedPages(true); }

// False until a first page has arrived, because there is no page data to ask.
bool PurchaseBoardState::requiresBadge() const { return pageData() && asBool(pageData()->value(QStringLiteral("requires_badge"))); }

std::optional<QString> PurchaseBoardState::errorText() const {
    if (!error()) return std::nullopt;
    return label(QStringLiteral("load_error")) + QLatin1Char(' ') + purchaseFailureText(error());
}

// Only a literal false switches the team tab off; a missing capability, or one that is not a
// boolean, leaves it on.
bool PurchaseBoardState::teamTab() const {
    const QJsonValue team = asMap(reply().value(QStringLiteral("capabilities"))).value(QStringLiteral("team"));
    return !(team.isBool() && !team.toBool());
}

bool PurchaseBoardState::filtersSet() const {
    return !stage_.isEmpty() || !case_.isEmpty() || !from_.isEmpty() || !to_.isEmpty() || !searchText().isEmpty();
}

// Gives the chosen stage only while the current reply lists it, otherwise an empty string. The
// filter itself stays in stage_ and is still sent with requests.
QString PurchaseBoardState::shownStage() const {
    for (const QJsonObject& s : purchaseMaps(reply().value(QStringLiteral("stages"))))
        if (!stage_.isEmpty() && purchaseOptionText(s.value(QStringLiteral("key"))) == stage_) return stage_;
    return {};
}

QString PurchaseBoardState::shownCase() const {
    // "none" stands for requests without a case; it is no numeric id, so it is accepted before the
    // search through the listed cases.
    if (case_ == QLatin1String("none")) return case_;
    for (const QJsonObject& c : purchaseMaps(reply().value(QStringLiteral("cases")))) {
        const QString id = purchaseOptionText(c.value(QStringLiteral("id")));
        if (purchaseIsCaseId(id) && id == case_) return case_;
    }
    return {};
}

PurchaseListQuery PurchaseBoardState::listQuery() const {
    PurchaseListQuery q;
    q.tab = tab_;
    q.search = searchText();
    q.stage = stage_;
    q.caseFilter = case_;
    q.from = from_;
    q.to = to_;
    q.page = page();
    return q;
}

// Copies the filters before the request starts, so later changes can't alter a query already under
// way. The page asked for replaces the current one that listQuery() fills in.
QCoro::Task<QJsonObject> PurchaseBoardState::fetch(qint64 page, CachedCopy) {
    PurchaseListQuery request = listQuery();
    request.page = page;
    return purchasesPage(std::move(request));
}

// Without pagination data the board counts as page 1 of 1.
PagedListState::PageNumbers PurchaseBoardState::pageNumbers(const QJsonObject& reply) const {
    const QJsonObject pagination = asMap(reply.value(QString::fromLatin1("pagination")));
    PageNumbers n;
    n.page = asInt(pagination.value(QString::fromLatin1("page")), 1);
    n.pages = asInt(pagination.value(QString::fromLatin1("pages")), 1);
    n.total = asInt(pagination.value(QString::fromLatin1("total")));
    n.more = asBool(pagination.value(QString::fromLatin1("has_more")));
    return n;
}

// A reply asking for the badge closes the open request, and the raised counter also discards a
// detail still loading, which would otherwise appear beside the notice.
void PurchaseBoardState::pageApplied() {
    if (!requiresBadge()) return;
    selected_.reset();
    ++detailGen_;
}

// Returns to page 1 because the old page number belongs to the previous result: page 7 may not
// exist once a filter narrows the list. The selection goes first, so the pane doesn't keep a
// request from the old list.
void PurchaseBoardState::startOver() {
    selected_.reset();
    ++detailGen_;
    goToPage(1);
}

void PurchaseBoardState::chooseTab(const QString& tab) {
    tab_ = tab;
    startOver();
}

void PurchaseBoardState::chooseStage(const QString& key) {
    stage_ = key;
    startOver();
}

void PurchaseBoardState::chooseCase(const QString& value) {
    case_ = value;
    startOver();
}

// True sets the start of the range, false its end; an empty day removes that limit.
void PurchaseBoardState::setDate(bool fromEnd, const QString& day) {
    (fromEnd ? from_ : to_) = day;
    startOver();
}

void PurchaseBoardState::clearFilters() {
    stage_.clear();
    case_.clear();
    from_.clear();
    to_.clear();
    // Emptying the search starts over (once, with the other filters already cleared).
    submitSearch(QString());
}

// Does nothing while a page is loading, so quick repeated presses can't skip pages, nor on page 1.
void PurchaseBoardState::previousPage() {
    if (reloading() || page() < 2) return;
    goToPage(page() - 1);
}

void PurchaseBoardState::nextPage() {
    if (reloading() || !hasMore()) return;
    goToPage(page() + 1);
}

bool PurchaseBoardState::clearSelection() {
    // Raised before the early return, so a detail still loading is cancelled even when nothing is
    // selected yet. The result tells whether an open request was closed.
    ++detailGen_;
    if (!selected_) return false;
    selected_.reset();
    emit changed();
    return true;
}

// Loads one request's detail. Opening row A may take generation 5 and row B then 6; when A's
// answer arrives, 5 no longer matches and it is dropped, whatever the order of the replies.
QCoro::Task<void> PurchaseBoardState::open(QJsonObject row) {
    QPointer<PurchaseBoardState> self(this);
    const int gen = ++detailGen_;
    const QString tab = tab_;
    const qint64 id = asInt(row.value(QString::fromLatin1("id")));
    const QString emptyText = label(QString::fromLatin1("load_error"));
    try {
        const PurchaseDetail detail = co_await PurchasesApi::detail(tab, id, emptyText);
        // The board may be destroyed during the wait, so the pointer is tested before detailGen_,
        // a member, is read.
        if (!self || gen != detailGen_) co_return;
        // The width is read after the wait, so a window resized meanwhile gets the pane or the
        // separate page that suits it now.
        if (wide_) {
            selected_ = detail.item;
            emit changed();
        } else {
            emit detailPage(detail.item, detail.labels);
        }
    } catch (...) {
        // A failure of an outdated request stays silent; only the latest one shows a toast.
        if (!self || gen != detailGen_) co_return;
        toast(label(QString::fromLatin1("load_error")) + QLatin1Char(' ') + purchaseFailureText(std::current_exception()));
    }
}

}  // namespace quilta

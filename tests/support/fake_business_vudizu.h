#pragma once
// Stateful fakes of the business server's ready-made case and quote pages and of the quote form:
// - "api/mobile/dorvex/v1/cases_page.php" (ui_lang, q, fstate, section, show_internal, page):
//   `perPage` rows a page, KPIs, the flow stages (in and out of the pipeline) and sections;
// - "quotes_page.php" (ui_lang, q): every matching quote, the status counts, labels, new_url,
//   can_edit;
// - "vudizu_case.php" and "tickets.php" (ui_lang, id): one case with its tabs and products, and
//   its ticket (description, comments, sections);
// - "api/mobile/quote_create.php": GET action=form | clients (q), POST JSON action=preview |
//   create, priced by a fixed rule: material = quantity × unit price, labour = minutes / 60 ×
//   hour rate, margin on material, 10 % tax. A created quote joins `quotes` at the top.
// Failures and delays are scripted with FakeHttpServer::once.
#include "support/fake_http_server.h"

#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <functional>

namespace quilta::test {

class FakeBusinessVudizu {
public:
    QJsonArray cases;    // case rows; "_internal" true marks an internal case
    QJsonArray quotes;   // quote rows
    QJsonArray flow;     // stages: key, label, count is computed, color, icon, pipeline
    QJsonArray sections; // value, label, color
    int perPage = 20;
    QString newUrl = QStringLiteral("https://dorvex.example/quotes/new");
    bool canEdit = true;
    // Per case id: the "tabs" and "products" of vudizu_case.php (defaults when missing).
    QHash<qint64, QJsonArray> caseTabs;
    QHash<qint64, QJsonArray> caseProducts;
    QHash<qint64, QJsonObject> tickets;
    // The quote form.
    QJsonObject quoteForm;
    QJsonArray quoteClients;
    qint64 nextQuoteId = 9001;
    QJsonArray createdQuotes;  // the bodies of successful creations
    QString createdBy = QStringLiteral("Demo User");  // the responsible person of a created quote
    // Called after a creation with the new quotes-list row (already at the top of `quotes`), the
    // body sent and the pricing, so that another list of the same quotes can keep it as well.
    std::function<void(const QJsonObject& row, const QJsonObject& body, const QJsonObject& pricing)> onCreated;

    void install(FakeHttpServer& dorvex);

    // `caseCount` cases over every stage and section, `quoteCount` quotes over the statuses,
    // case 1 with three products (two with files), the rule with margin 25 and labour 4200/h.
    static FakeBusinessVudizu sample(int caseCount = 60, int quoteCount = 20);

    // The pricing the fake computes for a preview or creation body.
    static QJsonObject priceOf(const QJsonObject& body);

private:
    Reply casesPage(const RecordedRequest& r) const;
    Reply quotesPage(const RecordedRequest& r) const;
    Reply caseInfo(const RecordedRequest& r) const;
    Reply ticket(const RecordedRequest& r) const;
    Reply quoteGet(const RecordedRequest& r) const;
    Reply quotePost(const RecordedRequest& r);
};

}  // namespace quilta::test

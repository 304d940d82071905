#pragma once
// The client of the business server's generic records (quotes, tickets, problem reports): a
// paged list of one kind, one record with its fields, comments, lines and money, the record's
// attachment list and download address, a comment on a ticket, and the confirmation or
// reopening of a report. Stateless; every call goes through Api with the business cookie and
// fails with ApiException (a 401 also reaches the session-expiry handling there).
//
//   const ModuleListPage page = co_await ModuleApi::fetchList(ModuleKind::tickets, 1, query, scope);
#include "api/modules/module_records.h"
#include "api/modules/quote_create_records.h"
#include "core/base/ordered_json.h"
#include "app_export.h"
#include "core/net/api_params.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

namespace quilta {

class QUILTA_APP_EXPORT ModuleApi {
public:
    static constexpr int kPerPage = 20;
    static constexpr int kReportActionReceiveMs = 30000;
    static constexpr const char* kFilesPath = "api/mobile/files.php";
    static constexpr const char* kFilePath = "api/mobile/file.php";
    static constexpr const char* kTicketCommentPath = "api/mobile/ticket_comment.php";

    ModuleApi() = delete;

    // The query of a list call: ui_lang, page, per_page, then scope and the trimmed query only
    // when they are not empty.
    static ApiParams listQuery(qint64 page, const QString& query, const QString& scope);
    static QCoro::Task<ModuleListPage> fetchList(ModuleKind kind, qint64 page, QString query, QString scope);
    // The same page as the paged lists hold it: the server's reply with its "page" (the one
    // asked for when missing), "total" (the items when missing) and "total_pages" (one more than
    // the page while "has_more" holds).
    static QCoro::Task<QJsonObject> fetchListReply(ModuleKind kind, qint64 page, QString query, QString scope);
    // A reply without the record under the kind's record key fails with ApiException 500.
    static QCoro::Task<ModuleDetail> fetchDetail(ModuleKind kind, qint64 id);
    static ModuleDetail detailFromReply(ModuleKind kind, const QJsonObject& reply);
    static QCoro::Task<QList<AttachmentEntry>> fetchFiles(ModuleKind kind, qint64 id);
    static QList<AttachmentEntry> filesFromReply(const QJsonObject& reply);
    // The download address of one attachment; no request.
    static QString attachmentUrl(ModuleKind kind, qint64 id, qint64 index);
    // The caller trims the text. The reply's comment comes back marked as the user's own.
    static QCoro::Task<ModuleComment> postTicketComment(qint64 ticketId, QString text);
    // Confirms the resolution, or with `reopen` reopens the report with the trimmed reason.
    static QCoro::Task<void> confirmReport(qint64 reportId, QString reason, bool reopen);

    // The quote form on "api/mobile/quote_create.php": its rules (with ui_lang), the registered
    // clients (q only when not blank; no ui_lang), the price of a draft and the creation (30 s).
    // Numbers travel as the typed texts; the server reads them.
    static constexpr const char* kQuoteCreatePath = "api/mobile/quote_create.php";
    static constexpr int kQuoteCreateReceiveMs = 30000;
    static QCoro::Task<QuoteFormDefaults> fetchQuoteForm();
    static ApiParams quoteClientsQuery(const QString& query);
    static QCoro::Task<QList<QuoteClient>> searchQuoteClients(QString query);
    // action, ui_lang, margin_percent, hour_rate, items (the filled lines: name, quantity, unit,
    // unit_price, minutes, notes), each text trimmed.
    static OrderedJsonObject quotePayload(const QString& action, const QString& margin, const QString& hourRate,
                                          const QList<QuoteDraftItem>& items);
    // The payload with "create", then title, notes, delivery_date and client_id (1 or more) or
    // client_name.
    static OrderedJsonObject createPayload(const QuoteCreateFields& fields);
    // A reply without "pricing" fails with ApiException 500.
    static QCoro::Task<QuoteMoney> previewQuote(QString hourRate, QList<QuoteDraftItem> items, QString margin);
    static QCoro::Task<QuoteCreated> createQuote(QuoteCreateFields fields);
};

}  // namespace quilta

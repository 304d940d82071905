/*
 * Keeps the data behind a report page and announces each change through the changed signal. load()
 * fetches the report and its files together and swaps both in only when the report arrived. Posts
 * go through run(), which marks the state busy, sends, shows a toast, reloads and then drops the
 * mark; act() and sendComment() only prepare the request for it. Labels come from the latest
 * reply, with built-in translations behind them. The coroutines check a QPointer after waiting,
 * since the object may be destroyed meanwhile.
 */
#include "screens/reports/report_view_state.h"

#include "api/vudizu/vudizu_api.h"
#include "core/base/json.h"
#include "core/net/api_exception.h"
#include "core/text/i18n.h"
#include "widgets/toast.h"

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>

namespace quilta {

namespace {

// Turns any failure into an empty list, so a problem with the files alone never makes load() fail
// and the report is still shown.
QCoro::Task<QList<QJsonObject>> reportFilesOrNone(qint64 id) {
    try {
        const QJsonObject reply = co_await ReportsApi::files(id);
        co_return gyList(reply.value(QString::fromLatin1("items")));
    } catch (...) {
        co_return QList<QJsonObject>();
    }
}

// Rethrows the stored exception to sort it by type, so it must be given a real one, not null. An
// API error shows its own message, or the general text when that is empty.
QString reportFailureText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& e) {
        return e.message().isEmpty() ? apiErrorText(error) : e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return apiErrorText(error);
    }
}

}  // namespace

// A MIME type starting with "video/" settles it; any other type still leaves the name to decide.
// Endings are compared in lower case, so "CLIP.MOV" counts.
bool reportIsVideoName(const QString& name, const QString& mime) {
    if (mime.startsWith(QLatin1String("video/"))) return true;
    const QString lower = name.toLower();
    for (const char* end : {".mp4", ".mov", ".m4v", ".webm", ".mkv", ".avi", ".3gp"})
        if (lower.endsWith(QLatin1String(end))) return true;
    return false;
}

// Tags go before entities are decoded, so an escaped "&lt;br&gt;" survives as the visible text
// "<br>". A tag leaves nothing behind: "a<br />" followed by a newline and "b" keeps just that
// newline.
QString reportCommentText(const QString& text) {
    static const QRegularExpression br(QStringLiteral("<br\\s*/?\\s*>"));
    QString out = text;
    out.remove(br);
    out.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    out.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    out.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    // Ampersands come last so that nothing is decoded twice: "&amp;lt;" ends as "&lt;", not as
    // "<".
    out.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return out.trimmed();
}

ReportViewState::ReportViewState(qint64 id, QObject* parent) : QObject(parent), id_(id) {}

// These three give an empty object until a reply is stored, so callers can read keys before the
// first load ends.
QJsonObject ReportViewState::report() const { return reply_ ? asMap(reply_->value(QStringLiteral("report"))) : QJsonObject(); }
QJsonObject ReportViewState::can() const { return reply_ ? asMap(reply_->value(QStringLiteral("can"))) : QJsonObject(); }
QJsonObject ReportViewState::labels() const { return reply_ ? asMap(reply_->value(QStringLiteral("labels"))) : QJsonObject(); }
bool ReportViewState::canDo(const char* flag) const { return asBool(can().value(QLatin1String(flag))); }

// Only a missing or null label falls back to the built-in text. An empty string from the server is
// kept as it is.
QString ReportViewState::label(const QString& key) const {
    const QJsonValue v = labels().value(key);
    if (v.isUndefined() || v.isNull()) return builtInLabel(key);
    return asStr(v);
}

// An unknown key comes back unchanged, so a new label needs an entry here or its raw key appears
// on screen when the server sends none.
QString ReportViewState::builtInLabel(const QString& key) {
    const auto is = [&key](const char* k) { return key == QLatin1String(k); };
    if (is("reopened")) return quilta::tr("Reaberto", "再オープン", "Reopened");
    if (is("qa_human_review")) return quilta::tr("Aguardando conferência humana", "人の確認待ち", "Awaiting human review");
    if (is("reporter")) return quilta::tr("Solicitante", "依頼者", "Reporter");
    if (is("created")) return quilta::tr("Criado em", "作成", "Created");
    if (is("updated")) return quilta::tr("Atualizado em", "更新", "Updated");
    if (is("open_age")) return quilta::tr("Em aberto", "経過", "Open for");
    if (is("confirm_notice"))
        return quilta::tr("Teste a correção e confirme a resolução ou reabra.", "修正を確認し、解決を確認するか再オープンしてください。",
                          "Test the fix, then confirm or reopen.");
    if (is("confirm")) return quilta::tr("Confirmar resolução", "解決を確認", "Confirm resolution");
    if (is("confirm_on_behalf")) return quilta::tr("Concluir no lugar do relator", "依頼者に代わって完了", "Complete on behalf of the reporter");
    if (is("reopen")) return quilta::tr("Reabrir relato", "レポートを再オープン", "Reopen report");
    if (is("update_status")) return quilta::tr("Atualizar status", "ステータス更新", "Update status");
    if (is("tab_report")) return quilta::tr("Relato", "レポート", "Report");
    if (is("context")) return quilta::tr("Contexto", "コンテキスト", "Context");
    if (is("page_title")) return quilta::tr("Título da página", "ページタイトル", "Page title");
    if (is("page")) return quilta::tr("Página", "ページ", "Page");
    if (is("client_site")) return quilta::tr("Cliente ZR", "ZRクライアント", "ZR client");
    if (is("department")) return quilta::tr("Depto do solicitante", "依頼者の部署", "Reporter dept.");
    if (is("sector")) return quilta::tr("Setor / local", "部署・場所", "Sector / place");
    if (is("date")) return quilta::tr("Data", "日付", "Date");
    if (is("reason")) return quilta::tr("Motivo do relato", "理由", "Reason");
    if (is("objective")) return quilta::tr("Objetivo", "目的", "Objective");
    if (is("recommended")) return quilta::tr("Solução recomendada", "推奨対応", "Recommended solution");
    if (is("attachment")) return quilta::tr("Anexos", "添付", "Attachments");
    if (is("resolved_by")) return quilta::tr("Resolução", "解決", "Resolution");
    if (is("solution_total")) return quilta::tr("Tempo para finalizar", "完了までの時間", "Time to finish");
    if (is("solution_business")) return quilta::tr("Tempo útil de solução", "営業時間での解決時間", "Business time");
    if (is("release_note")) return quilta::tr("Release note", "リリースノート", "Release note");
    if (is("linked_tasks")) return quilta::tr("Tarefa ligada", "関連タスク", "Linked task");
    if (is("conversation")) return quilta::tr("Conversa e respostas", "会話と回答", "Conversation");
    if (is("no_comments")) return quilta::tr("Nenhum comentário ainda.", "まだコメントはありません。", "No comments yet.");
    if (is("comment_placeholder")) return quilta::tr("Escreva um comentário", "コメントを書く", "Write a comment");
    if (is("attach")) return quilta::tr("Anexar", "添付", "Attach");
    if (is("send")) return quilta::tr("Enviar", "送信", "Send");
    if (is("saved")) return quilta::tr("Comentário salvo.", "コメントを保存しました。", "Comment saved.");
    if (is("minutes_label")) return quilta::tr("Minutos gastos", "作業時間（分）", "Minutes spent");
    if (is("reopen_title")) return quilta::tr("Reabrir relato", "レポートを再オープン", "Reopen report");
    if (is("reopen_hint"))
        return quilta::tr("Descreva o problema encontrado após os testes.", "テスト後に見つかった問題を記入してください。",
                          "Describe what is still wrong.");
    if (is("reopen_label")) return quilta::tr("Justificativa da reabertura", "再オープンの理由", "Reason for reopening");
    // Listed so that the hint stays blank; without this line the key itself would be shown.
    if (is("reopen_placeholder")) return {};
    if (is("reopen_required")) return quilta::tr("A justificativa é obrigatória.", "理由は必須です。", "A reason is required.");
    if (is("confirm_body"))
        return quilta::tr("Confirmar que o problema foi resolvido?", "問題が解決したことを確認しますか？", "Confirm the problem was solved?");
    return key;
}

// A failed load keeps the earlier reply and files and records only the error. The first changed is
// emitted before any waiting, so listeners run inside the call.
QCoro::Task<void> ReportViewState::load() {
    QPointer<ReportViewState> self(this);
    if (!reply_) loading_ = true;
    loadError_ = nullptr;
    emit changed();
    const qint64 id = id_;
    // Both tasks are created before either is awaited, so the two requests overlap instead of
    // running one after the other.
    QCoro::Task<QJsonObject> viewTask = ReportsApi::view(id);
    QCoro::Task<QList<QJsonObject>> filesTask = reportFilesOrNone(id);
    std::exception_ptr failure;
    QJsonObject viewReply;
    try {
        viewReply = co_await std::move(viewTask);
    } catch (...) {
        // The exception is held rather than handled at once, because the files task is still
        // awaited below and the object must be checked before its members are written.
        failure = std::current_exception();
    }
    const QList<QJsonObject> files = co_await std::move(filesTask);
    if (!self) co_return;
    if (failure) {
        loadError_ = failure;
    } else {
        reply_ = viewReply;
        files_ = files;
    }
    loading_ = false;
    emit changed();
}

// Does not test busy_ itself; callers check it first. The result tells whether the post succeeded,
// whatever the reload after it brings.
QCoro::Task<bool> ReportViewState::run(std::function<QCoro::Task<QJsonObject>()> request, QString successText) {
    QPointer<ReportViewState> self(this);
    busy_ = true;
    emit changed();
    bool ok = false;
    try {
        QCoro::Task<QJsonObject> sending = request();
        const QJsonObject reply = co_await std::move(sending);
        ok = true;
        const QJsonValue message = reply.value(QString::fromLatin1("message"));
        toast(message.isUndefined() || message.isNull() ? successText : asStr(message));
        // If the page closed during the post, the toast still appears but there is nothing to
        // reload. Otherwise busy_ stays set through the reload, so the buttons come back together
        // with the new data.
        if (self) {
            QCoro::Task<void> reloading = load();
            co_await std::move(reloading);
        }
    } catch (...) {
        toast(reportFailureText(std::current_exception()));
    }
    if (self) {
        busy_ = false;
        emit changed();
    }
    co_return ok;
}

QCoro::Task<bool> ReportViewState::act(QString action, ApiParams extra, QString successText) {
    const qint64 id = id_;
    // Captures copies and not this, so the request does not depend on the state object staying
    // alive.
    std::function<QCoro::Task<QJsonObject>()> request = [id, action, extra]() { return ReportsApi::act(id, action, extra); };
    const bool ok = co_await run(std::move(request), successText);
    co_return ok;
}

// Text or files alone are enough. Blank text with no files returns false without a request.
QCoro::Task<bool> ReportViewState::sendComment(QString text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() && pending_.isEmpty()) co_return false;
    QPointer<ReportViewState> self(this);
    const qint64 id = id_;
    const QList<ReportUpload> files = pending_;
    std::function<QCoro::Task<QJsonObject>()> request = [id, trimmed, files]() { return ReportsApi::comment(id, trimmed, files); };
    const QString saved = label(QString::fromLatin1("saved"));
    const bool ok = co_await run(std::move(request), saved);
    // Files are dropped only after a successful post, so a failed one can be repeated with them.
    // run() sent its last changed while the list was still full, hence another one here.
    if (ok && self) {
        pending_.clear();
        emit changed();
    }
    co_return ok;
}

// Without minutes the field is left out altogether; an empty string passed as minutes would still
// be sent.
ApiParams ReportViewState::statusFields(const QJsonObject& option, std::optional<QString> minutes) {
    ApiParams p{{QStringLiteral("status"), asStr(option.value(QStringLiteral("status")))}};
    if (minutes) p.set(QStringLiteral("resolution_minutes"), *minutes);
    return p;
}

QString ReportViewState::minutesPrefill() const { return QString::number(asInt(report().value(QStringLiteral("resolution_minutes")))); }

// Refuses the status the report already has, options the server disabled, and everything while a
// post is running.
bool ReportViewState::optionEnabled(const QJsonObject& option) const {
    return !busy_ && !asBool(option.value(QStringLiteral("disabled"))) && !asBool(option.value(QStringLiteral("current")));
}

// The right to complete on behalf does not bring up the card by itself; the report must also be
// awaiting, or one of the other two rights present.
bool ReportViewState::showsWaitingCard() const {
    return asBool(report().value(QStringLiteral("is_awaiting"))) || canDo("confirm") || canDo("reopen");
}

// Gives a label key, not a text. The plain confirm right wins when both are granted, and the
// result is empty when neither is.
QString ReportViewState::confirmButtonKey() const {
    if (canDo("confirm")) return QStringLiteral("confirm");
    if (canDo("confirm_on_behalf")) return QStringLiteral("confirm_on_behalf");
    return {};
}

// Files are added after those already waiting, without a check for duplicates, so one picked twice
// is listed twice. An empty list emits nothing.
void ReportViewState::addPending(const QList<ReportUpload>& files) {
    if (files.isEmpty()) return;
    pending_.append(files);
    emit changed();
}

void ReportViewState::removePending(int index) {
    // Chip clicks arrive queued, so the index may be out of date by now; one outside the list is
    // ignored. With two files, only 0 and 1 pass.
    if (index < 0 || index >= pending_.size()) return;
    pending_.removeAt(index);
    emit changed();
}

}  // namespace quilta

/*
 * Asks the user before leaving a hand-off group or deleting a conversation, then runs the chat
 * engine's operation and announces success. Both flows are coroutines with the same order:
 * question, confirmation, engine call, notice. A refusal, or an engine destroyed while the dialog
 * was open, ends the flow with false and no notice from here.
 */
#include "widgets/site/site_leave_delete.h"

#include "chat/engine/chat_controller.h"
#include "core/text/i18n.h"
#include "widgets/dialogs.h"
#include "widgets/site/site_notices.h"

#include <QCoro/QCoroTask>

namespace quilta {

QString leaveExternalQuestion() {
    return quilta::tr(
        QStringLiteral("Você sai do grupo deste atendimento e deixa de receber os avisos dele. Dá para voltar pela fila "
                       "\"Aguardando atendimento\"."),
        QStringLiteral("この対応グループから抜け、今後の通知は届かなくなります。「対応待ち」から再び参加できます。"),
        QStringLiteral("You leave this service group and stop getting its alerts. You can rejoin from the \"Waiting for "
                       "the team\" queue."));
}

// The name is joined in by concatenation, so a percent sign in it is plain text and not a
// placeholder.
QString deleteConversationQuestion(const QString& name) {
    return quilta::tr(
        QStringLiteral("A conversa com \"") + name +
            QStringLiteral("\" e todas as mensagens serão apagadas para todos (inclusive o atendimento do site ligado). "
                           "Não dá para desfazer pelo app — fica registro de quem excluiu."),
        QStringLiteral("「") + name +
            QStringLiteral("」との会話とすべてのメッセージが全員から削除されます（紐づくサイト対応も含む）。アプリからは元に戻せ"
                           "ません。削除者は記録されます。"),
        QStringLiteral("The conversation with \"") + name +
            QStringLiteral("\" and all its messages will be deleted for everyone (including the linked website chat). It "
                           "cannot be undone from the app — who deleted it is recorded."));
}

namespace {

QString siteLeaveButtonText() {
    return quilta::tr(QStringLiteral("Sair do atendimento"), QStringLiteral("対応から抜ける"), QStringLiteral("Leave"));
}
QString siteLeftText() {
    return quilta::tr(QStringLiteral("Você saiu do atendimento."), QStringLiteral("対応から抜けました。"),
                      QStringLiteral("You left the conversation."));
}
QString siteDeleteButtonText() {
    return quilta::tr(QStringLiteral("Excluir"), QStringLiteral("削除"), QStringLiteral("Delete"));
}
QString siteDeletedText() {
    return quilta::tr(QStringLiteral("Conversa excluída."), QStringLiteral("会話を削除しました。"),
                      QStringLiteral("Conversation deleted."));
}

}  // namespace

// The conversation is taken by value because the coroutine outlives the caller's expression; a
// reference could dangle once the dialog suspends it.
QCoro::Task<bool> confirmAndLeaveExternal(QWidget* context, Conversation conversation, ChatController* engine) {
    // A QPointer turns null if the engine is destroyed during the dialog, which the check after
    // the first await relies on. A null argument selects the shared controller.
    QPointer<ChatController> cc = engine ? engine : &ChatController::I();
    ConfirmOptions options;
    options.confirm = siteLeaveButtonText();
    const QString question = leaveExternalQuestion();
    const bool confirmed = co_await confirmDialog(context, question, options);
    if (!confirmed || !cc) co_return false;
    // After this await only the local result is used, so the engine pointer needs no second check.
    const bool left = co_await cc->site().leaveExternal(conversation.id());
    if (left) siteSay(siteLeftText());
    co_return left;
}

// Follows the same steps as leaving, but marks the dialog as dangerous and builds the question
// from the display name before suspending.
QCoro::Task<bool> confirmAndDeleteConversation(QWidget* context, Conversation conversation, ChatController* engine) {
    QPointer<ChatController> cc = engine ? engine : &ChatController::I();
    ConfirmOptions options;
    options.confirm = siteDeleteButtonText();
    options.danger = true;
    const QString question = deleteConversationQuestion(conversation.displayName());
    const bool confirmed = co_await confirmDialog(context, question, options);
    if (!confirmed || !cc) co_return false;
    const bool deleted = co_await cc->ops().deleteConversation(conversation.id());
    if (deleted) siteSay(siteDeletedText());
    co_return deleted;
}

}  // namespace quilta

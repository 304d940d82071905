/*
 * Supplies each visible text through a small function with no state: the call hands three wordings
 * to tr() and returns the one it gives back. The wordings stand in the code itself, so a text is
 * changed or translated here; cancelDialog() is the exception and looks its word up by key.
 * Because the choice is made during the call, a widget that stores the returned string keeps that
 * wording until it asks again.
 */
#include "screens/contacts/contacts_texts.h"

#include "core/text/i18n.h"

namespace quilta::contacts_text {

// The argument order is Portuguese, Japanese, English in each tr() call here. The three have the
// same type, so a swapped pair still compiles and shows the wrong language.
QString pageTitle() { return quilta::tr("Adicionar contato", "友だち追加", "Add contact"); }
QString notEligible() {
    return quilta::tr("Esta conta não pode adicionar contatos pessoais.", "このアカウントでは個人の連絡先を追加できません。",
                      "This account cannot add personal contacts.");
}
QString requestsReceived() { return quilta::tr("Pedidos recebidos", "受け取ったリクエスト", "Requests received"); }
QString accept() { return quilta::tr("Aceitar", "承認", "Accept"); }
QString decline() { return quilta::tr("Recusar", "拒否", "Decline"); }
QString addById() { return quilta::tr("Adicionar por ID", "IDで追加", "Add by ID"); }
QString idHint() { return quilta::tr("ID da pessoa (ex.: tanaka.k)", "相手のID（例：tanaka.k）", "Person's ID (e.g. tanaka.k)"); }
QString search() { return quilta::tr("Buscar", "検索", "Search"); }
QString alreadyContact() { return quilta::tr("Já é contato", "友だちです", "Already a contact"); }
QString yourCompany() { return quilta::tr("Sua empresa", "同じ会社", "Your company"); }
QString waiting() { return quilta::tr("Aguardando", "承認待ち", "Waiting"); }
QString add() { return quilta::tr("Adicionar", "追加", "Add"); }
QString pasteInvite() { return quilta::tr("Colar link de convite", "招待リンクを貼り付け", "Paste an invite link"); }
// Speaks of a link that is not a proper invite, while linkNoLongerValid() is worded for one that
// has stopped working and tells the reader to ask for another.
QString invalidInvite() { return quilta::tr("Link de convite inválido.", "招待リンクが正しくありません。", "Invalid invite link."); }
QString myIdLinkQr() { return quilta::tr("Meu ID, link e QR", "マイID・リンク・QR", "My ID, link and QR"); }
// Japanese uses one wording for this and changeMyId(); Portuguese and English add the word for
// "my" there.
QString changeId() { return quilta::tr("Trocar ID", "IDを変更", "Change ID"); }
// Promises that a scan adds the person at once, with no request to accept, so the wording holds
// only while the link behaves that way.
QString qrCaption() {
    return quilta::tr("Quem ler este QR com a câmera do celular abre o QUILTA e te adiciona na hora.",
                      "このQRをスマホのカメラで読み取ると QUILTA が開き、すぐに友だち追加されます。",
                      "Scanning this QR with a phone camera opens QUILTA and adds you right away.");
}
QString copyLink() { return quilta::tr("Copiar link", "リンクをコピー", "Copy link"); }
QString share() { return quilta::tr("Compartilhar", "共有", "Share"); }
QString findMeById() { return quilta::tr("Permitir que me achem pelo ID", "IDによる検索を許可", "Let people find me by ID"); }
QString newLink() { return quilta::tr("Gerar link novo", "リンクを再発行", "New link"); }
// States that the former link is dead, so it fits only after a reset has succeeded.
QString newLinkDone() {
    return quilta::tr("Link novo gerado. O antigo não vale mais.", "新しいリンクを発行しました。古いリンクは無効です。",
                      "New link created. The old one no longer works.");
}
QString inviteByEmail() { return quilta::tr("Convidar por e-mail", "メールで招待", "Invite by e-mail"); }
QString emailHint() { return quilta::tr("e-mail da pessoa", "相手のメールアドレス", "person's e-mail"); }
QString send() { return quilta::tr("Enviar", "送信", "Send"); }
QString invitationSent() { return quilta::tr("Convite enviado.", "招待を送信しました。", "Invitation sent."); }
QString badEmail() {
    return quilta::tr("Digite um endereço de e-mail válido.", "有効なメールアドレスを入力してください。", "Enter a valid e-mail address.");
}
QString requestsSent() { return quilta::tr("Pedidos enviados", "送ったリクエスト", "Requests sent"); }
// Labels the withdrawal of a sent request, with a Japanese word for taking something back;
// cancelDialog() is a separate text for leaving a dialog.
QString cancelRequest() { return quilta::tr("Cancelar", "取り消し", "Cancel"); }
QString blockedHeading() { return quilta::tr("Bloqueados", "ブロック中", "Blocked"); }
QString unblock() { return quilta::tr("Desbloquear", "ブロック解除", "Unblock"); }
QString changeMyId() { return quilta::tr("Trocar meu ID", "IDを変更", "Change my ID"); }
QString save() { return quilta::tr("Salvar", "保存", "Save"); }
QString idUpdated() { return quilta::tr("ID atualizado.", "IDを変更しました。", "ID updated."); }
// Looked up by key, the same key the supplier sheet's cancel button uses, so both follow one
// entry.
QString cancelDialog() { return quilta::w(QStringLiteral("cancel")); }

QString linkNoLongerValid() {
    return quilta::tr("Este link de contato não vale mais. Peça um novo.", "この友だち追加リンクは無効です。新しいリンクをもらってください。",
                      "This contact link is no longer valid. Ask for a new one.");
}
QString ownLink() { return quilta::tr("Este é o seu próprio link.", "これはあなた自身のリンクです。", "This is your own link."); }
QString alreadyInContacts() { return quilta::tr("Já está nos seus contatos.", "すでに連絡先にいます。", "Already in your contacts."); }
QString addToContacts() { return quilta::tr("Adicionar aos contatos", "友だちに追加", "Add to contacts"); }

QString removeContact() { return quilta::tr("Remover contato", "友だちから削除", "Remove contact"); }
QString block() { return quilta::tr("Bloquear", "ブロック", "Block"); }
QString report() { return quilta::tr("Denunciar", "通報", "Report"); }
// Tells the user what removal keeps and what it ends: the old chat stays but takes no new
// messages. confirmBlock() goes further and also names the search by ID.
QString confirmRemove() {
    return quilta::tr("Remover dos seus contatos pessoais? A conversa antiga fica, mas não aceita novas mensagens.",
                      "個人の連絡先から削除しますか？ 過去のトークは残りますが、新しいメッセージは送れなくなります。",
                      "Remove from your personal contacts? The old chat stays, but it won’t accept new messages.");
}
QString confirmBlock() {
    return quilta::tr("Bloquear esta pessoa? Ela não poderá mais te mandar mensagens nem te achar pelo ID.",
                      "この方をブロックしますか？ メッセージの送信やIDでの検索ができなくなります。",
                      "Block this person? They won't be able to message you or find you by ID.");
}
QString blockedToast() { return quilta::tr("Bloqueado.", "ブロックしました。", "Blocked."); }
// The 24-hour promise and the mention of the latest messages are written out in all three
// languages, so a change to either has to be made three times.
QString reportExplanation() {
    return quilta::tr("A denúncia vai para a equipe da VARENO com as últimas mensagens da conversa. Analisamos em até 24 horas.",
                      "通報はトークの直近のメッセージとともに VARENO のチームに届きます。24時間以内に確認します。",
                      "The report goes to the VARENO team with the latest messages of the chat. We review it within 24 hours.");
}
QString noteHint() { return quilta::tr("Conte o que aconteceu (opcional)", "状況を教えてください（任意）", "Tell us what happened (optional)"); }
QString alsoBlock() { return quilta::tr("Bloquear também", "あわせてブロックする", "Also block"); }
QString sendReport() { return quilta::tr("Enviar denúncia", "通報する", "Send report"); }

}  // namespace quilta::contacts_text

/*
 * Builds the composer's user-visible strings by handing tr the same message in Portuguese,
 * Japanese and English, in that order. The functions keep no state and compose their result anew
 * on each call, so a text asked for again goes through tr again. Numbers and caller text are
 * joined to the literals before tr sees them, so tr receives finished sentences with no
 * placeholders left to fill.
 */
#include "composer_texts.h"

#include "core/text/i18n.h"

namespace quilta::ComposerTexts {

namespace {
// QString::number ignores the locale, so digits come out ungrouped: 12000 reads "12000" in the
// three languages alike.
QString n(int v) { return QString::number(v); }
}  // namespace

QString mentionsFailed() {
    return tr(QStringLiteral("Não foi possível carregar as menções desta conversa."),
              QStringLiteral("この会話のメンション候補を読み込めませんでした。"),
              QStringLiteral("Could not load mentions for this conversation."));
}
QString people() { return tr(QStringLiteral("Pessoas"), QStringLiteral("メンバー"), QStringLiteral("People")); }
QString agents() { return tr(QStringLiteral("Agentes"), QStringLiteral("エージェント"), QStringLiteral("Agents")); }
QString messageHint() {
    return tr(QStringLiteral("Mensagem (@ menciona)"), QStringLiteral("メッセージ（@でメンション）"),
              QStringLiteral("Message (@ to mention)"));
}
QString location() { return tr(QStringLiteral("Localização"), QStringLiteral("位置情報"), QStringLiteral("Location")); }
QString locationSub() {
    return tr(QStringLiteral("Enviar onde você está ou compartilhar em tempo real"),
              QStringLiteral("現在地を送る・リアルタイムで共有"), QStringLiteral("Send where you are or share live"));
}
// The error is appended as it comes, untranslated, after a prefix in the UI language. An empty
// error leaves the prefix with its colon and trailing space.
QString couldNotOpen(const QString& error) {
    return tr(QStringLiteral("Não foi possível abrir: ") + error, QStringLiteral("開けませんでした: ") + error,
              QStringLiteral("Could not open: ") + error);
}
QString paste() { return tr(QStringLiteral("Colar"), QStringLiteral("貼り付け"), QStringLiteral("Paste")); }

// Both numbers arrive as ready text, so any digit grouping is up to the caller: "1200" and "4000"
// give "1200 / 4000 characters".
QString charCountLabel(const QString& count, const QString& max) {
    return tr(count + QStringLiteral(" / ") + max + QStringLiteral(" caracteres"),
              count + QStringLiteral(" / ") + max + QStringLiteral(" 文字"),
              count + QStringLiteral(" / ") + max + QStringLiteral(" characters"));
}
// maxParts is the limit itself, not the count that went over it, since the sentence says "more
// than": 5 reads "more than 5 messages". The number sits mid-sentence, so the languages are cut
// into their own halves around it.
QString textTooLong(int maxParts) {
    return tr(QStringLiteral("Texto longo demais (mais de ") + n(maxParts) + QStringLiteral(" mensagens). Divida antes de enviar."),
              QStringLiteral("長すぎます（") + n(maxParts) + QStringLiteral(" 件を超えます）。分けてから送信してください。"),
              QStringLiteral("Text too long (more than ") + n(maxParts) + QStringLiteral(" messages). Split it before sending."));
}
// The Portuguese and English wording is plural whatever the number, so this suits texts split into
// 2 parts or more: 3 gives "it will go as 3 messages in a row, in order".
QString longText(int parts) {
    return tr(QStringLiteral("Texto longo: vai em ") + n(parts) + QStringLiteral(" mensagens seguidas, na ordem"),
              QStringLiteral("長文のため、") + n(parts) + QStringLiteral(" 件のメッセージに分けて順番に送信します"),
              QStringLiteral("Long text: it will go as ") + n(parts) + QStringLiteral(" messages in a row, in order"));
}

QString preparingFile() {
    return tr(QStringLiteral("Preparando arquivo"), QStringLiteral("ファイルを準備中"), QStringLiteral("Preparing file"));
}
QString queuedOffline() {
    return tr(QStringLiteral("Na fila — aguardando conexão"), QStringLiteral("接続待ち"),
              QStringLiteral("Queued — waiting for connection"));
}
// i is printed unchanged, so the caller has to count from 1: compressing(2, 5) ends in " 2/5",
// while a zero-based index would show the first file as 0/5.
QString compressing(int i, int total) {
    const QString tail = QStringLiteral(" ") + n(i) + QStringLiteral("/") + n(total);
    return tr(QStringLiteral("Comprimindo") + tail, QStringLiteral("圧縮中") + tail, QStringLiteral("Compressing") + tail);
}
// Counts the same way as compressing, so the two stages read alike: uploading(3, 5) gives
// "Uploading 3/5".
QString uploading(int i, int total) {
    const QString tail = QStringLiteral(" ") + n(i) + QStringLiteral("/") + n(total);
    return tr(QStringLiteral("Enviando") + tail, QStringLiteral("送信中") + tail, QStringLiteral("Uploading") + tail);
}
QString couldNotPrepare() {
    return tr(QStringLiteral("Não foi possível preparar o arquivo. Confira o tamanho e tente novamente."),
              QStringLiteral("ファイルを準備できませんでした。サイズを確認して再試行してください。"),
              QStringLiteral("Could not prepare file. Check its size and retry."));
}
QString sendingContinues() {
    return tr(QStringLiteral("O envio continua na conversa. Confira a conexão."),
              QStringLiteral("送信はトークで続行します。接続を確認してください。"),
              QStringLiteral("Sending continues in the chat. Check your connection."));
}

// One item has its own wording because the Portuguese and English nouns change with the number. 0
// takes the plural branch and reads "Send 0 items".
QString sendItems(int count) {
    if (count == 1) return tr(QStringLiteral("Enviar 1 item"), QStringLiteral("1 件を送信"), QStringLiteral("Send 1 item"));
    // The Japanese text starts with the number, while the other two put the verb before it, so the
    // pieces are joined in a different order.
    return tr(QStringLiteral("Enviar ") + n(count) + QStringLiteral(" itens"), n(count) + QStringLiteral(" 件を送信"),
              QStringLiteral("Send ") + n(count) + QStringLiteral(" items"));
}
QString cancel() { return tr(QStringLiteral("Cancelar"), QStringLiteral("キャンセル"), QStringLiteral("Cancel")); }
QString addFiles() {
    return tr(QStringLiteral("Adicionar arquivos"), QStringLiteral("ファイルを追加"), QStringLiteral("Add files"));
}
QString remove() { return tr(QStringLiteral("Tirar"), QStringLiteral("外す"), QStringLiteral("Remove")); }
QString addCaption() {
    return tr(QStringLiteral("Adicionar legenda…"), QStringLiteral("キャプションを追加…"), QStringLiteral("Add a caption…"));
}
QString send() { return tr(QStringLiteral("Enviar"), QStringLiteral("送信"), QStringLiteral("Send")); }
QString openInViewer() {
    return tr(QStringLiteral("Abrir no visualizador"), QStringLiteral("ビューアーで開く"), QStringLiteral("Open in viewer"));
}
QString previewFailed() {
    return tr(QStringLiteral("Não foi possível carregar a prévia."), QStringLiteral("プレビューを読み込めませんでした。"),
              QStringLiteral("Could not load preview."));
}
QString play() { return tr(QStringLiteral("Reproduzir"), QStringLiteral("再生"), QStringLiteral("Play")); }
QString pause() { return tr(QStringLiteral("Pausar"), QStringLiteral("一時停止"), QStringLiteral("Pause")); }

}  // namespace quilta::ComposerTexts

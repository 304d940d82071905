/*
 * Supplies the wording of the media panel, the emoji picker and the translate sheet, one function
 * per text. Each function hands tr its Portuguese, Japanese and English versions in that order and
 * keeps nothing, so the text is worked out anew on each call.
 */
#include "media_texts.h"

#include "core/text/i18n.h"

namespace quilta::MediaTexts {

QString emojiButton() { return tr("Emojis, GIFs e figurinhas", "絵文字・GIF・スタンプ", "Emojis, GIFs and stickers"); }
QString translateButton() { return tr("Traduzir o que vou enviar", "送信する文を翻訳", "Translate what I will send"); }

QString stickers() { return tr("Figurinhas", "スタンプ", "Stickers"); }
QString credits() { return tr("Créditos e licenças", "クレジット・ライセンス", "Credits & licenses"); }
QString searchMedia() {
    return tr("Buscar: ok, obrigado, お疲れ, gato…", "検索：了解、ありがとう、ねこ…", "Search: ok, thanks, cat…");
}
QString recentChip() { return tr("Recentes", "最近", "Recent"); }
QString favoritesChip() { return tr("Favoritos", "お気に入り", "Favorites"); }
QString allChip() { return tr("Todos", "すべて", "All"); }
QString couldNotLoad() { return tr("Não foi possível carregar.", "読み込めませんでした。", "Could not load."); }
// The empty text for recent GIFs and stickers; recent emoji have their own in recentEmojiEmpty.
QString recentEmpty() {
    return tr("Os GIFs e figurinhas que você enviar aparecem aqui.", "送ったGIF・スタンプがここに表示されます。",
              "GIFs and stickers you send show up here.");
}
QString favoritesEmpty() {
    return tr("Segure um GIF ou figurinha para guardar aqui.", "GIF・スタンプを長押しするとここに保存されます。",
              "Long-press a GIF or sticker to keep it here.");
}
QString addFavorite() { return tr("Favoritar", "お気に入りに追加", "Add to favorites"); }
QString removeFavorite() { return tr("Tirar dos favoritos", "お気に入りから外す", "Remove from favorites"); }
QString more() { return tr("Mais", "もっと", "More"); }

QString searchEmoji() {
    return tr("Buscar emoji: feliz, obrigado, 猫, ok…", "絵文字を検索：笑顔、ありがとう、猫…", "Search emoji: happy, thanks, cat…");
}
QString systemPalette() {
    return tr("Painel de emoji do sistema", "システムの絵文字パネル", "System emoji panel");
}
QString recentEmojiEmpty() {
    return tr("Os emojis que você usar aparecem aqui.", "使った絵文字がここに表示されます。", "Emoji you use show up here.");
}
// Unlike favoritesEmpty, which names only the long press, this hint also names the right click, so
// a change of gesture touches both texts.
QString favoriteEmojiHint() {
    return tr("Clique com o botão direito (ou segure) num emoji para favoritar.", "絵文字を右クリック（長押し）でお気に入りに追加。",
              "Right-click (or long-press) an emoji to add it to favorites.");
}
QString noEmoji() { return tr("Nenhum emoji encontrado", "絵文字が見つかりません", "No emoji found"); }
// The emoji stands first in all three languages, so it is joined to each version before tr is
// called: 🐱 gives "🐱 added to favorites" in English. The English text passed on therefore differs
// from emoji to emoji.
QString emojiAdded(const QString& emoji) {
    return tr(emoji + QStringLiteral(" nos favoritos"), emoji + QStringLiteral(" をお気に入りに追加しました"),
              emoji + QStringLiteral(" added to favorites"));
}
QString emojiRemoved(const QString& emoji) {
    return tr(emoji + QStringLiteral(" saiu dos favoritos"), emoji + QStringLiteral(" をお気に入りから外しました"),
              emoji + QStringLiteral(" removed from favorites"));
}

QString translationPreview() { return tr("Prévia da tradução", "翻訳プレビュー", "Translation preview"); }
QString translating() { return tr("Traduzindo…", "翻訳中…", "Translating…"); }
// This text makes a promise about when a message leaves, so a change in the sending flow has to be
// checked against all three versions.
QString finePrint() {
    return tr("Motor da casa (OVIK). Nada é enviado até você tocar em Enviar.",
              "社内エンジン（OVIK）。送信ボタンを押すまで送られません。",
              "In-house engine (OVIK). Nothing is sent until you tap Send.");
}
QString useTranslation() { return tr("Usar tradução", "翻訳を使う", "Use translation"); }
QString writeFirst() {
    return tr("Escreva a mensagem primeiro.", "先にメッセージを入力してください。", "Write the message first.");
}

}  // namespace quilta::MediaTexts

/*
 * Supplies the composer's fixed texts, with the variants handed to tr() in the order Portuguese,
 * Japanese, English. The functions keep no state and work out their text on every call, so a label
 * already on screen keeps its old wording until its owner asks again. Texts with a parameter
 * insert it as it stands, which means the caller passes a name or label already fit for display.
 * Language names are the exception to tr(): trLangName() picks them by code.
 */
#include "widgets/compose/compose_texts.h"

#include "core/text/app_lang.h"
#include "core/text/i18n.h"

namespace quilta::ComposeTexts {

// The label is joined into all three variants before tr() picks one, so it has to be in the UI
// language already or the tip mixes two languages.
QString replyModeTip(const QString& label) {
    return tr(QStringLiteral("Modo de resposta: ") + label, QStringLiteral("返信モード: ") + label,
              QStringLiteral("Reply mode: ") + label);
}
QString replyModeTitle() {
    return tr(QStringLiteral("Modo de resposta desta conversa"), QStringLiteral("この会話の返信モード"),
              QStringLiteral("Reply mode for this conversation"));
}
QString followDefault() {
    return tr(QStringLiteral("Seguir o padrão"), QStringLiteral("デフォルトに従う"), QStringLiteral("Follow the default"));
}
QString settingsWith(const QString& label) {
    return tr(QStringLiteral("Configurações: ") + label, QStringLiteral("設定: ") + label, QStringLiteral("Settings: ") + label);
}
// This wording promises that AI messages are marked, as agentBanner() does for replies; keep both
// in step with how such messages are really shown.
QString inHouseAi() {
    return tr(QStringLiteral("IA da casa (OVIK). Mensagem enviada pela IA sai sempre marcada como IA."),
              QStringLiteral("社内 AI（OVIK）を使用。AI が送るメッセージには必ず AI の表示が付きます。"),
              QStringLiteral("In-house AI (OVIK). Messages sent by the AI are always marked as AI."));
}
// Word order differs by language, so each variant places the name itself: X gives "Set by X" but
// "X が設定". An empty name leaves the bare words.
QString setBy(const QString& name) {
    return tr(QStringLiteral("Escolhido por ") + name, name + QStringLiteral(" が設定"), QStringLiteral("Set by ") + name);
}
// Only the exact code "ja" gets the joiner without spaces; Portuguese and English share the spaced
// one, so the language is tested directly.
QString setAtJoiner() { return AppLang::current() == QLatin1String("ja") ? QStringLiteral("・") : QStringLiteral(" · "); }
QString agentBanner() {
    return tr(QStringLiteral("Agente de IA (OVIK) respondendo nesta conversa — as respostas saem marcadas como IA."),
              QStringLiteral("この会話では AI エージェント（OVIK）が返信中 — 返信には AI の表示が付きます。"),
              QStringLiteral("AI agent (OVIK) is replying in this conversation — replies are marked as AI."));
}
QString takeOver() { return tr(QStringLiteral("Assumir"), QStringLiteral("自分で対応"), QStringLiteral("Take over")); }
QString ok() { return tr(QStringLiteral("OK"), QStringLiteral("OK"), QStringLiteral("OK")); }

QString suggestionsThinking() {
    return tr(QStringLiteral("OVIK pensando em respostas…"), QStringLiteral("OVIK が返信候補を考えています…"),
              QStringLiteral("OVIK is thinking of replies…"));
}
QString suggestionsNone() {
    return tr(QStringLiteral("Sem sugestões para esta mensagem"), QStringLiteral("このメッセージへの返信候補はありません"),
              QStringLiteral("No suggestions for this message"));
}
// Speaks of the moment, where suggestionsNone() speaks of the message. Swapping them would mislead
// the user on whether trying later can help.
QString suggestionsUnavailable() {
    return tr(QStringLiteral("Sugestões indisponíveis agora"), QStringLiteral("現在、返信候補を利用できません"),
              QStringLiteral("Suggestions unavailable right now"));
}
QString otherSuggestions() {
    return tr(QStringLiteral("Outras sugestões"), QStringLiteral("別の候補"), QStringLiteral("Other suggestions"));
}

QString translationTitle() {
    return tr(QStringLiteral("Tradução desta conversa"), QStringLiteral("この会話の翻訳"),
              QStringLiteral("Translation for this conversation"));
}
// The capitals are typed into the text, as in translateTo(), because the caption style in the
// translation sheet sets no upper case.
QString automaticTranslation() {
    return tr(QStringLiteral("TRADUÇÃO AUTOMÁTICA"), QStringLiteral("自動翻訳"), QStringLiteral("AUTOMATIC TRANSLATION"));
}
// Each state has complete sentences of its own, so translators need not fit an on/off word into a
// shared pattern. `on` is the global default, not the conversation's own setting.
QString followDefaultOnOff(bool on) {
    return on ? tr(QStringLiteral("Seguir o padrão (ligado)"), QStringLiteral("デフォルトに従う（オン）"),
                   QStringLiteral("Follow default (on)"))
              : tr(QStringLiteral("Seguir o padrão (desligado)"), QStringLiteral("デフォルトに従う（オフ）"),
                   QStringLiteral("Follow default (off)"));
}
QString always() { return tr(QStringLiteral("Sempre"), QStringLiteral("常に翻訳"), QStringLiteral("Always")); }
QString never() { return tr(QStringLiteral("Nunca"), QStringLiteral("翻訳しない"), QStringLiteral("Never")); }
QString translateTo() { return tr(QStringLiteral("TRADUZIR PARA"), QStringLiteral("翻訳先"), QStringLiteral("TRANSLATE TO")); }
// Also the fallback of trLangName(), so a change of wording here shows up wherever an unknown
// language code is displayed.
QString myLanguage() { return tr(QStringLiteral("Meu idioma"), QStringLiteral("自分の言語"), QStringLiteral("My language")); }
QString translateWhatISend() {
    return tr(QStringLiteral("Traduzir o que eu envio"), QStringLiteral("送信するメッセージを翻訳"),
              QStringLiteral("Translate what I send"));
}
QString translateWhatISendHint() {
    return tr(QStringLiteral("Você vê uma prévia da tradução antes de enviar e ainda pode mandar o original."),
              QStringLiteral("送信前に翻訳のプレビューが表示され、原文で送ることもできます。"),
              QStringLiteral("You see a preview of the translation before sending, and can still send the original."));
}
QString sendIn() { return tr(QStringLiteral("Enviar em"), QStringLiteral("送信言語"), QStringLiteral("Send in")); }
// Expects a display name, not a code: "ja" goes through trLangName() first and gives "Sending in
// 日本語", or "日本語で送信" in Japanese.
QString sendingIn(const QString& language) {
    return tr(QStringLiteral("Vai em ") + language, language + QStringLiteral("で送信"), QStringLiteral("Sending in ") + language);
}
QString sendOriginal() { return tr(QStringLiteral("Enviar original"), QStringLiteral("原文で送信"), QStringLiteral("Send original")); }
QString translating() { return tr(QStringLiteral("Traduzindo…"), QStringLiteral("翻訳中…"), QStringLiteral("Translating…")); }
// The two ways out named here match the buttons labelled by sendOriginal() and retry() in the
// strip, so the three texts belong together.
QString translateFailed() {
    return tr(QStringLiteral("Não deu para traduzir agora. Envie o original ou tente de novo."),
              QStringLiteral("今は翻訳できませんでした。原文で送るか、もう一度お試しください。"),
              QStringLiteral("Could not translate right now. Send the original or try again."));
}
QString retry() { return tr(QStringLiteral("Tentar novamente"), QStringLiteral("再試行"), QStringLiteral("Retry")); }
QString translation() { return tr(QStringLiteral("Tradução"), QStringLiteral("翻訳"), QStringLiteral("Translation")); }

// Each language is named in itself, whatever the UI language, so its speakers can find it. Codes
// must match exactly: "pt-BR", "JA" and an empty code all end in myLanguage().
QString trLangName(const QString& code) {
    if (code == QLatin1String("ja")) return QStringLiteral("日本語");
    if (code == QLatin1String("pt")) return QStringLiteral("Português");
    if (code == QLatin1String("en")) return QStringLiteral("English");
    return myLanguage();
}

}  // namespace quilta::ComposeTexts

/*
 * Answers the two composer actions from fields that a test sets. Both handlers follow the same
 * steps: count the request, work out its delay, return the scripted failure if there is one, and
 * otherwise build the reply. The fields are read when a request arrives, so a test can change them
 * between requests. The handlers hold a pointer to this object, so it must stay in place for as
 * long as the server may call them.
 */
#include "support/fake_chat_assist.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

namespace quilta::test {

void FakeChatAssist::install(FakeHttpServer& chat) {
    chat.on(Route::chatAction(QStringLiteral("reply_suggestions")), [this](const RecordedRequest& r) { return suggestions(r); });
    chat.on(Route::chatAction(QStringLiteral("translate_text")), [this](const RecordedRequest& r) { return translation(r); });
}

void FakeChatAssist::failWith(const QString& action, int status) {
    // A failure stays in force until it is cleared, and a second call for the same action replaces
    // its status.
    if (status == 0) failures_.remove(action);
    else failures_.insert(action, status);
}

QStringList FakeChatAssist::fixedSuggestions(const QString& uiLang) {
    // The match is by prefix and case-sensitive: "pt-BR" gets Portuguese, while "PT" or an empty
    // language falls through to English.
    if (uiLang.startsWith(QLatin1String("pt")))
        return {QStringLiteral("Obrigado! Vou verificar e já te respondo."), QStringLiteral("Pode me mandar mais detalhes?"),
                QStringLiteral("Combinado, fica para amanhã.")};
    if (uiLang.startsWith(QLatin1String("ja")) || uiLang == QLatin1String("jp"))
        return {QStringLiteral("ありがとうございます。確認してすぐにお返事します。"), QStringLiteral("詳しく教えていただけますか？"),
                QStringLiteral("承知しました。明日対応します。")};
    return {QStringLiteral("Thanks! I'll check and get back to you shortly."), QStringLiteral("Could you send me more details?"),
            QStringLiteral("Sounds good, let's do it tomorrow.")};
}

QString FakeChatAssist::demoTranslation(const QString& text, const QString& target) {
    return QLatin1Char('[') + target.toUpper() + QStringLiteral("] ") + text;
}

Reply FakeChatAssist::suggestions(const RecordedRequest& r) {
    const QString action = QStringLiteral("reply_suggestions");
    counts_[action] += 1;
    const int delay = delayMs.value(action);
    // Failed requests have already been counted and wait the same delay as successful ones.
    if (failures_.contains(action)) return Reply::error(failures_.value(action), QStringLiteral("suggestions_failed")).after(delay);
    QJsonValue list = suggestionsReply;
    // Only undefined selects the fixed replies; null, an empty array or a value of the wrong type
    // is sent as it is.
    if (list.isUndefined()) list = QJsonArray::fromStringList(fixedSuggestions(r.value(QStringLiteral("ui_lang"))));
    return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("suggestions"), list}}).after(delay);
}

Reply FakeChatAssist::translation(const RecordedRequest& r) {
    const QString action = QStringLiteral("translate_text");
    counts_[action] += 1;
    // The two delays add up: 100 for the action and 400 for the target language hold the answer
    // for 500 ms. An absent entry counts as 0.
    const int delay = delayMs.value(action) + targetDelayMs.value(r.value(QStringLiteral("target_lang")));
    if (failures_.contains(action)) return Reply::error(failures_.value(action), QStringLiteral("translate_failed")).after(delay);
    const QString text = r.value(QStringLiteral("text"));
    const QString target = r.value(QStringLiteral("target_lang"));
    // `emptyTranslation` wins even when `translate` is set, and the key is still sent, with an
    // empty string.
    const QString out = emptyTranslation ? QString() : translate ? translate(text, target) : demoTranslation(text, target);
    return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("translated_text"), out}}).after(delay);
}

}  // namespace quilta::test

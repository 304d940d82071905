#pragma once
// The chat server's OVIK helpers for the composer, held in memory: reply suggestions
// ("reply_suggestions") and the translation of a draft before sending ("translate_text").
//
// - "reply_suggestions" {"conversation_id", "message_id", "ui_lang", "n"} answers
//   {"ok": true, "suggestions": [...]}: `suggestionsReply` when set (any JSON, to test the
//   client's reading), else three fixed replies in the UI language ("pt", "ja", else English).
// - "translate_text" {"text", "target_lang", "ui_lang"} answers {"ok": true, "translated_text"}:
//   `translate(text, target)` when set, else a deterministic demo text ("[PT] " + text …);
//   `emptyTranslation` answers an empty "translated_text".
// - `failWith(action, status)` fails every request of that action (status 0 clears it);
//   `delayMs` holds every answer of an action that long; `count(action)` counts the requests.
//   `targetDelayMs` holds "translate_text" answers for one target language longer still (so a
//   test can make an older request answer after a newer one).
#include "support/fake_http_server.h"

#include <QtCore/QHash>
#include <QtCore/QJsonValue>

#include <functional>

namespace quilta::test {

class FakeChatAssist {
public:
    QJsonValue suggestionsReply{QJsonValue::Undefined};  // undefined: the fixed replies
    std::function<QString(const QString& text, const QString& target)> translate;
    bool emptyTranslation = false;
    QHash<QString, int> delayMs;
    QHash<QString, int> targetDelayMs;

    explicit FakeChatAssist(FakeHttpServer& chat) { install(chat); }
    FakeChatAssist() = default;
    void install(FakeHttpServer& chat);
    void failWith(const QString& action, int status);
    int count(const QString& action) const { return counts_.value(action); }

    // The fixed replies for a UI language.
    static QStringList fixedSuggestions(const QString& uiLang);
    // The demo translation.
    static QString demoTranslation(const QString& text, const QString& target);

private:
    Reply suggestions(const RecordedRequest& r);
    Reply translation(const RecordedRequest& r);

    QHash<QString, int> counts_;
    QHash<QString, int> failures_;
};

}  // namespace quilta::test

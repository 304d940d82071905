#pragma once
// The user's translation settings as the chat server keeps them: automatic translation of
// incoming messages and its language for all conversations, and per conversation an override
// plus the automatic translation of the user's own text before sending.
#include "app_export.h"
#include "core/net/api_params.h"

#include <QtCore/QHash>
#include <QtCore/QJsonValue>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace quilta {

// One conversation's own settings.
struct QUILTA_APP_EXPORT ConvTranslation {
    QString autoMode = QStringLiteral("global");  // "always", "never" or "global" (follow the global choice)
    QString targetLang;                           // incoming messages into this language; "" for none
    bool sendAuto = false;                        // translate own text before sending
    QString sendLang;                             // the language for own text; "" for none

    static ConvTranslation fromJson(const QJsonValue& value);
    bool operator==(const ConvTranslation&) const = default;
};

// The settings in force in one conversation.
struct QUILTA_APP_EXPORT EffectiveTranslation {
    bool autoTranslate = false;
    QString targetLang;  // never empty
    bool sendAuto = false;
    QString sendLang;    // may be empty

    bool operator==(const EffectiveTranslation&) const = default;
};

// What a conversation save changes; unset members keep their value.
struct ConvTranslationChange {
    std::optional<QString> autoMode;
    std::optional<bool> sendAuto;
    std::optional<QString> sendLang;
    std::optional<QString> targetLang;
};

class QUILTA_APP_EXPORT TranslationPrefs : public QObject {
    Q_OBJECT
public:
    static TranslationPrefs& I();
    static void resetForTest();

    // "ja" for a Japanese UI, "pt" for Portuguese, "en" for everything else.
    static QString uiLang();

    bool globalAuto() const { return globalAuto_; }
    const QString& globalTargetLang() const { return globalTargetLang_; }
    const QHash<qint64, ConvTranslation>& conversations() const { return conversations_; }

    // Applies a summary {"global": {"auto", "target_lang"}, "conversations": {id: {…}}}; null or
    // anything that is not an object resets. Always notifies.
    void apply(const QJsonValue& summary);
    // Reads the summary again; failures are ignored.
    QCoro::Task<void> reload();

    ConvTranslation of(qint64 conversationId) const;
    EffectiveTranslation effective(qint64 conversationId) const;

    // Changes the global choice at once and saves it; on failure puts it back. Returns none on
    // success, else the text to show.
    QCoro::Task<std::optional<QString>> saveGlobal(std::optional<bool> autoTranslate, std::optional<QString> targetLang);
    // Changes one conversation's settings at once and saves them; on failure puts back the map as
    // it was before the call. Returns none on success, else the text to show.
    QCoro::Task<std::optional<QString>> saveConversation(qint64 conversationId, ConvTranslationChange change);

signals:
    void changed();

private:
    // Sends one "translation_prefs_set" and applies the reply's summary; the error text, or none.
    QCoro::Task<std::optional<QString>> sendSettings(ApiParams params);
    TranslationPrefs() = default;
    void reset();

    bool globalAuto_ = false;
    QString globalTargetLang_;
    QHash<qint64, ConvTranslation> conversations_;
};

}  // namespace quilta

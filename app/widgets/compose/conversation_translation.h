#pragma once
// The translation settings of one conversation: automatic translation of incoming messages and
// its language, and translate-before-send with the language to send in.
#include "app_export.h"
#include "chat/engine/translation_prefs.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace quilta {

// The languages offered, in order: "ja", "pt", "en".
QUILTA_APP_EXPORT const QStringList& translationLangs();

// Opens the panel; completes when it closes. `suggestedSendLang` is the language to send in when
// the conversation has none yet.
QUILTA_APP_EXPORT QCoro::Task<void> showConversationTranslation(QWidget* context, qint64 conversationId,
                                                                QString suggestedSendLang);

class QUILTA_APP_EXPORT ConvTranslationSheet : public QWidget {
    Q_OBJECT
public:
    ConvTranslationSheet(qint64 conversationId, QString suggestedSendLang, QWidget* parent = nullptr);

    // What a tap on "Translate what I send" saves: the flag flipped, and when switching on with
    // no send language yet, the suggested one too.
    static ConvTranslationChange sendToggleChange(const ConvTranslation& current, const QString& suggestedSendLang);
    // The send language shown as chosen.
    static QString effectiveSendLang(const ConvTranslation& current, const QString& suggestedSendLang);

    // Saves the change (only the given values); an error text shows as a toast.
    QCoro::Task<void> save(ConvTranslationChange change);
    void rebuild();

private:
    qint64 conversationId_;
    QString suggested_;
    QVBoxLayout* layout_ = nullptr;
    QWidget* body_ = nullptr;
};

}  // namespace quilta

#pragma once
// Translate-before-send: translates the composer's draft in the background while the user types
// (600 ms after the last change) and answers, when the user sends, the text to send. The state is
// observable so the strip above the composer can show the language, the translation or its
// progress.
#include "app_export.h"
#include "core/base/clock.h"
#include "core/base/observable.h"

#include <QtCore/QJsonObject>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace quilta {

struct QUILTA_APP_EXPORT AutoSendState {
    QString phase = QStringLiteral("idle");  // "idle", "loading", "done", "error"
    QString translatedText;                  // empty unless "done"
    QString text;                            // the draft this state is about
    QString targetLang;

    bool isIdle() const { return phase == QLatin1String("idle"); }
    bool isAbout(const QString& t, const QString& lang) const { return text == t && targetLang == lang; }
    bool operator==(const AutoSendState&) const = default;
};

// One request in flight (or completed), shared by everyone who asks for the same text and
// language meanwhile.
class QUILTA_APP_EXPORT PendingTranslation : public QObject {
    Q_OBJECT
public:
    bool done = false;
    std::optional<QString> result;
signals:
    void finished();
};

class QUILTA_APP_EXPORT AutoSendController : public Observable<AutoSendState> {
public:
    static constexpr int kDebounceMs = 600;

    // Posts a chat action with the given parameters (the UI language is added by the request)
    // and answers its reply; throws on failure. The composer passes the engine's.
    using Request = std::function<QCoro::Task<QJsonObject>(QString action, QJsonObject params)>;

    explicit AutoSendController(Request request = {}, QObject* parent = nullptr);
    ~AutoSendController() override;

    // After every change of the draft and of the conversation's translation settings.
    void draftChanged(const QString& text, bool enabled, const QString& targetLang);
    // The text to send: the text itself when no translation is needed, the translation, or none
    // when the translation failed.
    QCoro::Task<std::optional<QString>> resolve(QString text, QString targetLang);
    // Forgets everything: after a send, or when the original is sent.
    void reset();
    // Stops the timer and lets go of the listeners.
    void dispose();

    // Whether `text` is already written in `targetLang` ("jp" counts as "ja"); a text whose
    // language cannot be told never is.
    static bool alreadyIn(const QString& text, const QString& targetLang);
    // Posts the chat action straight through Api with the UI language.
    static QCoro::Task<QJsonObject> apiRequest(QString action, QJsonObject params);

    bool debouncing() const { return timer_ && timer_->isActive(); }

private:
    QCoro::Task<std::optional<QString>> run(QString text, QString targetLang);
    void runDetached(const QString& text, const QString& targetLang);
    void setIdle();

    Request request_;
    std::unique_ptr<ClockTimer> timer_;
    QString pendingKey_;
    std::shared_ptr<PendingTranslation> pending_;
};

}  // namespace quilta

/*
 * Finds the device's position and leads the user through the permission needed for it.
 * PreciseLocation::best() listens to a stream of fixes for a limited time, then falls back to a
 * single medium-accuracy request and finally to the last known position. LocationAccess::ensure()
 * checks the location service, then the permission, explaining and requesting it where needed, and
 * answers whether a position may be read. The two are separate steps: current() goes straight to
 * best() without checking permission, so callers settle access first through ensure() or
 * granted(). The platform and prompt objects are held by shared pointer, which keeps them alive
 * across the waits.
 */
#include "core/location/precise_location.h"

#include "core/base/clock.h"
#include "core/location/location_prompts.h"
#include "core/text/i18n.h"
#include "platform/one_shot.h"
#include "platform/prefs.h"

#include <QtCore/QLoggingCategory>

#include <cstdlib>

namespace quilta {

Q_LOGGING_CATEGORY(lcPreciseLocation, "quilta-location")

QString locationPurposeName(LocationPurpose purpose) {
    switch (purpose) {
    case LocationPurpose::share: return QStringLiteral("share");
    case LocationPurpose::live: return QStringLiteral("live");
    case LocationPurpose::connection: return QStringLiteral("connection");
    }
    // Reached for a value that none of the cases names.
    return QStringLiteral("share");
}

PositionSettings PreciseLocation::settings() {
    PositionSettings s;
    s.accuracy = PositionAccuracy::bestForNavigation;
    s.distanceFilterM = 0;
    s.activity = PositionSettings::Activity::other;
    s.pauseAutomatically = false;
    s.showBackgroundIndicator = false;
    s.allowBackgroundUpdates = true;
    return s;
}

// Platform exceptions do not reach the caller: each source that throws gives way to the next, and
// the last one to an empty result.
QCoro::Task<std::optional<PositionFix>> PreciseLocation::best() {
    const std::shared_ptr<LocationPlatform> platform = LocationPlatform::shared();
    // Declared before the stream because the position handler writes to it by reference. The
    // stream is destroyed first, even if the coroutine is dropped mid-wait, so the handler cannot
    // run on a dead variable.
    std::optional<PositionFix> kept;
    // The handlers capture copies of this, and settling any copy wakes the wait below. The timer,
    // a good enough fix or a stream failure can each end the search.
    OneShot<bool> ended;
    {
        std::unique_ptr<PositionSubscription> stream;
        try {
            stream = platform->positionStream(settings());
        } catch (...) {
            stream.reset();
        }
        // A stream that threw or came back null skips the search, since nothing would deliver a
        // fix.
        if (stream) {
            auto timer = Clock::I().startTimer(kSearchMs, [ended] { ended.settle(true); });
            QObject::connect(stream.get(), &PositionSubscription::position, stream.get(), [&kept, ended](const PositionFix& fix) {
                if (ended.settled()) return;
                // Drops fixes whose time is too far from now in either direction, such as a cached
                // one delivered first, and those without a positive accuracy.
                if (std::llabs(fix.timeMs - Clock::I().nowMs()) > kFreshMs || fix.accuracyM <= 0) return;
                // A smaller accuracy value is better, and on a tie the newer fix wins: of 30, 50
                // and 30 metres, the third is kept.
                if (!kept || fix.accuracyM <= kept->accuracyM) kept = fix;
                if (fix.accuracyM <= kGoodEnoughM) ended.settle(true);
            });
            // A failure only ends the wait; a fix kept before it is still returned.
            QObject::connect(stream.get(), &PositionSubscription::failed, stream.get(), [ended](const QString&) { ended.settle(true); });
            co_await ended;
        }
    }
    if (kept) co_return kept;
    // Only an exception here leads on to the last known position; otherwise the result of this
    // request is final.
    try {
        PositionSettings medium;
        medium.accuracy = PositionAccuracy::medium;
        co_return co_await platform->currentPosition(medium, kFallbackMs);
    } catch (...) {
    }
    try {
        const std::optional<PositionFix> last = co_await platform->lastKnownPosition();
        // The division drops part minutes, so an age of 119,999 ms counts as 1 minute.
        if (last && (Clock::I().nowMs() - last->timeMs) / 60000 <= kLastKnownMaxMinutes) co_return last;
    } catch (...) {
    }
    co_return std::nullopt;
}

namespace {

// Shows the waiting note for as long as it lives (also when the wait ends in a failure).
class WaitingNote {
public:
    // Keeps its own hold on the prompts, so the note is hidden on the same object that showed it
    // even if another set is installed meanwhile. Copying is disabled because each copy would hide
    // the note again.
    WaitingNote(std::shared_ptr<LocationPrompts> prompts, QObject* context, const QString& text) : prompts_(std::move(prompts)) {
        prompts_->showWaiting(context, text);
    }
    ~WaitingNote() { prompts_->hideWaiting(); }
    WaitingNote(const WaitingNote&) = delete;
    WaitingNote& operator=(const WaitingNote&) = delete;

private:
    std::shared_ptr<LocationPrompts> prompts_;
};

}  // namespace

// The purpose name is part of the stored key, for example "quilta_location_explained:live".
// Changing a name would make the explanation appear again for users who have already seen it.
QString LocationAccess::explainedKey(LocationPurpose purpose) {
    return QStringLiteral("quilta_location_explained:") + locationPurposeName(purpose);
}

QCoro::Task<std::optional<PositionFix>> LocationAccess::current() { co_return co_await PreciseLocation::best(); }

// Checks without showing the user anything; a platform failure counts as not granted.
QCoro::Task<bool> LocationAccess::granted() {
    try {
        const std::shared_ptr<LocationPlatform> platform = LocationPlatform::shared();
        const LocationPermission p = co_await platform->checkPermission();
        co_return p == LocationPermission::whileInUse || p == LocationPermission::always;
    } catch (...) {
        co_return false;
    }
}

QString LocationAccess::why(LocationPurpose purpose) {
    switch (purpose) {
    case LocationPurpose::share:
        return tr("O QUILTA usa sua localização só para enviar o ponto atual nesta conversa. Nada é enviado sem você clicar em Enviar.",
                  "現在地をこのトークに送るためだけに位置情報を使います。送信を押すまで何も送られません。",
                  "QUILTA uses your location only to send your current spot to this chat. Nothing is sent until you click Send.");
    case LocationPurpose::live:
        return tr("Durante o tempo escolhido, sua posição é enviada às pessoas desta conversa — também com o app em segundo plano, "
                  "com uma notificação fixa avisando. Você pode parar a qualquer momento.",
                  "選んだ時間のあいだ、あなたの位置がこのトークのメンバーに送られます（アプリがバックグラウンドでも。通知でお知らせします）。"
                  "いつでも停止できます。",
                  "For the time you choose, your position is sent to the people in this chat — also with the app in the background, "
                  "with an ongoing notification. You can stop any time.");
    case LocationPurpose::connection:
        return tr("Com o app aberto, a cada poucos minutos registramos sua localização (a posição do GPS do aparelho, com a precisão "
                  "dele) para a empresa saber de onde você se conecta. Não é rastreamento em tempo real.",
                  "アプリを開いている間、数分ごとに位置（端末のGPSの位置と精度）を記録し、どこから接続しているかを会社が確認できるようにします。"
                  "リアルタイムの追跡ではありません。",
                  "While the app is open, every few minutes we record your location (the device GPS position, with its accuracy) so "
                  "the company knows where you connect from. This is not real-time tracking.");
    }
    return {};
}

QString LocationAccess::settingsHint() {
    return tr("Abra as configurações do sistema e ative a localização em Privacidade › Localização.",
              "システムの設定を開き、「プライバシー › 位置情報」で位置情報をオンにしてください。",
              "Open the system settings and turn on location under Privacy › Location.");
}

// True means the permission is held at that moment. Sending the user to the settings still returns
// false, because the change made there is not waited for, so the caller has to try again
// afterwards.
QCoro::Task<bool> LocationAccess::ensure(QPointer<QObject> context, LocationPurpose purpose) {
    // Taken outside the try block so that the catch block can still show its message.
    const std::shared_ptr<LocationPrompts> prompts = LocationPrompts::shared();
    try {
        const std::shared_ptr<LocationPlatform> platform = LocationPlatform::shared();
        if (!co_await platform->isServiceEnabled()) {
            // The asking widget may have gone during the wait before this. The QPointer then reads
            // as null, and the check is repeated before each question so that no dialog opens for
            // a closed view.
            if (!prompts->isShown(context)) co_return false;
            const bool open = co_await prompts->ask(context, tr("Localização do aparelho desligada", "端末の位置情報がオフです", "Device location is off"),
                                                    tr("Ligue a localização (GPS) do aparelho para continuar.",
                                                       "続けるには端末の位置情報（GPS）をオンにしてください。",
                                                       "Turn on the device location (GPS) to continue."),
                                                    tr("Abrir ajustes", "設定を開く", "Open settings"), QStringLiteral("location_off"));
            if (open && !co_await platform->openLocationSettings()) prompts->toast(settingsHint());
            co_return false;
        }
        LocationPermission permission = co_await platform->checkPermission();
        // Only "denied" leads to a system request. Any other permission that is not a grant goes
        // straight to the settings question further down.
        if (permission == LocationPermission::denied) {
            const QString key = explainedKey(purpose);
            if (!Prefs::I().getBool(key)) {
                if (!prompts->isShown(context)) co_return false;
                const bool go = co_await prompts->ask(context, tr("Por que a localização?", "位置情報を使う理由", "Why location?"), why(purpose),
                                                      tr("Continuar", "続ける", "Continue"), QStringLiteral("my_location"));
                // Stored whatever the answer, so each purpose is explained once. After a "Not
                // now", the next attempt goes directly to the system request.
                Prefs::I().setBool(key, true);
                if (!go) co_return false;
            }
            // The system may take up to half a minute to answer its first request: say so.
            const WaitingNote waiting(prompts, context,
                                      tr("Aguardando o serviço de localização do sistema…", "システムの位置情報サービスの応答を待っています…",
                                         "Waiting for the system's location service…"));
            // The note disappears at the end of this block, before the settings question can open.
            // If the request throws, it is hidden before the catch block shows its message.
            permission = co_await platform->requestPermission();
        }
        if (permission == LocationPermission::whileInUse || permission == LocationPermission::always) co_return true;
        if (!prompts->isShown(context)) co_return false;
        const bool open = co_await prompts->ask(context, tr("Localização não permitida", "位置情報が許可されていません", "Location not allowed"),
                                                tr("Permita a localização para o QUILTA nas configurações de privacidade do sistema.",
                                                   "システムのプライバシー設定で QUILTA の位置情報を許可してください。",
                                                   "Allow location for QUILTA in the system privacy settings."),
                                                tr("Abrir configurações", "設定を開く", "Open settings"), QStringLiteral("location_off"));
        if (open && !co_await platform->openAppSettings()) prompts->toast(settingsHint());
        co_return false;
    } catch (...) {
        // Failures of the platform or a prompt end here as a plain false, so callers need no
        // exception handling for them.
        qCInfo(lcPreciseLocation) << "location access failed";
        prompts->toast(tr("Não foi possível pegar a posição agora.", "今は位置を取得できません。", "Could not get your position right now."));
        co_return false;
    }
}

}  // namespace quilta

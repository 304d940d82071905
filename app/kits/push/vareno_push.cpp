/*
 * Answers the permission calls for a platform without push and supplies the push pages' texts in
 * four languages. A language code is reduced once, in `of`, to one of four short codes, and each
 * text method then hands its translations to `pick`, which chooses by that code. The device part
 * keeps no state.
 */
#include "kits/push/vareno_push.h"

namespace quilta {

// The function-local static is built at the first call, and C++ makes that initialisation
// thread-safe.
VarenoPush& VarenoPush::instance() {
    static VarenoPush push;
    return push;
}

// Completes without suspending; none is a different answer from "denied", which would mean that
// push exists but is refused.
QCoro::Task<PushStatus> VarenoPush::permissionStatus() { co_return std::nullopt; }

QCoro::Task<void> VarenoPush::requestPermission() { co_return; }

// Lower-casing comes first, so "PT-br" gives "pt". "ja", "pt" and "fil" match as prefixes, whereas
// "jp" and "tl" must be the whole code.
VarenoPushTexts VarenoPushTexts::of(const QString& lang) {
    const QString code = lang.toLower();
    if (code.startsWith(QLatin1String("ja")) || code == QLatin1String("jp")) return VarenoPushTexts(QStringLiteral("ja"));
    if (code.startsWith(QLatin1String("pt"))) return VarenoPushTexts(QStringLiteral("pt"));
    if (code.startsWith(QLatin1String("fil")) || code == QLatin1String("tl")) return VarenoPushTexts(QStringLiteral("fil"));
    return VarenoPushTexts(QStringLiteral("en"));
}

// The argument order is English, Portuguese, Japanese, Filipino; since all are plain strings, the
// compiler cannot notice a swap. English is the fallthrough and needs no test.
QString VarenoPushTexts::pick(const char* en, const char* pt, const char* ja, const char* fil) const {
    if (code_ == QLatin1String("pt")) return QString::fromUtf8(pt);
    if (code_ == QLatin1String("ja")) return QString::fromUtf8(ja);
    if (code_ == QLatin1String("fil")) return QString::fromUtf8(fil);
    return QString::fromUtf8(en);
}

QString VarenoPushTexts::title() const { return pick("Notifications", "Notificações", "通知", "Mga abiso"); }

QString VarenoPushTexts::loadError() const {
    return pick("Could not load your preferences. Check your connection.",
                "Não foi possível carregar as preferências. Verifique a conexão.",
                "設定を読み込めませんでした。接続を確認してください。", "Hindi ma-load ang mga setting. Tingnan ang koneksyon.");
}

QString VarenoPushTexts::retry() const { return pick("Try again", "Tentar de novo", "再試行", "Subukang muli"); }

QString VarenoPushTexts::saveError() const {
    return pick("Could not save. Please try again.", "Não foi possível salvar. Tente de novo.",
                "保存できませんでした。もう一度お試しください。", "Hindi na-save. Subukang muli.");
}

QString VarenoPushTexts::deviceTitle() const {
    return pick("Notifications on this device", "Notificações neste aparelho", "この端末の通知", "Mga abiso sa device na ito");
}

QString VarenoPushTexts::deviceOn() const { return pick("On", "Ativadas", "オン", "Naka-on"); }

QString VarenoPushTexts::deviceOff() const {
    return pick("Turned off on this device. Turn them on to receive push.", "Desativadas no aparelho. Ative para receber push.",
                "端末でオフになっています。プッシュを受け取るにはオンにしてください。",
                "Naka-off sa device na ito. I-on para makatanggap ng push.");
}

QString VarenoPushTexts::deviceUnavailable() const {
    return pick("Push is not available on this device right now. Email notices continue.",
                "Push indisponível neste aparelho no momento. Os avisos por e-mail continuam.",
                "この端末では現在プッシュを利用できません。メールでのお知らせは続きます。",
                "Hindi available ang push sa device na ito ngayon. Tuloy ang mga abiso sa email.");
}

QString VarenoPushTexts::enable() const { return pick("Turn on", "Ativar", "オンにする", "I-on"); }

}  // namespace quilta

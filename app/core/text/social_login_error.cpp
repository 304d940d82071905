/*
 * Maps the error code of a sign-in to a sentence in the UI language. The codes are compared one
 * after another and the first match returns through tr; since no code appears twice, the order of
 * the branches does not matter. The result is a plain string fixed at the call, so after a change
 * of language the caller has to ask again.
 */
#include "core/text/social_login_error.h"

#include "core/text/i18n.h"

namespace quilta {

// Each triple keeps the order tr expects: Portuguese, Japanese, English. For an extra language tr
// uses the English sentence as the look-up key, so rewording it means that table rows with the old
// sentence no longer match. With "vi", for example, "network" looks up the whole English sentence
// and shows it as it is when no row fits.
QString socialLoginError(const QString& code) {
    if (code == QLatin1String("social_code_missing"))
        return tr(QStringLiteral("O servidor não encontrou o código deste login. Abra o Google novamente pelo QUILTA."),
                  QStringLiteral("このログインコードがサーバーに見つかりません。QUILTA から Google を開き直してください。"),
                  QStringLiteral("The server could not find this sign-in code. Open Google again from QUILTA."));
    if (code == QLatin1String("social_code_used"))
        return tr(QStringLiteral("Este código de login já foi usado. Inicie um novo login no QUILTA."),
                  QStringLiteral("このログインコードは使用済みです。QUILTA からログインをやり直してください。"),
                  QStringLiteral("This sign-in code has already been used. Start sign-in again in QUILTA."));
    if (code == QLatin1String("social_code_expired"))
        return tr(QStringLiteral("O código de login expirou. Inicie um novo login no QUILTA."),
                  QStringLiteral("ログインコードの有効期限が切れました。QUILTA からやり直してください。"),
                  QStringLiteral("The sign-in code expired. Start sign-in again in QUILTA."));
    if (code == QLatin1String("social_state_mismatch"))
        return tr(QStringLiteral("O retorno pertence a outra tentativa de login. Feche as abas de login e tente novamente pelo QUILTA."),
                  QStringLiteral("別のログイン操作の応答です。ログインタブを閉じ、QUILTA からやり直してください。"),
                  QStringLiteral("The response belongs to another sign-in attempt. Close the sign-in tabs and try again from QUILTA."));
    // Two codes share this text, as both tell of access the server could not save. A failure to
    // save on the device has its own code, "device_storage", and its own text below.
    if (code == QLatin1String("social_code_storage") || code == QLatin1String("token_issue_failed"))
        return tr(QStringLiteral("O servidor não conseguiu registrar o acesso. Tente novamente; se continuar, relate o problema."),
                  QStringLiteral("サーバーでアクセスを保存できませんでした。再試行し、続く場合は問題を報告してください。"),
                  QStringLiteral("The server could not save your access. Try again; if it continues, report the problem."));
    if (code == QLatin1String("account_inactive"))
        return tr(QStringLiteral("Esta conta está inativa. Consulte o administrador."),
                  QStringLiteral("このアカウントは無効です。管理者にお問い合わせください。"),
                  QStringLiteral("This account is inactive. Contact your administrator."));
    if (code == QLatin1String("network"))
        return tr(QStringLiteral("Não foi possível contatar o servidor. Verifique a conexão e tente novamente."),
                  QStringLiteral("サーバーに接続できません。接続を確認して再試行してください。"),
                  QStringLiteral("Could not contact the server. Check your connection and try again."));
    if (code == QLatin1String("device_storage"))
        return tr(QStringLiteral("O login foi autorizado, mas o QUILTA não conseguiu guardar o acesso neste aparelho."),
                  QStringLiteral("認証されましたが、この端末にアクセスを保存できませんでした。"),
                  QStringLiteral("Sign-in was authorized, but QUILTA could not save access on this device."));
    // The code is a general word but the text speaks of Google account links, so a "conflict" from
    // another operation would get a misleading sentence here.
    if (code == QLatin1String("conflict"))
        return tr(QStringLiteral("Este Google já possui outro vínculo. Consulte o administrador."),
                  QStringLiteral("この Google アカウントには別の連携があります。管理者にお問い合わせください。"),
                  QStringLiteral("This Google account has a different link. Contact your administrator."));
    // A new server code ends here until it gets a branch; the empty text lets the caller notice
    // that and show something of its own.
    return {};
}

}  // namespace quilta

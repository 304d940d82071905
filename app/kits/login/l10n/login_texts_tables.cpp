// The login kit's text tables. The provider names read the same in every language.
#include "kits/login/login_texts.h"

namespace quilta::login_l10n {

namespace {

QHash<QString, QString> withProviders(std::initializer_list<std::pair<const char*, const char*>> rows) {
    QHash<QString, QString> table{
        {QStringLiteral("dorvex"), QStringLiteral("DORVEX")},
        {QStringLiteral("google"), QStringLiteral("Google")},
        {QStringLiteral("apple"), QStringLiteral("Apple")},
        {QStringLiteral("facebook"), QStringLiteral("Facebook")},
    };
    for (const auto& [key, text] : rows) table.insert(QString::fromUtf8(key), QString::fromUtf8(text));
    return table;
}

}  // namespace

const QHash<QString, QString>& english() {
    static const QHash<QString, QString> table = withProviders({
        {"or", "or continue with"},
        {"soon", "soon"},
        {"soon_title", "Coming soon"},
        {"forgot", "Forgot your password?"},
        {"dorvex_title", "Sign in with your DORVEX account"},
        {"google_title", "Sign in with Google"},
        {"apple_title", "Sign in with Apple"},
        {"facebook_title", "Sign in with Facebook"},
        {"err_cancelled", "Sign-in was cancelled."},
        {"err_failed", "Could not complete sign-in. Please try again."},
        {"err_not_linked", "No active account uses this email. Sign in with email and password or ask your administrator."},
        {"err_unverified", "The provider did not verify this email."},
        {"err_ambiguous", "More than one account uses this email. Contact your administrator."},
        {"err_disabled", "This sign-in option is not available yet."},
        {"err_expired", "Sign-in took too long. Please try again."},
        {"err_workspace", "To sign in with Google, first enter your company workspace."},
    });
    return table;
}

const QHash<QString, QString>& portuguese() {
    static const QHash<QString, QString> table = withProviders({
        {"or", "ou entre com"},
        {"soon", "em breve"},
        {"soon_title", "Disponível em breve"},
        {"forgot", "Esqueci minha senha"},
        {"dorvex_title", "Entrar com a conta DORVEX"},
        {"google_title", "Entrar com Google"},
        {"apple_title", "Entrar com Apple"},
        {"facebook_title", "Entrar com Facebook"},
        {"err_cancelled", "O login foi cancelado."},
        {"err_failed", "Não foi possível concluir o login. Tente de novo."},
        {"err_not_linked", "Nenhuma conta ativa usa este e-mail. Entre com e-mail e senha ou peça acesso ao administrador."},
        {"err_unverified", "O provedor não confirmou este e-mail."},
        {"err_ambiguous", "Há mais de uma conta com este e-mail. Fale com o administrador."},
        {"err_disabled", "Esta forma de login ainda não está disponível."},
        {"err_expired", "O login demorou demais. Tente de novo."},
        {"err_workspace", "Para entrar com Google, informe primeiro o ambiente da sua empresa."},
    });
    return table;
}

const QHash<QString, QString>& japanese() {
    static const QHash<QString, QString> table = withProviders({
        {"or", "または次でログイン"},
        {"soon", "近日公開"},
        {"soon_title", "近日対応予定"},
        {"forgot", "パスワードをお忘れですか？"},
        {"dorvex_title", "DORVEX アカウントでログイン"},
        {"google_title", "Google でログイン"},
        {"apple_title", "Apple でサインイン"},
        {"facebook_title", "Facebook でログイン"},
        {"err_cancelled", "ログインがキャンセルされました。"},
        {"err_failed", "ログインを完了できませんでした。もう一度お試しください。"},
        {"err_not_linked", "このメールアドレスを使う有効なアカウントがありません。メールとパスワードでログインするか、管理者にお問い合わせください。"},
        {"err_unverified", "このメールアドレスは確認されていません。"},
        {"err_ambiguous", "同じメールのアカウントが複数あります。管理者にご連絡ください。"},
        {"err_disabled", "このログイン方法はまだご利用いただけません。"},
        {"err_expired", "時間切れです。もう一度お試しください。"},
        {"err_workspace", "Google でログインするには、先に会社の環境を入力してください。"},
    });
    return table;
}

const QHash<QString, QString>& filipino() {
    static const QHash<QString, QString> table = withProviders({
        {"or", "o magpatuloy gamit ang"},
        {"soon", "malapit na"},
        {"soon_title", "Malapit nang magamit"},
        {"forgot", "Nakalimutan ang password?"},
        {"dorvex_title", "Mag-sign in gamit ang DORVEX account"},
        {"google_title", "Mag-sign in gamit ang Google"},
        {"apple_title", "Mag-sign in gamit ang Apple"},
        {"facebook_title", "Mag-sign in gamit ang Facebook"},
        {"err_cancelled", "Kinansela ang pag-sign in."},
        {"err_failed", "Hindi makumpleto ang pag-sign in. Subukan muli."},
        {"err_not_linked", "Walang aktibong account na gumagamit ng email na ito."},
        {"err_unverified", "Hindi na-verify ng provider ang email na ito."},
        {"err_ambiguous", "Higit sa isang account ang gumagamit ng email na ito."},
        {"err_disabled", "Hindi pa available ang paraang ito ng pag-sign in."},
        {"err_expired", "Masyadong natagalan. Subukan muli."},
        {"err_workspace", "Para mag-sign in gamit ang Google, ilagay muna ang workspace ng inyong kumpanya."},
    });
    return table;
}

}  // namespace quilta::login_l10n

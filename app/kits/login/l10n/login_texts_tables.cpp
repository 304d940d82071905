// The login kit's text tables. The provider names read the same in every language.
#include "kits/login/login_texts.h"

namespace quilta::login_l10n {

namespace {

// Builds one language's table: the provider names first, which label() reads under the bare
// provider key, then the rows. Both halves of a row are decoded as UTF-8, which the accented and
// Asian texts need. The table keeps its own QString copies, so nothing in it points back into the
// temporary row list.
QHash<QString, QString> withProviders(std::initializer_list<std::pair<const char*, const char*>> rows) {
    // These keys must equal what providerName() returns; a provider without an entry here would
    // get an empty label in each language.
    QHash<QString, QString> table{
        {QStringLiteral("dorvex"), QStringLiteral("DORVEX")},
        {QStringLiteral("google"), QStringLiteral("Google")},
        {QStringLiteral("apple"), QStringLiteral("Apple")},
        {QStringLiteral("facebook"), QStringLiteral("Facebook")},
    };
    // insert() replaces an existing entry, so a row keyed "google" would override the shared name
    // for that language, and of two rows with the same key the later one silently wins.
    for (const auto& [key, text] : rows) table.insert(QString::fromUtf8(key), QString::fromUtf8(text));
    return table;
}

}  // namespace

// Serves each code that forLanguage() does not recognise. The fallback works for a whole table,
// not for a single key: a key absent from another language's table gives an empty text there, not
// the English one. A new key therefore has to go into all seven tables, which now hold the same 16
// rows plus the four provider names.
const QHash<QString, QString>& english() {
    // Built on the first call and kept until the program ends; C++ runs this initialisation once
    // even when several threads arrive together. VarenoLoginTexts stores a pointer to the table,
    // so it has to remain a static object and must not become a value built per call.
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

// The "_title" rows are found by a composed key: title() appends "_title" to the provider's name,
// so google reads "google_title" and shows "Entrar com Google". Renaming such a row breaks the
// look-up without a compile error.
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

// Chosen by both "ja" and "jp". The Apple title says サインイン where the other three titles say ログイン,
// so a blanket replacement of the login wording does not treat the four alike.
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

// Chosen by both "fil" and "tl". The "err_failed" row has a second role in each table: error()
// falls back to it within the same language, so a code without a row reads "Hindi makumpleto ang
// pag-sign in. Subukan muli." here. Without that row an unknown code would show nothing.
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

// Simplified characters. "soon" and "soon_title" hold the same text, yet both rows are needed
// because soon() and soonTitle() look up separate keys.
const QHash<QString, QString>& chinese() {
    static const QHash<QString, QString> table = withProviders({
        {"or", "或使用以下方式继续"},
        {"soon", "即将推出"},
        {"soon_title", "即将推出"},
        {"forgot", "忘记密码？"},
        {"dorvex_title", "使用 DORVEX 账号登录"},
        {"google_title", "使用 Google 登录"},
        {"apple_title", "通过 Apple 登录"},
        {"facebook_title", "使用 Facebook 登录"},
        {"err_cancelled", "登录已取消。"},
        {"err_failed", "无法完成登录，请重试。"},
        {"err_not_linked", "没有使用此邮箱的有效账号。请使用邮箱和密码登录，或联系管理员。"},
        {"err_unverified", "该服务商未验证此邮箱。"},
        {"err_ambiguous", "有多个账号使用此邮箱，请联系管理员。"},
        {"err_disabled", "此登录方式暂不可用。"},
        {"err_expired", "登录用时过长，请重试。"},
        {"err_workspace", "要使用 Google 登录，请先输入贵公司的工作区。"},
    });
    return table;
}

// Texts are returned exactly as stored, with no placeholders filled in. "err_workspace" therefore
// has Google written into its wording, and the same message for another provider would need a key
// of its own. The file must stay saved as UTF-8, since the literals' bytes go straight to
// fromUtf8().
const QHash<QString, QString>& vietnamese() {
    static const QHash<QString, QString> table = withProviders({
        {"or", "hoặc tiếp tục với"},
        {"soon", "sắp có"},
        {"soon_title", "Sắp ra mắt"},
        {"forgot", "Quên mật khẩu?"},
        {"dorvex_title", "Đăng nhập bằng tài khoản DORVEX"},
        {"google_title", "Đăng nhập bằng Google"},
        {"apple_title", "Đăng nhập bằng Apple"},
        {"facebook_title", "Đăng nhập bằng Facebook"},
        {"err_cancelled", "Đã hủy đăng nhập."},
        {"err_failed", "Không thể hoàn tất đăng nhập. Vui lòng thử lại."},
        {"err_not_linked", "Không có tài khoản nào đang hoạt động dùng email này. Hãy đăng nhập bằng email và mật khẩu hoặc liên hệ quản trị viên."},
        {"err_unverified", "Nhà cung cấp chưa xác minh email này."},
        {"err_ambiguous", "Có nhiều tài khoản dùng email này. Vui lòng liên hệ quản trị viên."},
        {"err_disabled", "Cách đăng nhập này chưa khả dụng."},
        {"err_expired", "Đăng nhập quá lâu. Vui lòng thử lại."},
        {"err_workspace", "Để đăng nhập bằng Google, trước tiên hãy nhập không gian làm việc của công ty bạn."},
    });
    return table;
}

// A further language takes a function like this one, its declaration in login_texts.h and a branch
// in forLanguage(); without the branch its code would read the English table. The order of the
// rows has no effect, because the result is a hash.
const QHash<QString, QString>& spanish() {
    static const QHash<QString, QString> table = withProviders({
        {"or", "o continúa con"},
        {"soon", "pronto"},
        {"soon_title", "Disponible pronto"},
        {"forgot", "¿Olvidaste tu contraseña?"},
        {"dorvex_title", "Inicia sesión con tu cuenta de DORVEX"},
        {"google_title", "Iniciar sesión con Google"},
        {"apple_title", "Iniciar sesión con Apple"},
        {"facebook_title", "Iniciar sesión con Facebook"},
        {"err_cancelled", "Se canceló el inicio de sesión."},
        {"err_failed", "No se pudo completar el inicio de sesión. Inténtalo de nuevo."},
        {"err_not_linked", "Ninguna cuenta activa usa este correo. Inicia sesión con correo y contraseña o consulta a tu administrador."},
        {"err_unverified", "El proveedor no verificó este correo."},
        {"err_ambiguous", "Hay más de una cuenta con este correo. Contacta con tu administrador."},
        {"err_disabled", "Esta forma de iniciar sesión aún no está disponible."},
        {"err_expired", "El inicio de sesión tardó demasiado. Inténtalo de nuevo."},
        {"err_workspace", "Para iniciar sesión con Google, primero indica el espacio de trabajo de tu empresa."},
    });
    return table;
}

}  // namespace quilta::login_l10n

#pragma once
// The sign-in page: e-mail and password, the social providers' row, the browser-wait row of a
// social sign-in, and the way to sign-up. The root view shows it while no session is stored and
// learns of a sign-in through `loggedIn` (or the onLoggedIn callback); the session change itself
// comes from Session::I().
#include "app_export.h"
#include "login_state.h"

#include <QtWidgets/QWidget>

class QLabel;
class QLineEdit;
class QStackedWidget;

namespace quilta {

class KButton;
class Spinner;
class VarenoSocialRow;
class VarenoForgotPasswordLink;
class SignupScreen;

class QUILTA_APP_EXPORT LoginScreen : public QWidget {
    Q_OBJECT
public:
    // Puts a page on the navigator; none: the page is shown in place of the form until it
    // closes itself.
    using PushPage = std::function<void(QWidget* page)>;

    explicit LoginScreen(bool sessionExpired = false, std::function<void()> onLoggedIn = {}, QWidget* parent = nullptr);
    ~LoginScreen() override;

    LoginScreenState& state() { return *state_; }
    void setOpenExternal(LoginScreenState::OpenExternal open) { state_->openExternal = std::move(open); }
    void setShowAndFocus(std::function<void()> show) { state_->showAndFocus = std::move(show); }
    void setPushPage(PushPage push) { pushPage_ = std::move(push); }

    // Opens the sign-up page (the "No account? Create one" link).
    void openSignup();
    SignupScreen* signupPage() const;

    // The e-mail of the user whose session expired, so that only the password is asked again.
    void fillEmail(const QString& email);

    QLineEdit* emailField() const { return email_; }
    QLineEdit* passwordField() const { return password_; }
    KButton* submitButton() const { return submit_; }

signals:
    void loggedIn();

protected:
    void paintEvent(QPaintEvent* event) override;
    // The e-mail field has the focus when the page shows (the first field of the form); the
    // password field when the e-mail is already filled in.
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void sync();

    LoginScreenState* state_;
    PushPage pushPage_;
    QStackedWidget* stack_ = nullptr;
    QWidget* formPage_ = nullptr;
    QLineEdit* email_ = nullptr;
    QLineEdit* password_ = nullptr;
    QLabel* emailError_ = nullptr;
    QLabel* passwordError_ = nullptr;
    QLabel* error_ = nullptr;
    QWidget* expired_ = nullptr;
    KButton* submit_ = nullptr;
    Spinner* submitSpinner_ = nullptr;
    VarenoSocialRow* social_ = nullptr;
    QWidget* waitRow_ = nullptr;
    KButton* signup_ = nullptr;
    class EyeButton;
    QWidget* eye_ = nullptr;
};

// The name the desktop frame knows this page by.
using SignInScreen = LoginScreen;

}  // namespace quilta

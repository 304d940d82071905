#pragma once
// The sign-up page: kind of account, names, e-mail, password and terms; then the 6-digit code
// sent by e-mail; then a sign-in with the new account.
#include "app_export.h"
#include "signup_state.h"

#include <QtWidgets/QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace quilta {

class FilterChips;
class KButton;
class Spinner;

class QUILTA_APP_EXPORT SignupScreen : public QWidget {
    Q_OBJECT
public:
    explicit SignupScreen(std::function<void()> onDone = {}, QWidget* parent = nullptr);
    ~SignupScreen() override;

    SignupState& state() { return *state_; }
    void setOpenExternal(std::function<bool(const QUrl&)> open) { openExternal_ = std::move(open); }

    QLineEdit* field(const QString& key) const;  // "signup-name", "signup-email", …
    KButton* submitButton() const { return submit_; }
    // Back to the sign-in form (the bar's arrow and Escape); nothing while a request is under way.
    void leave();

signals:
    // The page asks to be closed (back, or done).
    void closeRequested();

private:
    void build();
    void sync();
    void pullTexts();

    SignupState* state_;
    std::function<bool(const QUrl&)> openExternal_;
    QWidget* inviteNote_ = nullptr;
    QWidget* formStep_ = nullptr;
    QWidget* codeStep_ = nullptr;
    FilterChips* kind_ = nullptr;
    QWidget* companyRow_ = nullptr;
    QLineEdit* company_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* email_ = nullptr;
    QLineEdit* pass_ = nullptr;
    QLineEdit* pass2_ = nullptr;
    QLineEdit* code_ = nullptr;
    QCheckBox* terms_ = nullptr;
    QLabel* message_ = nullptr;
    QLabel* error_ = nullptr;
    KButton* back_ = nullptr;
    KButton* submit_ = nullptr;
    Spinner* spinner_ = nullptr;
};

}  // namespace quilta

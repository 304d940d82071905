#pragma once
// The mailbox password page: three masked fields (current, new, confirmation), the warning box and
// the mailbox's note; "pf_pw_go" checks the new password (at least 8 characters as typed, the
// confirmation equal) and sends POST "password/change". Success shows the result view with the
// reply's "message" (else "pf_pw_registered"); the fields are emptied then and when the page goes.
#include "app_export.h"

#include <QCoro/QCoroTask>
#include <QtWidgets/QWidget>

class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace lettra {

class QUILTA_APP_EXPORT PasswordPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinLength = 8;

    explicit PasswordPage(QWidget* parent = nullptr);
    ~PasswordPage() override;

    // The local checks: the text key of the refusal, or empty when the pair may be sent.
    static QString refusal(const QString& next, const QString& confirmation);

    QLineEdit* current() const { return current_; }
    QLineEdit* next() const { return next_; }
    QLineEdit* confirmation() const { return confirmation_; }
    QPushButton* goButton() const { return go_; }
    bool busy() const { return busy_; }
    // Empty while the form shows.
    QString result() const { return result_; }
    QCoro::Task<void> go();

private:
    void setBusy(bool on);
    void clearFields();
    void showResult();
    QLineEdit* current_;
    QLineEdit* next_;
    QLineEdit* confirmation_;
    QPushButton* go_;
    QStackedWidget* views_;
    QWidget* resultView_ = nullptr;
    bool busy_ = false;
    QString result_;
};

}  // namespace lettra

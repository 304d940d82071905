#pragma once
// The personal-contacts page ("Add contact"): requests received, the search by ID with the
// person found, the pasted invite link, the own ID, link and QR with its settings, the e-mail
// invitation, requests sent and blocked people. Shows ContactsController's state; the three
// inputs belong to the page and keep their text across updates.
#include "app_export.h"
#include "screens/contacts/contacts_state.h"

#include <QCoro/QCoroTask>
#include <QtWidgets/QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QStackedLayout;
class QVBoxLayout;

namespace quilta {

class KAppBar;
class KButton;
class QrView;
class RefreshArea;
class SettingsRow;
class Spinner;

class QUILTA_APP_EXPORT ContactsScreen : public QWidget {
    Q_OBJECT
public:
    explicit ContactsScreen(std::function<void(qint64)> onOpenConversation, QWidget* parent = nullptr);

    ContactsController* controller() const { return controller_; }
    QLineEdit* idInput() const { return idInput_; }
    QLineEdit* linkInput() const { return linkInput_; }
    QLineEdit* emailInput() const { return emailInput_; }
    QLabel* notice() const { return notice_; }
    QLabel* emailError() const { return emailError_; }
    QrView* qrView() const { return qr_; }
    // Runs the change-ID dialog (public so that tests can drive it).
    QCoro::Task<void> editHandle();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render();
    void placeNotice();
    void fillPeople(QVBoxLayout* box, const QList<ChatUser>& people, bool incoming);
    void fillFound();
    void fillBlocked();
    QCoro::Task<void> addByLink();
    QCoro::Task<void> inviteEmail();

    ContactsController* controller_;
    KAppBar* bar_;
    Spinner* barSpinner_;
    QStackedLayout* stack_;
    RefreshArea* area_;
    QWidget* holder_ = nullptr;
    QLabel* notice_;
    QLabel* notEligible_;
    QWidget* received_;
    QVBoxLayout* receivedRows_;
    QLineEdit* idInput_;
    KButton* searchButton_;
    QWidget* found_;
    QVBoxLayout* foundBox_;
    QLineEdit* linkInput_;
    KButton* linkAdd_;
    QWidget* own_;
    QLabel* myId_;
    QrView* qr_;
    SettingsRow* findMe_;
    KButton* newLink_;
    QLineEdit* emailInput_;
    KButton* emailSend_;
    QLabel* emailError_;
    QWidget* sent_;
    QVBoxLayout* sentRows_;
    QWidget* blocked_;
    QVBoxLayout* blockedRows_;
};

}  // namespace quilta

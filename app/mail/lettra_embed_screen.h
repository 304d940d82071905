#pragma once
// The mail module's root view: "Opening your mailbox…" while the session starts, the failure
// view with Try again and the web client's address, the signed-out view with Sign in after the
// module's sign-in ended, or the mailbox home (a switch of mailbox starts it again at the new
// inbox, keeping the pages open over it). It hosts the module's message bar.
#include "app_export.h"
#include "mail/core/app_state.h"
#include "mail/screens/home_screen.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

class QStackedWidget;

class QVBoxLayout;

namespace lettra {


class QUILTA_APP_EXPORT LettraEmbedScreen : public QWidget {
    Q_OBJECT
public:
    LettraEmbedScreen(LettraHost* host, std::function<void()> onBack, QString webUrl, QWidget* parent = nullptr);

    // "starting", "failed", "signed_out" or "running".
    QString stateName() const { return shown_; }
    HomeScreen* home() const { return home_; }
    bool retrying() const { return retrying_; }
    void retry();
    void setOnBack(std::function<void()> onBack);

private:
    void follow();
    QCoro::Task<void> runRetry();
    QCoro::Task<void> runStart();
    QWidget* buildFrame(QWidget* content);
    QWidget* buildStarting();
    QWidget* buildFailed();
    QWidget* buildSignedOut();
    QVBoxLayout* messageColumn(QWidget* box, const QString& headline, const QString& headlineName);

    LettraHost* host_;
    std::function<void()> onBack_;
    QString webUrl_;
    bool retrying_ = false;
    QString shown_;
    QString homeAccount_;
    QStackedWidget* stack_;
    QPointer<HomeScreen> home_;
    QPointer<QWidget> other_;
};

}  // namespace lettra

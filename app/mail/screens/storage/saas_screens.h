#pragma once
// The mailbox plan's storage and sending limits (GET "saas/me" on the mail server).
//
// SaasQuotaBanner: the strip above the mailbox list's messages. It asks once when made, takes no
// space unless a hosted mailbox reports the level "warn" or "critical" (amber, with the
// percentage) or "full" (red), ignores failures, and opens the plan page when tapped.
//
// MailboxPlanScreen: the plan page: the level's notice, the mailbox card (plan name, usage bar
// in the level's colour, figures, what happens as the mailbox fills), the sending limits when the
// plan has any, and who manages the plan. Refresh (the bar's button or F5) asks again and shows
// the progress ring meanwhile; a failure or a mailbox without a plan shows the empty state.
#include "app_export.h"
#include "core/base/scoped_connection.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonObject>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <optional>

class QLabel;
class QStackedWidget;

namespace lettra {

class KIconButton;

class QUILTA_APP_EXPORT SaasQuotaBanner : public QAbstractButton {
    Q_OBJECT
public:
    explicit SaasQuotaBanner(QWidget* parent = nullptr);

    // The quota of a hosted mailbox once the answer came (none before, on failure or without a plan).
    const std::optional<QJsonObject>& quota() const { return quota_; }
    // Whether the strip is shown, and its text.
    bool shown() const { return shown_; }
    QString text() const;
    QColor strip() const;
    QColor ink() const;
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    // A tap on the strip: the plan page should open.
    void openPlan();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QCoro::Task<void> ask();
    void apply(const QJsonObject& reply);

    std::optional<QJsonObject> quota_;
    bool shown_ = false;
    QLabel* icon_;
    QLabel* text_;
    quilta::ScopedConnection langChanged_;
};

class QUILTA_APP_EXPORT MailboxPlanScreen : public QWidget {
    Q_OBJECT
public:
    explicit MailboxPlanScreen(QWidget* parent = nullptr);

    // "loading", "empty" or "plan".
    QString bodyState() const { return bodyState_; }
    // The answer shown (when the state is "plan").
    const QJsonObject& info() const { return info_; }
    // Asks again; the page shows the progress ring until the answer.
    void refresh();
    KIconButton* refreshButton() const { return refresh_; }

Q_SIGNALS:
    // The back arrow when the page is not on a settings page stack.
    void closed();

private:
    QCoro::Task<void> ask(int generation);
    void showLoading();
    void showEmpty();
    void showPlan();

    QStackedWidget* body_;
    KIconButton* refresh_;
    QString bodyState_;
    QJsonObject info_;
    int generation_ = 0;
};

}  // namespace lettra

#pragma once
// ModuleDetailScreen: one quote, ticket or problem report: header with status and tags, the
// quote's money summary and item lines, the labelled fields, the description, the attachments
// (opened in DocumentViewerScreen), the report's confirm/reopen actions and the ticket's
// comments. Pull-to-refresh reloads silently. Leaving the page pops it with `changed` (true
// after a comment or a report action here), so the list reloads only then.
#include "app_export.h"
#include "shell/navigator.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

class QPlainTextEdit;
class QStackedWidget;
class QVBoxLayout;

namespace quilta {

class KAppBar;
class KButton;
class IconBtn;
class ModuleDetailController;
class RefreshArea;

class QUILTA_APP_EXPORT ModuleDetailScreen : public QWidget, public PopGuard {
    Q_OBJECT
public:
    ModuleDetailScreen(QString moduleKey, qint64 id, QWidget* parent = nullptr);
    ~ModuleDetailScreen() override;

    ModuleDetailController* controller() const { return controller_; }
    // "not_found", "forbidden", "loading", "error" or "record".
    QString bodyState() const { return bodyState_; }
    // The record page's blocks in order ("header", "money", "fields", "description", "items",
    // "files", "report_actions", "comments").
    QStringList blocks() const { return blocks_; }
    KAppBar* bar() const { return bar_; }
    IconBtn* openInDorvexButton() const { return openWeb_; }
    QPlainTextEdit* commentField() const { return comment_; }
    QPlainTextEdit* reasonField() const { return reason_; }
    bool reopening() const { return reopening_; }
    KButton* confirmButton() const { return confirmBtn_; }
    KButton* reopenButton() const { return reopenBtn_; }
    KButton* cancelReopenButton() const { return cancelBtn_; }
    KButton* sendButton() const { return sendBtn_; }

    void sendComment();
    void confirm();
    void reopen();
    void cancelReopen();
    // Pops the page with the `changed` result.
    void leave();
    bool mayPop() override;

private:
    void refresh();
    QWidget* buildRecord();
    QWidget* buildFiles();
    QWidget* buildReportActions();
    QWidget* buildComments();
    void park(QWidget* w);
    void updateSendEnabled();
    void updateReopenEnabled();

    QString moduleKey_;
    qint64 id_;
    QPointer<ModuleDetailController> controller_;
    KAppBar* bar_ = nullptr;
    IconBtn* openWeb_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QWidget* stateHost_ = nullptr;
    RefreshArea* recordArea_ = nullptr;
    QPlainTextEdit* comment_ = nullptr;
    QPlainTextEdit* reason_ = nullptr;
    KButton* confirmBtn_ = nullptr;
    KButton* reopenBtn_ = nullptr;
    KButton* cancelBtn_ = nullptr;
    KButton* sendBtn_ = nullptr;
    bool reopening_ = false;
    bool leaving_ = false;
    QString bodyState_;
    QStringList blocks_;
};

}  // namespace quilta

#pragma once
// The page of one problem report: header (status, type, reopen count, review mark, subject,
// reporter, dates), the card waiting for the reporter (confirm, complete on behalf, reopen), the
// status options the server offers, the report's text and context, its files, the resolution,
// linked tasks and the conversation with a comment composer. Cards sit in a centred 960-px
// column when the page is wider than 1000 px. Refresh: its button, a pull at the top or F5.
#include "app_export.h"
#include "screens/reports/report_view_state.h"

#include <QCoro/QCoroTask>
#include <QtWidgets/QWidget>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QStackedWidget;
class QVBoxLayout;

namespace quilta {

class KAppBar;
class KButton;
class IconBtn;
class RefreshArea;

// Side padding of the card column: half of (width − 960) above 1000 px, else 12.
QUILTA_APP_EXPORT int reportSidePadding(int width);

class QUILTA_APP_EXPORT ReportViewScreen : public QWidget {
    Q_OBJECT
public:
    explicit ReportViewScreen(qint64 id, QWidget* parent = nullptr);
    ~ReportViewScreen() override;

    // The file picker (tests answer it): local paths chosen, empty when cancelled.
    static std::function<QStringList(QWidget*)>& filePicker();

    ReportViewState& state() { return *state_; }
    KAppBar* bar() const { return bar_; }
    QPlainTextEdit* commentEdit() const { return comment_; }
    KButton* sendButton() const { return send_; }
    KButton* attachButton() const { return attach_; }
    // "loading", "error" or "cards".
    QString bodyKind() const;
    // The cards' object names in order ("report-card-header", …).
    QStringList cardNames() const;
    QWidget* cardColumn() const { return column_; }

    // The user actions.
    QCoro::Task<void> setStatus(QJsonObject option);
    QCoro::Task<void> confirm();
    QCoro::Task<void> reopen();
    QCoro::Task<void> send();
    void pick();
    // Opens a report file or a comment attachment on its own page.
    void openFile(const QJsonObject& file);
    void openUrl(const QString& url, const QString& name, bool isImage);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void rebuildCards();
    void rebuildPending();
    void applyPadding();
    QWidget* headerCard();
    QWidget* waitingCard();
    QWidget* statusCard();
    QWidget* reportCard();
    QWidget* filesCard();
    QWidget* resolutionCard();
    QWidget* linkedCard();
    QWidget* conversationCard();
    QWidget* eventBox(const QJsonObject& event, bool first);
    QWidget* fileTile(const QJsonObject& file);
    QWidget* buildComposer();

    ReportViewState* state_;
    KAppBar* bar_;
    IconBtn* webBtn_;
    QStackedWidget* body_;
    QWidget* errorPage_;
    RefreshArea* area_;
    QWidget* column_ = nullptr;
    QVBoxLayout* columnLayout_ = nullptr;
    QWidget* composer_;
    QPlainTextEdit* comment_;
    QWidget* pendingRow_;
    KButton* attach_;
    KButton* send_;
    QString cardsSig_;
};

}  // namespace quilta

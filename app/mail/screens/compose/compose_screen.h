#pragma once
// The full page on which the user writes a new mail, a reply, a reply to all or a forward: the
// three address lines, the subject, the formatting toolbar, the rich body, the quote preview,
// the file note, the signature preview, the attached files and the footer with Send, Attach and
// Schedule. It shows a ComposeState and emits closed(result): true after the mail went to the
// send job or was scheduled (the caller reloads), false after Close or Minimise.
#include "app_export.h"
#include "mail/screens/compose/compose_state.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace lettra {

class CcToggle;
class FmtButton;
class RecipientField;
class RichBodyEdit;
class ScheduleDialog;

class QUILTA_APP_EXPORT ComposeScreen : public QWidget {
    Q_OBJECT
public:
    ComposeScreen(AppState& session, ComposeParams params, QWidget* parent = nullptr);
    ~ComposeScreen() override;

    ComposeState* state() const { return state_; }
    bool isReadOnlyPage() const { return readOnlyPage_; }
    RecipientField* toField() const { return toField_; }
    RecipientField* ccField() const { return ccField_; }
    RecipientField* bccField() const { return bccField_; }
    QLineEdit* subjectInput() const { return subject_; }
    RichBodyEdit* bodyEdit() const { return body_; }
    FmtButton* fmtButton(int index) const { return index >= 0 && index < fmt_.size() ? fmt_.at(index) : nullptr; }
    QPushButton* sendButton() const { return send_; }
    QString quoteShown() const;

    void requestClose();
    void requestMinimize();
    void openSchedule();
    void insertLink();
    // The link dialog's answer made into a URL: trimmed, "https://" in front when it has no
    // "http://" or "https://"; nothing for an empty answer or "https://" alone.
    static std::optional<QString> completeLink(const QString& answer);

    // The file choosers (tests replace them): local paths chosen, empty when cancelled.
    static std::function<QStringList(QWidget*, bool photos)>& filePicker();
    void attachPaths(const QStringList& paths);

signals:
    void closed(bool result);

protected:
    // Escape pressed inside the composer is the composer's (Back through Close), before any
    // Escape of the window around it.
    bool event(QEvent* event) override;

private:
    void buildReadOnly();
    void buildComposer();
    void refresh();
    void refreshAttachments();
    void openAttachMenu();

    QPointer<ComposeState> state_;
    bool readOnlyPage_ = false;
    bool done_ = false;
    RecipientField* toField_ = nullptr;
    RecipientField* ccField_ = nullptr;
    RecipientField* bccField_ = nullptr;
    CcToggle* ccToggle_ = nullptr;
    CcToggle* bccToggle_ = nullptr;
    QLineEdit* subject_ = nullptr;
    RichBodyEdit* body_ = nullptr;
    QList<FmtButton*> fmt_;
    QWidget* quoteBox_ = nullptr;
    QLabel* quoteHead_ = nullptr;
    QLabel* quoteText_ = nullptr;
    QWidget* attList_ = nullptr;
    QVBoxLayout* attLayout_ = nullptr;
    QPushButton* send_ = nullptr;
    QWidget* attachButton_ = nullptr;
    QWidget* scheduleButton_ = nullptr;
    QWidget* minimize_ = nullptr;
    QWidget* close_ = nullptr;
    QLabel* status_ = nullptr;
    QProgressBar* progress_ = nullptr;
    int shownAtts_ = -1;
};

}  // namespace lettra

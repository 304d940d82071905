#pragma once
// The folder manager's dialogs: the name dialog (title, one field with its label and hint, Cancel
// and the confirm button; it gives the trimmed text or nothing), the move sheet (the top level
// and the folders a folder may move under) and the action sheet of one folder (its colour row,
// new subfolder, rename, move and delete in red). Each deletes itself when closed; the one open
// is reachable for tests.
#include "app_export.h"
#include "mail/core/models.h"
#include "mail/screens/folders/folders_state.h"

#include <QtCore/QPointer>
#include <QtWidgets/QDialog>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;

namespace lettra {

class QUILTA_APP_EXPORT FolderNameDialog : public QDialog {
    Q_OBJECT
public:
    FolderNameDialog(QWidget* parent, const FolderNamePrompt& prompt);
    QLineEdit* field() const { return field_; }
    QPushButton* confirmButton() const { return confirm_; }
    QPushButton* cancelButton() const { return cancel_; }
    // Opens window-modally; `onDone` gets the trimmed text (confirm or Enter) or nothing.
    static FolderNameDialog* ask(QWidget* parent, const FolderNamePrompt& prompt, FoldersState::NameAnswer onDone);
    static FolderNameDialog* current();

private:
    QLineEdit* field_;
    QPushButton* confirm_;
    QPushButton* cancel_;
};

class QUILTA_APP_EXPORT FolderMoveSheet : public QDialog {
    Q_OBJECT
public:
    FolderMoveSheet(QWidget* parent, const MailFolder& folder, const QList<MailFolder>& targets);
    // The rows: "lettra-move-root" and "lettra-move-<path>"; a check on the current parent.
    QStringList rowNames() const { return rows_; }
    QStringList checkedRows() const { return checked_; }
    void choose(const QString& parent);
    const std::optional<QString>& choice() const { return choice_; }
    static FolderMoveSheet* ask(QWidget* parent, const MailFolder& folder, const QList<MailFolder>& targets,
                                FoldersState::ParentAnswer onDone);
    static FolderMoveSheet* current();

private:
    QStringList rows_;
    QStringList checked_;
    std::optional<QString> choice_;
};

class QUILTA_APP_EXPORT FolderActionSheet : public QDialog {
    Q_OBJECT
public:
    FolderActionSheet(QWidget* parent, const MailFolder& folder, const QStringList& palette);
    // The swatches in palette order ("lettra-swatch-<i>") and the one marked, or -1.
    int markedSwatch() const { return marked_; }
    static FolderActionSheet* current();

signals:
    // The sheet has closed; then one of these runs.
    void colourPicked(const QString& colour);
    void newSubfolder();
    void renameAsked();
    void moveAsked();
    void deleteAsked();

private:
    int marked_ = -1;
};

}  // namespace lettra

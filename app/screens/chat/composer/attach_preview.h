#pragma once
// The step between choosing files and sending them: the batch with a large preview of one file,
// thumbnails to switch, remove or add files, one caption, and then the delivery's progress until
// every file is handed over. A failed attempt freezes the list and caption, so Send retries the
// same batch where it stopped.
#include "app_export.h"
#include "attachment_delivery.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QHBoxLayout;

namespace quilta {

class IconBtn;
class KButton;
class LocalAttachmentPreview;
class SendButton;

using PreviewSendFn =
    std::function<QCoro::Task<void>(AttachPreviewResult, AttachmentDelivery::StatusFn, AttachmentDelivery::CancelledFn)>;
using PreviewCancelFn = std::function<void()>;
using PreviewCloseFn = std::function<void(std::optional<AttachPreviewResult>)>;

class QUILTA_APP_EXPORT AttachPreviewDialog : public QWidget {
    Q_OBJECT
public:
    AttachPreviewDialog(QList<PendingAttachment> items, const QString& caption, PreviewCloseFn close,
                        PreviewSendFn send, PreviewCancelFn cancel, QWidget* parent = nullptr);
    ~AttachPreviewDialog() override;

    // State, for the widget and for tests.
    const QList<PendingAttachment>& items() const { return items_; }
    int currentIndex() const { return current_; }
    bool isSending() const { return sending_; }
    bool isLocked() const { return locked_; }
    bool isCancelled() const { return cancelled_; }
    QString status() const { return status_; }
    QString error() const { return error_; }
    // The size limit a file is over, said as the sheet says it (none within the limit): checked as
    // files are added, so a file too large is marked at once and Send waits for it to go.
    static std::optional<QString> limitText(const PendingAttachment& item);
    // The limit text of the first file over it, empty when every file fits.
    QString limitError() const;
    std::optional<double> progress() const { return progress_; }
    QString title() const;
    QString subtitle() const;
    QPlainTextEdit* captionField() const { return caption_; }

    // The actions of the buttons and keys.
    void send();
    void cancel();
    void remove(int index);
    void setCurrent(int index);
    void addItems(const QList<PendingAttachment>& more);

    // The file picker of "Add files" (replaceable for tests): paths chosen, empty when cancelled.
    static std::function<QStringList(QWidget*)>& pickFiles();

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QCoro::Task<void> runSend(AttachPreviewResult result);
    void rebuild();
    void rebuildThumbs();
    QWidget* fileCard(const PendingAttachment& item);
    void onAddFiles();

    QList<PendingAttachment> items_;
    PreviewCloseFn close_;
    PreviewSendFn send_;
    PreviewCancelFn cancel_;
    int current_ = 0;
    bool sending_ = false;
    bool cancelled_ = false;
    bool locked_ = false;
    bool closed_ = false;
    QString status_;
    QString error_;
    std::optional<double> progress_;

    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QWidget* bigBox_ = nullptr;
    LocalAttachmentPreview* big_ = nullptr;
    QHBoxLayout* thumbs_ = nullptr;
    QWidget* progressBox_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QLabel* errorLabel_ = nullptr;
    QPlainTextEdit* caption_ = nullptr;
    SendButton* sendBtn_ = nullptr;
    IconBtn* addBtn_ = nullptr;
};

// Opens the preview in the nearest attachment host above `context` (one preview at a time: a
// second call while one is open answers none at once), else over the whole window. Answers the
// batch that was sent, or none when the user cancelled. Afterwards the temporary files of the
// items passed in are deleted, whatever the result.
QUILTA_APP_EXPORT QCoro::Task<std::optional<AttachPreviewResult>> showAttachPreview(QWidget* context, QString caption,
                                                                                   QList<PendingAttachment> items,
                                                                                   PreviewCancelFn cancel,
                                                                                   PreviewSendFn send);

// Deletes the file of a temporary item (a pasted picture), ignoring every error.
QUILTA_APP_EXPORT void deleteTemporary(const PendingAttachment& item);

}  // namespace quilta

Q_DECLARE_METATYPE(quilta::AttachPreviewResult)

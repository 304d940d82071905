#pragma once
// AttachmentViewerScreen: one attachment on a full page (route "attachment"). A picture with
// zoom and pan, a PDF page by page, a video or sound with playback, or a card for any other file;
// from every kind the file can be downloaded to the Downloads folder, saved under a chosen name,
// shared, or opened with the system's application (programs and scripts are only shown in their
// folder). The bar offers the message's actions when the opener gives them; a right click or a
// long press anywhere does the same.
//
// Keys: "viewer-actions", "viewer-download", "viewer-save-as", "viewer-share", "viewer-open"
// (the bar), "viewer-image", "viewer-pdf", "viewer-page-pill", "viewer-media", "viewer-file"
// (the bodies), "viewer-retry", "viewer-file-open", "viewer-file-save", "viewer-file-share".
#include "app_export.h"
#include "screens/viewer/attachment_target.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPdfDocument;
class QStackedLayout;
class QVBoxLayout;

namespace QCoro {
template <typename T>
class Task;
}

namespace quilta {

class ClockTimer;
class IconBtn;
class KAppBar;

class QUILTA_APP_EXPORT AttachmentViewerScreen : public QWidget {
    Q_OBJECT
public:
    // How long a PDF may take to open.
    static constexpr qint64 kPdfOpenLimitMs = 30000;
    // Holding the pointer this long runs the message's actions.
    static constexpr int kLongPressMs = 500;

    AttachmentViewerScreen(const QString& url, const QString& name, const QString& mime = {},
                           std::function<void()> onActions = {}, QWidget* parent = nullptr);
    ~AttachmentViewerScreen() override;

    // Opens a PDF document from a file (tests put a loader that never finishes).
    using PdfLoader = std::function<void(QPdfDocument* document, const QString& path)>;
    static PdfLoader& pdfLoader();
    // The folder shared copies are put in (default: "shared" under the app's cache folder).
    static std::function<QString()>& shareDir();
    static void resetForTest();

    const AttachmentTarget& target() const { return target_; }
    bool isBusy() const { return busy_; }
    std::optional<double> progress() const { return progress_; }
    std::optional<QString> localFile() const { return localFile_; }
    std::optional<QString> pdfError() const { return pdfError_; }
    QPdfDocument* document() const { return document_; }
    int currentPage() const { return currentPage_; }
    int pageCount() const { return pageCount_; }
    // The pill's text ("2 / 5"), empty while the page count is unknown.
    QString pageText() const;
    KAppBar* bar() const { return bar_; }
    // What the body shows: "image", "pdf-loading", "pdf", "pdf-error", "media-loading", "media",
    // "media-failed" or "file".
    QString bodyState() const;

    // The operations of the buttons.
    QCoro::Task<void> save(bool ask);
    QCoro::Task<void> share(QRectF origin = {});
    QCoro::Task<void> openExternal();
    QCoro::Task<void> loadPdf();
    // Runs the message's actions, when the opener gave them.
    void runActions();

signals:
    // After every change of state (tests wait on it).
    void stateChanged();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<QString> download();
    QCoro::Task<void> withFile(std::function<QCoro::Task<void>(QString)> action);
    QCoro::Task<void> startMedia();
    static QCoro::Task<void> shareFile(QPointer<AttachmentViewerScreen> self, QString path, QRectF origin);
    void pdfFailed(const QString& error, bool timedOut);
    void pdfStatusChanged();
    void refreshPagePill();
    void setBusy(bool busy);
    void rebuild();
    void refreshBar();
    QWidget* buildBody();
    QWidget* imageBody();
    QWidget* pdfBody();
    QWidget* mediaBody();
    QWidget* fileBody(std::optional<QString> error = std::nullopt, std::optional<QString> hint = std::nullopt,
                      std::function<void()> retry = {});
    static QString errText(std::exception_ptr error);
    QRectF originOf(const QWidget* button) const;

    AttachmentTarget target_;
    std::function<void()> onActions_;
    bool busy_ = false;
    std::optional<double> progress_;
    std::optional<QString> localFile_;
    std::optional<QString> pdfError_;
    QPdfDocument* document_ = nullptr;
    std::unique_ptr<ClockTimer> pdfLimit_;
    int currentPage_ = 1;
    int pageCount_ = 0;
    enum class MediaState { idle, running, ready, failed };
    MediaState media_ = MediaState::idle;
    int pdfGeneration_ = 0;

    KAppBar* bar_;
    IconBtn* actionsBtn_ = nullptr;
    QWidget* ring_ = nullptr;
    IconBtn* downloadBtn_ = nullptr;
    IconBtn* saveAsBtn_ = nullptr;
    IconBtn* shareBtn_ = nullptr;
    IconBtn* openBtn_ = nullptr;
    QVBoxLayout* layout_;
    QPointer<QWidget> body_;
    QString bodySignature_;
    QPointer<QWidget> pagePill_;
    QTimer* longPress_;
};

}  // namespace quilta

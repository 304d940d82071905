#pragma once
// DocumentViewerScreen: one attachment of a business record on a full page. It downloads the
// file through DocumentCache with a progress view, then shows it as PDF pages (PdfPager), as a
// zoomable picture (ZoomableImage) or, for other files, as a message that offers another
// application. Once the file is on disk the bar offers "Share" (a menu: save a copy, copy the
// file) and "Open with system app". A failed download shows the error with a retry that resumes;
// leaving the page cancels the download and keeps its partial file.
#include "api/modules/document_cache.h"
#include "api/modules/module_records.h"
#include "app_export.h"
#include "core/net/api_cancel.h"

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <optional>

class QVBoxLayout;

namespace quilta {

class KAppBar;
class IconBtn;

// What the caller knows of a file, and the viewer choices derived from it.
struct QUILTA_APP_EXPORT DocumentInfo {
    QString url;
    QString name;
    QString ext;
    QString mime;
    qint64 size = 0;
    QString viewer;

    // `ext` lower-cased, else the lower-cased name's text after its last ".".
    QString extension() const;
    bool isCad() const;
    // The server's viewer word when given, else "pdf", "image" or "file" by extension and type.
    QString effectiveViewer() const;
};

class QUILTA_APP_EXPORT DocumentViewerScreen : public QWidget {
    Q_OBJECT
public:
    explicit DocumentViewerScreen(DocumentInfo info, QWidget* parent = nullptr);
    ~DocumentViewerScreen() override;
    // The screen of one attachment of a module record (the tickets kind when the key names none).
    static DocumentViewerScreen* attachment(const AttachmentEntry& entry, const QString& moduleKey, qint64 id);

    const DocumentInfo& info() const { return info_; }
    std::optional<QString> file() const { return file_; }
    std::optional<QString> error() const { return error_; }
    const DocProgress& progress() const { return progress_; }
    // Which view is shown: "error", "progress", "pdf", "image", "cad" or "file".
    QString state() const;
    KAppBar* bar() const { return bar_; }

    // Starts (or restarts) the download; the retry button's action.
    void download();
    // The share menu's two entries.
    void saveCopy();
    void copyFile();
    void openExternally();

private:
    QCoro::Task<void> runDownload();
    void rebuild();
    void showShareMenu(QWidget* anchor);
    QWidget* buildBody();

    DocumentInfo info_;
    ApiCancel cancel_;
    std::optional<QString> file_;
    DocProgress progress_;
    std::optional<QString> error_;
    KAppBar* bar_;
    IconBtn* shareBtn_ = nullptr;
    IconBtn* openBtn_ = nullptr;
    QVBoxLayout* layout_;
    QWidget* body_ = nullptr;
    QString shown_;
    int attempt_ = 0;
};

}  // namespace quilta

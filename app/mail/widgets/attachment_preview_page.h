#pragma once
// The preview of one attachment, as a page over the mail screens that slides in from the right.
// Pictures are shown here (fitted, zoom 1–6× with panning); PDF files and office documents
// (converted by the server) are written as a PDF into the module's private directory and handed
// to the default application; where no application takes it, the PDF is shown on the page itself.
// The top bar has close, share (once a file exists) and download.
#include "app_export.h"
#include "mail/core/models.h"

#include <QCoro/QCoroTask>
#include <QtGui/QImage>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QWidget>

class QAbstractButton;
class QPdfDocument;
class QPdfView;
class QGraphicsPixmapItem;
class QLabel;
class QStackedWidget;

namespace lettra {

class KIconButton;

// A picture fitted into the view; the wheel (or setZoom) zooms from 1× to 6×, dragging pans.
class QUILTA_APP_EXPORT MailImageViewer : public QGraphicsView {
    Q_OBJECT
public:
    static constexpr double kMinZoom = 1.0;
    static constexpr double kMaxZoom = 6.0;
    explicit MailImageViewer(QWidget* parent = nullptr);
    void setImage(const QImage& image);
    double zoom() const { return zoom_; }
    void setZoom(double zoom);

protected:
    void wheelEvent(QWheelEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void refit();
    QGraphicsPixmapItem* item_ = nullptr;
    double zoom_ = 1.0;
};

// The page's download button: a labelled button (`full`, in the failure view) or a compact icon.
class QUILTA_APP_EXPORT PreviewDownloadAction : public QWidget {
    Q_OBJECT
public:
    PreviewDownloadAction(qint64 uid, QString folder, MailAttachment attachment, bool full, QWidget* parent = nullptr);
    bool busy() const { return busy_; }
    QCoro::Task<void> run();
    QAbstractButton* button() const { return button_; }

private:
    void follow();
    qint64 uid_;
    QString folder_;
    MailAttachment a_;
    bool full_;
    bool busy_ = false;
    QAbstractButton* button_ = nullptr;
    QLabel* spinner_ = nullptr;
};

class QUILTA_APP_EXPORT AttachmentPreviewPage : public QWidget {
    Q_OBJECT
public:
    // Pushes the page over `context`'s window (in from the right edge over 240 ms).
    static AttachmentPreviewPage* open(QWidget* context, qint64 uid, const QString& folder, const MailAttachment& attachment);

    AttachmentPreviewPage(qint64 uid, QString folder, MailAttachment attachment, QWidget* parent = nullptr);

    QString kind() const { return kind_; }
    bool loading() const { return loading_; }
    QString error() const { return error_; }
    QString path() const { return path_; }
    // What the body shows: "image", "loading", "error", "none", "opened" (handed to an
    // application) or "pdf" (shown here, when no application took it).
    QString showing() const;
    MailImageViewer* viewer() const { return viewer_; }
    QPdfView* pdfView() const { return pdfView_; }
    KIconButton* shareButton() const { return share_; }
    PreviewDownloadAction* downloadAction() const { return download_; }
    QString messageText() const;

    // Fetches the PDF (office files converted by the server), writes it and opens it.
    QCoro::Task<void> loadDoc();
    // Fetches the picture.
    QCoro::Task<void> loadImage();
    // Opens the written file again.
    void reopen();
    // Slides out and goes.
    void close();

signals:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void follow();
    void showFailure(const QString& text);
    bool showPdfHere(const QString& file);

    qint64 uid_;
    QString folder_;
    MailAttachment a_;
    QString kind_;
    bool loading_ = false;
    bool imageFailed_ = false;
    bool docStarted_ = false;
    QString error_;
    QString path_;
    QStackedWidget* body_ = nullptr;
    MailImageViewer* viewer_ = nullptr;
    QWidget* loadingView_ = nullptr;
    QLabel* loadingText_ = nullptr;
    QWidget* failView_ = nullptr;
    QLabel* failText_ = nullptr;
    QWidget* openedView_ = nullptr;
    QPdfDocument* pdfDoc_ = nullptr;
    QPdfView* pdfView_ = nullptr;
    KIconButton* share_ = nullptr;
    PreviewDownloadAction* download_ = nullptr;
    bool closing_ = false;
};

}  // namespace lettra

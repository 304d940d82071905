#pragma once
// One attachment of an open mail as a small card: type glyph, name, size, the safety verdict and
// buttons to preview and download. The verdict is asked when the tile is made (one shared request
// per attachment); a doubtful or dangerous file asks before anything is fetched, a dangerous one
// is never previewed, and the download of a dangerous file carries the acknowledgement only after
// the user ticked it. Downloads land in the module's private directory; a dangerous file, a
// program, script, desktop entry or web page is saved where the user chooses and shown in its
// folder, never opened. AttachmentsBox lays the tiles of one mail out in rows.
#include "app_export.h"
#include "mail/core/models.h"
#include "mail/widgets/attachment_scan.h"

#include <QCoro/QCoroTask>
#include <QtWidgets/QFrame>

#include <functional>
#include <optional>

class QAbstractButton;
class QGridLayout;
class QLabel;
class QPainter;
class QTimer;

namespace lettra {

class KIconButton;
class ScanChip;

class QUILTA_APP_EXPORT AttachmentTile : public QFrame {
    Q_OBJECT
public:
    static constexpr int kMinWidth = 190;
    static constexpr int kMaxWidth = 280;
    static constexpr quint32 kDangerBorder = 0xFFF4B4AE;

    struct Glyph {
        QString icon;
        quint32 colour = 0;  // 0: the accent; 1: the muted text colour
        bool operator==(const Glyph&) const = default;
    };
    static Glyph glyphFor(const MailAttachment& attachment);
    // The extension rule: one to eight lower-case letters or digits after the last ".".
    static QString extensionOf(const QString& filename);

    // Asks before a doubtful or dangerous file (the scan dialog); tests answer it themselves.
    using Confirm = std::function<bool(QWidget* context, const QString& filename, const AttachmentScan& scan, bool openMode)>;
    static Confirm& confirm();
    // Opens the preview page (tests watch it); the default pushes AttachmentPreviewPage.
    using PreviewOpener = std::function<void(QWidget* context, qint64 uid, const QString& folder, const MailAttachment& a)>;
    static PreviewOpener& previewOpener();
    static void resetForTest();

    AttachmentTile(qint64 uid, QString folder, MailAttachment attachment, QWidget* parent = nullptr);

    const MailAttachment& attachment() const { return a_; }
    QString kind() const { return kind_; }
    const std::optional<AttachmentScan>& scan() const { return scan_; }
    bool busy() const { return busy_; }
    double progress() const { return progress_; }
    // The size line as shown.
    QString sizeLine() const;
    ScanChip* chip() const { return chip_; }
    KIconButton* previewButton() const { return eye_; }
    KIconButton* downloadButton() const { return down_; }
    // Where the last download went ("" before one).
    QString lastDownload() const { return lastDownload_; }

    // The card's actions (the buttons and a click on the card run them).
    QCoro::Task<void> download();
    QCoro::Task<void> preview();
    // A tap on the card: the preview of a previewable file, else the download.
    void activate();

signals:
    void scanArrived();
    void downloadFinished(bool ok);

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    struct Guard {
        bool go = false, ack = false;
    };
    QCoro::Task<Guard> guard();
    void follow();
    void paintRing(QPainter& p, const QRect& box);

    qint64 uid_;
    QString folder_;
    MailAttachment a_;
    QString kind_;
    std::optional<AttachmentScan> scan_;
    bool busy_ = false;
    double progress_ = 0;
    int spin_ = 0;
    QString lastDownload_;
    QLabel* glyph_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* size_ = nullptr;
    ScanChip* chip_ = nullptr;
    KIconButton* eye_ = nullptr;
    KIconButton* down_ = nullptr;
    QTimer* spinner_ = nullptr;
};

// The attachments of one open mail: a heading with the count, then the tiles in rows.
class QUILTA_APP_EXPORT AttachmentsBox : public QWidget {
    Q_OBJECT
public:
    AttachmentsBox(qint64 uid, const QString& folder, const QList<MailAttachment>& attachments, QWidget* parent = nullptr);
    QString heading() const { return heading_; }
    QList<AttachmentTile*> tiles() const { return tiles_; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void relayout();
    QString heading_;
    QList<AttachmentTile*> tiles_;
    QGridLayout* grid_ = nullptr;
    int columns_ = 0;
};

// Plain text for a label: direction overrides and other invisible format characters dropped.
QUILTA_APP_EXPORT QString attachmentPlainName(const QString& name);

}  // namespace lettra

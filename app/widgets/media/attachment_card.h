#pragma once
// AttachmentCard: the body of a file message. A 240-px card with the file's type icon (or the
// first page of a PDF), its name, type and size, the safety-scan chip and a download button. A
// tap on the card opens the file through the caller; the button saves it into Downloads. Both ask
// first when the scan did not clear the file, and a "danger" file is fetched from its
// acknowledged address.
//
// The card's height depends only on its parameters and the text scale (never on the network), so
// a list can reserve it before the card exists: `estimatedHeight(params)` equals
// `sizeHint().height()` of a card built from the same parameters.
#include "app_export.h"
#include "core/media/attachment_ref.h"
#include "core/media/attachment_scan.h"
#include "core/media/file_card_facts.h"

#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtWidgets/QAbstractButton>

#include <functional>
#include <memory>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quilta {

class ScanChip;
class CardDownloadButton;
struct AttachmentCardLayout;

struct AttachmentCardParams {
    QString url;   // absolute chat-server address, or the local path of a file being sent; may be empty
    QString name;  // as sent; may be empty
    QString mime;  // as sent; may be empty
    qint64 sizeBytes = 0;  // zero or less: unknown
    std::optional<AttachmentScan> scan;
    bool mine = false;     // in the user's own (coloured) bubble
    bool previews = true;  // a PDF thumbnail may be fetched (the media auto-download decision)
    std::function<void()> onOpen;  // none: the card is not tappable
};

class QUILTA_APP_EXPORT AttachmentCard : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kWidth = 240;
    static constexpr int kTopMargin = 2;
    static constexpr int kPreviewTall = 132;
    static constexpr int kPreviewShort = 92;
    static constexpr int kButtonSize = 30;
    static constexpr int kThumbDecodeWidth = 480;

    explicit AttachmentCard(AttachmentCardParams params, QWidget* parent = nullptr);
    ~AttachmentCard() override;

    // New parameters from the parent. The thumbnail is fetched again (or dropped) only when the
    // file's cache key, the previews flag or whether a thumbnail is allowed changed.
    void setParams(AttachmentCardParams params);
    const AttachmentCardParams& params() const { return params_; }
    const FileCardFacts& facts() const { return facts_; }

    // The attachment a download or an opening fetches once the card's own question was answered:
    // the acknowledged address ("ack=1" for "danger"), the name shown and the MIME type, and no
    // verdict, so AttachmentDownload does not ask a second time. An `onOpen` action should open
    // this ref (e.g. AttachmentDownload::openExternal(AttachmentCard::refFor(params))).
    AttachmentRef ref() const { return refFor(params_); }
    static AttachmentRef refFor(const AttachmentCardParams& params);

    // The card's height for these parameters at the current text scale and language, without
    // building a card; the same as sizeHint().height().
    static int estimatedHeight(const AttachmentCardParams& params);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    bool hasHeightForWidth() const override { return true; }
    // The card is 240 px wide at any offered width; its height does not depend on it.
    int heightForWidth(int width) const override;

    // Runs the safety question and then `onOpen` (nothing without `onOpen`).
    void open();
    // Runs the safety question and then saves into Downloads; nothing while busy, while the
    // question is open, or without an address.
    void save();

    // State for tests and the parent.
    bool busy() const { return busy_; }
    // The safety question of this card is open (or its answer not yet taken).
    bool asking() const { return guarding_; }
    // The preview area shows the first page of the PDF now.
    bool thumbnailShown() const;
    // The rendered first page, once known.
    std::optional<QString> thumbnailFile() const { return thumbFile_; }
    // 132 when a thumbnail is allowed, else 92.
    int previewHeight() const;
    QAbstractButton* downloadButton() const;
    ScanChip* scanChip() const { return chip_; }
    // The name as drawn: one or two lines, the second cut with an ellipsis.
    QStringList nameLines() const;

signals:
    void busyChanged(bool busy);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    const AttachmentCardLayout& layout() const;
    void invalidateLayout();
    void placeChildren();
    void applyParams(bool restartThumb);
    void startThumbJob();
    void setThumbFile(std::optional<QString> file);
    void setBusy(bool busy);
    // The decoded first page to draw now (the previous one while the next decodes); null: none.
    QImage currentThumb() const;

    static QCoro::Task<void> thumbJob(QPointer<AttachmentCard> self, quint64 generation, QString url, QString name,
                                      qint64 sizeBytes);
    static QCoro::Task<bool> guardFlow(QPointer<AttachmentCard> self, QString fileName,
                                       std::optional<AttachmentScan> scan);
    static QCoro::Task<void> openFlow(QPointer<AttachmentCard> self);
    static QCoro::Task<void> saveFlow(QPointer<AttachmentCard> self);

    AttachmentCardParams params_;
    FileCardFacts facts_;
    QString thumbKey_;
    quint64 thumbGeneration_ = 0;
    std::optional<QString> thumbFile_;
    mutable QImage lastThumb_;
    bool busy_ = false;
    bool guarding_ = false;
    bool hovered_ = false;
    bool focusRing_ = false;
    ScanChip* chip_ = nullptr;
    CardDownloadButton* button_ = nullptr;
    mutable std::unique_ptr<AttachmentCardLayout> layout_;
};

}  // namespace quilta

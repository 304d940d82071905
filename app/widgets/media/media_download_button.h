#pragma once
// MediaDownloadButton: the round "Download" button laid over photos and videos, beside voice
// notes and on the full-screen player. A tap saves the attachment into Downloads through
// AttachmentDownload::download and shows a spinner until that ends; taps while it runs start
// nothing. Removing the button during a download lets the download finish untouched.
#include "app_export.h"
#include "core/media/attachment_ref.h"

#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>

namespace quilta {

class QUILTA_APP_EXPORT MediaDownloadButton : public QAbstractButton {
    Q_OBJECT
public:
    // `size`: 30 over photos and videos, 28 beside voice notes, 40 on the full-screen player.
    // `light`: the button stands on a light surface (slate glyph on light grey) instead of over
    // media (white glyph on black at 45 %).
    MediaDownloadButton(AttachmentRef ref, double size = 30, bool light = false, QWidget* parent = nullptr);

    const AttachmentRef& ref() const { return ref_; }
    double diameter() const { return size_; }
    bool isLight() const { return light_; }
    bool busy() const { return busy_; }
    // The glyph's size, or the spinner's while busy.
    double glyphPx() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void busyChanged(bool busy);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void run();
    void setBusy(bool busy);

    AttachmentRef ref_;
    double size_;
    bool light_;
    bool busy_ = false;
    QTimer spin_;
};

}  // namespace quilta

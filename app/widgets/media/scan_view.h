#pragma once
// The safety verdict on screen: the chip on file cards and the warning dialog that stands
// between the user and a file the server could not clear.
#include "app_export.h"
#include "core/media/attachment_scan.h"

#include <QtWidgets/QWidget>

namespace QCoro {
template <typename T>
class Task;
}

namespace quilta {

struct ScanChipColors {
    QColor background;
    QColor foreground;  // icon and label
    QColor border;
};
QUILTA_APP_EXPORT ScanChipColors scanChipColors(const QString& status);

class QUILTA_APP_EXPORT ScanChip : public QWidget {
    Q_OBJECT
public:
    explicit ScanChip(const AttachmentScan& scan, QWidget* parent = nullptr);
    const AttachmentScan& scan() const { return scan_; }
    QString label() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AttachmentScan scan_;
};

// The content of the warning dialog (kept apart so tests can drive it without a window).
class QUILTA_APP_EXPORT ScanDialogContent : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxEntries = 30;
    ScanDialogContent(const QString& fileName, const AttachmentScan& scan, QWidget* parent = nullptr);

signals:
    void answered(bool openAnyway);
};

// True only when the user pressed "Open anyway" ("danger": after ticking the acknowledgement);
// Cancel, a click outside and Escape give false. Without a window to show it in: false.
QUILTA_APP_EXPORT QCoro::Task<bool> showScanDialog(QWidget* context, QString fileName, AttachmentScan scan);

}  // namespace quilta

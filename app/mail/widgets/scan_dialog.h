#pragma once
// The safety verdict on an attachment tile (ScanChip) and the dialog shown before a doubtful or
// dangerous file is previewed or downloaded (ScanDialog). File names and reasons are plain text.
#include "app_export.h"
#include "mail/widgets/attachment_scan.h"

#include <QtWidgets/QDialog>
#include <QtWidgets/QFrame>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace lettra {

class QUILTA_APP_EXPORT ScanChip : public QFrame {
    Q_OBJECT
public:
    struct Look {
        QString labelKey, icon;
        quint32 text = 0, fill = 0, border = 0;  // border 0: none
    };
    // The chip's look for a verdict (none: still checking), in the current theme.
    static Look lookFor(const std::optional<AttachmentScan>& scan);
    // The tooltip: the label while checking; for "safe" the engine's line; else the reasons.
    static QString tooltipFor(const std::optional<AttachmentScan>& scan);

    explicit ScanChip(std::optional<AttachmentScan> scan, std::function<void()> onTap = {}, QWidget* parent = nullptr);
    void setScan(std::optional<AttachmentScan> scan);
    QString labelText() const;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void restyle();
    std::optional<AttachmentScan> scan_;
    std::function<void()> onTap_;
    QLabel* icon_ = nullptr;
    QLabel* label_ = nullptr;
};

class QUILTA_APP_EXPORT ScanDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kShownEntries = 30;
    ScanDialog(const QString& filename, const AttachmentScan& scan, bool openMode, QWidget* parent = nullptr);
    // Modal: true only when the confirm button was pressed.
    static bool ask(QWidget* parent, const QString& filename, const AttachmentScan& scan, bool openMode);

    bool acknowledged() const { return ack_; }
    void setAcknowledged(bool on);
    QPushButton* confirmButton() const { return confirm_; }
    // The entry lines shown (names, with the password note) and the "more files" line or "".
    QStringList entryLines() const { return entryLines_; }
    QString moreLine() const { return moreLine_; }

private:
    AttachmentScan scan_;
    bool ack_ = false;
    QCheckBox* ackBox_ = nullptr;
    QPushButton* confirm_ = nullptr;
    QStringList entryLines_;
    QString moreLine_;
};

}  // namespace lettra

#pragma once
// The mailbox backup page: the server's estimate of what the archive holds (one request per
// opening, 180 s), then the download of the whole mailbox as one ZIP. On Linux there is no share
// sheet: the save dialog opens in Downloads with the archive's name, the server's stream goes
// straight into "<target>.part" (owner-only, never held in memory) and is renamed when complete;
// a failed or cut download leaves nothing behind. A finished download ends with the
// "backup ready" bar and its "Show in folder" action.
#include "app_export.h"
#include "mail/screens/settings/settings_ctl.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonObject>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

#include <exception>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QGridLayout;

namespace lettra {

class QUILTA_APP_EXPORT BackupState : public QObject {
    Q_OBJECT
public:
    // Progress redraws at most this often while the stream runs (about 30 a second).
    static constexpr int kRedrawMs = 33;

    explicit BackupState(QObject* parent = nullptr);

    const std::optional<QJsonObject>& preview() const { return preview_; }
    std::exception_ptr previewError() const { return previewError_; }
    bool downloading() const { return downloading_; }
    qint64 received() const { return received_; }
    qint64 total() const { return total_; }
    // The file of the last finished download (empty before one).
    QString savedPath() const { return savedPath_; }

    // GET "backup/preview": the reply or the failure; nothing after the state is gone.
    QCoro::Task<void> loadPreview();
    // The whole download: the save dialog over `context` prefilled with `suggestedName`; a
    // cancelled dialog ends here without a request. Then the stream into the chosen file with
    // progress, and the ready bar or the error toast while `context` is still shown.
    QCoro::Task<void> download(QPointer<QWidget> context, QString suggestedName);

Q_SIGNALS:
    // The estimate or its failure arrived, or the download started or ended.
    void changed();
    // The byte counts moved (throttled).
    void progressed();

private:
    void onProgress(qint64 received, qint64 total);

    std::optional<QJsonObject> preview_;
    std::exception_ptr previewError_;
    bool downloading_ = false;
    qint64 received_ = 0;
    qint64 total_ = 0;
    QString savedPath_;
    QTimer redraw_;
};

class QUILTA_APP_EXPORT BackupPage : public QWidget {
    Q_OBJECT
public:
    explicit BackupPage(Ctl* ctl, QWidget* parent = nullptr);

    BackupState& state() { return *state_; }
    // The archive's name for today.
    QString archiveName() const;
    // What the card shows under the address: "loading", "failed" or "figures".
    QString cardCase() const { return cardCase_; }
    // The four figures as shown (messages, size, contacts, events).
    QStringList figures() const;
    QPushButton* button() const { return button_; }
    QProgressBar* bar() const { return bar_; }
    QString progressLine() const;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void follow();
    void followProgress();
    void placeFigures();

    QPointer<Ctl> ctl_;
    BackupState* state_;
    QString address_;
    bool hasSettings_ = false;
    QString cardCase_;
    QWidget* cardBody_ = nullptr;
    QWidget* figuresBox_ = nullptr;
    QGridLayout* figuresGrid_ = nullptr;
    QList<QWidget*> figureCells_;
    QList<QLabel*> figureValues_;
    int figureColumns_ = 0;
    QWidget* progress_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QLabel* progressText_ = nullptr;
    QPushButton* button_ = nullptr;
};

}  // namespace lettra

#pragma once
// The picture of one release note and the full-window picture viewer. A remote picture comes
// from the shared image cache (drawn in the first frame when memory holds it, a spinner while it
// loads, the offline label when it cannot be had); an "assets/" picture is read from the
// application's resources. Without a picture, or when it cannot be shown, the view shows the
// note type's icon.
#include "app_export.h"
#include "kits/release_notes/whats_new_data.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <optional>

class QVariantAnimation;

namespace quilta::whatsnew {

class QUILTA_APP_EXPORT WhatsNewImage : public QWidget {
    Q_OBJECT
public:
    enum class Fit { Cover, Contain };
    enum class State { Placeholder, Busy, Offline, Picture };

    WhatsNewImage(std::optional<QString> src, WhatsNewType type, Fit fit, QString offlineLabel,
                  std::optional<int> cacheWidth = std::nullopt, QWidget* parent = nullptr);
    ~WhatsNewImage() override;

    void setSource(std::optional<QString> src);
    const std::optional<QString>& source() const { return src_; }
    State state() const { return state_; }
    QImage picture() const { return picture_; }
    // The width pictures are decoded at: `cacheWidth`, else the view's width (the window's while
    // it has none) times the pixel ratio, held between 64 and 4096.
    int decodeWidth() const;
    void setCornerRadius(double radius) { radius_ = radius; update(); }
    // A space under 150 pixels either way shows the small icon alone.
    bool isSmall() const { return width() < 150 || height() < 150; }

    QSize sizeHint() const override { return {240, 160}; }

signals:
    void tapped();
    void stateChanged();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void start();
    QCoro::Task<void> fetch(QString src, int generation);
    void setBytes(const QByteArray& bytes);
    void decode();
    void setState(State state);
    void setBusy(bool busy);

    std::optional<QString> src_;
    WhatsNewType type_;
    Fit fit_;
    QString offlineLabel_;
    std::optional<int> cacheWidth_;
    double radius_ = 0;
    State state_ = State::Placeholder;
    QByteArray bytes_;       // a remote picture's bytes
    QString assetPath_;      // an asset picture's file
    QImage picture_;
    int decodedAt_ = 0;
    int generation_ = 0;
    double spinAngle_ = 0;
    QPointer<QVariantAnimation> spin_;
    bool pressed_ = false;
};

// Opens the picture in a viewer over the whole window (black barrier, zoom up to four times,
// pan, a close button); a click on it, on the barrier, the close button or Escape closes it.
// Completes when it is closed.
QUILTA_APP_EXPORT QCoro::Task<void> openWhatsNewPicture(QWidget* context, QString src, WhatsNewType type, QString closeLabel,
                                                        QString offlineLabel);

}  // namespace quilta::whatsnew

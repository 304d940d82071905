#pragma once
// The full-page photo capture: a dark preview with the outline guide over it (the chosen photo
// shown whole under the guide), the hint, and two buttons: "from_gallery" ("kp_gallery") and
// "take_photo" ("kp_camera") while no photo is chosen, "retake" and "use_photo"
// ("kp_use_photo") once one is. The face guide asks the picker for the front camera. open()
// completes with the accepted photo's path, or none when the page closed without one; a photo
// that is not used is deleted.
#include "app_export.h"
#include "kits/profile/guide_painter.h"
#include "kits/profile/profile_common.h"

#include <QCoro/QCoroTask>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

class QHBoxLayout;

namespace quilta {

class KAppBar;
class KButton;

class QUILTA_APP_EXPORT CapturePreview : public QWidget {
    Q_OBJECT
public:
    CapturePreview(CaptureGuide guide, QColor color, QWidget* parent = nullptr);
    void setImage(const QImage& image);
    const QImage& image() const { return image_; }
    CaptureGuide guide() const { return painter_.guide(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    GuidePainter painter_;
    QImage image_;
};

class QUILTA_APP_EXPORT CaptureScreen : public QWidget {
    Q_OBJECT
public:
    static QCoro::Task<std::optional<QString>> open(QWidget* context, ProfileCtx ctx, CaptureGuide guide, QString title,
                                                    QString hint);

    CaptureScreen(ProfileCtx ctx, CaptureGuide guide, QString title, QString hint, QWidget* parent = nullptr);
    ~CaptureScreen() override;

    CaptureGuide guide() const { return guide_; }
    const std::optional<QString>& photo() const { return photo_; }
    QString hint() const { return hint_; }
    KAppBar* bar() const { return bar_; }
    CapturePreview* preview() const { return preview_; }
    std::shared_ptr<ProfileWait> result() const { return result_; }

    QCoro::Task<void> pick(bool camera);
    void retake();
    void usePhoto();
    // Closes the page without a photo.
    void close();

private:
    void redrawButtons();

    ProfileCtx ctx_;
    CaptureGuide guide_;
    QString hint_;
    std::optional<QString> photo_;
    std::shared_ptr<ProfileWait> result_ = std::make_shared<ProfileWait>();
    KAppBar* bar_;
    CapturePreview* preview_;
    QWidget* buttons_;
    QHBoxLayout* buttonRow_;
    bool closing_ = false;
};

}  // namespace quilta

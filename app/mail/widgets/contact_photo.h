#pragma once
// A contact's picture (KContactPhoto): the stored photo when there is one, an embedded "data:"
// URL decoded at the size it is shown at (side × device pixel ratio), or a web address loaded
// through NetImage, clipped to a circle; otherwise, and on every failure, the module's avatar
// (no server photo is asked for a "tel:" key). paintContactPhoto draws the same into a list row.
#include "app_export.h"
#include "mail/widgets/common.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <optional>

class QPainter;

namespace quilta {
class NetImage;
}

namespace lettra {

struct QUILTA_APP_EXPORT ContactPhotoLook {
    QString email;  // the contact's key; may begin with "tel:"
    QString name;
    QString photo;
    int size = 40;
    // What is drawn: "avatar", "data" (an embedded picture) or "web".
    QString source() const;
    // The avatar's look: the name (or the key), the address unless phone-only, the server photo.
    KAvatarLook avatar() const;
};

class QUILTA_APP_EXPORT KContactPhoto : public QWidget {
    Q_OBJECT
public:
    explicit KContactPhoto(ContactPhotoLook look, QWidget* parent = nullptr);
    void setLook(ContactPhotoLook look);
    const ContactPhotoLook& look() const { return look_; }
    // "avatar", "data" or "web": what the widget shows now (a picture that failed shows "avatar").
    QString shown() const;
    QSize sizeHint() const override { return {look_.size, look_.size}; }

    // The bytes after ";base64," of a data URL; none without it or when they are not Base64.
    static std::optional<QByteArray> decodeDataUrl(const QString& url);
    // The embedded picture decoded at `pixelWidth` (kept in a small cache); a null image when it
    // cannot be decoded.
    static QImage embedded(const QString& dataUrl, int pixelWidth);
    static void clearCache();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void rebuild();
    ContactPhotoLook look_;
    KAvatar* avatar_ = nullptr;
    quilta::NetImage* web_ = nullptr;
};

// Paints the picture (or the avatar) into `box`, for list rows; a web photo comes from the
// shared image cache and shows the avatar until it is there.
QUILTA_APP_EXPORT void paintContactPhoto(QPainter& p, const QRect& box, const ContactPhotoLook& look, double devicePixelRatio);

}  // namespace lettra

#pragma once
// The body of a location message: a map preview of the person's position (painted by the tile
// engine into a picture, redrawn as tiles arrive), the title, detail and device lines, a LIVE
// badge, and the Directions, Stop and View map buttons. It follows the location store and this
// device's live shares, and a live card is refreshed every 5 s by the shared ticker.
#include "app_export.h"
#include "core/models/message.h"
#include "widgets/location/location_card_content.h"
#include "widgets/location/location_texts.h"

#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace quilta {

class KButton;

// Opens the live map of a conversation; the location screens install it at start-up.
using LiveMapOpener = std::function<void(QWidget* context, qint64 conversationId, qint64 shareId, std::optional<MapPin> fallbackPin)>;
QUILTA_APP_EXPORT LiveMapOpener& liveMapOpener();

// Renders the preview picture of a card: one pin at zoom 15 on the region's layers. `complete`
// tells whether every tile was there.
QUILTA_APP_EXPORT QImage renderLocationPreview(const MapPin& pin, QSize size, double dpr, const QObject* consumer, bool* complete = nullptr);

class QUILTA_APP_EXPORT LocationMessageCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 268;
    static constexpr int kPreviewHeight = 140;

    explicit LocationMessageCard(const Message& message, QWidget* parent = nullptr);
    ~LocationMessageCard() override;

    // The message changed (its row was rebuilt).
    void setMessage(const Message& message);
    const Message& message() const { return message_; }
    const LocationCardContent& content() const { return content_; }
    bool stopping() const { return stopping_; }
    bool ticking() const { return ticker_ != nullptr; }
    QImage preview() const { return preview_; }
    // Every tile of the preview was there when it was drawn.
    bool previewComplete() const { return previewComplete_; }

    // The actions, as the buttons and the preview run them.
    void openMap();
    void directions();
    QCoro::Task<void> stop();

    KButton* directionsButton() const { return directionsBtn_; }
    KButton* stopButton() const { return stopBtn_; }
    KButton* viewButton() const { return viewBtn_; }
    QRect previewRect() const { return QRect(0, 0, kWidth, kPreviewHeight); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

public slots:
    // Works the content out again.
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyLocationLater();
    void renderPreview();
    void placeButtons();
    int detailHeight() const;

    Message message_;
    LocationCardContent content_;
    bool stopping_ = false;
    QImage preview_;
    bool previewComplete_ = false;
    std::optional<MapPin> previewPin_;
    bool previewQueued_ = false;
    std::unique_ptr<LocationTicker::Subscription> ticker_;
    KButton* directionsBtn_ = nullptr;
    KButton* stopBtn_ = nullptr;
    KButton* viewBtn_ = nullptr;
};

}  // namespace quilta

/*
 * Draws the card from content_, which refresh() derives from message_; store changes, live-share
 * changes, ticks, the stop flow and setMessage() lead there. The map picture is kept apart in
 * preview_ and rendered again when the pin changes, tiles arrive or a cached image is updated.
 * refresh() also settles the buttons, the tick subscription and the height. detailHeight(),
 * sizeHint(), placeButtons() and paintEvent() add up the same vertical steps, so they have to
 * change together. stop() can outlive the card and therefore holds a guarded pointer across its
 * waits.
 */
#include "widgets/location/location_message_card.h"

#include "core/base/fire_and_forget.h"
#include "core/location/live_shares.h"
#include "core/map/map_frame.h"
#include "core/map/tile_loader.h"
#include "core/text/i18n.h"
#include "widgets/controls.h"
#include "widgets/dialogs.h"
#include "widgets/icons.h"
#include "widgets/image_cache.h"
#include "widgets/ui_style.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextLayout>

#include <QCoro/QCoroTask>

namespace quilta {

namespace {
constexpr int kCardPad = 10;
constexpr QColor kCardBorderMine{0xBF, 0xDB, 0xFE};
constexpr QColor kCardBorderOther{0xE2, 0xE8, 0xF0};
constexpr QColor kCardLive{0x05, 0x96, 0x69};
constexpr QColor kCardGrey{0x94, 0xA3, 0xB8};
constexpr QColor kCardDetail{0x64, 0x74, 0x8B};

QFont cardTitleFont() { return uiFont(13, 600); }
QFont cardDetailFont() { return uiFont(12); }
QFont cardDeviceFont() { return uiFont(11); }

// The detail text laid out on at most two lines, the second elided.
QStringList cardDetailLines(const QString& detail, double width) {
    const QFont f = cardDetailFont();
    // a part ("±8 m", "until 09:05") never breaks inside; lines break between parts
    QStringList parts = detail.split(QStringLiteral(" · "));
    // The no-break spaces go in before the join, so the plain spaces around each dot stay the only
    // places where the layout may wrap.
    for (QString& part : parts) part.replace(QLatin1Char(' '), QChar(0x00A0));
    const QString text = parts.join(QStringLiteral(" · "));
    QTextLayout layout(text, f);
    layout.beginLayout();
    QStringList lines;
    int consumed = 0;
    while (lines.size() < 2) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        if (lines.size() == 1) {
            // The last line gets all the remaining text, not just what fits, so that elide() has
            // something to cut and the reader sees that more follows.
            lines << elide(f, text.mid(line.textStart()), width);
            consumed = text.size();
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
        consumed = line.textStart() + line.textLength();
    }
    layout.endLayout();
    Q_UNUSED(consumed);
    return lines;
}

// QJsonObject keeps its keys sorted, so two equal maps give the same text whatever order they were
// filled in.
QString locationMapText(const Message& m) { return QString::fromUtf8(QJsonDocument(m.location()).toJson(QJsonDocument::Compact)); }
}  // namespace

// Returned by reference so that the opener can be assigned through it. It starts empty, which
// openMap() tests before calling.
LiveMapOpener& liveMapOpener() {
    static LiveMapOpener opener;
    return opener;
}

QImage renderLocationPreview(const MapPin& pin, QSize size, double dpr, const QObject* consumer, bool* complete) {
    // The picture is made in device pixels and then given its ratio, so painting goes on in
    // logical units: 268x140 at ratio 2 is a 536x280 picture.
    QImage img(size * dpr, QImage::Format_RGB32);
    img.setDevicePixelRatio(dpr);
    QPainter p(&img);
    const bool japan = mapview::japanMode({pin});
    QList<TileLayer> layers;
    if (japan) layers << paleTileLayer() << parcelTileLayer() << zimapTileLayer();
    else layers << osmTileLayer();
    const MapViewport vp(MapCamera{pin.point, 15}, QSizeF(size));
    const MapFrameStats stats = paintMapTiles(p, vp, layers, TileLoader::I(), consumer, true);
    mapview::paintPins(p, vp, {pin}, dpr);
    // False here keeps the card listening for tiles and rendering again; a caller that doesn't
    // care passes null.
    if (complete) *complete = stats.complete();
    return img;
}

LocationMessageCard::LocationMessageCard(const Message& message, QWidget* parent) : QWidget(parent), message_(message) {
    setObjectName(QStringLiteral("location-card"));
    setAttribute(Qt::WA_Hover);
    directionsBtn_ = new KButton(quilta::tr("Como chegar", "経路", "Directions"), KButton::Kind::Text, this);
    directionsBtn_->setObjectName(QStringLiteral("loc-directions"));
    stopBtn_ = new KButton(quilta::tr("Parar", "停止", "Stop"), KButton::Kind::Text, this);
    stopBtn_->setObjectName(QStringLiteral("loc-stop"));
    stopBtn_->setColor(QColor(0xDC, 0x26, 0x26));
    viewBtn_ = new KButton(quilta::tr("Ver no mapa", "地図で見る", "View map"), KButton::Kind::Text, this);
    viewBtn_->setObjectName(QStringLiteral("loc-view-map"));
    connect(directionsBtn_, &QAbstractButton::clicked, this, &LocationMessageCard::directions);
    connect(stopBtn_, &QAbstractButton::clicked, this, [this] { fireAndForget(stop()); });
    connect(viewBtn_, &QAbstractButton::clicked, this, &LocationMessageCard::openMap);
    connect(&LocationStore::I(), &LocationStore::changed, this, &LocationMessageCard::refresh);
    connect(&LiveShareService::I(), &LiveShareService::changed, this, &LocationMessageCard::refresh);
    connect(&TileLoader::I(), &TileLoader::tileReady, this, [this] {
        // Nothing to do when all tiles were there, when a render is already waiting, or when there
        // is no pin; a card that never had a pin still has previewComplete_ false, so the last
        // test is needed.
        if (previewComplete_ || previewQueued_ || !previewPin_) return;
        previewQueued_ = true;
        // Tiles tend to come in bursts: five within 30 ms cost one render. With the card as
        // context, the timer is dropped if the card is destroyed first.
        QTimer::singleShot(30, this, [this] {
            // Cleared before rendering, so a tile that arrives after this picture can queue the
            // next one.
            previewQueued_ = false;
            renderPreview();
            update();
        });
    });
    // Renders even a complete preview again, because previewComplete_ speaks of tiles only and not
    // of cached images.
    connect(&ImageCache::I(), &ImageCache::updated, this, [this] {
        if (previewPin_) {
            renderPreview();
            update();
        }
    });
    setFixedWidth(kWidth);
    // Needs the three buttons to exist, since it shows, hides and places them; it also sets the
    // first height.
    refresh();
    applyLocationLater();
}

LocationMessageCard::~LocationMessageCard() = default;

void LocationMessageCard::applyLocationLater() {
    if (message_.location().isEmpty()) return;
    // A copy, so a setMessage() before the timer fires can't change what is applied. Waiting for
    // the event loop also means the store's signals reach the card after the constructor or
    // setMessage() has finished.
    const QJsonObject map = message_.location();
    // after the first frame
    QTimer::singleShot(0, this, [map] { LocationStore::I().apply(map); });
}

void LocationMessageCard::setMessage(const Message& message) {
    // Compared before message_ is overwritten. A rebuilt row with the same location doesn't push
    // its old position into the store again, and an empty location never counts as a change.
    const bool mapChanged = !message.location().isEmpty() && locationMapText(message) != locationMapText(message_);
    message_ = message;
    if (mapChanged) applyLocationLater();
    refresh();
}

void LocationMessageCard::refresh() {
    // Safe to repeat: the steps below compare with the current state, so a tick that changes
    // nothing leaves the preview, the height and the subscription as they are.
    content_ = locationCardContent(message_);
    // A live share that runs on no device here may have ended meanwhile (its message copy is as
    // old as the message): ask the conversation's share state.
    if (content_.live && content_.active && !content_.runningHere) {
        // The share's own conversation wins when its id is positive; with no share, or an id of 0,
        // the message's conversation is used.
        const qint64 conversation = content_.share && content_.share->conversationId() > 0 ? content_.share->conversationId()
                                                                                           : message_.conversationId();
        LocationStore::I().refreshConversation(conversation);
    }
    directionsBtn_->setVisible(content_.showDirections);
    stopBtn_->setVisible(content_.showStop);
    // stop() takes the id from the share, so the button is dead without one, and also while a stop
    // is under way.
    stopBtn_->setEnabled(!stopping_ && content_.share.has_value());
    const bool wantTicks = content_.live && content_.active;
    // The handle doubles as the flag for being subscribed, so repeated refreshes count this card
    // once. Handle and connection are made and dropped together.
    if (wantTicks && !ticker_) {
        ticker_ = LocationTicker::I().subscribe();
        connect(&LocationTicker::I(), &LocationTicker::tick, this, &LocationMessageCard::refresh, Qt::UniqueConnection);
    } else if (!wantTicks && ticker_) {
        ticker_.reset();
        disconnect(&LocationTicker::I(), &LocationTicker::tick, this, &LocationMessageCard::refresh);
    }
    // Rendering is the costly step, so it runs only for a different pin.
    if (content_.pin != previewPin_) {
        previewPin_ = content_.pin;
        renderPreview();
    }
    const QSize want = sizeHint();
    if (want.height() != height()) {
        setFixedHeight(want.height());
        updateGeometry();
    }
    // Needed even at an unchanged height, as a button that was shown or hidden above shifts the
    // ones after it.
    placeButtons();
    update();
}

void LocationMessageCard::renderPreview() {
    if (!previewPin_) {
        preview_ = {};
        // With no pin there is nothing to wait for; the null picture makes paintEvent() draw the
        // grey placeholder.
        previewComplete_ = true;
        return;
    }
    preview_ = renderLocationPreview(*previewPin_, QSize(kWidth, kPreviewHeight), devicePixelRatioF(), this, &previewComplete_);
}

int LocationMessageCard::detailHeight() const {
    const int lines = int(cardDetailLines(content_.detail, kWidth - 2 * kCardPad).size());
    // An empty detail still takes one line. The height is rounded up per line, as in paintEvent():
    // at 14.4 px, two lines take 30 px.
    return int(std::ceil(lineHeight(cardDetailFont()))) * qMax(1, lines);
}

QSize LocationMessageCard::sizeHint() const {
    // The detail starts at 140 + 10 + 20 + 2 = 172. With one 15 px detail line, no device line and
    // 44 px for the button row, the card is 231 px high.
    int h = kPreviewHeight + kCardPad + 20 + 2 + detailHeight();
    if (!content_.deviceLine.isEmpty()) h += 4 + int(std::ceil(lineHeight(cardDeviceFont())));
    h += 6 + 32 + 6;
    return QSize(kWidth, h);
}

void LocationMessageCard::placeButtons() {
    int y = kPreviewHeight + kCardPad + 20 + 2 + detailHeight();
    if (!content_.deviceLine.isEmpty()) y += 4 + int(std::ceil(lineHeight(cardDeviceFont())));
    y += 6;
    int x = kCardPad - 6;
    for (KButton* b : {directionsBtn_, stopBtn_, viewBtn_}) {
        // isHidden() and not isVisible(), because the latter is false for every button until the
        // card itself is on screen, and refresh() already places them in the constructor.
        if (b->isHidden()) continue;
        const QSize s = b->sizeHint();
        b->setGeometry(x, y, s.width(), 32);
        x += s.width() + 2;
    }
}

void LocationMessageCard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Size hints can change between construction and showing, so the row is laid out again.
    placeButtons();
}

void LocationMessageCard::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event);
    QPainter p(this);
    smooth(p);
    // The half-pixel inset puts the 1 px border on whole pixels, so it stays sharp and inside the
    // widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(box, 12, 12);
    p.fillPath(outline, Qt::white);
    p.save();
    // The clip gives the square picture the card's round top corners; it is lifted before the
    // badge and texts are drawn.
    p.setClipPath(outline);
    const QRectF prev(0, 0, kWidth, kPreviewHeight);
    if (!preview_.isNull()) {
        p.drawImage(prev, preview_);
    } else {
        p.fillRect(prev, QColor(0xF1, 0xF5, 0xF9));
        paintIcon(p, QRectF(prev.center() - QPointF(16, 16), QSizeF(32, 32)), QStringLiteral("location_on"), kCardGrey, 32);
    }
    p.restore();
    if (content_.live && content_.active) {
        const QFont f = uiFont(10, 700);
        const QRectF badge(8, 8, textWidth(f, QStringLiteral("LIVE")) + 14, 20);
        p.setPen(Qt::NoPen);
        p.setBrush(kCardLive);
        p.drawRoundedRect(badge, 10, 10);
        p.setPen(Qt::white);
        p.setFont(f);
        p.drawText(badge, Qt::AlignCenter, QStringLiteral("LIVE"));
    }
    double y = kPreviewHeight + kCardPad;
    const QColor pinColour = content_.live && content_.active ? kCardLive : kCardGrey;
    paintIcon(p, QRectF(kCardPad, y + 1, 18, 18), QStringLiteral("location_on"), pinColour, 18);
    p.setPen(QColor(0x1E, 0x29, 0x3B));
    p.setFont(cardTitleFont());
    const double tw = kWidth - 2 * kCardPad - 22;
    p.drawText(QRectF(kCardPad + 22, y, tw, 20), Qt::AlignVCenter | Qt::AlignLeft, elide(cardTitleFont(), content_.title, tw));
    // 150 + 22 = 172, the same detail top that sizeHint() and placeButtons() count with.
    y += 22;
    p.setFont(cardDetailFont());
    p.setPen(kCardDetail);
    const double lh = std::ceil(lineHeight(cardDetailFont()));
    for (const QString& line : cardDetailLines(content_.detail, kWidth - 2 * kCardPad)) {
        p.drawText(QRectF(kCardPad, y, kWidth - 2 * kCardPad, lh), Qt::AlignVCenter | Qt::AlignLeft, line);
        y += lh;
    }
    if (!content_.deviceLine.isEmpty()) {
        y += 4;
        p.setFont(cardDeviceFont());
        p.setPen(QColor(0x0D, 0x6E, 0xFD));
        const double dh = std::ceil(lineHeight(cardDeviceFont()));
        p.drawText(QRectF(kCardPad, y, kWidth - 2 * kCardPad, dh), Qt::AlignVCenter | Qt::AlignLeft,
                   elide(cardDeviceFont(), content_.deviceLine, kWidth - 2 * kCardPad));
    }
    // The badge may have left its green brush set, which would fill the whole card here. The
    // border comes last, as the picture would otherwise cover its upper part.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(message_.isMine() || content_.mine ? kCardBorderMine : kCardBorderOther, 1));
    p.drawPath(outline);
}

void LocationMessageCard::mouseReleaseEvent(QMouseEvent* event) {
    // Other buttons and places go to the base class, so a parent can still handle them.
    if (event->button() == Qt::LeftButton && previewRect().contains(event->position().toPoint())) {
        openMap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void LocationMessageCard::openMap() {
    // The pin goes along as the fallback position for the map.
    if (liveMapOpener()) liveMapOpener()(this, message_.conversationId(), content_.shareId, content_.pin);
}

void LocationMessageCard::directions() {
    if (content_.point) openDirections(content_.point->lat, content_.point->lng);
}

QCoro::Task<void> LocationMessageCard::stop() {
    if (stopping_ || !content_.share) co_return;
    // Copied before the first wait, because a refresh() during the dialog can replace content_ and
    // its share.
    const qint64 id = content_.share->id();
    QPointer<LocationMessageCard> self(this);
    ConfirmOptions options;
    options.confirm = quilta::tr("Parar", "停止", "Stop");
    options.danger = true;
    const QString question = quilta::tr("Parar de compartilhar? As pessoas desta conversa deixam de ver sua posição; o cartão mostra a última posição.",
                                "共有を停止しますか？このトークのメンバーはあなたの位置を見られなくなります。カードには最後の位置が残ります。",
                                "Stop sharing? People in this chat will no longer see your position; the card keeps the last position.");
    const bool yes = co_await confirmDialog(this, question, options);
    // The card may be destroyed while the dialog is open, so self is tested before any member is
    // touched.
    if (!self || !yes) co_return;
    stopping_ = true;
    // Disables the Stop button while the request runs.
    refresh();
    try {
        // A failure is swallowed so that the lines below still run and the button works again.
        co_await LiveShareService::I().stop(id, true);
    } catch (...) {
        // the service has told the user
    }
    if (!self) co_return;
    stopping_ = false;
    refresh();
}

}  // namespace quilta

/*
 * Shows short messages in a bar at the bottom of the window and turns errors into text for them.
 * One shared MessengerKey holds the window and the current bar; toast replaces that bar, starts
 * its timer and, when it runs out, lets the bar fade and delete itself. The window has to be
 * attached first, as toast does nothing without one.
 */
#include "widgets/toast.h"

#include "core/net/api_exception.h"
#include "core/net/error_report.h"
#include "core/text/i18n.h"
#include "widgets/overlay.h"
#include "widgets/text_block.h"
#include "widgets/ui_style.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsOpacityEffect>

#include <cmath>

namespace quilta {

namespace {

constexpr double kPadX = 16;
constexpr double kPadY = 14;
constexpr double kMargin = 16;
constexpr double kMaxWidth = 560;

QFont barFont() { return uiFont(14); }

// A floating bar at the bottom centre of its window; it never takes clicks or focus.
class MessageBar : public QWidget {
public:
    MessageBar(QWidget* window, const QString& text) : QWidget(window), text_(text) {
        setObjectName(QStringLiteral("message-bar"));
        // Read out by screen readers (and by tests).
        setAccessibleName(text);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        // The bar is in no layout, so it watches its window's resizes to stay at the bottom
        // centre.
        window->installEventFilter(this);
        place();
    }

    QString text() const { return text_; }

    void place() {
        QWidget* w = parentWidget();
        if (!w) return;
        const double room = std::max(120.0, w->width() - kMargin * 2);
        const QFont font = barFont();
        // The extra pixel keeps a text that just fits from wrapping through rounding.
        const double natural = textWidth(font, text_) + kPadX * 2 + 1;
        // The narrowest of the three wins. In a window 400 wide the room is 368, so a text needing
        // 600 gets a 368 px bar and wraps to 336.
        const double width = std::min({natural, kMaxWidth, room});
        // Padding and the limit of three lines must match paintEvent, or the text no longer fits
        // the bar.
        const double textH = TextBlock::heightFor(font, text_, width - kPadX * 2, 0, 3);
        const double height = std::ceil(textH + kPadY * 2);
        setGeometry(int((w->width() - width) / 2), int(w->height() - kMargin - height), int(std::ceil(width)), int(height));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parentWidget() && event->type() == QEvent::Resize) place();
        // False passes the event on, so the window still handles its own resize.
        return false;
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        smooth(p);
        const Theme& t = uiTheme();
        p.setPen(Qt::NoPen);
        p.setBrush(t.messageBar.background);
        p.drawRoundedRect(QRectF(rect()), 8, 8);
        TextBlock::paint(p, QPointF(kPadX, kPadY), barFont(), text_, width() - kPadX * 2, 0, 3, t.messageBar.foreground);
    }

private:
    QString text_;
};

void fadeOutAndDelete(QWidget* bar) {
    // With animations off or the bar hidden there is nothing to fade, so it goes without the
    // effect.
    if (!animationsEnabled() || !bar->isVisible()) {
        bar->deleteLater();
        return;
    }
    auto* effect = new QGraphicsOpacityEffect(bar);
    bar->setGraphicsEffect(effect);
    // Effect and animation belong to the bar, so deleting it early takes both along.
    auto* anim = new QVariantAnimation(bar);
    anim->setStartValue(1.0);
    anim->setEndValue(0.0);
    anim->setDuration(150);
    QObject::connect(anim, &QVariantAnimation::valueChanged, effect, [effect](const QVariant& v) { effect->setOpacity(v.toDouble()); });
    QObject::connect(anim, &QVariantAnimation::finished, bar, &QObject::deleteLater);
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace

// Status 0 stands for a request that got no answer. Statuses without a case, such as 500, return
// `message` unchanged, even when it is empty.
QString apiErrorText(int status, const QString& message) {
    switch (status) {
    case 0:
        return tr(QStringLiteral("Sem conexão com o servidor."), QStringLiteral("サーバーに接続できません。"),
                  QStringLiteral("No connection to the server."));
    case 403:
        return tr(QStringLiteral("Você não tem permissão para ver isto."), QStringLiteral("この内容を表示する権限がありません。"),
                  QStringLiteral("You do not have permission to view this."));
    case 404:
        return tr(QStringLiteral("Não encontrado."), QStringLiteral("見つかりません。"), QStringLiteral("Not found."));
    default:
        return message;
    }
}

QString apiErrorText(std::exception_ptr error) {
    if (!error) return {};
    try {
        // Rethrowing is the way to find out the type inside an exception_ptr; a null one has
        // already returned an empty text.
        std::rethrow_exception(error);
    } catch (const ApiException& e) {
        return apiErrorText(e.status(), e.message());
    } catch (...) {
        return ErrorInfo::fromException(std::current_exception()).text;
    }
}

MessengerKey& messengerKey() {
    static MessengerKey key;
    return key;
}

void MessengerKey::attach(QWidget* window) {
    // The old bar belongs to the previous window, so it is removed before the switch.
    if (bar_) bar_->deleteLater();
    window_ = window;
}

QWidget* MessengerKey::host() const {
    if (!window_) return nullptr;
    Overlay* top = Overlay::topmost(window_->window());
    // An overlay that carries the property hosts the bar itself, as it would otherwise cover it. A
    // missing property reads as false, and the bar goes to the window.
    if (top && top->isVisible() && top->property(kBarsOnTopProperty).toBool()) return top;
    return window_;
}

void toast(const QString& text) {
    MessengerKey& key = messengerKey();
    if (text.trimmed().isEmpty() || !key.window_) return;
    // The bar shown now goes at once; only the newest message is on screen.
    if (key.bar_) {
        // deleteLater waits for the event loop, so without hide the old bar could still show
        // behind the new one.
        key.bar_->hide();
        key.bar_->deleteLater();
    }
    auto* bar = new MessageBar(key.host(), text);
    key.bar_ = bar;
    bar->show();
    bar->raise();
    // The bar is the timer's context: if a newer message deletes it first, this never runs. The
    // comparison keeps an old bar from clearing a newer one's entry, and the entry is cleared
    // before the fade because the bar then sees to its own deletion.
    QTimer::singleShot(key.displayMs(), bar, [bar] {
        if (messengerKey().bar_ == bar) messengerKey().bar_ = nullptr;
        fadeOutAndDelete(bar);
    });
}

}  // namespace quilta

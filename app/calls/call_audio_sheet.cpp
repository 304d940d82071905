// The audio output sheet of the in-call screen: one row per output in the engine's order, the
// current one marked; a tap closes the sheet and switches to it. It follows the routes and the
// call, and closes itself when the call ends.
#include "calls/call_controller.h"
#include "calls/call_session_look.h"
#include "calls/call_session_screen.h"
#include "core/base/fire_and_forget.h"
#include "core/text/i18n.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/icons.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

const QColor kCallSheetInk = QColor::fromRgba(0xFF0F172A);
const QColor kCallSheetGreen = QColor::fromRgba(0xFF047857);

// Paints itself from its own copy of the route, so a later route list never alters an existing
// row; rebuild() makes new rows instead.
class CallAudioRouteRow : public QAbstractButton {
public:
    CallAudioRouteRow(const CallAudioRoute& route, bool current, QWidget* parent)
        : QAbstractButton(parent), route_(route), current_(current) {
        setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("call-audio-route-") + route.id);
        // The label is painted by hand and never set as the button's text, so assistive tools get
        // it from here.
        setAccessibleName(audioRouteLabel(route));
        followTextScale(this);
    }
    QSize sizeHint() const override {
        const bool two = !audioRouteSubtitle(route_).isEmpty();
        // The subtitle alone decides the height, by the same test that makes paintEvent draw two
        // lines.
        return QSize(280, two ? 60 : 48);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        smooth(p);
        if (underMouse() || isDown()) p.fillRect(rect(), Tone::slate100);
        const QColor iconColor = current_ ? kCallSheetGreen : kCallSheetInk;
        paintIcon(p, QRectF(24, (height() - 24) / 2.0, 24, 24), audioRouteIcon(route_.type), iconColor, 22);
        const QString subtitle = audioRouteSubtitle(route_);
        const QFont title = uiFont(15, current_ ? 700 : 500);
        const QFont small = uiFont(13, 400);
        const double textX = 24 + 24 + 16;
        // The right side keeps 24 px of margin and 32 px for the check mark, even on rows without
        // one, so labels elide at the same place. A 280 px row has text from 64 to 224 and its
        // check mark from 232.
        const double textW = width() - textX - 24 - 32;
        p.setPen(kCallSheetInk);
        p.setFont(title);
        if (subtitle.isEmpty()) {
            p.drawText(QRectF(textX, 0, textW, height()), Qt::AlignVCenter | Qt::AlignLeft, elide(title, audioRouteLabel(route_), textW));
        } else {
            const double th = lineHeight(title);
            const double sh = lineHeight(small);
            // Centres both lines and the 2 px between them as one block: heights of 20 and 18 in a
            // 60 px row start at 10.
            const double top = (height() - th - sh - 2) / 2;
            p.drawText(QRectF(textX, top, textW, th), Qt::AlignLeft | Qt::AlignVCenter, elide(title, audioRouteLabel(route_), textW));
            p.setFont(small);
            p.setPen(Tone::slate500);
            p.drawText(QRectF(textX, top + th + 2, textW, sh), Qt::AlignLeft | Qt::AlignVCenter, elide(small, subtitle, textW));
        }
        if (current_) paintIcon(p, QRectF(width() - 24 - 24, (height() - 24) / 2.0, 24, 24), QStringLiteral("check"), kCallSheetGreen, 22);
    }

private:
    CallAudioRoute route_;
    bool current_;
};

class CallAudioSheetContent : public QWidget {
public:
    // Both connections have this widget as their context, so they end with it. The controller is
    // held weakly because it may go first, which rebuild() treats like an ended call.
    CallAudioSheetContent(CallController& controller, SheetCloser close) : controller_(&controller), close_(std::move(close)) {
        setObjectName(QStringLiteral("call-audio-sheet"));
        layout_ = new QVBoxLayout(this);
        layout_->setContentsMargins(0, 0, 0, 8);
        layout_->setSpacing(0);
        connect(&controller.audioRoutes, &ObservableBase::changed, this, [this] { rebuild(); });
        connect(&controller.active, &ObservableBase::changed, this, [this] { rebuild(); });
        rebuild();
    }

private:
    void rebuild() {
        // takeAt() hands over the layout item but not its widget, so each is disposed of
        // separately. deleteLater() keeps an old row alive until control is back in the event
        // loop, in case it is still handling an event.
        while (QLayoutItem* item = layout_->takeAt(0)) {
            if (QWidget* w = item->widget()) w->deleteLater();
            delete item;
        }
        if (!controller_ || !controller_->active.value()) {
            // The call ended: the sheet goes after this frame.
            QTimer::singleShot(0, this, [this] { close_(QVariant()); });
            return;
        }
        auto* title = new QWidget(this);
        // The title sits 12 px from the top and leaves 8 px below, hence the two additions to the
        // line height.
        title->setFixedHeight(int(std::ceil(lineHeight(uiFont(17, 700)))) + 8 + 12);
        const QString text = quilta::tr("Saída de áudio", "音声出力", "Audio output");
        auto* label = new QLabelLike(text, title);
        label->setGeometry(24, 12, 400, int(std::ceil(lineHeight(uiFont(17, 700)))));
        layout_->addWidget(title);
        const std::optional<CallAudioRoutes>& routes = controller_->audioRoutes.value();
        const CallAudioButtonLook look = callAudioButtonLook(routes);
        // With no routes known yet the sheet shows just its title.
        for (const CallAudioRoute& route : routes ? routes->routes : QList<CallAudioRoute>()) {
            auto* row = new CallAudioRouteRow(route, look.current && *look.current == route.id, this);
            // The click handler needs its own copy of the id, since route refers into a list that
            // the next change can replace.
            const QString id = route.id;
            connect(row, &QAbstractButton::clicked, this, [this, id] { close_(id); });
            layout_->addWidget(row);
        }
    }

    // The sheet's title, 17 px bold.
    class QLabelLike : public QWidget {
    public:
        QLabelLike(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {}

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter p(this);
            smooth(p);
            p.setFont(uiFont(17, 700));
            p.setPen(kCallSheetInk);
            p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text_);
        }

    private:
        QString text_;
    };

    QPointer<CallController> controller_;
    SheetCloser close_;
    QVBoxLayout* layout_;
};

}  // namespace

QCoro::Task<void> showAudioRouteSheet(QWidget* context, CallController& controller) {
    QPointer<CallController> self(&controller);
    // Started without waiting: the sheet opens with the routes already known, and a change to
    // audioRoutes rebuilds it while open.
    fireAndForget(controller.refreshAudioRoutes());
    const SheetBuilder builder = [self](const SheetCloser& close) -> QWidget* {
        return self ? new CallAudioSheetContent(*self, close) : new QWidget;
    };
    const SheetOptions options;  // not the default {}: GCC 12 destroys a braced temporary in a co_await twice
    const std::optional<QVariant> chosen = co_await showAdaptiveSheet(context, builder, options);
    // No value, or the empty one sent when the call ends, means no choice. The controller may also
    // have gone while the sheet was open.
    if (!self || !chosen || chosen->toString().isEmpty()) co_return;
    const bool switched = co_await self->setAudioRoute(chosen->toString());
    if (!switched) toast(quilta::tr("Não foi possível trocar a saída de áudio.", "音声出力を切り替えられませんでした。", "Could not switch audio output."));
}

}  // namespace quilta

/*
 * Turns upward scrolling at the top of a scroll area into a pull, and a full pull into one run of
 * the refresh task. Wheel events, F5 and direct calls meet in refresh(), where refreshing_ keeps a
 * second run out. The indicator is drawn from pull_ and refreshing_, so placeIndicator() has to
 * follow a change of either. A timer restarted by each partial pull drops the pull once scrolling
 * stops. The task may outlive the widget, so after its await run() reaches the members only behind
 * a guarded pointer.
 */
#include "widgets/refresh_area.h"

#include "core/base/fire_and_forget.h"
#include "widgets/ui_style.h"

#include <QCoro/QCoroTask>
#include <QtCore/QElapsedTimer>
#include <QtGui/QKeySequence>
#include <QtGui/QPainter>
#include <QtGui/QShortcut>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <cmath>

namespace quilta {

// The round indicator under the top edge: an arc that grows with the pull, spinning while the
// refresh runs.
class RefreshIndicator : public QWidget {
public:
    static constexpr int kSize = 36;

    explicit RefreshIndicator(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("refresh-indicator"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(kSize, kSize);
        spin_.setInterval(16);
        // The tick only asks for a repaint; the angle comes from clock_, so late ticks do not slow
        // the spin.
        QObject::connect(&spin_, &QTimer::timeout, this, [this] { update(); });
        hide();
    }

    void setPull(double fraction) {
        fraction_ = std::clamp(fraction, 0.0, 1.0);
        update();
    }
    void setSpinning(bool on) {
        // placeIndicator() calls this each time, also on a resize; without the early return the
        // clock would restart and the arc would jump.
        if (on == spinning_) return;
        spinning_ = on;
        if (on) {
            clock_.start();
            if (animationsEnabled()) spin_.start();
        } else {
            spin_.stop();
        }
        update();
    }
    bool spinning() const { return spinning_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        smooth(p);
        const QRectF disc = QRectF(rect()).adjusted(2, 2, -2, -2);
        p.setPen(QPen(Tone::slate200, 1));
        p.setBrush(Qt::white);
        p.drawEllipse(disc);
        const QRectF ring = disc.adjusted(8, 8, -8, -8);
        QPen pen(uiTheme().scheme.primary, 2.4);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        if (spinning_) {
            const double turns = clock_.isValid() ? clock_.elapsed() / 900.0 : 0;
            // Qt counts arcs in 1/16 degree, counter-clockwise when positive, so the minus sign
            // turns clockwise. One turn takes 900 ms: after 225 ms the start is -1440, a quarter
            // turn.
            const int start = int(-std::fmod(turns, 1.0) * 360 * 16);
            p.drawArc(ring, start, 270 * 16);
        } else {
            // Starts at twelve o'clock and grows clockwise up to 300 degrees; a half pull draws
            // 150.
            p.drawArc(ring, 90 * 16, -int(fraction_ * 300 * 16));
        }
    }

private:
    double fraction_ = 0;
    bool spinning_ = false;
    QTimer spin_;
    QElapsedTimer clock_;
};

RefreshArea::RefreshArea(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("refresh-area"));
    // A click anywhere inside gives the area the focus, so F5 reaches it.
    setFocusPolicy(Qt::ClickFocus);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("refresh-area-scroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setStyleSheet(QStringLiteral(
        "QScrollArea { background: transparent; border: none; }"
        " QScrollBar:vertical { width: 6px; background: transparent; margin: 0; }"
        " QScrollBar::handle:vertical { background: #CBD5E1; border-radius: 3px; min-height: 24px; }"
        " QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"));
    scroll_->viewport()->setAutoFillBackground(false);
    // Wheel events arrive at the viewport, and the filter installed last runs first, so a pull is
    // taken before the scroll area can scroll.
    scroll_->viewport()->installEventFilter(this);
    indicator_ = new RefreshIndicator(this);

    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, [this] {
        pull_ = 0;
        placeIndicator();
    });

    addRefreshKey(this, [this] { refresh(); });
}

QShortcut* addRefreshKey(QWidget* on, std::function<void()> refresh) {
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), on);
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(f5, &QShortcut::activated, on, std::move(refresh));
    return f5;
}

RefreshArea::~RefreshArea() = default;

void RefreshArea::setContent(QWidget* content, bool keepScroll) {
    QScrollBar* bar = scroll_->verticalScrollBar();
    // Read before the swap, because setWidget puts the scroll bars back to 0.
    const int position = bar ? bar->value() : 0;
    // Taking the old content out keeps setWidget from deleting it on the spot. With deleteLater, a
    // handler of that content which caused the swap can still finish.
    if (QWidget* old = scroll_->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    if (!content) return;
    scroll_->setWidget(content);
    // setWidget turns the content's background on; the page paints its own.
    content->setAutoFillBackground(false);
    indicator_->raise();
    if (keepScroll && position > 0) {
        // The new content has its height once laid out.
        QPointer<QScrollArea> area(scroll_);
        QTimer::singleShot(0, scroll_, [area, position] {
            // The scroll bar clamps the value, so a shorter page ends up at its own bottom.
            if (area) area->verticalScrollBar()->setValue(position);
        });
    }
}

QWidget* RefreshArea::content() const { return scroll_->widget(); }

void RefreshArea::setOnRefresh(Refresh refresh) { onRefresh_ = std::move(refresh); }

double RefreshArea::pullFraction() const { return std::clamp(pull_ / kPullDistance, 0.0, 1.0); }

bool RefreshArea::atTop() const {
    const QScrollBar* bar = scroll_->verticalScrollBar();
    // Content shorter than the area has an empty scroll range and so counts as being at the top.
    return !bar || bar->value() <= bar->minimum();
}

// Adds up pulls until they reach kPullDistance. A wheel notch gives 40 px, so the first leaves the
// pull at 40 and a second within kSettleMs makes 80, past 72, and refreshes. Negative steps shrink
// the pull, never below 0.
void RefreshArea::pullBy(double dy) {
    if (refreshing_) return;
    pull_ = std::max(0.0, pull_ + dy);
    if (pull_ >= kPullDistance) {
        pull_ = 0;
        settle_.stop();
        refresh();
        return;
    }
    if (pull_ > 0) settle_.start();
    placeIndicator();
}

void RefreshArea::refresh() {
    if (refreshing_) return;
    // A QCoro task starts at once and runs to its first suspension, so refreshing_ is already true
    // when this call returns.
    fireAndForget(run());
}

QCoro::Task<void> RefreshArea::run() {
    QPointer<RefreshArea> self(this);
    refreshing_ = true;
    pull_ = 0;
    placeIndicator();
    emit refreshStarted();
    std::exception_ptr failure;
    try {
        if (onRefresh_) {
            // A copy: the area may be given another refresh (or be deleted) while this one runs.
            Refresh refresh = onRefresh_;
            co_await refresh();
        }
    } catch (...) {
        // Held back until the state is reset; thrown straight on, the failure would leave
        // refreshing_ set and block later refreshes.
        failure = std::current_exception();
    }
    if (self) {
        // Cleared before the signal, so a slot of refreshFinished can start the next refresh.
        refreshing_ = false;
        placeIndicator();
        emit refreshFinished();
    }
    if (failure) std::rethrow_exception(failure);
}

void RefreshArea::placeIndicator() {
    const int size = RefreshIndicator::kSize;
    const int x = (width() - size) / 2;
    indicator_->setSpinning(refreshing_);
    if (refreshing_) {
        indicator_->setPull(1);
        indicator_->move(x, 12);
        indicator_->show();
        indicator_->raise();
        return;
    }
    const double f = pullFraction();
    if (f <= 0) {
        indicator_->hide();
        return;
    }
    indicator_->setPull(f);
    // Slides down from just above the top edge to the place where it spins: y is -36 at no pull,
    // -12 at half and 12 at a full one.
    indicator_->move(x, int(std::lround(-size + f * (size + 12))));
    indicator_->show();
    indicator_->raise();
}

bool RefreshArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scroll_->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // Touchpads give pixels; a wheel notch (120) counts as 40 pixels.
        double dy = wheel->pixelDelta().y();
        if (dy == 0) dy = wheel->angleDelta().y() / 3.0;
        if (dy > 0 && atTop()) {
            pullBy(dy);
            return true;
        }
        // Scrolling back down first undoes the pull, and the content stays still meanwhile. The
        // event is used up whole: -60 against a pull of 40 leaves 0 and does not scroll by the
        // other 20.
        if (dy < 0 && pull_ > 0) {
            pullBy(dy);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void RefreshArea::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The scroll area is in no layout, so its size is set by hand here.
    scroll_->setGeometry(rect());
    placeIndicator();
}

}  // namespace quilta

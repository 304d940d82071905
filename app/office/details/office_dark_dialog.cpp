/*
 * Builds a dark titled panel over a window and turns the way it closes into one awaitable result.
 * The constructor stacks a painted surface, the title and an empty body layout, which the caller
 * fills before opening the dialog. Buttons in the body call finish() with a value, while a
 * dismissal completes the same result with none. Whoever opened the dialog awaits that result. The
 * static helpers give labels and buttons the same look.
 */
#include "office/details/office_dark_dialog.h"

#include "office/overlay/ai_label_cache.h"

#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace quilta::office {

namespace {

// The panel's content: paints the dark surface over the whole panel.
class OfficeDarkSurface : public QWidget {
public:
    explicit OfficeDarkSurface(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(OfficeDarkDialog::background());
        p.drawRoundedRect(QRectF(rect()), 14, 14);
    }
};

}  // namespace

OfficeDarkDialog::OfficeDarkDialog(QWidget* window, const QString& title, double titleSize, double maxWidth)
    : Overlay(window, Options{.barrierDismissible = true, .escapeDismisses = true, .scrim = QColor(0, 0, 0, 102), .radius = 14}),
      maxWidth_(maxWidth) {
    setObjectName(QStringLiteral("office-dark-dialog"));
    auto* outer = new QVBoxLayout(panel());
    outer->setContentsMargins(0, 0, 0, 0);
    auto* surface = new OfficeDarkSurface(panel());
    outer->addWidget(surface);
    auto* lay = new QVBoxLayout(surface);
    lay->setContentsMargins(24, 20, 24, 16);
    lay->setSpacing(10);
    QLabel* head = label(title, titleSize, 800, Qt::white, surface);
    head->setObjectName(QStringLiteral("office-dialog-title"));
    head->setWordWrap(true);
    lay->addWidget(head);
    body_ = new QVBoxLayout();
    body_->setSpacing(8);
    lay->addLayout(body_);
    // Both signals lead to "no value", so a waiting coroutine is resumed however the overlay goes
    // away and does not hang.
    connect(this, &Overlay::dismissed, this, [this] { result_.complete(std::nullopt); });
    connect(this, &Overlay::finished, this, [this] { result_.complete(std::nullopt); });
}

void OfficeDarkDialog::finish(std::optional<QVariant> value) {
    // The value must go in before close(): the finished signal completes the same result with
    // none, and the code counts on the first completion being the one that stands.
    result_.complete(std::move(value));
    close();
}

void OfficeDarkDialog::layoutPanel() {
    // The width is the window's less 24 px on each side, held between 120 and maxWidth_. With a
    // maximum of 440, a window 1000 wide gives 440 and one 400 wide gives 352.
    const double w = std::max(120.0, std::min(maxWidth_, width() - 48.0));
    panel()->setFixedWidth(int(w));
    QLayout* lay = panel()->layout();
    // Wrapped labels get taller as the panel gets narrower, so the height is asked for at the
    // final width; the plain size hint serves only layouts without that dependence.
    const int natural = lay && lay->hasHeightForWidth() ? lay->totalHeightForWidth(int(w)) : panel()->sizeHint().height();
    const int h = std::min(natural, std::max(80, height() - 48));
    panel()->setGeometry(int((width() - w) / 2), std::max(24, (height() - h) / 2), int(w), h);
}

QLabel* OfficeDarkDialog::label(const QString& text, double px, int weight, const QColor& colour, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setFont(officeLabelFont(px, weight));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colour);
    pal.setColor(QPalette::Text, colour);
    l->setPalette(pal);
    return l;
}

QWidget* OfficeDarkDialog::button(const QString& text, bool filled, std::function<void()> pressed, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setFont(officeLabelFont(14, 700));
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(filled ? QStringLiteral("QPushButton{background:#7C5CFF;color:white;border:none;border-radius:8px;padding:8px 16px;}"
                                             "QPushButton:disabled{background:#4A4560;color:#A7A1BD;}")
                            : QStringLiteral("QPushButton{background:transparent;color:#E6E2F0;border:none;padding:8px 12px;}"));
    // The callback is moved into the connection and lives as long as the button; an empty one is
    // allowed and does nothing.
    QObject::connect(b, &QPushButton::clicked, b, [pressed = std::move(pressed)] {
        if (pressed) pressed();
    });
    return b;
}

}  // namespace quilta::office

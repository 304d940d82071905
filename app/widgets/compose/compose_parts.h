#pragma once
// Small building blocks of the composer's helpers: an icon as a label, a tappable row and a
// pill-shaped choice chip.
#include "app_export.h"

#include <QtGui/QColor>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>

namespace quilta {

// A label showing one icon of the icon font.
QUILTA_APP_EXPORT QLabel* composeIconLabel(const QString& icon, double px, const QColor& color, QWidget* parent);

// A row that reacts to a click (and Space/Enter) while enabled.
class QUILTA_APP_EXPORT ComposeTapRow : public QFrame {
    Q_OBJECT
public:
    explicit ComposeTapRow(QWidget* parent = nullptr);
    void click() { if (isEnabled()) emit clicked(); }
signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool hovered_ = false;
};

// A pill-shaped chip: filled blue with white text when selected, light slate otherwise.
class QUILTA_APP_EXPORT ComposeChip : public QAbstractButton {
    Q_OBJECT
public:
    explicit ComposeChip(const QString& text, bool selected, QWidget* parent = nullptr);
    bool selected() const { return selected_; }
    // Longest width; the text is cut with an ellipsis beyond it (0: no limit).
    void setMaxTextWidth(int px) { maxWidth_ = px; updateGeometry(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool selected_;
    int maxWidth_ = 0;
};

}  // namespace quilta

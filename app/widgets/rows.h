#pragma once
// Compact list rows and section headings.
#include "app_export.h"
#include "widgets/pill.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

#include <optional>

namespace quilta {

// Geometry of a SlimRow of `width`: leading, 12 px gap, a column of the title line (title, 6 px
// gap, pill) and, 2 px lower, the subtitle; trailing after an 8 px gap; insets 10 × 8. The
// column is centred vertically against the leading component.
struct SlimRowGeometry {
    QRectF leading;
    QRectF title;
    QRectF pill;      // empty without a pill
    QRectF subtitle;  // empty without a subtitle
    QRectF trailing;  // empty without a trailing component
    double height = 0;
};
QUILTA_APP_EXPORT SlimRowGeometry slimRowGeometry(double width, const QSizeF& leading, const QString& title,
                                                  const std::optional<PillSpec>& pill,
                                                  const std::optional<QSizeF>& subtitle,
                                                  const std::optional<QSizeF>& trailing);
QUILTA_APP_EXPORT QFont slimRowTitleFont();
// The light slate of a selected row, and the wash of a hovered one.
QUILTA_APP_EXPORT QColor rowSelectedColor();
QUILTA_APP_EXPORT QColor rowHoverColor();

// Recognises a tap, a press held for 500 ms and a right click on a widget.
class QUILTA_APP_EXPORT TapTracker : public QObject {
    Q_OBJECT
public:
    explicit TapTracker(QWidget* target);
    // Feed from the target's mouse handlers; each answers whether it used the event.
    bool press(QMouseEvent* event);
    bool move(QMouseEvent* event);
    bool release(QMouseEvent* event);

signals:
    void tapped();
    void longPressed();
    void secondaryTapped();

private:
    QTimer hold_;
    QPointF start_;
    bool armed_ = false;
};

// SlimRow: leading component, title with an optional pill, optional subtitle and trailing
// components; selected rows get a light slate background.
class QUILTA_APP_EXPORT SlimRow : public QWidget {
    Q_OBJECT
public:
    explicit SlimRow(QWidget* leading, const QString& title, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const { return title_; }
    void setPill(std::optional<PillSpec> pill);
    void setSubtitle(QWidget* subtitle);
    void setTrailing(QWidget* trailing);
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void tapped();
    void longPressed();
    void secondaryTapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    SlimRowGeometry geometryFor(double width) const;
    void place();

    QPointer<QWidget> leading_;
    QPointer<QWidget> subtitle_;
    QPointer<QWidget> trailing_;
    QString title_;
    std::optional<PillSpec> pill_;
    bool selected_ = false;
    bool hovered_ = false;
    TapTracker* taps_;
};

// SectionLabel: an upper-case caption over a group of rows, with an optional trailing component.
class QUILTA_APP_EXPORT SectionLabel : public QWidget {
    Q_OBJECT
public:
    explicit SectionLabel(const QString& text, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return text_; }
    void setTrailing(QWidget* trailing);
    void setInset(const QMargins& inset);  // default 16, 16, 16, 6 (left, top, right, bottom)
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString text_;
    QPointer<QWidget> trailing_;
    QMargins inset_{16, 16, 16, 6};
};

}  // namespace quilta

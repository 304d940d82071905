#pragma once
// The accent colour dialog: a preview of the colour with its "#rrggbb" form and three gradient
// sliders for hue (0–360), saturation and value (0–1). Cancel closes with nothing, Confirm with
// the edited colour.
#include "app_export.h"

#include <QtGui/QColor>
#include <QtWidgets/QDialog>

#include <optional>

class QLabel;
class QPushButton;

namespace lettra {

// A bar painted with a left-to-right gradient and a white thumb; moving it reports a value in
// [0, maximum].
class QUILTA_APP_EXPORT GradientSlider : public QWidget {
    Q_OBJECT
public:
    GradientSlider(const QString& letter, double maximum, QWidget* parent = nullptr);
    void setStops(const QList<QColor>& stops);
    void setHalo(const QColor& colour);
    double value() const { return value_; }
    void setValue(double v);
    const QList<QColor>& stops() const { return stops_; }
    QSize sizeHint() const override { return {300, 44}; }

Q_SIGNALS:
    void moved(double value);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    QRectF track() const;
    void follow(double x);
    QString letter_;
    double maximum_;
    double value_ = 0;
    QList<QColor> stops_;
    QColor halo_;
};

class QUILTA_APP_EXPORT ColorDialog : public QDialog {
    Q_OBJECT
public:
    explicit ColorDialog(const QColor& start, QWidget* parent = nullptr);

    // Each channel of `c` as a fraction × 255, rounded, packed and written "#rrggbb".
    static QString hexOf(const QColor& c);
    double hue() const { return h_; }
    double saturation() const { return s_; }
    double value() const { return v_; }
    QColor colour() const;
    QString hex() const { return hexOf(colour()); }
    // Moves one slider as a person would (tests).
    void setHsv(double h, double s, double v);
    GradientSlider* slider(int i) const { return sliders_[i]; }
    QLabel* preview() const { return preview_; }
    QPushButton* confirmButton() const { return confirm_; }
    QPushButton* cancelButton() const { return cancel_; }
    // The dialog open now, if any (tests answer it).
    static ColorDialog* current();

private:
    void redraw();
    double h_ = 0, s_ = 0, v_ = 0, a_ = 1;
    GradientSlider* sliders_[3] = {};
    QLabel* preview_;
    QPushButton* confirm_;
    QPushButton* cancel_;
};

}  // namespace lettra

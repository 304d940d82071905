#pragma once
// Pill: a small label chip with fully rounded ends (kinds, states, roles).
#include "app_export.h"

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

class QPainter;

namespace quilta {

struct QUILTA_APP_EXPORT PillSpec {
    QString text;
    QColor fg;
    QColor bg;
    bool upper = false;
    QString icon;  // icon name, empty for none

    QString shownText() const { return upper ? text.toUpper() : text; }
    bool operator==(const PillSpec&) const = default;
};

// The pill's natural size (text scale applied): insets 6 × 2, icon 10 and a 3 px gap, text 10 px.
QUILTA_APP_EXPORT QSizeF pillSize(const PillSpec& look);
// Draws the pill into `rect` (its height from pillSize); the text is cut to fit the width.
QUILTA_APP_EXPORT void paintPill(QPainter& painter, const QRectF& rect, const PillSpec& look);

class QUILTA_APP_EXPORT Pill : public QWidget {
    Q_OBJECT
public:
    explicit Pill(PillSpec look = {}, QWidget* parent = nullptr);
    void setSpec(const PillSpec& look);
    const PillSpec& look() const { return spec_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PillSpec spec_;
};

}  // namespace quilta

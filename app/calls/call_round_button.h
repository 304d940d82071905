#pragma once
// The colours of the call screens (two sets) and their round button: a circle with an icon and
// a label under it, the whole column one tap target.
#include "app_export.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QColor>
#include <QtWidgets/QAbstractButton>

#include <optional>

namespace quilta {

struct QUILTA_APP_EXPORT CallPalette {
    QColor gradientTop;
    QColor gradientBottom;
    QColor title;       // the name
    QColor secondary;   // labels and status text
    QColor accent;      // the status of a connected call
    QColor buttonFill;  // a button in its normal state
    QColor buttonIcon;
    QColor activeFill;  // a highlighted button
    QColor activeIcon;
    bool operator==(const CallPalette&) const = default;

    // The ringing screen, the buttons with a fixed fill and most of the in-call screen.
    static CallPalette dark();
    // A connected call that shows no picture.
    static CallPalette light();
};

// The page colour behind every call screen, and the fixed fills of the call buttons.
inline constexpr QColor kCallPageColor{0x0F, 0x17, 0x2A};
inline constexpr QColor kCallDeclineRed{0xDC, 0x26, 0x26};
inline constexpr QColor kCallAnswerGreen{0x16, 0xA3, 0x4A};

class QUILTA_APP_EXPORT CallRoundButton : public QAbstractButton {
    Q_OBJECT
public:
    CallRoundButton(const QString& icon, const QString& label, double size, const CallPalette& palette,
                    QWidget* parent = nullptr);

    void setIconName(const QString& icon);
    QString iconName() const { return icon_; }
    void setLabel(const QString& label);
    QString label() const { return label_; }
    // Announced to assistive technology instead of the label.
    void setSemanticLabel(const QString& text);
    QString semanticLabel() const { return semantic_; }
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return highlighted_; }
    // A fixed fill that overrides the palette (the icon is then white).
    void setFillColor(std::optional<QColor> color);
    void setPalette(const CallPalette& palette);
    const CallPalette& callPalette() const { return palette_; }
    double diameter() const { return size_; }

    // The colours drawn now (after any change has finished animating).
    QColor targetFill() const;
    QColor iconColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void refresh();

    QString icon_;
    QString label_;
    QString semantic_;
    double size_;
    CallPalette palette_;
    bool highlighted_ = false;
    std::optional<QColor> color_;
    QColor shownFill_;
    bool focusRing_ = false;  // focus that came from the keyboard
    QPointer<QVariantAnimation> fade_;
};

}  // namespace quilta

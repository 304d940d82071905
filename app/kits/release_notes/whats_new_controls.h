#pragma once
// The small controls of the kit's views: buttons, the type chip, the "don't show" check area,
// the switch and the busy spinner.
#include "app_export.h"
#include "kits/release_notes/whats_new_data.h"
#include "kits/release_notes/whats_new_strings.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantAnimation>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>

namespace quilta::whatsnew {

// A button of the kit, at least 64 × 44 (icon buttons: their own square).
class QUILTA_APP_EXPORT WhatsNewButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { Filled, Outlined, Text, Tonal, Icon };
    WhatsNewButton(Kind kind, const QString& text, QWidget* parent = nullptr);
    Kind kind() const { return kind_; }
    // An icon before the text (icon buttons: the icon alone).
    void setIconName(const QString& name) { iconName_ = name; updateGeometry(); update(); }
    // The edge of an icon button (default 40).
    void setEdge(int edge) { edge_ = edge; updateGeometry(); }
    // Icon buttons: a tonal disc behind the icon.
    void setTonal(bool tonal) { tonal_ = tonal; update(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override { hovered_ = true; update(); }
    void leaveEvent(QEvent*) override { hovered_ = false; update(); }

private:
    Kind kind_;
    QString iconName_;
    int edge_ = 40;
    bool tonal_ = false;
    bool hovered_ = false;
};

// A pill in the type's colour at 12 % with its icon and name.
class QUILTA_APP_EXPORT WhatsNewTypeChip : public QWidget {
    Q_OBJECT
public:
    WhatsNewTypeChip(WhatsNewType type, const WhatsNewStrings& strings, QWidget* parent = nullptr);
    WhatsNewType type() const { return type_; }
    QString text() const { return text_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QFont font() const;
    WhatsNewType type_;
    QString text_;
};

// A check box with its label in one rounded area; a click anywhere in the area toggles it.
class QUILTA_APP_EXPORT WhatsNewCheckArea : public QAbstractButton {
    Q_OBJECT
public:
    explicit WhatsNewCheckArea(const QString& text, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override { hovered_ = true; update(); }
    void leaveEvent(QEvent*) override { hovered_ = false; update(); }

private:
    bool hovered_ = false;
};

// An on/off switch.
class QUILTA_APP_EXPORT WhatsNewSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit WhatsNewSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {52, 32}; }
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Moves the switch without a click (no toggled signal).
    void setOn(bool on);
    bool isOn() const { return isChecked(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void nextCheckState() override {}  // the owner moves it once the choice is stored
};

// An endless 0..360 turn every 900 ms, parented to `owner` and deleted when stopped; each step
// goes to `onAngle`.
QVariantAnimation* startWhatsNewTurn(QObject* owner, std::function<void(double)> onAngle);

// A turning arc (a still arc while animations are off).
class QUILTA_APP_EXPORT WhatsNewSpinner : public QWidget {
    Q_OBJECT
public:
    WhatsNewSpinner(int edge, double stroke, QWidget* parent = nullptr);
    void setColor(const QColor& color) { color_ = color; update(); }
    QSize sizeHint() const override { return {edge_, edge_}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    int edge_;
    double stroke_;
    QColor color_;
    double angle_ = 0;
    QPointer<QVariantAnimation> spin_;
};

// Paints a turning arc in `box` (used by views that draw their own busy state).
QUILTA_APP_EXPORT void paintWhatsNewArc(QPainter& painter, const QRectF& box, double stroke, const QColor& color, double angle);

}  // namespace quilta::whatsnew

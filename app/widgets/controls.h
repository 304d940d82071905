#pragma once
// Small interactive controls: the circular icon button, themed push buttons, the search field,
// the progress spinner and the single-choice filter chips.
#include "app_export.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QTimer>
#include <QtGui/QColor>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QWidget>

#include <optional>

class QScrollArea;

namespace quilta {

// IconBtn: a circular touch target holding an icon. `clicked` is its tap.
class QUILTA_APP_EXPORT IconBtn : public QAbstractButton {
    Q_OBJECT
public:
    explicit IconBtn(const QString& icon = {}, QWidget* parent = nullptr);

    void setIconName(const QString& icon);
    QString iconName() const { return icon_; }
    void setBoxSize(double size);       // default 36
    void setIconPx(double px);          // default 18
    void setActive(bool active);        // light blue circle, accent icon
    bool isActive() const { return active_; }
    void setColor(std::optional<QColor> color);
    // A disc of this colour behind the icon (for buttons over pictures); none by default.
    void setFill(std::optional<QColor> fill);
    // The icon colour now: `color`, else accent when active, else muted slate.
    QColor iconColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    QString icon_;
    double box_ = 36;
    double iconPx_ = 18;
    bool active_ = false;
    bool hovered_ = false;
    bool focusRing_ = false;
    std::optional<QColor> color_;
    std::optional<QColor> fill_;
};

// KButton: the theme's push buttons. Filled (accent fill, white text), Text (accent text, no
// fill) and Outlined (slate text, light border).
class QUILTA_APP_EXPORT KButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { Filled, Text, Outlined };
    explicit KButton(const QString& text = {}, Kind kind = Kind::Filled, QWidget* parent = nullptr);

    Kind kind() const { return kind_; }
    // The fill of a Filled button (the text colour of the others); invalid: the theme's.
    void setColor(const QColor& color);
    QColor color() const;
    void setIconName(const QString& icon);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    Kind kind_;
    QColor color_;
    QString icon_;
    bool hovered_ = false;
    bool focusRing_ = false;
};

// Whether a focus change came from the keyboard (or a layer handing the focus on), so that
// controls ring themselves only then, not after a click or a window activation.
QUILTA_APP_EXPORT bool showsFocusRing(Qt::FocusReason reason);

// The app's own look for a plain text field (QLineEdit, QPlainTextEdit), a time field
// (QTimeEdit) or a choice box (QComboBox): the theme's input fill, border, radius and focus
// colour, 14 px text, a flat drop-down arrow; a field marked with the "invalid" property (see
// `setFieldInvalid`) gets a red border.
QUILTA_APP_EXPORT void styleInputField(QWidget* field);
QUILTA_APP_EXPORT void setFieldInvalid(QWidget* field, bool invalid);

// SearchField: a one-line field with a search glass in front. `textChanged` is its change call.
class QUILTA_APP_EXPORT SearchField : public QLineEdit {
    Q_OBJECT
public:
    explicit SearchField(const QString& hint = {}, QWidget* parent = nullptr);
    void setHint(const QString& hint) { setPlaceholderText(hint); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyStyle();
};

// A pale blue circle of `diameter` px with a glyph of `glyphSize` px in the accent colour: the
// heading icon of notices and questions.
class QUILTA_APP_EXPORT PaleIconBadge : public QWidget {
public:
    PaleIconBadge(QString icon, int diameter, double glyphSize, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString icon_;
    double glyphSize_;
};

// Spinner: an indeterminate circular progress indicator, stroke 2 px.
class QUILTA_APP_EXPORT Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(double size = 20, const QColor& color = QColor(), QWidget* parent = nullptr);
    void setColor(const QColor& color);
    // The animation phase in [0, 1); tests fix it to draw a still frame.
    void setFixedPhase(std::optional<double> phase);
    bool isSpinning() const { return timer_.isActive(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    double size_;
    QColor color_;
    std::optional<double> fixedPhase_;
    QTimer timer_;
    QElapsedTimer clock_;
};

// FilterChips: one horizontally scrolling row of single-choice chips. It keeps no choice of its
// own: a click on any chip (the selected one too) emits `chosen`, and the owner sets `selected`.
class QUILTA_APP_EXPORT FilterChips : public QWidget {
    Q_OBJECT
public:
    using Option = QPair<QString, QString>;  // value, label

    explicit FilterChips(QList<Option> options = {}, const QString& selected = {}, QWidget* parent = nullptr);

    void setOptions(const QList<Option>& options);
    void setSelected(const QString& value);
    QString selected() const { return selected_; }
    const QList<Option>& options() const { return options_; }
    // Chip rectangles in the row's content coordinates (for tests and hit testing).
    QList<QRectF> chipRects() const;

    QSize sizeHint() const override;

signals:
    void chosen(const QString& value);

private:
    class Strip;
    friend class Strip;
    QList<Option> options_;
    QString selected_;
    QScrollArea* scroll_;
    Strip* strip_;
};

}  // namespace quilta

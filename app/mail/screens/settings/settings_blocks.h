#pragma once
// The pieces every mail settings page is made of, so all pages look and behave alike: the
// navigation row, the sub-page frame with its Save button, the section label, the hint, the
// labelled text field, the picker field with its choice sheet, the radio card, the switch card,
// the pill, the colour swatch and the upper-case input rule. Colours come from the module's
// tokens; texts are the module's keyed texts.
#include "app_export.h"
#include "mail/screens/settings/settings_ctl.h"

#include <QtGui/QValidator>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quilta {
class Spinner;
}

namespace lettra {

// A page's top bar: a back arrow that closes `page`, and the title.
QUILTA_APP_EXPORT QWidget* pageBar(QWidget* page, const QString& title);

// A full-width row: icon, title over an optional two-line subtitle, chevron; red when `danger`.
class QUILTA_APP_EXPORT NavRow : public QAbstractButton {
    Q_OBJECT
public:
    NavRow(const QString& icon, const QString& title, const QString& subtitle, std::function<void()> onTap,
           bool danger = false, QWidget* parent = nullptr);
    QString title() const { return title_; }
    QString subtitle() const { return subtitle_; }
    bool danger() const { return danger_; }
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString icon_, title_, subtitle_;
    bool danger_;
};

// A full page: top bar with the title, the rows in a scrolling list, and a Save button fixed at
// the bottom that shows a small white ring instead of its text while busy.
class QUILTA_APP_EXPORT SubPage : public QWidget {
    Q_OBJECT
public:
    SubPage(const QString& title, std::function<void()> onSave, QWidget* parent = nullptr);
    void addRow(QWidget* row);
    void setRows(const QList<QWidget*>& rows);
    // Replaces every row (a redraw from new data).
    void clearRows();
    void setBusy(bool busy);
    bool busy() const { return busy_; }
    QPushButton* saveButton() const { return save_; }
    QWidget* body() const { return body_; }

private:
    std::function<void()> onSave_;
    QWidget* body_;
    QVBoxLayout* rows_;
    QPushButton* save_;
    quilta::Spinner* ring_;
    bool busy_ = false;
};

// Section label: 12.5 semi-bold muted, `top` above, 6 below.
class QUILTA_APP_EXPORT Label : public QWidget {
    Q_OBJECT
public:
    explicit Label(const QString& text, int top = 0, QWidget* parent = nullptr);
    QString text() const;

private:
    QLabel* label_;
};

// Hint: the text without markup, 12.5 muted, `top` above.
class QUILTA_APP_EXPORT Hint : public QWidget {
    Q_OBJECT
public:
    explicit Hint(const QString& text, int top = 0, QWidget* parent = nullptr);
    QString text() const;

private:
    QLabel* label_;
};

// Labelled single-line field.
struct QUILTA_APP_EXPORT TextOptions {
    QString placeholder;
    std::optional<int> maxLength;
    QValidator* validator = nullptr;  // e.g. Upper
    bool hidden = false;
    bool enabled = true;
    bool phone = false;
    int top = 0;
};
class QUILTA_APP_EXPORT Text : public QWidget {
    Q_OBJECT
public:
    Text(const QString& label, const QString& value, TextOptions options, QWidget* parent = nullptr);
    QLineEdit* field() const { return field_; }
    QString value() const;

private:
    QLineEdit* field_;
};

// The upper-case rule: the typed text in capitals, the caret where it was.
class QUILTA_APP_EXPORT Upper : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

// Picker field: shows the label of the option whose value is `value` (empty when none), opens
// the choice sheet and reports the chosen value (also when it is the same again).
class QUILTA_APP_EXPORT PickerField : public QWidget {
    Q_OBJECT
public:
    PickerField(const QString& label, const QString& value, QList<PickOption> options,
                std::function<void(const QString&)> onChange, int top = 0, QWidget* parent = nullptr);
    QString value() const { return value_; }
    QString shownText() const;
    void setValue(const QString& value);
    // What a tap does: the sheet, then the change.
    QCoro::Task<void> pick();
    // The outcome of the sheet (tests hand it directly).
    void choose(const std::optional<PickOption>& chosen);
    QAbstractButton* box() const { return box_; }

private:
    QString label_;
    QString value_;
    QList<PickOption> options_;
    std::function<void(const QString&)> onChange_;
    QAbstractButton* box_;
    QLabel* shown_;
};

class Pill;

// Radio card: circle with dot when selected, title (and pill), subtitle.
class QUILTA_APP_EXPORT RadioRow : public QAbstractButton {
    Q_OBJECT
public:
    RadioRow(bool selected, const QString& title, const QString& subtitle, std::function<void()> onTap, Pill* pill = nullptr,
             QWidget* parent = nullptr);
    bool selected() const { return selected_; }
    void setSelected(bool on);
    QString title() const { return title_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool selected_;
    QString title_;
};

// Switch card: title, subtitle without markup, switch; a tap anywhere flips it.
class QUILTA_APP_EXPORT SwitchRow : public QAbstractButton {
    Q_OBJECT
public:
    SwitchRow(bool value, const QString& title, const QString& subtitle, std::function<void(bool)> onChange,
              QWidget* parent = nullptr);
    bool value() const { return value_; }
    void setValue(bool on);
    QString title() const { return title_; }
    QString subtitle() const { return subtitle_; }
    QAbstractButton* knob() const { return switch_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool value_;
    QString title_, subtitle_;
    std::function<void(bool)> onChange_;
    QAbstractButton* switch_;
};

// Small rounded label; border: given border, else given fill, else the weak tint.
class QUILTA_APP_EXPORT Pill : public QLabel {
    Q_OBJECT
public:
    Pill(const QString& text, std::optional<QColor> fill = {}, std::optional<QColor> ink = {},
         std::optional<QColor> border = {}, QWidget* parent = nullptr);
    QColor fill() const { return fill_; }
    QColor ink() const { return ink_; }
    QColor border() const { return border_; }

private:
    QColor fill_, ink_, border_;
};

// Colour swatch: 44 × 44 tap area, 32 circle; custom ones carry a white pencil.
class QUILTA_APP_EXPORT Swatch : public QAbstractButton {
    Q_OBJECT
public:
    Swatch(const QColor& colour, bool selected, bool custom, std::function<void()> onTap, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {44, 44}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor colour_;
    bool selected_, custom_;
};

// A muted line of small text.
QUILTA_APP_EXPORT QLabel* mutedLine(const QString& text, double px = 12.5, QWidget* parent = nullptr);
// A fixed vertical gap.
QUILTA_APP_EXPORT QWidget* gap(int height);
// The footer of a page that saves: a full-width 48 px button in the accent colour (lighter while
// disabled) with a white ring over it, hidden until the page shows it while saving.
struct SaveFoot {
    QWidget* foot;
    QPushButton* button;
    quilta::Spinner* ring;
};
QUILTA_APP_EXPORT SaveFoot saveFoot(QWidget* parent, const QString& text, const QString& objectName);

}  // namespace lettra

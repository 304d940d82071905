#pragma once
// The rows and cards settings pages are built from: a white card of rows with thin dividers
// (SettingsCard), and one row type (SettingsRow) whose trailing part makes it a navigation row
// (chevron), a choice (check mark when selected), a switch, a busy row (spinner) or a locked row
// (lock glyph). Rows keep no setting of their own: a tap emits `tapped` (and a switch row also
// `switched` with the value asked for); the page changes the owner of the setting and sets the
// row again from it.
#include "app_export.h"
#include "widgets/pill.h"

#include <QtCore/QPointer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace quilta {

class KCard;
class Spinner;

class QUILTA_APP_EXPORT SettingsRow : public QAbstractButton {
    Q_OBJECT
public:
    enum class Trailing { None, Chevron, Check, Switch, Spinner, Lock };

    explicit SettingsRow(const QString& title, const QString& subtitle = {}, QWidget* parent = nullptr);

    // A navigation row: icon, title, one subtitle line cut with an ellipsis, chevron.
    static SettingsRow* nav(const QString& icon, const QString& title, const QString& subtitle = {});
    // A choice: title, wrapping subtitle; selected draws the title in the accent colour and a
    // check mark at the end.
    static SettingsRow* radio(const QString& title, const QString& subtitle, bool selected);
    // A switch: title, wrapping subtitle, the switch at the end.
    static SettingsRow* toggle(const QString& title, const QString& subtitle, bool on);

    void setTitle(const QString& title);
    QString title() const { return title_; }
    void setSubtitle(const QString& subtitle);
    QString subtitle() const { return subtitle_; }
    // Lines of the subtitle: 0 wraps over as many as it needs.
    void setSubtitleLines(int lines);
    // Shows the subtitle as a child label with this object name, so it can be found by its key.
    void setSubtitleKey(const QString& key);
    void setIconName(const QString& icon);
    void setTrailing(Trailing trailing);
    Trailing trailing() const { return trailing_; }
    // Choice rows: the accent title and the check mark.
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    // Switch rows: the switch's position.
    void setOn(bool on);
    bool isOn() const { return on_; }
    // Red icon and title, no trailing part.
    void setDanger(bool danger);
    // Does not react to taps (its look stays).
    void setInert(bool inert);
    bool isInert() const { return inert_; }
    // Drawn faded (with setInert: a choice that cannot be made).
    void setDimmed(bool dimmed);
    // A small pill after the title ("now").
    void setPill(std::optional<PillSpec> pill);
    const std::optional<PillSpec>& pill() const { return pill_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void tapped();
    // A switch row was tapped: the value the user asks for.
    void switched(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Geometry {
        QRectF icon, title, pill, subtitle, trailing;
        double height = 0;
    };
    Geometry geometryFor(double width) const;
    double trailingWidth() const;
    void activate();
    void syncSpinner();
    void placeSubtitleLabel();
    void refreshAccessible();

    QString title_;
    QString subtitle_;
    int subtitleLines_ = 0;
    QString icon_;
    QColor iconColor_;
    Trailing trailing_ = Trailing::None;
    bool selected_ = false;
    bool on_ = false;
    bool danger_ = false;
    bool inert_ = false;
    bool dimmed_ = false;
    bool hovered_ = false;
    std::optional<PillSpec> pill_;
    QPointer<Spinner> spinner_;
    QPointer<QLabel> subtitleLabel_;
};

// A white card (12 px corners, light border) inset 12 px from the page's left and right edges,
// holding rows stacked with a 1 px light divider between consecutive rows.
class QUILTA_APP_EXPORT SettingsCard : public QWidget {
    Q_OBJECT
public:
    explicit SettingsCard(const QList<QWidget*>& rows = {}, QWidget* parent = nullptr);
    // Replaces the rows; old rows not listed again are deleted later (a row may be replaced from
    // its own tap).
    void setRows(const QList<QWidget*>& rows);
    QList<QWidget*> rows() const;
    KCard* card() const { return card_; }

private:
    KCard* card_;
    QWidget* column_;
    QVBoxLayout* layout_;
    QList<QPointer<QWidget>> rows_;
};

// A row of a settings dialog's list: a glyph in front, then the label. A check box row is
// checkable and toggles on a tap; a radio row shows whether it is the current choice and only
// emits `clicked`.
class QUILTA_APP_EXPORT SettingsDialogRow : public QAbstractButton {
public:
    enum class Glyph { CheckBox, Radio };

    SettingsDialogRow(Glyph glyph, const QString& text, bool on, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Glyph glyph_;
    bool current_;  // radio rows
};

// The 1 px light line between rows (also under a lone row outside a card).
QUILTA_APP_EXPORT QWidget* settingsDivider();

// A small grey note under a card or inside one, wrapped over as many lines as it needs.
QUILTA_APP_EXPORT QWidget* settingsNote(const QString& text, const QMargins& margins = QMargins(16, 8, 16, 4));

}  // namespace quilta

#pragma once
// The small visual vocabulary of the case, quote and report pages, and the readers that turn the
// server's colour texts, tone words, icon names and section keys into colours, icons and texts:
// - GyPill: a round-ended badge (icon and text in a colour on a light background);
// - GyChipRow: chips in one row that scrolls sideways when wider than the page;
// - GyKpi: a key-figure tile with a coloured bar, the figure and its label;
// - GyHead: a column title; GyCell2: a two-line table cell;
// - GyTapBox: a row or tile of widgets that runs its action on a click;
// - gyText: a plain-text label in the UI font and a colour, wrapped over lines.
// GyChip and GyChipSep live in widgets/gy_chip.h. The colour readers here are apart from the
// task board's own.
#include "app_export.h"

#include <QtCore/QJsonValue>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QMouseEvent;
class QPainter;

namespace quilta {

namespace gy {
inline constexpr QColor accent{0x0A, 0x58, 0xCA};
inline constexpr QColor slate{0x47, 0x55, 0x69};
inline constexpr QColor grey{0x64, 0x74, 0x8B};
inline constexpr QColor lightGrey{0x94, 0xA3, 0xB8};
inline constexpr QColor line{0xE2, 0xE8, 0xF0};
inline constexpr QColor emptyGrey{0xCB, 0xD5, 0xE1};
inline constexpr QColor darkText{0x33, 0x41, 0x55};
inline constexpr QColor red{0xDC, 0x26, 0x26};
inline constexpr QColor amber{0xB4, 0x53, 0x09};
inline constexpr QColor green{0x16, 0xA3, 0x4A};
}  // namespace gy

// The value's hex colour text ("RRGGBB" or "AARRGGBB", "#" and blanks ignored), else the fallback.
QUILTA_APP_EXPORT QColor gyColor(const QJsonValue& value, const QColor& fallback = gy::grey);
// "indigo", "blue", "violet", "red", "green"; anything else slate.
QUILTA_APP_EXPORT QColor gyKpiColor(const QString& tone);
// Foreground and background of a problem report's type.
QUILTA_APP_EXPORT QPair<QColor, QColor> reportTypeTone(const QString& type);
// The icon (a Material icon name) of a server icon name: the first fragment the lower-cased name
// holds decides; "label_outline" when none does.
QUILTA_APP_EXPORT QString gyFaIcon(const QString& name);
// Texts of the case page's tabs, field groups and fields; unknown keys come back unchanged.
QUILTA_APP_EXPORT QString gyTabLabel(const QString& key);
// The business server's key of a case's products tab (products and their technical sheets).
inline constexpr QLatin1String kGyProductsTab("spec");
QUILTA_APP_EXPORT QString gySectionLabel(const QString& key);
QUILTA_APP_EXPORT QString gyFieldLabel(const QString& key);

// The label of a reply's "labels" map: a missing label or the text "null" gives the fallback; an
// empty text stays empty.
QUILTA_APP_EXPORT QString gyLabel(const QJsonValue& labels, const QString& key, const QString& fallback);

// The body of a business list or page: a stack whose page 0 is a centred spinner and page 1 an
// empty error page (its layout is a QVBoxLayout) handed back in `errorPage`; callers add the rest.
QUILTA_APP_EXPORT QStackedWidget* gyBodyStack(QWidget* parent, QWidget** errorPage);
// A 1-px rule in the business line colour.
QUILTA_APP_EXPORT QWidget* gyRule(QWidget* parent);
QUILTA_APP_EXPORT QLabel* gyText(const QString& text, double px, int weight, const QColor& color, QWidget* parent = nullptr);

class QUILTA_APP_EXPORT GyTapBox : public QWidget {
    Q_OBJECT
public:
    // `tap` runs when the left button is released over the box.
    explicit GyTapBox(std::function<void()> tap, QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> tap_;
};

class QUILTA_APP_EXPORT GyPill : public QWidget {
    Q_OBJECT
public:
    GyPill(const QString& text, const QColor& color, std::optional<QColor> background = {}, const QString& icon = {},
           QWidget* parent = nullptr);
    QString text() const { return text_; }
    QColor color() const { return color_; }
    QColor background() const;
    QString iconName() const { return icon_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QColor color_;
    std::optional<QColor> background_;
    QString icon_;
};

class QUILTA_APP_EXPORT GyChipRow : public QScrollArea {
    Q_OBJECT
public:
    explicit GyChipRow(const QMargins& padding = QMargins(12, 6, 12, 6), QWidget* parent = nullptr);
    void addPiece(QWidget* piece);
    // Removes and deletes every piece.
    void clear();
    QList<QWidget*> pieces() const;
    QSize sizeHint() const override;

private:
    QWidget* inner_;
    QHBoxLayout* row_;
};

class QUILTA_APP_EXPORT GyKpi : public QWidget {
    Q_OBJECT
public:
    GyKpi(const QString& label, const QString& value, const QColor& color, QWidget* parent = nullptr);
    QString label() const { return label_; }
    QString value() const { return value_; }
    QColor color() const { return color_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_, value_;
    QColor color_;
};

class QUILTA_APP_EXPORT GyHead : public QWidget {
    Q_OBJECT
public:
    GyHead(const QString& text, Qt::Alignment alignment = Qt::AlignLeft, QWidget* parent = nullptr);
    QString text() const { return text_; }
    static QFont font();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    Qt::Alignment alignment_;
};

// Two stacked texts of a table cell, painted by the list rows: the main text ("—" in light grey
// when empty) over the second text in 11 px grey (left out when empty), centred in `cell`.
// Without a style the main text is 12.5 px regular in dark text; with one, its size and weight in ink.
struct GyCell2Style {
    double px = 12.5;
    int weight = 400;
};
QUILTA_APP_EXPORT QString gyCell2Main(const QString& main);
QUILTA_APP_EXPORT void paintGyCell2(QPainter& p, const QRectF& cell, const QString& main, const QString& second,
                                    std::optional<GyCell2Style> style = {});

}  // namespace quilta

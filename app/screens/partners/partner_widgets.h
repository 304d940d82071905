#pragma once
// The business-card components: the card colour, the card face (photo or coloured initial), the
// painted grid tile and list row of a card with the list's column header, the small badge, the
// status block for empty, error and permission states, the error strip and the action chip.
// Tiles and rows are painted by the list delegates (partner_card_list.h), never one widget per
// card; the widgets here are the few pieces a page holds once.
#include "api/partners/partners_records.h"
#include "app_export.h"

#include <QtCore/QRectF>
#include <QtGui/QColor>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>

class QPainter;
class QLabel;

namespace quilta {

inline constexpr double kPartnerCardAspect = 1.58;
inline constexpr QColor kPartnerSlate{0x64, 0x74, 0x8B};
inline constexpr QColor kPartnerAmber{0xF5, 0x9E, 0x0B};
inline constexpr QColor kPartnerViolet{0x7C, 0x3A, 0xED};

// The colour of a card or company: the colour text (RRGGBB or AARRGGBB, "#" optional) when valid,
// else the palette colour of the trimmed seed, else slate when the seed is blank.
QUILTA_APP_EXPORT QColor vestoColor(const QString& colorText, const QString& seed);
inline QColor vestoColor(const PartnerRow& row) { return vestoColor(row.color, row.colorSeed()); }

// "—" for a blank text.
QUILTA_APP_EXPORT QString partnerDash(const QString& text);

// The card face in `box`: the front photo covering it (decoded at `decodeWidth` device pixels,
// the card colour at 35% while it loads) or the coloured box with the initial when there is no
// photo or it failed.
QUILTA_APP_EXPORT void paintPartnerCardFace(QPainter& p, const QRectF& box, const PartnerRow& row, double initialPx,
                                            int decodeWidth, double radius);
// The small rounded badge: the colour at 85%, a white icon and an optional white label.
QUILTA_APP_EXPORT void paintPartnerBadge(QPainter& p, const QPointF& bottomLeft, const QString& icon, const QColor& color,
                                         const QString& label);
// The grid tile in `rect`; `decodeWidth` in device pixels.
QUILTA_APP_EXPORT void paintPartnerGridCard(QPainter& p, const QRectF& rect, const PartnerRow& row, int decodeWidth,
                                            bool hovered);

// The columns of the table layout for a row of `width` (after the 72-px thumbnail space):
// name, company, title, [category,] added by.
QUILTA_APP_EXPORT QList<QRectF> partnerSlimColumns(const QRectF& row, bool showCategory);
QUILTA_APP_EXPORT double partnerSlimRowHeight();
QUILTA_APP_EXPORT void paintPartnerSlimRow(QPainter& p, const QRectF& rect, const PartnerRow& row, bool table,
                                           bool showCategory, bool hovered, double dpr);

// The inline labels of the list's headings and badges.
QUILTA_APP_EXPORT QString partnerDraftsLabel();
QUILTA_APP_EXPORT QStringList partnerSlimHeadings(bool showCategory);

// The column headings of the table layout.
class QUILTA_APP_EXPORT PartnerSlimHeader : public QWidget {
    Q_OBJECT
public:
    explicit PartnerSlimHeader(bool showCategory, QWidget* parent = nullptr);
    void setShowCategory(bool show);
    QStringList headings() const { return partnerSlimHeadings(showCategory_); }
    QSize sizeHint() const override { return QSize(600, 32); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool showCategory_;
};

// A centred block: icon in a light square, title, message and an optional retry button.
class QUILTA_APP_EXPORT PartnersStatusBlock : public QWidget {
    Q_OBJECT
public:
    explicit PartnersStatusBlock(QWidget* parent = nullptr);
    void set(const QString& icon, const QString& title, const QString& message = {}, const QString& actionLabel = {},
             std::function<void()> action = {});
    QString title() const;
    QString message() const;
    bool hasButton() const;

private:
    QLabel* icon_;
    QLabel* title_;
    QLabel* message_;
    QWidget* button_;
    std::function<void()> action_;
};

// The amber-brown strip with an alert icon, the message and a close mark.
class QUILTA_APP_EXPORT PartnersErrorBanner : public QWidget {
    Q_OBJECT
public:
    explicit PartnersErrorBanner(QWidget* parent = nullptr);
    void setMessage(const QString& message);
    QString message() const { return message_; }
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void closeClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRectF closeRect() const;
    QString message_;
};

// A chip with an icon and a label; red when `danger`.
class QUILTA_APP_EXPORT PartnerActionChip : public QAbstractButton {
    Q_OBJECT
public:
    PartnerActionChip(const QString& icon, const QString& label, bool danger = false, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString icon_;
    bool danger_;
};

}  // namespace quilta

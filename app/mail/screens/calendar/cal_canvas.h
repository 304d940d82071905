#pragma once
// The calendar views' drawing surface: a widget that lays itself out and paints in one pass and
// keeps the tappable areas it drew. A click taps the area under it; pressing and holding (or the
// context click) is the long press. Areas may carry a tooltip.
#include "app_export.h"
#include "mail/core/theme.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>

class QPainter;

namespace lettra {

struct QUILTA_APP_EXPORT CalHit {
    QRectF rect;
    QString id;  // what the area is, e.g. "day:2025-03-05", "ev:<id>", "more:<id>"
    std::function<void()> tap;
    std::function<void()> hold;
    QString tip;
};

// The calendar's fixed colours.
struct QUILTA_APP_EXPORT CalColors {
    QColor sun, sat, sunBg, satBg;
    static CalColors of(bool dark);
    static QColor blue() { return QColor(0x1a, 0x73, 0xe8); }
    static QColor nowLine() { return QColor(0xea, 0x43, 0x35); }
};

class QUILTA_APP_EXPORT CalCanvas : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHoldMs = 500;
    explicit CalCanvas(QWidget* parent = nullptr);

    // Lays the content out for the current width (fills hits(), sets the height).
    void relayout();
    const QList<CalHit>& hits() const { return hits_; }
    const CalHit* hitById(const QString& id) const;
    // Runs the area's tap or long press, as a click or a held press would (tests).
    bool tapHit(const QString& id);
    bool holdHit(const QString& id);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;

protected:
    // Draws everything for `width`, registering areas with addHit; returns the height used.
    virtual int build(QPainter& p, int width) = 0;
    void addHit(CalHit hit) { hits_.append(std::move(hit)); }
    const KTokens& tokens() const { return lettraTheme().tokens; }

    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void contextMenuEvent(QContextMenuEvent*) override;
    bool event(QEvent*) override;

private:
    const CalHit* hitAt(const QPointF& pos) const;
    QList<CalHit> hits_;
    QTimer hold_;
    QString pressed_;
    bool held_ = false;
    int height_ = 0;
    int builtWidth_ = -1;
};

// Drawing helpers.
QUILTA_APP_EXPORT QFont calFont(const QFont& base, double px, int weight = QFont::Normal);
QUILTA_APP_EXPORT void calIcon(QPainter& p, const QString& name, const QRectF& box, const QColor& colour);
QUILTA_APP_EXPORT QColor calArgb(quint32 argb);
// Opens an address in the external browser (tests replace it).
QUILTA_APP_EXPORT std::function<void(const QUrl&)>& calUrlOpener();

}  // namespace lettra

#pragma once
// The composer's small controls: the Cc/Bcc toggle at the end of the To line, the 34×30
// formatting button of the body toolbar and the dashed line above the signature preview.
#include "app_export.h"

#include <QtGui/QColor>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

namespace lettra {

// A small text button: its label in the accent colour while on, muted while off.
class QUILTA_APP_EXPORT CcToggle : public QAbstractButton {
    Q_OBJECT
public:
    CcToggle(const QString& label, bool on, QWidget* parent = nullptr);
    bool on() const { return on_; }
    void setOn(bool on);
    QColor labelColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool on_;
};

// A toolbar button of 34×30: a glyph (styled bold, italic or underlined) or a module icon, on the
// weak accent fill while active.
class QUILTA_APP_EXPORT FmtButton : public QAbstractButton {
    Q_OBJECT
public:
    struct Look {
        QString glyph;
        QString icon;
        bool bold = false;
        bool italic = false;
        bool underline = false;
    };
    FmtButton(Look look, const QString& tooltip, QWidget* parent = nullptr);
    bool active() const { return active_; }
    void setActive(bool active);
    QSize sizeHint() const override { return {34, 30}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Look look_;
    bool active_ = false;
};

// A 1-px line of 3-px dashes every 6 px along the top edge; repaints only when its colour changes.
class QUILTA_APP_EXPORT DashedLine : public QWidget {
    Q_OBJECT
public:
    explicit DashedLine(const QColor& color, QWidget* parent = nullptr);
    void setColor(const QColor& color);
    const QColor& color() const { return color_; }
    // The dashes over a width: [start, end) pairs.
    static QList<std::pair<int, int>> dashes(int width);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor color_;
};

}  // namespace lettra

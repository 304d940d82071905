#pragma once
// Small pieces the two call screens share: a centred name of at most two lines, a line with an
// icon and a text, and the caller's picture (on a pulsing disc on the ringing screen).
#include "app_export.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <optional>

namespace quilta {

class Avatar;

// Centred text of at most `maxLines` lines, the last cut with an ellipsis.
class QUILTA_APP_EXPORT CallNameText : public QWidget {
    Q_OBJECT
public:
    CallNameText(double px, int weight, int maxLines, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return text_; }
    void setColor(const QColor& color);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // The lines drawn at a width.
    QStringList linesFor(double width) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont font() const;
    QString text_;
    double px_;
    int weight_;
    int maxLines_;
    QColor color_ = Qt::white;
};

// "(icon) text" centred on one line.
class QUILTA_APP_EXPORT CallKindLine : public QWidget {
    Q_OBJECT
public:
    explicit CallKindLine(QWidget* parent = nullptr);
    void set(const QString& icon, const QString& text, const QColor& color);
    QString text() const { return text_; }
    QString icon() const { return icon_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString icon_;
    QString text_;
    QColor color_ = Qt::white;
};

// The caller's picture at 120 px, optionally centred on a white disc (7 %) of 140 px that
// breathes in and out (650 ms each way) in a 160 × 160 box.
class QUILTA_APP_EXPORT CallPortrait : public QWidget {
    Q_OBJECT
public:
    explicit CallPortrait(bool pulsing, QWidget* parent = nullptr);
    // `seed`: the colour's seed as the chat lists give it (0: the name picks the colour).
    void setPerson(const QString& avatarUrl, const QString& name, qint64 seed = 0);
    // The colour of the initials disc.
    QColor personColor() const;
    // Tests: a still pulse (0 … 1).
    void setPulseForTest(std::optional<double> value);
    double discDiameter() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool pulsing_;
    Avatar* avatar_;
    QVariantAnimation* pulse_ = nullptr;
    std::optional<double> fixed_;
};

}  // namespace quilta

#pragma once
// TextBlock: text wrapped over as many lines as it needs (or a limit, the last one cut with an
// ellipsis), with a line height given as a factor of the font size.
#include "app_export.h"

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtWidgets/QWidget>

#include <functional>

class QPainter;

namespace quilta {

class QUILTA_APP_EXPORT TextBlock : public QWidget {
    Q_OBJECT
public:
    // `font` is asked again whenever the text scale changes. lineHeight 0: the font's own.
    TextBlock(const QString& text, std::function<QFont()> font, const QColor& color, double lineHeight = 0,
              int maxLines = 0, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return text_; }
    void setColor(const QColor& color);

    static double heightFor(const QFont& font, const QString& text, double width, double lineHeight, int maxLines);
    static void paint(QPainter& painter, const QPointF& topLeft, const QFont& font, const QString& text, double width,
                      double lineHeight, int maxLines, const QColor& color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    std::function<QFont()> font_;
    QColor color_;
    double lineHeight_;
    int maxLines_;
};

}  // namespace quilta

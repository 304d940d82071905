#pragma once
// Surfaces and states: the centred page column, the card, the empty-list message, the inline
// error row and the "saved data" warning strip.
#include "app_export.h"

#include <QtCore/QMargins>
#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

class QLabel;
class QVBoxLayout;

namespace quilta {

// A page body centred in `outer`, at most `maxWidth` wide; answers its column (no spacing,
// `margins` inside).
QUILTA_APP_EXPORT QVBoxLayout* centredColumn(QWidget* outer, int maxWidth, QMargins margins);

// KCard: `child` on a surface with 12 px corners and a 1 px light border, inside `inset`, the
// whole inside `margin`. The child is clipped to the rounded shape.
class QUILTA_APP_EXPORT KCard : public QWidget {
    Q_OBJECT
public:
    explicit KCard(QWidget* child, const QMargins& inset = QMargins(16, 16, 16, 16),
                   const QMargins& margin = QMargins(), const QColor& color = Qt::white, QWidget* parent = nullptr);
    QWidget* child() const { return child_; }
    void setColor(const QColor& color);
    QColor color() const { return color_; }
    QRectF surfaceRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Frame;
    QPointer<QWidget> child_;
    QMargins inset_;
    QMargins margin_;
    QColor color_;
    QColor backdrop_;
    Frame* frame_ = nullptr;
};

// EmptyState: a centred icon, text and optional action for a list without entries.
class QUILTA_APP_EXPORT EmptyState : public QWidget {
    Q_OBJECT
public:
    explicit EmptyState(const QString& text, const QString& icon = {}, QWidget* action = nullptr,
                        QWidget* parent = nullptr);
    QString text() const;

private:
    QLabel* label_;
};

// InlineError: a light red box with an alert icon and the message, wrapped over as many lines
// as it needs.
class QUILTA_APP_EXPORT InlineError : public QWidget {
    Q_OBJECT
public:
    explicit InlineError(const QString& message, QWidget* parent = nullptr);
    void setMessage(const QString& message);
    QString message() const { return message_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString message_;
};

// SavedDataWarning: the amber strip shown above a cached copy while the latest refresh failed.
// A click emits `tapped` (the retry).
class QUILTA_APP_EXPORT SavedDataWarning : public QWidget {
    Q_OBJECT
public:
    explicit SavedDataWarning(QWidget* parent = nullptr);
    static QString text();
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace quilta

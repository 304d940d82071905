#pragma once
// The editor's own small views and background steps (not used elsewhere).
#include "screens/stories/compose/story_editor.h"
#include "widgets/icons.h"

#include <QCoro/QCoroTask>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>

class QTextEdit;

namespace quilta {

// An icon filling `box`.
inline void storyIcon(QPainter& p, const QRectF& box, const QString& name, const QColor& color) {
    paintIcon(p, box, name, color, box.height());
}

// A round 40-px tool button with a white 20-px icon, or a short label instead.
class StoryEditToolButton : public QAbstractButton {
public:
    StoryEditToolButton(const QString& icon, const QString& label, QWidget* parent = nullptr, bool boxed = false);
    void setActive(bool on) {
        active_ = on;
        update();
    }
    bool active() const { return active_; }
    QSize sizeHint() const override { return QSize(40, 40); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString icon_;
    QString label_;
    bool boxed_;
    bool active_ = false;
};

// The rounded translucent field behind the caption.
class StoryCaptionBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A generic painted button: the painter draws it, `selected` marks it.
class StoryPaintedButton : public QAbstractButton {
public:
    using Painter = std::function<void(QPainter&, const QRectF&, bool selected)>;
    StoryPaintedButton(QSize size, Painter painter, bool selected, QWidget* parent = nullptr);
    QSize sizeHint() const override { return size_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize size_;
    Painter painter_;
    bool selected_;
};

// The shown video frame centred at its own aspect ratio (a spinner until the first frame).
class StoryVideoView : public QWidget {
public:
    StoryVideoView(std::function<QImage()> frame, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<QImage()> frame_;
};

// The text entry over the editor: background switch, Done, the text field, the palette.
class StoryTextEntry : public QWidget {
public:
    StoryTextEntry(const QString& text, const QColor& color, bool background,
                   std::function<void(std::optional<StoryTextResult>)> done, QWidget* parent);
    QTextEdit* field() const;
    void finish(bool withResult);
    void setColor(const QColor& c);
    void flipBackground();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void restyle();
    QWidget* panel_ = nullptr;
    StoryLimitedEdit* field_ = nullptr;
    QAbstractButton* bgButton_ = nullptr;
    QWidget* fieldBox_ = nullptr;
    QList<QAbstractButton*> swatches_;
    QColor color_;
    bool bg_;
    std::function<void(std::optional<StoryTextResult>)> done_;
};

bool& storyEditorPlaysVideo();
QCoro::Task<void> storyEditorDecode(QPointer<StoryEditorScreen> page, StoryEditItemPtr item);
QCoro::Task<void> storyEditorAddMore(QPointer<StoryEditorScreen> page);
QCoro::Task<void> storyEditorEmoji(QPointer<StoryEditorScreen> page, QString kind);
QCoro::Task<void> storyEditorSticker(QPointer<StoryEditorScreen> page, StoryOverlayPtr overlay, QString url);

}  // namespace quilta

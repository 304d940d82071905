#pragma once
// The parts of the assistant page: the persona's round picture, the speech bubble, the three
// waiting dots, the stadium action button, the round send button and the growing text field
// (Enter sends, Shift+Enter breaks the line, nothing is sent while an input method composes).
#include "app_export.h"

#include <QtCore/QString>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QFrame>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QWidget>

#include <functional>

class QVariantAnimation;

namespace lettra {

// A circle with the accent gradient, the persona's icon text (else the robot icon) and, over
// it, the persona's picture when one is given and loads.
class QUILTA_APP_EXPORT AssistantBotAvatar : public QWidget {
    Q_OBJECT
public:
    AssistantBotAvatar(int size, const QString& icon, const QString& pictureUrl, QWidget* parent = nullptr);
    QWidget* picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int size_;
    QString icon_;
    QWidget* picture_ = nullptr;
};

// The bubble: radius 16, the lower corner on the speaker's side nearly square (5).
class QUILTA_APP_EXPORT AssistantBubble : public QFrame {
    Q_OBJECT
public:
    AssistantBubble(bool mine, QWidget* parent = nullptr);
    bool mine() const { return mine_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool mine_;
};

// Three dots that rise and brighten one after the other, over one 1,200 ms loop.
class QUILTA_APP_EXPORT AssistantDots : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLoopMs = 1200;
    explicit AssistantDots(QWidget* parent = nullptr);
    ~AssistantDots() override;
    // How far dot `i` (0…2) is lifted at the loop's point `t` (0…1): 0 to 1.
    static double lift(int i, double t);
    bool running() const;
    QSize sizeHint() const override { return {26, 12}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QVariantAnimation* anim_;
};

// A stadium button 44 px high with an icon and a label; red when `danger`, accent when `primary`.
class QUILTA_APP_EXPORT AssistantActionButton : public QAbstractButton {
    Q_OBJECT
public:
    AssistantActionButton(const QString& icon, const QString& label, bool danger, bool primary, QWidget* parent = nullptr);
    QString iconName() const { return icon_; }
    bool danger() const { return danger_; }
    bool primary() const { return primary_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString icon_;
    bool danger_;
    bool primary_;
};

// The 44 px accent circle with the send icon; half transparent and inert while disabled.
class QUILTA_APP_EXPORT AssistantSendButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit AssistantSendButton(QWidget* parent = nullptr);
    // The opacity it is drawn with.
    double shownOpacity() const { return isEnabled() ? 1.0 : 0.5; }
    QSize sizeHint() const override { return {44, 44}; }

protected:
    void paintEvent(QPaintEvent*) override;
};

// The text field: 1 to 5 lines, growing with the text.
class QUILTA_APP_EXPORT AssistantInput : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit AssistantInput(QWidget* parent = nullptr);
    bool composing() const { return composing_; }

Q_SIGNALS:
    void sendRequested();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void fitHeight();
    void restyle();
    bool composing_ = false;
};

}  // namespace lettra

#pragma once
// The full-screen page on which a text-only status is written (route "story_text"): white text
// centred on a story gradient in one of the five story fonts. Sending hands one text draft to
// the stories store's queue and closes the page at once.
#include "app_export.h"

#include <QtWidgets/QTextEdit>
#include <QtWidgets/QWidget>

class QLabel;
class QVariantAnimation;

namespace quilta {

class StorySendButton;

// User-perceived characters (grapheme clusters).
QUILTA_APP_EXPORT int storyGraphemeCount(const QString& text);
// The first `count` user-perceived characters of `text`.
QUILTA_APP_EXPORT QString storyGraphemeLeft(const QString& text, int count);
// 36 up to 90 characters, 28 up to 220, 22 above.
QUILTA_APP_EXPORT double storyComposerTextSize(int count);
QUILTA_APP_EXPORT QString storyNextBackground(const QString& bg);
QUILTA_APP_EXPORT QString storyNextFont(const QString& font);

// A text field that cuts typed and pasted input at a limit of user-perceived characters.
class QUILTA_APP_EXPORT StoryLimitedEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit StoryLimitedEdit(QWidget* parent = nullptr);
    void setLimit(int limit) { limit_ = limit; }
    // Enter alone submits (Shift+Enter breaks the line); otherwise only Ctrl+Enter does.
    void setEnterSubmits(bool on) { enterSubmits_ = on; }
    // Keeps the text in the middle of the field's height.
    void setCentredVertically(bool on);
    int limit() const { return limit_; }
    // Typed or pasted input (as the keyboard and the clipboard give it).
    void typeText(const QString& text);
    // Text put in by the app (an emoji from the picker): not limited.
    void insertUnlimited(const QString& text);

signals:
    void submitted();
    void escaped();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int room() const;
    void recentre();  // connected once to the document's size changes
    bool centred_ = false;
    int limit_ = 700;
    bool enterSubmits_ = false;
};

class QUILTA_APP_EXPORT StoryTextComposerScreen : public QWidget {
    Q_OBJECT
public:
    explicit StoryTextComposerScreen(QWidget* parent = nullptr);
    const QString& bg() const { return bg_; }
    const QString& font() const { return font_; }
    StoryLimitedEdit* editor() const { return edit_; }
    QString counterText() const;  // empty while hidden
    double textSize() const;
    void nextBg();
    void nextFont();
    void send();
    // Closes the composer; with text typed it first asks whether to discard it.
    void close();
    bool askingToDiscard() const { return asking_; }
    // The answer to the discard question (true: discard and close).
    void discardAsked(bool discard);
    // Inserts a picked emoji as the emoji button does.
    void insertEmoji(const QString& emoji);
    void openEmoji();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rebuild();
    // Closes without asking.
    void leave();
    bool asking_ = false;
    QString bg_ = QStringLiteral("ocean");
    // The background being left while a change fades (250 ms), and how far the new one is in.
    QString fromBg_;
    double fade_ = 1.0;
    QVariantAnimation* fadeAnim_ = nullptr;
    QString font_ = QStringLiteral("sans");
    StoryLimitedEdit* edit_ = nullptr;
    QLabel* counter_ = nullptr;
    QAbstractButton* fontBtn_ = nullptr;
    bool closed_ = false;
};

}  // namespace quilta

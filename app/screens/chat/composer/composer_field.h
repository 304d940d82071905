#pragma once
// The parts the composer is drawn from: its multi-line text field (keys, input methods, the
// context menu, file drops), the mention list and the reply chip.
#include "app_export.h"
#include "composer_logic.h"
#include "core/models/message.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace quilta {

class QUILTA_APP_EXPORT ComposerField : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ComposerField(QWidget* parent = nullptr);

    // Decides what a key press does (set by the composer); Field lets the editor have it.
    std::function<ComposerKey(const ComposerKeyInput&)> onKey;
    // The composer's paste (files, pictures, else text) and whether it may write.
    std::function<void()> onPaste;
    // The middle button's paste of the selection, through the same paste.
    std::function<void()> onPasteSelection;
    std::function<bool()> canWrite;
    // Local files dropped on the field.
    std::function<void(const QStringList& paths)> onDropFiles;

    // An input method is composing (a non-empty pre-edit text).
    bool isComposing() const { return !preedit_.isEmpty(); }
    // One to six lines high.
    void fitHeight();
    // The hint shown while the field is empty. It stays on one line: in a narrow field it is cut
    // with an ellipsis instead of wrapping onto a second line the field has no room for.
    void setHint(const QString& hint);
    QString hint() const { return hint_; }
    // The context menu with the composer's paste (for tests).
    QMenu* buildContextMenu();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void fitHint();
    QString preedit_;
    QString hint_;
};

// The round send button: blue while it can send, light grey otherwise.
class QUILTA_APP_EXPORT SendButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit SendButton(QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(40, 40); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The people and agents offered for the mention being written.
class QUILTA_APP_EXPORT MentionList : public QWidget {
    Q_OBJECT
public:
    explicit MentionList(QWidget* parent = nullptr);
    // Rows of `candidates`; those whose id is among `agentIds` go under "Agents".
    void setCandidates(const QList<ChatUser>& candidates, const QSet<qint64>& agentIds);

signals:
    void chosen(const ChatUser& user);

private:
    QVBoxLayout* rows_;
};

// The message being replied to, with a button that drops the reply.
class QUILTA_APP_EXPORT ReplyChip : public QWidget {
    Q_OBJECT
public:
    explicit ReplyChip(QWidget* parent = nullptr);
    void setMessage(const Message& message);
    // The second line: the body with line breaks as spaces, else the attachment name, else "...".
    static QString bodyLine(const Message& message);

signals:
    void cancelled();

private:
    QLabel* first_;
    QLabel* second_;
};

}  // namespace quilta

#pragma once
// The mail assistant's page: an app bar with Back, the persona's picture, name and subtitle; the
// conversation (or the greeting, or the note that the assistant is unavailable) with the typing
// row while a reply is awaited; and the input bar. Found mails open in the reader, a draft's
// Review in the composer, both as pages of its own. closed() asks the host to take it away.
#include "app_export.h"
#include "mail/screens/assistant/assistant_state.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantAnimation>
#include <QtWidgets/QWidget>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace lettra {

class AppState;
class AssistantInput;
class AssistantSendButton;
class ComposeScreen;
class ReaderScreen;

class QUILTA_APP_EXPORT AssistantScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kScrollMs = 240;

    explicit AssistantScreen(AppState& session, QWidget* parent = nullptr);
    ~AssistantScreen() override;

    AssistantState* state() const { return state_; }
    AssistantInput* input() const { return input_; }
    AssistantSendButton* sendButton() const { return send_; }
    QScrollArea* list() const { return scroll_; }
    // The greeting or unavailable view while it shows (else none).
    // The input's hint, naming the assistant.
    QString inputHint() const;
    QWidget* emptyView() const;
    QLabel* titleLabel() const { return name_; }
    QWidget* topPage() const;
    ReaderScreen* reader() const;
    ComposeScreen* composer() const;
    // The running scroll animation (none when none runs).
    QVariantAnimation* scrollAnimation() const { return scrollAnim_; }

    void openResult(const QJsonObject& result);
    void reviseDraft(int index);
    void back();

Q_SIGNALS:
    void closed();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void build();
    void refresh();
    void rebuildRows();
    QWidget* buildRow(int index, const AssistantMsg& m);
    QWidget* buildResults(const QList<QJsonObject>& results, QWidget* parent);
    QWidget* buildDraftActions(int index, const AssistantMsg& m, QWidget* parent);
    QWidget* buildActionButtons(int index, const AssistantMsg& m, QWidget* parent);
    QWidget* buildTypingRow();
    QWidget* botAvatar(int size, QWidget* parent);
    void followInput();
    void scrollToEnd();
    void pushPage(QWidget* page);
    void popPage(QWidget* page);

    QPointer<AssistantState> state_;
    AppState& session_;
    QStackedWidget* pages_ = nullptr;
    QWidget* main_ = nullptr;
    QLabel* name_ = nullptr;
    QStackedWidget* area_ = nullptr;
    QWidget* emptyHost_ = nullptr;
    QWidget* empty_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* column_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    AssistantInput* input_ = nullptr;
    AssistantSendButton* send_ = nullptr;
    QPointer<QVariantAnimation> scrollAnim_;
    QString emptyKey_;
};

}  // namespace lettra

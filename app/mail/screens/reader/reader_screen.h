#pragma once
// The reader: one mail with the other mails of its conversation, as a page over the mailbox or
// as the reading pane beside the list. Top to bottom: the bar of actions with previous/next,
// the read-only notice, the subject, the AI panel when open, the quick-reply box and one card
// per mail (one open at a time: details, body, attachments). Its state is ReaderState.
#include "app_export.h"
#include "mail/screens/reader/reader_state.h"
#include "mail/widgets/attachment_tile.h"
#include "mail/widgets/mail_body_view.h"

#include <QtCore/QEasingCurve>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QFrame>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>

#include <functional>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace lettra {

class KIconButton;
class KScrollRow;
class ShareLinkDialog;

class QUILTA_APP_EXPORT ReaderScreen : public QWidget {
    Q_OBJECT
public:
    struct Params {
        MailRow row;
        QString folder;
        QList<MailRow> list;
        int index = -1;
        bool embedded = false;
        std::function<void(bool reload)> onClose;  // the pane's close (embedded only)
    };

    explicit ReaderScreen(Params params, QWidget* parent = nullptr);
    ~ReaderScreen() override;

    ReaderState& state() { return *state_; }
    bool embedded() const { return params_.embedded; }
    // Shows another mail in this reader (the pane's reader when the list beside it is clicked):
    // the same body view takes the new body in place, its remote content held back again.
    void openMail(const MailRow& row, const QString& folder, const QList<MailRow>& list, int index);

    // The composer's page transition: in from the right edge, 240 ms each way on this curve.
    static QEasingCurve slideCurve();
    static constexpr int kSlideMs = 240;

    // Controls the tests press.
    KIconButton* button(const QString& name) const;
    QWidget* replyButton() const { return replyMain_; }
    QWidget* replyMenuButton() const { return replyMore_; }
    QWidget* quickReply() const { return quickReply_; }
    // The sideways-scrolling row of the bar's actions (all but More, which stays at its end).
    KScrollRow* actionStrip() const { return strip_; }
    QLabel* positionLabel() const { return position_; }
    MailBodyView* bodyView() const { return body_; }
    QWidget* cardOf(const QString& cardKey) const;
    QStringList cardKeys() const;
    // The move menu after it opened (tests pick an entry).
    QMenu* moveMenu() const { return moveMenu_; }
    // What the content area shows: "loading", "error" or "thread".
    QString contentCase() const;

    // The bar's actions (the buttons call these).
    void onTrash();
    void onMoveMenu();
    void compose(ComposeMode mode);
    void exit(bool reload = false);

    // The "more" menu: share link, print (the HTML copy, saved or printed), the web client.
    QMenu* buildMoreMenu();
    void onMoreMenu();
    void onMorePick(const QString& value);
    ShareLinkDialog* shareLink();
    void printShare();
    void openInBrowser();
    // Writes the shown mail's HTML copy into the private directory; its path.
    QString writeHtmlCopy();
    QMenu* printMenu() const { return printMenu_; }
    QMenu* moreMenu() const { return moreMenu2_; }

    // The AI tools (the button shows only when the mailbox has AI).
    QMenu* buildAiMenu();
    QMenu* buildTranslateMenu();
    void onAiMenu();
    void onAiPick(const QString& value);
    void aiReplyPrompt();
    QMenu* aiMenu() const { return aiMenu_; }
    // The reply instruction dialog: the trimmed text, or none when cancelled (tests answer it).
    static std::function<std::optional<QString>(QWidget*)>& replyPrompt();
    // The dialog itself: the field holds the suggested instruction, selected, so typing replaces it.
    static std::optional<QString> askReplyInstruction(QWidget* parent);

signals:
    // A reply, forward or new mail from a link: the home screen opens the composer.
    void composeRequested(const lettra::ComposeRequest& request);
    // The page version closes itself; `reload` when the mail left its folder.
    void closed(bool reload);

private:
    void build();
    QWidget* buildBar();
    void follow();
    void followBar();
    void rebuildCards();
    QWidget* buildCard(const MailRow& row);
    QWidget* buildCardBody(const MailRow& row, const QString& cardKey);
    QWidget* buildDetails(const MailMessage& m);
    QWidget* buildQuickReply();
    QWidget* buildAiPanel();
    void openMailto(const QString& address);

    Params params_;
    ReaderState* state_;
    QStackedWidget* content_ = nullptr;
    QWidget* loadingView_ = nullptr;
    QLabel* loadingText_ = nullptr;
    QWidget* errorHolder_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QString aiShownStep_;
    QWidget* thread_ = nullptr;
    QVBoxLayout* threadLay_ = nullptr;
    QWidget* readOnlyBanner_ = nullptr;
    QHash<QString, KIconButton*> buttons_;
    KScrollRow* strip_ = nullptr;
    QWidget* replySplit_ = nullptr;
    QWidget* replyMain_ = nullptr;
    QWidget* replyMore_ = nullptr;
    QWidget* navBox_ = nullptr;
    QLabel* position_ = nullptr;
    QWidget* quickReply_ = nullptr;
    QPointer<MailBodyView> body_;
    QString bodyKey_;
    // The message whose body the body view shows (its inline pictures go straight to the view).
    QString bodyMessage_;
    QHash<QString, QWidget*> cards_;
    QPointer<QMenu> moveMenu_;
    QPointer<QMenu> moreMenu2_;
    QPointer<QMenu> printMenu_;
    QPointer<QMenu> aiMenu_;
    std::exception_ptr shownError_;
};

}  // namespace lettra

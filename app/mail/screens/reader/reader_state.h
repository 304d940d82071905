#pragma once
// The reader's data side: the mail shown with the other mails of its conversation (one card
// each), the card that is open, the details flags, previous/next through the list it was opened
// from, the actions on the current mail, the composer's arguments for replies and forwards, the
// automatic translation with its language guess, and the AI panel's state. The reader's widget
// (ReaderScreen) shows this state and calls these operations; tests drive it headless.
//
// Every wait is followed by a check that the reader still exists and that no newer load, card or
// AI request took over (a generation number per kind), so a late answer never lands on another
// mail than the one shown, and an action always names the mail that was shown when it started.
#include "app_export.h"
#include "mail/core/mail_api.h"
#include "mail/core/models.h"
#include "mail/core/mail_body_part.h"

#include <QCoro/QCoroTask>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QObject>
#include <QtCore/QSet>

#include <exception>
#include <optional>

namespace lettra {

class AppState;

enum class ComposeMode { fresh, reply, replyAll, forward };

// What the composer is opened with (the composer's own parameter names).
struct QUILTA_APP_EXPORT ComposeRequest {
    QString to, cc, subject, html, quotedHtml;
    std::optional<MailMessage> message;
    ComposeMode mode = ComposeMode::fresh;
};

class QUILTA_APP_EXPORT ReaderState : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxRefs = 12;
    static constexpr int kGuessChars = 16000;
    static constexpr int kMinTranslateChars = 28;
    static constexpr int kDetailsChars = 44;

    ReaderState(AppState& session, MailRow row, QString folder, QList<MailRow> list = {}, int index = -1,
                QObject* parent = nullptr);
    ~ReaderState() override;

    // Keys: folder "::" uid.
    static QString key(const QString& folder, qint64 uid);
    QString folderOf(const MailRow& row) const;
    QString rowKey(const MailRow& row) const;
    QString messageKey(const MailMessage& m) const;

    // What the screen shows.
    const MailRow& row() const { return row_; }
    const QString& folder() const { return folder_; }
    const QList<MailRow>& list() const { return list_; }
    int idx() const { return idx_; }
    bool hasNav() const { return !list_.isEmpty() && idx_ >= 0; }
    const QList<MailRow>& conv() const { return conv_; }
    const QHash<QString, MailMessage>& bodies() const { return bodies_; }
    const QHash<QString, std::exception_ptr>& cardErrors() const { return cardErrors_; }
    const QSet<QString>& openDetails() const { return openDetails_; }
    const std::optional<QString>& openKey() const { return openKey_; }
    const std::optional<QString>& loadingKey() const { return loadingKey_; }
    const std::optional<MailMessage>& msg() const { return msg_; }
    bool loading() const { return loading_; }
    std::exception_ptr error() const { return error_; }
    bool isStarred() const;
    bool readOnly() const;
    bool isSentRow(const MailRow& row) const;
    // The collapsed details line's recipients: `to`, else the user's address; cut at 44 + "…".
    QString recipientsLine(const MailMessage& m) const;

    // AI panel.
    bool aiOpen() const { return aiOpen_; }
    bool aiBusy() const { return aiBusy_; }
    bool aiAuto() const { return aiAuto_; }
    bool aiReplyReady() const { return aiReplyReady_; }
    QString aiBusyLabel() const { return aiBusyLabel_; }
    QString aiText() const { return aiText_; }
    QString aiEngine() const { return aiEngine_; }
    QString aiError() const { return aiError_; }
    void closeAi();
    bool aiEnabled() const;
    // "jp", "tl", "en" or "pt" from the module's language.
    QString target() const;
    // The target languages in menu order ("pt", "jp", "en", "tl") and their labels.
    static QStringList targetCodes();
    static QString targetLabel(const QString& code);
    // Switches automatic translation for the mailbox: saved on the server, the user re-read,
    // a toast, and the shown mail translated when it was switched on.
    QCoro::Task<void> toggleAutoTranslate();

    // Loading and cards.
    QCoro::Task<void> load();
    QCoro::Task<void> openCard(MailRow row);
    void toggleDetails(const QString& messageKey);
    // Steps through the list; true when it moved (the caller then runs load()).
    bool go(int delta);
    // Another mail picked outside the reader (a click in the list beside it): the reader shows
    // `row` of `folder`, stepping through `list` from `index` (-1 and empty: no position); the
    // caller then runs load().
    void show(MailRow row, QString folder, QList<MailRow> list, int index);
    // The list it steps through, reloaded: the position follows the open mail in it (a list
    // without the open mail is ignored).
    void setList(const QList<MailRow>& rows);

    // Actions on the current mail. `act` returns false after a failure (one error toast).
    QCoro::Task<bool> act(QString op, QString dest = {});
    QCoro::Task<void> star();
    QCoro::Task<void> unread();
    QCoro::Task<void> trash();  // after the screen's confirmation
    QCoro::Task<void> spam();
    QCoro::Task<void> archive();
    QCoro::Task<void> move(QString dest);
    // The user's folders for the move menu: asked once per reader, asked again after a failure.
    QCoro::Task<QList<MailFolder>> moveFolders();
    // The confirmation text key for deleting the current mail.
    QString trashPromptKey() const;
    // Takes the card of `key` away after its mail left the folder.
    void removeCard(const QString& cardKey, const QString& text);

    // The composer's arguments; none without a current mail.
    std::optional<ComposeRequest> compose(ComposeMode mode, const std::optional<QString>& aiDraft = std::nullopt) const;
    static ComposeRequest mailto(const QString& address);
    static QString baseSubject(const QString& subject);
    // The quote of the answered mail, built from its cleaned HTML (or its plain text).
    static QString quoted(const MailMessage& m);

    // Translation and AI.
    static QString guessLang(const MailMessage& m);
    void maybeAutoTranslate(const MailMessage& m);
    QCoro::Task<void> ai(QString action, bool autoRun = false, QString instruction = {}, QString target = {});
    QJsonArray refs() const;
    static QString threadText(const MailMessage& m);
    // The translations kept for the signed-in owner and mailbox (dropped when either changes).
    static int cachedTranslations();
    static void clearTranslations();
    int aiRequests() const { return aiRequests_; }

    // Inline pictures: the mail's image parts named by its "cid:" sources, fetched once per mail
    // when its body comes in (see InlinePictures) and handed to the body view, which serves them
    // itself; none until they are in. Their coming is told by inlinePartsArrived alone: nothing
    // else of the reader changes with them.
    QList<MailBodyPart> inlineParts(const MailMessage& m) const;
    QCoro::Task<void> resolveInline(MailMessage m);
    int inlineFetches() const { return inlineFetches_; }

    // Starts a task nobody awaits; failures are reported, never lost.
    static void spawn(QCoro::Task<void> task);

signals:
    void changed();
    // Previous or next made `row` the open mail.
    void moved(const lettra::MailRow& row);
    void exitRequested(bool reload);
    void scrollToTop();
    // The inline pictures of the mail with `messageKey` are in.
    void inlinePartsArrived(const QString& messageKey, const QList<lettra::MailBodyPart>& parts);

private:
    QString translationScope() const;
    QString translationKey(const MailMessage& m, const QString& target) const;
    void emitChanged() { emit changed(); }
    // A body came in: its inline pictures are asked for, once per mail.
    void bodyArrived(const MailMessage& m);

    AppState& session_;
    MailApi api_;
    MailRow row_;
    QString folder_;
    QList<MailRow> list_;
    int idx_ = -1;
    QList<MailRow> conv_;
    QHash<QString, MailMessage> bodies_;
    QHash<QString, std::exception_ptr> cardErrors_;
    QSet<QString> openDetails_;
    std::optional<QString> openKey_;
    std::optional<QString> loadingKey_;
    std::optional<MailMessage> msg_;
    bool loading_ = true;
    std::exception_ptr error_;
    std::optional<bool> starred_;
    std::optional<QList<MailFolder>> folders_;
    bool aiOpen_ = false, aiBusy_ = false, aiAuto_ = false, aiReplyReady_ = false;
    QString aiBusyLabel_, aiText_, aiEngine_, aiError_;
    int loadGen_ = 0;
    int cardGen_ = 0;
    int aiGen_ = 0;
    int aiRequests_ = 0;
    QHash<QString, QList<MailBodyPart>> inlineParts_;
    QSet<QString> inlinePending_;
    int inlineFetches_ = 0;
};

}  // namespace lettra

Q_DECLARE_METATYPE(lettra::ComposeRequest)

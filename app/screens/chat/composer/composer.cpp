/*
 * Runs the message input: the text field, its draft, mentions, translation before sending and the
 * controls around them. Text and caret changes reach onChanged(), which stores the draft, informs
 * the translation controller and works out the mention query; rebuild() then derives visibility,
 * sizes and enabled states from the current members. Switching conversation resets what belongs to
 * the old one before its own draft is loaded. Coroutines compare the conversation id, and for
 * mentions a generation number, after waiting, so that late answers are dropped.
 */
#include "composer.h"

#include "api/conversations/conversation_api.h"
#include "chat/engine/chat_controller.h"
#include "chat/engine/message_parts.h"
#include "chat/engine/reply_mode.h"
#include "chat/engine/translation_prefs.h"
#include "core/compose/auto_send_controller.h"
#include "core/text/app_lang.h"
#include "widgets/compose/auto_send_strip.h"
#include "widgets/compose/reply_mode_controls.h"
#include "widgets/compose/reply_suggestions_bar.h"
#include "composer_count.h"
#include "screens/chat/voice/composer_voice.h"
#include "composer_field.h"
#include "composer_texts.h"
#include "media_popover.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/net/api.h"
#include "core/text/i18n.h"
#include "widgets/controls.h"
#include "widgets/toast.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QMimeData>
#include <QtCore/QTimer>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QDropEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace quilta {

namespace {

Q_LOGGING_CATEGORY(lcComposer, "quilta-composer")


}  // namespace

// Widgets are created hidden or with conversation 0 where they depend on the conversation; the
// closing rebuild() and later setConversation() bring them to their real state. The signals that
// trigger rebuild() from outside are connected last, when the widgets it touches exist.
Composer::Composer(ChatController& engine, QWidget* parent) : QWidget(parent), engine_(&engine) {
    setObjectName(QStringLiteral("composer"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#composer { background: white; border-top: 1px solid #E2E8F0; }"));
    setAcceptDrops(true);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* column = new QWidget(this);
    column_ = column;
    column->setMaximumWidth(1144);
    outer->addWidget(column);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(10, 8, 10, 6);
    layout->setSpacing(6);

    mentionList_ = new MentionList(column);
    mentionList_->hide();
    connect(mentionList_, &MentionList::chosen, this, &Composer::applyMention);
    layout->addWidget(mentionList_);

    // Translate-before-send goes through the engine's chat actions (it adds the UI language).
    QPointer<ChatController> engineRef(engine_);
    // The lambda holds a guarded engine pointer and returns the task without awaiting it, so it
    // needs none of its captures once it has returned. With the engine gone, the request takes the
    // controller's own route.
    autoSend_ = new AutoSendController(
        [engineRef](QString action, QJsonObject params) -> QCoro::Task<QJsonObject> {
            if (engineRef) return engineRef->site().flow(std::move(action), std::move(params));
            return AutoSendController::apiRequest(std::move(action), std::move(params));
        },
        this);
    // Top to bottom: the mention list, the translation strip, the agent banner and the reply
    // suggestions, the reply chip just above the input row.
    autoSendStrip_ = new AutoSendStrip(
        autoSend_, defaultTranslateTarget(), [this] { sendOriginal(); }, [this] { retryTranslation(); }, column);
    layout->addWidget(autoSendStrip_);
    agentBanner_ = new AgentModeBanner(0, column);
    agentBanner_->hide();
    layout->addWidget(agentBanner_);
    replyChip_ = new ReplyChip(column);
    replyChip_->hide();
    // The reply lives in the engine's replyDrafts, not in the chip, so it is removed there and the
    // chip is refreshed from it.
    connect(replyChip_, &ReplyChip::cancelled, this, [this] {
        if (engine_) engine_->replyDrafts.remove(conversationId_);
        refreshReply();
    });
    layout->addWidget(replyChip_);


    inputRow_ = new QWidget(column);
    inputRow_->setObjectName(QStringLiteral("composer-input-row"));
    auto* row = new QHBoxLayout(inputRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    buildMediaButtons(row);
    attachBtn_ = new IconBtn(QStringLiteral("attach_file"), inputRow_);
    attachBtn_->setObjectName(QStringLiteral("attach-button"));
    attachBtn_->setToolTip(w(QStringLiteral("attach_file")));
    attachBtn_->setIconPx(19);
    connect(attachBtn_, &QAbstractButton::clicked, this, [this] {
        if (canWrite_) fireAndForget(attach());
    });
    row->addWidget(attachBtn_, 0, Qt::AlignBottom);
    row->addSpacing(4);
    replyModeBtn_ = new ReplyModeButton(engine_, 0, 40, inputRow_);
    replyModeBtn_->hide();
    row->addWidget(replyModeBtn_, 0, Qt::AlignBottom);
    row->addWidget(translateBtn_, 0, Qt::AlignBottom);
    row->addSpacing(4);

    fieldBox_ = new QWidget(inputRow_);
    fieldBox_->setObjectName(QStringLiteral("composer-field-box"));
    fieldBox_->setAttribute(Qt::WA_StyledBackground);
    fieldBox_->setStyleSheet(QStringLiteral("#composer-field-box { background: #F8FAFC; border: 1px solid #E2E8F0;"
                                            " border-radius: 20px; }"));
    fieldBox_->setMinimumHeight(40);
    auto* boxLayout = new QHBoxLayout(fieldBox_);
    boxLayout->setContentsMargins(12, 4, 12, 4);
    field_ = new ComposerField(fieldBox_);
    field_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; color: #1E293B; }"));
    field_->onKey = [this](const ComposerKeyInput& in) { return onKey(in); };
    field_->onPaste = [this] { fireAndForget(pasteSmart()); };
    field_->onPasteSelection = [this] { fireAndForget(pasteSmart(QClipboard::Selection)); };
    field_->canWrite = [this] { return canWrite_; };
    field_->onDropFiles = [this](const QStringList& paths) { dropFiles(paths); };
    connect(field_, &QPlainTextEdit::textChanged, this, [this] { onChanged(true); });
    // Caret moves matter because the mention query depends on the caret position. One keystroke
    // can raise both signals; onChanged() copes with being called twice for the same text.
    connect(field_, &QPlainTextEdit::cursorPositionChanged, this, [this] { onChanged(true); });
    boxLayout->addWidget(field_, 1, Qt::AlignVCenter);
    row->addWidget(fieldBox_, 1, Qt::AlignBottom);
    row->addSpacing(8);

    sendBtn_ = new SendButton(inputRow_);
    sendBtn_->setObjectName(QStringLiteral("send-button"));
    sendBtn_->setToolTip(ComposerTexts::send());
    connect(sendBtn_, &QAbstractButton::clicked, this, &Composer::send);
    row->addWidget(sendBtn_, 0, Qt::AlignBottom);
    layout->addWidget(inputRow_);

    count_ = new ComposerCount(field_, column);
    layout->addWidget(count_);
    // voice notes: the microphone in place of the send button, the recording bar by the row
    voice_ = new ComposerVoice(engine_, inputRow_, row, sendBtn_, layout, count_, this);
    // The recorder exists from here on, so the suggestions bar can follow its state;
    // syncSuggestionsWithRecorder() tests for a missing voice_ or bar.
    connect(voice_->recorder(), &VoiceRecorderController::changed, this, &Composer::syncSuggestionsWithRecorder);

    connect(&TranslationPrefs::I(), &TranslationPrefs::changed, this, &Composer::onPrefs);
    connect(&ReplyModePrefs::I(), &ReplyModePrefs::changed, this, &Composer::onPrefs);
    if (engine_) connect(&engine_->conversations, &ObservableBase::changed, this, &Composer::rebuild);
    rebuild();
}

Composer::~Composer() {
    if (popover_) delete popover_.data();  // it lives in the window, not in the composer
    if (autoSend_) autoSend_->dispose();
}

const QStringList& Composer::attachKinds() {
    static const QStringList kinds{QStringLiteral("gallery"), QStringLiteral("file"), QStringLiteral("audio"),
                                   QStringLiteral("location")};
    return kinds;
}

// Choosing the open conversation again changes nothing, so text and mentions survive; 0, meaning
// no conversation, always goes through the reset.
void Composer::setConversation(qint64 conversationId) {
    if (conversationId == conversationId_ && conversationId != 0) return;
    if (panelOpen_) closePanel();  // its GIFs and stickers would go to the conversation left
    conversationId_ = conversationId;
    // Makes a candidate request still running for the conversation left fail its generation check.
    ++mentionGeneration_;
    people_.clear();
    agents_.clear();
    query_.reset();
    tokens_.clear();
    // A translation still pending for the conversation left must not block sending in this one;
    // sendMessage() compares the ids before it uses the answer.
    resolving_ = false;
    autoSend_->reset();
    // With lastDraft_ empty, a restored draft counts as changed text and is passed to the
    // translation controller again.
    lastDraft_.clear();
    // The bar is bound to one conversation id at construction, so it is dropped here and
    // syncReplyMode() makes a new one if needed.
    if (suggestionsBar_) suggestionsBar_->deleteLater();
    suggestionsBar_ = nullptr;
    replyModeBtn_->setConversationId(conversationId);
    agentBanner_->setConversationId(conversationId);
    const QString draft = engine_ ? engine_->textDrafts.value(conversationId) : QString();
    // Has to come after conversationId_ is set: it leads to onChanged(), which writes the text to
    // the draft of the current conversation and would otherwise overwrite the old one's.
    setFieldText(draft, int(draft.size()));
    refreshReply();
    rebuild();
}

void Composer::setCanWrite(bool canWrite) {
    canWrite_ = canWrite;
    rebuild();
}

void Composer::setEmbedded(bool embedded) { embedded_ = embedded; }

void Composer::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (embedded_ && canWrite_ && !focusedOnce_) {
        // An embedded composer takes the focus once, at its first show while writing is allowed,
        // and not at each later show. The zero timer lets the show finish first.
        focusedOnce_ = true;
        QPointer<Composer> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self) self->focusField();
        });
    }
}

void Composer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    rebuild();
}

void Composer::focusField() {
    refreshReply();
    field_->setFocus(Qt::OtherFocusReason);
}

void Composer::refreshReply() {
    const std::optional<Message> reply = engine_ ? engine_->replyDrafts.value(conversationId_) : std::nullopt;
    replyChip_->setVisible(reply.has_value());
    if (reply) replyChip_->setMessage(*reply);
}

QString Composer::text() const { return field_->toPlainText(); }

// Replacing the text and moving the caret raise signals with half-finished states, such as the new
// text with the caret at 0. loading_ mutes them, and one onChanged(false) follows without a typing
// notice. The caret is clamped: 12 in a text of 5 characters becomes 5.
void Composer::setFieldText(const QString& text, int caret) {
    loading_ = true;
    field_->setPlainText(text);
    QTextCursor cursor = field_->textCursor();
    cursor.setPosition(std::clamp(caret, 0, int(text.size())));
    field_->setTextCursor(cursor);
    loading_ = false;
    onChanged(false);
}

// Replaces the selection if there is one. Unlike setFieldText() it leaves the signals on, so the
// insertion is handled like typing, typing notice included.
void Composer::insertText(const QString& text) {
    QTextCursor cursor = field_->textCursor();
    if (cursor.selectionStart() < 0 || cursor.selectionEnd() < 0) cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    field_->setTextCursor(cursor);
}

void Composer::useSuggestion(const QString& text) {
    setFieldText(text, int(text.size()));
    // The suggestion replaces the whole text, so mentions picked for the old text no longer apply.
    tokens_.clear();
    field_->setFocus(Qt::OtherFocusReason);
}

ComposerKey Composer::onKey(const ComposerKeyInput& raw) {
    ComposerKeyInput in = raw;
    // The field does not know about mentions or the panel, so these two facts are filled in here
    // before the key is judged. The action is returned so that the field learns what was decided.
    in.mentionChoices = query_.has_value() && !candidates().isEmpty();
    in.panelOpen = panelOpen_;
    const ComposerKey action = composerKeyAction(in);
    switch (action) {
    case ComposerKey::ClosePanel: closePanel(); break;
    case ComposerKey::Send: send(); break;
    case ComposerKey::InsertMention: {
        const QList<ChatUser> list = candidates();
        if (!list.isEmpty()) applyMention(list.first());
        break;
    }
    case ComposerKey::Paste: fireAndForget(pasteSmart()); break;
    default: break;
    }
    return action;
}

// Called for text and caret changes alike, so each step has its own test for whether something
// relevant changed.
void Composer::onChanged(bool announce) {
    if (loading_) return;
    const QString text = field_->toPlainText();
    // The draft: never lose what was typed.
    if (engine_ && conversationId_ != 0) {
        // An emptied field removes the entry instead of storing an empty draft; this is also how
        // the draft disappears after sending.
        if (text.isEmpty()) engine_->textDrafts.remove(conversationId_);
        else engine_->textDrafts.insert(conversationId_, text);
        if (!text.isEmpty() && canWrite_ && announce) engine_->sendTyping(conversationId_, true);
    }
    // Translate-before-send follows the text, not the caret.
    if (text != lastDraft_) {
        // A mere caret move leaves the text equal to lastDraft_, so it does not disturb a
        // translation under way.
        lastDraft_ = text;
        autoSend_->draftChanged(text, sendAutoOn(), sendLang());
    }
    const QTextCursor cursor = field_->textCursor();
    const std::optional<MentionQuery> next = mentionQueryAt(text, cursor.position());
    if (next == query_) {
        rebuild();
        return;
    }
    // Candidates are loaded when a query begins. While it changes, say from one letter to three,
    // the loaded lists are filtered locally and no further request is made.
    const bool started = next.has_value() && !query_.has_value();
    query_ = next;
    if (!query_) {
        // With the query gone, a request still running must not fill the lists again, hence the
        // new generation.
        ++mentionGeneration_;
        people_.clear();
        agents_.clear();
    } else if (started) {
        fireAndForget(loadMentionCandidates());
    }
    rebuild();
}

QList<ChatUser> Composer::candidates() const {
    if (!query_) return {};
    return filterCandidates(people_, agents_, query_->query);
}

// Fetches the people and agents that can be mentioned. A conversation with oneself has nobody to
// mention and sends no request.
QCoro::Task<void> Composer::loadMentionCandidates() {
    if (!engine_) co_return;
    if (const auto c = engine_->conversation(conversationId_); c && c->isSelf()) co_return;
    const int generation = ++mentionGeneration_;
    const qint64 conversationId = conversationId_;
    QPointer<Composer> self(this);
    QJsonObject reply;
    bool failed = false;
    try {
        reply = co_await ConversationApi::mentionCandidates(conversationId);
    } catch (const std::exception&) {
        failed = true;
    }
    // The answer counts if the composer lives, no newer load or reset has happened, the
    // conversation is the same and a query is still open. Failures pass this check first, so an
    // outdated one shows no message.
    if (!self || generation != self->mentionGeneration_ || conversationId != self->conversationId_ || !self->query_)
        co_return;
    if (failed) {
        qCInfo(lcComposer) << "mention candidates failed";
        say(ComposerTexts::mentionsFailed());
        co_return;
    }
    // Agents are read first because their ids filter the people: a user with id 7 in both lists
    // appears once, as an agent. Entries without a positive id are skipped.
    QList<ChatUser> agents;
    QSet<qint64> agentIds;
    for (const QJsonValue& v : asList(reply.value(QStringLiteral("agents")))) {
        const ChatUser u = ChatUser::fromJson(v);
        if (u.id() <= 0) continue;
        agents.append(u);
        agentIds.insert(u.id());
    }
    QList<ChatUser> people;
    for (const QJsonValue& v : asList(reply.value(QStringLiteral("people")))) {
        const ChatUser u = ChatUser::fromJson(v);
        if (u.id() <= 0 || agentIds.contains(u.id())) continue;
        people.append(u);
    }
    agents_ = agents;
    people_ = people;
    rebuild();
}

void Composer::applyMention(const ChatUser& user) {
    if (!query_ || query_->start < 0) return;
    const std::optional<MentionInsert> inserted = insertMention(text(), query_->start, query_->query, user.name());
    if (!inserted) return;
    // The token pairs the visible "@name" with the user's id; sendMessage() later matches the
    // tokens against the text to get the ids.
    tokens_.append(MentionToken{QLatin1Char('@') + user.name(), user.id()});
    setFieldText(inserted->text, inserted->caret);
    // setFieldText() has just run onChanged(), which may have found a query at the new caret.
    // Clearing it afterwards makes sure the list closes.
    query_.reset();
    rebuild();
    field_->setFocus(Qt::OtherFocusReason);
}

void Composer::resetMentions() {
    tokens_.clear();
    query_.reset();
    ++mentionGeneration_;
    people_.clear();
    agents_.clear();
}

void Composer::send() { fireAndForget(sendMessage(false)); }

void Composer::sendOriginal() { fireAndForget(sendMessage(true)); }

// Asks for the translation again without sending anything; the user still has to press Send.
void Composer::retryTranslation() {
    const QString trimmed = text().trimmed();
    if (trimmed.isEmpty() || !sendAutoOn()) return;
    fireAndForget(autoSend_->resolve(trimmed, sendLang()));
}

// Sends the field's text, translated first if that is switched on and the original was not asked
// for. The field is cleared after the text is handed to the sender, so a failed translation leaves
// it untouched.
QCoro::Task<void> Composer::sendMessage(bool original) {
    if (!canWrite_ || !engine_ || conversationId_ == 0) co_return;
    const QString trimmed = text().trimmed();
    // resolving_ stops a second press of Send during the translation from sending the message
    // twice.
    if (trimmed.isEmpty() || resolving_) co_return;
    if (messagePartCount(trimmed) > MessageLimits::maxParts()) co_return;  // the counter says why
    // Ids are taken from the text as written, because a translation may alter the names the tokens
    // are matched against.
    const QList<qint64> ids = mentionIdsIn(tokens_, trimmed);
    const qint64 conversationId = conversationId_;
    QString out = trimmed;
    if (!original && sendAutoOn()) {
        QPointer<Composer> self(this);
        resolving_ = true;
        QString lang = sendLang();
        QString draft = trimmed;
        const std::optional<QString> translated = co_await autoSend_->resolve(std::move(draft), std::move(lang));
        if (!self) co_return;
        // Released before the checks below, so Send works again whether or not the translation is
        // used.
        resolving_ = false;
        // Failed (the strip offers the original), another conversation, or the text changed.
        if (!translated || conversationId_ != conversationId || text().trimmed() != trimmed) co_return;
        out = *translated;
    }
    // Tested again because the engine may have gone away during the translation.
    if (!engine_) co_return;
    autoSend_->reset();
    engine_->sender().sendText(conversationId, out, ids);
    resetMentions();
    // Emptying the field also removes the stored draft through onChanged(), so the sent text does
    // not come back when the conversation is reopened.
    setFieldText(QString(), 0);
    refreshReply();
    rebuild();
}

bool Composer::sendAutoOn() const {
    return canWrite_ && conversationId_ != 0 && TranslationPrefs::I().effective(conversationId_).sendAuto;
}

// The fallback pair: a Japanese interface translates to Portuguese, any other to Japanese.
QString Composer::defaultTranslateTarget() {
    return AppLang::baseCode() == QLatin1String("ja") ? QStringLiteral("pt") : QStringLiteral("ja");
}

// The conversation's effective setting wins; the default steps in when it is empty or no
// conversation is open.
QString Composer::sendLang() const {
    const QString lang = conversationId_ != 0 ? TranslationPrefs::I().effective(conversationId_).sendLang : QString();
    return lang.isEmpty() ? defaultTranslateTarget() : lang;
}

bool Composer::showReplyMode() const {
    if (!canWrite_ || conversationId_ <= 0 || !engine_) return false;
    const std::optional<Conversation> c = engine_->conversation(conversationId_);
    return ReplyModePrefs::showSelector(c ? &*c : nullptr);
}

void Composer::onPrefs() {
    // Calls the controller directly, since the text equals lastDraft_ and onChanged() would skip
    // it although the language or the switch may have changed.
    autoSend_->draftChanged(text(), sendAutoOn(), sendLang());
    rebuild();
}

// Shows the button, agent banner or suggestions bar that fits the conversation's reply mode. The
// bar is made when missing and kept otherwise, so frequent calls from rebuild() do not recreate
// it.
void Composer::syncReplyMode() {
    const bool show = showReplyMode();
    const ReplyMode mode = ReplyModePrefs::I().effective(conversationId_);
    replyModeBtn_->setVisible(show);
    replyModeBtn_->updateGeometry();
    agentBanner_->setVisible(show && mode == ReplyMode::Agent);
    const bool suggest = show && mode == ReplyMode::Suggest;
    if (suggest && !suggestionsBar_) {
        // A fresh bar per conversation.
        QPointer<Composer> self(this);
        suggestionsBar_ = new ReplySuggestionsBar(engine_, conversationId_, [self](const QString& text) {
            if (self) self->useSuggestion(text);
        }, column_);
        suggestionsBar_->setObjectName(QStringLiteral("reply-suggestions"));
        suggestionsBar_->setProperty("barKey", QString(QStringLiteral("sugg-") + QString::number(conversationId_)));
        if (auto* layout = qobject_cast<QVBoxLayout*>(column_->layout()))
            layout->insertWidget(layout->indexOf(replyChip_), suggestionsBar_);
        // A bar made during a recording has missed the recorder's last signal, so it is told the
        // state at once.
        syncSuggestionsWithRecorder();
    } else if (!suggest && suggestionsBar_) {
        suggestionsBar_->deleteLater();
        // deleteLater() keeps the object alive for a while; clearing the pointer now lets the next
        // call create a new bar.
        suggestionsBar_ = nullptr;
    }
}

void Composer::syncSuggestionsWithRecorder() {
    // The suggestions make way for the recording bar while a voice note is being recorded (or
    // listened to before sending).
    if (suggestionsBar_ && voice_) suggestionsBar_->setRecording(voice_->recorder()->busy());
}

// Derives the controls from the current state and can be called at any time after construction,
// which is why typing, resizing, preferences and conversation changes all end here.
void Composer::rebuild() {
    syncReplyMode();
    autoSendStrip_->setTargetLang(sendLang());
    // Button size follows the window's width, not the composer's: 40 px from 480 px on, 36 px
    // below. The room for the reply mode label is judged by the composer's own width, capped at
    // the column's maximum.
    const bool wide = window() && window()->width() >= 480;
    const double box = wide ? 40 : 36;
    attachBtn_->setBoxSize(box);
    replyModeBtn_->setBoxSize(int(box));
    replyModeBtn_->setLabelRoom(std::min(width(), column_->maximumWidth()) >= kReplyLabelFrom);
    attachBtn_->setEnabled(canWrite_);
    field_->setEnabled(canWrite_);
    const std::optional<Conversation> conversation =
        engine_ && conversationId_ != 0 ? engine_->conversation(conversationId_) : std::nullopt;
    if (!canWrite_) field_->setHint(w(QStringLiteral("composer_disabled")));
    else if (conversation && conversation->isSelf()) field_->setHint(w(QStringLiteral("composer_placeholder")));
    else field_->setHint(ComposerTexts::messageHint());
    // Text of spaces alone does not enable Send, in line with the trimmed check in sendMessage().
    const bool hasText = !text().trimmed().isEmpty();
    const bool active = canWrite_ && hasText;
    sendBtn_->setEnabled(active);
    syncMediaButtons(box, hasText);
    if (voice_) {
        voice_->setConversation(conversationId_);
        voice_->sync(hasText, canWrite_);
    }
    const QList<ChatUser> list = candidates();
    // An open query without matches hides the list, and onKey() likewise reports no mention
    // choices then.
    if (query_ && !list.isEmpty()) {
        QSet<qint64> agentIds;
        for (const ChatUser& a : agents_) agentIds.insert(a.id());
        mentionList_->setCandidates(list, agentIds);
        mentionList_->show();
    } else {
        mentionList_->hide();
    }
}

void Composer::dragEnterEvent(QDragEnterEvent* event) {
    // While dragging, any URL is accepted; whether it is a local file is checked on dropping.
    if (event->mimeData() && event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void Composer::dropEvent(QDropEvent* event) {
    QStringList paths;
    if (event->mimeData())
        for (const QUrl& url : event->mimeData()->urls())
            if (url.isLocalFile()) paths.append(url.toLocalFile());
    // A drop of nothing but web links is left unaccepted and attaches nothing; in a mixed drop the
    // local files are kept.
    if (paths.isEmpty()) return;
    event->acceptProposedAction();
    dropFiles(paths);
}

void Composer::say(const QString& text) {
    toast(text);
    emit said(text);
}

void Composer::dropFiles(const QStringList& paths) {
    QList<PendingAttachment> files;
    // Paths that yield no attachment are left out without a message, and the others still go on as
    // one batch.
    for (const QString& path : paths)
        if (auto item = PendingAttachment::fromPath(path)) files.append(*item);
    if (!files.isEmpty()) fireAndForget(attachFiles(files));
}

}  // namespace quilta

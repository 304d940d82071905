// The conversation panel's content: title line, message list and footer, rebuilt on every change
// (the list only when what it shows changed, so a poll with no news leaves it alone).
#include "office/details/office_agent_chat.h"

#include "core/base/fire_and_forget.h"
#include "office/details/office_ctl.h"
#include "office/overlay/ai_label_cache.h"
#include "widgets/icons.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace quilta::office {

namespace {

// Builds the panel's fixed frame once in the constructor and afterwards only refreshes it: the
// loading and sending code changes the shared state and calls rebuild(), which sets the title, the
// message list and the footer from it. Input runs the other way: Enter or the send button starts
// send(), a proposal's button starts answerProposal(), and each edit of the field drops the nonce
// and fits the field's height. The list widgets are thrown away and made anew when their content
// changes, so no pointer to one may be kept across a rebuild.
QLabel* chatLabel(const QString& text, double px, int weight, const char* colour, QWidget* parent = nullptr) {
    auto* l = new QLabel(text, parent);
    l->setFont(officeLabelFont(px, weight));
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(QLatin1String(colour)));
    return l;
}

// The style names the frame by its object name, so the background and round corners do not spread
// to the labels inside. The card always carries a QVBoxLayout, on which lineCard() and
// messageCard() rely.
QFrame* chatCard(const char* colour, QWidget* parent = nullptr) {
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("office-chat-card"));
    card->setStyleSheet(QStringLiteral("QFrame#office-chat-card{background:%1;border-radius:10px;}").arg(QLatin1String(colour)));
    auto* lay = new QVBoxLayout(card);
    lay->setContentsMargins(12, 12, 12, 12);
    lay->setSpacing(4);
    return card;
}

}  // namespace

// The title, list, field, send button and note must all exist before the rebuild() at the end,
// which uses them without a null check. No request is made here; start() does that.
OfficeAgentChat::OfficeAgentChat(std::shared_ptr<OfficeSource> source, QString lang, QJsonObject target, QJsonObject copy,
                                 QWidget* parent)
    : QWidget(parent),
      source_(std::move(source)),
      lang_(std::move(lang)),
      target_(std::move(target)),
      panelCopy_(std::move(copy)),
      clock_(&Clock::I()) {
    setObjectName(QStringLiteral("office-agent-chat"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* head = new QWidget(this);
    auto* headLay = new QHBoxLayout(head);
    headLay->setContentsMargins(16, 12, 8, 8);
    title_ = chatLabel(QString(), 16, 700, "#FFFFFF", head);
    title_->setObjectName(QStringLiteral("office-chat-title"));
    headLay->addWidget(title_, 1);
    auto* close = new QToolButton(head);
    close->setObjectName(QStringLiteral("office-chat-close"));
    close->setIcon(makeIcon(QStringLiteral("close"), 22, Qt::white));
    close->setIconSize(QSize(22, 22));
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    // copy_ is still empty here, so this name comes from the copy given at opening, or is the key
    // itself.
    close->setAccessibleName(copyText(QStringLiteral("close")));
    close->setStyleSheet(QStringLiteral("QToolButton{border:none;background:transparent;padding:6px;}"));
    // The panel only announces that it should close; nothing here hides or deletes it, so whoever
    // opened it must react to the signal.
    connect(close, &QToolButton::clicked, this, [this] { Q_EMIT closeRequested(); });
    headLay->addWidget(close);
    root->addWidget(head);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("office-chat-scroll"));
    // The list takes the width of the viewport, which makes long messages wrap; the horizontal
    // scroll bar is off.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"
                                          "QScrollBar:vertical{background:transparent;width:8px;margin:2px;}"
                                          "QScrollBar::handle:vertical{background:#3A5566;border-radius:3px;min-height:24px;}"
                                          "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0;}"
                                          "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:transparent;}"));
    list_ = new QWidget();
    list_->setObjectName(QStringLiteral("office-chat-list"));
    list_->setStyleSheet(QStringLiteral("QWidget#office-chat-list{background:transparent;}"));
    listLay_ = new QVBoxLayout(list_);
    listLay_->setContentsMargins(16, 16, 16, 16);
    listLay_->setSpacing(8);
    // Made without a parent, the list belongs to the scroll area from here on.
    scroll_->setWidget(list_);
    // Otherwise the viewport could paint its own background over the colour filled in
    // paintEvent().
    scroll_->viewport()->setAutoFillBackground(false);
    root->addWidget(scroll_, 1);

    footer_ = new QWidget(this);
    footer_->setObjectName(QStringLiteral("office-chat-footer"));
    auto* footLay = new QHBoxLayout(footer_);
    footLay->setContentsMargins(12, 12, 12, 12);
    footLay->setSpacing(8);
    input_ = new QPlainTextEdit(footer_);
    input_->setObjectName(QStringLiteral("office-chat-input"));
    input_->setFont(officeLabelFont(14, 400));
    // Tab moves on to the next control instead of writing a tab into the message.
    input_->setTabChangesFocus(true);
    input_->document()->setDocumentMargin(4);
    input_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    input_->setStyleSheet(QStringLiteral("QPlainTextEdit{color:white;background:#233C4D;border:1px solid #3A5566;border-radius:10px;"
                                         "padding:4px 6px;}"));
    QPalette inputPalette = input_->palette();
    inputPalette.setColor(QPalette::PlaceholderText, QColor(0xAF, 0xC4, 0xCF));
    input_->setPalette(inputPalette);
    // The filter sees Enter before the field does and can keep it from adding a line break.
    input_->installEventFilter(this);
    connect(input_, &QPlainTextEdit::textChanged, this, [this] { inputEdited(); });
    footLay->addWidget(input_, 1);
    send_ = new QToolButton(footer_);
    send_->setObjectName(QStringLiteral("office-chat-send"));
    send_->setIcon(makeIcon(QStringLiteral("send"), 22, Qt::white));
    send_->setIconSize(QSize(22, 22));
    send_->setAutoRaise(true);
    send_->setCursor(Qt::PointingHandCursor);
    send_->setStyleSheet(QStringLiteral("QToolButton{border:none;background:transparent;padding:6px;}"));
    connect(send_, &QToolButton::clicked, this, [this] { fireAndForget(send()); });
    // Keeps the button beside the last line when the field grows to several lines.
    footLay->addWidget(send_, 0, Qt::AlignBottom);
    // Shares the row with the field and the send button; rebuildFooter() shows either those two or
    // this note.
    footerNote_ = chatLabel(QString(), 13, 400, "#B6C6D1", footer_);
    footerNote_->setObjectName(QStringLiteral("office-chat-note"));
    footLay->addWidget(footerNote_, 1);
    root->addWidget(footer_);
    rebuild();
}

void OfficeAgentChat::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0x14, 0x20, 0x2E));
}

bool OfficeAgentChat::eventFilter(QObject* watched, QEvent* event) {
    // Enter sends, as in the conversation composer; Shift+Enter starts a new line.
    if (watched == input_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier)) {
            if (send_->isEnabled()) fireAndForget(send());
            // Enter is swallowed even when sending is not possible at the moment, so it never
            // leaves a stray line break in the draft.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QString OfficeAgentChat::inputText() const { return input_ ? input_->toPlainText() : QString(); }

// Takes the same path as typing: the field's change signal runs inputEdited(), which clears the
// nonce and applies the length limit.
void OfficeAgentChat::setInputText(const QString& text) {
    if (input_) input_->setPlainText(text);
}

// Runs for typed and for set text, but not for the cut in fitInput(), which blocks the field's
// signals.
void OfficeAgentChat::inputEdited() {
    // An edited text is a new message: it gets a new nonce when sent.
    nonce_.clear();
    fitInput();
}

// Cuts the text to the limit of the current form, then sets the height. A pasted text of 4100
// characters in a talk keeps its first 4000, with the cursor moved to the end.
void OfficeAgentChat::fitInput() {
    const QString text = input_->toPlainText();
    if (text.size() > inputLimit()) {
        // Without the block, setting the shortened text would call inputEdited() and so this
        // method again.
        QSignalBlocker block(input_);
        input_->setPlainText(text.left(inputLimit()));
        input_->moveCursor(QTextCursor::End);
    }
    // One to four lines high.
    const QFontMetrics fm(input_->font());
    // The layout of a QPlainTextEdit gives the document's height in lines, not pixels, and wrapped
    // lines count too.
    const int lines = int(input_->document()->size().height());
    input_->setVerticalScrollBarPolicy(lines > 4 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // With a line spacing of 17, three lines give 3 * 17 + 24 = 75 pixels; nine lines are held at
    // four, 92 pixels, and the scroll bar appears.
    input_->setFixedHeight(std::clamp(lines, 1, 4) * fm.lineSpacing() + 24);
}

// Tells whether the view should follow new messages. A hidden list, or one too short to scroll,
// counts as being at the end, so the first load lands on the newest message. With a maximum of
// 1000, position 930 follows and 900 stays where the reader is.
bool OfficeAgentChat::stickToEnd() const {
    const QScrollBar* bar = scroll_->verticalScrollBar();
    if (!list_->isVisible() || bar->maximum() <= 0) return true;
    return bar->value() >= bar->maximum() - kStickPx;
}

// Waits for the next turn of the event loop, since the cards have just been added and the scroll
// range does not cover them yet. The layout is then forced and the list resized, so that the
// maximum read is the new one.
void OfficeAgentChat::jumpToEndLater() {
    QPointer<OfficeAgentChat> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || self->closed_) return;
        if (QLayout* lay = self->list_->layout()) lay->activate();
        self->list_->adjustSize();
        QScrollBar* bar = self->scroll_->verticalScrollBar();
        bar->setValue(bar->maximum());
    });
}

// To be called after each change of state that the panel shows; the list part returns early when
// its content is the same.
void OfficeAgentChat::rebuild() {
    const QJsonValue title = target_.value(QLatin1String("title"));
    const QString t = officectl::valueText(title);
    title_->setText(t.isEmpty() ? copyText(QStringLiteral("conversation")) : t);
    rebuildList();
    rebuildFooter();
}

void OfficeAgentChat::rebuildFooter() {
    const bool write = mayWrite();
    const int mode = write ? 1 : 0;
    // Visibility is touched only when the right to write changes. footerMode_ starts at -1, so the
    // first call always sets it.
    if (mode != footerMode_) {
        footerMode_ = mode;
        input_->setVisible(write);
        send_->setVisible(write);
        footerNote_->setVisible(!write);
        if (write) fitInput();
    }
    if (write) {
        input_->setPlaceholderText(copyText(QStringLiteral("write")));
        // Also governs the Enter key, since eventFilter() asks the button whether it is enabled.
        send_->setEnabled(!sending_ && !turnActive());
        // The limit can drop from 6000 to 4000 once the server turns out to speak talks; a draft
        // of 5000 characters set before that is cut here.
        if (inputText().size() > inputLimit()) fitInput();
    } else {
        // Picks the reason shown: "host" when delegating is allowed but writing still is not, as
        // in the older chat with its bridge unavailable, otherwise "permission".
        const bool host = cityMap(data_.value(QLatin1String("capabilities"))).value(QLatin1String("can_delegate")) == QJsonValue(true);
        footerNote_->setText(copyText(host ? QStringLiteral("host") : QStringLiteral("permission")));
    }
}

// Compares everything the list is drawn from with the last drawing and stops if nothing differs,
// which keeps text selections through quiet polls. target_ and panelCopy_ are left out because
// they do not change after construction. Any further state shown in the list must be added to this
// key, or its changes will not appear.
void OfficeAgentChat::rebuildList() {
    const bool delegate = mayDelegate();
    QJsonObject key{{QStringLiteral("d"), data_}, {QStringLiteral("e"), error_}, {QStringLiteral("r"), receipt_},
                    {QStringLiteral("rs"), receiptStatus_}, {QStringLiteral("s"), sending_}, {QStringLiteral("v"), talks_},
                    {QStringLiteral("c"), copy_}};
    const QByteArray shown = QJsonDocument(key).toJson(QJsonDocument::Compact);
    if (shown == shownKey_) return;
    shownKey_ = shown;
    // takeAt() hands over the layout item, so it is deleted here; the stretch at the end has no
    // widget and loses only its item.
    while (QLayoutItem* item = listLay_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Out of the tree at once (lookups never see it), deleted from the event loop.
            w->hide();
            w->setParent(nullptr);
            // The rebuild may run inside the click of one of these very buttons, through
            // answerProposal(), so deleting it directly would destroy the sender of a signal still
            // being handled.
            w->deleteLater();
        }
        delete item;
    }
    if (talks_) {
        const QJsonArray messages = shownMessages();
        const bool active = turnActive();
        // An active turn alone is enough to suppress the "empty" text, since its own line follows
        // below.
        if (messages.isEmpty() && !active) {
            QLabel* empty = chatLabel(copyText(QStringLiteral("thread_empty")), 13, 400, "#AFC4CF", list_);
            empty->setObjectName(QStringLiteral("office-chat-empty"));
            listLay_->addWidget(empty);
        }
        for (const QJsonValue& m : messages) listLay_->addWidget(messageCard(m.toObject(), delegate));
        const QJsonValue label = cityMap(data_.value(QLatin1String("live"))).value(QLatin1String("label"));
        if (!label.isUndefined() && !label.isNull()) {
            QLabel* live = chatLabel(officectl::valueText(label), 13, 600, "#FFCF5A", list_);
            live->setObjectName(QStringLiteral("office-chat-live"));
            listLay_->addWidget(live);
        }
        if (active) {
            const QJsonObject turn = cityMap(data_.value(QLatin1String("turn")));
            QString text = officectl::valueText(turn.value(QLatin1String("text")));
            // A turn without text shows the wording for its state: state "running" asks for
            // "st_running", found in the server's copy as "ov3_chat_st_running".
            if (text.isEmpty()) text = copyText(QStringLiteral("st_") + officectl::valueText(turn.value(QLatin1String("state"))));
            QLabel* turnLine = chatLabel(text, 13, 400, "#FFFFFF", list_);
            turnLine->setObjectName(QStringLiteral("office-chat-turn"));
            listLay_->addWidget(turnLine);
        }
    } else {
        // This branch also draws the panel before the first answer, when talks_ is still false and
        // data_ is empty; the target's progress, or else its title, then stands in for the
        // messages.
        const QJsonValue lines = cityMap(data_.value(QLatin1String("agent"))).value(QLatin1String("messages"));
        if (lines.isArray()) {
            for (const QJsonValue& line : lines.toArray()) {
                // A line is a text, or a message map whose "text" is shown.
                listLay_->addWidget(lineCard(line.isObject() ? officectl::valueText(line.toObject().value(QLatin1String("text")))
                                                             : officectl::valueText(line)));
            }
        } else {
            QString fallback = officectl::valueText(target_.value(QLatin1String("progress")));
            if (fallback.isEmpty()) fallback = officectl::valueText(target_.value(QLatin1String("title")));
            listLay_->addWidget(lineCard(fallback));
        }
    }
    if (!error_.isEmpty()) {
        QLabel* error = chatLabel(error_, 13, 600, "#FF9F43", list_);
        error->setObjectName(QStringLiteral("office-chat-error"));
        listLay_->addWidget(error);
    }
    if (!receipt_.isEmpty()) {
        // The status serves as a copy key, so "pending" appears in the server's wording where
        // there is one and as the plain word otherwise.
        QLabel* receipt = chatLabel(copyText(receiptStatus_), 13, 600, "#FFCF5A", list_);
        receipt->setObjectName(QStringLiteral("office-chat-receipt"));
        receipt->setTextInteractionFlags(Qt::TextSelectableByMouse);
        listLay_->addWidget(receipt);
    }
    // Takes up the spare height, so a few cards stay at the top instead of being spread out.
    listLay_->addStretch(1);
}

QWidget* OfficeAgentChat::lineCard(const QString& text) {
    QFrame* card = chatCard("#233C4D", list_);
    card->setProperty("officeChatLine", true);
    QLabel* l = chatLabel(text, 14, 400, "#FFFFFF", card);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    card->layout()->addWidget(l);
    return card;
}

// Makes one talk message: a header, the text, its files, and buttons while its proposal is open.
// `delegate` decides whether accepting is offered besides dismissing.
QWidget* OfficeAgentChat::messageCard(const QJsonObject& message, bool delegate) {
    const bool mine = message.value(QLatin1String("role")) == QJsonValue(QStringLiteral("user"));
    QFrame* card = chatCard(mine ? "#2C4654" : "#233C4D", list_);
    card->setProperty("officeChatMessage", true);
    card->setProperty("messageId", message.value(QLatin1String("id")).toVariant());
    auto* lay = static_cast<QVBoxLayout*>(card->layout());
    QString header;
    if (mine) {
        header = copyText(QStringLiteral("write"));
    } else {
        // Anyone but the user is headed by the subject's name, then by the target's title, then by
        // the general word for a conversation.
        header = officectl::valueText(cityMap(data_.value(QLatin1String("subject"))).value(QLatin1String("name")));
        if (header.isEmpty()) header = officectl::valueText(target_.value(QLatin1String("title")));
        if (header.isEmpty()) header = copyText(QStringLiteral("conversation"));
    }
    lay->addWidget(chatLabel(header, 11, 600, "#9BB8BD", card));
    QLabel* text = chatLabel(officectl::valueText(message.value(QLatin1String("text"))), 14, 400, "#FFFFFF", card);
    text->setObjectName(QStringLiteral("office-chat-text"));
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    lay->addWidget(text);
    for (const QJsonValue& f : cityList(message.value(QLatin1String("files")))) {
        const QJsonObject file = f.toObject();
        // The size is shown as it came, without conversion: a file "plan.txt" of 2048 reads
        // "plan.txt · 2048 B".
        lay->addWidget(chatLabel(officectl::valueText(file.value(QLatin1String("name"))) + QStringLiteral(" · ") +
                                     officectl::valueText(file.value(QLatin1String("size"))) + QStringLiteral(" B"),
                                 12, 400, "#B6C6D1", card));
    }
    const QJsonObject proposal = cityMap(message.value(QLatin1String("proposal")));
    const QJsonValue id = message.value(QLatin1String("id"));
    // The answer must name the message by number, so a proposal without a numeric id gets no
    // buttons.
    if (proposal.value(QLatin1String("status")) == QJsonValue(QStringLiteral("open")) && id.isDouble()) {
        // JSON numbers are read as doubles; rounding gives the nearest whole id instead of cutting
        // off a fraction.
        const qint64 messageId = qint64(std::llround(id.toDouble()));
        const bool canNote = proposal.value(QLatin1String("can_note")) == QJsonValue(true);
        auto* row = new QHBoxLayout();
        row->setSpacing(8);
        row->setContentsMargins(0, 4, 0, 0);
        // Captures by reference because it is used only within this call. The click handler inside
        // outlives it and therefore holds copies of the id and mode.
        const auto add = [&](const QString& label, const QString& mode, const QString& name) {
            auto* b = new QPushButton(label, card);
            b->setObjectName(name);
            b->setFont(officeLabelFont(13, 600));
            b->setCursor(Qt::PointingHandCursor);
            b->setEnabled(!sending_);
            b->setStyleSheet(QStringLiteral("QPushButton{color:#7FD4FF;background:transparent;border:none;padding:4px 2px;}"
                                            "QPushButton:disabled{color:#5C7380;}"));
            QPointer<OfficeAgentChat> self(this);
            connect(b, &QPushButton::clicked, this, [self, messageId, mode] {
                if (self) fireAndForget(self->answerProposal(messageId, mode));
            });
            row->addWidget(b);
        };
        // A proposal that can become a note offers "note" first and "task" as the alternative; any
        // other offers only "task". Without the right to delegate, dismissing is the only choice
        // left.
        if (delegate) {
            add(copyText(canNote ? QStringLiteral("send_note") : QStringLiteral("open_task")), canNote ? QStringLiteral("note") : QStringLiteral("task"),
                QStringLiteral("office-chat-accept"));
            if (canNote) add(copyText(QStringLiteral("new_task_alt")), QStringLiteral("task"), QStringLiteral("office-chat-new-task"));
        }
        add(copyText(QStringLiteral("dismiss")), QStringLiteral("dismiss"), QStringLiteral("office-chat-dismiss"));
        row->addStretch(1);
        lay->addLayout(row);
    }
    return card;
}

}  // namespace quilta::office

/*
 * Implements the composer's visible parts: the text field, the send button, the mention list and
 * the reply chip. The field makes few decisions itself: it packs key presses, pastes and file
 * drops into calls to the std::function members its owner sets, and falls back to QPlainTextEdit
 * when a callback is unset or the input isn't of that kind. Its height and its elided hint are
 * derived from the viewport width, so both are worked out again on resize. The list and the chip
 * are filled from outside through setCandidates and setMessage, and report back by signal.
 */
#include "composer_field.h"

#include "composer_texts.h"
#include "core/text/i18n.h"
#include "widgets/avatar.h"
#include "widgets/controls.h"
#include "widgets/font_families.h"
#include "widgets/icons.h"
#include "widgets/pill.h"

#include <QtCore/QMimeData>
#include <QtGui/QAction>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QTextBlock>
#include <QtGui/QTextLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

// Keeps local paths only, so web links are dropped from a mixed set. An empty result tells the
// drag and drop handlers to leave the event to the editor.
QStringList localFiles(const QMimeData* data) {
    QStringList out;
    if (!data || !data->hasUrls()) return out;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) out.append(url.toLocalFile());
    return out;
}

// What the clipboard (or the selection) holds now; none where the platform has no such clipboard.
const QMimeData* clipboardData(QClipboard::Mode mode) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard || (mode == QClipboard::Selection && !clipboard->supportsSelection())) return nullptr;
    return clipboard->mimeData(mode);
}

}  // namespace

ComposerField::ComposerField(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("composer-field"));
    // Tab moves the focus on instead of typing a tab character.
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    QFont f = font();
    f.setPixelSize(14);
    // The list's families, so typed and picked emoji are drawn in colour here too.
    f.setFamilies(uiFontFamilies());
    setFont(f);
    // Set before the first fitHeight call, which reads the margin both for the usable width and
    // for the final height.
    document()->setDocumentMargin(2);
    setAcceptDrops(true);
    connect(this, &QPlainTextEdit::textChanged, this, &ComposerField::fitHeight);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &ComposerField::fitHeight);
    fitHeight();
}

// Sets a height that depends on the text, the font and the viewport width, not on the current
// height. That matters because setFixedHeight can cause a resizeEvent, which calls this again: at
// the same width it gets the same number and the calls come to rest.
void ComposerField::fitHeight() {
    const int line = fontMetrics().lineSpacing();
    // Lines as wrapped at the field's width; only the first six matter.
    const int width = std::max(40, viewport()->width() - 2 * int(document()->documentMargin()));
    int lines = 0;
    for (QTextBlock b = document()->begin(); b.isValid() && lines < 6; b = b.next()) {
        const int advance = fontMetrics().horizontalAdvance(b.text());
        // Division rounded up: an advance of 250 in a width of 100 gives (250 + 99) / 100 = 3
        // lines. An empty block has an advance of 0 and still counts as one line.
        lines += std::max(1, (advance + width - 1) / width);
    }
    // One long block can push the sum past six although the loop stops there, hence the upper
    // bound.
    lines = std::clamp(lines, 1, 6);
    // The margin counts at top and bottom: 3 lines with a spacing of 17 and a margin of 2 give 51
    // + 4 + 8 = 63 pixels.
    setFixedHeight(lines * line + 2 * int(document()->documentMargin()) + 8);
}

void ComposerField::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    fitHeight();
    fitHint();
}

void ComposerField::setHint(const QString& hint) {
    hint_ = hint;
    fitHint();
}

// Cuts from the full hint_ each time, not from the placeholder on show, so a field that grows
// wider gets its words back. With a viewport of 200 and a margin of 2 the room is 200 - 4 - 4 =
// 192; at 20 or less no hint is shown.
void ComposerField::fitHint() {
    const int room = viewport()->width() - 2 * int(document()->documentMargin()) - 4;
    const QString shown = room > 20 ? fontMetrics().elidedText(hint_, Qt::ElideRight, room) : QString();
    if (shown != placeholderText()) setPlaceholderText(shown);
}

// panelOpen and mentionChoices keep their default of false here, since the field knows neither;
// onKey has to add them if its decision needs them. Any result other than Field only marks the
// event as handled, so onKey must also have carried out the action by the time it returns.
void ComposerField::keyPressEvent(QKeyEvent* event) {
    ComposerKeyInput in;
    in.key = event->key();
    in.modifiers = event->modifiers();
    in.autoRepeat = event->isAutoRepeat();
    in.composing = isComposing();
    in.pasteShortcut = event->matches(QKeySequence::Paste);
    const ComposerKey action = onKey ? onKey(in) : ComposerKey::Field;
    if (action == ComposerKey::Field) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    event->accept();
}

void ComposerField::mouseReleaseEvent(QMouseEvent* event) {
    // The middle button pastes the selection (X11, Wayland): through the composer's paste, so a
    // picture or files there attach like any other paste.
    if (event->button() == Qt::MiddleButton && onPasteSelection) {
        event->accept();
        // The event is already accepted, so a refused paste ends here and doesn't fall through to
        // the editor's own.
        if (canWrite && !canWrite()) return;
        // Moves the cursor to the click first, so a paste made at the cursor lands under the
        // pointer and not where typing left off.
        setTextCursor(cursorForPosition(event->position().toPoint()));
        onPasteSelection();
        return;
    }
    QPlainTextEdit::mouseReleaseEvent(event);
}

// Tells the clipboard and the selection from other sources, such as dropped text, by comparing
// object addresses. The callbacks must not insert through the editor's own paste(): that leads
// back here with the same clipboard object and would call them again without end.
void ComposerField::insertFromMimeData(const QMimeData* source) {
    // Any paste the editor would make by itself (platform shortcuts not seen as keys, input
    // methods) takes the composer's paste too.
    if (onPaste && source == clipboardData(QClipboard::Clipboard)) {
        onPaste();
        return;
    }
    if (onPasteSelection && source == clipboardData(QClipboard::Selection)) {
        onPasteSelection();
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}

void ComposerField::inputMethodEvent(QInputMethodEvent* event) {
    // Stored before the base class runs, so isComposing() is already right for whatever handling
    // the event sets off. A commit without new pre-edit text clears it.
    preedit_ = event->preeditString();
    QPlainTextEdit::inputMethodEvent(event);
}

// Builds on the editor's standard menu and sends its paste entry to onPaste. The menu belongs to
// the caller, who has to delete it.
QMenu* ComposerField::buildContextMenu() {
    QMenu* menu = createStandardContextMenu();
    bool hasPaste = false;
    for (QAction* action : menu->actions()) {
        if (action->objectName() != QLatin1String("edit-paste")) continue;
        hasPaste = true;
        // Removes every receiver of the action, the editor's own paste among them; otherwise one
        // click would paste twice.
        disconnect(action, &QAction::triggered, nullptr, nullptr);
        connect(action, &QAction::triggered, this, [this, menu] {
            menu->hide();
            if (onPaste) onPaste();
        });
        // Replaces the state the editor chose from the clipboard, so the entry depends on write
        // permission alone and stays usable for content the editor itself can't take.
        action->setEnabled(!canWrite || canWrite());
    }
    // The standard menu of a read-only editor has no paste entry, so one is added, provided
    // writing is allowed.
    if (!hasPaste && (!canWrite || canWrite())) {
        QAction* paste = menu->addAction(ComposerTexts::paste());
        paste->setObjectName(QStringLiteral("composer-paste"));
        connect(paste, &QAction::triggered, this, [this] {
            if (onPaste) onPaste();
        });
    }
    return menu;
}

void ComposerField::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = buildContextMenu();
    // popup() returns at once, so the menu can't be deleted here and has to free itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void ComposerField::dragEnterEvent(QDragEnterEvent* event) {
    if (!localFiles(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
        return;
    }
    QPlainTextEdit::dragEnterEvent(event);
}

// Must accept the same data as dragEnterEvent, because Qt asks again as the pointer moves and the
// answer decides whether a drop is possible.
void ComposerField::dragMoveEvent(QDragMoveEvent* event) {
    if (!localFiles(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
        return;
    }
    QPlainTextEdit::dragMoveEvent(event);
}

// One local file is enough to take the whole drop. The base class is skipped then, as it would
// insert the URLs as text.
void ComposerField::dropEvent(QDropEvent* event) {
    const QStringList files = localFiles(event->mimeData());
    if (!files.isEmpty()) {
        event->acceptProposedAction();
        if (onDropFiles) onDropFiles(files);
        return;
    }
    QPlainTextEdit::dropEvent(event);
}

// ---------------------------------------------------------------------------------------------

SendButton::SendButton(QWidget* parent) : QAbstractButton(parent) {
    setFixedSize(40, 40);
    setCursor(Qt::PointingHandCursor);
}

void SendButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(isEnabled() ? QColor(0x0D, 0x6E, 0xFD) : QColor(0xE2, 0xE8, 0xF0));
    // Half a pixel of inset keeps the smoothed edge of the circle inside the widget.
    p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    // Adding 2 to both left and right moves the icon's box two pixels to the right without
    // changing its size.
    paintIcon(p, QRectF(rect()).adjusted(2, 0, 2, 0), QStringLiteral("send"),
              isEnabled() ? Qt::white : QColor(0x94, 0xA3, 0xB8), 19);
}

// ---------------------------------------------------------------------------------------------

MentionList::MentionList(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mention-list"));
    // A plain QWidget subclass doesn't paint its style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#mention-list { background: white; border-bottom: 1px solid #E2E8F0; }"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget(scroll);
    rows_ = new QVBoxLayout(inner);
    rows_->setContentsMargins(8, 6, 8, 6);
    rows_->setSpacing(2);
    scroll->setWidget(inner);
    outer->addWidget(scroll);
    setMaximumHeight(220);
}

// Rebuilds the rows from nothing: the hint, then people, then agents, each group under its
// heading. A group without members gets no heading.
void MentionList::setCandidates(const QList<ChatUser>& candidates, const QSet<qint64>& agentIds) {
    while (QLayoutItem* it = rows_->takeAt(0)) {
        if (QWidget* old = it->widget()) {
            // takeAt hands over the layout item but not its widget. Deletion is deferred because
            // this call may come from a click on one of these rows, whose signal is still being
            // delivered; hiding takes the old row off the screen meanwhile.
            old->hide();
            old->deleteLater();
        }
        delete it;
    }
    QWidget* host = rows_->parentWidget();
    auto* hint = new QLabel(w(QStringLiteral("mention_context_hint")), host);
    hint->setStyleSheet(QStringLiteral("color: #94A3B8; font-size: 11px; padding: 2px 4px;"));
    rows_->addWidget(hint);
    auto section = [&](const QString& heading, bool agents) {
        QList<ChatUser> rows;
        for (const ChatUser& u : candidates)
            if (agentIds.contains(u.id()) == agents) rows.append(u);
        if (rows.isEmpty()) return;
        auto* head = new QLabel(heading, host);
        head->setStyleSheet(QStringLiteral("color: #64748B; font-size: 11px; font-weight: 600; padding: 4px 4px 0 4px;"));
        rows_->addWidget(head);
        for (const ChatUser& u : rows) {
            auto* row = new QPushButton(host);
            row->setObjectName(QStringLiteral("mention-") + QString::number(u.id()));
            row->setFlat(true);
            row->setCursor(Qt::PointingHandCursor);
            row->setFixedHeight(34);
            row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; border-radius: 8px; }"
                                              "QPushButton:hover { background: #F1F5F9; }"));
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(6, 2, 6, 2);
            line->setSpacing(8);
            AvatarSpec look;
            look.name = u.name();
            look.avatarUrl = u.avatarUrl();
            look.seed = u.id();
            look.px = 24;
            auto* avatar = new Avatar(look, row);
            // Avatar, name and badge let the mouse through, so a click or hover anywhere on the
            // row reaches the button beneath.
            avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
            auto* name = new QLabel(u.name(), row);
            name->setAttribute(Qt::WA_TransparentForMouseEvents);
            name->setStyleSheet(QStringLiteral("color: #1E293B; font-size: 13px;"));
            line->addWidget(avatar);
            line->addWidget(name, 1);
            if (agents) {
                PillSpec pill;
                pill.text = w(QStringLiteral("agent_badge"));
                pill.fg = QColor(0x6D, 0x28, 0xD9);
                pill.bg = QColor(0xED, 0xE9, 0xFE);
                auto* badge = new Pill(pill, row);
                badge->setAttribute(Qt::WA_TransparentForMouseEvents);
                line->addWidget(badge);
            }
            // Copied for the lambda, since u refers to a local list that is gone by the time the
            // row is clicked.
            const ChatUser user = u;
            connect(row, &QPushButton::clicked, this, [this, user] { emit chosen(user); });
            rows_->addWidget(row);
        }
    };
    section(ComposerTexts::people(), false);
    section(ComposerTexts::agents(), true);
    rows_->addStretch(1);
    // Content 150 high makes a list of 154, while 400 is held at 220 and scrolls. The hint label
    // keeps it from collapsing when there are no candidates.
    const int want = rows_->sizeHint().height() + 4;
    setFixedHeight(std::min(220, want));
}

// ---------------------------------------------------------------------------------------------

ReplyChip::ReplyChip(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("reply-chip"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#reply-chip { background: #EFF6FF; border-radius: 10px; }"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 4, 6);
    row->setSpacing(8);
    auto* icon = new QLabel(this);
    icon->setPixmap(iconPixmap(QStringLiteral("reply"), 18, QColor(0x0D, 0x6E, 0xFD), devicePixelRatioF()));
    auto* lines = new QVBoxLayout();
    lines->setSpacing(1);
    first_ = new QLabel(this);
    first_->setStyleSheet(QStringLiteral("color: #0A58CA; font-size: 12px; font-weight: 600;"));
    second_ = new QLabel(this);
    second_->setStyleSheet(QStringLiteral("color: #334155; font-size: 12px;"));
    // Ignored makes the layout disregard the labels' text width, so a long name or body can't
    // force the chip wider.
    for (QLabel* l : {first_, second_}) l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lines->addWidget(first_);
    lines->addWidget(second_);
    auto* close = new IconBtn(QStringLiteral("close"), this);
    close->setObjectName(QStringLiteral("reply-cancel"));
    close->setToolTip(w(QStringLiteral("cancel_reply")));
    close->setBoxSize(28);
    close->setIconPx(16);
    connect(close, &QAbstractButton::clicked, this, &ReplyChip::cancelled);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addLayout(lines, 1);
    row->addWidget(close, 0, Qt::AlignVCenter);
}

QString ReplyChip::bodyLine(const Message& message) {
    QString body = message.body();
    // The pair is replaced first, so a Windows line break becomes one space and leaves no stray
    // carriage return.
    body.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (!body.isEmpty()) return body;
    if (!message.attachmentName().isEmpty()) return message.attachmentName();
    return QStringLiteral("...");
}

void ReplyChip::setMessage(const Message& message) {
    const QString head = w(QStringLiteral("reply_to")) + QLatin1Char(' ') + message.senderName();
    // Leaves 80 pixels for the icon, the button and the gaps: a chip 400 wide gives the text 320,
    // and one of 120 still gets the minimum of 80. The tooltip keeps the uncut heading.
    first_->setText(first_->fontMetrics().elidedText(head, Qt::ElideRight, std::max(80, width() - 80)));
    first_->setToolTip(head);
    const QString body = bodyLine(message);
    second_->setText(second_->fontMetrics().elidedText(body, Qt::ElideRight, std::max(80, width() - 80)));
}

}  // namespace quilta

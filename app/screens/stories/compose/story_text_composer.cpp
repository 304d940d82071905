/*
 * Full-screen composer for a text story, with the text field that enforces the length limit.
 * Lengths are counted in graphemes, so an emoji or an accented letter counts as one. Typing,
 * pasting and input methods pass through StoryLimitedEdit, which cuts what doesn't fit; each text
 * change then runs the screen's rebuild, which refreshes the limit, text size, centring and
 * counter. The field reports submit and escape as signals: send queues a draft in StoriesStore,
 * close may ask first, and both end in leave, which pops the screen once.
 */
#include "screens/stories/compose/story_text_composer.h"

#include "api/stories/stories_store.h"
#include "core/base/fire_and_forget.h"
#include "core/text/i18n.h"
#include "shell/navigator.h"
#include "screens/stories/compose/story_compose_widgets.h"
#include "screens/stories/compose/story_emoji_picker.h"
#include "widgets/controls.h"
#include "widgets/dialogs.h"
#include "widgets/stories/story_labels.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"

#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtCore/QTextBoundaryFinder>
#include <QtCore/QTimer>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QKeyEvent>
#include <QtCore/QVariantAnimation>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

using namespace Qt::Literals::StringLiterals;

int storyGraphemeCount(const QString& text) {
    if (text.isEmpty()) return 0;
    // The finder starts at position 0 and each step lands on the end of one grapheme, until it
    // returns -1. "ab" stops at 1 and 2, giving 2.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int n = 0;
    while (finder.toNextBoundary() >= 0) ++n;
    return n;
}

QString storyGraphemeLeft(const QString& text, int count) {
    if (count <= 0) return QString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int n = 0;
    // pos is in UTF-16 units while count is in graphemes. For "a👍b" and count 2 the boundaries are
    // 1 and 3, so left(3) keeps the thumb whole. Text shorter than count comes back complete.
    qsizetype pos = 0;
    while (n < count) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0) break;
        pos = next;
        ++n;
    }
    return text.left(pos);
}

// The longer the text, the smaller the type: 90 graphemes still get 36, 91 get 28, and from 221 on
// it is 22.
double storyComposerTextSize(int count) { return count <= 90 ? 36 : count <= 220 ? 28 : 22; }

QString storyNextBackground(const QString& bg) {
    const QStringList order{u"sunset"_s, u"ocean"_s, u"forest"_s, u"night"_s, u"sakura"_s,
                            u"sun"_s,    u"brand"_s, u"slate"_s,  u"grape"_s, u"mint"_s};
    const qsizetype i = order.indexOf(bg);
    // An unknown or empty name starts the cycle from the first entry; after the last one, "mint",
    // the modulo leads back to "sunset".
    if (i < 0) return order.first();
    return order.at((i + 1) % order.size());
}

QString storyNextFont(const QString& font) {
    const QStringList order{u"sans"_s, u"serif"_s, u"mono"_s, u"script"_s, u"bold"_s};
    const qsizetype i = order.indexOf(font);
    // Same rule as for backgrounds: "bold" is followed by "sans", and an unknown font restarts at
    // "sans".
    if (i < 0) return order.first();
    return order.at((i + 1) % order.size());
}

// ---- StoryLimitedEdit ----

StoryLimitedEdit::StoryLimitedEdit(QWidget* parent) : QTextEdit(parent) { setAcceptRichText(false); }

void StoryLimitedEdit::setCentredVertically(bool on) {
    centred_ = on;
    // A member, not a lambda: only member functions can be connected once (Qt::UniqueConnection).
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, &StoryLimitedEdit::recentre,
            Qt::UniqueConnection);
    recentre();
}

void StoryLimitedEdit::recentre() {
    if (!centred_) return;
    // Uses the widget's own height and not the viewport's, because the margin set below changes
    // the viewport and the result would feed back into itself. In a frameless field 400 high, a
    // document of 100 gets a top margin of 150; one of 500 gets 0 and scrolls.
    const int total = height() - 2 * frameWidth();
    const int top = std::max(0, int((total - document()->size().height()) / 2));
    setViewportMargins(0, top, 0, 0);
}

void StoryLimitedEdit::resizeEvent(QResizeEvent* event) {
    QTextEdit::resizeEvent(event);
    recentre();
}

int StoryLimitedEdit::room() const {
    const QTextCursor c = textCursor();
    QString rest = toPlainText();
    // Selected text is about to be replaced, so it doesn't count: with a limit of 100, 98
    // graphemes typed and 10 of them selected, the room is 12. The result can be negative, because
    // insertUnlimited ignores the limit.
    if (c.hasSelection()) rest.remove(c.selectionStart(), c.selectionEnd() - c.selectionStart());
    return limit_ - storyGraphemeCount(rest);
}

void StoryLimitedEdit::typeText(const QString& text) {
    if (text.isEmpty()) return;
    const int r = room();
    if (r <= 0) return;
    // Text that is too long is cut, not refused: with room for 3, "hello" goes in as "hel".
    const QString cut = storyGraphemeCount(text) > r ? storyGraphemeLeft(text, r) : text;
    QTextCursor c = textCursor();
    // Inserting replaces the selection, which is why room() left it out. The cursor is a copy, so
    // it has to be set back on the field to move the visible one.
    c.insertText(cut);
    setTextCursor(c);
    ensureCursorVisible();
}

// Bypasses the limit. Afterwards room() may be zero or less, and typing is ignored until enough
// text is deleted.
void StoryLimitedEdit::insertUnlimited(const QString& text) {
    QTextCursor c = textCursor();
    c.insertText(text);
    setTextCursor(c);
    setFocus();
}

void StoryLimitedEdit::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Ctrl+Enter submits in both modes. With enterSubmits_ on, plain Enter submits too and
    // Shift+Enter makes the new line; with it off, Enter makes the new line.
    if (enter && ((event->modifiers() & Qt::ControlModifier) || (enterSubmits_ && !(event->modifiers() & Qt::ShiftModifier)))) {
        emit submitted();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        emit escaped();
        return;
    }
    const QString t = event->text();
    // Backspace and other control characters are not printable and fall through to QTextEdit, so
    // deleting works in a full field. Ctrl shortcuts fall through as well; a paste comes back
    // through insertFromMimeData and meets the limit there.
    const bool typing = !t.isEmpty() && (t.at(0).isPrint() || enter) && !(event->modifiers() & Qt::ControlModifier);
    if (typing) {
        typeText(enter ? u"\n"_s : t);
        return;
    }
    QTextEdit::keyPressEvent(event);
}

// QTextEdit calls this for both paste and drop. Content without text is ignored.
void StoryLimitedEdit::insertFromMimeData(const QMimeData* source) {
    if (source && source->hasText()) typeText(source->text());
}

void StoryLimitedEdit::inputMethodEvent(QInputMethodEvent* event) {
    const QString commit = event->commitString();
    if (!commit.isEmpty() && storyGraphemeCount(commit) > room()) {
        // An event's commit text can't be trimmed through the event received, so a copy is sent
        // with the same preedit, attributes and replacement range. It goes out even when nothing
        // fits, so that the field still sees the composition end. Preedit text is not limited,
        // just what is committed.
        QInputMethodEvent cut(event->preeditString(), event->attributes());
        cut.setCommitString(storyGraphemeLeft(commit, std::max(0, room())), event->replacementStart(), event->replacementLength());
        QTextEdit::inputMethodEvent(&cut);
        return;
    }
    QTextEdit::inputMethodEvent(event);
}

// ---- StoryTextComposerScreen ----

namespace {

IconBtn* composerTool(const QString& icon, const QString& tip, QWidget* parent) {
    auto* b = new IconBtn(icon, parent);
    b->setBoxSize(48);
    b->setIconPx(22);
    b->setColor(QColor(Qt::white));
    b->setToolTip(tip);
    return b;
}

// The font button: a "T" in the current story font.
class StoryFontButton : public QAbstractButton {
public:
    StoryFontButton(std::function<QString()> font, QWidget* parent) : QAbstractButton(parent), font_(std::move(font)) {
        setFixedSize(48, 48);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 255, 40));
            p.drawEllipse(QRectF(0, 0, 48, 48));
        }
        // The font is asked for at each paint, so after a change an update() is enough to redraw
        // the "T".
        const StoryTextStyle st = storyTextStyle(font_(), 22);
        p.setFont(st.font);
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, u"T"_s);
    }

private:
    std::function<QString()> font_;
};

}  // namespace

StoryTextComposerScreen::StoryTextComposerScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(u"story-text-composer"_s);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(12, 10, 12, 14);
    auto* tools = new QHBoxLayout;
    auto* closeBtn = composerTool(u"close"_s, quilta::tr("Fechar", "閉じる", "Close"), this);
    connect(closeBtn, &QAbstractButton::clicked, this, [this] { close(); });
    tools->addWidget(closeBtn);
    tools->addStretch(1);
    auto* emojiBtn = composerTool(u"mood"_s, quilta::tr("Emoji", "絵文字", "Emoji"), this);
    emojiBtn->setObjectName(u"story-text-emoji"_s);
    connect(emojiBtn, &QAbstractButton::clicked, this, [this] { openEmoji(); });
    tools->addWidget(emojiBtn);
    fontBtn_ = new StoryFontButton([this] { return font_; }, this);
    fontBtn_->setObjectName(u"story-text-font"_s);
    connect(fontBtn_, &QAbstractButton::clicked, this, [this] { nextFont(); });
    tools->addWidget(fontBtn_);
    auto* bgBtn = composerTool(u"palette"_s, quilta::tr("Cor de fundo", "背景色", "Background color"), this);
    bgBtn->setObjectName(u"story-text-bg"_s);
    connect(bgBtn, &QAbstractButton::clicked, this, [this] { nextBg(); });
    tools->addWidget(bgBtn);
    col->addLayout(tools);

    edit_ = new StoryLimitedEdit(this);
    edit_->setObjectName(u"story-text"_s);
    edit_->setFrameShape(QFrame::NoFrame);
    edit_->setMaximumWidth(680);
    edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit_->viewport()->setAutoFillBackground(false);
    edit_->setStyleSheet(u"QTextEdit { background: transparent; color: white; }"_s);
    edit_->setPlaceholderText(quilta::tr("Digite um status", "ストーリーを入力", "Type a status"));
    edit_->setCentredVertically(true);
    QPalette hint = edit_->palette();
    hint.setColor(QPalette::PlaceholderText, QColor(255, 255, 255, 178));
    edit_->setPalette(hint);
    // Connected before the first rebuild below, which needs the field, the counter and the font
    // button to exist.
    connect(edit_, &QTextEdit::textChanged, this, &StoryTextComposerScreen::rebuild);
    connect(edit_, &StoryLimitedEdit::submitted, this, [this] { send(); });
    connect(edit_, &StoryLimitedEdit::escaped, this, [this] { close(); });
    col->addWidget(edit_, 1, Qt::AlignHCenter);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new StoryPrivacyButton(this));
    bottom->addStretch(1);
    counter_ = new QLabel(this);
    counter_->setObjectName(u"story-text-counter"_s);
    counter_->setFont(uiFont(13, 600));
    QPalette pal = counter_->palette();
    pal.setColor(QPalette::WindowText, QColor(255, 255, 255, 178));
    counter_->setPalette(pal);
    bottom->addWidget(counter_);
    bottom->addWidget(new StorySendButton([this] { send(); }, 0, this));
    col->addLayout(bottom);
    rebuild();
}

// isHidden reports what setVisible last asked for, so the answer is right even before the screen
// itself is shown; isVisible would be false until then.
QString StoryTextComposerScreen::counterText() const { return counter_->isHidden() ? QString() : counter_->text(); }

double StoryTextComposerScreen::textSize() const { return storyComposerTextSize(storyGraphemeCount(edit_->toPlainText())); }

void StoryTextComposerScreen::rebuild() {
    const int limit = StoriesStore::I().textMax();
    edit_->setLimit(limit);
    const int count = storyGraphemeCount(edit_->toPlainText());
    const StoryTextStyle st = storyTextStyle(font_, storyComposerTextSize(count));
    // Set only on a real change, so ordinary typing within one size step doesn't restyle the
    // field.
    if (edit_->font() != st.font) edit_->setFont(st.font);
    // Centre every paragraph.
    const QSignalBlocker quiet(edit_);
    // Changing the block format counts as a text change, so without the blocker above rebuild
    // would call itself again. The blocker covers the field alone; the document layout still
    // reports its size, and the vertical centring follows.
    QTextCursor all(edit_->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    all.mergeBlockFormat(centred);
    edit_->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
    // The counter appears past 80% of the limit: with a limit of 100 it is hidden at 80 and shows
    // "81/100" from 81.
    const bool show = count > 0.8 * limit;
    counter_->setVisible(show);
    counter_->setText(QString::number(count) + u"/"_s + QString::number(limit));
    fontBtn_->setToolTip(quilta::tr("Fonte", "フォント", "Font") + u": "_s + storyFontLabel(font_));
    fontBtn_->update();
    // A widget placed with an alignment gets its size hint, not the full width, so the width is
    // forced here: a screen 400 wide gives 352, and the bounds are 200 and 680.
    edit_->setMinimumWidth(std::min(680, std::max(200, width() - 48)));
    update();
}

void StoryTextComposerScreen::nextBg() {
    // The old background has to be kept before bg_ moves on; paintEvent draws it beneath the new
    // one during the fade.
    fromBg_ = bg_;
    bg_ = storyNextBackground(bg_);
    if (!fadeAnim_) {
        fadeAnim_ = new QVariantAnimation(this);
        fadeAnim_->setDuration(250);
        fadeAnim_->setStartValue(0.0);
        fadeAnim_->setEndValue(1.0);
        connect(fadeAnim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            fade_ = v.toDouble();
            update();
        });
    }
    // A second tap during a fade restarts it from 0, with the background reached so far as the one
    // to fade from.
    fadeAnim_->stop();
    fade_ = 0.0;
    fadeAnim_->start();
    update();
}

void StoryTextComposerScreen::nextFont() {
    font_ = storyNextFont(font_);
    rebuild();
}

void StoryTextComposerScreen::insertEmoji(const QString& emoji) {
    if (emoji.isEmpty()) return;
    edit_->insertUnlimited(emoji);
}

namespace {

QCoro::Task<void> storyComposerEmoji(QPointer<StoryTextComposerScreen> page) {
    QWidget* context = page.data();
    const QString kind = u"emoji"_s;
    const std::optional<StoryEmojiPick> pick = co_await showStoryEmojiPicker(context, kind);
    // The screen may have been closed while the emoji picker was open, so the guarded pointer is
    // checked again before use.
    if (!page || !pick || pick->emoji.isEmpty()) co_return;
    page->insertEmoji(pick->emoji);
}

}  // namespace

void StoryTextComposerScreen::openEmoji() { fireAndForget(storyComposerEmoji(QPointer<StoryTextComposerScreen>(this))); }

void StoryTextComposerScreen::send() {
    // Once the screen has left, a second click or Ctrl+Enter can't queue the story twice.
    if (closed_) return;
    const QString text = edit_->toPlainText().trimmed();
    if (text.isEmpty()) {
        toast(quilta::tr("Escreva alguma coisa.", "何か入力してください。", "Type something."));
        // The message bar takes no part in typing: the field keeps the focus.
        edit_->setFocus(Qt::OtherFocusReason);
        // The focus is asked for again when control returns to the event loop, so it also wins
        // over a focus change made later in the current event.
        QPointer<StoryLimitedEdit> edit(edit_);
        QTimer::singleShot(0, this, [edit] {
            if (edit) edit->setFocus(Qt::OtherFocusReason);
        });
        return;
    }
    StoryDraft d;
    d.kind = u"text"_s;
    d.text = text;
    d.bg = bg_;
    d.font = font_;
    d.localCopy = true;
    // The draft is only queued here; the screen leaves without waiting for the upload.
    StoriesStore::I().enqueue({d});
    leave();
}

namespace {

QCoro::Task<void> storyComposerAskDiscard(QPointer<StoryTextComposerScreen> page) {
    ConfirmOptions options;
    options.title = quilta::tr("Descartar este status?", "このストーリーを破棄しますか？", "Discard this status?");
    options.confirm = quilta::tr("Descartar", "破棄", "Discard");
    options.danger = true;
    const QString message = quilta::tr("O que você escreveu será perdido.", "入力した内容は失われます。", "What you typed will be lost.");
    QWidget* context = page.data();
    const bool discard = co_await confirmDialog(context, message, options);
    // The screen can be destroyed while the dialog is open; then there is nobody left to tell.
    if (!page) co_return;
    page->discardAsked(discard);
}

}  // namespace

void StoryTextComposerScreen::close() {
    // asking_ keeps a repeated Escape or click from opening a second dialog.
    if (closed_ || asking_) return;
    // Blanks alone are not worth a question; send treats them as empty too.
    if (edit_->toPlainText().trimmed().isEmpty()) {
        leave();
        return;
    }
    // Text typed is a draft: closing asks before it is thrown away.
    asking_ = true;
    // The flag is set before this call because the coroutine starts running at once, and
    // discardAsked clears the flag at its end.
    fireAndForget(storyComposerAskDiscard(QPointer<StoryTextComposerScreen>(this)));
}

void StoryTextComposerScreen::discardAsked(bool discard) {
    asking_ = false;
    if (discard) {
        leave();
        return;
    }
    edit_->setFocus(Qt::OtherFocusReason);
}

void StoryTextComposerScreen::leave() {
    if (closed_) return;
    Navigator* nav = Navigator::of(this);
    // Pops only while this screen is on top, as pop() would otherwise take away another page.
    // closed_ stays false in that case, so leaving can be tried again later.
    if (!nav || nav->top() != this || !nav->canPop()) return;
    // Set before pop(), so that calls arriving during the pop return early.
    closed_ = true;
    nav->pop();
}

void StoryTextComposerScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // a change of background fades the new gradient in over the old one
    if (fade_ < 1.0 && !fromBg_.isEmpty()) {
        // At fade_ 0.25 the result is a quarter new gradient over three quarters old. Before the
        // first change fromBg_ is empty and the new gradient is painted alone.
        p.fillRect(rect(), storyGradientBrush(fromBg_, QRectF(rect())));
        p.setOpacity(fade_);
    }
    p.fillRect(rect(), storyGradientBrush(bg_, QRectF(rect())));
}

// Serves the keys when the focus is outside the text field, for example on a tool button; the
// field handles the same keys itself and emits signals instead.
void StoryTextComposerScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && (event->modifiers() & Qt::ControlModifier)) {
        send();
        return;
    }
    QWidget::keyPressEvent(event);
}

void StoryTextComposerScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    QPointer<StoryLimitedEdit> edit(edit_);
    // The focus request waits for the event loop, after the showing has been processed; the
    // guarded pointer covers a field destroyed before then.
    QTimer::singleShot(0, this, [edit] {
        if (edit) edit->setFocus();
    });
}

}  // namespace quilta

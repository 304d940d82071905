/*
 * Mirrors the model's text in a plain text editor and paints its styles on top. Edits made here go
 * through onContentsChange() to the model; rewrites by the model come back through reload().
 * applying_ is set while this class changes the document itself, so that its own slots do not
 * report the change back. Document positions serve directly as model indexes.
 */
#include "mail/widgets/rich_body_edit.h"

#include "mail/core/theme.h"
#include "mail/widgets/common.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>

namespace lettra {

RichBodyEdit::RichBodyEdit(RichBodyController& model, QWidget* parent) : QPlainTextEdit(parent), model_(&model) {
    setObjectName(QStringLiteral("lettra-compose-body"));
    setTabChangesFocus(true);
    applying_ = true;
    setPlainText(model.text());
    applying_ = false;
    QTextCursor c = textCursor();
    c.movePosition(QTextCursor::End);
    setTextCursor(c);
    // The model gets its selection before the signals are connected, so setting up triggers none
    // of the slots.
    model.setSelection(c.anchor(), c.position());
    formatAll();
    connect(document(), &QTextDocument::contentsChange, this, &RichBodyEdit::onContentsChange);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &RichBodyEdit::onCursor);
    connect(this, &QPlainTextEdit::selectionChanged, this, &RichBodyEdit::onCursor);
    connect(model_, &RichBodyController::textWritten, this, &RichBodyEdit::reload);
    connect(model_, &RichBodyController::formatChanged, this, &RichBodyEdit::formatAll);
}

QColor RichBodyEdit::linkColor() const {
    const quint32 accent = lettraTheme().tokens.accent;
    // An accent of 0 counts as not set and gives way to the fixed colour.
    return mailColor(accent ? accent : 0xFF1A73E8);
}

QList<QTextLayout::FormatRange> RichBodyEdit::lineFormats(RichBodyController& model, int from, int to, const QColor& link) {
    QList<QTextLayout::FormatRange> out;
    for (const BodyRun& r : model.runs(from, to)) {
        if (r.flags == 0 && r.link.isEmpty()) continue;
        QTextCharFormat f;
        if (r.bold()) f.setFontWeight(QFont::Bold);
        if (r.italic()) f.setFontItalic(true);
        if (r.underline()) f.setFontUnderline(true);
        if (!r.link.isEmpty()) f.setForeground(link);
        // Layout formats count from the start of their block, while runs count from the start of
        // the text.
        out.append({r.start - from, r.length, f});
    }
    return out;
}

// Restyles every block that touches the range. The formats go onto the block layouts, not into the
// document, so styling adds nothing to the undo history.
void RichBodyEdit::formatBlocks(int from, int to) {
    if (!model_) return;
    QTextDocument* doc = document();
    QTextBlock b = doc->findBlock(from);
    const QColor link = linkColor();
    while (b.isValid() && b.position() <= to) {
        const int start = b.position();
        // A block's length includes its separator, which has no place in the line's formats.
        const int end = start + b.length() - 1;
        b.layout()->setFormats(lineFormats(*model_, start, std::min(end, int(model_->text().size())), link));
        b = b.next();
    }
    const int last = std::min(to + 1, doc->characterCount());
    applying_ = true;
    // Setting layout formats does not redraw by itself; marking the range dirty makes the document
    // lay it out again.
    doc->markContentsDirty(from, std::max(0, last - from));
    applying_ = false;
}

void RichBodyEdit::formatAll() { formatBlocks(0, document()->characterCount()); }

// Passes the full text, and the model works out what changed. Only the touched blocks are
// restyled, which covers a paste of several lines through position + added.
void RichBodyEdit::onContentsChange(int position, int, int added) {
    if (applying_ || !model_) return;
    const QTextCursor c = textCursor();
    model_->setValue(toPlainText(), c.anchor(), c.position());
    formatBlocks(position, position + added);
}

void RichBodyEdit::onCursor() {
    if (applying_ || !model_) return;
    const QTextCursor c = textCursor();
    // The character count includes the final separator, hence the 1. On a mismatch the new cursor
    // would be paired with the old text.
    if (model_->text().size() != document()->characterCount() - 1) return;  // a text change follows
    model_->setSelection(c.anchor(), c.position());
}

void RichBodyEdit::reload() {
    if (!model_) return;
    const int a = model_->selectionBase();
    const int b = model_->selectionExtent();
    applying_ = true;
    QTextCursor c(document());
    c.select(QTextCursor::Document);
    // Replacing the selection through a cursor keeps the undo history, which setPlainText() would
    // clear.
    c.insertText(model_->text());
    applying_ = false;
    const int len = int(model_->text().size());
    QTextCursor sel(document());
    // Base becomes the anchor and extent the moving end, so a backward selection keeps its
    // direction. An unset (negative) end goes to the end of the text.
    sel.setPosition(std::clamp(a < 0 ? len : a, 0, len));
    sel.setPosition(std::clamp(b < 0 ? len : b, 0, len), QTextCursor::KeepAnchor);
    applying_ = true;
    setTextCursor(sel);
    applying_ = false;
    formatAll();
}

void RichBodyEdit::keyPressEvent(QKeyEvent* e) {
    // An exact match, so Ctrl+Shift+B still reaches the base class.
    if (model_ && e->modifiers() == Qt::ControlModifier) {
        const int flag = e->key() == Qt::Key_B ? 1 : e->key() == Qt::Key_I ? 2 : e->key() == Qt::Key_U ? 4 : 0;
        if (flag) {
            model_->toggle(flag);
            e->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(e);
}

}  // namespace lettra

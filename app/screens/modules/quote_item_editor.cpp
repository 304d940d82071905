/*
 * Builds the editor of one quote line and the field helpers it rests on. The editor keeps a
 * working copy of the line in item_: typing in a field, or picking a unit from the menu, makes a
 * changed copy, which changed() stores and then passes to the owner's callback. Data from outside
 * comes back through setItem(), which does not trigger that callback, so owner and editor can
 * update each other without a loop. A numeric field must be marked by makeQuoteNumeric() before
 * quoteFieldBox() wraps it, because the box looks at that mark once to decide whether to add the
 * error label.
 */
#include "screens/modules/quote_item_editor.h"

#include "core/text/i18n.h"
#include "widgets/business/gy_pieces.h"
#include "widgets/controls.h"
#include "widgets/ui_style.h"

#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

// The whole text must match. "12,5", "3." and ".5" pass, while a lone "." fails because a mark
// with no digit before it needs one after it. Spaces around the number are accepted.
bool quoteNumberOk(const QString& text) {
    // Digits with at most one decimal mark ("." or ","); empty means "not given".
    static const QRegularExpression kNumber(QStringLiteral("^\\s*(\\d+([.,]\\d*)?|[.,]\\d+)?\\s*$"));
    return kNumber.match(text).hasMatch();
}

// Moves the editor and the suffix under the new box, which then owns them. The box is returned
// without a parent, so the caller has to place it in a layout.
QWidget* quoteFieldBox(const QString& caption, QWidget* editor, QWidget* suffix) {
    auto* box = new QWidget();
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 4, 0, 4);
    col->setSpacing(3);
    auto* label = new QLabel(caption, box);
    label->setTextFormat(Qt::PlainText);
    label->setFont(uiFont(11.5, 500));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, gy::grey);
    label->setPalette(pal);
    col->addWidget(label);
    auto* row = new QHBoxLayout();
    row->setSpacing(4);
    editor->setParent(box);
    row->addWidget(editor, 1);
    if (suffix) {
        suffix->setParent(box);
        row->addWidget(suffix);
    }
    col->addLayout(row);
    if (qobject_cast<QLineEdit*>(editor) || qobject_cast<QPlainTextEdit*>(editor)) styleInputField(editor);
    // A number field says under it what is wrong with what is typed (it is never priced as 0).
    if (auto* field = qobject_cast<QLineEdit*>(editor); field && field->property("quoteNumeric").toBool()) {
        auto* problem = new QLabel(s(QStringLiteral("quote_number_invalid")), box);
        // The label's name derives from the field's, as in "quote-item-price-problem", so the
        // field needs its object name before it is boxed.
        problem->setObjectName(field->objectName() + QStringLiteral("-problem"));
        problem->setTextFormat(Qt::PlainText);
        problem->setWordWrap(true);
        problem->setFont(uiFont(11.5, 500));
        QPalette red = problem->palette();
        red.setColor(QPalette::WindowText, QColor(0xDC, 0x26, 0x26));
        problem->setPalette(red);
        // Its room is kept while hidden: the message never moves the fields beside and below it.
        QSizePolicy keep = problem->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        problem->setSizePolicy(keep);
        col->addWidget(problem);
        const auto check = [field, problem] {
            const bool ok = quoteNumberOk(field->text());
            problem->setVisible(!ok);
            setFieldInvalid(field, !ok);
        };
        // textChanged also fires for setText(), so a value set by code is checked like a typed
        // one. With the label as context, the connection ends when the label is destroyed.
        QObject::connect(field, &QLineEdit::textChanged, problem, check);
        // The signal reports only later changes, so the text the field already holds is checked
        // here.
        check();
    }
    return box;
}

// The validator limits typed characters, not their arrangement: "1.2.3" can be typed, and it is
// quoteNumberOk() that reports it. setText() bypasses the validator.
void makeQuoteNumeric(QLineEdit* field) {
    static const QRegularExpression kQuoteNumeric(QStringLiteral("[0-9.,]*"));
    field->setValidator(new QRegularExpressionValidator(kQuoteNumeric, field));
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    field->setProperty("quoteNumeric", true);
}

QuoteItemEditor::QuoteItemEditor(int position, const QuoteDraftItem& item, const QStringList& units,
                                 std::function<void(const QuoteDraftItem&)> onChanged, std::function<void()> onRemove,
                                 QWidget* parent)
    : QWidget(parent), position_(position), item_(item), units_(units), onChanged_(std::move(onChanged)),
      onRemove_(std::move(onRemove)) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 8, 0, 8);
    col->setSpacing(2);
    auto* headRow = new QHBoxLayout();
    head_ = new QLabel(this);
    head_->setFont(uiFont(12.5, 700));
    headRow->addWidget(head_, 1);
    auto* remove = new IconBtn(QStringLiteral("delete_outline"), this);
    remove->setObjectName(QStringLiteral("quote-item-remove"));
    remove->setToolTip(s(QStringLiteral("quote_item_remove")));
    // Queued, so onRemove_ runs only after the button has finished handling its click. Called
    // directly, an owner that destroys this editor in the callback would destroy the button in the
    // middle of its own event.
    connect(remove, &QAbstractButton::clicked, this, [this] {
        if (onRemove_) onRemove_();
    }, Qt::QueuedConnection);
    headRow->addWidget(remove);
    col->addLayout(headRow);

    // The initial text goes in before any edit signal is connected, so building the editor reports
    // no change to the owner.
    const auto field = [this](const QString& text, bool numeric) {
        auto* f = new QLineEdit(text, this);
        if (numeric) makeQuoteNumeric(f);
        return f;
    };
    name_ = field(item.name, false);
    name_->setObjectName(QStringLiteral("quote-item-name"));
    qty_ = field(item.quantity, true);
    qty_->setObjectName(QStringLiteral("quote-item-quantity"));
    unit_ = field(item.unit, false);
    unit_->setObjectName(QStringLiteral("quote-item-unit"));
    price_ = field(item.unitPrice, true);
    price_->setObjectName(QStringLiteral("quote-item-price"));
    minutes_ = field(item.minutes, true);
    minutes_->setObjectName(QStringLiteral("quote-item-minutes"));
    auto* menuBtn = new IconBtn(QStringLiteral("arrow_drop_down"), this);
    menuBtn->setObjectName(QStringLiteral("quote-unit-menu"));
    unitMenu_ = menuBtn;
    // The menu lives on the stack, and exec() blocks until it closes. Each action holds its own
    // copy of the unit text, so a setUnits() call while the menu is open does not affect the
    // entries shown.
    connect(menuBtn, &QAbstractButton::clicked, this, [this, menuBtn] {
        QMenu menu(this);
        for (const QString& u : units_) {
            QAction* a = menu.addAction(u);
            connect(a, &QAction::triggered, this, [this, u] {
                // setText() does not emit textEdited, so the choice must be handed on explicitly
                // through changed().
                unit_->setText(u);
                changed(item_.copyWith({}, {}, u));
            });
        }
        menu.exec(menuBtn->mapToGlobal(QPoint(0, menuBtn->height())));
    });
    menuBtn->setVisible(!units_.isEmpty());

    col->addWidget(quoteFieldBox(s(QStringLiteral("quote_item_name")), name_));
    auto* row1 = new QHBoxLayout();
    row1->setSpacing(10);
    row1->addWidget(quoteFieldBox(s(QStringLiteral("quote_item_quantity")), qty_), 1);
    row1->addWidget(quoteFieldBox(s(QStringLiteral("quote_item_unit")), unit_, menuBtn), 1);
    col->addLayout(row1);
    auto* row2 = new QHBoxLayout();
    row2->setSpacing(10);
    row2->addWidget(quoteFieldBox(s(QStringLiteral("quote_item_unit_price")), price_), 1);
    row2->addWidget(quoteFieldBox(s(QStringLiteral("quote_item_minutes_field")), minutes_), 1);
    col->addLayout(row2);

    // textEdited fires for user edits only, which keeps the setText() calls of setItem() from
    // reporting back. The argument's place in copyWith() selects the field: name, quantity, unit,
    // unit price, minutes.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& t) { changed(item_.copyWith(t)); });
    connect(qty_, &QLineEdit::textEdited, this, [this](const QString& t) { changed(item_.copyWith({}, t)); });
    connect(unit_, &QLineEdit::textEdited, this, [this](const QString& t) { changed(item_.copyWith({}, {}, t)); });
    connect(price_, &QLineEdit::textEdited, this, [this](const QString& t) { changed(item_.copyWith({}, {}, {}, t)); });
    connect(minutes_, &QLineEdit::textEdited, this, [this](const QString& t) { changed(item_.copyWith({}, {}, {}, {}, t)); });
    setPosition(position);
}

QString QuoteItemEditor::headText() const { return head_->text(); }

// Positions count from zero and the heading from one: position 0 is shown as 1.
void QuoteItemEditor::setPosition(int position) {
    position_ = position;
    head_->setText(s(QStringLiteral("quote_item_index"), {position + 1}));
}

// Equal texts are skipped because setText() moves the cursor to the end and clears the undo
// history. An owner can therefore return the line just typed without disturbing the user in
// mid-word.
void QuoteItemEditor::setItem(const QuoteDraftItem& item) {
    item_ = item;
    const auto sync = [](QLineEdit* f, const QString& t) {
        if (f->text() != t) f->setText(t);
    };
    sync(name_, item.name);
    sync(qty_, item.quantity);
    sync(unit_, item.unit);
    sync(price_, item.unitPrice);
    sync(minutes_, item.minutes);
}

// Changes only what the menu offers; a unit already entered stays, even if it is not in the new
// list.
void QuoteItemEditor::setUnits(const QStringList& units) {
    units_ = units;
    unitMenu_->setVisible(!units_.isEmpty());
}

// item_ is stored before the callback runs, so a setItem() made inside the callback is not
// overwritten afterwards. It also makes edits add up: after quantity "2", typing price "10" hands
// on a line with both.
void QuoteItemEditor::changed(const QuoteDraftItem& next) {
    item_ = next;
    if (onChanged_) onChanged_(next);
}

}  // namespace quilta

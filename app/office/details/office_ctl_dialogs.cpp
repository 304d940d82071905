// The dialogs of a queue-control exchange: the slots picker, the task's lines and the
// confirmation with the server's code.
#include "office/details/office_ctl.h"
#include "office/details/office_dark_dialog.h"
#include "office/overlay/ai_label_cache.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace quilta::office {

namespace {

// Gives null when the context widget has been deleted or no host window is found for it; the
// coroutines below check for that and end at once without a value.
OfficeDarkDialog* ctlDialogIn(const QPointer<QWidget>& context, const QString& title, double titleSize, double maxWidth) {
    if (!context) return nullptr;
    QWidget* window = hostWindowFor(context);
    if (!window) return nullptr;
    return new OfficeDarkDialog(window, title, titleSize, maxWidth);
}

// The leading stretch takes up the spare width, so buttons added to the returned row sit at its
// right edge, in the order they are added.
QHBoxLayout* ctlButtonRow(OfficeDarkDialog* dialog) {
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 6, 0, 0);
    row->setSpacing(8);
    row->addStretch(1);
    dialog->body()->addLayout(row);
    return row;
}

}  // namespace

// The arguments come by value because a coroutine suspends: its frame must still hold them when
// the caller's own objects are gone. The same goes for the two dialogs below.
QCoro::Task<std::optional<int>> officeCtlPickSlots(QPointer<QWidget> context, QString title) {
    OfficeDarkDialog* dialog = ctlDialogIn(context, title, 17, 320);
    if (!dialog) co_return std::nullopt;
    dialog->setObjectName(QString::fromLatin1("office-ctl-slots-picker"));
    for (int n = 1; n <= 6; ++n) {
        auto* b = new QPushButton(QString::number(n));
        b->setObjectName(QString::fromLatin1("office-ctl-slot-") + QString::number(n));
        b->setFont(officeLabelFont(16, 600));
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(QString::fromLatin1("QPushButton{color:white;background:transparent;border:none;text-align:left;padding:6px 4px;}"
                                             "QPushButton:hover{background:rgba(255,255,255,20);}"));
        // A plain pointer would dangle if the dialog were deleted first; with the guard such a
        // click does nothing.
        QPointer<OfficeDarkDialog> guard(dialog);
        QObject::connect(b, &QPushButton::clicked, b, [guard, n] {
            if (guard) guard->finish(QVariant(n));
        });
        // The button was made without a parent. Adding it to the body layout gives it to the
        // widget that carries the layout, which then deletes it.
        dialog->body()->addWidget(b);
    }
    dialog->open();
    Pending<QVariant> result = dialog->result();
    const std::optional<QVariant> chosen = co_await result;
    // No value means the picker was dismissed. A click on 4 arrives as QVariant(4) and is returned
    // as 4. Nothing after the await touches the dialog, since it may be closed by then.
    if (!chosen) co_return std::nullopt;
    co_return chosen->toInt();
}

QCoro::Task<void> officeCtlShowLines(QPointer<QWidget> context, QString title, QString text, QString closeText) {
    OfficeDarkDialog* dialog = ctlDialogIn(context, title, 18, 568);
    if (!dialog) co_return;
    dialog->setObjectName(QString::fromLatin1("office-ctl-view-dialog"));
    auto* scroll = new QScrollArea();
    // 520 plus the 24 px margins the dialog sets on the left and right makes 568, the maximum
    // width passed above, so the two numbers have to change together.
    scroll->setFixedWidth(520);
    scroll->setMaximumHeight(360);
    // The label follows the width of the viewport, which is what lets its word wrap work. With the
    // horizontal bar switched off, a wider label would have text that cannot be reached; longer
    // text scrolls downwards past 360 px.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QString::fromLatin1("QScrollArea{background:transparent;} QScrollArea > QWidget > QWidget{background:transparent;}"));
    QLabel* lines = OfficeDarkDialog::label(text, 11, 400, OfficeDarkDialog::content());
    lines->setObjectName(QString::fromLatin1("office-ctl-lines"));
    lines->setWordWrap(true);
    lines->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lines->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    scroll->setWidget(lines);
    dialog->body()->addWidget(scroll);
    QPointer<OfficeDarkDialog> guard(dialog);
    QWidget* close = OfficeDarkDialog::button(closeText, false, [guard] {
        if (guard) guard->finish(QVariant(false));
    });
    close->setObjectName(QString::fromLatin1("office-ctl-close"));
    ctlButtonRow(dialog)->addWidget(close);
    dialog->open();
    Pending<QVariant> result = dialog->result();
    // The value is dropped, because the close button and a dismissal mean the same here: the
    // reading is over.
    co_await result;
}

// Returns the typed text as it stands and does not compare it with `texts.code`. Pressing confirm
// on an empty field therefore gives an empty string, not "none", and a caller must tell the two
// apart.
QCoro::Task<std::optional<QString>> officeCtlConfirm(QPointer<QWidget> context, OfficeCtlConfirmTexts texts) {
    OfficeDarkDialog* dialog = ctlDialogIn(context, texts.title, 18, 440);
    if (!dialog) co_return std::nullopt;
    dialog->setObjectName(QString::fromLatin1("office-ctl-confirm-dialog"));
    QLabel* question = OfficeDarkDialog::label(texts.question, 14, 400, OfficeDarkDialog::content());
    question->setObjectName(QString::fromLatin1("office-ctl-question"));
    question->setWordWrap(true);
    dialog->body()->addWidget(question);
    if (texts.dry) {
        QLabel* dry = OfficeDarkDialog::label(texts.dryText, 14, 700, OfficeDarkDialog::amber());
        dry->setObjectName(QString::fromLatin1("office-ctl-dry"));
        dry->setWordWrap(true);
        dialog->body()->addWidget(dry);
    }
    auto* codeBox = new QLabel(officectl::codeShown(texts.code));
    codeBox->setObjectName(QString::fromLatin1("office-ctl-code"));
    QFont big = officeLabelFont(30, 900);
    big.setLetterSpacing(QFont::AbsoluteSpacing, 5);
    codeBox->setFont(big);
    codeBox->setAlignment(Qt::AlignCenter);
    codeBox->setMinimumHeight(64);
    codeBox->setStyleSheet(QString::fromLatin1("QLabel{color:#FFCF5A;background:#14111F;border-radius:10px;padding:10px;}"));
    codeBox->setTextInteractionFlags(Qt::TextSelectableByMouse);
    dialog->body()->addSpacing(10);
    dialog->body()->addWidget(codeBox);
    dialog->body()->addSpacing(10);
    QLabel* fieldLabel = OfficeDarkDialog::label(texts.fieldLabel, 12, 400, OfficeDarkDialog::grey());
    dialog->body()->addWidget(fieldLabel);
    auto* field = new QLineEdit();
    field->setObjectName(QString::fromLatin1("office-ctl-field"));
    // A six-character code typed with the space it is shown with needs seven characters: "123 456"
    // is 3 + 1 + 3. A limit of six would cut off the last one.
    field->setMaxLength(7);
    field->setInputMethodHints(Qt::ImhPreferNumbers);
    field->setFont(officeLabelFont(18, 600));
    field->setStyleSheet(QString::fromLatin1("QLineEdit{color:white;background:#2A2438;border:1px solid #4A4560;border-radius:8px;padding:6px 10px;}"
                                             "QLineEdit:focus{border-color:#FFCF5A;}"));
    fieldLabel->setBuddy(field);
    dialog->body()->addWidget(field);
    QPointer<OfficeDarkDialog> guard(dialog);
    QWidget* close = OfficeDarkDialog::button(texts.closeText, false, [guard] {
        if (guard) guard->finish(QVariant(false));
    });
    close->setObjectName(QString::fromLatin1("office-ctl-cancel"));
    QPointer<QLineEdit> input(field);
    QWidget* confirm = OfficeDarkDialog::button(texts.confirmText, true, [guard, input] {
        // The text is read at the moment of the click. The QVariant has to hold a QString even
        // when the field is gone, because the check after the await tells confirming from closing
        // by the type alone.
        if (guard) guard->finish(QVariant(input ? input->text() : QString()));
    });
    confirm->setObjectName(QString::fromLatin1("office-ctl-confirm"));
    QHBoxLayout* row = ctlButtonRow(dialog);
    row->addWidget(close);
    row->addWidget(confirm);
    dialog->open();
    // The field takes the focus once the dialog is open, so the code can be typed without a click
    // first.
    field->setFocus(Qt::OtherFocusReason);
    Pending<QVariant> result = dialog->result();
    const std::optional<QVariant> closed = co_await result;
    // Only the confirming button closes with a text; "close" closes with false.
    if (!closed || closed->typeId() != QMetaType::QString) co_return std::nullopt;
    co_return closed->toString();
}

}  // namespace quilta::office

/*
 * Builds the styled inputs, captions, error lines and notice boxes of the sign-in pages. The
 * makers hand each new widget to the given parent, which then owns it; the two helpers act on a
 * widget that already exists.
 */
#include "sign_in_parts.h"

#include "widgets/ui_style.h"

namespace quilta::sign_in {

QLineEdit* makeField(const QString& hint, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(hint);
    field->setFont(uiFont(15));
    field->setMinimumHeight(46);
    field->setStyleSheet(QStringLiteral(
        "QLineEdit{background:#F8FAFC;border:1px solid #E2E8F0;border-radius:12px;padding:0 12px;color:#1E293B;}"
        "QLineEdit:focus{border:1px solid #0D6EFD;}"));
    return field;
}

QLabel* makeCaption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text.toUpper(), parent);
    label->setFont(uiFont(11, 700, 0.6));
    label->setStyleSheet(QStringLiteral("color:#64748B;"));
    return label;
}

QLabel* makeErrorLabel(QWidget* parent, const QString& objectName) {
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    label->setFont(uiFont(12.5, 500));
    label->setStyleSheet(QStringLiteral("color:#B91C1C;"));
    // Starts hidden because it has no text yet; setErrorText() shows it with the first message.
    label->hide();
    return label;
}

// Visibility follows the text, so passing an empty string both clears the line and gives its space
// back to the layout.
void setErrorText(QLabel* label, const QString& text) {
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

QLabel* makeNotice(const QString& text, const QColor& ink, const QColor& fill, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setFont(uiFont(13, 500));
    label->setContentsMargins(12, 10, 12, 10);
    // name() writes #rrggbb without alpha, so a half-transparent fill comes out opaque.
    label->setStyleSheet(QStringLiteral("color:%1;background:%2;border-radius:10px;").arg(ink.name(), fill.name()));
    return label;
}

void wipeField(QLineEdit* field) {
    if (!field) return;
    field->setText(QString(field->text().size(), QLatin1Char(' ')));
    field->clear();
}

}  // namespace quilta::sign_in

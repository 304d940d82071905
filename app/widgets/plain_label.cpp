/*
 * Builds QLabels whose text format is fixed to plain text, so markup in a string shows literally,
 * with the look set by font and palette or by a style sheet.
 */
#include "widgets/plain_label.h"

#include <QtWidgets/QLabel>

namespace quilta {

QLabel* plainLabel(const QString& text, const QFont& font, const QColor& color, const QString& name, bool wrap, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    if (!name.isEmpty()) label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setWordWrap(wrap);
    QPalette pal = label->palette();
    // WindowText is the palette role a QLabel draws its text with; the other roles stay as they
    // were.
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    return label;
}

QLabel* plainLabel(const QString& text, const QString& styleSheet, bool wrap, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    if (!styleSheet.isEmpty()) label->setStyleSheet(styleSheet);
    label->setWordWrap(wrap);
    return label;
}

QLabel* selectableText(QLabel* label) {
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

}  // namespace quilta

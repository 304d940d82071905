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
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    return label;
}

}  // namespace quilta

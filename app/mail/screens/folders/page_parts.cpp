/*
 * Builds small page parts in the current theme's fonts and colours. The lines, titles and bar
 * texts fix their colour when they are made, while PageRow asks the theme again at each paint.
 * PageBar fills one horizontal row from left to right in call order: back button first, then
 * title, then actions. New widgets are made with the given parent, which then owns them.
 */
#include "mail/screens/folders/page_parts.h"

#include "mail/core/theme.h"
#include "mail/widgets/common.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>

namespace lettra {

QFont pageFont(qreal px, int weight) {
    const LettraTheme& th = lettraTheme();
    QFont f;
    QStringList families;
    if (!th.fontFamily.isEmpty()) families << th.fontFamily;
    families << th.fontFamilyFallback;
    // With no family from the theme the font keeps the application's default family.
    if (!families.isEmpty()) f.setFamilies(families);
    // Qt refuses a pixel size below 1, so 0.3, which rounds to 0, becomes 1.
    f.setPixelSize(qMax(1, qRound(px)));
    f.setWeight(QFont::Weight(weight));
    return f;
}

QWidget* pageLine(QWidget* parent, bool vertical) {
    auto* line = new QFrame(parent);
    if (vertical)
        line->setFixedWidth(1);
    else
        line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(mailColor(lettraTheme().tokens.divider).name()));
    return line;
}

QWidget* pageSectionTitle(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text.toUpper(), parent);
    l->setTextFormat(Qt::PlainText);
    QFont f = pageFont(11, QFont::DemiBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    l->setFont(f);
    l->setContentsMargins(16, 14, 16, 6);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(mailColor(lettraTheme().tokens.muted).name()));
    return l;
}

PageBar::PageBar(const QString& prefix, const QString& backTip, QWidget* parent) : QWidget(parent) {
    setFixedHeight(56);
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(6, 0, 10, 0);
    row_->setSpacing(2);
    back_ = new KIconButton(QStringLiteral("back"), backTip, this);
    back_->setObjectName(prefix + QStringLiteral("-back"));
    row_->addWidget(back_);
}

void PageBar::addTitle(const QString& text) {
    auto* head = new QLabel(text, this);
    head->setTextFormat(Qt::PlainText);
    head->setFont(pageFont(17, QFont::DemiBold));
    head->setStyleSheet(QStringLiteral("color: %1;").arg(mailColor(lettraTheme().tokens.text).name()));
    // The stretch gives the title the free width, so actions added after it end up at the right
    // edge.
    row_->addWidget(head, 1);
}

KIconButton* PageBar::addAction(const QString& icon, const QString& tip, const QString& name) {
    auto* b = new KIconButton(icon, tip, this);
    b->setObjectName(name);
    row_->addWidget(b);
    return b;
}

PageRow::PageRow(QWidget* parent, int minHeight) : QAbstractButton(parent) {
    setMinimumHeight(minHeight);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

QSize PageRow::sizeHint() const {
    // The row never asks for less than its minimum: a layout 30 px high in a row of 44 gives 44.
    const QSize s = layout() ? layout()->sizeHint() : QSize(100, minimumHeight());
    return {s.width(), qMax(s.height(), minimumHeight())};
}

void PageRow::paintEvent(QPaintEvent*) {
    // At rest nothing is drawn and the parent's background shows; the update() calls on enter and
    // leave bring the repaint.
    if (!underMouse() && !hasFocus()) return;
    QPainter p(this);
    p.fillRect(rect(), mailColor(lettraTheme().tokens.highlight));
}

}  // namespace lettra

/*
 * Builds the bar as one horizontal row that fills from left to right in call order, so a page adds
 * its lead first, then the title, then its own widgets through row().
 */
#include "mail/widgets/mail_top_bar.h"

#include "mail/core/theme.h"
#include "mail/widgets/common.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

#include <utility>

namespace lettra {

MailTopBar::MailTopBar(const QMargins& margins, QWidget* parent) : QWidget(parent), row_(new QHBoxLayout(this)) {
    setFixedHeight(kHeight);
    row_->setContentsMargins(margins);
}

KIconButton* MailTopBar::addLead(const QString& icon, const QString& tip, std::function<void()> onClick) {
    auto* b = new KIconButton(icon, tip, this);
    // The bar is the connection's context, so the callback ends with the bar; an empty function
    // leaves a button that does nothing.
    connect(b, &QAbstractButton::clicked, this, [run = std::move(onClick)] {
        if (run) run();
    });
    row_->addWidget(b);
    return b;
}

QLabel* MailTopBar::addTitle(const QString& text) {
    auto* l = new QLabel(text, this);
    l->setTextFormat(Qt::PlainText);
    // The colour is written into the style here, once; a later theme change needs the style set
    // again.
    l->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 600; color: %1;").arg(mailColor(lettraTheme().tokens.text).name()));
    row_->addWidget(l, 1);
    return l;
}

QFrame* MailTopBar::line(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(mailColor(lettraTheme().tokens.divider).name()));
    return line;
}

}  // namespace lettra

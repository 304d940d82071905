#include "screens/home/unavailable_page.h"

#include "l10n/home_strings.h"
#include "widgets/icons.h"

#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

UnavailablePage::UnavailablePage(const QString& target, const QString& title, QWidget* parent)
    : QWidget(parent), target_(target) {
    setObjectName(QStringLiteral("unavailable-") + target);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(10);
    column->addStretch(2);

    auto* icon = new QLabel();
    icon->setPixmap(iconPixmap(QStringLiteral("construction"), 44, QColor(0x94, 0xA3, 0xB8), devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);

    title_ = new QLabel(title.isEmpty() ? target : title);
    title_->setObjectName(QStringLiteral("unavailable-title"));
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    title_->setStyleSheet(QStringLiteral("color: #1E293B; font-size: 18px; font-weight: 600;"));
    column->addWidget(title_);

    note_ = new QLabel(homeText(QStringLiteral("unavailable_title")) + QStringLiteral("\n") +
                       homeText(QStringLiteral("unavailable_body")));
    note_->setObjectName(QStringLiteral("unavailable-note"));
    note_->setAlignment(Qt::AlignCenter);
    note_->setWordWrap(true);
    note_->setStyleSheet(QStringLiteral("color: #64748B; font-size: 14px;"));
    column->addWidget(note_);
    column->addStretch(3);
}

QString UnavailablePage::title() const { return title_->text(); }

QString UnavailablePage::note() const { return note_->text(); }

void UnavailablePage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
}

}  // namespace quilta

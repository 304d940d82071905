/*
 * Builds the widgets the contact pages have in common and styles them from the theme. Colours are
 * read once, while a widget is being built, and written into its style sheet; nothing here
 * restyles it afterwards. Both button builders go through one routine that differs by the filled
 * flag, and the bar hands its row layout back so that callers can append actions.
 */
#include "mail/screens/contacts/contact_parts.h"

#include "mail/core/icons.h"
#include "mail/core/theme.h"
#include "mail/l10n/l.h"
#include "mail/widgets/common.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace lettra {

// Takes 0xAARRGGBB and keeps the alpha, but the style sheets here use name(), which drops it:
// 0x80FF0000 is written as #ff0000.
QColor contactColor(quint32 argb) { return QColor::fromRgba(argb); }

QWidget* contactBar(QWidget* parent, const QString& title, std::function<void()> onBack, QHBoxLayout** actions) {
    const KTokens& t = lettraTheme().tokens;
    auto* bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("lettra-contacts-bar"));
    bar->setFixedHeight(56);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 0, 8, 0);
    row->setSpacing(2);
    auto* back = new KIconButton(QStringLiteral("back"), L::t(QStringLiteral("back")), bar);
    back->setObjectName(QStringLiteral("lettra-contacts-back"));
    // With the bar as context the connection ends when the bar is destroyed; onBack is copied into
    // the lambda and may be empty.
    QObject::connect(back, &QAbstractButton::clicked, bar, [onBack] {
        if (onBack) onBack();
    });
    row->addWidget(back);
    auto* head = new QLabel(title, bar);
    head->setObjectName(QStringLiteral("lettra-contacts-title"));
    head->setTextFormat(Qt::PlainText);
    head->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 600; color: %1;").arg(contactColor(t.text).name()));
    // The stretch gives the title the spare width, so actions appended later sit at the right end.
    // The bar owns the layout.
    row->addWidget(head, 1);
    if (actions) *actions = row;
    return bar;
}

namespace {
QPushButton* contactButton(const QString& text, const QString& icon, QWidget* parent, bool filled) {
    const KTokens& t = lettraTheme().tokens;
    auto* b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    // Half of 38 is the 19 px corner radius below, which makes the ends round; change both
    // together.
    b->setMinimumHeight(38);
    const QColor ink = filled ? QColor(Qt::white) : contactColor(t.accentInk);
    if (!icon.isEmpty()) {
        b->setIcon(QIcon(QPixmap::fromImage(KIcon::image(icon, 18, ink, 2.0))));
        b->setIconSize(QSize(18, 18));
    }
    if (filled)
        b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 19px; padding: 0 18px;"
                                        " font-size: 13.5px; font-weight: 600; } QPushButton:disabled { background: %2; }")
                             .arg(contactColor(t.accent).name(), contactColor(t.border).name()));
    else
        b->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2; border-radius: 19px;"
                                        " padding: 0 16px; font-size: 13.5px; } QPushButton:disabled { color: %3; }")
                             .arg(ink.name(), contactColor(t.divider).name(), contactColor(t.muted).name()));
    return b;
}
}  // namespace

QPushButton* contactFilledButton(const QString& text, const QString& icon, QWidget* parent) { return contactButton(text, icon, parent, true); }
QPushButton* contactOutlinedButton(const QString& text, const QString& icon, QWidget* parent) { return contactButton(text, icon, parent, false); }

KChip* contactActionChip(const QString& label, const QString& icon, QWidget* parent) {
    auto* chip = new KChip(label, parent, icon);
    chip->setCheckable(false);
    return chip;
}

QLabel* contactText(const QString& text, const QString& css, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    // Plain text keeps markup in the given text from being rendered.
    l->setTextFormat(Qt::PlainText);
    l->setStyleSheet(css);
    return l;
}

}  // namespace lettra

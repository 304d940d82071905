/*
 * Turns a theme into a palette and a style sheet and keeps a widget tree dressed in both. The
 * palette serves whatever is painted from colour roles, the sheet shapes the standard controls,
 * and both draw on the same tokens so that they agree. applyLettraStyle sets them once and again
 * at each theme change, replacing any palette or sheet set on the root itself.
 */
#include "mail/widgets/mail_style.h"

#include "mail/widgets/common.h"

#include <QtCore/QPointer>

namespace lettra {

QPalette lettraPalette(const LettraTheme& theme) {
    const KTokens& t = theme.tokens;
    QPalette p;
    p.setColor(QPalette::Window, mailColor(t.background));
    p.setColor(QPalette::WindowText, mailColor(t.text));
    p.setColor(QPalette::Base, mailColor(t.surface));
    p.setColor(QPalette::AlternateBase, mailColor(t.panel));
    p.setColor(QPalette::Text, mailColor(t.text));
    p.setColor(QPalette::PlaceholderText, mailColor(t.muted));
    p.setColor(QPalette::Button, mailColor(t.surface));
    p.setColor(QPalette::ButtonText, mailColor(t.text));
    p.setColor(QPalette::Highlight, mailColor(t.highlight));
    p.setColor(QPalette::HighlightedText, mailColor(t.onHighlight));
    // A light theme gets a fixed dark tooltip with white text, a dark one its own panel and text
    // colours. The sheet's QToolTip rule makes the same choice, so the two must change together.
    p.setColor(QPalette::ToolTipBase, mailColor(t.dark ? t.panel : 0xFF303134));
    p.setColor(QPalette::ToolTipText, mailColor(t.dark ? t.text : 0xFFFFFFFF));
    p.setColor(QPalette::Link, mailColor(t.accent));
    p.setColor(QPalette::Mid, mailColor(t.border));
    p.setColor(QPalette::Dark, mailColor(t.divider));
    // The calls above set a role for all colour groups, disabled included, so these overrides have
    // to come after them.
    p.setColor(QPalette::Disabled, QPalette::Text, mailColor(t.muted));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, mailColor(t.muted));
    return p;
}

QString lettraStyleSheet(const LettraTheme& theme) {
    const KTokens& t = theme.tokens;
    // name() gives "#rrggbb" and drops the alpha, which is why the translucent wash below is
    // written out as rgba.
    const auto c = [](quint32 v) -> QString { return mailColor(v).name(); };
    QColor washColour = mailColor(t.accent);
    // Stronger on dark themes: 0x33 of 255 is written as 0.200, and 0x1F as 0.122.
    washColour.setAlpha(t.dark ? 0x33 : 0x1F);
    const QString wash = QStringLiteral("rgba(%1,%2,%3,%4)")
                             .arg(washColour.red())
                             .arg(washColour.green())
                             .arg(washColour.blue())
                             .arg(washColour.alphaF(), 0, 'f', 3);
    QString family;
    // Without a theme font `family` stays empty and the QWidget rule sets only the colour, leaving
    // the font alone.
    if (!theme.fontFamily.isEmpty()) {
        QStringList names{theme.fontFamily};
        names += theme.fontFamilyFallback;
        // Quotes keep a name with blanks in one piece: Open Sans and Arial become "Open Sans",
        // "Arial", in order of preference.
        for (QString& n : names) n = QLatin1Char('"') + n + QLatin1Char('"');
        family = QStringLiteral("font-family: %1;").arg(names.join(QStringLiteral(", ")));
    }
    // The first arg() call fills %1 to %9 in the order given and the second fills %10 to %12, so a
    // new colour needs the next free number and a place at the end. Rule order matters too: a
    // hovered flat button matches both the :hover and the :flat rule with equal weight, and the
    // later one wins.
    return QStringLiteral(
               "QWidget { color: %1; %2 }"
               "QPushButton { background: %3; color: white; border: none; border-radius: 8px; padding: 8px 16px; font-weight: 600; }"
               "QPushButton:hover { background: %4; }"
               "QPushButton:disabled { background: %5; color: %6; }"
               "QPushButton[outlined=\"true\"] { background: transparent; color: %3; border: 1px solid %5; }"
               // Text buttons: no fill, the label in the accent (a button's own sheet may give
               // another colour, such as the danger red), a light accent wash under the pointer.
               "QPushButton:flat { background: transparent; color: %3; border: none; padding: 8px 12px; }"
               "QPushButton:flat:hover, QPushButton:flat:pressed { background: %12; }"
               "QPushButton:flat:disabled { background: transparent; color: %6; }"
               "QLineEdit, QTextEdit, QPlainTextEdit { background: %7; border: 1px solid %5; border-radius: 8px; padding: 6px 10px; }"
               "QLineEdit:focus, QTextEdit:focus { border-color: %3; }"
               "QMenu { background: %7; border: 1px solid %5; padding: 4px; }"
               "QMenu::item { padding: 6px 18px; border-radius: 4px; }"
               "QMenu::item:selected { background: %8; color: %9; }"
               "QScrollBar:vertical { background: transparent; width: 8px; margin: 0; }"
               "QScrollBar::handle:vertical { background: %5; border-radius: 4px; min-height: 24px; }"
               "QScrollBar::add-line, QScrollBar::sub-line { height: 0; width: 0; }"
               "QScrollBar:horizontal { background: transparent; height: 8px; }"
               "QScrollBar::handle:horizontal { background: %5; border-radius: 4px; min-width: 24px; }"
               "QToolTip { background: %10; color: %11; border: none; padding: 4px 8px; }")
        .arg(c(t.text), family, c(t.accent), c(t.accentInk), c(t.border), c(t.muted), c(t.surface), c(t.accentWeak),
             c(t.accentInk))
        .arg(c(t.dark ? t.panel : 0xFF303134), c(t.dark ? t.text : 0xFFFFFFFF), wash);
}

void applyLettraStyle(QWidget* root) {
    const auto apply = [](QWidget* w) {
        // Read afresh on each run, not captured, so the handler below applies the theme that is
        // current when it fires.
        const LettraTheme& theme = lettraTheme();
        w->setPalette(lettraPalette(theme));
        w->setAutoFillBackground(true);
        w->setStyleSheet(lettraStyleSheet(theme));
    };
    apply(root);
    QPointer<QWidget> guard(root);
    // With `root` as context the connection ends when the widget is destroyed. The handler
    // outlives this function, so it holds its own copies of `guard` and `apply`.
    QObject::connect(&lettraThemeState(), &quilta::ObservableBase::changed, root, [guard, apply] {
        if (guard) apply(guard);
    });
}

}  // namespace lettra

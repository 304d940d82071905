/*
 * Builds ready-styled Qt widgets and a marker icon as inline functions that keep no state between
 * calls. Titles and hints both pass through one label builder, and single-line and multi-line
 * inputs share one style sheet, so a change in either place reaches all of its users. Each new
 * widget is handed the given parent, which then owns it by Qt's rules; with a null parent the
 * caller owns it.
 */
#pragma once
// Small building blocks shared by the workflow's sheets (titles, hint lines, text areas, the
// person list's rows).
#include "core/models/chat_user.h"
#include "widgets/icons.h"
#include "widgets/ui_style.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QIcon>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>

namespace quilta::sitesheet {

inline QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    l->setWordWrap(true);
    // Qt would otherwise guess the format, and text that looks like HTML, such as a name holding
    // tags, would be rendered as markup.
    l->setTextFormat(Qt::PlainText);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    return l;
}

inline QLabel* title(const QString& text, QWidget* parent) { return label(text, uiFont(17, 700), Tone::ink, parent); }
inline QLabel* hint(const QString& text, QWidget* parent) { return label(text, uiFont(12.5), Tone::slate500, parent); }

// Focus changes the border colour and not its width, so the text does not shift when a field gains
// focus.
inline QString fieldStyle() {
    return QStringLiteral(
        "QLineEdit, QPlainTextEdit { border: 1px solid #CBD5E1; border-radius: 8px; padding: 6px 8px;"
        " background: white; font-size: 14px; }"
        " QLineEdit:focus, QPlainTextEdit:focus { border-color: #0D6EFD; }");
}

inline QLineEdit* line(const QString& placeholder, QWidget* parent) {
    auto* f = new QLineEdit(parent);
    f->setPlaceholderText(placeholder);
    f->setStyleSheet(fieldStyle());
    f->setMinimumHeight(36);
    return f;
}

// A text area `lines` lines high.
inline QPlainTextEdit* area(const QString& placeholder, int lines, QWidget* parent) {
    auto* f = new QPlainTextEdit(parent);
    f->setPlaceholderText(placeholder);
    f->setStyleSheet(fieldStyle());
    // Tab moves on to the next control instead of typing a tab character.
    f->setTabChangesFocus(true);
    // Measured at size 14 to go with the font size in fieldStyle(); change the two together or the
    // area no longer fits its line count. With a spacing of 20, three lines give 3 * 20 + 20 = 80.
    const double lh = QFontMetricsF(uiFont(14)).lineSpacing();
    f->setFixedHeight(int(lines * lh + 20));
    return f;
}

// An empty ring, the mark of a colleague not chosen.
inline QIcon ring(const QColor& color) {
    QPixmap pm(40, 40);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 3.5));
    p.drawEllipse(QRectF(5, 5, 30, 30));
    p.end();
    // Set after painting, so the coordinates above are raw pixels. At ratio 2 the 40 pixel image
    // counts as 20 by 20, the icon size set in list().
    pm.setDevicePixelRatio(2);
    return QIcon(pm);
}

inline QListWidget* list(QWidget* parent) {
    auto* l = new QListWidget(parent);
    l->setFrameShape(QFrame::NoFrame);
    // Qt's own selection is off, so a row does not highlight when clicked; a choice has to be
    // shown by other means, such as its icon.
    l->setSelectionMode(QAbstractItemView::NoSelection);
    l->setFocusPolicy(Qt::NoFocus);
    l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    l->setFont(uiFont(14));
    l->setIconSize(QSize(20, 20));
    l->setStyleSheet(QStringLiteral("QListWidget { background: white; } QListWidget::item { padding: 6px 4px; }"
                                    " QListWidget::item:hover { background: #F1F5F9; }"));
    l->setMinimumHeight(180);
    return l;
}

}  // namespace quilta::sitesheet

#pragma once
// Small pieces shared by the sign-in and sign-up pages.
#include <QtGui/QColor>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

namespace quilta::sign_in {

inline const QColor kDarkAccent(0x0A, 0x58, 0xCA);
inline const QColor kErrorRed(0xB9, 0x1C, 0x1C);

// A rounded single-line input in the theme's field colours.
QLineEdit* makeField(const QString& hint, QWidget* parent);
// A caption over a field, shown in capitals.
QLabel* makeCaption(const QString& text, QWidget* parent);
// A red error line; hidden while empty.
QLabel* makeErrorLabel(QWidget* parent, const QString& objectName = {});
void setErrorText(QLabel* label, const QString& text);
// A notice box (amber, green…) with wrapped text.
QLabel* makeNotice(const QString& text, const QColor& ink, const QColor& fill, QWidget* parent);
// Overwrites and empties a field that held a secret.
void wipeField(QLineEdit* field);

}  // namespace quilta::sign_in

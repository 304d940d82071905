#pragma once
// Small parts the address book's pages share: the top bar with its back arrow, filled and
// outlined buttons, action chips and the Qt colour of a theme token.
#include "app_export.h"

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>

class QHBoxLayout;
class QPushButton;
class QLabel;

namespace lettra {

class KChip;

// 56 px: back arrow (runs `onBack`), the title, then whatever the caller adds to `actions`.
QUILTA_APP_EXPORT QWidget* contactBar(QWidget* parent, const QString& title, std::function<void()> onBack, QHBoxLayout** actions = nullptr);
QUILTA_APP_EXPORT QPushButton* contactFilledButton(const QString& text, const QString& icon = {}, QWidget* parent = nullptr);
QUILTA_APP_EXPORT QPushButton* contactOutlinedButton(const QString& text, const QString& icon = {}, QWidget* parent = nullptr);
// A chip that acts (not a toggle).
QUILTA_APP_EXPORT KChip* contactActionChip(const QString& label, const QString& icon, QWidget* parent = nullptr);
QUILTA_APP_EXPORT QLabel* contactText(const QString& text, const QString& css, QWidget* parent = nullptr);
QUILTA_APP_EXPORT QColor contactColor(quint32 argb);

}  // namespace lettra

#pragma once
// VarenoLangPicker: a compact outlined button showing the selected language (flag, name, a
// drop-down arrow) that opens a menu of languages driven by mouse or keyboard. Its tooltip and
// accessible name read `label`, a colon, a space and the display name ("Translate to: English").
// The menu lists one item per code (flag, name in the language's own glyph forms, a check mark on
// the selected one) and moves the keyboard focus to the selected item, or the first, once open.
// Choosing an item closes the menu and reports its code through `changed` only when it differs
// from `value`; Escape, a press outside the menu or on the button close it.
//
// Object names: the button "vareno-lang-picker", the menu "vareno-lang-menu", its items
// "vareno-lang-item-" + code.
#include "app_export.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtWidgets/QAbstractButton>

namespace quilta {

class VarenoLangMenu;

class QUILTA_APP_EXPORT VarenoLangPicker : public QAbstractButton {
    Q_OBJECT
public:
    struct Input {
        QString value;
        QStringList codes;
        QString label;
        QHash<QString, QString> names;
        bool expand = false;
        double flagSize = 22;
    };

    explicit VarenoLangPicker(Input input, QWidget* parent = nullptr);
    ~VarenoLangPicker() override;
    void setInput(Input input);
    const Input& input() const { return input_; }

    // The name shown on the button.
    QString displayName() const;
    // `label` + ": " + the display name.
    QString tooltipText() const;

    void openMenu();
    void closeMenu();
    bool isMenuOpen() const;
    // The open menu's items, in the order of `codes` (empty while closed).
    QList<QAbstractButton*> menuItems() const;
    QWidget* menu() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void changed(const QString& code);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    friend class VarenoLangMenu;
    void choose(const QString& code);
    void refreshLabels();

    Input input_;
    QPointer<VarenoLangMenu> menu_;
};

}  // namespace quilta

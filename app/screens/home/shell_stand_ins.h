#pragma once
// Plain stand-ins for the home shell's slots until their screens are plugged in: a header with
// the drawer button, the title, new chat and the search field; a list of a tab's conversations;
// the stories pane of the wide layout. Wired like the real ones (search text, listed ids,
// opening a conversation), so the shell works end to end meanwhile.
#include "app_export.h"
#include "screens/home/menu/nav_targets.h"

#include <QtWidgets/QWidget>

class QLabel;
class QLineEdit;
class QListWidget;

namespace quilta {

class HomeShell;
class IconBtn;

class QUILTA_APP_EXPORT ShellHeaderStandIn : public QWidget {
    Q_OBJECT
public:
    explicit ShellHeaderStandIn(HomeShell* shell, QWidget* parent = nullptr);
    QLineEdit* searchField() const { return search_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void retitle();
    HomeShell* shell_;
    IconBtn* menu_;
    QLabel* title_;
    QLineEdit* search_;
};

// One row per conversation of the tab (the people tab lists the directory), filtered by the
// shell's search text; a click opens it.
class QUILTA_APP_EXPORT ShellListStandIn : public QWidget {
    Q_OBJECT
public:
    ShellListStandIn(HomeTab tab, HomeShell* shell, QWidget* parent = nullptr);
    HomeTab tab() const { return tab_; }
    QListWidget* list() const { return list_; }
    // The conversation ids shown, in order (users for the people tab).
    const QList<qint64>& ids() const { return ids_; }

private:
    void reload();
    void publishIds();
    void openRow(int row);

    HomeTab tab_;
    HomeShell* shell_;
    QListWidget* list_;
    QLabel* empty_;
    QList<qint64> ids_;
};

}  // namespace quilta

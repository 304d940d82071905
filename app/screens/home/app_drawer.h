#pragma once
// The side drawer of the narrow layout: the brand band, the server menu in collapsible sections
// (or a spinner, an error with "Try again", or the empty text), the bottom entries and the
// sign-out row. Choosing an entry emits opened(); the shell closes the drawer and acts on it.
#include "app_export.h"
#include "screens/home/desktop_rail.h"
#include "screens/home/menu/menu_store.h"

#include <QCoro/QCoroTask>
#include <QtCore/QHash>
#include <QtWidgets/QWidget>

#include <functional>

class QVBoxLayout;

namespace quilta {

class NavEntry;

// What the drawer's sign-out does besides forgetting the menu and ending the session: stop the
// chat engine (awaited) and empty the stories store. Empty operations do nothing.
struct QUILTA_APP_EXPORT DrawerSignOutSteps {
    std::function<QCoro::Task<void>()> stopEngine;
    std::function<void()> clearStories;
};

// The sign-out sequence once confirmed: stop the engine, forget the menu and badges, empty the
// stories, end the session.
QUILTA_APP_EXPORT QCoro::Task<void> runDrawerSignOut(DrawerSignOutSteps steps);

class QUILTA_APP_EXPORT AppDrawer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 304;

    explicit AppDrawer(QWidget* parent = nullptr);

    void setItemLabel(std::function<QString(const MenuItemData&)> itemLabel);
    void setUnreadTotal(qint64 total);
    void setMissedCalls(qint64 count);
    void setUser(const NavUser& user);
    void setSignOutSteps(DrawerSignOutSteps steps) { signOut_ = std::move(steps); }
    // Asks before signing out; the question is answered by `confirm` (default: the yes/no dialog).
    void setConfirm(std::function<QCoro::Task<bool>(QWidget*, QString)> confirm) { confirm_ = std::move(confirm); }

    // Whether a section's entries show (a section never toggled shows them).
    bool isSectionExpanded(const QString& sectionId) const { return expanded_.value(sectionId, true); }
    void toggleSection(const QString& sectionId);

    NavEntry* entry(const QString& identity) const;
    QList<NavEntry*> entries() const;
    // Which of "spinner", "error", "empty", "sections" the main list shows.
    QString mainState() const { return mainState_; }
    // The sign-out flow (question, then the sequence); the row's click runs it.
    QCoro::Task<void> signOut();

signals:
    void opened(const quilta::MenuItemData& item);
    void signedOut();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuildMain();
    void rebuildBottom();
    NavEntry* makeEntry(const MenuItemData& item, bool compact);

    std::function<QString(const MenuItemData&)> itemLabel_;
    qint64 unreadTotal_ = 0;
    qint64 missedCalls_ = 0;
    NavUser user_;
    QHash<QString, bool> expanded_;
    QString mainState_;
    DrawerSignOutSteps signOut_;
    std::function<QCoro::Task<bool>(QWidget*, QString)> confirm_;
    bool signingOut_ = false;

    QWidget* main_ = nullptr;
    QWidget* bottom_ = nullptr;
};

}  // namespace quilta

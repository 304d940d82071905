#pragma once
// The navigation menu that the business server builds for the signed-in user and the UI
// language, as held by MenuStore, and the two splits of it that the rail and the drawer show.
//
//   fireAndForget(MenuStore::I().load());               // fetches only when the held menu is stale
//   connect(&MenuStore::I().menu(), &ObservableBase::changed, this, &Rail::rebuild);
//
// The badge counters of the entries live in MenuBadges (menu_badges.h).
#include "api/menu/menu_records.h"
#include "app_export.h"
#include "core/base/observable.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <optional>

namespace quilta {

class Session;

class QUILTA_APP_EXPORT MenuSection {
public:
    struct Fields {
        QString id;
        QString label;
        QString labelKey;
        QString icon;
        QList<MenuItemData> items;
        bool expanded = false;
        bool separatorBefore = false;
        bool operator==(const Fields&) const = default;
    };
    MenuSection() = default;
    explicit MenuSection(Fields f);
    // The section as the server sends it; its items in order (entries that are not objects are
    // skipped). A text whose value is "null" counts as empty.
    static MenuSection fromJson(const QJsonValue& v);
    QJsonObject toJson() const;
    // A copy holding `items` instead.
    MenuSection withItems(QList<MenuItemData> items) const;

    const QString& id() const { return f_.id; }
    const QString& label() const { return f_.label; }
    const QString& labelKey() const { return f_.labelKey; }
    const QString& icon() const { return f_.icon; }
    const QList<MenuItemData>& items() const { return f_.items; }
    bool expanded() const { return f_.expanded; }
    bool separatorBefore() const { return f_.separatorBefore; }

    bool operator==(const MenuSection& o) const { return f_ == o.f_; }

private:
    Fields f_;
};

class QUILTA_APP_EXPORT WorkspaceMenu {
public:
    WorkspaceMenu() = default;
    WorkspaceMenu(QList<MenuSection> sections, QList<MenuItemData> footer);
    // The menu response as the client keeps it: each section gains a calls entry after its first
    // "chat:0" entry unless it has one already, sections left without items are dropped, and the
    // footer is read in order. Bad input gives an empty menu, never a failure.
    static WorkspaceMenu fromJson(const QJsonValue& v);
    QJsonObject toJson() const;

    const QList<MenuSection>& sections() const { return sections_; }
    const QList<MenuItemData>& footer() const { return footer_; }
    bool operator==(const WorkspaceMenu& o) const = default;

private:
    QList<MenuSection> sections_;
    QList<MenuItemData> footer_;
};

// The calls entry added after a section's "chat:0" entry.
QUILTA_APP_EXPORT MenuItemData callsMenuItem();

// The sections of the rail and the drawer: every section's main (not bottom) entries, with the
// business platform's entries (scope "dorvex") gathered into a last section "DORVEX".
QUILTA_APP_EXPORT QList<MenuSection> railMainSections(const std::optional<WorkspaceMenu>& menu);
// The entries pinned to the foot, in menu order, then the profile entry, then the settings entry.
QUILTA_APP_EXPORT QList<MenuItemData> railBottomItems(const std::optional<WorkspaceMenu>& menu);

class QUILTA_APP_EXPORT MenuStore : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kCaps = "vudizu,announcements,lettra,office,team_location,calls_history,my_purchases";

    static MenuStore& I();
    // A fresh, empty store (badges untouched).
    static void resetForTest();

    Observable<std::optional<WorkspaceMenu>>& menu() { return menu_; }
    Observable<bool>& loading() { return loading_; }
    Observable<std::optional<QString>>& error() { return error_; }

    // Loads the menu unless the held one (or the one in flight) is for the current user and
    // language. Never throws: a failure is published on error().
    QCoro::Task<void> load(bool force = false);
    // Forgets the menu and the badge counters; loads in flight no longer apply.
    void clear();

    // "<user id>:<server language>", the user id 0 when nobody is signed in.
    static QString currentIdentity();
    int generation() const { return generation_; }

private:
    MenuStore();
    void watchSession();
    void onSessionChanged();
    // Loads again unless the current user's menu is held and was loaded without error.
    void reloadIfFailed();

    Observable<std::optional<WorkspaceMenu>> menu_;
    Observable<bool> loading_{false};
    Observable<std::optional<QString>> error_;
    QString loadedIdentity_;
    QString inFlightIdentity_;
    int generation_ = 0;
    QPointer<Session> watched_;
    qint64 watchedUserId_ = 0;
};

}  // namespace quilta

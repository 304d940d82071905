#pragma once
// The mailbox's navigation column: linked mailboxes (two or more) with switching, the system
// folders with their unread numbers, scheduled sends, the user's tags with the way into the
// folder manager, the address book, the calendar, the assistant and the storage box. Docked in
// the wide layout; a 296 px slide-in panel in the narrow one.
#include "app_export.h"
#include "mail/core/models.h"
#include "mail/widgets/drawer_state.h"

#include <QtCore/QMap>
#include <QtWidgets/QWidget>

#include <functional>

class QVBoxLayout;

namespace lettra {

class QUILTA_APP_EXPORT FolderDrawer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSlideWidth = 296;

    struct Params {
        bool docked = false;
        QString current;
        QMap<QString, FolderCount> counts;
        std::function<void(const QString&, const QString&)> onPick;
        std::function<void()> onChanged;
        std::function<void()> closeDrawer;                 // slide-in only
        std::function<void(const QString& page)> openPage;  // "scheduled", "folders", "contacts", "calendar", "assistant"
    };

    explicit FolderDrawer(Params params, QWidget* parent = nullptr);

    DrawerState& state() { return *state_; }
    void setCurrent(const QString& path, const QMap<QString, FolderCount>& counts);
    // Rows by object name ("lettra-folder-INBOX", "lettra-account-<address>", …), for tests.
    QWidget* row(const QString& name) const;
    QStringList rowNames() const;
    bool docked() const { return params_.docked; }

private:
    void rebuild();
    void restyle();
    QWidget* quotaBox(const QJsonObject& quota);

    Params params_;
    DrawerState* state_;
    QWidget* listBody_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    QWidget* quota_ = nullptr;
    QVBoxLayout* outer_ = nullptr;
};

}  // namespace lettra

#pragma once
// ProfileScreen: the signed-in person's own page (page kind "profile", desktop page
// "screen:profile"): picture, name, presence, role and department as the company records them,
// the account details, and the choice of presence (available, busy, away, invisible, automatic).
// The person cannot edit name, photo, role or department here. The fuller profile comes from the
// chat action "user_profile" when the page opens and on every pull-to-refresh; the presence is set
// through the chat engine, one change at a time. The settings button pushes SettingsScreen.
//
// Keys: "profile-settings" (the bar's button), "profile-name", "profile-role-line",
// "presence-" + value (the status rows), "info-line-" + key (the account details).
#include "app_export.h"
#include "chat/engine/chat_controller.h"
#include "core/models/chat_user.h"

#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quilta {

class KAppBar;
class RefreshArea;

class QUILTA_APP_EXPORT ProfileScreen : public QWidget {
    Q_OBJECT
public:
    struct PresenceOption {
        QString value;
        QString label;  // in the UI language
        QColor dot;
        QString hint;   // empty for none
    };

    explicit ProfileScreen(ChatController& engine, QWidget* parent = nullptr);
    ~ProfileScreen() override;

    // The options in display order: available, busy, away, invisible, auto.
    static QList<PresenceOption> options();
    // The person shown: the loaded profile with the session user's record laid over it, except
    // that "department_names", "department_name", "email", "phone" and "role_labels" of the
    // loaded profile win when their text is neither empty nor "null".
    static QJsonObject personMap(const std::optional<QJsonObject>& loaded, const ChatUser& user);

    // Fetches the profile (nothing without a signed-in user); failures leave the page as it was.
    QCoro::Task<void> load();
    // Sets the presence; ignored while another change runs.
    QCoro::Task<void> pick(QString value);

    const std::optional<QJsonObject>& loadedProfile() const { return loaded_; }
    const std::optional<QString>& savingValue() const { return saving_; }
    // The session user's manual presence, "auto" when empty.
    QString currentChoice() const;
    QString displayName() const;

    KAppBar* bar() const { return bar_; }
    RefreshArea* area() const { return area_; }

private:
    void redraw();
    QWidget* buildContent();

    QPointer<ChatController> engine_;
    std::optional<QJsonObject> loaded_;
    std::optional<QString> saving_;
    KAppBar* bar_;
    RefreshArea* area_;
};

}  // namespace quilta

#pragma once
// Whether the office page stays alive in the background while the user is on another page of
// the home shell, per user. Kept only on this device.
#include "app_export.h"
#include "core/base/observable.h"

#include <QtCore/QString>

#include <functional>

namespace quilta {

class QUILTA_APP_EXPORT OfficePreferences {
public:
    static constexpr const char* kKeyPrefix = "quilta.office.background.";

    // True keeps the office alive; true until a user's own choice is read.
    static Observable<bool>& background();
    // The user whose choice `background` shows (-1 before the first load).
    static qint64 loadedUserId();
    // The preference key of a user's choice ("quilta.office.background.42").
    static QString key(qint64 userId);

    // Shows the signed-in user's stored choice (0 stands for nobody signed in). A change of user
    // shows true first, so the previous user's choice never shows for another user.
    static void load();
    // Sets and stores the choice of the signed-in user.
    static void setBackground(bool value);
    // Where the signed-in user's id comes from (the session sets it; 0 without a source).
    static void setUserIdSource(std::function<qint64()> source);

    static void resetForTest();
};

}  // namespace quilta

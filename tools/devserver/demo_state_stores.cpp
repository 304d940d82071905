// The stores kept beside the conversations: the demo user's mailbox, stories, tasks, settings and
// preferences (the location ones too), the Site list's chats and the uploads in pieces. Each is
// kept under its name with the version of its form, so that a store whose form changes drops only
// its own kept part.
#include "demo_server.h"
#include "demo_state.h"

#include "support/fake_business_notify.h"
#include "support/fake_business_work.h"
#include "support/fake_chat_settings.h"
#include "support/fake_chat_stories.h"
#include "support/fake_mail_backend.h"

#include <QtCore/QJsonArray>

#include <functional>

namespace quilta::devserver {

namespace {

// The version of each store's kept form: a store's number goes up when its form changes, and a
// kept part of another version starts that store afresh.
constexpr int kStoreVersion = 1;

QJsonObject demoStoreEntry(const QJsonObject& state) {
    return QJsonObject{{QStringLiteral("version"), kStoreVersion}, {QStringLiteral("state"), state}};
}

}  // namespace

QJsonObject DemoServer::storesStateJson() const {
    QJsonObject stores;
    if (mail_) stores.insert(QStringLiteral("mail"), demoStoreEntry(mail_->stateJson()));
    if (stories_) {
        QJsonObject stories = stories_->stateJson();
        stories.insert(QStringLiteral("files"), storyFilesState(state_->folder()));
        stores.insert(QStringLiteral("stories"), demoStoreEntry(stories));
    }
    if (work_) stores.insert(QStringLiteral("tasks"), demoStoreEntry(work_->stateJson()));
    if (settings_) {
        QJsonObject settings{{QStringLiteral("translation"), settings_->translation}, {QStringLiteral("reply_mode"), settings_->replyMode}};
        if (notifyPrefs_) settings.insert(QStringLiteral("notices"), notifyPrefs_->document);
        stores.insert(QStringLiteral("settings"), demoStoreEntry(settings));
    }
    if (location_) stores.insert(QStringLiteral("location"), demoStoreEntry(locationStateJson()));
    if (siteFlow_) stores.insert(QStringLiteral("site"), demoStoreEntry(siteFlowStateJson()));
    stores.insert(QStringLiteral("uploads"), demoStoreEntry(uploadsStateJson()));
    return stores;
}

void DemoServer::restoreStores(const QJsonObject& stores) {
    const std::pair<const char*, std::function<bool(const QJsonObject&)>> restorers[] = {
        {"mail", [this](const QJsonObject& s) { return mail_ && mail_->restoreState(s); }},
        {"stories",
         [this](const QJsonObject& s) {
             if (!stories_ || !stories_->restoreState(s)) return false;
             restoreStoryFiles(state_->folder(), s.value(QStringLiteral("files")).toArray());
             // A story still being made when the server stopped is ready now.
             QList<qint64> making;
             for (const QJsonObject& a : std::as_const(stories_->authors))
                 for (const QJsonValue& v : a.value(QStringLiteral("stories")).toArray())
                     if (v.toObject().value(QStringLiteral("status")).toString() == QLatin1String("processing"))
                         making.append(v.toObject().value(QStringLiteral("id")).toInteger());
             for (qint64 id : making) stories_->setStatus(id, QStringLiteral("ready"));
             return true;
         }},
        {"tasks", [this](const QJsonObject& s) { return work_ && work_->restoreState(s); }},
        {"settings",
         [this](const QJsonObject& s) {
             if (!settings_ || !s.value(QStringLiteral("translation")).isObject() || !s.value(QStringLiteral("reply_mode")).isObject())
                 return false;
             settings_->translation = s.value(QStringLiteral("translation")).toObject();
             settings_->replyMode = s.value(QStringLiteral("reply_mode")).toObject();
             if (notifyPrefs_ && s.value(QStringLiteral("notices")).isObject())
                 notifyPrefs_->document = s.value(QStringLiteral("notices")).toObject();
             return true;
         }},
        {"location", [this](const QJsonObject& s) { return restoreLocation(s); }},
        {"site", [this](const QJsonObject& s) { return restoreSiteFlow(s); }},
        {"uploads", [this](const QJsonObject& s) { return restoreUploads(s); }},
    };
    for (const auto& [name, restore] : restorers) {
        const QString key = QString::fromLatin1(name);
        if (!stores.contains(key)) continue;  // kept by an older server: this store starts afresh
        const QJsonObject entry = stores.value(key).toObject();
        if (!stores.value(key).isObject())
            demoStateSay(QStringLiteral("the kept %1 are damaged: they start afresh").arg(key));
        else if (entry.value(QStringLiteral("version")).toInt() != kStoreVersion)
            demoStateSay(QStringLiteral("the kept %1 are of another version: they start afresh").arg(key));
        else if (!entry.value(QStringLiteral("state")).isObject() || !restore(entry.value(QStringLiteral("state")).toObject()))
            demoStateSay(QStringLiteral("the kept %1 are damaged: they start afresh").arg(key));
    }
}

}  // namespace quilta::devserver

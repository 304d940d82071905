#pragma once
// The release-notes controller of one application: where its notes come from (the built-in
// document, the last feed answer kept in the preferences, the feed itself), which version the
// user last settled, whether he asked not to see the notes after updates, and the decision after
// each start whether the notes of newly installed versions are due.
//
// Preference keys, all beginning "vareno_whats_new.<app>.": "seen" (the version, with its build
// number, whose notes were last settled), "opt_out" (true: no notes after updates) and
// "server_cache" (the last feed answer with at least one release).
//
// Call `prime` once at start-up before anything else of the application writes a preference;
// later the start-up gate runs the decision (whats_new_ui.h).
#include "app_export.h"
#include "kits/release_notes/whats_new_data.h"

#include <QCoro/QCoroTask>
#include <QtCore/QLoggingCategory>
#include <QtCore/QObject>
#include <QtCore/QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace quilta::whatsnew {

// The kit's console lines ("vareno_whats_new: …").
Q_DECLARE_LOGGING_CATEGORY(lcWhatsNew)

struct QUILTA_APP_EXPORT WhatsNewDecision {
    // "same", "first_install", "opted_out", "show" or "no_content".
    QString kind;
    // What to show, newest first; empty for every kind but "show".
    QList<WhatsNewRelease> releases;
};

class QUILTA_APP_EXPORT VarenoWhatsNew : public QObject {
    Q_OBJECT
public:
    // The language the host wants the notes in; none or empty: the device language applies.
    using LanguageSource = std::function<std::optional<QString>()>;

    static constexpr const char* kKeyPrefix = "vareno_whats_new.";

    VarenoWhatsNew(QString app, LanguageSource language, QUrl feedUrl,
                   QString builtInAsset = QStringLiteral("assets/whats_new/whats_new.json"),
                   QString imageBase = QStringLiteral("assets/whats_new/"), int maxReleases = 3, int timeoutMs = 4000,
                   QObject* parent = nullptr);
    ~VarenoWhatsNew() override;

    const QString& app() const { return app_; }
    const QUrl& feedUrl() const { return feedUrl_; }
    const QString& builtInAsset() const { return builtInAsset_; }
    const QString& imageBase() const { return imageBase_; }
    int maxReleases() const { return maxReleases_; }
    int timeoutMs() const { return timeoutMs_; }

    QString seenKey() const;
    QString optOutKey() const;
    QString serverCacheKey() const;

    // The application's version and build number joined by "+" (3.4.0+120), read once.
    QString currentVersion();
    // Where the version comes from (default: the build's version and build number). Set before
    // the first use.
    void setVersionSource(std::function<QString()> source);

    // The host's language when it names one, else the device's when the kit has texts for it or
    // it is one of `extra`, else "ja".
    QString resolveLanguage(const QStringList& extra = {}) const;
    // Tests: the device's language code (an empty function: the system locale's).
    static void setDeviceLanguageSource(std::function<QString()> source);

    // Decides whether release notes are due now. Never writes the seen version (loading may
    // store a feed answer); the caller settles it.
    QCoro::Task<WhatsNewDecision> check();
    // Stores the current version as the seen one.
    void markSeen();
    bool optedOut() const;
    void setOptedOut(bool value);
    // Records a new installation as having settled its own version; never fails.
    void prime();

    // The item's picture made usable: addresses and "assets/" paths unchanged, other names under
    // the image base; none without a picture.
    std::optional<QString> imageRef(const WhatsNewItem& item) const;

    // The document: held after the first load; `refresh` reads every source again. Never fails:
    // a missing asset, a bad stored copy or an unreachable feed add nothing.
    QCoro::Task<WhatsNewData> load(bool refresh = false);
    const std::optional<WhatsNewData>& document() const { return document_; }

    // Set by the start-up gate when it starts the check, so it runs once per process.
    bool gateTriggered() const { return gateTriggered_; }
    void setGateTriggered(bool value) { gateTriggered_ = value; }

    // The Qt resource or file path of an application asset path ("assets/…" → ":/assets/…";
    // paths beginning ":" or "/" as they are).
    static QString assetFilePath(const QString& assetPath);

private:
    bool hasOtherKeys() const;
    std::optional<QString> seenVersion() const;
    WhatsNewData readBuiltIn() const;
    QCoro::Task<std::optional<QString>> fetchFeed();

    QString app_;
    LanguageSource language_;
    QUrl feedUrl_;
    QString builtInAsset_;
    QString imageBase_;
    int maxReleases_;
    int timeoutMs_;
    std::function<QString()> versionSource_;
    std::optional<QString> version_;
    std::optional<WhatsNewData> document_;
    bool gateTriggered_ = false;
    QNetworkAccessManager* network_;
};

}  // namespace quilta::whatsnew

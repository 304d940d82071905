#pragma once
// VarenoWiki: the help wiki's client. One per product for the life of the process.
//
// Every request is a GET of the endpoint with the query "product", "ui_lang" and the action's
// own parameters, the header "accept: application/json" and, when a stored copy of the same
// address has an ETag, "if-none-match". It goes over the kit's own network access manager: no
// cookies, no credentials, no other headers; each step (sending, the response headers, the body)
// has the time limit. Answers of "index" and "topic" are stored in the preference store under
// "vareno_wiki.<product>.c.<hash of the address>" ({"etag", "body"}), at most 120 per product
// (the list "vareno_wiki.<product>.keys", least recently stored first). A 304 gives the stored
// copy; a failure, a time-out or another status gives the stored copy marked stale, or nothing.
//
// Loading an index of at most `prefetchLimit` topics that is not stale starts one background
// run that loads every topic and its pictures, so the wiki reads offline afterwards.
//
// Pictures are kept in a per-user cache folder ("vareno_wiki_img" under the cache location, only
// the user may enter it), one file per address named by its hash, written whole or not at all,
// at most kMaxImageBytes each. Only https addresses are fetched (and http on the loopback
// interface, where the demo and test servers live).
//
// Diagnostic lines ("vareno_wiki: …") go to the debug log.
#include "app_export.h"
#include "kits/wiki/wiki_model.h"

#include <QCoro/QCoroTask>
#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QObject>
#include <QtCore/QUrlQuery>

#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace quilta {

class QUILTA_APP_EXPORT VarenoWiki : public QObject {
    Q_OBJECT
public:
    using Language = std::function<std::optional<QString>()>;
    using ScreenLabels = QHash<QString, QHash<QString, QString>>;

    static constexpr int kMaxStored = 120;
    static constexpr qint64 kMaxImageBytes = 16 * 1024 * 1024;
    static constexpr int kImageHeadersMs = 20000;

    VarenoWiki(QString product, QString endpoint, Language language, ScreenLabels screenLabels, int timeoutMs,
               int prefetchLimit, QObject* parent = nullptr);
    ~VarenoWiki() override;

    const QString& product() const { return product_; }
    const QString& endpoint() const { return endpoint_; }
    int timeoutMs() const { return timeoutMs_; }
    int prefetchLimit() const { return prefetchLimit_; }
    bool prefetching() const { return prefetching_; }

    QCoro::Task<std::optional<WikiLoad<WikiIndex>>> index();
    QCoro::Task<std::optional<WikiLoad<WikiTopic>>> topic(QString slug);
    // Never nothing: a local search over `index` (marked stale) when the server does not answer.
    QCoro::Task<WikiLoad<QList<WikiTopicCard>>> search(QString query, std::optional<WikiIndex> index, QString platform,
                                                       QString role, QString screen);
    // The stored picture's path, fetched first when missing; nothing when it cannot be had.
    QCoro::Task<std::optional<QString>> imageFile(QString url);
    // The picture's bytes straight from the network, not stored (same address rule and limits).
    QCoro::Task<std::optional<QByteArray>> imageBytes(QString url);

    // The host's language when it names one, else the device's when the kit has texts for it,
    // else "ja".
    QString resolveLanguage() const;
    // The host's label of a screen (its language, "ja", "en"), else the index's facet label, else
    // the title of a screens-tab topic of that screen, else the id with "_" and "-" as spaces.
    QString screenLabel(const QString& id, const QString& lang, const std::optional<WikiIndex>& index) const;

    // ---- The store, the addresses and the picture folder ----
    QString prefix() const;  // "vareno_wiki.<product>"
    QString storeKeyFor(const QString& address) const;
    QStringList storedKeys() const;
    QString requestAddress(const QList<QPair<QString, QString>>& params) const;
    // Stores an answer of `address` and records its key (the oldest beyond 120 are dropped).
    void store(const QString& address, const QString& etag, const QJsonObject& body);
    static QString imageFolder();
    // Tests: another folder for the pictures (empty: the usual one).
    static void setImageFolderForTest(const QString& folder);
    static QString imagePathFor(const QString& url);
    // Whether an address may be fetched: https, or http on the loopback interface.
    static bool imageAddressAllowed(const QString& url);

    // Tests: the device's language code (an empty function: the system's).
    static void setDeviceLanguageSource(std::function<QString()> source);

signals:
    // A background run ended.
    void prefetchFinished();

private:
    struct Answer {
        QJsonObject body;
        bool stale = false;
    };
    QCoro::Task<std::optional<Answer>> get(QList<QPair<QString, QString>> params, bool cache);
    QCoro::Task<void> prefetch(WikiIndex index);
    QCoro::Task<void> prefetchGuarded(WikiIndex index);
    void remember(const QString& key);

    QString product_;
    QString endpoint_;
    Language language_;
    ScreenLabels screenLabels_;
    int timeoutMs_;
    int prefetchLimit_;
    bool prefetching_ = false;
    QNetworkAccessManager* network_;
};

}  // namespace quilta

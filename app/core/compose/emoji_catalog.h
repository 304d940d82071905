#pragma once
// The emoji the composer's picker offers: sections of emoji with names in several languages,
// loaded once from the built-in asset and parsed on a worker thread; the recently used emoji and
// the favourites, kept in the preferences; and an accent-tolerant, ranked search over the names.
#include "app_export.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace quilta {

struct QUILTA_APP_EXPORT EmojiEntry {
    QString emoji;
    // Language code → names text: the main name, then aliases, separated by "|".
    QHash<QString, QString> names;
    // The names folded for the search, parts still "|"-separated, one per language the app speaks
    // in the order of `EmojiCatalog::searchLanguages()` (empty where the asset has none).
    QList<QString> folded;

    // The display name in `lang`, else in English, else "".
    QString name(const QString& lang) const;
    bool operator==(const EmojiEntry& o) const { return emoji == o.emoji && names == o.names; }
};

struct QUILTA_APP_EXPORT EmojiCategory {
    QString id;
    QList<EmojiEntry> entries;
    bool operator==(const EmojiCategory&) const = default;
};

class QUILTA_APP_EXPORT EmojiCatalog : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxRecent = 36;
    static constexpr int kMaxResults = 120;

    static EmojiCatalog& I();
    static void resetForTest(const QString& assetPath = {});

    // The built-in asset.
    static QString defaultAssetPath() { return QStringLiteral(":/assets/emoji/emoji.json"); }

    // The first call starts the load; later calls share it.
    QCoro::Task<void> load();

    const QList<EmojiCategory>& categories() const { return categories_; }
    const QStringList& recent() const { return recent_; }
    const QStringList& favorites() const { return favorites_; }
    bool loaded() const { return loaded_; }

    std::optional<EmojiEntry> entry(const QString& emoji) const;
    QCoro::Task<void> markUsed(QString emoji);
    // True when the emoji was added, false when it was removed.
    QCoro::Task<bool> toggleFavorite(QString emoji);
    // Main-name prefix matches first, then alias or word prefixes, then matches inside a word;
    // each group in catalogue order; at most 120. A blank query finds nothing.
    QList<EmojiEntry> search(const QString& query) const;

    // The languages whose names the search reads, in the order of `EmojiEntry::folded`.
    static const QStringList& searchLanguages();
    // Lower case with the Latin accents folded ("É" → "e").
    static QString fold(const QString& text);
    // Reads the asset's JSON; throws std::runtime_error on a broken document.
    static QList<EmojiCategory> parse(const QByteArray& json);

signals:
    void changed();

private:
    explicit EmojiCatalog(QString assetPath);
    QCoro::Task<void> runLoad();

    QString assetPath_;
    QList<EmojiCategory> categories_;
    QHash<QString, EmojiEntry> index_;
    QStringList recent_;
    QStringList favorites_;
    bool loaded_ = false;
    bool loading_ = false;
};

}  // namespace quilta

/*
 * Loads the emoji asset once, keeps the recent and favourite lists, and ranks search hits. load()
 * reads and parses the file on a pool thread, then fills the categories, the lookup index and the
 * stored lists back in the coroutine and emits changed(). Parsing folds the names once into
 * language slots, and search() folds the query the same way, so matching is a plain substring
 * scan. The slot order of searchLanguages() ties the two together.
 */
#include "core/compose/emoji_catalog.h"

#include "core/text/app_lang.h"
#include "platform/prefs.h"

#include <QtConcurrent/QtConcurrent>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>

#include <stdexcept>

namespace quilta {

namespace {

Q_LOGGING_CATEGORY(lcEmoji, "quilta-emoji")

const QString kEmojiRecentKey = QStringLiteral("emoji_recent_v1");
const QString kEmojiFavoritesKey = QStringLiteral("emoji_favorites_v1");

std::unique_ptr<EmojiCatalog>& emojiCatalogInstance() {
    static std::unique_ptr<EmojiCatalog> catalog;
    return catalog;
}

// Carries a failure back from the worker thread as text, so the awaiting coroutine has no
// exception to handle.
struct EmojiParse {
    QList<EmojiCategory> categories;
    QString error;
};

// Runs on a pool thread, so it works from the path alone and touches no catalogue member.
EmojiParse emojiParseFile(const QString& path) {
    EmojiParse out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out.error = QStringLiteral("cannot read ") + path + QStringLiteral(": ") + file.errorString();
        return out;
    }
    try {
        out.categories = EmojiCatalog::parse(file.readAll());
    } catch (const std::exception& e) {
        out.error = QString::fromUtf8(e.what());
    }
    return out;
}

}  // namespace

// Names stored as "cat|kitty" display as "cat". English steps in both for a language that is
// absent and for one whose text is empty.
QString EmojiEntry::name(const QString& lang) const {
    QString names_ = names.value(lang);
    if (names_.isEmpty()) names_ = names.value(QStringLiteral("en"));
    return names_.section(QLatin1Char('|'), 0, 0);
}

EmojiCatalog::EmojiCatalog(QString assetPath) : assetPath_(std::move(assetPath)) {}

EmojiCatalog& EmojiCatalog::I() {
    auto& catalog = emojiCatalogInstance();
    if (!catalog) catalog.reset(new EmojiCatalog(defaultAssetPath()));
    return *catalog;
}

// Destroys the previous catalogue, so references obtained from I() before this call are no longer
// valid.
void EmojiCatalog::resetForTest(const QString& assetPath) {
    emojiCatalogInstance().reset(new EmojiCatalog(assetPath.isEmpty() ? defaultAssetPath() : assetPath));
}

QString EmojiCatalog::fold(const QString& text) {
    // The two strings are parallel: the character at an index here is replaced by the one at the
    // same index in "to", so they must stay equally long. "É" is lowered to "é", found at 7, and
    // becomes "e".
    static const QString from = QStringLiteral("áàâãäåçéèêëíìîïñóòôõöúùûüýÿ");
    static const QString to = QStringLiteral("aaaaaaceeeeiiiinooooouuuuyy");
    QString out = text.toLower();
    for (QChar& c : out) {
        if (c.unicode() < 0xC0) continue;
        const qsizetype at = from.indexOf(c);
        if (at >= 0) c = to.at(at);
    }
    return out;
}

// Each emoji item is a pair of the emoji and an object of names by language. Only a broken outer
// document throws; an item without an emoji string is skipped and the rest of its category is
// kept.
QList<EmojiCategory> EmojiCatalog::parse(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) throw std::runtime_error(error.errorString().toStdString());
    if (!doc.isObject()) throw std::runtime_error("the document is not an object");
    const QJsonValue list = doc.object().value(QStringLiteral("categories"));
    if (!list.isArray()) throw std::runtime_error("\"categories\" is not a list");
    QList<EmojiCategory> out;
    for (const QJsonValue& c : list.toArray()) {
        const QJsonObject co = c.toObject();
        EmojiCategory category;
        category.id = co.value(QStringLiteral("id")).toString();
        for (const QJsonValue& e : co.value(QStringLiteral("emoji")).toArray()) {
            const QJsonArray pair = e.toArray();
            EmojiEntry entry;
            entry.emoji = pair.at(0).toString();
            if (entry.emoji.isEmpty()) continue;
            const QJsonObject names = pair.at(1).toObject();
            // One slot for each search language up front, so a language without names leaves an
            // empty string and the later slots do not shift.
            entry.folded.resize(searchLanguages().size());
            for (auto it = names.constBegin(); it != names.constEnd(); ++it) {
                const QString text = it.value().toString();
                if (text.isEmpty()) continue;
                entry.names.insert(it.key(), text);
                // Names in a language outside the search list are still kept for display but get
                // no folded slot.
                const qsizetype slot = searchLanguages().indexOf(it.key());
                if (slot >= 0) entry.folded[slot] = fold(text);
            }
            category.entries.append(std::move(entry));
        }
        out.append(std::move(category));
    }
    return out;
}

QCoro::Task<void> EmojiCatalog::load() {
    if (loaded_) co_return;
    // Waits in a loop because changed() is also emitted by markUsed() and toggleFavorite(), which
    // can happen before the load is done.
    if (loading_) {
        while (!loaded_) co_await qCoro(this, &EmojiCatalog::changed);
        co_return;
    }
    loading_ = true;
    co_await runLoad();
}

QCoro::Task<void> EmojiCatalog::runLoad() {
    QPointer<EmojiCatalog> self(this);
    const QString path = assetPath_;
    QFuture<EmojiParse> future = QtConcurrent::run(emojiParseFile, path);
    const EmojiParse parsed = co_await future;
    // The catalogue may have been destroyed while the worker was parsing.
    if (!self) co_return;
    // A failed load still goes on to set loaded_, with no categories: waiting callers are
    // released, and later load() calls return at once without another try.
    if (!parsed.error.isEmpty()) qCWarning(lcEmoji).noquote() << "quilta-emoji: " + parsed.error;
    categories_ = parsed.categories;
    index_.clear();
    // An emoji listed in two categories keeps the entry read last in the index; both stay in their
    // categories.
    for (const EmojiCategory& c : categories_)
        for (const EmojiEntry& e : c.entries) index_.insert(e.emoji, e);
    if (Prefs::I().contains(kEmojiRecentKey)) recent_ = Prefs::I().getStringList(kEmojiRecentKey).mid(0, kMaxRecent);
    if (Prefs::I().contains(kEmojiFavoritesKey)) favorites_ = Prefs::I().getStringList(kEmojiFavoritesKey);
    // Set before the signal, since the callers waiting in load() test it when changed() wakes
    // them.
    loaded_ = true;
    loading_ = false;
    emit changed();
}

std::optional<EmojiEntry> EmojiCatalog::entry(const QString& emoji) const {
    const auto it = index_.constFind(emoji);
    if (it == index_.constEnd()) return std::nullopt;
    return *it;
}

// Moves the emoji to the front without duplicating it: using C with A, B, C stored gives C, A, B.
// With 36 stored, a new one pushes out the oldest.
QCoro::Task<void> EmojiCatalog::markUsed(QString emoji) {
    QStringList next{emoji};
    for (const QString& e : recent_)
        if (e != emoji) next.append(e);
    recent_ = next.mid(0, kMaxRecent);
    emit changed();
    Prefs::I().setStringList(kEmojiRecentKey, recent_);
    co_return;
}

QCoro::Task<bool> EmojiCatalog::toggleFavorite(QString emoji) {
    const bool add = !favorites_.contains(emoji);
    if (add) favorites_.append(emoji);
    else favorites_.removeAll(emoji);
    emit changed();
    Prefs::I().setStringList(kEmojiFavoritesKey, favorites_);
    co_return add;
}

// The order defines the slots of EmojiEntry::folded, "pt" being 0 and "ja" 1. Parsing and
// searching both take their slots from here.
const QStringList& EmojiCatalog::searchLanguages() {
    static const QStringList languages{QStringLiteral("pt"), QStringLiteral("ja"), QStringLiteral("en"), QStringLiteral("es"),
                                       QStringLiteral("tl"), QStringLiteral("vi"), QStringLiteral("zh")};
    return languages;
}

QList<EmojiEntry> EmojiCatalog::search(const QString& query) const {
    const QString q = fold(query.trimmed());
    if (q.isEmpty()) return {};
    // Slots to scan, without repeats. Portuguese, Japanese and English always take part; the other
    // languages do so only when AppLang reports one of them.
    QList<qsizetype> searchOrder;
    for (const QString& l : {AppLang::current(), AppLang::baseCode(), QStringLiteral("pt"), QStringLiteral("ja"),
                             QStringLiteral("en")}) {
        const qsizetype slot = searchLanguages().indexOf(l);
        if (slot >= 0 && !searchOrder.contains(slot)) searchOrder.append(slot);
    }
    // A query holding the separator would match across two names: it matches nothing.
    if (q.contains(QLatin1Char('|'))) return {};
    // One bucket for each rank. The pointers refer into categories_, which stays unchanged during
    // this synchronous call.
    QList<const EmojiEntry*> ranked[3];
    for (const EmojiCategory& c : categories_) {
        for (const EmojiEntry& e : c.entries) {
            int rank = 3;
            for (const qsizetype slot : searchOrder) {
                if (slot >= e.folded.size()) continue;
                // One scan over the joined names: at the very start the first name begins with the
                // query (0); after a "|" or a space another name or a word does (1); elsewhere the
                // query is inside a name (2).
                const QString& names = e.folded.at(slot);
                // For "cat" in "wildcat|cat face", the hit at 4 follows a "d" and gives rank 2;
                // the next, at 8, follows the separator and gives 1. Scanning stops there, because
                // only a hit at 0 could do better.
                for (qsizetype at = names.indexOf(q); at >= 0 && rank > 0; at = names.indexOf(q, at + 1)) {
                    if (at == 0) {
                        rank = 0;
                    } else {
                        const QChar before = names.at(at - 1);
                        rank = std::min(rank, before == QLatin1Char('|') || before == QLatin1Char(' ') ? 1 : 2);
                        if (rank == 1) break;
                    }
                }
                // The best rank across languages counts, so a perfect one ends the scan of the
                // remaining slots.
                if (rank == 0) break;
            }
            if (rank < 3) ranked[rank].append(&e);
        }
    }
    QList<EmojiEntry> out;
    for (const auto& group : ranked)
        for (const EmojiEntry* e : group) {
            // Buckets are emptied in rank order, so the limit cuts off the weakest matches first.
            if (out.size() == kMaxResults) return out;
            out.append(*e);
        }
    return out;
}

}  // namespace quilta

#pragma once
// The tables behind the look-ups of i18n.h and their run-time indexes. The process uses the
// built-in tables; tests may install a catalog over tables of their own.
#include "app_export.h"
#include "core/text/i18n.h"

#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QString>

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace quilta::l10n {
struct TextTable;
}

namespace quilta {

// One language's tables; a null pointer means the language has no such table.
struct TextSources {
    const l10n::TextTable* s = nullptr;
    const l10n::TextTable* w = nullptr;
    const l10n::TextTable* plural = nullptr;     // rows "key|form"
    const l10n::TextTable* phrase = nullptr;     // English → translation
    const l10n::TextTable* mold = nullptr;       // English template → translated template
    const l10n::TextTable* overrides = nullptr;  // English → translation, wins over everything
};

class QUILTA_APP_EXPORT TextCatalog {
public:
    explicit TextCatalog(QHash<QString, TextSources> sources);
    ~TextCatalog();
    TextCatalog(const TextCatalog&) = delete;
    TextCatalog& operator=(const TextCatalog&) = delete;

    static TextCatalog& I();
    static QHash<QString, TextSources> builtInSources();
    static void installForTest(std::unique_ptr<TextCatalog> catalog);
    static void resetForTest();

    QString tr(const QString& pt, const QString& ja, const QString& en);
    QString extra(const QString& english);
    QString s(const QString& key, const QVariantList& args);
    QString w(const QString& key, const NamedValues& values);
    QString plural(qint64 count);
    int memoSize(const QString& code) const;

private:
    using Index = QHash<QString, QString>;
    using Forms = QList<QPair<QString, QString>>;
    using PluralIndex = QHash<QString, Forms>;
    enum class Kind { Pt, Ja, En, Extra };

    struct Mold {
        QRegularExpression pattern;
        QString translated;
        QList<int> order;  // placeholder numbers in the order they occur in the English template
        qsizetype patternLength = 0;
    };

    struct Lang {
        QString code;
        Kind kind = Kind::Extra;
        bool sReady = false, wReady = false, pluralReady = false, phraseReady = false;
        std::vector<const Index*> sChain, wChain;
        std::vector<const PluralIndex*> pluralChain;
        const Index* overrides = nullptr;  // base languages only
        Index phrase;                      // extra languages: phrase rows with the override rows laid over
        Index memo;
        std::optional<std::vector<Mold>> molds;
    };

    Lang& current();
    Lang& lang(const QString& code);
    TextSources sourcesOf(const QString& code) const;
    const Index* index(const l10n::TextTable* table);
    const PluralIndex* pluralIndex(const l10n::TextTable* table);
    QString extraIn(Lang& lang, const QString& english);
    void preparePhrase(Lang& lang);
    const std::vector<Mold>& moldsOf(Lang& lang);

    QHash<QString, TextSources> sources_;
    QHash<QString, std::shared_ptr<Lang>> langs_;
    std::unordered_map<const l10n::TextTable*, std::unique_ptr<Index>> indexes_;
    std::unordered_map<const l10n::TextTable*, std::unique_ptr<PluralIndex>> pluralIndexes_;

    // The language of the last look-up; the held snapshot keeps its address from being reused.
    std::shared_ptr<const QString> currentHold_;
    const QString* currentAddr_ = nullptr;
    Lang* current_ = nullptr;
};

}  // namespace quilta

/*
 * Answers text look-ups from tables of key and text rows, building hashes, chains and patterns on
 * first use. Each look-up starts at current(), which yields the Lang record of the UI language
 * with its caches. tr and extra lead to extraIn, which tries exact phrases, then remembered
 * results, then molds; s, w and plural walk a chain of tables from the language itself to its
 * fallbacks. Look-ups write to these caches without a lock, so a catalog must not be used from two
 * threads at once.
 */
#include "core/text/text_catalog.h"

#include "l10n/extra_tables.h"
#include "l10n/text_table.h"

#include <algorithm>

namespace quilta {

namespace {

std::unique_ptr<TextCatalog>& textCatalogSlot() {
    static std::unique_ptr<TextCatalog> catalog;
    return catalog;
}

// Finds numbered placeholders such as "{0}", both in the English side of a mold and in its
// translation. Named ones such as "{max}" do not match and belong to w.
const QRegularExpression& placeholderPattern() {
    static const QRegularExpression re(QStringLiteral("\\{(\\d+)\\}"));
    return re;
}

}  // namespace

TextCatalog::TextCatalog(QHash<QString, TextSources> sources) : sources_(std::move(sources)) {}

TextCatalog::~TextCatalog() = default;

QHash<QString, TextSources> TextCatalog::builtInSources() {
    using namespace l10n;
    QHash<QString, TextSources> all;
    // These three languages have no phrase, mold or override table, since tr gets their texts from
    // the caller. index() turns the null pointers into null results.
    all.insert(QStringLiteral("pt"), {&sTablePt(), &wTablePt(), &pluralTablePt(), nullptr, nullptr, nullptr});
    all.insert(QStringLiteral("ja"), {&sTableJa(), &wTableJa(), &pluralTableJa(), nullptr, nullptr, nullptr});
    all.insert(QStringLiteral("en"), {&sTableEn(), &wTableEn(), &pluralTableEn(), nullptr, nullptr, nullptr});
    all.insert(QStringLiteral("tl"), {&sTableTl(), &wTableTl(), &pluralTableTl(), &phraseTableTl(), &moldTableTl(), &overrideTableTl()});
    all.insert(QStringLiteral("zh"), {&sTableZh(), &wTableZh(), &pluralTableZh(), &phraseTableZh(), &moldTableZh(), &overrideTableZh()});
    all.insert(QStringLiteral("vi"), {&sTableVi(), &wTableVi(), &pluralTableVi(), &phraseTableVi(), &moldTableVi(), &overrideTableVi()});
    all.insert(QStringLiteral("es"), {&sTableEs(), &wTableEs(), &pluralTableEs(), &phraseTableEs(), &moldTableEs(), &overrideTableEs()});
    return all;
}

TextCatalog& TextCatalog::I() {
    auto& s = textCatalogSlot();
    if (!s) s = std::make_unique<TextCatalog>(builtInSources());
    return *s;
}

// Destroys the previous catalog with its indexes and memos, so a reference from an earlier I()
// must not be used afterwards.
void TextCatalog::installForTest(std::unique_ptr<TextCatalog> catalog) { textCatalogSlot() = std::move(catalog); }

void TextCatalog::resetForTest() { textCatalogSlot().reset(); }

TextSources TextCatalog::sourcesOf(const QString& code) const { return sources_.value(code); }

// Builds the hash of a table once and finds it again by the table's address, so a table must
// outlive the catalog and keep its rows unchanged. Each hash is held by pointer, so the address
// handed out to the chains stays good while indexes_ grows.
const TextCatalog::Index* TextCatalog::index(const l10n::TextTable* table) {
    if (!table) return nullptr;
    auto it = indexes_.find(table);
    if (it != indexes_.end()) return it->second.get();
    auto built = std::make_unique<Index>();
    built->reserve(qsizetype(table->size));
    for (std::size_t i = 0; i < table->size; ++i) {
        const l10n::TextRow& row = table->rows[i];
        if (!row.key || !*row.key) continue;  // placeholder rows of an unfilled table
        const QString key = QString::fromUtf8(row.key);
        // The first row of a repeated key wins; a plain insert would let the last one replace it.
        if (!built->contains(key)) built->insert(key, QString::fromUtf8(row.text ? row.text : ""));
    }
    return indexes_.emplace(table, std::move(built)).first->second.get();
}

const TextCatalog::PluralIndex* TextCatalog::pluralIndex(const l10n::TextTable* table) {
    if (!table) return nullptr;
    auto it = pluralIndexes_.find(table);
    if (it != pluralIndexes_.end()) return it->second.get();
    auto built = std::make_unique<PluralIndex>();
    for (std::size_t i = 0; i < table->size; ++i) {
        const l10n::TextRow& row = table->rows[i];
        if (!row.key || !*row.key) continue;
        const QString full = QString::fromUtf8(row.key);
        const qsizetype bar = full.indexOf(QLatin1Char('|'));
        // "outbox_pending|one" splits into the key "outbox_pending" and the form "one"; a key
        // without a bar counts as the form "other".
        const QString key = bar < 0 ? full : full.left(bar);
        const QString form = bar < 0 ? QStringLiteral("other") : full.mid(bar + 1);
        Forms& forms = (*built)[key];
        const bool known = std::any_of(forms.cbegin(), forms.cend(), [&](const auto& f) { return f.first == form; });
        // Forms stay in table order, which plural() relies on when it falls back to the first one.
        if (!known) forms.append({form, QString::fromUtf8(row.text ? row.text : "")});
    }
    return pluralIndexes_.emplace(table, std::move(built)).first->second.get();
}

TextCatalog::Lang& TextCatalog::lang(const QString& code) {
    auto it = langs_.find(code);
    if (it != langs_.end()) return **it;
    // Held by shared pointer, so references and current_ stay valid when langs_ grows. A code
    // other than pt, ja or en becomes an extra language, even without tables.
    auto made = std::make_shared<Lang>();
    made->code = code;
    if (code == QLatin1String("pt")) made->kind = Kind::Pt;
    else if (code == QLatin1String("ja")) made->kind = Kind::Ja;
    else if (code == QLatin1String("en")) made->kind = Kind::En;
    else made->kind = Kind::Extra;
    langs_.insert(code, made);
    return *made;
}

TextCatalog::Lang& TextCatalog::current() {
    const Observable<QString>& code = AppLang::code();
    const QString* addr = &code.value();
    // Comparing addresses saves a hash look-up for each text. It works because currentHold_ keeps
    // the snapshot alive: its address cannot be reused for another language while it is compared
    // here.
    if (addr != currentAddr_ || !current_) {
        currentHold_ = code.snapshot();
        currentAddr_ = currentHold_.get();
        current_ = &lang(*currentHold_);
    }
    return *current_;
}

QString TextCatalog::tr(const QString& pt, const QString& ja, const QString& en) {
    Lang& l = current();
    // The three built-in languages return the caller's text at once, without a look at the
    // overrides; those count for them only in extra().
    switch (l.kind) {
    case Kind::Ja: return ja;
    case Kind::En: return en;
    case Kind::Pt: return pt;
    case Kind::Extra: break;
    }
    return extraIn(l, en);
}

QString TextCatalog::extra(const QString& english) { return extraIn(current(), english); }

void TextCatalog::preparePhrase(Lang& l) {
    if (l.phraseReady) return;
    l.phraseReady = true;
    const TextSources src = sourcesOf(l.code);
    if (l.kind != Kind::Extra) {
        l.overrides = index(src.overrides);
        return;
    }
    // The override rows are consulted before the phrase rows, so laying them over the phrase
    // rows answers both with one look-up.
    if (const Index* phrase = index(src.phrase)) l.phrase = *phrase;
    // l.phrase is a copy, so these inserts leave the cached index of the phrase table as it was.
    if (const Index* overrides = index(src.overrides)) {
        for (auto it = overrides->cbegin(); it != overrides->cend(); ++it) l.phrase.insert(it.key(), it.value());
    }
}

// Turns each mold row into a pattern with one group per placeholder and notes in order which
// number each group stands for. The key "{1} of {0}" gives two groups and the order 1, 0. Built
// once per language.
const std::vector<TextCatalog::Mold>& TextCatalog::moldsOf(Lang& l) {
    if (l.molds) return *l.molds;
    std::vector<Mold> molds;
    const l10n::TextTable* table = sourcesOf(l.code).mold;
    for (std::size_t i = 0; table && i < table->size; ++i) {
        const l10n::TextRow& row = table->rows[i];
        if (!row.key || !*row.key) continue;
        const QString english = QString::fromUtf8(row.key);
        Mold mold;
        mold.translated = QString::fromUtf8(row.text ? row.text : "");
        QString pattern = QStringLiteral("^");
        qsizetype last = 0;
        auto it = placeholderPattern().globalMatch(english);
        while (it.hasNext()) {
            const auto m = it.next();
            const QString literal = english.mid(last, m.capturedStart() - last);
            // Escaped so that characters such as "." or "?" in the English text match only
            // themselves.
            if (!literal.isEmpty()) pattern += QRegularExpression::escape(literal);
            // The lazy group takes as little as it can: "{0} in {1}" against "a in b in c"
            // captures "a" and "b in c".
            pattern += QStringLiteral("(.*?)");
            bool ok = false;
            const int n = m.captured(1).toInt(&ok);
            // An unreadable number still adds an entry, because positions in order must stay in
            // step with the capture groups.
            mold.order.append(ok ? n : -1);
            last = m.capturedEnd();
        }
        pattern += QRegularExpression::escape(english.mid(last)) + QStringLiteral("$");
        mold.patternLength = pattern.size();
        // "$" would also match before a final line break; the whole text must match.
        const QString inner = pattern.mid(1, pattern.size() - 2);
        // The option lets a captured value contain line breaks.
        mold.pattern = QRegularExpression(QRegularExpression::anchoredPattern(inner),
                                          QRegularExpression::DotMatchesEverythingOption);
        mold.pattern.optimize();
        molds.push_back(std::move(mold));
    }
    // Longer patterns are tried first, so "{0} new messages" wins over a bare "{0}", which would
    // match any text. Equal lengths keep their table order.
    std::stable_sort(molds.begin(), molds.end(),
                     [](const Mold& a, const Mold& b) { return a.patternLength > b.patternLength; });
    l.molds = std::move(molds);
    return *l.molds;
}

QString TextCatalog::extraIn(Lang& l, const QString& english) {
    preparePhrase(l);
    if (l.kind != Kind::Extra) {
        if (l.overrides) {
            auto hit = l.overrides->constFind(english);
            if (hit != l.overrides->cend()) return *hit;
        }
        return english;
    }
    auto hit = l.phrase.constFind(english);
    if (hit != l.phrase.cend()) return *hit;
    auto memo = l.memo.constFind(english);
    if (memo != l.memo.cend()) return *memo;

    // Stays the English text when no mold fits. That result is remembered too, so an untranslated
    // text does not run through all the patterns again.
    QString result = english;
    for (const Mold& mold : moldsOf(l)) {
        const QRegularExpressionMatch match = mold.pattern.match(english);
        if (!match.hasMatch()) continue;
        const int groups = mold.pattern.captureCount();
        QString out;
        qsizetype last = 0;
        auto it = placeholderPattern().globalMatch(mold.translated);
        while (it.hasNext()) {
            const auto m = it.next();
            out += QStringView(mold.translated).mid(last, m.capturedStart() - last);
            bool ok = false;
            const int n = m.captured(1).toInt(&ok);
            // Finds the group by number, not by position. With the key "{1} of {0}" and the
            // translation "{0}/{1}", "3 of 10" gives "10/3": number 0 is at index 1 of order, so
            // it takes capture 2. A number the key does not have stays in the text as written.
            const qsizetype i = ok ? mold.order.indexOf(n) : -1;
            if (i >= 0 && i < groups) out += match.captured(int(i) + 1);
            else out += m.captured(0);
            last = m.capturedEnd();
        }
        out += QStringView(mold.translated).mid(last);
        result = out;
        break;
    }
    // Checked before the insert, so the memo can reach 4001 entries; the next new text then
    // empties it and becomes its only entry.
    if (l.memo.size() > ExtraTr::kMemoLimit) l.memo.clear();
    l.memo.insert(english, result);
    return result;
}

QString TextCatalog::s(const QString& key, const QVariantList& args) {
    Lang& l = current();
    if (!l.sReady) {
        l.sReady = true;
        const QString& own = l.code;
        const QString fallback = l.kind == Kind::Extra ? QStringLiteral("en") : QStringLiteral("pt");
        // An extra language falls back to English only, Japanese and English fall back to
        // Portuguese, and Portuguese has no fallback.
        l.sChain = {index(sourcesOf(own).s)};
        if (fallback != own) l.sChain.push_back(index(sourcesOf(fallback).s));
    }
    for (const Index* idx : l.sChain) {
        if (!idx) continue;
        auto hit = idx->constFind(key);
        if (hit != idx->cend()) return fillPrintfArgs(*hit, args);
    }
    return fillPrintfArgs(key, args);
}

QString TextCatalog::w(const QString& key, const NamedValues& values) {
    Lang& l = current();
    if (!l.wReady) {
        l.wReady = true;
        QStringList order;
        if (l.kind == Kind::Extra) order << l.code;
        // Unlike in s, the chain may have three steps: vi, en, pt for Vietnamese and ja, en, pt
        // for Japanese. Portuguese gets pt, en. removeDuplicates keeps the first place of each
        // code.
        order << (l.kind == Kind::Ja || l.kind == Kind::Pt ? l.code : QStringLiteral("en"));
        order << QStringLiteral("en") << QStringLiteral("pt");
        order.removeDuplicates();
        for (const QString& c : order) l.wChain.push_back(index(sourcesOf(c).w));
    }
    QString text = key;
    for (const Index* idx : l.wChain) {
        if (!idx) continue;
        auto hit = idx->constFind(key);
        if (hit != idx->cend()) {
            text = *hit;
            break;
        }
    }
    // Each pair runs over the whole text as the earlier ones left it, so a value that itself
    // contains "{max}" is filled by a later "max" pair.
    for (const auto& [name, value] : values) {
        text.replace(QLatin1Char('{') + name + QLatin1Char('}'), textForm(value));
    }
    return text;
}

QString TextCatalog::plural(qint64 count) {
    Lang& l = current();
    if (!l.pluralReady) {
        l.pluralReady = true;
        const QString fallback = l.kind == Kind::Extra ? QStringLiteral("en") : QStringLiteral("pt");
        l.pluralChain = {pluralIndex(sourcesOf(l.code).plural)};
        if (fallback != l.code) l.pluralChain.push_back(pluralIndex(sourcesOf(fallback).plural));
    }
    static const QString key = QStringLiteral("outbox_pending");
    const Forms* forms = nullptr;
    for (const PluralIndex* idx : l.pluralChain) {
        if (!idx) continue;
        auto hit = idx->constFind(key);
        // Skipping an empty list guarantees that forms->first() below has an entry.
        if (hit != idx->cend() && !hit->isEmpty()) {
            forms = &*hit;
            break;
        }
    }
    if (!forms) return QString::number(count);
    auto pick = [&](const QString& name) -> const QString* {
        for (const auto& f : *forms)
            if (f.first == name) return &f.second;
        return nullptr;
    };
    // Only exactly 1 asks for "one"; 0, 2 and negative counts go to "other". If the table has no
    // "other", its first form serves, so a table with just "one" uses that for 5 as well.
    const QString* text = count == 1 ? pick(QStringLiteral("one")) : nullptr;
    if (!text) text = pick(QStringLiteral("other"));
    if (!text) text = &forms->first().second;
    return fillPrintfArgs(*text, {count});
}

int TextCatalog::memoSize(const QString& code) const {
    // Searches without lang(), so asking does not create a record; a language not used yet gives
    // 0.
    auto it = langs_.constFind(code);
    return it == langs_.cend() ? 0 : int((*it)->memo.size());
}

}  // namespace quilta

/*
 * Classifies a short text by script first and by vocabulary second. The text is cleared of code,
 * addresses and file names, then its Japanese and Latin characters are counted and weighed against
 * each other. Text in which the Latin share clearly wins goes on to a word count against a
 * Portuguese and an English list, and the auto-translate decision is made from the resulting label
 * alone. The patterns and word lists are built once, on first use, and are read-only afterwards.
 */
#include "core/text/text_lang.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QStringView>

#include <array>
#include <string>
#include <string_view>
#include <unordered_set>

namespace quilta {

namespace {

// Word sets looked up by a view of the word being scanned, without building a QString per word.
struct WordHash {
    using is_transparent = void;
    // Stored keys and looked-up views both pass through this one operator, so equal text hashes
    // equally. The lookup by view needs is_transparent here and the transparent std::equal_to<> in
    // the set.
    std::size_t operator()(std::u16string_view v) const noexcept { return std::hash<std::u16string_view>{}(v); }
};
using WordSet = std::unordered_set<std::u16string, WordHash, std::equal_to<>>;

// The positions in strip are a contract with stripNonProse, which picks patterns by index. A
// pattern inserted in the middle shifts the later ones.
struct Patterns {
    std::array<QRegularExpression, 7> strip;
    WordSet ptWords;
    WordSet enWords;
};

const Patterns& patterns() {
    static const Patterns p = [] {
        using RE = QRegularExpression;
        const auto uni = RE::UseUnicodePropertiesOption;
        const auto ci = RE::UseUnicodePropertiesOption | RE::CaseInsensitiveOption;
        // A fence without a closing mark runs to the end of the text. The file-name pattern's
        // trailing lookahead makes the engine try the longer endings, so "ts" does not match
        // inside "tsx".
        Patterns made{
            {RE(QStringLiteral("```[\\s\\S]*?(?:```|\\z)"), uni),
             RE(QStringLiteral("`[^`\\r\\n]*`"), uni),
             RE(QStringLiteral("(?:https?://|www\\.)\\S+"), ci),
             RE(QStringLiteral("[\\p{L}\\p{N}_.+\\-]+@[\\p{L}\\p{N}_\\-]+(?:\\.[\\p{L}\\p{N}_\\-]+)+"), uni),
             RE(QStringLiteral("@[\\p{L}\\p{N}_.\\-]+"), uni),
             RE(QStringLiteral("[A-Za-z0-9_.~\\-]*[/\\\\][A-Za-z0-9_.~\\-/\\\\]+"), uni),
             RE(QStringLiteral("(?<![\\p{L}\\p{N}_\\-])[\\p{L}\\p{N}_\\-]+\\.(?:php|ts|tsx|js|jsx|mjs|json|md|png|jpg|jpeg|"
                               "gif|webp|svg|pdf|apk|aab|ipa|dmg|exe|zip|gz|sh|py|txt|csv|xls|xlsx|doc|docx|ppt|pptx|"
                               "htm|html|css|yml|yaml|log|sql|bak|env|conf|mp4|mp3|wav|cpp)(?![\\p{L}\\p{N}_])"),
                ci)},
            {},
            {}};
        for (auto& re : made.strip) re.optimize();
        const char* pt[] = {
            "de", "da", "das", "dos", "em", "na", "nas", "nos", "o", "os", "e", "é", "um", "uma", "que", "não", "nao",
            "para", "pra", "pro", "com", "por", "mas", "você", "voce", "vc", "está", "esta", "isso", "isto", "também",
            "tambem", "já", "mais", "muito", "obrigado", "obrigada", "olá", "ola", "tudo", "sim", "foi", "ficou", "tem",
            "fazer", "depois", "quando", "como", "onde", "porque", "então", "entao", "agora", "só", "sem", "vai", "vou",
            "eu", "ele", "ela", "meu", "minha", "seu", "sua", "aqui", "ainda", "ao", "aos", "pelo", "pela", "num", "numa",
            "bom", "dia", "tá", "ta", "né", "kkk", "blz", "oi", "sobre", "alguma", "algum", "coisa", "hoje", "ontem",
            "amanhã", "são", "ser", "estou", "estava", "fiz", "faz", "ver", "vez", "cada", "mesmo", "outro", "outra",
            "nada", "bem", "aí", "lá", "deve", "pode", "preciso", "todos", "todas", "essa", "esse", "este", "nossa",
            "nosso", "se", "sei", "tô", "gente"};
        const char* en[] = {
            "the", "and", "you", "is", "are", "was", "were", "please", "thanks", "thank", "hello", "hi", "with", "for",
            "what", "would", "can", "this", "that", "of", "to", "in", "it", "on", "have", "has", "not", "will", "be",
            "i", "we", "they", "my", "your", "our", "from", "at", "by", "an", "or", "but", "if", "all", "just", "there",
            "which", "been", "should", "could", "yes", "its", "it's", "did", "does", "how", "when", "where", "why",
            "still", "only", "also", "into", "than", "then", "now", "new", "about", "some", "something", "today",
            "tomorrow", "yesterday", "need", "see", "get", "got", "make", "these", "those", "their", "here", "after",
            "before", "because", "so"};
        // Entries must be lower case, since the scan lowers each word before looking it up; an
        // entry with a capital would not match.
        for (const char* word : pt) made.ptWords.insert(QString::fromUtf8(word).toStdU16String());
        for (const char* word : en) made.enWords.insert(QString::fromUtf8(word).toStdU16String());
        return made;
    }();
    return p;
}

// Lower-case forms suffice because latinKind passes lowered words. é is not in the set, so
// "coração" counts as Portuguese through its ç while "café" does not count through its accent.
bool isPtAccent(char32_t c) {
    switch (c) {
    case U'ã': case U'õ': case U'ç': case U'â': case U'ê': case U'ô':
    case U'á': case U'í': case U'ó': case U'ú': case U'à':
        return true;
    default:
        return false;
    }
}

bool isHira(char32_t c) { return c >= 0x3041 && c <= 0x309F; }

// Takes katakana, including the half-width forms, as well as ideographs. The middle dot U+30FB and
// the long-vowel mark U+30FC fall in the gap between the first two ranges and are not counted.
bool isKanji(char32_t c) {
    return (c >= 0x30A1 && c <= 0x30FA) || (c >= 0x30FD && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) ||
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF66 && c <= 0xFF9D);
}

// The gaps at 0xD7 and 0xF7 leave out the multiplication and division signs.
bool isLatin(char32_t c) {
    return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x24F);
}

// Lower case of one code point for the word comparison (simple case mapping, ASCII fast path).
char32_t lowerOf(char32_t c) {
    if (c < 0x80) return (c >= U'A' && c <= U'Z') ? c + 32 : c;
    return QChar::toLower(c);
}

void appendCodePoint(std::u16string& out, char32_t c) {
    if (QChar::requiresSurrogates(c)) {
        out += QChar::highSurrogate(c);
        out += QChar::lowSurrogate(c);
    } else {
        out += char16_t(c);
    }
}

// Gives the language with more word hits, and "latin" on a tie, which includes no hits at all. For
// "você is here" the count is pt 1 and en 2, so the result is "en".
QString latinKind(const QString& stripped) {
    const Patterns& p = patterns();
    int pt = 0, en = 0;
    std::u16string word;
    auto finish = [&] {
        // Apostrophes at either end do not belong to the word.
        std::u16string_view piece(word);
        while (!piece.empty() && piece.front() == u'\'') piece.remove_prefix(1);
        while (!piece.empty() && piece.back() == u'\'') piece.remove_suffix(1);
        if (!piece.empty()) {
            if (p.ptWords.find(piece) != p.ptWords.end()) {
                ++pt;
            } else {
                // Accents are tried only for words missing from the list, and the loop stops at
                // the first one, so a word adds at most one to pt.
                for (const char16_t c : piece) {
                    if (isPtAccent(c)) {
                        ++pt;
                        break;
                    }
                }
            }
            if (p.enWords.find(piece) != p.enWords.end()) ++en;
        }
        // The view piece points into word, so the clearing has to stay after its last use.
        word.clear();
    };
    // Words are runs of letters and apostrophes, compared in lower case.
    const qsizetype n = stripped.size();
    for (qsizetype i = 0; i < n;) {
        char32_t c = stripped.at(i).unicode();
        qsizetype len = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < n && stripped.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(stripped.at(i), stripped.at(i + 1));
            len = 2;
        }
        // Setting bit 0x20 folds A-Z onto a-z, so one range test covers both cases of ASCII
        // letters.
        const bool letter = c < 0x80 ? ((c | 0x20) >= U'a' && (c | 0x20) <= U'z') : QChar::isLetter(c);
        if (c == U'\'' || letter) appendCodePoint(word, lowerOf(c));
        else if (!word.empty()) finish();
        i += len;
    }
    // A word that ends with the text has no separator after it to trigger finish.
    if (!word.empty()) finish();
    if (pt > en) return QStringLiteral("pt");
    if (en > pt) return QStringLiteral("en");
    return QStringLiteral("latin");
}

}  // namespace

QString stripNonProse(const QString& text) {
    // Each step works on the result of the one before, so the order matters. Fences go before
    // inline code, whose pattern stops at a line break and would leave multi-line code behind. Web
    // addresses go before paths, whose pattern would leave "https:" to be counted as Latin
    // letters.
    QString out = text;
    static const QString space = QStringLiteral(" ");
    const auto& strip = patterns().strip;
    // Each pattern needs a character that most chat texts lack; checking for it first keeps the
    // common short message off the regular-expression engine.
    if (out.contains(QLatin1String("```"))) out.replace(strip[0], space);
    if (out.contains(QLatin1Char('`'))) out.replace(strip[1], space);
    // This test is wider than the pattern: another scheme with "://" gets through it, but the
    // pattern then finds nothing to replace.
    if (out.contains(QLatin1String("://")) || out.contains(QLatin1String("www."), Qt::CaseInsensitive))
        out.replace(strip[2], space);
    // E-mail addresses go first; the mention pattern would take only the part from the @ sign on
    // and leave the name before it as prose.
    if (out.contains(QLatin1Char('@'))) {
        out.replace(strip[3], space);
        out.replace(strip[4], space);
    }
    // Any two pieces joined by a slash count as a path, so "and/or" is removed as well.
    if (out.contains(QLatin1Char('/')) || out.contains(QLatin1Char('\\'))) out.replace(strip[5], space);
    if (out.contains(QLatin1Char('.'))) out.replace(strip[6], space);
    return out;
}

TextLangInfo detectTextLangInfo(const QString& text) {
    const QString s = stripNonProse(text);
    qint64 h = 0, k = 0, l = 0;
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = s.at(i).unicode();
        // ASCII is settled here without the range tests; digits, spaces and punctuation add to no
        // count.
        if (c < 0x80) {
            if ((c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z')) ++l;
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < n && s.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(s.at(i), s.at(i + 1));
            ++i;
        }
        if (isHira(c)) ++h;
        else if (isKanji(c)) ++k;
        else if (isLatin(c)) ++l;
    }
    // Without Japanese characters, three Latin letters are needed: "ok" gives the empty result,
    // "sim" goes on. A single Japanese character is enough to pass.
    if (h + k == 0 && l <= 2) return {QString()};
    // Three hiragana, one kanji and three Latin letters give j = 5.4 + 1.2 = 6.6 and r = 6.6 /
    // 9.6, about 0.69, hence "ja". Two hiragana with four Latin letters give 3.6 / 7.6, about
    // 0.47, hence "mixed"; with six letters r is 0.375 and the words decide.
    const double j = 1.8 * double(h) + 1.2 * double(k);
    const double r = (j + double(l)) == 0 ? 0.0 : j / (j + double(l));
    if (r >= 0.6) return {QStringLiteral("ja")};
    if (r > 0.4) return {QStringLiteral("mixed")};
    return {latinKind(s)};
}

QString detectTextLang(const QString& text) { return detectTextLangInfo(text).lang; }

bool worthAutoTranslate(const QString& text, const QString& target) {
    const QString t = target == QLatin1String("jp") ? QStringLiteral("ja") : target;
    const QString lang = detectTextLang(text);
    // A firmly detected language is worth translating whenever it differs from the target,
    // whatever the target is.
    if (lang == QLatin1String("ja") || lang == QLatin1String("pt") || lang == QLatin1String("en")) return lang != t;
    // "latin" text may already be in a Latin-script target language, so only a Japanese target
    // says yes. "mixed" and empty results are left untranslated.
    if (lang == QLatin1String("latin")) return t == QLatin1String("ja");
    return false;
}

}  // namespace quilta

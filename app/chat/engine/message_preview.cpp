/*
 * Reduces a message to one line of plain text. usefulPreviewLine passes the text line by line
 * through cleanLine and returns the first result with a letter or digit, shortened by cut; a line
 * with only symbols waits as a fallback. messagePreview falls back from the body to the attachment
 * label and then to the media's alt text, and conversationPreview puts the stored preview before
 * the last message. The compiled patterns are the only state shared between calls, and they are
 * constant.
 */
#include "chat/engine/message_preview.h"

#include "chat/engine/message_delete.h"
#include "core/models/conversation.h"
#include "core/models/message.h"
#include "core/text/i18n.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>
#include <QtCore/QTextBoundaryFinder>

#include <algorithm>

namespace quilta {

namespace {

using RE = QRegularExpression;

// Patterns that begin with ^ expect a line already trimmed, as cleanLine passes it. With
// UseUnicodePropertiesOption, \s and \d also match characters outside ASCII.
struct Patterns {
    const RE fence{QStringLiteral("^(```|~~~)")};
    const RE rule{QStringLiteral("^([-*_=]\\s*){3,}$"), RE::UseUnicodePropertiesOption};
    // Matches the row under a table header, such as "|---|:--:|"; each cell needs at least two
    // dashes.
    const RE tableSep{QStringLiteral("^\\|?\\s*:?-{2,}:?\\s*(\\|\\s*:?-{2,}:?\\s*)*\\|?$"), RE::UseUnicodePropertiesOption};
    const RE hasWord{QStringLiteral("[\\p{L}\\p{N}]"), RE::UseUnicodePropertiesOption};
    // One character that is neither space, punctuation nor separator: letters, digits and emoji
    // qualify, "..." does not. The bar is excluded by name because Unicode classes it as a symbol,
    // not as punctuation.
    const RE hasSymbol{QStringLiteral("[^\\s\\p{P}\\p{Z}|]"), RE::UseUnicodePropertiesOption};

    // Zero-width spaces and word joiners; the joiners that shape a word or join an emoji stay.
    const RE zeroWidth{QStringLiteral("[\\x{200B}\\x{2060}\\x{FEFF}]")};
    const RE space{QStringLiteral("\\s+"), RE::UseUnicodePropertiesOption};
    const RE quote{QStringLiteral("^(>\\s*)+"), RE::UseUnicodePropertiesOption};
    const RE heading{QStringLiteral("^#{1,6}\\s*"), RE::UseUnicodePropertiesOption};
    const RE bullet{QStringLiteral("^([-*+\\x{2022}\\x{25AA}\\x{25E6}]|\\d{1,3}[.)])\\s+"), RE::UseUnicodePropertiesOption};
    const RE taskBox{QStringLiteral("^\\[[ xX]\\]\\s*"), RE::UseUnicodePropertiesOption};
    const RE image{QStringLiteral("!\\[([^\\]]*)\\]\\([^)]*\\)")};
    const RE link{QStringLiteral("\\[([^\\]]+)\\]\\([^)]*\\)")};
    const RE tag{QStringLiteral("<[^>\\n]{1,80}>")};
    const RE marks{QStringLiteral("\\*\\*|__|~~|`")};
    // Opening marks count only at the start or after a space or "(", so snake_case_name keeps its
    // underscores. The character after the closing mark is only looked at, not consumed; in "*a*
    // *b*" the space can therefore still introduce the second match.
    const RE emphasis{QStringLiteral("(^|[\\s(])[*_]([^\\s*_][^*_]*?)[*_](?=$|[\\s.,!?;:)])"),
                      RE::UseUnicodePropertiesOption};
};

const Patterns& patterns() {
    static const Patterns p;  // compiled once, on first use
    return p;
}

bool opensEmbedding(QChar c) { return c == QChar(0x202A) || c == QChar(0x202B) || c == QChar(0x202D) || c == QChar(0x202E); }
bool opensIsolate(QChar c) { return c >= QChar(0x2066) && c <= QChar(0x2068); }

// The text without the direction controls that are not paired: an embedding or override with
// no closing PDF, an isolate with no closing PDI, and closers with nothing to close. A PDI also
// ends the embeddings opened inside its isolate, which then count as unpaired. Left open, one
// would reverse or re-embed whatever is drawn after the line.
QString withPairedDirectionControls(const QString& text) {
    // Positions are appended in text order, so the last entry is the innermost open control.
    QList<qsizetype> open;     // positions of the controls not closed yet
    QList<qsizetype> unpaired;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (opensEmbedding(c) || opensIsolate(c)) {
            open.append(i);
        } else if (c == QChar(0x202C)) {
            // A PDF closes the innermost control only. If that is an isolate, the PDF cannot reach
            // an embedding outside it and counts as unpaired.
            if (!open.isEmpty() && opensEmbedding(text.at(open.last()))) open.removeLast();
            else unpaired.append(i);
        } else if (c == QChar(0x2069)) {
            qsizetype isolate = open.size() - 1;
            while (isolate >= 0 && !opensIsolate(text.at(open.at(isolate)))) --isolate;
            if (isolate < 0) {
                unpaired.append(i);
                continue;
            }
            // Whatever was opened after the isolate is unpaired; the isolate itself leaves the
            // list as paired. With an isolate at 0, an embedding at 1 and a PDI at 2, position 1
            // is removed from the text and 0 and 2 stay.
            unpaired.append(open.mid(isolate + 1));
            open.resize(isolate);
        }
    }
    unpaired.append(open);
    if (unpaired.isEmpty()) return text;
    // Closers were recorded as they were met and leftover openers at the end, so the positions are
    // out of order. The copy below needs them ascending.
    std::sort(unpaired.begin(), unpaired.end());
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    for (const qsizetype at : unpaired) {
        out += QStringView(text).mid(from, at - from);
        from = at + 1;
    }
    out += QStringView(text).mid(from);
    return out;
}

// Returns an empty string for a line that has nothing to show, which makes the caller go on to the
// next one. The steps depend on their order.
QString cleanLine(QString line, bool inFence) {
    const Patterns& p = patterns();
    line.remove(p.zeroWidth);
    line.replace(QChar(0x00A0), QLatin1Char(' ')).replace(QChar(0x3000), QLatin1Char(' '));
    line = line.trimmed();
    if (line.isEmpty()) return {};
    // Code keeps its characters: "# build" in a fence is not a heading. Only the white space is
    // collapsed.
    if (inFence) return withPairedDirectionControls(line.replace(p.space, QStringLiteral(" ")));
    if (p.tableSep.match(line).hasMatch()) return {};
    // "=" is a symbol in Unicode, so a line of "====" would otherwise pass the last test and could
    // become the preview.
    if (p.rule.match(line).hasMatch()) return {};
    // A table row shows its filled cells: "| Name | | Age |" becomes "Name · Age".
    if (line.startsWith(QLatin1Char('|'))) {
        QStringList cells;
        for (const QString& cell : line.split(QLatin1Char('|'))) {
            const QString t = cell.trimmed();
            if (!t.isEmpty()) cells.append(t);
        }
        line = cells.join(QStringLiteral(" \u00B7 "));
    }
    // Each of these four matches only at the start of the line, so each removal exposes the next
    // prefix: "> - [x] Done" becomes "- [x] Done", then "[x] Done", then "Done".
    line.remove(p.quote);
    line.remove(p.heading);
    line.remove(p.bullet);
    line.remove(p.taskBox);
    // Images go before links: the link pattern also matches inside an image and would leave its
    // "!" behind.
    line.replace(p.image, QStringLiteral("\\1"));
    line.replace(p.link, QStringLiteral("\\1"));
    line.remove(p.tag);
    line.remove(p.marks);
    line.replace(p.emphasis, QStringLiteral("\\1\\2"));
    // Entities are decoded after the tags are removed, so that escaped angle brackets show as text
    // instead of being taken for a tag.
    line.replace(QLatin1String("&nbsp;"), QLatin1String(" "))
        .replace(QLatin1String("&amp;"), QLatin1String("&"))
        .replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"));
    line = withPairedDirectionControls(line.replace(p.space, QStringLiteral(" "))).trimmed();
    return p.hasSymbol.match(line).hasMatch() ? line : QString();
}

// Each surrogate pair counts once; a surrogate without its partner counts as one too.
qsizetype codePoints(QStringView text) {
    qsizetype n = text.size();
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text[i].isHighSurrogate() && text[i + 1].isLowSurrogate()) --n, ++i;
    return n;
}

// At most `max` code points: whole characters as the eye sees them (grapheme clusters) up to
// `max` - 1, then "…". A first character longer than that on its own is cut on a code point.
QString cut(const QString& text, int max) {
    // A text never has more code points than UTF-16 units, so the cheap size test settles most
    // short lines without counting.
    if (text.size() <= max || codePoints(text) <= max) return text;
    qsizetype keepEnd = 0;
    qsizetype points = 0;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype from = 0, to = graphemes.toNextBoundary(); to > 0; from = to, to = graphemes.toNextBoundary()) {
        const qsizetype n = codePoints(QStringView(text).mid(from, to - from));
        // One place is reserved for the ellipsis: with max 5, "abcdefg" keeps "abcd" and becomes
        // "abcd…".
        if (points + n > max - 1) break;
        points += n;
        keepEnd = to;
    }
    // The first cluster alone did not fit. With max 1 this loop does not run either, and the
    // result is just "…".
    if (keepEnd == 0) {
        for (qsizetype i = 0; i < text.size() && points < max - 1; ++points)
            i = keepEnd = i + ((text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1);
    }
    // The cut can separate a direction control from its closer, so the pairing is checked again on
    // what is kept.
    QString kept = withPairedDirectionControls(text.left(keepEnd));
    while (!kept.isEmpty() && kept.back().isSpace()) kept.chop(1);
    return kept + QChar(0x2026);
}

QString named(const QString& label, const Message& m) {
    const QString name = m.attachmentName().trimmed();
    return name.isEmpty() ? label : label + QStringLiteral(" \u00B7 ") + name;
}

}  // namespace

QString usefulPreviewLine(const QString& text, int max) {
    if (text.trimmed().isEmpty()) return {};
    if (max < 1) max = 1;
    QString normal = text;
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const Patterns& p = patterns();
    QString fallback;
    bool inFence = false;
    for (const QString& raw : normal.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        // Either marker toggles the state, and the marker's line is skipped together with a
        // language name on it. After a fence that is never closed, the rest of the text is treated
        // as code.
        if (p.fence.match(line).hasMatch()) {
            inFence = !inFence;
            continue;
        }
        const QString clean = cleanLine(line, inFence);
        if (clean.isEmpty()) continue;
        if (p.hasWord.match(clean).hasMatch()) return cut(clean, max);
        // Only the first symbol line is remembered, and a later line with words still wins: "🎉"
        // followed by "Done" gives "Done".
        if (fallback.isEmpty() && p.hasSymbol.match(clean).hasMatch()) fallback = clean;
    }
    return fallback.isEmpty() ? QString() : cut(fallback, max);
}

// Location, sticker and GIF are tested before hasAttachment, so they get their label even without
// an attachment, and no file name is added to it.
QString attachmentPreviewLabel(const Message& m) {
    if (m.mediaType() == QLatin1String("location"))
        return QStringLiteral("\U0001F4CD ") + tr(QStringLiteral("Localização"), QStringLiteral("位置情報"), QStringLiteral("Location"));
    if (m.isSticker())
        return QStringLiteral("\U0001F49F ") + tr(QStringLiteral("Figurinha"), QStringLiteral("スタンプ"), QStringLiteral("Sticker"));
    if (m.isGif()) return QStringLiteral("\U0001F39E GIF");
    if (!m.hasAttachment()) return {};
    if (m.isImage())
        return named(QStringLiteral("\U0001F5BC ") + tr(QStringLiteral("Foto"), QStringLiteral("写真"), QStringLiteral("Photo")), m);
    if (m.isVideo())
        return named(QStringLiteral("\U0001F3AC ") + tr(QStringLiteral("Vídeo"), QStringLiteral("動画"), QStringLiteral("Video")), m);
    if (m.isAudio())
        return named(QStringLiteral("\U0001F3A4 ") + tr(QStringLiteral("Áudio"), QStringLiteral("音声"), QStringLiteral("Audio")), m);
    // Either sign is enough, and the name is compared in lower case: "Report.PDF" counts whatever
    // its MIME type.
    if (m.attachmentMime() == QLatin1String("application/pdf")
        || m.attachmentName().trimmed().toLower().endsWith(QLatin1String(".pdf")))
        return named(QStringLiteral("\U0001F4C4 PDF"), m);
    return named(QStringLiteral("\U0001F4CE ") + tr(QStringLiteral("Anexo"), QStringLiteral("添付ファイル"), QStringLiteral("Attachment")), m);
}

// The deleted state is tested first, so a body or attachment still held by the message is not
// shown.
QString messagePreview(const Message& m) {
    if (m.isDeleted()) return deletedPlaceholderText();
    const QString line = usefulPreviewLine(m.body());
    if (!line.isEmpty()) return line;
    const QString label = attachmentPreviewLabel(m);
    if (!label.isEmpty()) return label;
    return usefulPreviewLine(m.mediaAlt());
}

QString conversationPreview(const Conversation& conversation, const std::optional<Message>& last) {
    // The stored preview is cleaned like a message body; `last` is consulted only when nothing
    // useful remains of it.
    const QString line = usefulPreviewLine(localizeDeletedPreview(conversation.lastMessagePreview()));
    if (!line.isEmpty()) return line;
    return last ? messagePreview(*last) : QString();
}

}  // namespace quilta

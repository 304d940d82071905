/*
 * Turns the Markdown subset of a message into flat runs and lays those runs into a QTextDocument.
 * blockMarkdown first rewrites line marks into inline ones, so richSpans needs only one
 * left-to-right pass of a single alternation pattern, with the text between matches going through
 * plainStep to mark search hits. firstLink walks the same pattern over the raw text, without the
 * block step. fillRichDocument then gives each run its character format and asks the image cache
 * for pictures. The patterns are function-local statics, built on first use and shared by later
 * calls.
 */
#include "screens/chat/rich_text.h"

#include "widgets/image_cache.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>

namespace quilta {

namespace {

// The group numbers are a contract with richSpans and firstLink: 2 is a picture address, 3 and 4 a
// link's label and address, 5 a bare address, 6 bold, 7 emphasis, 8 code. A capturing group added
// in front shifts all that follow.
const QRegularExpression& richRe() {
    static const QRegularExpression re(QStringLiteral(R"re(!\[([^\]]*)\]\((https?://[^\s)]+)\)|\[([^\]]+)\]\((https?://[^\s)]+)\)|(https?://[^\s)]+)|\*\*([^*\n]+)\*\*|\*([^*\n]+)\*|`([^`\n]+)`)re"));
    return re;
}

// Anchored at the end only, so "a.PNG?w=2" matches while "a.png," does not. Callers therefore cut
// trailing punctuation before they ask.
const QRegularExpression& imgExtRe() {
    static const QRegularExpression re(QStringLiteral(R"re(\.(?:png|jpe?g|gif|webp|bmp|svg)(?:\?\S*)?$)re"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression& trailingRe() {
    static const QRegularExpression re(QStringLiteral(R"re([).,;]+$)re"));
    return re;
}

// capturedStart is -1 for a group that took no part in the match, which is how the callers tell
// the alternatives apart.
bool captured(const QRegularExpressionMatch& m, int group) { return m.capturedStart(group) >= 0; }

// The target without trailing punctuation, and what was cut off.
std::pair<QString, QString> splitTrailing(const QString& target) {
    // The whole run at the end goes at once: "a.html.," splits into "a.html" and ".,", while the
    // dot inside the name stays.
    const QRegularExpressionMatch m = trailingRe().match(target);
    if (!m.hasMatch()) return {target, QString()};
    return {target.left(m.capturedStart()), target.mid(m.capturedStart())};
}

// Appends the stretch to `out` as alternating Plain and Highlight runs. With highlight "ab", the
// stretch "abcAB" gives Highlight "ab", Plain "c", Highlight "AB": the shown text keeps its own
// case.
void plainStep(const QString& stretch, const QString& highlight, QList<RichSpan>& out) {
    if (stretch.isEmpty()) return;
    if (highlight.isEmpty()) {
        out.append({RichSpan::Kind::Plain, stretch, {}});
        return;
    }
    // Case-insensitive search compares character by character, so every position found is a
    // position of the original text and each run stays inside its stretch.
    qsizetype from = 0;
    while (from < stretch.size()) {
        const qsizetype at = stretch.indexOf(highlight, from, Qt::CaseInsensitive);
        if (at < 0) break;
        if (at > from) out.append({RichSpan::Kind::Plain, stretch.mid(from, at - from), {}});
        out.append({RichSpan::Kind::Highlight, stretch.mid(at, highlight.size()), {}});
        // Resuming behind the hit keeps hits from overlapping: "aaa" searched for "aa" gives one
        // hit and a plain "a". The highlight is not empty here, so each round advances and the
        // loop ends.
        from = at + highlight.size();
    }
    if (from < stretch.size()) out.append({RichSpan::Kind::Plain, stretch.mid(from), {}});
}

}  // namespace

bool isImageAddress(const QString& address) { return imgExtRe().match(address).hasMatch(); }

QString blockMarkdown(const QString& text) {
    if (!text.contains(QLatin1Char('#')) && !text.contains(QLatin1String("---")) &&
        !text.contains(QLatin1String("\n-")) && !text.startsWith(QLatin1Char('-'))) {
        return text;
    }
    // White space after the marks is required, so "#tag" is left alone.
    static const QRegularExpression heading(QStringLiteral(R"re(^#{1,6}\s+(.+)$)re"),
                                            QRegularExpression::MultilineOption);
    static const QRegularExpression rule(QStringLiteral(R"re(^\s*(?:-{3,}|\*{3,}|_{3,})\s*$)re"),
                                         QRegularExpression::MultilineOption);
    // The white space demanded after the mark keeps a line such as "**Title**" from losing its
    // first star. Headings have already been turned into that form when this pattern runs.
    static const QRegularExpression listMark(QStringLiteral(R"re(^(\s*)[-*]\s+)re"),
                                             QRegularExpression::MultilineOption);
    static const QRegularExpression manyBreaks(QStringLiteral(R"re(\n{3,})re"));

    QString out;
    qsizetype last = 0;
    for (auto it = heading.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        QString inner = m.captured(1);
        // The bold pattern accepts no star inside, so inner bold marks must go or the heading
        // would not match as one run: "## A **b** c" becomes "**A b c**".
        inner.remove(QLatin1String("**"));
        out += QLatin1String("**") + inner.trimmed() + QLatin1String("**");
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    out.replace(rule, QString());
    out.replace(listMark, QStringLiteral("\\1• "));
    // Runs last so that it also counts the line breaks around rules that were just emptied.
    out.replace(manyBreaks, QStringLiteral("\n\n"));
    return out;
}

QList<RichSpan> richSpans(const QString& text, const QString& highlight) {
    const QString src = blockMarkdown(text);
    QList<RichSpan> out;
    qsizetype last = 0;
    for (auto it = richRe().globalMatch(src); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        plainStep(src.mid(last, m.capturedStart() - last), highlight, out);
        last = m.capturedEnd();
        if (captured(m, 2)) {
            out.append({RichSpan::Kind::Image, QString(), m.captured(2)});
        } else if (captured(m, 4)) {
            // The label is what the reader sees, so punctuation cut from the target is dropped
            // here. For a bare address it is visible text and is given back as a plain run below.
            out.append({RichSpan::Kind::Link, m.captured(3), splitTrailing(m.captured(4)).first});
        } else if (captured(m, 5)) {
            const auto [target, rest] = splitTrailing(m.captured(5));
            if (isImageAddress(target)) {
                out.append({RichSpan::Kind::Image, QString(), target});
            } else {
                out.append({RichSpan::Kind::Link, target, target});
            }
            plainStep(rest, highlight, out);
        } else if (captured(m, 6)) {
            out.append({RichSpan::Kind::Bold, m.captured(6), {}});
        } else if (captured(m, 7)) {
            // Emphasis shares the Bold kind, since RichSpan has no kind of its own for it.
            out.append({RichSpan::Kind::Bold, m.captured(7), {}});
        } else if (captured(m, 8)) {
            out.append({RichSpan::Kind::Code, m.captured(8), {}});
        }
    }
    plainStep(src.mid(last), highlight, out);
    return out;
}

// A picture match leaves the target empty and is skipped. It is still consumed whole, so the
// address inside the picture mark is not found again as a bare link.
std::optional<QString> firstLink(const QString& text) {
    for (auto it = richRe().globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString target = captured(m, 4) ? m.captured(4) : (captured(m, 5) ? m.captured(5) : QString());
        if (target.isEmpty()) continue;
        target = splitTrailing(target).first;
        if (!target.isEmpty() && !isImageAddress(target)) return target;
    }
    return std::nullopt;
}

namespace {

// Drawn once and kept. QImage shares its data implicitly, so returning it by value copies no
// pixels. Its 220 × 140 size matches the default size in fillRichDocument.
QImage placeholderPicture() {
    static const QImage img = [] {
        QImage i(220, 140, QImage::Format_ARGB32_Premultiplied);
        i.fill(Qt::transparent);
        QPainter p(&i);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xE2, 0xE8, 0xF0));
        p.drawRoundedRect(QRectF(0, 0, 220, 140), 12, 12);
        return i;
    }();
    return img;
}

// `size` is in device pixels. The transparent fill is needed because a new QImage has undefined
// contents, which would show in the corners outside the clip.
QImage roundedCopy(const QImage& src, const QSize& size) {
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), 12, 12);
    p.setClipPath(clip);
    p.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), src);
    return out;
}

}  // namespace

// Replaces whatever `doc` held. A placeholder is stored as an ordinary image resource and does not
// change by itself, so the document has to be filled again to show a picture that loaded later.
bool fillRichDocument(QTextDocument& doc, const QList<RichSpan>& spans, const RichStyle& style,
                      double devicePixelRatio) {
    doc.clear();
    doc.setDocumentMargin(0);
    doc.setDefaultFont(style.font);
    QTextCursor cursor(&doc);
    QTextCharFormat base;
    base.setFont(style.font);
    base.setForeground(style.text);
    bool pictures = false;
    int pictureNo = 0;
    for (const RichSpan& span : spans) {
        // Each run starts from a fresh copy of the base format, so an anchor or background does
        // not leak into the next run.
        QTextCharFormat f = base;
        switch (span.kind) {
        case RichSpan::Kind::Plain:
            cursor.insertText(span.text, f);
            break;
        case RichSpan::Kind::Highlight:
            f.setForeground(QColor(0x0F, 0x17, 0x2A));
            f.setBackground(QColor(0xFD, 0xE6, 0x8A));
            cursor.insertText(span.text, f);
            break;
        case RichSpan::Kind::Bold:
            f.setFontWeight(QFont::DemiBold);
            cursor.insertText(span.text, f);
            break;
        case RichSpan::Kind::Code: {
            QFont code = style.font;
            code.setFamilies({QStringLiteral("monospace")});
            // pixelSize is -1 for a font set in points, hence the fallbacks. A 13 px text gives 12
            // px code, and qMax keeps the size above zero, as setPixelSize requires.
            const double px = style.font.pixelSize() > 0 ? style.font.pixelSize() : style.font.pointSizeF() > 0 ? style.font.pointSizeF() : 14;
            code.setPixelSize(qMax(1, int(px) - 1));
            f.setFont(code);
            f.setBackground(QColor::fromRgba(0x14000000));
            cursor.insertText(span.text, f);
            break;
        }
        case RichSpan::Kind::Link:
            f.setForeground(style.link);
            f.setFontWeight(QFont::Medium);
            f.setFontUnderline(true);
            f.setAnchor(true);
            f.setAnchorHref(span.target);
            cursor.insertText(span.text, f);
            break;
        case RichSpan::Kind::Image: {
            pictures = true;
            const ImageCache::Result r = ImageCache::I().get(span.target, int(220 * devicePixelRatio));
            QImage shown = placeholderPicture();
            QSizeF size(220, 140);
            if (r.state == ImageCache::State::Ready && !r.image.isNull()) {
                // Fits the picture into 220 × 260, enlarging small ones too: 1000 × 500 becomes
                // 220 × 110 and 100 × 100 becomes 220 × 220. The pixels are made at this size
                // times the device ratio, while the document works with the unscaled size.
                size = QSizeF(r.image.size()).scaled(QSizeF(220, 260), Qt::KeepAspectRatio);
                shown = roundedCopy(r.image, (size * devicePixelRatio).toSize());
            }
            // The running number gives each picture its own resource name; with a shared name a
            // later picture would replace an earlier one.
            const QString name = QStringLiteral("quilta-picture-%1").arg(++pictureNo);
            doc.addResource(QTextDocument::ImageResource, QUrl(name), shown);
            QTextImageFormat img;
            img.setName(name);
            img.setWidth(size.width());
            img.setHeight(size.height());
            img.setAnchor(true);
            img.setAnchorHref(QLatin1String(kRichImageAnchor) + span.target);
            cursor.insertImage(img);
            break;
        }
        }
    }
    // Line breaks in the inserted text create new blocks, so the line height is merged over the
    // whole document at the end. A factor of 1.35 becomes 135 percent.
    QTextCursor all(&doc);
    all.select(QTextCursor::Document);
    QTextBlockFormat block;
    block.setLineHeight(style.lineHeight * 100, QTextBlockFormat::ProportionalHeight);
    all.mergeBlockFormat(block);
    return pictures;
}

}  // namespace quilta

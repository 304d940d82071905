/*
 * Keeps a style list and a link list in step with a text that is edited from two sides. Outside
 * edits enter through setValue(), where remap() compares the old and new text and shifts the lists
 * to match. Rewrites made here (an inserted link, list prefixes, imported HTML) build text and
 * lists together and hand them to write(), which tells the editor to reload. Position i means the
 * same unit in text_, flags_ and links_, so methods that edit the lists in place call fit() first,
 * while const readers check bounds. List state is not stored: it is read from the line prefixes
 * each time.
 */
#include "mail/widgets/rich_body_controller.h"

#include <QtCore/QRegularExpression>

#include <algorithm>

namespace lettra {

namespace {

// The space after the dot is part of the match, so "1.5 kg" is plain text while "1. 5 kg" is a
// list item.
const QRegularExpression& richNumPrefix() {
    static const QRegularExpression re(QStringLiteral("^(\\d+)\\. "));
    return re;
}

// Works one character at a time, so the "&" of an entity just written is not escaped again. Both
// quote marks are covered because inlineHtml() also uses this for the href attribute, not only for
// text.
QString richEscape(const QString& s) {
    QString out;
    out.reserve(s.size() + 8);
    for (const QChar c : s) {
        switch (c.unicode()) {
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        case '"': out += QStringLiteral("&quot;"); break;
        case '\'': out += QStringLiteral("&#39;"); break;
        default: out += c;
        }
    }
    return out;
}

}  // namespace

RichBodyController::RichBodyController(QObject* parent) : QObject(parent) {}

int RichBodyController::prefixKind(const QString& line) {
    if (line.startsWith(QStringLiteral("\u2022 "))) return 1;
    if (richNumPrefix().match(line).hasMatch()) return 2;
    return 0;
}

// Counts the marker together with its space: 2 for a bullet, 4 for "12. ", and 0 for a plain line.
// Adding the result to a line's start gives the first unit of its content.
int RichBodyController::prefixLen(const QString& line) {
    if (line.startsWith(QStringLiteral("\u2022 "))) return 2;
    const QRegularExpressionMatch m = richNumPrefix().match(line);
    return m.hasMatch() ? int(m.capturedLength(0)) : 0;
}

// Brings both lists to n entries, padding with "no style, no link" or cutting the tail. Only the
// size of flags_ is tested, so the two lists must already be equally long when this is called.
void RichBodyController::fit(int n) {
    if (flags_.size() < n) {
        const int add = n - int(flags_.size());
        flags_.insert(flags_.size(), add, 0);
        links_.insert(links_.size(), add, QString());
    } else if (flags_.size() > n) {
        flags_.resize(n);
        links_.resize(n);
    }
}

// Replaces the whole state at once. Text, lists and selection are all in place before the first
// signal, because a slot on textWritten reads them straight back. Lists of the wrong length are
// cut or padded to the text rather than refused.
void RichBodyController::write(const QString& text, QVector<int> flags, QVector<QString> links, int base, int extent) {
    writing_ = true;
    flags_ = std::move(flags);
    links_ = std::move(links);
    if (links_.size() != flags_.size()) links_.resize(flags_.size());
    fit(int(text.size()));
    text_ = text;
    base_ = base;
    extent_ = extent;
    writing_ = false;
    emit textWritten();
    emit valueChanged();
}

void RichBodyController::setValue(const QString& text, int base, int extent) {
    // Compared before anything is assigned, so that setting the same text and selection again
    // emits nothing.
    const bool same = text == text_ && base == base_ && extent == extent_;
    // Must run while text_ still holds the old text, which is what flags_ and links_ describe
    // until remap() has moved them.
    if (!writing_) remap(text_, text);
    text_ = text;
    base_ = base;
    extent_ = extent;
    if (!same) emit valueChanged();
}

// Finds the edit as the part between the longest common start and the longest common end. For
// "abc" to "abXc", p is 2 and s is 1, so nothing is removed and one entry is inserted at index 2.
// One call therefore covers typing, deleting and replacing, as long as the change is a single
// stretch.
void RichBodyController::remap(const QString& oldText, const QString& newText) {
    fit(int(oldText.size()));
    // A mere selection change leaves here, before pendingFlags_ is reset, so a style chosen at the
    // caret survives until text changes.
    if (oldText == newText) return;
    const int ol = int(oldText.size());
    const int nl = int(newText.size());
    const int shorter = std::min(ol, nl);
    const QChar* a = oldText.constData();
    const QChar* b = newText.constData();
    int p = 0;
    while (p < shorter && a[p] == b[p]) ++p;
    // The limit shorter - p keeps the two matches from overlapping. For "aa" to "aaa", p is 2, and
    // an unlimited s would count the same letters twice and make the removal length negative.
    int s = 0;
    while (s < shorter - p && a[ol - 1 - s] == b[nl - 1 - s]) ++s;
    // New text takes the style toggled at the caret if there is one, otherwise that of the unit
    // before it, so typing on after a bold word stays bold. Links are not inherited: inserted
    // units get an empty one.
    const int f = pendingFlags_ >= 0 ? pendingFlags_ : (p > 0 ? flags_.at(p - 1) : 0);
    flags_.remove(p, ol - s - p);
    links_.remove(p, ol - s - p);
    const int ins = nl - p - s;
    if (ins > 0) {
        flags_.insert(p, ins, f);
        links_.insert(p, ins, QString());
    }
    pendingFlags_ = -1;
    fit(nl);
}

// For a range, returns the flags that every unit shares: bold (1) next to bold italic (3) gives 1.
// At a caret it is the style of the unit before it, unless a toggled style is waiting.
int RichBodyController::styleAtCursor() const {
    if (pendingFlags_ >= 0) return pendingFlags_;
    if (!hasValidSelection()) return 0;
    if (base_ == extent_) return flagAt(base_ - 1);
    const int start = selectionStart();
    const int end = std::min(selectionEnd(), int(flags_.size()));
    // Without this exit an empty range would return the start value ~0, which reads as every style
    // being on.
    if (start >= end) return 0;
    int acc = ~0;
    for (int i = start; i < end; ++i) acc &= flags_.at(i);
    return acc;
}

// On a range, the flag is removed only if all units have it, and otherwise set on all, so a mixed
// selection becomes uniform first. With a caret no text changes: the result waits in pendingFlags_
// for the next insertion that remap() sees.
void RichBodyController::toggle(int flag) {
    fit(int(text_.size()));
    if (hasValidSelection() && base_ != extent_) {
        const int start = selectionStart();
        const int end = selectionEnd();
        bool all = true;
        for (int i = start; i < end; ++i)
            if (!(flagAt(i) & flag) || i >= flags_.size()) {
                all = false;
                break;
            }
        for (int i = start; i < end && i < flags_.size(); ++i) flags_[i] = all ? (flags_[i] & ~flag) : (flags_[i] | flag);
        emit formatChanged();
        return;
    }
    const int caret = hasValidSelection() ? base_ : int(text_.size());
    const int cur = pendingFlags_ >= 0 ? pendingFlags_ : flagAt(caret - 1);
    // Zero is a real value here, distinct from -1 for "nothing waiting": toggling bold after a
    // bold word stores 0, and the next typed letter is then plain.
    pendingFlags_ = cur ^ flag;
    emit formatChanged();
}

// With a range selected, only the link targets change, so formatChanged is enough. At a caret the
// address itself becomes the linked text, which changes the text and so goes through write(),
// leaving the caret behind it.
void RichBodyController::applyLink(const QString& url) {
    if (!hasValidSelection()) return;
    fit(int(text_.size()));
    if (base_ != extent_) {
        for (int i = selectionStart(); i < selectionEnd() && i < links_.size(); ++i) links_[i] = url;
        emit formatChanged();
        return;
    }
    const int c = std::clamp(base_, 0, int(text_.size()));
    // The inserted address takes the style of the unit before it, as typed text would. flagAt()
    // gives 0 when the caret is at the very start.
    const int f = flagAt(c - 1);
    QString t = text_;
    t.insert(c, url);
    QVector<int> fl = flags_;
    QVector<QString> ln = links_;
    fl.insert(c, url.size(), f);
    ln.insert(c, url.size(), url);
    const int caret = c + int(url.size());
    write(t, fl, ln, caret, caret);
}

// A caret without a range means the whole text, not just the current line.
void RichBodyController::clearFormat() {
    if (!hasValidSelection()) return;
    fit(int(text_.size()));
    int from = 0;
    int to = int(text_.size());
    if (base_ != extent_) {
        from = std::clamp(selectionStart(), 0, to);
        to = std::clamp(selectionEnd(), 0, to);
    }
    for (int i = from; i < to; ++i) {
        flags_[i] = 0;
        links_[i].clear();
    }
    pendingFlags_ = -1;
    // Comes after the loop because removing prefixes shifts positions, and from and to refer to
    // the text as it was.
    stripListPrefixes(from, to);
    // Needed even though write() may have signalled already: when no prefix was removed,
    // rebuildPrefixes() returns without writing and this is the only notice of the cleared styles.
    emit formatChanged();
}

// Ranges leave out the newline, and there is at least one: "a\nb" gives {0,1} and {2,3}, an empty
// text gives {0,0}. A trailing newline yields a final empty line.
QList<RichBodyController::LineRange> RichBodyController::lines() const {
    QList<LineRange> out;
    int start = 0;
    for (;;) {
        const int nl = int(text_.indexOf(QLatin1Char('\n'), start));
        if (nl < 0) break;
        out.append({start, nl});
        start = nl + 1;
    }
    out.append({start, int(text_.size())});
    return out;
}

// Rebuilds the text line by line, swapping each list prefix for what prefixFor returns and copying
// the content with its styles and links. prefixFor runs exactly once per line, from top to bottom,
// which toggleList() relies on for its numbering. Prefixes and newlines get no style.
void RichBodyController::rebuildPrefixes(const std::function<QString(int, const QString&, int)>& prefixFor) {
    fit(int(text_.size()));
    const QList<LineRange> ls = lines();
    const int len = int(text_.size());
    int selA = hasValidSelection() ? std::clamp(base_, 0, len) : len;
    int selB = hasValidSelection() ? std::clamp(extent_, 0, len) : len;
    QString out;
    QVector<int> fl;
    QVector<QString> ln;
    int newA = -1;
    int newB = -1;
    for (int li = 0; li < ls.size(); ++li) {
        const LineRange& r = ls.at(li);
        const QString lineText = text_.mid(r.start, r.end - r.start);
        const int oldPrefix = prefixLen(lineText);
        const QString prefix = prefixFor(li, lineText, oldPrefix);
        out += prefix;
        fl.insert(fl.size(), prefix.size(), 0);
        ln.insert(ln.size(), prefix.size(), QString());
        const int P = int(out.size());
        const int contentStart = r.start + oldPrefix;
        const int contentLen = r.end - contentStart;
        out += text_.mid(contentStart, contentLen);
        for (int i = contentStart; i < r.end; ++i) {
            fl.append(flags_.at(i));
            ln.append(links_.at(i));
        }
        // Moves each selection end with its content. When "• ab" becomes "1. ab", a caret at 3 is
        // one unit into the content (contentStart 2), so it lands at P 3 + 1 = 4. A caret inside
        // the old prefix moves to the start of the content.
        if (newA < 0 && r.end >= selA) newA = P + std::clamp(selA - contentStart, 0, contentLen);
        if (newB < 0 && r.end >= selB) newB = P + std::clamp(selB - contentStart, 0, contentLen);
        if (li + 1 < ls.size()) {
            out += QLatin1Char('\n');
            fl.append(0);
            ln.append(QString());
        }
    }
    // Skips the write, and so the editor's reload, when no prefix changed.
    if (out == text_) return;
    const int nl = int(out.size());
    newA = newA < 0 ? nl : std::clamp(newA, 0, nl);
    newB = newB < 0 ? nl : std::clamp(newB, 0, nl);
    write(out, fl, ln, newA, newB);
}

void RichBodyController::stripListPrefixes(int from, int to) {
    const QList<LineRange> ls = lines();
    rebuildPrefixes([&](int li, const QString& line, int oldLen) -> QString {
        const LineRange& r = ls.at(li);
        // Both comparisons include the borders, so a caret at the start or end of a line counts as
        // touching it. Other lines get their own prefix back.
        if (r.end >= from && r.start <= to) return QString();
        return line.left(oldLen);
    });
}

// Acts on whole lines that the selection touches. If all of them already have the wanted kind,
// their prefixes are removed; otherwise each gets the wanted prefix in place of any it had.
void RichBodyController::toggleList(bool ordered) {
    const QList<LineRange> ls = lines();
    const int len = int(text_.size());
    const int a = hasValidSelection() ? std::clamp(base_, 0, len) : len;
    const int b = hasValidSelection() ? std::clamp(extent_, 0, len) : len;
    const int selStart = std::min(a, b);
    const int selEnd = std::max(a, b);
    QList<int> selected;
    for (int i = 0; i < ls.size(); ++i)
        if (ls.at(i).end >= selStart && ls.at(i).start <= selEnd) selected.append(i);
    if (selected.isEmpty()) return;
    const int wanted = ordered ? 2 : 1;
    bool allWanted = true;
    for (int i : selected)
        if (prefixKind(text_.mid(ls.at(i).start, ls.at(i).end - ls.at(i).start)) != wanted) allWanted = false;
    // Numbering carries on from the line directly above: after "3. x" the first selected line gets
    // 4. A number too large for an int leaves n at 1.
    int n = 1;
    if (selected.first() > 0) {
        const LineRange& above = ls.at(selected.first() - 1);
        const QRegularExpressionMatch m = richNumPrefix().match(text_.mid(above.start, above.end - above.start));
        if (m.hasMatch()) {
            bool ok = false;
            const int v = m.captured(1).toInt(&ok);
            if (ok) n = v + 1;
        }
    }
    rebuildPrefixes([&](int li, const QString& line, int oldLen) -> QString {
        if (!selected.contains(li)) return line.left(oldLen);
        if (allWanted) return QString();
        if (!ordered) return QStringLiteral("\u2022 ");
        return QString::number(n++) + QStringLiteral(". ");
    });
}

// Cuts the range into runs of equal style and link and wraps each on its own, so tags are closed
// within their run and cannot cross. Flags 3 give <i><b>x</b></i>, with any link outermost.
QString RichBodyController::inlineHtml(int from, int to) const {
    QString out;
    int i = from;
    while (i < to) {
        const int f = flagAt(i);
        const QString link = i < links_.size() ? links_.at(i) : QString();
        int j = i + 1;
        while (j < to && flagAt(j) == f && (j < links_.size() ? links_.at(j) : QString()) == link) ++j;
        QString run = richEscape(text_.mid(i, j - i));
        if (!run.isEmpty()) {
            if (f & 1) run = QStringLiteral("<b>") + run + QStringLiteral("</b>");
            if (f & 2) run = QStringLiteral("<i>") + run + QStringLiteral("</i>");
            if (f & 4) run = QStringLiteral("<u>") + run + QStringLiteral("</u>");
            if (!link.isEmpty()) run = QStringLiteral("<a href=\"") + richEscape(link) + QStringLiteral("\">") + run + QStringLiteral("</a>");
            out += run;
        }
        i = j;
    }
    return out;
}

QString RichBodyController::toHtml() const {
    // A body of nothing but whitespace counts as empty, so no stray breaks are sent.
    if (text_.trimmed().isEmpty()) return {};
    const QList<LineRange> ls = lines();
    QString out;
    int prev = 0;
    for (int li = 0; li < ls.size(); ++li) {
        const LineRange& r = ls.at(li);
        const QString line = text_.mid(r.start, r.end - r.start);
        const int kind = prefixKind(line);
        // Neighbouring lines of one kind share a list; a change of kind closes the old list before
        // opening the next. "a", "• b" becomes a<br><ul><li>b</li></ul>, and importHtml() reads
        // that back to the same two lines.
        if (kind != prev) {
            if (prev == 1) out += QStringLiteral("</ul>");
            if (prev == 2) out += QStringLiteral("</ol>");
            if (kind == 1) out += QStringLiteral("<ul>");
            if (kind == 2) out += QStringLiteral("<ol>");
        }
        // The marker is skipped because the list element draws its own.
        const QString content = inlineHtml(r.start + prefixLen(line), r.end);
        if (kind != 0) out += QStringLiteral("<li>") + content + QStringLiteral("</li>");
        else {
            out += content;
            if (li + 1 < ls.size()) out += QStringLiteral("<br>");
        }
        prev = kind;
    }
    if (prev == 1) out += QStringLiteral("</ul>");
    if (prev == 2) out += QStringLiteral("</ol>");
    return out;
}

QList<BodyRun> RichBodyController::runs(int from, int to, int composeFrom, int composeTo) {
    fit(int(text_.size()));
    const bool composing = composeFrom >= 0 && composeTo > composeFrom;
    QList<BodyRun> out;
    int i = from;
    const int n = int(flags_.size());
    // Static so that the reference taken below stays valid and the link is not copied for each
    // unit compared.
    static const QString kNoLink;
    while (i < to) {
        const int f = i < n ? flags_.at(i) : 0;
        const QString& link = i < n ? links_.at(i) : kNoLink;
        const bool c = composing && i >= composeFrom && i < composeTo;
        int j = i + 1;
        while (j < to) {
            const int fj = j < n ? flags_.at(j) : 0;
            if (fj != f) break;
            const bool cj = composing && j >= composeFrom && j < composeTo;
            if (cj != c) break;
            if ((j < n ? links_.at(j) : kNoLink) != link) break;
            ++j;
        }
        out.append(BodyRun{i, j - i, f, link, c});
        i = j;
    }
    return out;
}

QString RichBodyController::unescapeHtml(QString t) {
    t.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    t.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    t.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    t.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    t.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    t.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    // Has to come last: "&amp;lt;" stands for the literal text "&lt;", and decoding the ampersand
    // first would turn it into "<".
    t.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return t;
}

// Walks the tags in order, passing the text between them to put() with the style and link in force
// at that point. Tags not handled below are dropped while their text stays.
ImportedHtml RichBodyController::importHtml(const QString& input) {
    static const QRegularExpression scripts(QStringLiteral("<(script|style)[^>]*>[\\s\\S]*?</\\1>"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tagRe(QStringLiteral("<(/?)\\s*([a-zA-Z0-9]+)([^>]*)>"));
    static const QRegularExpression hrefRe(QStringLiteral("href\\s*=\\s*(?:\"([^\"']*)\"|'([^\"']*)')"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString html = input;
    html.remove(scripts);
    ImportedHtml out;
    // Depth counters rather than switches, so in <b><strong>x</strong>y</b> the y is still bold.
    // Closing tags without an opening one are ignored.
    int bold = 0, italic = 0, underline = 0;
    QString link;
    struct ListEntry {
        int kind;
        int counter;
    };
    // One entry per open list: a nested numbered list counts from 1, and the outer one then
    // continues where it was.
    QList<ListEntry> stack;
    auto cur = [&] { return (bold > 0 ? 1 : 0) + (italic > 0 ? 2 : 0) + (underline > 0 ? 4 : 0); };
    auto put = [&](const QString& t) {
        out.text += t;
        out.flags.insert(out.flags.size(), t.size(), cur());
        out.links.insert(out.links.size(), t.size(), link);
    };
    // For characters that the structure adds (line breaks, list markers), which must not take on a
    // surrounding style or link.
    auto putRaw = [&](const QString& t) {
        out.text += t;
        out.flags.insert(out.flags.size(), t.size(), 0);
        out.links.insert(out.links.size(), t.size(), QString());
    };
    // Starts a new line only if the text is not already at one, so a closing tag followed by an
    // opening one gives a single break.
    auto blockBreak = [&] {
        if (!out.text.isEmpty() && !out.text.endsWith(QLatin1Char('\n'))) putRaw(QStringLiteral("\n"));
    };
    qsizetype pos = 0;
    QRegularExpressionMatchIterator it = tagRe.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart(0) > pos) put(unescapeHtml(html.mid(pos, m.capturedStart(0) - pos)));
        pos = m.capturedEnd(0);
        const bool closing = !m.captured(1).isEmpty();
        const QString name = m.captured(2).toLower();
        if (name == QLatin1String("b") || name == QLatin1String("strong")) {
            if (!closing) ++bold;
            else if (bold > 0) --bold;
        } else if (name == QLatin1String("i") || name == QLatin1String("em")) {
            if (!closing) ++italic;
            else if (italic > 0) --italic;
        } else if (name == QLatin1String("u")) {
            if (!closing) ++underline;
            else if (underline > 0) --underline;
        } else if (name == QLatin1String("a")) {
            if (closing) link.clear();
            else {
                const QRegularExpressionMatch h = hrefRe.match(m.captured(3));
                // A null first group means that the single-quoted form matched. The address is
                // unescaped because "&" is written as "&amp;" inside the attribute. An anchor
                // without href ends any link in force.
                link = h.hasMatch() ? unescapeHtml(h.captured(1).isNull() ? h.captured(2) : h.captured(1)) : QString();
            }
        } else if (name == QLatin1String("br")) {
            putRaw(QStringLiteral("\n"));
        } else if (name == QLatin1String("img")) {
            out.hadImages = true;
        } else if (name == QLatin1String("ul") || name == QLatin1String("ol")) {
            if (!closing) stack.append({name == QLatin1String("ol") ? 2 : 1, 0});
            else if (!stack.isEmpty()) stack.removeLast();
            blockBreak();
        } else if (name == QLatin1String("li")) {
            blockBreak();
            if (!closing) {
                if (!stack.isEmpty()) {
                    ListEntry& top = stack.last();
                    ++top.counter;
                    putRaw(top.kind == 2 ? QString::number(top.counter) + QStringLiteral(". ") : QStringLiteral("\u2022 "));
                } else {
                    putRaw(QStringLiteral("\u2022 "));
                }
            }
        } else if (name == QLatin1String("p") || name == QLatin1String("div") || name == QLatin1String("tr") ||
                   (name.size() == 2 && name.at(0) == QLatin1Char('h') && name.at(1) >= QLatin1Char('1') &&
                    name.at(1) <= QLatin1Char('6'))) {
            blockBreak();
        }
    }
    if (pos < html.size()) put(unescapeHtml(html.mid(pos)));
    // Runs of three or more line breaks become two.
    if (out.text.contains(QStringLiteral("\n\n\n"))) {
        QString t;
        QVector<int> f;
        QVector<QString> l;
        t.reserve(out.text.size());
        f.reserve(out.text.size());
        l.reserve(out.text.size());
        int run = 0;
        for (qsizetype i = 0; i < out.text.size(); ++i) {
            const QChar c = out.text.at(i);
            run = c == QLatin1Char('\n') ? run + 1 : 0;
            // Skips the style and link of a dropped newline along with it, keeping the three lists
            // aligned: four breaks in a row keep their first two.
            if (run > 2) continue;
            t += c;
            f.append(out.flags.at(i));
            l.append(out.links.at(i));
        }
        out.text = std::move(t);
        out.flags = std::move(f);
        out.links = std::move(l);
    }
    while (!out.text.isEmpty() && (out.text.endsWith(QLatin1Char('\n')) || out.text.endsWith(QLatin1Char(' ')))) {
        out.text.chop(1);
        out.flags.removeLast();
        out.links.removeLast();
    }
    out.flags.resize(out.text.size());
    out.links.resize(out.text.size());
    return out;
}

// Puts the caret after the imported text. The result tells whether the HTML had images, which the
// import leaves out.
bool RichBodyController::setHtml(const QString& html) {
    ImportedHtml imp = importHtml(html);
    const int end = int(imp.text.size());
    write(imp.text, std::move(imp.flags), std::move(imp.links), end, end);
    return imp.hadImages;
}

}  // namespace lettra

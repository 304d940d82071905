/*
 * Turns header texts and typed text into a list of recipients that is unique by key, and writes
 * that list back as header text. Both ways in use Recipient::parse() and add(), but typed entries
 * must also pass strictAddress(), while header entries need only a non-empty address. Batches add
 * silently and then emit changed() once, if the list grew. The pending input stays apart from the
 * list until commitPending(); header() leaves it out and headerWithPending() appends it.
 */
#include "mail/widgets/recipient_controller.h"

#include <QtCore/QRegularExpression>

namespace lettra {

namespace {

// A line break in a name would break the header line that the name is written into.
QString recipientCleanName(QString name) {
    name.remove(QLatin1Char('\r'));
    name.remove(QLatin1Char('\n'));
    return name;
}

// Splits at commas that stand outside a double-quoted name.
QStringList recipientHeaderEntries(const QString& text) {
    QStringList out;
    QString cur;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // An escaped quote must not end the quoted part, so the backslash and the character after
        // it are copied together. The backslash stays, for parse() to remove.
        if (quoted && c == QLatin1Char('\\') && i + 1 < text.size()) {
            cur += c;
            cur += text.at(++i);
            continue;
        }
        if (c == QLatin1Char('"')) quoted = !quoted;
        if (c == QLatin1Char(',') && !quoted) {
            out.append(cur);
            cur.clear();
            continue;
        }
        cur += c;
    }
    out.append(cur);
    return out;
}

}  // namespace

QString Recipient::header() const {
    const QString n = recipientCleanName(name);
    if (n.isEmpty()) return email;
    static const QRegularExpression special(QStringLiteral("[\",;<>\\\\]"));
    if (!n.contains(special)) return n + QStringLiteral(" <") + email + QLatin1Char('>');
    QString q = n;
    // Backslashes are doubled first; done second, this would also double the ones added in front
    // of the quotes.
    q.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    q.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + q + QStringLiteral("\" <") + email + QLatin1Char('>');
}

std::optional<Recipient> Recipient::parse(const QString& raw) {
    const QString text = raw.trimmed();
    if (text.isEmpty()) return std::nullopt;
    // A quoted name with backslash escapes, as header() writes it.
    static const QRegularExpression quotedForm(QStringLiteral("^\"((?:[^\"\\\\]|\\\\.)*)\"\\s*<([^>]+)>$"));
    // The escaped form is tried first because the looser pattern below allows no quote inside a
    // name. Neither pattern checks the address between the brackets.
    const QRegularExpressionMatch q = quotedForm.match(text);
    if (q.hasMatch()) {
        QString name;
        const QString inner = q.captured(1);
        for (qsizetype i = 0; i < inner.size(); ++i) {
            // Skips the backslash and takes the next character as it is, undoing header(): A \"B\"
            // becomes A "B".
            if (inner.at(i) == QLatin1Char('\\') && i + 1 < inner.size()) ++i;
            name += inner.at(i);
        }
        return Recipient{q.captured(2).trimmed(), name.trimmed(), false};
    }
    static const QRegularExpression named(QStringLiteral("^\"?([^\"<]*?)\"?\\s*<([^>]+)>$"));
    const QRegularExpressionMatch m = named.match(text);
    if (m.hasMatch()) return Recipient{m.captured(2).trimmed(), m.captured(1).trimmed(), false};
    if (text.contains(QLatin1Char('@'))) {
        QString e = text;
        e.remove(QLatin1Char('<'));
        e.remove(QLatin1Char('>'));
        return Recipient{e.trimmed(), {}, false};
    }
    return std::nullopt;
}

RecipientController::RecipientController(const QString& initialHeader, QObject* parent) : QObject(parent) {
    // Nobody can be connected to changed() yet, so a view has to read the starting list itself.
    addHeader(initialHeader);
}

void RecipientController::setInput(const QString& text) {
    if (text == input_) return;
    input_ = text;
    emit inputChanged();
}

void RecipientController::setInvalidEntry(const QString& text) { invalid_ = text; }

// The first recipient with a key wins: adding the same address in other letter case or with
// another name changes nothing and returns false.
bool RecipientController::add(const Recipient& recipient, bool silent) {
    if (recipient.email.isEmpty()) return false;
    const QString k = recipient.key();
    for (const Recipient& r : std::as_const(recipients_))
        if (r.key() == k) return false;
    recipients_.append(recipient);
    if (!silent) emit changed();
    return true;
}

void RecipientController::addHeader(const QString& text) {
    if (text.trimmed().isEmpty()) return;
    bool any = false;
    for (const QString& entry : recipientHeaderEntries(text)) {
        const std::optional<Recipient> r = Recipient::parse(entry);
        if (!r || r->email.isEmpty()) continue;
        if (add(*r, true)) any = true;
    }
    if (any) emit changed();
}

bool RecipientController::strictAddress(const QString& address) {
    static const QRegularExpression re(QStringLiteral("^[^@\\s]+@[^@\\s.]+\\.[^@\\s]+$"));
    return re.match(address).hasMatch();
}

QStringList RecipientController::commitPending() {
    const QString text = input_.trimmed();
    if (text.isEmpty()) return {};
    static const QRegularExpression sep(QStringLiteral("[,;]"));
    QStringList refused;
    bool any = false;
    for (const QString& rawEntry : text.split(sep)) {
        const QString entry = rawEntry.trimmed();
        if (entry.isEmpty()) continue;
        const std::optional<Recipient> r = Recipient::parse(entry);
        if (!r || !strictAddress(r->email.trimmed())) {
            refused.append(entry);
            continue;
        }
        if (add(*r, true)) any = true;
    }
    // The input is reduced before changed() goes out, so listeners never see an address both in
    // the list and still pending.
    setInput(refused.join(QStringLiteral(", ")));
    if (any) emit changed();
    return refused;
}

void RecipientController::removeAt(int index) {
    if (index < 0 || index >= recipients_.size()) return;
    recipients_.removeAt(index);
    emit changed();
}

void RecipientController::removeLast() {
    if (recipients_.isEmpty()) return;
    recipients_.removeLast();
    emit changed();
}

QString RecipientController::header() const {
    QStringList parts;
    for (const Recipient& r : recipients_) parts.append(r.header());
    return parts.join(QStringLiteral(", "));
}

// The pending text is appended as typed, without parsing or checking it.
QString RecipientController::headerWithPending() const {
    const QString p = input_.trimmed();
    if (p.isEmpty()) return header();
    if (!recipients_.isEmpty()) return header() + QStringLiteral(", ") + p;
    return p;
}

bool RecipientController::isEmpty() const { return recipients_.isEmpty() && input_.trimmed().isEmpty(); }

}  // namespace lettra

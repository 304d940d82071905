/*
 * Holds the address book's rules as functions on plain data, without widgets. keysOf prepares
 * lower-cased texts, phone digits and the initial of each contact; visibleRows picks row indices
 * with them, and display turns those into letter headers, contact items and pixel offsets.
 * railIndex and jumpOffset then map a pointer position to a letter's index and a letter to a
 * scroll position. Contacts and keys are parallel lists, so both must be rebuilt together when
 * contacts change. editorBody is a separate path, from the edit form's input to the body of a
 * save.
 */
#include "mail/screens/contacts/contact_rules.h"

#include "core/base/json_text.h"
#include "mail/l10n/l.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonValue>

#include <algorithm>
#include <cmath>

namespace lettra::contacts {

namespace {

// Both tables hold 53 characters and are read by position: É is at index 13 here, and index 13 of
// foldTo is E. A character added to one needs its partner at the same place in the other.
const QString& foldFrom() {
    static const QString s = QString::fromUtf8("ÀÁÂÃÄÅàáâãäåÈÉÊËèéêëÌÍÎÏìíîïÒÓÔÕÖòóôõöÙÚÛÜùúûüÇçÑñÝýÿ");
    return s;
}
const QString& foldTo() {
    static const QString s = QStringLiteral("AAAAAAaaaaaaEEEEeeeeIIIIiiiiOOOOOoooooUUUUuuuuCcNnYyy");
    return s;
}

bool ruleIsDorvex(const Contact& c) { return c.sourceGroup == QLatin1String("dorvex"); }

enum class ChipKeep { all, email, noemail, personal, dorvex };

ChipKeep chipKeepOf(const QString& filter) {
    if (filter == QLatin1String("email")) return ChipKeep::email;
    if (filter == QLatin1String("noemail")) return ChipKeep::noemail;
    if (filter == QLatin1String("personal")) return ChipKeep::personal;
    if (filter == QLatin1String("dorvex")) return ChipKeep::dorvex;
    return ChipKeep::all;
}

bool chipKeeps(const Contact& c, ChipKeep keep) {
    switch (keep) {
    case ChipKeep::email: return !isTelKey(c.email);
    case ChipKeep::noemail: return isTelKey(c.email);
    case ChipKeep::personal: return !ruleIsDorvex(c);
    case ChipKeep::dorvex: return ruleIsDorvex(c);
    case ChipKeep::all: break;
    }
    return true;
}

// Whole numbers below 9e15 in decimal, other numbers with 6 digits, null as an empty text, lists
// and objects as compact JSON.
QString ruleJsonText(const QJsonValue& v) {
    static const quilta::JsonTextRules rules{6, QString(), true};
    return quilta::jsonText(v, rules);
}

}  // namespace

QStringList filterKeys() {
    return {QStringLiteral("all"), QStringLiteral("email"), QStringLiteral("noemail"), QStringLiteral("personal"), QStringLiteral("dorvex")};
}

bool isTelKey(const QString& key) { return key.startsWith(QLatin1String("tel:")); }

QString stripDiacritics(const QString& text) {
    QString out = text;
    const QString& from = foldFrom();
    const QString& to = foldTo();
    for (QChar& c : out) {
        if (c.unicode() < 0xC0) continue;
        const qsizetype at = from.indexOf(c);
        if (at >= 0) c = to.at(at);
    }
    return out;
}

// Gives one letter from A to Z or #, and never an empty text, which keysOf relies on. "élise"
// gives E and "42" gives #; a name of spaces also gives #, since the address is used only for an
// empty name.
QString initialOf(const Contact& c) {
    const QString source = (c.name.isEmpty() ? c.email : c.name).trimmed();
    if (source.isEmpty()) return QStringLiteral("#");
    const QChar first = stripDiacritics(QString(source.at(0))).at(0).toUpper();
    if (first.unicode() >= 'A' && first.unicode() <= 'Z') return QString(first);
    return QStringLiteral("#");
}

QString phoneDigits(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if ((c.unicode() >= '0' && c.unicode() <= '9') || c.unicode() == '+') out += c;
    return out;
}

qint64 ChipCounts::of(const QString& key) const {
    if (key == QLatin1String("email")) return email;
    if (key == QLatin1String("noemail")) return noemail;
    if (key == QLatin1String("personal")) return personal;
    if (key == QLatin1String("dorvex")) return dorvex;
    return all;
}

ChipCounts chipCounts(const QList<Contact>& contacts, const QMap<QString, qint64>& counts) {
    ChipCounts n;
    n.all = contacts.size();
    qint64 dorvex = 0;
    for (const Contact& c : contacts) {
        if (isTel(c)) ++n.noemail;
        if (ruleIsDorvex(c)) ++dorvex;
    }
    n.email = n.all - n.noemail;
    // A number supplied in `counts` wins over the one counted here, even when it is 0. With 10
    // contacts, 4 of them dorvex, and `counts` holding only personal = 8, the result is personal 8
    // and dorvex 4.
    n.personal = counts.contains(QStringLiteral("personal")) ? counts.value(QStringLiteral("personal")) : n.all - dorvex;
    n.dorvex = counts.contains(QStringLiteral("dorvex")) ? counts.value(QStringLiteral("dorvex")) : dorvex;
    return n;
}

QList<Contact> filtered(const QList<Contact>& contacts, const QString& filter) {
    const ChipKeep keep = chipKeepOf(filter);
    if (keep == ChipKeep::all) return contacts;
    QList<Contact> out;
    for (const Contact& c : contacts)
        if (chipKeeps(c, keep)) out.append(c);
    return out;
}

QList<Contact> searched(const QList<Contact>& contacts, const QString& query) {
    if (query.isEmpty()) return contacts;
    QList<Contact> out;
    const QList<ContactKeys> keys = keysOf(contacts);
    for (const int i : visibleRows(contacts, keys, QStringLiteral("all"), query)) out.append(contacts.at(i));
    return out;
}

ContactKeys keysOf(const Contact& c) {
    const QString initial = initialOf(c);
    return ContactKeys{c.name.toLower(), c.email.toLower(), phoneDigits(c.phone), initial, initial.at(0).unicode()};
}

QList<ContactKeys> keysOf(const QList<Contact>& contacts) {
    QList<ContactKeys> out;
    out.reserve(contacts.size());
    for (const Contact& c : contacts) out.append(keysOf(c));
    return out;
}

// Returns indices into `contacts` in list order. The query is compared as given with lower-cased
// keys, so it must arrive in lower case.
QList<int> visibleRows(const QList<Contact>& contacts, const QList<ContactKeys>& keys, const QString& filter, const QString& query) {
    const ChipKeep keep = chipKeepOf(filter);
    const QString digits = phoneDigits(query);
    QList<int> out;
    out.reserve(contacts.size());
    const qsizetype n = std::min(contacts.size(), keys.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (!chipKeeps(contacts.at(i), keep)) continue;
        if (!query.isEmpty()) {
            const ContactKeys& k = keys.at(i);
            // Every text contains the empty one, so without the isEmpty test a query such as "ana"
            // would match all contacts. "98-76" becomes 9876 and finds a phone written "+55 (11)
            // 9876".
            if (!k.name.contains(query) && !k.email.contains(query) && (digits.isEmpty() || !k.digits.contains(digits))) continue;
        }
        out.append(int(i));
    }
    return out;
}

Sections sections(const QList<Contact>& visible) {
    QStringList initials;
    initials.reserve(visible.size());
    for (const Contact& c : visible) initials.append(initialOf(c));
    return sectionsOf(initials);
}

// Expects non-empty initials already grouped by letter, as a header is added at each change. With
// 34 px headers and 64 px rows, A, A, B puts the headers at 0 and 162 and the extent at 260. A
// letter that comes back gets a second header but keeps one entry in `letters`, and its offset
// moves to the later header.
Sections sectionsOf(const QStringList& initials) {
    Sections s;
    s.items.reserve(initials.size() + 30);
    double offset = 0;
    QString previous;
    for (int i = 0; i < initials.size(); ++i) {
        const QString& letter = initials.at(i);
        if (letter != previous) {
            s.items.append(Sections::Item{letter.at(0).unicode(), -1});
            if (!s.offsets.contains(letter)) s.letters.append(letter);
            s.offsets.insert(letter, offset);
            offset += kHeaderHeight;
            previous = letter;
        }
        s.items.append(Sections::Item{0, i});
        offset += kRowHeight;
    }
    s.extent = offset;
    return s;
}

// Same grouping as sectionsOf, but the items index the full `contacts` list rather than the
// filtered rows, so the model needs that full list beside this result.
Sections display(const QList<Contact>& contacts, const QList<ContactKeys>& keys, const QString& filter, const QString& query) {
    const QList<int> rows = visibleRows(contacts, keys, filter, query);
    Sections s;
    s.items.reserve(rows.size() + 30);
    double offset = 0;
    char16_t previous = 0;
    for (const int i : rows) {
        const char16_t letter = keys.at(i).letter;
        if (letter != previous) {
            const QString text(QChar{letter});
            s.items.append(Sections::Item{letter, -1});
            if (!s.offsets.contains(text)) s.letters.append(text);
            s.offsets.insert(text, offset);
            offset += kHeaderHeight;
            previous = letter;
        }
        s.items.append(Sections::Item{0, i});
        offset += kRowHeight;
    }
    s.extent = offset;
    return s;
}

int railIndex(double y, double height, int count) {
    if (count <= 0) return -1;
    const double cell = height / count;
    // The negated test also catches NaN, which `cell <= 0` would let through.
    if (!(cell > 0)) return -1;
    const int index = int(std::floor(y / cell));
    return std::clamp(index, 0, count - 1);
}

double jumpOffset(const Sections& s, const QString& letter, double maxExtent) {
    // std::clamp needs an upper bound not below the lower one, hence the inner max. A header at
    // 1500 with a maximum of 1200 scrolls to 1200; an absent letter gives 0.
    return std::clamp(s.offsets.value(letter), 0.0, std::max(0.0, maxExtent));
}

QString composeTarget(const QString& email, const QString& name) {
    if (!name.isEmpty() && name != email) return name + QStringLiteral(" <") + email + QLatin1Char('>');
    return email;
}

QString importToast(const QJsonObject& reply) {
    const auto count = [&](const char* key) {
        const QJsonValue v = reply.value(QLatin1String(key));
        return v.isUndefined() || v.isNull() ? QStringLiteral("0") : ruleJsonText(v);
    };
    return L::t(QStringLiteral("set_import_ok_a")) + count("added") + L::t(QStringLiteral("set_import_ok_b")) + count("updated") +
           L::t(QStringLiteral("set_import_ok_c"));
}

QString listExportName(const QDate& day, const QString& format) {
    return QStringLiteral("contatos-") + day.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('.') + format;
}

QString syncExportName(const QString& format) { return QStringLiteral("lettra-contatos.") + format; }

QString recordText(const QJsonObject& record, const QString& key) { return ruleJsonText(record.value(key)); }

// The first key with a non-blank text wins: jobTitle " " and title "Chef" give "Chef".
QString jobTitle(const QJsonObject& record) {
    for (const char* key : {"jobTitle", "job_title", "title"}) {
        const QString v = recordText(record, QLatin1String(key)).trimmed();
        if (!v.isEmpty()) return v;
    }
    return {};
}

QString telUri(const QString& phone) { return QStringLiteral("tel:") + phoneDigits(phone); }

QString editorAddress(const EditorInput& in) { return in.email.trimmed().toLower(); }

quilta::OrderedJsonObject editorBody(const EditorInput& in) {
    const QString address = editorAddress(in);
    quilta::OrderedJsonObject body;
    body.insert(QStringLiteral("email"), address);
    body.insert(QStringLiteral("name"), in.name.trimmed());
    if (!in.oldEmail.isEmpty()) body.insert(QStringLiteral("old"), in.oldEmail);
    QJsonArray emails;
    for (const QString& e : in.extra) {
        // Extras get the same trimming and lower-casing as the primary address, so that a copy
        // differing only in case is recognised and dropped.
        const QString v = e.trimmed().toLower();
        if (!v.isEmpty() && v != address) emails.append(v);
    }
    body.insert(QStringLiteral("emails"), emails);
    body.insert(QStringLiteral("phone"), in.phone.trimmed());
    body.insert(QStringLiteral("company"), in.company.trimmed());
    // Leaving the key out and sending an empty text are different: an unset photo adds no key, an
    // empty one is still sent.
    if (in.photo) body.insert(QStringLiteral("photo"), *in.photo);
    return body;
}

}  // namespace lettra::contacts

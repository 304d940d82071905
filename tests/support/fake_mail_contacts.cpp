// The mail server's address book and CardDAV routes, with small vCard and CSV readers and writers.
#include "support/fake_mail_backend.h"

#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>

namespace quilta::test {

namespace {

// The identity used to match contacts here. It may also be a "tel:" key, since fcKeyed stores
// those in the email field.
QString fcKey(const QJsonObject& c) { return c.value(QStringLiteral("email")).toString().toLower(); }

// Drops spaces and punctuation so that differently written numbers give one key: "+1 (555) 01" and
// "+1 555-01" both become "+155501".
QString fcDigits(const QString& phone) {
    QString out;
    for (const QChar ch : phone)
        if (ch.isDigit() || ch == QLatin1Char('+')) out += ch;
    return out;
}

// A parsed entry's key: its address, else "tel:" and the phone's digits.
QJsonObject fcKeyed(QJsonObject c) {
    QString email = c.value(QStringLiteral("email")).toString().trimmed().toLower();
    if (email.isEmpty()) {
        const QString digits = fcDigits(c.value(QStringLiteral("phone")).toString());
        // The empty object tells the caller that the entry has neither an address nor a phone and
        // must be skipped.
        if (digits.isEmpty()) return {};
        email = QStringLiteral("tel:") + digits;
    }
    // Written back to the email field even when it is a phone key, so the rest of the code has one
    // field to compare. The writers below check for the "tel:" prefix to keep it out of exported
    // addresses.
    c.insert(QStringLiteral("email"), email);
    return c;
}

QString fcVcfValue(QString v) {
    v.replace(QStringLiteral("\\,"), QStringLiteral(","));
    v.replace(QStringLiteral("\\;"), QStringLiteral(";"));
    v.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    v.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    return v;
}

QString fcVcfEscape(QString v) {
    // Backslashes must be doubled first. Done later, this would also double the ones added for
    // commas, semicolons and line breaks, so "a,b" would come out with two backslashes before the
    // comma.
    v.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    v.replace(QStringLiteral(","), QStringLiteral("\\,"));
    v.replace(QStringLiteral(";"), QStringLiteral("\\;"));
    v.replace(QStringLiteral("\n"), QStringLiteral("\\n"));
    return v;
}

// Walks the text once with a single state, inside or outside quotes. Outside, a comma or semicolon
// ends a cell and a line break ends a row; inside, they are plain text, so a quoted cell can span
// lines.
QList<QStringList> fcCsvRows(const QString& text) {
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (quoted) {
            if (ch == QLatin1Char('"')) {
                // A doubled quote stands for one literal quote, and the second is skipped so that
                // it doesn't close the cell.
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    cell += ch;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += ch;
            }
        } else if (ch == QLatin1Char('"')) {
            quoted = true;
        } else if (ch == QLatin1Char(',') || ch == QLatin1Char(';')) {
            row.append(cell);
            cell.clear();
        } else if (ch == QLatin1Char('\n') || ch == QLatin1Char('\r')) {
            // Treats CR LF as one break; a lone CR or LF also ends the row.
            if (ch == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) ++i;
            row.append(cell);
            cell.clear();
            // A blank line shows up as a row with one empty cell and is dropped. A line holding
            // only "," gives two empty cells and is kept.
            if (!(row.size() == 1 && row.first().isEmpty())) rows.append(row);
            row.clear();
        } else {
            cell += ch;
        }
    }
    // Picks up a last row that has no line break after it. If the text did end with one, this
    // makes a single empty cell, which the test below discards.
    row.append(cell);
    if (!(row.size() == 1 && row.first().isEmpty())) rows.append(row);
    return rows;
}

QString fcCsvCell(const QString& v) {
    if (!v.contains(QLatin1Char(',')) && !v.contains(QLatin1Char('"')) && !v.contains(QLatin1Char('\n'))) return v;
    QString q = v;
    // Quotes inside the cell are doubled, as fcCsvRows expects: say "hi" is written as "say
    // ""hi""".
    q.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

}  // namespace

// Reads the content as vCard if "BEGIN:VCARD" occurs anywhere in it, otherwise as CSV. Both ways
// pass each entry through fcKeyed, so what comes back has a non-empty email field, either an
// address or a "tel:" key. An empty list means nothing usable was found.
QList<QJsonObject> FakeMailBackend::parseContactFile(const QString& content) {
    QList<QJsonObject> out;
    if (content.contains(QLatin1String("BEGIN:VCARD"), Qt::CaseInsensitive)) {
        // Unfold continued lines first.
        QString text = content;
        // Line ends are made plain LF first, because the unfolding pattern looks for LF followed
        // by a space or tab. It removes that one blank as well, so "Jo", a break and " hn" join to
        // "John". Both must happen before the split, or the continuation would be read as a line
        // of its own.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QRegularExpression(QStringLiteral("\n[ \t]")), QString());
        QJsonObject card;
        bool inCard = false;
        for (const QString& raw : text.split(QLatin1Char('\n'))) {
            const QString line = raw.trimmed();
            if (line.compare(QLatin1String("BEGIN:VCARD"), Qt::CaseInsensitive) == 0) {
                // Starts from an empty card, so nothing leaks over from the one before.
                card = {};
                inCard = true;
                continue;
            }
            if (line.compare(QLatin1String("END:VCARD"), Qt::CaseInsensitive) == 0) {
                const QJsonObject keyed = fcKeyed(card);
                // A card with no address or phone is left out, and so is an END line without a
                // BEGIN.
                if (inCard && !keyed.isEmpty()) out.append(keyed);
                inCard = false;
                continue;
            }
            const qsizetype colon = line.indexOf(QLatin1Char(':'));
            if (!inCard || colon < 0) continue;
            // Strips parameters and then a group prefix: "item1.EMAIL;TYPE=HOME" is cut to
            // "item1.EMAIL" and then to "EMAIL".
            const QString prop = line.left(colon).section(QLatin1Char(';'), 0, 0).section(QLatin1Char('.'), -1).toUpper();
            const QString value = fcVcfValue(line.mid(colon + 1)).trimmed();
            if (prop == QLatin1String("FN")) card.insert(QStringLiteral("name"), value);
            else if (prop == QLatin1String("EMAIL")) {
                // The first address becomes the contact's key; later ones are collected in
                // "emails" in file order.
                if (!card.contains(QStringLiteral("email"))) card.insert(QStringLiteral("email"), value.toLower());
                else {
                    QJsonArray more = card.value(QStringLiteral("emails")).toArray();
                    more.append(value.toLower());
                    card.insert(QStringLiteral("emails"), more);
                }
            } else if (prop == QLatin1String("TEL") && !card.contains(QStringLiteral("phone"))) card.insert(QStringLiteral("phone"), value);
            else if (prop == QLatin1String("ORG")) card.insert(QStringLiteral("company"), value.section(QLatin1Char(';'), 0, 0));
            else if (prop == QLatin1String("TITLE")) card.insert(QStringLiteral("jobTitle"), value);
        }
        return out;
    }
    const QList<QStringList> rows = fcCsvRows(content);
    if (rows.isEmpty()) return out;
    // Maps our field names to column positions, so columns may come in any order and unknown ones
    // are ignored. If two headers mean the same field, the later column wins.
    QHash<QString, int> column;
    const QStringList head = rows.first();
    for (int i = 0; i < head.size(); ++i) {
        const QString h = head.at(i).trimmed().toLower();
        if (h == QLatin1String("name") || h == QLatin1String("full name") || h == QLatin1String("nome")) column.insert(QStringLiteral("name"), i);
        else if (h == QLatin1String("email") || h == QLatin1String("e-mail") || h == QLatin1String("e-mail address")) column.insert(QStringLiteral("email"), i);
        else if (h == QLatin1String("phone") || h == QLatin1String("telefone") || h == QLatin1String("mobile")) column.insert(QStringLiteral("phone"), i);
        else if (h == QLatin1String("company") || h == QLatin1String("organization") || h == QLatin1String("empresa")) column.insert(QStringLiteral("company"), i);
    }
    // Without an email or phone column no row could get a key, so the file counts as having no
    // contacts.
    if (!column.contains(QStringLiteral("email")) && !column.contains(QStringLiteral("phone"))) return out;
    for (qsizetype r = 1; r < rows.size(); ++r) {
        QJsonObject c;
        for (auto it = column.cbegin(); it != column.cend(); ++it) {
            // Rows may be shorter than the header; missing cells read as empty.
            const QString v = it.value() < rows.at(r).size() ? rows.at(r).at(it.value()).trimmed() : QString();
            // Empty cells are left out of the object, so that mergeContacts, which copies each key
            // it finds, doesn't blank a stored value.
            if (!v.isEmpty()) c.insert(it.key(), v);
        }
        const QJsonObject keyed = fcKeyed(c);
        if (!keyed.isEmpty()) out.append(keyed);
    }
    return out;
}

QByteArray FakeMailBackend::contactsVcf(const QList<QJsonObject>& entries) {
    QString out;
    for (const QJsonObject& c : entries) {
        out += QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\n");
        const QString key = c.value(QStringLiteral("email")).toString();
        const QString name = c.value(QStringLiteral("name")).toString();
        // Falls back to the key so that a contact without a name still has an FN line, which vCard
        // 3.0 requires.
        out += QStringLiteral("FN:") + fcVcfEscape(name.isEmpty() ? key : name) + QStringLiteral("\r\n");
        // A "tel:" key is not an address, so it gets no EMAIL line. The TEL line below carries the
        // number, from which parseContactFile can build the key again.
        if (!key.startsWith(QLatin1String("tel:"))) out += QStringLiteral("EMAIL;TYPE=INTERNET:") + key + QStringLiteral("\r\n");
        for (const QJsonValue& e : c.value(QStringLiteral("emails")).toArray())
            out += QStringLiteral("EMAIL;TYPE=INTERNET:") + e.toString() + QStringLiteral("\r\n");
        const QString phone = c.value(QStringLiteral("phone")).toString();
        if (!phone.isEmpty()) out += QStringLiteral("TEL:") + fcVcfEscape(phone) + QStringLiteral("\r\n");
        const QString company = c.value(QStringLiteral("company")).toString();
        if (!company.isEmpty()) out += QStringLiteral("ORG:") + fcVcfEscape(company) + QStringLiteral("\r\n");
        const QString title = c.value(QStringLiteral("jobTitle")).toString();
        if (!title.isEmpty()) out += QStringLiteral("TITLE:") + fcVcfEscape(title) + QStringLiteral("\r\n");
        out += QStringLiteral("END:VCARD\r\n");
    }
    return out.toUtf8();
}

QByteArray FakeMailBackend::contactsCsv(const QList<QJsonObject>& entries) {
    // These header names are among those parseContactFile recognises, so an export can be read
    // back. Extra addresses and job titles have no column here.
    QString out = QStringLiteral("name,email,phone,company\r\n");
    for (const QJsonObject& c : entries) {
        const QString key = c.value(QStringLiteral("email")).toString();
        // For a contact known only by phone the email cell stays empty instead of showing its
        // "tel:" key.
        out += fcCsvCell(c.value(QStringLiteral("name")).toString()) + QLatin1Char(',') +
               fcCsvCell(key.startsWith(QLatin1String("tel:")) ? QString() : key) + QLatin1Char(',') +
               fcCsvCell(c.value(QStringLiteral("phone")).toString()) + QLatin1Char(',') +
               fcCsvCell(c.value(QStringLiteral("company")).toString()) + QStringLiteral("\r\n");
    }
    return out.toUtf8();
}

void FakeMailBackend::insertContactInOrder(const QJsonObject& entry) {
    // By shown name (the address when there is none), ignoring case and accents.
    const auto sortKey = [](const QJsonObject& o) -> QString {
        const QString name = o.value(QStringLiteral("name")).toString().trimmed();
        QString out;
        // Form D splits an accented letter into its base and a combining mark, and the mark is
        // then dropped: "É" sorts as "E".
        for (const QChar ch : (name.isEmpty() ? o.value(QStringLiteral("email")).toString() : name).normalized(QString::NormalizationForm_D))
            if (ch.category() != QChar::Mark_NonSpacing) out.append(ch);
        return out;
    };
    const QString key = sortKey(entry);
    // Stays at the end of the list if no entry sorts after the new one.
    qsizetype at = contacts.size();
    for (qsizetype i = 0; i < contacts.size(); ++i) {
        // Stops at the first entry that is strictly greater, so a contact with the same name goes
        // after those already there. The result is in order only if contacts was in order before.
        if (QString::compare(sortKey(contacts.at(i)), key, Qt::CaseInsensitive) > 0) {
            at = i;
            break;
        }
    }
    contacts.insert(at, entry);
}

// Adds or updates each entry by key and returns the two counts as {added, updated}. Entries are
// handled one at a time against the live list, so a key that appears twice in the input is added
// once and then updated: {1, 1}.
std::pair<int, int> FakeMailBackend::mergeContacts(const QList<QJsonObject>& entries) {
    int added = 0, updated = 0;
    for (const QJsonObject& in : entries) {
        const QString key = fcKey(in);
        bool found = false;
        for (QJsonObject& c : contacts) {
            if (fcKey(c) != key) continue;
            found = true;
            // found is already set, so a read-only contact is left as it is, counted in neither
            // number, and not added a second time.
            if (c.value(QStringLiteral("readonly")).toBool()) break;
            // Overwrites only the keys the incoming entry has; a stored photo, for example,
            // survives an import that has none.
            for (auto it = in.constBegin(); it != in.constEnd(); ++it) c.insert(it.key(), it.value());
            ++updated;
            break;
        }
        if (!found) {
            QJsonObject c = in;
            c.insert(QStringLiteral("saved"), true);
            insertContactInOrder(c);
            ++added;
        }
    }
    return {added, updated};
}

// Serves the CardDAV paths first and then a fixed list of address book paths, each group with its
// own failure counter. Saving, importing and syncing all change the same contacts list, so the
// list, resolve and export routes show the result at once.
std::optional<Reply> FakeMailBackend::contactsRoute(const RecordedRequest& r, const QString& path) {
    const bool isGet = r.method == "GET";
    const QJsonObject body = r.json.toObject();
    if (path == QLatin1String("carddav") || path.startsWith(QLatin1String("carddav/"))) {
        if (failCardDav > 0) {
            --failCardDav;
            return Reply::error(500, QStringLiteral("carddav_failed"));
        }
        if (path == QLatin1String("carddav") && isGet) {
            if (!cardDavAvailable) return Reply::error(404, QStringLiteral("not_found"));
            return Reply::json(QJsonObject{{QStringLiteral("url"), cardDavUrl},
                                           {QStringLiteral("user"), cardDavUser},
                                           {QStringLiteral("configured"), cardDavConfigured},
                                           {QStringLiteral("lastSync"), cardDavLastSync}});
        }
        if (path == QLatin1String("carddav/save") && !isGet) {
            cardDavUrl = body.value(QStringLiteral("url")).toString();
            cardDavUser = body.value(QStringLiteral("user")).toString();
            const QString password = body.value(QStringLiteral("password")).toString();
            // An empty password keeps the stored one if an account is already configured. This
            // must read cardDavConfigured before the next line changes it.
            if (!password.isEmpty() || !cardDavConfigured) cardDavPassword = password;
            // Saving an empty address is how the account is switched off.
            cardDavConfigured = !cardDavUrl.isEmpty();
            return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
        }
        if (path == QLatin1String("carddav/sync") && !isGet) {
            ++cardDavSyncs;
            cardDavLastSync = QDateTime::currentMSecsSinceEpoch();
            // A preset reply still counts as a sync and updates the time, but merges nothing.
            if (cardDavSyncReply) return Reply::json(*cardDavSyncReply);
            // cardDavIncoming is not emptied, so with two new writable contacts the first sync
            // reports 2 added and a second one reports 2 updated.
            const auto [added, updated] = mergeContacts(cardDavIncoming);
            return Reply::json(QJsonObject{{QStringLiteral("ok"), true},
                                           {QStringLiteral("pulled"), QJsonObject{{QStringLiteral("added"), added}, {QStringLiteral("updated"), updated}}}});
        }
        return std::nullopt;
    }
    static const QStringList routes{QStringLiteral("contacts/all"), QStringLiteral("contacts/resolve"), QStringLiteral("contacts/save"),
                                    QStringLiteral("contacts/delete"), QStringLiteral("contacts/import"), QStringLiteral("contacts/export")};
    // Comes before the failure counter, so a path outside the list, such as plain "contacts",
    // doesn't use up a planned failure.
    if (!routes.contains(path)) return std::nullopt;
    if (failContacts > 0) {
        --failContacts;
        return Reply::error(contactsFailStatus, QStringLiteral("contacts_failed"));
    }
    if (path == QLatin1String("contacts/all") && isGet) {
        QJsonArray list;
        int dorvex = 0;
        for (const QJsonObject& c : std::as_const(contacts)) {
            list.append(c);
            if (c.value(QStringLiteral("sourceGroup")).toString() == QLatin1String("dorvex")) ++dorvex;
        }
        QJsonObject out{{QStringLiteral("contacts"), list}};
        // Fixed counts win over computed ones; with neither set, the reply has no "counts" key.
        // Computed, 5 contacts with 2 in the company group give 3 personal.
        if (contactCounts) out.insert(QStringLiteral("counts"), *contactCounts);
        else if (countContacts)
            out.insert(QStringLiteral("counts"), QJsonObject{{QStringLiteral("personal"), int(contacts.size()) - dorvex}, {QStringLiteral("dorvex"), dorvex}});
        return Reply::json(out);
    }
    if (path == QLatin1String("contacts/resolve") && isGet) {
        const QString key = r.queryValue(QStringLiteral("email")).toLower();
        for (const QJsonObject& c : std::as_const(contacts))
            if (fcKey(c) == key) return Reply::json(c);
        return Reply::error(404, QStringLiteral("not_found"));
    }
    if (path == QLatin1String("contacts/save") && !isGet) {
        const QString email = body.value(QStringLiteral("email")).toString().toLower();
        const QString old = body.value(QStringLiteral("old")).toString().toLower();
        // "old" is the key the contact had before the edit, which lets a save change the address.
        // Without it, the contact is looked up by the address being saved.
        const QString key = old.isEmpty() ? email : old;
        QJsonObject saved;
        qsizetype at = -1;
        for (qsizetype i = 0; i < contacts.size(); ++i)
            if (fcKey(contacts.at(i)) == key) at = i;
        if (at >= 0) {
            // Checked before anything is written, so a refused save leaves the list untouched.
            if (contacts.at(at).value(QStringLiteral("readonly")).toBool()) return Reply::error(403, QStringLiteral("readonly"));
            saved = contacts.at(at);
        }
        // A field missing from the body reads as undefined, and inserting an undefined value into
        // a QJsonObject removes the key. These five are therefore replaced as a set, while other
        // stored fields, such as the job title, stay.
        for (const char* k : {"email", "name", "emails", "phone", "company"}) saved.insert(QLatin1String(k), body.value(QLatin1String(k)));
        // Overwrites the address just copied with its lower-case form.
        saved.insert(QStringLiteral("email"), email);
        // Three cases: no "photo" key keeps the stored picture, an empty string removes it, and
        // anything else replaces it.
        if (body.contains(QStringLiteral("photo"))) {
            const QString photo = body.value(QStringLiteral("photo")).toString();
            if (photo.isEmpty()) saved.remove(QStringLiteral("photo"));
            else saved.insert(QStringLiteral("photo"), photo);
        }
        saved.insert(QStringLiteral("saved"), true);
        if (at >= 0) contacts[at] = saved;
        else {
            // Matters when "old" matched nothing but the new address is already stored: that entry
            // goes, so the address isn't listed twice.
            contacts.removeIf([&](const QJsonObject& o) { return fcKey(o) == email; });
            insertContactInOrder(saved);
        }
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("contact"), saved}});
    }
    if (path == QLatin1String("contacts/delete") && !isGet) {
        const QString key = body.value(QStringLiteral("email")).toString().toLower();
        const qsizetype before = contacts.size();
        contacts.removeIf([&](const QJsonObject& o) { return fcKey(o) == key; });
        // An unchanged size means that no contact had the key.
        if (contacts.size() == before) return Reply::error(404, QStringLiteral("not_found"));
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    }
    if (path == QLatin1String("contacts/import") && !isGet) {
        const QString content = body.value(QStringLiteral("content")).toString();
        // Kept before parsing, so content that is then rejected or answered by the override is
        // recorded too.
        importedContents.append(content);
        if (importReplyOverride) return Reply::json(*importReplyOverride);
        const QList<QJsonObject> parsed = parseContactFile(content);
        // Also the answer for a readable file whose entries all lack an address and a phone.
        if (parsed.isEmpty()) return Reply::error(400, QStringLiteral("invalid"), QStringLiteral("No contacts found in the file."));
        const auto [added, updated] = mergeContacts(parsed);
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("added"), added}, {QStringLiteral("updated"), updated}});
    }
    if (path == QLatin1String("contacts/export") && isGet) {
        const QString format = r.queryValue(QStringLiteral("format"));
        if (format != QLatin1String("vcf") && format != QLatin1String("csv")) return Reply::error(400, QStringLiteral("invalid"));
        const QByteArray text = format == QLatin1String("vcf") ? contactsVcf(contacts) : contactsCsv(contacts);
        const QByteArray type = format == QLatin1String("vcf") ? "text/vcard; charset=utf-8" : "text/csv; charset=utf-8";
        if (!exportChunked) return Reply::text(text, type);
        Reply reply = Reply::stream(type);
        // Split by bytes, so 7 bytes go out as 3 and 4, and the cut may fall inside a multi-byte
        // character. The client has to join the chunks before decoding them.
        const qsizetype half = text.size() / 2;
        reply.chunk(text.left(half)).chunk(text.mid(half));
        reply.endStream = true;
        return reply;
    }
    return std::nullopt;
}

}  // namespace quilta::test

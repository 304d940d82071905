#pragma once
// The address book's rules without widgets: phone-only keys, initials and their folding table,
// chip counts, the filter, the search, the grouping under letters with the fixed offsets the
// letter rail jumps to, the composer's target, the import toast, the export file names, the job
// title of a record and the body the contact editor sends.
#include "app_export.h"
#include "core/base/ordered_json.h"
#include "mail/core/models.h"

#include <QtCore/QDate>
#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace lettra::contacts {

inline constexpr double kHeaderHeight = 34;
inline constexpr double kRowHeight = 64;
inline constexpr int kRailMinLetters = 4;

// The chip keys in their order.
QUILTA_APP_EXPORT QStringList filterKeys();

// A contact stored under a "tel:" key (phone only).
QUILTA_APP_EXPORT bool isTelKey(const QString& key);
inline bool isTel(const Contact& c) { return isTelKey(c.email); }
// Each character of the folding table's first row becomes the one at its place in the second.
QUILTA_APP_EXPORT QString stripDiacritics(const QString& text);
// "A"–"Z" or "#".
QUILTA_APP_EXPORT QString initialOf(const Contact& c);
// The text with only its digits 0–9 and "+" kept.
QUILTA_APP_EXPORT QString phoneDigits(const QString& text);

struct QUILTA_APP_EXPORT ChipCounts {
    qint64 all = 0, email = 0, noemail = 0, personal = 0, dorvex = 0;
    qint64 of(const QString& key) const;
};
// Counts of the loaded list; the server's "personal" and "dorvex" win when it sent them.
QUILTA_APP_EXPORT ChipCounts chipCounts(const QList<Contact>& contacts, const QMap<QString, qint64>& counts);
// The contacts the chip keeps, in their order.
QUILTA_APP_EXPORT QList<Contact> filtered(const QList<Contact>& contacts, const QString& filter);
// The contacts that match `query` (already trimmed and lower-cased): name or address by
// substring, or the phone's digits by the query's digits; no accent folding.
QUILTA_APP_EXPORT QList<Contact> searched(const QList<Contact>& contacts, const QString& query);

// What the search and the grouping read of a contact, worked out once per load: the name and
// the address lower-cased, the phone's digits and "+", and the initial.
struct QUILTA_APP_EXPORT ContactKeys {
    QString name, email, digits, initial;
    char16_t letter = u'#';  // the initial as one character
};
QUILTA_APP_EXPORT ContactKeys keysOf(const Contact& c);
QUILTA_APP_EXPORT QList<ContactKeys> keysOf(const QList<Contact>& contacts);
// filtered() then searched(), over the keys: the positions kept, in order.
QUILTA_APP_EXPORT QList<int> visibleRows(const QList<Contact>& contacts, const QList<ContactKeys>& keys, const QString& filter,
                                         const QString& query);

// The display list: headers (letter set) and contacts (index into the visible list), in the
// server's order; a letter of two separate runs gets two headers. `letters` holds each letter
// once, in the order of its first header; `offsets` the scroll offset of its last header.
struct QUILTA_APP_EXPORT Sections {
    struct Item {
        char16_t letter = 0;  // a header when set ("A"–"Z" or "#")
        int contact = -1;     // else the contact's index
    };
    QList<Item> items;
    QStringList letters;
    QHash<QString, double> offsets;
    double extent = 0;  // the whole list's height
};
QUILTA_APP_EXPORT Sections sections(const QList<Contact>& visible);
// The same from the visible contacts' initials.
QUILTA_APP_EXPORT Sections sectionsOf(const QStringList& initials);
// One rebuild's display list over the whole book: the chip, then the query pick the rows, and
// its contact items are positions in `contacts` (nothing is copied, so a keystroke stays cheap).
QUILTA_APP_EXPORT Sections display(const QList<Contact>& contacts, const QList<ContactKeys>& keys, const QString& filter,
                                   const QString& query);
// The rail cell under `y` in a rail of `height` with `count` letters, clamped; -1 when none.
QUILTA_APP_EXPORT int railIndex(double y, double height, int count);
// The jump target of a letter, clamped to 0 … maxExtent.
QUILTA_APP_EXPORT double jumpOffset(const Sections& s, const QString& letter, double maxExtent);

// "name <address>" when the name is set and differs from the address, else the address.
QUILTA_APP_EXPORT QString composeTarget(const QString& email, const QString& name);
// The import's toast: set_import_ok_a, "added", set_import_ok_b, "updated", set_import_ok_c
// (a missing value counts 0).
QUILTA_APP_EXPORT QString importToast(const QJsonObject& reply);
// "contatos-YYYY-MM-DD.<format>" (the address book) and "lettra-contatos.<format>" (the sync page).
QUILTA_APP_EXPORT QString listExportName(const QDate& day, const QString& format);
QUILTA_APP_EXPORT QString syncExportName(const QString& format);

// The record's job title: "jobTitle", "job_title", "title", the first non-blank one, trimmed.
QUILTA_APP_EXPORT QString jobTitle(const QJsonObject& record);
// The value as text; "" when missing or null.
QUILTA_APP_EXPORT QString recordText(const QJsonObject& record, const QString& key);
// The "tel:" address of a phone: its digits and "+" only.
QUILTA_APP_EXPORT QString telUri(const QString& phone);

// What the editor holds when it saves.
struct QUILTA_APP_EXPORT EditorInput {
    QString email, name, oldEmail, phone, company;
    QStringList extra;
    std::optional<QString> photo;  // none: unchanged; "": remove; else the new data URL
};
// The address sent: the primary field trimmed and lower-cased.
QUILTA_APP_EXPORT QString editorAddress(const EditorInput& in);
// "email", "name", "old" (when set), "emails", "phone", "company", "photo" (when set).
QUILTA_APP_EXPORT quilta::OrderedJsonObject editorBody(const EditorInput& in);

// A photo's data URL must stay below this many characters.
inline constexpr qint64 kPhotoLimitChars = 260000;
inline constexpr int kPhotoSide = 512;
// A file picked for import is refused from this size, before it is read.
inline constexpr qint64 kImportLimitBytes = 10 * 1024 * 1024;

}  // namespace lettra::contacts

#pragma once
// The composer's address model: one recipient (address, display name, photo flag) and the list
// of one address line (To, Cc or Bcc) with the text still being typed. Plain objects: the
// recipient field draws them, the composer reads their header texts.
#include "app_export.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace lettra {

struct QUILTA_APP_EXPORT Recipient {
    QString email;
    QString name;
    bool hasAvatar = false;

    // The lower-cased address: two recipients with the same key are the same recipient.
    QString key() const { return email.toLower(); }
    QString shown() const { return name.isEmpty() ? email : name; }
    // `name <email>` or the bare address. A name holding any of `",;<>\` is written in double
    // quotes (backslash before `"` and `\`); CR and LF are dropped from the name.
    QString header() const;
    bool operator==(const Recipient& o) const { return key() == o.key(); }

    // "Name <a@b.c>", "\"Name\" <a@b.c>", "<a@b.c>" or anything holding "@"; nothing otherwise.
    static std::optional<Recipient> parse(const QString& text);
};

inline size_t qHash(const Recipient& r, size_t seed = 0) { return qHash(r.key(), seed); }

class QUILTA_APP_EXPORT RecipientController : public QObject {
    Q_OBJECT
public:
    explicit RecipientController(const QString& initialHeader = {}, QObject* parent = nullptr);

    const QList<Recipient>& recipients() const { return recipients_; }
    const QString& input() const { return input_; }
    // Typing: changes the pending text (inputChanged only).
    void setInput(const QString& text);
    // The first refused part of the last commit, shown under the field; cleared by typing.
    const QString& invalidEntry() const { return invalid_; }
    void setInvalidEntry(const QString& text);

    // False for an empty address or a key already present.
    bool add(const Recipient& recipient, bool silent = false);
    // Every entry of a header text, split at commas outside double quotes; one notification.
    void addHeader(const QString& text);
    // Typed text split at "," and ";": valid addresses become recipients, the refused parts stay
    // as the input (joined by ", ") and are returned in order.
    QStringList commitPending();
    void removeAt(int index);
    void removeLast();

    QString header() const;
    QString headerWithPending() const;
    bool isEmpty() const;

    // "^[^@\s]+@[^@\s.]+\.[^@\s]+$".
    static bool strictAddress(const QString& address);

signals:
    void changed();
    void inputChanged();

private:
    QList<Recipient> recipients_;
    QString input_;
    QString invalid_;
};

}  // namespace lettra

#pragma once
// The address book's state without pixels: the loaded contacts and counts, the chip, the search,
// the busy flag of an import or export, and the outcome of the newest load (an earlier outcome
// stays until a newer one arrives). The display list is computed from it on demand.
#include "app_export.h"
#include "mail/core/mail_api.h"
#include "mail/screens/contacts/contact_rules.h"

#include <QCoro/QCoroTask>
#include <QtCore/QObject>

#include <exception>

namespace lettra {

class QUILTA_APP_EXPORT ContactsState : public QObject {
    Q_OBJECT
public:
    enum class Outcome { none, loaded, failed };

    explicit ContactsState(QObject* parent = nullptr);

    // GET "contacts/all" (cached); the newest load alone changes the state. Failures are kept
    // (shown with a retry), and go to the caller too.
    QCoro::Task<void> reload();

    const QList<Contact>& contacts() const { return contacts_; }
    const QMap<QString, qint64>& counts() const { return counts_; }
    Outcome outcome() const { return outcome_; }
    bool loading() const { return loading_; }
    // Grows with every applied load.
    int revision() const { return revision_; }
    std::exception_ptr error() const { return error_; }

    QString filter() const { return filter_; }
    void setFilter(const QString& key);
    QString query() const { return query_; }
    // Trims and lower-cases the search text.
    void setSearchText(const QString& text);
    bool busy() const { return busy_; }
    void setBusy(bool busy);

    contacts::ChipCounts chipCounts() const;
    QList<Contact> visible() const;
    // The display list over contacts(), from the keys worked out at load.
    contacts::Sections display() const;
    // "ct_notfound" with a query or a chip other than "all", else "ct_none".
    QString emptyKey() const;

Q_SIGNALS:
    void changed();

private:
    QList<Contact> contacts_;
    QList<contacts::ContactKeys> keys_;
    QMap<QString, qint64> counts_;
    Outcome outcome_ = Outcome::none;
    bool loading_ = false;
    std::exception_ptr error_;
    QString filter_ = QStringLiteral("all");
    QString query_;
    bool busy_ = false;
    int generation_ = 0;
    int revision_ = 0;
};

}  // namespace lettra

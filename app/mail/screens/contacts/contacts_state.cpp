/*
 * Loads the address book and answers questions about its list. reload() replaces contacts, keys
 * and counts together, and the setters change chip, query and busy flag. After changed() a view
 * calls chipCounts(), visible() or display(), which work out their result afresh from these
 * members.
 */
#include "mail/screens/contacts/contacts_state.h"

#include "mail/core/app_state.h"

#include <QtCore/QPointer>

namespace lettra {

ContactsState::ContactsState(QObject* parent) : QObject(parent) {}

QCoro::Task<void> ContactsState::reload() {
    QPointer<ContactsState> self(this);
    const int gen = ++generation_;
    loading_ = true;
    Q_EMIT changed();
    MailApi api(AppState::instance());
    try {
        const ContactsAll all = co_await api.allContacts();
        // Only the newest call may write: with two loads running generation_ is 2, so the first
        // (gen 1) returns without touching anything.
        if (!self || gen != generation_) co_return;
        contacts_ = all.contacts;
        // Derived from contacts_ and read together with it, so both change before changed() goes
        // out.
        keys_ = contacts::keysOf(contacts_);
        counts_ = all.counts;
        ++revision_;
        outcome_ = Outcome::loaded;
        error_ = nullptr;
        loading_ = false;
        Q_EMIT changed();
    } catch (...) {
        // A superseded load leaves the state alone, but its own caller still gets the exception.
        if (!self || gen != generation_) throw;
        error_ = std::current_exception();
        outcome_ = Outcome::failed;
        loading_ = false;
        Q_EMIT changed();
        throw;
    }
}

void ContactsState::setFilter(const QString& key) {
    if (key == filter_) return;
    filter_ = key;
    Q_EMIT changed();
}

void ContactsState::setSearchText(const QString& text) {
    const QString q = text.trimmed().toLower();
    if (q == query_) return;
    query_ = q;
    Q_EMIT changed();
}

void ContactsState::setBusy(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    Q_EMIT changed();
}

contacts::ChipCounts ContactsState::chipCounts() const { return contacts::chipCounts(contacts_, counts_); }

QList<Contact> ContactsState::visible() const {
    QList<Contact> out;
    for (const int i : contacts::visibleRows(contacts_, keys_, filter_, query_)) out.append(contacts_.at(i));
    return out;
}

contacts::Sections ContactsState::display() const { return contacts::display(contacts_, keys_, filter_, query_); }

QString ContactsState::emptyKey() const {
    return !query_.isEmpty() || filter_ != QLatin1String("all") ? QStringLiteral("ct_notfound") : QStringLiteral("ct_none");
}

}  // namespace lettra

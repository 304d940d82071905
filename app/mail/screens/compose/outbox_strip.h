#pragma once
// The mails on their way, above the mailbox list: each mail the server has not confirmed yet
// shows its subject and "Sending…" in every folder until the server took it; one that was not
// sent shows "Not sent" in Sent and Drafts, with Open (back in a composer, files included) and
// Discard. It follows the outbox and the folder shown.
#include "app_export.h"
#include "core/base/scoped_connection.h"
#include "mail/core/mail_outbox.h"

#include <QtWidgets/QFrame>

class QVBoxLayout;

namespace lettra {

class QUILTA_APP_EXPORT OutboxStrip : public QFrame {
    Q_OBJECT
public:
    explicit OutboxStrip(QWidget* parent = nullptr);

    void setFolder(const QString& folder);
    // The entries shown in `folder`, in outbox order.
    static QList<MailOutboxEntry> shownIn(const QString& folder, const QList<MailOutboxEntry>& entries);
    // What the rows say, one "subject · status" line each (tests read it).
    QStringList rowTexts() const { return rowTexts_; }
    // Open or discard the row at `index` (the buttons do the same).
    void openRow(int index);
    void discardRow(int index);

private:
    void rebuild();

    QString folder_ = QStringLiteral("INBOX");
    QList<MailOutboxEntry> shown_;
    QStringList rowTexts_;
    QVBoxLayout* rows_ = nullptr;
    quilta::ScopedConnection langChanged_;
};

}  // namespace lettra

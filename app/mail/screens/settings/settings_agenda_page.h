#pragma once
// The outside calendars the mailbox's calendar can be linked with: Google (connected and renewed
// on the webmail site, which its button opens), three announced connectors, and the DORVEX
// company calendar, always connected. It reads the settings document and changes nothing.
#include "app_export.h"
#include "mail/screens/settings/settings_blocks.h"

namespace lettra {

class QUILTA_APP_EXPORT ProviderRow : public QFrame {
    Q_OBJECT
public:
    ProviderRow(const QString& icon, const QString& title, const QString& subtitle, bool soon, QPushButton* action,
                QWidget* parent = nullptr);
    QString title() const { return title_; }
    QString subtitle() const { return subtitle_; }
    QPushButton* action() const { return action_; }

private:
    QString title_, subtitle_;
    QPushButton* action_ = nullptr;
};

class QUILTA_APP_EXPORT AgendaPage : public QWidget {
    Q_OBJECT
public:
    explicit AgendaPage(Ctl* ctl, QWidget* parent = nullptr);
    // The webmail settings page: the mail server's origin + "/#config".
    static QString webmailConfigUrl();
    QList<ProviderRow*> rows() const;
};

}  // namespace lettra

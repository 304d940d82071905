#pragma once
// The settings hub's accounts tab: for a free account the free-account row; always the linked
// mailboxes; for a hosted mailbox the guide for other mail programs (ImapPage), which shows the
// server name, ports and user name as copyable rows and three step-by-step guides, closed.
//
// installLinkedAccountPages() plugs the tab and the account-deletion page into the settings hub.
#include "app_export.h"
#include "kits/settings/vareno_settings_tabs.h"
#include "mail/screens/accounts/account_parts.h"
#include "mail/screens/settings/settings_blocks.h"

#include <QtCore/QPointer>

namespace lettra {

class QUILTA_APP_EXPORT AccountsTab : public quilta::VarenoSettingsPage {
    Q_OBJECT
public:
    AccountsTab(Ctl* ctl, bool freeAccount, QWidget* parent = nullptr);
    QList<NavRow*> rows() const;

private:
    QPointer<Ctl> ctl_;
};

// One label over a value, with a button that copies the value alone.
class QUILTA_APP_EXPORT CopyRow : public QWidget {
    Q_OBJECT
public:
    CopyRow(const QString& label, const QString& value, QWidget* parent = nullptr);
    QString label() const { return label_; }
    QString value() const { return value_; }
    QAbstractButton* copyButton() const { return copy_; }

private:
    QString label_, value_;
    QAbstractButton* copy_;
};

// A step-by-step guide that opens and closes; closed at first.
class QUILTA_APP_EXPORT GuideSection : public QWidget {
    Q_OBJECT
public:
    GuideSection(const QString& title, const QStringList& steps, QWidget* parent = nullptr);
    bool isOpen() const { return open_; }
    void setOpen(bool on);
    QString title() const { return title_; }
    QStringList steps() const { return steps_; }
    QAbstractButton* header() const { return header_; }

private:
    QString title_;
    QStringList steps_;
    QAbstractButton* header_;
    QWidget* content_;
    bool open_ = false;
};

class QUILTA_APP_EXPORT ImapPage : public AccPage {
    Q_OBJECT
public:
    explicit ImapPage(const QString& address, QWidget* parent = nullptr);
    // "mail." and the part after the last "@" in small letters ("mail." without an "@").
    static QString host(const QString& address);
    QList<CopyRow*> copyRows() const;
    QList<GuideSection*> guides() const;
};

// Fills SettingsPages::accountsTab() and SettingsPages::deleteAccountPage().
QUILTA_APP_EXPORT void installLinkedAccountPages();

}  // namespace lettra

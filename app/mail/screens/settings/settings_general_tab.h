#pragma once
// The hub's general tab (the header with the mailbox and one row per mailbox page) and the two
// tabs shown only when the module runs on its own: the language list and the notifications.
#include "app_export.h"
#include "kits/settings/vareno_settings_tabs.h"
#include "mail/screens/settings/settings_blocks.h"

namespace quilta {
class VarenoLangList;
}

namespace lettra {

class QUILTA_APP_EXPORT GeneralTab : public quilta::VarenoSettingsPage {
    Q_OBJECT
public:
    explicit GeneralTab(Ctl* ctl, QWidget* parent = nullptr);
    // The row titles in order (tests).
    QStringList rowTitles() const;
    NavRow* row(const QString& icon) const;
};

class QUILTA_APP_EXPORT LanguageTab : public quilta::VarenoSettingsPage {
    Q_OBJECT
public:
    explicit LanguageTab(Ctl* ctl, QWidget* parent = nullptr);
    static QStringList choices();
    // "pt" → "pt-BR", "ja", "fil", anything else "en".
    static QString accountCode(const QString& code);
    QString value() const { return v_; }
    // A tap in the list.
    QCoro::Task<void> pick(QString code);
    quilta::VarenoLangList* list() const { return list_; }

private:
    QPointer<Ctl> ctl_;
    QString v_;
    quilta::VarenoLangList* list_;
};

// The new-mail switch.
class QUILTA_APP_EXPORT NotifyRow : public QWidget {
    Q_OBJECT
public:
    explicit NotifyRow(QWidget* parent = nullptr);
    QCoro::Task<void> set(bool want);
    bool on() const { return on_; }
    bool denied() const { return denied_; }
    bool busy() const { return busy_; }
    SwitchRow* row() const { return row_; }

private:
    void redraw();
    bool on_, denied_ = false, busy_ = false;
    SwitchRow* row_ = nullptr;
};

class QUILTA_APP_EXPORT NotificationsTab : public quilta::VarenoSettingsPage {
    Q_OBJECT
public:
    explicit NotificationsTab(QWidget* parent = nullptr);
    bool saasFlag() const { return saas_; }

private:
    QCoro::Task<void> loadToken();
    void redraw();
    bool saas_;
    QWidget* saasRow_ = nullptr;
};

}  // namespace lettra

#pragma once
// How the mail module's AI is served: the DORVEX assistant, the user's own key at an outside
// provider, or none; and whether incoming mail is translated automatically. The whole "ai" block
// is sent on every save. The key is never shown or prefilled; it is cleared after a successful
// save and when the page closes.
#include "app_export.h"
#include "mail/screens/settings/settings_blocks.h"

namespace lettra {

class QUILTA_APP_EXPORT IaPage : public SubPage {
    Q_OBJECT
public:
    explicit IaPage(Ctl* ctl, QWidget* parent = nullptr);
    ~IaPage() override;

    // "local" and "cli" read as "dorvex", empty as "off", anything else as it is.
    static QString providerOf(const QString& stored);
    static QList<PickOption> outsideProviders();

    // The "ai" block for the current choices.
    quilta::OrderedJsonObject block() const;
    QCoro::Task<void> save();

    bool autoTranslate() const { return auto_; }
    QString provider() const { return prov_; }
    QString apiProvider() const { return apiProv_; }
    void setAutoTranslate(bool on);
    void setProvider(const QString& p);
    QLineEdit* keyField() const { return key_; }
    QList<RadioRow*> radios() const;

private:
    void redraw();
    QPointer<Ctl> ctl_;
    bool auto_ = false;
    QString prov_, apiProv_;
    QLineEdit* key_;
};

}  // namespace lettra

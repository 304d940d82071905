#pragma once
// The recovery page: one to three addresses (no remove button with one; a fourth only toasts
// "set_rec_max3"), a phone and a WhatsApp number. Save trims and lower-cases the addresses, drops
// the blank ones, names the first invalid one after "err_prefix", and otherwise saves
// {"recovery": {"emails", "phone", "whatsapp"}} without reading the user again.
#include "app_export.h"
#include "mail/screens/settings/settings_blocks.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>

class QVBoxLayout;

namespace lettra {

class KIconButton;

class QUILTA_APP_EXPORT RecoveryPage : public SubPage {
    Q_OBJECT
public:
    static constexpr int kMaxAddresses = 3;

    // The addresses to send, or the first one that fails the address test (as cleaned).
    struct Check {
        QStringList emails;
        QString invalid;
    };
    static Check check(const QStringList& typed);

    explicit RecoveryPage(Ctl* ctl, QWidget* parent = nullptr);

    QList<QLineEdit*> addressFields() const;
    QList<KIconButton*> removeButtons() const;
    QLineEdit* phone() const { return phone_; }
    QLineEdit* whatsapp() const { return whatsapp_; }
    QPushButton* addButton() const { return add_; }
    void addAddress();
    void removeAddress(QLineEdit* field);
    QCoro::Task<void> save();

private:
    void appendField(const QString& text);
    void relayout();
    QPointer<Ctl> ctl_;
    QWidget* list_;
    QVBoxLayout* listCol_;
    QList<QLineEdit*> fields_;
    QLineEdit* phone_;
    QLineEdit* whatsapp_;
    QPushButton* add_;
};

}  // namespace lettra

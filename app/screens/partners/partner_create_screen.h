#pragma once
// The form that adds a business card by hand: fifteen fields of which the name or the company is
// required, "Publish card" or "Save draft", and saving as a private card. On success the form
// gives way to the new card's detail page.
#include "api/partners/partners_records.h"
#include "api/partners/partners_api.h"
#include "app_export.h"

#include <QCoro/QCoroTask>
#include <QtWidgets/QWidget>

#include <optional>

class QLabel;

namespace quilta {

class FilterChips;
class IconBtn;
class KAppBar;
class KButton;
class PartnersErrorBanner;
class Spinner;

struct QUILTA_APP_EXPORT PartnerNewField {
    const char* labelKey;
    const char* key;
    const char* icon;
    enum Keyboard { Text, Phone, Email, Web, Multiline } keyboard;
};
// The fields in their order.
QUILTA_APP_EXPORT const QList<PartnerNewField>& partnerNewFields();

class QUILTA_APP_EXPORT PartnerCreateScreen : public QWidget {
    Q_OBJECT
public:
    explicit PartnerCreateScreen(QWidget* parent = nullptr);

    // Sets a field's text as typed (what the field's editor does).
    void setFieldText(const QString& key, const QString& text);
    void setSaveAsDraft(bool draft);
    void save();

    // State, for tests.
    bool hasIdentity() const;
    bool saving() const { return saving_; }
    bool saveAsDraft() const { return saveAsDraft_; }
    std::optional<QString> error() const { return error_; }
    // The values a save sends now, in the form's order.
    PartnerFields valuesToSend() const;
    QWidget* editorFor(const QString& key) const;
    KButton* wideButton() const { return wide_; }
    IconBtn* checkButton() const { return check_; }

private:
    QCoro::Task<void> saveTask(PartnerFields values, QString status);
    void render();

    QList<QPair<QString, QString>> fields_;  // key, text as typed (non-blank only)
    bool saveAsDraft_ = false;
    bool saving_ = false;
    std::optional<QString> error_;
    KAppBar* bar_;
    IconBtn* check_;
    Spinner* barSpinner_;
    PartnersErrorBanner* banner_;
    FilterChips* mode_;
    KButton* wide_;
    QHash<QString, QWidget*> editors_;
};

}  // namespace quilta

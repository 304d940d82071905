#pragma once
// Creating or changing a contact (ContactEditPage): photo, name, primary address, additional
// addresses, phone and company, saved in one POST "contacts/save". A picked picture is read with
// a bounded decoder, scaled to at most 512 px and re-encoded as a PNG data URL off the UI thread;
// one of 260,000 characters or more is refused. The page closes with the saved primary address
// (a text), or with nothing when left without saving.
#include "app_export.h"
#include "mail/screens/contacts/contact_rules.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonObject>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace lettra {

class KChip;
class KContactPhoto;

class QUILTA_APP_EXPORT ContactEditPage : public QWidget {
    Q_OBJECT
public:
    explicit ContactEditPage(std::optional<QJsonObject> contact, QWidget* parent = nullptr);

    // The image picker: a picture file's path, or none. Tests replace it.
    static std::function<std::optional<QString>(QWidget* context)>& imagePicker();
    static void resetForTest();
    // A picture file as "data:image/png;base64,…": the first frame, decoded with an allocation
    // limit and scaled to fit 512 × 512. Throws StateError("decode") when it cannot be decoded.
    static QString photoDataUrl(const QString& path);

    QLineEdit* nameField() const { return name_; }
    QLineEdit* emailField() const { return email_; }
    QLineEdit* phoneField() const { return phone_; }
    QLineEdit* companyField() const { return company_; }
    QList<QLineEdit*> extraFields() const { return extra_; }
    QList<QPushButton*> saveButtons() const { return saves_; }
    KContactPhoto* photoView() const { return photoView_; }
    KChip* removePhotoChip() const { return removePhoto_; }
    QString title() const { return title_; }
    bool saving() const { return saving_; }
    std::optional<QString> photo() const { return photo_; }
    QString currentPhoto() const;
    // What a save would send now.
    contacts::EditorInput input() const;

    void addExtra(const QString& text = {});
    void removeExtra(int index);
    void removePhoto();
    QCoro::Task<void> pickPhoto();
    // Steps after the picture was encoded: refused (toast with its size) from 260,000 characters.
    void applyPickedPhoto(const QString& dataUrl);
    QCoro::Task<void> save();

private:
    void refreshPhoto();
    void followSaving();

    QJsonObject c_;
    bool isNew_;
    QString oldEmail_;
    QString title_;
    QLineEdit* name_ = nullptr;
    QLineEdit* email_ = nullptr;
    QLineEdit* phone_ = nullptr;
    QLineEdit* company_ = nullptr;
    QList<QLineEdit*> extra_;
    QVBoxLayout* extraBox_ = nullptr;
    QList<QPushButton*> saves_;
    KContactPhoto* photoView_ = nullptr;
    KChip* removePhoto_ = nullptr;
    std::optional<QString> photo_;
    bool saving_ = false;
};

}  // namespace lettra

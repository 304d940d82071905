#pragma once
// The mailbox profile: display name, phone, initials, job title, company and time zone, the
// photo (set from a file, re-encoded to a JPEG of at most 512 × 512 without metadata, or
// removed), and the card that leads to the DORVEX pages for Google sign-in and credentials.
#include "app_export.h"
#include "mail/screens/settings/settings_blocks.h"

#include <QtCore/QByteArray>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QPushButton;

namespace lettra {

class KAvatar;

// The file picker for the photo: a path, or none when the user chose nothing.
using PhotoPicker = std::function<std::optional<QString>(QWidget* parent)>;

class QUILTA_APP_EXPORT ContaPage : public SubPage {
    Q_OBJECT
public:
    static constexpr int kPhotoSide = 512;
    static constexpr int kPhotoQuality = 85;
    static constexpr int kReaderLimitMb = 256;

    explicit ContaPage(Ctl* ctl, QWidget* parent = nullptr);

    static const QStringList& zones();
    static QString fallbackZone() { return QStringLiteral("Asia/Tokyo"); }
    // The picker's options: the ten zones, and a stored zone outside them as its own option.
    static QList<PickOption> zoneOptions(const QString& stored);
    // The file dialog (tests replace it; empty: the dialog).
    static PhotoPicker& photoPicker();
    // A JPEG of `path` at most 512 × 512, quality 85, upright, no metadata; empty when the file
    // is no readable image. Runs on the calling thread.
    static QByteArray encodePhoto(const QString& path);

    // The changed keys in their order.
    quilta::OrderedJsonObject changes() const;
    QCoro::Task<void> save();
    QCoro::Task<void> pickAvatar();
    QCoro::Task<void> removeAvatar();

    Text* field(const QString& key) const;
    PickerField* zonePicker() const { return zone_; }
    QString tz() const { return tz_; }
    int photoRevision() const { return photoRev_; }
    bool photoBusy() const { return photoBusy_; }
    QPushButton* changePhotoButton() const { return change_; }
    QPushButton* removePhotoButton() const { return remove_; }
    QPushButton* googleButton() const { return googleLink_; }
    QPushButton* manageButton() const { return googleManage_; }

private:
    void redrawPhoto();
    QCoro::Task<void> afterPhoto(QString doneKey);

    QPointer<Ctl> ctl_;
    QString tz_;
    int photoRev_ = 0;
    bool photoBusy_ = false;
    Text* name_ = nullptr;
    Text* phone_ = nullptr;
    Text* initials_ = nullptr;
    Text* job_ = nullptr;
    Text* company_ = nullptr;
    PickerField* zone_ = nullptr;
    QWidget* photoSlot_ = nullptr;
    QPushButton* change_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* googleLink_ = nullptr;
    QPushButton* googleManage_ = nullptr;
};

}  // namespace lettra

#pragma once
// VarenoProfileScreen: the worker's own profile. It loads at once and shows, in one list that
// reloads when pulled down (or F5): the review status with what is still missing, the note for
// details shared with the company's employee record, the personal fields of the company's schema
// (locked ones with a lock, the birth date through the date picker only, the postal code with an
// address look-up), the consent card and the save button, the face and full-body photo tiles and
// one tile per requested document. Before the first load it shows a progress indicator, or the
// failure and "retry".
//
// Saving needs the consent box and sends only the editable fields, trimmed, with the consent.
// A photo is taken on the capture page, uploaded at once and shown from the local copy for the
// rest of the page's life. Pictures taken on the page are deleted after their upload and when
// the page closes. Answers that arrive after the page closed are dropped.
//
// Keys: "kp_consent", "kp_save", "kp_postal", "kp_f_" + field key, "kp_photo_" + kind,
// "kp_doc_" + type, "kp_retry", "kp_header", "kp_note".
#include "app_export.h"
#include "core/base/queued_redraw.h"
#include "kits/profile/profile_common.h"

#include <QCoro/QCoroTask>
#include <QtCore/QHash>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <exception>
#include <memory>
#include <optional>

class QLineEdit;
class QStackedLayout;
class QLabel;

namespace quilta {

class KAppBar;
class RefreshArea;

class QUILTA_APP_EXPORT VarenoProfileScreen : public QWidget {
    Q_OBJECT
public:
    VarenoProfileScreen(std::shared_ptr<VarenoProfileClient> client, QString language, ProfilePicker picker, QString title,
                        QWidget* parent = nullptr);
    ~VarenoProfileScreen() override;

    const ProfileCtx& context() const { return ctx_; }
    const std::optional<ProfileData>& data() const { return data_; }
    bool hasError() const { return bool(error_); }
    QString errorMessage() const;
    bool busy() const { return busy_; }
    bool consented() const { return consented_; }
    bool readOnly() const { return data_ && data_->readOnly; }
    // The editor of a personal field (null before a load lists it).
    QLineEdit* editor(const QString& key) const { return editors_.value(key); }
    QHash<QString, QString> localPhotos() const { return localPhotoPaths_; }
    QImage localPhoto(const QString& kind) const { return localPhotoImages_.value(kind); }
    // The line under the status in the header, and the source note (empty when none).
    QString headerLine() const;
    QString noteText() const;
    // The label of a personal field as shown.
    QString fieldLabel(const PersonalField& field) const;
    bool fieldLocked(const PersonalField& field) const;
    // The second line of a document tile.
    QString docLine(const DocRecord& doc) const;
    KAppBar* bar() const { return bar_; }
    RefreshArea* area() const { return area_; }

    QCoro::Task<void> load();
    QCoro::Task<void> save();
    QCoro::Task<void> postal();
    QCoro::Task<void> pickBirth();
    QCoro::Task<void> takePhoto(QString kind);
    QCoro::Task<void> openDoc(QString type);
    void setConsent(bool on);

signals:
    void stateChanged();

private:
    void scheduleRedraw();
    void redraw();
    QWidget* buildList();
    QWidget* header();
    QWidget* personal();
    QWidget* consentCard();
    QWidget* photos();
    QWidget* docTile(const DocRecord& doc);
    QLineEdit* editorFor(const QString& key);
    QLabel* sectionTitle(const QString& text);

    ProfileCtx ctx_;
    QString title_;
    std::optional<ProfileData> data_;
    std::exception_ptr error_;
    bool busy_ = false;
    bool consented_ = false;
    QHash<QString, QLineEdit*> editors_;
    QHash<QString, QString> localPhotoPaths_;
    QHash<QString, QImage> localPhotoImages_;
    QueuedRedraw redraws_{this, [this] { redraw(); }};

    KAppBar* bar_;
    QStackedLayout* stack_;
    QWidget* loadingView_;
    QWidget* errorView_;
    QLabel* errorLabel_;
    RefreshArea* area_;
};

}  // namespace quilta

#pragma once
// The page of one document: its review status, up to three notices (sent back with a comment,
// expiring within 30 days, the My Number card's front-only rule), one tile per side, the read
// fields and the submit button ("kp_doc_submit").
//
// Tapping a side ("kp_side_" + side) opens the capture page with the card guide; the photo is
// uploaded at once and the fields the server read from it are written into the editors: a photo
// of the front overwrites filled fields, a photo of another side only fills empty ones, and
// numbers read from a My Number card are masked. Submitting sends every field trimmed and closes
// the page with true. While a picture is read or the document is sent, a layer dims the page and
// the page refuses to close. The pictures taken here are deleted after their upload and when the
// page closes.
//
// Field editors carry the key "kp_doc_" + field key (a drop-down for select fields with options).
#include "app_export.h"
#include "kits/profile/profile_common.h"

#include <QCoro/QCoroTask>
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace quilta {

class KAppBar;
class KButton;
class DocumentBusyLayer;
class DocumentSideRow;

class QUILTA_APP_EXPORT DocumentScreen : public QWidget {
    Q_OBJECT
public:
    // Pushes the page; true when the document was submitted, false when the page was closed.
    static QCoro::Task<bool> open(QWidget* context, ProfileCtx ctx, DocRecord record, bool readOnly);

    DocumentScreen(ProfileCtx ctx, DocRecord record, bool readOnly, QWidget* parent = nullptr);
    ~DocumentScreen() override;

    const DocRecord& record() const { return record_; }
    bool readOnly() const { return readOnly_; }
    const QSet<QString>& sent() const { return sent_; }
    const QSet<QString>& ocrKeys() const { return ocrKeys_; }
    const std::optional<QString>& busyText() const { return busyText_; }
    const std::optional<QString>& ocrNote() const { return ocrNote_; }
    bool changed() const { return changed_; }
    bool canSubmit() const;
    bool hasLocalPhoto(const QString& side) const { return localPhotos_.contains(side); }
    QImage localPhoto(const QString& side) const { return localPhotos_.value(side); }
    QStringList noticeTexts() const;
    // The editor of a field (its text is the field's value).
    QLineEdit* editor(const QString& key) const;
    QString hintOf(const QString& key) const;
    std::shared_ptr<ProfileWait> result() const { return result_; }
    KAppBar* bar() const { return bar_; }
    ProfileStrings strings() const { return ctx_.s(); }

    QCoro::Task<void> capture(QString side);
    QCoro::Task<void> submit();
    QCoro::Task<void> pickDate(QString key);
    // Writes the fields read from a photo of `side` (what an upload's reply does).
    void applyRead(const QString& side, const ProfileTextMap& fields);
    // Closes the page without a result; refused (false) while a busy text is shown.
    bool requestClose();

signals:
    void stateChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class DocumentSideRow;
    QWidget* buildBody();
    QWidget* fieldEditor(const DocField& field);
    QWidget* notice(const QString& icon, const QColor& color, const QString& text);
    void refresh();
    void setBusy(std::optional<QString> text);
    void finishWith(bool submitted);

    ProfileCtx ctx_;
    DocRecord record_;
    bool readOnly_;
    QList<QPair<QString, QLineEdit*>> editors_;
    QHash<QString, QLabel*> hints_;
    QSet<QString> sent_;
    QSet<QString> ocrKeys_;
    QHash<QString, QImage> localPhotos_;
    std::optional<QString> busyText_;
    std::optional<QString> ocrNote_;
    bool changed_ = false;
    bool closing_ = false;
    std::shared_ptr<ProfileWait> result_ = std::make_shared<ProfileWait>();
    QStringList notices_;

    KAppBar* bar_;
    DocumentSideRow* sides_ = nullptr;
    QWidget* ocrNotice_ = nullptr;
    QLabel* ocrNoticeText_ = nullptr;
    KButton* submit_ = nullptr;
    DocumentBusyLayer* busyLayer_;
};

}  // namespace quilta

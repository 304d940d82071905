#pragma once
// The sheet that translates the composer's draft before it is sent: a target language picker
// (Japanese, Portuguese, English), a preview of the translation from the company's engine and
// "Use translation", which hands the translated text back to the composer. Nothing is sent to
// the conversation from here.
#include "app_export.h"
#include "widgets/adaptive_sheet.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QScrollArea;

namespace quilta {

class ChatController;
class KButton;
class Spinner;
class VarenoLangPicker;

class QUILTA_APP_EXPORT ComposeTranslateSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPreviewMin = 60;
    static constexpr int kPreviewMax = 220;

    ComposeTranslateSheet(ChatController& engine, QString draft, QString target, SheetCloser close,
                          QWidget* parent = nullptr);
    ~ComposeTranslateSheet() override;

    QString target() const { return target_; }
    bool isLoading() const { return loading_; }
    QString translated() const { return translated_; }
    QString error() const { return error_; }
    // How many requests the sheet has sent.
    int requestsSent() const { return sent_; }

    // Picks another language and translates again.
    void setTarget(const QString& code);
    // Closes the sheet with the translation (only while one is shown and nothing loads).
    void useTranslation();

    VarenoLangPicker* picker() const { return picker_; }
    KButton* useButton() const { return use_; }
    QScrollArea* previewBox() const { return box_; }

private:
    QCoro::Task<void> translate();
    void sync();

    QPointer<ChatController> engine_;
    QString draft_;
    QString target_;
    SheetCloser close_;
    bool loading_ = false;
    QString translated_;
    QString error_;
    int seq_ = 0;
    int sent_ = 0;

    VarenoLangPicker* picker_ = nullptr;
    QScrollArea* box_ = nullptr;
    QWidget* loadingRow_ = nullptr;
    Spinner* spinner_ = nullptr;
    QLabel* text_ = nullptr;
    KButton* use_ = nullptr;
};

// Opens the sheet with a target ("ja", "pt" or "en") and the draft; the translation when the user
// takes it, none when the sheet is dismissed.
QUILTA_APP_EXPORT QCoro::Task<std::optional<QString>> showComposeTranslate(QWidget* context, ChatController& engine,
                                                                          QString target, QString draft);

}  // namespace quilta

#pragma once
// The address input of one composer line: a chip per recipient, the text input, the trailing
// controls (the To line's Cc and Bcc toggles), the note naming the first refused entry, and
// address-book suggestions 180 ms after the last keystroke (only the newest answer shows, at most
// 8). It edits a RecipientController that the composer owns and calls `onChanged` after every
// change.
#include "app_export.h"
#include "core/base/clock.h"
#include "mail/core/models.h"
#include "mail/widgets/recipient_controller.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QFrame;

namespace lettra {

class AppState;

class QUILTA_APP_EXPORT RecipientField : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDebounceMs = 180;
    static constexpr int kMaxSuggestions = 8;
    static constexpr int kChipMaxWidth = 230;

    struct Params {
        QString hint;
        bool autofocus = false;
        QList<QWidget*> trailing;
        std::function<void()> onChanged;
    };
    RecipientField(RecipientController& controller, Params params, AppState& session, QWidget* parent = nullptr);
    ~RecipientField() override;

    void setFieldEnabled(bool enabled);
    bool fieldEnabled() const { return enabled_; }
    QLineEdit* input() const { return input_; }
    RecipientController& controller() const { return *controller_; }
    QStringList chipTexts() const;
    // What each chip draws at its present width (a cut text ends in "…").
    QStringList drawnChipTexts() const;
    QString invalidText() const;
    // Shows the controller's refused entry (after a commit made by the composer).
    void syncNote();
    const QList<Contact>& suggestions() const { return suggestions_; }
    bool menuShown() const;
    int searchSeq() const { return seq_; }
    // Taps on the n-th chip's remove mark.
    void removeChip(int index);
    void pick(const Contact& contact);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void onInput(const QString& text);
    void commit();
    void changed();
    void hideMenu();
    // No suggestions come any more for what was typed so far (a waiting search is forgotten).
    void dropPendingSearch();
    void showMenu();
    void rebuild();
    QCoro::Task<void> search(QString q);

    QPointer<RecipientController> controller_;
    Params params_;
    AppState& session_;
    bool enabled_ = true;
    QWidget* line_;
    QLineEdit* input_;
    QLabel* note_;
    QList<QWidget*> chips_;
    QPointer<QFrame> menu_;
    QList<Contact> suggestions_;
    int seq_ = 0;
    std::unique_ptr<quilta::ClockTimer> debounce_;
    bool syncing_ = false;
};

}  // namespace lettra

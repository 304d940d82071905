#pragma once
// The in-app form of a new quote over QuoteCreateController: details, client (registered or
// typed), lines, the margin and labour-rate rules, the server's price on request, and after the
// creation the created quote with its amounts. Leaving asks first only when something was typed;
// the page pops with the created quote (a QuoteCreated) or with nothing.
#include "app_export.h"
#include "screens/modules/quote_create_controller.h"
#include "shell/navigator.h"

#include <QtCore/QDate>
#include <QtCore/QHash>
#include <QtWidgets/QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;
class QStackedWidget;

namespace quilta {

class KAppBar;
class KButton;
class QuoteItemEditor;

class QUILTA_APP_EXPORT QuoteCreateScreen : public QWidget, public PopGuard {
    Q_OBJECT
public:
    explicit QuoteCreateScreen(QWidget* parent = nullptr);
    ~QuoteCreateScreen() override;

    QuoteCreateController& controller() { return *controller_; }
    // The selectable range of the delivery date for a given today.
    static QPair<QDate, QDate> deliveryRange(const QDate& today);
    // The date a delivery text starts the picker on: the text read as a date, else today.
    static QDate initialDeliveryDate(const QString& text, const QDate& today);

    QLineEdit* titleField() const { return title_; }
    QLineEdit* deliveryField() const { return delivery_; }
    QLineEdit* marginField() const { return margin_; }
    QLineEdit* hourRateField() const { return hourRate_; }
    QLineEdit* clientSearchField() const { return clientSearch_; }
    QLineEdit* clientNameField() const { return clientName_; }
    QList<QuoteItemEditor*> editors() const;
    KButton* previewButton() const { return previewBtn_; }
    KButton* saveButton() const { return saveBtn_; }
    QList<int> lineKeys() const { return keys_; }
    bool showingCreated() const;

    // Leaving: asks only when the draft is dirty; pops with the created quote when there is one.
    QCoro::Task<void> handlePop();
    void addItem();
    void removeItem(int index);
    // Opens the date dialog (tests may choose a date through `chooser`).
    void pickDate();
    static std::function<std::optional<QDate>(QWidget*, QDate, QDate, QDate)>& dateChooser();

    bool mayPop() override;

private:
    void sync();
    void syncFromDefaults();
    void syncLines();
    void syncClient();
    void syncRulesAndMoney();
    void showCreated();
    void pop(const QVariant& result);

    QuoteCreateController* controller_;
    KAppBar* bar_;
    QStackedWidget* stack_;
    QWidget* forbiddenPage_;
    QWidget* createdPage_ = nullptr;
    QWidget* loadError_;
    QLabel* loadErrorText_;
    QWidget* loadingRow_;
    QLineEdit* title_;
    QLineEdit* delivery_;
    QPlainTextEdit* notes_;
    QLineEdit* margin_;
    QLineEdit* hourRate_;
    QLineEdit* clientSearch_;
    QLineEdit* clientName_;
    QWidget* clientCard_;
    QLabel* clientCardName_;
    QLabel* clientCardLine_;
    QWidget* clientSearchBox_;
    QWidget* clientSearchSpinner_;
    QLabel* clientErrorText_;
    QVBoxLayout* clientResults_;
    QLabel* clientEmpty_;
    QVBoxLayout* lines_;
    QHash<int, QuoteItemEditor*> editors_;
    QList<int> keys_{0};
    int nextKey_ = 1;
    QLabel* marginHint_;
    QLabel* rateHint_;
    QLabel* versionHint_;
    KButton* previewBtn_;
    QLabel* previewErrorText_;
    QVBoxLayout* moneyBox_;
    QLabel* moneyHint_;
    QLabel* submitErrorText_;
    QLabel* missing_;
    KButton* saveBtn_;
    bool leaving_ = false;
    bool asking_ = false;
    QString clientsSig_;
    QString moneySig_;
};

}  // namespace quilta

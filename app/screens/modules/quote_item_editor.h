#pragma once
// One line of the quote form: its head (number and remove button), the name, quantity and unit
// (a menu of the server's units at the end of the field), the unit price and the work minutes.
// Numeric fields take only digits, "." and ","; every change hands the whole new line on. A line
// given from outside updates only the fields whose text differs.
#include "api/modules/quote_create_records.h"
#include "app_export.h"

#include <QtWidgets/QWidget>

#include <functional>

class QLabel;
class QLineEdit;

namespace quilta {

class QUILTA_APP_EXPORT QuoteItemEditor : public QWidget {
    Q_OBJECT
public:
    QuoteItemEditor(int position, const QuoteDraftItem& item, const QStringList& units,
                    std::function<void(const QuoteDraftItem&)> onChanged, std::function<void()> onRemove,
                    QWidget* parent = nullptr);

    void setPosition(int position);
    void setItem(const QuoteDraftItem& item);
    void setUnits(const QStringList& units);
    void setOnChanged(std::function<void(const QuoteDraftItem&)> onChanged) { onChanged_ = std::move(onChanged); }
    void setOnRemove(std::function<void()> onRemove) { onRemove_ = std::move(onRemove); }

    QLineEdit* nameField() const { return name_; }
    QLineEdit* quantityField() const { return qty_; }
    QLineEdit* unitField() const { return unit_; }
    QLineEdit* priceField() const { return price_; }
    QLineEdit* minutesField() const { return minutes_; }
    QString headText() const;

private:
    void changed(const QuoteDraftItem& next);

    int position_;
    QuoteDraftItem item_;
    QStringList units_;
    std::function<void(const QuoteDraftItem&)> onChanged_;
    std::function<void()> onRemove_;
    QLabel* head_;
    QLineEdit* name_;
    QLineEdit* qty_;
    QLineEdit* unit_;
    QLineEdit* price_;
    QLineEdit* minutes_;
    QWidget* unitMenu_;
};

// A labelled form field: a small caption over a line edit (or the given editor).
QUILTA_APP_EXPORT QWidget* quoteFieldBox(const QString& caption, QWidget* editor, QWidget* suffix = nullptr);
// Accepts only the characters 0 to 9, "." and ",".
QUILTA_APP_EXPORT void makeQuoteNumeric(QLineEdit* field);
// Whether a number field's text reads as one number: digits with at most one decimal mark ("."
// or ","), or nothing. "1.2.3,4" does not.
QUILTA_APP_EXPORT bool quoteNumberOk(const QString& text);

}  // namespace quilta

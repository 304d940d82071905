#pragma once
// VarenoLangList: an always-open list of languages, one row per code with its flag (width
// `flagSize`) and its name; the selected row (code equal to `value`, character for character) is
// tinted and carries a check mark. Tapping a row (or activating it from the keyboard) reports its
// code through `changed`, also when that row is already selected. The list does not keep the
// choice: the host sets `value` again.
//
// Rows are named "vareno-lang-" + code; each is one button for assistive technology, labelled
// with the language's display name and marked selected or not.
#include "app_export.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

class QVBoxLayout;

namespace quilta {

// A language's name as the kit shows it: `names[code]` when the host renamed it, else the
// catalogue's own name (the code in upper case for a code outside the catalogue).
QUILTA_APP_EXPORT QString varenoDisplayName(const QString& code, const QHash<QString, QString>& names);

class QUILTA_APP_EXPORT VarenoLangList : public QWidget {
    Q_OBJECT
public:
    struct Input {
        QString value;
        QStringList codes;
        QHash<QString, QString> names;
        double flagSize = 26;
        bool autofocusSelected = false;
    };

    explicit VarenoLangList(Input input, QWidget* parent = nullptr);
    // A rebuild with new inputs: shows the new state at once.
    void setInput(Input input);
    const Input& input() const { return input_; }
    QList<QAbstractButton*> rows() const;

signals:
    void changed(const QString& code);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuildRows();

    Input input_;
    QVBoxLayout* layout_;
    QList<QAbstractButton*> rows_;
    bool focusedOnce_ = false;
};

}  // namespace quilta

#pragma once
// The chooser of "Open with…": a free-standing dialog listing the installed applications, those
// that declare the file's type first.
#include "desktop_entry.h"

#include <QtWidgets/QDialog>

#include <optional>

class QDialogButtonBox;
class QLineEdit;
class QListWidget;

namespace host {

class OpenWithDialog : public QDialog {
    Q_OBJECT
public:
    // `apps` in the order to show; the first `recommended` of them get their own heading.
    OpenWithDialog(const QString& fileName, QList<ApplicationInfo> apps, int recommended, QWidget* parent = nullptr);

    // The selected application, if any.
    std::optional<ApplicationInfo> chosen() const;
    QListWidget* list() const { return list_; }

private:
    void applyFilter(const QString& text);
    void updateButtons();

    QList<ApplicationInfo> apps_;
    QLineEdit* filter_ = nullptr;
    QListWidget* list_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
};

}  // namespace host

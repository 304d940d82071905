#pragma once
// Moving the address book in and out as vCard or CSV, for the address book and the sync page.
// The mail server reads and writes the formats; here a picked file is read (refused from 10 MiB,
// before reading) and sent as text, and an export is written where the user chose in the save
// dialog (through "<target>.part", renamed when complete), then shown with the saved notice.
#include "app_export.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <functional>
#include <optional>

class QWidget;

namespace lettra {

class QUILTA_APP_EXPORT ContactTransfer {
public:
    // The file-open dialog: (context, name filter) → the chosen path, or none. Tests replace it.
    static std::function<std::optional<QString>(QWidget* context, const QString& filter)>& openDialog();
    // Shown after an export (the shared saved notice with "Show in folder"). Tests replace it.
    static std::function<void(const QString& path)>& savedNotice();
    static void resetForTest();

    // The dialog filters: vCard and CSV files (the address book), any file (the sync page).
    static QString contactFilesFilter();
    static QString anyFileFilter();

    // The picked file's text (UTF-8, malformed sequences replaced). Throws StateError with the
    // too-large text from kImportLimitBytes on, or when the file cannot be read.
    static QString readImportFile(const QString& path);
    // POST "contacts/import" {"content"}; the reply.
    static QCoro::Task<QJsonObject> importText(QString content);
    // Asks where to save (the dialog prefilled with `suggestedName`), downloads GET
    // "contacts/export" {"format"} there and shows the saved notice; the path, or none when the
    // dialog was cancelled. Failures (ApiError, a file that cannot be written) go to the caller.
    static QCoro::Task<std::optional<QString>> exportTo(QWidget* context, QString format, QString suggestedName);
};

}  // namespace lettra

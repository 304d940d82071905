#pragma once
// Where a dialog for choosing photos or other media opens: the folder the user took a file from
// last (in this run of the program), else the user's Pictures folder, else the home folder. Never
// the process's working directory.
#include "app_export.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace quilta {

class QUILTA_APP_EXPORT PictureFolder {
public:
    // The folder to open the dialog in (an existing one).
    static QString start();
    // Notes the folder of the chosen files (the first one's); nothing for an empty choice.
    static void remember(const QString& chosenFile);
    static void remember(const QStringList& chosenFiles);
    static void resetForTest();
};

}  // namespace quilta

#pragma once
// A plain full page with a back arrow and a title, for the pages the mailbox opens that are not
// built yet (the reader, the composer, search, settings, …). The reader's stand-in names the
// message and its place among the list's threads.
#include "app_export.h"
#include "mail/core/models.h"
#include "mail/screens/reader/reader_state.h"

#include <QtWidgets/QWidget>

namespace lettra {

class QUILTA_APP_EXPORT StandInPage : public QWidget {
    Q_OBJECT
public:
    StandInPage(const QString& title, const QStringList& lines, QWidget* parent = nullptr);

    // "Coming soon" under the feature's name.
    static StandInPage* notYet(const QString& title);
    // The message's subject, sender, date and "n of m" when opened from the list.
    static StandInPage* reader(const MailRow& row, const QString& folder, int index, int count);

    const QStringList& lines() const { return lines_; }
    QString title() const { return title_; }

signals:
    void closed();

private:
    QString title_;
    QStringList lines_;
};

}  // namespace lettra

#pragma once
// The pieces that edit the automatic media download rules of MediaAutoDownload: the whole page of
// the settings' Storage and data tab, the dialog of one network's media kinds, and the row of one
// conversation's override (shown by the conversation's information page). They keep no state of
// their own and redraw on every change of the service.
//
// Keys: network rows "autodl-" + network, their summary lines "autodl-" + network + "-summary",
// the reset row "autodl-reset", the dialog's check rows "autodl-kind-" + kind and its OK button
// "autodl-ok" (Cancel "autodl-cancel"); the conversation row "conv-autodl", its value line
// "conv-autodl-value" and each choice of its dialog "conv-autodl-" + mode.
#include "app_export.h"

#include <QtWidgets/QWidget>

#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quilta {

class SettingsCard;
class SettingsRow;

// "Yes (always download)" for "on", "No (never download)" for "off", else "Default (general
// settings)".
QUILTA_APP_EXPORT QString conversationAutoDownloadLabel(const QString& mode);

// The Storage and data page body: the heading, a card with one row per network (mobile data,
// Wi-Fi, roaming: label, summary, "now" on the current network, chevron) and "Reset settings",
// and the note about blurred media below.
class QUILTA_APP_EXPORT MediaAutoDownloadSettings : public QWidget {
    Q_OBJECT
public:
    explicit MediaAutoDownloadSettings(QWidget* parent = nullptr);
    // A tap on "Reset settings": the defaults at once, then "Back to defaults." or the error.
    QCoro::Task<void> resetDefaults();

private:
    void refresh();

    SettingsCard* card_;
    QList<SettingsRow*> networkRows_;
};

// The dialog of one network's kinds (at most 360 wide). Completes when it is closed and, after
// OK, the save has ended (an error is shown as a toast). OK always sends, also without a change.
QUILTA_APP_EXPORT QCoro::Task<void> showMediaKindsDialog(QWidget* context, QString network);

// The conversation's row: a download glyph, "Media auto-download" over the conversation's mode,
// a chevron and a thin bottom border; a tap asks for a mode and saves a different one.
class QUILTA_APP_EXPORT ConversationAutoDownloadTile : public QWidget {
    Q_OBJECT
public:
    explicit ConversationAutoDownloadTile(qint64 conversationId, QWidget* parent = nullptr);
    qint64 conversationId() const { return conversationId_; }
    QString valueText() const;
    // The mode dialog for the current mode; saves a choice that differs from it.
    QCoro::Task<void> pick();
    // The mode dialog alone: the mode chosen, or none when it was closed otherwise.
    static QCoro::Task<std::optional<QString>> askMode(QWidget* context, QString current);

private:
    void refresh();

    qint64 conversationId_;
    SettingsRow* row_;
};

}  // namespace quilta

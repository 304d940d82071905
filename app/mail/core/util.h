#pragma once
// Free functions every mail screen uses: plain text from HTML and escaping, the module's date
// texts, the user text of an error, colour and size texts and three small parsers. Also the
// module's message bar queue (MailMessageBar), which the mail page shows.
#include "app_export.h"
#include "core/base/clock.h"

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace lettra {

QUILTA_APP_EXPORT QString htmlToText(const QString& html);
QUILTA_APP_EXPORT QString escapeHtml(const QString& text);
// "yMMMEd" + " " + "Hm" in the module's locale; "" for none.
QUILTA_APP_EXPORT QString longDate(const std::optional<QDateTime>& date);
// "Hm" today, "MMMd" this year, "yMd" otherwise; `now` defaults to the clock's now.
QUILTA_APP_EXPORT QString shortDate(const std::optional<QDateTime>& date, std::optional<QDateTime> now = std::nullopt);
// "Md" + " " + "Hm".
QUILTA_APP_EXPORT QString monthDayTime(const std::optional<QDateTime>& date);
// The module's date-format locale name for a mail language code ("pt" → "pt_BR").
QUILTA_APP_EXPORT QString mailIntlLocale(const QString& code);
QUILTA_APP_EXPORT QString errText(const std::exception_ptr& error);
QUILTA_APP_EXPORT QString errText(const std::exception& error);
QUILTA_APP_EXPORT std::optional<quint32> hexColor(const QString& text);
QUILTA_APP_EXPORT QString humanBytes(qint64 n);
QUILTA_APP_EXPORT bool looksLikeEmail(const QString& text);
QUILTA_APP_EXPORT QString initialsOf(const QString& text);
QUILTA_APP_EXPORT std::pair<QString, std::optional<QString>> splitVia(const QString& text);

// The module's one message bar: `toast` hides the current bar and shows a new one (3 s on
// 0xFF323232, errors 5 s on 0xFFC5221F); bars with an action stay until it is taken, they are
// dismissed or hidden; bars shown with `enqueue` wait for the current one. Times run on Clock.
class QUILTA_APP_EXPORT MailMessageBar : public QObject {
    Q_OBJECT
public:
    struct Bar {
        QString text;
        bool error = false;
        QString actionLabel;               // empty: no action
        std::function<void()> action;
        quint32 background() const;
        qint64 durationMs() const;  // 0: stays
    };

    static MailMessageBar& I();

    void toast(const QString& text, bool error = false);
    void show(Bar bar);     // hides the current bar first
    void enqueue(Bar bar);  // after the current one
    void hideCurrent();
    void takeAction();
    const std::optional<Bar>& current() const { return current_; }
    int queued() const { return int(queue_.size()); }
    void resetForTest();

signals:
    void changed();

private:
    void next();
    std::optional<Bar> current_;
    QList<Bar> queue_;
    std::unique_ptr<quilta::ClockTimer> timer_;
};

}  // namespace lettra

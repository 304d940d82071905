#pragma once
// Day keys ("yyyy-MM-dd"), time texts ("HH:mm") and the date and time pickers shared by the task
// creation and edit pages and the new-event sheet. Day keys and dates are local calendar dates.
//
//   const std::optional<QString> day = co_await pickDate(this, QStringLiteral("2026-03-09"));
#include "app_export.h"

#include <QCoro/QCoroTask>
#include <QtCore/QDate>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTime>

#include <functional>
#include <optional>

class QWidget;

namespace quilta {

// A day key at the start of the trimmed text (anything after it is ignored); month and day carry
// over by the calendar (2025-02-30 is 2025-03-02). None when the text does not start with one.
QUILTA_APP_EXPORT std::optional<QDate> parseDayKey(const QString& text);
QUILTA_APP_EXPORT QString dayKeyOf(const QDate& date);
// The device's local date today.
QUILTA_APP_EXPORT QString todayKey();
// Monday to Friday of the week (Monday to Sunday) holding the key's date; an unreadable key
// gives a list holding only that key.
QUILTA_APP_EXPORT QStringList weekdaysOfWeek(const QString& dayKey);
// The key for display in the UI language; an unreadable key is returned unchanged.
QUILTA_APP_EXPORT QString formatFormDate(const QString& dayKey);
// A time text read by splitting at ":": fewer than two parts give 10:00; an hour that is no
// number (or out of range) gives 10, such minutes give 0.
QUILTA_APP_EXPORT QTime readTimeText(const QString& text);
QUILTA_APP_EXPORT QString timeText(const QTime& time);
// One hour later, the hour wrapping from 23 to 00, the minutes kept.
QUILTA_APP_EXPORT QString plusOneHour(const QString& timeText);

// A date dialog (calendar in the UI locale, 2000-01-01 to 2100-01-01) starting at the key's date
// (today when unreadable): the chosen day key, none when cancelled.
QUILTA_APP_EXPORT QCoro::Task<std::optional<QString>> pickDate(QWidget* context, QString dayKey);
// A time dialog, always 24 h ("HH:mm"), starting at readTimeText of the text: the chosen time
// text, none when cancelled.
QUILTA_APP_EXPORT QCoro::Task<std::optional<QString>> pickTime(QWidget* context, QString timeText);
// The file-open dialog for any files: the chosen local paths in the dialog's order.
QUILTA_APP_EXPORT QCoro::Task<QStringList> pickFiles(QWidget* context);

// Tests answer the dialogs instead of showing them (an empty function restores the dialogs).
struct QUILTA_APP_EXPORT TaskPickers {
    static void setDateAnswer(std::function<std::optional<QString>(const QString& startKey)> answer);
    static void setTimeAnswer(std::function<std::optional<QString>(const QString& startTime)> answer);
    static void setFilesAnswer(std::function<QStringList()> answer);
    static void resetForTest();
};

}  // namespace quilta

/*
 * Turns day keys and time texts into dates and times and back, formats them for display, and runs
 * the pickers as coroutines. The display and week functions go through parseDayKey(), so they
 * agree on what counts as readable. A picker first looks for an answer set through TaskPickers and
 * opens its dialog only when there is none. Those answers are shared by the whole process and stay
 * until replaced or reset.
 */
#include "screens/tasks/task_common.h"

#include "kits/calendar/kcal_picker.h"
#include "screens/tasks/dorvex_calendar_state.h"

#include "core/text/app_lang.h"
#include "core/text/i18n.h"

#include <QCoro/QCoroSignal>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFileDialog>

namespace quilta {

namespace {

// A static inside the function is built on first use, so it does not depend on the order in which
// globals start up. The reference lets the setters replace it, and an empty function tests as
// false, which means "show the dialog".
std::function<std::optional<QString>(const QString&)>& tcDateAnswer() {
    static std::function<std::optional<QString>(const QString&)> f;
    return f;
}
std::function<std::optional<QString>(const QString&)>& tcTimeAnswer() {
    static std::function<std::optional<QString>(const QString&)> f;
    return f;
}
std::function<QStringList()>& tcFilesAnswer() {
    static std::function<QStringList()> f;
    return f;
}

// The check is needed because an empty text has no first character to change.
QString tcUpperFirst(QString text) {
    if (!text.isEmpty()) text[0] = text[0].toUpper();
    return text;
}

}  // namespace

std::optional<QDate> parseDayKey(const QString& text) {
    // Anchored at the start only, so a key followed by a time, as in "2026-03-09 14:00", still
    // matches.
    static const QRegularExpression re(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    const int y = m.captured(1).toInt();
    const int mo = m.captured(2).toInt();
    const int d = m.captured(3).toInt();
    // Carry like the calendar: month 13 is January of the next year, day 0 the last of the month before.
    const QDate first = QDate(y, 1, 1).addMonths(mo - 1);
    // "2025-13-00" goes to 2025-01-01 plus 12 months, 2026-01-01, then back one day to 2025-12-31.
    // Year 0000 does not exist for QDate, so such a key stays invalid and gives none.
    const QDate date = first.addDays(d - 1);
    if (!date.isValid()) return std::nullopt;
    return date;
}

// Month and day are padded to two digits, so four-digit years give keys whose text order is also
// their date order.
QString dayKeyOf(const QDate& date) {
    return QString::number(date.year()) + QLatin1Char('-') + QString::number(date.month()).rightJustified(2, QLatin1Char('0')) +
           QLatin1Char('-') + QString::number(date.day()).rightJustified(2, QLatin1Char('0'));
}

QString todayKey() { return dayKeyOf(QDate::currentDate()); }

QStringList weekdaysOfWeek(const QString& dayKey) {
    const std::optional<QDate> date = parseDayKey(dayKey);
    if (!date) return {dayKey};
    // dayOfWeek runs from 1 for Monday to 7 for Sunday. Sunday 2026-03-15 moves by 1 - 7 = -6 days
    // to Monday 2026-03-09, so a weekend key gives the five days before it.
    const QDate monday = date->addDays(1 - date->dayOfWeek());
    QStringList out;
    for (int i = 0; i < 5; ++i) out << dayKeyOf(monday.addDays(i));
    return out;
}

QString formatFormDate(const QString& dayKey) {
    const std::optional<QDate> date = parseDayKey(dayKey);
    if (!date) return dayKey;
    const QString lang = AppLang::current();
    if (lang == QLatin1String("ja")) return QLocale(QStringLiteral("ja")).toString(*date, QStringLiteral("yyyy/MM/dd(ddd)"));
    if (lang == QLatin1String("en")) return QLocale(QStringLiteral("en_US")).toString(*date, QStringLiteral("ddd, MM/dd/yyyy"));
    if (lang == QLatin1String("pt"))
        return tcUpperFirst(QLocale(QStringLiteral("pt_BR")).toString(*date, QStringLiteral("ddd, dd/MM/yyyy")));
    // Year, abbreviated month, weekday and day in the UI's date locale.
    const QLocale locale(AppLang::intlLocale());
    // The pattern for languages without a case of their own; zh and tl replace it below.
    QString pattern = QStringLiteral("ddd, d MMM yyyy");
    if (lang == QLatin1String("zh")) pattern = QStringLiteral("yyyy年M月d日ddd");
    else if (lang == QLatin1String("tl")) pattern = QStringLiteral("ddd, MMM d, yyyy");
    return tcUpperFirst(locale.toString(*date, pattern));
}

// The two parts fall back separately: "25:15" gives 10:15 and "9:75" gives 09:00. Anything after a
// second colon is ignored.
QTime readTimeText(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() < 2) return QTime(10, 0);
    bool hOk = false, mOk = false;
    int h = parts[0].trimmed().toInt(&hOk);
    int m = parts[1].trimmed().toInt(&mOk);
    if (!hOk || h < 0 || h > 23) h = 10;
    if (!mOk || m < 0 || m > 59) m = 0;
    return QTime(h, m);
}

QString timeText(const QTime& time) { return time.toString(QStringLiteral("HH:mm")); }

// "23:45" gives "00:45" with no sign of the new day, and an empty text, read as 10:00, gives
// "11:00".
QString plusOneHour(const QString& text) {
    const QTime t = readTimeText(text);
    return timeText(QTime((t.hour() + 1) % 24, t.minute()));
}

// The key is taken by value because the coroutine outlives the caller's expression while the
// dialog is open.
QCoro::Task<std::optional<QString>> pickDate(QWidget* context, QString dayKey) {
    if (tcDateAnswer()) co_return tcDateAnswer()(dayKey);
    const QDate start = parseDayKey(dayKey).value_or(QDate::currentDate());
    QWidget* parent = context ? context->window() : nullptr;
    QPointer<KCalPickerDialog> dialog =
        KCalPickerDialog::forDate(parent, quilta::s(QStringLiteral("event_label_date")), DorvexCalendarState::labels(), start,
                                  QDate(2000, 1, 1), QDate(2100, 1, 1), quilta::s(QStringLiteral("common_ok")),
                                  quilta::s(QStringLiteral("common_cancel")));
    dialog->setObjectName(QStringLiteral("pickDateDialog"));
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    // The dialog can be destroyed during the wait, for example along with its parent window; that
    // counts as a cancel.
    if (!dialog) co_return std::nullopt;
    const QDate chosen = dialog->chosenDate();
    dialog->deleteLater();
    if (result != QDialog::Accepted || !chosen.isValid()) co_return std::nullopt;
    co_return dayKeyOf(chosen);
}

QCoro::Task<std::optional<QString>> pickTime(QWidget* context, QString text) {
    if (tcTimeAnswer()) co_return tcTimeAnswer()(text);
    QWidget* parent = context ? context->window() : nullptr;
    QPointer<KCalPickerDialog> dialog =
        KCalPickerDialog::forTime(parent, quilta::s(QStringLiteral("event_field_start")), readTimeText(text),
                                  quilta::s(QStringLiteral("common_ok")), quilta::s(QStringLiteral("common_cancel")));
    dialog->setObjectName(QStringLiteral("pickTimeDialog"));
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog) co_return std::nullopt;
    const QTime chosen = dialog->chosenTime();
    dialog->deleteLater();
    if (result != QDialog::Accepted) co_return std::nullopt;
    co_return timeText(chosen);
}

QCoro::Task<QStringList> pickFiles(QWidget* context) {
    if (tcFilesAnswer()) co_return tcFilesAnswer()();
    QPointer<QWidget> parent = context ? context->window() : nullptr;
    // This call blocks in its own event loop and gives an empty list on cancel, so callers cannot
    // tell a cancel from no files.
    co_return QFileDialog::getOpenFileNames(parent);
}

void TaskPickers::setDateAnswer(std::function<std::optional<QString>(const QString&)> answer) { tcDateAnswer() = std::move(answer); }
void TaskPickers::setTimeAnswer(std::function<std::optional<QString>(const QString&)> answer) { tcTimeAnswer() = std::move(answer); }
void TaskPickers::setFilesAnswer(std::function<QStringList()> answer) { tcFilesAnswer() = std::move(answer); }
void TaskPickers::resetForTest() {
    tcDateAnswer() = {};
    tcTimeAnswer() = {};
    tcFilesAnswer() = {};
}

}  // namespace quilta

/*
 * Converts mail data into text for the screen and queues the short messages shown over it. The
 * text helpers keep no state beyond constant tables and compiled patterns; dates share one path
 * that picks a pattern for the current language, and errors are sorted by exception type before a
 * text is chosen. The message bar holds one current bar, its timer and a waiting list. Bars become
 * current only in next, which runs when no bar or timer is left.
 */
#include "mail/core/util.h"

#include "core/net/api_exception.h"
#include "core/text/format.h"
#include "l10n/connection_strings.h"
#include "mail/core/api_error.h"
#include "mail/core/models.h"
#include "mail/core/theme.h"
#include "mail/l10n/l.h"

#include <QtCore/QHash>
#include <QtCore/QRegularExpression>

#include <cmath>

namespace lettra {

QString htmlToText(const QString& html) {
    static const QRegularExpression scripts(QStringLiteral("<(script|style)\\b[^>]*>.*?</\\1\\s*>"),
                                            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression breaks(QStringLiteral("<br\\s*/?>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression blocks(QStringLiteral("</(p|div|tr|li|h[1-6])\\s*>"), QRegularExpression::CaseInsensitiveOption);
    // A block that opens right after text (a name, then the block with the job title) starts a
    // line of its own too.
    static const QRegularExpression opens(QStringLiteral("<(p|div|tr|li|h[1-6])\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    static const QRegularExpression manyBreaks(QStringLiteral("\\n{3,}"));
    QString s = html;
    // Scripts and styles go with their content, before the general tag removal, which would leave
    // their code behind as text.
    s.remove(scripts);
    s.replace(breaks, QStringLiteral("\n"));
    s.replace(blocks, QStringLiteral("\n"));
    // U+0001 marks where a block opened, and is first removed from the input so that only our own
    // marks count. "Ann<div>CEO</div>" becomes Ann, mark, CEO, newline, and ends as two lines. In
    // "<p>a</p><p>b</p>" both marks are dropped, since the text is empty or already ends its line.
    const QChar open(0x1);
    s.remove(open);
    s.replace(opens, QString(open));
    s.remove(tags);
    {
        // Only where the text before it did not end its line already.
        QString joined;
        joined.reserve(s.size());
        for (const QChar c : std::as_const(s)) {
            if (c != open) joined.append(c);
            else if (!joined.isEmpty() && !joined.endsWith(QLatin1Char('\n'))) joined.append(QLatin1Char('\n'));
        }
        s = joined;
    }
    // Entities are decoded after the tags are gone, so a written "&lt;b&gt;" survives as the
    // visible text "<b>". The result can therefore contain angle brackets and needs escapeHtml
    // before it goes back into HTML.
    s.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    s.replace(QLatin1String("&amp;"), QLatin1String("&"));
    s.replace(QLatin1String("&lt;"), QLatin1String("<"));
    s.replace(QLatin1String("&gt;"), QLatin1String(">"));
    s.replace(QLatin1String("&quot;"), QLatin1String("\""));
    s.replace(QLatin1String("&#39;"), QLatin1String("'"));
    s.replace(manyBreaks, QStringLiteral("\n\n"));
    qsizetype a = 0, b = s.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t'); };
    while (a < b && blank(s.at(a))) ++a;
    while (b > a && blank(s.at(b - 1))) --b;
    return s.mid(a, b - a);
}

QString escapeHtml(const QString& text) {
    QString s = text;
    // The ampersand must come first; later it would also escape the entities made below, turning
    // "&lt;" into "&amp;lt;".
    s.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    s.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    s.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    s.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    s.replace(QLatin1Char('\''), QLatin1String("&#39;"));
    return s;
}

QString mailIntlLocale(const QString& code) {
    static const QHash<QString, QString> map{{QStringLiteral("ja"), QStringLiteral("ja")},
                                             {QStringLiteral("pt"), QStringLiteral("pt_BR")},
                                             {QStringLiteral("en"), QStringLiteral("en_US")},
                                             {QStringLiteral("fil"), QStringLiteral("fil")},
                                             {QStringLiteral("zh"), QStringLiteral("zh_CN")},
                                             {QStringLiteral("vi"), QStringLiteral("vi")},
                                             {QStringLiteral("es"), QStringLiteral("es")}};
    return map.value(code, QStringLiteral("en_US"));
}

namespace {

// Fills a pattern run by run: the length of a run of H or m is the minimum number of digits, and
// other characters are copied. At 9:05 "HH:mm" gives "09:05" and "H:mm" gives "9:05".
QString mailTimeText(const QTime& t, const QString& pattern) {
    QString out;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i);
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern.at(i + run) == c) ++run;
        if (c == QLatin1Char('H')) out += QStringLiteral("%1").arg(t.hour(), int(run), 10, QLatin1Char('0'));
        else if (c == QLatin1Char('m')) out += QStringLiteral("%1").arg(t.minute(), int(run), 10, QLatin1Char('0'));
        else out += QString(run, c);
        i += run;
    }
    return out;
}

QString mailSkeleton(const QDateTime& d, const QString& skeleton) {
    const QString intl = mailIntlLocale(L::code());
    const QString pattern = quilta::skeletonPattern(intl, skeleton);
    // Only the exact skeleton "Hm" yields a time; the others see just the date, so date and time
    // texts are built separately and joined.
    if (skeleton == QLatin1String("Hm")) return mailTimeText(d.time(), pattern);
    return quilta::formatDatePattern(d.date(), pattern, QLocale(intl));
}

}  // namespace

QString longDate(const std::optional<QDateTime>& date) {
    if (!date || !date->isValid()) return {};
    return mailSkeleton(*date, QStringLiteral("yMMMEd")) + QLatin1Char(' ') + mailSkeleton(*date, QStringLiteral("Hm"));
}

QString shortDate(const std::optional<QDateTime>& date, std::optional<QDateTime> now) {
    if (!date || !date->isValid()) return {};
    // The current time is converted to local, while the mail's date is used in whatever zone it
    // carries. Pass a local time, or a mail near midnight may count as another day.
    const QDateTime n = now ? *now : QDateTime::fromMSecsSinceEpoch(quilta::Clock::I().nowMs()).toLocalTime();
    const QDate d = date->date();
    if (d == n.date()) return mailSkeleton(*date, QStringLiteral("Hm"));
    if (d.year() == n.date().year()) return mailSkeleton(*date, QStringLiteral("MMMd"));
    return mailSkeleton(*date, QStringLiteral("yMd"));
}

QString monthDayTime(const std::optional<QDateTime>& date) {
    if (!date || !date->isValid()) return {};
    return mailSkeleton(*date, QStringLiteral("Md")) + QLatin1Char(' ') + mailSkeleton(*date, QStringLiteral("Hm"));
}

// ApiError is tried first, then the other known types, and what() is the last resort. For an
// ApiError the order is no reply, known error word, server message, generic text.
QString errText(const std::exception& error) {
    const auto* api = dynamic_cast<const ApiError*>(&error);
    if (!api) {
        if (const auto* state = dynamic_cast<const StateError*>(&error)) return state->message();
        // A call through the application's own client (the mailbox sign-in): no reply at all
        // reads as being offline, never as the transport's own words.
        if (const auto* host = dynamic_cast<const quilta::ApiException*>(&error)) {
            if (host->status() == 0 || quilta::isTransportText(host->message())) return L::t(QStringLiteral("app_offline"));
            return host->text();
        }
        if (const auto* type = dynamic_cast<const MailTypeError*>(&error)) return type->text();
        return QString::fromUtf8(error.what());
    }
    static const QHash<QString, QString> words{
        {QStringLiteral("login_failed"), QStringLiteral("app_err_login_failed")},
        {QStringLiteral("not_linked"), QStringLiteral("app_err_not_linked")},
        {QStringLiteral("saas_not_active"), QStringLiteral("app_err_saas_not_active")},
        {QStringLiteral("unauthorized"), QStringLiteral("app_err_session")},
        {QStringLiteral("invalid_code"), QStringLiteral("app_err_invalid")},
        {QStringLiteral("invalid"), QStringLiteral("app_err_invalid")},
        {QStringLiteral("not_found"), QStringLiteral("app_err_not_found")},
        {QStringLiteral("bad_response"), QStringLiteral("app_err_bad_response")},
        {QStringLiteral("blocked"), QStringLiteral("app_err_blocked")},
        {QStringLiteral("imap_failed"), QStringLiteral("free_err_imap_failed")},
        {QStringLiteral("tls_failed"), QStringLiteral("free_err_tls")},
        {QStringLiteral("rate"), QStringLiteral("free_err_rate")},
    };
    QString base;
    const QString ref = api->ref();
    // No reply: the reference names the transport's failure, which the log keeps.
    if (api->code() == 0) return L::t(QStringLiteral("app_offline"));
    else if (words.contains(api->error())) base = L::t(words.value(api->error()));
    else if (!api->message().isEmpty()) base = api->message();
    else return L::t(QStringLiteral("app_err_generic")) + QStringLiteral(" (") + (ref.isEmpty() ? api->error() : ref) + QLatin1Char(')');
    // The reference follows the text in brackets, so a message "Mailbox full" with reference "A1"
    // reads "Mailbox full (A1)".
    return ref.isEmpty() ? base : base + QStringLiteral(" (") + ref + QLatin1Char(')');
}

QString errText(const std::exception_ptr& error) {
    if (!error) return {};
    try {
        // Rethrowing recovers the real exception type, which the casts in the other overload
        // depend on.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return errText(e);
    } catch (...) {
        return L::t(QStringLiteral("app_err_generic"));
    }
}

std::optional<quint32> hexColor(const QString& text) {
    QString t = text;
    t.remove(QLatin1Char('#'));
    t = t.trimmed();
    if (t.size() != 6) return std::nullopt;
    bool ok = false;
    const uint v = t.toUInt(&ok, 16);
    if (!ok) return std::nullopt;
    // Adds full opacity: "#0D6EFD" gives 0xFF0D6EFD. Short forms such as "#abc" were already
    // refused by the length test.
    return 0xFF000000u | v;
}

QString humanBytes(qint64 n) {
    if (n < 1) return QStringLiteral("0 B");
    static const char* const units[] = {"B", "KB", "MB", "GB", "TB"};
    double v = double(n);
    int i = 0;
    while (v >= 1024 && i < 4) {
        v /= 1024;
        ++i;
    }
    // One decimal below 100, none for plain bytes or from 100 up: 1536 gives "1.5 KB" and 153600
    // gives "150 KB". Sizes beyond TB stay in TB.
    const int decimals = (i == 0 || v >= 100) ? 0 : 1;
    return QString::number(v, 'f', decimals) + QLatin1Char(' ') + QLatin1String(units[i]);
}

bool looksLikeEmail(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^[^@\\s]+@[^@\\s.]+\\.[^@\\s]+$"));
    return re.match(text.trimmed()).hasMatch();
}

QString initialsOf(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return QStringLiteral("?");
    static const QRegularExpression splitter(QStringLiteral("[\\s@._-]+"));
    const QStringList parts = t.split(splitter, Qt::SkipEmptyParts);
    if (parts.size() >= 2) return (parts.at(0).left(1) + parts.at(1).left(1)).toUpper();
    return t.left(2).toUpper();
}

std::pair<QString, std::optional<QString>> splitVia(const QString& text) {
    // A blank or an opening bracket must stand before "via": "Ann (via Shop)" and "Ann via Shop"
    // both give Ann and Shop, while "Olivia Smith" is returned unchanged with no service.
    static const QRegularExpression re(
        QStringLiteral("^\\s*(.+?)(?:\\s+[\\(（]?|\\s*[\\(（])\\s*(?:via|経由)\\s+([^\\)）]+?)\\s*[\\)）]?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(text);
    if (m.hasMatch()) {
        const QString name = m.captured(1).trimmed();
        const QString service = m.captured(2).trimmed();
        if (!name.isEmpty() && !service.isEmpty()) return {name, service};
    }
    return {text, std::nullopt};
}

// ---- MailMessageBar ----

quint32 MailMessageBar::Bar::background() const { return error ? MailColors::kSnackError : MailColors::kSnackBackground; }

qint64 MailMessageBar::Bar::durationMs() const {
    if (!actionLabel.isEmpty()) return 0;
    return error ? 5000 : 3000;
}

MailMessageBar& MailMessageBar::I() {
    static MailMessageBar bar;
    return bar;
}

void MailMessageBar::toast(const QString& text, bool error) {
    if (text.trimmed().isEmpty()) return;
    show(Bar{text, error, {}, {}});
}

// Placed at the front so that hideCurrent picks it up at once, ahead of waiting bars. The bar it
// replaces is dropped, not queued again.
void MailMessageBar::show(Bar bar) {
    queue_.prepend(std::move(bar));
    hideCurrent();
}

void MailMessageBar::enqueue(Bar bar) {
    queue_.append(std::move(bar));
    // With a current bar the new one just waits, and a bar with an action can hold the queue
    // indefinitely.
    if (!current_) next();
}

void MailMessageBar::hideCurrent() {
    // Drops the old timer first, as it would otherwise cut short the bar that next shows.
    timer_.reset();
    current_.reset();
    next();
}

void MailMessageBar::takeAction() {
    if (!current_) return;
    // Copied because hideCurrent destroys the bar that owns it. It runs last, so a message the
    // action shows is not hidden by this call.
    const std::function<void()> action = current_->action;
    hideCurrent();
    if (action) action();
}

void MailMessageBar::next() {
    if (!queue_.isEmpty()) {
        current_ = queue_.takeFirst();
        const qint64 ms = current_->durationMs();
        if (ms > 0) timer_ = quilta::Clock::I().startTimer(ms, [this] { hideCurrent(); });
    }
    // Also sent when the queue is empty, which tells the view that the last bar is gone.
    emit changed();
}

void MailMessageBar::resetForTest() {
    timer_.reset();
    current_.reset();
    queue_.clear();
}

}  // namespace lettra

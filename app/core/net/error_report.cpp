/*
 * Turns errors that nobody handled into a log line and, when reporting is installed, into a JSON
 * post to the business server. fromException() names the error, reportEscaped() or
 * reportFramework() logs it and checks the installed flag, and send() applies the re-entry,
 * sign-in and repeat checks before it posts. One static state holds the flags and the time each
 * error was last sent.
 */
#include "core/net/error_report.h"

#include "core/base/app_info.h"
#include "core/base/clock.h"
#include "core/base/escaped_error.h"
#include "core/base/ordered_json.h"
#include "core/net/api.h"
#include "core/net/api_exception.h"
#include "core/net/app_config.h"
#include "core/net/session.h"

#include <QtCore/QHash>
#include <QtCore/QLoggingCategory>
#include <QtNetwork/QNetworkReply>

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace quilta {

namespace {

Q_LOGGING_CATEGORY(lcErrors, "quilta-error")

struct ReportState {
    bool installed = false;
    bool sending = false;  // an error while a report is being sent is not reported again
    QHash<QString, qint64> sent;  // report key -> when it was last sent
};

ReportState& state() {
    static ReportState s;
    return s;
}

QString demangle(const char* name) {
    if (!name) return QStringLiteral("unknown");
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer, hence std::free. If demangling fails, the raw
    // name is used.
    std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    QString text = QString::fromUtf8(status == 0 && d ? d.get() : name);
    // 8 is the length of "quilta::", so "quilta::Foo" is reported as "Foo". Only a leading prefix
    // is cut.
    if (text.startsWith(QLatin1String("quilta::"))) text = text.mid(8);
    return text;
}

}  // namespace

ErrorInfo ErrorInfo::fromException(std::exception_ptr error) {
    if (!error) return {QStringLiteral("unknown"), QStringLiteral("unknown error")};
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& e) {
        return {QStringLiteral("ApiException"), e.text()};
    } catch (const std::exception& e) {
        // typeid on the reference gives the type actually thrown, not std::exception.
        return {demangle(typeid(e).name()), QString::fromUtf8(e.what())};
    } catch (...) {
        // The type can be asked for only inside the handler, while the exception is still current.
        // A thrown int is reported as "int".
        const std::type_info* t = abi::__cxa_current_exception_type();
        return {t ? demangle(t->name()) : QStringLiteral("unknown"), QStringLiteral("unknown error")};
    }
}

namespace {

// An error that escaped an un-awaited task, with the stack from the task's own frame on.
void reportEscapedFromTask(std::exception_ptr error) { reportEscaped(error, captureStack(2)); }

// Escaped errors come to this reporter whenever it is part of the program.
[[maybe_unused]] const bool g_escapedErrorsToReporter = (setEscapedErrorHandler(&reportEscapedFromTask), true);

}  // namespace

// The handler is already set during static initialisation, so errors that escape before this call
// are logged. What this call adds is the flag that allows sending.
void ErrorReport::install() {
    setEscapedErrorHandler(&reportEscapedFromTask);
    state().installed = true;
}

bool ErrorReport::isInstalled() { return state().installed; }

QString ErrorReport::shortText(const QString& text) {
    // The line is taken before trimming, so a text that starts with a line feed gives an empty
    // short text.
    QString first = text.section(QLatin1Char('\n'), 0, 0).trimmed();
    if (first.size() > kShortTextLength) first = first.left(kShortTextLength) + QStringLiteral("…");
    return first;
}

// Errors of one type that differ only after the first line, or beyond its first 160 characters,
// share a key and so share the repeat limit.
QString ErrorReport::keyOf(const ErrorInfo& error) { return error.type + QLatin1Char(':') + shortText(error.text); }

QString ErrorReport::stackHead(const QString& stack) {
    if (stack.isEmpty()) return {};
    return stack.split(QLatin1Char('\n')).mid(0, kStackLines).join(QLatin1Char('\n'));
}

void ErrorReport::send(const ErrorInfo& error, const QString& stack, const QString& screen) {
    ReportState& s = state();
    if (s.sending) return;
    const QString token = Session::I().token();
    // This check comes before the key is recorded, so an error seen while signed out doesn't hold
    // back its report after sign-in.
    if (token.isEmpty()) return;  // only signed-in users report

    const QString key = keyOf(error);
    const qint64 t = Clock::I().nowMs();
    const auto it = s.sent.constFind(key);
    // With a last report at 100000 ms, the same error is dropped at 159999 ms and sent again at
    // 160000 ms.
    if (it != s.sent.cend() && t - *it < kRepeatMs) return;
    // The time is recorded before the post, so a failed attempt also counts and isn't repeated
    // within the minute.
    s.sent.insert(key, t);

    s.sending = true;
    // Nothing may be thrown out of here: the callers are themselves handling an error, and the
    // sending flag has to be cleared below or no further report would go out.
    try {
        OrderedJsonObject report;
        report.insert(QStringLiteral("app"), QStringLiteral("quilta"));
        report.insert(QStringLiteral("version"), appVersionText);
        report.insert(QStringLiteral("build"), appBuildNumber);
        report.insert(QStringLiteral("platform"), QString::fromLatin1(AppConfig::kPlatformWord));
        report.insert(QStringLiteral("screen"), screen);
        report.insert(QStringLiteral("error"), QString(error.type + QStringLiteral(": ") + error.text));
        report.insert(QStringLiteral("stack"), stackHead(stack));
        Api& api = Api::I();
        QNetworkRequest request(AppConfig::dorvexUrl(QStringLiteral("api/mobile/client_error.php")));
        for (const auto& h : api.headers(true)) request.setRawHeader(h.first, h.second);
        // Set after the common headers, so it replaces a Content-Type that may be among them.
        request.setRawHeader("Content-Type", "application/json");
        ApiClient::setSendTimeout(request, 10000);
        QNetworkReply* reply = api.client().post(request, report.toJsonText());
        // The reply and any failure are ignored; a 401 here is no sign of an expired session.
        QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
        qCInfo(lcErrors).noquote() << "reported" << error.type << "from" << screen;
    } catch (...) {
        qCWarning(lcErrors) << "an error report could not be sent";
    }
    s.sending = false;
}

void ErrorReport::reportFramework(const ErrorInfo& error, const QString& stack, const QString& screen) {
    qCWarning(lcErrors).noquote() << "view" << screen << "failed:" << error.type << shortText(error.text);
    if (state().installed) send(error, stack, screen);
}

void ErrorReport::resetForTest() {
    ReportState& s = state();
    s.installed = false;
    s.sending = false;
    s.sent.clear();
}

void reportEscaped(std::exception_ptr error, const QString& stack) {
    const ErrorInfo info = ErrorInfo::fromException(error);
    qCWarning(lcErrors).noquote() << "uncaught error:" << info.type << ErrorReport::shortText(info.text);
    if (!ErrorReport::isInstalled()) return;
    // The 1 leaves this function's own frame out of the trace; captureStack() drops its own by
    // itself.
    ErrorReport::send(info, stack.isEmpty() ? captureStack(1) : stack, QStringLiteral("async"));
}

void reportEscaped(const QString& message, const QString& stack) {
    const ErrorInfo info{QStringLiteral("Error"), message};
    qCWarning(lcErrors).noquote() << "uncaught error:" << ErrorReport::shortText(message);
    if (!ErrorReport::isInstalled()) return;
    ErrorReport::send(info, stack.isEmpty() ? captureStack(1) : stack, QStringLiteral("async"));
}

QString captureStack(int skip) {
    constexpr int kMaxFrames = 64;
    void* frames[kMaxFrames];
    // At most 64 frames are taken; on a deeper stack the outermost ones are missing.
    const int count = backtrace(frames, kMaxFrames);
    // backtrace_symbols returns the pointers and the texts in one malloc'ed block, so a single
    // free releases everything. On failure it returns null and the trace is empty.
    std::unique_ptr<char*, void (*)(void*)> symbols(backtrace_symbols(frames, count), std::free);
    if (!symbols) return {};
    QStringList lines;
    // i starts past this function and the skipped frames, while n numbers the remaining lines from
    // 0.
    for (int i = 1 + skip, n = 0; i < count; ++i, ++n) {
        // "module(mangled+0x1f) [0xaddr]" -> "#n function+0x1f (module)"
        const QString raw = QString::fromUtf8(symbols.get()[i]);
        const qsizetype open = raw.indexOf(QLatin1Char('('));
        const qsizetype plus = raw.indexOf(QLatin1Char('+'), open);
        const qsizetype close = raw.indexOf(QLatin1Char(')'), open);
        QString line;
        // "/opt/x/libfoo.so(_Z3foov+0x1f) [0x7f]" splits into module "libfoo.so", function
        // "_Z3foov" and offset "+0x1f", and ends up as "#0 foo()+0x1f (libfoo.so)". The offset is
        // left empty when no plus sign stands inside the parentheses.
        if (open > 0 && close > open) {
            const QString module = raw.left(open).section(QLatin1Char('/'), -1);
            QString function = raw.mid(open + 1, (plus > open && plus < close ? plus : close) - open - 1);
            const QString offset = plus > open && plus < close ? raw.mid(plus, close - plus) : QString();
            if (!function.isEmpty()) {
                int status = 0;
                std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(function.toUtf8().constData(), nullptr, nullptr, &status), std::free);
                if (status == 0 && d) function = QString::fromUtf8(d.get());
            } else {
                // Frames without a symbol name, such as "libfoo.so(+0x1f)", still keep their
                // offset and module.
                function = QStringLiteral("??");
            }
            // The three texts go in with one arg() call, so a percent sequence inside a function
            // name isn't taken for a placeholder.
            line = QStringLiteral("#%1 %2%3 (%4)").arg(n).arg(function, offset, module);
        } else {
            line = QStringLiteral("#%1 %2").arg(n).arg(raw);
        }
        lines.append(line);
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace quilta

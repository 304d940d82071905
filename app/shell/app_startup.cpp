/*
 * Builds the ordered list of start-up coroutines and runs it entry by entry. standardSteps ties
 * the steps to one shared StartupState; run awaits each step or hands it to startDetached, and
 * gathers the step names in a report. Later steps use what earlier ones left behind: the version
 * texts appear in the fallback title, the loaded language picks the first date locale, and a
 * failed session load changes how the root is built. Exceptions from a step's coroutine end in run
 * or startDetached, so the next step still gets its turn.
 */
#include "shell/app_startup.h"

#include "core/base/app_info.h"
#include "core/net/error_report.h"
#include "core/net/net.h"
#include "core/net/session.h"
#include "core/text/app_lang.h"
#include "core/text/qt_texts.h"
#include "core/text/text_scale.h"
#include "desktop/desktop_window.h"
#include "shell/quilta_app.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLocale>
#include <QtCore/QLoggingCategory>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <stdexcept>

namespace quilta {

Q_LOGGING_CATEGORY(lcMain, "quilta-startup")

namespace {

QCoro::Task<void> done() { co_return; }

// The hook is taken by value, so the callable stays in this coroutine's frame while its task is
// awaited. The test is needed because calling an empty std::function throws.
QCoro::Task<void> runHook(std::function<QCoro::Task<void>()> hook) {
    if (hook) co_await hook();
}

QCoro::Task<void> uiBinding() {
    if (!QCoreApplication::instance()) throw std::runtime_error("no application object");
    co_return;
}

QCoro::Task<void> installErrorReporter() {
    ErrorReport::install();
    co_return;
}

QCoro::Task<void> readVersion() {
    appVersionText = builtVersionText();
    appBuildNumber = builtBuildNumber();
    co_return;
}

QCoro::Task<void> loadLanguage() {
    AppLang::load();
    QtOwnTexts::follow();
    co_return;
}

QCoro::Task<void> loadDateFormats() {
    // The locale data of every UI language, loaded before any date is formatted.
    const QStringList locales{AppLang::intlLocale(), QStringLiteral("ja"), QStringLiteral("pt_BR"), QStringLiteral("en_US"),
                              QStringLiteral("fil"), QStringLiteral("zh_CN"), QStringLiteral("vi"), QStringLiteral("es")};
    // The formatted result is thrown away, only the lookup counts. If intlLocale() names one of
    // the fixed locales, that one is merely looked up twice.
    for (const QString& name : locales) (void)QLocale(name).dateFormat(QLocale::ShortFormat);
    co_return;
}

QCoro::Task<void> loadSession() { co_await Session::I().load(); }

QCoro::Task<void> loadTextScale() {
    // The source is a callback, so the user id is asked for at the time of use and follows a
    // change of user.
    TextScale::setUserIdSource([] { return Session::I().userId(); });
    TextScale::load();
    // Each user gets the text size stored for him.
    static QMetaObject::Connection reload;
    // On the first run the connection is still empty and disconnect does nothing. On a repeated
    // run it drops the earlier connection, so one session change does not load the scale twice.
    QObject::disconnect(reload);
    reload = QObject::connect(&Session::I(), &Session::changed, &Session::I(), [] { TextScale::load(); });
    co_return;
}

QCoro::Task<void> startConnectivity() {
    Net::I().init();
    co_return;
}

QCoro::Task<void> initWindow(std::shared_ptr<StartupState> state) {
    // renderView is a QPointer and turns null once the widget is destroyed, so it is checked at
    // the moment of use.
    QWidget* view = state->renderView;
    if (!view) throw std::runtime_error("no render view");
    co_await DesktopWindow::I().init(view->window(), state->arguments);
}

void showMinimalRoot(QWidget* renderView) {
    // A widget holds one layout at a time. When runRoot has already installed one, the title joins
    // it.
    auto* layout = renderView->layout() ? renderView->layout() : new QVBoxLayout(renderView);
    auto* title = new QLabel(QStringLiteral("QUILTA %1 (%2)").arg(appVersionText, appBuildNumber), renderView);
    title->setObjectName(QStringLiteral("appTitle"));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
}

QCoro::Task<void> runRoot(std::shared_ptr<StartupState> state) {
    QWidget* view = state->renderView;
    if (!view) throw std::runtime_error("no render view");
    auto* layout = view->layout() ? view->layout() : new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    try {
        // The second argument is false after a failed session load: run() calls that step's
        // onFailure, which sets the flag long before this step begins. If the constructor throws,
        // state->root stays null.
        state->root = new QuiltaApp(view, !state->sessionLoadFailed);
        layout->addWidget(state->root);
    } catch (...) {
        // The window never stays empty.
        showMinimalRoot(view);
        // Thrown on so that run() still logs root_view and lists it as failed, although the plain
        // title is now on screen.
        throw;
    }
    co_return;
}

// Both parameters are copies because this coroutine can outlive the loop pass that started it; the
// captures of a lambda in `run` must last until its coroutine ends.
QCoro::Task<void> startDetached(QString name, std::function<QCoro::Task<void>()> run) {
    try {
        co_await run();
    } catch (...) {
        qCWarning(lcMain).noquote() << "start-up: the service started by" << name << "failed";
        reportEscaped(std::current_exception());
    }
}

}  // namespace

StartupHooks& StartupHooks::I() {
    static StartupHooks hooks;
    return hooks;
}

QList<StartupStep> AppStartup::standardSteps(std::shared_ptr<StartupState> state) {
    using K = StartupStep::Kind;
    QList<StartupStep> steps;
    steps << StartupStep{QStringLiteral("ui_binding"), K::Awaited, uiBinding, {}};
    steps << StartupStep{QStringLiteral("error_reporter"), K::Awaited, installErrorReporter, {}};
    // The lambda looks the hook up when the step runs, not when the list is built, so a hook
    // assigned in between still counts.
    steps << StartupStep{QStringLiteral("release_notes"), K::Guarded, [] { return runHook(StartupHooks::I().primeReleaseNotes); }, {}};
    // Does no work, but its name still appears in report.ran.
    steps << StartupStep{QStringLiteral("system_bars"), K::Awaited, done, {}};
    steps << StartupStep{QStringLiteral("version"), K::Guarded, readVersion, {}};
    steps << StartupStep{QStringLiteral("ui_language"), K::Awaited, loadLanguage, {}};
    steps << StartupStep{QStringLiteral("date_formats"), K::Awaited, loadDateFormats, {}};
    // Must stay ahead of text_scale, which asks the session for the user id, and of root_view,
    // which reads the flag.
    steps << StartupStep{QStringLiteral("session"), K::Awaited, loadSession, [state] { state->sessionLoadFailed = true; }};
    steps << StartupStep{QStringLiteral("text_scale"), K::Awaited, loadTextScale, {}};
    steps << StartupStep{QStringLiteral("connectivity"), K::Started, startConnectivity, {}};
    steps << StartupStep{QStringLiteral("media_auto_download"), K::Started, [] { return runHook(StartupHooks::I().startMediaAutoDownload); }, {}};
    // The captured shared_ptr keeps the state alive for as long as the list of steps exists.
    steps << StartupStep{QStringLiteral("desktop_window"), K::Awaited, [state] { return initWindow(state); }, {}};
    steps << StartupStep{QStringLiteral("update_checker"), K::Started, [] { return runHook(StartupHooks::I().startUpdater); }, {}};
    steps << StartupStep{QStringLiteral("root_view"), K::Awaited, [state] { return runRoot(state); }, {}};
    return steps;
}

// The list is taken by value: the loop holds references into it across suspensions, so it has to
// live in the coroutine's frame.
QCoro::Task<StartupReport> AppStartup::run(QList<StartupStep> steps) {
    StartupReport report;
    for (const StartupStep& step : steps) {
        // Noted before anything runs, so a step with an empty `run` is listed too.
        report.ran << step.name;
        if (!step.run) continue;
        if (step.kind == StartupStep::Kind::Started) {
            // The returned task is dropped and the coroutine runs on. Its code up to the first
            // suspension still executes here, before the next step. A failure of such a step
            // reaches neither report.failed nor onFailure.
            startDetached(step.name, step.run);
            continue;
        }
        bool failed = false;
        try {
            co_await step.run();
        } catch (...) {
            failed = true;
            const ErrorInfo info = ErrorInfo::fromException(std::current_exception());
            if (step.kind == StartupStep::Kind::Guarded) {
                qCInfo(lcMain).noquote() << "start-up step" << step.name << "failed and is skipped:" << info.type;
            } else {
                qCWarning(lcMain).noquote() << "start-up step" << step.name << "failed:" << info.type;
                reportEscaped(std::current_exception());
            }
        }
        // Guarded and Awaited failures both arrive here. onFailure is called outside the try
        // block, so it must not throw: its exception would leave run() and the remaining steps
        // would not start.
        if (failed) {
            report.failed << step.name;
            if (step.onFailure) step.onFailure();
        }
    }
    co_return report;
}

}  // namespace quilta

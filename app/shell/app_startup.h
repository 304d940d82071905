#pragma once
// The start-up sequence: the process-wide services come up in a fixed order, the main window is
// placed, then the root view runs. Each step is awaited before the next, except the services
// that are only started (connectivity, automatic media download, update checker). A failing
// step is logged and start-up goes on, so the window always gets its root view; a session that
// could not be loaded counts as signed out.
#include "app_export.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

class QWidget;

namespace quilta {

class QuiltaApp;

struct QUILTA_APP_EXPORT StartupStep {
    enum class Kind {
        Awaited,  // waited for; a failure is logged and reported
        Guarded,  // waited for; a failure is ignored (logged only)
        Started,  // started and left to run; a failure is logged and reported
    };
    QString name;
    Kind kind = Kind::Awaited;
    std::function<QCoro::Task<void>()> run;
    std::function<void()> onFailure;  // optional: what a failure of this step means
};

struct QUILTA_APP_EXPORT StartupReport {
    QStringList ran;     // the steps run (or started), in order
    QStringList failed;  // the awaited steps that failed
};

// The hooks of services that other parts of the application provide; empty ones do nothing.
struct QUILTA_APP_EXPORT StartupHooks {
    std::function<QCoro::Task<void>()> primeReleaseNotes;
    std::function<QCoro::Task<void>()> startMediaAutoDownload;
    std::function<QCoro::Task<void>()> startUpdater;
    static StartupHooks& I();
};

// What the steps share.
struct QUILTA_APP_EXPORT StartupState {
    QPointer<QWidget> renderView;
    QStringList arguments;
    bool sessionLoadFailed = false;
    QPointer<QuiltaApp> root;
};

class QUILTA_APP_EXPORT AppStartup {
public:
    // The fourteen steps, from the UI binding to the root view in `state->renderView`.
    static QList<StartupStep> standardSteps(std::shared_ptr<StartupState> state);
    static QCoro::Task<StartupReport> run(QList<StartupStep> steps);
};

}  // namespace quilta

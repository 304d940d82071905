#pragma once
// The process signals that end the program from outside (SIGTERM from a log-out, a shutdown or
// `kill`, SIGINT from a terminal, SIGHUP when the session or terminal goes away): each is turned
// into quitRequested() on the event loop, so the program quits the way Ctrl+Q quits it (calls
// ended on the server, pending writes flushed, notifications withdrawn). Should that orderly quit
// hang, the process still ends kQuitDeadlineSeconds after the signal; a second signal ends it at
// once.
#include <QtCore/QObject>

class QSocketNotifier;

namespace host {

class QuitSignals : public QObject {
    Q_OBJECT
public:
    static constexpr unsigned kQuitDeadlineSeconds = 8;

    // Installs the handlers (one instance per process); they stay until the instance goes.
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

    bool installed() const { return installed_; }
    // The signal that asked last (0 before any).
    int lastSignal() const { return lastSignal_; }

signals:
    void quitRequested(int signalNumber);

private:
    void onReadable();

    bool installed_ = false;
    int lastSignal_ = 0;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace host

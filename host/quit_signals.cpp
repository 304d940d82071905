#include "quit_signals.h"

#include <QtCore/QSocketNotifier>

#include <csignal>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace host {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The handler may only do what is safe inside a signal: write one byte to the pipe that the
// event loop watches, and arm the deadline.
int pipeFds[2] = {-1, -1};
volatile std::sig_atomic_t asked = 0;

void onSignal(int number) {
    if (asked) _exit(128 + number);  // asked twice: the orderly quit is not waited for
    asked = 1;
    alarm(QuitSignals::kQuitDeadlineSeconds);  // SIGALRM's default action ends the process
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(pipeFds[1], &byte, 1);
}

}  // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
    if (pipeFds[0] >= 0) return;  // one instance per process
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipeFds) != 0) {
        pipeFds[0] = pipeFds[1] = -1;
        return;
    }
    ::fcntl(pipeFds[1], F_SETFL, ::fcntl(pipeFds[1], F_GETFL) | O_NONBLOCK);
    asked = 0;
    notifier_ = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &QuitSignals::onReadable);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : kSignals) ::sigaction(number, &action, nullptr);
    installed_ = true;
}

QuitSignals::~QuitSignals() {
    if (!installed_) return;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int number : kSignals) ::sigaction(number, &action, nullptr);
    alarm(0);  // the process lives on past this instance (a test): no deadline left behind
    asked = 0;
    delete notifier_;
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    pipeFds[0] = pipeFds[1] = -1;
}

void QuitSignals::onReadable() {
    unsigned char byte = 0;
    if (::read(pipeFds[0], &byte, 1) != 1) return;
    lastSignal_ = byte;
    emit quitRequested(byte);
}

}  // namespace host

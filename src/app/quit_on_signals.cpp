/*
 * Blocks the termination signals for normal delivery and has the Qt event loop read them from a
 * descriptor, ending the program with code 0.
 */
#include "app/quit_on_signals.h"

#include <sys/signalfd.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>

namespace app {

namespace {

sigset_t terminationSignals() {
  sigset_t blocked;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGTERM);
  sigaddset(&blocked, SIGINT);
  return blocked;
}

}  // namespace

void blockTerminationSignals() {
  const sigset_t blocked = terminationSignals();
  pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
}

void quitOnTerminationSignals() {
  // The set must match the blocked one: an unblocked signal would take its default action instead
  // of reaching the descriptor.
  const sigset_t blocked = terminationSignals();
  const int descriptor = signalfd(-1, &blocked, SFD_NONBLOCK | SFD_CLOEXEC);
  if (descriptor < 0) return;
  auto* notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, QCoreApplication::instance(), [descriptor] {
    signalfd_siginfo info;
    // Empties the queue; SFD_NONBLOCK makes the last read fail instead of hanging the loop.
    while (::read(descriptor, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    }
    // exit(), not quit(): a log-out asks nothing of the operator.
    QCoreApplication::exit(0);
  });
}

}  // namespace app

#include "shell/drill_points.h"

#include <unistd.h>
#include <QByteArray>
#include <csignal>
#include <cstdio>

namespace shell {

void drillPoint(const char* step) {
  static const QByteArray target = qgetenv(kKillAtVariable);
  if (target.isEmpty() || target != step) return;
  // What the drill's parent reads from the output is out before the stop.
  std::fflush(nullptr);
  ::kill(::getpid(), SIGKILL);
}

}  // namespace shell

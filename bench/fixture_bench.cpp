// Prints how long a test's database copy and connect take, over many rounds.
#include "shell/number_locale.h"
#include "support/test_database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  shell::keepPointInNumbers();
  const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 50;
  std::vector<qint64> micros;
  QElapsedTimer first;
  first.start();
  { testsupport::TestDatabase warmUp; }
  const qint64 firstMicros = first.nsecsElapsed() / 1000;
  for (int i = 0; i < rounds; ++i) {
    QElapsedTimer timer;
    timer.start();
    testsupport::TestDatabase database;
    micros.push_back(timer.nsecsElapsed() / 1000);
  }
  std::sort(micros.begin(), micros.end());
  std::printf("first copy+connect (engine load): %lld us\n", static_cast<long long>(firstMicros));
  std::printf("copy+connect over %d rounds: median %lld us, 90th %lld us, max %lld us\n", rounds,
              static_cast<long long>(micros[micros.size() / 2]), static_cast<long long>(micros[micros.size() * 9 / 10]),
              static_cast<long long>(micros.back()));
  // A test's copy and connect must stay cheap enough for one database per
  // test; the ceiling leaves more than ten times the measured median (~18 ms).
  return micros[micros.size() / 2] < 250000 ? 0 : 1;
}

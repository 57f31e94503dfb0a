// Timing helpers shared by the benchmarks: the median of a few rounds, a ratio.
#pragma once

#include <QElapsedTimer>
#include <QtGlobal>
#include <algorithm>
#include <functional>
#include <vector>

namespace benchtiming {

// The test run measures each figure once or a few times; DERADO7RE_FULL_BENCH=1 asks for the full rounds and the
// heaviest figures, which the README's rows give.
inline bool fullRun() { return qEnvironmentVariableIntValue("DERADO7RE_FULL_BENCH") == 1; }
inline int rounds(int full, int quick) { return fullRun() ? full : quick; }

// The median of times taken one by one.
inline long long median(std::vector<long long> times) {
  if (times.empty()) return 0;
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// The median of `rounds` runs of `work`, in microseconds.
inline long long medianMicros(const std::function<void()>& work, int rounds = 5) {
  std::vector<long long> times;
  for (int i = 0; i < rounds; ++i) {
    QElapsedTimer timer;
    timer.start();
    work();
    times.push_back(timer.nsecsElapsed() / 1000);
  }
  return median(std::move(times));
}

inline double ratio(long long part, long long whole) { return whole > 0 ? static_cast<double>(part) / whole : 0.0; }

}  // namespace benchtiming

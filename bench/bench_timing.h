// Timing helpers shared by the benchmarks: the median of a few rounds, a ratio.
#pragma once

#include <QElapsedTimer>
#include <algorithm>
#include <functional>
#include <vector>

namespace benchtiming {

// The median of `rounds` runs of `work`, in microseconds.
inline long long medianMicros(const std::function<void()>& work, int rounds = 5) {
  std::vector<long long> times;
  for (int i = 0; i < rounds; ++i) {
    QElapsedTimer timer;
    timer.start();
    work();
    times.push_back(timer.nsecsElapsed() / 1000);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

inline double ratio(long long part, long long whole) { return whole > 0 ? static_cast<double>(part) / whole : 0.0; }

}  // namespace benchtiming

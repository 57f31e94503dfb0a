// Timing helpers shared by the benchmarks: the median of a few rounds, a ratio.
#pragma once

#include <QDateTime>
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

// The median and the worst of a figure's ratios over several random targets.
struct Spread {
  double median = 0;
  double worst = 0;
};

inline Spread spread(std::vector<double> ratios) {
  if (ratios.empty()) return {};
  std::sort(ratios.begin(), ratios.end());
  const size_t mid = ratios.size() / 2;
  const double median = ratios.size() % 2 == 1 ? ratios[mid] : (ratios[mid - 1] + ratios[mid]) / 2;
  return {median, ratios.back()};
}

// A figure and its raw side timed in turns, round by round, the raw side first in every other round, so that a load
// that comes and goes on a shared machine falls on both: the medians of each side's times, the median and the worst
// of the rounds' ratios, and the slowest round of the figure.
struct Paired {
  long long us = 0;
  long long rawUs = 0;
  double ratio = 0;
  double worst = 0;
  long long worstUs = 0;
};

inline Paired paired(const std::function<void()>& work, const std::function<void()>& raw, int rounds) {
  std::vector<long long> times;
  std::vector<long long> rawTimes;
  std::vector<double> ratios;
  for (int i = 0; i < std::max(rounds, 1); ++i) {
    const bool rawFirst = i % 2 == 1;
    long long rawUs = 0;
    if (rawFirst) rawUs = medianMicros(raw, 1);
    const long long us = medianMicros(work, 1);
    if (!rawFirst) rawUs = medianMicros(raw, 1);
    times.push_back(us);
    rawTimes.push_back(rawUs);
    ratios.push_back(ratio(us, rawUs));
  }
  const Spread s = spread(ratios);
  const long long slowest = *std::max_element(times.begin(), times.end());
  return {median(std::move(times)), median(std::move(rawTimes)), s.median, s.worst, slowest};
}

// The seed of a run's random targets: DERADO7RE_BENCH_SEED repeats a run's targets; the benchmarks print it.
inline quint32 targetSeed() {
  bool given = false;
  const quint32 seed = qEnvironmentVariable("DERADO7RE_BENCH_SEED").toUInt(&given);
  return given ? seed : static_cast<quint32>(QDateTime::currentMSecsSinceEpoch());
}

}  // namespace benchtiming

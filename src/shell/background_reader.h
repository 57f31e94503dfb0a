// BackgroundReader: read-only work on a connection of its own in a worker thread.
#pragma once

#include "shell/db.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>

class QThread;

namespace shell {

// Runs read-only work on a connection of its own in a worker thread, so that a
// long read (a count, every goods name) never freezes a window.
class BackgroundReader : public QObject {
  Q_OBJECT

 public:
  explicit BackgroundReader(const ConnectionParams& params, QObject* parent = nullptr);
  ~BackgroundReader() override;  // drops queued jobs, cancels the running one's statement
  BackgroundReader(const BackgroundReader&) = delete;
  BackgroundReader& operator=(const BackgroundReader&) = delete;

  // Queues `work`, run on the worker's own Db (opened on first use; each job in a
  // transaction of its own, ended after the job). `done` (or `failed` with the
  // error text) then runs in the reader's thread, from its event loop, unless the
  // job was cancelled meanwhile. Returns the job's number.
  quint64 run(std::function<QVariant(Db&)> work, std::function<void(const QVariant&)> done,
              std::function<void(const QString&)> failed = {});
  void cancel(quint64 job);
  void cancelAll();
  // For tests and benchmarks: processes events until every queued job has
  // delivered, or `ms` passed; false on timeout.
  bool waitForIdle(int ms = 30000);
  // The same for a window's command that needs what the reader is reading:
  // events go on meanwhile (the window paints, the reader delivers) but none
  // of the operator's input, which waits for the command to end.
  bool waitForIdleWithoutInput(int ms);
  // With `close`, the worker drops its connection whenever it runs out of
  // jobs (the next job opens it again), so that a reader used once in a
  // while holds no attachment that a restore or a file copy would meet.
  void setCloseWhenIdle(bool close) { closeWhenIdle_ = close; }
  // With `oneMoment`, each job from now on reads in a read-only snapshot:
  // every statement of the job sees the rows committed before the job's
  // first one, so a report or a totals panel made of several statements
  // never mixes two moments while desks sell. Without it (a job that
  // writes) each statement reads what is committed when it runs.
  void setReadsOneMoment(bool oneMoment) { oneMoment_ = oneMoment; }
  // Jobs queued, running or waiting to deliver, cancelled ones left out.
  bool isBusy() const { return !pending_.empty(); }
  const ConnectionParams& params() const { return params_; }

 signals:
  // The last pending job has delivered (or was cancelled).
  void idle();

 private:
  struct Job {
    quint64 number = 0;
    std::function<QVariant(Db&)> work;
    std::function<void(const QVariant&)> done;
    std::function<void(const QString&)> failed;
  };

  void workerLoop();
  void execute(Db& db, Job& job);
  void deliver(quint64 number, bool ok, const QVariant& result, const QString& error,
               const std::function<void(const QVariant&)>& done, const std::function<void(const QString&)>& failed);
  void forget(quint64 number);

  const ConnectionParams params_;

  // Shared with the worker, under mutex_.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> queue_;
  bool stopping_ = false;
  // The engine's handle of the worker's connection while a job runs on it
  // (0 between jobs): a reader dropped meanwhile cancels the job's statement
  // rather than wait for a long read to end.
  unsigned runningHandle_ = 0;
  std::atomic<bool> closeWhenIdle_ = false;
  std::atomic<bool> oneMoment_ = false;

  // The reader's own thread only: jobs whose result is still wanted.
  std::set<quint64> pending_;
  quint64 lastNumber_ = 0;

  std::unique_ptr<QThread> worker_;
};

}  // namespace shell

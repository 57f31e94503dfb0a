#include "shell/background_reader.h"

#include "shell/transaction_options.h"

#include <ibase.h>
#include <QEventLoop>
#include <QSqlDriver>
#include <QThread>
#include <QTimer>
#include <exception>
#include <optional>

namespace shell {

namespace {

// The engine's handle of a connection, 0 when it has none.
unsigned engineHandle(Db& db) {
  const QVariant handle = db.connection().driver()->handle();
  if (!handle.isValid() || handle.metaType().sizeOf() != int(sizeof(isc_db_handle))) return 0;
  return *static_cast<const isc_db_handle*>(handle.constData());
}

}  // namespace

BackgroundReader::BackgroundReader(const ConnectionParams& params, QObject* parent) : QObject(parent), params_(params) {
  worker_.reset(QThread::create([this] { workerLoop(); }));
  worker_->setObjectName(QStringLiteral("BackgroundReader"));
  worker_->start();
}

BackgroundReader::~BackgroundReader() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  wake_.notify_all();
  // The running job's statements are cancelled (a long check at start-up
  // must not hold the program's exit) until the job ends. Results it posts
  // are dropped with this object's pending events.
  do {
    std::lock_guard lock(mutex_);
    if (runningHandle_ != 0) {
      ISC_STATUS_ARRAY status;
      isc_db_handle handle = runningHandle_;
      fb_cancel_operation(status, &handle, fb_cancel_raise);
    }
  } while (!worker_->wait(100));
}

quint64 BackgroundReader::run(std::function<QVariant(Db&)> work, std::function<void(const QVariant&)> done,
                              std::function<void(const QString&)> failed) {
  const quint64 number = ++lastNumber_;
  pending_.insert(number);
  {
    std::lock_guard lock(mutex_);
    queue_.push_back({number, std::move(work), std::move(done), std::move(failed)});
  }
  wake_.notify_one();
  return number;
}

void BackgroundReader::cancel(quint64 job) {
  {
    std::lock_guard lock(mutex_);
    std::erase_if(queue_, [job](const Job& queued) { return queued.number == job; });
  }
  forget(job);
}

void BackgroundReader::cancelAll() {
  {
    std::lock_guard lock(mutex_);
    queue_.clear();
  }
  const bool wasBusy = !pending_.empty();
  pending_.clear();
  if (wasBusy) emit idle();
}

bool BackgroundReader::waitForIdle(int ms) {
  if (pending_.empty()) return true;
  QEventLoop loop;
  connect(this, &BackgroundReader::idle, &loop, &QEventLoop::quit);
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
  return pending_.empty();
}

bool BackgroundReader::waitForIdleWithoutInput(int ms) {
  if (pending_.empty()) return true;
  QEventLoop loop;
  connect(this, &BackgroundReader::idle, &loop, &QEventLoop::quit);
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  return pending_.empty();
}

void BackgroundReader::forget(quint64 number) {
  if (pending_.erase(number) != 0 && pending_.empty()) emit idle();
}

void BackgroundReader::workerLoop() {
  // The connection belongs to this thread: made, used and dropped here.
  std::unique_ptr<Db> db;
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) break;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    if (!db) db = std::make_unique<Db>();
    execute(*db, job);
  }
  db.reset();
}

void BackgroundReader::execute(Db& db, Job& job) {
  bool ok = false;
  QVariant result;
  QString error;
  try {
    if (!db.isConnected()) db.open(params_);
    std::optional<ReadOnlySnapshots> oneMoment;
    if (oneMoment_) {
      // A transaction left from before would go on at its own moment.
      if (db.inTransaction()) db.rollback();
      oneMoment.emplace();
    }
    {
      std::lock_guard lock(mutex_);
      runningHandle_ = engineHandle(db);
    }
    result = job.work(db);
    ok = true;
  } catch (const DbError& failure) {
    error = failure.text();
  } catch (const std::exception& failure) {
    error = QString::fromLocal8Bit(failure.what());
  } catch (...) {
    error = QStringLiteral("Неизвестная ошибка фонового чтения");
  }
  {
    std::lock_guard lock(mutex_);
    runningHandle_ = 0;
  }
  // Each job leaves nothing open: the next one begins a transaction of its own.
  try {
    if (db.inTransaction()) db.rollback();
  } catch (...) {
    // A connection that cannot roll back is reopened by the next job.
    db.close();
  }
  job.work = nullptr;
  if (closeWhenIdle_) {
    // Closed before the result goes out, so whoever gets it finds the file free.
    std::lock_guard lock(mutex_);
    if (queue_.empty()) db.close();
  }
  QMetaObject::invokeMethod(
      this,
      [this, number = job.number, ok, result = std::move(result), error = std::move(error), done = std::move(job.done),
       failed = std::move(job.failed)] { deliver(number, ok, result, error, done, failed); },
      Qt::QueuedConnection);
}

void BackgroundReader::deliver(quint64 number, bool ok, const QVariant& result, const QString& error,
                               const std::function<void(const QVariant&)>& done,
                               const std::function<void(const QString&)>& failed) {
  // A cancelled job delivers nothing.
  if (pending_.erase(number) == 0) return;
  if (ok) {
    if (done) done(result);
  } else if (failed) {
    failed(error);
  }
  if (pending_.empty()) emit idle();
}

}  // namespace shell

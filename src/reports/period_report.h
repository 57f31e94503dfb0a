// PeriodReport: the period a report reads, its checks, and the run of a report's statements in the background.
#pragma once

#include "shell/background_reader.h"
#include "shell/currency.h"
#include "shell/db.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace reports {

// The first and the last day of a report, both included; always bound as
// QDate, never pasted into a statement.
struct Period {
  QDate from;
  QDate to;
};

// What a report says of a period it cannot run for.
QString invalidPeriodMessage();  // "Неверный период"

// The period of two date edits: none (and `error` set) when a date is empty
// or invalid, or the end lies before the start.
std::optional<Period> readPeriod(const QDate& from, const QDate& to, QString* error = nullptr);

// A sum the way the reports show it: general number format (no grouping, no
// trailing zeros) with the system's decimal separator.
QString amountText(shell::Currency value);
// A DOUBLE sum from the database rounded to four places, ties to even.
shell::Currency roundedSum(const QVariant& value);

// Counts the rows a running report has read, for the window's busy line;
// written by the worker, read by the window.
class RowCounter {
 public:
  void add(qint64 rows = 1) { rows_.fetch_add(rows, std::memory_order_relaxed); }
  qint64 rows() const { return rows_.load(std::memory_order_relaxed); }
  void reset() { rows_.store(0, std::memory_order_relaxed); }

 private:
  std::atomic<qint64> rows_{0};
};

// Runs one report at a time on a connection of its own, so that the window
// that started it stays responsive. A new run cancels the one before; a
// failed run hands over the server's text and no result at all.
class ReportRunner : public QObject {
  Q_OBJECT

 public:
  explicit ReportRunner(const shell::ConnectionParams& params, QObject* parent = nullptr);
  ~ReportRunner() override;

  // `done` may take the result over (a window keeping a large report moves
  // it); what it leaves is freed as soon as it returns.
  template <typename Result>
  void run(std::function<Result(shell::Db&, RowCounter&)> work, std::function<void(Result&)> done,
           std::function<void(const QString&)> failed) {
    auto result = std::make_shared<std::optional<Result>>();
    auto counter = counter_;
    start([work, result, counter](shell::Db& db) { *result = work(db, *counter); },
          [done, result]() {
            if (!*result) return;
            done(**result);
            result->reset();
          },
          std::move(failed));
  }

  bool isBusy() const;
  qint64 rowsCounted() const { return counter_->rows(); }
  void cancel();
  // For tests: processes events until the run has delivered; false on timeout.
  bool waitForIdle(int ms = 60000);

 signals:
  void started();
  void finished();

 private:
  void start(std::function<void(shell::Db&)> work, std::function<void()> done,
             std::function<void(const QString&)> failed);

  std::unique_ptr<shell::BackgroundReader> reader_;
  std::shared_ptr<RowCounter> counter_ = std::make_shared<RowCounter>();
  quint64 job_ = 0;
  bool running_ = false;
};

}  // namespace reports

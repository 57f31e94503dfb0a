/*
 * Checks a report's period, converts sums between database values, Currency and display text, and
 * runs a report's work on a background reader. start hands the work to the reader and keeps the
 * job's number for a later cancel. The result does not pass through the reader: the lambdas that
 * run builds in the header share it, so the work given to the reader returns an empty QVariant.
 * running_ changes before the signals go out.
 */
#include "reports/period_report.h"

#include <QLocale>
#include <cmath>

namespace reports {

QString invalidPeriodMessage() { return QStringLiteral("Неверный период"); }

std::optional<Period> readPeriod(const QDate& from, const QDate& to, QString* error) {
  if (!from.isValid() || !to.isValid() || to < from) {
    if (error) *error = invalidPeriodMessage();
    return std::nullopt;
  }
  return Period{from, to};
}

QString amountText(shell::Currency value) {
  QString text = value.toString();
  const QString point = QLocale::system().decimalPoint();
  if (point != QStringLiteral(".")) text.replace(u'.', point);
  return text;
}

// Null, unconvertible, infinite and NaN values give a default Currency. At four places 0.03125 is
// 312.5 units, and the tie goes to the even 312, giving 0.0312.
shell::Currency roundedSum(const QVariant& value) {
  if (value.isNull() || !value.isValid()) return {};
  bool ok = false;
  const double number = value.toDouble(&ok);
  if (!ok || !std::isfinite(number)) return {};
  // nearbyint follows the default rounding mode, to nearest with ties to even.
  return shell::Currency::fromUnits(static_cast<std::int64_t>(std::nearbyint(number * shell::Currency::kScale)));
}

ReportRunner::ReportRunner(const shell::ConnectionParams& params, QObject* parent)
    : QObject(parent), reader_(std::make_unique<shell::BackgroundReader>(params)) {
  // A report runs now and then: no attachment kept between runs.
  reader_->setCloseWhenIdle(true);
  // A report made of several statements reads them all from one moment.
  reader_->setReadsOneMoment(true);
}

ReportRunner::~ReportRunner() = default;

bool ReportRunner::isBusy() const { return running_; }

void ReportRunner::cancel() {
  if (!running_) return;
  reader_->cancel(job_);
  running_ = false;
  emit finished();
}

bool ReportRunner::waitForIdle(int ms) { return reader_->waitForIdle(ms); }

void ReportRunner::start(std::function<void(shell::Db&)> work, std::function<void()> done,
                         std::function<void(const QString&)> failed) {
  if (running_) reader_->cancel(job_);
  counter_->reset();
  running_ = true;
  emit started();
  job_ = reader_->run(
      [work](shell::Db& db) {
        work(db);
        return QVariant();
      },
      [this, done](const QVariant&) {
        // Lowered before done runs, so isBusy() answers false inside the callback.
        running_ = false;
        done();
        emit finished();
      },
      [this, failed](const QString& error) {
        running_ = false;
        if (failed) failed(error);
        emit finished();
      });
}

}  // namespace reports

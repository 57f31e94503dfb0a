// Times the special service's sales check over a month beside the raw anti-join of the same run, on the shop with a
// month of sales added; and the audit viewer's load and text filter of a 1,000,000-line operations log beside a plain
// read of the file's lines.
#include "admin/audit_log.h"
#include "admin/repair_tools.h"
#include "bench/bench_timing.h"
#include "bench/shop_data.h"
#include "shell/number_locale.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <stdexcept>

namespace {

using benchtiming::medianMicros;
using benchtiming::ratio;

// A month of sales is what the check is run over; a few thousand show the
// statement's cost against the shop's 2,500,000 ledger rows.
constexpr int kMonthSales = 3000;
constexpr int kLogLines = 1'000'000;

void writeLog(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the log");
  QByteArray chunk;
  for (int line = 0; line < kLogLines; ++line) {
    chunk += "05.03.2024 10:15:02 ----S0 code=" + QByteArray::number(line % 200000) +
             "-qw=2-price=45.5-S0 code=" + QByteArray::number(line % 977) + "-qw=1-price=120\r\n";
    if (chunk.size() > (1 << 22)) {
      file.write(chunk);
      chunk.clear();
    }
  }
  file.write(chunk);
}

// The sales check over a month beside the raw anti-join of the same run.
void checkSales() {
  benchdata::ShopDatabase shop;
  shell::Db& db = shop.db();
  const QDate last = QDate::currentDate();
  const QDate first = last.addDays(-29);
  benchdata::addDocuments(db, kMonthSales, 0, first, 30);
  const admin::Period month{first, last};

  qsizetype found = 0;
  const long long check =
      medianMicros([&] { found = admin::postingsWithoutLedger(db, admin::CheckedJournal::Sales, month).size(); }, 3);
  qsizetype rawFound = 0;
  const long long raw = medianMicros(
      [&] {
        QSqlQuery query(db.connection());
        query.setForwardOnly(true);
        query.prepare(
            QStringLiteral("select j.FNUMDOC from TJRASCHOD j where j.FUD = 0 and j.FREG1 = 1 and "
                           "j.FDATE between ? and ? and not exists (select 1 from TOSTATOK o where "
                           "o.FNUMDOC = j.FNUMDOC and o.FDATE between ? and ?)"));
        for (const QDate& date : {first, last, first, last}) query.addBindValue(date);
        if (!query.exec()) throw std::runtime_error("raw anti-join failed");
        rawFound = 0;
        while (query.next()) ++rawFound;
      },
      3);
  if (found != rawFound) throw std::runtime_error("the check and the raw anti-join differ");
  std::printf("sales check over a month (%d sales, %lld listed): %.1f ms, raw anti-join %.1f ms, ratio %.2f\n",
              kMonthSales, static_cast<long long>(found), check / 1000.0, raw / 1000.0, ratio(check, raw));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  shell::keepPointInNumbers();
  // "--log-only": the log's figure alone, without the shop's copy.
  const bool logOnly = argc > 1 && QByteArray(argv[1]) == "--log-only";
  try {
    if (!logOnly) checkSales();
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("derado7re_p.log"));
    writeLog(log);
    qsizetype kept = 0;
    const long long load = medianMicros(
        [&] {
          const std::optional<admin::LogLines> lines = admin::readLogLines(log, [](qint64, qint64) {});
          if (!lines || lines->size() != kLogLines) throw std::runtime_error("the log was not read whole");
          kept = lines->filtered(QStringLiteral("code=17-")).size();
        },
        3);
    const long long plain = medianMicros(
        [&] {
          QFile file(log);
          if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read the log");
          qsizetype lines = 0;
          while (!file.atEnd()) {
            file.readLine();
            ++lines;
          }
          if (lines != kLogLines) throw std::runtime_error("the plain read lost lines");
        },
        3);
    std::printf("operations log of %d lines loaded and filtered (%lld kept): %.1f ms, plain read %.1f ms, ratio %.2f\n",
                kLogLines, static_cast<long long>(kept), load / 1000.0, plain / 1000.0, ratio(load, plain));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "service_bench: %s\n", error.what());
    return 1;
  }
  return 0;
}

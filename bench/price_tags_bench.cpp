// Times the price tags on the shop database: 10,000 checked goods into the print list, and 10,000 tags prepared
// from a template and written as PDF, each beside a plain read of the same goods rows in the same run.
#include "bench/connection_kinds.h"
#include "bench/shop_data.h"
#include "bench_timing.h"
#include "receipt/price_tags.h"
#include "reports/report.h"
#include "reports/ui/report_output.h"
#include "shell/number_locale.h"
#include "shell/program_folder.h"
#include "shell/shell_services.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int kTags = 10000;

// The goods the tags are for: the first live goods by key.
QList<int> checkedGoods(shell::Db& db) {
  QList<int> keys;
  QSqlQuery query = db.exec(QStringLiteral("select first %1 FID from TNOMENKL where FUD = 0 order by FID").arg(kTags));
  while (query.next()) keys << query.value(0).toInt();
  return keys;
}

bool measure(benchdata::ShopRun& run, const QString& folder) {
  shell::Db& db = run.db;
  shell::ShellServices services(db);
  const QList<int> keys = checkedGoods(db);
  const int rounds = benchtiming::rounds(3, 1);

  // The raw operation: the same goods rows read with every column, by key.
  const long long rawUs = benchtiming::medianMicros(
      [&] {
        QSqlQuery query = db.exec(QStringLiteral("select * from TNOMENKL where FID between ? and ? and FUD = 0"),
                                  {keys.first(), keys.last()});
        const int columns = query.record().count();
        while (query.next())
          for (int column = 0; column < columns; ++column) query.value(column);
      },
      rounds);

  pricetags::PriceTagList list;
  const long long addUs = benchtiming::medianMicros(
      [&] {
        list.clear();
        list.addChecked(db, keys);
      },
      rounds);

  reports::Report report;
  reports::PreparedReport prepared;
  QString message;
  bool ok = list.size() == keys.size();
  const pricetags::FirmDetails firm{QStringLiteral("Магазин"), QStringLiteral("Магазин у дома"),
                                    QStringLiteral("ул. Садовая, 7")};
  const long long prepareUs = benchtiming::medianMicros(
      [&] {
        prepared = {};
        ok = ok &&
             pricetags::preparePriceTags(report, QStringLiteral("forms\\cennik2.lrf"), list, firm, &prepared, &message);
      },
      rounds);
  const QString pdf = folder + QStringLiteral("/tags.pdf");
  const long long pdfUs =
      benchtiming::medianMicros([&] { ok = ok && reports::exportPdf(prepared, pdf, &message); }, rounds);

  std::printf("%s: %d tags\n", run.kind, static_cast<int>(list.size()));
  std::printf("  raw read of the goods rows: %lld ms\n", rawUs / 1000);
  std::printf("  checked goods into the print list: %lld ms (%.2fx the raw read)\n", addUs / 1000,
              benchtiming::ratio(addUs, rawUs));
  std::printf("  prepared (%lld pages): %lld ms, PDF written: %lld ms (together %.1fx the raw read)\n",
              static_cast<long long>(prepared.pages.size()), prepareUs / 1000, pdfUs / 1000,
              benchtiming::ratio(prepareUs + pdfUs, rawUs));
  if (!ok) std::printf("FAIL: %s\n", qPrintable(message));
  // Ceilings with ten times room over the measured figures.
  return ok && addUs < 10 * 1500000 && prepareUs + pdfUs < 10 * 20000000;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  shell::keepPointInNumbers();
  QTemporaryDir folder;
  QDir(folder.path()).mkpath(QStringLiteral("forms"));
  QFile::copy(QStringLiteral(DERADO7RE_FORMS_DIR "/cennik2.lrf"), folder.filePath(QStringLiteral("forms/cennik2.lrf")));
  shell::setProgramFolder(folder.path());
  return benchdata::onEmbeddedAndServerInFullRun([&](benchdata::ShopRun& run) { return measure(run, folder.path()); })
             ? 0
             : 1;
}

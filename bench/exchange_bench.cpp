// Times the store exchange: a month's purchase and sales transfer files beside the raw read of the same lines, and
// the FTP client's upload and download beside the curl program moving the same file to the same loopback server.
#include "admin/ftp_transfer.h"
#include "admin/store_exchange.h"
#include "bench/bench_timing.h"
#include "bench/shop_data.h"
#include "shell/ftp_client.h"
#include "shell/number_locale.h"
#include "support/ftp_server.h"

#include <unistd.h>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Ceilings of ten times the aims.
constexpr double kExportCeiling = 15.0;
// Held against the upload ratio and the download ratio separately; a ratio equal to it still
// passes.
constexpr double kTransferCeiling = 12.0;

// Fetching each value makes the raw read pay for handing over the columns, not just for stepping
// the cursor. The rvalue parameter lets a fresh query be passed straight in, and the count gives
// the number of lines for the report.
long long rows(QSqlQuery&& query, int columns) {
  long long n = 0;
  while (query.next()) {
    for (int i = 0; i < columns; ++i) query.value(i);
    ++n;
  }
  return n;
}

// Runs curl without a shell, so paths and passwords need no quoting. A failed start, a crash, a
// non-zero exit code or a run past ten minutes (600000 ms) all give false.
bool curl(const QStringList& arguments) {
  QProcess process;
  process.start(QStringLiteral("curl"), arguments);
  return process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  shell::keepPointInNumbers();
  const bool full = benchtiming::fullRun();
  const int days = 31;
  benchdata::ShopDatabase shop;
  shell::Db& db = shop.db();
  const QDate first = QDate::currentDate().addDays(-days);
  benchdata::addDocuments(db, benchdata::kDocumentSales / 12, benchdata::kDocumentReceipts / 12, first, days);
  // Both ends are counted, as in the query's "between": run on 1 May, the span goes from 31 March
  // to 30 April, which is 31 days.
  const QDate last = first.addDays(days - 1);
  // Holds the transfer files, the payload and the downloads, and removes them all when main
  // returns.
  QTemporaryDir folder;
  // Gathers failures rather than stopping at the first, so that the later figures are still
  // printed.
  bool failed = false;

  for (const admin::TransferKind kind : {admin::TransferKind::Purchases, admin::TransferKind::Sales}) {
    const bool purchases = kind == admin::TransferKind::Purchases;
    const QStringList& columns = admin::transferColumns(kind);
    QStringList selected;
    // The prefix picks the line table's column; a name held by both joined tables, such as
    // fnumdoc, would otherwise be ambiguous.
    for (const QString& column : columns) selected << QStringLiteral("a.") + column;
    // Table and column names cannot be bound, so they are put into the text; the two dates and the
    // warehouse are bound in that order.
    const QString raw =
        QStringLiteral(
            "select %1 from %2 a join %3 b on a.fnumdoc = b.fnumdoc "
            "where b.fdate between ? and ? and b.fsclad = ? order by a.fid")
            .arg(selected.join(u','), purchases ? "tddprichod" : "tddraschod", purchases ? "tdprichod" : "tdraschod");
    long long lines = 0;
    const long long rawUs = benchtiming::medianMicros(
        [&] {
          // Assigned, not added up, so three rounds still report the lines of one read.
          lines = rows(db.exec(raw, {first, last, 1}), static_cast<int>(columns.size()));
        },
        3);
    const QString path = folder.filePath(purchases ? "sp.csv" : "sr.csv");
    QString error;
    // The select and the writing of the file are timed together, against a raw read that writes
    // nothing.
    const long long us = benchtiming::medianMicros(
        [&] { error = admin::writeTransferFile(admin::selectTransferLines(db, kind, first, last, 1), path); }, 3);
    const double ratio = benchtiming::ratio(us, rawUs);
    std::printf("%s file, a month of warehouse 1 (%lld lines, %lld bytes): %.1f ms, raw read %.1f ms, %.2fx%s\n",
                purchases ? "purchase" : "sales", lines, static_cast<long long>(QFile(path).size()), us / 1000.0,
                rawUs / 1000.0, ratio, error.isEmpty() ? "" : " ERROR");
    if (!error.isEmpty() || ratio > kExportCeiling) failed = true;
  }

  testsupport::FtpServer server;
  // Without a server the exit code rests on the export figures alone.
  if (!server.start()) {
    std::printf("FTP figures skipped: %s\n", qPrintable(server.error()));
    return failed ? 1 : 0;
  }
  const qint64 megabytes = full ? 100 : 20;
  const QString local = folder.filePath("payload.bak");
  {
    // The inner scope closes the file, flushing its buffer, before the transfers open it by path.
    QFile file(local);
    if (!file.open(QIODevice::WriteOnly)) return 1;
    QByteArray block(1024 * 1024, '\0');
    for (int i = 0; i < block.size(); ++i) block[i] = static_cast<char>((i * 7919) >> 3);
    for (qint64 i = 0; i < megabytes; ++i) file.write(block);
  }
  admin::FtpLink link;
  link.login = {server.url(), testsupport::FtpServer::user(), testsupport::FtpServer::password()};
  const QString user = testsupport::FtpServer::user() + u':' + testsupport::FtpServer::password();
  const QString base = QStringLiteral("ftp://") + server.url() + u'/';
  const int rounds = benchtiming::rounds(5, 3);

  // Once a transfer fails, the short-circuit skips those that follow; their times then mean
  // nothing, and the run fails whatever the ratios.
  bool ok = true;
  const long long storeUs = benchtiming::medianMicros(
      [&] {
        // A new client logs in each round, because every curl process has to connect and log in
        // too.
        shell::FtpClient client(link.login);
        ok = ok && client.logIn() && client.store(local, QStringLiteral("ours.bak"));
      },
      rounds);
  const long long curlStoreUs = benchtiming::medianMicros(
      [&] {
        // Each side uploads under its own name, and its download below fetches that same file, so
        // the uploads must come first.
        ok = ok && curl({"-s", "--user", user, "-T", local, base + "theirs.bak"});
      },
      rounds);
  const long long fetchUs = benchtiming::medianMicros(
      [&] {
        shell::FtpClient client(link.login);
        ok = ok && client.logIn() && client.retrieve(QStringLiteral("ours.bak"), folder.filePath("ours.bak"));
      },
      rounds);
  // Our download reaches the disk before it replaces the local file; curl's
  // is flushed after it, so that a slow disk slows both alike.
  const long long curlFetchUs = benchtiming::medianMicros(
      [&] {
        ok = ok && curl({"-s", "--user", user, "-o", folder.filePath("theirs.bak"), base + "theirs.bak"});
        QFile fetched(folder.filePath("theirs.bak"));
        // ReadWrite opens the download without truncating it, and fsync on its descriptor waits
        // for the data to be written out.
        ok = ok && fetched.open(QIODevice::ReadWrite) && ::fsync(fetched.handle()) == 0;
      },
      rounds);
  const double storeRatio = benchtiming::ratio(storeUs, curlStoreUs);
  const double fetchRatio = benchtiming::ratio(fetchUs, curlFetchUs);
  std::printf("%lld MB upload (whole, then size check and rename): %.0f ms, curl %.0f ms, %.2fx\n", megabytes,
              storeUs / 1000.0, curlStoreUs / 1000.0, storeRatio);
  std::printf("%lld MB download (into a temporary file, then renamed): %.0f ms, curl %.0f ms, %.2fx\n", megabytes,
              fetchUs / 1000.0, curlFetchUs / 1000.0, fetchRatio);
  if (!ok) std::printf("a transfer FAILED\n");
  if (!ok || storeRatio > kTransferCeiling || fetchRatio > kTransferCeiling) failed = true;
  return failed ? 1 : 0;
}

// Makes the shop-scale database of this build folder: a copy of the template filled with the shop's data.
#include "admin/schema_upgrade.h"
#include "bench/shop_data.h"
#include "shell/number_locale.h"
#include "support/test_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

// The file's write mode: asynchronous while the data is loaded (a
// synchronous write per page would make the load I/O-bound), synchronous
// again afterwards, as a shop's database runs. gfix runs while no one holds
// the file.
bool setWriteMode(const QString& file, const char* mode) {
  const int code = QProcess::execute(QStringLiteral("gfix"), {QStringLiteral("-write"), QString::fromLatin1(mode),
                                                              QStringLiteral("-user"), QStringLiteral("SYSDBA"), file});
  if (code != 0) std::fprintf(stderr, "gfix -write %s failed on %s\n", mode, qPrintable(file));
  return code == 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  shell::keepPointInNumbers();
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_shop_database <database file>\n");
    return 2;
  }
  const QString target = QString::fromLocal8Bit(argv[1]);
  // Written beside the target under another name and renamed at the end, so a
  // failed or interrupted run leaves no half-filled database behind.
  const QString partial = target + QStringLiteral(".partial");
  QDir().mkpath(QFileInfo(target).absolutePath());
  QFile::remove(partial);
  if (!testsupport::copyTemplateDatabase(partial)) {
    std::fprintf(stderr, "cannot copy the template database to %s\n", qPrintable(partial));
    return 1;
  }
  if (!setWriteMode(partial, "async")) return 1;
  QElapsedTimer timer;
  timer.start();
  try {
    shell::Db db;
    shell::ConnectionParams params;
    params.databaseName = partial;
    params.password = QStringLiteral("quartzfog");
    db.open(params);
    // The benchmarks measure the schema the program works with.
    if (admin::readSchemaVersion(db) != admin::kSchemaVersion)
      throw std::runtime_error("the template database is not of schema version " +
                               std::to_string(admin::kSchemaVersion));
    std::printf("generating the shop database %s\n", qPrintable(target));
    benchdata::generateShopData(db);
    db.close();
  } catch (const shell::DbError& error) {
    std::fprintf(stderr, "the shop database could not be generated: %s\n", qPrintable(error.text()));
    QFile::remove(partial);
    return 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "the shop database could not be generated: %s\n", error.what());
    QFile::remove(partial);
    return 1;
  }
  if (!setWriteMode(partial, "sync")) return 1;
  QFile::remove(target);
  if (!QFile::rename(partial, target)) {
    std::fprintf(stderr, "cannot rename %s\n", qPrintable(partial));
    return 1;
  }
  std::printf("the shop database is ready in %lld s\n", static_cast<long long>(timer.elapsed() / 1000));
  return 0;
}

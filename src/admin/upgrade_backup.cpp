#include "admin/upgrade_backup.h"

#include "admin/backup.h"
#include "admin/upgrade_hold.h"
#include "shell/database_swap.h"
#include "shell/drill_points.h"
#include "shell/firebird_services.h"
#include "shell/whole_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

namespace admin {

QString takeUpgradeBackup(shell::Db& db, const SchemaUpgradeOptions& options, int version,
                          const std::function<void()>& tick, const std::function<bool()>& cancelled) {
  const QString folder = options.backupFolder.isEmpty() ? QDir::currentPath() : options.backupFolder;
  if (!QDir().mkpath(folder)) throw std::runtime_error(("нет папки " + folder).toStdString());
  const shell::ConnectionParams& p = db.params();
  const QString file =
      QDir(folder).filePath(QStringLiteral("%1-v%2-%3.fbk")
                                .arg(QFileInfo(p.databaseName).completeBaseName())
                                .arg(version)
                                .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))));
  // Written under a temporary name and named only when it reads back as a
  // whole backup: a stop part-way leaves nothing that looks like the copy,
  // and the next start removes what it left.
  removeBackupLeftovers(folder);
  const QString temp = backupTempPath(file);
  QFile::remove(temp);
  try {
    if (shell::ConnectionParams::isEmbeddedHost(p.hostName)) {
      // No other process can open the file while this one holds it.
      shell::FirebirdServices::backup(p, temp, [&](const QString&) {
        tick();
        if (cancelled()) throw UpgradeCancelled();
      });
    } else {
      // gbak reads through the server and writes the file here, beside the desk.
      const QString gbak =
          options.gbak.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("gbak")) : options.gbak;
      if (gbak.isEmpty()) throw std::runtime_error("программа gbak не найдена (пакет firebird3.0-utils)");
      QProcess process;
      QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
      environment.insert(QStringLiteral("ISC_USER"), p.user);
      environment.insert(QStringLiteral("ISC_PASSWORD"), p.password);
      process.setProcessEnvironment(environment);
      process.setProcessChannelMode(QProcess::MergedChannels);
      // gbak asks on its input for another volume when the disk is full: with nothing to read there it stops.
      process.setStandardInputFile(QProcess::nullDevice());
      // The hold lets one attachment in: a desk that looked in at that moment (and leaves at once, seeing the
      // hold) refuses gbak, which tries again.
      for (int attempt = 1;; ++attempt) {
        process.start(gbak, {QStringLiteral("-b"), shell::serverDatabaseName(db.params()), temp});
        if (!process.waitForStarted()) throw std::runtime_error(("gbak не запустился: " + gbak).toStdString());
        shell::ServerLinkWatch watch(process.processId());
        while (!process.waitForFinished(200)) {
          tick();
          if (cancelled()) {
            process.kill();
            process.waitForFinished();
            throw UpgradeCancelled();
          }
          if (watch.cutOff()) {
            process.kill();
            process.waitForFinished();
            throw std::runtime_error(shell::kGbakCutOff);
          }
        }
        if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) break;
        const QString said = QString::fromUtf8(process.readAll()).trimmed();
        if (attempt == 20 || !said.contains(QLatin1String("shutdown"))) throw std::runtime_error(said.toStdString());
        QFile::remove(temp);
        QThread::msleep(100);
      }
    }
    shell::drillPoint("upgrade-backup-temp-written");
    if (!isBackupFile(temp)) throw std::runtime_error(("копия записана не целиком: " + file).toStdString());
  } catch (const UpgradeCancelled&) {
    QFile::remove(temp);
    throw;
  } catch (const std::exception& error) {
    // A backup that filled the disk is told as that, whatever words the engine or gbak found for it.
    const QString full = fullDiskText(folder, reasonOf(error));
    QFile::remove(temp);
    if (!full.isEmpty()) throw std::runtime_error(full.toStdString());
    throw;
  }
  if (const QString renamed = shell::replaceWithWritten(temp, file); !renamed.isEmpty())
    throw std::runtime_error(renamed.toStdString());
  return file;
}

}  // namespace admin

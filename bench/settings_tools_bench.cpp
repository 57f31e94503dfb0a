// Times the settings window's discount limit and settings copy on the shop data beside the raw statements.
#include "admin/service_tools.h"
#include "admin/settings_copy.h"
#include "bench/bench_timing.h"
#include "bench/connection_kinds.h"
#include "shell/number_locale.h"
#include "shell/program_folder.h"
#include "shell/shell_services.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Ten times the ratio each figure may reach.
constexpr double kRatioCeiling = 10.0;

double report(const char* what, long long us, const char* raw, long long rawUs) {
  const double ratio = benchtiming::ratio(us, rawUs);
  std::printf("%-40s %9lld us  | raw %-34s %9lld us  ratio %5.2f\n", what, us, raw, rawUs, ratio);
  return ratio;
}

// A settings file of 400 lines, some Cyrillic, some empty.
QByteArray settingsText() {
  QByteArray text;
  for (int line = 1; line <= 400; ++line) {
    if (line % 40 == 1)
      text += "[Раздел" + QByteArray::number(line / 40) + "]\r\n";
    else if (line % 25 == 0)
      text += "\r\n";
    else
      text += "key" + QByteArray::number(line) + "=значение " + QByteArray::number(line * 7) + "\r\n";
  }
  return text;
}

bool measure(benchdata::ShopRun& run) {
  shell::Db& db = run.db;
  QTemporaryDir folder;
  shell::setProgramFolder(folder.path());
  shell::ShellServices services(db);
  services.session.user_name = QStringLiteral("bench");
  const int goods = db.scalar(QStringLiteral("select count(*) from tnomenkl")).toInt();

  // Every update of all goods leaves old record versions that the next one
  // pays for: the raw update and the program's take turns, which goes first
  // alternating, three rounds each in the full run, one in the test run (a round is seconds on the shop data).
  int limit = 0;
  bool limitOk = true;
  std::vector<long long> rawTimes;
  std::vector<long long> limitTimes;
  const auto timed = [](const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1000;
  };
  const auto rawUpdate = [&] {
    rawTimes.push_back(timed([&] {
      db.exec(QStringLiteral("update tnomenkl set fskidka = ?"), {++limit % 31});
      db.commit();
    }));
  };
  const auto programUpdate = [&] {
    limitTimes.push_back(timed([&] { limitOk = admin::setDiscountLimitForAll(services, ++limit % 31).ok && limitOk; }));
  };
  for (int round = 0; round < benchtiming::rounds(3, 1); ++round) {
    if (round % 2 == 0) {
      rawUpdate();
      programUpdate();
    } else {
      programUpdate();
      rawUpdate();
    }
  }
  std::sort(rawTimes.begin(), rawTimes.end());
  std::sort(limitTimes.begin(), limitTimes.end());
  const long long rawLimitUs = rawTimes[rawTimes.size() / 2];
  const long long limitUs = limitTimes[limitTimes.size() / 2];

  const QString iniPath = folder.filePath(shell::kMainIniName);
  const QByteArray text = settingsText();
  QFile file(iniPath);
  if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) return false;
  file.close();
  // The table once, so that both sides below replace rows of an existing table.
  if (!admin::copySettingsToTable(db, iniPath).ok) return false;
  QList<QByteArray> lines = text.split('\n');
  lines.removeLast();
  QStringList rows;
  for (const QByteArray& line : lines) rows << admin::encodeSettingsLine(line.chopped(1));
  const long long rawInsertUs = benchtiming::medianMicros([&] {
    db.exec(QStringLiteral("delete from tinicl"));
    for (int n = 0; n < rows.size(); ++n)
      db.execPrepared(QStringLiteral("insert into tinicl (fid, fdescr) values (?, ?)"), {n + 1, rows[n]});
    db.commit();
  });
  bool copyOk = true;
  const long long copyUs =
      benchtiming::medianMicros([&] { copyOk = admin::copySettingsToTable(db, iniPath).ok && copyOk; });
  bool restoreOk = true;
  const long long restoreUs =
      benchtiming::medianMicros([&] { restoreOk = admin::restoreSettingsFromTable(db, iniPath).ok && restoreOk; });
  QFile back(iniPath);
  const bool same = back.open(QIODevice::ReadOnly) && back.readAll() == text;

  std::printf("%s: %d goods, settings file %lld bytes in %lld lines, written back %s\n", run.kind, goods,
              static_cast<long long>(text.size()), static_cast<long long>(lines.size()), same ? "whole" : "CHANGED");
  const double limitRatio =
      report("discount limit on every goods item", limitUs, "the bound update, committed", rawLimitUs);
  const double copyRatio = report("settings copy into the table", copyUs, "the same rows inserted", rawInsertUs);
  const double restoreRatio = report("settings file written back", restoreUs, "the same rows inserted", rawInsertUs);
  shell::setProgramFolder(QString());
  return limitOk && copyOk && restoreOk && same && limitRatio < kRatioCeiling && copyRatio < kRatioCeiling &&
         restoreRatio < kRatioCeiling;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  shell::keepPointInNumbers();
  return benchdata::onEmbeddedAndServerInFullRun(measure) ? 0 : 1;
}

// Times the opening of the catalogue windows with many rows (the warehouses
// from the menu, the counterparty picker, the counterparties list) and the
// sound call, each beside a plain read of the same rows in the same run.
#include "bench_timing.h"
#include "catalog/picker_callers.h"
#include "catalog/ui/kontr.h"
#include "catalog/ui/kontragent.h"
#include "catalog/ui/newpost.h"
#include "catalog/ui/sklads.h"
#include "catalog/warehouse_store.h"
#include "shell/number_locale.h"
#include "shell/program_folder.h"
#include "shell/shell_services.h"
#include "shell/ui/alarm.h"
#include "support/test_database.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>

namespace {

using benchtiming::medianMicros;
using benchtiming::ratio;

// Every row of `sql` with every column: the raw database operation.
int readAll(shell::Db& db, const QString& sql) {
  QSqlQuery query = db.exec(sql);
  int rows = 0;
  // The column count is taken from the record once, so the loop below can ask for each value of a
  // row without naming columns.
  const int columns = query.record().count();
  while (query.next()) {
    for (int column = 0; column < columns; ++column) query.value(column);
    ++rows;
  }
  return rows;
}

// Milliseconds are cut by integer division, while the ratio is given the full microseconds: 2,900
// us prints as 2 ms but enters the ratio as 2,900.
void report(const char* what, long long us, const char* raw, long long rawUs) {
  std::printf("%s: %lld ms; %s: %lld ms (%.1fx)\n", what, us / 1000, raw, rawUs / 1000, ratio(us, rawUs));
}

// Each letter goes as a press and a release with key code 0, so only the event's text carries it.
// sendEvent delivers before it returns and does not take ownership, which is why the events can
// live on the stack and the caller can stop its timer straight afterwards.
void typeText(QWidget* widget, const QString& text) {
  for (const QChar ch : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(widget, &release);
  }
}

// The expected 101 is the 100 rows inserted here plus one that the fresh test database must
// already hold; a change to that starting data changes the count.
bool warehouses(int rounds) {
  testsupport::TestDatabase database;
  shell::Db& db = database.db();
  for (int fid = 1; fid <= 100; ++fid)
    db.exec(QStringLiteral("INSERT INTO TSKLAD (FID, FKOD, FDESCR, FMOL) VALUES (?, ?, ?, ' ')"),
            {fid, QString::number(fid), QStringLiteral("Склад №%1").arg(fid)});
  db.commit();
  shell::ShellServices services(db);
  size_t rows = 0;
  const long long openUs = medianMicros(
      [&] {
        // The window is built inside the timed body, so every round pays for construction as well
        // as opening, and the row count has to be copied out before the window goes.
        catalog::Tf_sklad window(shell::FormEnvironment{}, services);
        window.openFromMenu(7, {0, 0});
        // Runs the events already queued, so that work the opening leaves to the event loop falls
        // within the measured time.
        QCoreApplication::processEvents();
        rows = window.rows().size();
      },
      rounds);
  int rawRows = 0;
  const long long rawUs = medianMicros([&] { rawRows = readAll(db, catalog::warehouseOrderedListSql()); }, rounds);
  report("warehouses window opened from the menu on 101 warehouses (window made and opened)", openUs,
         "plain read of the warehouses", rawUs);
  if (rows != 101 || rawRows != 101) std::printf("warehouses: %zu rows shown, %d read\n", rows, rawRows);
  return rows == 101 && rawRows == 101;
}

// One server-side block inserts all the rows without a round trip for each. As 7919 shares no
// factor with 10000, the numbers in the names are all different but out of key order: i = 1 gives
// 07919, i = 2 gives 05838. Reading by name therefore cannot lean on the order of insertion.
void addCounterparties(shell::Db& db) {
  db.exec(
      "execute block as declare i integer = 0; begin while (i < 10000) do begin "
      "insert into TFIRM (FID, FOBJECT, FSHORTNAME, FFULLNAME, FADDRESS, FPRIZNAK, FSKIDKA_POKUP) values "
      "(:i + 100000, :i + 100000, 'Покупатель ' || lpad(mod(:i * 7919, 10000), 5, '0'), "
      "'Полное наименование покупателя ' || :i, 'г. Город, ул. Улица, д. ' || :i, 2, 0); "
      "i = i + 1; end end");
  db.commit();
}

// All 10,000 added rows are buyers, and the retail buyer already in the database makes 10,001. Its
// name begins with a later letter than theirs, so typing its first four letters has to cross the
// whole list.
bool picker(int rounds) {
  testsupport::TestDatabase database;
  shell::Db& db = database.db();
  addCounterparties(db);
  shell::ShellServices services(db);
  shell::FormEnvironment environment{false, [](const QString&) {}};
  catalog::PostCaller buyers;
  buyers.filter = catalog::postListOf(catalog::PostFilter::Buyers);
  // Caller number 3 is the one showFor is given below, so it is registered before the first round.
  catalog::PostCallers::Registration sale = catalog::PostCallers::shared().add(3, buyers);
  // Each round on a fresh picker, as the program has it at its first opening.
  int rows = 0;
  bool foundFarEnd = true;
  std::vector<long long> opening;
  std::vector<long long> typing;
  for (int i = 0; i < rounds; ++i) {
    // Both forms are made before the timer starts, so this figure covers showing and filling only,
    // unlike the other two windows. The entry form is given a pointer to the picker and, being
    // declared later, is destroyed first.
    catalog::Tf_post window(environment, services);
    catalog::Tf_newpost newEntry(environment, services, &window);
    QElapsedTimer timer;
    timer.start();
    window.showFor(3, QPoint(0, 0));
    QCoreApplication::processEvents();
    opening.push_back(timer.nsecsElapsed() / 1000);
    rows = window.rowCount();
    timer.restart();
    typeText(window.DBGrid1, QStringLiteral("Розн"));
    typing.push_back(timer.nsecsElapsed() / 1000);
    // One miss keeps this false for the remaining rounds, and the row is tested before its name is
    // read.
    foundFarEnd =
        foundFarEnd && window.currentRow() && window.currentRow()->name() == QStringLiteral("Розничный покупатель");
    window.DBGrid1KeyPress(QString(), true);  // Esc: the next round types anew
  }
  std::sort(opening.begin(), opening.end());
  // With an even number of rounds this takes the upper of the two middle values: index 2 of 4. At
  // least one round is needed for the index to exist, which main ensures.
  const long long openUs = opening[opening.size() / 2];
  std::sort(typing.begin(), typing.end());
  const long long typeUs = typing[typing.size() / 2];
  int rawRows = 0;
  const QString sql = catalog::PostListQuery{catalog::PostFilter::Buyers, catalog::PostSort::Name}.statement();
  const long long rawUs = medianMicros([&] { rawRows = readAll(db, sql); }, rounds);
  report("counterparty picker opened on 10,001 buyers", openUs, "plain read of the buyers", rawUs);
  const long long lookUpUs = medianMicros(
      [&] {
        db.scalar(QStringLiteral("select first 1 FID from TFIRM where FPRIZNAK = 2 and FSHORTNAME starting with ?"),
                  {QStringLiteral("Розн")});
      },
      rounds);
  report("picker type-ahead of 4 letters to the far end of the list", typeUs, "a plain look-up of the name", lookUpUs);
  if (rows != 10001 || rawRows != 10001 || !foundFarEnd)
    std::printf("picker: %d rows shown, %d read, far end %s\n", rows, rawRows, foundFarEnd ? "found" : "not found");
  return rows == 10001 && rawRows == 10001 && foundFarEnd;
}

// The added rows cycle through marks 0 to 3, so the filter on 3 drops 2,500 of 10,000. The 7,500
// left and two rows from the fresh database give 7,502.
bool firms(int rounds) {
  testsupport::TestDatabase database;
  shell::Db& db = database.db();
  db.exec(
      "execute block as declare i integer = 0; begin while (i < 10000) do begin "
      "insert into TFIRM (FID, FOBJECT, FSHORTNAME, FFULLNAME, FADDRESS, FPRIZNAK, FSKIDKA_POKUP) values "
      "(:i + 100, :i + 100, 'Контрагент ' || lpad(:i, 5, '0'), 'Полное наименование', 'Адрес', mod(:i, 4), 0); "
      "i = i + 1; end end");
  db.commit();
  shell::ShellServices services(db);
  int rows = 0;
  bool opened = true;
  const long long openUs = medianMicros(
      [&] {
        catalog::Tf_firms window(shell::FormEnvironment{false, [](const QString&) {}}, services);
        // After a failed opening the short circuit skips the call in later rounds, and the
        // function reports failure.
        opened = opened && window.openFromMenu(7, {0, 0});
        rows = window.rowCount();
      },
      rounds);
  int rawRows = 0;
  const long long rawUs = medianMicros(
      [&] {
        rawRows = readAll(db, QStringLiteral("select FID, FOBJECT, FSHORTNAME, FPRIZNAK from TFIRM where FPRIZNAK <> 3 "
                                             "order by FSHORTNAME asc, FID asc"));
      },
      rounds);
  report("counterparties window opened from the menu on 10,002 counterparties, 7,502 shown (window made and opened)",
         openUs, "plain read of the same rows", rawUs);
  if (!opened || rows != 7502 || rawRows != 7502)
    std::printf("counterparties: %d rows shown, %d read%s\n", rows, rawRows, opened ? "" : ", not opened");
  return opened && rows == 7502 && rawRows == 7502;
}

// The sound call returns at once whatever the file; beside it, reading the
// same files.
bool alarm(int rounds) {
  QTemporaryDir dir;
  shell::setProgramFolder(dir.path());
  QFile broken(dir.filePath(QStringLiteral("broken.wav")));
  if (!broken.open(QIODevice::WriteOnly)) return false;
  broken.write("RIFF0000WAVEjunk");
  // Closed before timing, so the bytes are on disk for both the sound call and the plain read.
  broken.close();
  const QStringList files{QString(), QStringLiteral("sounds\\1.wav"), QStringLiteral("broken.wav"),
                          QStringLiteral("/no/such/file.wav")};
  const long long alarmUs = medianMicros(
      [&] {
        for (const QString& file : files) shell::Alarm(file);
      },
      rounds);
  const long long readUs = medianMicros(
      [&] {
        for (const QString& file : files) {
          QFile sound(shell::resolveProgramPath(file));
          if (sound.open(QIODevice::ReadOnly)) sound.readAll();
        }
      },
      rounds);
  report("sound calls on 4 files (none, missing, broken, absent path)", alarmUs, "reading the same files", readUs);
  // The folder setting is global to the process and is cleared before the temporary directory is
  // deleted on return.
  shell::setProgramFolder(QString());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Must precede the QApplication, which picks its platform plugin while being constructed; no
  // display is then needed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  shell::keepPointInNumbers();
  // Text that is not a number reads as 0 and is raised to one round, as are negatives; without an
  // argument there are five.
  const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
  std::printf("catalogue windows (median of %d rounds)\n", rounds);
  // A single & evaluates all four, so one failure does not suppress the other figures as && would.
  const bool ok = warehouses(rounds) & picker(rounds) & firms(rounds) & alarm(rounds);
  if (!ok) std::printf("FAIL: a window did not show the rows it should\n");
  return ok ? 0 : 1;
}

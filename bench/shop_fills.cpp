#include "bench/shop_fills.h"

#include "bench/shop_data.h"
#include "reports/kept_totals.h"
#include "stock/kept_balances.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSqlQuery>
#include <cstdio>
#include <stdexcept>

namespace benchdata {

namespace {

// Kept fills older than this are made again: most recipes hold a date.
constexpr qint64 kKeptSeconds = 2 * 24 * 3600;

// A file this process can replace: opened by the embedded engine, or by a
// server of the benchmark's own on loopback (which reads the same folders).
bool localFile(const shell::ConnectionParams& params) {
  const QString host = params.hostName.trimmed();
  return shell::ConnectionParams::isEmbeddedHost(host) || host.startsWith(QStringLiteral("127.0.0.1/"));
}

// True when the database opened on `db` holds the shop as it was copied:
// nothing inserted, updated or deleted since the engine opened it (the
// monitoring tables count from then), and this attachment the only one, so
// that the file can be closed and replaced.
bool untouchedCopy(shell::Db& db) {
  if (!localFile(db.params())) return false;
  const QFileInfo file(db.params().databaseName);
  if (!file.exists() || file.canonicalFilePath() == QFileInfo(shopDatabasePath()).canonicalFilePath()) return false;
  // The monitoring tables are a snapshot taken once per transaction.
  db.commit();
  const qint64 writes =
      db.scalar(QStringLiteral("select s.MON$RECORD_INSERTS + s.MON$RECORD_UPDATES + s.MON$RECORD_DELETES from "
                               "MON$RECORD_STATS s join MON$DATABASE d on d.MON$STAT_ID = s.MON$STAT_ID"))
          .toLongLong();
  const qint64 others = db.scalar(QStringLiteral("select count(*) from MON$ATTACHMENTS where MON$SYSTEM_FLAG = 0 "
                                                 "and MON$ATTACHMENT_ID <> current_connection"))
                            .toLongLong();
  db.commit();
  return writes == 0 && others == 0;
}

// Every generator of the schema with its value: a moved generator changes
// the keys the fill writes, and the copy would lose the move.
QByteArray generators(shell::Db& db) {
  const QVariant all = db.scalar(QStringLiteral(
      "execute block returns (v blob sub_type text) as declare n varchar(63); declare g bigint; begin v = ''; "
      "for select trim(rdb$generator_name) from rdb$generators where coalesce(rdb$system_flag, 0) = 0 order by 1 "
      "into n do begin execute statement 'select gen_id(\"' || n || '\", 0) from rdb$database' into g; "
      "v = v || n || '=' || g || ';'; end suspend; end"));
  db.commit();
  return all.toByteArray();
}

void copyInto(const QString& from, const QString& to) {
  QFile::remove(to);
  if (!QFile::copy(from, to) || !QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner))
    throw std::runtime_error("cannot copy the database " + from.toStdString() + " to " + to.toStdString());
}

// Fills made for another shop file, or long ago.
void pruneOld(const QDir& folder, const QString& keep, const QDateTime& shopMade) {
  const QDateTime now = QDateTime::currentDateTime();
  for (const QFileInfo& kept : folder.entryInfoList({QStringLiteral("*.fdb")}, QDir::Files)) {
    if (kept.fileName() == keep) continue;
    if (kept.lastModified() < shopMade || kept.lastModified().secsTo(now) > kKeptSeconds)
      QFile::remove(kept.filePath());
  }
}

}  // namespace

void fillOnce(shell::Db& db, const QByteArray& recipe, const std::function<void(shell::Db&)>& fill) {
  const QFileInfo shop(shopDatabasePath());
  const QDir folder(shop.absolutePath() + QStringLiteral("/fills"));
  if (qEnvironmentVariable("DERADO7RE_BENCH_FILLS") == QStringLiteral("0") || !untouchedCopy(db) ||
      !folder.mkpath(QStringLiteral("."))) {
    fill(db);
    return;
  }
  QCryptographicHash key(QCryptographicHash::Sha1);
  key.addData(recipe);
  key.addData(QByteArray::number(shop.size()) + ' ' + QByteArray::number(shop.lastModified().toMSecsSinceEpoch()));
  key.addData(generators(db));
  const QString name = QString::fromLatin1(key.result().toHex().left(20));
  const QString kept = folder.filePath(name + QStringLiteral(".fdb"));

  QElapsedTimer timer;
  timer.start();
  QLockFile lock(folder.filePath(name + QStringLiteral(".lock")));
  lock.setStaleLockTime(0);  // held for as long as a fill takes; a dead holder's lock is taken over
  if (!lock.lock()) throw std::runtime_error("cannot lock " + lock.fileName().toStdString());
  const shell::ConnectionParams params = db.params();
  if (QFileInfo::exists(kept)) {
    db.close();
    copyInto(kept, params.databaseName);
    db.open(params);
    std::printf("  the rows copied with the database filled before (%s) in %lld ms\n", qPrintable(kept),
                static_cast<long long>(timer.elapsed()));
  } else {
    fill(db);
    db.close();
    // Whole before it takes its name: a reader never sees half a file.
    const QString part = kept + QStringLiteral(".part");
    copyInto(params.databaseName, part);
    if (!QFile::rename(part, kept)) throw std::runtime_error("cannot rename " + part.toStdString());
    db.open(params);
    pruneOld(folder, QFileInfo(kept).fileName(), shop.lastModified());
    std::printf("  the rows written and kept for later runs (%s) in %lld ms\n", qPrintable(kept),
                static_cast<long long>(timer.elapsed()));
  }
  std::fflush(stdout);
}

namespace {

QStringList objectNames(shell::Db& db, const QString& sql) {
  QStringList found;
  QSqlQuery query = db.exec(sql);
  while (shell::Db::next(query)) found << query.value(0).toString().trimmed();
  return found;
}

void setAll(shell::Db& db, const QString& kind, const QStringList& objects, const QString& state) {
  for (const QString& name : objects) db.exec(QStringLiteral("alter %1 \"%2\" %3").arg(kind, name, state));
  db.commit();
}

}  // namespace

void makeSparseLedger(shell::Db& db) {
  // Pair (g, s) has four rows, a receipt first, then a sale, a receipt or a
  // stocktaking row (balance kept), a quarter of the ledger's days apart.
  const QString block =
      QStringLiteral(
          "execute block as "
          "declare g integer = 1; declare s integer; declare j integer; declare span integer; declare dy integer; "
          "declare dt date; declare kind integer; declare kol double precision; declare bal double precision; "
          "declare price double precision; declare base date; "
          "begin "
          "base = current_date - %2; span = %3 / 4; "
          "while (g <= %1) do begin "
          "  s = 1; "
          "  while (s <= %4) do begin "
          "    price = 10 + mod(g, 990) + 0.5; j = 0; bal = 0; "
          "    while (j < 4) do begin "
          "      dy = j * span + mod(g * 13 + j * 7 + s, span); dt = base + dy; "
          "      if (j = 0) then kind = 1; "
          "      else if (mod(g * 3 + j * 7 + s, 10) = 0) then kind = 1; "
          "      else if (mod(g * 3 + j * 7 + s, 10) = 9) then kind = 0; "
          "      else kind = 2; "
          "      if (kind = 1) then kol = 10 + mod(g + j, 30); "
          "      else if (kind = 2) then kol = 1 + mod(g + j, 3); "
          "      else kol = bal; "
          "      if (kind = 1) then bal = bal + kol; else if (kind = 2) then bal = bal - kol; "
          "      insert into TOSTATOK (FID, FNUMDOC, FDATE, FTIME, FTOVAR, FKOL, FUP, FCENAZ, FCENAR, FSUMZS, FSUMRS, "
          "        FNS, FSCLAD, FPFIRM, FKODOB, FITOGO, FCODEDOC) values (:dy * 1000000 + :g * 4 + :s, :dy + 1, :dt, "
          "        '12:00:00', :g, :kol, 1, :price - 3.25, :price, :kol * (:price - 3.25), :kol * :price, 1, :s, '1', "
          "        :kind, :bal, iif(:kind = 1, 1, iif(:kind = 2, 2, 3))); "
          "      j = j + 1; "
          "    end "
          "    s = s + 1; "
          "  end "
          "  g = g + 1; "
          "end "
          "end")
          .arg(kGoods)
          .arg(kLedgerDays - 1)
          .arg(kLedgerDays)
          .arg(kWarehouses);
  const QByteArray recipe = "sparse ledger, the shop's rows collected\n" + block.toUtf8() + '\n' +
                            QDate::currentDate().toString(Qt::ISODate).toUtf8();
  fillOnce(db, recipe, [&block](shell::Db& filled) {
    QElapsedTimer timer;
    timer.start();
    const QStringList triggers = objectNames(
        filled, QStringLiteral("select rdb$trigger_name from rdb$triggers where rdb$relation_name = 'TOSTATOK' and "
                               "coalesce(rdb$system_flag, 0) = 0 and coalesce(rdb$trigger_inactive, 0) = 0"));
    const QStringList indexes = objectNames(
        filled, QStringLiteral("select i.rdb$index_name from rdb$indices i where i.rdb$relation_name = 'TOSTATOK' "
                               "and coalesce(i.rdb$index_inactive, 0) = 0 and not exists (select 1 from "
                               "rdb$relation_constraints c where c.rdb$index_name = i.rdb$index_name)"));
    setAll(filled, QStringLiteral("trigger"), triggers, QStringLiteral("inactive"));
    setAll(filled, QStringLiteral("index"), indexes, QStringLiteral("inactive"));
    filled.exec(QStringLiteral("delete from TOSTATOK"));
    filled.commit();
    // The shop's rows collected now, by a read of them: else the first reads
    // of every copy would collect them.
    filled.scalar(QStringLiteral("select count(*) from TOSTATOK"));
    filled.commit();
    filled.exec(block);
    const qint64 top = filled.scalar(QStringLiteral("select max(FID) from TOSTATOK")).toLongLong();
    filled.exec(QStringLiteral("set generator GEN_TOSTATOK_ID to %1").arg(top));
    filled.commit();
    setAll(filled, QStringLiteral("index"), indexes, QStringLiteral("active"));
    setAll(filled, QStringLiteral("trigger"), triggers, QStringLiteral("active"));
    stock::rebuildKeptBalances(filled);
    reports::rebuildGoodsYearTotals(filled);
    // And the kept rows the rebuilds replaced.
    filled.scalar(QStringLiteral("select count(*) from TOSTATOK_LAST"));
    filled.scalar(QStringLiteral("select count(*) from TOSTATOK_CLOSE"));
    filled.commit();
    std::printf("  the sparse ledger written in %lld s\n", static_cast<long long>(timer.elapsed() / 1000));
  });
}

}  // namespace benchdata

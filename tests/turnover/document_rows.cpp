/*
 * Writes a receipt or a sale straight into the database: the lines first, then the header and the
 * journal row, tied together by one document number. Both public functions go through the same
 * routine, which chooses the tables and gives a discount column to sale lines alone. No commit is
 * made here, so the caller decides when other connections see the document.
 */
#include "turnover/document_rows.h"

namespace turnovertest {

namespace {

QString addDocument(shell::Db& db, const DocumentRow& d, bool sale) {
  const QString header = sale ? QStringLiteral("TDRASCHOD") : QStringLiteral("TDPRICHOD");
  const QString journal = sale ? QStringLiteral("TJRASCHOD") : QStringLiteral("TJPRICHOD");
  const QString lines = sale ? QStringLiteral("TDDRASCHOD") : QStringLiteral("TDDPRICHOD");
  // The header's key doubles as the document number: for key 12 the lines, the header and the
  // journal all hold '12'.
  const qint64 key = db.idCounter(QStringLiteral("GEN_%1_ID").arg(header));
  const QString number = QString::number(key);
  double sumZ = 0;
  double sumR = 0;
  int n = 0;
  for (const LineRow& line : d.lines) {
    // A line of 3 at cost 10 and price 15 adds 30 to sumZ and 45 to sumR; the discount is stored
    // but not subtracted.
    const double z = line.quantity * line.cost;
    const double r = line.quantity * line.price;
    sumZ += z;
    sumR += r;
    const QString code = line.code.isEmpty() ? QString::number(line.goods) : line.code;
    const qint64 lineKey = db.idCounter(QStringLiteral("GEN_%1_ID").arg(lines));
    if (sale)
      db.exec(QStringLiteral("insert into TDDRASCHOD (FID, FNUMDOC, FNS, FTOVAR, FKOD, FDESCR, FKOL, FCENAZ, FCENAR, "
                             "FSUMZS, FSUMRS, FSKIDKAD) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              {lineKey, number, ++n, line.goods, code, QStringLiteral("Товар %1").arg(line.goods), line.quantity,
               line.cost, line.price, z, r, line.discount});
    else
      db.exec(QStringLiteral("insert into TDDPRICHOD (FID, FNUMDOC, FNS, FTOVAR, FKOD, FDESCR, FKOL, FCENAZ, FCENAR, "
                             "FSUMZS, FSUMRS) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              {lineKey, number, ++n, line.goods, code, QStringLiteral("Товар %1").arg(line.goods), line.quantity,
               line.cost, line.price, z, r});
  }
  db.exec(QStringLiteral("insert into %1 (FID, FNUMDOC, FSUMZ, FSUMR, FDATE, FTIME, FFIRM, FSCLAD, FPFIRM, FUD) "
                         "values (?, ?, ?, ?, ?, '10:00:00', ?, ?, ?, ?)")
              .arg(header),
          {key, number, sumZ, sumR, d.date, d.counterparty, d.warehouse, d.firm, d.deleted});
  // The journal row's FID comes from its own generator, so FNUMDOC is the link to the header. The
  // warehouse column is FSCLAD in the header but FSKLAD here.
  db.exec(QStringLiteral("insert into %1 (FID, FNUMDOC, FSUMZ, FSUMR, FDATE, FTIME, FUD, FREG1, FREG2, FREG3, FREG4, "
                         "FPFIRM, FSKLAD) values (?, ?, ?, ?, ?, '10:00:00', ?, ?, ?, 0, 0, ?, ?)")
              .arg(journal),
          {db.idCounter(QStringLiteral("GEN_%1_ID").arg(journal)), number, sumZ, sumR, d.date, d.deleted, d.posted,
           d.kind, d.firm, d.warehouse});
  return number;
}

}  // namespace

QString addReceipt(shell::Db& db, const DocumentRow& document) { return addDocument(db, document, false); }
QString addSale(shell::Db& db, const DocumentRow& document) { return addDocument(db, document, true); }

}  // namespace turnovertest

#include "fiscal/cash_shift.h"

#include "shell/posting_unit.h"
#include "shell/whole_file.h"

#include <QFile>
#include <QLocale>

namespace fiscal {

namespace {

constexpr int kCashPage = 7;
constexpr int kCashierMatchLength = 40;

// A row written without a mark counts as open, as one written with 0 does.
const QString kOpenRows = QStringLiteral(" where FDATE=? and coalesce(FZ,0)<>1");

struct TableSums {
  int count = 0;
  Currency sum;
  Currency card;
  qint64 lastKey = 0;
};

TableSums readTable(shell::Db& db, const QString& table, const QDate& date, const std::optional<QString>& buyer) {
  QString sql = QStringLiteral(
                    "select count(*), sum(FSUMDOC), sum(case when FBEZNAL=1 then FSUMDOC else 0 end), max(FID) from ") +
                table + kOpenRows;
  QVariantList values{date};
  if (buyer) {
    sql += QStringLiteral(" and FPOST=?");
    values << *buyer;
  }
  QSqlQuery query = db.exec(sql, values);
  TableSums sums;
  if (shell::Db::next(query)) {
    sums.count = query.value(0).toInt();
    // An empty sum (no rows) reads as 0.
    sums.sum = Currency::fromVariant(query.value(1));
    sums.card = Currency::fromVariant(query.value(2));
    sums.lastKey = query.value(3).toLongLong();
  }
  return sums;
}

QString moment(const QDateTime& now) { return now.toString(QStringLiteral("dd.MM.yy hh:mm")); }

}  // namespace

ShiftFigures shiftFigures(shell::Db& db, const QDate& date, const std::optional<QString>& buyer) {
  const TableSums out = readTable(db, QStringLiteral("TKASSAR"), date, buyer);
  const TableSums in = readTable(db, QStringLiteral("TKASSAP"), date, buyer);
  ShiftFigures figures;
  figures.outflowCount = out.count;
  figures.outflow = out.sum;
  figures.outflowCard = out.card;
  figures.lastOutflowKey = out.lastKey;
  figures.receipt = in.sum;
  figures.receiptCard = in.card;
  figures.lastReceiptKey = in.lastKey;
  return figures;
}

QString shiftNumber(Currency amount) {
  QString text = amount.toString();
  text.replace(QLatin1Char('.'), QLocale::system().decimalPoint());
  return text;
}

QStringList shiftFigureLines(const ShiftFigures& f, const shell::MessageTable& messages) {
  return {
      QStringLiteral("Операций расхода:") + QString::number(f.outflowCount),
      QStringLiteral("Расход, всего :") + shiftNumber(f.outflow),
      QStringLiteral("Приход, всего:") + shiftNumber(f.receipt),
      QStringLiteral("Выручка:") + shiftNumber(f.revenue()),
      messages.mess(kCashPage, 13) + shiftNumber(f.receiptCard),
      messages.mess(kCashPage, 15) + shiftNumber(f.outflowCard),
      QStringLiteral("Выручка безналично:") + shiftNumber(f.cardRevenue()),
      QStringLiteral("Расход налично:") + shiftNumber(f.cashOutflow()),
      QStringLiteral("Выручка налично:") + shiftNumber(f.cashRevenue()),
  };
}

QString mainBuyerName(shell::Db& db, const QString& pokup) {
  const QVariant name = db.scalar(QStringLiteral("select FSHORTNAME from TFIRM where FOBJECT=?"), {pokup.trimmed()});
  return name.toString().trimmed();
}

QString discountSum(shell::Db& db, const QDate& from, const QDate& to) {
  const QVariant sum = db.scalar(QStringLiteral("select sum(a.FSKIDKAD) from TDDRASCHOD a join TDRASCHOD b on "
                                                "a.FNUMDOC=b.FNUMDOC where b.FDATE between ? and ?"),
                                 {from, to});
  if (!sum.isValid() || sum.isNull()) return {};
  return shiftNumber(Currency::fromVariant(sum));
}

int purgeUnpostedSales(shell::Db& db) {
  shell::PostingUnit unit(db);
  QStringList numbers;
  {
    QSqlQuery query =
        db.exec(QStringLiteral("select FNUMDOC from TJRASCHOD where FREG1=0 and coalesce(FUD,0)<>1 order by FID"));
    while (shell::Db::next(query)) numbers << query.value(0).toString().trimmed();
  }
  for (const QString& number : numbers) {
    bool isKey = false;
    const qint64 key = number.toLongLong(&isKey);
    // The journal's number is the header's key as text; one that is not
    // a number names no header.
    if (isKey) db.exec(QStringLiteral("update TDRASCHOD set FUD=1 where FID=?"), {key});
    db.exec(QStringLiteral("delete from TDDRASCHOD where FNUMDOC=?"), {number});
  }
  db.exec(QStringLiteral("update TJRASCHOD set FUD=1 where FREG1=0"));
  unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
  return static_cast<int>(numbers.size());
}

void markShiftClosed(shell::Db& db, const QDate& date, const ShiftFigures& counted) {
  shell::PostingUnit unit(db);
  db.exec(QStringLiteral("update TKASSAR set FZ=1") + kOpenRows + QStringLiteral(" and FID<=?"),
          {date, counted.lastOutflowKey});
  db.exec(QStringLiteral("update TKASSAP set FZ=1") + kOpenRows + QStringLiteral(" and FID<=?"),
          {date, counted.lastReceiptKey});
  unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
}

QString xReportLogLine(const QString& user, const QDateTime& now, const ShiftFigures& figures,
                       const shell::MessageTable& messages) {
  return user + QStringLiteral(" Х-отчет ") + moment(now) + QLatin1Char(' ') + messages.mess(kCashPage, 4) +
         QLatin1Char(' ') + shiftNumber(figures.cashRevenue());
}

QString zReportLogLine(const QString& user, const QDateTime& now, const ShiftFigures& figures,
                       const shell::MessageTable& messages) {
  return user + QLatin1Char(' ') + messages.mess(kCashPage, 10) + QLatin1Char(' ') + moment(now) + QLatin1Char(' ') +
         messages.mess(kCashPage, 4) + QStringLiteral("  ") + shiftNumber(figures.cashRevenue());
}

QString zReportFileName(const QDateTime& now, const QDate& shiftDate) {
  return now.toString(QStringLiteral("dd_MM_yyyy_hh_mm_ss")) + QStringLiteral("_за_") +
         shiftDate.toString(QStringLiteral("dd_MM_yyyy")) + QStringLiteral("_Z_отчет.txt");
}

ZFileResult writeZReportFile(const QString& path, const QStringList& lines, QString* error) {
  if (QFile::exists(path)) return ZFileResult::Exists;
  QByteArray text;
  for (const QString& line : lines) text += line.toUtf8() + "\r\n";
  text += "\f\r\n";
  // Written beside and renamed when whole and on the disk: neither a full disk
  // nor a stop part-way leaves a part of the report standing as the report.
  shell::WholeFile file(path);
  if (file.open() && file.write(text) == text.size()) {
    // A file made meanwhile by someone else is not replaced either.
    if (QFile::exists(path)) return ZFileResult::Exists;
    if (file.commit()) return ZFileResult::Written;
  }
  if (error) *error = QStringLiteral("Z-отчёт в файл не записан: ") + file.error();
  return ZFileResult::Failed;
}

std::vector<PeriodRow> periodList(shell::Db& db, CashDirection direction, const QDate& from, const QDate& to,
                                  const std::optional<QString>& cashier) {
  const QString table = direction == CashDirection::Receipt ? QStringLiteral("TKASSAP") : QStringLiteral("TKASSAR");
  QString sql = QStringLiteral("select FDATE, FAVTOR, sum(FSUMDOC) from ") + table +
                QStringLiteral(" where FDATE between ? and ?");
  QVariantList values{from, to};
  if (cashier) {
    sql += QStringLiteral(" and FAVTOR like ?");
    values << QStringLiteral("%") + cashier->left(kCashierMatchLength) + QStringLiteral("%");
  }
  sql += QStringLiteral(" group by FDATE, FAVTOR");
  QSqlQuery query = db.exec(sql, values);
  std::vector<PeriodRow> rows;
  while (shell::Db::next(query))
    rows.push_back(
        {query.value(0).toDate(), query.value(1).toString().trimmed(), Currency::fromVariant(query.value(2))});
  return rows;
}

reports::DataSource periodSource(const std::vector<PeriodRow>& rows) {
  reports::DataSource source;
  source.name = QStringLiteral("SQL_kassa");
  source.fields = {QStringLiteral("FDATE"), QStringLiteral("FAVTOR"), QStringLiteral("SUM1")};
  for (const PeriodRow& row : rows) source.rows.push_back({row.date, row.author, row.sum.toDouble()});
  return source;
}

}  // namespace fiscal

// Service labels: the choice list's look-ups, the print list kept in memory and its printing through the tag
// templates.
#pragma once

#include "receipt/price_tags.h"
#include "reports/prepared_report.h"
#include "shell/currency.h"
#include "shell/db.h"

#include <QDate>
#include <QList>
#include <QStringList>
#include <QVector>

namespace reports {
class Report;
struct DataSource;
}  // namespace reports

namespace services {

// Choice list items "<code>  <name>", every value bound.
QStringList labelGroupItems(shell::Db& db, int group);
QStringList labelCodeItems(shell::Db& db, const QString& code);  // empty unless a number of a service
QStringList labelBarcodeItems(shell::Db& db, const QString& barcode);

// The scanner field's buffer: Esc empties it; Enter ends a code, used when
// it starts with "!" (dropped) or holds at least 6 characters. The buffer
// empties at every Enter, so a slip never spoils the next scan.
class LabelScan {
 public:
  QString feed(QChar character);
  const QString& text() const { return text_; }
  void clear() { text_.clear(); }

 private:
  QString text_;
};

struct LabelRow {
  int key = 0;
  QString name;  // underscores shown as blanks
  QString barcode;
  shell::Currency price;
  QDate date;
  pricetags::PriceParts parts;  // FCOMMENT (whole) and FDOPF (fraction)
};

// The print list: in memory only, rows repeatable.
class ServiceLabelList {
 public:
  const QVector<LabelRow>& rows() const { return rows_; }
  int size() const { return static_cast<int>(rows_.size()); }
  // One row per service of the keys, in the keys' order; the texts warn of
  // a zero price ("!!! Price = 0 ?!!! - <name>"), the row added all the same.
  QStringList add(shell::Db& db, const QList<int>& keys, QChar decimalPoint);
  // `count` copies of the row at the end; the index of the last (-1 none).
  int repeat(int row, int count, QChar decimalPoint);
  void remove(int row);
  void clear() { rows_.clear(); }
  // The rows held reordered by a column of the list (0 code, 1 name), ties
  // in the order they were added; the rows themselves stay as they are.
  void sortByColumn(int column);

  // The rows under "SQLQuery4": the service columns, the price split in
  // FCOMMENT/FDOPF and also in FDATAV/FSROK, where the shared tag templates
  // read it; the goods-only columns the templates name stay empty.
  reports::DataSource source() const;

 private:
  QVector<LabelRow> rows_;
};

// Loads the template and fills it from the list and the firm's fields.
// False with *message when the template is missing or broken.
bool prepareServiceLabels(reports::Report& report, const QString& storedPath, const ServiceLabelList& list,
                          const pricetags::FirmDetails& firm, reports::PreparedReport* prepared, QString* message);

}  // namespace services

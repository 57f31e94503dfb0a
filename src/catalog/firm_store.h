// TFIRM, the counterparties and own firms: the record, its texts as the register edits them, lists, changes.
#pragma once

#include "shell/db.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace catalog {

// FPRIZNAK: also the item index of the kind box.
enum FirmKind : int { OwnFirm = 0, Supplier = 1, Buyer = 2, DeletedFirm = 3 };

// "НашаФирма", "Поставщик", "Покупатель", "Удален"
QStringList firmKindItems();

// One row of TFIRM.
struct FirmRecord {
  qint64 fid = 0;
  QString fobject;  // trimmed
  QString shortName;
  QString fullName;
  QString address;
  QString inn;
  QString kpp;
  QString bik;
  QString bank;
  QString corDep;
  QString rasDep;
  QString ipOgrn;
  QString ipSvSer;
  QString ipSvNum;
  QString ipSvGive;
  QDate ipSvDate;           // null: no certificate date
  std::optional<int> kind;  // FPRIZNAK; nullopt: NULL
  std::optional<double> discount;

  friend bool operator==(const FirmRecord&, const FirmRecord&) = default;
};

// The texts of the window's edits, as typed or as shown.
struct FirmTexts {
  QString shortName;
  QString fullName;
  QString address;
  QString inn;
  QString kpp;
  QString bik;
  QString bank;
  QString corDep;
  QString rasDep;
  QString ipOgrn;
  QString ipSvSer;
  QString ipSvNum;
  QString ipSvGive;
  QString ipSvDate;  // dd.MM.yyyy
  QString kind;
  QString discount;

  friend bool operator==(const FirmTexts&, const FirmTexts&) = default;
};

// TFIRM's text columns as the edits show them, in the order of FirmTexts:
// the column, its width in db/create.sql and the caption of its edit.
struct FirmTextColumn {
  QString column;
  int width = 0;
  QString caption;
  QString FirmTexts::*text = nullptr;
  QString FirmRecord::*field = nullptr;  // the same column in the record
};
const std::vector<FirmTextColumn>& firmTextColumns();

// The discount as the list shows it: at most two decimals ("0.##").
QString formatDiscount(double percent);
// The texts the edits show for a stored row; `forEditing` keeps the
// discount's every decimal, so that storing a change does not round it.
FirmTexts firmTexts(const FirmRecord& record, bool forEditing = false);
// The record the typed texts stand for (every text trimmed; an empty date is
// none, an empty discount 0, an empty kind NULL). nullopt with the reason in
// *error when a text is wider than its column or a date, kind or discount
// cannot be read.
std::optional<FirmRecord> parseFirmTexts(const FirmTexts& texts, QString* error);
// "Error-" and the change statement as the register shows it when the
// database refuses a change: the typed values, not the server's words.
QString firmChangeFailureText(const FirmTexts& texts, qint64 fid);

// The lists of the register.
enum class FirmListFilter {
  AllButDeleted,  // the opening list
  Deleted,
  Suppliers,
  Buyers,
  OwnFirms,
  All,  // deleted ones included: the list after an import
};

// What the list loads: a filter and a sort column of TFIRM.
struct FirmListQuery {
  FirmListFilter filter = FirmListFilter::AllButDeleted;
  QString sortField = QStringLiteral("FSHORTNAME");

  // The statement; a sort field outside TFIRM's columns sorts by name.
  QString sql() const;
};

// The columns a list may be sorted by: TFIRM's own, nothing typed.
const QStringList& firmColumns();

// What the grid shows of a row; the rest is read when the row is current.
struct FirmListRow {
  qint64 fid = 0;
  QString fobject;    // trimmed
  QString shortName;  // trimmed
  std::optional<int> kind;
};

std::vector<FirmListRow> readFirmList(shell::Db& db, const FirmListQuery& query);
std::optional<FirmRecord> readFirm(shell::Db& db, qint64 fid);

// ID_counter of the register.
qint64 nextFirmKey(shell::Db& db);

// Stores a new counterparty and commits retaining. A record without a key
// gets one from GEN_TFIRM_ID; a record without a code gets its key's
// decimal text. Returns the key. Throws shell::DbError.
qint64 insertFirm(shell::Db& db, FirmRecord record);
// Stores a change of every column but the key and the code: documents keep
// the code they already store. False when no such row exists.
bool updateFirm(shell::Db& db, const FirmRecord& record);
// Kind 3; the row stays.
bool markFirmDeleted(shell::Db& db, qint64 fid);
// A deleted counterparty comes back as a supplier; a row that is not
// deleted keeps its kind (false).
bool restoreFirm(shell::Db& db, qint64 fid);

}  // namespace catalog

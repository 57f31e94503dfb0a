// WarehouseStore: the warehouses (TSKLAD), their deletion with their data, and the picker's caller codes.
#pragma once

#include "shell/db.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace shell {
class ShellServices;
struct Session;
}  // namespace shell

namespace catalog {

// One row of TSKLAD as the list reads it. CHAR columns come back padded.
struct WarehouseRow {
  int fid = 0;
  QString fkod;
  QString fdescr;
  QString fmol;
};

// A profile that, blanks trimmed, reads exactly "reserv" marks a warehouse of
// temporary storage; "Reserv" is an ordinary profile.
bool isReserveProfile(const QString& fmol);

// The texts the list runs: the reference book lists by key, most pickers by name.
QString warehouseMenuListSql();
QString warehouseOrderedListSql();
// The caller's warehouse query after a choice, with the key bound.
QString warehouseByKeySql();

// What a choice hands to the window that asked for it.
struct WarehouseChoice {
  int key = 0;
  QString name;     // FDESCR, trimmed
  QString profile;  // FMOL, trimmed

  QString keyText() const { return QString::number(key); }
};
WarehouseChoice choiceOf(const WarehouseRow& row);

// The trimmed name of the warehouse; nullopt when there is none of that key.
// Throws DbError.
std::optional<QString> warehouseName(shell::Db& db, int fid);

// The shared step of most callers: their warehouse query reopened on the
// chosen warehouse alone. Throws DbError.
void reopenOnChoice(shell::Dataset& query, const WarehouseChoice& choice);

// One statement of the deletion; the key is bound to its one marker.
struct WarehouseDeleteStep {
  const char* table;
  QString sql;
};

// The widths of TSKLAD.FDESCR and TSKLAD.FMOL in db/create.sql.
inline constexpr int kWarehouseNameWidth = 100;
inline constexpr int kWarehouseProfileWidth = 100;
// True when the name and the profile fit their columns.
bool warehouseTextsFit(const QString& name, const QString& profile);

enum class AddStatus { Added, EmptyName, TooLong };
struct AddResult {
  AddStatus status = AddStatus::EmptyName;
  int key = 0;
};

// TSKLAD and the data bound to a warehouse. Every method throws DbError on a
// database failure.
class WarehouseStore {
 public:
  explicit WarehouseStore(shell::Db& db) : db_(db) {}

  // The rows of the list's statement (a fixed text, no values), read whole.
  std::vector<WarehouseRow> list(const QString& sql);

  // Adding: a name that is blank after trimming, or a text wider than its
  // column, stores nothing. The key comes from GEN_TSKLAD_ID and doubles as
  // the code; name and profile are stored as typed. Commits retaining.
  AddResult add(const QString& name, const QString& profile);

  // Renaming: name and profile as typed (an empty name is stored too), then a
  // full commit. False, with nothing written, for a text wider than its column.
  bool rename(int fid, const QString& name, const QString& profile);

  // Deleting a warehouse with its goods, groups, documents, journals,
  // stocktakings and stock ledger rows, the warehouse row last. All steps or
  // none: a failure rolls every step back and the DbError goes to the caller.
  // `stepDone` hears each step's number (1 to 10) as it runs; nothing is
  // committed until the last one. Full commit at the end.
  void removeWithData(int fid, const std::function<void(int step)>& stepDone = {});

  static const std::vector<WarehouseDeleteStep>& deleteSteps();

 private:
  shell::Db& db_;
};

// ---------------------------------------------------------------------------
// sklad_caller: the codes a window stores before it shows the warehouse picker.

// How the picker lists the warehouses when a caller opens it.
enum class CallerList { Keep, OrderedByName };

// One code's rules. Codes are added as new rows of the table, nowhere else.
struct SkladCallerRule {
  int code = 0;
  QStringList storedBy;  // the windows that store it, for the reader
  bool reserveAllowed = false;
  CallerList list = CallerList::Keep;
  bool focusPicker = false;  // the picker takes the focus when it opens
  bool focusCaller = true;   // the caller comes forward after the choice
};

const std::vector<SkladCallerRule>& skladCallerRules();
// nullptr for a code that is not in the table.
const SkladCallerRule* skladCallerRule(int code);

enum class ChoiceOutcome {
  NoCaller,        // the stored code has no rule or no window registered for it
  ReserveRefused,  // the code does not take a reserve warehouse
  WrittenBack,
};

struct ChoiceResult {
  ChoiceOutcome outcome = ChoiceOutcome::NoCaller;
  QObject* target = nullptr;  // the window that got the choice
  const SkladCallerRule* rule = nullptr;
};

// The write-backs of the callers. A window registers its action for its code
// when it is created; the picker calls the one the stored code names. Windows
// are created in a fixed order that puts some callers before the picker, so
// the registry belongs to the run, not to the picker's window.
class SkladCallers : public QObject {
  Q_OBJECT

 public:
  using WriteBack = std::function<void(const WarehouseChoice& choice)>;

  explicit SkladCallers(QObject* parent = nullptr) : QObject(parent) {}

  // The registry of this run: one for the connection the services hold.
  static SkladCallers& of(shell::ShellServices& services);

  // Registers `window`'s action for `code`; a later registration of the same
  // window and code replaces it. A code outside the table is refused (false):
  // its rules come first. The entry goes when the window is destroyed.
  bool registerWriteBack(int code, QObject* window, WriteBack action);

  // sklad_caller := code, and which window stored it, for the codes two
  // windows share.
  void store(shell::Session& session, int code, QObject* window);

  // The click on a row: refuses a reserve warehouse unless the stored code
  // takes one, else runs the action of the window that stored the code. A
  // DbError of the action reaches the caller.
  ChoiceResult choose(const shell::Session& session, const WarehouseRow& row);

 private:
  struct Entry {
    int code = 0;
    QPointer<QObject> window;
    WriteBack action;
  };
  Entry* target(int code);

  std::vector<Entry> entries_;
  std::map<int, QPointer<QObject>> storedBy_;
};

}  // namespace catalog

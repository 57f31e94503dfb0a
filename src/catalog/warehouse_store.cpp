/*
 * Reads, adds, renames and deletes the warehouses of TSKLAD, and passes a warehouse picked in a
 * list back to the window that asked for it. Rows are read as WarehouseRow, and choiceOf() turns
 * one into the trimmed WarehouseChoice that windows receive. For the way back, a window registers
 * an action under a code of skladCallerRules(), store() puts that code in the session and notes
 * the window, and choose() finds the action and runs it. Without a live registered action for the
 * session's code, choose() answers NoCaller.
 */
#include "catalog/warehouse_store.h"

#include "catalog/barcode_store.h"
#include "shell/posting_unit.h"
#include "shell/session.h"
#include "shell/shell_services.h"

#include <QSqlQuery>
#include <algorithm>

namespace catalog {

namespace {

// Reads the columns by name and leaves the texts untrimmed, so any SQL given to
// WarehouseStore::list() has to deliver FID, FKOD, FDESCR and FMOL.
WarehouseRow rowOf(const QSqlQuery& query) {
  return {query.value(QStringLiteral("FID")).toInt(), query.value(QStringLiteral("FKOD")).toString(),
          query.value(QStringLiteral("FDESCR")).toString(), query.value(QStringLiteral("FMOL")).toString()};
}

}  // namespace

// Trimmed first, because a CHAR column pads the stored word with blanks and a plain comparison
// would then miss it.
bool isReserveProfile(const QString& fmol) { return trimmedCode(fmol) == QStringLiteral("reserv"); }

QString warehouseMenuListSql() { return QStringLiteral("Select * from  TSKLAD"); }

QString warehouseOrderedListSql() { return QStringLiteral("select * from Tsklad   order by  Fdescr "); }

QString warehouseByKeySql() { return QStringLiteral("select * from tsklad where fid=?"); }

WarehouseChoice choiceOf(const WarehouseRow& row) { return {row.fid, trimmedCode(row.fdescr), trimmedCode(row.fmol)}; }

std::optional<QString> warehouseName(shell::Db& db, int fid) {
  const QVariant name = db.scalar(QStringLiteral("select FDESCR from TSKLAD where FID=?"), {fid});
  // No value means there is no such warehouse, which callers can tell apart from one whose name is
  // blank.
  if (!name.isValid()) return std::nullopt;
  return trimmedCode(name.toString());
}

void reopenOnChoice(shell::Dataset& query, const WarehouseChoice& choice) {
  query.open(warehouseByKeySql(), {choice.key});
}

std::vector<WarehouseRow> WarehouseStore::list(const QString& sql) {
  QSqlQuery query = db_.exec(sql);
  std::vector<WarehouseRow> rows;
  while (shell::Db::next(query)) rows.push_back(rowOf(query));
  return rows;
}

// Trailing blanks are left out of the length, leading ones count: "Склад" with two blanks after it
// measures 5, with two before it 7. The lambda takes its text by value, so the caller's strings
// are not shortened.
bool warehouseTextsFit(const QString& name, const QString& profile) {
  // CHAR pads on the right: blanks there cost nothing.
  const auto stored = [](QString text) {
    while (text.endsWith(u' ')) text.chop(1);
    return text.size();
  };
  return stored(name) <= kWarehouseNameWidth && stored(profile) <= kWarehouseProfileWidth;
}

AddResult WarehouseStore::add(const QString& name, const QString& profile) {
  if (trimmedCode(name).isEmpty()) return {AddStatus::EmptyName, 0};
  if (!warehouseTextsFit(name, profile)) return {AddStatus::TooLong, 0};
  // Drawn after both checks, so refused input uses up no number. The same number also becomes the
  // code: key 12 is stored with FKOD "12".
  const auto key = static_cast<int>(db_.idCounter(QStringLiteral("GEN_TSKLAD_ID")));
  db_.exec(QStringLiteral("INSERT INTO TSKLAD (FID, FKOD, FDESCR, FMOL) VALUES (?, ?, ?, ?)"),
           {key, QString::number(key), name, profile});
  db_.commitRetaining();
  return {AddStatus::Added, key};
}

// False means only that the texts do not fit, and nothing is written then. True does not tell
// whether a row with this key was there.
bool WarehouseStore::rename(int fid, const QString& name, const QString& profile) {
  if (!warehouseTextsFit(name, profile)) return false;
  db_.exec(QStringLiteral("update tsklad set fdescr=?, fmol=? where fid=?"), {name, profile, fid});
  db_.commit();
  return true;
}

// The warehouse column is spelled Fsclad in TDPRICHOD, TDRASCHOD and TOSTATOK, Fsklad in the other
// data tables, and TSKLAD goes by FID, so the statements are written out one by one. Each takes
// the warehouse key as its single parameter.
const std::vector<WarehouseDeleteStep>& WarehouseStore::deleteSteps() {
  // Documents first, the goods and groups next, the ledger, and the warehouse
  // row last: until it goes, the warehouse still shows in every list.
  static const std::vector<WarehouseDeleteStep> steps = {
      {"TDPRICHOD", QStringLiteral("Delete from  TDprichod  WHERE  Fsclad  = ?")},
      {"TDRASCHOD", QStringLiteral("Delete from  TDraschod  WHERE  Fsclad  = ?")},
      {"TJRASCHOD", QStringLiteral("Delete from  Tjraschod  WHERE  Fsklad  = ?")},
      {"TJPRICHOD", QStringLiteral("Delete from  TJprichod  WHERE  Fsklad  = ?")},
      {"TNOMENKL", QStringLiteral("Delete from  TNomenkl  WHERE  Fsklad  = ?")},
      {"TPGROUP", QStringLiteral("Delete from  Tpgroup  WHERE  Fsklad  = ?")},
      {"TINV", QStringLiteral("Delete from  Tinv  WHERE  Fsklad  = ?")},
      {"TALCJ", QStringLiteral("Delete from  Talcj  WHERE  Fsklad  = ?")},
      {"TOSTATOK", QStringLiteral("Delete from  Tostatok  WHERE  Fsclad  = ?")},
      {"TSKLAD", QStringLiteral("Delete from  TSKLAD  WHERE  FID  = ?")},
  };
  return steps;
}

void WarehouseStore::removeWithData(int fid, const std::function<void(int step)>& stepDone) {
  // A half-deleted warehouse keeps its row but has lost its goods or its
  // ledger: nothing may be committed before the last step.
  shell::PostingUnit unit(db_);
  int number = 0;
  for (const WarehouseDeleteStep& step : deleteSteps()) {
    db_.exec(step.sql, {fid});
    // Called after each statement with 1 to 10, still ahead of the commit, so even step 10 does
    // not mean the deletion is stored. An exception from a statement or from this callback leaves
    // the loop before commit() is reached.
    if (stepDone) stepDone(++number);
  }
  unit.commit(shell::PostingUnit::CommitMode::Commit);
}

// ---------------------------------------------------------------------------

const std::vector<SkladCallerRule>& skladCallerRules() {
  using L = CallerList;
  const auto s = [](std::initializer_list<const char*> windows) {
    QStringList list;
    for (const char* window : windows) list << QString::fromLatin1(window);
    return list;
  };
  // code, stored by, reserve allowed, list, picker focused, caller focused
  static const std::vector<SkladCallerRule> rules = {
      {1, s({"Tf_sys"}), true, L::Keep, false, true},
      {2, s({"Tf_oprichod", "Tf_sborka"}), true, L::OrderedByName, true, true},
      {3, s({"Tf_raschod", "Tf_opt"}), false, L::Keep, false, false},
      {4, s({"Tf_otch"}), false, L::Keep, false, true},
      {6, s({"Tf_dt"}), false, L::Keep, false, true},
      {8, s({"Tf_jr"}), false, L::Keep, false, true},
      {9, s({"Tf_zp"}), false, L::Keep, false, true},
      {10, s({"Tf_invent"}), true, L::Keep, false, true},
      {11, s({"Tf_inv_all"}), false, L::Keep, false, true},
      {12, s({"Tf_sys"}), false, L::Keep, false, true},
      {13, s({"Tf_spr_nom"}), false, L::Keep, false, true},
      {15, s({"Tf_docs"}), false, L::Keep, false, true},
      {16, s({"Tf_pereocenka"}), false, L::Keep, false, true},
      {17, s({"Tf_vzaim"}), false, L::Keep, false, true},
      {18, s({"Tf_svod"}), false, L::Keep, false, true},
      {19, s({"Tf_ot_m"}), false, L::OrderedByName, true, true},
      {20, s({"Tf_svodz"}), false, L::OrderedByName, true, true},
      {21, s({"Tf_pribyl"}), false, L::OrderedByName, true, true},
      {22, s({"TF_prodagi", "TF_marga"}), false, L::OrderedByName, true, true},
      {24, s({"Tf_e_gr"}), false, L::OrderedByName, true, true},
      {25, s({"Tf_e_nom"}), false, L::OrderedByName, true, true},
      {26, s({"Tf_jp"}), false, L::Keep, false, true},
      {222, s({"Tf_oprichod"}), true, L::OrderedByName, true, true},
  };
  return rules;
}

// Gives nullptr for a code outside the table, such as 5, 7, 14 or 23. Otherwise the pointer leads
// into the static table and stays valid, which lets ChoiceResult carry it.
const SkladCallerRule* skladCallerRule(int code) {
  const std::vector<SkladCallerRule>& rules = skladCallerRules();
  const auto found = std::find_if(rules.begin(), rules.end(), [code](const auto& rule) { return rule.code == code; });
  return found == rules.end() ? nullptr : &*found;
}

// One SkladCallers per database object, kept as its direct child: the first call creates it, later
// ones find it, and Qt deletes it together with its parent.
SkladCallers& SkladCallers::of(shell::ShellServices& services) {
  shell::Db& db = services.db();
  if (auto* callers = db.findChild<SkladCallers*>(QString(), Qt::FindDirectChildrenOnly)) return *callers;
  return *new SkladCallers(&db);
}

bool SkladCallers::registerWriteBack(int code, QObject* window, WriteBack action) {
  if (!skladCallerRule(code) || !window || !action) {
    qWarning("sklad_caller %d: not in the table of codes, or no window or action", code);
    return false;
  }
  // Drops entries whose window is gone, and an earlier entry of the same code and window.
  // Registering again thus replaces the action; a second entry would make target() count two
  // windows where there is one.
  std::erase_if(entries_,
                [&](const Entry& entry) { return !entry.window || (entry.code == code && entry.window == window); });
  entries_.push_back({code, window, std::move(action)});
  return true;
}

// Code and window are recorded together, because some codes are shared: 2, for instance, belongs
// to both Tf_oprichod and Tf_sborka, and the code alone would not tell which of them asked.
void SkladCallers::store(shell::Session& session, int code, QObject* window) {
  session.sklad_caller = code;
  storedBy_[code] = window;
}

// Finds the entry that gets the choice, or nullptr. The pointer leads into entries_ and holds only
// until the next registration changes that vector.
SkladCallers::Entry* SkladCallers::target(int code) {
  std::vector<Entry*> live;
  for (Entry& entry : entries_)
    if (entry.code == code && entry.window) live.push_back(&entry);
  if (live.empty()) return nullptr;
  const auto stored = storedBy_.find(code);
  // If the window that stored the code still exists, only its own entry will do. When it has no
  // action registered, the answer is nullptr, even if another window is live under the same code.
  if (stored != storedBy_.end() && stored->second) {
    for (Entry* entry : live)
      if (entry->window == stored->second) return entry;
    return nullptr;
  }
  // Without a record of who stored a shared code the choice could land in
  // the wrong document; only a code with one window goes on.
  return live.size() == 1 ? live.front() : nullptr;
}

ChoiceResult SkladCallers::choose(const shell::Session& session, const WarehouseRow& row) {
  const SkladCallerRule* rule = skladCallerRule(session.sklad_caller);
  // An unknown code leaves both rule and entry null, so NoCaller may come back with a null rule.
  Entry* entry = rule ? target(rule->code) : nullptr;
  if (!entry) return {ChoiceOutcome::NoCaller, nullptr, rule};
  // Tested before the action runs, so a refused reserve warehouse changes nothing in the calling
  // window.
  if (!rule->reserveAllowed && isReserveProfile(row.fmol)) return {ChoiceOutcome::ReserveRefused, nullptr, rule};
  // Copies: the action may register or unregister windows while it runs.
  QPointer<QObject> window = entry->window;
  const WriteBack action = entry->action;
  action(choiceOf(row));
  // The QPointer turns null if the action destroyed the window, so whoever takes the result has to
  // test the window before using it.
  return {ChoiceOutcome::WrittenBack, window.data(), rule};
}

}  // namespace catalog

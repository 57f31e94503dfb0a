/*
 * Stores the goods groups and applies changes to all goods of a group at once. Texts typed by the
 * operator pass through the parsers into GroupCommands, which refuses bad input before the
 * database is written and hands the rest to GroupStore. The store lets DbError out, and `attempt`
 * turns it into a Failed result carrying the database's text. Writes run inside a PostingUnit and
 * must reach its commit to count. Reading goes the other way: rows are mapped by column place, and
 * the list of groups can then be arranged into a tree.
 */
#include "catalog/group_store.h"

#include "catalog/goods_saving.h"
#include "shell/posting_unit.h"
#include "shell/shell_services.h"

#include <QRegularExpression>
#include <QSqlRecord>
#include <functional>
#include <map>

namespace catalog {

namespace {

// Runs one change of several rows as a unit: all of its rows or none.
template <class Change>
int asOneUnit(shell::Db& db, Change change) {
  // The unit is opened before `change` runs and committed after it. When `change` throws, the
  // commit is skipped and the exception goes on to the caller, so a returned count belongs to a
  // committed change.
  shell::PostingUnit unit(db);
  const int rows = change();
  unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
  return rows;
}

}  // namespace

// indexOf gives -1 for a column the statement did not select. Reading that place yields an invalid
// value, which groupRowOf turns into 0 or an empty text.
GroupColumns::GroupColumns(const QSqlRecord& record)
    : fid(record.indexOf(QStringLiteral("FID"))),
      fkod(record.indexOf(QStringLiteral("FKOD"))),
      fdescr(record.indexOf(QStringLiteral("FDESCR"))),
      fud(record.indexOf(QStringLiteral("FUD"))),
      fsklad(record.indexOf(QStringLiteral("FSKLAD"))),
      fizm(record.indexOf(QStringLiteral("FIZM"))),
      f1c(record.indexOf(QStringLiteral("F1C"))),
      fparent(record.indexOf(QStringLiteral("FPARENT"))) {}

// A NULL column reads as 0 or as an empty text, so a group with FPARENT NULL counts as top level.
// `columns` must come from the same statement as `query`, since places differ between statements.
GroupRow groupRowOf(const QSqlQuery& query, const GroupColumns& columns) {
  GroupRow row;
  row.fid = query.value(columns.fid).toInt();
  row.fkod = query.value(columns.fkod).toString().trimmed();
  row.fdescr = query.value(columns.fdescr).toString().trimmed();
  row.fud = query.value(columns.fud).toInt();
  row.fsklad = query.value(columns.fsklad).toInt();
  row.fizm = query.value(columns.fizm).toString().trimmed();
  row.f1c = query.value(columns.f1c).toString().trimmed();
  row.fparent = query.value(columns.fparent).toInt();
  return row;
}

// Looks the column names up again on each call: fit for a single row, as in read(). Loops should
// build GroupColumns once, as groupRowsOf does.
GroupRow groupRowOf(const QSqlQuery& query) { return groupRowOf(query, GroupColumns(query.record())); }

std::vector<GroupRow> groupRowsOf(QSqlQuery& query) {
  std::vector<GroupRow> rows;
  // The record is known once the statement has run, so the places can be found before the first
  // row is fetched.
  const GroupColumns columns(query.record());
  while (shell::Db::next(query)) rows.push_back(groupRowOf(query, columns));
  return rows;
}

const QStringList& groupUnits() {
  static const QStringList units = {QStringLiteral("шт."), QStringLiteral("кг"), QStringLiteral("м2"),
                                    QStringLiteral("п.м"), QStringLiteral("л"),  QStringLiteral("м3")};
  return units;
}

std::optional<int> parseGroupKey(const QString& text) {
  // Nine digits at most keep the value within int: 999999999 fits, while a ten-digit key could
  // overflow and is refused. " +12 " gives 12; "1 2" and "" give nullopt.
  static const QRegularExpression digits(QStringLiteral("^[+-]?\\d{1,9}$"));
  const QString trimmed = text.trimmed();
  if (!digits.match(trimmed).hasMatch()) return std::nullopt;
  return trimmed.toInt();
}

std::optional<double> parseDiscountPercent(const QString& text) {
  // No sign is accepted, so a negative percent is stopped here, and a separator must have digits
  // after it: "12,5" passes, "12." does not.
  static const QRegularExpression number(QStringLiteral("^\\d{1,3}([.,]\\d+)?$"));
  QString trimmed = text.trimmed();
  if (!number.match(trimmed).hasMatch()) return std::nullopt;
  trimmed.replace(u',', u'.');
  bool ok = false;
  const double value = trimmed.toDouble(&ok);
  // The pattern lets three digits through, so the upper bound is checked on the value: "100"
  // passes, "100,5" and "250" are refused.
  if (!ok || value > 100.0) return std::nullopt;
  return value;
}

// ---- GroupStore -----------------------------------------------------------

std::optional<GroupRow> GroupStore::read(int fid) {
  // There is no FUD condition, so a deleted group is found as well.
  QSqlQuery query = db_.exec(QStringLiteral("SELECT * FROM TPGROUP WHERE FID=?"), {fid});
  if (!shell::Db::next(query)) return std::nullopt;
  return groupRowOf(query);
}

std::vector<GroupRow> GroupStore::liveGroups() {
  QSqlQuery query = db_.exec(QStringLiteral("SELECT * FROM TPGROUP WHERE FUD=0 ORDER BY FDESCR ASC"));
  return groupRowsOf(query);
}

int GroupStore::nextKey() { return static_cast<int>(db_.idCounter(QStringLiteral("GEN_TPGROUP_ID"))); }

void GroupStore::insert(int fid, const GroupDraft& draft) {
  shell::PostingUnit unit(db_);
  // The key is bound twice, as the number FID and as the text FKOD: key 57 gets code "57". FUD
  // starts at 0, so the group is live at once.
  db_.exec(QStringLiteral("INSERT INTO TPGROUP (FID, FKOD, FDESCR, FUD, FSKLAD, FIZM, FPARENT) "
                          "VALUES (?, ?, ?, 0, ?, ?, ?)"),
           {fid, QString::number(fid), draft.name.trimmed(), draft.sklad, draft.unit, draft.parent});
  unit.commit(shell::PostingUnit::CommitMode::Commit);
}

void GroupStore::update(int fid, const GroupDraft& draft) {
  shell::PostingUnit unit(db_);
  // The marks are positional, and here parent comes before unit, the reverse of insert().
  // Reordering the columns means reordering the values too.
  db_.exec(QStringLiteral("UPDATE TPGROUP SET FDESCR=?, FUD=0, FSKLAD=?, FPARENT=?, FIZM=? WHERE FID=?"),
           {draft.name.trimmed(), draft.sklad, draft.parent, draft.unit, fid});
  unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
}

void GroupStore::setDeleted(int fid, bool deleted) {
  shell::PostingUnit unit(db_);
  db_.exec(QStringLiteral("UPDATE TPGROUP SET FUD=? WHERE FID=?"), {deleted ? 1 : 0, fid});
  unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
}

int GroupStore::moveGoods(int target, int source) {
  return asOneUnit(db_, [&] {
    return db_.exec(QStringLiteral("UPDATE TNOMENKL SET FGROUP=? WHERE FGROUP=?"), {target, source}).numRowsAffected();
  });
}

int GroupStore::moveReceiptGoods(int group, const QString& number) {
  return asOneUnit(db_, [&] {
    // The keys are gathered first, so the reading of the purchase lines is over before the goods
    // are updated.
    std::vector<int> goods;
    QSqlQuery lines = db_.exec(QStringLiteral("select FTOVAR from TDDPRICHOD where FNUMDOC = cast(? as varchar(100))"),
                               {number.trimmed()});
    while (shell::Db::next(lines)) goods.push_back(lines.value(0).toInt());
    for (int fid : goods) db_.exec(QStringLiteral("update TNOMENKL set FGROUP=? where FID=?"), {group, fid});
    // Counts lines, not rows changed: lines naming goods 5, 5 and 8 return 3, though two items are
    // concerned.
    return static_cast<int>(goods.size());
  });
}

int GroupStore::setDiscountLimit(int group, double percent) {
  return asOneUnit(db_, [&] {
    return db_.exec(QStringLiteral("UPDATE TNOMENKL SET FSKIDKA=? WHERE FGROUP=?"), {percent, group}).numRowsAffected();
  });
}

int GroupStore::appendPropertyTag(int group, const QString& tag) {
  // FSROK is CHAR(180): trimming first keeps the tag right after the text, and
  // a result that does not fit fails the statement for the whole group.
  return asOneUnit(db_, [&] {
    // COALESCE is needed because NULL joined with a text stays NULL, which would lose the tag on
    // goods without properties. With tag "x", "a" becomes "a;x;" and NULL becomes ";x;".
    return db_
        .exec(QStringLiteral("UPDATE TNOMENKL SET FSROK=TRIM(COALESCE(FSROK, '')) || CAST(? AS VARCHAR(200)) "
                             "WHERE FGROUP=?"),
              {QStringLiteral(";") + tag + QStringLiteral(";"), group})
        .numRowsAffected();
  });
}

// ---- The group tree -------------------------------------------------------

std::vector<GroupTreeNode> buildGroupTree(const std::vector<GroupRow>& groups) {
  // Holds the listed groups only, so a parent missing from it, for instance a deleted one left out
  // by liveGroups(), sends its children to the top level.
  std::map<int, int> parentOf;
  for (const GroupRow& group : groups) parentOf[group.fid] = group.fparent;
  // The parent a group hangs under: 0 when the parent is not listed or the
  // chain of parents leads back to the group itself.
  auto placedUnder = [&](const GroupRow& group) {
    if (group.fparent == 0 || !parentOf.contains(group.fparent)) return 0;
    int step = group.fparent;
    // The hop limit ends the walk when a group leads into a loop it is not part of. With 1 under
    // 2, 2 under 3 and 3 under 2, groups 2 and 3 go to the top level, and 1 never meets itself and
    // stays under 2.
    for (std::size_t hops = 0; hops <= groups.size(); ++hops) {
      if (step == group.fid) return 0;
      const auto found = parentOf.find(step);
      if (found == parentOf.end() || found->second == 0) break;
      step = found->second;
    }
    return group.fparent;
  };
  // The pointers refer into `groups`, which must stay unchanged until the tree is built.
  std::map<int, std::vector<const GroupRow*>> childrenOf;
  for (const GroupRow& group : groups) childrenOf[placedUnder(group)].push_back(&group);

  // Recursion ends because placedUnder has already broken the loops of parents. The lambda calls
  // itself through the captured `level`, hence std::function rather than auto.
  std::function<std::vector<GroupTreeNode>(int)> level = [&](int parent) {
    std::vector<GroupTreeNode> nodes;
    // childrenOf[parent] may add an empty entry for a leaf during the inner calls; std::map keeps
    // references to its other entries valid, so the outer loop is not disturbed.
    for (const GroupRow* group : childrenOf[parent]) nodes.push_back({group->fid, group->fdescr, level(group->fid)});
    return nodes;
  };
  return level(0);
}

// Without a group the unit is ignored. The values stand in the order of the marks, group first and
// then unit.
GoodsQuery groupGoodsQuery(std::optional<int> group, const QString& unit) {
  if (!group) return {QStringLiteral("SELECT * FROM TNOMENKL WHERE FUD=0 ORDER BY FDESCR ASC"), {}};
  if (unit.isEmpty())
    return {QStringLiteral("SELECT * FROM TNOMENKL WHERE FUD=0 AND FGROUP=? ORDER BY FDESCR ASC"), {*group}};
  return {QStringLiteral("SELECT * FROM TNOMENKL WHERE FUD=0 AND FGROUP=? AND FIZM=? ORDER BY FDESCR ASC"),
          {*group, unit}};
}

// ---- GroupCommands --------------------------------------------------------

GroupCommands::GroupCommands(shell::ShellServices& services) : services_(services), store_(services.db()) {}

namespace {

// Runs a store call and reports its return value as `rows`. Only DbError is caught; other
// exceptions pass through.
template <class Change>
GroupCommandResult attempt(Change change) {
  try {
    return {GroupCommandStatus::Done, change(), {}};
  } catch (const shell::DbError& error) {
    return {GroupCommandStatus::Failed, 0, error.text()};
  }
}

}  // namespace

GroupCommandResult GroupCommands::deleteGroup(int fid) {
  return attempt([&] {
    store_.setDeleted(fid, true);
    // A fixed 1, not the count of rows the statement touched.
    return 1;
  });
}

GroupCommandResult GroupCommands::restoreGroup(int fid) {
  return attempt([&] {
    store_.setDeleted(fid, false);
    return 1;
  });
}

GroupCommandResult GroupCommands::mergeGroups(const QString& targetText, const QString& sourceText) {
  const std::optional<int> target = parseGroupKey(targetText);
  const std::optional<int> source = parseGroupKey(sourceText);
  // Both keys are checked before they are compared or looked up, since dereferencing an empty
  // optional is undefined.
  if (!target || !source) return {GroupCommandStatus::NotANumber, 0, {}};
  if (*target == *source) return {GroupCommandStatus::SameGroup, 0, {}};
  try {
    // Goods moved under a key that names no group would drop out of every group's list.
    if (!store_.read(*target)) return {GroupCommandStatus::UnknownGroup, 0, {}};
  } catch (const shell::DbError& error) {
    return {GroupCommandStatus::Failed, 0, error.text()};
  }
  // Only the target has to exist. A source key that no goods carry gives Done with 0 rows.
  return attempt([&] { return store_.moveGoods(*target, *source); });
}

GroupCommandResult GroupCommands::setDiscountLimit(int group, const QString& percentText, bool writeLog) {
  const std::optional<double> percent = parseDiscountPercent(percentText);
  if (!percent) return {GroupCommandStatus::NotANumber, 0, {}};
  GroupCommandResult result = attempt([&] { return store_.setDiscountLimit(group, *percent); });
  // The log is written after the change is committed, so a failed change leaves no entry.
  if (writeLog && result.status == GroupCommandStatus::Done)
    services_.logs.WriteLog(shell::logTimeStamp(),
                            logText(services_.messages.mess(kGoodformPage, goodform::kDiscountLimitChanged), group));
  return result;
}

GroupCommandResult GroupCommands::appendPropertyTag(int group, const QString& tagText) {
  const QString tag = tagText.trimmed();
  if (tag.isEmpty()) return {GroupCommandStatus::EmptyTag, 0, {}};
  // The trimmed tag goes in without semicolons, as the store adds them on both sides.
  GroupCommandResult result = attempt([&] { return store_.appendPropertyTag(group, tag); });
  if (result.status == GroupCommandStatus::Done)
    services_.logs.WriteLog(shell::logTimeStamp(),
                            logText(QStringLiteral("Добавлено доп.свойство ;") + tag + u';', group));
  return result;
}

// Gives the operation, " group-7 " for group 7, then the user label from the message table and the
// user's name.
QString GroupCommands::logText(const QString& operation, int group) const {
  return operation + QStringLiteral(" group-") + QString::number(group) + u' ' +
         services_.messages.mess(kGoodformPage, goodform::kUser) + services_.session.user_name;
}

// 5 is the lowest level that passes; 4 is refused.
bool maySetGroupDiscountLimit(int rights) { return rights > 4; }

}  // namespace catalog

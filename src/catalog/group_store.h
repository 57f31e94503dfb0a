// GroupStore: the goods groups (TPGROUP), their tree, and the goods list's group commands.
#pragma once

#include "shell/db.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class QSqlRecord;

namespace shell {
class ShellServices;
}

namespace catalog {

// The units a group may carry, in the order the editor offers them.
const QStringList& groupUnits();

// One row of TPGROUP; the CHAR columns trimmed.
struct GroupRow {
  int fid = 0;
  QString fkod;
  QString fdescr;
  int fud = 0;
  int fsklad = 0;
  QString fizm;
  QString f1c;
  int fparent = 0;
};

// The places of TPGROUP's columns in a statement, found once for all its rows:
// a look-up by name builds the statement's record at each value.
struct GroupColumns {
  explicit GroupColumns(const QSqlRecord& record);
  int fid, fkod, fdescr, fud, fsklad, fizm, f1c, fparent;
};

// A row of a statement over TPGROUP.
GroupRow groupRowOf(const QSqlQuery& query, const GroupColumns& columns);
GroupRow groupRowOf(const QSqlQuery& query);
// Every row the statement has left.
std::vector<GroupRow> groupRowsOf(QSqlQuery& query);

// What the editor stores: name, warehouse, unit and parent (0: top level).
struct GroupDraft {
  QString name;
  int sklad = 0;
  QString unit;
  int parent = 0;
};

// A key typed by the operator: digits only (a sign allowed), never a piece
// of a statement. nullopt for anything else, blanks around it aside.
std::optional<int> parseGroupKey(const QString& text);
// A discount limit in percent as typed: a number from 0 to 100, with a point
// or a comma; nullopt for anything else.
std::optional<double> parseDiscountPercent(const QString& text);

// TPGROUP and the group-wide changes of the goods. Every method throws
// DbError on a database failure, and a change of several rows is written
// whole or not at all.
class GroupStore {
 public:
  explicit GroupStore(shell::Db& db) : db_(db) {}

  std::optional<GroupRow> read(int fid);
  // The live groups (FUD 0) by name: the editor's parent candidates and the tree.
  std::vector<GroupRow> liveGroups();
  // The next key of GEN_TPGROUP_ID.
  int nextKey();

  // A new group under `fid` (from nextKey()); its code is the key's text.
  // A blank name is stored as given by the caller, trimmed. Full commit.
  void insert(int fid, const GroupDraft& draft);
  // A change of the group: code kept, FUD set to 0 (a change of a deleted
  // group restores it). Commits retaining.
  void update(int fid, const GroupDraft& draft);

  // Soft delete and its undoing; the goods keep their group. Commits retaining.
  void setDeleted(int fid, bool deleted);

  // Moves every goods item of `source` into `target`; the source group stays,
  // empty. Returns the number of goods moved. Commits retaining.
  int moveGoods(int target, int source);
  // Every goods item named by a line of purchase `number` goes into `group`.
  // Returns the number of lines (a goods item listed twice counts twice).
  // Commits retaining.
  int moveReceiptGoods(int group, const QString& number);
  // FSKIDKA of every goods item of the group. Commits retaining.
  int setDiscountLimit(int group, double percent);
  // Appends ";tag;" to the trimmed FSROK of every goods item of the group;
  // a result too long for the column fails for all of them. Commits retaining.
  int appendPropertyTag(int group, const QString& tag);

 private:
  shell::Db& db_;
};

// ---- The group tree --------------------------------------------------------

struct GroupTreeNode {
  int fid = 0;
  QString name;
  std::vector<GroupTreeNode> children;
};

// The groups as a tree by their parent keys, each level in the order of
// `groups`. A group whose parent is not among them, or whose parents lead
// back to itself, stands at the top level.
std::vector<GroupTreeNode> buildGroupTree(const std::vector<GroupRow>& groups);

// The goods list's goods query: the live goods of one group (of one unit
// when `unit` is not empty), or every live goods item without a group.
struct GoodsQuery {
  QString sql;
  QVariantList values;
};
GoodsQuery groupGoodsQuery(std::optional<int> group, const QString& unit = {});

// The group commands of the goods list as the operator gives them: typed
// texts checked, the change made, the event log written where it is kept.
enum class GroupCommandStatus {
  Done,
  NotANumber,    // a typed key or percent that is not one
  UnknownGroup,  // a typed target key that names no group
  SameGroup,     // merging a group into itself
  EmptyTag,
  Failed,  // the database refused; nothing was written
};

struct GroupCommandResult {
  GroupCommandStatus status = GroupCommandStatus::Failed;
  int rows = 0;
  QString error;  // the database's text on Failed
};

// MenuItem17 changes the discount limit of a whole group's goods at once:
// a manager's command, not a seller's.
bool maySetGroupDiscountLimit(int rights);

class GroupCommands {
 public:
  explicit GroupCommands(shell::ShellServices& services);

  GroupCommandResult deleteGroup(int fid);
  GroupCommandResult restoreGroup(int fid);
  // m_join_group: the two typed keys.
  GroupCommandResult mergeGroups(const QString& targetText, const QString& sourceText);
  // m_skidka_group and MenuItem17: the typed percent; MenuItem17 also logs.
  GroupCommandResult setDiscountLimit(int group, const QString& percentText, bool writeLog);
  // MenuItem19: the typed tag, logged.
  GroupCommandResult appendPropertyTag(int group, const QString& tagText);

  // The event log's second field for a group-wide change of the goods.
  QString logText(const QString& operation, int group) const;

 private:
  shell::ShellServices& services_;
  GroupStore store_;
};

}  // namespace catalog

/*
 * Runs the goods group code against a test database: bulk commands on the goods of a group, the
 * group editor, and the tree window that filters the goods list. A shared fixture commits a small
 * set of groups and goods. The tests then act through a command object or the form's own widgets
 * and read the result back from the tables, the event log or captured messages. The tree builder
 * and its goods query are checked without a database. The tables of cases mix accepted and refused
 * input, so the stored state is reset before each case where one could affect the next.
 */
#include "catalog/group_store.h"
#include "catalog/ui/e_group.h"
#include "catalog/ui/gfiltr.h"
#include "catalog/ui/sklads.h"
#include "shell/shell_services.h"
#include "support/qt_printers.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTest>
#include <memory>

using catalog::GroupCommandStatus;
using catalog::GroupStore;
using catalog::Tf_e_gr;

namespace {

// Shared data: Juice (11) lies under Drinks (10) in warehouse 1, and Bread (12) stands alone in
// warehouse 2. Goods 100 and 101 belong to Juice; 102 belongs to Bread and shows whether a command
// reached beyond its group.
class GroupFixture : public testing::Test {
 protected:
  // services_ is built on the database of database_, so database_ has to stay declared before it.
  GroupFixture() : services_(database_.db()) {
    services_.logs = shell::Logs(database_.folder());
    services_.session.user_name = QStringLiteral("anna");
    db().exec(QStringLiteral("INSERT INTO TSKLAD (FID, FKOD, FDESCR, FMOL) VALUES (1, '1', 'Main', '')"));
    db().exec(QStringLiteral("INSERT INTO TSKLAD (FID, FKOD, FDESCR, FMOL) VALUES (2, '2', 'Second', '')"));
    addGroup(10, "Drinks", 0, "л", 1);
    addGroup(11, "Juice", 10, "л", 1);
    addGroup(12, "Bread", 0, "кг", 2);
    addGoods(100, 11, "old");
    addGoods(101, 11, nullptr);
    addGoods(102, 12, "x");
    db().commit();
  }

  shell::Db& db() { return database_.db(); }

  void addGroup(int fid, const char* name, int parent, const char* unit, int sklad, int fud = 0) {
    db().exec(QStringLiteral("INSERT INTO TPGROUP (FID, FKOD, FDESCR, FUD, FSKLAD, FIZM, FPARENT) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?)"),
              {fid, QString::number(fid), QString::fromUtf8(name), fud, sklad, QString::fromUtf8(unit), parent});
  }
  // A null fsrok is bound as SQL NULL and not as empty text, which gives item 101 a property
  // column with nothing in it. The discount limit starts at 5.
  void addGoods(int fid, int group, const char* fsrok) {
    db().exec(
        QStringLiteral("INSERT INTO TNOMENKL (FID, FKOD, FGROUP, FDESCR, FSROK, FSKIDKA) VALUES (?, ?, ?, ?, ?, 5)"),
        {fid, QString::number(fid), group, QStringLiteral("g%1").arg(fid),
         fsrok ? QVariant(QString::fromUtf8(fsrok)) : QVariant(QMetaType(QMetaType::QString))});
  }
  // Names of tables and columns cannot be bound as values, so they are pasted into the statement;
  // only literals from the tests belong here. The key is bound.
  QVariant column(const char* table, const char* column, int fid) {
    return db().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE FID=?").arg(QLatin1String(column), QLatin1String(table)),
                       {fid});
  }
  // Groups of goods 100, 101 and 102 in this order, so the seeded state reads "11,11,12".
  QString groupsOfGoods() {
    QSqlQuery query = db().exec(QStringLiteral("SELECT FGROUP FROM TNOMENKL ORDER BY FID"));
    QStringList groups;
    while (query.next()) groups << query.value(0).toString();
    return groups.join(u',');
  }

  testsupport::TestDatabase database_;
  shell::ShellServices services_;
};

// ---- The group commands of the goods list ---------------------------------

using GroupCommands = GroupFixture;

// The first argument is the group that receives the goods, the second the one that is emptied.
// Blanks around a key are accepted, but the rest must be a number: "1 or 1=1" is refused as a
// whole instead of being read as 1. Target 999 is a number and fails later, as no such group
// exists.
TEST_F(GroupCommands, MergeBindsTypedKeysAndRefusesWhatIsNoGroup) {
  struct Case {
    const char* name;
    const char* target;
    const char* source;
    GroupCommandStatus status;
    const char* groupsAfter;
  };
  const Case cases[] = {
      {"moves all goods of the source", "12", " 11 ", GroupCommandStatus::Done, "12,12,12"},
      {"statement text is no key", "12", "1 or 1=1", GroupCommandStatus::NotANumber, "11,11,12"},
      {"quote in a key", "12'", "11", GroupCommandStatus::NotANumber, "11,11,12"},
      {"empty answer (Cancel)", "", "11", GroupCommandStatus::NotANumber, "11,11,12"},
      {"target names no group", "999", "11", GroupCommandStatus::UnknownGroup, "11,11,12"},
      {"into itself", "11", "11", GroupCommandStatus::SameGroup, "11,11,12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first case moves goods 100 and 101 to group 12, so the start is restored and committed
    // before each case.
    db().exec(QStringLiteral("UPDATE TNOMENKL SET FGROUP=11 WHERE FID IN (100, 101)"));
    db().exec(QStringLiteral("UPDATE TNOMENKL SET FGROUP=12 WHERE FID=102"));
    db().commit();
    catalog::GroupCommands commands(services_);
    const auto result = commands.mergeGroups(QString::fromUtf8(c.target), QString::fromUtf8(c.source));
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(groupsOfGoods(), QString::fromUtf8(c.groupsAfter));
  }
  EXPECT_TRUE(GroupStore(db()).read(11).has_value()) << "the emptied source group stays";
}

// Accepted are numbers from 0 to 100, with a comma as decimal point, so "7,5" stores 7.5. An empty
// answer is refused and does not count as 0, which is a valid limit of its own.
TEST_F(GroupCommands, DiscountLimitTakesOnlyAPercentAndLogs) {
  struct Case {
    const char* typed;
    GroupCommandStatus status;
    double stored;
  };
  const Case cases[] = {
      {"15", GroupCommandStatus::Done, 15},
      {"7,5", GroupCommandStatus::Done, 7.5},
      {"0", GroupCommandStatus::Done, 0},
      {"", GroupCommandStatus::NotANumber, 5},
      {"101", GroupCommandStatus::NotANumber, 5},
      {"-3", GroupCommandStatus::NotANumber, 5},
      {"1' or '1'='1", GroupCommandStatus::NotANumber, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Back to 5 for each case, so a refused entry shows as 5 and not as the value stored by the
    // case before.
    db().exec(QStringLiteral("UPDATE TNOMENKL SET FSKIDKA=5"));
    db().commit();
    catalog::GroupCommands commands(services_);
    EXPECT_EQ(commands.setDiscountLimit(11, QString::fromUtf8(c.typed), true).status, c.status);
    EXPECT_DOUBLE_EQ(column("TNOMENKL", "FSKIDKA", 100).toDouble(), c.stored);
    EXPECT_DOUBLE_EQ(column("TNOMENKL", "FSKIDKA", 101).toDouble(), c.stored);
    EXPECT_DOUBLE_EQ(column("TNOMENKL", "FSKIDKA", 102).toDouble(), 5) << "another group's goods";
  }
  QFile log(services_.logs.eventLogPath());
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(log.readAll());
  // Three of the seven entries are accepted (15, 7.5 and 0) and each writes one line; the refused
  // ones leave no trace in the log.
  EXPECT_EQ(text.count(QStringLiteral(" group-11 ")), 3) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("anna")));
  // The operation and the user are named with the goods card's texts.
  EXPECT_EQ(text.count(QStringLiteral("Изменен предел скидки в процентах group-11   Пользователь= anna")), 3)
      << text.toStdString();
}

TEST_F(GroupCommands, PropertyTagIsAppendedToEveryGoodsItemOrToNone) {
  catalog::GroupCommands commands(services_);
  EXPECT_EQ(commands.appendPropertyTag(11, QStringLiteral("  ")).status, GroupCommandStatus::EmptyTag);
  EXPECT_EQ(column("TNOMENKL", "FSROK", 100).toString().trimmed(), QStringLiteral("old"));

  // The tag is added between semicolons: "old" becomes "old;mar'ka;", and the NULL of item 101
  // counts as empty and becomes ";mar'ka;". The quote has to arrive in the column as typed.
  EXPECT_EQ(commands.appendPropertyTag(11, QStringLiteral("mar'ka")).status, GroupCommandStatus::Done);
  EXPECT_EQ(column("TNOMENKL", "FSROK", 100).toString().trimmed(), QStringLiteral("old;mar'ka;"));
  EXPECT_EQ(column("TNOMENKL", "FSROK", 101).toString().trimmed(), QStringLiteral(";mar'ka;"));
  EXPECT_EQ(column("TNOMENKL", "FSROK", 102).toString().trimmed(), QStringLiteral("x"));

  // One goods item has no room left: the whole group stays as it was.
  db().exec(QStringLiteral("UPDATE TNOMENKL SET FSROK=? WHERE FID=101"), {QString(175, u'a')});
  db().commit();
  // Item 101 would need 175 characters plus ";longtag;", 184 in all, which does not fit. Item 100
  // has room, so its unchanged text proves that the command is all or nothing.
  const auto result = commands.appendPropertyTag(11, QStringLiteral("longtag"));
  EXPECT_EQ(result.status, GroupCommandStatus::Failed);
  EXPECT_EQ(column("TNOMENKL", "FSROK", 100).toString().trimmed(), QStringLiteral("old;mar'ka;"));
  EXPECT_EQ(column("TNOMENKL", "FSROK", 101).toString().trimmed(), QString(175, u'a'));
}

// Deleting only sets FUD to 1. The row and the goods' references stay, which is what lets
// restoreGroup bring the group back by clearing the flag.
TEST_F(GroupCommands, DeleteAndRestoreTouchOnlyTheGroup) {
  catalog::GroupCommands commands(services_);
  EXPECT_EQ(commands.deleteGroup(11).status, GroupCommandStatus::Done);
  EXPECT_EQ(column("TPGROUP", "FUD", 11).toInt(), 1);
  EXPECT_EQ(groupsOfGoods(), QStringLiteral("11,11,12")) << "goods keep the deleted group's key";
  EXPECT_EQ(GroupStore(db()).liveGroups().size(), 2u);
  EXPECT_EQ(commands.restoreGroup(11).status, GroupCommandStatus::Done);
  EXPECT_EQ(column("TPGROUP", "FUD", 11).toInt(), 0);
}

// ---- The group editor -----------------------------------------------------

class GroupEditor : public GroupFixture {
 protected:
  // Messages and saved keys are collected in lists instead of being shown. The warehouse setting
  // is assigned after the editor is built, so the editor has to read it when it opens a group.
  GroupEditor() {
    shell::FormEnvironment environment;
    environment.showMessage = [this](const QString& text) { messages_ << text; };
    editor_ = std::make_unique<Tf_e_gr>(environment, services_);
    editor_->setSavedHook([this](int fid) { savedKeys_ << fid; });
    services_.settings.sklad = QStringLiteral("2");
  }

  std::unique_ptr<Tf_e_gr> editor_;
  QStringList messages_;
  QList<int> savedKeys_;
};

TEST_F(GroupEditor, NewGroupTakesKeyAsCodeCurrentWarehouseAndChosenParent) {
  editor_->openNew();
  const int fid = editor_->groupFid();
  EXPECT_EQ(editor_->e_group_name->text(), QStringLiteral("Введите наименование"));
  EXPECT_EQ(editor_->DBEdit2->text(), QStringLiteral("Second"));
  // isVisibleTo reports the button's own state relative to the form, so the check does not depend
  // on the form being on screen.
  EXPECT_TRUE(editor_->SpeedButton4->isVisibleTo(editor_.get()));
  editor_->e_group_name->setText(QStringLiteral("  Tea's  "));
  editor_->ComboBox1->setCurrentText(QStringLiteral("кг"));
  ASSERT_TRUE(editor_->selectParent(10));
  editor_->CheckBox1->setChecked(true);
  // A real click, so the connection of the button to its handler is covered too; several tests
  // below call the handler directly.
  QTest::mouseClick(editor_->SpeedButton4, Qt::LeftButton);

  const auto group = GroupStore(db()).read(fid);
  ASSERT_TRUE(group);
  // The key handed out by openNew is the key stored, and its text is also the group's code.
  EXPECT_EQ(group->fkod, QString::number(fid));
  EXPECT_EQ(group->fdescr, QStringLiteral("Tea's"));
  EXPECT_EQ(group->fsklad, 2);
  EXPECT_EQ(group->fizm, QStringLiteral("кг"));
  EXPECT_EQ(group->fparent, 10);
  EXPECT_EQ(messages_.last(), QStringLiteral("Записано!"));
  EXPECT_EQ(savedKeys_, QList<int>{fid});
  EXPECT_EQ(editor_->mode(), Tf_e_gr::Mode::Closed);
}

// The check box decides, not the selection: Bread is chosen in the grid, but with the box cleared
// the parent is stored as 0.
TEST_F(GroupEditor, ParentIsZeroWhenTheBoxIsClearWhateverTheGridShows) {
  editor_->openNew();
  editor_->e_group_name->setText(QStringLiteral("Top"));
  editor_->selectParent(12);
  editor_->CheckBox1->setChecked(false);
  editor_->SpeedButton4Click();
  EXPECT_EQ(GroupStore(db()).read(editor_->groupFid())->fparent, 0);
}

TEST_F(GroupEditor, RenamingKeepsTheGroupsOwnUnitParentAndWarehouse) {
  // The box shows another unit before: a change must not carry it over.
  editor_->openNew();
  editor_->ComboBox1->setCurrentText(QStringLiteral("м3"));
  editor_->close();

  ASSERT_TRUE(editor_->openChange(11));
  EXPECT_EQ(editor_->ComboBox1->currentText(), QStringLiteral("л"));
  EXPECT_TRUE(editor_->CheckBox1->isChecked());
  editor_->e_group_name->setText(QStringLiteral("Juice 'fresh'"));
  // Only the name was edited, so unit, parent and warehouse must come back as loaded from group
  // 11. The warehouse stays 1 although the setting names 2, which applies to new groups.
  editor_->SpeedButton5Click();

  const auto group = GroupStore(db()).read(11);
  EXPECT_EQ(group->fdescr, QStringLiteral("Juice 'fresh'"));
  EXPECT_EQ(group->fizm, QStringLiteral("л"));
  EXPECT_EQ(group->fparent, 10);
  EXPECT_EQ(group->fsklad, 1);
  EXPECT_EQ(group->fkod, QStringLiteral("11"));
  EXPECT_EQ(messages_.last(), QStringLiteral("Изменено"));
}

// Parent 20 is itself deleted, so saving must carry over the loaded key rather than fall back to
// 0. Saving also clears the deleted mark of group 21.
TEST_F(GroupEditor, ChangeKeepsADeletedParentAndRestoresADeletedGroup) {
  addGroup(20, "Old parent", 0, "шт.", 1, 1);
  addGroup(21, "Orphan", 20, "шт.", 1, 1);
  db().commit();
  ASSERT_TRUE(editor_->openChange(21));
  EXPECT_FALSE(editor_->selectParent(21)) << "a group is not offered as its own parent";
  editor_->SpeedButton5Click();
  const auto group = GroupStore(db()).read(21);
  EXPECT_EQ(group->fparent, 20);
  EXPECT_EQ(group->fud, 0);
}

TEST_F(GroupEditor, FailedChangeSaysSoAndStaysOpen) {
  ASSERT_TRUE(editor_->openChange(12));
  // A name of 101 characters is refused. The editor stays in change mode, so the entry can be
  // corrected.
  editor_->e_group_name->setText(QString(101, u'n'));
  editor_->SpeedButton5Click();
  EXPECT_EQ(messages_.last(), QStringLiteral("Неверный формат наименования"));
  EXPECT_EQ(editor_->mode(), Tf_e_gr::Mode::Change);
  EXPECT_EQ(GroupStore(db()).read(12)->fdescr, QStringLiteral("Bread"));

  // A group that cannot be read says why; a missing one opens nothing.
  messages_.clear();
  EXPECT_FALSE(editor_->openChange(99));
  EXPECT_TRUE(messages_.isEmpty());
  // With the database closed the read itself fails, and that is reported, unlike the missing group
  // 99 above, which is silent.
  db().close();
  EXPECT_FALSE(editor_->openChange(12));
  EXPECT_EQ(messages_.size(), 1);
}

// The warehouse field opens the picker only while msklad is set. The picked row then replaces the
// warehouse that openNew took from the settings, so "Second" becomes "Main".
TEST_F(GroupEditor, WarehouseChoiceOnlyWithSeveralWarehouses) {
  catalog::Tf_sklad picker(shell::FormEnvironment{}, services_);
  editor_->setWarehousePicker(&picker);
  editor_->openNew();
  services_.settings.msklad = false;
  QTest::mouseClick(editor_->DBEdit2, Qt::LeftButton);
  EXPECT_FALSE(picker.isVisible());

  services_.settings.msklad = true;
  editor_->DBEdit2Click();
  EXPECT_TRUE(picker.isVisible());
  EXPECT_EQ(services_.session.sklad_caller, 24);
  picker.DBGrid1CellClick(0);  // by name: "Main"
  EXPECT_EQ(editor_->skladFid(), 1);
  EXPECT_EQ(editor_->DBEdit2->text(), QStringLiteral("Main"));
}

// ---- The group tree ---------------------------------------------------------

QString shape(const std::vector<catalog::GroupTreeNode>& nodes) {
  // Writes a tree as text: a leaf is its name, a node with children is name(children), and
  // siblings are parted by a blank. C under B with child A reads "B(C(A))".
  QStringList parts;
  for (const auto& node : nodes)
    parts << (node.children.empty() ? node.name : node.name + u'(' + shape(node.children) + u')');
  return parts.join(u' ');
}

// Nesting goes by key alone. A parent may come after its child in the rows, and two parents may
// share a name. A group whose parent is absent, is itself or closes a loop is put at the top, so
// it does not drop out of the tree. Groups 1 and 2 name each other and both stand at the top,
// while group 4 still hangs under 1.
TEST(GroupTree, NestsByParentKeyWhateverTheNamesAndOrder) {
  using R = catalog::GroupRow;
  struct Case {
    const char* name;
    std::vector<R> rows;  // in name order, as the list reads them
    const char* tree;
  };
  auto row = [](int fid, const char* name, int parent) {
    R r;
    r.fid = fid;
    r.fdescr = QString::fromUtf8(name);
    r.fparent = parent;
    return r;
  };
  const Case cases[] = {
      {"empty", {}, ""},
      {"grandchild sorting before its parent", {row(3, "A", 2), row(1, "B", 0), row(2, "C", 1)}, "B(C(A))"},
      {"two parents of one name keep their own children",
       {row(1, "Same", 0), row(2, "Same", 0), row(3, "x", 1), row(4, "y", 2)},
       "Same(x) Same(y)"},
      {"parent not live", {row(5, "Orphan", 99)}, "Orphan"},
      {"own parent and a loop stand at the top",
       {row(1, "Loop a", 2), row(2, "Loop b", 1), row(3, "Self", 3), row(4, "Under a", 1)},
       "Loop a(Under a) Loop b Self"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shape(catalog::buildGroupTree(c.rows)), QString::fromUtf8(c.tree));
  }
}

// Without a group nothing is bound. With group and unit the values must follow the order of the
// two question marks, group first.
TEST(GroupTree, GoodsQueryBindsGroupAndUnit) {
  const auto all = catalog::groupGoodsQuery(std::nullopt);
  EXPECT_TRUE(all.values.isEmpty());
  const auto byUnit = catalog::groupGoodsQuery(7, QStringLiteral("кг"));
  EXPECT_EQ(byUnit.values, (QVariantList{7, QStringLiteral("кг")}));
  EXPECT_EQ(byUnit.sql.count(u'?'), 2);
}

using GroupTreeWindow = GroupFixture;

TEST_F(GroupTreeWindow, EnterTogglesTheGoodsListFilter) {
  catalog::Tf_gfiltr tree(shell::FormEnvironment{}, services_);
  bool on = false;
  QList<int> applied;  // -1: all goods
  // The window does not hold the filter itself. It asks the goods list for its current group and
  // whether the filter is on, then hands over a group, or nothing to show all goods.
  tree.setTarget({[] { return 12; }, [&] { return on; },
                  [&](std::optional<int> group) {
                    applied << group.value_or(-1);
                    on = group.has_value();
                  }});
  // Called before fill(), when the tree has no node to choose; it must not touch the goods list.
  tree.choose();
  EXPECT_TRUE(applied.isEmpty()) << "no node selected";

  tree.fill();
  ASSERT_EQ(tree.tv1->topLevelItemCount(), 3);  // Groups, Bread, Drinks(Juice)
  EXPECT_EQ(tree.tv1->topLevelItem(0)->text(0), QStringLiteral("Groups"));
  QTreeWidgetItem* juice = tree.tv1->topLevelItem(2)->child(0);
  ASSERT_NE(juice, nullptr);
  EXPECT_EQ(juice->text(0), QStringLiteral("Juice"));

  tree.tv1->setCurrentItem(juice);
  // The first Enter finds the filter off and applies group 11; the second finds it on and removes
  // it, recorded as -1. The menu text names what the next choice will do, so it offers to switch
  // the filter on again.
  QTest::keyClick(tree.tv1, Qt::Key_Return);
  QTest::keyClick(tree.tv1, Qt::Key_Return);
  EXPECT_EQ(tree.MenuItem1->text(), QStringLiteral("Вкл.фильтр по группе"));
  // The top node stands for no group of its own, so with the filter off the current group of the
  // goods list, 12, is applied.
  tree.tv1->setCurrentItem(tree.tv1->topLevelItem(0));
  tree.choose();
  EXPECT_EQ(applied, (QList<int>{11, -1, 12})) << "\"Groups\" takes the goods list's current group";
  EXPECT_EQ(tree.MenuItem1->text(), QStringLiteral("Откл.фильтр по группе"));
}

}  // namespace

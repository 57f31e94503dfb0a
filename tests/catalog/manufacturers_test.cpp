/*
 * Exercises the TPROIZV manufacturers table on two levels: first the store that checks and writes
 * rows, then the window whose edits, grid and menu items drive it. Each test gets a fresh fixture
 * with its own test database, and most results are read back by SQL rather than trusted from
 * return values. The window never opens a dialog here: its messages, yes/no questions and file
 * choices go to callbacks that record them and answer from fixture fields. Rows seeded behind the
 * window's back become visible only once it reads the table again, so tests seed first and then
 * open or reload.
 */
#include "catalog/manufacturer_store.h"
#include "catalog/ui/proizv.h"
#include "shell/shell_services.h"
#include "support/qt_printers.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTest>
#include <array>
#include <memory>

using catalog::ManufacturerAdd;
using catalog::ManufacturerChange;
using catalog::ManufacturerInput;
using catalog::ManufacturerStore;
using catalog::Tf_proizv;

namespace {

class ManufacturerStoreTest : public testing::Test {
 protected:
  // Every store test starts with one live row: name, INN, OKPO, KPP in that order, with OKPO left
  // empty. EXPECT is used because ASSERT contains a return statement that a constructor cannot
  // take.
  ManufacturerStoreTest() : store_(db()) {
    EXPECT_EQ(
        store_.add({QStringLiteral("Завод"), QStringLiteral("7701234567"), QString(), QStringLiteral("770101001")}),
        ManufacturerAdd::Added);
  }
  shell::Db& db() { return database_.db(); }
  int total() { return db().scalar(QStringLiteral("select count(*) from TPROIZV")).toInt(); }

  // Must stay above store_: members are built in declaration order, and store_ is initialised from
  // db(), which reaches into database_.
  testsupport::TestDatabase database_;
  ManufacturerStore store_;
};

struct AddCase {
  const char* name;
  const char* inn;
  ManufacturerAdd expected;
};
// GoogleTest finds this by argument-dependent lookup and uses it to label the parameter; without
// it the struct would be shown as raw bytes.
void PrintTo(const AddCase& c, std::ostream* os) { *os << c.name << " / " << c.inn; }

class ManufacturerAddCase : public ManufacturerStoreTest, public testing::WithParamInterface<AddCase> {};

// Each case runs against a fresh fixture holding only INN 7701234567. A blank name is refused, and
// a blank INN gives the same answer as a duplicate.
TEST_P(ManufacturerAddCase, ChecksNameThenExactInn) {
  EXPECT_EQ(store_.add({QString::fromUtf8(GetParam().name), QString::fromUtf8(GetParam().inn), {}, {}}),
            GetParam().expected);
}

// The INN is compared whole, after trimming: " 7701234567 " collides with the fixture's row, while
// 770123 (shorter) and 77012345678 (one digit longer) do not. The last name carries both kinds of
// quote, to show they reach the SQL as data.
INSTANTIATE_TEST_SUITE_P(ManufacturerCases, ManufacturerAddCase,
                         testing::Values(AddCase{"  ", "1", ManufacturerAdd::EmptyName},
                                         AddCase{"Б", "", ManufacturerAdd::InnNotUnique},
                                         AddCase{"Б", " 7701234567 ", ManufacturerAdd::InnNotUnique},
                                         AddCase{"Б", "770123", ManufacturerAdd::Added},  // a prefix is another INN
                                         AddCase{"O'Neil \"Б\"", "77012345678", ManufacturerAdd::Added}));

// Deleting only marks the row: list(false) hides it, list(true) still returns it, and its INN
// stays taken, so a restored row cannot meet a duplicate.
TEST_F(ManufacturerStoreTest, DeletedRowsStillHoldTheirInn) {
  const int fid = store_.list(false).at(0).fid;
  store_.setDeleted(fid, true);
  EXPECT_TRUE(store_.list(false).empty());
  EXPECT_EQ(store_.list(true).size(), 1u);
  EXPECT_EQ(store_.add({QStringLiteral("Другой"), QStringLiteral("7701234567"), {}, {}}),
            ManufacturerAdd::InnNotUnique);
  store_.setDeleted(fid, false);
  store_.change(fid, {QStringLiteral("O'Neil"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
  EXPECT_EQ(store_.list(false).at(0).fdescr.trimmed(), QStringLiteral("O'Neil"));
}

// Changing refused a filled INN check: an emptied INN or another's was stored.
TEST_F(ManufacturerStoreTest, ChangeChecksTheInnAsAddingDoes) {
  // A second row is needed so that changing it can collide with the fixture's INN.
  ASSERT_EQ(store_.add({QStringLiteral("Другой"), QStringLiteral("5000"), {}, {}}), ManufacturerAdd::Added);
  const int fid = db().scalar(QStringLiteral("select FID from TPROIZV where FINN='5000'")).toInt();
  const struct {
    const char* inn;
    ManufacturerChange expected;
    const char* stored;
  } cases[] = {{"", ManufacturerChange::InnNotUnique, "5000"},
               {"   ", ManufacturerChange::InnNotUnique, "5000"},
               {" 7701234567", ManufacturerChange::InnNotUnique, "5000"},  // the other's, deleted or not
               {"5000", ManufacturerChange::Changed, "5000"},              // its own
               {"770123", ManufacturerChange::Changed, "770123"}};         // a prefix is another INN
  // The cases run in order on the same row. Refusals must leave 5000 in place for the own-INN case
  // to mean anything, so the case that really replaces the INN comes last.
  for (const auto& c : cases) {
    EXPECT_EQ(store_.change(fid, {QStringLiteral("Другой"), QString::fromUtf8(c.inn), {}, {}}), c.expected) << c.inn;
    EXPECT_EQ(db().scalar(QStringLiteral("select trim(FINN) from TPROIZV where FID=?"), {fid}).toString(),
              QString::fromUtf8(c.stored))
        << c.inn;
  }
  // Changing never inserts: still the fixture's row and the one added above.
  EXPECT_EQ(total(), 2);
}

TEST_F(ManufacturerStoreTest, AnEmptyOkpoIsStoredAlikeByAddingAndChanging) {
  ASSERT_EQ(store_.add({QStringLiteral("Другой"), QStringLiteral("5000"), QStringLiteral("123"), {}}),
            ManufacturerAdd::Added);
  const int changed = db().scalar(QStringLiteral("select FID from TPROIZV where FINN='5000'")).toInt();
  // Blanks replace a filled OKPO, so the change has to overwrite 123 and not merely skip the
  // field.
  ASSERT_EQ(store_.change(changed, {QStringLiteral("Другой"), QStringLiteral("5000"), QStringLiteral("  "), {}}),
            ManufacturerChange::Changed);
  // NULL and empty text both turn into an empty QString on the client, so the server tells them
  // apart: NULL comes back as the word NULL, empty text as [].
  QSqlQuery rows = db().exec(
      QStringLiteral("select iif(FOKPO is null, 'NULL', '[' || trim(FOKPO) || ']') from TPROIZV order by FID"));
  QStringList stored;
  while (rows.next()) stored << rows.value(0).toString();
  // The fixture's row was added with an empty OKPO: both hold the empty text, not NULL.
  EXPECT_EQ(stored, (QStringList{QStringLiteral("[]"), QStringLiteral("[]")}));
}

TEST_F(ManufacturerStoreTest, ListRoundTripInUtf8) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("list.txt"));
  // Both file calls return the error text, and an empty string means success.
  ASSERT_EQ(ManufacturerStore::writeListFile(path, store_.exportLines()), QString());
  QStringList lines;
  ASSERT_EQ(ManufacturerStore::readListFile(path, lines), QString());
  // A list line runs INN;KPP;name; which is not the order of ManufacturerInput, and it leaves OKPO
  // out.
  EXPECT_EQ(lines, QStringList{QStringLiteral("7701234567;770101001;Завод;")});

  // Of the four lines only 500;501 is added, even without its closing semicolon. The first repeats
  // the fixture's INN and the last repeats one added by this same import, giving two skipped; the
  // blank line is in neither count.
  const auto result = store_.importLines({QStringLiteral("7701234567;1;Дубль;"), QStringLiteral("  "),
                                          QStringLiteral("500;501;Ёлка"), QStringLiteral("500;;Повтор;")},
                                         QStringLiteral("list.txt"));
  EXPECT_EQ(result.error, QString());
  EXPECT_EQ(result.added, 1);
  EXPECT_EQ(result.skipped, 2);
  const auto rows = store_.list(false);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].fokpo.trimmed(), QString());
  // QString treats null and empty as equal, so the comparison above passes for both; only isNull
  // shows that the import stored empty text.
  EXPECT_FALSE(rows[1].fokpo.isNull());
}

// An import is all or nothing: the first line is valid on its own, yet the malformed second one
// keeps it out too, and only the fixture's row remains.
TEST_F(ManufacturerStoreTest, BadListNamesLineAndStoresNothing) {
  const auto result =
      store_.importLines({QStringLiteral("600;1;A;"), QStringLiteral("no separators")}, QStringLiteral("Файл m.txt"));
  // Lines are counted from 1, and the file name in the message is the one passed to importLines.
  EXPECT_EQ(result.error, QStringLiteral("Файл m.txt, строка 2: ожидается \"ИНН;КПП;Наименование;\""));
  EXPECT_EQ(total(), 1);

  QTemporaryDir dir;
  QFile file(dir.filePath(QStringLiteral("cp.txt")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The byte after \xc7 is not a UTF-8 continuation byte, so decoding has to fail.
  file.write("1;2;\xc7\xe0\xe2\xee\xe4;\n");  // Windows-1251
  file.close();
  QStringList lines;
  // The message gives the file's name without its folder.
  EXPECT_EQ(ManufacturerStore::readListFile(file.fileName(), lines),
            QStringLiteral("Файл cp.txt не в кодировке UTF-8"));
}

// ---------------------------------------------------------------------------

class ManufacturerWindow : public testing::Test {
 protected:
  // Tests that need other rights pass them to openFromMenu; the 7 here is only what the session
  // starts with.
  ManufacturerWindow() : services_(database_.db()) {
    services_.session.rights = 7;
    shell::FormEnvironment environment;
    environment.showMessage = [this](const QString& text) { messages_ << text; };
    window_ = std::make_unique<Tf_proizv>(environment, services_);
    // The callback reads answer_ at the moment of the question, so a test can switch between yes
    // and no while the window is alive.
    window_->setQuestion([this](const QString& caption, const QString& text) {
      questions_ << caption + u'|' + text;
      return answer_;
    });
    // Records which kind of choice was asked for. chosen_ starts empty, which the window takes as
    // a cancelled dialog.
    window_->setChooseFile([this](bool saving) {
      files_ << (saving ? QStringLiteral("save") : QStringLiteral("open"));
      return chosen_;
    });
  }

  shell::Db& db() { return database_.db(); }
  // Expected texts come from the same message source the window is given, so tests compare message
  // numbers and not wording.
  QString mess(int number) { return services_.messages.mess(17, number); }
  // Writes through a separate store, so an open window does not notice. A failed ASSERT leaves
  // only this helper, and the calling test goes on.
  void seed(std::initializer_list<std::array<const char*, 2>> rows) {
    ManufacturerStore store(db());
    for (const auto& row : rows)
      ASSERT_EQ(store.add({QString::fromUtf8(row[0]), QString::fromUtf8(row[1]), {}, {}}), ManufacturerAdd::Added);
  }
  // The texts of one grid column from top to bottom, in the order the operator sees them.
  QStringList listed(int column) {
    QStringList values;
    for (int row = 0; row < window_->DBGrid1->model()->rowCount(); ++row)
      values << window_->DBGrid1->model()->index(row, column).data().toString();
    return values;
  }
  // A column name cannot be a bound parameter, so it is pasted into the statement; the INN is
  // bound.
  QVariant field(const QString& column, const QString& inn) {
    return db().scalar(QStringLiteral("select trim(%1) from TPROIZV where FINN=?").arg(column), {inn});
  }

  testsupport::TestDatabase database_;
  shell::ShellServices services_;
  // Declared after database_ and services_, so the window is destroyed before the objects it works
  // on.
  std::unique_ptr<Tf_proizv> window_;
  QStringList messages_;
  QStringList questions_;
  QStringList files_;
  QString chosen_;
  bool answer_ = true;
};

TEST_F(ManufacturerWindow, AddChangeDeleteAndRestoreThroughTheWindow) {
  window_->openFromMenu(7, {10, 20});
  // Opening from the menu puts the window 35 pixels below the given point: 20 + 35 = 55, with x
  // unchanged.
  EXPECT_EQ(window_->pos(), QPoint(10, 55));
  window_->Edit1->setText(QStringLiteral("Завод \"Ёлка\""));
  window_->Edit2->setText(QStringLiteral("7701"));
  window_->Edit3->setText(QStringLiteral("123"));
  window_->Edit4->setText(QStringLiteral("770101001"));
  window_->SpeedButton1->click();
  EXPECT_EQ(field(QStringLiteral("FDESCR"), QStringLiteral("7701")).toString(), QStringLiteral("Завод \"Ёлка\""));
  EXPECT_EQ(field(QStringLiteral("FUD"), QStringLiteral("7701")).toInt(), 0);
  EXPECT_EQ(listed(0), QStringList{QStringLiteral("Завод \"Ёлка\"")});

  window_->SpeedButton1->click();  // the same INN again
  window_->Edit1->setText(QStringLiteral(" "));
  // The INN is still unacceptable here, yet the answer is about the name, so the name is checked
  // first.
  window_->SpeedButton1->click();
  EXPECT_EQ(messages_, (QStringList{mess(8), mess(9)}));
  messages_.clear();

  // Selecting the row fills the DBEdit fields; SpeedButton2 then writes those fields back to that
  // row.
  window_->selectRow(0);
  window_->DBEdit1->setText(QStringLiteral("O'Neil"));
  window_->SpeedButton2->click();
  EXPECT_EQ(field(QStringLiteral("FDESCR"), QStringLiteral("7701")).toString(), QStringLiteral("O'Neil"));

  // A refused question must leave FUD at 0 and show no message.
  answer_ = false;
  window_->m_del->trigger();
  EXPECT_EQ(field(QStringLiteral("FUD"), QStringLiteral("7701")).toInt(), 0);
  EXPECT_TRUE(messages_.isEmpty());
  answer_ = true;
  window_->m_del->trigger();
  EXPECT_EQ(field(QStringLiteral("FUD"), QStringLiteral("7701")).toInt(), 1);
  EXPECT_TRUE(listed(0).isEmpty());

  // Works as a toggle: deleted rows appear and the item's text becomes mess(6); the second trigger
  // hides them again and brings mess(7).
  window_->m_sh_del->trigger();
  EXPECT_EQ(window_->m_sh_del->text(), mess(6));
  EXPECT_EQ(listed(0), QStringList{QStringLiteral("O'Neil")});
  // The deleted row has to be listed first, since restoring acts on the row under the cursor.
  window_->m_bdel->trigger();
  EXPECT_EQ(field(QStringLiteral("FUD"), QStringLiteral("7701")).toInt(), 0);
  window_->m_sh_del->trigger();
  EXPECT_EQ(window_->m_sh_del->text(), mess(7));
  EXPECT_EQ(listed(0), QStringList{QStringLiteral("O'Neil")});

  // Deleting asked twice, once refused and once accepted, and restoring asked once. Both use the
  // same question text under different captions.
  EXPECT_EQ(questions_, (QStringList{mess(4) + u'|' + mess(1), mess(4) + u'|' + mess(1), mess(2) + u'|' + mess(1)}));
  // One message for the deletion that went through and one for the restoring; the successful
  // change in between showed none.
  EXPECT_EQ(messages_, (QStringList{mess(5), mess(3)}));
}

// A name or a code wider than its column used to end in the database's
// "string right truncation"; the window now names the field and stores nothing.
TEST_F(ManufacturerWindow, TextsWiderThanTheirColumnsAreRefusedByName) {
  // This row is the target for the too-wide change further down, and its count of one proves that
  // no refused add was stored.
  seed({{"Старый", "5000"}});
  window_->openFromMenu(7, {});
  struct Case {
    QLineEdit* edit;
    QString text;
    const char* message;
  };
  const Case cases[] = {
      {window_->Edit1, QString(161, u'З'), "Поле «Наименование»: не более 160 знаков, введено 161"},
      {window_->Edit2, QStringLiteral("770123456789012345678"), "Поле «ИНН»: не более 20 знаков, введено 21"},
      {window_->Edit4, QString(25, u'1'), "Поле «КПП»: не более 20 знаков, введено 25"}};
  // Valid texts are put back before each case and then one edit is overwritten, so a message can
  // only come from the field under test.
  for (const Case& c : cases) {
    window_->Edit1->setText(QStringLiteral("Завод"));
    window_->Edit2->setText(QStringLiteral("7701"));
    window_->Edit4->clear();
    c.edit->setText(c.text);
    messages_.clear();
    window_->SpeedButton1->click();
    ASSERT_EQ(messages_.size(), 1);
    // Only the beginning is compared, because the window may add more text after the count.
    EXPECT_TRUE(messages_[0].startsWith(QString::fromUtf8(c.message))) << messages_[0].toStdString();
  }
  window_->selectRow(0);
  // The change path has the same limit as adding: 200 characters against 160.
  window_->DBEdit1->setText(QString(200, u'З'));
  messages_.clear();
  window_->SpeedButton2->click();
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_TRUE(messages_[0].startsWith(QStringLiteral("Поле «Наименование»: не более 160 знаков")))
      << messages_[0].toStdString();
  EXPECT_EQ(field(QStringLiteral("FDESCR"), QStringLiteral("5000")).toString(), QStringLiteral("Старый"));
  EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from TPROIZV")).toInt(), 1);

  // A list line as wide: named with its line, nothing stored.
  const auto result = ManufacturerStore(db()).importLines(
      {QStringLiteral("600;1;A;"), QStringLiteral("601;1;") + QString(161, u'Б') + u';'}, QStringLiteral("Файл m.txt"));
  // The row with INN 600 fits, but it is dropped together with the line that is one character too
  // wide.
  EXPECT_TRUE(result.error.startsWith(QStringLiteral("Файл m.txt, строка 2: Поле «Наименование»: не более 160 знаков")))
      << result.error.toStdString();
  EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from TPROIZV")).toInt(), 1);
}

struct ManufacturerRights {
  int rights;
  bool enabled;
};
void PrintTo(const ManufacturerRights& c, std::ostream* os) { *os << "rights " << c.rights; }

class ManufacturerWindowRights : public ManufacturerWindow, public testing::WithParamInterface<ManufacturerRights> {};

// The level passed on opening decides, not the 7 in the session. SpeedButton3 stays disabled at
// every level tested, because it also needs a loaded list.
TEST_P(ManufacturerWindowRights, GateTheChangingCommands) {
  window_->openFromMenu(GetParam().rights, {});
  for (QAction* item : {window_->m_del, window_->m_bdel}) EXPECT_EQ(item->isEnabled(), GetParam().enabled);
  for (QWidget* button : {window_->SpeedButton1, window_->SpeedButton2, window_->SpeedButton4})
    EXPECT_EQ(button->isEnabled(), GetParam().enabled) << button->objectName().toStdString();
  EXPECT_FALSE(window_->SpeedButton3->isEnabled());
  // Applying the same rights a second time must not flip the menu items.
  window_->applyRights(GetParam().rights);
  for (QAction* item : {window_->m_del, window_->m_bdel}) EXPECT_EQ(item->isEnabled(), GetParam().enabled);
}

// More is not simply better: 4 and 10 may change data, 12 may not.
INSTANTIATE_TEST_SUITE_P(ManufacturerLevels, ManufacturerWindowRights,
                         testing::Values(ManufacturerRights{1, false}, ManufacturerRights{3, false},
                                         ManufacturerRights{4, true}, ManufacturerRights{10, true},
                                         ManufacturerRights{12, false}));

// caller is the value of proizv_caller before the double click; of the values tried, only 1 means
// that a choice is awaited.
struct ChooseCase {
  int caller;
  bool chooses;
};
void PrintTo(const ChooseCase& c, std::ostream* os) { *os << "caller " << c.caller; }

class ManufacturerWindowChoose : public ManufacturerWindow, public testing::WithParamInterface<ChooseCase> {};

TEST_P(ManufacturerWindowChoose, DoubleClickHandsTheNameToTheGoodsCardOnce) {
  seed({{"Альфа", "1"}, {"Бета", "2"}});
  // The rows were seeded after the window was made, so the grid has to be read again before a row
  // can be clicked.
  window_->reloadList();
  window_->show();
  QStringList chosen;
  window_->setChooseHook([&chosen](const QString& name) { chosen << name; });
  services_.session.proizv_caller = GetParam().caller;
  // The click lands in column 2, yet the name from column 0 is handed over: the row counts, not
  // the cell.
  emit window_->DBGrid1->doubleClicked(window_->DBGrid1->model()->index(1, 2));
  EXPECT_EQ(chosen, GetParam().chooses ? QStringList{QStringLiteral("Бета")} : QStringList{});
  EXPECT_EQ(window_->isVisible(), !GetParam().chooses);
  // Choosing resets the caller to 0, so a further double click hands over nothing. Other values
  // are left as they were.
  EXPECT_EQ(services_.session.proizv_caller, GetParam().chooses ? 0 : GetParam().caller);
}

INSTANTIATE_TEST_SUITE_P(ManufacturerCallers, ManufacturerWindowChoose,
                         testing::Values(ChooseCase{1, true}, ChooseCase{0, false}, ChooseCase{2, false}));

TEST_F(ManufacturerWindow, MenuOpeningEndsTheChooseMode) {
  // Stands for a choice that was begun and never finished; opening from the menu must not inherit
  // it.
  services_.session.proizv_caller = 1;
  window_->openFromMenu(7, {});
  EXPECT_EQ(services_.session.proizv_caller, 0);
}

TEST_F(ManufacturerWindow, ChangeEditsFollowTheCursorSoSavingWritesTheRowUnderIt) {
  seed({{"Альфа", "1"}, {"Бета", "2"}, {"Гамма", "3"}});
  window_->openFromMenu(7, {});
  // Sorting by name fixes the rows as Альфа, Бета, Гамма, which the row numbers below rely on.
  emit window_->DBGrid1->horizontalHeader()->sectionClicked(0);
  const QModelIndex first = window_->DBGrid1->model()->index(0, 0);
  QTest::mouseClick(window_->DBGrid1->viewport(), Qt::LeftButton, {}, window_->DBGrid1->visualRect(first).center());
  ASSERT_EQ(window_->DBEdit1->text(), QStringLiteral("Альфа"));

  // Moving by keyboard must refill the edits just as the mouse click did.
  QTest::keyClick(window_->DBGrid1, Qt::Key_Down);
  ASSERT_EQ(window_->currentRowIndex(), 1);
  EXPECT_EQ(window_->DBEdit1->text(), QStringLiteral("Бета"));
  EXPECT_EQ(window_->DBEdit2->text(), QStringLiteral("2"));
  // Nothing was typed, so saving should leave both names alone. Edits still holding the first row
  // would show up here as a wrong name or a refused INN.
  window_->SpeedButton2->click();
  EXPECT_EQ(field(QStringLiteral("FDESCR"), QStringLiteral("1")).toString(), QStringLiteral("Альфа"));
  EXPECT_EQ(field(QStringLiteral("FDESCR"), QStringLiteral("2")).toString(), QStringLiteral("Бета"));

  // What the edits show for the row under the cursor is what it gets.
  QTest::keyClick(window_->DBGrid1, Qt::Key_End, Qt::ControlModifier);
  ASSERT_EQ(window_->currentRowIndex(), 2);
  window_->DBEdit3->setText(QStringLiteral("333"));
  window_->SpeedButton2->click();
  EXPECT_EQ(field(QStringLiteral("FOKPO"), QStringLiteral("3")).toString(), QStringLiteral("333"));
  EXPECT_EQ(field(QStringLiteral("FDESCR"), QStringLiteral("3")).toString(), QStringLiteral("Гамма"));
  // Exactly one row received the new OKPO, so the save did not spill over to others.
  EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from TPROIZV where FOKPO='333'")).toInt(), 1);
  EXPECT_TRUE(messages_.isEmpty());
}

TEST_F(ManufacturerWindow, ChangeRefusesAForeignInnAndBothPathsRefuseControlCharacters) {
  seed({{"Альфа", "1"}, {"Бета", "2"}});
  window_->openFromMenu(7, {});
  window_->Edit1->setText(QStringLiteral("Завод\tЁлка"));
  // INN 3 is free, so the tab in the name is the only reason to refuse.
  window_->Edit2->setText(QStringLiteral("3"));
  window_->SpeedButton1->click();
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_TRUE(messages_[0].contains(QStringLiteral("«Наименование»"))) << messages_[0].toStdString();
  EXPECT_TRUE(messages_[0].contains(QStringLiteral("табуляция")));
  EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from TPROIZV")).toInt(), 2);

  messages_.clear();
  window_->selectRow(0);
  // The opening order is not assumed: the test reads which INN the first row has and takes the
  // other one as foreign.
  const QString own = window_->DBEdit2->text().trimmed();
  const QString other = own == u"1" ? QStringLiteral("2") : QStringLiteral("1");
  window_->DBEdit1->setText(QStringLiteral("Новое имя"));
  window_->DBEdit2->setText(other);
  window_->SpeedButton2->click();
  window_->DBEdit2->setText(QString());
  window_->SpeedButton2->click();
  EXPECT_EQ(messages_, (QStringList{mess(8), mess(8)}));
  // The row's own INN goes back in, so that the line break in the KPP is the only thing left to
  // refuse.
  window_->DBEdit2->setText(own);
  window_->DBEdit4->setText(QStringLiteral("7701\n01001"));
  window_->SpeedButton2->click();
  ASSERT_EQ(messages_.size(), 3);
  EXPECT_TRUE(messages_[2].contains(QStringLiteral("«КПП»"))) << messages_[2].toStdString();
  // The new name stood in the edit through all three attempts, so a partial save would be found
  // here.
  EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from TPROIZV where FDESCR='Новое имя'")).toInt(), 0);
}

TEST_F(ManufacturerWindow, GoodsCardOpeningReadsTheListAndStandsOnTheCardsName) {
  struct Case {
    const char* cardText;
    const char* expected;  // nullptr: the first listed row
  };
  // The card's text is trimmed and matched as a beginning, so "  Бет " finds Бета. Empty or
  // unknown text falls back to the first listed row.
  const Case cases[] = {{"  Бет ", "Бета"}, {"Гамма", "Гамма"}, {"", nullptr}, {"Нет такого", nullptr}};
  bool seeded = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cardText);
    // Rows stored after the window was made: the opening reads the table.
    if (!seeded) seed({{"Гамма", "1"}, {"Альфа", "3"}, {"Бета", "2"}});
    seeded = true;
    services_.session.proizv_caller = 0;
    QStringList chosen;
    window_->showForGoods(QString::fromUtf8(c.cardText), {40, 70}, [&chosen](const QString& name) { chosen << name; });
    EXPECT_EQ(services_.session.proizv_caller, 1);
    EXPECT_TRUE(window_->isVisible());
    // Unlike opening from the menu, the point is used as given.
    EXPECT_EQ(window_->pos(), QPoint(40, 70));
    ASSERT_EQ(listed(0).size(), 3);
    // The fallback is taken from the grid itself, so the test does not depend on the list's
    // opening order.
    const QString expected = c.expected ? QString::fromUtf8(c.expected) : listed(0).value(0);
    const int row = window_->currentRowIndex();
    ASSERT_GE(row, 0);
    EXPECT_EQ(listed(0).value(row), expected);
    EXPECT_EQ(window_->DBEdit1->text(), expected);

    // Choosing hides the window and ends the choose mode, so each case opens it afresh.
    emit window_->DBGrid1->doubleClicked(window_->DBGrid1->model()->index(row, 0));
    EXPECT_EQ(chosen, QStringList{expected});
    EXPECT_FALSE(window_->isVisible());
    EXPECT_EQ(services_.session.proizv_caller, 0);
  }

  // The list keeps the order the operator gave it last.
  emit window_->DBGrid1->horizontalHeader()->sectionClicked(1);
  window_->showForGoods(QString(), {}, [](const QString&) {});
  // Sorted by INN 1, 2, 3, the names are not alphabetical, so this order can only come from the
  // title click.
  EXPECT_EQ(listed(0), (QStringList{QStringLiteral("Гамма"), QStringLiteral("Бета"), QStringLiteral("Альфа")}));
  EXPECT_TRUE(messages_.isEmpty());
}

TEST_F(ManufacturerWindow, TitlesSortByTheirColumnAndTypeAheadSearchesIt) {
  seed({{"Бета", "300"}, {"Альфа", "200"}, {"Гамма", "100"}});
  window_->openFromMenu(7, {});
  emit window_->DBGrid1->horizontalHeader()->sectionClicked(0);
  EXPECT_EQ(listed(0), (QStringList{QStringLiteral("Альфа"), QStringLiteral("Бета"), QStringLiteral("Гамма")}));
  emit window_->DBGrid1->horizontalHeader()->sectionClicked(1);
  EXPECT_EQ(listed(1), (QStringList{QStringLiteral("100"), QStringLiteral("200"), QStringLiteral("300")}));
  emit window_->DBGrid1->horizontalHeader()->sectionClicked(7);  // no such column: order kept
  EXPECT_EQ(listed(1), (QStringList{QStringLiteral("100"), QStringLiteral("200"), QStringLiteral("300")}));

  // The current cell's column is the one type-ahead searches. The list is still ordered by INN, so
  // Бета with 300 stands last, at row 2.
  window_->DBGrid1->setCurrentIndex(window_->DBGrid1->model()->index(0, 0));
  // The letters travel as the event's text with no key code, and each one extends the text typed
  // so far.
  for (const QChar c : QStringLiteral("Бе"))
    QTest::sendKeyEvent(QTest::Click, window_->DBGrid1, Qt::Key_unknown, QString(c), Qt::NoModifier);
  EXPECT_EQ(services_.session.typeAheadText, QStringLiteral("Бе"));
  EXPECT_EQ(window_->currentRowIndex(), 2);
  EXPECT_EQ(window_->DBEdit1->text(), QStringLiteral("Бета"));
  // While a search is under way whole rows are selected; Escape clears the typed text and returns
  // to single cells.
  EXPECT_EQ(window_->DBGrid1->selectionBehavior(), QAbstractItemView::SelectRows);
  QTest::keyClick(window_->DBGrid1, Qt::Key_Escape);
  EXPECT_TRUE(services_.session.typeAheadText.isEmpty());
  EXPECT_EQ(window_->DBGrid1->selectionBehavior(), QAbstractItemView::SelectItems);
}

TEST_F(ManufacturerWindow, ListFileIsWrittenAndLoadedThroughTheChosenFile) {
  seed({{"Завод", "7701"}});
  window_->openFromMenu(7, {});
  window_->MenuItem1->trigger();
  window_->MenuItem2->trigger();  // cancelled
  window_->SpeedButton4->click();
  // Three commands but two file questions: MenuItem2 asks where to save, SpeedButton4 what to
  // open, and MenuItem1 asks nothing.
  EXPECT_EQ(files_, (QStringList{QStringLiteral("save"), QStringLiteral("open")}));
  EXPECT_FALSE(window_->SpeedButton3->isEnabled());

  chosen_ = database_.folder() + QStringLiteral("proizv.txt");
  window_->MenuItem2->trigger();
  QFile file(chosen_);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The seeded row has no KPP, hence the two semicolons in a row.
  EXPECT_TRUE(file.readAll().startsWith(QStringLiteral("7701;;Завод;").toUtf8()));
  file.close();

  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(QStringLiteral("7701;1;Дубль;\n8800;880;Ёлка;\n").toUtf8());
  file.close();
  // Emptied first, so that the text checked below can only come from the file.
  window_->Memo1->clear();
  window_->SpeedButton4->click();
  EXPECT_EQ(window_->Memo1->toPlainText(), QStringLiteral("7701;1;Дубль;\n8800;880;Ёлка;"));
  EXPECT_TRUE(window_->SpeedButton3->isEnabled());
  // Imports the loaded list: 7701 is already known and skipped without a message, 8800 is added,
  // which makes two rows in the table and in the refreshed grid.
  window_->SpeedButton3->click();
  EXPECT_EQ(field(QStringLiteral("FDESCR"), QStringLiteral("8800")).toString(), QStringLiteral("Ёлка"));
  EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from TPROIZV")).toInt(), 2);
  EXPECT_EQ(listed(0).size(), 2);
  EXPECT_TRUE(messages_.isEmpty());
}

}  // namespace

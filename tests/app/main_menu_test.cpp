/*
 * Checks the main menu in two stages. The first works on plain data: the note functions record a
 * log-in, a settings load or the log-in window's creation in MenuInputs, and computeMenuState
 * turns that into the enabled flag, visibility and shortcuts of the items. The second installs the
 * menu on a real main window, applies such a state and triggers items or sends keys. The order of
 * the note calls matters, since later events override some earlier ones and leave others standing.
 * An item's own enabled flag is distinct from being reachable, which also depends on the group
 * above it.
 */
#include "app/main_menu.h"
#include "app/main_window.h"
#include "app/menu_table.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <ostream>

using app::MenuInputs;
using app::MenuState;
using app::UsersFile;

namespace {

// The rights table alone, without the mask of commands not built yet.
MenuInputs loggedIn(int rights, bool connected = true, bool spis = false) {
  MenuInputs inputs;
  // Must be emptied here: a default MenuInputs carries the list of commands without a window, and
  // those items would read as disabled whatever the rights say.
  inputs.notWired.clear();
  app::noteLogIn(inputs, rights, connected, spis);
  return inputs;
}

QString q(const char* text) { return QString::fromUtf8(text); }

// The numbers are compared as ranges, not just as names: 12 lies above the span from 2 to 10 in
// which the service group opens, so the highest number here does not have the widest rights.
constexpr int kAdministrator = 7, kManager = 5, kChiefSeller = 3, kSeller = 1, kAccountant = 12;
const int kLevels[] = {kSeller, kChiefSeller, kManager, kAdministrator, kAccountant};

// One row of the rights table. The last field defaults to false, so a row names it only when the
// log-in's spis flag matters.
struct RightsCase {
  int rights;
  const char* item;
  bool enabled;
  bool spis = false;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// RightsCase. Without it a failed row would be printed as raw bytes instead of something like "L=1
// m_jrn_p spis -> on".
void PrintTo(const RightsCase& c, std::ostream* os) {
  *os << "L=" << c.rights << ' ' << c.item << (c.spis ? " spis" : "") << " -> " << (c.enabled ? "on" : "off");
}

class MenuRights : public testing::TestWithParam<RightsCase> {};

// Looks at the item's own flag, not at whether its group is open. The pair of rows for m_jrn_p at
// level 1 shows the effect of spis: off without it, on with it.
TEST_P(MenuRights, LogInEnablesByRightsLevel) {
  const RightsCase& c = GetParam();
  EXPECT_EQ(app::computeMenuState(loggedIn(c.rights, true, c.spis)).at(q(c.item)).enabled, c.enabled);
}

// Rows are independent, so a new right needs only a new row. Levels next to each other are best
// read together: m_inet is off at 3 and on at 5, while m_system is still off at 5 and turns on at
// 7.
INSTANTIATE_TEST_SUITE_P(
    Levels, MenuRights,
    testing::Values(
        // Seller: the reference books but not the warehouses and makers; no reports, no service.
        RightsCase{kSeller, "m_spr", true}, RightsCase{kSeller, "m_s_nom", true}, RightsCase{kSeller, "m_firms", true},
        RightsCase{kSeller, "MenuItem3", true}, RightsCase{kSeller, "m_skl", false},
        RightsCase{kSeller, "m_proizv", false}, RightsCase{kSeller, "m_otch", false},
        RightsCase{kSeller, "m_otch_ost", false}, RightsCase{kSeller, "m_oper", true},
        RightsCase{kSeller, "m_oper_r", true}, RightsCase{kSeller, "m_oper_kp", true},
        RightsCase{kSeller, "m_oper_p", false}, RightsCase{kSeller, "m_oper_kr", false},
        RightsCase{kSeller, "m_service", false}, RightsCase{kSeller, "MenuItem13", false},
        RightsCase{kSeller, "MenuItem4", false}, RightsCase{kSeller, "MenuItem14", false},
        RightsCase{kSeller, "m_jrn_p", false}, RightsCase{kSeller, "m_jrn_p", true, true},
        RightsCase{kSeller, "m_jrn_r", true}, RightsCase{kSeller, "m_backup", true},
        // Chief seller: purchases and the service group, nothing that needs L > 3.
        RightsCase{kChiefSeller, "m_oper_p", true}, RightsCase{kChiefSeller, "m_oper_kr", true},
        RightsCase{kChiefSeller, "m_service", true}, RightsCase{kChiefSeller, "m_otch", true},
        RightsCase{kChiefSeller, "m_oper_zp", false}, RightsCase{kChiefSeller, "m_otch_dt", false},
        RightsCase{kChiefSeller, "m_jrn_p", false}, RightsCase{kChiefSeller, "MenuItem13", false},
        RightsCase{kChiefSeller, "m_inet", false},
        // Manager: the exchange but not the settings and the users.
        RightsCase{kManager, "m_inet", true}, RightsCase{kManager, "m_system", false},
        RightsCase{kManager, "m_users", false}, RightsCase{kManager, "MenuItem13", true},
        RightsCase{kManager, "MenuItem4", true}, RightsCase{kManager, "MenuItem25", true},
        RightsCase{kManager, "MenuItem14", true}, RightsCase{kManager, "m_opr_m", true},
        RightsCase{kManager, "m_jrn_p", true},
        // Administrator.
        RightsCase{kAdministrator, "m_system", true}, RightsCase{kAdministrator, "m_users", true},
        RightsCase{kAdministrator, "m_oper_inv", true}, RightsCase{kAdministrator, "m_otch_pribyl", true},
        // Accountant (12) ranks outside the working range: reports and reference books, no operations.
        RightsCase{kAccountant, "m_oper", false}, RightsCase{kAccountant, "m_jrn", false},
        RightsCase{kAccountant, "m_service", false}, RightsCase{kAccountant, "m_otch", true},
        RightsCase{kAccountant, "m_spr", true}, RightsCase{kAccountant, "m_skl", true},
        RightsCase{kAccountant, "MenuItem20", true}, RightsCase{kAccountant, "m_otch_zakup", true},
        RightsCase{kAccountant, "MenuItem7", true}, RightsCase{kAccountant, "m_oper_r", false},
        RightsCase{kAccountant, "m_oper_zp", false}, RightsCase{kAccountant, "m_system", false},
        RightsCase{kAccountant, "m_inet", false}));

// No note function has been called, so this is the state from the defaults alone. It asks for
// reachable rather than enabled because an item may be enabled by itself and still sit behind a
// closed group.
TEST(MenuState, BeforeLogInOnlyEntryInfoAndExitWork) {
  MenuInputs inputs;
  inputs.notWired.clear();
  const MenuState state = app::computeMenuState(inputs);
  for (const char* name :
       {"m_spr", "m_oper", "m_jrn", "m_otch", "m_system", "m_inet", "m_users", "MenuItem13", "m_backup", "MenuItem4"})
    EXPECT_FALSE(state.reachable(q(name))) << name;
  for (const char* name : {"MenuItem9", "MenuItem10", "MenuItem12"}) EXPECT_TRUE(state.reachable(q(name))) << name;
  // Lists are compared in order, F2 first; the test on the real menu expects the same order from
  // the QAction.
  EXPECT_EQ(state.at(u"MenuItem9").shortcuts, (QList<int>{Qt::Key_F2, Qt::Key_Escape}));
}

TEST(MenuState, LogInClosesEntryAndTakesF2OffTheLogInItem) {
  for (int rights : kLevels) {
    const MenuState state = app::computeMenuState(loggedIn(rights));
    EXPECT_FALSE(state.at(u"m_login").enabled) << rights;
    EXPECT_FALSE(state.reachable(u"MenuItem9")) << rights;
    // Escape stays attached after the log-in although the item can no longer be reached; it is the
    // disabled state, not a missing shortcut, that stops the key.
    EXPECT_EQ(state.at(u"MenuItem9").shortcuts, QList<int>{Qt::Key_Escape}) << rights;
    EXPECT_EQ(state.at(u"m_kassa").shortcuts, QList<int>{Qt::Key_Insert}) << rights;
  }
}

TEST(MenuState, ClosedConnectionAtLogInLeavesOnlySettingsAndUsers) {
  // A closed connection overrides the rights: even the administrator loses the four groups, and
  // even the seller gets m_system and m_users enabled.
  for (int rights : kLevels) {
    const MenuState state = app::computeMenuState(loggedIn(rights, /*connected=*/false));
    for (const char* group : {"m_spr", "m_oper", "m_jrn", "m_otch"}) EXPECT_FALSE(state.at(q(group)).enabled) << rights;
    EXPECT_TRUE(state.at(u"m_system").enabled) << rights;
    EXPECT_TRUE(state.at(u"m_users").enabled) << rights;
    // Still behind "Сервис" where the rights close it.
    const bool serviceOpen = rights >= 2 && rights <= 10;
    // Gives false for 1 and 12 and true for 3, 5 and 7. With m_system enabled at all five levels,
    // the open or closed service group alone decides the result.
    EXPECT_EQ(state.reachable(u"m_system"), serviceOpen) << rights;
  }
}

TEST(MenuState, UsersFileProblemsOpenUserManagementBeforeLogIn) {
  MenuInputs inputs;
  inputs.notWired.clear();
  // The second argument is the goods accounting flag, kept true so that only the state of the
  // users file varies.
  app::noteLogInWindowCreated(inputs, true, UsersFile::Missing);
  MenuState state = app::computeMenuState(inputs);
  EXPECT_TRUE(state.reachable(u"m_users"));
  EXPECT_FALSE(state.at(u"m_login").enabled);

  // Reuses the same inputs on purpose: the new file state must replace the earlier one, so the
  // log-in entry closed for a missing file opens again for an unreadable one.
  app::noteLogInWindowCreated(inputs, true, UsersFile::Unreadable);
  state = app::computeMenuState(inputs);
  EXPECT_TRUE(state.reachable(u"m_users"));
  EXPECT_TRUE(state.reachable(u"MenuItem9"));

  // The log-in's rights table decides afterwards.
  app::noteLogIn(inputs, kSeller, true, false);
  // A seller has no right to m_users, so the permission given because of the file must not outlive
  // the log-in.
  EXPECT_FALSE(app::computeMenuState(inputs).at(u"m_users").enabled);
}

TEST(MenuState, VersionLabelUnlocksSystemUntilTheLogInDecidesAgain) {
  MenuInputs inputs;
  inputs.notWired.clear();
  inputs.systemUnlocked = true;
  EXPECT_TRUE(app::computeMenuState(inputs).reachable(u"m_system"));  // "Сервис" is open before log-in

  // The log-in has to cancel the unlock set above. Level 5 is used because its rights leave
  // m_system off; at 7 the item would be enabled either way and the test would prove nothing.
  app::noteLogIn(inputs, kManager, true, false);
  EXPECT_FALSE(app::computeMenuState(inputs).at(u"m_system").enabled);

  // Set after the log-in, the flag wins again until another log-in.
  inputs.systemUnlocked = true;
  EXPECT_TRUE(app::computeMenuState(inputs).reachable(u"m_system"));

  MenuInputs seller = loggedIn(kSeller);
  seller.systemUnlocked = true;
  const MenuState state = app::computeMenuState(seller);
  EXPECT_TRUE(state.at(u"m_system").enabled);
  // The unlock touches the item alone. At level 1 the service group remains closed, so the enabled
  // item still cannot be reached.
  EXPECT_FALSE(state.reachable(u"m_system"));
}

// The administrator's rights enable MenuItem4, which the first check confirms, so the second can
// fail only if the withdrawal is ignored.
TEST(MenuState, BriefHelpWithdrawsTheManual) {
  MenuInputs inputs = loggedIn(kAdministrator);
  EXPECT_TRUE(app::computeMenuState(inputs).at(u"MenuItem4").enabled);
  inputs.manualWithdrawn = true;
  EXPECT_FALSE(app::computeMenuState(inputs).at(u"MenuItem4").enabled);
}

// Four settings flags and the visibility expected of one item after they are loaded; the text in
// what only labels the case in the output.
struct LoadCase {
  const char* what;
  bool optopt, tara, checkfr, uslg;
  const char* item;
  bool visible;
};
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.what << ": " << c.item; }

class MenuSettingsLoad : public testing::TestWithParam<LoadCase> {};

// Visibility is tested here and enabling in MenuRights; the log-in as administrator is the same
// for all rows, so a difference comes from the flags.
TEST_P(MenuSettingsLoad, ShowsAndHidesItems) {
  const LoadCase& c = GetParam();
  shell::Settings settings;
  settings.optopt = c.optopt;
  settings.tara = c.tara;
  settings.checkfr = c.checkfr;
  settings.uslg = c.uslg;
  MenuInputs inputs = loggedIn(kAdministrator);
  app::noteSettingsLoad(inputs, settings);
  EXPECT_EQ(app::computeMenuState(inputs).at(q(c.item)).visible, c.visible);
}

// The "on" rows set a single flag and the "off" rows set the three others, so an item tied to the
// wrong flag fails. "wholesale off", for instance, is false, true, true, true and still expects
// Menu_opt hidden.
INSTANTIATE_TEST_SUITE_P(Flags, MenuSettingsLoad,
                         testing::Values(LoadCase{"wholesale on", true, false, false, false, "Menu_opt", true},
                                         LoadCase{"wholesale off", false, true, true, true, "Menu_opt", false},
                                         LoadCase{"containers on", false, true, false, false, "Menu_tara", true},
                                         LoadCase{"containers off", true, false, true, true, "Menu_tara", false},
                                         LoadCase{"register on", false, false, true, false, "MenuItem1", false},
                                         LoadCase{"register on", false, false, true, false, "MenuItem2", false},
                                         LoadCase{"services on", false, false, false, true, "m_operusl", true},
                                         LoadCase{"services on", false, false, false, true, "MenuItem15", true},
                                         LoadCase{"services on", false, false, false, true, "MenuItem19", true},
                                         LoadCase{"services on", false, false, false, true, "MenuItem16", true},
                                         LoadCase{"services on", false, false, false, true, "MenuItem17", true},
                                         LoadCase{"services on", false, false, false, true, "MenuItem28", true},
                                         LoadCase{"services off", true, true, true, false, "m_operusl", false},
                                         LoadCase{"services off", true, true, true, false, "MenuItem28", false},
                                         LoadCase{"services off", true, true, true, false, "MenuItem15", false},
                                         LoadCase{"services off", true, true, true, false, "MenuItem17", false}));

// The services flag works one way: a load with it shows the items, and a later load without it
// does not hide them. Both loads must go into the same inputs, because that is where the earlier
// one is remembered.
TEST(MenuState, ServicesStayShownAfterALoadWithoutThem) {
  shell::Settings settings;
  settings.uslg = true;
  MenuInputs inputs;
  app::noteSettingsLoad(inputs, settings);
  settings.uslg = false;
  app::noteSettingsLoad(inputs, settings);
  EXPECT_TRUE(app::computeMenuState(inputs).at(u"MenuItem16").visible);
}

TEST(MenuState, WithoutGoodsAccountingTheGoodsItemsStayHidden) {
  for (int rights : kLevels) {
    shell::Settings settings;
    // With all four flags on, the settings would show as much as they can, which makes this the
    // hardest case for the hiding.
    settings.tara = settings.optopt = settings.checkfr = settings.uslg = true;
    MenuInputs inputs = loggedIn(rights);
    app::noteSettingsLoad(inputs, settings);
    // Placed between two loads to check both directions: it hides what the first load showed, and
    // the second load must not undo it.
    app::noteLogInWindowCreated(inputs, /*tovar=*/false, UsersFile::Usable);
    app::noteSettingsLoad(inputs, settings);  // a later save of the settings brings none back
    const MenuState state = app::computeMenuState(inputs);
    for (const char* name :
         {"MenuItem3",    "m_proizv",  "m_skl",      "m_s_nom",   "m_oper_p",   "m_oper_r",      "m_oper_zp",
          "m_oper_inv",   "MenuItem5", "MenuItem14", "Menu_tara", "m_otch_ost", "m_otch_dt",     "m_otch_ob",
          "m_kassa",      "m_otch_rd", "MenuItem1",  "MenuItem2", "m_vzaim",    "M_dynamo",      "m_struct",
          "m_otch_zakup", "MenuItem7", "MenuItem8",  "m_jrn_p",   "m_jrn_r",    "m_otch_pereoc", "m_otch_pribyl"})
      EXPECT_FALSE(state.at(q(name)).visible) << name << " L=" << rights;
    // The counterpart of the long list: these stay visible, so a change that hid the whole menu
    // would not pass.
    for (const char* name : {"m_firms", "m_vip", "Menu_opt", "m_jrn_k", "MenuItem20", "m_oper_kp"})
      EXPECT_TRUE(state.at(q(name)).visible) << name << " L=" << rights;
  }
}

// Goes through the 32 combinations of five switches, each with five log-in states, 160 in all.
// Bits 1, 2, 4 and 8 are the settings and 16 is goods accounting; flags=21, being 16+4+1, means
// optopt and checkfr on with goods accounting.
TEST(MenuState, ServiceCashJournalStructureAndRegisterReportsNeverAppear) {
  for (int flags = 0; flags < 32; ++flags) {
    shell::Settings settings;
    settings.optopt = flags & 1;
    settings.tara = flags & 2;
    settings.checkfr = flags & 4;
    settings.uslg = flags & 8;
    for (int rights : {0, kSeller, kManager, kAdministrator, kAccountant}) {
      // 0 is no rights level here but stands for "nobody has logged in", so noteLogIn is not
      // called for it.
      MenuInputs inputs = rights ? loggedIn(rights) : MenuInputs{};
      app::noteSettingsLoad(inputs, settings);
      app::noteLogInWindowCreated(inputs, flags & 16, UsersFile::Usable);
      const MenuState state = app::computeMenuState(inputs);
      for (const char* name : {"m_k_u", "m_struct", "MenuItem1", "MenuItem2"})
        EXPECT_FALSE(state.at(q(name)).visible) << name << " flags=" << flags << " L=" << rights;
    }
  }
}

TEST(MenuState, CommandsNotBuiltYetStayDisabledForAnAdministrator) {
  // Unlike the tests above, this one leaves notWired as it comes, since that list is what it
  // checks.
  MenuInputs inputs;
  app::noteLogIn(inputs, kAdministrator, true, false);
  const MenuState state = app::computeMenuState(inputs);
  for (const app::MenuEntry& entry : app::menuTable()) {
    // Entries without a handler, such as groups and dividers, have no command to look up. The list
    // itself comes from the program, so the test needs no change when a command leaves it.
    if (entry.handler.isEmpty() || !app::notYetWiredHandlers().contains(entry.handler)) continue;
    EXPECT_FALSE(state.at(entry.name).enabled) << entry.name.toStdString();
  }
  // Shows that the mask is selective: commands outside the list still work for the same user.
  EXPECT_TRUE(state.reachable(u"m_users"));
  EXPECT_TRUE(state.reachable(u"MenuItem12"));
}

// The menu on the real main window.
class MainMenuOnForm : public testing::Test {
 protected:
  // Declaration order is construction order: the form takes db by reference and its callback
  // writes to messages, and the menu needs the finished form. Destruction runs the other way, so
  // the form goes before what it refers to.
  shell::Db db;
  QStringList messages;
  app::TForm1 form{db, [this](const QString& text) { messages << text; }};
  app::MainMenu& menu = app::MainMenu::install(form);
  QStringList ran;

  void SetUp() override {
    // Replaces the route to the main window's commands with a recorder, so triggering an item
    // notes the handler's name in ran and no window opens.
    menu.setDispatcher([this](const QString& handler) { ran << handler; });
  }
  QMenu* groupMenu(const char* group) { return menu.item(q(group))->menu(); }
  // Applies a log-in to the menu only; the form's session is not touched. The inputs keep the
  // default mask of commands without a window, which loggedIn above removes.
  void logIn(int rights) {
    MenuInputs inputs;
    app::noteLogIn(inputs, rights, true, false);
    menu.apply(app::computeMenuState(inputs));
  }
};

TEST_F(MainMenuOnForm, BarHoldsTheGroupsAndItemsWithTheirCaptions) {
  QStringList groups;
  for (QAction* action : menu.bar()->actions()) groups << action->text();
  // The outer parentheses are needed: the preprocessor would otherwise take the commas inside the
  // braces as separators of macro arguments.
  EXPECT_EQ(groups, (QStringList{q("Вход"), q("Справочники"), q("Операции"), q("Журналы"), q("Отчеты"), q("Сервис"),
                                 q("Инфо"), q("Выход")}));

  // Reads the texts from the QMenu in display order, so the comparisons below also fix the order
  // of the items.
  const auto captions = [&](const char* group) {
    QStringList texts;
    for (QAction* action : groupMenu(group)->actions()) texts << action->text();
    return texts;
  };
  EXPECT_EQ(captions("m_login"), QStringList{q("Вход в программу")});
  EXPECT_EQ(captions("m_service"), (QStringList{q("Система"), q("Инет"), q("Управление пользователями"), q("Аудит"),
                                                q("Резервное копирование БД")}));
  EXPECT_EQ(captions("MenuItem11"), (QStringList{q("Краткая справка"), q("Инструкция")}));
  EXPECT_EQ(captions("MenuItem22"), QStringList{q("Выход из программы")});
  // For the two longest groups only the number of items is held, so an item added to or taken from
  // the table must be reflected here.
  EXPECT_EQ(captions("m_oper").size(), 18);
  EXPECT_EQ(captions("m_otch").size(), 22);
  EXPECT_EQ(menu.item(u"MenuItem18")->text(), q("Сводный "));
  EXPECT_EQ(menu.item(u"MenuItem27")->text(), q("------------------------"));
  EXPECT_EQ(menu.item(u"m_jrn_p")->text(), q("Закупки / Списания/Сборка/Перемещение/Оприходование"));
  EXPECT_EQ(menu.item(u"MenuItem2")->text(), q("Z-Отчет ФР(АСПД)"));

  EXPECT_EQ(menu.item(u"MenuItem9")->shortcuts(),
            (QList<QKeySequence>{QKeySequence(Qt::Key_F2), QKeySequence(Qt::Key_Escape)}));
  EXPECT_EQ(menu.item(u"m_kassa")->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::Key_Insert)});

  // Components of the main window, for its language file.
  for (const app::MenuEntry& entry : app::menuTable())
    EXPECT_EQ(form.component<shell::TMenuItem>(entry.name), menu.item(entry.name)) << entry.name.toStdString();
  // A repeated install must return the menu already on the form; a second one would double the bar
  // and its shortcuts.
  EXPECT_EQ(&app::MainMenu::install(form), &menu);
}

// No state is applied first, so this is what install leaves by itself.
TEST_F(MainMenuOnForm, ShowsTheDesignStatesAtCreation) {
  for (const char* group : {"m_spr", "m_oper", "m_jrn", "m_otch"}) EXPECT_FALSE(menu.item(q(group))->isEnabled());
  EXPECT_FALSE(menu.item(u"m_users")->isEnabled());
  EXPECT_FALSE(menu.item(u"MenuItem15")->isVisible());
  EXPECT_TRUE(menu.item(u"MenuItem9")->isEnabled());
  EXPECT_TRUE(menu.item(u"MenuItem10")->isEnabled());
}

TEST_F(MainMenuOnForm, WiredItemsRunTheirCommands) {
  logIn(kAdministrator);
  bool users = false;
  bool audit = false;
  // An item's own handler takes precedence over the dispatcher. The exact comparison of ran below
  // proves it: had m_users or MenuItem13 also gone through the dispatcher, their names would stand
  // beside MenuItem12Click.
  menu.setHandler(QStringLiteral("m_usersClick"), [&] { users = true; });
  menu.setHandler(QStringLiteral("MenuItem13Click"), [&] { audit = true; });

  menu.item(u"m_users")->trigger();
  menu.item(u"MenuItem12")->trigger();  // no own handler: through the main window's table
  menu.item(u"MenuItem13")->trigger();
  // Expected to leave no trace in ran, not even an empty name.
  menu.item(u"MenuItem27")->trigger();  // a divider runs nothing
  EXPECT_TRUE(users);
  EXPECT_TRUE(audit);
  EXPECT_EQ(ran, QStringList{QStringLiteral("MenuItem12Click")});
  EXPECT_TRUE(menu.item(u"MenuItem13")->isEnabled());
}

TEST_F(MainMenuOnForm, ItemsBehindADisabledGroupAreOff) {
  logIn(kSeller);
  EXPECT_FALSE(menu.item(u"m_otch")->isEnabled());
  // Qt does not fire the shortcut of a disabled action, so the key press remains free for other
  // handling in the window.
  EXPECT_FALSE(menu.item(u"m_kassa")->isEnabled());  // its Insert goes to the hot keys
  EXPECT_FALSE(menu.item(u"m_skl")->isEnabled());
  EXPECT_FALSE(menu.item(u"MenuItem9")->isEnabled());
  EXPECT_EQ(menu.item(u"MenuItem9")->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::Key_Escape)});
}

TEST_F(MainMenuOnForm, F2AndEscOpenTheLogInOnlyBeforeLogIn) {
  form.show();
  QApplication::setActiveWindow(&form);
  // Qt matches these shortcuts only in the active window, so keys sent before activation would be
  // lost and the first comparison would fail.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  QTest::keyClick(&form, Qt::Key_F2);
  QTest::keyClick(&form, Qt::Key_Escape);
  // Both keys belong to MenuItem9, whose handler is named after m_login, hence the same name
  // twice.
  EXPECT_EQ(ran, (QStringList{QStringLiteral("m_loginClick"), QStringLiteral("m_loginClick")}));

  // Empties the record so that the last check sees only keys sent after the log-in. F2 is then no
  // longer attached and Escape belongs to a disabled item, so neither may add a name.
  ran.clear();
  logIn(kAdministrator);
  QTest::keyClick(&form, Qt::Key_F2);
  QTest::keyClick(&form, Qt::Key_Escape);
  EXPECT_TRUE(ran.isEmpty());
}

}  // namespace

/*
 * Keeps the main menu as a fixed table and works out, from a record of past events, which rows are
 * enabled, visible and bound to which keys. The nested groups are flattened once into one vector,
 * and a row's index there is also its index in MenuState, so both must keep the same order. The
 * note functions only write events into MenuInputs; computeMenuState() starts from the design
 * states on each call and replays them, later steps winning over earlier ones. A hash built from
 * the same table leads from a handler name to the row that gates it.
 */
#include "app/menu_table.h"

#include <QHash>
#include <Qt>
#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace app {

namespace {

using R = RightsRule;

// An aggregate filled by position, so the field order is the column order in groups() and a new
// field belongs at the end. Columns left out take the defaults: a divider row is enabled, visible,
// has no handler and is left alone by the log-in.
struct Row {
  const char* name;
  const char* caption;
  bool enabled = true;
  bool visible = true;
  RightsRule rule = R::AsDesigned;
  const char* handler = "";
  QList<int> shortcuts = {};
  bool ownDoor = false;
};

constexpr bool kDisabled = false;
constexpr bool kHidden = false;
constexpr const char* kDivider = "------------------------";

// Each group with its items, in menu order.
struct Group {
  Row group;
  std::vector<Row> items;
};

// The order written here becomes the order and the index of the rows in menuTable(). Names must be
// unique, since lookups stop at the first match, and a name passed to MenuState::at() further down
// has to exist here, or that call throws.
std::vector<Group> groups() {
  return {
      {{"m_login", "Вход", true, true, R::DisabledByLogIn, "m_loginClick"},
       {
           // F2 goes at the log-in; Esc stays.
           {"MenuItem9", "Вход в программу", true, true, R::AsDesigned, "m_loginClick", {Qt::Key_F2, Qt::Key_Escape}},
       }},
      {{"m_spr", "Справочники", kDisabled, true, R::Always},
       {
           {"m_s_nom", "Товары", true, true, R::Always, "m_s_nomClick"},
           {"MenuItem15", "Услуги", true, kHidden, R::AsDesigned, "MenuItem15Click"},
           {"m_firms", "Контрагенты", true, true, R::Always, "m_firmsClick"},
           {"m_skl", "Склады", true, true, R::Above1, "m_sklClick"},
           {"m_proizv", "Производители", true, true, R::Above1, "m_proizvClick"},
           {"m_vip", "Клиенты (карточки)", true, true, R::AsDesigned, "m_vipClick"},
           {"MenuItem3", "Штрих коды", true, true, R::Always, "MenuItem3Click"},
           {"MenuItem19", "Персонал", true, kHidden, R::AsDesigned, "MenuItem19Click"},
       }},
      {{"m_oper", "Операции", kDisabled, true, R::NotTwelve},
       {
           {"m_oper_p", "Закупка / Списание", true, true, R::From2To10, "m_oper_pClick"},
           {"m_oper_r", "Продажа / Возврат", true, true, R::Below11, "m_oper_rClick"},
           {"m_oper_kp", "Касса (Приход)", true, true, R::Below11, "m_oper_kpClick"},
           {"m_oper_kr", "Касса (Расход)", true, true, R::From2To10, "m_oper_krClick"},
           {"m_operusl", "Проведение услуги", true, kHidden, R::AsDesigned, "m_operuslClick"},
           {"MenuItem31", "Отгрузка", true, true, R::AsDesigned, "MenuItem31Click"},
           {"MenuItem27", kDivider},
           {"MenuItem28", "Проведение разовой услуги", true, kHidden, R::AsDesigned, "MenuItem28Click"},
           {"MenuItem26", "Сборка(про)", true, true, R::Above4, "MenuItem26Click"},
           {"Menu_opt", "Опт", true, true, R::AsDesigned, "Menu_optClick"},
           {"MenuItem25", "Оприходование/Перемещение", true, true, R::Above4, "MenuItem25Click"},
           {"m_oper_zp", "Заявка поставщику", true, true, R::From4To10, "m_oper_zpClick"},
           {"m_oper_inv", "Ревизия", true, true, R::From4To10, "m_oper_invClick"},
           {"MenuItem5", "Переоценка", true, true, R::From4To10, "MenuItem5Click"},
           {"MenuItem14", "Расфасовка", kDisabled, true, R::From4To10, "MenuItem14Click"},
           {"Menu_tara", "Тара", true, true, R::AsDesigned, "Menu_taraClick"},
           {"MenuItem30", kDivider},
           {"m_opr_m", "Внешние модули", true, true, R::From4To10, "m_opr_mClick"},
       }},
      {{"m_jrn", "Журналы", kDisabled, true, R::NotTwelve},
       {
           {"m_jrn_p", "Закупки / Списания/Сборка/Перемещение/Оприходование", true, true, R::Above3OrSpis,
            "m_jrn_pClick"},
           {"m_jrn_r", "Продажи/Возвраты", true, true, R::Always, "m_jrn_rClick"},
           {"MenuItem16", "Услуги", true, kHidden, R::AsDesigned, "MenuItem16Click"},
           {"m_jrn_k", "Кассовый журнал", true, true, R::Always, "m_jrn_kClick"},
           {"m_k_u", "Касса услуг", true, kHidden, R::AsDesigned, "m_k_uClick"},
       }},
      {{"m_otch", "Отчеты", kDisabled, true, R::Above1},
       {
           {"m_otch_ost", "Остатки", true, true, R::Above1, "m_otch_ostClick"},
           {"m_otch_dt", "Движение товара", true, true, R::Above3, "m_otch_dtClick"},
           {"m_otch_ob", "Обороты", true, true, R::Above3, "m_otch_obClick"},
           {"MenuItem18", "Сводный ", true, true, R::Above4, "MenuItem18Click"},
           {"MenuItem29", "Сводный 2", true, true, R::AsDesigned, "MenuItem29Click"},
           {"MenuItem17", "Услуги", true, kHidden, R::AsDesigned, "MenuItem17Click"},
           {"m_kassa", "Касса", true, true, R::AsDesigned, "m_kassaClick", {Qt::Key_Insert}, true},
           {"MenuItem24", "Сводный кассовый", true, true, R::AsDesigned, "MenuItem24Click"},
           {"MenuItem23", "Задолженности", true, true, R::AsDesigned, "MenuItem23Click"},
           {"m_otch_rd", "Реестр операций", true, true, R::Above3, "m_otch_rdClick"},
           {"MenuItem1", "X-Отчет ФР (АСПД)", true, kHidden, R::AsDesigned, "MenuItem1Click"},
           {"MenuItem2", "Z-Отчет ФР(АСПД)", true, kHidden, R::AsDesigned, "MenuItem2Click"},
           {"m_vzaim", "Взаиморасчеты", true, true, R::Above3, "m_vzaimClick"},
           {"M_dynamo", "Динамика продаж", true, true, R::Above3, "M_dynamoClick"},
           {"m_struct", "Структура продаж", true, kHidden, R::Above3, "m_structClick"},
           {"MenuItem20", "Маржа за период", true, true, R::Above4, "MenuItem20Click"},
           {"MenuItem21", "Продажи продавца", true, true, R::Above4, "MenuItem21Click"},
           {"m_otch_zakup", "Закупки за период", true, true, R::Above4, "m_otch_zakupClick"},
           {"m_otch_pribyl", "Анализ прибыльности", true, true, R::Above4, "m_otch_pribylClick"},
           {"m_otch_pereoc", "Переоценки", true, true, R::Above4, "m_otch_pereocClick"},
           {"MenuItem7", "Товарный", true, true, R::Above4, "MenuItem7Click"},
           {"MenuItem8", "Ост.по Доп.св-ву", true, true, R::AsDesigned, "MenuItem8Click"},
       }},
      {{"m_service", "Сервис", true, true, R::From2To10},
       {
           {"m_system", "Система", kDisabled, true, R::From6To10, "m_systemClick"},
           {"m_inet", "Инет", kDisabled, true, R::From5To10, "m_inetClick"},
           {"m_users", "Управление пользователями", kDisabled, true, R::From6To10, "m_usersClick"},
           {"MenuItem13", "Аудит", kDisabled, true, R::OnlyEnabledAbove3, "MenuItem13Click"},
           {"m_backup", "Резервное копирование БД", kDisabled, true, R::Always, "m_backupClick", {}, true},
       }},
      {{"MenuItem11", "Инфо"},
       {
           {"MenuItem10", "Краткая справка", true, true, R::AsDesigned, "MenuItem10Click"},
           {"MenuItem4", "Инструкция", kDisabled, true, R::OnlyEnabledAbove4, "MenuItem4Click"},
       }},
      {{"MenuItem22", "Выход"},
       {
           {"MenuItem12", "Выход из программы", true, true, R::AsDesigned, "MenuItem12Click"},
       }},
  };
}

MenuEntry toEntry(const Row& row, const QString& group) {
  MenuEntry entry;
  entry.name = QString::fromLatin1(row.name);
  entry.caption = QString::fromUtf8(row.caption);
  entry.group = group;
  entry.shortcuts = row.shortcuts;
  entry.designEnabled = row.enabled;
  entry.designVisible = row.visible;
  entry.rule = row.rule;
  entry.handler = QString::fromLatin1(row.handler);
  entry.ownDoor = row.ownDoor;
  return entry;
}

std::vector<MenuEntry> buildTable() {
  std::vector<MenuEntry> table;
  for (const Group& group : groups()) {
    table.push_back(toEntry(group.group, {}));
    // A copy, not a reference: the push_back calls below can reallocate the table and would leave
    // a reference into table.back() dangling.
    const QString groupName = table.back().name;
    for (const Row& item : group.items) table.push_back(toEntry(item, groupName));
  }
  return table;
}

int indexOf(QStringView name) {
  const std::vector<MenuEntry>& table = menuTable();
  for (std::size_t i = 0; i < table.size(); ++i)
    if (table[i].name == name) return static_cast<int>(i);
  return -1;
}

// The rule's verdict for the rules that set the state both ways.
bool rangeEnables(RightsRule rule, int rights, bool spis) {
  // Without a default branch a compiler that checks enum switches can point out a new rule missing
  // here. For level 12, Above1 and Above4 give true, while NotTwelve, Below11 and From2To10 give
  // false; level 11 differs in passing NotTwelve.
  switch (rule) {
    case R::Always:
      return true;
    case R::NotTwelve:
      return rights != 12;
    case R::Above1:
      return rights > 1;
    case R::Below11:
      return rights < 11;
    case R::From2To10:
      return rights >= 2 && rights <= 10;
    case R::From4To10:
      return rights >= 4 && rights <= 10;
    case R::From5To10:
      return rights >= 5 && rights <= 10;
    case R::From6To10:
      return rights >= 6 && rights <= 10;
    case R::Above3:
      return rights > 3;
    case R::Above3OrSpis:
      return rights > 3 || spis;
    case R::Above4:
      return rights > 4;
    case R::AsDesigned:
    case R::OnlyEnabledAbove3:
    case R::OnlyEnabledAbove4:
    case R::DisabledByLogIn:
      break;
  }
  return false;
}

// Changes enabled and leaves visible alone. The rules work in three ways: AsDesigned keeps the
// state, the OnlyEnabled pair can switch an item on but not off, and the rest overwrite whatever
// the earlier steps left.
void applyRights(MenuItemState& item, RightsRule rule, int rights, bool spis) {
  switch (rule) {
    case R::AsDesigned:
      return;
    case R::OnlyEnabledAbove3:
      if (rights > 3) item.enabled = true;
      return;
    case R::OnlyEnabledAbove4:
      if (rights > 4) item.enabled = true;
      return;
    case R::DisabledByLogIn:
      item.enabled = false;
      return;
    default:
      item.enabled = rangeEnables(rule, rights, spis);
  }
}

// The goods-related items that leave the menu when goods are not accounted.
const char* const kGoodsItems[] = {
    "MenuItem3",    "m_proizv",  "m_skl",      "m_s_nom",   "m_oper_p",   "m_oper_r",      "m_oper_zp",
    "m_oper_inv",   "MenuItem5", "MenuItem14", "Menu_tara", "m_otch_ost", "m_otch_dt",     "m_otch_ob",
    "m_kassa",      "m_otch_rd", "MenuItem1",  "MenuItem2", "m_vzaim",    "M_dynamo",      "m_struct",
    "m_otch_zakup", "MenuItem7", "MenuItem8",  "m_jrn_p",   "m_jrn_r",    "m_otch_pereoc", "m_otch_pribyl",
};

// The service commands, shown with the services (uslg) only.
const char* const kServiceItems[] = {"m_operusl", "MenuItem28", "MenuItem15", "MenuItem19", "MenuItem16", "MenuItem17"};

}  // namespace

const std::vector<MenuEntry>& menuTable() {
  // Built on the first call and unchanged afterwards, so the pointers that menuEntry() and
  // doorOf() hand out stay valid while the program runs.
  static const std::vector<MenuEntry> table = buildTable();
  return table;
}

const MenuEntry* menuEntry(QStringView name) {
  const int index = indexOf(name);
  return index < 0 ? nullptr : &menuTable()[static_cast<std::size_t>(index)];
}

const MenuEntry* doorOf(QStringView handler) {
  static const QHash<QString, const MenuEntry*> doors = [] {
    QHash<QString, const MenuEntry*> found;
    // Items before groups: a group shares its handler only with its own item.
    // The service commands are hidden until the services are on, and stay
    // their commands' doors meanwhile: a hot key does not open them either.
    const auto isServiceItem = [](const MenuEntry& entry) {
      return std::any_of(std::begin(kServiceItems), std::end(kServiceItems),
                         [&entry](const char* name) { return entry.name == QLatin1String(name); });
    };
    // The false pass takes the items, the true pass the groups, and contains() keeps the first row
    // found. So "m_loginClick", carried by both MenuItem9 and its group m_login, leads to
    // MenuItem9. "MenuItem1Click" gets no door, being hidden by design and no service item, while
    // "MenuItem15Click" gets one although its row is hidden too.
    for (bool groups : {false, true})
      for (const MenuEntry& entry : menuTable())
        if (entry.isGroup() == groups && !entry.handler.isEmpty() && (entry.designVisible || isServiceItem(entry)) &&
            !found.contains(entry.handler))
          found.insert(entry.handler, &entry);
    // These commands stand in no row's handler column, so the loops above cannot find them; they
    // are tied to m_system by hand.
    const MenuEntry* system = menuEntry(u"m_system");
    for (const char* command : {"YaChangeDB", "btn_getftpfileClick", "btn_getmyftpfileClick"})
      found.insert(QString::fromLatin1(command), system);
    return found;
  }();
  return doors.value(handler.toString(), nullptr);
}

const QStringList& notYetWiredHandlers() {
  // MenuInputs::notWired starts as a copy of this list, so a handler name added here disables its
  // rows in computeMenuState() without another change.
  static const QStringList handlers;
  return handlers;
}

void noteSettingsLoad(MenuInputs& inputs, const shell::Settings& settings) {
  // These three follow the latest load, whereas servicesShown only goes up: after one load with
  // uslg on and a second with it off, it is still true.
  inputs.optopt = settings.optopt;
  inputs.tara = settings.tara;
  inputs.checkfr = settings.checkfr;
  inputs.servicesShown = inputs.servicesShown || settings.uslg;
}

void noteLogInWindowCreated(MenuInputs& inputs, bool tovar, UsersFile usersFile) {
  inputs.goodsHidden = !tovar;
  inputs.usersFile = usersFile;
}

void noteLogIn(MenuInputs& inputs, int rights, bool connected, bool spis) {
  inputs.loggedIn = true;
  inputs.rights = rights;
  inputs.connectedAtLogIn = connected;
  inputs.spis = spis;
  // The rights table decides "Система" anew; a later double click unlocks it again.
  inputs.systemUnlocked = false;
}

// Needs one state per menuTable() row in items_, as designMenuState() builds it, because the index
// comes from the table and operator[] does not check it. An unknown name throws, so a misspelt
// literal shows up when its line runs.
const MenuItemState& MenuState::at(QStringView name) const {
  const int index = indexOf(name);
  if (index < 0) throw std::out_of_range("no menu item " + name.toString().toStdString());
  return items_[static_cast<std::size_t>(index)];
}

// Reuses the lookup and the exception of the const overload. Without as_const the call would
// recurse into itself; casting const away is allowed because this object is not const here.
MenuItemState& MenuState::at(QStringView name) { return const_cast<MenuItemState&>(std::as_const(*this).at(name)); }

// Answers for the menu as the operator sees it, so ownDoor plays no part. After a log-in at level
// 1, m_backup is enabled (Always) but its group m_service is not (From2To10), and the result is
// false.
bool MenuState::reachable(QStringView name) const {
  const MenuItemState& item = at(name);
  if (!item.enabled || !item.visible) return false;
  const MenuEntry* entry = menuEntry(name);
  if (entry->isGroup()) return true;
  const MenuItemState& group = at(entry->group);
  return group.enabled && group.visible;
}

MenuState designMenuState() {
  std::vector<MenuItemState> items;
  for (const MenuEntry& entry : menuTable())
    items.push_back({entry.designEnabled, entry.designVisible, entry.shortcuts});
  return MenuState(std::move(items));
}

// Works the whole state out afresh, so it can be called after any event without undoing an earlier
// result. Steps write over what the ones before them left, so moving a block changes the outcome.
MenuState computeMenuState(const MenuInputs& inputs) {
  MenuState state = designMenuState();

  // The settings load.
  state.at(u"Menu_opt").visible = inputs.optopt;
  state.at(u"Menu_tara").visible = inputs.tara;
  if (!inputs.checkfr) state.at(u"MenuItem1").visible = state.at(u"MenuItem2").visible = false;
  // Sets visibility only. The service rows are enabled by design and their rule leaves them so;
  // what keeps them shut before the log-in is their group, disabled by design.
  if (inputs.servicesShown)
    for (const char* name : kServiceItems) state.at(QString::fromLatin1(name)).visible = true;

  // The log-in window's creation. Goods accounting stays out for the whole
  // run, so a later load does not bring "Тара" back either.
  if (inputs.goodsHidden)
    for (const char* name : kGoodsItems) state.at(QString::fromLatin1(name)).visible = false;
  // These settings hold until the log-in, whose rules write both rows again: m_login is switched
  // off and m_users follows From6To10, so at level 3 with a connection it closes even if the users
  // file was missing.
  switch (inputs.usersFile) {
    case UsersFile::Usable:
      break;
    case UsersFile::Missing:
      state.at(u"m_login").enabled = false;
      state.at(u"m_users").enabled = true;
      break;
    case UsersFile::Unreadable:
      state.at(u"m_login").enabled = true;
      state.at(u"m_users").enabled = true;
      break;
  }

  // The log-in: the rights table, then F2 goes to the hot keys.
  if (inputs.loggedIn) {
    const std::vector<MenuEntry>& table = menuTable();
    for (std::size_t i = 0; i < table.size(); ++i)
      applyRights(state.item(i), table[i].rule, inputs.rights, inputs.spis);
    state.at(u"MenuItem9").shortcuts = {Qt::Key_Escape};
    if (!inputs.connectedAtLogIn) {
      // Settings and users stay reachable to mend the connection.
      state.at(u"m_system").enabled = state.at(u"m_users").enabled = true;
      // Has to follow the rights loop, which would open m_spr again. Only the groups close; their
      // items keep their own state, and reachable() refuses them through the group.
      for (const char16_t* group : {u"m_otch", u"m_oper", u"m_spr", u"m_jrn"}) state.at(group).enabled = false;
    }
  }

  // Comes after the rights table, so an unlock wins over From6To10: at level 3 the table closes
  // m_system and this line opens it. The mark lasts until noteLogIn() clears it.
  if (inputs.systemUnlocked) state.at(u"m_system").enabled = true;
  if (inputs.manualWithdrawn) state.at(u"MenuItem4").enabled = false;

  // Runs last, so that no step can switch a listed command back on. One name can close several
  // rows: "m_loginClick" in the list would disable both m_login and MenuItem9. Rows without a
  // handler, such as the dividers, are passed over.
  const std::vector<MenuEntry>& table = menuTable();
  for (std::size_t i = 0; i < table.size(); ++i)
    if (!table[i].handler.isEmpty() && inputs.notWired.contains(table[i].handler)) state.item(i).enabled = false;
  return state;
}

}  // namespace app

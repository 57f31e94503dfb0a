// The goods list's commands on goods, groups and the whole catalogue, its
// hand-offs to other windows and what those windows do to it.
#include "catalog/catalog_csv.h"
#include "catalog/catalog_reload.h"
#include "catalog/ui/e_group.h"
#include "catalog/ui/gallery.h"
#include "catalog/ui/gfiltr.h"
#include "catalog/ui/sklads.h"
#include "catalog/ui/spr_nom.h"
#include "catalog/warehouse_store.h"
#include "reports/ui/print.h"
#include "shell/db.h"
#include "shell/db_error.h"
#include "shell/message_table.h"
#include "shell/program_folder.h"
#include "shell/shell_services.h"
#include "shell/ui/search.h"

#include <QDate>
#include <QFileDialog>

namespace catalog {

namespace {

namespace group_msg {
constexpr int kDeleteCaption = 8;  // "Удаление группы товара"
constexpr int kTargetPrompt = 25;  // "Введите код группы, в которую нужно переместить товары"
constexpr int kSourcePrompt = 26;  // "Введите код группы, из которой нужно забрать товары"
constexpr int kRestoreCaption = 27;  // "Отмена удаления группы товара"
constexpr int kRestored = 28;        // "Удаление отменено!"
constexpr int kNoGroupFilter = 37;   // "Не включен фильтр по группам"
constexpr int kLimitCaption = 38;    // "Ввод предела скидки для группы товаров"
constexpr int kLimitPrompt = 39;  // "Введите максимально допустимый процент скидки для данной группы"
constexpr int kWholeLimitPrompt = 41;  // "Введите целым числом размер предела скидки в процентах"
}  // namespace group_msg

// Page for the two operations texts below, which m_del_nomClick shows; the group_msg numbers above
// are looked up on kGoodsPage instead.
constexpr int kSysPage = 39;
constexpr int kOperationsCaption = 21;  // "Удаление записей операций и остатков на всех складах"
constexpr int kOperationsQuestion = 22;  // "Резервная копия создана? Выполнить?"

const QString kDone = QStringLiteral("Выполнено");
const QString kGoOn = QStringLiteral("Вы уверены? Продолжим?");

// Turns the outcome of a GroupCommands call into text for say(). Done gives an empty string, so
// callers test the status before they show anything, and Failed alone adds the result's own error
// text. With no default in the switch, a compiler can warn about a new status that has no text
// yet.
QString groupCommandRefusal(const GroupCommandResult& result) {
  switch (result.status) {
    case GroupCommandStatus::Done:
      return {};
    case GroupCommandStatus::NotANumber:
      return QStringLiteral("Введите число: код группы цифрами, процент скидки от 0 до 100");
    case GroupCommandStatus::UnknownGroup:
      return QStringLiteral("Нет группы с таким кодом");
    case GroupCommandStatus::SameGroup:
      return QStringLiteral("Группа, из которой забирают товары, и группа, в которую их переносят, совпадают");
    case GroupCommandStatus::EmptyTag:
      return QStringLiteral("Введите доп.свойство");
    case GroupCommandStatus::Failed:
      return QStringLiteral("Не записано! ") + result.error;
  }
  return {};
}

}  // namespace

// Gathers the list's query, current goods key, current group and warehouse in one value, so that
// the prepare functions for the goods card need no access to this window.
GoodsListState Tf_spr_nom::listState() const {
  GoodsListState state;
  state.list = goods_->query();
  state.currentFid = currentFid();
  state.currentGroup = currentGroupFid();
  state.skladFid = skladFid_;
  state.skladName = skladName_;
  return state;
}

// Common end of the commands that open the goods card. A failed preparation is told to the
// operator even when no card window is there; the card's fields are filled before showPrepared()
// is called.
void Tf_spr_nom::openCard(const GoodsCardPreparation& preparation, Tf_e_nom::Focus focus) {
  Tf_e_nom* card = neighbours_.card;
  if (!preparation.ok) {
    say(preparation.error);
    return;
  }
  if (!card) return;
  // A preparation without a hand-off leaves handed_ and the card's list fields as they were.
  if (preparation.handOff) {
    const GoodsHandOff& handOff = *preparation.handOff;
    // The card receives the SQL text alone, while the whole query with its values stays here.
    // refreshFromCard() compares the text the card sends back with this one and can then reopen
    // the list with the same values.
    handed_ = handOff.goodsListSql;
    card->goodsListSql = handOff.goodsListSql.sql();
    card->goodsCurFid = handOff.goodsCurFid;
    // For a new item there is no key to edit, so goodsEditFid is left untouched.
    if (!preparation.isNew) card->goodsEditFid = handOff.goodsEditFid;
  }
  // The point joins this window's x with the card's present y.
  card->showPrepared(preparation, focus, QPoint(x(), card->y()));
}

// ---- goods -------------------------------------------------------------------

void Tf_spr_nom::m_addClick() {
  // No row count is checked here, unlike in the change and copy commands: the first item has to be
  // added while the list is still empty.
  openCard(prepareAdd(services_.db(), services_.messages, listState(), services_.settings.proc_nak),
           Tf_e_nom::Focus::Name);
}

void Tf_spr_nom::m_editClick() {
  if (goods_->rowCount() == 0) return;
  openCard(prepareChange(services_.db(), services_.messages, listState(), services_.settings.proc_nak),
           Tf_e_nom::Focus::NameField);
}

void Tf_spr_nom::quickChange() {
  if (goods_->rowCount() == 0) return;
  openCard(prepareQuickChange(services_.db(), listState()), Tf_e_nom::Focus::Barcode);
}

void Tf_spr_nom::MenuItem1Click() {
  if (goods_->rowCount() == 0) return;
  openCard(prepareCopy(services_.db(), services_.messages, listState(), services_.settings.proc_nak),
           Tf_e_nom::Focus::NameField);
}

void Tf_spr_nom::MenuItem13Click() {
  openCard(prepareContainer(services_.db(), services_.messages, listState()), Tf_e_nom::Focus::NameField);
}

void Tf_spr_nom::m_delClick() {
  if (goods_->rowCount() > 0) setGoodsDeleted(true);
}

void Tf_spr_nom::m_bdelClick() {
  if (currentGoodsRow() >= 0) setGoodsDeleted(false);
}

// Every goods item of the current row's code, after the operator's Yes.
void Tf_spr_nom::setGoodsDeleted(bool deleted) {
  const YesNoQuestion question = deleted ? deleteQuestion(services_.messages) : restoreQuestion(services_.messages);
  if (!ask(question.caption, question.text)) return;
  // Two keys with different work: FKOD selects what is deleted or restored, while fid is handed to
  // openGoods() as the row to come back to. Both are read before the list is reopened, because
  // reopening replaces the current row.
  const int fid = currentFid();
  const QString code = goods_->value(currentGoodsRow(), QStringLiteral("FKOD")).toString();
  try {
    const QString done = deleted ? deleteGoods(services_.db(), services_.messages, code)
                                 : restoreGoods(services_.db(), services_.messages, code);
    // Reached only when the store call did not throw; after a DbError the list keeps the rows it
    // was showing and the error text is said instead.
    openGoods(goods_->query(), fid);
    say(done);
  } catch (const shell::DbError& error) {
    say(error.text());
  }
}

// ---- groups ------------------------------------------------------------------

void Tf_spr_nom::mg_addClick() {
  if (neighbours_.groupEditor) neighbours_.groupEditor->openNew(mainWindowTopLeft_);
}

void Tf_spr_nom::mg_editClick() {
  // A group key of 0 counts as no current group, here and in the other group commands.
  const int group = currentGroupFid();
  if (group != 0 && neighbours_.groupEditor) neighbours_.groupEditor->openChange(group, mainWindowTopLeft_);
}

void Tf_spr_nom::mg_delClick() { setGroupDeleted(true); }

void Tf_spr_nom::MenuItem12Click() { setGroupDeleted(false); }

// The group list's current group, after the operator's Yes; its goods stay.
void Tf_spr_nom::setGroupDeleted(bool deleted) {
  const int group = currentGroupFid();
  if (group == 0) return;
  const shell::MessageTable& m = services_.messages;
  const int caption = deleted ? group_msg::kDeleteCaption : group_msg::kRestoreCaption;
  if (!ask(m.mess(kGoodsPage, caption), m.mess(kGoodsPage, goods_msg::kSure))) return;
  GroupCommands commands(services_);
  const GroupCommandResult result = deleted ? commands.deleteGroup(group) : commands.restoreGroup(group);
  if (result.status != GroupCommandStatus::Done) {
    say(groupCommandRefusal(result));
    return;
  }
  // The group list is reopened before the message, so it is already up to date behind the box.
  // groupSaved() returns to this group or, when the reopened list does not hold it, to the first
  // row.
  groupSaved(group);
  say(m.mess(kGoodsPage, deleted ? goods_msg::kDeleted : group_msg::kRestored));
}

void Tf_spr_nom::m_join_groupClick() {
  // Below level 3 the command ends without a message.
  if (rights() < 3) return;
  const shell::MessageTable& m = services_.messages;
  const std::optional<QString> target = input(m_join_group->text(), m.mess(kGoodsPage, group_msg::kTargetPrompt));
  // No value means the input was cancelled, an empty one that nothing was typed; either ends the
  // command before anything is written. The same test follows the second prompt.
  if (!target || target->isEmpty()) return;
  const std::optional<QString> source = input(m_join_group->text(), m.mess(kGoodsPage, group_msg::kSourcePrompt));
  if (!source || source->isEmpty()) return;
  // Target first, source second, the order of the two prompts; swapping the arguments would move
  // the goods the other way. Both are passed as typed, and text that is not a number comes back as
  // the NotANumber status.
  const GroupCommandResult result = GroupCommands(services_).mergeGroups(*target, *source);
  if (result.status != GroupCommandStatus::Done) {
    errorSound();
    say(groupCommandRefusal(result));
  }
}

void Tf_spr_nom::m_skidka_groupClick() {
  if (rights() < 3) return;
  const shell::MessageTable& m = services_.messages;
  // The group list has a current row even when the goods are not filtered by it, so the command
  // insists on the filter before it takes currentGroupFid() as the group meant.
  if (!groupFilterOn_) {
    say(m.mess(kGoodsPage, group_msg::kNoGroupFilter));
    return;
  }
  const std::optional<QString> percent =
      input(m.mess(kGoodsPage, group_msg::kLimitCaption), m.mess(kGoodsPage, group_msg::kLimitPrompt));
  if (!percent || percent->isEmpty()) return;
  // Same call as in MenuItem17Click, but with false as the last argument, where that command
  // passes true. The percentage is not parsed here: text such as "abc" is left for the call to
  // refuse.
  const GroupCommandResult result = GroupCommands(services_).setDiscountLimit(currentGroupFid(), *percent, false);
  if (result.status != GroupCommandStatus::Done) {
    errorSound();
    say(groupCommandRefusal(result));
  }
}

void Tf_spr_nom::MenuItem17Click() {
  // The entry's state alone is not enough: a shortcut or a caller may run it.
  if (!maySetGroupDiscountLimit(rights())) return;
  const int group = currentGroupFid();
  if (group == 0) return;
  if (!ask(QStringLiteral("Пакетное изменение размера предела скидки в процентах для товаров группы"), kGoOn)) return;
  const std::optional<QString> percent =
      input(MenuItem17->text(), services_.messages.mess(kGoodsPage, group_msg::kWholeLimitPrompt), QStringLiteral("0"));
  // Only a cancelled input stops here. An emptied field goes on to setDiscountLimit(), whose
  // status then decides what is said; the field starts with "0".
  if (!percent) return;
  const GroupCommandResult result = GroupCommands(services_).setDiscountLimit(group, *percent, true);
  say(result.status == GroupCommandStatus::Done ? kDone : groupCommandRefusal(result));
}

void Tf_spr_nom::MenuItem19Click() {
  const int group = currentGroupFid();
  if (group == 0) return;
  if (!ask(QStringLiteral("Пакетное изменение доп.свойства (серия и т.п.) для товаров группы"), kGoOn)) return;
  const std::optional<QString> tag =
      input(QStringLiteral("Пакетное изменение доп.свойства"),
            QStringLiteral("Введите новое доролнительное свойство (латинница,без пробелов!)"));
  // As in MenuItem17Click, an empty entry is not dropped silently but passed on, and the EmptyTag
  // status has its own text in groupCommandRefusal().
  if (!tag) return;
  const GroupCommandResult result = GroupCommands(services_).appendPropertyTag(group, *tag);
  say(result.status == GroupCommandStatus::Done ? kDone : groupCommandRefusal(result));
}

// ---- export --------------------------------------------------------------------

void Tf_spr_nom::MenuItem20Click() {
  // An empty refusal means the export may go on. Asking before the file dialogue spares the
  // operator from choosing a name for nothing.
  if (const QString refusal = catalogCsvRefusal(CatalogCsvScope::AllGroups, groupFilterOn_); !refusal.isEmpty()) {
    say(refusal);
    return;
  }
  // Without a chooseFile hook the path stays empty, which ends the command just like a cancelled
  // dialogue.
  const QString path = dialogs.chooseFile ? dialogs.chooseFile(true, catalogCsvFilter(), {}, savedCsvName_) : QString();
  if (path.isEmpty()) return;
  // Kept before the export runs, so the next dialogue proposes this path even if the export fails.
  savedCsvName_ = path;
  const CatalogCsvResult result = exportCatalogCsv(services_, path);
  // The list is reopened only if the file was written and the export asks for it; the message is
  // said in either case.
  if (result.written && result.reloadGoodsList) openFromMenu(rights(), mainWindowTopLeft_);
  say(result.message);
}

void Tf_spr_nom::MenuItem2Click() {
  if (const QString refusal = catalogCsvRefusal(CatalogCsvScope::OneGroup, groupFilterOn_); !refusal.isEmpty()) {
    say(refusal);
    return;
  }
  // An invalid index becomes -1. The row is also held against the group list's count, because the
  // grid's index and groups_ are two separate sources and groups_->row() is read with it below.
  const int row = DBGrid2->currentIndex().isValid() ? DBGrid2->currentIndex().row() : -1;
  if (row < 0 || row >= groups_->rowCount()) return;
  const QString path =
      dialogs.chooseFile ? dialogs.chooseFile(true, catalogCsvFilter(), {}, proposedGroupCsvName(QDate::currentDate()))
                         : QString();
  if (path.isEmpty()) return;
  const GroupRow& shown = groups_->row(row);
  CatalogCsvGroup group;
  group.id = shown.fid;
  group.parent = shown.fparent;
  group.name = shown.fdescr;
  // The group's data come from the group grid, the goods from the keys of the open goods list. The
  // keys are read before the export starts, so a database failure here ends the command with
  // nothing exported.
  QList<qint64> keys;
  try {
    keys = goods_->allKeys();
  } catch (const shell::DbError& error) {
    say(error.text());
    return;
  }
  const CatalogCsvResult result = exportGroupCsv(services_, path, group, keys);
  // Runs after a failed export as well, before its message is said.
  goToLastGoods();
  say(result.message);
}

// ---- maintenance -----------------------------------------------------------------

void Tf_spr_nom::MenuItem5Click() {
  if (rights() < 3) return;
  const int group = currentGroupFid();
  if (group == 0) return;
  const shell::MessageTable& m = services_.messages;
  if (!ask(m.mess(kGoodsPage, reload_msg::kSkladCaption), m.mess(kGoodsPage, reload_msg::kSkladQuestion))) return;
  try {
    setWarehouseByGroup(services_.db(), group);
  } catch (const shell::DbError& error) {
    say(error.text());
    return;
  }
  // The window closes only after the warehouse has been set; a No or a database error leaves it
  // open.
  close();
}

// The question, the file of the exchange folder, the reload; true when it is done.
bool Tf_spr_nom::reloadSnapshot(int question, const QString& filter,
                                ReloadResult (*reload)(shell::Db& db, const QString& path)) {
  // Shared by the goods and the group reload, which differ in question, file filter and the
  // function passed in. False covers a No, a cancelled dialogue and a failed reload alike, and the
  // failure has been told by then, so callers simply return.
  const shell::MessageTable& m = services_.messages;
  if (!ask(m.mess(kGoodsPage, reload_msg::kCaption), m.mess(kGoodsPage, question))) return false;
  const QString folder = shell::dialogStartFolder(services_.settings.changfolder);
  const QString path = dialogs.chooseFile ? dialogs.chooseFile(false, filter, folder, {}) : QString();
  if (path.isEmpty()) return false;
  const ReloadResult result = reload(services_.db(), path);
  if (!result.error.isEmpty()) {
    say(result.error);
    return false;
  }
  return true;
}

void Tf_spr_nom::m_load_binClick() {
  if (!reloadSnapshot(reload_msg::kGoodsQuestion, QStringLiteral("Файлы обмена номенклатуры (sn*.bbd);;Все файлы (*)"),
                      &reloadGoods))
    return;
  // Built anew rather than taken from goods_->query(), so nothing of the former query is carried
  // over to the reloaded goods.
  openGoods(GoodsListQuery{GoodsRows::Live, 0, {}, false, QStringLiteral("FID")});
  say(services_.messages.mess(kGoodsPage, reload_msg::kDone));
}

void Tf_spr_nom::MenuItem7Click() {
  if (rights() < 3) return;
  if (!reloadSnapshot(reload_msg::kGroupsQuestion,
                      QStringLiteral("Файлы обмена групп номенклатуры (sg*.bbd);;Все файлы (*)"), &reloadGroups))
    return;
  // An open list repeats its own query; one not opened yet has none worth repeating and starts
  // with openingGroupList().
  openGroups(groups_->isOpen() ? groups_->query() : openingGroupList());
  say(services_.messages.mess(kGoodsPage, reload_msg::kDone));
}

void Tf_spr_nom::m_del_nomClick() {
  if (!ask(QStringLiteral("Удаление номенклатуры товаров перед загрузкой из файла"),
           QStringLiteral("Удалить все записи из таблицы товаров? Вы уверены?")))
    return;
  const shell::MessageTable& m = services_.messages;
  // This second question does not stop the command. A No still clears the catalogue and only
  // leaves the operations and balances out of the clearing; the first question above is the one
  // that can call it off.
  const bool withOperations = ask(m.mess(kSysPage, kOperationsCaption), m.mess(kSysPage, kOperationsQuestion));
  CatalogClearing cleared;
  try {
    cleared = clearCatalog(services_.db(), withOperations);
  } catch (const shell::DbError& error) {
    say(QStringLiteral("Не выполнено! ") + error.text());
    return;
  }
  // Both lists still show the rows from before the clearing, so both are reopened before the
  // result is told.
  openGroups(groups_->isOpen() ? groups_->query() : openingGroupList());
  openGoods(goods_->query());
  // clearCatalog() may succeed and still leave the code counters alone; the longer text then tells
  // the operator so and gives the documents that still refer to deleted goods as the reason.
  say(cleared.generatorsReset ? kDone
                              : kDone + QStringLiteral(". Счётчики кодов товаров и групп не сброшены: документы ещё "
                                                       "ссылаются на удалённые товары."));
}

void Tf_spr_nom::MenuItem6Click() {
  const int group = currentGroupFid();
  if (group == 0) return;
  const std::optional<QString> number =
      input(QStringLiteral("Переместить в текущую группу для закупки"), QStringLiteral("Введите номер закупки"));
  // Blanks are trimmed for this test alone; the receipt number itself is passed on as typed.
  if (!number || number->trimmed().isEmpty()) return;
  try {
    // The count goes straight into the message, so a call that returns 0 reads "Выполнено для 0
    // товаров" and is not treated as an error.
    const int lines = GroupStore(services_.db()).moveReceiptGoods(group, *number);
    say(QStringLiteral("Выполнено для ") + QString::number(lines) + QStringLiteral(" товаров"));
  } catch (const shell::DbError& error) {
    say(QStringLiteral("Не записано! ") + error.text());
  }
}

// ---- hand-offs -----------------------------------------------------------------

void Tf_spr_nom::Menu_searchClick() {
  if (!neighbours_.search) return;
  neighbours_.search->showFor(shell::kSearchGoodsList, mainWindowTopLeft_);
  // Focus is set after showFor(), so that the operator can type in the search field at once.
  neighbours_.search->cb_search->setFocus();
}

void Tf_spr_nom::setNeighbours(const GoodsListNeighbours& neighbours) {
  neighbours_ = neighbours;
  // Without this, a second call would leave the former connection in place, and one choice in the
  // search window could run searchChosen() twice. If the new neighbours have no search window, the
  // list stays unconnected.
  disconnect(searchChoice_);
  // The search window decides by its caller which of its choices are the
  // list's; every one it hands over is taken.
  if (neighbours_.search)
    searchChoice_ = connect(neighbours_.search.data(), &shell::Tf_search::goodsChosen, this, &Tf_spr_nom::searchChosen);
}

void Tf_spr_nom::searchChosen(const QString& fid) {
  bool ok = false;
  // The key arrives as text: " 125 " gives 125, while "12a" or an empty string is ignored.
  const int key = fid.trimmed().toInt(&ok);
  if (!ok) return;
  // A search may be answered before the list was ever opened, and moveToGoods() needs rows to move
  // in.
  if (!goods_->isOpen()) openGoods(goods_->query());
  moveToGoods(key);
}

void Tf_spr_nom::DBEdit2Click() {
  // 13 is the code that skladCallerRules() gives to Tf_spr_nom. Its rule does not allow a reserve
  // warehouse and returns the focus to the caller.
  if (neighbours_.warehousePicker) neighbours_.warehousePicker->showForCaller(13, this);
}

// Uses the key of the choice alone and leaves the rest to loadWarehouse(). The window is activated
// after a failure too, so the operator comes back to the list either way.
void Tf_spr_nom::warehouseChosen(const WarehouseChoice& choice) {
  try {
    loadWarehouse(choice.key);
  } catch (const shell::DbError& error) {
    reportFailure(error.text());
  }
  activateWindow();
}

void Tf_spr_nom::showPicture() {
  const QString code = goods_->value(currentGoodsRow(), QStringLiteral("FKOD")).toString().trimmed();
  // Pictures are looked up by goods code, so an item whose code is empty or only blanks opens
  // nothing.
  if (code.isEmpty() || !neighbours_.pictures) return;
  neighbours_.pictures->showFor(code, QPoint(0, mainWindowTopLeft_.y() + 50), false);
}

void Tf_spr_nom::m_printClick() {
  reports::Tf_print* print = neighbours_.print;
  // Heads both failure messages below and points the operator to the "Остатки" report, which can
  // also export the price list.
  const QString failure = QStringLiteral("В отчете \"Остатки\" есть выгрузка прайс-листа в Excel и др.");
  if (!print) return;
  try {
    // Takes SQL and values from the list's own query, so the printout follows the filter on the
    // screen. The data are opened before the form is loaded, and a failure of either ends the
    // command before the print window is shown.
    print->SQL_nom.open(goods_->query().printSql(), goods_->query().values());
  } catch (const shell::DbError& error) {
    say(failure + QLatin1Char('\n') + error.text());
    return;
  }
  reports::ReportError error;
  if (!print->loadDocument(QStringLiteral("fr_nomenkl"), shell::resolveProgramPath(services_.settings.fnomenkl), 3,
                           &error)) {
    say(failure + QLatin1Char('\n') + error.text());
    return;
  }
  print->SpeedButton2->setVisible(true);
  print->move(mainWindowTopLeft_.x(), mainWindowTopLeft_.y() + 50);
  print->show();
  print->raise();
}

void Tf_spr_nom::m_cenClick() {
  // The rights are handed on to the hook, not tested here; m_loadClick below tests them itself,
  // because its hook takes no argument.
  if (hooks.openPriceTags) hooks.openPriceTags(rights());
}

void Tf_spr_nom::m_loadClick() {
  if (rights() >= 3 && hooks.openCsvImport) hooks.openCsvImport();
}

void Tf_spr_nom::MenuItem15Click() {
  // The groups are opened with the tree's query first, because fill() is given this window to work
  // from.
  openGroups(groupTreeList());
  if (neighbours_.tree) neighbours_.tree->fill(this);
}

// A key filters the goods by that group; no value shows the goods of all groups.
void Tf_spr_nom::applyGroupTree(std::optional<int> group) {
  if (group) {
    const int at = groups_->rowOfFid(*group);
    // A group missing from the group list leaves the cursor where it is, yet the goods are still
    // filtered by its key.
    if (at >= 0) selectGroupRow(at);
    if (!openGoods(groupFilter(false, *group, CheckBox2->isChecked(), ComboBox2->currentText()))) return;
    // Set only once openGoods() has succeeded, so after a failure the flag keeps its former value.
    // The discount limit and CSV commands rely on it.
    groupFilterOn_ = true;
  } else {
    if (!openGoods(groupFilter(true, 0, false, {}))) return;
    groupFilterOn_ = false;
  }
}

// ---- what other windows do to this one ----------------------------------------

void Tf_spr_nom::refreshFromCard(const GoodsCardHooks::ListsRefresh& refresh) {
  // Chooses the query to reopen from the SQL text the card sends back. The text handed out by
  // openCard() brings back the whole query with its values, the default text gives the live goods
  // by FDESCR, and any other text keeps the list's present query. The handed query is tried first,
  // so it wins if both texts are equal.
  GoodsListQuery query = goods_->query();
  if (handed_ && handed_->sql() == refresh.listSql)
    query = *handed_;
  else if (refresh.listSql == defaultGoodsListSql())
    query = GoodsListQuery{GoodsRows::Live, 0, {}, false, QStringLiteral("FDESCR")};
  openGoods(query, refresh.listFid);
}

// Reopens the group list and puts the cursor on the given group. After a database error the
// selection is not touched.
void Tf_spr_nom::groupSaved(int fid) {
  try {
    groups_->open(groups_->isOpen() ? groups_->query() : openingGroupList());
  } catch (const shell::DbError& error) {
    reportFailure(error.text());
    return;
  }
  // A negative row means the reopened list does not hold the group; the first row is taken then.
  const int at = groups_->rowOfFid(fid);
  selectGroupRow(at >= 0 ? at : 0);
}

}  // namespace catalog

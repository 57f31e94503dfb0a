/*
 * Shows a goods grid beside a group grid and passes the chosen goods to either the repricing
 * window or the profitability report. The purpose is fixed at construction, while openFor and
 * openForProfitability set the session's goodsPickerMode and load both lists, so one of them must
 * run before the window is used. Single goods leave through handOver; in repricing, whole groups
 * can also be gathered in batch_, priced together and sent as a set of lines. Grid keys arrive
 * through eventFilter, which tries this window's own keys before the shared ones in core_. The
 * typed search text lives in the session, not in the window. Closing drops both lists and shows
 * the owner again.
 */
#include "pricing/ui/podbor3.h"

#include "catalog/goods_commands.h"
#include "catalog/ui/e_nomenkl.h"
#include "catalog/ui/gallery.h"
#include "pricing/repricing_picker.h"
#include "pricing/ui/pereocenka.h"
#include "receipt/podbor_lists.h"
#include "receipt/ui/podbor_group_grid.h"
#include "shell/db_error.h"
#include "shell/shell_services.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace stock {

namespace {

constexpr int kRightMargin = 5;
constexpr int kProfitabilityMinWidth = 640;
// An index into goodsColumns(), so it has to follow that list's order.
constexpr int kCodeColumn = 0;
constexpr int kNameColumn = 3;

// Qt gives the main Return key and the keypad Enter different codes, so both are tested.
bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// The order counts: layOut matches its widths to these columns by position, and kCodeColumn points
// into the list. The field names also drive sorting, the type-ahead search and the code lookup in
// showPicture.
std::vector<catalog::GridColumn> goodsColumns() {
  return {{QStringLiteral("Код"), QStringLiteral("FKOD")},
          {QStringLiteral("Цена з."), QStringLiteral("FCENAZ")},
          {QStringLiteral("Цена р."), QStringLiteral("FCENAR")},
          {QStringLiteral("Наименование"), QStringLiteral("FDESCR")},
          {QStringLiteral("Серия"), QStringLiteral("FSROK")}};
}

}  // namespace

Tf_podbor3::Tf_podbor3(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent,
                       Purpose purpose)
    : shell::FormBase(environment, parent), services_(services), purpose_(purpose) {
  setWindowTitle(purpose == Purpose::Profitability ? QStringLiteral("Подбор ")
                                                   : QStringLiteral("Подбор для переоценки"));
  setWindowFlag(Qt::Tool);
  const std::vector<catalog::GridColumn> columns = goodsColumns();
  QStringList titles;
  for (const catalog::GridColumn& column : columns) titles << column.title;
  DBGrid1 = add<shell::TDBGrid>(QStringLiteral("DBGrid1"), titles);
  DBGrid2 = add<receipt::PickerGroupGrid>(QStringLiteral("DBGrid2"));
  DBGrid2->setHint(QStringLiteral("Enter-вкл.фильтр,ESC-выключить"));
  GroupBox1 = add<shell::TGroupBox>(QStringLiteral("GroupBox1"), QStringLiteral("Пакетный выбор"));
  CheckListBox1 = addTo<shell::TCheckListBox>(GroupBox1, QStringLiteral("CheckListBox1"));
  SpeedButton5 = addTo<shell::TSpeedButton>(GroupBox1, QStringLiteral("SpeedButton5"), QStringLiteral("Отметить все"));
  SpeedButton6 =
      addTo<shell::TSpeedButton>(GroupBox1, QStringLiteral("SpeedButton6"), QStringLiteral("Убрать отметки"));
  SpeedButton7 =
      addTo<shell::TSpeedButton>(GroupBox1, QStringLiteral("SpeedButton7"), QStringLiteral("Очистить список"));
  RadioGroup1 = addTo<shell::TRadioGroup>(
      GroupBox1, QStringLiteral("RadioGroup1"), QStringLiteral("Тип переоценки"),
      QStringList{QStringLiteral("Задать новую цену"), QStringLiteral("Задать процент изменения")});
  // Starts on the percent mode. SpeedButton4Click takes index 0 as the fixed price and everything
  // else as percent, so the order of the two captions is part of the logic.
  RadioGroup1->setItemIndex(1);
  GroupBox2 = addTo<shell::TGroupBox>(GroupBox1, QStringLiteral("GroupBox2"), QString());
  Edit1 = addTo<shell::TEdit>(GroupBox2, QStringLiteral("Edit1"));
  Edit2 = addTo<shell::TEdit>(GroupBox2, QStringLiteral("Edit2"));
  SpinEdit1 = new QSpinBox(GroupBox2);
  SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
  SpinEdit1->setRange(-300, 500);
  SpinEdit2 = new QSpinBox(GroupBox2);
  SpinEdit2->setObjectName(QStringLiteral("SpinEdit2"));
  SpinEdit2->setRange(0, 2);
  SpeedButton4 =
      addTo<shell::TSpeedButton>(GroupBox2, QStringLiteral("SpeedButton4"), QStringLiteral("Внести в таблицу"));
  SpeedButton3 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton3"));
  m_add = add<shell::TMenuItem>(QStringLiteral("m_add"), QStringLiteral("Добавить "));
  m_edit = add<shell::TMenuItem>(QStringLiteral("m_edit"), QStringLiteral("Изменить "));
  MenuItem1 = add<shell::TMenuItem>(QStringLiteral("MenuItem1"), QStringLiteral("Добавить по текущей"));
  MenuItem3 = add<shell::TMenuItem>(QStringLiteral("MenuItem3"), QStringLiteral("Внести группу в пакет для выбора"));
  MenuItem2 = new QAction(QStringLiteral("Рассчитать для группы"), this);
  MenuItem2->setObjectName(QStringLiteral("MenuItem2"));
  m_add->setShortcut(Qt::Key_F3);
  m_edit->setShortcut(Qt::Key_F4);

  goods_ = new catalog::GoodsListModel(services_.db(), columns, this);
  groups_ = new catalog::GroupListModel(services_.db(), this);
  // Both models must exist by now: the group model is passed as a pointer and the goods model is
  // dereferenced whenever the core asks for it. layOut and connectHandlers both call into core_,
  // so they have to come after this.
  core_.emplace(catalog::GoodsPickerCore::Parts{DBGrid1, DBGrid2, groups_,
                                                [this]() -> catalog::GoodsListModel& { return *goods_; },
                                                [this](const QString& text) { say(text); }, kCodeColumn, kCodeColumn});
  layOut();
  connectHandlers();
  created();
}

Tf_podbor3::~Tf_podbor3() = default;

void Tf_podbor3::layOut() {
  core_->setUpGrids(this, 22, 260);
  DBGrid1->setModel(goods_);
  // One width per column of goodsColumns(). The loop runs to the model's column count, so a column
  // added there needs an entry here, or the index runs past the array.
  const int widths[] = {39, 64, 65, 300, 56};
  for (int c = 0; c < goods_->columnCount(); ++c) DBGrid1->setColumnWidth(c, widths[c]);
  DBGrid2->setColumnHidden(0, true);
  catalog::GoodsPickerCore::setUpButtons(SpeedButton3,
                                         {SpeedButton3, SpeedButton4, SpeedButton5, SpeedButton6, SpeedButton7});
  popm_ = new QMenu(this);
  // The profitability picker has a single menu command and no batch panel; the repricing picker
  // gets the commands that open the goods card.
  if (purpose_ == Purpose::Profitability) {
    popm_->addAction(MenuItem2);
    GroupBox1->hide();
  } else {
    popm_->addActions({m_add, m_edit, MenuItem1});
  }
  // The menu still shows the keys, but a shortcut now works only while a widget holding the action
  // has the focus, not anywhere in the window. F3 and F4 pressed in the goods grid are handled by
  // goodsGridKey.
  for (QAction* item : popm_->actions()) item->setShortcutContext(Qt::WidgetShortcut);
  // The goods menu is opened from the customContextMenuRequested signal. The group grid's menu is
  // opened in eventFilter instead, because a right click there also changes the selection and
  // reloads the goods.
  DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
  PopupMenu1_ = new QMenu(this);
  PopupMenu1_->addAction(MenuItem3);

  auto* labels = new QHBoxLayout;
  for (const char* title : {"Код", "Цена розн.", "Цена закуп.", "Наименование"})
    labels->addWidget(new QLabel(QString::fromUtf8(title)));
  auto* marks = new QHBoxLayout;
  marks->addWidget(SpeedButton5);
  marks->addWidget(SpeedButton6);
  marks->addWidget(SpeedButton7);
  auto* prices = new QGridLayout(GroupBox2);
  prices->addWidget(new QLabel(QStringLiteral("Новая цена (роз.)")), 0, 0);
  prices->addWidget(Edit1, 0, 1);
  prices->addWidget(new QLabel(QStringLiteral("Новая цена (зак.)")), 1, 0);
  prices->addWidget(Edit2, 1, 1);
  prices->addWidget(new QLabel(QStringLiteral("Процент")), 2, 0);
  prices->addWidget(SpinEdit1, 2, 1);
  prices->addWidget(new QLabel(QStringLiteral("Округлить")), 3, 0);
  prices->addWidget(SpinEdit2, 3, 1);
  prices->addWidget(SpeedButton4, 4, 0, 1, 2);
  auto* batch = new QVBoxLayout(GroupBox1);
  batch->addLayout(labels);
  batch->addWidget(CheckListBox1, 1);
  batch->addLayout(marks);
  batch->addWidget(RadioGroup1);
  batch->addWidget(GroupBox2);
  GroupBox1->setFixedWidth(420);

  auto* top = new QHBoxLayout;
  top->addStretch(1);
  top->addWidget(SpeedButton3);
  core_->layOutWindow(this, top, -1)->addWidget(GroupBox1);
  // The design size; both opening methods narrow it when the screen has less room.
  resize(1335, 511);
}

void Tf_podbor3::connectHandlers() {
  connect(SpeedButton3, &QAbstractButton::clicked, this, &QWidget::close);
  connect(SpeedButton4, &QAbstractButton::clicked, this, &Tf_podbor3::SpeedButton4Click);
  connect(SpeedButton5, &QAbstractButton::clicked, this, &Tf_podbor3::SpeedButton5Click);
  connect(SpeedButton6, &QAbstractButton::clicked, this, &Tf_podbor3::SpeedButton6Click);
  connect(SpeedButton7, &QAbstractButton::clicked, this, &Tf_podbor3::SpeedButton7Click);
  connect(m_add, &QAction::triggered, this, &Tf_podbor3::m_addClick);
  connect(m_edit, &QAction::triggered, this, &Tf_podbor3::m_editClick);
  connect(MenuItem1, &QAction::triggered, this, &Tf_podbor3::MenuItem1Click);
  connect(MenuItem3, &QAction::triggered, this, &Tf_podbor3::MenuItem3Click);
  connect(MenuItem2, &QAction::triggered, this, &Tf_podbor3::MenuItem2Click);
  connect(DBGrid1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { popm_->popup(DBGrid1->viewport()->mapToGlobal(at)); });
  connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &Tf_podbor3::DBGrid1TitleClick);
  // The signal carries the logical column number, which still counts hidden columns, so hiding
  // column 0 doesn't shift the visible one. Sorting is skipped while there are no groups.
  connect(DBGrid2->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
    if (groups_->rowCount() > 0) core_->sortGroups(column == 0 ? QStringLiteral("FID") : QStringLiteral("FDESCR"));
  });
  core_->followClicks(
      this, [this](int row) { DBGrid1CellClick(row); }, [this] { DBGrid1DblClick(); },
      [this](int row) { DBGrid2CellClick(row); });
  core_->followPaging(this, {goods_});
}

// Returns the session's own string by reference, so callers change it in place. Both grids type
// into this one text, which is why a click in either of them clears it.
QString& Tf_podbor3::searchText() { return services_.session.typeAheadText; }

// Both conditions are needed, because the purpose belongs to this window and the mode to the whole
// session. If a repricing picker stays open while a profitability picker sets the mode to 2, this
// returns false and a double click in the repricing picker hands over nothing.
bool Tf_podbor3::ownerIsRepricing() const {
  return purpose_ == Purpose::Repricing && services_.session.goodsPickerMode == 1;
}

bool Tf_podbor3::ownerIsProfitability() const {
  return purpose_ == Purpose::Profitability && services_.session.goodsPickerMode == 2;
}

// ---- opening and the lists ----------------------------------------------------------

void Tf_podbor3::openFor(const QRect& document, int screenRight, int warehouse) {
  // Kept for openCard, which passes it on as the card's warehouse.
  warehouse_ = warehouse;
  batch_.clear();
  showBatch();
  searchText().clear();
  // A screen narrower than the window's design width keeps the whole window on it: wider, its left part with
  // the codes would lie off the screen.
  const int room = screenRight - kRightMargin;
  // On a 1280 pixel screen the room is 1275, so the 1335 pixel window shrinks to 1275 and lands at
  // x = 0; on 1920 it keeps its width and lands at 580. The resize has to come before the move,
  // which reads the new width.
  if (width() > room && room > 0) resize(room, height());
  move(std::max(0, screenRight - width() - kRightMargin), document.top() + 100);
  showGoods(pickerOpeningGoods(services_.settings.dubl_sklad, warehouse));
  openGroups(pickerOpeningGroups(services_.settings.dubl_sklad, warehouse));
  // Set on every opening, since the session may still hold the other purpose's mode. Without it
  // handOver and openCard return early.
  services_.session.goodsPickerMode = 1;
  core_->bringUp(this);
}

void Tf_podbor3::openForProfitability(const QRect& report, const QRect& screen) {
  searchText().clear();
  // Beside the report's fields rather than over the whole report: the right half of the screen (or what its
  // fields need), kept whole on it.
  const int half = std::max({kProfitabilityMinWidth, screen.width() / 2, minimumSizeHint().width()});
  // For a 1920 pixel screen starting at 0, half is 960 if the fields need no more, room is 955,
  // and a 1335 pixel window becomes 955 wide. QRect::right() is 1919, so it is placed at x = 959.
  // The height is kept at 200 or more even if the report starts near the bottom of the screen.
  const int room = std::min(half, screen.width()) - kRightMargin;
  const int wide = room > 0 ? std::min(width(), room) : width();
  resize(wide, std::max(200, screen.bottom() - 80 - report.top()));
  move(std::max(screen.left(), screen.right() - width() - kRightMargin), report.top());
  showGoods(pickerOpeningGoods(false, 0));
  openGroups(pickerOpeningGroups(false, 0));
  services_.session.goodsPickerMode = 2;
  // Has to follow showGoods, as the widths are measured from the loaded rows; they replace the
  // fixed ones from layOut.
  DBGrid1->resizeColumnsToContents();
  core_->bringUp(this);
}

// A group list that cannot be read keeps the rows it had, the first one current.
void Tf_podbor3::openGroups(const catalog::GroupListQuery& query) {
  if (!core_->openGroups(query, std::nullopt, false)) selectGroupRow(0);
}

// Also empties the two price fields, which SpeedButton7Click leaves alone. The percent, the
// rounding and the chosen mode stay as they are.
void Tf_podbor3::clearBatch() {
  batch_.clear();
  showBatch();
  Edit1->clear();
  Edit2->clear();
}

// A hidden picker is left alone: closeEvent has closed its lists, and the next opening loads them
// afresh. A visible one goes back to all goods, dropping any group filter, with the card's item
// made current.
void Tf_podbor3::refreshFromCard(int fid) {
  if (!isVisible()) return;
  activateWindow();
  showGoods(pickerAllGoods(), fid);
}

// A locateFid of 0 means no particular item, and the first row becomes current. An item that isn't
// found, for which jumpTo gives a negative row, also falls back to the first row. A database error
// from either the opening or the jump is shown and returned as false, and no row is selected.
bool Tf_podbor3::showGoods(const catalog::GoodsListQuery& query, int locateFid) {
  try {
    goods_->open(query);
    if (locateFid != 0) {
      const int row = goods_->jumpTo(locateFid);
      selectGoodsRow(row >= 0 ? row : 0);
      return true;
    }
  } catch (const shell::DbError& error) {
    say(error.text());
    return false;
  }
  selectGoodsRow(0);
  return true;
}

// Gives 0 when no row is current, and handOver treats 0 as nothing to hand over. The row is
// checked against the model's present count before it is used.
int Tf_podbor3::currentGoodsKey() const {
  const QModelIndex index = DBGrid1->currentIndex();
  return index.isValid() && index.row() < goods_->rowCount() ? goods_->fid(index.row()) : 0;
}

int Tf_podbor3::currentGroupFid() const { return core_->currentGroupFid(); }

void Tf_podbor3::selectGoodsRow(int row, int column) { core_->selectGoodsRow(row, column); }

void Tf_podbor3::selectGroupRow(int row) { core_->selectGroupRow(row, false); }

void Tf_podbor3::DBGrid2CellClick(int row) {
  if (row < 0 || row >= groups_->rowCount()) return;
  selectGroupRow(row);
  searchText().clear();
  // Typing switches the grid to whole-row selection to mark the match; going back to single cells
  // ends that state.
  DBGrid2->setSelectionBehavior(QAbstractItemView::SelectItems);
  showGoods(pickerGroupGoods(groups_->row(row).fid));
}

// Removes the group filter by loading all goods; the current row of the group grid isn't touched.
void Tf_podbor3::groupsEscape() {
  searchText().clear();
  DBGrid2->setSelectionBehavior(QAbstractItemView::SelectItems);
  showGoods(pickerAllGoods());
}

// Brings the group grid to the clicked item's group without reloading the goods, so the list under
// the pointer stays as it was.
void Tf_podbor3::DBGrid1CellClick(int row) {
  if (row >= 0 && row < goods_->rowCount()) selectGroupRow(groups_->rowOfFid(goods_->group(row)));
  searchText().clear();
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
}

void Tf_podbor3::DBGrid1TitleClick(int column) {
  if (goods_->rowCount() == 0) return;
  // The new order is built from the query now open. An empty result from sortedBy leaves the list
  // unchanged.
  if (const auto sorted = catalog::sortedBy(goods_->query(), goods_->columnField(column))) showGoods(*sorted);
}

// ---- handing over ----------------------------------------------------------------------

void Tf_podbor3::MenuItem2Click() {
  // Hands over the query itself, not the rows, so the goods list must be open for it to mean
  // anything.
  if (ownerIsProfitability() && hooks.profitGroup && goods_->isOpen()) hooks.profitGroup(goods_->query());
}

// The report gets only the item's key, while the repricing window gets a full line. A double click
// passes the maker; Enter passes an empty string, which is not the same as omitting the argument,
// since AddStroka would then fill in "0".
void Tf_podbor3::handOver(bool withMaker) {
  if (ownerIsProfitability()) {
    const int fid = currentGoodsKey();
    if (fid != 0 && hooks.profitRow) hooks.profitRow(fid);
    return;
  }
  if (!ownerIsRepricing()) return;
  const int fid = currentGoodsKey();
  Tf_pereocenka* repricing = hooks.repricing ? hooks.repricing() : nullptr;
  if (fid == 0 || !repricing) return;
  std::optional<PickedGoods> picked;
  try {
    // The item is read from the database by its key rather than from the grid's cells. If the read
    // fails or finds nothing, no line is added.
    picked = pickedGoods(services_.db(), fid, services_.settings.cenap);
  } catch (const shell::DbError& error) {
    say(error.text());
    return;
  }
  if (!picked) return;
  repricing->AddStroka(picked->code, picked->name, picked->retail, picked->purchase,
                       withMaker ? picked->maker : QString());
}

void Tf_podbor3::DBGrid1DblClick() { handOver(true); }

void Tf_podbor3::handOverEnter() { handOver(false); }

// ---- the batch ---------------------------------------------------------------------------

void Tf_podbor3::showBatch() {
  // Rebuilds the check list from batch_, ticks included. Ticks made by the user exist only in the
  // widget until they are copied back, so code that keeps the batch must copy them before calling
  // this.
  QStringList texts;
  for (const BatchItem& item : batch_) texts << item.text();
  CheckListBox1->setItems(texts);
  for (int i = 0; i < static_cast<int>(batch_.size()); ++i)
    CheckListBox1->setChecked(i, batch_[static_cast<size_t>(i)].checked);
}

void Tf_podbor3::MenuItem3Click() {
  const int group = currentGroupFid();
  if (group == 0) return;
  std::vector<BatchItem> items;
  try {
    // Read into a separate list first, so a database error leaves the batch as it was.
    items = groupBatch(services_.db(), group);
  } catch (const shell::DbError& error) {
    say(error.text());
    return;
  }
  // Saves the user's ticks before showBatch redraws them. If the second of three goods was just
  // unticked, it would otherwise return with its earlier flag once the new group is added.
  for (int i = 0; i < static_cast<int>(batch_.size()); ++i)
    batch_[static_cast<size_t>(i)].checked = CheckListBox1->checked(i);
  // Goods are only appended, so adding the same group twice lists its goods twice.
  batch_.insert(batch_.end(), items.begin(), items.end());
  showBatch();
}

// Changes only the widget; the flags in batch_ follow when SpeedButton4Click or MenuItem3Click
// copies them.
void Tf_podbor3::SpeedButton5Click() {
  for (int i = 0; i < CheckListBox1->count(); ++i) CheckListBox1->setChecked(i, true);
}

void Tf_podbor3::SpeedButton6Click() {
  for (int i = 0; i < CheckListBox1->count(); ++i) CheckListBox1->setChecked(i, false);
}

void Tf_podbor3::SpeedButton7Click() {
  batch_.clear();
  showBatch();
}

void Tf_podbor3::SpeedButton4Click() {
  // Takes the session back for repricing, in case another opening has changed the mode since.
  services_.session.goodsPickerMode = 1;
  if (batch_.empty()) {
    say(QStringLiteral("Нет  товаров!"));
    return;
  }
  bool anyChecked = false;
  for (int i = 0; i < static_cast<int>(batch_.size()); ++i) {
    // batchLines works from batch_, not from the widget, so the current ticks must be copied
    // before the call.
    batch_[static_cast<size_t>(i)].checked = CheckListBox1->checked(i);
    anyChecked = anyChecked || batch_[static_cast<size_t>(i)].checked;
  }
  BatchRequest request;
  request.mode = RadioGroup1->itemIndex() == 0 ? BatchMode::FixedPrice : BatchMode::Percent;
  request.retail = Edit1->text();
  request.purchase = Edit2->text();
  request.percent = SpinEdit1->value();
  request.decimals = SpinEdit2->value();
  const BatchResult result = batchLines(batch_, request);
  Tf_pereocenka* repricing = hooks.repricing ? hooks.repricing() : nullptr;
  // Lines go to the table before the refusal is looked at, so whatever the result holds is added
  // even when a refusal is then shown.
  if (repricing) repricing->AddStroka(result.lines);
  if (!result.refusal.isEmpty()) {
    say(result.refusal);
    return;
  }
  // Comes after the refusal, so with nothing ticked a refusal from batchLines is the message the
  // user sees.
  if (!anyChecked) {
    say(QStringLiteral("Нет отмеченных товаров!"));
    return;
  }
  say(QStringLiteral("Таблица формы переоценки заполнена новыми данными из пакетного выбора"));
  if (repricing) {
    repricing->show();
    repricing->raise();
  }
}

// ---- picture and the goods card ------------------------------------------------------------

void Tf_podbor3::showPicture() {
  const QModelIndex index = DBGrid1->currentIndex();
  if (!index.isValid() || !hooks.pictures) return;
  const QString code = goods_->value(index.row(), QStringLiteral("FKOD")).toString().trimmed();  // as stored
  const QWidget* main = hooks.mainWindow ? hooks.mainWindow() : nullptr;
  // Placed 50 pixels below the main window's top: with that window at y = 20 the picture goes to y
  // = 70, and with no main window to y = 50.
  hooks.pictures->showFor(code, QPoint(0, (main ? main->y() : 0) + 50), false);
}

void Tf_podbor3::m_addClick() { openCard(0); }
void Tf_podbor3::MenuItem1Click() { openCard(1); }
void Tf_podbor3::m_editClick() { openCard(2); }

// 0 a new item, 1 a copy of the current one, 2 the current one. The card's
// warehouse is the repricing window's.
void Tf_podbor3::openCard(int command) {
  if (!ownerIsRepricing()) return;
  const QModelIndex index = DBGrid1->currentIndex();
  const int row = index.isValid() ? index.row() : -1;
  // A new item can be started from an empty list, but a copy or a change needs a current row.
  if (command != 0 && row < 0) return;
  catalog::GoodsListState state;
  state.list = goods_->query();
  state.currentFid = row >= 0 ? goods_->fid(row) : 0;
  // With no goods row to take the group from, a new item gets the group current in the group grid.
  state.currentGroup = row >= 0 ? goods_->group(row) : currentGroupFid();
  state.skladFid = warehouse_;
  const int markup = services_.settings.proc_nak;
  catalog::GoodsCardPreparation p;
  if (command == 0)
    p = catalog::prepareAdd(services_.db(), services_.messages, state, markup);
  else if (command == 1)
    p = catalog::prepareCopy(services_.db(), services_.messages, state, markup);
  else
    p = catalog::prepareChange(services_.db(), services_.messages, state, markup);
  // A failed preparation is reported before the card is fetched, so the card keeps its state.
  if (!p.ok) {
    say(p.error);
    return;
  }
  catalog::Tf_e_nom* card = hooks.card ? hooks.card() : nullptr;
  if (!card) return;
  if (p.handOff) {
    card->goodsListSql = p.handOff->goodsListSql.sql();
    card->goodsCurFid = p.handOff->goodsCurFid;
    // The key of the item being edited is passed only for an existing item; for a new one the
    // card's goodsEditFid is left as it is.
    if (!p.isNew) card->goodsEditFid = p.handOff->goodsEditFid;
  }
  Tf_pereocenka* repricing = hooks.repricing ? hooks.repricing() : nullptr;
  // A copy is placed at the repricing window's left edge if there is one, the other commands at
  // this window's. The card keeps its own height on the screen in each case.
  const int left = command == 1 && repricing ? repricing->x() : x();
  card->showPrepared(p, command == 0 ? catalog::Tf_e_nom::Focus::Name : catalog::Tf_e_nom::Focus::NameField,
                     QPoint(left, card->y()));
}

// ---- keys ---------------------------------------------------------------------------------------

void Tf_podbor3::clearGoodsSearch() {
  searchText().clear();
  core_->endTyping(this);
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
}

void Tf_podbor3::DBGrid1KeyPress(const QString& typed) {
  if (typed.isEmpty()) return;
  QString& text = searchText();
  // text refers to the session's string, so the assignment is what carries the typed characters
  // over to the next key press.
  text = catalog::typeAheadAppend(text, typed);
  core_->showTyping(this, services_.messages, text);
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  const int column = core_->typingColumn();
  const QString field = goods_->columnField(column);
  // In this column the typed text is shown and kept, but no search is run.
  if (field == QLatin1String("FSROK")) return;
  core_->seekTyped([&] { return receipt::typeAhead(services_.db(), goods_->query(), field, text); }, column);
}

void Tf_podbor3::DBGrid2KeyPress(const QString& typed) {
  QString& text = searchText();
  text += typed;
  DBGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
  core_->seekGroup(text, 1);
}

bool Tf_podbor3::goodsGridKey(QKeyEvent* event) {
  const int key = event->key();
  const bool control = event->modifiers() & Qt::ControlModifier;
  if (isEnter(key)) {
    handOverEnter();
    return true;
  }
  if (key == Qt::Key_F8) {
    if (control) close();
    // Only Ctrl+F8 closes the window. Plain F8 returns false here, so it goes on to the grid
    // without reaching the shared keys below.
    return control;
  }
  // Only the key code is passed, so these commands run whatever modifiers are held.
  if (catalog::GoodsPickerCore::runKeyCommand(key, {{Qt::Key_F7, [this] { showPicture(); }},
                                                    {Qt::Key_F3, [this] { m_addClick(); }},
                                                    {Qt::Key_F4, [this] { m_editClick(); }}}))
    return true;
  return core_->sharedGoodsKey(
      *event, [this] { clearGoodsSearch(); }, [this](const QString& text) { DBGrid1KeyPress(text); });
}

bool Tf_podbor3::groupGridKey(QKeyEvent* event) {
  // Unlike in the goods grid, plain F8 isn't stopped here and goes on to the shared group keys.
  if (event->key() == Qt::Key_F8 && (event->modifiers() & Qt::ControlModifier)) {
    close();
    return true;
  }
  return core_->sharedGroupKey(
      *event, [this](int row) { DBGrid2CellClick(row); }, [this] { groupsEscape(); },
      [this](const QString& text) { DBGrid2KeyPress(text); });
}

bool Tf_podbor3::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // The handler's answer is returned directly: true consumes the key, false lets the grid have
    // it. FormBase's filter isn't asked about key presses in either grid.
    if (watched == DBGrid1) return goodsGridKey(key);
    if (watched == DBGrid2) return groupGridKey(key);
  } else if (event->type() == QEvent::MouseButtonPress && watched == DBGrid2->viewport()) {
    // Mouse events of a scrolling view arrive at its viewport, and their positions are in the
    // viewport's coordinates, which is what indexAt expects.
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::RightButton) {
      const QModelIndex index = DBGrid2->indexAt(mouse->position().toPoint());
      // The clicked group becomes current before the menu opens, because MenuItem3Click adds the
      // current group. A click below the last row keeps the previous one.
      if (index.isValid()) selectGroupRow(index.row());
      showGoods(pickerAllGoods());
      if (purpose_ == Purpose::Repricing) PopupMenu1_->popup(mouse->globalPosition().toPoint());
      // Consumes the press, so the grid doesn't also act on it.
      return true;
    }
  }
  return FormBase::eventFilter(watched, event);
}

void Tf_podbor3::closeEvent(QCloseEvent* event) {
  goods_->close();
  groups_->close();
  FormBase::closeEvent(event);
  // Closing doesn't reset the session's mode, so these checks still see who opened the picker. If
  // the mode has since passed to the other purpose, neither owner is shown.
  if (ownerIsRepricing()) {
    if (Tf_pereocenka* repricing = hooks.repricing ? hooks.repricing() : nullptr) repricing->show();
  }
  if (ownerIsProfitability()) {
    if (QWidget* report = hooks.profitability ? hooks.profitability() : nullptr) report->show();
  }
}

}  // namespace stock

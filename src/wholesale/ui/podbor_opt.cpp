/*
 * Shows a goods grid beside a group grid and hands the chosen goods key to a hook, for shipment or
 * for repricing. Two list models, one with stock and one without, take turns behind a proxy that
 * adds the "V" marks; stockView_ tells which is on show. Lists are changed through showList(),
 * which loads a model and, if that succeeds, has bindGoodsGrid() switch the grid, the flag and the
 * marks together. Keys and right clicks arrive through eventFilter(), other clicks through the
 * connections made in the constructor. Grid work that is not special to this window is left to
 * core_.
 */
#include "wholesale/ui/podbor_opt.h"

#include "sale/sale_picker.h"
#include "shell/db_error.h"
#include "shell/message_table.h"
#include "shell/shell_services.h"
#include "shell/ui/lines_grid.h"
#include "shell/ui/placement.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>

namespace wholesale {

namespace {

constexpr int kOptPickerRightMargin = 5;
constexpr int kOptStockNameWidth = 250;

const QString kOptPickerCaption = QStringLiteral("Подбор");
// The field that fills the code column: goods code or goods key. The choice is made anew at each
// showList() and also decides whether "V" marks can show.
const QString kOptCodeField = QStringLiteral("FKOD");
const QString kOptKeyField = QStringLiteral("FID");

}  // namespace

// The shown list with the "V" of the goods picked for shipment since it was
// read: a mark for the eye only, gone at the next reading.
class PickedMarks : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  void clearMarks() { marked_.clear(); }
  // Records the goods key, then repaints the one cell concerned. When the key has no row in the
  // list the index is invalid and only the repaint is skipped.
  void mark(int fid) {
    marked_.insert(fid);
    const QModelIndex changed = index(list()->rowOfFid(fid), kOptPickerCodeColumn);
    if (changed.isValid()) emit dataChanged(changed, changed);
  }

  QVariant data(const QModelIndex& index, int role) const override {
    QVariant value = QIdentityProxyModel::data(index, role);
    // The mark is added to the displayed text alone, so a code 1205 is drawn as "1205V" while the
    // model below keeps "1205". Other roles, other columns and an unmarked list leave here early.
    if (role != Qt::DisplayRole || index.column() != kOptPickerCodeColumn || marked_.isEmpty()) return value;
    // When the column is filled with goods keys instead of codes, no mark is drawn, though the key
    // stays in the set.
    if (list()->columnField(kOptPickerCodeColumn) != kOptCodeField || !marked_.contains(list()->fid(index.row())))
      return value;
    return value.toString() + QLatin1Char('V');
  }

 private:
  // The cast holds because setSourceModel() is given only catalogue_ or stock_, both
  // GoodsListModel.
  catalog::GoodsListModel* list() const { return static_cast<catalog::GoodsListModel*>(sourceModel()); }

  // Goods keys, not row numbers, so a mark does not depend on where the goods item stands in the
  // list.
  QSet<int> marked_;
};

// The order matters: core_ is handed the grids and groups_, so these come first, and layOut() and
// connectHandlers() both use core_, so it must be filled before them. Both goods models share
// optPickerColumns(), which lets one set of column numbers serve either list.
Tf_Podbor_opt::Tf_Podbor_opt(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : shell::FormBase(environment, parent), services_(services) {
  setWindowTitle(kOptPickerCaption);
  setWindowFlag(Qt::Tool);
  rg_opt = add<shell::TRadioGroup>(QStringLiteral("rg_opt"), QString(),
                                   QStringList{QStringLiteral("Отгрузка"), QStringLiteral("Переоценка")});
  QStringList titles;
  for (const catalog::GridColumn& column : optPickerColumns()) titles << column.title;
  DBGrid2 = add<shell::TDBGrid>(QStringLiteral("DBGrid2"), titles);
  DBGrid3 =
      add<shell::TDBGrid>(QStringLiteral("DBGrid3"), QStringList{QStringLiteral("K"), QStringLiteral("Группа товара")});
  DBGrid3->setHint(
      QStringLiteral("Enter-вкл, Esc-выключить фильтр по группе, показать остатки по товарам группы - правая кнопка "
                     "мышки"));
  SpeedButton11 =
      add<shell::TSpeedButton>(QStringLiteral("SpeedButton11"), QStringLiteral("Показать/Скрыть  остатки "));
  SpeedButton7 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton7"));
  catalogue_ = new catalog::GoodsListModel(services_.db(), optPickerColumns(), this);
  stock_ = new catalog::GoodsListModel(services_.db(), optPickerColumns(), this);
  groups_ = new catalog::GroupListModel(services_.db(), this);
  marks_ = new PickedMarks(this);
  marks_->setSourceModel(catalogue_);
  // The list is passed as a function, not a reference, so core_ follows the switch between
  // catalogue_ and stock_.
  core_.emplace(catalog::GoodsPickerCore::Parts{
      DBGrid2, DBGrid3, groups_, [this]() -> catalog::GoodsListModel& { return shown(); },
      [this](const QString& text) { say(text); }, kOptPickerNameColumn, kOptPickerCodeColumn});
  layOut();
  connectHandlers();
  created();
}

Tf_Podbor_opt::~Tf_Podbor_opt() = default;

void Tf_Podbor_opt::layOut() {
  rg_opt->setItemIndex(0);
  core_->setUpGrids(this, 22, 200);
  for (shell::TDBGrid* grid : {DBGrid2, DBGrid3}) {
    // A group's stock shows a new page of goods at each click: its texts
    // laid out once each, not two and three times per cell, and the grid
    // lines filled cell by cell rather than stroked across the grid.
    grid->setItemDelegate(new shell::PlainCellDelegate(grid, true));
    grid->setShowGrid(false);
  }
  DBGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGrid3->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGrid2->setModel(marks_);
  // One width per column: the loop runs to columnCount(), so a column added to optPickerColumns()
  // needs its width added here.
  static const int widths[] = {45, 60, 300, 45, 60, 60};
  for (int c = 0; c < marks_->columnCount(); ++c) DBGrid2->setColumnWidth(c, widths[c]);
  DBGrid2->setColumnHidden(kOptPickerStockColumn, true);
  DBGrid3->setColumnWidth(0, 35);
  catalog::GoodsPickerCore::setUpButtons(SpeedButton7, {SpeedButton11, SpeedButton7});

  auto* tools = new QHBoxLayout;
  tools->addWidget(rg_opt);
  tools->addWidget(SpeedButton11);
  tools->addStretch(1);
  tools->addWidget(SpeedButton7);
  core_->layOutWindow(this, tools);
  resize(760, 600);
}

void Tf_Podbor_opt::connectHandlers() {
  connect(SpeedButton11, &QAbstractButton::clicked, this, &Tf_Podbor_opt::SpeedButton11Click);
  connect(SpeedButton7, &QAbstractButton::clicked, this, &Tf_Podbor_opt::SpeedButton7Click);
  connect(DBGrid2->horizontalHeader(), &QHeaderView::sectionClicked, this, &Tf_Podbor_opt::DBGrid2TitleClick);
  core_->followClicks(
      this, [this](int row) { DBGrid2CellClick(row); }, [this] { DBGrid2DblClick(); },
      [this](int row) { DBGrid3CellClick(row); });
  core_->followPaging(this, {catalogue_, stock_});
}

// The typed text lives in the shell's session, not in this window, so hiding the picker does not
// clear it. The reference lets callers change it in place.
QString& Tf_Podbor_opt::searchText() { return services_.session.typeAheadText; }

// Index 1 is repricing; anything else, no selection included, counts as shipment. openFor() casts
// PickMode straight to the index, so the enum's values must match the order of the buttons.
PickMode Tf_Podbor_opt::mode() const { return rg_opt->itemIndex() == 1 ? PickMode::Repricing : PickMode::Shipment; }

// ---- opening and the lists ------------------------------------------------------------

void Tf_Podbor_opt::openFor(PickMode mode, std::optional<int> group, int documentTop, int screenRight) {
  // The right edge stays 5 pixels short of the screen's: with screenRight 1920 and a width of 760
  // the window starts at x = 1155.
  move(screenRight - width() - kOptPickerRightMargin, documentTop);
  rg_opt->setItemIndex(static_cast<int>(mode));
  // Groups are read before the lookup below, which needs their rows. A group not found there is
  // still listed by its key, and if that listing fails the whole catalogue is shown.
  openGroups();
  bool listed = false;
  if (group) {
    const int row = groups_->rowOfFid(*group);
    if (row >= 0) selectGroupRow(row);
    listed = showList(*catalogue_, optPickerGroup(*group), kOptCodeField);
  }
  if (!listed) showList(*catalogue_, optPickerAll(), kOptCodeField);
  core_->bringUp(this);
}

void Tf_Podbor_opt::openGroups() { core_->openGroups(sale::pickerGroups(), std::nullopt, false); }

bool Tf_Podbor_opt::showList(catalog::GoodsListModel& list, const catalog::GoodsListQuery& query,
                             const QString& codeField, bool quiet) {
  // On failure nothing is bound: the former list, its marks and stockView_ stay as they were.
  if (!core_->openList(list, query, codeField, quiet)) return false;
  bindGoodsGrid(list);
  return true;
}

// The stock flag, the "Ост." column and the list shown go together.
void Tf_Podbor_opt::bindGoodsGrid(catalog::GoodsListModel& list) {
  // The column is taken before the source model can change, as a model reset drops the current
  // cell. Without a current cell the name column is used.
  const QModelIndex before = DBGrid2->currentIndex();
  const int column = before.isValid() ? before.column() : kOptPickerNameColumn;
  // Must be set before selectGoodsRow() below, since core_ reaches the list through shown(), which
  // reads this flag.
  stockView_ = &list == stock_;
  marks_->clearMarks();
  if (marks_->sourceModel() != &list) marks_->setSourceModel(&list);
  DBGrid2->setColumnHidden(kOptPickerStockColumn, !stockView_);
  DBGrid2->setColumnWidth(kOptPickerNameColumn, stockView_ ? kOptStockNameWidth : 300);
  if (marks_->rowCount() > 0) selectGoodsRow(0, column);
}

int Tf_Podbor_opt::currentGoodsRow() const { return core_->currentGoodsRow(); }

int Tf_Podbor_opt::currentGoodsKey() const {
  const int row = currentGoodsRow();
  const catalog::GoodsListModel& list = stockView_ ? *stock_ : *catalogue_;
  // 0 stands for "no goods item"; pick() relies on it to do nothing on an empty list.
  return row < 0 || row >= list.rowCount() ? 0 : list.fid(row);
}

QString Tf_Podbor_opt::shownCode(int row) const { return marks_->index(row, kOptPickerCodeColumn).data().toString(); }

int Tf_Podbor_opt::currentGroupRow() const {
  const QModelIndex index = DBGrid3->currentIndex();
  return index.isValid() && index.row() < groups_->rowCount() ? index.row() : -1;
}

// The grid shows the marks over the list: the same rows.
void Tf_Podbor_opt::selectGoodsRow(int row, int column) { core_->selectGoodsRow(row, column); }

void Tf_Podbor_opt::selectGroupRow(int row) { core_->selectGroupRow(row, false); }

void Tf_Podbor_opt::DBGrid3Enter(int row) {
  if (row < 0 || row >= groups_->rowCount()) return;
  showList(*catalogue_, optPickerGroup(groups_->row(row).fid), kOptCodeField);
}

void Tf_Podbor_opt::DBGrid3CellClick(int row) {
  if (row < 0 || row >= groups_->rowCount()) return;
  selectGroupRow(row);
  showList(*catalogue_, optPickerGroup(groups_->row(row).fid), kOptKeyField);
}

void Tf_Podbor_opt::groupsEscape() { showList(*catalogue_, optPickerAll(), kOptCodeField); }

void Tf_Podbor_opt::DBGrid3RightClick(int row) {
  if (row < 0 || row >= groups_->rowCount()) return;
  selectGroupRow(row);
  // The caption is put back after the list is read, also when showList() reports failure.
  const QString caption = windowTitle();
  setWindowTitle(QStringLiteral("Минуточку! Идет расчет остатков"));
  showList(*stock_, optPickerGroupStock(groups_->row(row).fid), kOptKeyField, true);
  setWindowTitle(caption);
}

void Tf_Podbor_opt::SpeedButton11Click() {
  if (stockView_)
    showList(*catalogue_, optPickerAll(), kOptCodeField);
  else
    showList(*stock_, optPickerStock(), kOptKeyField);
  if (!groups_->isOpen()) openGroups();
}

void Tf_Podbor_opt::DBGrid2TitleClick(int column) {
  catalog::GoodsListModel& list = shown();
  if (list.rowCount() == 0) return;
  // No query comes back for a column that cannot be sorted by, and the list then stays. Otherwise
  // the same model is reread with its present code field, so stock view and a key-filled column
  // survive sorting, but the "V" marks do not.
  const std::optional<catalog::GoodsListQuery> sorted = optPickerSortedBy(list.query(), list.columnField(column));
  if (sorted) showList(list, *sorted, list.columnField(kOptPickerCodeColumn), true);
}

void Tf_Podbor_opt::DBGrid2CellClick(int row) {
  // Only the highlighted group row follows the goods item; the goods list is not reread. The stock
  // view leaves the group alone.
  if (!stockView_ && groups_->isOpen()) {
    const int at = groups_->rowOfFid(catalogue_->group(row));
    if (at >= 0) selectGroupRow(at);
  }
  // A click ends the typed search, so the next character starts a new text; cell selection
  // replaces the row selection that typing sets.
  searchText().clear();
  DBGrid2->setSelectionBehavior(QAbstractItemView::SelectItems);
}

// ---- picking -----------------------------------------------------------------------------

void Tf_Podbor_opt::pick(bool mark) {
  const int key = currentGoodsKey();
  if (key == 0) return;
  // Repricing leaves here: it gets no mark and no return of focus, and its hook takes the key as a
  // number, where the shipment hook takes text.
  if (mode() == PickMode::Repricing) {
    if (hooks.reprice) hooks.reprice(key);
    return;
  }
  if (hooks.ship) hooks.ship(QString::number(key));
  if (mark && !stockView_) marks_->mark(key);
  // The ship hook may have moved the focus elsewhere; it is brought back so that the next item can
  // be picked by keyboard.
  if (isVisible()) {
    activateWindow();
    DBGrid2->setFocus();
  }
}

void Tf_Podbor_opt::DBGrid2DblClick() { pick(true); }

// Enter hands the goods item over as the double click does, in either mode: the
// repricing page gets it too (a shipment's Enter leaves it unmarked, as before).
void Tf_Podbor_opt::enterPick() { pick(false); }

void Tf_Podbor_opt::showPicture() {
  const int row = currentGoodsRow();
  if (row < 0 || !hooks.showPicture) return;
  // Read from the list by field name, not from the grid, whose code column may show the goods key
  // or a trailing "V".
  const QString code = shown().value(row, kOptCodeField).toString().trimmed();
  const QWidget* main = hooks.mainWindow ? hooks.mainWindow() : nullptr;
  hooks.showPicture(code, QPoint(0, (main ? main->y() : 0) + 50));
}

void Tf_Podbor_opt::SpeedButton7Click() { hide(); }

// ---- keys --------------------------------------------------------------------------------

void Tf_Podbor_opt::clearSearch() {
  searchText().clear();
  DBGrid2->setSelectionBehavior(QAbstractItemView::SelectItems);
  core_->endTyping(this);
}

void Tf_Podbor_opt::DBGrid2KeyPress(const QString& typed) {
  if (typed.isEmpty()) return;
  const int column = core_->typingColumn();
  const QString field = shown().columnField(column);
  // A character the column cannot hold does not enter the text.
  if (!optPickerAccepts(field, typed.front())) return;
  QString& text = searchText();
  text = catalog::typeAheadAppend(text, typed);
  core_->showTyping(this, services_.messages, text);
  // The lookup is passed as a function that captures by reference, so it sees the text with the
  // new character already added.
  core_->seekTyped([&] { return optPickerTypeAhead(services_.db(), shown().query(), field, text); }, column);
  DBGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
}

bool Tf_Podbor_opt::goodsKey(QKeyEvent* event) {
  const int key = event->key();
  const bool control = event->modifiers() & Qt::ControlModifier;
  if (shell::isEnterKey(key) || key == Qt::Key_Equal) {
    enterPick();
    return true;
  }
  if (key == Qt::Key_F8 || (control && key == Qt::Key_Left)) {
    if (hooks.focusEntryLine) hooks.focusEntryLine();
    return true;
  }
  if (control && key == Qt::Key_Right) {
    DBGrid3->setFocus();
    return true;
  }
  switch (key) {
    case Qt::Key_F7:
      showPicture();
      return true;
    case Qt::Key_Down:
    case Qt::Key_Up:
      // The grid never moves past the list's last row.
      if (key == Qt::Key_Down && currentGoodsRow() == shown().rowCount() - 1 && shown().atEnd()) return true;
      break;
    default:
      break;
  }
  return core_->sharedGoodsKey(
      *event, [this] { clearSearch(); }, [this](const QString& text) { DBGrid2KeyPress(text); });
}

bool Tf_Podbor_opt::groupKey(QKeyEvent* event) {
  // The row offered by core_ is ignored in favour of currentGroupRow(), whose -1 makes
  // DBGrid3Enter() do nothing.
  return core_->sharedGroupKey(
      *event, [this](int) { DBGrid3Enter(currentGroupRow()); }, [this] { groupsEscape(); });
}

bool Tf_Podbor_opt::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Key presses on either grid are answered here and do not reach FormBase::eventFilter().
    if (watched == DBGrid2) return goodsKey(key);
    if (watched == DBGrid3) return groupKey(key);
  }
  using catalog::GoodsPickerCore;
  const bool taken = GoodsPickerCore::rightClick(DBGrid3, watched, event,
                                                 [this](const QModelIndex& cell) { DBGrid3RightClick(cell.row()); }) ||
                     GoodsPickerCore::rightClick(DBGrid2, watched, event, [this](const QModelIndex& cell) {
                       // The clicked cell becomes current first, because pick() works on the
                       // current row, not on the place of the click.
                       selectGoodsRow(cell.row(), cell.column());
                       DBGrid2DblClick();
                     });
  return taken || FormBase::eventFilter(watched, event);
}

}  // namespace wholesale

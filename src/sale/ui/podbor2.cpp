/*
 * Runs the sale's goods picker: a catalogue list and a stock list take turns in the goods grid,
 * and a group list beside them narrows either. Openings, group clicks, filters and sorts go
 * through showList, whose callback rebinds the grid, so that the view flag, the code field and the
 * list shown change together. Key presses on the grids arrive in eventFilter and go to
 * goodsGridKey or groupGridKey, which pass what they don't handle themselves to core_. Chosen
 * goods leave by key through hooks.handOver; hooks that are not set are skipped.
 */
#include "sale/ui/podbor2.h"

#include "catalog/ui/gallery.h"
#include "catalog/ui/siz_count.h"
#include "sale/sale_picker.h"
#include "shell/db_error.h"
#include "shell/message_table.h"
#include "shell/shell_services.h"
#include "shell/ui/placement.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>

namespace sale {

namespace {

// Typing in the goods grid replaces this title with the search text, and resetCaption puts it
// back.
const QString kCaption = QStringLiteral("Подбор при продаже");
constexpr int kRightMargin = 5;  // from the screen's right edge
constexpr int kCodeWidth = 55;
constexpr int kPriceWidth = 65;
constexpr int kStockWidth = 55;
constexpr int kNameWidth = 600;
constexpr int kFarmNameWidth = 400;

const QString kFkod = QStringLiteral("FKOD");
const QString kFid = QStringLiteral("FID");
const QString kFtovar = QStringLiteral("FTOVAR");

// Qt reports the same key code for a keypad key and its main keyboard twin; only this modifier
// tells the two "/" or "+" keys apart.
bool onKeypad(const QKeyEvent& key) { return key.modifiers() & Qt::KeypadModifier; }

}  // namespace

Tf_podbor2::Tf_podbor2(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : shell::FormBase(environment, parent), services_(services) {
  setWindowTitle(kCaption);
  QStringList goodsTitles;
  // The titles come from the same pickerColumns() that both goods models are built on, which keeps
  // headers and data columns in step.
  for (const catalog::GridColumn& column : pickerColumns()) goodsTitles << column.title;
  DBGrid1 = add<shell::TDBGrid>(QStringLiteral("DBGrid1"), goodsTitles);
  DBGrid1->setHint(QStringLiteral("Выбор по Enter или правой кнопкой мышки"));
  DBGrid2 =
      add<shell::TDBGrid>(QStringLiteral("DBGrid2"), QStringList{QStringLiteral("K"), QStringLiteral("Группа товара")});
  DBGrid2->setHint(
      QStringLiteral("Enter-вкл, Esc-выключить фильтр по группе, показать остатки по товарам группы - правая кнопка "
                     "мышки"));
  Edit1 = add<shell::TEdit>(QStringLiteral("Edit1"));
  Edit1->setHint(QStringLiteral("Значения для фильтра по дополнительному свойству"));
  SpeedButton1 =
      add<shell::TSpeedButton>(QStringLiteral("SpeedButton1"), QStringLiteral("Переход между таблицами (F9)"));
  SpeedButton2 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton2"), QStringLiteral("Фильтр"));
  SpeedButton2->setHint(QStringLiteral("Фильтр по дополнительному свойству (сермя, vin,...)"));
  SpeedButton3 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton3"));
  SpeedButton4 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton4"), QStringLiteral("Закрыть подбор(F8)"));
  SpeedButton4->setHint(QStringLiteral("Закрыть подбор (Ctrl+стрелка влево)"));
  SpeedButton5 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton5"), QStringLiteral("Показать/Скрыть  остатки "));
  SpeedButton6 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton6"), QStringLiteral("Справка"));
  MenuItem1 = add<shell::TMenuItem>(QStringLiteral("MenuItem1"), QStringLiteral("Расширить колонки"));
  MenuItem2 = add<shell::TMenuItem>(QStringLiteral("MenuItem2"), QStringLiteral("Справка по размерам"));
  DBEdit1 = add<shell::TDBEdit>(QStringLiteral("DBEdit1"));
  DBEdit1->setVisible(false);

  // The setting is read once, here: a change of siz after the window is built does not show or
  // hide these two.
  SpeedButton6->setVisible(services_.settings.siz);
  MenuItem2->setVisible(services_.settings.siz);

  catalogue_ = new catalog::GoodsListModel(services_.db(), pickerColumns(), this);
  stock_ = new catalog::GoodsListModel(services_.db(), pickerColumns(), this);
  groups_ = new catalog::GroupListModel(services_.db(), this);
  codeField_ = kFkod;
  // Needs the grids and the group model, and must exist before layOut and connectHandlers, which
  // both use it. The list is passed as a call to shown() rather than as a fixed model, so the core
  // follows each switch between catalogue and stock.
  core_.emplace(catalog::GoodsPickerCore::Parts{
      DBGrid1, DBGrid2, groups_, [this]() -> catalog::GoodsListModel& { return shown(); },
      [this](const QString& text) { say(text); }, kPickerCodeColumn, kPickerCodeColumn});
  layOut();
  connectHandlers();
  created();
}

Tf_podbor2::~Tf_podbor2() = default;

void Tf_podbor2::layOut() {
  core_->setUpGrids(this, 24, 200, false);
  // Puts the grid on the catalogue before a query is opened, so that shown() and the grid agree
  // from the start.
  bindGoodsGrid(*catalogue_);
  DBGrid2->setColumnWidth(0, 40);
  catalog::GoodsPickerCore::setUpButtons(
      SpeedButton3, {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5, SpeedButton6});

  auto* tools = new QHBoxLayout;
  tools->addWidget(Edit1, 1);
  tools->addWidget(SpeedButton2);
  tools->addWidget(SpeedButton5);
  tools->addWidget(SpeedButton1);
  tools->addWidget(SpeedButton6);
  tools->addWidget(SpeedButton4);
  tools->addWidget(SpeedButton3);
  tools->addWidget(DBEdit1);
  core_->layOutWindow(this, tools);
  resize(960, 600);
}

void Tf_podbor2::connectHandlers() {
  connect(SpeedButton1, &QAbstractButton::clicked, this, &Tf_podbor2::SpeedButton1Click);
  connect(SpeedButton2, &QAbstractButton::clicked, this, &Tf_podbor2::SpeedButton2Click);
  // Closing goes through closeEvent, which closes all three lists; SpeedButton4 only hides the
  // window and leaves them open.
  connect(SpeedButton3, &QAbstractButton::clicked, this, &QWidget::close);
  connect(SpeedButton4, &QAbstractButton::clicked, this, &Tf_podbor2::hidePicker);
  connect(SpeedButton5, &QAbstractButton::clicked, this, &Tf_podbor2::SpeedButton5Click);
  connect(SpeedButton6, &QAbstractButton::clicked, this, &Tf_podbor2::MenuItem2Click);
  connect(MenuItem1, &QAction::triggered, this, &Tf_podbor2::MenuItem1Click);
  connect(MenuItem2, &QAction::triggered, this, &Tf_podbor2::MenuItem2Click);
  connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &Tf_podbor2::DBGrid1TitleClick);
  core_->followClicks(
      this, [this](int row) { DBGrid1CellClick(row); }, {}, [this](int row) { DBGrid2CellClick(row); });
  core_->followPaging(this, {catalogue_, stock_});
}

// Returns a reference, so clear() and += in the callers change the session's own string. Both
// grids use it: text typed in one is still there for the other until something clears it.
QString& Tf_podbor2::searchText() { return services_.session.typeAheadText; }

void Tf_podbor2::resetCaption() { setWindowTitle(kCaption); }

// ---- openings ----------------------------------------------------------------------

void Tf_podbor2::openFromButton(const QRect& saleWindow, int screenWidth, const QRect& workArea) {
  // On a second screen the picker keeps to the sale window's screen.
  const int right = saleWindow.left() >= screenWidth && workArea.isValid() ? workArea.right() + 1 : screenWidth;
  // QRect::right() is the last pixel inside, hence the + 1 above. With a work area from 1920 to
  // 3839 the edge is 3840, and a picker 960 wide goes to 3840 - 960 - 5 = 2875.
  move(right - width() - kRightMargin, saleWindow.top());
  resize(width(), saleWindow.height());
  showList(*catalogue_, pickerCatalogue(), codeField_);
  openGroupList(std::nullopt);
  // Fitting goes by the contents of the cells, so it has to follow the loading of both lists.
  if (services_.settings.avtsize) {
    fitColumns();
    DBGrid2->resizeColumnsToContents();
  }
  core_->bringUp(this, false);
  if (services_.settings.farm) {
    // This is a toggle, and it reaches the stock view from the catalogue opened above. The name
    // column is narrowed after it, because the widths handed over in bindGoodsGrid set that column
    // to 600.
    SpeedButton5Click();
    DBGrid1->setColumnWidth(kPickerNameColumn, kFarmNameWidth);
  }
}

void Tf_podbor2::openFromEntryLine(std::optional<int> group, const QRect& saleWindow, int screenWidth) {
  // The same group goes to the goods query and to the group list, so both stand on it. The window
  // keeps its present size here, unlike in openFromButton.
  showList(*catalogue_, pickerEntryLine(group), codeField_);
  openGroupList(group);
  move(screenWidth - width() - kRightMargin, saleWindow.top());
  core_->bringUp(this, false);
}

void Tf_podbor2::openGroupList(std::optional<int> onGroup) { core_->openGroups(pickerGroups(), onGroup); }

// ---- the lists -----------------------------------------------------------------------

bool Tf_podbor2::showList(catalog::GoodsListModel& list, const catalog::GoodsListQuery& query, const QString& codeField,
                          int locateFid, bool quiet) {
  return core_->showList(
      list, query, codeField, quiet,
      [&] {
        // Set inside the callback and not before the call, so that a list that fails to open
        // leaves the old field and binding in place. Callers may pass codeField_ itself; the
        // assignment then changes nothing.
        codeField_ = codeField;
        bindGoodsGrid(list);
      },
      locateFid);
}

// Datasource1: the stock view flag, the "Ост." column and the list shown go together.
void Tf_podbor2::bindGoodsGrid(catalog::GoodsListModel& list) {
  // Compared by address, so the list must be one of the two models held here. The flag is set
  // before bindGoods because shown(), which the core calls back, reads it.
  stockView_ = &list == stock_;
  core_->bindGoods(
      list, stockView_, kPickerStockColumn, [this] { clearGoodsSearch(); },
      [this] {
        DBGrid1->setColumnWidth(kPickerCodeColumn, kCodeWidth);
        DBGrid1->setColumnWidth(1, kPriceWidth);
        DBGrid1->setColumnWidth(kPickerStockColumn, kStockWidth);
        DBGrid1->setColumnWidth(kPickerNameColumn, kNameWidth);
      });
}

void Tf_podbor2::fitColumns() { DBGrid1->resizeColumnsToContents(); }

int Tf_podbor2::currentGoodsRow() const { return core_->currentGoodsRow(); }

// The callers here take 0 to mean that there are no current goods.
int Tf_podbor2::currentGoodsKey() const { return (stockView_ ? stock_ : catalogue_)->fid(currentGoodsRow()); }

int Tf_podbor2::currentGroupFid() const { return core_->currentGroupFid(); }

void Tf_podbor2::selectGoodsRow(int row) { core_->selectGoodsRow(row); }

void Tf_podbor2::selectGroupRow(int row) { core_->selectGroupRow(row); }

bool Tf_podbor2::moveToGoods(int fid) { return core_->moveToGoods(fid); }

// ---- the goods -----------------------------------------------------------------------

// The goods are read by the row's key: the code column may show a code that
// is no key.
void Tf_podbor2::handOver(bool resetSearch) {
  if (resetSearch) {
    searchText().clear();
    resetCaption();
  }
  const int key = currentGoodsKey();
  if (key == 0) return;
  bool marked = false;
  try {
    marked = goodsNeedsMark(services_.db(), key);
  } catch (const shell::DbError& error) {
    say(error.text());
    // When the mark can't be read the hand-over stops, so goods never reach the sale with an
    // unknown mark.
    return;
  }
  if (hooks.handOver) hooks.handOver(key, marked);
}

void Tf_podbor2::showExtraProperty() {
  const int key = currentGoodsKey();
  if (key == 0) return;
  try {
    say(goodsExtraProperty(services_.db(), key));
  } catch (const shell::DbError& error) {
    say(error.text());
  }
}

void Tf_podbor2::showPicture() {
  const int row = currentGoodsRow();
  if (row < 0 || !neighbours_.pictures) return;
  const QWidget* main = hooks.mainWindow ? hooks.mainWindow() : nullptr;
  // A main window at y 100 puts the picture at y 150; without one it goes to y 50.
  const QPoint place(0, (main ? main->y() : 0) + 50);
  // Reads FKOD by name, because the code column may be showing FID or FTOVAR instead.
  neighbours_.pictures->showFor(shown().value(row, kFkod).toString().trimmed(), place, false);
}

void Tf_podbor2::MenuItem2Click() {
  const int row = currentGoodsRow();
  if (row < 0 || !neighbours_.sizes) return;
  const QWidget* sale = hooks.saleWindow ? hooks.saleWindow() : nullptr;
  // 50 pixels right of and below the sale window's corner: (200, 100) becomes (250, 150). Without
  // a sale window the place is (50, 50).
  const QPoint place = (sale ? sale->pos() : QPoint()) + QPoint(50, 50);
  neighbours_.sizes->showFor(shown().value(row, QStringLiteral("FDESCR")).toString().trimmed(),
                             shown().value(row, kFkod).toString().trimmed(), place);
}

void Tf_podbor2::MenuItem1Click() {
  // With farm on the columns are left alone, since fitting would override the narrower name column
  // set in openFromButton.
  if (services_.settings.avtsize && !services_.settings.farm) fitColumns();
}

// ---- hiding -----------------------------------------------------------------------------

void Tf_podbor2::hidePicker() {
  hide();
  if (hooks.focusEntryLine) hooks.focusEntryLine();
}

void Tf_podbor2::moveAside() {
  // A picker 960 wide moves to x = -962, just past the left edge. It stays shown with its lists
  // open, and both openings move it back.
  move(-width() - 2, y());
  if (hooks.focusEntryLine) hooks.focusEntryLine();
}

void Tf_podbor2::putAside() {
  move(-width() - 2, y());
  // Takes the place of focusEntryLine: this hook moves the sale window away too and settles the
  // focus itself.
  if (hooks.putDeskAside) hooks.putDeskAside();
}

void Tf_podbor2::closeEvent(QCloseEvent* event) {
  // The catalogue and the groups are opened again by either opening, the stock list when it is
  // next asked for. afterClose comes last because it brings up other windows.
  catalogue_->close();
  stock_->close();
  groups_->close();
  FormBase::closeEvent(event);
  if (hooks.afterClose) hooks.afterClose();
}

void Tf_podbor2::changeEvent(QEvent* event) {
  FormBase::changeEvent(event);
  // ActivationChange arrives on losing activation as well as on gaining it; isActiveWindow() picks
  // out the gain. Coming back to the window thus puts the focus in the goods grid, whichever grid
  // had it before.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) DBGrid1->setFocus();
}

// ---- groups and views ----------------------------------------------------------------------

void Tf_podbor2::DBGrid2CellClick(int row) {
  // Covers -1, the row of an invalid index, as well as rows past the end of the list.
  if (row < 0 || row >= groups_->rowCount()) return;
  if (showList(*catalogue_, pickerGroup(groups_->row(row).fid), kFid) && services_.settings.avtsize) fitColumns();
}

void Tf_podbor2::DBGrid2RightClick(int row) {
  if (row < 0 || row >= groups_->rowCount()) return;
  showList(*stock_, pickerGroupStock(groups_->row(row).fid, services_.settings.shownull), kFtovar);
}

void Tf_podbor2::SpeedButton5Click() {
  // Read before the switch, while the old list is still shown, and passed on so that the other
  // view opens at the same goods. Neither query takes a group, so a list narrowed to a group opens
  // in full on the other side.
  const int current = currentGoodsKey();
  const bool switched = stockView_ ? showList(*catalogue_, pickerCatalogue(), kFkod, current)
                                   : showList(*stock_, pickerStock(services_.settings.shownull), kFtovar, current);
  if (switched && services_.settings.avtsize && !services_.settings.farm) fitColumns();
}

void Tf_podbor2::SpeedButton2Click() {
  const QString typed = Edit1->text().trimmed();
  const shell::Settings& s = services_.settings;
  if (stockView_) {
    // In the stock view the property filter works on the full list only; on a group's stock the
    // click does nothing.
    if (isGroupList(stock_->query())) return;
    if (showList(*stock_, pickerPropertyStock(typed, s.shownull), kFtovar, currentGoodsKey()) && s.avtsize)
      fitColumns();
    return;
  }
  // In the catalogue a group stays in force and the filter works inside it. The group is taken
  // from the current row of the group grid.
  const catalog::GoodsListQuery query =
      isGroupList(catalogue_->query()) ? pickerGroupProperty(currentGroupFid(), typed) : pickerProperty(typed);
  if (showList(*catalogue_, query, kFid) && s.avtsize && !s.farm) fitColumns();
}

// Esc in the groups: a list narrowed to a group goes back to all goods, in the view it is in.
void Tf_podbor2::groupsEscape() {
  searchText().clear();
  // Undoes the whole-row selection that DBGrid2KeyPress turns on while a group is being searched.
  DBGrid2->setSelectionBehavior(QAbstractItemView::SelectItems);
  // A list that is not narrowed is not reopened, so Esc then costs no query and the goods grid
  // keeps its place.
  if (!isGroupList(shown().query())) return;
  if (stockView_)
    showList(*stock_, pickerStock(services_.settings.shownull), kFtovar);
  else
    showList(*catalogue_, pickerCatalogue(), codeField_);
}

void Tf_podbor2::DBGrid1TitleClick(int column) {
  catalog::GoodsListModel& list = shown();
  if (list.rowCount() == 0) return;
  // Starts from the query now shown, so a sort stays in the current view. An empty result means
  // there is nothing to reopen.
  const std::optional<catalog::GoodsListQuery> sorted = pickerSortedBy(list.query(), list.columnField(column));
  // A sort that fails leaves the list as it was.
  if (sorted) showList(list, *sorted, codeField_, 0, true);
}

void Tf_podbor2::DBGrid1CellClick(int row) {
  if (!stockView_) {
    // Clicking goods in the catalogue also moves the group grid to their group. A group missing
    // from the list gives a negative row, and the group grid then stays where it is.
    const int at = groups_->rowOfFid(catalogue_->group(row));
    if (at >= 0) selectGroupRow(at);
  }
  searchText().clear();
}

void Tf_podbor2::SpeedButton1Click() { focusOtherGrid(focusWidget()); }

// Focus anywhere but the goods grid, the filter field Edit1 included, goes to the goods grid.
void Tf_podbor2::focusOtherGrid(QWidget* from) {
  if (from == DBGrid1)
    DBGrid2->setFocus();
  else
    DBGrid1->setFocus();
}

// ---- type-ahead ------------------------------------------------------------------------------

void Tf_podbor2::clearGoodsSearch() {
  searchText().clear();
  resetCaption();
}

void Tf_podbor2::DBGrid1KeyPress(const QString& typed) {
  // front() below is undefined on an empty string, so this test has to come first.
  if (typed.isEmpty()) return;
  const int column = core_->typingColumn();
  const QString field = shown().columnField(column);
  // Which characters count depends on the field being typed into, and only the first one is
  // checked. A refused character leaves the search text, the title and the list untouched.
  if (!pickerAccepts(field, typed.front())) return;
  QString& text = searchText();
  // text is the session's own string, so the title and the search below both use the extended
  // value.
  text = pickerSearchAppend(text, typed);
  setWindowTitle((stockView_ ? QStringLiteral("Ключевая строка=") : QStringLiteral("Ключевая строка= ")) +
                 catalog::GoodsPickerCore::typingCaption(services_.messages, text));
  core_->seekTyped([&] { return pickerTypeAhead(services_.db(), shown().query(), field, text); }, column);
}

void Tf_podbor2::DBGrid2KeyPress(const QString& typed) {
  QString& text = searchText();
  text += typed;
  DBGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
  core_->seekGroup(text);
}

// ---- keys and mouse ---------------------------------------------------------------------------

bool Tf_podbor2::goodsGridKey(QKeyEvent* event) {
  // True uses the key up and the grid never sees it; false lets the grid act on it as usual.
  const int key = event->key();
  const bool control = event->modifiers() & Qt::ControlModifier;
  const bool kyby = services_.settings.kyby == 1;
  // 187 is the main keyboard's "=+" key.
  if (shell::isEnterKey(key) || (!onKeypad(*event) && !control && (key == Qt::Key_Equal || key == Qt::Key_Plus))) {
    handOver(true);
    return true;
  }
  if (key == Qt::Key_F8 || (control && key == Qt::Key_Left) || (kyby && key == Qt::Key_Slash && onKeypad(*event))) {
    hidePicker();
    return true;
  }
  if (asideKey(*event)) return true;
  if (key == Qt::Key_F9 || (control && (key == Qt::Key_Right || key == Qt::Key_N)) ||
      (kyby && key == Qt::Key_Backspace)) {
    // Only Backspace drops the typed text on the way to the groups; F9, Ctrl+Right and Ctrl+N
    // leave it.
    if (key == Qt::Key_Backspace) clearGoodsSearch();
    DBGrid2->setFocus();
    return true;
  }
  if (catalog::GoodsPickerCore::runKeyCommand(
          key, {{Qt::Key_F3, [this] { showExtraProperty(); }}, {Qt::Key_F7, [this] { showPicture(); }}}))
    return true;
  // Modifiers are not looked at here, so this must stay below the tests for Ctrl+Left and
  // Ctrl+Right. Returning false still lets the grid move to the next column.
  if (key == Qt::Key_Left || key == Qt::Key_Right) {
    resetCaption();
    return false;
  }
  return core_->sharedGoodsKey(
      *event, [this] { clearGoodsSearch(); }, [this](const QString& text) { DBGrid1KeyPress(text); });
}

// Ctrl+M moves the picker aside, Ctrl+Z puts the sale aside as well.
bool Tf_podbor2::asideKey(const QKeyEvent& event) {
  if (!(event.modifiers() & Qt::ControlModifier)) return false;
  if (event.key() == Qt::Key_M)
    moveAside();
  else if (event.key() == Qt::Key_Z)
    putAside();
  else
    return false;
  return true;
}

bool Tf_podbor2::groupGridKey(QKeyEvent* event) {
  const int key = event->key();
  const bool control = event->modifiers() & Qt::ControlModifier;
  const bool kyby = services_.settings.kyby == 1;
  if (onKeypad(*event) && (key == Qt::Key_Plus || key == Qt::Key_Minus)) {
    // From row 3, plus goes to 4 and minus to 2. With no current row the index gives -1, so plus
    // goes to row 0.
    const int row = DBGrid2->currentIndex().row() + (key == Qt::Key_Plus ? 1 : -1);
    selectGroupRow(row);
    return true;
  }
  // Ctrl+Left goes back to the goods from here, while in the goods grid the same keys hide the
  // picker.
  if (key == Qt::Key_F9 || (control && (key == Qt::Key_Left || key == Qt::Key_N)) ||
      (kyby && key == Qt::Key_Backspace)) {
    DBGrid1->setFocus();
    return true;
  }
  // The keypad "/" hides the picker from the groups whatever kyby is; the goods grid takes it only
  // with kyby on.
  if (key == Qt::Key_F8 || (key == Qt::Key_Slash && onKeypad(*event))) {
    hidePicker();
    return true;
  }
  if (asideKey(*event)) return true;
  if (key == Qt::Key_Backspace) {
    DBGrid2KeyPress(QString());
    return true;
  }
  return core_->sharedGroupKey(
      *event, [this](int row) { DBGrid2CellClick(row); }, [this] { groupsEscape(); },
      [this](const QString& text) { DBGrid2KeyPress(text); });
}

bool Tf_podbor2::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == DBGrid1) return goodsGridKey(key);
    if (watched == DBGrid2) return groupGridKey(key);
  }
  // The row under the pointer is the one chosen.
  using catalog::GoodsPickerCore;
  const bool taken = GoodsPickerCore::rightClick(DBGrid1, watched, event,
                                                 [this](const QModelIndex& cell) {
                                                   // The row is selected before the action because
                                                   // handOver works on the current row, which a right
                                                   // click alone need not change. Passing false keeps
                                                   // the typed search text.
                                                   selectGoodsRow(cell.row());
                                                   handOver(false);
                                                 }) ||
                     GoodsPickerCore::rightClick(DBGrid2, watched, event, [this](const QModelIndex& cell) {
                       selectGroupRow(cell.row());
                       DBGrid2RightClick(cell.row());
                     });
  // The base class gets only the events that neither grid has taken.
  return taken || FormBase::eventFilter(watched, event);
}

}  // namespace sale

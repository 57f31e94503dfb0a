/*
 * Builds the goods picker window and runs its lists, hand-over and closing. The catalogue and
 * stock models take turns in DBGrid1, and stockView_ tells which of them is bound; groups_ serves
 * DBGrid2. A list command builds a query and passes it through showList to core_, together with a
 * callback that binds the grid by bindGoodsGrid. Goods keys leave through hooks.handOver, and the
 * other hooks supply the document, its warehouse and supplier or take the focus back; an unset
 * hook is skipped. The constructor has to create the controls, the models and core_ in that order,
 * because layOut and connectHandlers use them.
 */
#include "receipt/ui/podbor.h"

#include "catalog/ui/gallery.h"
#include "catalog/ui/siz_count.h"
#include "receipt/ui/podbor_group_grid.h"
#include "shell/db_error.h"
#include "shell/message_table.h"
#include "shell/shell_services.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>

namespace receipt {

namespace {

constexpr int kRightMargin = 5;

// Passed to showList as the code field: FKOD with the whole catalogue, FID with group and property
// lists, FTOVAR with stock lists.
const QString kFkod = QStringLiteral("FKOD");
const QString kFid = QStringLiteral("FID");
const QString kFtovar = QStringLiteral("FTOVAR");

}  // namespace

// kind_ is a reference, so what pickerKind returns must outlive the picker. created() is left to
// the three derived constructors.
GoodsPicker::GoodsPicker(PickerDocument document, const shell::FormEnvironment& environment,
                         shell::ShellServices& services, QWidget* parent)
    : shell::FormBase(environment, parent), kind_(pickerKind(document)), services_(services) {
  setWindowTitle(kind_.caption);
  setWindowFlag(Qt::Tool);
  const std::vector<catalog::GridColumn> columns = pickerGridColumns(document);
  QStringList goodsTitles;
  for (const catalog::GridColumn& column : columns) goodsTitles << column.title;
  // The titles come from the same column set that both goods models get below, so title and model
  // column agree by index.
  DBGrid1 = add<shell::TDBGrid>(QStringLiteral("DBGrid1"), goodsTitles);
  // The group list shows the names; the key column stays hidden.
  DBGrid2 = add<PickerGroupGrid>(QStringLiteral("DBGrid2"));
  DBGrid2->setHint(QStringLiteral("Esc-отмена фильтр  по группе, показать остатки-правая кнопка мышки"));
  SpeedButton4 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton4"), QStringLiteral(" F8"));
  SpeedButton4->setHint(QStringLiteral("Закрыть подбор.Горячая клавиша- F8"));
  SpeedButton5 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton5"), QStringLiteral("Остатки"));
  SpeedButton5->setHint(QStringLiteral("Показать / Скрыть остатки"));
  SpeedButton6 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton6"), QStringLiteral("Вся номенклатура"));
  CheckBox1 = add<shell::TCheckBox>(QStringLiteral("CheckBox1"), QStringLiteral("Фильтр по поставщику"));
  CheckBox1->setHint(
      QStringLiteral("Поставщик задается в карточке товара в дополнительном поле как p(лат.) и код поставщика "));
  Edit1 = add<shell::TEdit>(QStringLiteral("Edit1"));
  Edit1->setHint(QStringLiteral("Поиск по штрихкоду или значения для фильтра по дополнительному свойству"));
  SpeedButton7 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton7"), QStringLiteral("Фильтр (vin)"));
  SpeedButton7->setHint(QStringLiteral("Фильтр по дополнительному свойству "));
  SpeedButton1 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton1"), QStringLiteral("F9"));
  SpeedButton1->setHint(QStringLiteral("Переход лево-право Горячая клавиша- F9"));
  SpeedButton3 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton3"));
  m_add = add<shell::TMenuItem>(QStringLiteral("m_add"), QStringLiteral("Добавить "));
  m_edit = add<shell::TMenuItem>(QStringLiteral("m_edit"), QStringLiteral("Изменить "));
  MenuItem1 = add<shell::TMenuItem>(QStringLiteral("MenuItem1"), QStringLiteral("Добавить по текущей"));
  MenuItem2 = add<shell::TMenuItem>(QStringLiteral("MenuItem2"), QStringLiteral("Изменить штрих-код"));
  MenuItem3 = add<shell::TMenuItem>(QStringLiteral("MenuItem3"), QStringLiteral("Расширить колонки"));
  MenuItem4 = add<shell::TMenuItem>(QStringLiteral("MenuItem4"), QStringLiteral("Справка по размерам"));
  MenuItem5 = add<shell::TMenuItem>(QStringLiteral("MenuItem5"), QStringLiteral("Выбрать по доп.свойству"));
  // goodsGridKey matches F3 to F6 by hand, so a key changed here has to be changed there too.
  m_add->setShortcut(Qt::Key_F3);
  m_edit->setShortcut(Qt::Key_F4);
  MenuItem1->setShortcut(Qt::Key_F5);
  MenuItem2->setShortcut(Qt::Key_F6);
  MenuItem4->setVisible(services_.settings.siz);

  // The window owns the three models as their QObject parent. Both goods models share one column
  // set, which lets DBGrid1 switch between them.
  catalogue_ = new catalog::GoodsListModel(services_.db(), columns, this);
  stock_ = new catalog::GoodsListModel(services_.db(), columns, this);
  groups_ = new catalog::GroupListModel(services_.db(), this);
  // core_ is an optional because it can be built only after the grids and groups_ exist. Its list
  // callback asks shown() at the time of the call and so follows stockView_ without being told of
  // a switch.
  core_.emplace(catalog::GoodsPickerCore::Parts{DBGrid1, DBGrid2, groups_,
                                                [this]() -> catalog::GoodsListModel& { return shown(); },
                                                [this](const QString& text) { say(text); }, kCodeColumn, kCodeColumn});
  layOut();
  connectHandlers();
}

GoodsPicker::~GoodsPicker() = default;

Tf_podbor::Tf_podbor(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : GoodsPicker(PickerDocument::Receipt, environment, services, parent) {
  // Called here and not in GoodsPicker's constructor: at this point virtual calls and metaObject()
  // already resolve to Tf_podbor, and the controls and handlers are in place. The other two
  // pickers do the same.
  created();
}

Tf_opodbor::Tf_opodbor(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : GoodsPicker(PickerDocument::Posting, environment, services, parent) {
  created();
}

Tf_spodbor::Tf_spodbor(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : GoodsPicker(PickerDocument::Assembly, environment, services, parent) {
  created();
}

void GoodsPicker::layOut() {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(13);
  font.setBold(true);
  setFont(font);
  core_->setUpGrids(this, 22, 180);
  for (shell::TDBGrid* grid : {DBGrid1, DBGrid2}) {
    QPalette colours = grid->palette();
    colours.setColor(QPalette::Base, QColor(0xC6, 0xD1, 0xC5));
    grid->setPalette(colours);
  }
  // Sends the field's key presses to eventFilter and on to edit1Key, which filters typed
  // characters and turns Enter into a barcode search.
  Edit1->installEventFilter(this);
  QPalette money = Edit1->palette();
  money.setColor(QPalette::Base, QColor(0xC0, 0xDC, 0xC0));
  Edit1->setPalette(money);
  DBGrid2->setColumnHidden(0, true);
  // Binds the catalogue before anything is read, so that stockView_ and the bound list agree from
  // the start.
  bindGoodsGrid(*catalogue_);
  catalog::GoodsPickerCore::setUpButtons(
      SpeedButton3, {SpeedButton1, SpeedButton3, SpeedButton4, SpeedButton5, SpeedButton6, SpeedButton7});
  popm_ = new QMenu(this);
  popm_->addActions({m_add, m_edit, MenuItem1, MenuItem2, MenuItem3, MenuItem4, MenuItem5});
  DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
  // The menu shows the short cuts; the goods grid's key handler carries them.
  for (QAction* item : popm_->actions()) item->setShortcutContext(Qt::WidgetShortcut);
  status_ = new QLabel(this);

  auto* tools = new QHBoxLayout;
  tools->addWidget(SpeedButton4);
  tools->addWidget(SpeedButton5);
  tools->addWidget(SpeedButton6);
  tools->addWidget(CheckBox1);
  tools->addWidget(Edit1, 1);
  tools->addWidget(SpeedButton7);
  tools->addWidget(SpeedButton1);
  tools->addWidget(SpeedButton3);
  core_->layOutWindow(this, tools);
  layout()->addWidget(status_);
  resize(830, 637);
}

void GoodsPicker::connectHandlers() {
  connect(SpeedButton1, &QAbstractButton::clicked, this, &GoodsPicker::SpeedButton1Click);
  // There are two ways out. SpeedButton3 closes the window, so closeEvent runs and closes the
  // models; SpeedButton4 goes to hidePicker, which leaves the models and the view as they are.
  connect(SpeedButton3, &QAbstractButton::clicked, this, &QWidget::close);
  connect(SpeedButton4, &QAbstractButton::clicked, this, &GoodsPicker::hidePicker);
  connect(SpeedButton5, &QAbstractButton::clicked, this, &GoodsPicker::SpeedButton5Click);
  connect(SpeedButton6, &QAbstractButton::clicked, this, &GoodsPicker::SpeedButton6Click);
  connect(SpeedButton7, &QAbstractButton::clicked, this, &GoodsPicker::SpeedButton7Click);
  connect(m_add, &QAction::triggered, this, &GoodsPicker::m_addClick);
  connect(m_edit, &QAction::triggered, this, &GoodsPicker::m_editClick);
  connect(MenuItem1, &QAction::triggered, this, &GoodsPicker::MenuItem1Click);
  connect(MenuItem2, &QAction::triggered, this, &GoodsPicker::MenuItem2Click);
  connect(MenuItem3, &QAction::triggered, this, &GoodsPicker::MenuItem3Click);
  connect(MenuItem4, &QAction::triggered, this, &GoodsPicker::MenuItem4Click);
  connect(MenuItem5, &QAction::triggered, this, &GoodsPicker::MenuItem5Click);
  connect(DBGrid1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { popm_->popup(DBGrid1->viewport()->mapToGlobal(at)); });
  connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &GoodsPicker::DBGrid1TitleClick);
  // The group list is small and read whole: its title orders it by name.
  connect(DBGrid2->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int) { core_->sortGroups(QStringLiteral("FDESCR")); });
  core_->followClicks(
      this, [this](int row) { DBGrid1CellClick(row); }, [this] { DBGrid1DblClick(); },
      [this](int row) { DBGrid2CellClick(row); });
  core_->followPaging(this, {catalogue_, stock_});
}

// The type-ahead text belongs to the session and is reached through the shared services. It can
// hold text that was not typed in this showing, which is why openFor clears it first. Both grids
// extend the same text.
QString& GoodsPicker::searchText() { return services_.session.typeAheadText; }

void GoodsPicker::resetCaption() { setWindowTitle(kind_.caption); }

void GoodsPicker::setStatus(const QString& text) { status_->setText(text); }

QString GoodsPicker::statusText() const { return status_->text(); }

// Without a hook the code is empty, the same value the unfiltered lists pass to allGoods.
QString GoodsPicker::supplierCode() const { return hooks.supplierCode ? hooks.supplierCode() : QString(); }

// ---- opening -------------------------------------------------------------------------

void GoodsPicker::openFor(const QRect& documentWindow, int screenRight, std::optional<int> group) {
  searchText().clear();
  setStatus({});
  core_->endTyping(this);
  resetCaption();
  // The picker keeps its own width and takes the document's top and height. With screenRight 1920
  // and the initial width of 830 its left edge lands at 1920 - 830 - 5 = 1085.
  move(screenRight - width() - kRightMargin, documentWindow.top());
  resize(width(), documentWindow.height());
  showList(*catalogue_, allGoods(false, {}), kFkod);
  openGroupList();
  if (group) {
    // The row is looked up after openGroupList, since it is a position in the list just read. A
    // group that is not there gives a negative row, and the full catalogue shown above stays.
    const int row = groups_->rowOfFid(*group);
    if (row >= 0) {
      selectGroupRow(row);
      DBGrid2CellClick(row);
    }
  }
  if (!kind_.scansIntoBarcodeField) {
    core_->bringUp(this);
    return;
  }
  // A scan into the goods list would be its type-ahead, and the scan's Enter
  // would hand over whatever row stood current.
  core_->bringUp(this, false);
  Edit1->setFocus();
  // The old code is selected so that the next scan replaces it instead of being added to its end.
  Edit1->selectAll();
}

// One document is watched at a time. Without the disconnect the picker would also close when an
// earlier document is hidden. Disconnecting the empty connection of the first call does nothing,
// and a null document leaves none watched.
void GoodsPicker::followOpener(shell::FormBase* document) {
  disconnect(openerWatch_);
  if (document) openerWatch_ = connect(document, &shell::FormBase::hidden, this, [this] { close(); });
}

void GoodsPicker::openGroupList() { core_->openGroups(catalog::groupTreeList()); }

// A hidden picker is left alone, as openFor reads the list again. In a visible one a group,
// property or stock view gives way to the full catalogue.
void GoodsPicker::refreshFromCard(int fid) {
  if (!isVisible()) return;
  activateWindow();
  showList(*catalogue_, allGoods(false, {}), kFkod, fid);
}

// ---- the lists -----------------------------------------------------------------------------

bool GoodsPicker::showList(catalog::GoodsListModel& list, const catalog::GoodsListQuery& query,
                           const QString& codeField, int locateFid, bool quiet) {
  // The callback captures by reference, so it may be used only while this call runs. The result
  // tells callers whether to go on: SpeedButton6Click reads the groups, and SpeedButton7Click fits
  // the columns, only after true.
  return core_->showList(
      list, query, codeField, quiet, [&] { bindGoodsGrid(list); }, locateFid);
}

// The stock flag, the stock column and the list shown go together.
void GoodsPicker::bindGoodsGrid(catalog::GoodsListModel& list) {
  // Set before bindGoods, so that shown(), which core_ holds as a callback, already gives the list
  // being bound.
  stockView_ = &list == stock_;
  core_->bindGoods(
      list, stockView_, kind_.stockColumn, [this] { clearGoodsSearch(); },
      [this, &list] {
        // Widths in pixels go by field name, not by position, so they fit column sets in a
        // different order. A field missing here gets 39, the same as FKOD.
        static const QHash<QString, int> widths = {{QStringLiteral("FKOD"), 39},    {QStringLiteral("FCENAZ"), 64},
                                                   {QStringLiteral("FCENAR"), 65},  {QStringLiteral("FITOGO"), 38},
                                                   {QStringLiteral("FDESCR"), 300}, {QStringLiteral("FSROK"), 56}};
        for (int c = 0; c < list.columnCount(); ++c) DBGrid1->setColumnWidth(c, widths.value(list.columnField(c), 39));
      });
}

// One switch is enough: the caller's `always`, the kind's fitAlways or the avtsize setting. With
// none of them set, the widths from bindGoodsGrid stay.
void GoodsPicker::fitColumns(bool always) {
  if (always || kind_.fitAlways || services_.settings.avtsize) DBGrid1->resizeColumnsToContents();
}

int GoodsPicker::currentGoodsRow() const { return core_->currentGoodsRow(); }

// Gives 0 when no row is current; handOver and showPicture take 0 as nothing to do. The key is
// read from the bound model, because the same row number can be different goods in the catalogue
// and in stock.
int GoodsPicker::currentGoodsKey() const {
  const int row = currentGoodsRow();
  return row < 0 ? 0 : (stockView_ ? stock_ : catalogue_)->fid(row);
}

int GoodsPicker::currentGroupFid() const { return core_->currentGroupFid(); }

void GoodsPicker::selectGoodsRow(int row, int column) { core_->selectGoodsRow(row, column); }

void GoodsPicker::selectGroupRow(int row) { core_->selectGroupRow(row); }

bool GoodsPicker::moveToGoods(int fid) { return core_->moveToGoods(fid); }

// ---- list commands --------------------------------------------------------------------------

void GoodsPicker::SpeedButton6Click() {
  // The group list is read again only if the goods list could be shown.
  if (showList(*catalogue_, allGoods(CheckBox1->isChecked(), supplierCode()), kFkod)) openGroupList();
}

// A row outside the group list, such as -1, is ignored. The goods go into the catalogue model, so
// picking a group also leaves the stock view.
void GoodsPicker::DBGrid2CellClick(int row) {
  if (row < 0 || row >= groups_->rowCount()) return;
  selectGroupRow(row);
  showList(*catalogue_, groupGoods(groups_->row(row).fid), kFid);
}

// Drops the group filter together with the typed text. SelectItems undoes the whole-row highlight
// that DBGrid2KeyPress may have set, and the caption is put back for the receipt picker alone.
void GoodsPicker::groupsEscape() {
  searchText().clear();
  if (kind_.document == PickerDocument::Receipt) resetCaption();
  DBGrid2->setSelectionBehavior(QAbstractItemView::SelectItems);
  showList(*catalogue_, allGoods(false, {}), kFkod);
}

void GoodsPicker::DBGrid2RightClick(int row) {
  if (row < 0 || row >= groups_->rowCount()) return;
  // The caption gives way to a wait message while the stock is read and is restored at the end, so
  // a return added between the two would leave the message standing.
  const QString caption = windowTitle();
  setWindowTitle(QStringLiteral("Минуточку! Идет расчет остатков"));
  // The shownull setting counts for the receipt picker alone; the other kinds pass false whatever
  // it says.
  const bool shownull = kind_.document == PickerDocument::Receipt && services_.settings.shownull;
  // Today's kept balances; the document's date is not applied.
  std::optional<int> warehouse;
  // An empty optional and 0 are different arguments: a kind without groupStockOfWarehouse leaves
  // it empty, while one that has it passes the document's warehouse, or 0 without a hook.
  if (kind_.groupStockOfWarehouse) warehouse = hooks.documentWarehouse ? hooks.documentWarehouse() : 0;
  showList(*stock_, groupStockGoods(groups_->row(row).fid, shownull, warehouse), kFtovar, 0, true);
  setWindowTitle(caption);
}

void GoodsPicker::SpeedButton5Click() {
  // The key is taken before showList, since the grid's current row changes with the list bound to
  // it.
  const int current = currentGoodsKey();
  if (stockView_ && kind_.stockToggles) {
    // The catalogue's last query is run again, so a group or filter chosen before the stock view
    // comes back. A kind without stockToggles goes to the other branch and reads the stock anew.
    showList(*catalogue_, catalogue_->query(), kFid, current);
  } else {
    const bool shownull = kind_.document == PickerDocument::Receipt && services_.settings.shownull;
    showList(*stock_, stockGoods(CheckBox1->isChecked(), supplierCode(), shownull), kFtovar, current);
  }
  fitColumns(false);
}

void GoodsPicker::SpeedButton7Click() {
  // If the catalogue's last query was a group list, the property filter stays inside the current
  // group; otherwise no group limits it. The catalogue's query decides this even while the stock
  // is shown.
  const std::optional<int> group =
      isGroupList(catalogue_->query()) ? std::optional<int>(currentGroupFid()) : std::nullopt;
  if (showList(*catalogue_, propertyGoods(group, Edit1->text()), kFid)) fitColumns(false);
}

void GoodsPicker::DBGrid1TitleClick(int column) {
  catalog::GoodsListModel& list = shown();
  if (list.rowCount() == 0) return;
  // The order is changed in the query and the list is read again. A column that sortedBy gives no
  // query for leaves the list as it is, and so does an empty list.
  const std::optional<catalog::GoodsListQuery> sorted = receipt::sortedBy(list.query(), list.columnField(column));
  if (sorted) showList(list, *sorted, list.columnField(kCodeColumn), 0, true);
}

// Moves the group list to the clicked item's group without filtering by it; the filter is the work
// of DBGrid2CellClick. If the group is not listed, the selection stays. The click also ends a
// type-ahead search, with its text and whole-row highlight.
void GoodsPicker::DBGrid1CellClick(int row) {
  const int at = groups_->rowOfFid(shown().group(row));
  if (at >= 0) selectGroupRow(at);
  searchText().clear();
  if (kind_.rowFeedback) DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
}

void GoodsPicker::SpeedButton1Click() {
  // From Edit1, or wherever else the focus stands outside DBGrid1, it goes to the goods first.
  if (focusWidget() == DBGrid1)
    DBGrid2->setFocus();
  else
    DBGrid1->setFocus();
}

// ---- handing over ------------------------------------------------------------------------------

void GoodsPicker::handOver(int key, bool fromPicker) {
  if (key == 0 || !hooks.handOver) return;
  hooks.handOver(QString::number(key), fromPicker);
  // Visibility is asked after the hook, because the document's side may have hidden the picker in
  // the meantime, and the focus must not be pulled back to it then.
  if (fromPicker && isVisible()) {
    activateWindow();
    DBGrid1->setFocus();
  }
}

void GoodsPicker::DBGrid1DblClick() { handOver(currentGoodsKey(), true); }

// Hands over with fromPicker false, so unlike after a double click the focus stays where the hook
// left it.
void GoodsPicker::handOverEnter() {
  if (kind_.enterClearsSearch) {
    searchText().clear();
    core_->endTyping(this);
  }
  handOver(currentGoodsKey(), false);
}

void GoodsPicker::MenuItem5Click() {
  const shell::MessageTable& m = services_.messages;
  const QString caption = m.mess(9, 4);
  const QString prompt = m.mess(9, 5);
  // Without a hook the text is empty, which ends the command just as a blank answer does.
  const QString typed = hooks.askText ? hooks.askText(caption, prompt) : QString();
  if (typed.trimmed().isEmpty()) return;
  QList<qint64> keys;
  try {
    // A separate model runs the batch query, so the list on screen keeps its rows and its current
    // item. The keys are collected in full before the first hand-over; a database error therefore
    // hands over nothing.
    catalog::GoodsListModel batch(services_.db(), pickerGridColumns(kind_.document));
    batch.open(batchGoods(typed));
    keys = batch.allKeys();
  } catch (const shell::DbError& error) {
    say(error.text());
    return;
  }
  // fromPicker is false, so the focus is not drawn back to the grid after each item.
  for (qint64 key : keys) handOver(static_cast<int>(key), false);
}

// ---- picture, sizes, hiding --------------------------------------------------------------------

void GoodsPicker::showPicture() {
  const int key = currentGoodsKey();
  if (key == 0 || !neighbours_.pictures) return;
  const QWidget* main = hooks.mainWindow ? hooks.mainWindow() : nullptr;
  // The picture goes to the left edge, 50 below the main window's top: with the main window at y
  // 30 it is placed at y 80, without one at 50.
  neighbours_.pictures->showFor(QString::number(key), QPoint(0, (main ? main->y() : 0) + 50), false);
}

void GoodsPicker::MenuItem3Click() { fitColumns(false); }

void GoodsPicker::MenuItem4Click() {
  const int row = currentGoodsRow();
  if (row < 0 || !neighbours_.sizes) return;
  const QWidget* document = hooks.document ? hooks.document() : nullptr;
  // Offset by 50 both ways from the document: a document at (100, 40) gives (150, 90), and no
  // document gives (50, 50).
  const QPoint place = (document ? document->pos() : QPoint()) + QPoint(50, 50);
  neighbours_.sizes->showFor(shown().index(row, kind_.nameColumn).data().toString().trimmed(),
                             shown().value(row, QStringLiteral("FKOD")).toString().trimmed(), place);
}

// afterClose is not run here; the document gets the focus back through focusEntryLine, called once
// the picker is out of the way.
void GoodsPicker::hidePicker() {
  hide();
  if (hooks.focusEntryLine) hooks.focusEntryLine();
}

// Closes the three models and resets stockView_, so the picker counts as showing the catalogue
// until openFor binds a list again. afterClose comes last, after the base class has handled the
// event.
void GoodsPicker::closeEvent(QCloseEvent* event) {
  catalogue_->close();
  stock_->close();
  groups_->close();
  stockView_ = false;
  FormBase::closeEvent(event);
  if (hooks.afterClose) hooks.afterClose();
}

}  // namespace receipt

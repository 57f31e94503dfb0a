/*
 * Works on one current product at a time, the row chosen in DBGrid2, with its material and work
 * cells on screen and its stored lines in DBGrid3. Opening, writing, deleting and making a
 * document start from currentProduct(), where 0 means that no product is selected. Cell text
 * travels in a CostSheetGrids: grids() collects it from both sheets, the core routines work on it,
 * and setGrids() puts the material half back. After a delete or a write the lists are read again,
 * so the screen follows the database.
 */
#include "pricing/ui/cost_sheet_tab.h"

#include "catalog/goods_list_model.h"
#include "catalog/goods_list_query.h"
#include "reports/ui/office_writer.h"
#include "sale/sale_context.h"
#include "shell/db_error.h"
#include "shell/posting_unit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace stock {

namespace {

// The new cells have no items yet, so they are read and written through cellText and setCellText.
// The last column stretches over whatever width the others leave.
QTableWidget* costGrid(int rows, const QStringList& titles, QWidget* parent) {
  auto* grid = new QTableWidget(rows, static_cast<int>(titles.size()), parent);
  grid->setHorizontalHeaderLabels(titles);
  grid->verticalHeader()->setVisible(false);
  grid->verticalHeader()->setDefaultSectionSize(20);
  grid->horizontalHeader()->setStretchLastSection(true);
  return grid;
}

// A QTableWidget cell that was never set has a null item. It reads as an empty string here, so
// grids() can walk a whole sheet without testing each cell.
QString cellText(const QTableWidget* grid, int row, int column) {
  const QTableWidgetItem* item = grid->item(row, column);
  return item ? item->text() : QString();
}

// Reuses the item a cell already has and makes one only where there is none. setItem hands the new
// item over to the grid, which deletes it later.
void setCellText(QTableWidget* grid, int row, int column, const QString& text) {
  if (QTableWidgetItem* item = grid->item(row, column))
    item->setText(text);
  else
    grid->setItem(row, column, new QTableWidgetItem(text));
}

}  // namespace

// Builds, lays out and connects the controls without reading any goods: the product model gets its
// connection and columns only, and openProducts fills it later.
CostSheetTab::CostSheetTab(shell::ShellServices& services, QWidget* parent) : QWidget(parent), services_(services) {
  setObjectName(QStringLiteral("CostSheetTab"));
  // The position in this list is the column number in DBGrid2, so FDESCR is column 1: the column
  // widened below and the one the selection is placed on.
  const std::vector<catalog::GridColumn> columns = {{QStringLiteral("Код"), QStringLiteral("FID")},
                                                    {QStringLiteral("Наименование"), QStringLiteral("FDESCR")},
                                                    {QStringLiteral("Опт"), QStringLiteral("FCENAO")},
                                                    {QStringLiteral("Цена роз."), QStringLiteral("FCENAR")},
                                                    {QStringLiteral("Цена зак."), QStringLiteral("FCENAZ")}};
  QStringList titles;
  for (const catalog::GridColumn& column : columns) titles << column.title;
  DBGrid2 = new shell::TDBGrid(titles);
  products_ = new catalog::GoodsListModel(services_.db(), columns, this);
  DBGrid2->setModel(products_);
  DBGrid3 = new shell::TDBGrid({QStringLiteral("Наименование"), QStringLiteral("Стоимость"), QStringLiteral("Тип")});
  // A plain model in memory. It shows what showStored last copied into it and does not follow the
  // database by itself.
  stored_ = new QStandardItemModel(0, 3, this);
  stored_->setHorizontalHeaderLabels(DBGrid3->columnTitles());
  DBGrid3->setModel(stored_);
  // Both lists serve to choose one row, never to edit it. With ActionsContextMenu a grid's own
  // actions are its right-click menu, so the addAction calls below are all the menus need.
  for (shell::TDBGrid* grid : {DBGrid2, DBGrid3}) {
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setVisible(false);
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
  }
  DBGrid2->setColumnWidth(1, 260);
  sg3 = costGrid(kMaterialRows, {QStringLiteral("Наименование"), QStringLiteral("Кол-во"), QStringLiteral("Сумма")},
                 this);
  sg3->setColumnWidth(0, 260);
  sg4 = costGrid(kWorkRows, {QStringLiteral("Наименование"), QStringLiteral("Стоимость")}, this);
  sg4->setColumnWidth(0, 260);
  // Whole rows are selected because addWork fills both cells of the current row.
  sg4->setSelectionBehavior(QAbstractItemView::SelectRows);
  sg3->setContextMenuPolicy(Qt::ActionsContextMenu);
  Edit3 = new shell::TEdit;
  Edit4 = new shell::TEdit;
  SpeedButton9 = new shell::TSpeedButton(QStringLiteral("В список"));
  SpeedButton9->setHint(QStringLiteral("Внести в список дополнительных затрат"));
  CheckBox3 = new QCheckBox(QStringLiteral("в рознице"));
  ChBx_opt = new QCheckBox(QStringLiteral("опт"));
  // Hiding the box does not clear its mark, so options() tests the same setting again before it
  // counts the mark.
  ChBx_opt->setVisible(services_.settings.optopt);
  SpinEdit2 = new QSpinBox;
  SpinEdit2->setRange(0, 1000);
  SpinEdit2->setValue(30);
  SpeedButton8 = new shell::TSpeedButton(QStringLiteral("Записать калькуляцию в БД"));
  SpeedButton14 = new shell::TSpeedButton(QStringLiteral("Калькуляция"));
  SpeedButton16 = new shell::TSpeedButton(QStringLiteral("Счет-заказ"));
  openAction = new QAction(QStringLiteral("Открыть калькуляцию"), this);
  deleteAction = new QAction(QStringLiteral("Удалить калькуляцию товара"), this);
  clearAction = new QAction(QStringLiteral("Очистить список"), this);
  DBGrid2->addAction(openAction);
  DBGrid3->addAction(deleteAction);
  sg3->addAction(clearAction);

  auto* work = new QGridLayout;
  work->addWidget(new QLabel(QStringLiteral("Наименование операции")), 0, 0);
  work->addWidget(Edit3, 0, 1);
  work->addWidget(new QLabel(QStringLiteral("Стоимость")), 1, 0);
  work->addWidget(Edit4, 1, 1);
  work->addWidget(SpeedButton9, 1, 2);
  auto* options = new QHBoxLayout;
  options->addWidget(CheckBox3);
  options->addWidget(ChBx_opt);
  options->addWidget(new QLabel(QStringLiteral("Накрутка (%)")));
  options->addWidget(SpinEdit2);
  options->addStretch(1);
  options->addWidget(SpeedButton8);
  auto* writer = new QGroupBox(QStringLiteral("Вывод в Writer"));
  auto* writerButtons = new QHBoxLayout(writer);
  writerButtons->addWidget(SpeedButton14);
  writerButtons->addWidget(SpeedButton16);
  options->addWidget(writer);
  auto* lists = new QHBoxLayout;
  lists->addWidget(DBGrid2, 3);
  lists->addWidget(DBGrid3, 2);
  auto* sheets = new QHBoxLayout;
  auto* materials = new QVBoxLayout;
  materials->addWidget(new QLabel(QStringLiteral("Комплектация")));
  materials->addWidget(sg3);
  auto* costs = new QVBoxLayout;
  costs->addWidget(sg4);
  costs->addLayout(work);
  sheets->addLayout(materials, 3);
  sheets->addLayout(costs, 2);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(lists, 1);
  layout->addLayout(sheets, 1);
  layout->addLayout(options);

  connect(openAction, &QAction::triggered, this, &CostSheetTab::openSheet);
  connect(deleteAction, &QAction::triggered, this, &CostSheetTab::deleteSheet);
  connect(clearAction, &QAction::triggered, this, &CostSheetTab::clearMaterials);
  connect(SpeedButton9, &QAbstractButton::clicked, this, &CostSheetTab::addWork);
  connect(SpeedButton8, &QAbstractButton::clicked, this, &CostSheetTab::writeSheet);
  // The two buttons differ only in the form they pass. The returned path is dropped here, as
  // makeDocument also keeps it for lastOfficeFile().
  connect(SpeedButton14, &QAbstractButton::clicked, this, [this] { makeDocument(CostSheetForm::CostSheet); });
  connect(SpeedButton16, &QAbstractButton::clicked, this, [this] { makeDocument(CostSheetForm::OrderInvoice); });
  // The signal is clicked and not toggled: a user's click reopens the sheet, while a setChecked
  // from code changes the mark alone.
  connect(CheckBox3, &QAbstractButton::clicked, this, &CostSheetTab::optionsClicked);
  connect(ChBx_opt, &QAbstractButton::clicked, this, &CostSheetTab::optionsClicked);
  // A fetch that fails inside the model is told through this signal. Failures of open and jumpTo
  // come as exceptions, which their callers here catch.
  connect(products_, &catalog::GoodsListModel::fetchFailed, this, &CostSheetTab::tell);
}

// The hook takes the message when it is set. Otherwise a modal box holds the caller until it is
// closed, so deleteSheet refreshes its list before it tells the count.
void CostSheetTab::tell(const QString& text) {
  if (hooks.say)
    hooks.say(text);
  else
    QMessageBox::information(this, window()->windowTitle(), text);
}

// ---- the product list ----------------------------------------------------------------

void CostSheetTab::openProducts(int locateFid) {
  // Reads the live goods anew and puts the selection on the first row, then on locateFid if one is
  // given. When that product is not in the list the first row stays current, so a caller that
  // needs the product must check currentProduct().
  catalog::GoodsListQuery query;
  query.rows = catalog::GoodsRows::Live;
  query.orderField = QStringLiteral("FDESCR");
  try {
    products_->open(query);
  } catch (const shell::DbError& error) {
    tell(error.text());
    return;
  }
  if (products_->rowCount() > 0) DBGrid2->setCurrentIndex(products_->index(0, 1));
  if (locateFid != 0) selectProduct(locateFid);
}

// A list that is already open, for example through openFor before the tab was seen, is not read
// again, so its current row survives hiding and showing.
void CostSheetTab::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!products_->isOpen()) openProducts();
}

// False means either that the list lacks the product or that the database failed; only the failure
// is told. In both cases the current row stays where it was.
bool CostSheetTab::selectProduct(int fid) {
  int row = -1;
  try {
    row = products_->jumpTo(fid);
  } catch (const shell::DbError& error) {
    tell(error.text());
    return false;
  }
  if (row < 0) return false;
  DBGrid2->setCurrentIndex(products_->index(row, 1));
  DBGrid2->scrollTo(products_->index(row, 1));
  return true;
}

// The row is compared with the model's count as well, so an index left past the end of the list
// gives 0 instead of a read outside the rows.
int CostSheetTab::currentProduct() const {
  const QModelIndex index = DBGrid2->currentIndex();
  return index.isValid() && index.row() < products_->rowCount() ? products_->fid(index.row()) : 0;
}

// The sheet is opened only when the wanted product really became current. If 57 is asked for and
// is not in the list, the first row is selected and no sheet is opened for it.
void CostSheetTab::openFor(int product) {
  openProducts(product);
  if (currentProduct() == product) openSheet();
}

// ---- the sheet ----------------------------------------------------------------------------

CostSheetOptions CostSheetTab::options() const {
  return {CheckBox3->isChecked(), services_.settings.optopt && ChBx_opt->isChecked(), SpinEdit2->value()};
}

CostSheetGrids CostSheetTab::grids() const {
  CostSheetGrids grids;
  for (int row = 0; row < kMaterialRows; ++row)
    for (int column = 0; column < 3; ++column)
      grids.materials[static_cast<size_t>(row)][static_cast<size_t>(column)] = cellText(sg3, row, column);
  for (int row = 0; row < kWorkRows; ++row)
    for (int column = 0; column < 2; ++column)
      grids.work[static_cast<size_t>(row)][static_cast<size_t>(column)] = cellText(sg4, row, column);
  return grids;
}

// Writes the materials only. The lines in sg4 stay as they are, so opening a sheet or clearing the
// materials keeps the work costs already entered.
void CostSheetTab::setGrids(const CostSheetGrids& grids) {
  for (int row = 0; row < kMaterialRows; ++row)
    for (int column = 0; column < 3; ++column)
      setCellText(sg3, row, column, grids.materials[static_cast<size_t>(row)][static_cast<size_t>(column)]);
}

// The old rows go before the query runs, so a failed read leaves an empty list and not the lines
// of another product.
void CostSheetTab::showStored(int product) {
  stored_->removeRows(0, stored_->rowCount());
  std::vector<StoredCostLine> lines;
  try {
    lines = storedCostLines(services_.db(), product);
  } catch (const shell::DbError& error) {
    tell(error.text());
    return;
  }
  for (const StoredCostLine& line : lines)
    stored_->appendRow({new QStandardItem(line.name), new QStandardItem(line.amount), new QStandardItem(line.kind)});
}

void CostSheetTab::openSheet() {
  const int fid = currentProduct();
  if (fid == 0) return;
  // The sheet starts from the cells on screen, and openCostSheet changes it in place. Whatever it
  // leaves alone, setGrids writes back unchanged.
  CostSheetGrids sheet = grids();
  try {
    const std::optional<CostSheetProduct> product = costSheetProduct(services_.db(), fid);
    // A product that is no longer found ends the opening quietly, with both grids and the stored
    // list untouched.
    if (!product) return;
    const int skipped = stock::openCostSheet(services_.db(), *product, options(), sheet);
    // Reached only when openCostSheet threw nothing, so a database error leaves the material grid
    // as it was.
    setGrids(sheet);
    // One message for each line that found no room: with skipped at 2 the text is shown twice,
    // with 0 not at all.
    for (int i = 0; i < skipped; ++i) tell(QStringLiteral("До 52 позиций"));
  } catch (const shell::DbError& error) {
    tell(error.text());
    return;
  }
  showStored(fid);
}

// The marks are part of options(), so the current product's sheet is opened again under the new
// choice. The markup field is switched even when no product is selected; while disabled it keeps
// its number, and options() still passes it on.
void CostSheetTab::optionsClicked() {
  openSheet();
  SpinEdit2->setEnabled(!CheckBox3->isChecked());
}

// With no current row, currentRow() is -1 and the line goes to row 0. Whatever the row held is
// replaced, and the selection does not move on, so the user picks the row for the next operation.
void CostSheetTab::addWork() {
  const int row = sg4->currentRow() < 0 ? 0 : sg4->currentRow();
  setCellText(sg4, row, 0, Edit3->text());
  setCellText(sg4, row, 1, Edit4->text());
}

// Writes a fresh CostSheetGrids over the materials. It touches the screen only; the stored sheet
// stays until it is written or deleted.
void CostSheetTab::clearMaterials() {
  CostSheetGrids sheet;
  setGrids(sheet);
}

void CostSheetTab::deleteSheet() {
  const int fid = currentProduct();
  if (fid == 0) return;
  // Without an askOk hook nobody can confirm, so nothing is deleted.
  if (!hooks.askOk || !hooks.askOk(QStringLiteral("Удаление калькуляции "), QStringLiteral("Вы уверены?"))) return;
  int count = 0;
  try {
    // The unit opens before the delete and is committed after it. A DbError from either step goes
    // to the message below, and the count is not reported.
    shell::PostingUnit unit(services_.db());
    count = deleteCostSheet(services_.db(), fid);
    unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
  } catch (const shell::DbError& error) {
    tell(error.text());
    return;
  }
  showStored(fid);
  tell(QStringLiteral("Удаление калькуляции  - ") + QString::number(count));
}

// With no product selected, or one that is no longer found, the optional stays empty and is passed
// on so; the decision is left to writeCostSheet. Only a failed look-up stops here.
void CostSheetTab::writeSheet() {
  const int fid = currentProduct();
  std::optional<CostSheetProduct> product;
  if (fid != 0) {
    try {
      product = costSheetProduct(services_.db(), fid);
    } catch (const shell::DbError& error) {
      tell(error.text());
      return;
    }
  }
  const sale::SaleContext context{services_,
                                  [this](const QString& text) { tell(text); },
                                  {},
                                  [this](const sale::SaleQuestion& question) {
                                    // A missing askOk hook answers no to each question the core
                                    // routine asks.
                                    return hooks.askOk && hooks.askOk(question.caption, question.text);
                                  }};
  const CostSheetResult result = writeCostSheet(context, product, grids(), options());
  // Any other status leaves both lists as they are, with the user's cells still in the grids.
  if (result.status != CostSheetStatus::Written) return;
  showStored(fid);
  // The product list shows the retail price that the writing may have changed, so it is read
  // again. That puts the selection on the first row, and fid brings it back.
  openProducts(fid);
}

// The document gets the product and header texts but not the grids, so cells edited on screen and
// not yet written do not appear in it. Header hooks that are not set give empty texts.
QString CostSheetTab::makeDocument(CostSheetForm form) {
  const int fid = currentProduct();
  if (fid == 0) {
    tell(QStringLiteral("Не выбран товар"));
    return {};
  }
  CostSheetOfficeInput input;
  input.firmShortName = hooks.firmName ? hooks.firmName() : QString();
  input.product = fid;
  input.documentNumber = hooks.documentNumber ? hooks.documentNumber() : QString();
  input.documentDate = hooks.documentDate ? hooks.documentDate() : QString();
  QString error;
  QString path;
  try {
    QSqlQuery query = services_.db().exec(QStringLiteral("select FDESCR, FCENAR from TNOMENKL where FID = ?"), {fid});
    if (shell::Db::next(query)) {
      input.productName = query.value(0).toString().trimmed();
      input.price = shell::Currency::fromVariant(query.value(1));
    }
    // The path and the error are separate results: a file may be written and still fail to open,
    // and then both are filled.
    error = reports::openInWordProcessor(costSheetDocument(services_.db(), services_.messages, form, input), &path,
                                         hooks.openOfficeFile);
  } catch (const shell::DbError& failure) {
    error = failure.text();
  }
  if (!error.isEmpty()) {
    // A sheet written well but not opened is told as saved first.
    for (const QString& text : reports::openedDocumentMessages(path, error)) tell(text);
    return {};
  }
  // Set on success only, so after a failed attempt lastOfficeFile() still names the previous
  // document.
  lastOfficeFile_ = path;
  return path;
}

}  // namespace stock

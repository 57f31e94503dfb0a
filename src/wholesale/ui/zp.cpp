/*
 * Collects order quantities for a supplier and writes them as one request. Opening the window sets
 * the firm and warehouse and reads the suppliers; loadAssortment() then fills rows_, which seven
 * side-by-side lists show as the columns of one table. From there the work turns on currentRow_:
 * selectRow() sets it, Edit1Enter() puts the typed quantity into it, and the search moves it.
 * SpeedButton2Click() hands the rows to the database, and the enabled state of its button also
 * tells closeEvent() whether typed quantities may still be unwritten.
 */
#include "wholesale/ui/zp.h"

#include "catalog/warehouse_store.h"
#include "shell/db_error.h"
#include "shell/ui/document_steps.h"
#include "shell/ui/journal_filters.h"
#include "wholesale/ui/zp_grid_search.h"
#include "wholesale/ui/zp_rows_model.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyle>

namespace wholesale {

namespace {

constexpr int kRequestPage = 27;
constexpr int kPlacementOffset = 50;
const char* const kListTitles[] = {"Остаток", "Минимум", "Заказ", "Код", "Наименование", "ЦенаЗ", "ЦенаР"};

}  // namespace

Tf_zp::Tf_zp(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : shell::FormBase(environment, parent), services_(services) {
  using namespace shell;
  setWindowTitle(QStringLiteral("Заявка поставщику (с использованием  минимального остатка товара)"));
  // The object outlives a close, so openNewRequest() can show it again; closeEvent() empties the
  // lists in between.
  setAttribute(Qt::WA_DeleteOnClose, false);

  Label1 = add<TLabel>(QStringLiteral("Label1"), QStringLiteral("Поставщики"));
  DBGrid1 = add<TDBGrid>(QStringLiteral("DBGrid1"), QStringList{QStringLiteral("Поставщик")});
  Label2 = add<TLabel>(QStringLiteral("Label2"), QStringLiteral("Фирма"));
  DBEdit1 = add<TDBEdit>(QStringLiteral("DBEdit1"));
  Label3 = add<TLabel>(QStringLiteral("Label3"), QStringLiteral("Склад"));
  DBEdit2 = add<TDBEdit>(QStringLiteral("DBEdit2"));
  RadioGroup1 = add<TRadioGroup>(QStringLiteral("RadioGroup1"), QString(),
                                 QStringList{QStringLiteral("код"), QStringLiteral("алфавит")});
  CheckBox1 = add<TCheckBox>(QStringLiteral("CheckBox1"), QStringLiteral("Общая заявка"));
  SpeedButton1 = add<TSpeedButton>(QStringLiteral("SpeedButton1"), QStringLiteral("Получить ассортимент"));
  SpeedButton3 = add<TSpeedButton>(QStringLiteral("SpeedButton3"), QStringLiteral("Получить весь  ассортимент"));
  rows_ = new RequestRowsModel(this);
  std::array<QLabel*, 7> titles{};
  for (int i = 0; i < 7; ++i) {
    titles[static_cast<std::size_t>(i)] = new QLabel(QString::fromUtf8(kListTitles[i]), this);
    QListView* list = add<QListView>(QStringLiteral("ListBox%1").arg(i + 1));
    // The seven views share one model and differ only in the column they show, so a row number
    // means the same goods in each of them.
    list->setModel(rows_);
    list->setModelColumn(i);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setUniformItemSizes(true);
    list->installEventFilter(this);
    list->viewport()->installEventFilter(this);
    ListBox[static_cast<std::size_t>(i)] = list;
  }
  Label4 = add<TLabel>(QStringLiteral("Label4"), QStringLiteral("Ввод количесвтва"));
  Edit1 = add<TEdit>(QStringLiteral("Edit1"));
  SpeedButton2 = add<TSpeedButton>(QStringLiteral("SpeedButton2"), QStringLiteral("Внести в список заявок"));
  Label7 = add<TLabel>(QStringLiteral("Label7"), QStringLiteral("Итого (руб.) :"));
  Label8 = add<TLabel>(QStringLiteral("Label8"), QStringLiteral("0"));
  Edit2 = add<TEdit>(QStringLiteral("Edit2"));
  CheckBox2 = add<TCheckBox>(QStringLiteral("CheckBox2"), QStringLiteral("точно"));
  SpeedButton4 = add<TSpeedButton>(QStringLiteral("SpeedButton4"), QStringLiteral("Найти"));
  SpeedButton5 = add<TSpeedButton>(QStringLiteral("SpeedButton5"));

  RadioGroup1->setItemIndex(1);
  CheckBox2->setChecked(true);
  SpeedButton1->setHint(QStringLiteral("Получить ассортимент по поставщику"));
  SpeedButton3->setHint(QStringLiteral("Получить весь ассортимент"));
  SpeedButton4->setHint(QStringLiteral("Поиск по коду или наименованию"));
  SpeedButton3->setEnabled(false);
  // There is nothing to write until loadAssortment() has read rows and turns this button on.
  SpeedButton2->setEnabled(false);
  for (TSpeedButton* button : {SpeedButton1, SpeedButton3, SpeedButton2, SpeedButton4})
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  SpeedButton5->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
  for (TDBEdit* edit : {DBEdit1, DBEdit2}) {
    edit->setReadOnly(true);
    edit->installEventFilter(this);
    edit->setHint(QStringLiteral("Подбор по  щелчку "));
  }
  Edit1->installEventFilter(this);

  suppliers_ = new QStandardItemModel(this);
  DBGrid1->setModel(suppliers_);
  DBGrid1->installEventFilter(this);
  DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  DBGrid1->verticalHeader()->hide();
  DBGrid1->horizontalHeader()->setStretchLastSection(true);

  auto* layout = new QGridLayout(this);
  layout->addWidget(Label1, 0, 0);
  layout->addWidget(DBGrid1, 1, 0, 6, 1);
  layout->addWidget(Label2, 0, 1);
  layout->addWidget(DBEdit1, 0, 2, 1, 2);
  layout->addWidget(Label3, 1, 1);
  layout->addWidget(DBEdit2, 1, 2, 1, 2);
  layout->addWidget(RadioGroup1, 2, 1, 2, 1);
  layout->addWidget(CheckBox1, 2, 2);
  layout->addWidget(SpeedButton1, 3, 2);
  layout->addWidget(SpeedButton3, 3, 3);
  layout->addWidget(SpeedButton5, 0, 8, Qt::AlignRight | Qt::AlignTop);
  auto* lists = new QGridLayout;
  lists->setHorizontalSpacing(0);
  for (int i = 0; i < 7; ++i) {
    lists->addWidget(titles[static_cast<std::size_t>(i)], 0, i);
    lists->addWidget(ListBox[static_cast<std::size_t>(i)], 1, i);
    // The name, column 4, gets 5 of the 11 width shares; the other six columns get one each.
    lists->setColumnStretch(i, i == 4 ? 5 : 1);
  }
  layout->addLayout(lists, 7, 0, 1, 9);
  layout->addWidget(Label4, 8, 0);
  layout->addWidget(Edit1, 8, 1);
  layout->addWidget(SpeedButton2, 8, 2);
  layout->addWidget(Label7, 8, 3);
  layout->addWidget(Label8, 8, 4);
  layout->addWidget(Edit2, 9, 0);
  layout->addWidget(CheckBox2, 9, 1);
  layout->addWidget(SpeedButton4, 9, 2);
  layout->setRowStretch(7, 1);
  resize(980, 640);

  // The lists move together: a scroll in one scrolls the others.
  for (QListView* list : ListBox) {
    connect(list, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) { selectRow(index.row()); });
    connect(list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
      // Setting another list's scroll bar emits valueChanged again; the flag makes those nested
      // calls return instead of starting the loop anew.
      if (syncing_) return;
      syncing_ = true;
      for (QListView* other : ListBox) other->verticalScrollBar()->setValue(value);
      syncing_ = false;
    });
  }
  connect(ListBox[RequestRowsModel::Order], &QAbstractItemView::doubleClicked, this, [this] { Edit1->setFocus(); });
  connect(SpeedButton1, &QToolButton::clicked, this, &Tf_zp::SpeedButton1Click);
  connect(SpeedButton3, &QToolButton::clicked, this, &Tf_zp::SpeedButton3Click);
  connect(SpeedButton2, &QToolButton::clicked, this, &Tf_zp::SpeedButton2Click);
  connect(SpeedButton4, &QToolButton::clicked, this, &Tf_zp::SpeedButton4Click);
  connect(SpeedButton5, &QToolButton::clicked, this, &QWidget::close);
  connect(CheckBox1, &QCheckBox::toggled, this, &Tf_zp::CheckBox1Change);

  // DBEdit1Click() passes the same code to the picker, and the chosen firm comes back through
  // writeBack; only its code is taken, and openFirm() reads the rest.
  firmCaller_ = catalog::PostCallers::shared().add(
      kFirmPickerCode,
      {.filter = {},
       .newEntries = catalog::NewEntries::Unchanged,
       .writeBack = [this](const catalog::PickedFirm& firm) { openFirm(firm.code()); },
       .afterClose =
           [this] {
             raise();
             activateWindow();
           }},
      QStringLiteral("Tf_zp"));
  catalog::SkladCallers::of(services_).registerWriteBack(
      kWarehousePickerCode, this, [this](const catalog::WarehouseChoice& choice) { openWarehouse(choice.key); });

  created();
}

Tf_zp::~Tf_zp() = default;

// The rows go before the firm and warehouse change, so goods read for the former pair are not left
// under the new names. The suppliers are read last, which means a failed read is reported with the
// window already on the screen.
void Tf_zp::openNewRequest(QPoint mainWindowTopLeft) {
  rows_->clear();
  currentRow_ = -1;
  openFirm(services_.settings.firm);
  // A setting that is not a number becomes warehouse 0, as toInt() gives 0 on failure.
  openWarehouse(services_.settings.sklad.trimmed().toInt());
  move(0, mainWindowTopLeft.y() + kPlacementOffset);
  show();
  raise();
  activateWindow();
  openSuppliers();
}

void Tf_zp::openFirm(const QString& code) {
  try {
    firm_ = firmLine(services_.db(), code);
  } catch (const shell::DbError& error) {
    // Emptied on failure, so the former firm's code cannot go into a query or a request under a
    // blank name.
    firm_ = {};
    say(error.text());
  }
  DBEdit1->setText(firm_.shortName);
}

void Tf_zp::openWarehouse(int warehouse) {
  // The number is kept even when its name cannot be read; loadAssortment() needs only the number.
  warehouse_ = warehouse;
  shell::showJournalName(
      *DBEdit2, [this, warehouse] { return warehouseName(services_.db(), warehouse); },
      [this](const QString& text) { say(text); });
}

// Keeps supplierRows_ and the grid's model in step: grid row i is supplierRows_[i], which
// supplierCode() and selectSupplier() rely on. A failed read leaves both empty.
bool Tf_zp::openSuppliers() {
  suppliers_->clear();
  try {
    supplierRows_ = requestSuppliers(services_.db());
  } catch (const shell::DbError& error) {
    supplierRows_.clear();
    say(error.text());
    return false;
  }
  for (const FirmLine& firm : supplierRows_) suppliers_->appendRow(new QStandardItem(firm.shortName));
  // QStandardItemModel::clear() drops the header texts with the rows, so the titles are set again.
  DBGrid1->setColumnTitles(DBGrid1->columnTitles());
  if (!supplierRows_.empty()) DBGrid1->setCurrentIndex(suppliers_->index(0, 0));
  return true;
}

// Only the code passed in is trimmed; the stored codes are compared as they are. A code that is
// not found leaves the selection alone.
void Tf_zp::selectSupplier(const QString& code) {
  for (std::size_t i = 0; i < supplierRows_.size(); ++i)
    if (supplierRows_[i].code == code.trimmed()) DBGrid1->setCurrentIndex(suppliers_->index(static_cast<int>(i), 0));
}

// An empty result means that no supplier is selected, and loadAssortment() then reads nothing.
QString Tf_zp::supplierCode() const {
  const int row = DBGrid1->currentIndex().row();
  if (row < 0 || row >= static_cast<int>(supplierRows_.size())) return {};
  return supplierRows_[static_cast<std::size_t>(row)].code;
}

void Tf_zp::loadAssortment(bool wholeAssortment) {
  // The old rows go first, so a missing supplier or a failed read leaves empty lists and not the
  // goods of the previous choice.
  rows_->clear();
  currentRow_ = -1;
  AssortmentRequest request;
  // Without a supplier in the request, the whole assortment is asked for.
  if (!wholeAssortment) {
    const QString supplier = supplierCode();
    if (supplier.isEmpty()) return;
    request.supplier = supplier;
  }
  request.order = RadioGroup1->itemIndex() == 0 ? AssortmentOrder::ByCode : AssortmentOrder::ByName;
  request.firmCode = firm_.code;
  request.warehouse = warehouse_;
  request.date = QDate::currentDate();
  try {
    // The qualifier is needed: inside the class the plain name finds this member function, which
    // hides the free function that does the reading.
    rows_->setRows(wholesale::loadAssortment(services_.db(), request));
  } catch (const shell::DbError& error) {
    say(error.text());
    return;
  }
  if (rows_->rowCount() > 0) selectRow(0);
  Edit1->clear();
  // Each successful load allows one more write; SpeedButton2Click() turns the button off again.
  SpeedButton2->setEnabled(true);
}

void Tf_zp::SpeedButton1Click() { loadAssortment(false); }
void Tf_zp::SpeedButton3Click() { loadAssortment(true); }

// The whole assortment is offered once the operator has thought about the general request.
void Tf_zp::CheckBox1Change() { SpeedButton3->setEnabled(true); }

void Tf_zp::selectRow(int row) {
  // A row outside the model is ignored and currentRow_ keeps its value, so it never points past
  // the rows shown when it was set.
  if (row < 0 || row >= rows_->rowCount()) return;
  currentRow_ = row;
  // scrollTo() moves the scroll bars; with the flag up, their valueChanged handlers do not push
  // half-finished positions to the other lists.
  syncing_ = true;
  for (int i = 0; i < 7; ++i) {
    QListView* list = ListBox[static_cast<std::size_t>(i)];
    list->setCurrentIndex(rows_->index(row, i));
    list->scrollTo(rows_->index(row, i));
  }
  // Each scrollTo() may settle differently, so the first list's final position is given to all
  // seven, which keeps the cells of one row level.
  const int top = ListBox[0]->verticalScrollBar()->value();
  for (QListView* list : ListBox) list->verticalScrollBar()->setValue(top);
  syncing_ = false;
}

void Tf_zp::Edit1Enter() {
  // With no current row there is no cell to take the quantity, and the typed text stays in the
  // field.
  if (currentRow_ < 0) return;
  const QString text = Edit1->text();
  QString reason;
  // A refused text also stays in Edit1 for correcting, and the row's order is not touched.
  if (!readRequestQuantity(text, &reason)) {
    say(QStringLiteral("Количество не принято: %1").arg(reason));
    return;
  }
  // The order is stored as the trimmed text and not as a number; requestTotal() and writeRequest()
  // get it in that form.
  rows_->setOrder(currentRow_, text.trimmed());
  ListBox[RequestRowsModel::Name]->setFocus();
  Edit1->clear();
  itogo_zp();
}

void Tf_zp::itogo_zp() {
  // When requestTotal() gives no value, the label keeps the last total it showed.
  if (const auto total = requestTotal(rows_->rows())) Label8->setText(total->toString(2));
}

void Tf_zp::SpeedButton2Click() {
  RequestHeaderValues header{firm_.code, supplierCode(), CheckBox1->isChecked()};
  try {
    writeRequest(services_.db(), rows_->rows(), header, QDateTime::currentDateTime());
  } catch (const shell::DbError& error) {
    say(error.text());
    return;
  }
  // Reached only after a successful write: a failed one can be tried again, while a written
  // request cannot be sent twice by a second press. closeEvent() then stops asking about the
  // quantities.
  SpeedButton2->setEnabled(false);
  say(services_.messages.mess(kRequestPage, 1));
  // An unset callback must be tested first, as calling an empty std::function throws; the two
  // picker calls below do the same.
  if (neighbours_.requestWritten) neighbours_.requestWritten();
}

void Tf_zp::SpeedButton4Click() {
  const QString text = Edit2->text();
  if (text.isEmpty() || currentRow_ < 0) return;
  // The first character picks the column: "125" is compared with the codes, a text beginning with
  // a letter with the names.
  const int column = text.at(0).isDigit() ? RequestRowsModel::Code : RequestRowsModel::Name;
  // The exact search looks at every row from the top and wants the whole cell to be equal. If
  // nothing matches, the selection is dropped and Edit1Enter() ignores Enter until a row is
  // selected.
  if (CheckBox2->isChecked()) {
    for (int row = 0; row < rows_->rowCount(); ++row)
      if (rows_->text(row, column) == text) return selectRow(row);
    currentRow_ = -1;
    for (QListView* list : ListBox) list->clearSelection();
    return;
  }
  // The partial search goes from the current row down to the last and does not wrap: from row 12
  // of 40 it looks at rows 12 to 39. Letter case counts, and a miss leaves the current row as it
  // was.
  for (int row = currentRow_; row < rows_->rowCount(); ++row)
    if (rows_->text(row, column).contains(text, Qt::CaseSensitive)) return selectRow(row);
}

void Tf_zp::DBEdit1Click() {
  if (neighbours_.showFirmPicker) neighbours_.showFirmPicker(kFirmPickerCode, QPoint(x(), y() + kPlacementOffset));
}

void Tf_zp::DBEdit2Click() {
  if (neighbours_.showWarehousePicker) neighbours_.showWarehousePicker(kWarehousePickerCode, this);
}

bool Tf_zp::eventFilter(QObject* watched, QEvent* event) {
  // These clicks are acted on but not consumed; the event still goes on to FormBase at the end.
  if (event->type() == QEvent::MouseButtonRelease) {
    if (watched == DBEdit1) DBEdit1Click();
    if (watched == DBEdit2) DBEdit2Click();
    // A click in the quantity field brings the lists back to the row the quantity will go to, in
    // case they were scrolled away.
    if (watched == Edit1 && currentRow_ >= 0) selectRow(currentRow_);
  }
  if (watched == DBGrid1 && event->type() == QEvent::KeyPress &&
      requestGridSearch(*DBGrid1, *static_cast<QKeyEvent*>(event), services_.session.typeAheadText))
    return true;
  if (watched == Edit1 && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      Edit1Enter();
      return true;
    }
    const QString typed = key->text();
    // Keys without a printable character, Backspace among them, skip the filter and reach the
    // field as usual.
    if (typed.size() == 1 && typed.at(0).isPrint()) {
      const QChar kept = quantityKey(typed.at(0));
      // quantityKey() may change a character or drop it. A changed one is inserted here and the
      // original key is swallowed, otherwise both would appear; a null one is swallowed with
      // nothing inserted. An unchanged character takes the normal way.
      if (kept != typed.at(0)) {
        if (!kept.isNull()) Edit1->insert(QString(kept));
        return true;
      }
    }
  }
  return shell::FormBase::eventFilter(watched, event);
}

void Tf_zp::closeEvent(QCloseEvent* event) {
  // The typed quantities live only here until "Внести в список заявок" writes them.
  bool typed = false;
  // The button is enabled only between a load and a successful write, so when it is off there is
  // nothing unwritten to ask about.
  if (SpeedButton2->isEnabled())
    for (const RequestRow& row : rows_->rows()) {
      const QString order = row.order.trimmed();
      // Empty cells and the two marks do not count as typed; one other text in any row is enough
      // to ask.
      typed = typed || (!order.isEmpty() && order != kOrderMark && order != kNoOrder);
    }
  if (typed && !shell::mayDropUnsavedLines(this, askYesNo)) {
    // The close is refused before anything is cleared, so the rows and their quantities stay as
    // they were.
    event->ignore();
    return;
  }
  rows_->clear();
  suppliers_->clear();
  currentRow_ = -1;
  shell::FormBase::closeEvent(event);
}

}  // namespace wholesale

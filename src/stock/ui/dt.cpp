/*
 * Shows a window in which a goods item picked from a list gets its stock movement listed below,
 * coloured by direction and operation. The goods and group lists read through their own models; a
 * click or Enter on a goods row builds a MovementRequest, and list() reads it and swaps the rows
 * of the movement grid. Keys reach the grids and the barcode field through one event filter, which
 * sends them to type-ahead, paging, barcode search or the picture window. The warehouse key, firm
 * code and group filter flag are held by the window and feed those requests. openFromMenu must run
 * before use, since it opens the lists that closeEvent closes.
 */
#include "stock/ui/dt.h"

#include "catalog/goods_list_model.h"
#include "catalog/goods_list_query.h"
#include "catalog/ui/gallery.h"
#include "catalog/ui/sklads.h"
#include "catalog/warehouse_store.h"
#include "receipt/receipt_journal.h"
#include "receipt/receipt_journal_documents.h"
#include "receipt/ui/prichod.h"
#include "sale/ui/raschod.h"
#include "shell/db_error.h"
#include "shell/model_search.h"
#include "shell/shell_services.h"
#include "shell/ui/dialog_texts.h"
#include "shell/ui/journal_filters.h"
#include "shell/ui/rows_table_model.h"
#include "shell/ui/type_ahead_keys.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace stock {

namespace {

// The page given to messages.mess in this window: text 1 is the group filter's menu caption while
// the filter is on, 2 the caption while it is off, 3 the question asked before a source document
// is opened.
constexpr int kMovePage = 19;  // "movegoods"
constexpr int kDirectionColumn = 4;
constexpr int kOperationColumn = 5;
constexpr int kQuantityColumn = 2;
constexpr int kBalanceColumn = 3;
constexpr int kGroupNameColumn = 1;
// Carries a cell's bare integer code to the colour delegate, apart from the text that the display
// role gives.
constexpr int kCodeRole = Qt::UserRole + 1;

QColor colourOf(MovementColour colour) {
  switch (colour) {
    case MovementColour::Green:
      return QColor(0, 128, 0);
    case MovementColour::Red:
      return QColor(255, 0, 0);
    case MovementColour::Fuchsia:
      return QColor(255, 0, 255);
    case MovementColour::SkyBlue:
      return QColor(0xA6, 0xCA, 0xF0);
    case MovementColour::Cream:
      return QColor(0xFF, 0xFB, 0xF0);
    case MovementColour::Teal:
      return QColor(0, 128, 128);
    case MovementColour::None:
      break;
  }
  // Reached for None. A default-made QColor is invalid, and paint tests exactly that to fall back
  // to ordinary drawing.
  return {};
}

// The direction and operation cells filled with their colour over the number.
class MovementColourDelegate : public QStyledItemDelegate {
 public:
  // One class serves both code columns: the flag tells whether the cell's number is looked up as a
  // direction or as an operation.
  MovementColourDelegate(bool direction, QObject* parent) : QStyledItemDelegate(parent), direction_(direction) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int code = index.data(kCodeRole).toInt();
    const QColor fill = colourOf(direction_ ? directionColour(code) : operationColour(code));
    // A code without a colour is drawn the ordinary way, so its number stays readable.
    if (!fill.isValid()) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    // The base paint is not called here, so neither the number nor the selection highlight appears
    // on a coloured cell.
    painter->fillRect(option.rect, fill);
  }

 private:
  bool direction_;
};

// The order matters beyond the headings, which buildComponents repeats for DBGrid1: openFromMenu
// widens column 2 as the barcode, and type-ahead falls back to column 1 as the name. The field
// names serve sorting and searching through columnField, and showPicture reads FKOD by name.
std::vector<catalog::GridColumn> goodsColumns() {
  return {{QStringLiteral("Код товара"), QStringLiteral("FKOD")},
          {QStringLiteral("Наименование"), QStringLiteral("FDESCR")},
          {QStringLiteral("ш.код"), QStringLiteral("FSHKOD")},
          {QStringLiteral("д.свойство"), QStringLiteral("FSROK")}};
}

}  // namespace

// The text of a cell is made on request from the stored row, so rounding and date format touch the
// display alone and the rows keep their full values.
class Tf_dt::MovementModel : public shell::RowsTableModel<MovementRow> {
 public:
  using RowsTableModel::RowsTableModel;

  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override {
    const MovementRow* row = rowAt(index);
    if (!row) return {};
    // Answered ahead of the display roles. Other columns give an empty value here, which toInt
    // would turn into 0.
    if (role == kCodeRole) {
      if (index.column() == kDirectionColumn) return row->direction;
      if (index.column() == kOperationColumn) return row->codeDoc;
      return {};
    }
    // The edit role gives the same text as the display role; fonts, alignment and the rest are
    // left to the view's defaults.
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    switch (index.column()) {
      case 0:
        return row->date.toString(QStringLiteral("dd.MM.yyyy"));
      case 1:
        return row->number;
      case kQuantityColumn:
        return row->quantity.rounded(2).toString();
      case kBalanceColumn:
        return row->balance.rounded(2).toString();
      case kDirectionColumn:
        return QString::number(row->direction);
      case kOperationColumn:
        return QString::number(row->codeDoc);
      default:
        return {};
    }
  }
};

Tf_dt::Tf_dt(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : shell::FormBase(environment, parent), services_(services) {
  setWindowTitle(QStringLiteral("Движение товара"));
  setWindowFlag(Qt::Tool);
  // Closing hides the window and keeps the object, so the dates and the chosen state are still
  // there when openFromMenu shows it again.
  setAttribute(Qt::WA_DeleteOnClose, false);
  buildComponents();
  buildLayout();

  SQL_n_ = new catalog::GoodsListModel(services_.db(), goodsColumns(), this);
  SQL_g1_ = new catalog::GroupListModel(services_.db(), this);
  // Six columns, matching the headings of DBGrid5 and the column constants at the top; a new
  // column has to be added in all of these and in data().
  SQL_ost_ = new MovementModel(6, this);
  DBGrid1->setModel(SQL_n_);
  DBGrid4->setModel(SQL_g1_);
  // The key column stays in the model but out of sight; MenuItem9Click takes the group's key from
  // the model's row, not from the cell.
  DBGrid4->setColumnHidden(0, true);
  DBGrid5->setModel(SQL_ost_);
  for (shell::TDBGrid* grid : {DBGrid1, DBGrid4, DBGrid5}) {
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setSectionsClickable(true);
    grid->installEventFilter(this);
  }
  DBGrid5->setSelectionBehavior(QAbstractItemView::SelectRows);
  // A view does not take ownership of a column delegate, so the grid is made its parent and
  // deletes it.
  DBGrid5->setItemDelegateForColumn(kDirectionColumn, new MovementColourDelegate(true, DBGrid5));
  DBGrid5->setItemDelegateForColumn(kOperationColumn, new MovementColourDelegate(false, DBGrid5));
  DBGrid4->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(DBGrid4, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { popupMenu2_->popup(DBGrid4->viewport()->mapToGlobal(at)); });
  // The double click runs the same toggle as the menu item: with the filter on it takes the filter
  // off, whichever group was clicked.
  connect(DBGrid4, &QAbstractItemView::doubleClicked, this, [this] { MenuItem9Click(); });
  connect(MenuItem9, &QAction::triggered, this, &Tf_dt::MenuItem9Click);
  // The clicked index is dropped: the press has already made that cell current, and the handler
  // reads the current row.
  connect(DBGrid1, &QAbstractItemView::clicked, this, [this] { DBGrid1CellClick(); });
  connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &Tf_dt::goodsTitleClick);
  connect(DBGrid5, &QAbstractItemView::doubleClicked, this, [this] { DBGrid5DblClick(); });
  // Has to follow setModel, which gives the view its selection model. Setting another model later
  // would replace that object and leave this connection on the old one.
  connect(DBGrid5->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { showOperation(); });
  connect(SpeedButton5, &QAbstractButton::clicked, this, &QWidget::close);
  connect(SQL_n_, &catalog::GoodsListModel::fetchFailed, this, [this](const QString& error) { inform(error); });
  // Rows read above the held ones move the view by as much, so it stays still.
  connect(SQL_n_, &catalog::GoodsListModel::rowsShifted, this, [this](int delta) {
    // The delta counts rows, so adding it to the bar's value is right while the view scrolls per
    // item, where one step is one row.
    QScrollBar* bar = DBGrid1->verticalScrollBar();
    bar->setValue(bar->value() + delta);
  });

  // The picker hands its choice back under this code. DBEdit2Click opens the picker with the same
  // code, and the two must stay equal for the choice to arrive here.
  catalog::SkladCallers::of(services_).registerWriteBack(
      kWarehousePickerCode, this, [this](const catalog::WarehouseChoice& choice) { openWarehouse(choice.key); });
  created();
  // The first listing covers today alone. openFromMenu does not touch the dates, so a period set
  // by the user lasts through closing and reopening.
  DateEdit1->setDate(QDate::currentDate());
  DateEdit2->setDate(QDate::currentDate());
}

Tf_dt::~Tf_dt() = default;

// Makes the controls and their fixed properties without placing them. It runs before buildLayout
// and before the models are set, as both use the pointers filled here.
void Tf_dt::buildComponents() {
  DBGrid4 =
      add<shell::TDBGrid>(QStringLiteral("DBGrid4"), QStringList{QStringLiteral("Код"), QStringLiteral("Группа")});
  MenuItem9 = add<shell::TMenuItem>(QStringLiteral("MenuItem9"), QStringLiteral("Вкл.Фильтр по группе"));
  DBGrid1 = add<shell::TDBGrid>(QStringLiteral("DBGrid1"),
                                QStringList{QStringLiteral("Код товара"), QStringLiteral("Наименование"),
                                            QStringLiteral("ш.код"), QStringLiteral("д.свойство")});
  DBGrid5 =
      add<shell::TDBGrid>(QStringLiteral("DBGrid5"),
                          QStringList{QStringLiteral("Дата"), QStringLiteral("№док"), QStringLiteral("Кол"),
                                      QStringLiteral("Итог"), QStringLiteral("Движение"), QStringLiteral("Операция")});
  Label1 = add<shell::TLabel>(QStringLiteral("Label1"), QStringLiteral("Тип операции"));
  Label2 = add<shell::TLabel>(QStringLiteral("Label2"), QStringLiteral("c"));
  DateEdit1 = add<shell::TDateEdit>(QStringLiteral("DateEdit1"));
  Label3 = add<shell::TLabel>(QStringLiteral("Label3"), QStringLiteral("по"));
  DateEdit2 = add<shell::TDateEdit>(QStringLiteral("DateEdit2"));
  Label4 = add<shell::TLabel>(QStringLiteral("Label4"), QStringLiteral("склад"));
  DBEdit2 = add<shell::TDBEdit>(QStringLiteral("DBEdit2"));
  CheckBox1 = add<shell::TCheckBox>(QStringLiteral("CheckBox1"), QStringLiteral("Фильтр по складу"));
  Edit1 = add<shell::TEdit>(QStringLiteral("Edit1"));
  SpeedButton5 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton5"));

  CheckBox1->setChecked(true);
  DBEdit2->setHint(QStringLiteral("Подбор по  щелчку "));
  // The name is written by openWarehouse and not typed; a mouse click on the field, caught in
  // eventFilter, opens the picker.
  DBEdit2->setReadOnly(true);
  DBEdit2->installEventFilter(this);
  Edit1->setHint(QStringLiteral("Поиск по штрих-коду"));
  Edit1->installEventFilter(this);
  SpeedButton5->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
  popupMenu2_ = new QMenu(this);
  popupMenu2_->addAction(MenuItem9);
}

// The numbers beside the widgets are stretch factors: goods get three parts of the width to the
// groups' one, and the two lists together three parts of the height to the movement's two.
void Tf_dt::buildLayout() {
  auto* top = new QHBoxLayout;
  for (QWidget* widget :
       std::initializer_list<QWidget*>{Label2, DateEdit1, Label3, DateEdit2, Label4, DBEdit2, CheckBox1, Edit1})
    top->addWidget(widget);
  top->addStretch(1);
  top->addWidget(SpeedButton5);
  auto* lists = new QHBoxLayout;
  lists->addWidget(DBGrid4, 1);
  lists->addWidget(DBGrid1, 3);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(lists, 3);
  layout->addWidget(Label1);
  layout->addWidget(DBGrid5, 2);
  resize(900, 620);
}

// Takes the firm and warehouse afresh from the settings at each opening, then opens both lists and
// shows the window. A database error is reported and the window still appears, with whatever was
// read.
void Tf_dt::openFromMenu(QPoint mainWindowTopLeft) {
  const shell::Settings& settings = services_.settings;
  firmCode_ = settings.firm.trimmed();
  if (const std::optional<int> warehouse = shell::journalWarehouse(settings.sklad))
    openWarehouse(*warehouse);
  else
    warehouseKey_.reset();
  catalog::GoodsListQuery goodsQuery;
  goodsQuery.rows = catalog::GoodsRows::Live;
  catalog::GroupListQuery groupQuery = catalog::openingGroupList();
  // Both lists are narrowed to the warehouse when the setting asks for it and a warehouse is
  // known; otherwise the goods query keeps the live rows set above and the groups keep their
  // opening query.
  if (settings.msklad && warehouseKey_) {
    goodsQuery.rows = catalog::GoodsRows::Warehouse;
    goodsQuery.key = *warehouseKey_;
    goodsQuery.orderField = QStringLiteral("FDESCR");
    groupQuery = catalog::groupWarehouseFilter(true, *warehouseKey_);
  }
  // The goods list goes first, so if it fails the group list is not opened in this call.
  try {
    SQL_n_->open(goodsQuery);
    SQL_g1_->open(groupQuery);
  } catch (const shell::DbError& error) {
    inform(error.text());
  }
  // A barcode shows whole, not cut to "4600000000...".
  DBGrid1->resizeColumnToContents(2);
  shell::showJournalWindow(*this, mainWindowTopLeft);
}

// Reached from the settings and from the picker. The key is stored before the name is looked up,
// so a failed look-up does not lose the choice. Nothing is listed again here: the next click or
// Enter on a goods row uses the new key.
void Tf_dt::openWarehouse(int key) {
  warehouseKey_ = key;
  shell::showJournalName(
      *DBEdit2, [this, key] { return receipt::warehouseName(services_.db(), key); },
      [this](const QString& text) { inform(text); });
}

// Gives a position among the rows the model holds now, not a goods key, or -1 when no cell is
// current or the index lies past those rows. Callers test for a negative row before asking the
// model for its key.
int Tf_dt::currentGoodsRow() const {
  const QModelIndex current = DBGrid1->currentIndex();
  return current.isValid() && current.row() < SQL_n_->rowCount() ? current.row() : -1;
}

// Keeps the current column, because that column decides which field type-ahead searches.
void Tf_dt::selectGoodsRow(int row) {
  if (row < 0 || row >= SQL_n_->rowCount()) return;
  const int column = DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().column() : 0;
  DBGrid1->setCurrentIndex(SQL_n_->index(row, column));
  DBGrid1->scrollTo(SQL_n_->index(row, column));
}

// The explicit showOperation covers a row that was current already, for which the selection model
// sends no change signal.
void Tf_dt::selectMovementRow(int row) {
  if (row < 0 || row >= SQL_ost_->rowCount()) return;
  DBGrid5->setCurrentIndex(SQL_ost_->index(row, 0));
  showOperation();
}

const std::vector<MovementRow>& Tf_dt::movement() const { return SQL_ost_->rows(); }

QAbstractItemModel* Tf_dt::movementModel() const { return SQL_ost_; }

// Reads into a local vector first, so on an error the message is shown and the grid keeps its
// former rows. After a good read the first row becomes current, which also sets the operation
// label; an empty result selects nothing.
void Tf_dt::list(const MovementRequest& request) {
  std::vector<MovementRow> rows;
  try {
    rows = readMovement(services_.db(), request);
  } catch (const MovementError& error) {
    inform(error.text());
    return;
  } catch (const shell::DbError& error) {
    inform(error.text());
    return;
  }
  SQL_ost_->setRows(std::move(rows));
  selectMovementRow(0);
}

// A click honours the warehouse check box, whereas Enter in DBGrid1Enter passes no check box state
// but adds the firm code. With no warehouse chosen both pass 0 as its key.
void Tf_dt::DBGrid1CellClick() {
  const int row = currentGoodsRow();
  if (row < 0) return;
  list(clickListing(SQL_n_->fid(row), DateEdit1->text(), DateEdit2->text(), CheckBox1->isChecked(),
                    warehouseKey_.value_or(0)));
}

void Tf_dt::DBGrid1Enter() {
  const int row = currentGoodsRow();
  if (row < 0) return;
  list(enterListing(SQL_n_->fid(row), DateEdit1->text(), DateEdit2->text(), warehouseKey_.value_or(0), firmCode_));
}

// The bounds test guards the vector access below. A code and direction without a text leave the
// label as it was.
void Tf_dt::showOperation() {
  const QModelIndex current = DBGrid5->currentIndex();
  if (!current.isValid() || current.row() >= static_cast<int>(movement().size())) return;
  const MovementRow& row = movement()[static_cast<size_t>(current.row())];
  if (const std::optional<QString> text = movementOperationText(row.codeDoc, row.direction)) Label1->setText(*text);
}

// Switches the group filter on for the current group, or off. Example: with the filter off and a
// group current, the goods are reopened for that group's key, the flag turns true and the caption
// becomes message 1; the next call reopens them unfiltered and shows message 2.
void Tf_dt::MenuItem9Click() {
  catalog::GoodsListQuery query;
  if (!groupFilter_) {
    const QModelIndex group = DBGrid4->currentIndex();
    if (!group.isValid() || group.row() >= SQL_g1_->rowCount()) return;
    query = catalog::groupFilter(false, SQL_g1_->row(group.row()).fid, false, QString());
  } else {
    query = catalog::groupFilter(true, 0, false, QString());
  }
  try {
    SQL_n_->open(query);
  } catch (const shell::DbError& error) {
    inform(error.text());
    return;
  }
  // Flipped after the list has opened, so a failed read leaves the flag and the caption agreeing
  // with each other.
  groupFilter_ = !groupFilter_;
  MenuItem9->setText(services_.messages.mess(kMovePage, groupFilter_ ? 1 : 2));
}

// Gathers the text of the keys rather than reading the field. Keys 4, 6, 0 and then Enter search
// for "460".
void Tf_dt::Edit1KeyPress(const QString& text, bool enter) {
  if (!enter) {
    key_buffer_ += text;
    return;
  }
  const QString typed = key_buffer_;
  // Emptied before the search, so that a code that is unknown or fails to read does not run into
  // the next one.
  key_buffer_.clear();
  Edit1->clear();
  try {
    const std::optional<int> goods = findGoodsByBarcode(services_.db(), typed);
    if (!goods) return;
    // The item may lie outside the rows held, so the model is asked to go to it by key; a negative
    // answer means it is not in the list as now filtered, and the current row stays.
    const int row = SQL_n_->jumpTo(*goods);
    if (row < 0) return;
    selectGoodsRow(row);
    // The whole row is marked from here on; goodsTypeAhead turns selection back to single cells
    // when it is told to clear.
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->selectRow(row);
  } catch (const shell::DbError& error) {
    inform(error.text());
  }
}

void Tf_dt::DBGrid5DblClick() {
  const QModelIndex current = DBGrid5->currentIndex();
  if (!current.isValid() || current.row() >= static_cast<int>(movement().size())) return;
  // A copy, not a reference: the question below runs its own event loop, and a listing finished
  // meanwhile would replace the vector's contents.
  const MovementRow row = movement()[static_cast<size_t>(current.row())];
  const QString question = services_.messages.mess(kMovePage, 3);
  // When the ask callback is set it answers in place of the message box.
  const bool yes =
      ask ? ask(windowTitle(), question) : shell::askYesNo(this, windowTitle(), question) == shell::Answer::Yes;
  if (!yes) return;
  switch (sourceDocumentOf(row.codeDoc)) {
    case SourceDocument::Receipt: {
      // The receipt is read here by its number before its window is asked for, and nothing opens
      // if it is not found. The sale window, by contrast, is given the bare number.
      std::optional<receipt::StoredReceipt> stored;
      try {
        stored = receipt::readPostedReceipt(services_.db(), row.number);
      } catch (const shell::DbError& error) {
        inform(error.text());
        return;
      }
      // The callback may be unset or may give null, so both are tested; the other neighbours are
      // reached the same way.
      receipt::Tf_prichod* window = neighbours_.receiptWindow ? neighbours_.receiptWindow() : nullptr;
      if (!stored || !window) return;
      window->showStoredReceipt(*stored);
      return;
    }
    case SourceDocument::Sale:
      if (sale::Tf_raschod* window = neighbours_.saleWindow ? neighbours_.saleWindow() : nullptr)
        window->showStoredSale(row.number);
      return;
    case SourceDocument::None:
      return;
  }
}

void Tf_dt::DBEdit2Click() {
  if (catalog::Tf_sklad* picker = neighbours_.warehousePicker ? neighbours_.warehousePicker() : nullptr)
    picker->showForCaller(kWarehousePickerCode, this);
}

// Works on the current goods row. The pictures appear at the screen's left edge, 50 pixels below
// the main window's top: with the main window at y 100 the point is (0, 150), and without one (0,
// 50).
void Tf_dt::showPicture() {
  const int row = currentGoodsRow();
  if (row < 0) return;
  catalog::Tf_gal* pictures = neighbours_.pictures ? neighbours_.pictures() : nullptr;
  const QWidget* main = neighbours_.mainWindow ? neighbours_.mainWindow() : nullptr;
  if (pictures)
    pictures->showFor(SQL_n_->value(row, QStringLiteral("FKOD")).toString().trimmed(),
                      QPoint(0, (main ? main->y() : 0) + 50), false);
}

void Tf_dt::goodsTitleClick(int column) {
  // Built from the query now open, so the new order is asked for on the same list; an empty answer
  // leaves the list as it is.
  const std::optional<catalog::GoodsListQuery> sorted = catalog::sortedBy(SQL_n_->query(), SQL_n_->columnField(column));
  if (!sorted) return;
  try {
    SQL_n_->open(*sorted);
  } catch (const shell::DbError& error) {
    inform(error.text());
  }
}

// Adds the key's text to the search string and looks for the sum: "a" and then "b" searches for
// "ab". The string lives in the session and is shared by the three grids' type-ahead.
void Tf_dt::goodsTypeAhead(const QString& text, bool clear) {
  QString& search = services_.session.typeAheadText;
  if (clear) {
    search.clear();
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    return;
  }
  search += text;
  const int column = DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().column() : 1;
  try {
    // Asked of the database with the current query, because the model holds just some pages of the
    // list; jumpTo then brings the found item among the held rows.
    const std::optional<int> goods =
        catalog::findByTypeAhead(services_.db(), SQL_n_->query(), SQL_n_->columnField(column), search);
    if (!goods) return;
    const int row = SQL_n_->jumpTo(*goods);
    if (row < 0) return;
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setCurrentIndex(SQL_n_->index(row, column));
    DBGrid1->scrollTo(SQL_n_->index(row, column));
  } catch (const shell::DbError& error) {
    inform(error.text());
  }
}

// Unlike the goods, groups are searched among the model's own rows. The typed text is kept even
// when nothing matches, so further keys go on extending it until it is cleared.
void Tf_dt::groupTypeAhead(const QString& text, bool clear) {
  if (SQL_g1_->rowCount() == 0) return;
  QString& search = services_.session.typeAheadText;
  if (clear) {
    search.clear();
    DBGrid4->setSelectionBehavior(QAbstractItemView::SelectItems);
    return;
  }
  search += text;
  DBGrid4->setSelectionBehavior(QAbstractItemView::SelectRows);
  const int row = shell::findRowStartingWith(*SQL_g1_, kGroupNameColumn, search);
  if (row < 0) return;
  DBGrid4->setCurrentIndex(SQL_g1_->index(row, kGroupNameColumn));
  DBGrid4->scrollTo(SQL_g1_->index(row, kGroupNameColumn));
}

void Tf_dt::movementTypeAhead(const QString& text, bool clear) {
  if (SQL_ost_->rowCount() == 0) return;
  const int column = DBGrid5->currentIndex().isValid() ? DBGrid5->currentIndex().column() : 0;
  // The date and the two code columns take no typing, Esc included.
  if (column == 0 || column == kDirectionColumn || column == kOperationColumn) return;
  QString& search = services_.session.typeAheadText;
  if (clear) {
    search.clear();
    DBGrid5->setSelectionBehavior(QAbstractItemView::SelectItems);
    return;
  }
  QString typed = text;
  // In the amount columns a character other than a digit or a comma counts as 0, so "1x" is
  // searched as "10".
  if (column == kQuantityColumn || column == kBalanceColumn)
    for (QChar& c : typed)
      if (!c.isDigit() && c != u',') c = u'0';
  search += typed;
  DBGrid5->setSelectionBehavior(QAbstractItemView::SelectRows);
  // The grid shows amounts with a point; the typed comma means it.
  QString shown = search;
  // Replaced in a copy, so the session string keeps the comma as typed: "2,5" stays there while
  // "2.5" is looked for.
  if (column == kQuantityColumn || column == kBalanceColumn) shown.replace(u',', u'.');
  const int row = shell::findRowStartingWith(*SQL_ost_, column, shown);
  if (row < 0) return;
  DBGrid5->setCurrentIndex(SQL_ost_->index(row, column));
  DBGrid5->scrollTo(SQL_ost_->index(row, column));
  showOperation();
}

// Down on the last row held reads the next page and moves on; on the list's
// very last row it is swallowed. Up on the first row held reads the page before.
bool Tf_dt::goodsMoveKey(int key) {
  // For an empty list this is -1 and so is rowCount() - 1, so Down takes the first branch there
  // too.
  const int row = currentGoodsRow();
  try {
    if (key == Qt::Key_Down && row == SQL_n_->rowCount() - 1) {
      if (SQL_n_->atEnd()) return true;
      // After the fetch the function returns false and the grid handles the key itself, stepping
      // onto the row that now exists below. With 50 rows held, Down on row 49 fetches and then
      // moves to row 50.
      SQL_n_->fetchNext();
    } else if (key == Qt::Key_Up && row == 0 && !SQL_n_->atStart()) {
      SQL_n_->fetchPrevious();
    }
  } catch (const shell::DbError& error) {
    inform(error.text());
    // The key is swallowed after a failed read, so the current row does not move.
    return true;
  }
  return false;
}

// Returning true stops the event and false lets the watched widget have it. Keys not taken here go
// on to the form's own filter at the end.
bool Tf_dt::eventFilter(QObject* watched, QEvent* event) {
  // The release is not consumed: it goes on through the base filter below, like other events that
  // are not key presses.
  if (watched == DBEdit2 && event->type() == QEvent::MouseButtonRelease) DBEdit2Click();
  if (event->type() != QEvent::KeyPress) return shell::FormBase::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
  if (watched == Edit1) {
    Edit1KeyPress(key->text(), enter);
    // Enter stops here; other keys pass on to the field, so the typed characters also appear in
    // it.
    return enter;
  }
  if (watched == DBGrid1) {
    if (enter) {
      DBGrid1Enter();
      return true;
    }
    if (key->key() == Qt::Key_F7) {
      showPicture();
      return true;
    }
    // The arrows are settled before type-ahead sees the key, and the answer decides whether the
    // grid still moves.
    if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) return goodsMoveKey(key->key());
    if (shell::typeAheadKeyPress(*key, [this](const QString& text, bool clear) { goodsTypeAhead(text, clear); }))
      return true;
  }
  if (watched == DBGrid4 &&
      shell::typeAheadKeyPress(*key, [this](const QString& text, bool clear) { groupTypeAhead(text, clear); }))
    return true;
  if (watched == DBGrid5 &&
      shell::typeAheadKeyPress(*key, [this](const QString& text, bool clear) { movementTypeAhead(text, clear); }))
    return true;
  return shell::FormBase::eventFilter(watched, event);
}

// Closes the two database lists and leaves the movement rows in their model; openFromMenu opens
// both lists again.
void Tf_dt::closeEvent(QCloseEvent* event) {
  SQL_n_->close();
  SQL_g1_->close();
  shell::FormBase::closeEvent(event);
}

}  // namespace stock

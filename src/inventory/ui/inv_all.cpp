/*
 * Shows the stocktakings of a period in one grid and, in a second grid, the lines of one of them
 * or of the whole period, and starts creating, copying, deleting and printing from there. Dates
 * and an optional warehouse filter go to a query whose rows fill the header model; the row chosen
 * there gives the number from which a cursor source for the lines is built. The lines model reads
 * that source page by page, and sorting and searching work on whatever source is open. Printing
 * runs a query of its own and depends on a flag telling that the full list was opened last. Other
 * windows are reached through hooks set after construction, so each hook is tested before it is
 * called.
 */
#include "inventory/ui/inv_all.h"

#include "catalog/warehouse_store.h"
#include "inventory/ui/invent.h"
#include "reports/report.h"
#include "reports/ui/report_output.h"
#include "shell/program_folder.h"

#include <QBrush>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QVBoxLayout>

namespace stock {

namespace {

// The size of this list is also the model's column count, and its order must match the cases in
// StocktakingHeadersModel::data.
const QStringList kHeaderTitles = {QStringLiteral("№"),    QStringLiteral("Дата"),     QStringLiteral("Сумма р."),
                                   QStringLiteral("Осн."), QStringLiteral("Сумма з."), QStringLiteral("Результат")};
// Positions here are the column numbers used everywhere for the lines: they index the cursor's
// cells, the sort columns and the digit rules of typeAhead. Moving a title means moving kLineName,
// kLineDifference and the literal 0, 1 and 3 tests with it.
const QStringList kLineTitles = {QStringLiteral("Номер"),     QStringLiteral("N стр."),  QStringLiteral("Наименование"),
                                 QStringLiteral("Код"),       QStringLiteral("Остаток"), QStringLiteral("Факт"),
                                 QStringLiteral("Разница"),   QStringLiteral("Цена"),    QStringLiteral("Сумма изм."),
                                 QStringLiteral("Сумм.ост."), QStringLiteral("Цена з."), QStringLiteral("Сумма з.")};
constexpr int kLineName = 2;
constexpr int kLineDifference = 6;
const QString kFullListTemplate = QStringLiteral("forms\\invs.lrf");

// Rounds to two decimals for display only; code that compares or passes on a cell reads it through
// value().
QString shortNumberOf(const QVariant& value) { return Currency::fromVariant(value).rounded(2).toString(); }

}  // namespace

// ---------------------------------------------------------------- the period's stocktakings

void StocktakingHeadersModel::setRows(std::vector<StocktakingListRow> rows) {
  // The reset makes the grid drop its current index, so selectedNumber returns 0 after a reload
  // until a row is chosen again.
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

int StocktakingHeadersModel::rowCount(const QModelIndex& parent) const {
  // A valid parent would ask for children of a cell; a flat table has none and must answer 0.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int StocktakingHeadersModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(kHeaderTitles.size());
}

QVariant StocktakingHeadersModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  // The cast is in range because the check above has refused invalid indexes and rows past the
  // end.
  const StocktakingListRow& row = rows_[static_cast<std::size_t>(index.row())];
  if (role == Qt::DisplayRole) {
    switch (index.column()) {
      case 0:
        return row.id;
      case 1:
        return row.date.toString(QStringLiteral("dd.MM.yyyy"));
      case 2:
        return row.sumRetail.rounded(2).toString();
      case 3:
        return row.basis;
      case 4:
        return row.sumPurchase.rounded(2).toString();
      case 5:
        return row.sumDifference.rounded(2).toString();
      default:
        return {};
    }
  }
  // An unposted stocktaking's number in red.
  if (role == Qt::ForegroundRole && index.column() == 0 && row.state == 0) return QBrush(QColor(255, 0, 0));
  return {};
}

QVariant StocktakingHeadersModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return kHeaderTitles.value(section);
  return QAbstractTableModel::headerData(section, orientation, role);
}

// ---------------------------------------------------------------- lines through a keyed cursor

StocktakingLinesListModel::StocktakingLinesListModel(shell::Db& db, QObject* parent)
    : JournalPagesModel(db, kPage, parent) {}

void StocktakingLinesListModel::open(const shell::CursorSource& source) {
  // The source is kept beside the pages so that sortLines can take it back and reopen the same
  // lines in another order.
  openPages([&] {
    source_ = source;
    return Listing{source, false};
  });
}

int StocktakingLinesListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(kLineTitles.size());
}

QVariant StocktakingLinesListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  // Takes the raw cell, before any trimming or rounding; the roles below format it in their own
  // way.
  const QVariant cell = value(index.row(), index.column());
  if (role == Qt::DisplayRole) {
    // Columns 0, 1 and 3 are numbers that identify something (document, line, code), so they are
    // shown as they come, without the two decimals given to quantities and sums.
    if (index.column() <= 1 || index.column() == 3) return cell.toString().trimmed();
    if (index.column() == kLineName) return cell.toString().trimmed();
    return shortNumberOf(cell);
  }
  if (role == Qt::ForegroundRole && index.column() == kLineName) {
    // The name is coloured by the sign of another column in the same row: a difference of -2 makes
    // it red, 3 makes it dark blue, and 0 falls through to the grid's usual colour.
    const Currency difference = Currency::fromVariant(value(index.row(), kLineDifference));
    if (difference < Currency()) return QBrush(QColor(255, 0, 0));
    if (difference > Currency()) return QBrush(QColor(0, 0, 128));
  }
  return {};
}

QVariant StocktakingLinesListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return kLineTitles.value(section);
  return QAbstractTableModel::headerData(section, orientation, role);
}

int StocktakingLinesListModel::locate(int column, const QString& text) {
  // Walks the rows from the top and pulls in the next page only when it runs past those loaded.
  // With pages of 200, a match at row 450 is found after two further fetches, at rows 200 and 400.
  // A text that no row matches therefore reads the list to its end. The comparison is
  // case-sensitive and uses the displayed text, and an empty text matches the first row.
  for (int row = 0;; ++row) {
    if (row >= rowCount()) {
      if (!canFetchMore({})) return -1;
      fetchMore({});
      // A fetch may add nothing, for instance when reading the page failed; the search then ends
      // instead of asking again for the same row.
      if (row >= rowCount()) return -1;
    }
    if (data(index(row, column)).toString().startsWith(text)) return row;
  }
}

// ---------------------------------------------------------------- the window

Tf_inv_all::Tf_inv_all(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : FormBase(environment, parent), services_(services) {
  setWindowTitle(QStringLiteral("Ревизии"));
  GroupBox1 = add<shell::TGroupBox>(QStringLiteral("GroupBox1"));
  Label1 = addTo<shell::TLabel>(GroupBox1, QStringLiteral("Label1"), QStringLiteral("c"));
  DateEdit1 = addTo<shell::TDateEdit>(GroupBox1, QStringLiteral("DateEdit1"));
  Label2 = addTo<shell::TLabel>(GroupBox1, QStringLiteral("Label2"), QStringLiteral("по"));
  DateEdit2 = addTo<shell::TDateEdit>(GroupBox1, QStringLiteral("DateEdit2"));
  CheckBox2 = addTo<shell::TCheckBox>(GroupBox1, QStringLiteral("CheckBox2"), QStringLiteral("Фильтр по складу"));
  DBEdit2 = addTo<shell::TDBEdit>(GroupBox1, QStringLiteral("DBEdit2"));
  SpeedButton1 = addTo<shell::TSpeedButton>(GroupBox1, QStringLiteral("SpeedButton1"), QStringLiteral("Новая ревизия"));
  SpeedButton3 =
      addTo<shell::TSpeedButton>(GroupBox1, QStringLiteral("SpeedButton3"), QStringLiteral("Выбрать за период"));
  SpeedButton8 = addTo<shell::TSpeedButton>(GroupBox1, QStringLiteral("SpeedButton8"), QStringLiteral("Последние"));
  SpeedButton2 = addTo<shell::TSpeedButton>(GroupBox1, QStringLiteral("SpeedButton2"), QStringLiteral("Полный список"));
  Btn_upak = addTo<shell::TSpeedButton>(GroupBox1, QStringLiteral("Btn_upak"), QStringLiteral("Упаковки"));
  GroupBox2 = add<shell::TGroupBox>(QStringLiteral("GroupBox2"));
  DBGrid1 = addTo<shell::TDBGrid>(GroupBox2, QStringLiteral("DBGrid1"), kHeaderTitles);
  DBGrid2 = addTo<shell::TDBGrid>(GroupBox2, QStringLiteral("DBGrid2"), kLineTitles);
  GroupBox3 = add<shell::TGroupBox>(QStringLiteral("GroupBox3"));
  Edit2 = addTo<shell::TEdit>(GroupBox3, QStringLiteral("Edit2"));
  SpeedButton4 =
      addTo<shell::TSpeedButton>(GroupBox3, QStringLiteral("SpeedButton4"), QStringLiteral("Найти по наименованию"));
  SpeedButton5 =
      addTo<shell::TSpeedButton>(GroupBox3, QStringLiteral("SpeedButton5"), QStringLiteral("Печать полного списка"));
  SpeedButton6 = addTo<shell::TSpeedButton>(GroupBox3, QStringLiteral("SpeedButton6"), QStringLiteral("Редактор"));
  SpeedButton7 = addTo<shell::TSpeedButton>(GroupBox3, QStringLiteral("SpeedButton7"), QStringLiteral("Закрыть"));
  MenuItem2 = add<shell::TMenuItem>(QStringLiteral("MenuItem2"), QStringLiteral("Создать по выбранной ревизии"));
  MenuItem1 = add<shell::TMenuItem>(QStringLiteral("MenuItem1"), QStringLiteral("Удалить не проведенную"));

  SpeedButton3->setHint(QStringLiteral("Все проведенные "));
  SpeedButton2->setHint(QStringLiteral("Сквозной список изменения остатков товаров за период"));
  Btn_upak->setHint(QStringLiteral("Ревизия упаковок"));
  Edit2->setHint(QStringLiteral("Введите условие поиска"));
  DBEdit2->setHint(QStringLiteral("Подбор по  щелчку "));
  DBGrid1->setHint(QStringLiteral("Двойной щелчок выводит (кроме среза БД) список проверенных товаров"));
  // The field only displays the warehouse name; the choice itself comes from the picker, opened by
  // a click that eventFilter catches.
  DBEdit2->setReadOnly(true);
  Btn_upak->hide();
  // Hooks of their own later: off until they are filled.
  Btn_upak->setEnabled(false);
  SpeedButton8->setEnabled(false);

  // Both models have the window as parent and are destroyed with it.
  headers_ = new StocktakingHeadersModel(this);
  lines_ = new StocktakingLinesListModel(services_.db(), this);
  DBGrid1->setModel(headers_);
  DBGrid2->setModel(lines_);
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
  popup_ = new QMenu(this);
  popup_->addActions({MenuItem2, MenuItem1});

  auto* top = new QHBoxLayout(GroupBox1);
  for (QWidget* widget :
       std::initializer_list<QWidget*>{Label1, DateEdit1, Label2, DateEdit2, CheckBox2, DBEdit2, SpeedButton1,
                                       SpeedButton3, SpeedButton8, SpeedButton2, Btn_upak})
    top->addWidget(widget);
  auto* middle = new QHBoxLayout(GroupBox2);
  middle->addWidget(DBGrid1, 2);
  middle->addWidget(DBGrid2, 5);
  auto* bottom = new QHBoxLayout(GroupBox3);
  for (QWidget* widget : std::initializer_list<QWidget*>{Edit2, SpeedButton4, SpeedButton5, SpeedButton6, SpeedButton7})
    bottom->addWidget(widget);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(GroupBox1);
  layout->addWidget(GroupBox2, 1);
  layout->addWidget(GroupBox3);
  DBGrid2->setColumnWidth(kLineName, 240);
  // Every open of the lines resets the model, which can make the header lay out its sections anew,
  // so the width is set again. The connection comes after setModel, so it runs after the grid has
  // dealt with the reset itself.
  connect(lines_, &QAbstractItemModel::modelReset, this, [this] { DBGrid2->setColumnWidth(kLineName, 240); });
  // A page the grid could not read ends the lines where they are, and says why.
  connect(lines_, &StocktakingLinesListModel::fetchFailed, this, [this](const QString& error) { tell(error); });
  resize(1200, 650);

  connect(SpeedButton1, &QToolButton::clicked, this, &Tf_inv_all::SpeedButton1Click);
  connect(SpeedButton3, &QToolButton::clicked, this, &Tf_inv_all::SpeedButton3Click);
  connect(SpeedButton2, &QToolButton::clicked, this, &Tf_inv_all::SpeedButton2Click);
  connect(SpeedButton4, &QToolButton::clicked, this, &Tf_inv_all::SpeedButton4Click);
  connect(SpeedButton5, &QToolButton::clicked, this, &Tf_inv_all::SpeedButton5Click);
  connect(SpeedButton7, &QToolButton::clicked, this, &QWidget::close);
  // The hook is looked up at the moment of the click, so setNeighbours may be called after the
  // constructor has made this connection.
  connect(SpeedButton8, &QToolButton::clicked, this, [this] {
    if (neighbours_.latestStocktakings) neighbours_.latestStocktakings();
  });
  connect(Btn_upak, &QToolButton::clicked, this, [this] {
    if (neighbours_.packageStocktaking) neighbours_.packageStocktaking();
  });
  connect(MenuItem2, &QAction::triggered, this, &Tf_inv_all::MenuItem2Click);
  connect(MenuItem1, &QAction::triggered, this, &Tf_inv_all::MenuItem1Click);
  connect(DBGrid1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { popup_->popup(DBGrid1->viewport()->mapToGlobal(at)); });
  connect(DBGrid1, &QAbstractItemView::clicked, this, [this] { showLines(); });
  connect(DBGrid2->horizontalHeader(), &QHeaderView::sectionClicked, this, &Tf_inv_all::sortLines);
  // A click in the lines starts a new type-ahead search; otherwise the next key would be added to
  // the text typed for the earlier cell.
  connect(DBGrid2, &QAbstractItemView::clicked, this, [this] { services_.session.typeAheadText.clear(); });
  // The filters let eventFilter see keys in the grids and presses on the warehouse field before
  // those widgets handle them.
  DBGrid1->installEventFilter(this);
  DBGrid2->installEventFilter(this);
  DBEdit2->installEventFilter(this);
  // The picker answers under caller code 11, which must agree with the code chooseWarehouse opens
  // it with. The answer changes the key and name together but does not reload the list; the new
  // key takes effect at the next SpeedButton3Click with the filter checked.
  catalog::SkladCallers::of(services_).registerWriteBack(11, this, [this](const catalog::WarehouseChoice& choice) {
    warehouse_ = choice.key;
    warehouseName_ = choice.name;
    showWarehouse();
    raise();
    activateWindow();
  });
  created();
}

Tf_inv_all::~Tf_inv_all() = default;

void Tf_inv_all::setNeighbours(InvAllNeighbours neighbours) {
  neighbours_ = std::move(neighbours);
  // An empty std::function converts to false, so each button is enabled exactly when it has
  // something to call.
  Btn_upak->setEnabled(static_cast<bool>(neighbours_.packageStocktaking));
  SpeedButton8->setEnabled(static_cast<bool>(neighbours_.latestStocktakings));
}

void Tf_inv_all::tell(const QString& text) {
  // A dialog set through setDialogs takes the place of the form's own message, so callers need not
  // know which one is in use.
  if (dialogs_.say)
    dialogs_.say(text);
  else
    say(text);
}

void Tf_inv_all::showWarehouse() { DBEdit2->setText(warehouseName_); }

void Tf_inv_all::openFromMenu() {
  // Below rights 5 nothing happens at all: the window is neither filled nor shown.
  if (services_.session.rights < 5) return;
  if (services_.settings.upak) Btn_upak->show();
  bool ok = false;
  const int warehouse = services_.settings.sklad.trimmed().toInt(&ok);
  // A setting that is empty or not a number gives warehouse 0.
  warehouse_ = ok ? warehouse : 0;
  try {
    warehouseName_ = services_.db()
                         .scalar(QStringLiteral("select FDESCR from TSKLAD where FID = ?"), {warehouse_})
                         .toString()
                         .trimmed();
  } catch (const shell::DbError&) {
    // A failed lookup costs only the name; the window still opens and the warehouse key stays set.
    warehouseName_.clear();
  }
  showWarehouse();
  // Both ends are today, so the first selection covers a single day. The list itself is not read
  // here.
  DateEdit1->setDate(QDate::currentDate());
  DateEdit2->setDate(QDate::currentDate());
  show();
  raise();
  if (neighbours_.startScanner) neighbours_.startScanner();
}

qint64 Tf_inv_all::selectedNumber() const {
  const int row = DBGrid1->currentIndex().row();
  // With no current cell the row is -1. The answer 0 means "nothing selected", and the callers
  // test for it.
  if (row < 0 || row >= headers_->rowCount()) return 0;
  return headers_->rows()[static_cast<std::size_t>(row)].id;
}

void Tf_inv_all::SpeedButton1Click() {
  Tf_invent* document = neighbours_.document ? neighbours_.document() : nullptr;
  if (!document) return;
  // Selecting a period stays disabled while a document is being worked on; the posting command's
  // afterAttempt is the place where it is enabled again. The check above comes first so that the
  // button is not disabled when no document window was obtained.
  SpeedButton3->setEnabled(false);
  document->openNew();
}

void Tf_inv_all::MenuItem2Click() {
  Tf_invent* document = neighbours_.document ? neighbours_.document() : nullptr;
  if (!document) return;
  SpeedButton3->setEnabled(false);
  const qint64 number = selectedNumber();
  // Without a selected stocktaking the copy command falls back to a new, empty document.
  if (number == 0)
    document->openNew();
  else
    document->openCopy(number);
}

void Tf_inv_all::MenuItem1Click() {
  const int row = DBGrid1->currentIndex().row();
  if (row < 0 || row >= headers_->rowCount()) return;
  // This refers to an element inside the model's rows, so it must not be used after
  // SpeedButton3Click below has replaced them.
  const StocktakingListRow& chosen = headers_->rows()[static_cast<std::size_t>(row)];
  if (chosen.state != 0) return;  // a posted one stays
  // The ask hook, when set, answers in place of the message box; any answer but Yes leaves the
  // stocktaking alone.
  const bool yes = dialogs_.ask ? dialogs_.ask(kDeleteCaption, kDeleteQuestion)
                                : QMessageBox::question(this, kDeleteCaption, kDeleteQuestion) == QMessageBox::Yes;
  if (!yes) return;
  try {
    deleteUnposted(services_.db(), chosen.id);
  } catch (const shell::DbError& error) {
    tell(QStringLiteral("Ревизия не удалена:\n") + error.text());
    return;
  }
  // The lines on show may belong to the stocktaking just deleted, so they are closed before the
  // list is read again.
  lines_->close();
  // Called directly rather than through the button, so the list is reloaded even while
  // SpeedButton3 is disabled.
  SpeedButton3Click();
}

void Tf_inv_all::SpeedButton3Click() {
  // The empty optional stands for all warehouses; it is filled only when the filter box is
  // checked.
  StocktakingPeriod period{DateEdit1->date(), DateEdit2->date(), std::nullopt};
  if (!period.from.isValid() || !period.to.isValid()) {
    tell(QStringLiteral("Задайте период: даты в виде дд.мм.гггг."));
    return;
  }
  if (CheckBox2->isChecked()) period.warehouse = warehouse_;
  try {
    // The query finishes before setRows is called, so a database error leaves the rows shown so
    // far in place.
    headers_->setRows(stocktakingsOf(services_.db(), period));
  } catch (const shell::DbError& error) {
    tell(error.text());
    return;
  }
  DBGrid1->resizeColumnsToContents();
}

void Tf_inv_all::showLines() {
  const qint64 number = selectedNumber();
  if (number == 0) return;
  // Cleared before the lines are opened, so that SpeedButton5Click no longer prints once the grid
  // has been turned to a single stocktaking, even if opening it fails.
  fullList_ = false;
  try {
    lines_->open(stocktakingLinesSource(number, {}, {}));
  } catch (const shell::DbError&) {
    lines_->close();
  }
}

void Tf_inv_all::SpeedButton2Click() {
  // The dates are remembered because preparePrint uses them later, when the edits may already show
  // something else. The warehouse filter is not consulted for the full list.
  fullFrom_ = DateEdit1->date();
  fullTo_ = DateEdit2->date();
  if (!fullFrom_.isValid() || !fullTo_.isValid()) {
    tell(QStringLiteral("Задайте период: даты в виде дд.мм.гггг."));
    return;
  }
  try {
    lines_->open(stocktakingLinesSource(std::nullopt, fullFrom_, fullTo_));
    // Set only after open has returned; an exception skips it.
    fullList_ = true;
  } catch (const shell::DbError& error) {
    tell(error.text());
  }
}

void Tf_inv_all::sortLines(int column) {
  const shell::CursorSource* source = lines_->source();
  if (!source || lines_->rowCount() == 0) return;
  // A copy is needed because open overwrites the model's stored source, which the pointer refers
  // to.
  shell::CursorSource sorted = *source;
  const shell::CursorSource fresh =
      stocktakingLinesSource(std::nullopt, {}, {}, stocktakingLineColumns().value(column));
  // Only the two ordering fields are taken from the fresh source. Everything else stays as in the
  // open one, so sorting the lines of stocktaking 15 still shows stocktaking 15, and a full list
  // keeps its period and can still be printed.
  sorted.order = fresh.order;
  sorted.sortedOrder = fresh.sortedOrder;
  try {
    lines_->open(sorted);
  } catch (const shell::DbError& error) {
    tell(error.text());
  }
}

void Tf_inv_all::SpeedButton4Click() {
  if (!lines_->isOpen()) return;
  const int row = lines_->locate(kLineName, Edit2->text());
  // When nothing matches, the current cell stays where it was.
  if (row >= 0) DBGrid2->setCurrentIndex(lines_->index(row, kLineName));
}

bool Tf_inv_all::preparePrint(reports::PreparedReport* prepared, QString* error) {
  reports::Report report;
  reports::ReportError failure;
  try {
    QSqlQuery query = services_.db().exec(
        QStringLiteral("select a.*, b.FDATE as FDATE, b.FOSN as FOSN from TINVS a join TINV b on a.FNUMDOC = b.FID "
                       "where coalesce(b.FREG, 0) <> 2 and b.FDATE between ? and ? order by a.FNUMDOC, a.FNS"),
        {fullFrom_, fullTo_});
    report.setDataSource(reports::DataSource::fromQuery(QStringLiteral("SQL_invs"), query));
  } catch (const shell::DbError& e) {
    if (error) *error = e.text();
    return false;
  }
  if (!report.loadFromFile(shell::resolveProgramPath(kFullListTemplate), &failure)) {
    if (error) *error = failure.text();
    return false;
  }
  // The name must equal the one given to the data source above, since the report finds its rows by
  // it.
  report.setMasterSource(QStringLiteral("SQL_invs"));
  if (!report.prepare(prepared, &failure)) {
    if (error) *error = failure.text();
    return false;
  }
  return true;
}

void Tf_inv_all::SpeedButton5Click() {
  if (!fullList_) return;  // before "Полный список" nothing is printed
  // Preparing is handed over as a callback that returns false and fills the error text on failure;
  // that text is then shown through tell.
  reports::prepareAndShow(
      [this](reports::PreparedReport* prepared, QString* error) { return preparePrint(prepared, error); },
      dialogs_.preview, this, [this](const QString& error) { tell(error); });
}

bool Tf_inv_all::typeAhead(QKeyEvent* key) {
  // A reference into the session, so the typed text outlives this call and each key extends it.
  QString& text = services_.session.typeAheadText;
  if (key->key() == Qt::Key_Escape) {
    text.clear();
    return true;
  }
  // Keys without a printable character, such as arrows or Backspace, return false and go on to the
  // grid.
  if (key->text().isEmpty() || !key->text().at(0).isPrint() || !lines_->isOpen()) return false;
  // With no current cell the column is -1, which is raised to 0 so that the search runs in the
  // first column.
  const int column = std::max(0, DBGrid2->currentIndex().column());
  QChar ch = key->text().at(0);
  // In whole-number columns any other character is turned into 0: typing "1", "x", "2" searches
  // for "102".
  if (column == 0 || column == 1 || column == 3) {
    if (!ch.isDigit()) ch = u'0';
  } else if (column != kLineName) {
    // Amount columns also accept a decimal separator, and a comma is turned into a point: "1",
    // ",", "5" searches for "1.5". The name column takes characters unchanged.
    if (!ch.isDigit() && ch != u',' && ch != u'.') ch = u'0';
    if (ch == u',') ch = u'.';
  }
  // The character is kept even when no row matches, so later keys go on from the longer text until
  // Escape or a click clears it.
  text += ch;
  const int row = lines_->locate(column, text);
  if (row >= 0) DBGrid2->setCurrentIndex(lines_->index(row, column));
  return true;
}

bool Tf_inv_all::eventFilter(QObject* watched, QEvent* event) {
  if (watched == DBEdit2 && event->type() == QEvent::MouseButtonPress) {
    // The picker opens only when the msklad setting is on and a hook is there. Returning false
    // lets the field receive the press as well.
    if (services_.settings.msklad && neighbours_.chooseWarehouse) neighbours_.chooseWarehouse();
    return false;
  }
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == DBGrid1 && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
      showLines();
      // Returning true consumes Enter, so the grid does not also act on it.
      return true;
    }
    if (watched == DBGrid2) {
      if (key->key() == Qt::Key_F7) {
        const int row = DBGrid2->currentIndex().row();
        // Column 3 is the goods code, read as the raw cell. The row test matters because with no
        // current cell the row is -1. F7 is consumed in either case and never reaches type-ahead.
        if (row >= 0 && neighbours_.showPicture) neighbours_.showPicture(lines_->value(row, 3).toInt());
        return true;
      }
      // The result goes straight back to Qt, so key presses in the lines grid do not pass through
      // FormBase::eventFilter.
      return typeAhead(key);
    }
  }
  return FormBase::eventFilter(watched, event);
}

void Tf_inv_all::closeEvent(QCloseEvent* event) {
  // Both grids are emptied on closing, so the window does not reappear with old rows, and closing
  // the lines ends their paged reading.
  headers_->setRows({});
  lines_->close();
  if (neighbours_.showMainWindow) neighbours_.showMainWindow();
  FormBase::closeEvent(event);
}

}  // namespace stock

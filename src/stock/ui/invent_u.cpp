/*
 * Lists the packages each goods item has in a warehouse on a date, and lets the user change a
 * count or delete package records. The warehouse grid and the date decide what SpeedButton5Click
 * reads into balanceModel_, and showCurrent copies the current rows of both grids into the
 * read-only edits. The commands that write ask through confirm first, then call the database, and
 * finally read the balances again through SpeedButton5Click. balancesOpen_ tells a list that was
 * read, even an empty one, from no list at all; currentBalance and the report depend on it.
 */
#include "stock/ui/invent_u.h"

#include "reports/report.h"
#include "reports/ui/report_output.h"
#include "shell/db.h"
#include "shell/program_folder.h"
#include "shell/ui/dialog_texts.h"
#include "shell/ui/rows_table_model.h"

#include <QStandardItemModel>

namespace stock {

// The column numbers here have to keep the order of DBGrid2's titles and the count of 5 given to
// the constructor: column 2 is "Упак." and shows packages, column 4 is "Кол-во" and shows
// quantity.
class Tf_invent_u::BalanceModel : public shell::RowsTableModel<PackageBalance> {
 public:
  using RowsTableModel::RowsTableModel;

  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override {
    const PackageBalance* b = rowAt(index);
    // Display and edit roles get the same text; other roles get an empty value, which leaves the
    // view its defaults.
    if (!b || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    switch (index.column()) {
      case 0:
        return QString::number(b->goods);
      case 1:
        return b->name;
      case 2:
        return QString::number(b->packages);
      case 3:
        return b->date.toString(QStringLiteral("dd.MM.yyyy"));
      case 4:
        return b->quantity.toString();
      default:
        return {};
    }
  }
};

// Defined below BalanceModel because the call needs the complete class. The reference leads to the
// model's own rows, so do not keep it across setRows; currentBalance returns a copy for that
// reason.
const std::vector<PackageBalance>& Tf_invent_u::balances() const { return balanceModel_->rows(); }

namespace {

// Said after both deletions: they touch package records only, and the text sends the user to the
// stocktaking of balances for the trade turnover.
const QString kNote = QStringLiteral("Остатки торгового оборота корректируются через ревизию остатков");

}  // namespace

Tf_invent_u::Tf_invent_u(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : FormBase(environment, parent), services_(services) {
  setWindowTitle(QStringLiteral("Ревизия"));
  resize(1031, 624);

  GroupBox1 = add<shell::TGroupBox>("GroupBox1");
  Label1 = addTo<shell::TLabel>(GroupBox1, "Label1", QStringLiteral("склад"));
  DBEdit2 = addTo<shell::TDBEdit>(GroupBox1, "DBEdit2");
  SpeedButton5 = addTo<shell::TSpeedButton>(GroupBox1, "SpeedButton5", QStringLiteral("Получить остатки  упаковок"));
  Label2 = addTo<shell::TLabel>(GroupBox1, "Label2", QStringLiteral("На дату"));
  DateEdit3 = addTo<shell::TDateEdit>(GroupBox1, "DateEdit3");
  SpeedButton11 = addTo<shell::TSpeedButton>(GroupBox1, "SpeedButton11", QStringLiteral("Справка"));
  DBGrid1 = add<shell::TDBGrid>("DBGrid1", QStringList{QStringLiteral("Склады")});
  DBGrid2 = add<shell::TDBGrid>(
      "DBGrid2", QStringList{QStringLiteral("Код товара"), QStringLiteral("Товар"), QStringLiteral("Упак."),
                             QStringLiteral("Посл.опер."), QStringLiteral("Кол-во")});
  GroupBox2 = add<shell::TGroupBox>("GroupBox2");
  Label3 = addTo<shell::TLabel>(GroupBox2, "Label3", QStringLiteral("Товар"));
  DBEdit3 = addTo<shell::TDBEdit>(GroupBox2, "DBEdit3");
  Label4 = addTo<shell::TLabel>(GroupBox2, "Label4", QStringLiteral("Количество упаковок"));
  DBEdit4 = addTo<shell::TDBEdit>(GroupBox2, "DBEdit4");
  Edit1 = addTo<shell::TEdit>(GroupBox2, "Edit1", QStringLiteral(" "));
  Label5 = addTo<shell::TLabel>(GroupBox2, "Label5", QStringLiteral("Количество товара"));
  DBEdit5 = addTo<shell::TDBEdit>(GroupBox2, "DBEdit5");
  Edit2 = addTo<shell::TEdit>(GroupBox2, "Edit2", QStringLiteral(" "));
  Label6 = addTo<shell::TLabel>(GroupBox2, "Label6", QStringLiteral("склад"));
  DBEdit6 = addTo<shell::TDBEdit>(GroupBox2, "DBEdit6");
  SpeedButton3 = addTo<shell::TSpeedButton>(GroupBox2, "SpeedButton3", QStringLiteral("Изменить"));
  MenuItem1 = add<shell::TMenuItem>("MenuItem1", QStringLiteral("Очистить склад"));
  MenuItem2 = add<shell::TMenuItem>("MenuItem2", QStringLiteral("Удалить товар со склада"));

  // These edits only mirror the selection through showCurrent; new values are typed into Edit1 and
  // Edit2.
  for (shell::TDBEdit* e : {DBEdit2, DBEdit3, DBEdit4, DBEdit5, DBEdit6}) e->setReadOnly(true);
  warehouses_ = new QStandardItemModel(0, 1, this);
  balanceModel_ = new BalanceModel(5, this);
  DBGrid1->setModel(warehouses_);
  DBGrid2->setModel(balanceModel_);
  DBGrid1->setColumnWidth(0, 300);
  // Widths follow setModel because the header's sections come from the model.
  for (int c = 0; c < 5; ++c) DBGrid2->setColumnWidth(c, QList<int>{80, 250, 45, 80, 55}[c]);
  for (shell::TDBGrid* g : {DBGrid1, DBGrid2}) {
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
  }
  DBGrid2->setToolTip(QStringLiteral("Цены указаны по последней операции (Была скидка?)"));
  // With this policy Qt builds the popup from the grid's own actions, so no menu object is needed.
  DBGrid2->setContextMenuPolicy(Qt::ActionsContextMenu);
  DBGrid2->addActions({MenuItem1, MenuItem2});

  auto* top = new QHBoxLayout(GroupBox1);
  for (QWidget* w : std::initializer_list<QWidget*>{Label1, DBEdit2, SpeedButton5, Label2, DateEdit3, SpeedButton11})
    top->addWidget(w);
  auto* change = new QGridLayout(GroupBox2);
  change->addWidget(Label3, 0, 0);
  change->addWidget(DBEdit3, 1, 0);
  change->addWidget(Label4, 0, 1);
  change->addWidget(DBEdit4, 1, 1);
  change->addWidget(Edit1, 2, 1);
  change->addWidget(Label5, 0, 2);
  change->addWidget(DBEdit5, 1, 2);
  change->addWidget(Edit2, 2, 2);
  change->addWidget(Label6, 0, 3);
  change->addWidget(DBEdit6, 1, 3);
  change->addWidget(SpeedButton3, 2, 3);
  auto* grids = new QHBoxLayout;
  grids->addWidget(DBGrid1, 1);
  grids->addWidget(DBGrid2, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(GroupBox1);
  layout->addLayout(grids, 1);
  layout->addWidget(GroupBox2);

  // The default question. It is called without a test for emptiness, so a replacement has to be
  // callable, whereas an empty preview falls back to the preview window.
  confirm = [this](const QString& caption, const QString& text) {
    return shell::askYesNo(this, caption, text) == shell::Answer::Yes;
  };
  connect(SpeedButton5, &QToolButton::clicked, this, &Tf_invent_u::SpeedButton5Click);
  connect(SpeedButton11, &QToolButton::clicked, this, &Tf_invent_u::SpeedButton11Click);
  connect(SpeedButton3, &QToolButton::clicked, this, &Tf_invent_u::SpeedButton3Click);
  connect(MenuItem1, &QAction::triggered, this, &Tf_invent_u::MenuItem1Click);
  connect(MenuItem2, &QAction::triggered, this, &Tf_invent_u::MenuItem2Click);
  // Both connections have to follow setModel, which gives a view a new selection model; made
  // earlier, they would listen to the old one.
  connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { showCurrent(); });
  connect(DBGrid2->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { showCurrent(); });

  created();
}

void Tf_invent_u::openFromStocktakingList(const QPoint& mainTopLeft) {
  move(0, mainTopLeft.y() + 60);
  DateEdit3->setDate(QDate::currentDate());
  readWarehouses(0);
  balancesOpen_ = false;
  balanceModel_->setRows({});
  show();
  raise();
  activateWindow();
}

// Refills the warehouse grid and restores the selection by key, because the query sets no order
// and rows may move. With keys 3, 7 and 9, keeping 7 selects row 1, while keeping 5 finds nothing
// and selects row 0. After a database error the rows read so far stay and are selected in the same
// way.
void Tf_invent_u::readWarehouses(int keepWarehouse) {
  warehouses_->setRowCount(0);
  try {
    QSqlQuery q = services_.db().exec(QStringLiteral("select FID, FDESCR from TSKLAD"));
    while (shell::Db::next(q)) {
      auto* item = new QStandardItem(q.value(1).toString().trimmed());
      // The key travels with the item under UserRole; currentWarehouse and the search below read
      // it from there.
      item->setData(q.value(0).toInt(), Qt::UserRole);
      warehouses_->appendRow(item);
    }
  } catch (const shell::DbError& error) {
    say(error.text());
  }
  int row = 0;
  for (int r = 0; r < warehouses_->rowCount(); ++r)
    if (warehouses_->item(r)->data(Qt::UserRole).toInt() == keepWarehouse) row = r;
  if (warehouses_->rowCount() > 0) DBGrid1->setCurrentIndex(warehouses_->index(row, 0));
  // Called directly because no selection signal comes when the grid is empty.
  showCurrent();
}

// Returns 0 when no warehouse is current.
int Tf_invent_u::currentWarehouse() const {
  const int row = DBGrid1->currentIndex().row();
  return row < 0 || row >= warehouses_->rowCount() ? 0 : warehouses_->item(row)->data(Qt::UserRole).toInt();
}

std::optional<PackageBalance> Tf_invent_u::currentBalance() const {
  const int row = DBGrid2->currentIndex().row();
  // The grid's row is checked against the list because an invalid index gives row -1, and a closed
  // list has no current balance whatever the grid says.
  if (!balancesOpen_ || row < 0 || row >= static_cast<int>(balances().size())) return std::nullopt;
  return balances()[static_cast<size_t>(row)];
}

void Tf_invent_u::showCurrent() {
  const int row = DBGrid1->currentIndex().row();
  const QString warehouse = row >= 0 && row < warehouses_->rowCount() ? warehouses_->item(row)->text() : QString();
  DBEdit2->setText(warehouse);
  DBEdit6->setText(warehouse);
  const std::optional<PackageBalance> b = currentBalance();
  DBEdit3->setText(b ? b->name : QString());
  DBEdit4->setText(b ? QString::number(b->packages) : QString());
  DBEdit5->setText(b ? b->quantity.toString() : QString());
}

// The old rows and the flag go before anything can fail, so a bad date or a database error leaves
// an empty, closed list and not the balances of an earlier query.
void Tf_invent_u::SpeedButton5Click() {
  balanceModel_->setRows({});
  balancesOpen_ = false;
  if (!DateEdit3->date().isValid()) {
    say(QStringLiteral("Дата «На дату» не задана или неверна."));
    return;
  }
  std::vector<PackageBalance> read;
  try {
    read = packageBalances(services_.db(), currentWarehouse(), DateEdit3->date());
  } catch (const shell::DbError& error) {
    say(error.text());
    return;
  }
  // The flag is set before the row is selected: selecting fires showCurrent, and currentBalance
  // answers nothing while the list is closed.
  balancesOpen_ = true;
  balanceModel_->setRows(std::move(read));
  if (!balances().empty()) DBGrid2->setCurrentIndex(balanceModel_->index(0, 0));
  // Needed for an empty result, where no row is selected and the edits would otherwise keep their
  // old text.
  showCurrent();
}

void Tf_invent_u::SpeedButton11Click() {
  // A list that was read but came out empty still gives a report; only a list not read does
  // nothing.
  if (!balancesOpen_) return;
  reports::DataSource source;
  source.name = QStringLiteral("SQL_inv_u");
  // The names match the values appended below by position, so both change together: the third
  // value, b.goods, is FTOVAR, and the name comes last as FDESCR.
  source.fields = {"FID", "FDATE", "FTOVAR", "FKOLVO", "FUPAK", "FSKLAD", "FDESCR"};
  for (const PackageBalance& b : balances())
    source.rows.append({b.fid, b.date, b.goods, b.quantity.toDouble(), b.packages, b.warehouse, b.name});
  reports::Report report;
  report.setDataSource(source);
  report.setMasterSource(source.name);
  report.setTitle(QStringLiteral("Справка"));
  reports::PreparedReport prepared;
  reports::ReportError error;
  const QString path = shell::resolveProgramPath(QStringLiteral("forms\\upakovki.lrf"));
  // prepare runs only when the template has loaded, so error holds the text of whichever step
  // failed.
  if (!report.loadFromFile(path, &error) || !report.prepare(&prepared, &error)) {
    say(error.text());
    return;
  }
  if (preview)
    preview(prepared);
  else
    reports::showPreview(prepared, this);
}

void Tf_invent_u::SpeedButton3Click() {
  if (!confirm(QStringLiteral("Редактирование остатков упаковок"), QStringLiteral("Изменить количество?"))) return;
  // Taken before the write because readWarehouses rebuilds the grid. Given back there, it makes
  // SpeedButton5Click read the same warehouse again.
  const int warehouse = currentWarehouse();
  QString refusal;
  try {
    // The balance is passed on as an optional, so the case of no selected row is left to
    // writePackageCount. A refusal and a database error end in the same string and stop the
    // command before the lists are read again.
    refusal = writePackageCount(services_.db(), currentBalance(), {Edit1->text(), Edit2->text(), DateEdit3->date()});
  } catch (const shell::DbError& error) {
    refusal = error.text();
  }
  if (!refusal.isEmpty()) {
    say(refusal);
    return;
  }
  readWarehouses(warehouse);
  SpeedButton5Click();
}

void Tf_invent_u::MenuItem1Click() {
  if (!confirm(QStringLiteral("Полная очистка склада"),
               QStringLiteral("Удалить все записи из таблицы упаковок для выбранного склада")))
    return;
  try {
    clearWarehousePackages(services_.db(), currentWarehouse());
  } catch (const shell::DbError& error) {
    say(error.text());
    return;
  }
  // The balances are read again before the note, so the grid already shows the result while the
  // user reads it.
  SpeedButton5Click();
  say(kNote);
}

void Tf_invent_u::MenuItem2Click() {
  // Without a current balance the command ends before asking. The copy keeps the goods key
  // independent of the model while the question is open.
  const std::optional<PackageBalance> b = currentBalance();
  if (!b) return;
  if (!confirm(QStringLiteral("Удаление со склада"),
               QStringLiteral("Удалить выбранный товар  из таблицы упаковок для выбранного склада")))
    return;
  try {
    deleteGoodsPackages(services_.db(), currentWarehouse(), b->goods);
  } catch (const shell::DbError& error) {
    say(error.text());
    return;
  }
  SpeedButton5Click();
  say(kNote);
}

}  // namespace stock

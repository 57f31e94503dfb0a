/*
 * Selects procurement documents of one kind for a warehouse and period, optionally for one
 * supplier, and shows, prints or saves them as CSV. The warehouse and supplier come from settings
 * or from pickers that report back through numbered callers. SpeedButton2Click turns the fields
 * into a request, the runner executes it, and fill stores the result in shown_ and in the grid.
 * The list print and the CSV take their rows from shown_, while the purchase book is read from the
 * database when its print is prepared.
 */
#include "reports/ui/svodz.h"

#include "catalog/ui/kontr.h"
#include "catalog/ui/sklads.h"
#include "catalog/warehouse_store.h"
#include "reports/group_report.h"
#include "reports/period_report.h"
#include "reports/picked_names.h"
#include "reports/prepared_report.h"
#include "reports/ui/report_pickers.h"
#include "reports/ui/report_window_parts.h"
#include "reports/ui/template_print.h"
#include "shell/db_error.h"
#include "shell/shell_services.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>

namespace reports {

namespace {

// The same number is used when the callback is registered in the constructor and when the picker
// is opened, which is how a choice finds its way back to this window. Change it in neither place
// alone.
constexpr int kProcurementSupplierCaller = 34;
constexpr int kProcurementWarehouseCaller = 20;
constexpr int kProcurementPage = 40;     // procurements
constexpr int kProcurementPlaceRow = 4;  // " по магазину-складу "
// A role apart from the displayed text, so a cell can show a formatted sum or date and still sort
// by the raw value.
constexpr int kProcurementSortRole = Qt::UserRole + 1;

}  // namespace

Tf_svodz::Tf_svodz(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : ReportWindow(environment, services, parent) {
  setWindowTitle(QStringLiteral("Сводная справка по закупкам/списаниям/сборкам/возвратам"));
  // A tool window, which Qt keeps above its parent window.
  setWindowFlag(Qt::Tool);
  DBEdit1 = add<shell::TDBEdit>(QStringLiteral("DBEdit1"));
  DBEdit2 = add<shell::TDBEdit>(QStringLiteral("DBEdit2"));
  DateEdit1 = new shell::TDateEdit();
  DateEdit2 = new shell::TDateEdit();
  GroupBox1 = add<shell::TGroupBox>(QStringLiteral("GroupBox1"), QStringLiteral("Фильтр"));
  CheckBox1 = addTo<shell::TCheckBox>(GroupBox1, QStringLiteral("CheckBox1"), QStringLiteral("Закупки"));
  CheckBox2 = addTo<shell::TCheckBox>(GroupBox1, QStringLiteral("CheckBox2"), QStringLiteral("Списания"));
  CheckBox3 = addTo<shell::TCheckBox>(GroupBox1, QStringLiteral("CheckBox3"), QStringLiteral("Сборки"));
  CheckBox4 = addTo<shell::TCheckBox>(GroupBox1, QStringLiteral("CheckBox4"), QStringLiteral("Удаленые"));
  CheckBox6 = addTo<shell::TCheckBox>(GroupBox1, QStringLiteral("CheckBox6"), QStringLiteral("Возвраты"));
  CheckBox7 = addTo<shell::TCheckBox>(GroupBox1, QStringLiteral("CheckBox7"), QStringLiteral("Оприходования"));
  CheckBox5 = addTo<shell::TCheckBox>(GroupBox1, QStringLiteral("CheckBox5"), QStringLiteral("По поставщику"));
  SpeedButton2 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton2"), QStringLiteral("Выборка"));
  SpeedButton1 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton1"), QStringLiteral("Печать"));
  SpeedButton5 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton5"), QStringLiteral("В файл"));
  SpeedButton3 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton3"), QStringLiteral("Печать книги закупок"));
  SpeedButton4 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton4"), QStringLiteral("Редактор шаблона"));
  SpeedButton7 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton7"), QStringLiteral("Закрыть"));
  DBGrid1 = add<shell::TDBGrid>(
      QStringLiteral("DBGrid1"),
      QStringList{QStringLiteral("Номер"), QStringLiteral("Основание"), QStringLiteral("Сумма зак."),
                  QStringLiteral("Сумма роз."), QStringLiteral("Дата"), QStringLiteral("Поставщик")});
  SaveDialog1 = add<shell::TSaveDialog>(QStringLiteral("SaveDialog1"), QStringLiteral("CSV(Excel) файлы|*.csv"));
  LabelBusy = add<shell::TLabel>(QStringLiteral("LabelBusy"));
  rows_ = new ReportRowsModel(QStringList(6, QString()), this);
  layOut();

  runner_ = busyRunner(services_.db().params(), *LabelBusy, QStringLiteral("Выборка..."), this);
  connect(SpeedButton2, &QToolButton::clicked, this, &Tf_svodz::SpeedButton2Click);
  connect(SpeedButton1, &QToolButton::clicked, this, &Tf_svodz::SpeedButton1Click);
  connect(SpeedButton3, &QToolButton::clicked, this, &Tf_svodz::SpeedButton3Click);
  connect(SpeedButton4, &QToolButton::clicked, this, &Tf_svodz::SpeedButton4Click);
  connect(SpeedButton5, &QToolButton::clicked, this, &Tf_svodz::SpeedButton5Click);
  connect(SpeedButton7, &QToolButton::clicked, this, &QWidget::close);
  // CheckBox5 is left out on purpose: it is a supplier filter added to a kind, so ticking it must
  // not clear the kind.
  for (shell::TCheckBox* box : {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox6, CheckBox7})
    connect(box, &QCheckBox::toggled, this, [this, box](bool checked) { kindTicked(box, checked); });
  // The registration is kept in a member, so it lives as long as the window whose this the
  // callback captures.
  caller_ = addFirmCaller(
      kProcurementSupplierCaller, catalog::postListOf(catalog::PostFilter::Suppliers),
      [this](const catalog::PickedFirm& firm) { setSupplier(firm.code()); }, *this);
  addWarehouseCaller(services_, kProcurementWarehouseCaller, *this, [this](int key) { setWarehouse(key); });
  created();
}

Tf_svodz::~Tf_svodz() = default;

void Tf_svodz::layOut() {
  DBEdit1->setReadOnly(true);
  DBEdit2->setReadOnly(true);
  CheckBox5->setHint(QStringLiteral("отметить также тип операции"));
  // Print and CSV stay disabled until the first selection succeeds; SpeedButton2Click enables
  // them.
  SpeedButton1->setEnabled(false);
  SpeedButton5->setEnabled(false);
  DBGrid1->setModel(rows_);
  DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGrid1->verticalHeader()->setVisible(false);
  // Each click on a header sorts ascending; a second click on the same column does not reverse the
  // order.
  connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
    if (rows_->rowCount() > 0) rows_->sort(column, Qt::AscendingOrder);
  });
  // The two read-only fields act as buttons: eventFilter catches the presses on them and opens the
  // pickers.
  DBEdit1->installEventFilter(this);
  DBEdit2->installEventFilter(this);

  auto* boxes = new QGridLayout(GroupBox1);
  boxes->addWidget(CheckBox1, 0, 0);
  boxes->addWidget(CheckBox2, 0, 1);
  boxes->addWidget(CheckBox3, 0, 2);
  boxes->addWidget(CheckBox4, 1, 0);
  boxes->addWidget(CheckBox6, 1, 1);
  boxes->addWidget(CheckBox7, 1, 2);
  boxes->addWidget(CheckBox5, 2, 0, 1, 3);
  auto* g = new QGridLayout(this);
  g->addWidget(new QLabel(QStringLiteral("Склад")), 0, 0);
  g->addWidget(DBEdit1, 0, 1, 1, 2);
  g->addWidget(new QLabel(QStringLiteral("Поставщик")), 1, 0);
  g->addWidget(DBEdit2, 1, 1, 1, 2);
  addPeriodFields(*g, 2, 0, QStringLiteral("c"), DateEdit1, DateEdit2);
  g->addWidget(GroupBox1, 0, 4, 3, 3);
  g->addWidget(SpeedButton2, 3, 0);
  g->addWidget(SpeedButton1, 3, 1);
  g->addWidget(SpeedButton5, 3, 2);
  g->addWidget(SpeedButton3, 3, 3);
  g->addWidget(SpeedButton4, 3, 4);
  g->addWidget(LabelBusy, 3, 5);
  g->addWidget(SpeedButton7, 3, 6);
  g->addWidget(DBGrid1, 4, 0, 1, 7);
  g->setRowStretch(4, 1);
  resize(960, 600);
}

// Makes the kind boxes exclusive while still letting all of them be off. Clearing another box
// fires its toggled signal with false, which comes back here and stops at the first line, so there
// is no endless loop. For example, with CheckBox1 and CheckBox5 ticked, ticking CheckBox3 clears
// both.
void Tf_svodz::kindTicked(shell::TCheckBox* box, bool checked) {
  if (!checked) return;
  // The kinds are one choice; "По поставщику" goes with them and is ticked again on top.
  for (shell::TCheckBox* other : {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox6, CheckBox7, CheckBox5})
    if (other != box) other->setChecked(false);
}

// CheckBox1 is not tested: purchases are the answer both when it is ticked and when no kind is
// ticked at all.
ProcurementKind Tf_svodz::kind() const {
  if (CheckBox2->isChecked()) return ProcurementKind::WriteOffs;
  if (CheckBox3->isChecked()) return ProcurementKind::Assemblies;
  if (CheckBox4->isChecked()) return ProcurementKind::Deleted;
  if (CheckBox6->isChecked()) return ProcurementKind::Returns;
  if (CheckBox7->isChecked()) return ProcurementKind::Postings;
  return ProcurementKind::Purchases;
}

void Tf_svodz::openFromMenu(QPoint mainTopLeft) {
  // toInt gives 0 for an empty or non-numeric setting, and 0 is itself looked up as a warehouse
  // key.
  setWarehouse(services_.settings.sklad.trimmed().toInt());
  setSupplier(services_.settings.firm);
  showBelowMenu(*this, mainTopLeft);
  setToday({DateEdit1, DateEdit2});
  // Drops the result of an earlier opening, so the list does not show rows for a period and
  // warehouse no longer in the fields.
  fill(std::nullopt);
}

// The old choice is cleared before the lookup. If the key has no name or the database fails, no
// warehouse is chosen, and SpeedButton2Click then does nothing. The key, its name and the field
// are set together, so they cannot disagree.
void Tf_svodz::setWarehouse(int key) {
  warehouse_.reset();
  warehouseName_.clear();
  DBEdit1->clear();
  try {
    if (const std::optional<QString> name = pickedWarehouseName(services_.db(), key)) {
      warehouse_ = key;
      warehouseName_ = *name;
      DBEdit1->setText(warehouseName_);
    }
  } catch (const shell::DbError& error) {
    say(error.text());
  }
}

// The code is kept even when its name cannot be read: the request filters by supplier_, and the
// field is only for display.
void Tf_svodz::setSupplier(const QString& code) {
  supplier_ = code.trimmed();
  DBEdit2->clear();
  DBEdit2->setText(shownFirmName(services_.db(), supplier_, [this](const QString& error) { say(error); }));
}

// A press handled by a picker field stops here; other events go on to the base class.
bool Tf_svodz::eventFilter(QObject* watched, QEvent* event) {
  if (pickerFieldPressed(watched, event,
                         {{DBEdit1, [this] { DBEdit1Click(); }}, {DBEdit2, [this] { DBEdit2Click(); }}}))
    return true;
  return FormBase::eventFilter(watched, event);
}

void Tf_svodz::DBEdit1Click() {
  // The warehouse can be changed by hand only when the msklad setting is on; otherwise the press
  // has no effect.
  if (services_.settings.msklad) showWarehousePicker(warehousePicker, kProcurementWarehouseCaller, *this);
}

void Tf_svodz::DBEdit2Click() { showFirmPicker(supplierPicker, kProcurementSupplierCaller, *this); }

// Builds the request from the fields and runs it. The request is captured by value, so changing
// the boxes during the query does not affect it.
void Tf_svodz::SpeedButton2Click() {
  if (!warehouse_) return;
  QString error;
  const auto period = readPeriod(DateEdit1->date(), DateEdit2->date(), &error);
  // Emptied before the period is checked, so a wrong period or a failed query leaves an empty list
  // and not the previous one.
  fill(std::nullopt);
  if (!period) {
    say(error);
    return;
  }
  ProcurementRequest request{*warehouse_, *period, kind(), std::nullopt};
  // Without the tick the supplier stays nullopt, even if one is shown in the field.
  if (CheckBox5->isChecked()) request.supplier = supplier_;
  runner_->run<Procurement>(
      [request](shell::Db& db, RowCounter& counter) { return procurement(db, request, &counter); },
      [this](const Procurement& result) {
        fill(result);
        SpeedButton1->setEnabled(true);
        SpeedButton5->setEnabled(true);
      },
      [this](const QString& failure) { say(failure); });
}

// Keeps shown_ and the grid in step; nullopt empties both. A result without rows is different:
// shown_ then holds a value, and the CSV can still be written.
void Tf_svodz::fill(const std::optional<Procurement>& result) {
  shown_ = result;
  if (!result) {
    rows_->clear();
    return;
  }
  // Each cell sorts by its value, so that sums and dates sort as numbers and dates do.
  SortedCells cells;
  // Six cells per row, in the order of the grid's columns. The first argument is the text shown,
  // the second the sort value: as text, 1000 would come before 200, and 02.01.2024 before
  // 15.12.2023.
  for (const ProcurementRow& row : result->rows) {
    cells.add(QString::number(row.fid), row.fid);
    cells.add(row.basis, row.basis);
    cells.add(amountText(row.sumZ), row.sumZ.toDouble());
    cells.add(amountText(row.sumR), row.sumR.toDouble());
    cells.add(row.date.toString(QStringLiteral("dd.MM.yyyy")), row.date);
    cells.add(row.supplier, row.supplier);
  }
  rows_->showTexts(std::move(cells), kProcurementSortRole);
  DBGrid1->resizeColumnsToContents();
  // Puts the current cell in the last row, which also scrolls the grid to it. An empty list has no
  // such row.
  if (rows_->rowCount() > 0) DBGrid1->setCurrentIndex(rows_->index(rows_->rowCount() - 1, 0));
}

// Collects the template name, rows and title for one of two prints. A bad period or a database
// failure gives nullopt with the reason in *error, which must not be null here.
std::optional<TemplatePrint> Tf_svodz::printOf(bool book, QString* error) {
  const auto period = readPeriod(DateEdit1->date(), DateEdit2->date(), error);
  if (!period) return std::nullopt;
  TemplatePrint print;
  print.form = book ? QStringLiteral("svodz2.lrf") : QStringLiteral("svodz.lrf");
  if (book) {
    try {
      print.sources.push_back(purchaseBook(services_.db(), warehouse_.value_or(0), *period));
    } catch (const shell::DbError& failure) {
      *error = failure.text();
      return std::nullopt;
    }
  } else {
    // Before any selection the list print gets an empty set of rows, not an error.
    print.sources.push_back(procurementSource(shown_ ? shown_->rows : std::vector<ProcurementRow>{}));
  }
  const QString title = procurementTitle(services_.messages.mess(kProcurementPage, procurementTitleRow(kind())),
                                         *period, services_.messages.mess(kProcurementPage, kProcurementPlaceRow),
                                         warehouseName_, shown_ ? &*shown_ : nullptr);
  print.variables = titleVariable(title);
  return print;
}

// Two steps can fail, collecting the data and filling the template. The second is skipped if the
// first fails, and both report through the same *error.
bool Tf_svodz::prepare(bool book, PreparedReport* prepared, QString* error) {
  const std::optional<TemplatePrint> print = printOf(book, error);
  return print && print->prepare(prepared, error);
}

void Tf_svodz::SpeedButton1Click() {
  showPrint([this](PreparedReport* report, QString* error) { return prepare(false, report, error); });
}

void Tf_svodz::SpeedButton3Click() {
  showPrint([this](PreparedReport* report, QString* error) { return prepare(true, report, error); });
}

// Opens the purchase book's template, svodz2.lrf, with its data; the list's svodz.lrf is not
// opened from this button. Collecting that data reads the database, so an error can appear before
// the editor does.
void Tf_svodz::SpeedButton4Click() {
  QString error;
  const std::optional<TemplatePrint> print = printOf(true, &error);
  if (print) {
    editTemplate(*print);
  } else if (!error.isEmpty()) {
    say(error);
  }
}

void Tf_svodz::SpeedButton5Click() {
  // The button stays enabled after the first success, while shown_ is emptied again at the start
  // of each new selection, so a click can come when there is nothing to write.
  if (!shown_) return;
  const QString path = chooseCsvPath(chooseSaveFile, *SaveDialog1, this);
  // An empty path means no file was chosen, and nothing is written.
  if (path.isEmpty()) return;
  const CsvWriteResult written =
      writeCsvFile(path, csvBytes(procurementCsvLines(shown_->rows), CsvEncoding::Windows1251));
  say(written.message);
}

}  // namespace reports

/*
 * Shows stock of goods grouped by an extra property and totals it for one property value. Both the
 * selection button and the scanner field go through request(), which turns the controls into a
 * query, and store the result in rows_. The grid model keeps no rows of its own here: showRows
 * gives it a callback that reads rows_ cell by cell, so the grid is cleared before rows_ is
 * replaced. Choosing a row totals the rows for its value, and the CSV export writes the same rows_
 * without querying again.
 */
#include "reports/ui/oem_ost.h"

#include "reports/period_report.h"
#include "reports/ui/report_window_parts.h"
#include "shell/shell_services.h"
#include "shell/ui/default_dialogs.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>

namespace reports {

Tf_oem_ost::Tf_oem_ost(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : FormBase(environment, parent), services_(services) {
  setWindowTitle(QStringLiteral("Остатки в разрезе Доп. свойства"));
  setWindowFlag(Qt::Tool);
  DBLookupComboBox1 = add<shell::TComboBox>("DBLookupComboBox1");
  chbx_scl = add<shell::TCheckBox>("chbx_scl", QString());
  chbx_scl->setToolTip(QStringLiteral("Фильтр   по складу"));
  // Ticked before the signals are connected, and the connection below uses clicked, which
  // setChecked doesn't emit. The warehouse list starts enabled, which agrees with the tick.
  chbx_scl->setChecked(true);
  e_dop = add<shell::TEdit>("e_dop");
  e_dop->setText(QStringLiteral("oem="));
  e_dop->setToolTip(QStringLiteral("Для ввода идентификатора доп.свойства"));
  auto* gb1 = new QGroupBox();
  chbx_grp = addTo<shell::TCheckBox>(gb1, "chbx_grp", QString());
  chbx_grp->setToolTip(QStringLiteral("Фильтр по группам"));
  CheckListBox1 = addTo<shell::TCheckListBox>(gb1, "CheckListBox1");
  SpeedButton6 = addTo<shell::TSpeedButton>(gb1, "SpeedButton6", QStringLiteral("Отметить все"));
  SpeedButton7 = addTo<shell::TSpeedButton>(gb1, "SpeedButton7", QStringLiteral("Убрать отметки"));
  SpeedButton8 = add<shell::TSpeedButton>("SpeedButton8", QStringLiteral("Выборка"));
  SpeedButton9 = add<shell::TSpeedButton>("SpeedButton9", QStringLiteral("В Excel"));
  SpeedButton9->setToolTip(QStringLiteral("Сохранить в файл формата csv-excel"));
  sg1 = new QTableView();
  // The window owns the model; QTableView::setModel takes no ownership.
  grid_ = new ReportRowsModel(propertyCaptions(), this);
  sg1->setModel(grid_);
  auto* pn1 = new QWidget();
  rg1 = addTo<shell::TRadioGroup>(pn1, "rg1", QStringLiteral("Тип штрих кода"),
                                  QStringList{QStringLiteral("Артикул"), QStringLiteral("Штрих код")});
  rg1->setItemIndex(0);
  Edit2 = addTo<shell::TEdit>(pn1, "Edit2");
  Edit2->setToolTip(QStringLiteral("Выборка по штрих коду"));
  Label1 = addTo<shell::TLabel>(pn1, "Label1", QStringLiteral("Остаток:"));
  Edit1 = addTo<shell::TEdit>(pn1, "Edit1");
  Edit1->setReadOnly(true);
  SaveDialog1 = add<shell::TSaveDialog>("SaveDialog1", QStringLiteral("CSV-файлы|*.csv|Все|*"));

  auto* top = new QHBoxLayout();
  top->addWidget(new QLabel(QStringLiteral("Склад")));
  top->addWidget(DBLookupComboBox1);
  top->addWidget(chbx_scl);
  top->addWidget(new QLabel(QStringLiteral("Префикс свойства")));
  top->addWidget(e_dop);
  top->addWidget(SpeedButton8);
  top->addWidget(SpeedButton9);
  top->addStretch();
  auto* groups = new QVBoxLayout(gb1);
  groups->addWidget(chbx_grp);
  groups->addWidget(CheckListBox1, 1);
  groups->addWidget(SpeedButton6);
  groups->addWidget(SpeedButton7);
  gb1->setFixedWidth(260);
  auto* middle = new QHBoxLayout();
  middle->addWidget(sg1, 1);
  middle->addWidget(gb1);
  auto* bottom = new QHBoxLayout(pn1);
  bottom->addWidget(rg1);
  bottom->addWidget(new QLabel(QStringLiteral("Сканер")));
  bottom->addWidget(Edit2);
  bottom->addWidget(Label1);
  bottom->addWidget(Edit1);
  // Installing this layout on the window makes the window the parent of the group box, the grid
  // and the lower panel, which were created without one.
  auto* main = new QVBoxLayout(this);
  main->addLayout(top);
  main->addLayout(middle, 1);
  main->addWidget(pn1);
  sg1->verticalHeader()->hide();
  sg1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  sg1->setSelectionBehavior(QAbstractItemView::SelectRows);
  resize(1100, 650);

  connect(SpeedButton8, &QToolButton::clicked, this, &Tf_oem_ost::SpeedButton2Click);
  connect(SpeedButton9, &QToolButton::clicked, this, &Tf_oem_ost::SpeedButton9Click);
  connect(chbx_scl, &QCheckBox::clicked, this, &Tf_oem_ost::chbx_sclClick);
  connect(SpeedButton6, &QToolButton::clicked, this, [this] {
    for (int i = 0; i < CheckListBox1->count(); ++i) CheckListBox1->item(i)->setCheckState(Qt::Checked);
  });
  connect(SpeedButton7, &QToolButton::clicked, this, [this] {
    for (int i = 0; i < CheckListBox1->count(); ++i) CheckListBox1->item(i)->setCheckState(Qt::Unchecked);
  });
  connect(sg1, &QTableView::clicked, this, [this] { rowChosen(); });
  // Mouse clicks arrive through the signal above; Enter in the grid, and Enter and Esc in the
  // scanner field, are caught in eventFilter.
  sg1->installEventFilter(this);
  Edit2->installEventFilter(this);
  created();
}

// The window is placed and shown before the lists are read, so a database error is reported over a
// visible window. Both lists are emptied first, so reopening doesn't duplicate entries.
void Tf_oem_ost::openFromMenu(QPoint mainTopLeft) {
  move(mainTopLeft + QPoint(0, 35));
  show();
  // A blank or non-numeric setting gives 0 here.
  const int configured = services_.settings.sklad.trimmed().toInt();
  DBLookupComboBox1->clear();
  CheckListBox1->clear();
  try {
    QSqlQuery query =
        services_.settings.msklad
            ? services_.db().exec(QStringLiteral("select FID, FDESCR from TSKLAD order by FID"))
            : services_.db().exec(QStringLiteral("select FID, FDESCR from TSKLAD where FID = ?"), {configured});
    while (shell::Db::next(query))
      DBLookupComboBox1->addItem(query.value(1).toString().trimmed(), query.value(0).toInt());
    // findData returns -1 when the configured warehouse isn't in the list; max turns that into 0,
    // the first entry. With an empty list the combo box stays without a selection, a case
    // request() checks for.
    DBLookupComboBox1->setCurrentIndex(std::max(0, DBLookupComboBox1->findData(configured)));
    addGroupItems(*CheckListBox1, liveGroups(services_.db()));
  } catch (const shell::DbError& error) {
    say(error.text());
  }
  raise();
}

// The enabled state is read again by the CSV export, which names the warehouse only while the list
// is enabled.
void Tf_oem_ost::chbx_sclClick() { DBLookupComboBox1->setEnabled(chbx_scl->isChecked()); }

// Builds the query from the controls as they stand. Both callers invoke it inside their try block,
// since the branch for several warehouses works with the database.
PropertyRequest Tf_oem_ost::request() {
  PropertyRequest r;
  r.prefix = e_dop->text();
  // Unticked, the group filter keeps its default value; ticked, it is built from the chosen keys,
  // even when there are none.
  if (chbx_grp->isChecked()) {
    std::vector<int> ticked;
    for (int i = 0; i < CheckListBox1->count(); ++i)
      if (CheckListBox1->item(i)->checkState() == Qt::Checked)
        ticked.push_back(CheckListBox1->item(i)->data(Qt::UserRole).toInt());
    r.groups = GroupFilter(ticked);
  }
  // Exactly one of the two fields is filled: the chosen warehouse, or the list from
  // stockWarehouses. The list is also used when the box is ticked but nothing is selected, because
  // an index of -1 has no key to read.
  if (chbx_scl->isChecked() && DBLookupComboBox1->currentIndex() >= 0)
    r.warehouse = DBLookupComboBox1->currentData().toInt();
  else
    r.warehouses =
        stockWarehouses(services_.db(), services_.settings.msklad, services_.settings.sklad.trimmed().toInt());
  return r;
}

// The grid is emptied before rows_, because its cell callback reads rows_. Swapping with a
// temporary vector also gives up the capacity, which clear() would keep. If the query throws,
// rows_ stays empty and showRows shows an empty grid.
void Tf_oem_ost::SpeedButton2Click() {
  chbx_sclClick();
  grid_->clear();
  std::vector<PropertyRow>().swap(rows_);
  try {
    rows_ = propertyStock(services_.db(), request());
  } catch (const shell::DbError& error) {
    say(error.text());
  }
  showRows();
}

void Tf_oem_ost::scan() {
  // The field holds one code at a time: each Enter starts the next scan afresh.
  const QString code = Edit2->text();
  Edit2->clear();
  grid_->clear();
  std::vector<PropertyRow>().swap(rows_);
  QString value;
  try {
    // Only index 1 searches by barcode; index 0, or no choice at all, searches by article. The
    // query also fills value with the property value that sum_oem then totals.
    rows_ = propertyStockByScan(services_.db(), request(),
                                rg1->itemIndex() == 1 ? ScanField::Barcode : ScanField::Article, code, &value);
  } catch (const shell::DbError& error) {
    say(error.text());
  }
  showRows();
  sum_oem(value);
}

// The callback outlives this call and looks into rows_ whenever a cell is drawn, so any change to
// rows_ needs a new showRows. The bounds check returns an empty cell if the grid asks for a row
// that is no longer there.
void Tf_oem_ost::showRows() {
  grid_->showRows(static_cast<int>(rows_.size()), [this](int row, int column) {
    if (row >= static_cast<int>(rows_.size())) return QString();
    return propertyCell(rows_[static_cast<std::size_t>(row)], column);
  });
  // The rows shown before and what the read used besides the new ones go back to the system.
  releaseFreedMemory();
}

// Totals only the rows already loaded, so the figure follows the warehouse and group filters of
// the last read.
void Tf_oem_ost::sum_oem(const QString& value) {
  Edit1->setText(amountText(propertyTotal(rows_, value)));
  Label1->setText(QStringLiteral("Остаток для OEM = ") + value + QStringLiteral(" = "));
}

// With no current cell the row is -1, and the previous total stays in place.
void Tf_oem_ost::rowChosen() {
  const int row = sg1->currentIndex().row();
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  sum_oem(rows_[static_cast<std::size_t>(row)].value.trimmed());
}

// A chooseSaveFile callback, when set, replaces the standard dialog; an empty path from either one
// ends the export without a message. Otherwise the operator sees the message of the write, whether
// it succeeded or not.
void Tf_oem_ost::SpeedButton9Click() {
  const QString path = chooseSaveFile ? chooseSaveFile(SaveDialog1) : shell::chosenFile(*SaveDialog1);
  if (path.isEmpty()) return;
  const QStringList lines =
      propertyCsvLines(rows_, e_dop->text(), QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm")),
                       DBLookupComboBox1->isEnabled() ? DBLookupComboBox1->currentText() : QString());
  say(writeCsvFile(path, csvBytes(lines, CsvEncoding::Windows1251)).message);
}

bool Tf_oem_ost::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Qt reports the main Enter key and the keypad one as different codes, so both are tested.
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == sg1 && enter) {
      rowChosen();
      return true;
    }
    if (watched == Edit2 && enter) {
      scan();
      return true;
    }
    // Returning true stops Esc here, so it only empties the scanner field and goes no further.
    if (watched == Edit2 && key->key() == Qt::Key_Escape) {
      Edit2->clear();
      return true;
    }
  }
  return FormBase::eventFilter(watched, event);
}

// The callback is optional, and it runs before the base class handles the close.
void Tf_oem_ost::closeEvent(QCloseEvent* event) {
  if (showMainWindow) showMainWindow();
  FormBase::closeEvent(event);
}

}  // namespace reports

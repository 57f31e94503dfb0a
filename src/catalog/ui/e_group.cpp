/*
 * Lets the user add a goods group or change a stored one. openNew and openChange read what they
 * need from the database, fill the fields and set mode_; a save button then gathers the fields
 * into a draft, writes it through store_ under fid_ and ends in finish, which reports the key and
 * closes the window. The warehouse and the parent are held as keys (skladFid_, storedParent_,
 * candidateKeys_) beside the texts on screen, so key and text must change together. Closing puts
 * mode_ back to Closed, which turns the save handlers off.
 */
#include "catalog/ui/e_group.h"

#include "catalog/goods_commands.h"
#include "catalog/ui/sklads.h"
#include "catalog/warehouse_store.h"
#include "shell/shell_services.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QStandardItemModel>

namespace catalog {

namespace {

constexpr int kGroupformPage = 15;
// The constructor registers the write-back under this number and DBEdit2Click opens the picker
// with it; the two must stay equal for a choice to reach this form.
constexpr int kGroupWarehouseCaller = 24;
constexpr int kBelowMainWindow = 50;

}  // namespace

Tf_e_gr::Tf_e_gr(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : FormBase(environment, parent), services_(services), store_(services.db()) {
  setWindowTitle(QStringLiteral("Редактор групп товара"));
  Label1 = add<shell::TLabel>(QStringLiteral("Label1"), QStringLiteral("Код"));
  DBEdit5 = add<shell::TDBEdit>(QStringLiteral("DBEdit5"));
  Label2 = add<shell::TLabel>(QStringLiteral("Label2"), QStringLiteral("Наименование группы"));
  e_group_name = add<shell::TEdit>(QStringLiteral("e_group_name"));
  Label3 = add<shell::TLabel>(QStringLiteral("Label3"), QStringLiteral("Склад для группы"));
  DBEdit2 = add<shell::TDBEdit>(QStringLiteral("DBEdit2"));
  Label4 = add<shell::TLabel>(QStringLiteral("Label4"), QStringLiteral("Выбор ед.измерения для группы"));
  ComboBox1 = add<shell::TComboBox>(QStringLiteral("ComboBox1"), groupUnits());
  CheckBox1 =
      add<shell::TCheckBox>(QStringLiteral("CheckBox1"), QStringLiteral("Текущая (новая) группа - родительская"));
  Label5 = add<shell::TLabel>(QStringLiteral("Label5"), QStringLiteral("Выбор \"родительской\" группы"));
  DBGrid1 = add<shell::TDBGrid>(QStringLiteral("DBGrid1"),
                                QStringList{QStringLiteral("Код"), QStringLiteral("Наименование")});
  SpeedButton4 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton4"), QStringLiteral("Записать  в БД"));
  SpeedButton5 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton5"), QStringLiteral("Изменить  в БД"));
  SpeedButton7 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton7"), QStringLiteral("X"));

  DBEdit5->setReadOnly(true);
  DBEdit2->setReadOnly(true);
  DBEdit2->installEventFilter(this);
  SpeedButton4->hide();
  SpeedButton5->hide();
  candidates_ = new QStandardItemModel(this);
  DBGrid1->setModel(candidates_);
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGrid1->horizontalHeader()->setStretchLastSection(true);
  layOut();

  connect(SpeedButton4, &QToolButton::clicked, this, &Tf_e_gr::SpeedButton4Click);
  connect(SpeedButton5, &QToolButton::clicked, this, &Tf_e_gr::SpeedButton5Click);
  connect(SpeedButton7, &QToolButton::clicked, this, &QWidget::close);
  // Enter in the key field stores the record in the mode the editor is in.
  connect(DBEdit5, &QLineEdit::returnPressed, this, [this] {
    if (mode_ == Mode::New) SpeedButton4Click();
    // A successful save above has closed the window and set mode_ to Closed, and a failed one
    // leaves it at New, so one Enter runs at most one save.
    if (mode_ == Mode::Change) SpeedButton5Click();
  });
  SkladCallers::of(services_).registerWriteBack(kGroupWarehouseCaller, this, [this](const WarehouseChoice& choice) {
    skladFid_ = choice.key;
    DBEdit2->setText(choice.name);
  });
  created();
}

Tf_e_gr::~Tf_e_gr() = default;

void Tf_e_gr::layOut() {
  auto* grid = new QGridLayout(this);
  int row = 0;
  for (auto [label, field] : std::initializer_list<std::pair<QWidget*, QWidget*>>{
           {Label1, DBEdit5}, {Label2, e_group_name}, {Label3, DBEdit2}, {Label4, ComboBox1}}) {
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row++, 1, 1, 3);
  }
  grid->addWidget(CheckBox1, row++, 0, 1, 4);
  grid->addWidget(Label5, row++, 0, 1, 4);
  grid->addWidget(DBGrid1, row++, 0, 1, 4);
  grid->addWidget(SpeedButton4, row, 0);
  grid->addWidget(SpeedButton5, row, 1);
  grid->addWidget(SpeedButton7, row, 3);
  setFixedSize(420, 420);
}

// Keeps candidateKeys_ parallel to the model's rows: live groups 3, 5 and 8 with 5 excluded give
// two rows and the keys {3, 8}, so row 1 means group 8. A filter or an order added here must apply
// to both alike. A DbError is left to the caller.
void Tf_e_gr::loadCandidates(int excluded) {
  candidates_->removeRows(0, candidates_->rowCount());
  candidateKeys_.clear();
  // A group cannot be its own parent: the loop would hide it from the tree.
  for (const GroupRow& group : store_.liveGroups()) {
    if (group.fid == excluded) continue;
    candidates_->appendRow({new QStandardItem(QString::number(group.fid)), new QStandardItem(group.fdescr)});
    candidateKeys_.push_back(group.fid);
  }
  DBGrid1->clearSelection();
  DBGrid1->setCurrentIndex({});
}

// When the key is not listed the selection stays as it is; after loadCandidates that is empty, and
// chosenParent then falls back on storedParent_.
bool Tf_e_gr::selectParent(int fid) {
  for (int row = 0; row < static_cast<int>(candidateKeys_.size()); ++row) {
    if (candidateKeys_[row] != fid) continue;
    DBGrid1->selectRow(row);
    DBGrid1->setCurrentIndex(candidates_->index(row, 0));
    return true;
  }
  return false;
}

// The check box decides first: unchecked gives 0 even with a row selected. Checked with a selected
// row gives that row's key, and checked without one gives storedParent_, which is 0 for a new
// group.
int Tf_e_gr::chosenParent() const {
  if (!CheckBox1->isChecked()) return 0;
  const QModelIndexList rows = DBGrid1->selectionModel()->selectedRows();
  if (rows.isEmpty()) return storedParent_;
  return candidateKeys_[rows.first().row()];
}

// A key without a name shows an empty field but stays in skladFid_, so saving keeps it.
void Tf_e_gr::showWarehouse(int fid) {
  skladFid_ = fid;
  DBEdit2->setText(warehouseName(services_.db(), fid).value_or(QString()));
}

void Tf_e_gr::showUnit(const QString& unit) {
  // A unit from outside the list (an imported group) is offered as it is, so
  // that saving keeps it.
  if (ComboBox1->findText(unit) < 0) ComboBox1->addItem(unit);
  ComboBox1->setCurrentIndex(ComboBox1->findText(unit));
}

void Tf_e_gr::openNew(QPoint mainWindowTopLeft) {
  move(mainWindowTopLeft.x(), mainWindowTopLeft.y() + kBelowMainWindow);
  try {
    loadCandidates(0);
    fid_ = store_.nextKey();
    showWarehouse(services_.settings.sklad.trimmed().toInt());
  } catch (const shell::DbError& error) {
    say(error.text());
    return;
  }
  mode_ = Mode::New;
  storedParent_ = 0;
  DBEdit5->setText(QString::number(fid_));
  e_group_name->setText(services_.messages.mess(kGoodsPage, 6));
  showUnit(groupUnits().first());
  CheckBox1->setChecked(false);
  SpeedButton5->hide();
  SpeedButton4->show();
  show();
}

// All reading is done before mode_ and fid_ change, so a missing group or a DbError returns false
// without switching the editor to Change.
bool Tf_e_gr::openChange(int fid, QPoint mainWindowTopLeft) {
  move(mainWindowTopLeft.x(), mainWindowTopLeft.y() + kBelowMainWindow);
  std::optional<GroupRow> group;
  try {
    group = store_.read(fid);
    if (group) {
      loadCandidates(fid);
      showWarehouse(group->fsklad);
    }
  } catch (const shell::DbError& error) {
    say(error.text());
    return false;
  }
  if (!group) return false;
  mode_ = Mode::Change;
  fid_ = fid;
  storedParent_ = group->fparent;
  DBEdit5->setText(QString::number(fid));
  e_group_name->setText(group->fdescr);
  // A group stored without a unit shows the first of groupUnits(), and a save then stores that
  // unit.
  showUnit(group->fizm.isEmpty() ? groupUnits().first() : group->fizm);
  CheckBox1->setChecked(group->fparent != 0);
  selectParent(group->fparent);
  SpeedButton4->hide();
  SpeedButton5->show();
  show();
  return true;
}

GroupDraft Tf_e_gr::draft() const {
  return {e_group_name->text().trimmed(), skladFid_, ComboBox1->currentText(), chosenParent()};
}

void Tf_e_gr::SpeedButton4Click() {
  // The method is public, so hiding the button alone would not keep an insert from running in
  // another mode.
  if (mode_ != Mode::New) return;
  try {
    store_.insert(fid_, draft());
  } catch (const shell::DbError&) {
    say(services_.messages.mess(kGroupformPage, 1));
    return;
  }
  say(services_.messages.mess(kGroupformPage, 4));
  finish(fid_);
}

void Tf_e_gr::SpeedButton5Click() {
  if (mode_ != Mode::Change) return;
  try {
    store_.update(fid_, draft());
  } catch (const shell::DbError&) {
    say(services_.messages.mess(kGroupformPage, 5));
    return;
  }
  say(services_.messages.mess(kGroupformPage, 6));
  finish(fid_);
}

// saved_ runs before close, so the list has heard of the saved key by the time closed_ runs.
void Tf_e_gr::finish(int fid) {
  if (saved_) saved_(fid);
  close();
}

void Tf_e_gr::DBEdit2Click() {
  // Without the msklad setting or a living picker the click does nothing; warehousePicker_ is a
  // QPointer and turns null when the picker is destroyed.
  if (!services_.settings.msklad || !warehousePicker_) return;
  warehousePicker_->showForCaller(kGroupWarehouseCaller, this);
}

bool Tf_e_gr::eventFilter(QObject* watched, QEvent* event) {
  if (watched == DBEdit2 && event->type() == QEvent::MouseButtonPress) DBEdit2Click();
  return FormBase::eventFilter(watched, event);
}

// closed_ is called last, when mode_ is already Closed, the save buttons are hidden and the base
// class has handled the event.
void Tf_e_gr::closeEvent(QCloseEvent* event) {
  mode_ = Mode::Closed;
  SpeedButton4->hide();
  SpeedButton5->hide();
  FormBase::closeEvent(event);
  if (closed_) closed_();
}

}  // namespace catalog

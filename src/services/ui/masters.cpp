/*
 * Shows the staff beside the firms and carries out the menu's changes to them. Opening fills both
 * grids; a click on a master moves the firm grid to that master's firm, while adding and renaming
 * take whichever firm is current there. Each write runs inside change(), which rolls back on a
 * database error and then reads the staff again. That reload moves the current row, so handlers
 * must take the master's key before it.
 */
#include "services/ui/masters.h"

#include "services/ui/rows_model.h"
#include "shell/db_error.h"
#include "shell/shell_services.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QInputDialog>

namespace services {

Tf_masters::Tf_masters(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : FormBase(environment, parent),
      services_(services),
      masters_(new RowsModel({QStringLiteral("FID"), QStringLiteral("FFIO"), QStringLiteral("FDATE"),
                              QStringLiteral("FTIME"), QStringLiteral("FFIRM")},
                             this)),
      firms_(new RowsModel({QStringLiteral("FSHORTNAME"), QStringLiteral("FOBJECT")}, this)) {
  setWindowTitle(QStringLiteral("Персонал"));
  DBGrid1 = add<shell::TDBGrid>(
      QStringLiteral("DBGrid1"),
      QStringList{QStringLiteral("№"), QStringLiteral("Ф.И.О."), QStringLiteral("Дата"), QStringLiteral("Время")});
  DBGrid2 = add<shell::TDBGrid>(QStringLiteral("DBGrid2"), QStringList{QStringLiteral("Название")});
  SpeedButton7 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton7"), QStringLiteral("Закрыть"));
  MenuItem1 = add<shell::TMenuItem>(QStringLiteral("MenuItem1"), QStringLiteral("Добавить"));
  MenuItem2 = add<shell::TMenuItem>(QStringLiteral("MenuItem2"), QStringLiteral("Удалить"));
  MenuItem3 = add<shell::TMenuItem>(QStringLiteral("MenuItem3"), QStringLiteral("Показать удаленные"));
  MenuItem4 = add<shell::TMenuItem>(QStringLiteral("MenuItem4"), QStringLiteral("Показать не удаленные"));
  MenuItem5 = add<shell::TMenuItem>(QStringLiteral("MenuItem5"), QStringLiteral("Отменить удаление"));
  MenuItem6 = add<shell::TMenuItem>(QStringLiteral("MenuItem6"), QStringLiteral("Изменить"));
  for (QAction* item : {MenuItem1, MenuItem2, MenuItem3, MenuItem4, MenuItem5, MenuItem6}) DBGrid1->addAction(item);
  DBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
  for (shell::TDBGrid* grid : {DBGrid1, DBGrid2}) {
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->hide();
  }
  DBGrid1->setModel(masters_);
  // FFIRM is hidden but stays in the model, because DBGrid1CellClick reads the firm's key from
  // cell 4.
  DBGrid1->hideColumn(4);
  DBGrid2->setModel(firms_);
  DBGrid2->hideColumn(1);
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("Операторы")), 0, 0);
  grid->addWidget(new QLabel(QStringLiteral("Фирмы")), 0, 1);
  grid->addWidget(DBGrid1, 1, 0);
  grid->addWidget(DBGrid2, 1, 1);
  grid->addWidget(SpeedButton7, 2, 1, Qt::AlignRight);
  resize(760, 420);
  const std::pair<QAction*, void (Tf_masters::*)()> handlers[] = {
      {MenuItem1, &Tf_masters::MenuItem1Click}, {MenuItem2, &Tf_masters::MenuItem2Click},
      {MenuItem3, &Tf_masters::MenuItem3Click}, {MenuItem4, &Tf_masters::MenuItem4Click},
      {MenuItem5, &Tf_masters::MenuItem5Click}, {MenuItem6, &Tf_masters::MenuItem6Click}};
  for (const auto& [item, handler] : handlers) connect(item, &QAction::triggered, this, handler);
  connect(DBGrid1, &QTableView::clicked, this, [this] { DBGrid1CellClick(); });
  connect(SpeedButton7, &QToolButton::clicked, this, [this] { hide(); });
  created();
}

Tf_masters::~Tf_masters() = default;

void Tf_masters::open(QPoint topLeft) {
  showMasters(MasterView::NotDeleted);
  firms_->setRows(firmRows(services_.db()));
  // The first firm is the fallback when the settings name none or the search below finds nothing;
  // adding a master needs a current firm.
  if (firms_->rowCount() > 0) DBGrid2->setCurrentIndex(firms_->index(0, 0));
  const QString firm = services_.settings.firm_u.trimmed();
  // Every string starts with an empty one, so without the isEmpty test a blank setting would pick
  // the first firm as if it had matched.
  const int row = firms_->findRow(
      [&firm](const RowsModel::Row& r) { return !firm.isEmpty() && r.cells.value(1).toString().startsWith(firm); });
  if (row >= 0) DBGrid2->setCurrentIndex(firms_->index(row, 0));
  DBGrid2->resizeColumnsToContents();
  move(topLeft);
  show();
  raise();
  activateWindow();
}

void Tf_masters::showMasters(MasterView view) {
  // If staffRows throws, setRows is not reached, and the previous rows stay in the grid behind the
  // message.
  try {
    masters_->setRows(staffRows(services_.db(), view));
  } catch (const shell::DbError& error) {
    say(error.text());
  }
  if (masters_->rowCount() > 0) DBGrid1->setCurrentIndex(masters_->index(0, 1));
  DBGrid1->resizeColumnsToContents();
}

int Tf_masters::currentMaster() const {
  const QModelIndex i = DBGrid1->currentIndex();
  // 0 means no current row, which is why the handlers go on only with a key above 0.
  return i.isValid() ? masters_->keyAt(i.row()) : 0;
}

int Tf_masters::currentFirm() const {
  const QModelIndex i = DBGrid2->currentIndex();
  return i.isValid() ? firms_->keyAt(i.row()) : 0;
}

void Tf_masters::selectFirm(int key) {
  const int row = firms_->rowOfKey(key);
  if (row >= 0) DBGrid2->setCurrentIndex(firms_->index(row, 0));
}

std::optional<QString> Tf_masters::askName(const QString& text) {
  const QString caption = services_.messages.mess(43, 7);
  if (dialogs.askText) return dialogs.askText(caption, text);
  bool ok = false;
  const QString answer = QInputDialog::getText(this, caption, QString(), QLineEdit::Normal, text, &ok);
  // Cancel and an emptied box must stay apart: the first gives no value, the second an empty
  // string, and MenuItem1Click treats them differently.
  return ok ? std::optional<QString>(answer) : std::nullopt;
}

template <typename Change>
void Tf_masters::change(Change&& work) {
  try {
    work();
  } catch (const shell::DbError& error) {
    // Undoes whatever work() wrote before it threw, so that the reload below does not show a
    // half-made change.
    services_.db().rollback();
    say(error.text());
  }
  // Runs after success and failure alike, and goes to the Active view whichever view the menu had
  // chosen before.
  showMasters(MasterView::Active);
}

void Tf_masters::MenuItem1Click() {
  if (currentFirm() <= 0) {
    say(QStringLiteral("Выберите фирму мастера"));
    return;
  }
  // Cancel adds nothing; an empty answer adds a master without a name.
  const std::optional<QString> name = askName(QString());
  if (!name) return;
  // Stays 0 when addMaster throws, since change() catches the error itself; masterAdded is then
  // not called.
  int added = 0;
  change([&] { added = addMaster(services_.db(), *name, currentFirm()); });
  const int row = masters_->rowOfKey(added);
  // The reload has put the current row on the first master, so the new one is selected again by
  // its key.
  if (row >= 0) DBGrid1->setCurrentIndex(masters_->index(row, 1));
  if (added > 0 && masterAdded) masterAdded(added);
}

void Tf_masters::MenuItem6Click() {
  const int key = currentMaster();
  if (key <= 0 || currentFirm() <= 0) return;
  const QString current = masters_->rowAt(DBGrid1->currentIndex().row()).cells.value(1).toString().trimmed();
  // Cancel falls back to the present name, and the call below still runs with the firm current in
  // DBGrid2.
  const QString name = askName(current).value_or(current);
  change([&] { renameMaster(services_.db(), key, name, currentFirm()); });
}

void Tf_masters::MenuItem2Click() {
  const int key = currentMaster();
  if (key > 0) change([&] { setMasterDeleted(services_.db(), key, true); });
}

void Tf_masters::MenuItem5Click() {
  const int key = currentMaster();
  if (key > 0) change([&] { setMasterDeleted(services_.db(), key, false); });
}

void Tf_masters::MenuItem3Click() { showMasters(MasterView::Deleted); }
void Tf_masters::MenuItem4Click() { showMasters(MasterView::NotDeleted); }

void Tf_masters::DBGrid1CellClick() {
  const QModelIndex i = DBGrid1->currentIndex();
  if (i.isValid()) selectFirm(masters_->rowAt(i.row()).cells.value(4).toInt());
}

}  // namespace services

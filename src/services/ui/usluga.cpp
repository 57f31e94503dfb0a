/*
 * Runs the service catalogue window: a paged grid of services beside a grid of groups. What the
 * services grid lists is held as a statement and an order field; the handlers change these and
 * loadServices turns them into a page reader, so a new filter or order starts again from the first
 * page. Changes to the database go through write, which rolls back on an error, and the grid
 * concerned is then read afresh. The card and label windows are reached through callbacks in
 * neighbours, and callbacks in dialogs can stand in for the question boxes.
 */
#include "services/ui/usluga.h"

#include "services/ui/e_uslg.h"
#include "services/ui/rows_model.h"
#include "services/ui/ushkod.h"
#include "shell/db_error.h"
#include "shell/shell_services.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>

namespace services {

namespace {

// Kept as a constant because the search writes its text into the window title and closeEvent has
// to put this back.
const QString kCaption = QStringLiteral("Справочник \"Номенклатура услуг\"");

void setupServicesGrid(shell::TDBGrid* grid, RowsModel* model) {
  grid->setModel(model);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->verticalHeader()->hide();
  grid->horizontalHeader()->setSectionsClickable(true);
}

}  // namespace

Tf_usluga::Tf_usluga(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : FormBase(environment, parent),
      services_(services),
      services_model_(new RowsModel(serviceColumns(), this)),
      groups_(new RowsModel({QStringLiteral("FID"), QStringLiteral("FDESCR")}, this)),
      servicesStatement_(serviceListStatement(ServiceView::Active)) {
  setWindowTitle(kCaption);
  // These titles lie over serviceColumns() by position, so both must keep the same order.
  // DBGrid1CellClick also counts on the group code being column 6.
  DBGrid1 = add<shell::TDBGrid>(
      QStringLiteral("DBGrid1"),
      QStringList{QStringLiteral("Код услуги"), QStringLiteral("Наименование услуги"), QStringLiteral("Стоимость"),
                  QStringLiteral("Макс.скидка"), QStringLiteral("Штрих-код"), QStringLiteral("Код фирмы"),
                  QStringLiteral("Код группы")});
  DBGrid2 =
      add<shell::TDBGrid>(QStringLiteral("DBGrid2"), QStringList{QStringLiteral("Код"), QStringLiteral("Группа")});
  SpeedButton7 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton7"), QStringLiteral("Закрыть"));
  // The keys named in this caption and the next two are handled in eventFilter.
  m_add = add<shell::TMenuItem>(QStringLiteral("m_add"), QStringLiteral("Добавить (F3)"));
  m_edit = add<shell::TMenuItem>(QStringLiteral("m_edit"), QStringLiteral("Изменить (F4)"));
  m_del = add<shell::TMenuItem>(QStringLiteral("m_del"), QStringLiteral("Удалить (DEL)"));
  m_bdel = add<shell::TMenuItem>(QStringLiteral("m_bdel"), QStringLiteral("Отменить удаление"));
  m_sh_del = add<shell::TMenuItem>(QStringLiteral("m_sh_del"), QStringLiteral("Показать удаленные"));
  MenuItem2 = add<shell::TMenuItem>(QStringLiteral("MenuItem2"), QStringLiteral("Показать действующие"));
  MenuItem1 = add<shell::TMenuItem>(QStringLiteral("MenuItem1"), QStringLiteral("Добавить по текущей"));
  MenuItem14 = add<shell::TMenuItem>(QStringLiteral("MenuItem14"), QStringLiteral("Фильтр по доп.свойству"));
  MenuItem3 = add<shell::TMenuItem>(QStringLiteral("MenuItem3"), QStringLiteral("Печать ценника"));
  MenuItem4 = add<shell::TMenuItem>(QStringLiteral("MenuItem4"), QStringLiteral("Выгрузить  прайс-лист"));
  MenuItem9 = add<shell::TMenuItem>(QStringLiteral("MenuItem9"), QStringLiteral("Вкл.Фильтр по группе"));
  mg_edit = add<shell::TMenuItem>(QStringLiteral("mg_edit"), QStringLiteral("Изменить"));
  mg_add = add<shell::TMenuItem>(QStringLiteral("mg_add"), QStringLiteral("Добавить"));
  mg_del = add<shell::TMenuItem>(QStringLiteral("mg_del"), QStringLiteral("Удалить"));
  mg_sh_del = add<shell::TMenuItem>(QStringLiteral("mg_sh_del"), QStringLiteral("Показать удаленные"));
  MenuItem5 = add<shell::TMenuItem>(QStringLiteral("MenuItem5"), QStringLiteral("Показать не удаленные"));
  MenuItem12 = add<shell::TMenuItem>(QStringLiteral("MenuItem12"), QStringLiteral("Отменить удаление"));
  setupServicesGrid(DBGrid1, services_model_);
  setupServicesGrid(DBGrid2, groups_);
  for (QAction* item : {m_add, m_edit, m_del, m_bdel, m_sh_del, MenuItem2, MenuItem1, MenuItem14})
    DBGrid1->addAction(item);
  auto* separator = new QAction(this);
  separator->setSeparator(true);
  // The casts give the braced list one element type, without which the loop would not compile.
  for (QAction* item : {separator, static_cast<QAction*>(MenuItem3), static_cast<QAction*>(MenuItem4)})
    DBGrid1->addAction(item);
  for (QAction* item : {MenuItem9, mg_edit, mg_add, mg_del, mg_sh_del, MenuItem5, MenuItem12}) DBGrid2->addAction(item);
  DBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
  DBGrid2->setContextMenuPolicy(Qt::ActionsContextMenu);

  auto* grid = new QGridLayout(this);
  grid->addWidget(DBGrid1, 0, 0);
  grid->addWidget(DBGrid2, 0, 1);
  grid->setColumnStretch(0, 3);
  grid->setColumnStretch(1, 1);
  grid->addWidget(SpeedButton7, 1, 1, Qt::AlignRight);
  resize(1000, 560);

  const std::pair<QAction*, void (Tf_usluga::*)()> handlers[] = {
      {m_add, &Tf_usluga::m_addClick},         {m_edit, &Tf_usluga::m_editClick},
      {m_del, &Tf_usluga::m_delClick},         {m_bdel, &Tf_usluga::m_bdelClick},
      {m_sh_del, &Tf_usluga::m_sh_delClick},   {MenuItem2, &Tf_usluga::MenuItem2Click},
      {MenuItem1, &Tf_usluga::MenuItem1Click}, {MenuItem14, &Tf_usluga::MenuItem14Click},
      {MenuItem3, &Tf_usluga::MenuItem3Click}, {MenuItem9, &Tf_usluga::MenuItem9Click},
      {mg_edit, &Tf_usluga::mg_editClick},     {mg_add, &Tf_usluga::mg_addClick},
      {mg_del, &Tf_usluga::mg_delClick},       {mg_sh_del, &Tf_usluga::mg_sh_delClick},
      {MenuItem5, &Tf_usluga::MenuItem5Click}, {MenuItem12, &Tf_usluga::MenuItem12Click}};
  // One loop connects the whole table, so a new menu item needs only its pair above.
  for (const auto& [item, handler] : handlers) connect(item, &QAction::triggered, this, handler);
  connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { DBGrid1TitleClick(c); });
  connect(DBGrid2->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { DBGrid2TitleClick(c); });
  connect(DBGrid1, &QTableView::clicked, this, [this] { DBGrid1CellClick(); });
  connect(SpeedButton7, &QToolButton::clicked, this, [this] { close(); });
  // Only the services grid is filtered, so F3, F4, Delete and the search do not work from the
  // groups grid.
  DBGrid1->installEventFilter(this);
  created();
}

Tf_usluga::~Tf_usluga() = default;

void Tf_usluga::openFromMenu(QPoint mainTopLeft, int rights) {
  // Rights 4 to 10 allow changes; 3 and 11 do not. The viewing and filter items stay enabled
  // whatever the rights.
  const bool changes = rights > 3 && rights < 11;
  for (QAction* item : {m_add, m_edit, m_del, m_bdel, MenuItem1, MenuItem3, mg_edit, mg_add, mg_del, MenuItem12})
    item->setEnabled(changes);
  move(mainTopLeft.x(), mainTopLeft.y() + 35);
  loadGroups();
  // The statement and order are not reset here, so the window opens with the listing chosen last.
  loadServices();
  show();
  raise();
  activateWindow();
}

void Tf_usluga::refreshServices() {
  // A hidden window needs no refresh, as openFromMenu reads the services again.
  if (isVisible()) loadServices();
}

void Tf_usluga::loadServices() {
  try {
    // Copies, so that pages fetched later by scrolling use the same statement and order as the
    // first page, even if the members have changed by then. The database is captured by reference
    // and must outlive the reader kept in the model.
    const Statement statement = servicesStatement_;
    const QString order = servicesOrder_;
    shell::Db& db = services_.db();
    services_model_->setPagedRows([&db, statement, order](int first, int count) {
      return serviceRows(db, statement, order, {first, count});
    });
    // The cursor goes to the first row, in the name column, after every successful load that finds
    // rows.
    if (services_model_->rowCount() > 0) DBGrid1->setCurrentIndex(services_model_->index(0, 1));
    DBGrid1->resizeColumnsToContents();
  } catch (const shell::DbError& error) {
    say(error.text());
  }
}

void Tf_usluga::listServices(const Statement& statement) {
  servicesStatement_ = statement;
  // An order chosen by a title click belongs to the old listing; the new one starts in the order
  // of its statement.
  servicesOrder_.clear();
  loadServices();
}

// Runs one change and turns a database error into a message. It does not tell the caller about a
// failure; callers reload in both cases, so the grid shows what the database really holds.
void Tf_usluga::write(const std::function<void(shell::Db& db)>& change) {
  try {
    change(services_.db());
  } catch (const shell::DbError& error) {
    // Rolled back before the message, so that the failed transaction does not stay open while the
    // operator reads it.
    services_.db().rollback();
    say(error.text());
  }
}

void Tf_usluga::loadGroups() {
  try {
    // The rows are read before the model is touched, so after an error the old groups remain.
    groups_->setRows(groupRows(services_.db(), groupView_, groupsOrder_));
    if (groups_->rowCount() > 0) DBGrid2->setCurrentIndex(groups_->index(0, 1));
    DBGrid2->resizeColumnsToContents();
  } catch (const shell::DbError& error) {
    say(error.text());
  }
}

// Gives 0 when no row is current; the handlers that open or change a service take only keys above
// 0.
int Tf_usluga::currentService() const {
  const QModelIndex i = DBGrid1->currentIndex();
  return i.isValid() ? services_model_->keyAt(i.row()) : 0;
}

int Tf_usluga::currentGroup() const {
  const QModelIndex i = DBGrid2->currentIndex();
  return i.isValid() ? groups_->keyAt(i.row()) : 0;
}

std::optional<QString> Tf_usluga::askText(const QString& caption, const QString& prompt) {
  if (dialogs.askText) return dialogs.askText(caption, prompt);
  bool ok = false;
  const QString answer = QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, QString(), &ok);
  // Cancel gives nullopt, while OK on a blank field gives an empty string; the callers treat both
  // as no answer.
  return ok ? std::optional<QString>(answer) : std::nullopt;
}

bool Tf_usluga::askYesNo(const QString& caption, const QString& text) {
  if (dialogs.askYesNo) return dialogs.askYesNo(caption, text);
  // Only Yes counts as consent; closing the box by other means is a refusal.
  return QMessageBox::question(this, caption, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

// ---------------------------------------------------------------- services

void Tf_usluga::m_addClick() {
  Tf_e_uslg* card = neighbours.card ? neighbours.card() : nullptr;
  // The enabled state is tested here because F3 calls this method directly, where a disabled menu
  // item would not stop it.
  if (m_add->isEnabled() && card) card->openNew(pos());
}

void Tf_usluga::m_editClick() {
  Tf_e_uslg* card = neighbours.card ? neighbours.card() : nullptr;
  // F4 also comes straight here, hence the same test. No card opens without a current service.
  if (m_edit->isEnabled() && card && currentService() > 0) card->openEdit(currentService(), pos());
}

void Tf_usluga::MenuItem1Click() {
  Tf_e_uslg* card = neighbours.card ? neighbours.card() : nullptr;
  if (MenuItem1->isEnabled() && card && currentService() > 0) card->openCopy(currentService(), pos());
}

void Tf_usluga::m_delClick() {
  const int key = currentService();
  // The question stands last, so the operator is asked only when the action is allowed and there
  // is a service to delete.
  if (!m_del->isEnabled() || key <= 0 || !askYesNo(m_del->text(), services_.messages.mess(43, 4))) return;
  // Deleting sets a mark that m_bdelClick takes off again through the same call with false.
  write([key](shell::Db& db) { setServiceDeleted(db, key, true); });
  // The reload starts at the first page, so the cursor returns to the top row.
  loadServices();
}

void Tf_usluga::m_bdelClick() {
  const int key = currentService();
  if (!m_bdel->isEnabled() || key <= 0 || !askYesNo(m_bdel->text(), services_.messages.mess(43, 5))) return;
  write([key](shell::Db& db) { setServiceDeleted(db, key, false); });
  loadServices();
}

void Tf_usluga::m_sh_delClick() { listServices(serviceListStatement(ServiceView::Deleted)); }

void Tf_usluga::MenuItem2Click() { listServices(serviceListStatement(ServiceView::Active)); }

void Tf_usluga::MenuItem14Click() {
  const std::optional<QString> answer = askText(MenuItem14->text(), services_.messages.mess(43, 6));
  // Only this test trims the answer; the filter gets it as typed.
  if (!answer || answer->trimmed().isEmpty()) return;
  listServices(propertyFilterStatement(*answer));
}

void Tf_usluga::MenuItem3Click() {
  Tf_ushkod* labels = neighbours.labels ? neighbours.labels() : nullptr;
  if (!labels || !MenuItem3->isEnabled()) return;
  // The label window is placed from the main window's corner, or from this window's when no
  // callback is set. A corner at (100, 80) puts it at (100, 130).
  const QPoint main = neighbours.mainTopLeft ? neighbours.mainTopLeft() : pos();
  labels->openFromCatalogue(QPoint(main.x(), main.y() + 50), services_.session.rights);
}

void Tf_usluga::DBGrid1TitleClick(int column) {
  if (services_model_->rowCount() == 0) return;
  // Column numbers index serviceColumns(), the same list the model was built from, so the click on
  // a title finds its field by position.
  servicesOrder_ = serviceColumns().value(column);
  loadServices();
}

void Tf_usluga::DBGrid1CellClick() {
  const QModelIndex i = DBGrid1->currentIndex();
  if (!i.isValid()) return;
  // Moves the groups cursor to the group of the clicked service. Groups are loaded whole, so
  // rowOfKey sees them all; a group not in the present view gives -1 and the cursor stays.
  const int row = groups_->rowOfKey(services_model_->rowAt(i.row()).cells.value(6).toInt());
  if (row >= 0) DBGrid2->setCurrentIndex(groups_->index(row, 1));
}

// ---------------------------------------------------------------- groups

void Tf_usluga::MenuItem9Click() {
  // The flag still holds the state before the click and is flipped below; the caption names what
  // the next click will do. The group is taken at the moment of switching on, so moving the groups
  // cursor later does not change the listing.
  if (!groupFilter_) {
    servicesStatement_ = groupFilterStatement(currentGroup());
    MenuItem9->setText(QStringLiteral("Откл.фильтр по группе"));
  } else {
    servicesStatement_ = serviceListStatement(ServiceView::Active);
    MenuItem9->setText(QStringLiteral("Вкл.фильтр по группе"));
  }
  groupFilter_ = !groupFilter_;
  servicesOrder_.clear();
  loadServices();
}

void Tf_usluga::mg_addClick() {
  const std::optional<QString> name = askText(QStringLiteral("Добавить"), services_.messages.mess(43, 1));
  // A cancelled or blank answer leaves before anything is written.
  if (!name || name->trimmed().isEmpty()) return;
  write([name](shell::Db& db) { addServiceGroup(db, *name); });
  loadGroups();
}

void Tf_usluga::mg_editClick() {
  const int key = currentGroup();
  // Checked before asking, so no name is typed in for a group that is not there.
  if (key <= 0) return;
  const std::optional<QString> name = askText(QStringLiteral("Изменить"), services_.messages.mess(43, 1));
  if (!name || name->trimmed().isEmpty()) return;
  write([key, name](shell::Db& db) { renameServiceGroup(db, key, *name); });
  loadGroups();
}

void Tf_usluga::mg_delClick() {
  const int key = currentGroup();
  // The question stands in the box too: a title alone is cut short on a narrow box.
  if (key <= 0 || !askYesNo(services_.messages.mess(43, 2), services_.messages.mess(43, 2))) return;
  write([key](shell::Db& db) { setGroupDeleted(db, key, true); });
  loadGroups();
}

void Tf_usluga::MenuItem12Click() {
  const int key = currentGroup();
  if (key <= 0 || !MenuItem12->isEnabled() || !askYesNo(MenuItem12->text(), services_.messages.mess(43, 3))) return;
  write([key](shell::Db& db) { setGroupDeleted(db, key, false); });
  loadGroups();
}

void Tf_usluga::mg_sh_delClick() {
  // The view is remembered and used by each later loadGroups until MenuItem5Click sets it back.
  // The order of the groups is kept, unlike that of the services in listServices.
  groupView_ = ServiceView::Deleted;
  loadGroups();
}

void Tf_usluga::MenuItem5Click() {
  groupView_ = ServiceView::Active;
  loadGroups();
}

void Tf_usluga::DBGrid2TitleClick(int column) {
  if (groups_->rowCount() == 0) return;
  groupsOrder_ = groups_->fields().value(column);
  loadGroups();
}

// ---------------------------------------------------------------- keys

void Tf_usluga::typeAhead(const QString& text) {
  // The limit counts UTF-8 bytes held before adding: ten Latin letters reach it, but so do five
  // Cyrillic ones at two bytes each. With 9 bytes held one more letter still goes in, which can
  // make 11.
  if (search_.toUtf8().size() < 10) search_ += text;
  setWindowTitle(search_ + u' ' + services_.messages.mess(1, 28));
  const QModelIndex current = DBGrid1->currentIndex();
  const int column = current.isValid() ? current.column() : 1;
  // In other columns the text is still gathered and shown in the title, but the cursor does not
  // move.
  if (column == 0 || column == 1) {
    // Codes match by their beginning too, so "1" can stop at 12. The search reads further pages as
    // it goes; a text that is nowhere reads the list to its end.
    const int row = services_model_->findTyped(column, search_, true);
    if (row >= 0) DBGrid1->setCurrentIndex(services_model_->index(row, column));
  }
  // Undoes the single-cell selection that Esc or Backspace sets in eventFilter.
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
}

bool Tf_usluga::eventFilter(QObject* watched, QEvent* event) {
  if (watched != DBGrid1 || event->type() != QEvent::KeyPress) return FormBase::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  const int k = key->key();
  const bool rows = services_model_->rowCount() > 0;
  if (k == Qt::Key_F3) {
    m_addClick();
    return true;
  }
  if (k == Qt::Key_F4) {
    // On an empty grid the key does nothing but is still swallowed, as is Delete below.
    if (rows) m_editClick();
    return true;
  }
  if (k == Qt::Key_Delete) {
    if (rows) m_delClick();
    return true;
  }
  // Backspace drops the whole search text, not just its last character.
  if (k == Qt::Key_Escape || k == Qt::Key_Backspace) {
    search_.clear();
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    setWindowTitle(QString());
    return true;
  }
  const QString text = key->text();
  // Ctrl combinations and keys without printable text, such as the arrows, stay with the base
  // class and out of the search.
  if (text.isEmpty() || !text.at(0).isPrint() || (key->modifiers() & Qt::ControlModifier))
    return FormBase::eventFilter(watched, event);
  typeAhead(text);
  return true;
}

void Tf_usluga::closeEvent(QCloseEvent* event) {
  // The same form is shown again by openFromMenu, so the search text and the title it changed are
  // reset here.
  search_.clear();
  setWindowTitle(kCaption);
  if (neighbours.showMainWindow) neighbours.showMainWindow();
  FormBase::closeEvent(event);
}

}  // namespace services

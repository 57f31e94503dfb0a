/*
 * Lists the goods manufacturers and lets them be added, changed, marked deleted, restored, and
 * exchanged with a text list. The window has two roles, told apart by proizv_caller in the
 * session: openFromMenu sets 0 for plain upkeep, showForGoods sets 1, and only then does a double
 * click hand a name back. reloadList fills rows_ and the grid's model together, so a grid row
 * number is also an index into rows_. Successful writes go through store_ and are followed by
 * reloadList. Memo1 holds the text list between file and database.
 */
#include "catalog/ui/proizv.h"

#include "catalog/barcode_store.h"
#include "shell/db_error.h"
#include "shell/model_search.h"
#include "shell/shell_services.h"
#include "shell/ui/default_dialogs.h"
#include "shell/ui/dialog_texts.h"
#include "shell/ui/type_ahead_keys.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QStandardItemModel>

namespace catalog {

namespace {
constexpr int kPage = 17;
// The grid's columns and the fields they sort by.
const QStringList kSortColumns = {QStringLiteral("FDESCR"), QStringLiteral("FINN"), QStringLiteral("FOKPO"),
                                  QStringLiteral("FKPP")};
}  // namespace

Tf_proizv::Tf_proizv(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : shell::FormBase(environment, parent), services_(services), store_(services.db()) {
  setWindowTitle(QStringLiteral("Производители товара"));
  // Name, INN, OKPO, KPP is the order used throughout: by the sort fields, the model's cells,
  // Edit1 to Edit4 and DBEdit1 to DBEdit4. Moving a column here means moving it in all of them.
  DBGrid1 =
      add<shell::TDBGrid>(QStringLiteral("DBGrid1"), QStringList{QStringLiteral("Наименование"), QStringLiteral("ИНН"),
                                                                 QStringLiteral("ОКПО"), QStringLiteral("КПП")});
  Edit1 = add<shell::TEdit>(QStringLiteral("Edit1"));
  Edit2 = add<shell::TEdit>(QStringLiteral("Edit2"));
  Edit3 = add<shell::TEdit>(QStringLiteral("Edit3"));
  Edit4 = add<shell::TEdit>(QStringLiteral("Edit4"));
  SpeedButton1 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton1"), QStringLiteral("Внести в базу данных"));
  DBEdit1 = add<shell::TDBEdit>(QStringLiteral("DBEdit1"));
  DBEdit2 = add<shell::TDBEdit>(QStringLiteral("DBEdit2"));
  DBEdit3 = add<shell::TDBEdit>(QStringLiteral("DBEdit3"));
  DBEdit4 = add<shell::TDBEdit>(QStringLiteral("DBEdit4"));
  SpeedButton2 =
      add<shell::TSpeedButton>(QStringLiteral("SpeedButton2"), QStringLiteral("Записать изменения в базу данных"));
  SpeedButton4 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton4"), QStringLiteral("Загрузить из файла"));
  SpeedButton3 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton3"), QStringLiteral("Внести в базу данных"));
  SpeedButton8 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton8"));
  m_del = add<shell::TMenuItem>(QStringLiteral("m_del"), QStringLiteral("Удалить производителя"));
  m_bdel = add<shell::TMenuItem>(QStringLiteral("m_bdel"), QStringLiteral("Отменить удаление"));
  m_sh_del = add<shell::TMenuItem>(QStringLiteral("m_sh_del"), QStringLiteral("Показать удаленные"));
  MenuItem1 = add<shell::TMenuItem>(QStringLiteral("MenuItem1"), QStringLiteral("Выгрузить в список"));
  MenuItem2 = add<shell::TMenuItem>(QStringLiteral("MenuItem2"), QStringLiteral("Записать в файл"));
  Memo1 = new QPlainTextEdit(this);
  Memo1->setToolTip(QStringLiteral("Формат файла ИНН;КПП;Наименование; кодировка UTF8"));
  SpeedButton4->setToolTip(Memo1->toolTip());
  SpeedButton3->setToolTip(QStringLiteral("Данные из нижнего списка будут перенесены в БД"));
  Memo1->setContextMenuPolicy(Qt::ActionsContextMenu);
  Memo1->addAction(MenuItem2);

  model_ = new QStandardItemModel(0, 4, this);
  // Must come before the connection to selectionModel() below: setModel gives the view a new
  // selection model, and a connection made to the earlier one would not follow.
  DBGrid1->setModel(model_);
  DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
  // Under ActionsContextMenu the actions added to the grid are its pop-up menu, in this order.
  for (shell::TMenuItem* item : {m_del, m_bdel, m_sh_del, MenuItem1}) DBGrid1->addAction(item);

  auto* layout = new QGridLayout(this);
  layout->addWidget(DBGrid1, 0, 0, 1, 5);
  // Rows 1 and 2 each place four edits and a button in cells 0 to 4, so the edits for adding stand
  // right above those for changing the same field.
  int column = 0;
  for (QWidget* widget : {static_cast<QWidget*>(Edit1), static_cast<QWidget*>(Edit2), static_cast<QWidget*>(Edit3),
                          static_cast<QWidget*>(Edit4), static_cast<QWidget*>(SpeedButton1)})
    layout->addWidget(widget, 1, column++);
  column = 0;
  for (QWidget* widget :
       {static_cast<QWidget*>(DBEdit1), static_cast<QWidget*>(DBEdit2), static_cast<QWidget*>(DBEdit3),
        static_cast<QWidget*>(DBEdit4), static_cast<QWidget*>(SpeedButton2)})
    layout->addWidget(widget, 2, column++);
  layout->addWidget(Memo1, 3, 0, 1, 5);
  layout->addWidget(SpeedButton4, 4, 0);
  layout->addWidget(SpeedButton3, 4, 1);
  layout->addWidget(SpeedButton8, 4, 4);
  resize(640, 480);

  connect(SpeedButton1, &QAbstractButton::clicked, this, &Tf_proizv::SpeedButton1Click);
  connect(SpeedButton2, &QAbstractButton::clicked, this, &Tf_proizv::SpeedButton2Click);
  connect(SpeedButton3, &QAbstractButton::clicked, this, &Tf_proizv::SpeedButton3Click);
  connect(SpeedButton4, &QAbstractButton::clicked, this, &Tf_proizv::SpeedButton4Click);
  connect(SpeedButton8, &QAbstractButton::clicked, this, &QWidget::close);
  connect(MenuItem2, &QAction::triggered, this, &Tf_proizv::MenuItem2Click);
  connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &Tf_proizv::DBGrid1TitleClick);
  DBGrid1->installEventFilter(this);
  connect(m_del, &QAction::triggered, this, [this] { deleteCurrent(false); });
  connect(m_bdel, &QAction::triggered, this, [this] { deleteCurrent(true); });
  connect(m_sh_del, &QAction::triggered, this, &Tf_proizv::toggleDeleted);
  connect(MenuItem1, &QAction::triggered, this, &Tf_proizv::exportToList);
  // The change edits follow the cursor however it moves (mouse, arrows,
  // pages, search): "Записать изменения" writes them into the row under it.
  connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { fillEdits(); });
  // Connected for both roles; chooseRow itself ignores the click when the window was not opened
  // from a goods card.
  connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    if (index.isValid()) chooseRow(index.row());
  });
  question_ = shell::yesNoBox(this);
  // The flag picks the dialog: true for saving, false for opening. Either returns an empty path
  // when cancelled.
  chooseFile_ = [this](bool saving) {
    return saving ? QFileDialog::getSaveFileName(this) : QFileDialog::getOpenFileName(this);
  };
  applyRights(services_.session.rights);
  created();
}

// Levels 4 to 10 may change; 3 and 11 may not. Only the delete and restore items are set here,
// while openFromMenu applies the same range to the buttons as well.
void Tf_proizv::applyRights(int rights) {
  const bool mayChange = rights > 3 && rights < 11;
  m_del->setEnabled(mayChange);
  m_bdel->setEnabled(mayChange);
}

void Tf_proizv::openFromMenu(int rights, QPoint mainWindowTopLeft) {
  const bool mayChange = rights > 3 && rights < 11;
  for (shell::TMenuItem* item : {m_del, m_bdel}) item->setEnabled(mayChange);
  for (shell::TSpeedButton* button : {SpeedButton1, SpeedButton2, SpeedButton4}) button->setEnabled(mayChange);
  // Turned on by loadFile once a file has been read. Exporting into Memo1 does not turn it on, and
  // without the right to change SpeedButton4 is off too, so the button for loading a file cannot
  // lead here.
  SpeedButton3->setEnabled(false);
  // A window opened as a reference book writes nothing into the goods card.
  services_.session.proizv_caller = 0;
  move(mainWindowTopLeft.x(), mainWindowTopLeft.y() + 35);
  // The menu starts from the live list without a chosen sort field, whatever the last opening left
  // behind; showForGoods keeps both.
  showDeleted_ = false;
  orderColumn_.clear();
  m_sh_del->setText(QStringLiteral("Показать удаленные"));
  reloadList();
  show();
}

void Tf_proizv::showForGoods(const QString& name, QPoint placement, ChooseHook chosen) {
  // Marks the opening as a choice for chooseRow. The hook is stored with it and replaced at the
  // next such opening.
  services_.session.proizv_caller = 1;
  chooseHook_ = std::move(chosen);
  // The list as the window last listed it (live or deleted, its order), read afresh.
  reloadList();
  // Trimmed like the texts in the model, since blanks at the end of the stored name would spoil
  // the match. When nothing matches, the cursor stays on the first row, where reloadList put it.
  const QString wanted = trimmedCode(name);
  const int row = shell::findRowStartingWith(*model_, 0, wanted);
  if (row >= 0) {
    selectRow(row);
    DBGrid1->scrollTo(model_->index(row, 0));
  }
  move(placement);
  show();
  raise();
  activateWindow();
}

// After a failed read rows_ is emptied and the grid with it, so no row on screen lacks its record.
// A successful read ends on the first row; a caller that wants another row must select it
// afterwards.
void Tf_proizv::reloadList() {
  try {
    rows_ = store_.list(showDeleted_, orderColumn_);
  } catch (const shell::DbError& error) {
    rows_.clear();
    say(error.text());
  }
  // Emptying the model can report a change of current row while rows_ already holds the new list.
  // fillEdits ignores it because no row is current then.
  model_->setRowCount(0);
  for (const ManufacturerRow& row : rows_)
    model_->appendRow({new QStandardItem(trimmedCode(row.fdescr)), new QStandardItem(trimmedCode(row.finn)),
                       new QStandardItem(trimmedCode(row.fokpo)), new QStandardItem(trimmedCode(row.fkpp))});
  if (!rows_.empty()) selectRow(0);
}

void Tf_proizv::selectRow(int row) {
  DBGrid1->setCurrentIndex(model_->index(row, 0));
  // Called directly because currentRowChanged is not sent when the row is already the current one.
  fillEdits();
}

void Tf_proizv::fillEdits() {
  const int row = DBGrid1->currentIndex().row();
  // With no current row the index is -1. The edits then keep their texts, but SpeedButton2Click
  // makes the same test and writes nothing.
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  const ManufacturerRow& current = rows_[static_cast<size_t>(row)];
  DBEdit1->setText(trimmedCode(current.fdescr));
  DBEdit2->setText(trimmedCode(current.finn));
  DBEdit3->setText(trimmedCode(current.fokpo));
  DBEdit4->setText(trimmedCode(current.fkpp));
}

// The store decides whether the input is accepted. A refusal tells its reason and leaves Edit1 to
// Edit4 as typed, so the entry can be corrected; the list is read again only after a row was
// added.
void Tf_proizv::SpeedButton1Click() {
  const ManufacturerInput input{Edit1->text(), Edit2->text(), Edit3->text(), Edit4->text()};
  try {
    switch (store_.add(input)) {
      case ManufacturerAdd::BadText:
        say(manufacturerTextProblem(input));
        return;
      case ManufacturerAdd::EmptyName:
        say(services_.messages.mess(kPage, 9));
        return;
      case ManufacturerAdd::InnNotUnique:
        say(services_.messages.mess(kPage, 8));
        return;
      case ManufacturerAdd::Added:
        break;
    }
  } catch (const shell::DbError& error) {
    say(error.text());
    return;
  }
  reloadList();
}

void Tf_proizv::SpeedButton2Click() {
  const int row = DBGrid1->currentIndex().row();
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  const ManufacturerInput input{DBEdit1->text(), DBEdit2->text(), DBEdit3->text(), DBEdit4->text()};
  try {
    // The record is found by the key kept in rows_, not by the edits, so the name and the INN can
    // themselves be changed.
    switch (store_.change(rows_[static_cast<size_t>(row)].fid, input)) {
      case ManufacturerChange::BadText:
        say(manufacturerTextProblem(input));
        return;
      case ManufacturerChange::InnNotUnique:
        say(services_.messages.mess(kPage, 8));
        return;
      case ManufacturerChange::Changed:
        break;
    }
  } catch (const shell::DbError& error) {
    say(error.text());
    return;
  }
  reloadList();
  // reloadList went to the first row, so the cursor is put back at the same position, by index and
  // not by key. If the reload failed the list is empty and nothing is selected.
  selectRow(row);
}

// Serves both menu items. With restore false it asks with text 4, passes true to setDeleted and
// reports with text 5; with restore true the texts are 2 and 3 and the flag is false. A refused
// question changes nothing.
void Tf_proizv::deleteCurrent(bool restore) {
  const int row = DBGrid1->currentIndex().row();
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  if (!question_(services_.messages.mess(kPage, restore ? 2 : 4), services_.messages.mess(kPage, 1))) return;
  try {
    store_.setDeleted(rows_[static_cast<size_t>(row)].fid, !restore);
  } catch (const shell::DbError& error) {
    say(error.text());
    return;
  }
  reloadList();
  say(services_.messages.mess(kPage, restore ? 3 : 5));
}

void Tf_proizv::toggleDeleted() {
  showDeleted_ = !showDeleted_;
  // Switching the view also drops the sort field chosen by a click on a title.
  orderColumn_.clear();
  m_sh_del->setText(services_.messages.mess(kPage, showDeleted_ ? 6 : 7));
  reloadList();
}

// Replaces whatever Memo1 held, but only after the store has delivered all lines; on an error the
// old text stays.
void Tf_proizv::exportToList() {
  try {
    Memo1->setPlainText(store_.exportLines().join(u'\n'));
  } catch (const shell::DbError& error) {
    say(error.text());
  }
}

void Tf_proizv::loadFile(const QString& path) {
  QStringList lines;
  // An empty string means success. On an error Memo1, listSource_ and SpeedButton3 stay as they
  // were, so an earlier loaded list can still be imported.
  if (const QString error = ManufacturerStore::readListFile(path, lines); !error.isEmpty()) {
    say(error);
    return;
  }
  Memo1->setPlainText(lines.join(u'\n'));
  // Tells importLines where the lines came from, without the folder: a path ending in list.csv
  // gives "Файл list.csv".
  listSource_ = QStringLiteral("Файл ") + QFileInfo(path).fileName();
  SpeedButton3->setEnabled(true);
}

void Tf_proizv::SpeedButton4Click() {
  if (const QString path = chooseFile_(false); !path.isEmpty()) loadFile(path);
}

void Tf_proizv::MenuItem2Click() {
  const QString path = chooseFile_(true);
  if (path.isEmpty()) return;
  const QString text = Memo1->toPlainText();
  // Splitting an empty text would give one empty line, so an empty Memo1 is turned into a list of
  // no lines instead.
  const QStringList lines = text.isEmpty() ? QStringList() : text.split(u'\n');
  if (const QString error = ManufacturerStore::writeListFile(path, lines); !error.isEmpty()) say(error);
}

// Gives -1 when no row is current or the index lies outside rows_.
int Tf_proizv::currentRowIndex() const {
  const int row = DBGrid1->currentIndex().row();
  return row >= 0 && row < static_cast<int>(rows_.size()) ? row : -1;
}

void Tf_proizv::DBGrid1TitleClick(int column) {
  if (rows_.empty() || column < 0 || column >= kSortColumns.size()) return;
  // The column number is the index into the sort fields: a click on column 1 sorts by FINN. The
  // choice lasts through later reloads until the view is switched or the window is opened from the
  // menu.
  orderColumn_ = kSortColumns[column];
  reloadList();
}

void Tf_proizv::DBGrid1KeyPress(const QString& text, bool escape) {
  // The text typed so far lives in the session, so successive keys build on one another; a
  // negative result leaves the cursor where it is.
  const int row = shell::gridTypeAhead(*DBGrid1, services_.session.typeAheadText, text, escape);
  if (row >= 0) {
    // Stays in the operator's column. Without a current cell column() is -1, which max raises to
    // 0.
    DBGrid1->setCurrentIndex(model_->index(row, std::max(DBGrid1->currentIndex().column(), 0)));
    DBGrid1->selectRow(row);
    fillEdits();
  }
}

bool Tf_proizv::eventFilter(QObject* watched, QEvent* event) {
  if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // A key taken by the search stops here, or the grid's own keyboard search would act on it too.
    // Other keys, such as the arrows, go on to the base class.
    if (shell::typeAheadKeyPress(*key, [this](const QString& text, bool clear) { DBGrid1KeyPress(text, clear); }))
      return true;
  }
  return shell::FormBase::eventFilter(watched, event);
}

void Tf_proizv::SpeedButton3Click() {
  ManufacturerImportResult result;
  try {
    // Takes Memo1 as it stands now, including what was edited by hand after loading. Without a
    // loaded file the source is given as "Список".
    result = store_.importLines(Memo1->toPlainText().split(u'\n'),
                                listSource_.isEmpty() ? QStringLiteral("Список") : listSource_);
  } catch (const shell::DbError& error) {
    // A thrown error joins the one the store returns, so both are told in one place. The list is
    // read again in either case and shows what the database then holds.
    result.error = error.text();
  }
  if (!result.error.isEmpty()) say(result.error);
  reloadList();
}

void Tf_proizv::chooseRow(int row) {
  // Only an opening by showForGoods lets a choice through; in the reference book a double click
  // ends here and the window stays open.
  if (services_.session.proizv_caller != 1 || row < 0 || row >= static_cast<int>(rows_.size())) return;
  if (chooseHook_) chooseHook_(trimmedCode(rows_[static_cast<size_t>(row)].fdescr));
  // One choice per opening from the goods card.
  services_.session.proizv_caller = 0;
  close();
}

}  // namespace catalog

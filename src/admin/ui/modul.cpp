/*
 * Shows the external modules stored in the database in two views: a list whose lines start
 * programs, and a grid where texts and paths are edited, added and deleted. refresh() reads
 * modules_ and fills both views from it in the same order, so a row number in either view is also
 * the index into modules_. Adding and deleting write to the database and then refill everything,
 * while a cell edit that was saved changes only its own entry. Database errors are shown to the
 * user and the window stays open.
 */
#include "admin/ui/modul.h"

#include "shell/model_search.h"
#include "shell/program_folder.h"
#include "shell/shared_routines.h"
#include "shell/ui/default_dialogs.h"
#include "shell/ui/dialog_texts.h"
#include "shell/ui/type_ahead_keys.h"

#include <QFileInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QSqlError>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <algorithm>

namespace admin {

namespace {

// Fills in just the dialogs the caller left empty, so a test can replace one question and keep the
// real boxes for the others.
ModulDialogs withDefaults(ModulDialogs dialogs, QWidget* parent) {
  if (!dialogs.chooseProgram) dialogs.chooseProgram = shell::chosenFile;
  if (!dialogs.inputText)
    dialogs.inputText = [parent](const QString& caption, const QString& prompt,
                                 const QString& preset) -> std::optional<QString> {
      bool ok = false;
      const QString text = QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, preset, &ok);
      // A cancelled box gives nullopt, which keeps it apart from a confirmed but empty text.
      return ok ? std::optional<QString>(text) : std::nullopt;
    };
  if (!dialogs.confirm) dialogs.confirm = shell::yesNoBox(parent);
  return dialogs;
}

}  // namespace

Tf_modul::Tf_modul(const shell::FormEnvironment& environment, shell::ShellServices& services, ModulDialogs dialogs,
                   QWidget* parent)
    : FormBase(environment, parent), services_(services), dialogs_(withDefaults(std::move(dialogs), this)) {
  setWindowTitle(QStringLiteral("External modules"));
  setWindowFlag(Qt::Tool);
  resize(520, 360);

  PageControl1 = add<QTabWidget>("PageControl1");
  TabSheet1 = add<QWidget>("TabSheet1");
  ListBox1 = addTo<QListWidget>(TabSheet1, "ListBox1");
  TabSheet2 = add<QWidget>("TabSheet2");
  DBGrid1 = addTo<shell::TDBGrid>(TabSheet2, "DBGrid1", QStringList{QStringLiteral("Module"), QStringLiteral("Path")});
  MenuItem1 = add<shell::TMenuItem>("MenuItem1", QStringLiteral("Добавить"));
  MenuItem2 = add<shell::TMenuItem>("MenuItem2", QStringLiteral("Удалить"));
  // Programs here carry no ".exe": the second pair lets any file be chosen.
  OpenDialog1 = add<shell::TOpenDialog>("OpenDialog1", QStringLiteral("Исполняемые файлы (*.exe)|*.exe|Все файлы|*"));

  PageControl1->addTab(TabSheet1, QStringLiteral("Run"));
  PageControl1->addTab(TabSheet2, QStringLiteral("Options"));
  (new QVBoxLayout(TabSheet1))->addWidget(ListBox1);
  (new QVBoxLayout(TabSheet2))->addWidget(DBGrid1);
  (new QVBoxLayout(this))->addWidget(PageControl1);

  SQL_modul = new QStandardItemModel(0, 2, this);
  DBGrid1->setModel(SQL_modul);
  DBGrid1->setColumnWidth(0, 180);
  DBGrid1->setColumnWidth(1, 300);
  DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  // Plain typing must not open the cell editor, because DBGrid1KeyPress uses typed characters for
  // the type-ahead search.
  DBGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  DBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
  DBGrid1->addAction(MenuItem1);
  DBGrid1->addAction(MenuItem2);
  DBGrid1->installEventFilter(this);

  connect(ListBox1, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { ListBox1DblClick(ListBox1->row(item)); });
  connect(MenuItem1, &QAction::triggered, this, &Tf_modul::MenuItem1Click);
  connect(MenuItem2, &QAction::triggered, this, &Tf_modul::MenuItem2Click);
  // Saved once the cell editor has closed: a failed save shows a box and
  // fills the grid anew, neither of which may happen inside the editor's commit.
  connect(SQL_modul, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
    if (filling_) return;
    // Row, column and text are copied out now: a refill before the queued call runs deletes the
    // item, so its pointer must not be kept.
    QMetaObject::invokeMethod(
        this, [this, row = item->row(), column = item->column(), text = item->text()] { saveEdit(row, column, text); },
        Qt::QueuedConnection);
  });

  created();
}

void Tf_modul::showModules(const QPoint& mainWindowTopLeft) {
  move(mainWindowTopLeft.x(), mainWindowTopLeft.y() + 35);
  refresh();
  show();
  raise();
}

// Call this after any change to the set of modules. If reading fails, modules_ is emptied as well,
// so both views end up empty and no row points at an old entry.
void Tf_modul::refresh() {
  try {
    modules_ = readModules(services_.db());
  } catch (const shell::DbError& error) {
    modules_.clear();
    say(error.text());
  }
  // While this flag is set, the itemChanged handler ignores changes, so filling the grid is not
  // taken for a user's edit and written back.
  filling_ = true;
  ListBox1->clear();
  SQL_modul->setRowCount(0);
  for (const Module& module : modules_) {
    ListBox1->addItem(module.descr);
    SQL_modul->appendRow({new QStandardItem(module.descr), new QStandardItem(module.fullName)});
  }
  filling_ = false;
}

void Tf_modul::ListBox1DblClick(int row) {
  // The line's own row: two menu texts where one begins the other must not
  // start each other's program.
  if (row < 0 || row >= modules_.size()) return;
  // A copy, not a reference, so the path that was asked about is the one started even if modules_
  // is refilled while the question is open.
  const QString path = modules_[row].fullName;
  const QString fileName = QFileInfo(shell::resolveProgramPath(path)).fileName();
  if (!dialogs_.confirm(QStringLiteral("Start programm - ") + fileName, QStringLiteral("Are you sure ?"))) return;
  switch (runModuleAndWait(path)) {
    case ModuleRun::Finished:
      say(QStringLiteral("External module is closed"));
      break;
    case ModuleRun::Missing:
      say(QStringLiteral("Программа не найдена: ") + path);
      break;
    case ModuleRun::NotStarted:
      say(QStringLiteral("Программа не запустилась: ") + path);
      break;
  }
}

void Tf_modul::MenuItem1Click() {
  const QString program = dialogs_.chooseProgram(*OpenDialog1);
  if (program.isEmpty()) return;
  const QString preset = QStringLiteral("Выгрузка в Excel");
  // Without an answer the preset becomes the menu text, so only an empty program path ends the
  // command early; a confirmed empty text is passed on as it is.
  const QString descr =
      dialogs_
          .inputText(QStringLiteral("Enter new menu item"), QStringLiteral("For exsample:Discharging to Excel"), preset)
          .value_or(preset);
  try {
    addModule(services_.db(), descr, program);
  } catch (const shell::DbError& error) {
    say(error.text());
  }
  // Runs after a failed insert too, so the views show what the database really holds.
  refresh();
}

void Tf_modul::MenuItem2Click() {
  // With no current cell the row is -1, and the check below then leaves the database alone.
  const int row = DBGrid1->currentIndex().row();
  if (row < 0 || row >= modules_.size()) return;
  try {
    deleteModule(services_.db(), modules_[row].fid);
  } catch (const shell::DbError& error) {
    say(error.text());
  }
  refresh();
}

// Writes the database first and modules_ only after that succeeded. On failure refresh() brings
// the stored value back into the grid, which already shows the rejected text. The row is checked
// again because this call is queued and the list may have become shorter since the edit.
void Tf_modul::saveEdit(int row, int column, const QString& value) {
  if (row < 0 || row >= modules_.size()) return;
  try {
    updateModule(services_.db(), modules_[row].fid, column, value);
  } catch (const shell::DbError& error) {
    say(error.text());
    refresh();
    return;
  }
  Module& module = modules_[row];
  if (column == 0) {
    module.descr = value;
    // The run list is a separate widget with its own copy of the text, so it has to be changed
    // along with the grid.
    if (QListWidgetItem* line = ListBox1->item(row)) line->setText(value);
  } else {
    // The next double click in the run list reads the path from here, so an edited path takes
    // effect without a refill.
    module.fullName = value;
  }
}

// Moves the current cell to the row the search returns; a negative row leaves it where it was.
// Escape is still passed to the search, but the selection is then not touched.
void Tf_modul::DBGrid1KeyPress(const QString& text, bool escape) {
  const int row = shell::gridTypeAhead(*DBGrid1, services_.session.typeAheadText, text, escape);
  if (escape) return;
  // The current column is kept. Without a current cell it is -1, which would make an invalid
  // index, so column 0 is used instead.
  if (row >= 0) DBGrid1->setCurrentIndex(SQL_modul->index(row, std::max(DBGrid1->currentIndex().column(), 0)));
  DBGrid1->selectRow(DBGrid1->currentIndex().row());
}

bool Tf_modul::eventFilter(QObject* watched, QEvent* event) {
  if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // A key the search has taken stops here and never reaches the grid; other keys go on to the
    // base class.
    if (shell::typeAheadKeyPress(*key, [this](const QString& text, bool clear) { DBGrid1KeyPress(text, clear); }))
      return true;
  }
  return FormBase::eventFilter(watched, event);
}

}  // namespace admin

/*
 * Keeps the list of warehouses on screen and lets the user add, rename, delete or pick one. Both
 * ways of opening set the mode and the rights, settle the list's statement, read the rows into the
 * model and show the window; the mode then decides whether a click on a row goes back to a caller
 * through SkladCallers. Changes go to the store first and the list is read again afterwards, so
 * the grid shows what the database holds. Closing the window empties the model, while the
 * statement stays for the next opening.
 */
#include "catalog/ui/sklads.h"

#include "catalog/barcode_store.h"
#include "shell/db_error.h"
#include "shell/model_search.h"
#include "shell/shell_services.h"
#include "shell/ui/default_dialogs.h"
#include "shell/ui/dialog_texts.h"
#include "shell/ui/placement.h"
#include "shell/ui/rows_table_model.h"
#include "shell/ui/type_ahead_keys.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>

namespace catalog {

namespace {

constexpr int kStockformPage = 14;
constexpr int kPickerOffset = 50;

// The order must match the headings given to DBGrid1 in the constructor. ColumnCount stands last,
// so it equals the number of columns, here 4, and is what the model is built with.
enum Column { ColumnFid, ColumnFkod, ColumnFdescr, ColumnFmol, ColumnCount };

}  // namespace

// SQLQuery1 as the grid sees it: the rows read whole, CHAR padding cut off
// for the eye (the stored values compare the same).
class WarehouseListModel : public shell::RowsTableModel<WarehouseRow> {
 public:
  explicit WarehouseListModel(QObject* parent) : RowsTableModel(ColumnCount, parent) {}

  // Only the display role gets a value. Since the padding is cut here and not in the rows, code
  // that takes text through the model gets it trimmed, while rows() still gives the stored form.
  QVariant data(const QModelIndex& index, int role) const override {
    const WarehouseRow* row = rowAt(index);
    if (!row || role != Qt::DisplayRole) return {};
    switch (index.column()) {
      case ColumnFid:
        return QString::number(row->fid);
      case ColumnFkod:
        return withoutPadding(row->fkod);
      case ColumnFdescr:
        return withoutPadding(row->fdescr);
      case ColumnFmol:
        return withoutPadding(row->fmol);
      default:
        return {};
    }
  }
};

Tf_sklad::Tf_sklad(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : shell::FormBase(environment, parent),
      services_(services),
      store_(services.db()),
      callers_(SkladCallers::of(services)),
      listSql_(QStringLiteral("Select * from \"TSKLAD\"")) {
  setWindowTitle(QStringLiteral("Склады"));

  DBGrid1 = add<shell::TDBGrid>(QStringLiteral("DBGrid1"),
                                QStringList{QStringLiteral("ID"), QStringLiteral("Код"), QStringLiteral("Наименование"),
                                            QStringLiteral("Профиль склада")});
  Label1 = add<shell::TLabel>(QStringLiteral("Label1"), QStringLiteral("Наименование склада"));
  Edit1 = add<shell::TEdit>(QStringLiteral("Edit1"));
  Label2 = add<shell::TLabel>(QStringLiteral("Label2"),
                              QStringLiteral("Профиль склада, для временного хранения профиль = reserv"));
  Edit2 = add<shell::TEdit>(QStringLiteral("Edit2"), QStringLiteral(" "));
  SpeedButton1 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton1"), QStringLiteral("Добавить"));
  SpeedButton4 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton4"), QStringLiteral("Изменить"));
  SpeedButton2 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton2"), QStringLiteral("Удалить"));
  SpeedButton7 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton7"));

  // The limits come from the store's own field widths, so the user cannot type more than they
  // allow.
  Edit1->setMaxLength(kWarehouseNameWidth);
  Edit2->setMaxLength(kWarehouseProfileWidth);
  Edit1->setHint(QStringLiteral("Ввести/изменить наименование"));
  Edit2->setHint(
      QStringLiteral("Профиль склада (строитель., сантехн...) Для резервного склада временного хранения = reserv"));
  SpeedButton1->setHint(QStringLiteral("Добавить в базу данных новый склад"));
  SpeedButton4->setHint(QStringLiteral("Записать измененные данные текущего склада"));
  for (shell::TSpeedButton* button : {SpeedButton1, SpeedButton4, SpeedButton2})
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  SpeedButton7->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));

  model_ = new WarehouseListModel(this);
  DBGrid1->setModel(model_);
  DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Whole-row selection belongs to the type-ahead search.
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
  DBGrid1->horizontalHeader()->setSectionsClickable(false);
  DBGrid1->verticalHeader()->hide();
  // The grid's keys pass through eventFilter first, where the type-ahead search can take them.
  DBGrid1->installEventFilter(this);

  progress_ = new QLabel(this);
  progress_->hide();

  auto* layout = new QGridLayout(this);
  layout->addWidget(DBGrid1, 0, 0, 1, 4);
  layout->addWidget(Label1, 1, 0, 1, 4);
  layout->addWidget(Edit1, 2, 0, 1, 4);
  layout->addWidget(Label2, 3, 0, 1, 4);
  layout->addWidget(Edit2, 4, 0, 1, 4);
  layout->addWidget(SpeedButton1, 5, 0);
  layout->addWidget(SpeedButton4, 5, 1);
  layout->addWidget(SpeedButton2, 5, 2);
  layout->addWidget(SpeedButton7, 5, 3, Qt::AlignRight);
  layout->addWidget(progress_, 6, 0, 1, 4);
  resize(560, 420);

  connect(SpeedButton1, &QAbstractButton::clicked, this, &Tf_sklad::SpeedButton1Click);
  connect(SpeedButton4, &QAbstractButton::clicked, this, &Tf_sklad::SpeedButton4Click);
  connect(SpeedButton2, &QAbstractButton::clicked, this, &Tf_sklad::SpeedButton2Click);
  connect(SpeedButton7, &QAbstractButton::clicked, this, &QWidget::close);
  connect(DBGrid1, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
    if (index.isValid()) DBGrid1CellClick(index.row());
  });
  connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    if (index.isValid()) DBGrid1DblClick(index.row());
  });

  // A default that setQuestion can replace; SpeedButton2Click calls it without testing for an
  // empty function, so one must be set before a deletion.
  question_ = shell::yesNoBox(this);

  // Until a menu opening says otherwise, only the rights of the run open the
  // change commands: a picker must not hand a seller the deletion.
  gateChanges(services_.session.rights);
  created();
}

Tf_sklad::~Tf_sklad() = default;

// Rights 4 to 10 enable the three change buttons; 3 and 11 both leave them disabled.
void Tf_sklad::gateChanges(int rights) {
  const bool mayChange = rights > 3 && rights < 11;
  for (shell::TSpeedButton* button : {SpeedButton1, SpeedButton2, SpeedButton4}) button->setEnabled(mayChange);
}

const std::vector<WarehouseRow>& Tf_sklad::rows() const { return model_->rows(); }

// Without a cursor the first row counts as current, so a list that has just been filled still
// gives a row. The pointer leads into the model's own rows and must not be used after the list is
// read again or closed.
const WarehouseRow* Tf_sklad::currentRow() const {
  const int row = DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().row() : 0;
  if (row < 0 || row >= static_cast<int>(rows().size())) return nullptr;
  return &rows()[static_cast<size_t>(row)];
}

bool Tf_sklad::openList() {
  try {
    model_->setRows(store_.list(listSql_));
  } catch (const shell::DbError& error) {
    model_->setRows({});
    say(error.text());
    return false;
  }
  // The cursor goes to the first row after each successful reading, so a position held before an
  // add, a rename or a deletion is not restored.
  if (!rows().empty()) DBGrid1->setCurrentIndex(model_->index(0, ColumnFid));
  return true;
}

void Tf_sklad::closeList() { model_->setRows({}); }

void Tf_sklad::openFromMenu(int rights, QPoint mainWindowTopLeft) {
  gateChanges(rights);
  pickerMode_ = false;
  move(mainWindowTopLeft.x(), mainWindowTopLeft.y() + shell::kMenuOffset);
  setListSql(warehouseMenuListSql());
  // A list that does not open still leaves the window to show; the reason is told.
  openList();
  show();
}

// The code and the caller are stored before the window shows, because a click on a row needs them
// to find its way back. A code without a rule still opens the picker, only without the ordered
// list and the focus steps.
void Tf_sklad::showForCaller(int code, QWidget* caller) {
  const SkladCallerRule* rule = skladCallerRule(code);
  callers_.store(services_.session, code, caller);
  pickerMode_ = true;
  gateChanges(services_.session.rights);
  // Without a caller the window stays where it was last placed.
  if (caller) move(caller->x(), caller->y() + kPickerOffset);
  // For other rules the statement of the previous opening stays in force, for example the one
  // openFromMenu set.
  if (rule && rule->list == CallerList::OrderedByName) setListSql(warehouseOrderedListSql());
  openList();
  show();
  if (rule && rule->focusPicker) {
    raise();
    activateWindow();
    DBGrid1->setFocus();
  }
}

void Tf_sklad::SpeedButton1Click() {
  AddResult result;
  try {
    result = store_.add(Edit1->text(), Edit2->text());
  } catch (const shell::DbError&) {
    // A database failure is turned into a refused addition, so the one test below covers both
    // cases.
    result.status = AddStatus::EmptyName;
  }
  // Whatever kept the warehouse out, the window has one word for it.
  if (result.status != AddStatus::Added) {
    say(services_.messages.mess(kStockformPage, 1));
    return;
  }
  openList();
  DBGrid1->resizeColumnsToContents();
}

// Writes the two edit fields into the row under the cursor. DBGrid1DblClick fills those fields
// from a row, but the row that is changed is the current one at the time of this click, found
// through its key.
void Tf_sklad::SpeedButton4Click() {
  const WarehouseRow* row = currentRow();
  if (!row) return;
  // A rename that does not go through is passed over without a message and
  // the list stays as it was.
  try {
    if (!store_.rename(row->fid, Edit1->text(), Edit2->text())) return;
  } catch (const shell::DbError&) {
    return;
  }
  openList();
}

void Tf_sklad::SpeedButton2Click() {
  const WarehouseRow* row = currentRow();
  if (!row) return;
  // The key is copied before the question, because a box runs the event loop and the list may be
  // read again meanwhile, which would leave the row pointer dangling.
  const int key = row->fid;
  if (!question_(services_.messages.mess(kStockformPage, 4), services_.messages.mess(kStockformPage, 3))) return;

  // No box between the steps: a modal box runs the event loop, and another
  // window's timer could commit the half-done deletion meanwhile.
  progress_->show();
  try {
    store_.removeWithData(key, [this](int step) {
      progress_->setText(QString::number(step));
      // The deletion runs in this same thread, so the event loop cannot paint the label; setText
      // alone would show nothing until the work is over.
      progress_->repaint();
    });
  } catch (const shell::DbError& error) {
    progress_->hide();
    say(QStringLiteral("Склад не удален, данные не изменены.\n") + error.text());
    // The list is read again after a failure too, so the grid shows the state the database is in
    // now.
    openList();
    return;
  }
  progress_->hide();
  openList();
}

void Tf_sklad::DBGrid1CellClick(int row) {
  if (!pickerMode_ || row < 0 || row >= static_cast<int>(rows().size())) return;
  // A copy, so the choice does not depend on the model's rows while the caller's write-back runs;
  // that code may do anything with this window.
  const WarehouseRow chosen = rows()[static_cast<size_t>(row)];
  ChoiceResult result;
  try {
    result = callers_.choose(services_.session, chosen);
  } catch (const shell::DbError& error) {
    // The caller's query did not reopen: the picker stays for another try.
    say(error.text());
    return;
  }
  // Only a choice that was written back closes the picker; with another outcome it stays open for
  // the next click.
  if (result.outcome != ChoiceOutcome::WrittenBack) return;
  // The picker closes before the caller is raised, so the caller ends up in front with the focus.
  // The cast gives null for a target that is not a widget, and then the focus step is skipped.
  close();
  if (auto* caller = qobject_cast<QWidget*>(result.target); caller && result.rule && result.rule->focusCaller) {
    caller->raise();
    caller->activateWindow();
  }
}

// Copies name and profile into the edit fields through the model, so they arrive without the
// padding and a rename does not write the trailing blanks back.
void Tf_sklad::DBGrid1DblClick(int row) {
  if (row < 0 || row >= static_cast<int>(rows().size())) return;
  const QModelIndex index = model_->index(row, ColumnFdescr);
  Edit1->setText(model_->data(index, Qt::DisplayRole).toString());
  Edit2->setText(model_->data(index.siblingAtColumn(ColumnFmol), Qt::DisplayRole).toString());
}

// The column is noted before the search and used again after it, so the cursor moves only between
// rows. When nothing matches the cursor stays. The typed text lives in the session, which the
// goods window's grid uses as well.
void Tf_sklad::typeAhead(const QString& text) {
  const int column = DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().column() : ColumnFid;
  if (const int row = shell::gridTypeAhead(*DBGrid1, services_.session.typeAheadText, text, false, ColumnFid); row >= 0)
    DBGrid1->setCurrentIndex(model_->index(row, column));
}

bool Tf_sklad::eventFilter(QObject* watched, QEvent* event) {
  if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const auto typed = [this](const QString& text, bool clear) {
      if (!clear) return typeAhead(text);
      services_.session.typeAheadText.clear();
      DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    };
    // True keeps the key from the grid, which would otherwise run its own keyboard search on it.
    if (shell::typeAheadKeyPress(*key, typed)) return true;
  }
  return shell::FormBase::eventFilter(watched, event);
}

// Only the rows are dropped. The list statement and the mode stay until the next opening sets
// them.
void Tf_sklad::closeEvent(QCloseEvent* event) {
  closeList();
  shell::FormBase::closeEvent(event);
}

}  // namespace catalog

/*
 * Shows the counterparties as a list beside an edit form and lets the user add, change, mark as
 * deleted, restore, filter, sort and import them. A mode (browsing, adding or changing) and the
 * key of the edited row decide whether the edits take typing and which store button shows. List
 * reads pass through loadList, which replaces the rows, picks the current one and then reads its
 * full record into the edits. Sorting, filtering, importing, closing and leaving the row first
 * give up a pending edit through dropPending. While the code itself rearranges the rows, moving_
 * keeps the grid's row signal from acting on half-finished states.
 */
#include "catalog/ui/kontragent.h"

#include "catalog/firm_import.h"
#include "shell/model_search.h"
#include "shell/shell_services.h"
#include "shell/ui/default_dialogs.h"
#include "shell/ui/dialog_texts.h"
#include "shell/ui/type_ahead_keys.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include "shell/ui/rows_table_model.h"

namespace catalog {

namespace {

constexpr int kFirmsPage = 32;
// The grid's columns and the TFIRM fields they show, for sorting.
const QStringList kGridFields{QStringLiteral("FSHORTNAME")};

// Fills in the standard boxes for the callbacks the caller left empty, so the handlers call
// confirm and chooseFile without testing them. A callback that was supplied is kept as it is.
FirmsDialogs withDefaults(FirmsDialogs dialogs, QWidget* parent) {
  if (!dialogs.confirm) dialogs.confirm = shell::yesNoBox(parent);
  if (!dialogs.chooseFile) dialogs.chooseFile = shell::chosenFile;
  return dialogs;
}

}  // namespace

// The list as the grid shows it: the rows read by the list statement, plus
// the new row while one is being added.
class FirmListModel : public shell::RowsTableModel<FirmListRow> {
 public:
  explicit FirmListModel(QObject* parent) : RowsTableModel(static_cast<int>(kGridFields.size()), parent) {}

  QVariant data(const QModelIndex& index, int role) const override {
    const FirmListRow* row = rowAt(index);
    if (!row || role != Qt::DisplayRole) return {};
    return row->shortName;
  }

  // Gives null for a row outside the list, including the -1 that rowOf and an invalid grid index
  // produce; the callers test for null instead of checking ranges.
  const FirmListRow* at(int row) const { return rowAt(index(row, 0)); }
  // Searches from the top and gives -1 when the key is not listed, for instance because the
  // present filter leaves it out. The result can go straight into at(), remove() or setName(),
  // which accept -1.
  int rowOf(qint64 fid) const {
    for (size_t i = 0; i < rows().size(); ++i)
      if (rows()[i].fid == fid) return static_cast<int>(i);
    return -1;
  }
  int append(const FirmListRow& row) {
    // The position is taken before the row is added: with 5 rows the new one becomes row 5. The
    // view has to hear of the insertion before and after the vector changes, or its indexes no
    // longer match the rows.
    const int position = rowCount();
    beginInsertRows({}, position, position);
    rowsToChange().push_back(row);
    endInsertRows();
    return position;
  }
  void remove(int row) {
    // A row that is not there is skipped, so giving up an added row needs no check of its own.
    if (!at(row)) return;
    beginRemoveRows({}, row, row);
    rowsToChange().erase(rowsToChange().begin() + row);
    endRemoveRows();
  }
  // Changes the shown name in the list's copy and repaints that cell; the database is not touched.
  // It serves both the live echo of typing and the return to the stored name.
  void setName(int row, const QString& name) {
    if (!at(row)) return;
    rowsToChange()[static_cast<size_t>(row)].shortName = name;
    emit dataChanged(index(row, 0), index(row, 0));
  }
};

// Builds the window in a fixed order: widgets, layout, model, then the signal connections, which
// need the widgets and the model to exist. The list stays empty until openFromMenu or another
// reload reads it.
Tf_firms::Tf_firms(const shell::FormEnvironment& environment, shell::ShellServices& services, FirmsDialogs dialogs,
                   QWidget* parent)
    : FormBase(environment, parent), services_(services), dialogs_(withDefaults(std::move(dialogs), this)) {
  setWindowTitle(QStringLiteral("Фирмы"));
  resize(900, 620);

  DBGrid1 = add<shell::TDBGrid>("DBGrid1", QStringList{QStringLiteral("Наименование")});
  DBGrid1->setHint(QStringLiteral("Используйте меню правой кнопки мышки"));
  Label1 = add<shell::TLabel>("Label1", QStringLiteral("Код контрагента"));
  DBEdit15 = add<shell::TDBEdit>("DBEdit15");
  Label2 = add<shell::TLabel>("Label2", QStringLiteral("Наименование фирмы,   полное фирмы или магазина"));
  DBEdit1 = add<shell::TDBEdit>("DBEdit1");
  DBEdit1->setHint(QStringLiteral("Наименование юридического лица"));
  DBEdit2 = add<shell::TDBEdit>("DBEdit2");
  DBEdit2->setHint(QStringLiteral("Полное наименование.Для своей фирмы пишем наименование магазина"));
  Label3 = add<shell::TLabel>("Label3", QStringLiteral("Признак контрагента"));
  ComboBox1 = add<shell::TComboBox>("ComboBox1", firmKindItems());
  DBEdit16 = add<shell::TDBEdit>("DBEdit16");
  Label4 = add<shell::TLabel>("Label4", QStringLiteral("Адрес  фирмы или магазина"));
  Label5 = add<shell::TLabel>("Label5", QStringLiteral("тлф. или е-мэйл покупателя"));
  DBEdit3 = add<shell::TDBEdit>("DBEdit3");
  DBEdit3->setHint(QStringLiteral("Для своей фирмы пишем адрес магазина, для розн. покупателя - тлф. или е-мэйл"));
  Label6 = add<shell::TLabel>("Label6", QStringLiteral("ИНН"));
  DBEdit4 = add<shell::TDBEdit>("DBEdit4");
  Label7 = add<shell::TLabel>("Label7", QStringLiteral("КПП"));
  DBEdit5 = add<shell::TDBEdit>("DBEdit5");
  Label8 = add<shell::TLabel>("Label8", QStringLiteral("БИК"));
  DBEdit6 = add<shell::TDBEdit>("DBEdit6");
  Label9 = add<shell::TLabel>("Label9", QStringLiteral("Банк"));
  DBEdit7 = add<shell::TDBEdit>("DBEdit7");
  Label10 = add<shell::TLabel>("Label10", QStringLiteral("Корр.счет"));
  DBEdit8 = add<shell::TDBEdit>("DBEdit8");
  Label11 = add<shell::TLabel>("Label11", QStringLiteral("Расч.счет"));
  DBEdit9 = add<shell::TDBEdit>("DBEdit9");
  Label12 = add<shell::TLabel>("Label12", QStringLiteral("ИП ОГРН"));
  DBEdit10 = add<shell::TDBEdit>("DBEdit10");
  Label13 = add<shell::TLabel>("Label13", QStringLiteral("Свидетельство серия"));
  DBEdit11 = add<shell::TDBEdit>("DBEdit11");
  Label14 = add<shell::TLabel>("Label14", QStringLiteral("Свидетельство номер"));
  DBEdit12 = add<shell::TDBEdit>("DBEdit12");
  Label15 = add<shell::TLabel>("Label15", QStringLiteral("Кем выдано"));
  DBEdit13 = add<shell::TDBEdit>("DBEdit13");
  Label16 = add<shell::TLabel>("Label16", QStringLiteral("Дата выдачи"));
  DBEdit14 = add<shell::TDBEdit>("DBEdit14");
  Label17 = add<shell::TLabel>("Label17", QStringLiteral("% скидки при покупке"));
  DBEdit17 = add<shell::TDBEdit>("DBEdit17");
  DBEdit17->setHint(QStringLiteral("Предназначено для \"скидочных\" дней"));
  SpeedButton4 = add<shell::TSpeedButton>("SpeedButton4", QStringLiteral("Внести  новую запись в БД"));
  SpeedButton6 = add<shell::TSpeedButton>("SpeedButton6", QStringLiteral("Изменить запись в БД"));
  SpeedButton5 = add<shell::TSpeedButton>("SpeedButton5");
  OpenDialog1 = add<shell::TOpenDialog>("OpenDialog1", QStringLiteral("Файл БД ВК1|VK.FDB"));
  OpenDialog1->setFileName(QStringLiteral("VK.FDB"));
  MenuItem1 = add<shell::TMenuItem>("MenuItem1", QStringLiteral("Добавить"));
  MenuItem3 = add<shell::TMenuItem>("MenuItem3", QStringLiteral("Изменить"));
  MenuItem5 = add<shell::TMenuItem>("MenuItem5", QStringLiteral("Удалить запись"));
  MenuItem2 = add<shell::TMenuItem>("MenuItem2", QStringLiteral("Показать удаленные"));
  MenuItem4 = add<shell::TMenuItem>("MenuItem4", QStringLiteral("Загрузить из ВК1"));
  MenuItem6 = add<shell::TMenuItem>("MenuItem6", QStringLiteral("\"Поставщики\""));
  MenuItem7 = add<shell::TMenuItem>("MenuItem7", QStringLiteral("\"Покупатели\""));
  MenuItem8 = add<shell::TMenuItem>("MenuItem8", QStringLiteral("Фильтр \"Наши\""));
  MenuItem9 = add<shell::TMenuItem>("MenuItem9", QStringLiteral("Отменить удаление"));

  // Layout: the list on the left, the record on the right.
  auto* record = new QGridLayout;
  int line = 0;
  // Puts a label in column 0 and its field across columns 1 and 2, then moves to the next line.
  // The counter goes up with the field, after the label has used it, so both land on the same
  // line.
  const auto put = [&](QWidget* label, QWidget* field) {
    record->addWidget(label, line, 0);
    record->addWidget(field, line++, 1, 1, 2);
  };
  put(Label1, DBEdit15);
  record->addWidget(Label2, line++, 0, 1, 3);
  record->addWidget(DBEdit1, line++, 0, 1, 3);
  record->addWidget(DBEdit2, line++, 0, 1, 3);
  // The label, the box and the edit for the kind share one line, so the counter goes up with the
  // last of the three.
  record->addWidget(Label3, line, 0);
  record->addWidget(ComboBox1, line, 1);
  record->addWidget(DBEdit16, line++, 2);
  record->addWidget(Label4, line++, 0, 1, 3);
  record->addWidget(Label5, line++, 0, 1, 3);
  record->addWidget(DBEdit3, line++, 0, 1, 3);
  put(Label6, DBEdit4);
  put(Label7, DBEdit5);
  put(Label8, DBEdit6);
  put(Label9, DBEdit7);
  put(Label10, DBEdit8);
  put(Label11, DBEdit9);
  put(Label12, DBEdit10);
  put(Label13, DBEdit11);
  put(Label14, DBEdit12);
  put(Label15, DBEdit13);
  put(Label16, DBEdit14);
  put(Label17, DBEdit17);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(SpeedButton4);
  buttons->addWidget(SpeedButton6);
  buttons->addStretch();
  buttons->addWidget(SpeedButton5);
  auto* right = new QVBoxLayout;
  right->addLayout(record);
  right->addStretch();
  right->addLayout(buttons);
  auto* main = new QHBoxLayout(this);
  main->addWidget(DBGrid1, 1);
  main->addLayout(right, 1);

  model_ = new FirmListModel(this);
  DBGrid1->setModel(model_);
  DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
  DBGrid1->horizontalHeader()->setStretchLastSection(true);
  DBGrid1->horizontalHeader()->setSectionsClickable(true);
  DBGrid1->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  // With this policy the grid's own actions form its context menu, in the order in which they are
  // added below.
  DBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
  for (QAction* item :
       {MenuItem1, MenuItem3, MenuItem5, MenuItem2, MenuItem4, MenuItem6, MenuItem7, MenuItem8, MenuItem9})
    DBGrid1->addAction(item);
  DBGrid1->installEventFilter(this);
  // Undoing a deletion is offered in the deleted view; MenuItem2Click shows and hides this entry
  // together with that view.
  MenuItem9->setVisible(false);
  SpeedButton4->hide();
  SpeedButton6->hide();
  SpeedButton5->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
  DBEdit15->setReadOnly(true);
  // No edit takes more than its column holds: the database would refuse it.
  const QList<shell::TDBEdit*> edits = recordEdits();
  const std::vector<FirmTextColumn>& columns = firmTextColumns();
  // Widths and edits are paired by position, so firmTextColumns() must keep the order of
  // recordEdits() and must not be longer than it.
  for (size_t i = 0; i < columns.size(); ++i) edits[static_cast<int>(i)]->setMaxLength(columns[i].width);
  ComboBox1->setCurrentIndex(-1);
  setEditing(false);

  // The connection has to follow setModel: the grid gets a new selection model there, and a
  // connection made to an earlier one would not report the row changes.
  connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) { currentRowChanged(current.row()); });
  connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &Tf_firms::DBGrid1TitleClick);
  // A click in the grid ends a running type-ahead search, as the clear flag does from the
  // keyboard.
  connect(DBGrid1, &QAbstractItemView::clicked, this, [this] { DBGrid1KeyPress({}, true); });
  // textEdited comes from the user's typing and not from setText, so filling the edits for another
  // row does not rename anything in the list. The row is found by key, and the name appears
  // trimmed as it is typed.
  connect(DBEdit1, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (mode_ != Mode::Browse) model_->setName(model_->rowOf(editedFid_), text.trimmed());
  });
  connect(ComboBox1, &QComboBox::activated, this, &Tf_firms::ComboBox1Select);
  connect(SpeedButton4, &QToolButton::clicked, this, &Tf_firms::SpeedButton4Click);
  connect(SpeedButton6, &QToolButton::clicked, this, &Tf_firms::SpeedButton6Click);
  connect(SpeedButton5, &QToolButton::clicked, this, &QWidget::close);
  connect(MenuItem1, &QAction::triggered, this, &Tf_firms::MenuItem1Click);
  connect(MenuItem3, &QAction::triggered, this, &Tf_firms::MenuItem3Click);
  connect(MenuItem5, &QAction::triggered, this, &Tf_firms::MenuItem5Click);
  connect(MenuItem2, &QAction::triggered, this, &Tf_firms::MenuItem2Click);
  connect(MenuItem4, &QAction::triggered, this, &Tf_firms::MenuItem4Click);
  connect(MenuItem6, &QAction::triggered, this, &Tf_firms::MenuItem6Click);
  connect(MenuItem7, &QAction::triggered, this, &Tf_firms::MenuItem7Click);
  connect(MenuItem8, &QAction::triggered, this, &Tf_firms::MenuItem8Click);
  connect(MenuItem9, &QAction::triggered, this, &Tf_firms::MenuItem9Click);

  created();
  // Kept because a type-ahead search replaces the title; clearing the search puts this text back.
  caption_ = windowTitle();
}

Tf_firms::~Tf_firms() = default;

QString Tf_firms::firmsMessage(int number) const { return services_.messages.mess(kFirmsPage, number); }

int Tf_firms::rowCount() const { return model_->rowCount(); }

// Gives nullopt for an empty list or a grid without a current row. While a row is being added this
// is the key of that new row, which the database does not hold yet.
std::optional<qint64> Tf_firms::currentFid() const {
  const FirmListRow* row = model_->at(DBGrid1->currentIndex().row());
  return row ? std::optional<qint64>(row->fid) : std::nullopt;
}

// Gives false and leaves the grid where it is when the key is not in the present list. A
// successful move runs currentRowChanged, so it also gives up a pending edit on another row.
bool Tf_firms::locate(qint64 fid) {
  const int row = model_->rowOf(fid);
  if (row < 0) return false;
  DBGrid1->setCurrentIndex(model_->index(row, 0));
  return true;
}

// --- the record's edits ---

QList<shell::TDBEdit*> Tf_firms::recordEdits() const {
  // This order is shared with editTexts, showTexts and the column widths, and all four have to
  // change together. DBEdit15 is left out because it shows the key, which the user cannot type;
  // after DBEdit14 the list goes on with DBEdit16 (kind) and DBEdit17 (discount).
  return {DBEdit1, DBEdit2,  DBEdit3,  DBEdit4,  DBEdit5,  DBEdit6,  DBEdit7,  DBEdit8,
          DBEdit9, DBEdit10, DBEdit11, DBEdit12, DBEdit13, DBEdit14, DBEdit16, DBEdit17};
}

FirmTexts Tf_firms::editTexts() const {
  // The members of FirmTexts are filled by position, so their declared order counts here. Swapping
  // two entries would still compile and would store one field's text in another.
  return {DBEdit1->text(),  DBEdit2->text(),  DBEdit3->text(),  DBEdit4->text(),  DBEdit5->text(),  DBEdit6->text(),
          DBEdit7->text(),  DBEdit8->text(),  DBEdit9->text(),  DBEdit10->text(), DBEdit11->text(), DBEdit12->text(),
          DBEdit13->text(), DBEdit14->text(), DBEdit16->text(), DBEdit17->text()};
}

void Tf_firms::showTexts(const FirmTexts& t) {
  // Lists the texts in the order of recordEdits(), since the loop below pairs them by index.
  const QStringList texts{t.shortName, t.fullName, t.address, t.inn,     t.kpp,      t.bik,      t.bank, t.corDep,
                          t.rasDep,    t.ipOgrn,   t.ipSvSer, t.ipSvNum, t.ipSvGive, t.ipSvDate, t.kind, t.discount};
  const QList<shell::TDBEdit*> edits = recordEdits();
  for (int i = 0; i < edits.size(); ++i) {
    edits[i]->setText(texts[i]);
    // setText leaves the cursor at the end; moving it back shows a long text from its beginning.
    edits[i]->setCursorPosition(0);
  }
}

// The edits take typing only while a row is added or changed; otherwise
// they show the current row.
void Tf_firms::setEditing(bool editing) {
  for (shell::TDBEdit* edit : recordEdits()) edit->setReadOnly(!editing);
}

void Tf_firms::showCurrentRow() {
  const FirmListRow* row = model_->at(DBGrid1->currentIndex().row());
  if (!row) {
    DBEdit15->clear();
    showTexts({});
    return;
  }
  DBEdit15->setText(QString::number(row->fid));
  std::optional<FirmRecord> record;
  try {
    // The list rows carry just a few fields, so the full record is read each time a row is shown.
    // A successful read rearms the error box for the next failure.
    record = readFirm(services_.db(), row->fid);
    detailsFailureShown_ = false;
  } catch (const shell::DbError& error) {
    // The list stays usable and the details are read again on the next move;
    // one box for a run of failures, not one for every row the arrows pass.
    if (!detailsFailureShown_) say(error.text());
    detailsFailureShown_ = true;
  }
  // After a failed read, or when the record is gone, the edits are emptied, so that the previous
  // row's details do not stand under this row's key.
  showTexts(record ? firmTexts(*record) : FirmTexts{});
  // A record without a kind leaves the box as it was. The box's value matters beyond display:
  // MenuItem1Click and MenuItem4Click take it as the kind for new and imported rows.
  if (record && record->kind) ComboBox1->setCurrentIndex(*record->kind);
}

void Tf_firms::currentRowChanged(int row) {
  // Set while the code itself changes rows or the current index. Without it, those moves would
  // read records needlessly or treat a row being rearranged as one the user has left.
  if (moving_) return;
  // Leaving the row being added or changed gives it up: nothing typed there
  // may end up on another row.
  if (mode_ != Mode::Browse) {
    const FirmListRow* current = model_->at(row);
    // Landing on the edited row itself is not leaving it, so the typing goes on.
    if (current && current->fid == editedFid_) return;
    dropPending();  // shows the row the list moved to
    return;
  }
  showCurrentRow();
}

// --- the list ---

void Tf_firms::loadList(std::optional<qint64> fid) {
  // The read comes before any change to the grid: if it throws, the old rows and the current
  // position are still in place.
  std::vector<FirmListRow> rows = readFirmList(services_.db(), listQuery_);
  moving_ = true;
  model_->setRows(std::move(rows));
  // With key 42 at row 3 the grid goes to row 3; without a key, or with one the new list lacks, it
  // goes to row 0.
  const int row = fid ? model_->rowOf(*fid) : -1;
  if (model_->rowCount() > 0) DBGrid1->setCurrentIndex(model_->index(row >= 0 ? row : 0, 0));
  moving_ = false;
  // The row signal was ignored during the swap, so the edits are filled here, once. This also
  // clears them when the list came back empty.
  showCurrentRow();
}

// The variant for handlers that go on after a failed read: the error is shown and the old list
// stays. openFromMenu calls loadList directly because it shows a message of its own.
void Tf_firms::reload(std::optional<qint64> fid) {
  try {
    loadList(fid);
  } catch (const shell::DbError& error) {
    say(error.text());
  }
}

void Tf_firms::switchList(FirmListFilter filter) {
  dropPending();
  // A whole new query replaces the old one, so the filters do not add up and a sort field chosen
  // by a title click is reset too.
  listQuery_ = FirmListQuery{filter};
  // The key is taken after dropPending, so it cannot be that of a new row just given up. The same
  // counterparty stays current if the new filter still lists it.
  reload(currentFid());
}

// Gives up the row being added or changed.
void Tf_firms::dropPending() {
  if (mode_ == Mode::Browse) return;
  // The mode and key are copied and reset before the rows change, so the form already counts as
  // browsing when showCurrentRow runs at the end. In browsing mode the method has returned above,
  // which lets callers use it freely.
  const Mode was = mode_;
  const qint64 fid = editedFid_;
  mode_ = Mode::Browse;
  editedFid_ = 0;
  SpeedButton4->hide();
  SpeedButton6->hide();
  setEditing(false);
  moving_ = true;
  // An added row exists in the grid alone and is simply taken out again; a changed row stays and
  // gets its old name back.
  if (was == Mode::Adding) model_->remove(model_->rowOf(fid));
  // The grid followed the typing; a change given up shows the stored name again.
  if (was == Mode::Changing) model_->setName(model_->rowOf(fid), storedName_);
  moving_ = false;
  showCurrentRow();
}

bool Tf_firms::openFromMenu(int rights, QPoint mainWindowTopLeft) {
  // Rights 4 to 10 allow changes; 3 and 11 do not. applyRights uses the same range, so the two
  // have to be kept alike.
  const bool mayChange = rights > 3 && rights < 11;
  for (QAction* item : {MenuItem1, MenuItem3, MenuItem4, MenuItem5, MenuItem9}) item->setEnabled(mayChange);
  move(mainWindowTopLeft.x(), mainWindowTopLeft.y() + 35);
  show();
  raise();
  activateWindow();
  // An edit left from an earlier use of the window is given up before the list returns to its
  // opening filter.
  dropPending();
  SpeedButton4->hide();
  SpeedButton6->hide();
  listQuery_ = FirmListQuery{FirmListFilter::AllButDeleted};
  try {
    loadList();
  } catch (const shell::DbError&) {
    // Reached when the list itself cannot be read. A failure to read the current row's details is
    // handled in showCurrentRow and still counts as opened.
    say(services_.messages.mainform(14));
    return false;
  }
  return true;
}

void Tf_firms::applyRights(int rights) {
  const bool mayChange = rights > 3 && rights < 11;
  for (QAction* item : {MenuItem1, MenuItem3, MenuItem4, MenuItem5, MenuItem9}) item->setEnabled(mayChange);
  // Looking at the deleted rows has no upper limit: with rights 11 this entry works while the
  // changing ones are disabled.
  MenuItem2->setEnabled(rights > 3);
}

// --- adding and changing ---

void Tf_firms::MenuItem1Click() {
  if (!MenuItem1->isEnabled()) return;
  dropPending();
  qint64 fid = 0;
  try {
    // The key is fetched before anything changes on the form, so a failure leaves the plain
    // browsing state.
    fid = nextFirmKey(services_.db());
  } catch (const shell::DbError&) {
    return;  // the adding steps end without a message
  }
  mode_ = Mode::Adding;
  editedFid_ = fid;
  const QString name = firmsMessage(2);
  moving_ = true;
  // The row is put at the end of the list with its key as the code as well: key 57 gives the code
  // "57". moving_ covers the step so that the grid's move to it does not trigger a read of a
  // record not yet stored.
  const int row = model_->append({fid, QString::number(fid), name, std::nullopt});
  DBGrid1->setCurrentIndex(model_->index(row, 0));
  moving_ = false;
  // The box always shows a kind while adding, and the new row takes it
  // unless another one is chosen.
  if (ComboBox1->currentIndex() < 0) ComboBox1->setCurrentIndex(Supplier);
  FirmTexts texts;
  texts.shortName = name;
  // Setting the box from code does not run ComboBox1Select, so the kind is written into the texts
  // here.
  texts.kind = QString::number(ComboBox1->currentIndex());
  texts.discount = QStringLiteral("0");
  DBEdit15->setText(QString::number(fid));
  showTexts(texts);
  setEditing(true);
  SpeedButton4->show();
  SpeedButton6->hide();
  DBEdit1->setFocus();
  // The name is a placeholder from the messages; with it selected, the first key typed replaces
  // it.
  DBEdit1->selectAll();
}

void Tf_firms::SpeedButton4Click() {
  if (mode_ != Mode::Adding) return;
  // Declining leaves the new row and everything typed in place, still in adding mode.
  if (!dialogs_.confirm(firmsMessage(15), firmsMessage(14))) return;
  FirmTexts texts = editTexts();
  // An emptied kind edit falls back on the box, and on 0 if the box shows nothing (index -1).
  if (texts.kind.trimmed().isEmpty()) texts.kind = QString::number(std::max(ComboBox1->currentIndex(), 0));
  QString problem;
  std::optional<FirmRecord> record = parseFirmTexts(texts, &problem);
  if (!record) {
    say(QStringLiteral("Error-") + problem);
    return;
  }
  // Stored under the key shown while typing, so the code the operator saw is
  // the code documents will carry.
  record->fid = editedFid_;
  record->fobject = QString::number(editedFid_);
  try {
    insertFirm(services_.db(), *record);
  } catch (const shell::DbError&) {
    // Without a message, as the register always did; the row and its store
    // button stay for another try.
    return;
  }
  const qint64 fid = editedFid_;
  // Browsing has to be restored once the row is stored: in adding mode, the next move to another
  // row would take it out of the list as given up.
  mode_ = Mode::Browse;
  editedFid_ = 0;
  setEditing(false);
  say(firmsMessage(16));
  SpeedButton4->hide();
  reload(fid);
  emit counterpartiesChanged();
}

void Tf_firms::MenuItem3Click() {
  if (!MenuItem3->isEnabled() || mode_ == Mode::Adding) return;
  // Starting over: the grid first gets the stored name back from what was typed.
  dropPending();
  const std::optional<qint64> fid = currentFid();
  if (!fid) return;
  std::optional<FirmRecord> record;
  try {
    // The record is read afresh, so editing starts from what the database holds now and not from
    // what the edits happened to show. If it is gone, nothing opens.
    record = readFirm(services_.db(), *fid);
  } catch (const shell::DbError& error) {
    say(QStringLiteral("Error-") + error.text());
    return;
  }
  if (!record) return;
  mode_ = Mode::Changing;
  editedFid_ = *fid;
  const FirmListRow* listed = model_->at(model_->rowOf(*fid));
  // Kept for dropPending, because typing overwrites the name in the list row.
  storedName_ = listed ? listed->shortName : QString();
  FirmTexts texts = firmTexts(*record, true);
  if (texts.discount.isEmpty()) texts.discount = QStringLiteral("0");
  showTexts(texts);
  setEditing(true);
  SpeedButton6->show();
  SpeedButton4->hide();
}

void Tf_firms::SpeedButton6Click() {
  if (mode_ != Mode::Changing) return;
  const qint64 fid = editedFid_;
  QString problem;
  const FirmTexts texts = editTexts();
  // A text that cannot be parsed ends the attempt before the database is touched; changing mode
  // and the typed texts remain.
  std::optional<FirmRecord> record = parseFirmTexts(texts, &problem);
  if (!record) {
    say(QStringLiteral("Error-") + problem);
    return;
  }
  record->fid = fid;
  bool changed = false;
  try {
    changed = updateFirm(services_.db(), *record);
  } catch (const shell::DbError&) {
    // What was typed stays in the edits, to be put right and stored again.
    say(firmChangeFailureText(texts, fid));
    return;
  }
  mode_ = Mode::Browse;
  editedFid_ = 0;
  setEditing(false);
  SpeedButton6->hide();
  // updateFirm can succeed without finding the row. The user is then told the key was not found,
  // and the other windows get no change signal; in both cases editing ends and the list is read
  // again.
  if (changed) {
    say(firmsMessage(1));
    emit counterpartiesChanged();
  } else {
    say(QStringLiteral("Error-") + QStringLiteral("Контрагент %1 не найден в базе данных").arg(fid));
  }
  reload(fid);
}

void Tf_firms::ComboBox1Select(int index) {
  // While browsing, a choice in the box does not alter the shown record. While editing, the index
  // becomes the text of DBEdit16, which is what gets stored: entry 2 gives "2".
  if (mode_ == Mode::Browse || index < 0) return;
  DBEdit16->setText(QString::number(index));
}

// --- deleting, the deleted view and the filters ---

void Tf_firms::MenuItem5Click() {
  if (!MenuItem5->isEnabled()) return;
  // The new row is not in the database yet: deleting it is giving it up.
  if (mode_ == Mode::Adding) {
    dropPending();
    return;
  }
  // The key is taken before the question and before dropPending, so the row confirmed is the row
  // marked. Declining leaves a change in progress untouched.
  const std::optional<qint64> fid = currentFid();
  if (!fid) return;
  if (!dialogs_.confirm(firmsMessage(8), firmsMessage(7))) return;
  dropPending();
  try {
    markFirmDeleted(services_.db(), *fid);
  } catch (const shell::DbError&) {
    return;  // ends without a message; the row keeps its kind
  }
  // Goes back to the same row if the present filter still lists it, otherwise to the first row.
  reload(fid);
}

void Tf_firms::MenuItem2Click() {
  if (!MenuItem2->isEnabled()) return;
  deletedShown_ = !deletedShown_;
  MenuItem9->setVisible(deletedShown_);
  MenuItem2->setText(firmsMessage(deletedShown_ ? 3 : 4));
  switchList(deletedShown_ ? FirmListFilter::Deleted : FirmListFilter::AllButDeleted);
}

void Tf_firms::MenuItem9Click() {
  if (!MenuItem9->isEnabled()) return;
  const std::optional<qint64> fid = currentFid();
  if (!fid) return;
  dropPending();
  bool restored = false;
  try {
    restored = restoreFirm(services_.db(), *fid);
  } catch (const shell::DbError&) {
    return;  // ends without a message; the row stays deleted
  }
  // The list is read again before the message, so the box appears over the updated list; the
  // message is left out when restoreFirm reports nothing restored.
  reload(fid);
  if (restored) say(firmsMessage(17));
}

void Tf_firms::MenuItem6Click() {
  suppliersOnly_ = !suppliersOnly_;
  MenuItem6->setText(firmsMessage(suppliersOnly_ ? 10 : 9));
  switchList(suppliersOnly_ ? FirmListFilter::Suppliers : FirmListFilter::AllButDeleted);
}

void Tf_firms::MenuItem7Click() {
  buyersOnly_ = !buyersOnly_;
  MenuItem7->setText(firmsMessage(buyersOnly_ ? 10 : 11));
  switchList(buyersOnly_ ? FirmListFilter::Buyers : FirmListFilter::AllButDeleted);
}

void Tf_firms::MenuItem8Click() {
  ownOnly_ = !ownOnly_;
  MenuItem8->setText(firmsMessage(ownOnly_ ? 13 : 12));
  switchList(ownOnly_ ? FirmListFilter::OwnFirms : FirmListFilter::AllButDeleted);
}

// --- import ---

void Tf_firms::MenuItem4Click() {
  if (!MenuItem4->isEnabled()) return;
  dropPending();
  const QString path = dialogs_.chooseFile(*OpenDialog1);
  // An empty path means the file choice was cancelled; the list and its filter stay as they were.
  if (path.isEmpty()) return;
  // The kind box's kind at this moment, a supplier when it shows none.
  const int kind = ComboBox1->currentIndex() < 0 ? int(Supplier) : ComboBox1->currentIndex();
  const FirmImportResult result = importFirms(services_.db(), path, kind);
  if (!result.ok) {
    say(firmsMessage(6) + QStringLiteral("\n") + result.error);
    return;
  }
  // After a successful import the filter is widened to all rows. A failed one returns above with
  // the list as it was.
  listQuery_ = FirmListQuery{FirmListFilter::All};
  reload(currentFid());
  say(firmsMessage(5));
}

// --- sorting and type-ahead ---

void Tf_firms::DBGrid1TitleClick(int column) {
  if (column < 0 || column >= kGridFields.size() || model_->rowCount() == 0) return;
  dropPending();
  // Only the sort field changes; the filter stays, and reload keeps the same counterparty current
  // at its new position.
  listQuery_.sortField = kGridFields[column];
  reload(currentFid());
}

void Tf_firms::DBGrid1KeyPress(const QString& text, bool clear) {
  // The search text lives in the session and not in this form, so clearing it here clears it for
  // whatever else uses the session.
  QString& search = services_.session.typeAheadText;
  if (clear) {
    search.clear();
    setWindowTitle(caption_);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    return;
  }
  // Each key lengthens the text: "а" and then "л" searches for "ал". The search starts from the
  // whole text each time, and when no name matches, the current row stays.
  search += text;
  setWindowTitle(search + QStringLiteral(" ") + services_.messages.mainform(28));
  const int row = shell::findRowStartingWith(*model_, 0, search);
  // The column is -1 when the grid has no current cell, so it is raised to 0. Moving to another
  // row this way gives up a pending edit, as the arrow keys do.
  if (row >= 0) DBGrid1->setCurrentIndex(model_->index(row, std::max(DBGrid1->currentIndex().column(), 0)));
  // Whole rows are selected while a search runs; clearing it returns the grid to single cells.
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGrid1->selectRow(DBGrid1->currentIndex().row());
}

bool Tf_firms::eventFilter(QObject* watched, QEvent* event) {
  if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // A key taken by the type-ahead stops here, so the grid does not also act on it; other events
    // go on to the base class.
    if (shell::typeAheadKeyPress(
            *key, [this](const QString& text, bool clear) { DBGrid1KeyPress(text, clear); }, true))
      return true;
  }
  return FormBase::eventFilter(watched, event);
}

void Tf_firms::closeEvent(QCloseEvent* event) {
  // This comes before the rows are emptied, while the pending row can still be found, and it
  // leaves the window in browsing mode for its next opening.
  dropPending();
  // Closing closes the window's queries: the next opening reads afresh.
  moving_ = true;
  model_->setRows({});
  moving_ = false;
  showCurrentRow();
  FormBase::closeEvent(event);
}

}  // namespace catalog

/*
 * Lists, filters and edits the extra barcodes tied to goods codes, and checks them for clashes
 * with other goods. query_ holds what is wanted; reloadList reads it from the store into rows_ and
 * rebuilds the grid model row for row, so a grid row number is also an index into rows_. Sorting,
 * filtering, deletion and both imports change the query or the table and then call reloadList
 * again. A code entered in Edit4 goes through addshkod to the goods whose code stands in Edit3.
 * Errors from the store become messages to the operator.
 */
#include "catalog/ui/shkod.h"

#include "catalog/goods_saving.h"
#include "shell/db_error.h"
#include "shell/model_search.h"
#include "shell/shell_services.h"
#include "shell/text_input.h"
#include "shell/ui/default_dialogs.h"
#include "shell/ui/dialog_texts.h"
#include "shell/ui/type_ahead_keys.h"
#include "shell/whole_file.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QStandardItemModel>

namespace catalog {

namespace {
// Page of services_.messages with this window's own texts; the duplicate texts come from
// kGoodformPage.
constexpr int kBarcodePage = 18;
// Window widths in pixels without and with the check's Memo1 column: check() widens, closeEvent()
// narrows again, and both keep the current height.
constexpr int kNarrow = 344;
constexpr int kWide = 950;
const QString kSearchLabel = QStringLiteral("Фильтр (штрихкод, SN, артикул)");
}  // namespace

// True means stop: the message has been shown already, so a caller just returns. The text is
// judged in its trimmedCode form.
bool Tf_shkod::refusedText(const QString& label, const QString& text) {
  const QString problem = shell::singleLineProblem(label, trimmedCode(text));
  if (!problem.isEmpty()) say(problem);
  return !problem.isEmpty();
}

Tf_shkod::Tf_shkod(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : shell::FormBase(environment, parent), services_(services), store_(services.db()) {
  setWindowTitle(QStringLiteral("Доп. штрих-коды(серийники,артикулы )"));
  DBGrid1 = add<shell::TDBGrid>(QStringLiteral("DBGrid1"),
                                QStringList{QStringLiteral("Код тов."), QStringLiteral("Штрих-код (SN,артикул)")});
  Edit2 = add<shell::TEdit>(QStringLiteral("Edit2"));
  Edit2->setHint(QStringLiteral("Введите условие для фильтра (штрихкод, SN, артикул)"));
  SpeedButton4 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton4"), QStringLiteral("Фильтр "));
  Label1 = add<shell::TLabel>(QStringLiteral("Label1"), QStringLiteral("Код товара"));
  Edit3 = add<shell::TEdit>(QStringLiteral("Edit3"));
  SpeedButton5 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton5"), QStringLiteral("Фильтр по коду"));
  Label2 = add<shell::TLabel>(QStringLiteral("Label2"),
                              QStringLiteral("\"Привязать\" дополнительный  штрихкод (SN) к коду "));
  Edit4 = add<shell::TEdit>(QStringLiteral("Edit4"));
  Edit4->setHint(QStringLiteral("Сканер добавляет список. При вводе \"ручками\" нажать Enter"));
  SpeedButton8 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton8"));
  SpeedButton2 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton2"), QStringLiteral("Сохранить в файл"));
  MenuItem5 = add<shell::TMenuItem>(QStringLiteral("MenuItem5"), QStringLiteral("Копировать штрих код"));
  MenuItem1 = add<shell::TMenuItem>(QStringLiteral("MenuItem1"), QStringLiteral("Удалить"));
  MenuItem2 = add<shell::TMenuItem>(QStringLiteral("MenuItem2"), QStringLiteral("Выгрузить  (binary)"));
  MenuItem3 = add<shell::TMenuItem>(QStringLiteral("MenuItem3"), QStringLiteral("Загрузить ( (binary)"));
  MenuItem4 = add<shell::TMenuItem>(QStringLiteral("MenuItem4"), QStringLiteral("Проверка"));
  MenuItem6 = add<shell::TMenuItem>(QStringLiteral("MenuItem6"), QStringLiteral("Выгрузить (csv)"));
  MenuItem7 = add<shell::TMenuItem>(QStringLiteral("MenuItem7"), QStringLiteral("Загрузить (csv)"));
  // Hidden until check() fills it. It keeps its place in the third grid column beside
  // SpeedButton2, so showing both needs no new layout.
  Memo1 = new QPlainTextEdit(this);
  Memo1->hide();

  model_ = new QStandardItemModel(0, 2, this);
  DBGrid1->setModel(model_);
  DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // With this policy the grid's own actions form its context menu, in the order they are added
  // below.
  DBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
  for (shell::TMenuItem* item : {MenuItem5, MenuItem1, MenuItem2, MenuItem3, MenuItem4, MenuItem6, MenuItem7})
    DBGrid1->addAction(item);

  auto* layout = new QGridLayout(this);
  layout->addWidget(DBGrid1, 0, 0, 1, 2);
  layout->addWidget(Memo1, 0, 2, 7, 1);
  layout->addWidget(Edit2, 1, 0);
  layout->addWidget(SpeedButton4, 1, 1);
  layout->addWidget(Label1, 2, 0);
  layout->addWidget(Edit3, 3, 0);
  layout->addWidget(SpeedButton5, 3, 1);
  layout->addWidget(Label2, 4, 0, 1, 2);
  layout->addWidget(Edit4, 5, 0);
  layout->addWidget(SpeedButton8, 5, 1);
  layout->addWidget(SpeedButton2, 6, 2);
  SpeedButton2->hide();
  resize(kNarrow, 480);

  connect(SpeedButton4, &QAbstractButton::clicked, this, &Tf_shkod::SpeedButton4Click);
  connect(SpeedButton5, &QAbstractButton::clicked, this, &Tf_shkod::SpeedButton5Click);
  connect(SpeedButton8, &QAbstractButton::clicked, this, &QWidget::close);
  connect(SpeedButton2, &QAbstractButton::clicked, this, &Tf_shkod::saveCheck);
  connect(MenuItem1, &QAction::triggered, this, &Tf_shkod::deleteCurrent);
  connect(MenuItem2, &QAction::triggered, this, &Tf_shkod::exportBinary);
  connect(MenuItem3, &QAction::triggered, this, &Tf_shkod::importBinary);
  connect(MenuItem4, &QAction::triggered, this, &Tf_shkod::check);
  connect(MenuItem6, &QAction::triggered, this, &Tf_shkod::exportCsv);
  connect(MenuItem7, &QAction::triggered, this, &Tf_shkod::importCsv);
  connect(MenuItem5, &QAction::triggered, this, [this] {
    if (const BarcodeRow* row = currentRow()) QApplication::clipboard()->setText(trimmedCode(row->fshkod));
  });
  // A click copies the row's goods code to Edit3, ready for the code filter or for binding the
  // next scan. Indexing rows_ directly relies on reloadList keeping the model and rows_ in step.
  connect(DBGrid1, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
    if (index.isValid()) Edit3->setText(trimmedCode(rows_[static_cast<size_t>(index.row())].fkod));
  });
  connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &Tf_shkod::DBGrid1TitleClick);
  // eventFilter() sees the keys of these three widgets because of these calls; without them Enter
  // and the type-ahead would do nothing here.
  Edit4->installEventFilter(this);
  Edit2->installEventFilter(this);
  DBGrid1->installEventFilter(this);

  // Default dialogs; setQuestion and setChooseFile can replace them, so the commands below go
  // through these two members and do not open a box directly.
  question_ = shell::yesNoBox(this);
  chooseFile_ = [this](bool saving, const QString& defaultName, const QString& filter) {
    return saving ? QFileDialog::getSaveFileName(this, {}, defaultName, filter)
                  : QFileDialog::getOpenFileName(this, {}, defaultName, filter);
  };
  applyRights(services_.session.rights);
  created();
}

// Levels 4 to 10 may delete and load, so 4 and 10 pass while 3 and 11 do not. The other commands
// are left as they are.
void Tf_shkod::applyRights(int rights) {
  const bool mayChange = rights > 3 && rights < 11;
  for (shell::TMenuItem* item : {MenuItem1, MenuItem3}) item->setEnabled(mayChange);
  // The unload changes nothing: the accountant (12) keeps it.
  MenuItem2->setEnabled(rights > 3);
}

// Gates the check and the scan field as well, which applyRights leaves alone. With the main window
// at (100, 80) this one lands at (100, 130). The fresh query drops an earlier filter and sort
// order, and reading before show() clears listStale_, so showEvent does not read a second time.
void Tf_shkod::openFromMenu(int rights, QPoint mainWindowTopLeft) {
  const bool mayChange = rights > 3 && rights < 11;
  for (shell::TMenuItem* item : {MenuItem1, MenuItem3, MenuItem4}) item->setEnabled(mayChange);
  Edit4->setEnabled(mayChange);
  move(mainWindowTopLeft.x(), mainWindowTopLeft.y() + 50);
  query_ = {};
  filtered_ = false;
  reloadList();
  show();
}

// Edit3 is set first because Edit4Enter takes the goods code from there: each scan into the
// focused Edit4 is bound to this card's goods.
void Tf_shkod::showForGoods(const QString& code, QPoint placement) {
  Edit3->setText(trimmedCode(code));
  move(placement);
  query_ = {BarcodeListQuery::Filter::ByCode, trimmedCode(code), {}};
  // The filter buttons still see an unfiltered list: the next press filters afresh.
  filtered_ = false;
  reloadList();
  show();
  Edit4->setFocus();
}

// A failed read empties the list, so no row of an earlier query stays on screen to be deleted or
// exported. The model is rebuilt from rows_ in the same order. Pointers from currentRow() do not
// survive this call.
void Tf_shkod::reloadList() {
  try {
    rows_ = store_.list(query_);
  } catch (const shell::DbError& error) {
    rows_.clear();
    say(error.text());
  }
  listStale_ = false;
  model_->setRowCount(0);
  for (const BarcodeRow& row : rows_)
    model_->appendRow({new QStandardItem(trimmedCode(row.fkod)), new QStandardItem(trimmedCode(row.fshkod))});
}

// With no current cell the first row is taken, so the menu commands work right after a reload; an
// empty list gives null. The pointer leads into rows_ and holds until the next reloadList().
const BarcodeRow* Tf_shkod::currentRow() const {
  const int row = DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().row() : 0;
  if (row < 0 || row >= static_cast<int>(rows_.size())) return nullptr;
  return &rows_[static_cast<size_t>(row)];
}

// The two finds are independent: a code held both as an extra and as a main barcode brings two
// messages, each ending with its owner.
void Tf_shkod::showDuplicates(const BarcodeDuplicates& found) {
  if (found.inExtra) say(services_.messages.mess(kGoodformPage, 4) + u' ' + found.extraOwner);
  if (found.inMain) say(services_.messages.mess(kGoodformPage, 14) + u' ' + found.mainOwner);
}

// Returns true when the store took the row. A text problem, a duplicate or a database error is
// told to the operator here and gives false, so the caller needs no message of its own.
bool Tf_shkod::addshkod(const QString& kod, const QString& shkod) {
  if (const QString problem = barcodeTextProblem(kod, shkod); !problem.isEmpty()) {
    say(problem);
    return false;
  }
  try {
    const BarcodeDuplicates found = store_.add(kod, shkod);
    if (found.any()) {
      showDuplicates(found);
      return false;
    }
  } catch (const shell::DbError&) {
    say(services_.messages.mess(kBarcodePage, 6));
    return false;
  }
  // The size window binds code after code while this window is hidden:
  // nobody sees the list then, and the next showing reads it anyway.
  if (isVisible())
    reloadList();
  else
    listStale_ = true;
  return true;
}

// Drops one leading "!", so "!4601234" is bound as "4601234". Nothing happens while either field
// is blank. Edit4 is cleared after a success, ready for the next scan; a refused code stays there
// to be seen and corrected.
void Tf_shkod::Edit4Enter() {
  if (Edit4->text().startsWith(u'!')) Edit4->setText(Edit4->text().mid(1));
  if (trimmedCode(Edit4->text()).isEmpty() || trimmedCode(Edit3->text()).isEmpty()) return;
  if (addshkod(Edit3->text(), Edit4->text())) Edit4->clear();
}

void Tf_shkod::Edit2Enter() {
  QString text = Edit2->text();
  // Short typed text is ignored: "123456" stops here, "1234567" is looked up, and "!12" passes
  // because of its mark and is looked up as "12".
  if (!text.contains(u'!') && text.size() <= 6) return;
  if (text.startsWith(u'!')) {
    text.remove(0, 1);
    Edit2->setText(text);
  }
  if (text.isEmpty() || refusedText(kSearchLabel, text)) return;
  // Looks through the loaded rows, not the table, so a filter narrows the search and the sort
  // order decides which match comes first. Without a match the grid and Edit3 stay as they were.
  for (size_t row = 0; row < rows_.size(); ++row) {
    if (rows_[row].fshkod.startsWith(text)) {
      DBGrid1->setCurrentIndex(model_->index(static_cast<int>(row), 1));
      Edit3->setText(trimmedCode(rows_[row].fkod));
      return;
    }
  }
}

// Changes the order alone, so an active filter stays in force.
void Tf_shkod::DBGrid1TitleClick(int column) {
  if (rows_.empty()) return;
  // Each title sorts by its own column.
  query_.order = column == 0 ? BarcodeListQuery::Order::ByCode : BarcodeListQuery::Order::ByBarcode;
  reloadList();
}

// The typed text lives in the session, not in this window, and the title bar shows it as it stands
// after each key. A negative row means no move.
void Tf_shkod::DBGrid1KeyPress(const QString& text, bool escape) {
  const int row = shell::gridTypeAhead(*DBGrid1, services_.session.typeAheadText, text, escape, 1);
  setWindowTitle(services_.session.typeAheadText);
  if (row >= 0) {
    const int column = DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().column() : 1;
    DBGrid1->setCurrentIndex(model_->index(row, column));
    DBGrid1->selectRow(row);
  }
}

// A toggle that shares filtered_ with SpeedButton5Click: while a filter set by either button is
// on, the next press of either one lists everything again. The text is checked just when a filter
// is being set, so a bad entry cannot block clearing it.
void Tf_shkod::SpeedButton4Click() {
  if (!filtered_ && refusedText(kSearchLabel, Edit2->text())) return;
  query_ = filtered_ ? BarcodeListQuery{} : BarcodeListQuery{BarcodeListQuery::Filter::ByBarcode, Edit2->text(), {}};
  filtered_ = !filtered_;
  reloadList();
}

void Tf_shkod::SpeedButton5Click() {
  if (!filtered_ && refusedText(QStringLiteral("Код товара"), Edit3->text())) return;
  query_ = filtered_ ? BarcodeListQuery{}
                     : BarcodeListQuery{BarcodeListQuery::Filter::ByCode, trimmedCode(Edit3->text()), {}};
  filtered_ = !filtered_;
  reloadList();
}

void Tf_shkod::deleteCurrent() {
  const BarcodeRow* row = currentRow();
  if (!row) return;
  // A copy, because reloadList() below replaces rows_ and the closing message still needs the
  // barcode.
  const BarcodeRow doomed = *row;
  const QString question = services_.messages.mess(kBarcodePage, 1) + trimmedCode(doomed.fshkod);
  if (!question_(services_.messages.mess(kBarcodePage, 2), question)) return;
  try {
    store_.remove(doomed.fid);
  } catch (const shell::DbError& error) {
    say(error.text());
    return;
  }
  reloadList();
  say(services_.messages.mess(kBarcodePage, 3) + trimmedCode(doomed.fshkod));
}

// Checks the rows now listed, so an active filter limits the check too. The memo is cleared and
// opened first; after a database error it stays open and empty, and the closing message is not
// shown.
void Tf_shkod::check() {
  if (!question_(QString(), services_.messages.mess(kGoodformPage, 15))) return;
  Memo1->clear();
  resize(kWide, height());
  Memo1->show();
  SpeedButton2->show();
  try {
    Memo1->setPlainText(
        store_.conflicts(rows_, services_.messages.mess(kGoodformPage, 4), services_.messages.mess(kGoodformPage, 14))
            .join(u'\n'));
  } catch (const shell::DbError& error) {
    say(error.text());
    return;
  }
  say(QStringLiteral("Проверка выполнена"));
}

// Writes the memo as UTF-8 with a line end after the last line. An empty path means the dialog was
// cancelled.
void Tf_shkod::saveCheck() {
  const QString path = chooseFile_(true, QStringLiteral("Errors.txt"), QStringLiteral("Текстовые файлы (*.txt)"));
  if (path.isEmpty()) return;
  if (const QString error = shell::writeWholeFile(path, Memo1->toPlainText().toUtf8() + '\n'); !error.isEmpty())
    say(error);
}

// The store gets the path and no rows, unlike exportBinary, which hands over the listed rows_. A
// returned error and a thrown one end in the same message.
void Tf_shkod::exportCsv() {
  const QString path = chooseFile_(true, QStringLiteral("csv_shkod.csv"), QStringLiteral("*.csv"));
  if (path.isEmpty()) return;
  QString error;
  try {
    error = store_.exportList(path);
  } catch (const shell::DbError& failure) {
    error = failure.text();
  }
  say(error.isEmpty() ? QStringLiteral("Выгружено в ") + path : error);
}

void Tf_shkod::importCsv() {
  const QString path = chooseFile_(false, QStringLiteral("csv_shkod.csv"),
                                   QStringLiteral("Текстовый файл обмена базы ш.кода (*.csv);;Все (*)"));
  if (path.isEmpty()) return;
  BarcodeImportResult result;
  try {
    result = store_.importList(path);
  } catch (const shell::DbError&) {
    result.error = services_.messages.mess(kBarcodePage, 6);
  }
  // Read again even after a failure, so the grid shows what the table holds now.
  reloadList();
  say(result.error.isEmpty() ? QStringLiteral("Загружено из ") + path : result.error);
}

void Tf_shkod::exportBinary() {
  const QString path = chooseFile_(true, QStringLiteral("bin_shkod.spp"), QStringLiteral("*.spp"));
  if (path.isEmpty()) return;
  if (const QString error = store_.exportDataset(path, rows_); !error.isEmpty()) say(error);
}

// The operator confirms before choosing the file. Success brings no message, just the fresh list.
void Tf_shkod::importBinary() {
  if (!question_(services_.messages.mess(kBarcodePage, 5), services_.messages.mess(kBarcodePage, 4))) return;
  const QString path =
      chooseFile_(false, QStringLiteral("bin_shkod.spp"), QStringLiteral("Файл обмена базы ш.кода (*.spp)"));
  if (path.isEmpty()) return;
  BarcodeImportResult result;
  try {
    result = store_.importDataset(path);
  } catch (const shell::DbError&) {
    result.error = services_.messages.mess(kBarcodePage, 6);
  }
  reloadList();
  if (!result.error.isEmpty()) say(result.error);
}

// Returning true keeps a handled key from the widget itself. Return and the keypad Enter count
// alike; whatever is not handled goes on to the base class.
bool Tf_shkod::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return shell::FormBase::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
  if (watched == Edit4 && enter) {
    Edit4Enter();
    return true;
  }
  if (watched == Edit2 && enter) {
    Edit2Enter();
    return true;
  }
  if (watched == DBGrid1 &&
      shell::typeAheadKeyPress(*key, [this](const QString& text, bool clear) { DBGrid1KeyPress(text, clear); }))
    return true;
  return shell::FormBase::eventFilter(watched, event);
}

// Catches up on codes that addshkod stored while the window was hidden, before the base class
// handles the showing.
void Tf_shkod::showEvent(QShowEvent* event) {
  if (listStale_) reloadList();
  shell::FormBase::showEvent(event);
}

// Undoes the widening by check(), so the next opening starts narrow with the memo and its save
// button hidden.
void Tf_shkod::closeEvent(QCloseEvent* event) {
  resize(kNarrow, height());
  Memo1->hide();
  SpeedButton2->hide();
  shell::FormBase::closeEvent(event);
}

}  // namespace catalog

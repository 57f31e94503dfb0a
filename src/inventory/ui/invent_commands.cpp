// Tf_invent's commands: the fill, the totals, saving and posting, printing, the exchange file, and counting by code,
// scanner and scales.
#include "inventory/stocktaking_file.h"
#include "inventory/stocktaking_posting.h"
#include "inventory/ui/invent.h"
#include "inventory/ui/stocktaking_lines_model.h"
#include "reports/report.h"
#include "reports/ui/print.h"
#include "reports/ui/report_output.h"
#include "shell/program_folder.h"

#include <QApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLocale>
#include <QTableView>

namespace stock {

namespace {

// The title of the window's own report, whatever its template says.
const QString kSummaryTitle = QStringLiteral("Накладная");
// A path relative to the program folder; prepareSummary resolves it before loading.
const QString kSummaryTemplate = QStringLiteral("forms\\ost_invent.lrf");

// The regional decimal separator, unless the settings name the program's own.
QChar decimalSeparator(const shell::Settings& settings) {
  // A null character means that the setting is not given. Just the writing of the exchange file
  // uses this; the reader is called without a separator.
  return settings.mydelimitter.isNull() ? QLocale().decimalPoint().front() : settings.mydelimitter;
}

// The lines as the report's SQL_invs reads them.
reports::DataSource linesSource(const StocktakingDocument& document) {
  // Rows are matched to fields by position, so the field list and the values pushed for each line
  // must keep the same order and number, eleven of each. FKOLPC, for instance, takes the book
  // balance as the fourth of both.
  reports::DataSource source;
  source.name = QStringLiteral("SQL_invs");
  source.fields = QStringList{QStringLiteral("FNS"),    QStringLiteral("FTOVAR"), QStringLiteral("FDESCR"),
                              QStringLiteral("FKOLPC"), QStringLiteral("FKOLF"),  QStringLiteral("FKOLD"),
                              QStringLiteral("FCENAR"), QStringLiteral("FSUMRS"), QStringLiteral("FSUMRD"),
                              QStringLiteral("FCENAZ"), QStringLiteral("FSUMZS")};
  for (const StocktakingLine& line : document.lines)
    source.rows.push_back({line.ns, line.goods, line.name, line.book.toDouble(), line.counted.toDouble(),
                           line.difference.toDouble(), line.retailPrice.toDouble(), line.retailSum.toDouble(),
                           line.retailDifference.toDouble(), line.purchasePrice.toDouble(),
                           line.purchaseSum.toDouble()});
  return source;
}

}  // namespace

// Each entry starts with the group's key, followed by its trimmed name: key 12 with the name "Чай
// " gives "12 Чай".
void Tf_invent::addGroups() {
  try {
    QSqlQuery groups =
        services_.db().exec(QStringLiteral("select FID, FDESCR from TPGROUP where FUD = 0 order by FDESCR"));
    QStringList entries;
    while (shell::Db::next(groups)) entries << groups.value(0).toString() + u' ' + groups.value(1).toString().trimmed();
    // Entries are gathered in full before the list is touched, so an error halfway through the
    // query leaves no partial list.
    CheckListBox1->appendItems(entries);
  } catch (const shell::DbError&) {
    // The list stays as it was; the fill without the filter still works.
  }
}

// Tells two cases apart: nullopt means that the filter is off, while an empty vector means that it
// is on with no group checked.
std::optional<std::vector<int>> Tf_invent::groupFilter() const {
  if (!CheckBox1->isChecked()) return std::nullopt;
  return CheckListBox1->checkedKeys();
}

void Tf_invent::SpeedButton5Click() {
  FillOptions options;
  const std::optional<std::vector<int>> groups = groupFilter();
  // The flag carries what the list alone can't: with the filter off groups is empty too, and
  // without the flag that would look the same as nothing checked.
  options.groupFilter = groups.has_value();
  options.groups = groups.value_or(std::vector<int>{});
  // A radio group with nothing chosen gives -1, which becomes 0, the order by name.
  options.order = std::max(0, RadioGroup2->itemIndex());
  options.withCount = CheckBox4->isChecked();
  try {
    fillFromBalances(services_.db(), document_, options);
  } catch (const shell::DbError& error) {
    // Returns before the buttons and focus change, so a failed fill does not enable "Справка".
    tell(QStringLiteral("Остатки не получены:\n") + error.text());
    return;
  }
  model_->reload();
  editsMade();
  SpeedButton11->setEnabled(true);
  Edit2->setFocus();
}

// Recalculates the document, shows the new values and tells the errors one by one, then opens the
// way to saving and posting. That way closes again at the next editsMade, which even a move to
// another column calls.
void Tf_invent::SpeedButton4Click() {
  const QStringList errors = document_.Itogo();
  model_->valuesChanged();
  for (const QString& error : errors) tell(error);
  SpeedButton6->setEnabled(true);
  SpeedButton3->setEnabled(true);
  showTotals(true);
}

void Tf_invent::SpeedButton6Click() {
  const StocktakingOutcome outcome = SaveInv(context(), document_);
  // Values, header and buttons are refreshed whatever the outcome. The header matters at a first
  // save, when the document stops having id 0 and its number can be shown.
  model_->valuesChanged();
  showHeader();
  // Ends the validity of the current totals, so another save or a posting needs "Итого" once more.
  editsMade();
  if (outcome == StocktakingOutcome::Refused) selectLineOverLimit();
}

void Tf_invent::SpeedButton3Click() {
  // The callback lets the posting routine re-enable the list window's period button at the moment
  // it chooses; without a neighbour set it does nothing.
  const StocktakingOutcome outcome = postCommand(context(), document_, [this] {
    if (neighbours_.listPeriodEnabled) neighbours_.listPeriodEnabled();
  });
  // The printed document is offered only after a posting that ended in Done, not after a refusal
  // or another outcome.
  if (outcome == StocktakingOutcome::Done) SpeedButton10->setEnabled(true);
  model_->valuesChanged();
  showHeader();
  editsMade();
  if (outcome == StocktakingOutcome::Refused) selectLineOverLimit();
}

void Tf_invent::selectLineOverLimit() {
  // A refusal for a count beyond the limit: the operator is put on that line.
  const int over = document_.firstLineOverLimit();
  // A refusal for another reason finds no such line, gets a negative row and leaves the current
  // cell where it is.
  if (over >= 0) DBGrid1->setCurrentIndex(model_->index(over, ColCounted));
}

// Prints the stored document: the rows are read from the database by id, so changes in the window
// that were not saved do not appear. "Справка" is the counterpart that prints the lines as they
// stand in the window.
void Tf_invent::SpeedButton10Click() {
  reports::Tf_print* print = neighbours_.printWindow ? neighbours_.printWindow() : nullptr;
  if (!print) return;
  const QString path = shell::resolveProgramPath(services_.settings.finvent);
  // A blank setting is tested on its own, because the resolved path of an empty name says nothing
  // about a template.
  if (services_.settings.finvent.trimmed().isEmpty() || !QFileInfo::exists(path)) {
    tell(QStringLiteral("В меню  \"Сервис/Система\" не задан шаблон печати - invent.lrf"));
    return;
  }
  try {
    const qint64 number = document_.header.id;
    // The three queries must be open before loadDocument, which is given SQL_invs by name as the
    // source of the lines.
    print->SQL_inv.open(QStringLiteral("select * from TINV where FID = ?"), {number});
    print->SQL_invs.open(QStringLiteral("select * from TINVS where FNUMDOC = ? order by FNS"), {number});
    print->SQL_firm1.open(QStringLiteral("select * from TFIRM where FID = ?"), {document_.header.firm});
    if (!print->loadDocument(QStringLiteral("SQL_invs"), path, 5)) {
      tell(kNotPostedText);
      return;
    }
  } catch (const shell::DbError& error) {
    tell(kNotPostedText + u'\n' + error.text());
    return;
  }
  print->show();
  print->raise();
}

// Loads the template, gives it the window's lines and prepares the pages. A failure in loading or
// preparing returns false with its text in error, which may be null when the caller does not want
// it.
bool Tf_invent::prepareSummary(reports::PreparedReport* prepared, QString* error) {
  reports::Report report;
  reports::ReportError failure;
  if (!report.loadFromFile(shell::resolveProgramPath(kSummaryTemplate), &failure)) {
    if (error) *error = failure.text();
    return false;
  }
  report.setDataSource(linesSource(document_));
  // Must be the same name that linesSource gives its source, or the report would have no rows to
  // run over.
  report.setMasterSource(QStringLiteral("SQL_invs"));
  // Set after the load, since it has to replace the title that the template brings.
  report.setTitle(kSummaryTitle);
  if (!report.prepare(prepared, &failure)) {
    if (error) *error = failure.text();
    return false;
  }
  return true;
}

void Tf_invent::SpeedButton11Click() {
  // The work is handed over as callbacks: prepareSummary builds the report, dialogs_.preview is
  // the window's way to show it, and an error goes to tell.
  reports::prepareAndShow(
      [this](reports::PreparedReport* prepared, QString* error) { return prepareSummary(prepared, error); },
      dialogs_.preview, this, [this](const QString& error) { tell(error); });
}

// A chooseFile callback replaces the dialogs and its answer is taken as it is. Otherwise the
// dialog opens in the exchange folder from the settings, and a cancelled one gives an empty path,
// which both callers treat as a silent stop.
QString Tf_invent::exchangeFilePath(bool saving) {
  if (dialogs_.chooseFile) return dialogs_.chooseFile(saving);
  shell::TOpenDialog* dialog = saving ? SaveDialog1 : OpenDialog1;
  dialog->setInitialDir(services_.settings.changfolder);
  return dialog->execute() ? dialog->fileName() : QString();
}

void Tf_invent::SpeedButton2Click() {
  if (!ask(QStringLiteral("Сохранение в файл"), QStringLiteral("Выполнить сохранение табличной части в файл ?")))
    return;
  QString path = exchangeFilePath(true);
  if (path.isEmpty()) return;
  // Only a name without an extension gets one: "count" becomes "count.CSV", while "count.txt" is
  // kept.
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".CSV");
  const QString error = writeExchangeFile(path, document_.lines, decimalSeparator(services_.settings));
  tell(error.isEmpty() ? QStringLiteral("Выгружено в ") + path : error);
}

void Tf_invent::SpeedButton12Click() {
  if (!ask(QStringLiteral("Заполнение из файла"),
           QStringLiteral("Заполнить табличную часть, предварительно очистив, данными из файла")))
    return;
  const QString path = exchangeFilePath(false);
  if (path.isEmpty()) return;
  // The file is read in full and the keys are obtained before document_ is touched, so a bad file
  // or a database error leaves the present lines in place.
  ExchangeFileRead read = readExchangeFile(path);
  if (!read.error.isEmpty()) {
    // Nothing of a refused file is loaded; the lines stay as they were.
    tell(read.error);
    return;
  }
  try {
    // One key is asked for each line read, which is what lets the loop index both lists with the
    // same i. Ids that came with the file's lines are overwritten.
    const std::vector<qint64> keys = newLineKeys(services_.db(), static_cast<int>(read.lines.size()));
    for (std::size_t i = 0; i < read.lines.size(); ++i) read.lines[i].id = keys[i];
  } catch (const shell::DbError& error) {
    tell(kBadParametersText + u'\n' + error.text());
    return;
  }
  // The point of no return: the old lines are replaced as a whole, not merged, and the model has
  // to be reset because every row may differ.
  document_.lines = std::move(read.lines);
  model_->reload();
  editsMade();
  SpeedButton11->setEnabled(true);
  tell(QStringLiteral("Загружено из файла  ") + path);
}

void Tf_invent::SpeedButton1Click() { addGroups(); }

void Tf_invent::BitBtn1Click() {
  // Both sides are put in upper case, so the search ignores case and finds the text anywhere in an
  // entry, the leading key included. An empty search text matches the first entry.
  const QString wanted = Edit1->text().toUpper();
  CheckListBox1->selectFirst([&](const QString& line) { return line.toUpper().contains(wanted); });
}

// Adds the goods of a purchase and sets each count equal to the book balance, so a line with 7 on
// the books is entered as 7 counted. The operator then corrects only what differs.
void Tf_invent::MenuItem2Click() {
  const QString number = dialogs_.askText
                             ? dialogs_.askText(MenuItem2->text(), QStringLiteral("Введите номер закупки"))
                             : QInputDialog::getText(this, MenuItem2->text(), QStringLiteral("Введите номер закупки"));
  if (number.trimmed().isEmpty()) return;
  try {
    for (int goods : purchaseGoods(services_.db(), number)) {
      // Summing is switched off here whatever CheckBox2 says, since the count is overwritten just
      // below.
      const CountOutcome outcome = countGoods(services_.db(), document_, goods, false, currentRow());
      if (outcome.line < 0) continue;  // gone from the catalogue: no line's count is touched
      StocktakingLine& line = document_.lines[static_cast<std::size_t>(outcome.line)];
      line.counted = line.book;
    }
  } catch (const shell::DbError&) {
    // Ends silently, as a failed look-up does.
  }
  // Reached after a failed look-up too, so lines added before the failure still get their sums and
  // appear in the grid. One reload covers them all in place of a notice per line.
  document_.Itogo();
  model_->reload();
  editsMade();
}

// Shows the result of one counted code, for both kod_v and shkod_v. The two failures only change
// the title and return, leaving the lines, the totals and the focus alone; the other results
// update the model and move the current cell to the line concerned.
void Tf_invent::counted(const CountOutcome& outcome, const QString& code) {
  const shell::Settings& settings = services_.settings;
  const auto sound = [&](const QString& file) {
    // Sounds need both the setting and a player supplied by the neighbours.
    if (settings.s_warn && neighbours_.sound) neighbours_.sound(file);
  };
  switch (outcome.result) {
    case CountResult::NotFound:
      sound(settings.fsound1);
      setWindowTitle(QStringLiteral("Ревизия - не найден товар с кодом ") + code);
      return;
    case CountResult::NoLedger:
      setWindowTitle(QStringLiteral("Ревизия - товар с кодом %1 не числится на складе").arg(code));
      return;
    case CountResult::Added:
      sound(settings.fsound2);
      model_->lineAppended();
      SpeedButton11->setEnabled(true);
      break;
    case CountResult::Summed:
      sound(settings.fsound2);
      model_->lineChanged(outcome.line);
      break;
    case CountResult::Marked:
      model_->lineChanged(outcome.line);
      break;
  }
  // Removes the "not found" title that an earlier code may have left.
  setWindowTitle(QStringLiteral("Ревизия"));
  editsMade();
  // A marked line still needs its count, so the cell and the focus go to the count column in the
  // grid. After an added or summed item the focus returns to the entry line, ready for the next
  // scan.
  const int column = outcome.result == CountResult::Marked ? ColCounted : ColName;
  DBGrid1->setCurrentIndex(model_->index(outcome.line, column));
  if (outcome.result == CountResult::Marked) {
    DBGrid1->setFocus();
  } else {
    Edit2->setFocus();
  }
}

// Counts one item by its goods key. The entry line is emptied first, so it is ready again even
// when the look-up fails.
void Tf_invent::kod_v(const QString& code) {
  Edit2->clear();
  try {
    counted(
        countGoods(services_.db(), document_, goodsByKey(services_.db(), code), CheckBox2->isChecked(), currentRow()),
        code);
  } catch (const shell::DbError& error) {
    tell(error.text());
  }
}

// As kod_v, but the code is a barcode and the look-up keeps to the checked groups when the filter
// is on; kod_v does not apply that filter.
void Tf_invent::shkod_v(const QString& code) {
  Edit2->clear();
  try {
    counted(countGoods(services_.db(), document_, goodsByBarcode(services_.db(), code, groupFilter()),
                       CheckBox2->isChecked(), currentRow()),
            code);
  } catch (const shell::DbError& error) {
    tell(error.text());
  }
}

void Tf_invent::weighCurrentLine() {
  const int row = currentRow();
  if (row < 0 || !neighbours_.weigh) return;
  const QString weight = neighbours_.weigh().trimmed();
  if (weight.isEmpty() || weight.startsWith(u'E')) return;  // a scales error leaves the count
  QString why;
  // At most six characters are parsed, so "12.3456" is read as "12.345". A text that is not a
  // valid count leaves the line as it was, without a message.
  const std::optional<Currency> value = parseCount(weight.left(6), &why);
  if (!value) return;
  // Written past the model's own editing, so the row notice and editsMade have to be called by
  // hand.
  document_.lines[static_cast<std::size_t>(row)].counted = *value;
  model_->lineChanged(row);
  editsMade();
}

// Returns true for keys it has used up and false for those Edit2 should still handle. The code is
// collected in buffer_, and that is what gets looked up; the text in Edit2 is only its display.
bool Tf_invent::entryKey(QKeyEvent* key) {
  // A scanner may end its code with a line feed rather than Enter.
  const bool lineEnd = key->text() == QStringLiteral("\r") || key->text() == QStringLiteral("\n");
  switch (lineEnd ? int(Qt::Key_Return) : key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      // The carriage return closes the entry, and the buffer decides whether it was a goods key or
      // a barcode. With any other route nothing is looked up and just the line is cleared.
      const StocktakingInputBuffer::Entry entry = buffer_.feed(u'\r');
      Edit2->clear();
      if (entry.route == StocktakingInputBuffer::Route::GoodsKey) kod_v(entry.code);
      if (entry.route == StocktakingInputBuffer::Route::Barcode) shkod_v(entry.code);
      return true;
    }
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
      // Buffer and display are emptied together, so one Backspace drops the whole entry rather
      // than a character. Removing a character from Edit2 alone would leave it in the code looked
      // up later.
      buffer_.clear();
      Edit2->clear();
      return true;
    case Qt::Key_F3:
      if (neighbours_.restartScanner) neighbours_.restartScanner();
      return true;
    case Qt::Key_Plus:
      // Only the keypad plus jumps to the count column. The plus of the main keyboard leaves the
      // switch and is taken as part of the code.
      if (key->modifiers() & Qt::KeypadModifier) {
        Edit2->clear();
        if (currentRow() >= 0 || !document_.lines.empty()) {
          DBGrid1->setFocus();
          // With no current row, currentRow gives -1 and the first line is used; the test above
          // makes sure that there is one.
          DBGrid1->setCurrentIndex(model_->index(std::max(0, currentRow()), ColCounted));
          DBGrid1->edit(DBGrid1->currentIndex());
        }
        return true;
      }
      break;
    default:
      break;
  }
  const QString text = key->text();
  for (QChar ch : text)
    if (ch.isPrint()) buffer_.feed(ch);
  return false;  // the line shows what was typed
}

// Any key pressed in the grid, cursor keys included, makes the totals stale before it is looked
// at. True means that the view does not get the key.
bool Tf_invent::gridKey(QKeyEvent* key) {
  editsMade();
  const bool keypad = key->modifiers() & Qt::KeypadModifier;
  if (key->text() == QStringLiteral("!")) {
    // The scanner's prefix: the rest of the scan goes to the entry line.
    buffer_.clear();
    // The key is swallowed here and never reaches the entry line, so the prefix is fed by hand.
    // The characters after it arrive through entryKey, because the focus has moved.
    buffer_.feed(u'!');
    Edit2->clear();
    Edit2->setFocus();
    return true;
  }
  if (key->key() == Qt::Key_PageUp) {
    Edit2->setFocus();
    return true;
  }
  if (key->key() == Qt::Key_Minus && keypad) {
    weighCurrentLine();
    return true;
  }
  if (key->key() == Qt::Key_Plus && keypad) {
    Edit2->clear();
    DBGrid1->setCurrentIndex(model_->index(std::max(0, currentRow()), ColCounted));
    DBGrid1->edit(DBGrid1->currentIndex());
    return true;
  }
  if (key->key() == Qt::Key_F7) {
    if (currentRow() >= 0 && neighbours_.showPicture)
      neighbours_.showPicture(document_.lines[static_cast<std::size_t>(currentRow())].goods);
    return true;
  }
  // In scanner search mode Enter leads back to the entry line for the next code. Otherwise it
  // passes through typeAhead, which ignores it as not printable, to the view.
  if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && CheckBox3->isChecked()) {
    Edit2->setFocus();
    return true;
  }
  return typeAhead(key);
}

// Searches the current column for a growing prefix, which is shown in the window title. The prefix
// lives in the session, not in this window, and Escape empties it.
bool Tf_invent::typeAhead(QKeyEvent* key) {
  QString& text = services_.session.typeAheadText;
  if (key->key() == Qt::Key_Escape) {
    text.clear();
    setWindowTitle(QStringLiteral("Ревизия"));
    return true;
  }
  const int column = DBGrid1->currentIndex().column();
  // The line number and the count take no search: the count is typed there.
  if (document_.lines.empty() || column < 0 || column == ColNs || column == ColCounted) return false;
  // Keys without a printable character, such as the arrows, go on to the view, so moving about the
  // grid still works.
  if (key->text().isEmpty() || !key->text().at(0).isPrint()) return false;
  QChar ch = key->text().at(0);
  if (column == ColGoods && !ch.isDigit()) ch = u'0';
  // Columns after the name hold numbers, so a letter turns into 0 while both separators are let
  // through. The next step makes a comma a point: typing 1, a comma and 5 searches for "1.5".
  if (column > ColName && !ch.isDigit() && ch != u',' && ch != u'.') ch = u'0';
  if (ch == u',') ch = u'.';
  // Beyond ten characters further keys are dropped, but the search still runs with the prefix as
  // it is.
  if (text.size() < 10) text += ch;
  setWindowTitle(text);
  // Runs from the top each time and stops at the first row whose shown text starts with the
  // prefix: "12" finds 120 if that row comes before 12. Without a match the current cell stays.
  for (int row = 0; row < model_->rowCount(); ++row) {
    if (model_->data(model_->index(row, column)).toString().startsWith(text, Qt::CaseInsensitive)) {
      DBGrid1->setCurrentIndex(model_->index(row, column));
      break;
    }
  }
  return true;
}

// Sends keys of the entry line and the grid to their own handlers, whose answer decides whether
// the widget still gets the key. Everything else goes to the base form.
bool Tf_invent::eventFilter(QObject* watched, QEvent* event) {
  if (watched == DBEdit2 && event->type() == QEvent::MouseButtonPress) {
    // Another warehouse only where the settings allow several.
    if (services_.settings.msklad && neighbours_.chooseWarehouse) neighbours_.chooseWarehouse();
    // The click is not used up, so the box also handles it in its usual way.
    return false;
  }
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == Edit2) return entryKey(key);
    if (watched == DBGrid1) return gridKey(key);
  }
  return FormBase::eventFilter(watched, event);
}

}  // namespace stock

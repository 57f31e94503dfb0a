// Tf_ost's commands beyond the selection: the exports, the supplier request and the search.
#include "catalog/ui/gallery.h"
#include "reports/group_report.h"
#include "reports/prepared_report.h"
#include "reports/report.h"
#include "shell/db_error.h"
#include "shell/number_text.h"
#include "shell/shell_services.h"
#include "stock/ost_exports.h"
#include "stock/ui/ost.h"
#include "stock/ui/ost_model.h"
#include "wholesale/ui/zp3.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QUrl>

namespace stock {

namespace {

// Page argument of the mess() calls in this file; the second argument picks the text on that page.
constexpr int kBalancePage = 16;  // "stockbalance"
constexpr int kTypeAheadLimit = 10;

}  // namespace

// Asks for a target file through the chooseFile hook when one is set, otherwise through the real
// dialog. Cancel comes back as an empty path, which the exports below take as the signal to stop.
QString Tf_ost::pickFile(shell::TSaveDialog* dialog) {
  if (chooseFile) return chooseFile(dialog);
  return dialog->execute() ? dialog->fileName() : QString();
}

// ---- Exports -------------------------------------------------------------

void Tf_ost::MenuItem5Click() {
  SaveDialog3->setInitialDir(services_.settings.changfolder);
  const QString path = pickFile(SaveDialog3);
  // The path is asked first, so Cancel costs no reading of the remaining rows. A failed
  // completeList has already told the user, so the return is silent.
  if (path.isEmpty() || !completeList()) return;
  try {
    const BalanceList& list = SQLot_ost_->list();
    // The catalogue is read for the whole list, hence completeList before it and the DbError
    // handler around it.
    const auto table = spreadsheetTable(list, readCatalogue(services_.db(), list), separator());
    if (const QString error = writeSpreadsheet(path, table); !error.isEmpty()) {
      inform(error);
      return;
    }
  } catch (const shell::DbError& error) {
    inform(error.text());
    return;
  }
  const bool opened = openFile ? openFile(path) : QDesktopServices::openUrl(QUrl::fromLocalFile(path));
  // The save is told whole; a desk without a spreadsheet program hears that
  // apart, after it, so it does not read as a failed export.
  inform(services_.messages.mess(kBalancePage, 12) + path);
  if (!opened) inform(reports::noProgramMessage());
}

// Writes the list as an HTML page through a report template. True means the file was written;
// *path is filled even when the result is false, so callers must go by the result. The sort
// changes the window's own list, so the grid keeps the new order afterwards.
bool Tf_ost::webPage(const QString& storedTemplate, bool priceList, QString* path) {
  SaveDialog2->setInitialDir(services_.settings.changfolder);
  *path = pickFile(SaveDialog2);
  if (path->isEmpty() || !completeList() || SQLot_ost_->list().heldRows() == 0) return false;
  if (priceList)
    SQLot_ost_->list().sortForPriceList();
  else
    SQLot_ost_->list().sortForPrint();
  // The list was sorted directly, behind the model's back, so the model has to be told to show the
  // new order.
  SQLot_ost_->refresh();
  reports::PreparedReport prepared;
  QString error;
  if (!prepareBalanceReport(templatePath(storedTemplate), SQLot_ost_->list(), lastDateText_, &prepared, &error)) {
    inform(services_.messages.mess(kBalancePage, 15) + u'\n' + error);
    return false;
  }
  // writeWholeFile answers with an error text, and an empty one means success; the same variable
  // served the template step above.
  error = writeWholeFile(*path, reports::exportHtml(prepared).toUtf8());
  if (!error.isEmpty()) {
    inform(services_.messages.mess(kBalancePage, 15) + u'\n' + error);
    return false;
  }
  inform(services_.messages.mess(kBalancePage, 12) + *path);
  return true;
}

void Tf_ost::MenuItem6Click() {
  QString path;
  // Only a page that was written is offered for upload, under its own name.
  if (!webPage(services_.settings.ostatki, false, &path)) return;
  const shell::MessageTable& messages = services_.messages;
  // Without an ask hook the answer counts as no. Sendftp takes a bare name, so a path such as
  // D:/out/ost.html is passed as ost.html.
  if (ask && ask(messages.mess(kBalancePage, 14), messages.mess(kBalancePage, 13)) && neighbours_.Sendftp)
    neighbours_.Sendftp(QFileInfo(path).fileName());
}

void Tf_ost::MenuItem7Click() {
  QString path;
  // The result is not needed: webPage tells success and its errors itself, and no upload follows a
  // price list.
  webPage(services_.settings.price_list, true, &path);
}

void Tf_ost::MenuItem8Click() {
  // With no rows held, the command ends before any dialog. The rest of the rows is read before the
  // file is chosen, so a failed read never leads to a question about a path.
  if (SQLot_ost_->list().heldRows() == 0 || !completeList()) return;
  SaveDialog1->setInitialDir(services_.settings.changfolder);
  const QString path = pickFile(SaveDialog1);
  if (path.isEmpty()) return;
  QString error;
  try {
    const BalanceList& list = SQLot_ost_->list();
    error = writeWholeFile(path, exchangeFileText(list, readCatalogue(services_.db(), list), separator()));
  } catch (const shell::DbError& failure) {
    // A database failure goes into the same variable as a file error, so the single message at the
    // end covers both outcomes.
    error = services_.messages.mess(kBalancePage, 7) + u'\n' + failure.text();
  }
  inform(error.isEmpty() ? kExportedText + path : error);
}

void Tf_ost::MenuItem12Click() {
  if (SQLot_ost_->list().heldRows() == 0 || !completeList()) return;
  SaveDialog1->setInitialDir(services_.settings.changfolder);
  const QString path = pickFile(SaveDialog1);
  if (path.isEmpty()) return;
  const QString error = writeStocktakingFile(path, SQLot_ost_->list(), separator());
  inform(error.isEmpty() ? kExportedText + path : error);
}

// ---- The supplier request -------------------------------------------------

void Tf_ost::fillRequestLines() {
  // removeRows leaves the column headers in place, which clear() would drop. Rows are rebuilt in
  // the order of request_.lines(), so a model row number is also the line number that removeLine
  // takes.
  SQL_zp_->removeRows(0, SQL_zp_->rowCount());
  for (const BalanceRequestLine& line : request_.lines())
    SQL_zp_->appendRow({new QStandardItem(QString::number(line.goods)), new QStandardItem(line.name),
                        new QStandardItem(numberText(line.quantity, shell::regionalDecimalPoint()))});
}

void Tf_ost::MenuItem1Click() {
  const shell::MessageTable& messages = services_.messages;
  if (!ask || !ask(messages.mess(kBalancePage, 21), messages.mess(kBalancePage, 20))) return;
  try {
    // If open throws, the assignment does not happen: the earlier request and its lines stay as
    // they were, and the menu items below keep their state.
    request_ = BalanceRequest::open(services_.db(), firmCode_);
  } catch (const shell::DbError& error) {
    inform(error.text());
    return;
  }
  MenuItem2->setEnabled(true);
  MenuItem3->setEnabled(true);
  fillRequestLines();
  wholesale::Tf_zp3* window = neighbours_.requestWindow ? neighbours_.requestWindow() : nullptr;
  if (!window) return;
  // The request window reports a removed row by number. The line goes from request_ first and the
  // model is then refilled from it, so the numbers match again before the next removal. The
  // callback uses this form and is valid only while the form lives.
  window->setLines(SQL_zp_, [this](int row) {
    request_.removeLine(row);
    fillRequestLines();
  });
  const QScreen* screen = QGuiApplication::primaryScreen();
  const int screenWidth = screen ? screen->availableGeometry().width() : 1024;
  // Puts the window against the right edge, level with this form: on a screen 1920 wide, a window
  // 700 wide gets x = 1220. Without a screen, a width of 1024 is assumed.
  window->move(screenWidth - window->width(), y());
  window->showRequest(request_.number());
}

void Tf_ost::MenuItem2Click() {
  const shell::MessageTable& messages = services_.messages;
  const int row = currentRow();
  if (row < 0) {
    inform(messages.mess(kBalancePage, 23));
    return;
  }
  const std::optional<QString> answer =
      askText ? askText(messages.mess(kBalancePage, 21), messages.mess(kBalancePage, 22), QStringLiteral("0"))
              : std::nullopt;
  if (!answer) return;  // Cancel adds nothing
  try {
    // The typed text is passed on as it is; add() judges it and returns the reason for a refusal,
    // or an empty text once the line is in. The visible lines are refilled only in that last case.
    const QString refused =
        request_.add(services_.db(), SQLot_ost_->list().at(row), *answer, QDateTime::currentDateTime());
    if (!refused.isEmpty()) {
      inform(refused);
      return;
    }
  } catch (const shell::DbError& error) {
    inform(messages.mess(kBalancePage, 23) + u'\n' + error.text());
    return;
  }
  fillRequestLines();
}

void Tf_ost::MenuItem3Click() {
  try {
    request_.write(services_.db());
  } catch (const shell::DbError& error) {
    // Nothing was written; the lines stay for another try.
    inform(QStringLiteral("Заявка не записана.\n") + error.text());
    return;
  }
  // Reached only after a successful write, so the request window stays open and its lines
  // unchanged when the database refuses.
  fillRequestLines();
  if (neighbours_.requestWindow)
    if (wholesale::Tf_zp3* window = neighbours_.requestWindow()) window->hide();
  inform(services_.messages.mess(kBalancePage, 24));
}

// ---- Search ---------------------------------------------------------------

void Tf_ost::moveToGoods(std::optional<int> goods) {
  // The item may lie beyond the first rows shown, so the whole list is needed before looking it
  // up. Nothing found, or an item absent from this selection, leaves the current row alone.
  if (!goods || !completeList()) return;
  if (const auto row = SQLot_ost_->list().rowOfGoods(*goods)) selectRow(*row);
}

// Replaces the whole list with the balance of one item on the date now in the date box. It catches
// no DbError itself; findGoods, which calls it, does.
void Tf_ost::showSingle(std::optional<int> goods) {
  if (!goods) return;
  // Stops the background reading of the former selection, whose remaining rows do not belong in
  // the one-item list.
  cancelRest();
  BalanceList list = selectSingleGoods(services_.db(), *goods, DateEdit3->date());
  // A new list does not know the zero filter in force, so it is carried over from the list being
  // replaced.
  list.setHideZero(SQLot_ost_->list().hidesZero());
  SQLot_ost_->setList(std::move(list));
  if (SQLot_ost_->rowCount() > 0) selectRow(0);
}

void Tf_ost::findGoods(std::optional<int> (*find)(shell::Db&, const QString&), const QString& text,
                       void (Tf_ost::*show)(std::optional<int>)) {
  // Both the lookup and the chosen show method run inside the try, so a database error in either
  // is told here.
  try {
    (this->*show)(find(services_.db(), text));
  } catch (const shell::DbError& error) {
    inform(error.text());
  }
}

void Tf_ost::Edit1Enter() {
  findGoods(goodsByArticle, Edit1->text(), &Tf_ost::moveToGoods);
  Edit1->clear();
}

void Tf_ost::SpeedButton7Click() {
  findGoods(goodsByArticle, Edit1->text(), &Tf_ost::showSingle);
  Edit1->clear();
  if (SQLot_ost_->rowCount() == 0) inform(QStringLiteral(":("));
}

void Tf_ost::Edit2Enter() {
  findGoods(goodsByBarcode, Edit2->text(), &Tf_ost::moveToGoods);
  Edit2->clear();
}

void Tf_ost::SpeedButton8Click() {
  const std::optional<QString> code =
      askText ? askText(services_.messages.mess(kBalancePage, 25), QStringLiteral(" "), QString()) : std::nullopt;
  findGoods(goodsByBarcode, code.value_or(QString()), &Tf_ost::showSingle);
  Edit2->clear();
}

void Tf_ost::showPicture() {
  const int row = currentRow();
  if (row < 0 || !neighbours_.pictures) return;
  catalog::Tf_gal* pictures = neighbours_.pictures();
  const QWidget* main = neighbours_.mainWindow ? neighbours_.mainWindow() : nullptr;
  // Opens at the left edge of the screen, 50 pixels below the top of the main window: y = 150 when
  // that window is at 100, or 50 when there is none.
  if (pictures) pictures->showFor(SQLot_ost_->list().at(row).code, QPoint(0, (main ? main->y() : 0) + 50), false);
}

// Search by typing in the grid: each key extends a text kept in the session, and the current
// column is searched for it. True means the key is used up, false lets the grid handle it.
// groupTypeAhead works on the same session text, so what was typed in one place carries over to
// the other until Escape.
bool Tf_ost::typeAhead(QKeyEvent* key) {
  QString& text = services_.session.typeAheadText;
  if (key->key() == Qt::Key_Escape) {
    text.clear();
    return true;
  }
  // Arrows, Enter and other keys without a printable character go on to the grid, as does Space.
  if (key->text().isEmpty() || !key->text().at(0).isPrint() || key->text() == QStringLiteral(" ") ||
      SQLot_ost_->rowCount() == 0)
    return false;
  // With no current cell the column is -1, which is taken as the first column.
  const int column = std::max(0, DBGrid1->currentIndex().column());
  const QString field = BalanceTableModel::fields().value(column);
  const auto searched = balanceColumn(field);
  // In the date column, or one that maps to no balance column, the key is swallowed without a
  // search.
  if (!searched || *searched == BalanceColumn::Date) return true;
  QChar typed = key->text().at(0);
  const bool number = field == QStringLiteral("FITOGO") || field == QStringLiteral("FCENAZ") ||
                      field == QStringLiteral("FCENAR") || field == QStringLiteral("FSUMZS") ||
                      field == QStringLiteral("FSUMRS");
  // In a numeric column only digits and the comma count; another character becomes 0, so a letter
  // typed after 12 gives 120.
  if (number && !typed.isDigit() && typed != u',') typed = u'0';
  // The limit is in UTF-8 bytes and tested before the character is added: ten Latin letters fit,
  // but only five Cyrillic ones at two bytes each. Past it, the search repeats with the text
  // unchanged.
  if (text.toUtf8().size() < kTypeAheadLimit) text += typed;
  text = text.trimmed();
  if (!completeList()) return true;
  if (const auto row = SQLot_ost_->list().findTyped(*searched, text)) selectRow(*row);
  return true;
}

// Search by typing in the group list. Backspace drops the whole text, not one character. Printable
// keys return false, so the list still receives them after the search.
bool Tf_ost::groupTypeAhead(QKeyEvent* key) {
  QString& text = services_.session.typeAheadText;
  if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Backspace) {
    text.clear();
    setWindowTitle(QString());
    return true;
  }
  if (key->text().isEmpty() || !key->text().at(0).isPrint()) return false;
  text += key->text();
  // Latin letters compare in capitals; other letters as typed.
  const auto latinUpper = [](QString value) {
    for (QChar& c : value)
      if (c >= u'a' && c <= u'z') c = c.toUpper();
    return value;
  };
  const QString wanted = latinUpper(text);
  // The text may stand anywhere in the line: "ab" finds "Cable", since both are compared as "AB"
  // and "CABLE".
  CheckListBox1->selectFirst([&](const QString& line) { return latinUpper(line).contains(wanted); });
  return false;
}

bool Tf_ost::eventFilter(QObject* watched, QEvent* event) {
  // The press is used up here, so a click on the firm box opens the picker and the box itself
  // never sees it.
  if (watched == DBEdit3 && event->type() == QEvent::MouseButtonPress) {
    DBEdit3Click();
    return true;
  }
  // Past this point the event is a key press, which the cast below relies on.
  if (event->type() != QEvent::KeyPress) return shell::FormBase::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
  if (watched == Edit1 && enter) {
    Edit1Enter();
    return true;
  }
  if (watched == Edit2 && enter) {
    Edit2Enter();
    return true;
  }
  if (watched == DBGrid1) {
    if (key->key() == Qt::Key_F7) {
      showPicture();
      return true;
    }
    // The answer is passed straight back, so keys the search does not want still move about the
    // grid.
    return typeAhead(key);
  }
  if (watched == CheckListBox1) return groupTypeAhead(key);
  return shell::FormBase::eventFilter(watched, event);
}

}  // namespace stock

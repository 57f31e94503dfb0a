/*
 * Holds purchase lines in a table and moves them between that table, a CSV file and the receipt.
 * The table is the meeting point: Readcsv1 and SpeedButton6Click fill it through setRows, while
 * saving, importing and the barcode rewrite take their lines from it through rows(). fileName_
 * tells which file the table was read from: clearGrid empties it, Readcsv1 sets it after an
 * error-free read, and the import compares it with today's exchange file before removing that
 * file. The receipt is asked for through hooks.receipt on each click, so import and export do
 * nothing until the owner sets that hook.
 */
#include "receipt/ui/obmen_z.h"

#include "shell/db_error.h"
#include "shell/logs.h"
#include "shell/program_folder.h"
#include "shell/whole_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QProgressDialog>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace receipt {

namespace {

// Blank rows the table has before its first fill; setRows later replaces the count with that of
// the loaded lines.
constexpr int kCreatedRows = 100;
// The height at every opening from a document. F4 inside the table switches between this and
// kTallHeight, F4 elsewhere in the window goes to kFullHeight.
constexpr int kShortHeight = 487;
constexpr int kTallHeight = 638;
constexpr int kFullHeight = 930;

}  // namespace

// Only a reference to the services is kept, so they must outlive the window. The default
// chooseFile and inform hooks are set here, and an owner may replace them afterwards because they
// are looked up at each use.
Tf_obmen_z::Tf_obmen_z(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : FormBase(environment, parent), services_(services) {
  setWindowTitle(QStringLiteral("Обмен через csv-Excel-файл"));
  resize(1000, kShortHeight);
  StringGrid1 = add<QTableWidget>("StringGrid1");
  StringGrid1->setColumnCount(PurchaseFieldCount);
  StringGrid1->setHorizontalHeaderLabels(purchaseCsvTitles());
  StringGrid1->setRowCount(kCreatedRows);
  SpeedButton5 = add<shell::TSpeedButton>("SpeedButton5", QStringLiteral("Открыть CSV-файл"));
  SpeedButton3 = add<shell::TSpeedButton>("SpeedButton3", QStringLiteral("Загрузить в закупку"));
  RadioGroup1 = add<shell::TRadioGroup>("RadioGroup1", QString(),
                                        QStringList{QStringLiteral("Арт./Серт."), QStringLiteral("Наимен.")});
  RadioGroup1->setItemIndex(0);
  RadioGroup1->setToolTip(QStringLiteral("Выбор направления поиска в номенклатуре"));
  SpeedButton6 = add<shell::TSpeedButton>("SpeedButton6", QStringLiteral("Выгрузить из закупки"));
  SpeedButton4 = add<shell::TSpeedButton>("SpeedButton4", QStringLiteral("Сохранить CSV-файл"));
  DBGrid1 = add<shell::TDBGrid>("DBGrid1", QStringList{QStringLiteral("Код"), QStringLiteral("Наименование")});
  DBGrid1->setToolTip(QStringLiteral("Выбор группы для новых товаров"));
  DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  // Column 0 holds the group code as text, and chosenGroup turns it back into a number, so the
  // column order matters.
  groups_ = new QStandardItemModel(0, 2, this);
  groups_->setHorizontalHeaderLabels({QStringLiteral("Код"), QStringLiteral("Наименование")});
  DBGrid1->setModel(groups_);
  Button1 = add<shell::TButton>(
      "Button1", QStringLiteral("Переписать штрих -коды в номенклатуре по перечню  в файле, выгруженного из закупки"));
  SpeedButton7 = add<shell::TSpeedButton>("SpeedButton7", QStringLiteral("Закрыть"));

  auto* layout = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  auto* importBox = new QGroupBox(QStringLiteral("Импорт в закупку"));
  auto* importRow = new QHBoxLayout(importBox);
  importRow->addWidget(SpeedButton5);
  importRow->addWidget(SpeedButton3);
  importRow->addWidget(RadioGroup1);
  bar->addWidget(importBox);
  auto* exportBox = new QGroupBox(QStringLiteral("Экспорт из закупки"));
  auto* exportRow = new QHBoxLayout(exportBox);
  exportRow->addWidget(SpeedButton6);
  exportRow->addWidget(SpeedButton4);
  bar->addWidget(exportBox);
  bar->addWidget(DBGrid1, 1);
  bar->addWidget(SpeedButton7);
  layout->addLayout(bar);
  layout->addWidget(StringGrid1, 1);
  auto* special = new QGroupBox(QStringLiteral("Спец.операции"));
  (new QHBoxLayout(special))->addWidget(Button1);
  layout->addWidget(special);
  DBGrid1->setMaximumHeight(120);
  DBGrid1->setMinimumWidth(280);
  // As wide as its boxes need from the start: the openers place it by its width at the screen's right edge, and a
  // window that widened on showing ran past that edge, its close button out of sight.
  resize(std::max(width(), minimumSizeHint().width()), kShortHeight);

  connect(SpeedButton5, &QToolButton::clicked, this, &Tf_obmen_z::SpeedButton5Click);
  connect(SpeedButton3, &QToolButton::clicked, this, &Tf_obmen_z::SpeedButton3Click);
  connect(SpeedButton6, &QToolButton::clicked, this, &Tf_obmen_z::SpeedButton6Click);
  connect(SpeedButton4, &QToolButton::clicked, this, &Tf_obmen_z::SpeedButton4Click);
  connect(Button1, &QPushButton::clicked, this, &Tf_obmen_z::Button1Click);
  connect(SpeedButton7, &QToolButton::clicked, this, &QWidget::close);
  // The filter lets the window take F4 before the table handles the key itself.
  StringGrid1->installEventFilter(this);
  // Both dialogs start in the configured folder. A name typed without a suffix gets one on saving:
  // "goods" becomes "goods.csv", while "goods.txt" stays as typed. A cancelled dialog gives an
  // empty string, which the callers take as "do nothing".
  hooks.chooseFile = [this](bool save) {
    const QString folder = shell::dialogStartFolder(services_.settings.changfolder);
    if (save) {
      QString file = QFileDialog::getSaveFileName(this, QString(), folder, QStringLiteral("CSV-Excel файлы (*.csv)"));
      if (!file.isEmpty() && QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".csv");
      return file;
    }
    return QFileDialog::getOpenFileName(this, QString(), folder, QStringLiteral("CSV-файлы из Excel (*.csv)"));
  };
  hooks.inform = [this](const QString& text) { say(text); };
  created();
}

Tf_obmen_z::~Tf_obmen_z() = default;

void Tf_obmen_z::inform(const QString& text) {
  if (hooks.inform) hooks.inform(text);
}

// Clears the cells but keeps the row count, so a table of 300 lines becomes 300 blank rows.
// Forgetting the file name matters as much: rows that come from elsewhere must not count as read
// from today's exchange file.
void Tf_obmen_z::clearGrid() {
  // Every fill starts from the twelve columns, whatever the last file had.
  StringGrid1->clearContents();
  StringGrid1->setColumnCount(PurchaseFieldCount);
  StringGrid1->setHorizontalHeaderLabels(purchaseCsvTitles());
  fileName_.clear();
}

// The old list is emptied only after the query has been executed, so a query that throws there
// leaves the earlier groups to choose from. The result is false after an error, which has already
// been told to the user.
bool Tf_obmen_z::openGroups() {
  try {
    // Copied out: a commit of the shared transaction would close a live query.
    QSqlQuery q = services_.db().exec(QStringLiteral("select FID, FDESCR from TPGROUP where FUD <> 1 order by FID"));
    groups_->setRowCount(0);
    while (shell::Db::next(q))
      groups_->appendRow(
          {new QStandardItem(q.value(0).toString()), new QStandardItem(q.value(1).toString().trimmed())});
    return true;
  } catch (const shell::DbError&) {
    inform(QStringLiteral("Ошибка соединения с базой данных"));
    return false;
  }
}

// Reloads the groups at each opening, which also drops the group chosen last time; openWithFile
// loads them only when the list is empty.
void Tf_obmen_z::openFromDocument(const QPoint& topLeft) {
  move(topLeft);
  clearGrid();
  resize(width(), kShortHeight);
  openGroups();
  show();
  raise();
}

// The file is read last, so a message about a bad file appears over a window that is already
// visible.
void Tf_obmen_z::openWithFile(const QString& fileName) {
  // New goods need a group to go under: the list is there to choose from.
  if (groups_->rowCount() == 0) openGroups();
  show();
  raise();
  activateWindow();
  Readcsv1(fileName);
}

// Returns all rows of the table, blank ones included, each with exactly PurchaseFieldCount cells.
// A cell that was never filled has no item and counts as an empty string.
PurchaseRows Tf_obmen_z::rows() const {
  PurchaseRows rows;
  int last = StringGrid1->rowCount() - 1;
  for (int row = 0; row <= last; ++row) {
    QStringList cells;
    for (int column = 0; column < PurchaseFieldCount; ++column) {
      const QTableWidgetItem* item = StringGrid1->item(row, column);
      cells << (item ? item->text() : QString());
    }
    rows.push_back(cells);
  }
  return rows;
}

// Makes the table exactly as long as `rows`. A row with too few cells is padded with empty ones,
// since value() gives an empty string past the end. fileName_ is left alone, so the caller decides
// whether the new rows still belong to a file.
void Tf_obmen_z::setRows(const PurchaseRows& rows) {
  StringGrid1->setUpdatesEnabled(false);
  StringGrid1->setRowCount(static_cast<int>(rows.size()));
  for (int row = 0; row < static_cast<int>(rows.size()); ++row)
    for (int column = 0; column < PurchaseFieldCount; ++column)
      StringGrid1->setItem(row, column, new QTableWidgetItem(rows[static_cast<std::size_t>(row)].value(column)));
  StringGrid1->setUpdatesEnabled(true);
}

// Rows that were read are shown even when the read ends in an error, but the file name is then
// left empty, so a later import will not remove that file.
void Tf_obmen_z::Readcsv1(const QString& fileName) {
  clearGrid();
  // Read a line at a time; a file beyond what a shop imports is refused before a line is read.
  const PurchaseCsvRead read = readPurchaseFile(fileName, services_.messages.mess(33, 6));
  setRows(read.rows);
  if (!read.error.isEmpty()) {
    inform(read.error);
    return;
  }
  // Made absolute because SpeedButton3Click compares it as text with the absolute path of today's
  // file.
  fileName_ = QFileInfo(fileName).absoluteFilePath();
}

// Tells the user about a failure itself, so the caller has only success left to report.
bool Tf_obmen_z::Savecsv1(const QString& fileName) {
  // An older file of that name stays whole unless the new one is on the disk.
  if (const QString error = shell::writeWholeFile(fileName, writePurchaseCsv(rows())); !error.isEmpty()) {
    inform(error);
    return false;
  }
  return true;
}

void Tf_obmen_z::SpeedButton5Click() {
  const QString file = hooks.chooseFile ? hooks.chooseFile(false) : QString();
  if (!file.isEmpty()) Readcsv1(file);
}

void Tf_obmen_z::SpeedButton4Click() {
  const QString file = hooks.chooseFile ? hooks.chooseFile(true) : QString();
  if (file.isEmpty()) return;
  if (Savecsv1(file)) inform(services_.messages.mess(33, 5) + file);
}

// A posted receipt is exported from its lines in the database, found by the trimmed number; an
// unposted one from the document on screen. The table is cleared first, so after a database error
// it shows blanks and not the lines of an earlier fill.
void Tf_obmen_z::SpeedButton6Click() {
  ReceiptDocument* document = hooks.receipt ? hooks.receipt() : nullptr;
  if (!document) return;
  clearGrid();
  try {
    setRows(document->doc_posted
                ? exportSavedLines(services_.db(), document->ed_num.trimmed(), document->decimalSeparator)
                : exportReceiptLines(services_.db(), *document));
  } catch (const shell::DbError& error) {
    inform(error.text());
  }
}

// Gives no group when no row is current or its code is not a whole number; the import then decides
// whether it can do without one.
std::optional<int> Tf_obmen_z::chosenGroup() const {
  const QModelIndex current = DBGrid1->currentIndex();
  if (!current.isValid()) return std::nullopt;
  bool ok = false;
  const int group = groups_->index(current.row(), 0).data().toInt(&ok);
  return ok ? std::optional<int>(group) : std::nullopt;
}

// Imports the table into the unposted receipt. Nothing on screen changes until importPurchase
// reports success: a failure or a cancel leaves the table as it was, and only success refreshes
// the receipt and may remove the exchange file.
void Tf_obmen_z::SpeedButton3Click() {
  ReceiptDocument* document = hooks.receipt ? hooks.receipt() : nullptr;
  if (!document) return;
  if (document->doc_posted) {
    inform(QStringLiteral("Документ проведён: строки в него не загружаются."));
    return;
  }
  // A copy, so trimming does not touch the table. With 100 rows of which the first three are
  // filled, three remain; a blank row between filled ones is kept.
  PurchaseRows grid = rows();
  // Rows left empty at the grid's end are no purchase lines.
  while (!grid.empty() && grid.back().join(QString()).trimmed().isEmpty()) grid.pop_back();
  if (grid.empty()) return;
  PurchaseImportOptions options;
  options.farm = services_.settings.farm;
  options.match = RadioGroup1->itemIndex() == 1 ? GoodsMatch::Name : GoodsMatch::Article;
  options.delimiter = services_.settings.mydelimitter.isNull() ? QChar(u'.') : services_.settings.mydelimitter;
  options.group = chosenGroup();
  options.mess1 = services_.messages.mess(33, 1);
  // Kept aside because the progress callback runs the event loop while the import is under way.
  const QString fileRead = fileName_;
  QProgressDialog progress(QStringLiteral("Загрузка в закупку… Отмена не оставит в базе и в закупке ничего из файла."),
                           QStringLiteral("Отмена"), 0, 1000, this);
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(500);
  // Progress is scaled to thousandths: 30 of 120 rows gives 30 * 1000 / 120 = 250, and a total of
  // 0 gives 0 instead of a division by zero. Without processEvents a click on the cancel button
  // would not be noticed before the import ends. Returning false asks the import to stop, whether
  // the hook or the button cancelled it.
  options.progress = [&](qint64 done, qint64 total) {
    if (hooks.importProgress && !hooks.importProgress(done, total)) progress.cancel();
    progress.setValue(total > 0 ? static_cast<int>(done * 1000 / total) : 0);
    QCoreApplication::processEvents();
    return !progress.wasCanceled();
  };
  const PurchaseImport result = importPurchase(services_.db(), grid, options, *document);
  progress.reset();
  if (!result.ok) {
    // The focus goes to the group list, so the user can pick a group and press the import button
    // again.
    if (result.needsGroup) {
      // The dispatcher opens the window without the group list.
      if (groups_->rowCount() == 0) openGroups();
      DBGrid1->setFocus();
    }
    inform(result.message);
    return;
  }
  // Shows the rows as they stand after the import, now without the blank ones at the end.
  setRows(grid);
  fileName_ = fileRead;
  if (hooks.receiptFilled) hooks.receiptFilled();
  // Today's exchange file goes once it is in the receipt, and only when it is the file imported.
  const QString today = shell::withSlash(shell::dialogStartFolder(services_.settings.yafolder)) +
                        todaysPurchaseFileName(QDate::currentDate(), services_.settings.id_mag);
  if (!fileRead.isEmpty() && QFileInfo(today).absoluteFilePath() == fileRead) QFile::remove(today);
}

// Works on the lines in the table alone and needs no receipt, so it also serves a file that has
// just been read.
void Tf_obmen_z::Button1Click() {
  try {
    const int applied = rewriteBarcodes(services_.db(), rows());
    inform(QStringLiteral("Штрих-коды переписаны по %1 строкам.").arg(applied));
  } catch (const shell::DbError& error) {
    inform(error.text());
  }
}

// Returning true ends the handling of F4 here; otherwise the key could travel on to keyPressEvent
// and stretch the window to full height. Any height other than the short one, 930 included, goes
// back to 487.
bool Tf_obmen_z::eventFilter(QObject* watched, QEvent* event) {
  if (watched == StringGrid1 && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_F4) {
    resize(width(), height() == kShortHeight ? kTallHeight : kShortHeight);
    return true;
  }
  return FormBase::eventFilter(watched, event);
}

// Gets F4 when the focus is outside the table, and does not toggle: pressing it again keeps the
// full height.
void Tf_obmen_z::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F4) {
    resize(width(), kFullHeight);
    return;
  }
  FormBase::keyPressEvent(event);
}

// The receipt is brought forward after the base class has handled the closing.
void Tf_obmen_z::closeEvent(QCloseEvent* event) {
  FormBase::closeEvent(event);
  if (hooks.showReceipt) hooks.showReceipt();
}

}  // namespace receipt

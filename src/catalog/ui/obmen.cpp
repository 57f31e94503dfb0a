/*
 * Brings a goods catalogue from a CSV file into the database in three steps: preview, import,
 * commit. MyLoadStringGrid checks the file and remembers its name only when the read succeeded.
 * SpeedButton9Click reads that file again and imports it over a separate connection, where the
 * rows stay pending in unit_ and are shown in the lower grid. SpeedButton4Click commits them, then
 * lets the rest of the program see them. dropPending is the common way out: it runs before a new
 * import, after a failure, after the commit and on closing.
 */
#include "catalog/ui/obmen.h"

#include "shell/db_error.h"
#include "shell/logs.h"
#include "shell/posting_unit.h"
#include "shell/program_folder.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QProgressDialog>
#include <QSqlQueryModel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace catalog {

namespace {

// Display text only: the captions are joined into one label and play no part in reading the file.
const char* const kLegend[] = {"Наименование ;", "Доп.свойство ;", "Ед.Изм. ;",       "ЦенаЗ. ;",
                               "ЦенаР. ;",       "Ш.код ;",        "Артикул;",        "Код тов.",
                               ";Производитель", ";Описание",      ";Кол.в уп.",      ";Страна",
                               ";Скидка",        ";Мин.ост.",      ";Коммент.;Дата;", "; ID-Групп   или t=Товар"};

}  // namespace

Tf_obmen::Tf_obmen(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : FormBase(environment, parent), services_(services) {
  setWindowTitle(QStringLiteral("Загрузка номенклатуры"));
  resize(1000, 640);
  SpeedButton5 = add<shell::TSpeedButton>("SpeedButton5", QStringLiteral("Открыть CSV-файл"));
  L_fname = add<shell::TLabel>("L_fname");
  RadioGroup1 = add<shell::TRadioGroup>("RadioGroup1", QStringLiteral("Кодировка файла"),
                                        QStringList{QStringLiteral("utf8"), QStringLiteral("ANSI")});
  RadioGroup1->setItemIndex(1);
  StringGrid1 = add<QTableWidget>("StringGrid1");
  StringGrid1->setColumnCount(kImportColumns);
  // Read-only because the import takes its data from the file, not from these cells; an edit here
  // would be lost.
  StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  SpeedButton9 = add<shell::TSpeedButton>("SpeedButton9",
                                          QStringLiteral("Загрузить в таблицу БД (коды товара из загруженного файла)"));
  SpeedButton4 = add<shell::TSpeedButton>("SpeedButton4", QStringLiteral("Зафиксировать записи в БД"));
  DBGrid2 = add<shell::TDBGrid>("DBGrid2");
  SpeedButton7 = add<shell::TSpeedButton>("SpeedButton7", QStringLiteral("Закрыть"));
  goods_ = new QSqlQueryModel(this);
  DBGrid2->setModel(goods_);
  DBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Each button is opened by the step before it: SpeedButton9 by a read without error,
  // SpeedButton4 by an import that succeeded.
  SpeedButton9->setEnabled(false);
  SpeedButton4->setEnabled(false);

  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(SpeedButton5);
  top->addWidget(L_fname, 1);
  top->addWidget(RadioGroup1);
  layout->addLayout(top);
  // One wrapping line: sixteen labels side by side made the window wider than a 1280-pixel screen.
  QStringList legendTexts;
  for (const char* text : kLegend) legendTexts << QString::fromUtf8(text);
  auto* legend = new QLabel(legendTexts.join(QStringLiteral("  ")));
  legend->setWordWrap(true);
  layout->addWidget(legend);
  layout->addWidget(StringGrid1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(SpeedButton9);
  buttons->addWidget(SpeedButton4);
  buttons->addStretch();
  buttons->addWidget(SpeedButton7);
  layout->addLayout(buttons);
  layout->addWidget(DBGrid2, 1);

  connect(SpeedButton5, &QToolButton::clicked, this, &Tf_obmen::SpeedButton5Click);
  connect(SpeedButton9, &QToolButton::clicked, this, &Tf_obmen::SpeedButton9Click);
  connect(SpeedButton4, &QToolButton::clicked, this, &Tf_obmen::SpeedButton4Click);
  connect(SpeedButton7, &QToolButton::clicked, this, &QWidget::close);
  // Default hooks; the member is public, so an owner can replace them after construction.
  hooks.chooseFile = [this] {
    return QFileDialog::getOpenFileName(this, QString(), QString(),
                                        QStringLiteral("CSV-файлы из Excel (*.csv);;Все (*)"));
  };
  hooks.inform = [this](const QString& text) { say(text); };
  created();
}

// Defined here because the header only forward-declares PostingUnit, and destroying unit_ needs
// the complete type. Members go in reverse order of declaration, so unit_ is destroyed before the
// connection it works on.
Tf_obmen::~Tf_obmen() = default;

void Tf_obmen::inform(const QString& text) {
  if (hooks.inform) hooks.inform(text);
}

// Clearing fileName_ makes a fresh read necessary before the next import. An import still pending
// is not touched, nor is SpeedButton4.
void Tf_obmen::openFromGoodsList(const QPoint& topLeft) {
  StringGrid1->setRowCount(0);
  fileName_.clear();
  SpeedButton9->setEnabled(false);
  move(topLeft);
  show();
  raise();
}

void Tf_obmen::SpeedButton5Click() {
  const QString file = hooks.chooseFile ? hooks.chooseFile() : QString();
  if (file.isEmpty()) return;
  L_fname->setText(file);
  MyLoadStringGrid(file);
}

// A missing file is passed over in silence, and the preview and label stay as they were.
void Tf_obmen::MyLoadStringGrid2(const QString& fileName) {
  if (!QFileInfo::exists(fileName)) return;
  L_fname->setText(fileName);
  MyLoadStringGrid(fileName);
}

// The old state is cleared before reading, so after a failed read no earlier file can be imported
// by mistake.
void Tf_obmen::MyLoadStringGrid(const QString& fileName) {
  StringGrid1->setRowCount(0);
  fileName_.clear();
  lines_ = 0;
  SpeedButton9->setEnabled(false);
  // Fixed at the moment of reading and used again by the import, so preview and import decode the
  // file alike. Switching RadioGroup1 afterwards has no effect until a file is read again.
  encoding_ = RadioGroup1->itemIndex() == 0 ? CsvEncoding::Utf8 : CsvEncoding::Ansi;
  // The whole file is checked line by line, but only its head is kept for the preview: a shop's catalogue of a
  // million lines would not fit in memory as grid cells.
  const CatalogFileRead read = readCatalogFile(fileName, encoding_, kPreviewRows);
  if (!read.error.isEmpty()) {
    inform(read.error);
    return;
  }
  // Kept absolute because SpeedButton4Click compares it with the absolute path of today's file.
  fileName_ = QFileInfo(fileName).absoluteFilePath();
  lines_ = read.lines;
  StringGrid1->setUpdatesEnabled(false);
  StringGrid1->setRowCount(static_cast<int>(read.rows.size()));
  for (int row = 0; row < static_cast<int>(read.rows.size()); ++row)
    for (int column = 0; column < kImportColumns; ++column)
      StringGrid1->setItem(row, column, new QTableWidgetItem(read.rows[static_cast<std::size_t>(row)].value(column)));
  StringGrid1->setUpdatesEnabled(true);
  SpeedButton9->setEnabled(true);
  inform(read.lines > kPreviewRows
             ? QStringLiteral("Загружен csv файл (строк: %1, показаны первые %2)").arg(read.lines).arg(kPreviewRows)
             : QStringLiteral("Загружен csv файл"));
}

// The order matters: the unit is rolled back while its connection is open, and the model lets go
// of its query before that connection closes. With nothing pending the call does nothing; after a
// commit unit_ is already empty, so nothing is rolled back.
void Tf_obmen::dropPending() {
  if (unit_) unit_->rollback();
  unit_.reset();
  // A model that never held a query is left alone: clearing it touches the
  // default connection, which this program does not keep.
  if (goods_->query().isActive() || goods_->rowCount() > 0) goods_->clear();
  if (importDb_) importDb_->close();
  importDb_.reset();
}

void Tf_obmen::showGoods() {
  // Runs on the import's own connection, since the rows are not committed yet and the program's
  // connection would not show them.
  goods_->setQuery(QStringLiteral("select FID, FDESCR, FSROK, FIZM, FCENAZ, FCENAR, FSHKOD, FSHKOD2, FGROUP, FIZGOT, "
                                  "FWEBDESCR, FKOLUP, FSTRANA, FSKIDKA, FMINOST, FCOMMENT, FDATAV from TNOMENKL "
                                  "order by FID"),
                   importDb_->connection());
  const QStringList titles = {"Код",    "Наименование", "Доп.свойство", "Изм.",          "Цена з.",  "Цена_р",
                              "Ш.код",  "Артикул",      "Группа",       "Производитель", "Описание", "Кол.в уп.",
                              "Страна", "Скидка",       "Мин.ост.",     "Коммент.",      "Дата"};
  // The titles match the select list by position, 17 of each, so a column added to one must be
  // added to the other. They are set after the query because a cleared model has no columns to
  // name.
  for (int i = 0; i < titles.size(); ++i) goods_->setHeaderData(i, Qt::Horizontal, titles[i]);
}

void Tf_obmen::SpeedButton9Click() {
  if (fileName_.isEmpty()) return;
  // A second import starts over: what the first left pending goes.
  dropPending();
  // Without the hook the warehouse comes from the settings; a text that is no number gives 0.
  const int warehouse = hooks.goodsListWarehouse ? hooks.goodsListWarehouse() : services_.settings.sklad.toInt();
  QProgressDialog progress(QStringLiteral("Загрузка номенклатуры… Отмена не оставит в базе ничего из файла."),
                           QStringLiteral("Отмена"), 0, 1000, this);
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(500);
  try {
    // A connection of its own keeps the import out of the program's transaction, so cancelling it
    // rolls back nothing else.
    importDb_ = std::make_unique<shell::Db>();
    importDb_->open(services_.db().params());
    unit_ = std::make_unique<shell::PostingUnit>(*importDb_);
    // The file is read again as it is imported, a line at a time.
    import_ = importCatalogFile(*importDb_, fileName_, encoding_, warehouse, [&](qint64 done, qint64 total) {
      // The hook's refusal goes through cancel(), so both ways of stopping meet in the
      // wasCanceled() test below.
      if (hooks.importProgress && !hooks.importProgress(done, total)) progress.cancel();
      // Progress is scaled to the dialog's 0 to 1000: 30000 lines of 120000 give 250. A total of 0
      // would otherwise divide by zero.
      progress.setValue(total > 0 ? static_cast<int>(done * 1000 / total) : 0);
      // The import runs in the window's own thread, so without this the click on the cancel button
      // would not arrive until the end.
      QApplication::processEvents();
      return !progress.wasCanceled();
    });
  } catch (const shell::DbError& error) {
    dropPending();
    inform(error.text());
    return;
  }
  progress.reset();
  // Stops that the importer reports without throwing end here. The rollback comes before the
  // message, so the transaction is not held open while the operator reads it.
  if (!import_.ok) {
    dropPending();
    inform(import_.message);
    return;
  }
  showGoods();
  SpeedButton4->setEnabled(true);
  inform(QStringLiteral("Загружено"));
}

void Tf_obmen::SpeedButton4Click() {
  // No unit means nothing is pending, for instance when a later import failed and took the earlier
  // one's rows with it.
  if (!unit_) return;
  try {
    commitCatalogImport(*importDb_, *unit_, import_);
    // Let go at once, so that dropPending below finds no unit to roll back and only clears the
    // grid and closes the connection.
    unit_.reset();
  } catch (const shell::DbError& error) {
    dropPending();
    inform(error.text());
    return;
  }
  dropPending();
  SpeedButton4->setEnabled(false);
  // Today's exchange file goes only once it is in the database, and only when it is the file imported.
  const QString today = shell::withSlash(shell::dialogStartFolder(services_.settings.yafolder)) +
                        todaysCatalogFileName(QDate::currentDate(), services_.settings.id_mag);
  if (QFileInfo(today).absoluteFilePath() == fileName_) QFile::remove(today);
  // The import wrote through its own connection: the program's transaction
  // still reads the snapshot it began with, so the goods list reopened in it
  // would miss the new groups and goods. It ends here when nothing of a
  // posting is pending in it.
  shell::Db& db = services_.db();
  if (db.inTransaction() && db.openPostingUnits() == 0) {
    try {
      db.commit();
    } catch (const shell::DbError& error) {
      // A failure here is only told: the import is already committed on its own connection, and
      // the list is still refreshed.
      inform(error.text());
    }
  }
  if (hooks.refreshGoodsList) hooks.refreshGoodsList();
  services_.logs.WriteLog(shell::logTimeStamp(), QStringLiteral("Загружено изменение номенклатуры"));
  inform(services_.messages.mess(33, 2));
}

// The preview and fileName_ stay, so only the commit button has to be turned off along with the
// dropped rows.
void Tf_obmen::closeEvent(QCloseEvent* event) {
  // Closing drops what was not committed.
  dropPending();
  SpeedButton4->setEnabled(false);
  FormBase::closeEvent(event);
}

}  // namespace catalog

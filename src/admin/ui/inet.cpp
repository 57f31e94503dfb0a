/*
 * Builds the window that moves purchases, sales, the catalogue and single chosen files between
 * shops through an FTP server. On the purchases and sales pages data runs from the database
 * through select into a model's buffer, from there through exportLines into a file in the exchange
 * folder, and then by name to the Sendftp hook. The send buttons of those pages and of the
 * catalogue page stay disabled until an earlier step has remembered a file to send. Everything
 * that reaches outside the window goes through hooks; the constructor fills some of them, while
 * Sendftp, Mgetftp, ftpLink and focusMainWindow are left to the owner and tested before use.
 * Uploading the database file is the special case: the shared connection is closed for the
 * transfer and opened again after it.
 */
#include "admin/ui/inet.h"

#include "admin/ui/transfer_lines_model.h"
#include "catalog/catalog_reload.h"
#include "shell/db_error.h"
#include "shell/logs.h"
#include "shell/program_folder.h"
#include "shell/ui/default_dialogs.h"
#include "shell/ui/dialog_texts.h"
#include "shell/ui/transfer_progress.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace admin {

namespace {

// First argument of the mess calls here; the second picks the text: 1 after purchases are written,
// 2 after sales, 3 after the catalogue, 5 before the reason of a failed export.
constexpr int kNetPage = 42;

// The layout arrives without a parent. setLayout hands it and the widgets it holds to the new
// page, and addTab hands the page to the tab widget, so nothing here has to be deleted by hand.
QWidget* page(QTabWidget* tabs, const QString& caption, QLayout* layout) {
  auto* widget = new QWidget;
  widget->setLayout(layout);
  tabs->addTab(widget, caption);
  return widget;
}

// Common look of the warehouse and line grids. Switching the edit triggers off matters for the
// warehouses: items of a QStandardItemModel are editable by default, and chosenWarehouse reads the
// key back from the cell's text.
void fitGrid(QTableView* grid) {
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->verticalHeader()->hide();
  // Tab goes on to the page's buttons instead of walking the cells.
  grid->setTabKeyNavigation(false);
}

}  // namespace

// Takes the link by value, so the cancel and progress handlers set below live in this call's copy
// and do not stay in the caller's link. The callback captures link and work by reference, which
// relies on runWithProgress returning only after the work has ended.
void runFtpBehindDialog(QWidget* parent, const QString& caption, FtpLink link,
                        const std::function<void(FtpLink&)>& work) {
  shell::runWithProgress(parent, caption, QStringLiteral("Обмен с FTP-сервером…"),
                         [&](const shell::TransferControl& control) {
                           // Both handlers must be in the link before work starts, otherwise the
                           // transfer could neither be cancelled from the dialog nor report its
                           // progress there.
                           link.cancel = control.cancel;
                           link.progress = control.progress;
                           work(link);
                         });
}

// Creates the models first, then the pages, then the connections and the default hooks. The order
// counts: documentsPage puts the models into its grids, and the connection table reads button
// pointers that the page code has set.
Tf_inet::Tf_inet(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : FormBase(environment, parent), services_(services) {
  setWindowTitle(QStringLiteral("Инет"));
  // A tool window stays above its parent window.
  setWindowFlag(Qt::Tool);
  resize(820, 520);
  purchases_ = new TransferLinesModel(TransferKind::Purchases, this);
  sales_ = new TransferLinesModel(TransferKind::Sales, this);
  // One warehouse model serves both document pages. Each grid has its own current row, so
  // purchases and sales can stand on different warehouses.
  warehouses_ = new QStandardItemModel(0, 2, this);
  warehouses_->setHorizontalHeaderLabels({QStringLiteral("Код"), QStringLiteral("Наименование")});

  PageControl1 = add<QTabWidget>(QStringLiteral("PageControl1"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PageControl1);

  // "Обмен с сайтом"
  Edit50 = add<shell::TEdit>("Edit50");
  Edit50->setPlaceholderText(QStringLiteral("Отправляемый файл"));
  RadioGroup1 =
      add<shell::TRadioGroup>("RadioGroup1", QStringLiteral("Тип файла"),
                              QStringList{QStringLiteral("файл БД (fdb)"), QStringLiteral("файл бэкапа БД (bak)"),
                                          QStringLiteral("файл номенклатуры"), QStringLiteral("файл закупки")});
  // No type is chosen at first, and SpeedButton3Click refuses to send while the index is -1. The
  // order of the captions is part of the logic: index 0 means the database file, and the index
  // itself goes into siteUploadName.
  RadioGroup1->setItemIndex(-1);
  DateEdit5 = add<shell::TDateEdit>("DateEdit5");
  se_mag_id = add<QSpinBox>("se_mag_id");
  se_mag_id->setRange(1, 5);
  se_mag_id->setValue(1);
  SpeedButton42 = add<shell::TSpeedButton>("SpeedButton42", QStringLiteral("Выбор файла"));
  SpeedButton3 = add<shell::TSpeedButton>("SpeedButton3", QStringLiteral("Отправить"));
  {
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Отправляемый файл")), 0, 0);
    grid->addWidget(Edit50, 0, 1);
    grid->addWidget(SpeedButton42, 0, 2);
    grid->addWidget(RadioGroup1, 1, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Дата обработки файла на удаленном ПК")), 2, 0);
    grid->addWidget(DateEdit5, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("№ магазина")), 3, 0);
    grid->addWidget(se_mag_id, 3, 1);
    grid->addWidget(SpeedButton3, 4, 2);
    grid->setRowStretch(5, 1);
    page(PageControl1, QStringLiteral("Обмен с сайтом"), grid);
  }

  // "Остатки"
  Edit4 = add<shell::TEdit>("Edit4");
  Edit4->setReadOnly(true);
  SpeedButton2 = add<shell::TSpeedButton>("SpeedButton2", QStringLiteral("Отправить"));
  {
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Вывод (из папки обмена) отчета об остатках на сайт  по протоколу FTP")),
                    0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Полное имя файла отчета")), 1, 0);
    grid->addWidget(Edit4, 1, 1);
    grid->addWidget(SpeedButton2, 1, 2);
    auto* help = new QPlainTextEdit(QStringLiteral(
        "Краткая справка\n"
        "Закупки и продажи выбираются за период по складу, выгружаются в папку обмена и отправляются на "
        "FTP-сервер. В другом магазине их получают в папку обмена и загружают в документ из его контекстного "
        "меню."));
    help->setReadOnly(true);
    grid->addWidget(help, 2, 0, 1, 3);
    auto* close = add<shell::TSpeedButton>("SpeedButton8", QStringLiteral("Закрыть"));
    connect(close, &QToolButton::clicked, this, [this] { SpeedButton8Click(); });
    grid->addWidget(close, 3, 2);
    page(PageControl1, QStringLiteral("Остатки"), grid);
  }

  // "Закупки" and "Продажи"
  const auto documentsPage = [this](const QString& caption, shell::TDateEdit*& from, shell::TDateEdit*& to,
                                    shell::TDBGrid*& warehouses, shell::TDBGrid*& lines, TransferLinesModel* model,
                                    const std::array<const char*, 4>& names, const std::array<const char*, 6>& more) {
    // The first four names in more belong to the two date fields, the warehouse grid and the line
    // grid; the fifth is the close button, the sixth the menu item. The control parameters are
    // references to the window's members, so these assignments set DateEdit1 or DateEdit3 and
    // their neighbours.
    from = add<shell::TDateEdit>(QLatin1String(more[0]));
    to = add<shell::TDateEdit>(QLatin1String(more[1]));
    warehouses = add<shell::TDBGrid>(QLatin1String(more[2]));
    lines = add<shell::TDBGrid>(QLatin1String(more[3]));
    warehouses->setModel(warehouses_);
    lines->setModel(model);
    fitGrid(warehouses);
    fitGrid(lines);
    auto* grid = new QVBoxLayout;
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("с")));
    buttons->addWidget(from);
    buttons->addWidget(new QLabel(QStringLiteral("по")));
    buttons->addWidget(to);
    const QStringList captions = {QStringLiteral("Выбрать"), QStringLiteral("Выгрузить"), QStringLiteral("Отправить"),
                                  QStringLiteral("Получить")};
    // The buttons are made in the order of the captions: select, export, send, receive. The caller
    // takes them from the returned array by the same positions, so index 2 is the send button on
    // both pages.
    std::array<shell::TSpeedButton*, 4> made{};
    for (int i = 0; i < 4; ++i) {
      made[static_cast<std::size_t>(i)] =
          add<shell::TSpeedButton>(QLatin1String(names[static_cast<std::size_t>(i)]), captions.at(i));
      buttons->addWidget(made[static_cast<std::size_t>(i)]);
    }
    auto* close = add<shell::TSpeedButton>(QLatin1String(more[4]), QStringLiteral("Закрыть"));
    connect(close, &QToolButton::clicked, this, [this] { SpeedButton8Click(); });
    buttons->addStretch();
    buttons->addWidget(close);
    grid->addLayout(buttons);
    auto* split = new QSplitter(Qt::Horizontal);
    split->addWidget(warehouses);
    split->addWidget(lines);
    // The line grid, at index 1, takes the extra width when the window grows; the warehouse list
    // keeps its own.
    split->setStretchFactor(1, 1);
    split->setSizes({220, 560});
    grid->addWidget(split, 1);
    page(PageControl1, caption, grid);
    lines->setContextMenuPolicy(Qt::CustomContextMenu);
    // The handler runs long after documentsPage has returned, so it captures copies: the grid's
    // pointer and the array of names, whose strings are literals and outlive it.
    connect(lines, &QWidget::customContextMenuRequested, this, [this, lines, more](const QPoint& at) {
      QMenu menu;
      QAction* remove = menu.addAction(QStringLiteral("Удалить строку"));
      // The position comes in viewport coordinates, hence the mapping through the viewport. A menu
      // dismissed without a choice returns null, which differs from remove and ends the handler.
      if (menu.exec(lines->viewport()->mapToGlobal(at)) != remove) return;
      // Wrapped in QLatin1String so that the characters are compared; two bare const char pointers
      // would compare addresses.
      if (QLatin1String(more[5]) == QLatin1String("MenuItem1"))
        MenuItem1Click();
      else
        MenuItem2Click();
    });
    return made;
  };
  auto purchaseButtons = documentsPage(QStringLiteral("Закупки"), DateEdit1, DateEdit2, DBGrid4, DBGrid1, purchases_,
                                       {"SpeedButton4", "SpeedButton5", "SpeedButton6", "SpeedButton11"},
                                       {"DateEdit1", "DateEdit2", "DBGrid4", "DBGrid1", "SpeedButton14", "MenuItem1"});
  SpeedButton4 = purchaseButtons[0];
  SpeedButton5 = purchaseButtons[1];
  SpeedButton6 = purchaseButtons[2];
  SpeedButton11 = purchaseButtons[3];
  auto salesButtons = documentsPage(QStringLiteral("Продажи"), DateEdit3, DateEdit4, DBGrid3, DBGrid2, sales_,
                                    {"SpeedButton7", "SpeedButton9", "SpeedButton10", "SpeedButton12"},
                                    {"DateEdit3", "DateEdit4", "DBGrid3", "DBGrid2", "SpeedButton15", "MenuItem2"});
  SpeedButton7 = salesButtons[0];
  SpeedButton9 = salesButtons[1];
  SpeedButton10 = salesButtons[2];
  SpeedButton12 = salesButtons[3];

  // "Номенклатура товаров"
  SpeedButton19 = add<shell::TSpeedButton>("SpeedButton19", QStringLiteral("Выгрузить"));
  SpeedButton17 = add<shell::TSpeedButton>("SpeedButton17", QStringLiteral("Отправить"));
  SpeedButton18 = add<shell::TSpeedButton>("SpeedButton18", QStringLiteral("Получить"));
  {
    auto* grid = new QGridLayout;
    auto* note = new QPlainTextEdit(QStringLiteral(
        "Товары и группы выгружаются вместе, двумя файлами. Загружаются они из контекстного меню списка товаров."));
    note->setReadOnly(true);
    grid->addWidget(note, 0, 0, 1, 4);
    grid->addWidget(SpeedButton19, 1, 0);
    grid->addWidget(SpeedButton17, 1, 1);
    grid->addWidget(SpeedButton18, 1, 2);
    auto* close = add<shell::TSpeedButton>("SpeedButton20", QStringLiteral("Закрыть"));
    connect(close, &QToolButton::clicked, this, [this] { SpeedButton8Click(); });
    grid->addWidget(close, 1, 3);
    page(PageControl1, QStringLiteral("Номенклатура товаров"), grid);
  }

  // "Протокол"
  Memo1 = add<QPlainTextEdit>("Memo1");
  Memo1->setReadOnly(true);
  {
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Содержание последнего FTP-скрипта")), 0, 0);
    grid->addWidget(Memo1, 1, 0);
    auto* close = add<shell::TSpeedButton>("SpeedButton16", QStringLiteral("Закрыть"));
    connect(close, &QToolButton::clicked, this, [this] { SpeedButton8Click(); });
    grid->addWidget(close, 2, 0, Qt::AlignRight);
    page(PageControl1, QStringLiteral("Протокол"), grid);
  }

  // Each of these needs the result of an earlier step. A successful select enables 5 or 9, a
  // successful exportLines enables 6 or 10, and SpeedButton19Click enables 17.
  for (shell::TSpeedButton* button : {SpeedButton5, SpeedButton6, SpeedButton9, SpeedButton10, SpeedButton17})
    button->setEnabled(false);

  const std::pair<shell::TSpeedButton*, void (Tf_inet::*)()> handlers[] = {
      {SpeedButton42, &Tf_inet::SpeedButton42Click}, {SpeedButton3, &Tf_inet::SpeedButton3Click},
      {SpeedButton2, &Tf_inet::SpeedButton2Click},   {SpeedButton4, &Tf_inet::SpeedButton4Click},
      {SpeedButton5, &Tf_inet::SpeedButton5Click},   {SpeedButton6, &Tf_inet::SpeedButton6Click},
      {SpeedButton11, &Tf_inet::SpeedButton11Click}, {SpeedButton7, &Tf_inet::SpeedButton7Click},
      {SpeedButton9, &Tf_inet::SpeedButton9Click},   {SpeedButton10, &Tf_inet::SpeedButton10Click},
      {SpeedButton12, &Tf_inet::SpeedButton12Click}, {SpeedButton19, &Tf_inet::SpeedButton19Click},
      {SpeedButton17, &Tf_inet::SpeedButton17Click}, {SpeedButton18, &Tf_inet::SpeedButton18Click}};
  for (const auto& [button, handler] : handlers) connect(button, &QToolButton::clicked, this, handler);

  // The ftpLink hook is asked at each transfer, not here, so it may be set after construction and
  // may return changed settings. Without it the transfer gets a default link.
  hooks.runFtp = [this](const std::function<void(FtpLink&)>& work) {
    runFtpBehindDialog(this, windowTitle(), hooks.ftpLink ? hooks.ftpLink() : FtpLink{}, work);
  };
  hooks.askYesNo = shell::yesNoBox(this);
  hooks.inform = [this](const QString& text) { say(text); };
  hooks.chooseUploadFile = [this] {
    return QFileDialog::getOpenFileName(this, QStringLiteral("Выбор файла для отправки"),
                                        shell::dialogStartFolder(services_.settings.ArchFolder));
  };
  // Called last, when the controls, connections and default hooks above are in place.
  created();
}

Tf_inet::~Tf_inet() = default;

void Tf_inet::inform(const QString& text) {
  if (hooks.inform) hooks.inform(text);
}

QString Tf_inet::exchangeFolder() const { return shell::dialogStartFolder(services_.settings.changfolder); }

// Refills the list shared by both grids. With msklad set it holds all warehouses by key, otherwise
// just the one named by the setting sklad; a setting that is not a number becomes 0 in that query.
// A database error passes to the caller.
void Tf_inet::loadWarehouses() {
  // Removing the rows keeps the column headings, which clear() would drop as well.
  warehouses_->removeRows(0, warehouses_->rowCount());
  const QString current = services_.settings.sklad.trimmed();
  QSqlQuery query =
      services_.settings.msklad
          ? services_.db().exec(QStringLiteral("select fid, fdescr from tsklad order by fid"))
          : services_.db().exec(QStringLiteral("select fid, fdescr from tsklad where fid = ?"), {current.toInt()});
  int currentRow = 0;
  while (shell::Db::next(query)) {
    const int key = query.value(0).toInt();
    // The count is taken before the row is appended, so it equals the index the row is about to
    // get. With keys 1, 3, 7 and the setting "3", the count is 1 at key 3, and row 1 is selected
    // below. If no key matches, row 0 stays the choice.
    if (QString::number(key) == current) currentRow = warehouses_->rowCount();
    warehouses_->appendRow(
        {new QStandardItem(QString::number(key)), new QStandardItem(query.value(1).toString().trimmed())});
  }
  for (shell::TDBGrid* grid : {DBGrid4, DBGrid3})
    if (warehouses_->rowCount() > 0) grid->selectRow(currentRow);
}

// Each opening reads the warehouses again and sets both periods to today alone. A database error
// is reported, but the window still opens, since pages such as the file upload do not need the
// list.
void Tf_inet::openFromMenu(const QPoint& mainBottomLeft) {
  try {
    loadWarehouses();
  } catch (const shell::DbError& error) {
    inform(error.text());
  }
  const QDate today = QDate::currentDate();
  for (shell::TDateEdit* edit : {DateEdit1, DateEdit2, DateEdit3, DateEdit4}) edit->setDate(today);
  move(mainBottomLeft);
  show();
  // Brings the window forward when it was already open behind others.
  raise();
  activateWindow();
}

// Clears the memo first, so the page shows the latest command and no history.
void Tf_inet::showCommand(const QString& line) {
  Memo1->clear();
  Memo1->appendPlainText(line);
}

// Returns the key from column 0 of the current row, whichever cell was clicked, or -1 when the
// grid has no current row, as with an empty list. Callers must test for a negative value before
// using it in a query.
int Tf_inet::chosenWarehouse(TransferKind kind) const {
  const shell::TDBGrid* grid = kind == TransferKind::Purchases ? DBGrid4 : DBGrid3;
  const QModelIndex current = grid->currentIndex();
  if (!current.isValid()) return -1;
  return warehouses_->item(current.row(), 0)->text().toInt();
}

const TransferBuffer& Tf_inet::buffer(TransferKind kind) const {
  return (kind == TransferKind::Purchases ? purchases_ : sales_)->buffer();
}

// Reads the period and the warehouse from the page of the given kind and puts the lines found into
// its model. Both dates and the warehouse are checked before the database is asked, so a refused
// input leaves the earlier lines in place.
void Tf_inet::select(TransferKind kind) {
  const bool purchases = kind == TransferKind::Purchases;
  const QDate from = (purchases ? DateEdit1 : DateEdit3)->date();
  const QDate to = (purchases ? DateEdit2 : DateEdit4)->date();
  if (!from.isValid() || !to.isValid()) {
    inform(QStringLiteral("Неверный период: введите обе даты как ДД.ММ.ГГГГ."));
    return;
  }
  const int warehouse = chosenWarehouse(kind);
  if (warehouse < 0) {
    inform(QStringLiteral("Не выбран склад"));
    return;
  }
  TransferLinesModel* model = purchases ? purchases_ : sales_;
  try {
    model->setBuffer(selectTransferLines(services_.db(), kind, from, to, warehouse));
  } catch (const shell::DbError& error) {
    // After a failed query the grid is emptied, so that lines of an earlier selection do not stand
    // under the new period.
    model->setBuffer(TransferBuffer{kind, {}});
    inform(error.text());
    return;
  }
  (purchases ? DBGrid1 : DBGrid2)->resizeColumnsToContents();
  (purchases ? SpeedButton5 : SpeedButton9)->setEnabled(true);
}

// Writes the model's buffer to a file, so lines the operator took out with removeLine are left out
// of it. The path is remembered and sending enabled only after the write succeeded; a failed
// export keeps the file remembered before.
void Tf_inet::exportLines(TransferKind kind) {
  const bool purchases = kind == TransferKind::Purchases;
  const QString folder = exchangeFolder();
  // The folder is checked but not created here; the message shows the path with the platform's
  // separators.
  if (!QFileInfo(folder).isDir()) {
    inform(mess(kNetPage, 5) + QStringLiteral("\nПапки обмена «%1» нет.").arg(QDir::toNativeSeparators(folder)));
    return;
  }
  const QString path =
      transferFileName(kind, folder, chosenWarehouse(kind), (purchases ? DateEdit1 : DateEdit3)->date(),
                       (purchases ? DateEdit2 : DateEdit4)->date(), QDateTime::currentDateTime());
  const QString error = writeTransferFile(buffer(kind), path);
  if (!error.isEmpty()) {
    inform(mess(kNetPage, 5) + u'\n' + error);
    return;
  }
  (purchases ? purchaseFile_ : salesFile_) = path;
  (purchases ? SpeedButton6 : SpeedButton10)->setEnabled(true);
  inform(mess(kNetPage, purchases ? 1 : 2));
}

// Passes the bare file name without its folder, as the other Sendftp calls do: "D:/exchange/a.txt"
// would go as "a.txt". The button is enabled by exportLines, which has set purchaseFile_ by then.
void Tf_inet::SpeedButton6Click() {
  if (hooks.Sendftp) hooks.Sendftp(QFileInfo(purchaseFile_).fileName());
}

void Tf_inet::SpeedButton10Click() {
  if (hooks.Sendftp) hooks.Sendftp(QFileInfo(salesFile_).fileName());
}

// The text tells Mgetftp which kind of file to fetch; purchases, sales and the two catalogue files
// each have their own.
void Tf_inet::SpeedButton11Click() {
  if (hooks.Mgetftp) hooks.Mgetftp(QStringLiteral("sp"));
}

void Tf_inet::SpeedButton12Click() {
  if (hooks.Mgetftp) hooks.Mgetftp(QStringLiteral("sr"));
}

// The catalogue page has no dates of its own: the period comes from the fields of the purchases
// page. Both paths are stored together and only on success, so an error never leaves the goods of
// one snapshot paired with the groups of another.
void Tf_inet::SpeedButton19Click() {
  const catalog::SnapshotFiles files =
      catalog::writeCatalogSnapshot(services_.db(), exchangeFolder(), DateEdit1->date(), DateEdit2->date());
  if (!files.error.isEmpty()) {
    inform(mess(kNetPage, 5) + u'\n' + files.error);
    return;
  }
  goodsSnapshot_ = files.goodsPath;
  groupSnapshot_ = files.groupsPath;
  SpeedButton17->setEnabled(true);
  inform(mess(kNetPage, 3));
}

// A snapshot consists of two files, so sending takes two calls, goods first and groups second.
void Tf_inet::SpeedButton17Click() {
  if (!hooks.Sendftp) return;
  hooks.Sendftp(QFileInfo(goodsSnapshot_).fileName());
  hooks.Sendftp(QFileInfo(groupSnapshot_).fileName());
  inform(QStringLiteral("Ok"));
}

void Tf_inet::SpeedButton18Click() {
  if (!hooks.Mgetftp) return;
  hooks.Mgetftp(QStringLiteral("sn"));
  hooks.Mgetftp(QStringLiteral("sg"));
}

void Tf_inet::SpeedButton2Click() {
  if (hooks.Sendftp) hooks.Sendftp(QFileInfo(Edit4->text()).fileName());
}

// For the database type the path comes from the settings without a dialog; the other types open
// the file dialog. The field is cleared first, so it stays empty when no type is chosen, and a
// cancelled dialog, which returns an empty string, leaves it empty too.
void Tf_inet::SpeedButton42Click() {
  Edit50->clear();
  const int type = RadioGroup1->itemIndex();
  if (type == 0) {
    Edit50->setText(QDir::toNativeSeparators(shell::resolveProgramPath(services_.settings.DataBaseNameL)));
  } else if (type > 0 && hooks.chooseUploadFile) {
    Edit50->setText(hooks.chooseUploadFile());
  }
}

// Asks for type, date, confirmation and an existing file in that order and stops at the first that
// fails. Up to then neither the connection nor the server has been touched.
void Tf_inet::SpeedButton3Click() {
  const int type = RadioGroup1->itemIndex();
  if (type < 0) {
    inform(QStringLiteral("Выберите тип файла"));
    return;
  }
  const QDate day = DateEdit5->date();
  if (!day.isValid()) {
    inform(QStringLiteral("Укажите дату обработки файла на удаленном ПК"));
    return;
  }
  // The date is repeated for confirmation because it becomes part of what siteUploadName gets. 5
  // March 2024 is shown as 05_03_24.
  if (!hooks.askYesNo(QStringLiteral("Уточнение"), QStringLiteral("Дата обработки указана правильно - ") +
                                                       day.toString(QStringLiteral("dd_MM_yy")) +
                                                       QStringLiteral(" ?  ")))
    return;
  const QString file = Edit50->text().trimmed();
  if (!QFileInfo(file).isFile()) {
    inform(QStringLiteral("Файла «%1» нет.").arg(QDir::toNativeSeparators(file)));
    return;
  }
  const QString remote = siteUploadName(type, day, se_mag_id->value());
  shell::Db& db = services_.db();
  const bool database = type == 0;
  // A copy taken before the connection is closed; open needs it after the transfer.
  const shell::ConnectionParams params = db.params();
  if (database) {
    // The file goes out with what the shared transaction holds; closing
    // would drop it.
    try {
      // A failed commit returns before close, so the connection and its transaction are not
      // dropped by this method.
      if (db.inTransaction()) db.commit();
    } catch (const shell::DbError& failure) {
      inform(failure.text());
      return;
    }
    // The connection is closed so that it does not hold the database file open while the file is
    // being read. From here to the open below, nothing may use services_.db() for queries.
    db.close();
  }
  // Both are filled from inside the callback through references. If no runFtp hook is set, sent
  // stays false and the closing message reports that there was no connection.
  bool sent = false;
  QString error;
  if (hooks.runFtp) hooks.runFtp([&](FtpLink& link) { sent = siteUpload(link, file, remote, services_.logs, &error); });
  // The connection is opened again whether or not the file was sent. A failure to open is reported
  // by itself, and the result of the transfer still follows, because the two are independent.
  if (database) {
    try {
      db.open(params);
    } catch (const shell::DbError& failure) {
      inform(QStringLiteral("База данных не подключена: ") + failure.text());
    }
  }
  inform(sent ? QStringLiteral("Отправили ") + remote
              : QStringLiteral("НЕ соединились") + (error.isEmpty() ? QString() : u'\n' + error));
}

// Takes the current line out of the model, and so out of the next export; without a current line
// nothing happens.
void Tf_inet::removeLine(TransferKind kind) {
  TransferLinesModel* model = kind == TransferKind::Purchases ? purchases_ : sales_;
  const QModelIndex current = (kind == TransferKind::Purchases ? DBGrid1 : DBGrid2)->currentIndex();
  if (current.isValid()) model->removeLine(current.row());
}

void Tf_inet::MenuItem1Click() { removeLine(TransferKind::Purchases); }
void Tf_inet::MenuItem2Click() { removeLine(TransferKind::Sales); }

// Shared by the close buttons of all pages. hide() sends no close event, so the selected lines
// survive until the window is opened again, unlike closing through the title bar.
void Tf_inet::SpeedButton8Click() {
  hide();
  // Removes the script file from the program folder; QFile::remove just returns false when there
  // is none, and the result is not needed.
  QFile::remove(shell::programFolder() + QStringLiteral("ftp.scr"));
  if (hooks.focusMainWindow) hooks.focusMainWindow();
}

void Tf_inet::closeEvent(QCloseEvent* event) {
  // Closed through its title bar the window drops its buffers; the files written stay remembered.
  purchases_->setBuffer(TransferBuffer{TransferKind::Purchases, {}});
  sales_->setBuffer(TransferBuffer{TransferKind::Sales, {}});
  FormBase::closeEvent(event);
}

}  // namespace admin

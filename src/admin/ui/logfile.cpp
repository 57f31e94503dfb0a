/*
 * Reads one of two audit logs, narrows it to chosen lines and turns those into a text file, a new
 * purchase or a new sale. A worker thread reads the log and posts the result to the window thread,
 * which puts it into loaded_ for ListBox1. The filter handlers copy lines from there into
 * filtered_, shown by ListBox2, and saving and rebuilding work from filtered_ alone. While
 * reading_ is set a read is under way: it blocks a second one, and the destructor uses it to
 * cancel and wait.
 */
#include "admin/ui/logfile.h"

#include "admin/audit_log.h"
#include "receipt/ui/prichod.h"
#include "sale/ui/raschod.h"
#include "shell/db_error.h"
#include "shell/ui/default_dialogs.h"
#include "shell/ui/dialog_texts.h"
#include "shell/whole_file.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QThread>
#include <QVBoxLayout>

namespace admin {

// A log read on a thread of its own; the window keeps only this.
struct Tf_logfile::Reading {
  // Atomic because the window thread sets it while the worker looks at it.
  std::atomic_bool cancel{false};
  // Assigned before the thread starts, so the destructor can wait on it whenever reading_ is set.
  QThread* thread = nullptr;
};

// ListBox1's lines: the log's bytes, a line decoded when the list shows it.
class Tf_logfile::LoadedLog : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;
  // The reset makes the view forget its selection and current row, which would otherwise point at
  // rows of the previous log.
  void set(LogLines lines) {
    beginResetModel();
    lines_ = std::move(lines);
    endResetModel();
  }
  const LogLines& lines() const { return lines_; }
  // A flat list: Qt asks for children of a valid index too, and the answer for those has to be 0.
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : lines_.size(); }
  // selectedLines() and the copy commands come through here as well, since QModelIndex::data()
  // asks for DisplayRole by default.
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    return lines_.line(index.row());
  }

 private:
  LogLines lines_;
};

namespace {

// Fills in only the callbacks the caller left empty, so the handlers can call both without a
// check.
LogfileDialogs withDefaults(LogfileDialogs dialogs, QWidget* parent) {
  if (!dialogs.yesNo) dialogs.yesNo = shell::yesNoBox(parent);
  if (!dialogs.saveFile) dialogs.saveFile = shell::chosenFile;
  return dialogs;
}

QListView* makeList(QAbstractItemModel* model) {
  auto* list = new QListView;
  list->setModel(model);
  list->setUniformItemSizes(true);  // a log of a million lines scrolls at once
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // A right click shows the actions added to the list itself, so the constructor only has to add
  // the menu items to each list.
  list->setContextMenuPolicy(Qt::ActionsContextMenu);
  return list;
}

}  // namespace

// Components are created first, then arranged, then connected; the layouts and the handler table
// use the pointers set in the first part, so a new component has to be added there before it is
// used below.
Tf_logfile::Tf_logfile(const shell::FormEnvironment& environment, shell::ShellServices& services,
                       LogfileDialogs dialogs, QWidget* parent)
    : FormBase(environment, parent),
      services_(services),
      dialogs_(withDefaults(std::move(dialogs), this)),
      loaded_(new LoadedLog(this)),
      filtered_(new QStringListModel(this)) {
  setWindowTitle(QStringLiteral("Работа с  файлами аудита"));
  setWindowFlag(Qt::Tool);
  resize(1000, 640);

  SpeedButton1 = add<shell::TSpeedButton>("SpeedButton1", QStringLiteral("Административный аудит"));
  SpeedButton2 = add<shell::TSpeedButton>("SpeedButton2", QStringLiteral("Оперативный аудит"));
  ListBox1 = makeList(loaded_);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  MenuItem3 = add<shell::TMenuItem>("MenuItem3", QStringLiteral("Копировать строку"));
  MenuItem4 = add<shell::TMenuItem>("MenuItem4", QStringLiteral("Копировать в отфильтрованное"));
  Edit1 = add<shell::TEdit>("Edit1");
  SpeedButton5 = add<shell::TSpeedButton>("SpeedButton5", QStringLiteral("Отфильтровать по тексту-"));
  Label1 = add<shell::TLabel>("Label1", QStringLiteral("Отфильтрованные данные"));
  ListBox2 = makeList(filtered_);
  ListBox2->setObjectName(QStringLiteral("ListBox2"));
  MenuItem1 = add<shell::TMenuItem>("MenuItem1", QStringLiteral("Удалить строку"));
  MenuItem2 = add<shell::TMenuItem>("MenuItem2", QStringLiteral("Копировать строку"));
  MenuItem5 = add<shell::TMenuItem>("MenuItem5", QStringLiteral("Очистить список"));
  SpeedButton6 = add<shell::TSpeedButton>("SpeedButton6", QStringLiteral("Отфильтровать выделенный блок"));
  SpeedButton7 = add<shell::TSpeedButton>("SpeedButton7", QStringLiteral("В файл"));
  SaveDialog1 = add<shell::TSaveDialog>("SaveDialog1", QStringLiteral("Текстовые файлы|*.txt"));
  SpeedButton9 = add<shell::TSpeedButton>("SpeedButton9", QStringLiteral("В закупку"));
  SpeedButton9->setToolTip(QStringLiteral("Создать закупку по, отфильтрованной из аудита, закупке "));
  SpeedButton10 = add<shell::TSpeedButton>("SpeedButton10", QStringLiteral("В продажу"));
  SpeedButton10->setToolTip(QStringLiteral("Создать продажу по, отфильтрованной из аудита, продаже"));
  CheckBox1 = add<shell::TCheckBox>("CheckBox1", QStringLiteral("текущую строку"));
  Label2 = add<shell::TLabel>("Label2", QStringLiteral("Задать дату создаваемой продажи"));
  DateEdit2 = add<shell::TDateEdit>("DateEdit2");
  GroupBox1 = add<shell::TGroupBox>("GroupBox1", QStringLiteral("Архивация"));
  SpeedButton3 = addTo<shell::TSpeedButton>(GroupBox1, "SpeedButton3",
                                            QStringLiteral("Архивация протокола административного аудита"));
  SpeedButton4 =
      addTo<shell::TSpeedButton>(GroupBox1, "SpeedButton4", QStringLiteral("Архивация протокола оперативного аудита"));
  SpeedButton11 = add<shell::TSpeedButton>("SpeedButton11", QStringLiteral("?"));
  SpeedButton8 = add<shell::TSpeedButton>("SpeedButton8", QStringLiteral("Закрыть"));
  Label3 = add<shell::TLabel>("Label3");
  SaveDialog1->setFileName(QStringLiteral("audit-"));
  DateEdit2->setDate(QDate::currentDate());
  // Measured in the edit's own font, so the date still fits when the font is larger.
  DateEdit2->setMinimumWidth(DateEdit2->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 12);
  ListBox1->addAction(MenuItem3);
  ListBox1->addAction(MenuItem4);
  ListBox2->addAction(MenuItem1);
  ListBox2->addAction(MenuItem2);
  ListBox2->addAction(MenuItem5);

  auto* top = new QHBoxLayout;
  // The list type is spelled out because the braces hold pointers to different classes, from which
  // no common type would be deduced.
  for (QWidget* w : std::initializer_list<QWidget*>{SpeedButton1, SpeedButton2, SpeedButton11, Label3})
    top->addWidget(w);
  top->addStretch();
  top->addWidget(SpeedButton8);
  auto* filter = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{SpeedButton5, Edit1, SpeedButton6}) filter->addWidget(w);
  auto* right = new QVBoxLayout;
  right->addWidget(Label1);
  right->addWidget(ListBox2, 1);
  auto* rebuild = new QHBoxLayout;
  for (QWidget* w :
       std::initializer_list<QWidget*>{SpeedButton7, SpeedButton9, SpeedButton10, CheckBox1, Label2, DateEdit2})
    rebuild->addWidget(w);
  right->addLayout(rebuild);
  auto* archive = new QHBoxLayout(GroupBox1);
  archive->addWidget(SpeedButton3);
  archive->addWidget(SpeedButton4);
  right->addWidget(GroupBox1);
  auto* lists = new QHBoxLayout;
  lists->addWidget(ListBox1, 1);
  lists->addLayout(right, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(filter);
  layout->addLayout(lists, 1);

  // The table stores plain QObject pointers that are cast to QToolButton without a check at run
  // time, so nothing but tool buttons may be listed here.
  const std::pair<QObject*, void (Tf_logfile::*)()> handlers[] = {
      {SpeedButton1, &Tf_logfile::SpeedButton1Click},   {SpeedButton2, &Tf_logfile::SpeedButton2Click},
      {SpeedButton5, &Tf_logfile::SpeedButton5Click},   {SpeedButton6, &Tf_logfile::SpeedButton6Click},
      {SpeedButton7, &Tf_logfile::SpeedButton7Click},   {SpeedButton3, &Tf_logfile::SpeedButton3Click},
      {SpeedButton4, &Tf_logfile::SpeedButton4Click},   {SpeedButton9, &Tf_logfile::SpeedButton9Click},
      {SpeedButton10, &Tf_logfile::SpeedButton10Click}, {SpeedButton11, &Tf_logfile::SpeedButton11Click},
      {SpeedButton8, &Tf_logfile::SpeedButton8Click}};
  for (const auto& [button, handler] : handlers)
    connect(static_cast<QToolButton*>(button), &QToolButton::clicked, this, handler);
  connect(MenuItem1, &QAction::triggered, this, &Tf_logfile::MenuItem1Click);
  connect(MenuItem2, &QAction::triggered, this, &Tf_logfile::MenuItem2Click);
  connect(MenuItem3, &QAction::triggered, this, &Tf_logfile::MenuItem3Click);
  connect(MenuItem4, &QAction::triggered, this, &Tf_logfile::MenuItem4Click);
  connect(MenuItem5, &QAction::triggered, this, &Tf_logfile::MenuItem5Click);
  // Enter in the filter text does the same as the filter button.
  connect(Edit1, &QLineEdit::returnPressed, this, &Tf_logfile::SpeedButton5Click);
  created();
}

// The flag is set before the wait; the other way round, closing the program would sit through the
// rest of a long log. The wait keeps the worker from running on after the window is gone.
Tf_logfile::~Tf_logfile() {
  if (reading_) {
    reading_->cancel = true;
    reading_->thread->wait();
  }
}

void Tf_logfile::showFromMenu(const QPoint& mainWindowTopLeft) {
  move(mainWindowTopLeft.x(), mainWindowTopLeft.y() + 50);
  show();
  raise();
  activateWindow();
}

void Tf_logfile::SpeedButton1Click() { loadLog(services_.logs.eventLogPath()); }

void Tf_logfile::SpeedButton2Click() { loadLog(services_.logs.operationsLogPath()); }

// Starts a read and returns at once. With a read already under way or no such file, nothing
// changes: the old lines and the label stay.
void Tf_logfile::loadLog(const QString& path) {
  if (reading_ || !QFile::exists(path)) return;
  // Shared between the window and the worker, so the cancel flag lives as long as either of them
  // needs it.
  auto reading = std::make_shared<Reading>();
  reading_ = reading;
  SpeedButton1->setEnabled(false);
  SpeedButton2->setEnabled(false);
  Label3->setText(QStringLiteral("Чтение…"));
  QPointer<Tf_logfile> self(this);
  reading->thread = QThread::create([self, reading, path] {
    const auto progress = [self, reading](qint64 done, qint64 total) {
      // 300 done of 1200 gives 25; a total of 0 counts as 100 and avoids dividing by zero. The
      // product is formed in 64 bits, so a large log does not overflow it.
      const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
      // Widgets may be touched only on the window thread, so the worker queues the label change
      // there.
      QMetaObject::invokeMethod(
          self.data(),
          [self, percent] {
            if (self) self->Label3->setText(QStringLiteral("Чтение… %1%").arg(percent));
          },
          Qt::QueuedConnection);
    };
    std::optional<LogLines> lines = readLogLines(path, progress, &reading->cancel);
    // A cancelled read posts nothing. Only the destructor sets the flag, so no buttons need
    // enabling again.
    if (reading->cancel) return;
    QMetaObject::invokeMethod(
        self.data(),
        [self, reading, lines = std::move(lines)] {
          // Only the read the window is still waiting for may change the lists and buttons.
          if (!self || self->reading_ != reading) return;
          // An empty optional means the log could not be read: the earlier lines stay and the
          // label is cleared.
          if (lines) self->loaded_->set(*lines);
          self->Label3->setText(lines ? QStringLiteral("Строк: %1").arg(lines->size()) : QString());
          self->SpeedButton1->setEnabled(true);
          self->SpeedButton2->setEnabled(true);
          self->reading_->thread->deleteLater();
          // Last, because the line above still reaches the thread through reading_. Clearing it
          // lets loadLog() accept another read and waitForReading() return true.
          self->reading_.reset();
        },
        Qt::QueuedConnection);
  });
  reading->thread->start();
}

// Keeps the event loop turning, because the result arrives as a queued call: merely sleeping here
// would never see reading_ cleared. Returns true at once when nothing is being read, and false
// when `ms` runs out first.
bool Tf_logfile::waitForReading(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (reading_ && timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  return !reading_;
}

QStringList Tf_logfile::selectedLines() const {
  QModelIndexList rows = ListBox1->selectionModel()->selectedRows();
  // The selection model lists rows in the order they were picked: row 7 chosen before row 3 would
  // come first. Sorting restores the order of the log.
  std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  QStringList lines;
  for (const QModelIndex& row : rows) lines.append(row.data().toString());
  return lines;
}

// Filters the whole loaded log each time and replaces ListBox2, so a second filter does not narrow
// the first.
void Tf_logfile::SpeedButton5Click() { filtered_->setStringList(loaded_->lines().filtered(Edit1->text())); }

QStringList Tf_logfile::loadedLines() const { return loaded_->lines().all(); }

void Tf_logfile::SpeedButton6Click() { filtered_->setStringList(selectedLines()); }

// Adds to the filtered lines, where SpeedButton6Click() replaces them; a line copied twice appears
// twice.
void Tf_logfile::MenuItem4Click() { filtered_->setStringList(filtered_->stringList() + selectedLines()); }

// The copy goes into the filter text, not the clipboard, ready for SpeedButton5Click(). With no
// current line the text stays.
void Tf_logfile::MenuItem3Click() {
  if (ListBox1->currentIndex().isValid()) Edit1->setText(ListBox1->currentIndex().data().toString());
}

void Tf_logfile::MenuItem2Click() {
  if (ListBox2->currentIndex().isValid()) Edit1->setText(ListBox2->currentIndex().data().toString());
}

// Takes the line out of the filtered list only; the loaded log keeps it.
void Tf_logfile::MenuItem1Click() {
  if (ListBox2->currentIndex().isValid()) filtered_->removeRow(ListBox2->currentIndex().row());
}

void Tf_logfile::MenuItem5Click() { filtered_->setStringList({}); }

// Puts four help lines, messages 7 to 10 of page 44, in front of the filtered ones. They become
// ordinary lines of filtered_.
void Tf_logfile::SpeedButton11Click() {
  QStringList lines;
  for (int number = 7; number <= 10; ++number) lines.append(services_.messages.mess(44, number));
  filtered_->setStringList(lines + filtered_->stringList());
}

void Tf_logfile::SpeedButton7Click() {
  const QString path = dialogs_.saveFile(*SaveDialog1);
  if (path.isEmpty()) return;
  QByteArray text;
  // Every line, the last included, ends in CR LF, written out as bytes so it does not depend on
  // the platform.
  for (const QString& line : filtered_->stringList()) text += line.toUtf8() + "\r\n";
  if (const QString error = shell::writeWholeFile(path, text); !error.isEmpty()) say(error);
}

// Serves both logs, `operationsLog` choosing which. Only an error is reported, and ListBox1 goes
// on showing the lines it had loaded.
void Tf_logfile::archive(bool operationsLog) {
  if (!dialogs_.yesNo(services_.messages.mess(1, 30), services_.messages.mess(1, 29))) return;
  const ArchiveOutcome outcome =
      archiveLog(services_.logs, operationsLog, services_.settings.ArchFolder, QDate::currentDate());
  if (!outcome.error.isEmpty()) say(outcome.error);
}

void Tf_logfile::SpeedButton3Click() { archive(false); }

void Tf_logfile::SpeedButton4Click() { archive(true); }

// Rebuilds a purchase from the filtered lines. They are parsed before the purchase window is asked
// for, so unreadable lines leave a purchase in progress untouched. After that come the reset, the
// header and finally the goods.
void Tf_logfile::SpeedButton9Click() {
  const LoggedReceipt logged = readLoggedReceipt(filtered_->stringList());
  if (!logged.error.isEmpty()) {
    say(logged.error);
    return;
  }
  // Without a purchase window to hand the lines to, the command ends silently.
  receipt::Tf_prichod* purchases = neighbours_.receiptWindow ? neighbours_.receiptWindow() : nullptr;
  if (!purchases) return;
  // The new-purchase reset asks about a sale window on show (1/25) itself.
  if (!purchases->openNewReceipt()) return;
  ReceiptParties parties;
  try {
    // Assigned in one go: if a look-up throws, `parties` stays wholly empty and the three blocks
    // below are skipped.
    parties = lookUpReceiptParties(services_.db(), logged, services_.settings.firm);
  } catch (const shell::DbError&) {
    // The look-ups only fill the header: the goods are rebuilt without them.
  }
  receipt::ReceiptDocument& document = purchases->document();
  document.ed_date = logged.date;
  purchases->ed_time->setText(logged.time);
  purchases->ed_user->setText(services_.session.user_name);
  document.ed_num = logged.number;
  // A log without a basis gets the standard text, message 1/10.
  document.ed_osn = logged.basis.isEmpty() ? services_.messages.mess(1, 10) : logged.basis;
  // Supplier, firm and warehouse are filled independently, so one that was not found leaves the
  // others in place. Each block sets code and name together to keep the pair matching.
  if (!parties.supplierCode.isEmpty()) {
    document.setVle(receipt::VleSupplierCode, QStringLiteral("Postav"), parties.supplierCode);
    document.setVle(receipt::VleSupplierName, QStringLiteral("Namepostav"), parties.supplierName);
    document.ed_post = parties.supplierName;
  }
  if (!parties.firmCode.isEmpty()) {
    document.setVle(receipt::VleFirmCode, QStringLiteral("Firm1"), parties.firmCode);
    document.setVle(receipt::VleFirmName, QStringLiteral("Namefirm1"), parties.firmName);
    document.ed_firm = parties.firmName;
  }
  if (!parties.warehouseKey.isEmpty()) {
    const int row = purchases->DBLookupComboBox1->findData(parties.warehouseKey.toInt());
    // findData() gives -1 for a warehouse the box does not offer; the box then keeps its choice,
    // while the document still takes the key.
    if (row >= 0) purchases->DBLookupComboBox1->setCurrentIndex(row);
    document.warehouse = parties.warehouseKey.toInt();
    document.setVle(receipt::VleWarehouseKey, QStringLiteral("sklad1"), parties.warehouseKey);
    document.setVle(receipt::VleWarehouseName, QStringLiteral("Namesklad1"), parties.warehouseName);
  }
  if (services_.session.rights < 3) purchases->SpeedButton11->hide();
  // The header is complete by now, and the goods are entered only once the document is on show.
  purchases->showDocument();
  for (const LoggedReceiptLine& line : logged.lines)
    purchases->vibor_ex_in(line.quantity, line.purchasePrice, line.retailPrice, line.goodsKey);
  purchases->Edit2->setFocus();
}

// Rebuilds a sale from all the filtered lines or, with CheckBox1 ticked, from the current one. The
// new sale is requested only after the lines have parsed without error.
void Tf_logfile::SpeedButton10Click() {
  QStringList lines = filtered_->stringList();
  if (CheckBox1->isChecked()) {
    const QModelIndex current = ListBox2->currentIndex();
    // Ticked but with no current line, the parser gets an empty list, not the whole filtered one.
    lines = current.isValid() ? QStringList{current.data().toString()} : QStringList();
  }
  const LoggedSale logged = readLoggedSale(lines);
  if (!logged.error.isEmpty()) {
    say(logged.error);
    return;
  }
  sale::Tf_raschod* sales = neighbours_.newSale ? neighbours_.newSale() : nullptr;
  if (!sales) return;
  // The date comes from DateEdit2, not from the log, and goes into both the window's field and the
  // document, which hold it separately.
  sales->e_date->setText(DateEdit2->text());
  sales->document().e_date = DateEdit2->text();
  for (const LoggedSaleItem& item : logged.items) {
    // A return is announced with its goods key, then entered like any other item.
    if (item.isReturn) say(services_.messages.mess(44, 6) + u'=' + item.goodsKey);
    sales->vibor_ex(item.quantity, item.goodsKey, item.price);
  }
}

// Drops both lists, so a large log does not stay in memory, and only hides the window;
// showFromMenu() brings the same one back empty.
void Tf_logfile::SpeedButton8Click() {
  loaded_->set({});
  filtered_->setStringList({});
  hide();
}

}  // namespace admin

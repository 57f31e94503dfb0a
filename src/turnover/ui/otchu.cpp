/*
 * Runs two report windows over the services data: one lists single service lines with their
 * totals, the other sums services by name over a period. In the first window the controls become a
 * ServicesRequest, which drives the row query, the totals job and, once remembered in selected_,
 * printing and web export. In the second a run fills both the grid and shown_, and the client list
 * can then be narrowed to the clients of one listed service. Both start their summing jobs through
 * a ReportRunner and take the results back in callbacks, while lists and row queries go directly
 * through services_.db(). Failures are told with say, and in most handlers the affected fields are
 * emptied as well.
 */
#include "turnover/ui/otchu.h"

#include "reports/report.h"
#include "reports/ui/report_window_parts.h"
#include "reports/ui/template_print.h"
#include "shell/shell_services.h"
#include "shell/whole_file.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QListWidget>
#include <QMenu>
#include <QSqlQuery>
#include <QTableWidget>

namespace turnover {

using shell::Currency;

namespace {

constexpr int kStockBalancePage = 16;  // the message table's page "stockbalance"
// Said before each query of the period window that the operator starts by hand: the listing and
// the client narrowing.
const QString kLongRun = QStringLiteral("В зависимости от заданного периода выборки, процесс может быть очень долгим!");

// The query must give an integer key first and the text second: the key goes into Qt::UserRole,
// where currentRequest reads it. The list is cleared before the query runs, so a query that throws
// leaves it empty rather than stale.
void fillList(shell::Db& db, QListWidget* list, const QString& sql) {
  list->clear();
  QSqlQuery query = db.exec(sql);
  while (shell::Db::next(query)) {
    auto* item = new QListWidgetItem(query.value(1).toString().trimmed());
    item->setData(Qt::UserRole, query.value(0).toInt());
    list->addItem(item);
  }
  // A filled list has a current row from the start, so ticking its filter box takes effect without
  // a click in the list.
  if (list->count() > 0) list->setCurrentRow(0);
}

// The column numbers follow the headings given to lines_->open: 2 is the date, 3 the time, 4 the
// price. A change in the order of the columns has to be made here too. A null value gives an empty
// cell, whatever the column.
QString lineCell(int column, const QVariant& value) {
  if (value.isNull()) return {};
  switch (column) {
    case 2:
      return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case 3:
      return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case 4:
      return reports::amountText(Currency::fromVariant(value));
    default:
      return value.toString().trimmed();
  }
}

}  // namespace

// Builds the controls, then the layout, the row model, the runner and the connections. Widgets
// made with plain new, such as DBGrid2 and DBGrid3, have no parent until layOut puts them in the
// grid, so they rely on that call for ownership.
Tf_otchu::Tf_otchu(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : reports::ReportWindow(environment, services, parent) {
  setWindowTitle(QStringLiteral("Отчет по услугам"));
  DateEdit1 = new shell::TDateEdit();
  DateEdit2 = new shell::TDateEdit();
  CheckBox1 = add<shell::TCheckBox>("CheckBox1", QStringLiteral("Фильтр по группам"));
  CheckListBox1 = add<shell::TCheckListBox>("CheckListBox1");
  SpeedButton5 = add<shell::TSpeedButton>("SpeedButton5", QStringLiteral("Отметить все"));
  SpeedButton6 = add<shell::TSpeedButton>("SpeedButton6", QStringLiteral("Убрать отметки"));
  CheckBox2 = add<shell::TCheckBox>("CheckBox2", QStringLiteral("Фильтр по клиенту"));
  Edit3 = add<shell::TEdit>("Edit3");
  Edit3->setToolTip(QStringLiteral("Ввести несколько букв и нажать Enter"));
  DBGrid2 = new QListWidget();
  CheckBox3 = add<shell::TCheckBox>("CheckBox3", QStringLiteral("Фильтр по мастеру"));
  DBGrid3 = new QListWidget();
  RadioGroup1 = add<shell::TRadioGroup>("RadioGroup1", QString(),
                                        QStringList{QStringLiteral("по номеру"), QStringLiteral("по услуге")});
  RadioGroup1->setItemIndex(0);
  SpeedButton2 = add<shell::TSpeedButton>("SpeedButton2", QStringLiteral("Выборка  "));
  DBGrid1 = add<shell::TDBGrid>(
      "DBGrid1", QStringList{QStringLiteral("Номер документа"), QStringLiteral("Услуга"), QStringLiteral("Дата"),
                             QStringLiteral("Время"), QStringLiteral("Цена")});
  Edit1 = add<shell::TEdit>("Edit1");
  Edit2 = add<shell::TEdit>("Edit2");
  Edit1->setReadOnly(true);
  Edit2->setReadOnly(true);
  SpeedButton3 = add<shell::TSpeedButton>("SpeedButton3", QStringLiteral("Печать"));
  // Printing starts out disabled; the success callback of the totals job enables it, so the total
  // printed from Edit1 has been filled by then.
  SpeedButton3->setEnabled(false);
  MenuItem1 = add<shell::TMenuItem>("MenuItem1", QStringLiteral("Сохранить как Web-страницу"));
  SpeedButton7 = add<shell::TSpeedButton>("SpeedButton7", QStringLiteral("Σ"));
  SpeedButton7->setToolTip(QStringLiteral("Получить сумму остатков на счетах клиентов"));
  DBEdit1 = add<shell::TDBEdit>("DBEdit1");
  DBEdit1->setReadOnly(true);
  DBEdit1->setToolTip(QStringLiteral("Сумма остатков на счетах клиентов"));
  SpeedButton8 = add<shell::TSpeedButton>("SpeedButton8", QStringLiteral("Услуги за период"));
  SpeedButton4 = add<shell::TSpeedButton>("SpeedButton4", QStringLiteral("Закрыть"));
  SaveDialog1 = add<shell::TSaveDialog>("SaveDialog1", QStringLiteral("Web-страницы|*.htm;*.html|Все файлы|*"));
  LabelBusy = add<shell::TLabel>("LabelBusy");

  lines_ = new CursorModel(this);
  DBGrid1->setModel(lines_);
  DBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
  DBGrid1->addAction(MenuItem1);
  layOut();

  // The runner gets connection parameters, and a job must use the Db passed to it as an argument,
  // not services_.db().
  runner_ = std::make_unique<reports::ReportRunner>(services_.db().params(), this);
  connect(runner_.get(), &reports::ReportRunner::started, this,
          [this] { LabelBusy->setText(QStringLiteral("Выборка...")); });
  connect(runner_.get(), &reports::ReportRunner::finished, this, [this] { LabelBusy->clear(); });

  connect(SpeedButton2, &QToolButton::clicked, this, &Tf_otchu::SpeedButton2Click);
  connect(SpeedButton3, &QToolButton::clicked, this, &Tf_otchu::SpeedButton3Click);
  connect(MenuItem1, &QAction::triggered, this, &Tf_otchu::MenuItem1Click);
  connect(SpeedButton7, &QToolButton::clicked, this, &Tf_otchu::SpeedButton7Click);
  connect(SpeedButton8, &QToolButton::clicked, this, &Tf_otchu::SpeedButton8Click);
  // The button only hides the window. Hiding sends no close event, so the rows stay open until
  // closeEvent runs.
  connect(SpeedButton4, &QToolButton::clicked, this, &QWidget::hide);
  connect(Edit3, &QLineEdit::returnPressed, this, &Tf_otchu::Edit3Enter);
  connect(SpeedButton5, &QToolButton::clicked, this, [this] {
    for (int i = 0; i < CheckListBox1->count(); ++i) CheckListBox1->setChecked(i, true);
  });
  connect(SpeedButton6, &QToolButton::clicked, this, [this] {
    for (int i = 0; i < CheckListBox1->count(); ++i) CheckListBox1->setChecked(i, false);
  });
  created();
}

Tf_otchu::~Tf_otchu() = default;

// Six columns wide. Edit3 sits right above the client list it searches, and DBGrid3 spans rows 3
// and 4 so that it stands beside both.
void Tf_otchu::layOut() {
  auto* g = new QGridLayout(this);
  reports::addPeriodFields(*g, 0, 0, QStringLiteral("с"), DateEdit1, DateEdit2);
  g->addWidget(RadioGroup1, 0, 4, 2, 1);
  g->addWidget(SpeedButton2, 0, 5);
  g->addWidget(SpeedButton8, 1, 5);
  g->addWidget(CheckBox1, 2, 0, 1, 2);
  g->addWidget(CheckBox2, 2, 2, 1, 2);
  g->addWidget(CheckBox3, 2, 4);
  g->addWidget(CheckListBox1, 3, 0, 1, 2);
  g->addWidget(Edit3, 3, 2, 1, 2);
  g->addWidget(DBGrid2, 4, 2, 1, 2);
  g->addWidget(DBGrid3, 3, 4, 2, 1);
  g->addWidget(SpeedButton5, 5, 0);
  g->addWidget(SpeedButton6, 5, 1);
  g->addWidget(DBGrid1, 6, 0, 1, 6);
  g->addWidget(new QLabel(QStringLiteral("Сумма итого")), 7, 0);
  g->addWidget(Edit1, 7, 1);
  g->addWidget(new QLabel(QStringLiteral("Обслужено")), 7, 2);
  g->addWidget(Edit2, 7, 3);
  g->addWidget(SpeedButton3, 7, 4);
  g->addWidget(SpeedButton7, 8, 0);
  g->addWidget(DBEdit1, 8, 1);
  g->addWidget(LabelBusy, 8, 2, 1, 3);
  g->addWidget(SpeedButton4, 8, 5);
  // The selection is what the window is for: the filter lists give way to it.
  g->setRowStretch(3, 1);
  g->setRowStretch(4, 1);
  g->setRowStretch(6, 2);
  DBGrid1->setMinimumHeight(200);
  resize(900, 760);
}

// Each opening sets both dates to today and reads the three lists again, which drops earlier ticks
// and current rows. One failed query ends the loading, so the lists after it are not refreshed,
// but the window is still shown.
void Tf_otchu::openFromMenu(QPoint mainTopLeft) {
  DateEdit1->setDate(QDate::currentDate());
  DateEdit2->setDate(QDate::currentDate());
  try {
    shell::Db& db = services_.db();
    QStringList groups;
    // Each item is the key, a space and the trimmed name, so key 7 gives an item starting with "7
    // ". The check list holds only text, and currentRequest gets the group back from that text
    // through serviceGroupOfItem, so the two formats must stay in step.
    QSqlQuery query = db.exec(QStringLiteral("select FID, FDESCR from TGUSLUGA where FUD <> 1"));
    while (shell::Db::next(query)) groups << query.value(0).toString() + u' ' + query.value(1).toString().trimmed();
    CheckListBox1->setItems(groups);
    fillList(db, DBGrid3, QStringLiteral("select FID, FFIO from TMASTERS where FUD <> 1"));
    fillList(db, DBGrid2, QStringLiteral("select FID, FSHORTNAME from TVIP where FUD <> 1 order by FSHORTNAME"));
  } catch (const shell::DbError& error) {
    say(error.text());
  }
  move(mainTopLeft + QPoint(0, 35));
  show();
  raise();
}

// Takes one snapshot of the filters, so that the row query and the totals work from the same
// values. A client or master filter counts only when its box is ticked and its list has a current
// row; the key itself is filled in either way, with 0 for no row.
ServicesRequest Tf_otchu::currentRequest() const {
  ServicesRequest r;
  r.period = {DateEdit1->date(), DateEdit2->date()};
  r.byClient = CheckBox2->isChecked() && DBGrid2->currentItem();
  r.client = DBGrid2->currentItem() ? DBGrid2->currentItem()->data(Qt::UserRole).toInt() : 0;
  r.byMaster = CheckBox3->isChecked() && DBGrid3->currentItem();
  r.master = DBGrid3->currentItem() ? DBGrid3->currentItem()->data(Qt::UserRole).toInt() : 0;
  // Follows the box alone, so byGroups can be true while groups is empty. Items whose text yields
  // no group are passed over in the loop below.
  r.byGroups = CheckBox1->isChecked();
  for (int i = 0; i < CheckListBox1->count(); ++i)
    if (CheckListBox1->checked(i))
      if (const auto group = serviceGroupOfItem(CheckListBox1->item(i)->text())) r.groups << *group;
  // Only index 1 orders by service; index 0, and also no choice at all, gives the order by number.
  r.order = RadioGroup1->itemIndex() == 1 ? ServicesOrder::ByService : ServicesOrder::ByNumber;
  return r;
}

// Works in two steps: the rows are opened here on the window's own connection, then the sum and
// count are computed by the runner and arrive in a callback.
void Tf_otchu::SpeedButton2Click() {
  if (!periodOf(*DateEdit1, *DateEdit2)) return;
  const ServicesRequest request = currentRequest();
  try {
    lines_->open(services_.db(), servicesSource(request),
                 {QStringLiteral("Номер документа"), QStringLiteral("Услуга"), QStringLiteral("Дата"),
                  QStringLiteral("Время"), QStringLiteral("Цена")},
                 lineCell);
  } catch (const shell::DbError& failure) {
    // Rows and totals are emptied together, so a failed selection never leaves old sums beside an
    // empty grid.
    lines_->close();
    Edit1->clear();
    Edit2->clear();
    say(failure.text());
    return;
  }
  // Set only after the rows have opened. Printing and export repeat this request, so filters
  // changed later do not alter which rows they take.
  selected_ = request;
  DBGrid1->resizeColumnsToContents();
  // The request is captured by value because the job must not depend on a local variable of this
  // method.
  runner_->run<ServicesTotals>([request](shell::Db& db, reports::RowCounter&) { return servicesTotals(db, request); },
                               [this](const ServicesTotals& totals) {
                                 Edit1->setText(reports::amountText(totals.total));
                                 Edit2->setText(QString::number(totals.count));
                                 SpeedButton3->setEnabled(true);
                               },
                               [this](const QString& failure) {
                                 // Without totals the rows are withdrawn too, though they had
                                 // opened.
                                 lines_->close();
                                 Edit1->clear();
                                 Edit2->clear();
                                 say(failure);
                               });
}

// Shared by printing and web export. It returns false silently when nothing has been selected yet,
// and in the other failures after telling the reason, so callers need no message of their own.
bool Tf_otchu::prepare(reports::PreparedReport* prepared) {
  if (!selected_) return false;
  reports::TemplatePrint print{QStringLiteral("usluga1.lrf"), {}, {}};
  try {
    // The rows are queried afresh for the report instead of being taken from the grid's model, so
    // printing does not move or use up what the grid shows.
    QSqlQuery query = servicesRows(services_.db(), *selected_);
    print.sources.push_back(reports::DataSource::fromQuery(QStringLiteral("SQL_ddjusluga"), query));
  } catch (const shell::DbError& failure) {
    say(failure.text());
    return false;
  }
  const QString master = CheckBox3->isChecked() && DBGrid3->currentItem()
                             ? QStringLiteral(" по ") + DBGrid3->currentItem()->text()
                             : QString();
  // The total is the text already in Edit1, so the printed figure equals the one on screen. The
  // variable for the master is empty unless that filter is in force.
  print.variables = reports::variableTable({{QStringLiteral("date1"), DateEdit1->text()},
                                            {QStringLiteral("date2"), DateEdit2->text()},
                                            {QStringLiteral("itogo"), QStringLiteral("ИТОГО=") + Edit1->text()},
                                            {QStringLiteral("mast"), master}});
  QString error;
  if (!print.prepare(prepared, &error)) {
    say(error);
    return false;
  }
  return true;
}

// The preview is a replaceable callback; when none is set the report is still prepared, so errors
// are told, but nothing is shown.
void Tf_otchu::SpeedButton3Click() {
  reports::PreparedReport prepared;
  if (prepare(&prepared) && preview) preview(prepared);
}

void Tf_otchu::MenuItem1Click() {
  // Tested before the dialog, although prepare tests it again, so the operator is not asked for a
  // file name when there is nothing to save.
  if (!selected_) return;
  SaveDialog1->setInitialDir(services_.settings.changfolder);
  // A set chooseSaveFile takes the place of the dialog. Cancelling gives an empty path, and since
  // the report is prepared only afterwards, it costs no query.
  const QString path =
      chooseSaveFile ? chooseSaveFile(SaveDialog1) : (SaveDialog1->execute() ? SaveDialog1->fileName() : QString());
  if (path.isEmpty()) return;
  reports::PreparedReport prepared;
  if (!prepare(&prepared)) return;
  // An empty string from writeWholeFile means success; any other text is the error to show.
  if (const QString error = shell::writeWholeFile(path, reports::exportHtml(prepared).toUtf8()); !error.isEmpty()) {
    say(error);
    return;
  }
  // Only a written page is reported and offered for upload.
  say(services_.messages.mess(kStockBalancePage, 12) + path);
  // With no askYesNo callback the answer is no, so nothing is sent without a question having been
  // put.
  const bool send = askYesNo ? askYesNo(services_.messages.mess(kStockBalancePage, 13),
                                        services_.messages.mess(kStockBalancePage, 14))
                             : false;
  // Only the file name goes to the callback, without its folder: "reports/may.htm" is passed as
  // "may.htm".
  if (send && Sendftp) Sendftp(QFileInfo(path).fileName());
}

// Takes no account of the period or the filters. A failure empties the field, so an earlier
// balance is not mistaken for the current one.
void Tf_otchu::SpeedButton7Click() {
  try {
    DBEdit1->setText(reports::amountText(clientsBalance(services_.db())));
  } catch (const shell::DbError& error) {
    DBEdit1->clear();
    say(error.text());
  }
}

// Moves to the first client whose name begins with the typed text, which is then the client
// currentRequest uses. The comparison is case-sensitive: among Anna, Bella, Boris, "Bo" goes to
// row 2 and "bo" moves nothing. Empty text matches the first row.
void Tf_otchu::Edit3Enter() {
  const QString text = Edit3->text();
  for (int i = 0; i < DBGrid2->count(); ++i)
    if (DBGrid2->item(i)->text().startsWith(text)) {
      DBGrid2->setCurrentRow(i);
      return;
    }
}

// Hands over only the period; the client, master and group filters stay behind. Without a window
// from periodWindow, or with a refused period, nothing opens.
void Tf_otchu::SpeedButton8Click() {
  Tf_uslzaper* window = periodWindow ? periodWindow() : nullptr;
  if (!window) return;
  const auto period = periodOf(*DateEdit1, *DateEdit2);
  if (!period) return;
  window->openFor(*period, pos() + QPoint(0, 35));
}

void Tf_otchu::closeEvent(QCloseEvent* event) {
  // The row source is released before the base class handles the event.
  lines_->close();
  reports::ReportWindow::closeEvent(event);
}

// Builds the window in one go, with its own runner. The first column of DBGrid2 is more than
// display: it holds the client key as text, and SpeedButton2Click reads it back from there.
Tf_uslzaper::Tf_uslzaper(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : reports::ReportWindow(environment, services, parent) {
  setWindowTitle(QStringLiteral("Услуги за период"));
  DateEdit1 = new shell::TDateEdit();
  DateEdit2 = new shell::TDateEdit();
  SpeedButton2 = add<shell::TSpeedButton>("SpeedButton2", QStringLiteral("Выбрать"));
  CheckBox2 = add<shell::TCheckBox>("CheckBox2", QStringLiteral("Фильтр по клиенту"));
  Label4 = add<shell::TLabel>("Label4", QStringLiteral("0"));
  DBGrid1 = new QTableWidget(0, 3);
  DBGrid1->setHorizontalHeaderLabels(
      {QStringLiteral("Услуга"), QStringLiteral("Количество"), QStringLiteral("На сумму")});
  DBGrid2 = new QTableWidget(0, 2);
  DBGrid2->setHorizontalHeaderLabels({QStringLiteral("N"), QStringLiteral("Клиент")});
  // Cells are read-only because the handlers rely on them matching the loaded data, and whole rows
  // are selected because the handlers look only at the current row.
  for (QTableWidget* grid : {DBGrid1, DBGrid2}) {
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  }
  MenuItem1 = add<shell::TMenuItem>("MenuItem1", QStringLiteral("Фильтровать  клиентов"));
  MenuItem2 = add<shell::TMenuItem>("MenuItem2", QStringLiteral("Снять фильтр с клиентов"));
  DBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
  DBGrid1->addAction(MenuItem1);
  DBGrid1->addAction(MenuItem2);
  SpeedButton4 = add<shell::TSpeedButton>("SpeedButton4", QStringLiteral("Закрыть"));
  LabelBusy = add<shell::TLabel>("LabelBusy");

  auto* g = new QGridLayout(this);
  reports::addPeriodFields(*g, 0, 0, QStringLiteral("с"), DateEdit1, DateEdit2);
  g->addWidget(SpeedButton2, 0, 4);
  g->addWidget(CheckBox2, 0, 5);
  g->addWidget(DBGrid1, 1, 0, 1, 4);
  g->addWidget(DBGrid2, 1, 4, 1, 2);
  g->addWidget(new QLabel(QStringLiteral("На сумму:")), 2, 0);
  g->addWidget(Label4, 2, 1);
  g->addWidget(LabelBusy, 2, 2, 1, 3);
  g->addWidget(SpeedButton4, 2, 5);
  resize(800, 560);

  runner_ = std::make_unique<reports::ReportRunner>(services_.db().params(), this);
  connect(runner_.get(), &reports::ReportRunner::started, this,
          [this] { LabelBusy->setText(QStringLiteral("Выборка...")); });
  connect(runner_.get(), &reports::ReportRunner::finished, this, [this] { LabelBusy->clear(); });
  connect(SpeedButton2, &QToolButton::clicked, this, &Tf_uslzaper::SpeedButton2Click);
  connect(MenuItem1, &QAction::triggered, this, &Tf_uslzaper::MenuItem1Click);
  connect(MenuItem2, &QAction::triggered, this, &Tf_uslzaper::MenuItem2Click);
  connect(SpeedButton4, &QToolButton::clicked, this, &QWidget::hide);
  created();
}

Tf_uslzaper::~Tf_uslzaper() = default;

void Tf_uslzaper::openFor(const reports::Period& period, QPoint topLeft) {
  // The fields show the period listed, so that "Выбрать" lists it again.
  DateEdit1->setDate(period.from);
  DateEdit2->setDate(period.to);
  // The clients are read only when the list is empty, so a list narrowed to one service stays
  // narrowed when the window is opened again.
  if (DBGrid2->rowCount() == 0) allClients();
  // The first listing covers all clients, even if CheckBox2 is still ticked from an earlier use.
  run(period, std::nullopt);
  move(topLeft);
  show();
  raise();
}

// Starts the job and returns; the grid changes only in the callbacks. An empty client means no
// client filter. Period and client are copied into the job, so the caller's values may go away.
void Tf_uslzaper::run(const reports::Period& period, std::optional<int> client) {
  runner_->run<ServicesInPeriod>(
      [period, client](shell::Db& db, reports::RowCounter& counter) {
        return servicesInPeriod(db, period, client, &counter);
      },
      [this](const ServicesInPeriod& result) {
        // Grid row i must stay shown_.rows[i], since MenuItem1Click finds the service by row
        // number. Sorting or filtering the grid on its own would make it pick another service.
        shown_ = result;
        // The rows have to exist before setItem can place cells in them.
        DBGrid1->setRowCount(static_cast<int>(result.rows.size()));
        for (int i = 0; i < static_cast<int>(result.rows.size()); ++i) {
          const ServiceInPeriod& row = result.rows[static_cast<std::size_t>(i)];
          DBGrid1->setItem(i, 0, new QTableWidgetItem(row.name));
          DBGrid1->setItem(i, 1, new QTableWidgetItem(QString::number(row.count)));
          DBGrid1->setItem(i, 2, new QTableWidgetItem(reports::amountText(row.sum)));
        }
        Label4->setText(reports::amountText(result.total));
      },
      [this](const QString& error) {
        // Cleared along with the grid, so that no row number can lead to a service from an earlier
        // result.
        shown_ = {};
        DBGrid1->setRowCount(0);
        Label4->setText(QStringLiteral("0"));
        say(error);
      });
}

void Tf_uslzaper::SpeedButton2Click() {
  const auto period = periodOf(*DateEdit1, *DateEdit2);
  if (!period) return;
  // Stays empty when the box is clear or no client row is current (currentRow is then -1), and the
  // run then covers all clients.
  std::optional<int> client;
  if (CheckBox2->isChecked() && DBGrid2->currentRow() >= 0)
    client = DBGrid2->item(DBGrid2->currentRow(), 0)->text().toInt();
  say(kLongRun);
  run(*period, client);
}

// Replaces the whole list and makes the first client current, so the client filter has a row to
// work with. An empty vector leaves no rows.
void Tf_uslzaper::fillClients(const std::vector<ServiceClient>& clients) {
  DBGrid2->setRowCount(static_cast<int>(clients.size()));
  for (int i = 0; i < static_cast<int>(clients.size()); ++i) {
    DBGrid2->setItem(i, 0, new QTableWidgetItem(QString::number(clients[static_cast<std::size_t>(i)].id)));
    DBGrid2->setItem(i, 1, new QTableWidgetItem(clients[static_cast<std::size_t>(i)].name));
  }
  if (!clients.empty()) DBGrid2->setCurrentCell(0, 0);
}

void Tf_uslzaper::allClients() {
  // Declared outside the try block, so after a failure the list is still replaced, with whatever
  // had been read by then, possibly nothing.
  std::vector<ServiceClient> clients;
  try {
    QSqlQuery query =
        services_.db().exec(QStringLiteral("select FID, FSHORTNAME from TVIP where FUD <> 1 order by FSHORTNAME"));
    while (shell::Db::next(query)) clients.push_back({query.value(0).toInt(), query.value(1).toString().trimmed()});
  } catch (const shell::DbError& error) {
    say(error.text());
  }
  fillClients(clients);
}

// Narrows the client list to those of the current service, for the dates now in the fields. The
// query runs directly here, not through the runner.
void Tf_uslzaper::MenuItem1Click() {
  const int row = DBGrid1->currentRow();
  // Covers both no current row, which is -1, and a row beyond the last result.
  if (row < 0 || row >= static_cast<int>(shown_.rows.size())) return;
  const auto period = periodOf(*DateEdit1, *DateEdit2);
  if (!period) return;
  say(kLongRun);
  try {
    fillClients(serviceClients(services_.db(), *period, shown_.rows[static_cast<std::size_t>(row)].service));
  } catch (const shell::DbError& failure) {
    // Emptying the list also makes the next openFor load all clients again.
    fillClients({});
    say(failure.text());
  }
}

// Reads the clients from the database again, so the current row returns to the first one.
void Tf_uslzaper::MenuItem2Click() { allClients(); }

}  // namespace turnover

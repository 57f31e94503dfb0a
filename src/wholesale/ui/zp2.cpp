/*
 * Lists the supplier requests of a period and works on one of them. The selected row and the
 * opened request are separate states: requests_ stands behind the left grid, and a double click
 * copies one of its rows into opened_ and reads the goods into lines_. Printing, the template
 * editor and both exports work from opened_, not from the selection, and do their work only when
 * it is set. Each grid's model is rebuilt from its vector, so a grid row is a position in the
 * vector, and sorting reorders the vector before the grid is filled again.
 */
#include "wholesale/ui/zp2.h"

#include "reports/prepared_report.h"
#include "reports/ui/report_output.h"
#include "reports/ui/template_editor.h"
#include "reports/ui/template_print.h"
#include "shell/db_error.h"
#include "shell/program_folder.h"
#include "shell/ui/placement.h"
#include "shell/whole_file.h"
#include "wholesale/ui/zp.h"
#include "wholesale/ui/zp_grid_search.h"
#include "wholesale/zp_form.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QMessageBox>
#include <QStandardItemModel>
#include <QStyle>

namespace wholesale {

namespace {

constexpr int kUploadPage = 16;

// The item is made without an owner; the model it is appended to takes it over and deletes it on
// clear().
QStandardItem* item(const QString& text, bool number = false) {
  auto* cell = new QStandardItem(text);
  if (number) cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return cell;
}

// The window's float format "0.##".
QString shown(shell::Currency value) { return value.rounded(2).toString(); }

}  // namespace

Tf_zp2::Tf_zp2(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : shell::FormBase(environment, parent), services_(services) {
  using namespace shell;
  setWindowTitle(QStringLiteral("Список заявок поставщику"));
  // Closing does not destroy the window; closeEvent() empties it and openFromMenu() shows the same
  // object again.
  setAttribute(Qt::WA_DeleteOnClose, false);

  Label3 = add<TLabel>(QStringLiteral("Label3"), QStringLiteral("Список заявок"));
  DBGrid1 = add<TDBGrid>(QStringLiteral("DBGrid1"),
                         QStringList{QStringLiteral("Дата"), QStringLiteral("Номер"), QStringLiteral("Поставщик")});
  MenuItem1 = add<TMenuItem>(QStringLiteral("MenuItem1"), QStringLiteral("Удалить"));
  Label4 = add<TLabel>(QStringLiteral("Label4"), QStringLiteral("Содержание заявки"));
  DBGrid2 = add<TDBGrid>(QStringLiteral("DBGrid2"),
                         QStringList{QStringLiteral("Код"), QStringLiteral("Наименование"), QStringLiteral("Изм."),
                                     QStringLiteral("Кол."), QStringLiteral("Цена"), QStringLiteral("Сумма")});
  Label1 = add<TLabel>(QStringLiteral("Label1"), QStringLiteral("Итого по заявке:"));
  Label2 = add<TLabel>(QStringLiteral("Label2"), QStringLiteral("0"));
  Label5 = add<TLabel>(QStringLiteral("Label5"), QStringLiteral("c"));
  DateEdit1 = add<TDateEdit>(QStringLiteral("DateEdit1"));
  Label6 = add<TLabel>(QStringLiteral("Label6"), QStringLiteral("по"));
  DateEdit2 = add<TDateEdit>(QStringLiteral("DateEdit2"));
  SpeedButton4 = add<TSpeedButton>(QStringLiteral("SpeedButton4"), QStringLiteral("Выбрать за период"));
  SpeedButton1 = add<TSpeedButton>(QStringLiteral("SpeedButton1"), QStringLiteral("Создать заявку"));
  SpeedButton3 = add<TSpeedButton>(QStringLiteral("SpeedButton3"), QStringLiteral("Выгрузить в файл в Excel (Calc)"));
  SpeedButton5 = add<TSpeedButton>(QStringLiteral("SpeedButton5"), QStringLiteral("Печать"));
  SpeedButton6 = add<TSpeedButton>(QStringLiteral("SpeedButton6"), QStringLiteral("Редактор"));
  SpeedButton11 = add<TSpeedButton>(QStringLiteral("SpeedButton11"), QStringLiteral("как WEB- страницу "));
  SpeedButton7 = add<TSpeedButton>(QStringLiteral("SpeedButton7"));
  SaveDialog1 = add<TSaveDialog>(QStringLiteral("SaveDialog1"), QStringLiteral("Excel (CSV)|*.csv"));
  SaveDialog2 = add<TSaveDialog>(QStringLiteral("SaveDialog2"), QStringLiteral("WEB-страницы|*.htm"));

  DBGrid1->setHint(QStringLiteral("Заявка открывается двойным щелчком мышки"));
  SpeedButton4->setHint(QStringLiteral("Все проведенные "));
  // The file export opens up only when DBGrid1DblClick() has read a request's lines.
  SpeedButton3->setEnabled(false);
  for (TSpeedButton* button : {SpeedButton4, SpeedButton1, SpeedButton3, SpeedButton5, SpeedButton6, SpeedButton11})
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  SpeedButton7->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));

  list_ = new QStandardItemModel(this);
  lineRows_ = new QStandardItemModel(this);
  for (auto [grid, model] : {std::pair{DBGrid1, list_}, std::pair{DBGrid2, lineRows_}}) {
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
  }
  // With this policy Qt builds the context menu from the grid's own actions, so adding MenuItem1
  // is all the menu needs.
  DBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
  DBGrid1->addAction(MenuItem1);

  auto* layout = new QGridLayout(this);
  layout->addWidget(Label5, 0, 0);
  layout->addWidget(DateEdit1, 0, 1);
  layout->addWidget(Label6, 0, 2);
  layout->addWidget(DateEdit2, 0, 3);
  layout->addWidget(SpeedButton4, 0, 4);
  layout->addWidget(SpeedButton1, 0, 5);
  layout->addWidget(SpeedButton7, 0, 7, Qt::AlignRight | Qt::AlignTop);
  layout->addWidget(Label3, 1, 0, 1, 3);
  layout->addWidget(Label4, 1, 3, 1, 5);
  layout->addWidget(DBGrid1, 2, 0, 1, 3);
  layout->addWidget(DBGrid2, 2, 3, 1, 5);
  layout->addWidget(Label1, 3, 3);
  layout->addWidget(Label2, 3, 4);
  layout->addWidget(SpeedButton3, 4, 3);
  layout->addWidget(SpeedButton5, 4, 4);
  layout->addWidget(SpeedButton6, 4, 5);
  layout->addWidget(SpeedButton11, 4, 6);
  layout->setRowStretch(2, 1);
  layout->setColumnStretch(6, 1);
  resize(960, 560);

  connect(SpeedButton4, &QToolButton::clicked, this, &Tf_zp2::SpeedButton4Click);
  connect(SpeedButton1, &QToolButton::clicked, this, &Tf_zp2::SpeedButton1Click);
  connect(SpeedButton3, &QToolButton::clicked, this, &Tf_zp2::SpeedButton3Click);
  connect(SpeedButton5, &QToolButton::clicked, this, &Tf_zp2::SpeedButton5Click);
  connect(SpeedButton6, &QToolButton::clicked, this, &Tf_zp2::SpeedButton6Click);
  connect(SpeedButton11, &QToolButton::clicked, this, &Tf_zp2::SpeedButton11Click);
  connect(SpeedButton7, &QToolButton::clicked, this, &QWidget::close);
  connect(DBGrid1, &QAbstractItemView::doubleClicked, this, &Tf_zp2::DBGrid1DblClick);
  connect(MenuItem1, &QAction::triggered, this, &Tf_zp2::MenuItem1Click);
  connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &Tf_zp2::DBGrid1TitleClick);
  connect(DBGrid2->horizontalHeader(), &QHeaderView::sectionClicked, this, &Tf_zp2::DBGrid2TitleClick);
  for (TDBGrid* grid : {DBGrid1, DBGrid2}) {
    // A header emits sectionClicked, which the two sorting slots wait for, only while its sections
    // are clickable.
    grid->horizontalHeader()->setSectionsClickable(true);
    grid->installEventFilter(this);
  }

  created();
}

Tf_zp2::~Tf_zp2() = default;

bool Tf_zp2::openFromMenu(QPoint mainWindowTopLeft) {
  // Too few rights end the call without a message; a failed lookup below does show one. In both
  // cases the window is not shown.
  if (services_.session.rights < 4) return false;
  try {
    // The lookups the list and its export read; a database that cannot give them is not usable here.
    firmLine(services_.db(), services_.settings.firm);
    warehouseName(services_.db(), services_.settings.sklad.trimmed().toInt());
    requestSuppliers(services_.db());
  } catch (const shell::DbError&) {
    say(services_.messages.mess(1, 14));
    return false;
  }
  move(mainWindowTopLeft.x(), mainWindowTopLeft.y() + shell::kMenuOffset);
  // Each opening sets the period back to today alone. The requests are not read here but by
  // SpeedButton4Click().
  DateEdit1->setDate(QDate::currentDate());
  DateEdit2->setDate(QDate::currentDate());
  show();
  raise();
  activateWindow();
  return true;
}

// Both the vector and the model are emptied before the read, so a failure leaves an empty list and
// not the requests of another period. showRequests() runs in either case.
void Tf_zp2::SpeedButton4Click() {
  list_->clear();
  requests_.clear();
  try {
    requests_ = listRequests(services_.db(), DateEdit1->date(), DateEdit2->date());
  } catch (const shell::DbError& error) {
    say(error.text());
  }
  showRequests();
}

// Row i of the grid shows requests_[i], and currentRequest() depends on that. Whoever changes
// requests_ must call this before the selection is used again.
void Tf_zp2::showRequests() {
  list_->clear();
  for (const RequestListRow& row : requests_)
    list_->appendRow({item(row.date.toString(QStringLiteral("dd.MM.yyyy"))), item(QString::number(row.number), true),
                      item(row.supplierName)});
  // clear() removed the column titles along with the rows.
  DBGrid1->setColumnTitles(DBGrid1->columnTitles());
  DBGrid1->resizeColumnsToContents();
  if (!requests_.empty()) DBGrid1->setCurrentIndex(list_->index(0, 0));
}

// The pointer goes into requests_, so it holds only until the list is read again or sorted; null
// means that no row is selected.
const RequestListRow* Tf_zp2::currentRequest() const {
  const int row = DBGrid1->currentIndex().row();
  if (row < 0 || row >= static_cast<int>(requests_.size())) return nullptr;
  return &requests_[static_cast<std::size_t>(row)];
}

void Tf_zp2::DBGrid1DblClick() {
  const RequestListRow* request = currentRequest();
  if (!request) return;
  try {
    // If the read throws, lines_ and opened_ both keep their values, so the goods shown still
    // belong to the request that opened_ names.
    lines_ = requestLines(services_.db(), request->number);
  } catch (const shell::DbError&) {
    return;
  }
  // A copy and not a pointer: opened_ stays usable when SpeedButton4Click() replaces the list.
  opened_ = *request;
  showLines();
  SpeedButton3->setEnabled(true);
}

// Builds the goods grid from lines_ in the vector's order and then the total, so callers set
// lines_ first. Quantities, prices and sums are rounded to two places for display only.
void Tf_zp2::showLines() {
  lineRows_->clear();
  for (const RequestLine& line : lines_)
    lineRows_->appendRow({item(QString::number(line.goods), true), item(line.name), item(line.unit),
                          item(shown(line.quantity), true), item(shown(line.price), true),
                          item(shown(line.sum), true)});
  DBGrid2->setColumnTitles(DBGrid2->columnTitles());
  // Fitted to the texts, so that the names are read whole and not cut to a narrow column.
  DBGrid2->resizeColumnsToContents();
  itogo_zp();
}

// The sum is taken from lines_ and not from the rounded cells. SpeedButton3Click() writes this
// label's text into the file as the total.
void Tf_zp2::itogo_zp() { Label2->setText(requestLinesTotal(lines_).toString(2)); }

void Tf_zp2::SpeedButton1Click() {
  if (services_.session.rights < 4) return;
  // This window's position stands in for the main window's: with pos() at y 200 the builder opens
  // at left 0, top 250. With no builder set, or a null one, nothing happens.
  if (Tf_zp* window = builder ? builder() : nullptr) window->openNewRequest(pos());
}

void Tf_zp2::MenuItem1Click() {
  const RequestListRow* request = currentRequest();
  if (!request) return;
  // When askYesNo is set, it answers in place of the message box. It takes the question first and
  // the caption second, the reverse of QMessageBox::question().
  if (askYesNo && !askYesNo(QStringLiteral("Are you sure?"), QStringLiteral("Delete record"))) return;
  if (!askYesNo &&
      QMessageBox::question(this, QStringLiteral("Delete record"), QStringLiteral("Are you sure?")) != QMessageBox::Yes)
    return;
  try {
    deleteRequest(services_.db(), request->number);
  } catch (const shell::DbError& error) {
    say(error.text());
    // After a failed delete the list, the opened request and its lines all stay.
    return;
  }
  // The lines grid stays empty until another request is opened.
  opened_.reset();
  // The lines are emptied whichever request was deleted, not only when it was the opened one.
  lines_.clear();
  lineRows_->clear();
  SpeedButton3->setEnabled(false);
  Label2->setText(QStringLiteral("0"));
  // Must come last: it clears requests_, into which request points.
  SpeedButton4Click();
}

// Loads the opened request into its form and prepares the pages. The caller must have checked
// opened_, which is read here without a test; on false, error carries the text from the step that
// failed.
bool Tf_zp2::prepareForm(reports::PreparedReport* prepared, QString* error) {
  reports::Report report;
  if (!loadRequestForm(services_.db(), shell::programFolder(), opened_->number, report, error)) return false;
  reports::ReportError problem;
  if (report.prepare(prepared, &problem)) return true;
  *error = problem.text();
  return false;
}

void Tf_zp2::SpeedButton5Click() {
  if (!opened_) return;
  reports::prepareAndShow(
      [this](reports::PreparedReport* prepared, QString* error) { return prepareForm(prepared, error); }, preview, this,
      [this](const QString& error) { say(error); });
}

void Tf_zp2::SpeedButton6Click() {
  if (!opened_) return;
  const QString folder = shell::programFolder();
  const qint64 number = opened_->number;
  QString path = requestFormTemplate();
  // Qt takes forward slashes on every platform, while a backslash separates folders only on
  // Windows.
  path.replace(u'\\', u'/');
  // Folder and number are captured by value, so the editor's text is still tried on this request
  // after opened_ has changed or been reset.
  auto prepareText = [this, folder, number](const QString& text, reports::PreparedReport* prepared, QString* failure) {
    // The request's form is loaded into a scratch report at each call, and the text from the
    // editor is then prepared against it, so one attempt leaves nothing behind for the next.
    reports::Report scratch;
    return loadRequestForm(services_.db(), folder, number, scratch, failure) &&
           reports::prepareTemplateText(scratch, text, scratch.fileName(), prepared, failure);
  };
  QString error;
  if (!reports::openTemplateEditor(editor_, environment(), QDir(folder).filePath(path), prepareText, &error))
    return say(error);
}

void Tf_zp2::SpeedButton3Click() {
  if (!opened_) return;
  SaveDialog1->setFileName(requestFileName(services_.messages, opened_->number) + QStringLiteral(".csv"));
  // chooseSaveFile, when set, replaces the dialog. An empty path means that the user cancelled,
  // and the export ends without a message.
  const QString path =
      chooseSaveFile ? chooseSaveFile(SaveDialog1) : (SaveDialog1->execute() ? SaveDialog1->fileName() : QString());
  if (path.isEmpty()) return;
  RequestText header;
  header.number = opened_->number;
  header.date = opened_->date;
  header.total = Label2->text();
  // The decimal sign follows the system's locale: 12.5 is written with a comma where the locale
  // uses one.
  header.decimalPoint = QLocale::system().decimalPoint();
  try {
    // Both firms are read before the file is touched, so a database error leaves the disk as it
    // was.
    header.customer = firmLine(services_.db(), services_.settings.firm);
    header.supplier = firmLine(services_.db(), opened_->supplier);
  } catch (const shell::DbError& error) {
    return say(error.text());
  }
  // An older request of that name stays whole unless the new one is on the disk.
  if (const QString error = shell::writeWholeFile(path, requestTextFile(services_.messages, header, lines_));
      !error.isEmpty())
    say(error);
}

void Tf_zp2::SpeedButton11Click() {
  const QString failed = services_.messages.mess(kUploadPage, 15);
  if (!opened_) return say(failed);
  const QString exchange = shell::dialogStartFolder(services_.settings.changfolder);
  SaveDialog2->setInitialDir(services_.settings.changfolder);
  const QString path =
      chooseSaveFile ? chooseSaveFile(SaveDialog2) : (SaveDialog2->execute() ? SaveDialog2->fileName() : QString());
  if (path.isEmpty()) return;
  reports::PreparedReport prepared;
  QString error;
  // The export runs only if the form was prepared, so error holds the text of whichever step
  // failed first.
  if (!prepareForm(&prepared, &error) || !reports::exportReport(prepared, reports::ExportFormat::Html, path, &error))
    return say(failed + QStringLiteral("\n") + error);
  say(services_.messages.mess(kUploadPage, 12) + path);
  const bool send = askYesNo
                        ? askYesNo(services_.messages.mess(kUploadPage, 13), services_.messages.mess(kUploadPage, 14))
                        : QMessageBox::question(this, services_.messages.mess(kUploadPage, 14),
                                                services_.messages.mess(kUploadPage, 13)) == QMessageBox::Yes;
  // Declining only skips the upload; the page saved above stays where the user put it.
  if (!send) return;
  // The uploader takes its file from the exchange folder: the page just saved goes there first.
  if (!uploadSavedPage(path, exchange, Sendftp, &error)) say(failed + QStringLiteral("\n") + error);
}

void Tf_zp2::DBGrid1TitleClick(int column) {
  // The number is copied out before sorting, because afterwards the same row and pointer may stand
  // for another request. If request 57 moves from row 0 to row 4, the loop below finds it there
  // and selects row 4 in place of the first row chosen by showRequests().
  const std::optional<qint64> current =
      currentRequest() ? std::optional<qint64>(currentRequest()->number) : std::nullopt;
  sortRequests(requests_, column);
  showRequests();
  // The row that was current stays current.
  for (std::size_t i = 0; current && i < requests_.size(); ++i)
    if (requests_[i].number == *current) DBGrid1->setCurrentIndex(list_->index(static_cast<int>(i), column));
}

// lines_ itself is reordered, so a file exported afterwards gets the lines in the order seen here.
void Tf_zp2::DBGrid2TitleClick(int column) {
  sortRequestLines(lines_, column);
  showLines();
}

bool Tf_zp2::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && (watched == DBGrid1 || watched == DBGrid2)) {
    auto* grid = static_cast<QTableView*>(watched);
    // A key that the search used stops here; others go on to FormBase and the grid.
    if (requestGridSearch(*grid, *static_cast<QKeyEvent*>(event), services_.session.typeAheadText)) return true;
  }
  return shell::FormBase::eventFilter(watched, event);
}

// Vectors and models are emptied together, as a grid row is looked up by its position in the
// vector. Resetting opened_ makes printing, the editor button and the exports wait for the next
// opened request.
void Tf_zp2::closeEvent(QCloseEvent* event) {
  list_->clear();
  lineRows_->clear();
  requests_.clear();
  lines_.clear();
  opened_.reset();
  SpeedButton3->setEnabled(false);
  shell::FormBase::closeEvent(event);
}

}  // namespace wholesale

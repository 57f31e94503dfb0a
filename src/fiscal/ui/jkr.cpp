/*
 * Shows the cash journal for a range of dates as one of three listings: receipts, outflows or the
 * cash book. Each listing has its own grid and model; the grids share one stacked area, so one is
 * in front at a time. The show buttons build a request from the date fields, pass it through the
 * user's rights and open the matching model, with failures reported to the user. The book can also
 * be sorted by a header click and searched by typing. The navigator buttons act on whichever grid
 * is in front, and closing the window closes the three models while the window object stays for
 * the next opening.
 */
#include "fiscal/ui/jkr.h"

#include "catalog/ui/kontr.h"
#include "catalog/ui/newpost.h"
#include "shell/db_error.h"
#include "shell/ui/placement.h"
#include "shell/ui/type_ahead_keys.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStackedLayout>
#include <QStyle>
#include <QToolButton>
#include <algorithm>

namespace fiscal {

namespace {

// The message page that supplies the heading of kDocumentColumn: message 2 for the receipts, 3 for
// the book.
constexpr int kCashjournalPage = 8;
constexpr int kDocumentColumn = 5;  // Док.склада, the sixth column of DBGrid1 and DBGrid2

}  // namespace

// Builds the controls first, then the models, the layout and the connections, since each later
// step uses pointers set by an earlier one. No listing is opened here; that waits for a show
// button.
Tf_jkr::Tf_jkr(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : shell::FormBase(environment, parent), services_(services) {
  setWindowTitle(QStringLiteral("Кассовый журнал"));
  // Closing only hides the window, so openFromMenu can show the same object again.
  setAttribute(Qt::WA_DeleteOnClose, false);

  Label1 = add<shell::TLabel>(QStringLiteral("Label1"), QStringLiteral("с"));
  DateEdit1 = add<shell::TDateEdit>(QStringLiteral("DateEdit1"));
  Label2 = add<shell::TLabel>(QStringLiteral("Label2"), QStringLiteral("по"));
  DateEdit2 = add<shell::TDateEdit>(QStringLiteral("DateEdit2"));
  RadioGroup2 = add<shell::TRadioGroup>(QStringLiteral("RadioGroup2"), QStringLiteral("Касса"),
                                        QStringList{QStringLiteral("Расход"), QStringLiteral("Приход")});
  SpeedButton8 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton8"), QStringLiteral("Показать"));
  SpeedButton9 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton9"), QStringLiteral("Показать кассу"));
  Label3 = add<shell::TLabel>(QStringLiteral("Label3"), QStringLiteral("фирма"));
  DBEdit4 = add<shell::TDBEdit>(QStringLiteral("DBEdit4"));
  CheckBox1 = add<shell::TCheckBox>(QStringLiteral("CheckBox1"), QStringLiteral("фильтр по  фирме"));
  DBNavigator1 = add<shell::TPanel>(QStringLiteral("DBNavigator1"));
  DBGrid1 = add<shell::TDBGrid>(
      QStringLiteral("DBGrid1"),
      QStringList{QStringLiteral("Номер"), QStringLiteral("Клиент"), QStringLiteral("Сумма"), QStringLiteral("Время"),
                  QStringLiteral("Дата"), QStringLiteral("Док.склада"), QStringLiteral("Инф."), QStringLiteral("Фирма"),
                  QStringLiteral("Z"), QStringLiteral("Безнал")});
  DBGrid3 = add<shell::TDBGrid>(
      QStringLiteral("DBGrid3"),
      QStringList{QStringLiteral("Номер"), QStringLiteral("Док.склада"), QStringLiteral("Сумма"),
                  QStringLiteral("Дата"), QStringLiteral("Фирма"), QStringLiteral("Клиент"), QStringLiteral("Склад"),
                  QStringLiteral("Исполн."), QStringLiteral("ФИО"), QStringLiteral("Безнал")});
  DBGrid2 =
      add<shell::TDBGrid>(QStringLiteral("DBGrid2"),
                          QStringList{QStringLiteral("Итого"), QStringLiteral("Ордер"), QStringLiteral("Сумма"),
                                      QStringLiteral("Время"), QStringLiteral("Дата"), QStringLiteral("Операция скл."),
                                      QStringLiteral("Оборот"), QStringLiteral("Оператор")});
  SpeedButton7 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton7"));

  // Index 1 is "Приход", so SpeedButton8 lists receipts until the user chooses otherwise; index 0
  // gives outflows.
  RadioGroup2->setItemIndex(1);
  DBEdit4->setHint(QStringLiteral("Подбор по  щелчку "));
  DBEdit4->setReadOnly(true);
  // A line edit has no click signal, so eventFilter turns the mouse release on this field into
  // DBEdit4Click.
  DBEdit4->installEventFilter(this);
  CheckBox1->hide();
  DBGrid2->setHint(QStringLiteral("См. Отчеты/Взаиморасчеты"));
  for (shell::TSpeedButton* button : {SpeedButton8, SpeedButton9}) button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  SpeedButton7->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));

  // The window is the parent of the models and deletes them with itself.
  SQL_kassap_ = new CashJournalModel(services_.db(), CashJournalList::Receipts, this);
  SQL_kassar_ = new CashJournalModel(services_.db(), CashJournalList::Outflows, this);
  SQL_kassa_ = new CashJournalModel(services_.db(), CashJournalList::Book, this);
  const std::pair<shell::TDBGrid*, CashJournalModel*> grids[] = {
      {DBGrid1, SQL_kassap_}, {DBGrid3, SQL_kassar_}, {DBGrid2, SQL_kassa_}};
  for (const auto& [grid, model] : grids) {
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->verticalHeader()->hide();
    // Only the book is sorted by a header click, so the other two grids keep their headers inert.
    grid->horizontalHeader()->setSectionsClickable(grid == DBGrid2);
    // Errors met while fetching arrive by this signal; those thrown while a list is being opened
    // are caught in openList.
    connect(model, &CashJournalModel::fetchFailed, this, [this](const QString& error) { say(error); });
  }
  // Lets eventFilter see the keys before the grid does, for the search by typing.
  DBGrid2->installEventFilter(this);
  connect(DBGrid2->horizontalHeader(), &QHeaderView::sectionClicked, this, &Tf_jkr::DBGrid2TitleClick);

  // The navigator: first, prior, next, last row of the grid in front.
  auto* navigator = new QHBoxLayout(DBNavigator1);
  navigator->setContentsMargins(0, 0, 0, 0);
  // The numbers are moveBy's steps: -2 first, -1 prior, 1 next, 2 last.
  const std::pair<QStyle::StandardPixmap, int> steps[] = {{QStyle::SP_MediaSkipBackward, -2},
                                                          {QStyle::SP_MediaSeekBackward, -1},
                                                          {QStyle::SP_MediaSeekForward, 1},
                                                          {QStyle::SP_MediaSkipForward, 2}};
  for (const auto& [icon, step] : steps) {
    auto* tool = new QToolButton(DBNavigator1);
    tool->setIcon(style()->standardIcon(icon));
    // Without focus of their own the buttons leave the keyboard in the grid, so typing there goes
    // on after a click.
    tool->setFocusPolicy(Qt::NoFocus);
    navigator->addWidget(tool);
    // The step is copied into a capture of its own: a structured binding cannot be captured
    // directly before C++20, and the loop variable is gone by the time of the click.
    connect(tool, &QToolButton::clicked, this, [this, step = step] { moveBy(step); });
  }
  navigator->addStretch();

  auto* stack = new QWidget(this);
  // The first widget added becomes the current one, so DBGrid1 is in front until a button changes
  // it. shownGrid casts the current widget without a check, so nothing but a TDBGrid may be added
  // here.
  grids_ = new QStackedLayout(stack);
  grids_->addWidget(DBGrid1);
  grids_->addWidget(DBGrid3);
  grids_->addWidget(DBGrid2);

  auto* layout = new QGridLayout(this);
  layout->addWidget(Label1, 0, 0);
  layout->addWidget(DateEdit1, 0, 1);
  layout->addWidget(Label2, 1, 0);
  layout->addWidget(DateEdit2, 1, 1);
  layout->addWidget(RadioGroup2, 0, 2, 2, 1);
  layout->addWidget(SpeedButton8, 0, 3);
  layout->addWidget(SpeedButton9, 1, 3);
  layout->addWidget(Label3, 0, 4);
  layout->addWidget(DBEdit4, 1, 4);
  layout->addWidget(CheckBox1, 0, 5);
  layout->addWidget(SpeedButton7, 0, 6, Qt::AlignRight | Qt::AlignTop);
  layout->addWidget(DBNavigator1, 2, 0, 1, 7);
  layout->addWidget(stack, 3, 0, 1, 7);
  layout->setColumnStretch(4, 1);
  resize(900, 520);

  connect(SpeedButton8, &QAbstractButton::clicked, this, &Tf_jkr::SpeedButton8Click);
  connect(SpeedButton9, &QAbstractButton::clicked, this, &Tf_jkr::SpeedButton9Click);
  connect(SpeedButton7, &QAbstractButton::clicked, this, &QWidget::close);

  // The firm picker's code 26: the chosen own firm is only shown here.
  firmCaller_ = catalog::addRaisingCaller(
      kFirmPickerCode, catalog::PostFilter::OwnFirms, *this, [this](const QString& code) { openFirm(code); },
      QStringLiteral("Tf_jkr"));

  created();
}

Tf_jkr::~Tf_jkr() = default;

// Each opening sets both dates to `today` and the firm to the one in the settings, whatever was
// left from the last time. Below rights 4 the list choice and the dates are locked: with 3 the
// user gets today's dates and cannot edit them.
void Tf_jkr::openFromMenu(int rights, QPoint mainWindowTopLeft, const QDate& today) {
  move(mainWindowTopLeft.x(), mainWindowTopLeft.y() + shell::kMenuOffset);
  DateEdit1->setDate(today);
  DateEdit2->setDate(today);
  openFirm(services_.settings.firm);
  const bool mayChoose = rights >= 4;
  RadioGroup2->setEnabled(mayChoose);
  DateEdit1->setEnabled(mayChoose);
  DateEdit2->setEnabled(mayChoose);
  show();
  raise();
  activateWindow();
}

// The code is kept before the name is looked up, so after a database error the field is empty
// while firmCode_ already holds the new code.
void Tf_jkr::openFirm(const QString& code) {
  firmCode_ = code.trimmed();
  try {
    DBEdit4->setText(firmShortName(services_.db(), firmCode_));
  } catch (const shell::DbError& error) {
    DBEdit4->clear();
    say(error.text());
  }
}

// Takes the dates as the text standing in the fields. The rights are applied here as well as in
// openFromMenu's locked controls, so each show button's request passes through them. The firm in
// DBEdit4 is not part of the request.
CashJournalRequest Tf_jkr::request(CashJournalList list) const {
  CashJournalRequest asked{list, DateEdit1->text().trimmed(), DateEdit2->text().trimmed(), {}};
  return applyCashJournalRights(asked, services_.session.rights, QDate::currentDate());
}

// Returns false after telling the user why the list did not open; callers move the current cell
// only on true.
bool Tf_jkr::openList(CashJournalModel* model, const CashJournalRequest& request) {
  try {
    model->open(request);
  } catch (const CashJournalError& error) {
    say(error.text());
    return false;
  } catch (const shell::DbError& error) {
    say(error.text());
    return false;
  }
  return true;
}

void Tf_jkr::SpeedButton8Click() {
  // Both lists close before either is opened, so the one not asked for does not stay open behind
  // the other. The book is left as it is.
  SQL_kassap_->close();
  SQL_kassar_->close();
  const CashJournalRequest asked =
      request(RadioGroup2->itemIndex() == 0 ? CashJournalList::Outflows : CashJournalList::Receipts);
  QStringList titles = DBGrid1->columnTitles();
  if (asked.list == CashJournalList::Receipts) {
    titles[kDocumentColumn] = services_.messages.mess(kCashjournalPage, 2);
    DBGrid1->setColumnTitles(titles);
    if (openList(SQL_kassap_, asked)) DBGrid1->setCurrentIndex(SQL_kassap_->index(0, 0));
    bringToFront(DBGrid1);
  } else {
    titles[kDocumentColumn] = services_.messages.mess(kCashjournalPage, 1);
    DBGrid1->setColumnTitles(titles);
    bringToFront(DBGrid3);
    if (openList(SQL_kassar_, asked)) DBGrid3->setCurrentIndex(SQL_kassar_->index(0, 0));
  }
}

void Tf_jkr::SpeedButton9Click() {
  QStringList titles = DBGrid2->columnTitles();
  titles[kDocumentColumn] = services_.messages.mess(kCashjournalPage, 3);
  DBGrid2->setColumnTitles(titles);
  SQL_kassa_->close();
  if (openList(SQL_kassa_, request(CashJournalList::Book))) DBGrid2->setCurrentIndex(SQL_kassa_->index(0, 0));
  bringToFront(DBGrid2);
}

// Reopens the book with a copy of its own last request, so dates edited since then do not slip in
// with a sort; they count from the next SpeedButton9Click.
void Tf_jkr::DBGrid2TitleClick(int column) {
  if (!SQL_kassa_->isOpen()) return;
  // Ascending by the clicked column only, within the listing's rows.
  CashJournalRequest sorted = SQL_kassa_->request();
  sorted.bookSortField = SQL_kassa_->fieldAt(column);
  if (openList(SQL_kassa_, sorted)) DBGrid2->setCurrentIndex(SQL_kassa_->index(0, column));
}

// Adds the typed text to the session's search text and moves to the row that locate finds for it
// in the current column. Date and time columns are not searched, nor is an empty book.
void Tf_jkr::DBGrid2KeyPress(const QString& text, bool escape) {
  if (SQL_kassa_->rowCount() == 0) return;
  // With no current cell the search runs over the first column.
  const int column = DBGrid2->currentIndex().isValid() ? DBGrid2->currentIndex().column() : 0;
  const QString field = SQL_kassa_->fieldAt(column);
  if (field == QStringLiteral("FDATE") || field == QStringLiteral("FTIME")) return;
  QString& search = services_.session.typeAheadText;
  if (escape) {
    search.clear();
    DBGrid2->setSelectionBehavior(QAbstractItemView::SelectItems);
    return;
  }
  // Sums take digits and the decimal comma, the document key digits only.
  for (const QChar c : text) {
    if (field == QStringLiteral("FSUMDOC") && !c.isDigit() && c != u',') return;
    if (field == QStringLiteral("FDOCSCLAD") && !c.isDigit()) return;
  }
  // Trimming the joined text drops a space typed at the end: "ab" plus a space stays "ab", and a
  // following "c" gives "abc".
  search = (search + text).trimmed();
  std::optional<int> row;
  try {
    row = SQL_kassa_->locate(field, search);
  } catch (const shell::DbError& error) {
    say(error.text());
    return;
  }
  // Without a match the current cell stays where it was, and the search text keeps the new
  // characters until Esc clears it.
  if (row) {
    const QModelIndex index = SQL_kassa_->index(*row, column);
    DBGrid2->setCurrentIndex(index);
    DBGrid2->scrollTo(index);
  }
  // The whole row shows, the searched column stays current for the next key.
  DBGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGrid2->selectionModel()->select(DBGrid2->currentIndex(),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void Tf_jkr::setFirmPicker(catalog::Tf_post* picker) { firmPicker_ = picker; }

// Does nothing unless the msklad setting is on and setFirmPicker has supplied a picker. The code
// passed is the one registered in the constructor, whose callback is openFirm.
void Tf_jkr::DBEdit4Click() {
  if (!services_.settings.msklad || !firmPicker_) return;
  firmPicker_->showFor(kFirmPickerCode, pos(), QStringLiteral("Tf_jkr"));
}

shell::TDBGrid* Tf_jkr::shownGrid() const { return static_cast<shell::TDBGrid*>(grids_->currentWidget()); }

void Tf_jkr::bringToFront(shell::TDBGrid* grid) { grids_->setCurrentWidget(grid); }

// Moves the current cell of the front grid by rows and keeps its column. The models load rows in
// portions, so the two forward steps may have to fetch more first.
void Tf_jkr::moveBy(int step) {
  shell::TDBGrid* grid = shownGrid();
  auto* model = static_cast<CashJournalModel*>(grid->model());
  // The last row is known only when everything is loaded, so this step fetches to the end before
  // counting.
  if (step == 2)
    while (model->canFetchMore()) model->fetchMore();
  const int rows = model->rowCount();
  // Leaving here also protects the clamp below, whose upper bound would be -1 for an empty list.
  if (rows == 0) return;
  const int current = grid->currentIndex().isValid() ? grid->currentIndex().row() : 0;
  int target = step == -2 ? 0 : step == 2 ? rows - 1 : current + step;
  // Stepping past the last loaded row fetches one more portion. With 50 rows loaded and row 49
  // current, the target is 50.
  if (step == 1 && target >= rows && model->canFetchMore()) model->fetchMore();
  // The rows are counted afresh because the fetch may have added some: target 50 stands if row 50
  // arrived, otherwise it falls back to 49. A step back from row 0 stays at 0.
  target = std::clamp(target, 0, model->rowCount() - 1);
  const QModelIndex index = model->index(target, grid->currentIndex().isValid() ? grid->currentIndex().column() : 0);
  grid->setCurrentIndex(index);
  grid->scrollTo(index);
}

bool Tf_jkr::eventFilter(QObject* watched, QEvent* event) {
  if (watched == DBEdit4 && event->type() == QEvent::MouseButtonRelease) {
    DBEdit4Click();
    // False lets the field handle the release itself as well.
    return false;
  }
  if (watched == DBGrid2 && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // A key taken by the search is consumed, so the grid's own keyboard search does not act on it
    // too; other keys go on to the base class.
    if (shell::typeAheadKeyPress(*key, [this](const QString& text, bool clear) { DBGrid2KeyPress(text, clear); }))
      return true;
  }
  return shell::FormBase::eventFilter(watched, event);
}

// The window outlives its closing, so the lists are closed here rather than left open until
// destruction.
void Tf_jkr::closeEvent(QCloseEvent* event) {
  SQL_kassap_->close();
  SQL_kassar_->close();
  SQL_kassa_->close();
  shell::FormBase::closeEvent(event);
}

}  // namespace fiscal

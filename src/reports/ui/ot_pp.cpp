/*
 * Shows the sales of one seller over a period, either every line, the lines of one goods item or
 * that item's total. The two check boxes exclude each other and open a goods list in the upper
 * grid, whose current row names the item. The selection button collects seller, period and filter
 * from the widgets and hands them to the runner, and the result comes back to the lower grid. Key
 * presses in both grids pass through the event filter into one shared search text. Closing empties
 * both grids and unticks the boxes, so the window reopens without a filter.
 */
#include "reports/ui/ot_pp.h"

#include "catalog/goods_list_model.h"
#include "catalog/ui/earlier_goods_page.h"
#include "reports/ui/report_window_parts.h"
#include "shell/shell_services.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QScrollBar>

namespace reports {

Tf_ot_pp::Tf_ot_pp(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : ReportWindow(environment, services, parent) {
  setWindowTitle(QStringLiteral("Продажи продавца"));
  setWindowFlag(Qt::Tool);
  ComboBox1 = add<shell::TComboBox>("ComboBox1");
  ComboBox1->setEditable(false);
  DateEdit1 = new shell::TDateEdit();
  DateEdit2 = new shell::TDateEdit();
  SpeedButton2 = add<shell::TSpeedButton>("SpeedButton2", QStringLiteral("Выборка"));
  CheckBox1 = add<shell::TCheckBox>("CheckBox1", QStringLiteral("Фильтр по номенклатуре"));
  CheckBox2 = add<shell::TCheckBox>("CheckBox2", QStringLiteral("Фильтр по номенклатуре (итого)"));
  DBGrid1 = add<shell::TDBGrid>("DBGrid1", QStringList{QStringLiteral("Код"), QStringLiteral("Наименование")});
  DBGrid1->setHint(QStringLiteral("Список активен при включенном фильтре по номенклатуре"));
  DBGrid2 = add<shell::TDBGrid>(
      "DBGrid2", QStringList{QStringLiteral("Код"), QStringLiteral("Наименование"), QStringLiteral("Количество"),
                             QStringLiteral("ном.продажи"), QStringLiteral("Смена партии")});
  SpeedButton4 = add<shell::TSpeedButton>("SpeedButton4", QStringLiteral("Выход"));
  LabelBusy = add<shell::TLabel>("LabelBusy");
  // The whole catalogue may be listed: the grid shows a window of pages.
  goods_ = new catalog::GoodsListModel(
      services_.db(),
      {{QStringLiteral("Код"), QStringLiteral("FID")}, {QStringLiteral("Наименование"), QStringLiteral("FDESCR")}},
      this);
  // Five empty captions give the model five columns. The number must agree with the captions of
  // DBGrid2 and with the five texts fillLines adds for each line.
  lines_ = new ReportRowsModel(QStringList(5, QString()), this);
  lines_->setAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
  DBGrid1->setModel(goods_);
  DBGrid2->setModel(lines_);
  // Both grids are read-only, so a typed letter starts no cell editor. The event filter sees the
  // key first and uses it for the search.
  for (shell::TDBGrid* grid : {DBGrid1, DBGrid2}) {
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->installEventFilter(this);
  }

  auto* g = new QGridLayout(this);
  g->addWidget(new QLabel(QStringLiteral("Продавец")), 0, 0);
  g->addWidget(ComboBox1, 0, 1, 1, 3);
  addPeriodFields(*g, 1, 0, QStringLiteral("c"), DateEdit1, DateEdit2);
  g->addWidget(SpeedButton2, 1, 4);
  g->addWidget(CheckBox1, 2, 0, 1, 2);
  g->addWidget(CheckBox2, 2, 2, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("Номенклатура")), 3, 0, 1, 2);
  g->addWidget(DBGrid1, 4, 0, 1, 5);
  g->addWidget(new QLabel(QStringLiteral("Продажи")), 5, 0, 1, 2);
  g->addWidget(DBGrid2, 6, 0, 1, 5);
  g->addWidget(LabelBusy, 7, 0, 1, 4);
  g->addWidget(SpeedButton4, 7, 4);
  g->setRowStretch(4, 1);
  g->setRowStretch(6, 2);
  resize(760, 640);

  runner_ = busyRunner(services_.db().params(), *LabelBusy, QStringLiteral("Выборка..."), this);
  connect(SpeedButton2, &QToolButton::clicked, this, &Tf_ot_pp::SpeedButton2Click);
  connect(CheckBox1, &QCheckBox::clicked, this, &Tf_ot_pp::CheckBox1Click);
  connect(CheckBox2, &QCheckBox::clicked, this, &Tf_ot_pp::CheckBox2Click);
  connect(SpeedButton4, &QToolButton::clicked, this, &QWidget::close);
  connect(goods_, &catalog::GoodsListModel::fetchFailed, this, [this](const QString& error) { say(error); });
  // When the model reports that its rows have shifted, the scroll bar moves by the same delta, so
  // the view follows the rows it was showing and does not jump to others.
  connect(goods_, &catalog::GoodsListModel::rowsShifted, this, [this](int delta) {
    QScrollBar* bar = DBGrid1->verticalScrollBar();
    bar->setValue(bar->value() + delta);
  });
  // Scrolling drives the paging: each new position of the bar is passed to goodsScrolled, which
  // asks for earlier rows once the top is reached.
  connect(DBGrid1->verticalScrollBar(), &QScrollBar::valueChanged, this, &Tf_ot_pp::goodsScrolled);
  created();
}

Tf_ot_pp::~Tf_ot_pp() = default;

// Replaces the seller list and the dates at each opening. The goods list is not opened here; that
// waits until one of the filter boxes is ticked.
void Tf_ot_pp::openFromMenu(QPoint mainTopLeft, const QStringList& users) {
  move(mainTopLeft + QPoint(0, 35));
  ComboBox1->setItems(users);
  setToday({DateEdit1, DateEdit2});
  show();
  raise();
}

// Called with the clicked box first and its counterpart second. Ticking one box unticks the other,
// so at most one filter is in force. Unticking closes the goods list only if the other box is off
// too. The setChecked call below does not come back here, because Qt emits clicked for user clicks
// and not for changes made by code.
void Tf_ot_pp::boxClicked(shell::TCheckBox* box, shell::TCheckBox* other) {
  if (!box->isChecked()) {
    if (!other->isChecked()) goods_->close();
    return;
  }
  other->setChecked(false);
  // Changing from one filter to the other keeps the open list with its current row, so the user
  // does not have to find the item again.
  if (goods_->isOpen()) return;  // the list stays open
  try {
    goods_->open(catalog::openingGoodsList());  // the live goods by name
  } catch (const shell::DbError& error) {
    say(error.text());
  }
  DBGrid1->resizeColumnsToContents();
  // The first item becomes current at once, so a selection can be run without a click in the grid.
  // An empty list leaves no current row, and SpeedButton2Click then refuses to run.
  if (goods_->rowCount() > 0) DBGrid1->setCurrentIndex(goods_->index(0, 0));
}

// The grid reached the top of the rows held: the page before them comes in.
void Tf_ot_pp::goodsScrolled(int value) {
  catalog::readEarlierPageAtTop(value, *DBGrid1, *goods_, *this, [this](const QString& error) { say(error); });
}

void Tf_ot_pp::CheckBox1Click() { boxClicked(CheckBox1, CheckBox2); }
void Tf_ot_pp::CheckBox2Click() { boxClicked(CheckBox2, CheckBox1); }

// Everything is read from the widgets before the run starts and captured by value, so later clicks
// do not alter a running selection. Without a valid period nothing happens.
void Tf_ot_pp::SpeedButton2Click() {
  const auto period = periodOf(*DateEdit1, *DateEdit2);
  if (!period) return;
  say(QStringLiteral(
      "Внимание! В зависимости от длительности анализируемого периода, время формирования отчета может быть большим"));
  const QString seller = sellerOfEntry(ComboBox1->currentText());
  // With no box ticked the filter stays Lines and the goods key stays 0. A ticked box replaces
  // both: CheckBox1 gives OneGoods, CheckBox2 gives GoodsTotal, each with the key of the current
  // row.
  SellerFilter filter = SellerFilter::Lines;
  int goods = 0;
  if (CheckBox1->isChecked() || CheckBox2->isChecked()) {
    const QModelIndex current = DBGrid1->currentIndex();
    if (!current.isValid()) {
      say(QStringLiteral("Не выбран товар"));
      return;
    }
    goods = goods_->fid(current.row());
    filter = CheckBox1->isChecked() ? SellerFilter::OneGoods : SellerFilter::GoodsTotal;
  }
  // The work uses the Db the runner passes in, not services_.db(). On failure the lower grid is
  // emptied before the message, so the lines of an earlier selection are not taken for the answer
  // to this one.
  runner_->run<std::vector<SellerLine>>(
      [seller, period = *period, filter, goods](shell::Db& db, RowCounter& counter) {
        return sellerSales(db, seller, period, filter, goods, &counter);
      },
      [this](const std::vector<SellerLine>& lines) { fillLines(lines); },
      [this](const QString& failure) {
        fillLines({});
        say(failure);
      });
}

// Flattens the lines into one list, row after row, in the column order of DBGrid2. Three lines
// give 15 texts, and the quantity of the second line stands at index 1 * 5 + 2 = 7. A new column
// needs a change here, in the reserve, in the captions and in the model's column count.
void Tf_ot_pp::fillLines(const std::vector<SellerLine>& lines) {
  std::vector<QString> cells;
  cells.reserve(lines.size() * 5);
  for (const SellerLine& line : lines) {
    cells.push_back(QString::number(line.goods));
    cells.push_back(line.name);
    cells.push_back(line.quantity.rounded(2).toString());
    cells.push_back(line.document);
    cells.push_back(line.batch);
  }
  lines_->showTexts(std::move(cells));
  DBGrid2->resizeColumnsToContents();
}

// Returns true when the key was used up by the search and false when the grid should handle it
// itself. An empty grid takes no search keys at all.
bool Tf_ot_pp::typeAhead(shell::TDBGrid* grid, QKeyEvent* key) {
  QAbstractItemModel* model = grid->model();
  if (!model || model->rowCount() == 0) return false;
  // Escape ends the search: the collected text is dropped and selection goes back from whole rows
  // to single cells.
  if (key->key() == Qt::Key_Escape) {
    search_.clear();
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    return true;
  }
  const QString typed = key->text();
  // Arrows and function keys carry no text, Enter and Backspace carry an unprintable character,
  // and Ctrl combinations are commands. All of them go on to the grid.
  if (typed.isEmpty() || !typed.at(0).isPrint() || (key->modifiers() & Qt::ControlModifier)) return false;
  search_ = extendedSearch(search_, typed);
  // The search runs in the column of the current cell, or in the first column when no cell is
  // current.
  const int column = grid->currentIndex().isValid() ? grid->currentIndex().column() : 0;
  if (grid == DBGrid1) {
    findGoods(column);
  } else {
    // The sale lines are all held in the model, so a plain scan from the top is enough. It stops
    // at the first cell that begins with the typed text, with case respected; without a match the
    // current cell stays where it is.
    for (int row = 0; row < model->rowCount(); ++row)
      if (model->index(row, column).data().toString().startsWith(search_, Qt::CaseSensitive)) {
        grid->setCurrentIndex(model->index(row, column));
        break;
      }
  }
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  return true;
}

// The goods list holds a window of the catalogue: the typed text is looked
// up in the whole list, and the window moves to the row found.
void Tf_ot_pp::findGoods(int column) {
  try {
    // The column decides the kind of lookup: the key column is searched by prefix with outer
    // spaces removed, other columns by the text exactly as typed.
    const QString field = goods_->columnField(column);
    const std::optional<int> fid = field == QStringLiteral("FID")
                                       ? catalog::findByKeyPrefix(services_.db(), goods_->query(), search_.trimmed())
                                       : catalog::findByTypeAhead(services_.db(), goods_->query(), field, search_);
    if (!fid) return;
    // The row number counts within the window held after the jump, so the index is made only
    // afterwards. A negative number means there is no row to go to, and the current cell stays.
    const int row = goods_->jumpTo(*fid);
    if (row < 0) return;
    DBGrid1->setCurrentIndex(goods_->index(row, column));
    DBGrid1->scrollTo(goods_->index(row, column));
  } catch (const shell::DbError& error) {
    say(error.text());
  }
}

// The casts rely on the comparison with the two grids just before them. A false result of
// typeAhead is returned directly and lets the key reach the grid.
bool Tf_ot_pp::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && (watched == DBGrid1 || watched == DBGrid2))
    return typeAhead(static_cast<shell::TDBGrid*>(watched), static_cast<QKeyEvent*>(event));
  return FormBase::eventFilter(watched, event);
}

// setChecked emits no clicked signal, so boxClicked does not run here and the goods list has to be
// closed explicitly.
void Tf_ot_pp::closeEvent(QCloseEvent* event) {
  lines_->clear();
  goods_->close();
  CheckBox1->setChecked(false);
  CheckBox2->setChecked(false);
  ReportWindow::closeEvent(event);
}

}  // namespace reports

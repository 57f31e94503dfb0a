/*
 * Reads a warehouse's purchases or sales by counterparty in the background, shows documents and
 * returns side by side with their totals, and prints them. The bool sales picks the side
 * throughout. A click goes to run, which checks the period and starts the runner; showPage then
 * stores the result in shown_ and fills the grids and labels, from which printOf later makes the
 * print. Both sides share one runner and one warehouse. The print and template buttons stay
 * disabled until a page of their side has been shown.
 */
#include "reports/ui/svod.h"

#include "catalog/ui/sklads.h"
#include "catalog/warehouse_store.h"
#include "reports/ui/report_pickers.h"
#include "reports/ui/report_window_parts.h"
#include "reports/ui/template_print.h"
#include "shell/number_text.h"
#include "shell/shell_services.h"

#include <QGridLayout>
#include <QMouseEvent>
#include <QTabWidget>
#include <array>

namespace reports {

using shell::Currency;

namespace {

// The number that ties the picker to this window: the constructor registers setWarehouse under it
// and DBEdit2Click opens the picker with it, so both have to use the same one.
constexpr int kWarehouseCaller = 18;
// Stands in the total labels while there is no result, at the start and again after a failed read.
const QString kUnderscores = QStringLiteral("______");

// Turns counterparty rows into a named print source. The values are pushed by position, so their
// order has to follow the fields list: sumR under SUMR first, the name under FSHORTNAME last.
// Amounts go in unrounded, unlike the grid cells.
DataSource sourceOf(const QString& name, const std::vector<CounterpartyRow>& rows) {
  DataSource source;
  source.name = name;
  source.fields = {QStringLiteral("SUMR"), QStringLiteral("SUMZ"), QStringLiteral("FFIRM"), QStringLiteral("FSCLAD"),
                   QStringLiteral("FSHORTNAME")};
  for (const CounterpartyRow& row : rows)
    source.rows.push_back({row.sumR.toVariant(), row.sumZ.toVariant(), row.firm, row.warehouse, row.name});
  return source;
}

}  // namespace

Tf_svod::Tf_svod(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : ReportWindow(environment, services, parent) {
  setWindowTitle(QStringLiteral("Сводный отчет"));
  setWindowFlag(Qt::Tool);
  PageControl1 = new QTabWidget();
  const QStringList purchaseTitles{QStringLiteral("Поставщик"), QStringLiteral("В з.ценах"),
                                   QStringLiteral("В р.ценах")};
  const QStringList saleTitles{QStringLiteral("Покупатель"), QStringLiteral("В з.ценах"), QStringLiteral("В р.ценах")};
  DateEdit1 = new shell::TDateEdit();
  DateEdit2 = new shell::TDateEdit();
  DBEdit2 = add<shell::TDBEdit>("DBEdit2");
  SpeedButton2 = add<shell::TSpeedButton>("SpeedButton2", QStringLiteral("Выборка"));
  SpeedButton1 = add<shell::TSpeedButton>("SpeedButton1", QStringLiteral("Печать"));
  SpeedButton4 = add<shell::TSpeedButton>("SpeedButton4", QStringLiteral("Редактор шаблона"));
  DBGrid1 = add<shell::TDBGrid>("DBGrid1", purchaseTitles);
  DBGrid3 = add<shell::TDBGrid>("DBGrid3", purchaseTitles);
  Label3 = add<shell::TLabel>("Label3", kUnderscores);
  Label16 = add<shell::TLabel>("Label16", kUnderscores);
  Label18 = add<shell::TLabel>("Label18", kUnderscores);
  SpeedButton7 = add<shell::TSpeedButton>("SpeedButton7", QStringLiteral("Закрыть"));
  DateEdit3 = new shell::TDateEdit();
  DateEdit4 = new shell::TDateEdit();
  DBEdit3 = add<shell::TDBEdit>("DBEdit3");
  SpeedButton3 = add<shell::TSpeedButton>("SpeedButton3", QStringLiteral("Выборка"));
  SpeedButton5 = add<shell::TSpeedButton>("SpeedButton5", QStringLiteral("Печать"));
  SpeedButton6 = add<shell::TSpeedButton>("SpeedButton6", QStringLiteral("Редактор шаблона"));
  DBGrid2 = add<shell::TDBGrid>("DBGrid2", saleTitles);
  DBGrid4 = add<shell::TDBGrid>("DBGrid4", saleTitles);
  Label4 = add<shell::TLabel>("Label4", kUnderscores);
  Label19 = add<shell::TLabel>("Label19", kUnderscores);
  Label22 = add<shell::TLabel>("Label22", kUnderscores);
  SpeedButton8 = add<shell::TSpeedButton>("SpeedButton8", QStringLiteral("Закрыть"));
  LabelBusy = add<shell::TLabel>("LabelBusy");

  // This order sets the meaning of the models_ indexes: 0 purchases, 1 sales, 2 purchase returns,
  // 3 sales returns. showPage relies on it when it picks a model.
  shell::TDBGrid* grids[4] = {DBGrid1, DBGrid2, DBGrid3, DBGrid4};
  for (int i = 0; i < 4; ++i) {
    // Three captions for the three cells a row that showPage hands over: the name, then two
    // amounts, which are aligned right.
    models_[i] = new ReportRowsModel(QStringList(3, QString()), this);
    models_[i]->setAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    models_[i]->setAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    grids[i]->setModel(models_[i]);
    grids[i]->setEditTriggers(QAbstractItemView::NoEditTriggers);
  }
  // The warehouse is not typed but picked: the fields are read-only and their mouse presses come
  // to eventFilter.
  for (shell::TDBEdit* edit : {DBEdit2, DBEdit3}) {
    edit->setReadOnly(true);
    edit->setHint(QStringLiteral("Подбор по  щелчку "));
    edit->installEventFilter(this);
  }
  // Nothing has been read yet, so there is nothing to print; showPage enables the pair of its
  // side.
  for (shell::TSpeedButton* button : {SpeedButton1, SpeedButton4, SpeedButton5, SpeedButton6})
    button->setEnabled(false);

  // The pages can be built only now, as page() lays out the fields, buttons, grids and labels
  // created above.
  PageControl1->addTab(page(false), QStringLiteral("Закупки"));
  PageControl1->addTab(page(true), QStringLiteral("Продажи"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PageControl1);
  layout->addWidget(LabelBusy);
  resize(760, 600);

  runner_ = busyRunner(services_.db().params(), *LabelBusy, QStringLiteral("Выборка..."), this);
  connect(SpeedButton2, &QToolButton::clicked, this, &Tf_svod::SpeedButton2Click);
  connect(SpeedButton3, &QToolButton::clicked, this, &Tf_svod::SpeedButton3Click);
  connect(SpeedButton1, &QToolButton::clicked, this, &Tf_svod::SpeedButton1Click);
  connect(SpeedButton4, &QToolButton::clicked, this, &Tf_svod::SpeedButton4Click);
  connect(SpeedButton5, &QToolButton::clicked, this, &Tf_svod::SpeedButton5Click);
  connect(SpeedButton6, &QToolButton::clicked, this, &Tf_svod::SpeedButton6Click);
  connect(SpeedButton7, &QToolButton::clicked, this, &QWidget::close);
  connect(SpeedButton8, &QToolButton::clicked, this, &QWidget::close);
  // The picker's choice comes back through this callback as a key, and setWarehouse then updates
  // both tabs.
  addWarehouseCaller(services_, kWarehouseCaller, *this, [this](int key) { setWarehouse(key); });
  created();
}

Tf_svod::~Tf_svod() = default;

// Lays out one tab; both have the same grid of seven columns and differ only in widgets and
// captions. The date fields were created without a parent and get one when the layout takes them
// in.
QWidget* Tf_svod::page(bool sales) {
  auto* widget = new QWidget();
  auto* g = new QGridLayout(widget);
  addPeriodFields(*g, 0, 0, sales ? QStringLiteral("с") : QStringLiteral("c"), sales ? DateEdit3 : DateEdit1,
                  sales ? DateEdit4 : DateEdit2);
  g->addWidget(new QLabel(QStringLiteral("Склад")), 0, 4);
  g->addWidget(sales ? DBEdit3 : DBEdit2, 0, 5);
  g->addWidget(sales ? SpeedButton3 : SpeedButton2, 0, 6);
  g->addWidget(sales ? SpeedButton5 : SpeedButton1, 1, 5);
  g->addWidget(sales ? SpeedButton6 : SpeedButton4, 1, 6);
  g->addWidget(new QLabel(sales ? QStringLiteral("Продажи") : QStringLiteral("Закупки")), 2, 0, 1, 3);
  g->addWidget(new QLabel(sales ? QStringLiteral("Возвраты продаж") : QStringLiteral("Возвраты поставщику")), 2, 3, 1,
               4);
  g->addWidget(sales ? DBGrid2 : DBGrid1, 3, 0, 1, 3);
  g->addWidget(sales ? DBGrid4 : DBGrid3, 3, 3, 1, 4);
  g->addWidget(new QLabel(sales ? QStringLiteral("Продажи") : QStringLiteral("Закуплено ")), 4, 0);
  g->addWidget(sales ? Label4 : Label3, 4, 1);
  g->addWidget(new QLabel(sales ? QStringLiteral("Возвраты") : QStringLiteral("Возвращено")), 4, 3);
  g->addWidget(sales ? Label19 : Label16, 4, 4);
  g->addWidget(new QLabel(QStringLiteral("Итого")), 5, 0);
  g->addWidget(sales ? Label22 : Label18, 5, 1);
  g->addWidget(sales ? SpeedButton8 : SpeedButton7, 5, 6);
  // Only the row of the grids takes up extra height.
  g->setRowStretch(3, 1);
  // The documents and their returns side by side, as wide as each other.
  for (int column = 0; column < 7; ++column) g->setColumnStretch(column, column == 1 || column == 4 ? 1 : 0);
  return widget;
}

// Sets the warehouse for both tabs. The results already shown stay as they are until the next run.
void Tf_svod::setWarehouse(int key) {
  // The key is kept and the old name dropped before the query, so after a database error the
  // window has the new key with an empty name, not the name of the previous warehouse.
  warehouse_ = key;
  warehouseName_.clear();
  try {
    warehouseName_ =
        services_.db().scalar(QStringLiteral("select FDESCR from TSKLAD where FID = ?"), {key}).toString().trimmed();
  } catch (const shell::DbError& error) {
    say(error.text());
  }
  DBEdit2->setText(warehouseName_);
  DBEdit3->setText(warehouseName_);
}

void Tf_svod::openFromMenu(QPoint mainTopLeft) {
  move(mainTopLeft + QPoint(0, 35));
  // Text in the setting that is not a number gives key 0.
  setWarehouse(services_.settings.sklad.trimmed().toInt());
  setToday({DateEdit1, DateEdit2, DateEdit3, DateEdit4});
  show();
  raise();
}

// A press on either warehouse field opens the picker and is consumed, so the field itself does not
// get it. Other events go on to the base class.
bool Tf_svod::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && (watched == DBEdit2 || watched == DBEdit3)) {
    DBEdit2Click();
    return true;
  }
  return FormBase::eventFilter(watched, event);
}

void Tf_svod::DBEdit2Click() {
  // Without a picker source, or when the source gives no picker, the click does nothing.
  if (catalog::Tf_sklad* picker = warehousePicker ? warehousePicker() : nullptr)
    picker->showForCaller(kWarehouseCaller, this);
}

void Tf_svod::SpeedButton2Click() {
  // This text is replaced by the total when the read succeeds; run puts the underscores back when
  // the period is refused or the read fails.
  Label3->setText(QStringLiteral("Минуточку!!"));
  say(QStringLiteral("В зависимости от заданного периода выборки, процесс может быть очень долгим!"));
  run(false);
}

void Tf_svod::SpeedButton3Click() {
  // The question is asked only where askOkCancel is set; without it the read starts at once.
  if (askOkCancel && !askOkCancel(QStringLiteral("ВНИМАНИЕ! Процесс может быть очень долгим!Продолжить?"),
                                  QStringLiteral("Выборка продаж")))
    return;
  run(true);
}

// Reads one side for the period of its own date fields. The first function given to the runner
// does the database work, the second shows the page and the third handles a failure.
void Tf_svod::run(bool sales) {
  QString error;
  const auto period = sales ? readPeriod(DateEdit3->date(), DateEdit4->date(), &error)
                            : readPeriod(DateEdit1->date(), DateEdit2->date(), &error);
  if (!period) {
    // Only the purchases click writes a waiting text into its label, so only that side has one to
    // take back.
    if (!sales) Label3->setText(kUnderscores);
    say(error);
    return;
  }
  // Copied, like the period, so that the background read works with the values of the click and
  // does not touch the window, where the operator may pick another warehouse meanwhile.
  const int warehouse = warehouse_;
  runner_->run<SummaryPage>(
      [period = *period, warehouse, sales](shell::Db& db, RowCounter& counter) {
        return sales ? salesPage(db, period, warehouse, &counter) : purchasesPage(db, period, warehouse, &counter);
      },
      [this, sales](const SummaryPage& result) {
        showPage(sales, result);
        say(sales ? QStringLiteral("Посчитали продажи!") : QStringLiteral("Посчитали закупки!"));
      },
      [this, sales](const QString& failure) {
        // The empty page clears the stored result and both grids, but showPage also writes totals
        // and enables the buttons. The labels and buttons are therefore reset after it; in the
        // other order a failed read would leave printing enabled.
        showPage(sales, {});
        const std::array<shell::TLabel*, 3> labels = sales ? std::array<shell::TLabel*, 3>{Label4, Label19, Label22}
                                                           : std::array<shell::TLabel*, 3>{Label3, Label16, Label18};
        for (shell::TLabel* label : labels) label->setText(kUnderscores);
        (sales ? SpeedButton5 : SpeedButton1)->setEnabled(false);
        (sales ? SpeedButton6 : SpeedButton4)->setEnabled(false);
        say(failure);
      });
}

void Tf_svod::showPage(bool sales, const SummaryPage& result) {
  // The whole page is kept because the print needs the unrounded amounts, the firm and the
  // warehouse, which the grids do not hold.
  shown_[sales ? 1 : 0] = result;
  const auto fill = [](ReportRowsModel* model, const std::vector<CounterpartyRow>& rows) {
    // One flat vector, row by row, three cells a row in the order of the grid titles: name, sumZ,
    // sumR. Two counterparties give six cells, the second one's name at index 3.
    std::vector<QString> cells;
    cells.reserve(rows.size() * 3);
    for (const CounterpartyRow& row : rows) {
      cells.push_back(row.name);
      // To the kopeck, written as every other grid writes amounts.
      cells.push_back(row.sumZ.rounded(2).toString());
      cells.push_back(row.sumR.rounded(2).toString());
    }
    model->showTexts(std::move(cells));
  };
  // Documents are at 0 or 1 and returns two further on, so sales fill models 1 and 3.
  fill(models_[sales ? 1 : 0], result.documents);
  fill(models_[sales ? 3 : 2], result.returns);
  (sales ? Label4 : Label3)->setText(shell::shownNumber(amountText(result.documentsTotal)));
  (sales ? Label19 : Label16)->setText(shell::shownNumber(amountText(result.returnsTotal)));
  (sales ? Label22 : Label18)->setText(shell::shownNumber(amountText(result.total)));
  (sales ? SpeedButton5 : SpeedButton1)->setEnabled(true);
  (sales ? SpeedButton6 : SpeedButton4)->setEnabled(true);
}

// Gathers the form, its two sources and its variables for one side. The rows and itogo come from
// the stored page, while the dates and the two sums are the texts standing in the window when the
// print is made.
TemplatePrint Tf_svod::printOf(bool sales) const {
  const SummaryPage& page = shown_[sales ? 1 : 0];
  TemplatePrint print;
  print.form = sales ? QStringLiteral("psvod.lrf") : QStringLiteral("osvod.lrf");
  // The source numbers match the grids: 1 and 3 for purchases, 2 and 4 for sales, the documents
  // first and their returns second.
  print.sources = sales ? std::vector<DataSource>{sourceOf(QStringLiteral("SQLQuery2"), page.documents),
                                                  sourceOf(QStringLiteral("SQLQuery4"), page.returns)}
                        : std::vector<DataSource>{sourceOf(QStringLiteral("SQLQuery1"), page.documents),
                                                  sourceOf(QStringLiteral("SQLQuery3"), page.returns)};
  // itogo is worked out here from the two totals: documents of 1000 and returns of 150 give 850.
  print.variables = variableTable({{QStringLiteral("date1"), (sales ? DateEdit3 : DateEdit1)->text()},
                                   {QStringLiteral("date2"), (sales ? DateEdit4 : DateEdit2)->text()},
                                   {QStringLiteral("sum1"), (sales ? Label4 : Label3)->text()},
                                   {QStringLiteral("sum2"), (sales ? Label19 : Label16)->text()},
                                   {QStringLiteral("itogo"), amountText(page.documentsTotal - page.returnsTotal)},
                                   {QStringLiteral("skl"), warehouseName_}});
  return print;
}

void Tf_svod::print(bool sales) {
  // showPrint calls this lambda before it returns, so the print is made from the page shown at the
  // click.
  showPrint([this, sales](PreparedReport* report, QString* error) { return printOf(sales).prepare(report, error); });
}

// The editor gets the same print as the preview, with the current rows and variables.
void Tf_svod::design(bool sales) { editTemplate(printOf(sales)); }

void Tf_svod::SpeedButton1Click() { print(false); }
void Tf_svod::SpeedButton4Click() { design(false); }
void Tf_svod::SpeedButton5Click() { print(true); }
void Tf_svod::SpeedButton6Click() { design(true); }

}  // namespace reports

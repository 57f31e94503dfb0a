/*
 * Shows the price changes of a period with their retail and cost totals, and prints them. A
 * selection builds a Repricing either from purchases or from the repricing log; fill then stores
 * it in shown_, puts it in the grid and writes the totals into the labels. Printing and template
 * editing both start from printOf, which takes the rows from shown_ and the title from the dates
 * and labels on screen. They are therefore enabled only after a selection has arrived and are
 * disabled again when the window closes.
 */
#include "reports/ui/pcn.h"

#include "reports/period_report.h"
#include "reports/prepared_report.h"
#include "reports/ui/report_window_parts.h"
#include "reports/ui/template_print.h"
#include "shell/shell_services.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>

namespace reports {

namespace {

constexpr int kRepricingTitlePage = 26;
constexpr int kRepricingTitleRow = 5;  // "Переоценки за период "
// Stands in both total labels until the first selection fills them.
const QString kRepricingEmptyTotal = QStringLiteral(" __________________");

}  // namespace

Tf_pcn::Tf_pcn(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : ReportWindow(environment, services, parent) {
  setWindowTitle(QStringLiteral("Переоценки"));
  setWindowFlag(Qt::Tool);
  DateEdit1 = new shell::TDateEdit();
  DateEdit2 = new shell::TDateEdit();
  // The order of the two entries matters: SpeedButton1Click takes index 0 as purchases and treats
  // anything else as the log.
  RadioGroup1 = add<shell::TRadioGroup>(QStringLiteral("RadioGroup1"), QString(),
                                        QStringList{QStringLiteral("По закупкам"), QStringLiteral("По переоценкам")});
  RadioGroup1->setItemIndex(1);
  SpeedButton1 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton1"), QStringLiteral("Выбрать"));
  SpeedButton3 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton3"), QStringLiteral("Печать"));
  SpeedButton2 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton2"), QStringLiteral("Редактор "));
  SpeedButton7 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton7"), QStringLiteral("Закрыть"));
  Label1 = add<shell::TLabel>(QStringLiteral("Label1"), QStringLiteral("Итого в ценах продажи="));
  Label3 = add<shell::TLabel>(QStringLiteral("Label3"), kRepricingEmptyTotal);
  Label2 = add<shell::TLabel>(QStringLiteral("Label2"), QStringLiteral("Итого в ценах закупки="));
  Label4 = add<shell::TLabel>(QStringLiteral("Label4"), kRepricingEmptyTotal);
  DBGrid1 = add<shell::TDBGrid>(
      QStringLiteral("DBGrid1"),
      QStringList{QStringLiteral("Код товара"), QStringLiteral("Наименование"), QStringLiteral("Дата"),
                  QStringLiteral("Время"), QStringLiteral("Цена р.старая"), QStringLiteral("Цена р. новая"),
                  QStringLiteral("Цена з. старая"), QStringLiteral("Цена з.новая"), QStringLiteral("Колич."),
                  QStringLiteral("Сумм.р.старая"), QStringLiteral("Сумм.р.новая"), QStringLiteral("Сумм.з.старая"),
                  QStringLiteral("Сумм.з.новая"), QStringLiteral("осн.")});
  LabelBusy = add<shell::TLabel>(QStringLiteral("LabelBusy"));
  DBGrid1->setHint(QStringLiteral("Данные по изменению цены"));
  // Fourteen columns, to agree with the captions above and with the cells that fill makes for each
  // row.
  rows_ = new ReportRowsModel(QStringList(14, QString()), this);
  DBGrid1->setModel(rows_);
  DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGrid1->verticalHeader()->setVisible(false);
  // There is nothing to print or to lay out yet; fill enables both buttons.
  SpeedButton2->setEnabled(false);
  SpeedButton3->setEnabled(false);

  auto* g = new QGridLayout(this);
  addPeriodFields(*g, 0, 0, QStringLiteral("c"), DateEdit1, DateEdit2);
  g->addWidget(RadioGroup1, 0, 4, 2, 1);
  g->addWidget(SpeedButton1, 1, 0);
  g->addWidget(SpeedButton3, 1, 1);
  g->addWidget(SpeedButton2, 1, 2);
  g->addWidget(LabelBusy, 1, 3);
  g->addWidget(SpeedButton7, 1, 5);
  g->addWidget(DBGrid1, 2, 0, 1, 6);
  g->addWidget(Label1, 3, 0, 1, 2);
  g->addWidget(Label3, 3, 2, 1, 3);
  g->addWidget(Label2, 4, 0, 1, 2);
  g->addWidget(Label4, 4, 2, 1, 3);
  g->setRowStretch(2, 1);
  resize(1100, 600);

  runner_ = busyRunner(services_.db().params(), *LabelBusy, QStringLiteral("Выборка..."), this);
  connect(SpeedButton1, &QToolButton::clicked, this, &Tf_pcn::SpeedButton1Click);
  connect(SpeedButton3, &QToolButton::clicked, this, &Tf_pcn::SpeedButton3Click);
  connect(SpeedButton2, &QToolButton::clicked, this, &Tf_pcn::SpeedButton2Click);
  connect(SpeedButton7, &QToolButton::clicked, this, &QWidget::close);
  created();
}

Tf_pcn::~Tf_pcn() = default;

// The dates are set to today before the window appears. No selection is started, so the user can
// still change the period.
void Tf_pcn::openFromMenu(QPoint mainTopLeft) {
  setToday({DateEdit1, DateEdit2});
  showBelowMenu(*this, mainTopLeft);
}

void Tf_pcn::SpeedButton1Click() {
  const auto period = periodOf(*DateEdit1, *DateEdit2);
  if (!period) return;
  // Read before the run and captured by value, so switching the radio group during the build has
  // no effect on it.
  const bool byPurchases = RadioGroup1->itemIndex() == 0;
  // The list is a model of ours, rebuilt whole: nothing of the program's
  // transaction is touched, and a second build replaces the first.
  runner_->run<Repricing>(
      [period = *period, byPurchases](shell::Db& db, RowCounter& counter) {
        return byPurchases ? repricingByPurchases(db, period, &counter) : repricingByLog(db, period, &counter);
      },
      [this](const Repricing& result) { fill(result); }, [this](const QString& failure) { say(failure); });
}

// Receives a finished build and brings the whole window up to date: stored result, grid, totals
// and buttons. A failed build does not come here, so the previous result then stays on screen and
// printable.
void Tf_pcn::fill(const Repricing& result) {
  // The complete result is kept because printing needs the rows themselves, not the texts
  // formatted for the grid.
  shown_ = result;
  std::vector<QString> shown;
  shown.reserve(result.rows.size() * 14);
  for (const RepricingRow& r : result.rows) {
    // The cells follow the order of the DBGrid1 captions, one text per column. They are laid end
    // to end, so two rows give 28 texts and the time of the second row stands at index 1 * 14 + 3
    // = 17.
    const QStringList cells{QString::number(r.goods),
                            r.name,
                            r.date.toString(QStringLiteral("dd.MM.yyyy")),
                            r.time.toString(QStringLiteral("HH:mm:ss")),
                            amountText(r.oldRetail),
                            amountText(r.newRetail),
                            amountText(r.oldCost),
                            amountText(r.newCost),
                            amountText(r.quantity),
                            amountText(r.sumRetailOld),
                            amountText(r.sumRetailNew),
                            amountText(r.sumCostOld),
                            amountText(r.sumCostNew),
                            r.basis};
    for (const QString& text : cells) shown.push_back(text);
  }
  rows_->showTexts(std::move(shown));
  // The new sum is passed first and the old one second. Label3 belongs to the caption in Label1
  // and carries retail; Label4 belongs to Label2 and carries cost.
  Label3->setText(differenceText(result.retailNew, result.retailOld));
  Label4->setText(differenceText(result.costNew, result.costOld));
  SpeedButton2->setEnabled(true);
  SpeedButton3->setEnabled(true);
  // Comes after showTexts, because the widths are measured from the cells now in the model.
  DBGrid1->resizeColumnsToContents();
}

// Puts together the template name, the data source and the title for both printing and editing, so
// the two cannot drift apart.
TemplatePrint Tf_pcn::printOf() const {
  TemplatePrint print;
  print.form = QStringLiteral("pereocen.lrf");
  print.sources.push_back(repricingSource(shown_.rows));
  // The title is one string: the message text, the first date, a hyphen, the second date, then
  // each caption followed by its total, separated by spaces. It copies the labels as they are, so
  // a change of their wording also changes the printed page.
  const QString title = services_.messages.mess(kRepricingTitlePage, kRepricingTitleRow) + DateEdit1->text() +
                        QStringLiteral("-") + DateEdit2->text() + u' ' + Label1->text() + u' ' + Label3->text() + u' ' +
                        Label2->text() + u' ' + Label4->text();
  print.variables = titleVariable(title);
  return print;
}

// Builds the report without showing it. SpeedButton3Click passes this same method to the print
// window.
bool Tf_pcn::prepare(PreparedReport* prepared, QString* error) const { return printOf().prepare(prepared, error); }

void Tf_pcn::SpeedButton3Click() {
  showPrint([this](PreparedReport* report, QString* error) { return prepare(report, error); });
}

// The editor gets the same rows and title as the printout, so a template is changed against the
// data last selected.
void Tf_pcn::SpeedButton2Click() { editTemplate(printOf()); }

// After reopening, a new selection is needed before printing. The rows in the grid and shown_ are
// not cleared here.
void Tf_pcn::closeEvent(QCloseEvent* event) {
  SpeedButton2->setEnabled(false);
  SpeedButton3->setEnabled(false);
  ReportWindow::closeEvent(event);
}

}  // namespace reports

/*
 * Lists the debts of a period in a grid with their total and writes the listed rows to a CSV file.
 * SpeedButton1 turns the controls into a DebtRequest, which runner_ executes; fill then stores the
 * result in shown_ and puts it in the grid and the total field. Export works from shown_ and needs
 * selected_, which only a successful selection sets. The client comes from a picker window that
 * reports back through the caller registered in the constructor.
 */
#include "reports/ui/dz.h"

#include "catalog/ui/kontr.h"
#include "catalog/ui/newpost.h"
#include "reports/ui/report_pickers.h"
#include "reports/ui/report_window_parts.h"
#include "shell/shell_services.h"

#include <QGridLayout>
#include <QMouseEvent>

namespace reports {

namespace {

// The picker is opened with this number and the write-back is registered under it, so both uses
// have to share the one constant.
constexpr int kClientCaller = 33;

}  // namespace

Tf_dz::Tf_dz(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : ReportWindow(environment, services, parent) {
  setWindowTitle(QStringLiteral("Задолжности"));
  setWindowFlag(Qt::Tool);
  DBEdit1 = add<shell::TDBEdit>("DBEdit1");
  DBEdit1->setReadOnly(true);
  DBEdit1->setHint(QStringLiteral("Подбор по  щелчку "));
  CheckBox1 = add<shell::TCheckBox>("CheckBox1", QStringLiteral("Фильтр по клиенту"));
  ComboBox1 = add<shell::TComboBox>("ComboBox1",
                                    QStringList{QStringLiteral("Не проведенные"), QStringLiteral("Не оплаченные")});
  ComboBox1->setCurrentIndex(0);
  DateEdit1 = new shell::TDateEdit();
  DateEdit2 = new shell::TDateEdit();
  SpeedButton1 = add<shell::TSpeedButton>("SpeedButton1", QStringLiteral("Выбрать"));
  SpeedButton2 = add<shell::TSpeedButton>("SpeedButton2", QStringLiteral("В файл"));
  SpeedButton4 = add<shell::TSpeedButton>("SpeedButton4", QStringLiteral("Закрыть"));
  DBGrid1 = add<shell::TDBGrid>(
      "DBGrid1",
      QStringList{QStringLiteral("Продажа"), QStringLiteral("Дата"), QStringLiteral("Время"), QStringLiteral("Касса"),
                  QStringLiteral("Сумма з."), QStringLiteral("Сумма р."), QStringLiteral("Клиент"),
                  QStringLiteral("Инфо."), QStringLiteral("Склад"), QStringLiteral("Оператор")});
  DBEdit2 = add<shell::TDBEdit>("DBEdit2");
  DBEdit2->setReadOnly(true);
  SaveDialog1 = add<shell::TSaveDialog>("SaveDialog1", QStringLiteral("CSV-файлы|*.csv|Все файлы|*.*"));
  LabelBusy = add<shell::TLabel>("LabelBusy");
  // Ten columns: this count, the ten headings of DBGrid1 and the ten cells that fill makes for a
  // row have to change together.
  rows_ = new ReportRowsModel(QStringList(10, QString()), this);
  DBGrid1->setModel(rows_);
  DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The field is read-only and serves as a button: eventFilter catches the mouse press on it and
  // opens the picker.
  DBEdit1->installEventFilter(this);

  auto* g = new QGridLayout(this);
  g->addWidget(new QLabel(QStringLiteral("Клиент")), 0, 0);
  g->addWidget(DBEdit1, 0, 1, 1, 3);
  g->addWidget(CheckBox1, 0, 4);
  g->addWidget(ComboBox1, 0, 5);
  addPeriodFields(*g, 1, 0, QStringLiteral("с"), DateEdit1, DateEdit2);
  g->addWidget(SpeedButton1, 1, 4);
  g->addWidget(SpeedButton2, 1, 5);
  g->addWidget(DBGrid1, 2, 0, 1, 6);
  g->addWidget(new QLabel(QStringLiteral("Общая задолжность :")), 3, 0, 1, 2);
  g->addWidget(DBEdit2, 3, 2, 1, 2);
  g->addWidget(LabelBusy, 3, 4);
  g->addWidget(SpeedButton4, 3, 5);
  g->setRowStretch(2, 1);
  resize(900, 560);

  runner_ = busyRunner(services_.db().params(), *LabelBusy, QStringLiteral("Выборка..."), this);
  connect(SpeedButton1, &QToolButton::clicked, this, &Tf_dz::SpeedButton1Click);
  connect(SpeedButton2, &QToolButton::clicked, this, &Tf_dz::SpeedButton2Click);
  connect(SpeedButton4, &QToolButton::clicked, this, &QWidget::close);
  // The picked firm comes back through setClient, which keeps its code for the query and shows its
  // name.
  caller_ = addFirmCaller(
      kClientCaller, catalog::postListOf(catalog::PostFilter::AllButOwnFirms),
      [this](const catalog::PickedFirm& firm) { setClient(firm.code(), firm.name()); }, *this, DBEdit1);
  created();
}

Tf_dz::~Tf_dz() = default;

void Tf_dz::openFromMenu(QPoint mainTopLeft) {
  setToday({DateEdit1, DateEdit2});
  showBelowMenu(*this, mainTopLeft);
}

// Changes only the filter for the next selection; the rows already on show stay until SpeedButton1
// is clicked again.
void Tf_dz::setClient(const QString& code, const QString& name) {
  client_ = code;
  DBEdit1->setText(name);
}

bool Tf_dz::eventFilter(QObject* watched, QEvent* event) {
  if (watched == DBEdit1 && event->type() == QEvent::MouseButtonPress) {
    DBEdit1Click();
    // The press is used up here, so the edit field itself does not handle it.
    return true;
  }
  return FormBase::eventFilter(watched, event);
}

void Tf_dz::DBEdit1Click() {
  // With clientPicker unset, or when it gives no window, the click does nothing.
  if (catalog::Tf_post* picker = clientPicker ? clientPicker() : nullptr)
    picker->showFor(kClientCaller, pos(), windowClassName());
}

void Tf_dz::SpeedButton1Click() {
  const auto period = periodOf(*DateEdit1, *DateEdit2);
  if (!period) return;
  DebtRequest request;
  request.period = *period;
  // Index 1 is the second entry of ComboBox1, the unpaid sales; any other index selects the sales
  // not posted.
  request.kind = ComboBox1->currentIndex() == 1 ? DebtKind::NotPaid : DebtKind::NotPosted;
  if (CheckBox1->isChecked()) {
    // A ticked filter without a client stops here with a message instead of running a query for
    // all clients.
    if (client_.isEmpty()) {
      say(noClientMessage());
      return;
    }
    request.client = client_;
  }
  // The request is captured by value, so the query does not touch the widgets and later edits do
  // not reach it.
  runner_->run<Debts>([request](shell::Db& db, RowCounter& counter) { return debts(db, request, &counter); },
                      [this](const Debts& result) {
                        // Set even when no rows were found: an empty result can be exported too.
                        selected_ = true;
                        fill(result);
                      },
                      [this](const QString& failure) {
                        selected_ = false;
                        fill({});
                        // This has to follow fill, which writes a total of its own into the field;
                        // after a failure the field is left blank.
                        DBEdit2->clear();
                        say(failure);
                      });
}

void Tf_dz::fill(const Debts& result) {
  shown_ = result;
  // The cells go into one flat list, row after row, ten to a row. With three rows there are 30
  // texts, and the client of the second row, column 6, stands at index 16.
  std::vector<QString> shown;
  shown.reserve(result.rows.size() * 10);
  for (const DebtRow& row : result.rows) {
    const QStringList cells{QString::number(row.fid),
                            row.date.toString(QStringLiteral("dd.MM.yyyy")),
                            row.time.toString(QStringLiteral("HH:mm:ss")),
                            QString::number(row.cashOrder),
                            amountText(row.sumZ),
                            amountText(row.sumR),
                            row.client,
                            row.basis,
                            QString::number(row.warehouse),
                            row.author};
    for (const QString& cell : cells) shown.push_back(cell);
  }
  rows_->showTexts(std::move(shown));
  DBGrid1->resizeColumnsToContents();
  DBEdit2->setText(amountText(result.total));
}

// Exports the rows of the last selection, not what the controls say now, so dates or a client
// changed since then do not affect the file.
void Tf_dz::SpeedButton2Click() {
  if (!selected_) return;
  const QString path = chooseCsvPath(chooseSaveFile, *SaveDialog1, this);
  // An empty path means that no file was chosen, and nothing is written.
  if (path.isEmpty()) return;
  QString error;
  if (!writeDebtsFile(path, shown_.rows, &error)) {
    say(error);
    return;
  }
  say(QStringLiteral("Выгружено в ") + path);
}

}  // namespace reports

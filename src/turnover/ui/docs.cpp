/*
 * Runs the window that lists document lines as goods or as money. The fields form a request, the
 * selection opens one of two paged models on it, and sorting, type-ahead search, item turnover,
 * printing and export work on the opened list. The last goods selection is kept in lastGoods_, so
 * that later steps on it do not shift when the fields are edited. Register and CSV rows are read
 * by jobs of exports_, whose callbacks restore the buttons and show or write the result. Picker
 * windows hand their choice back through callbacks registered in the constructor.
 */
#include "turnover/ui/docs.h"

#include "catalog/ui/kontr.h"
#include "catalog/ui/newpost.h"
#include "catalog/ui/sklads.h"
#include "catalog/warehouse_store.h"
#include "reports/report.h"
#include "reports/ui/template_print.h"
#include "shell/program_folder.h"
#include "shell/shell_services.h"
#include "shell/whole_file.h"
#include "turnover/register_orders.h"

#include <QButtonGroup>
#include <QColor>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSqlQuery>

namespace turnover {

using shell::Currency;

namespace {

// The text of one value, shared by the grids and the money printout so that both show the same. A
// null gives an empty cell.
QString cell(const RegisterColumn& column, const QVariant& value) {
  if (value.isNull()) return {};
  // The column's date flag also covers times of day; the type of the value decides between the two
  // formats.
  if (column.date)
    return value.typeId() == QMetaType::QTime ? value.toTime().toString(QStringLiteral("HH:mm:ss"))
                                              : value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
  // These two fields are marked as numbers but hold document numbers, which must not be shown as
  // amounts.
  if (column.number && column.field != QStringLiteral("F_D_FNUMDOC") && column.field != QStringLiteral("FDOCSCLAD"))
    return reports::amountText(Currency::fromVariant(value));
  return value.toString().trimmed();
}

// The returned function keeps a reference to the columns, so the list passed in must outlive the
// model using it. Source columns beyond the titled ones are given as plain text.
CursorModel::Formatter formatterOf(const std::vector<RegisterColumn>& columns) {
  return [&columns](int column, const QVariant& value) {
    return column < static_cast<int>(columns.size()) ? cell(columns[static_cast<std::size_t>(column)], value)
                                                     : value.toString();
  };
}

QStringList titlesOf(const std::vector<RegisterColumn>& columns) {
  QStringList titles;
  for (const RegisterColumn& column : columns) titles << column.title;
  return titles;
}

// Zero-based places in a goods row, read through CursorModel::value. They must follow the column
// order of the goods source, including the one that goodsOrder returns after a sort.
constexpr int kGoodsColumn = 10;      // the line's FTOVAR in the goods source
constexpr int kWarehouseColumn = 11;  // the journal's FSKLAD
// Serves both as the place of the code in the row and as the grid column that is painted, so the
// two have to agree.
constexpr int kCodeColumn = 3;

}  // namespace

// The order matters: controls exist before layOut places them, and the models are set on the grids
// before signals can reach them. The callbacks registered at the end write into fields made at the
// start.
Tf_docs::Tf_docs(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : FormBase(environment, parent), services_(services) {
  setWindowTitle(
      QStringLiteral("Операции по документам(сводный отчет табличной части закупок и продаж, накладных и "
                     "товарнокассовых чеков)"));
  RadioGroup1 = add<shell::TRadioGroup>("RadioGroup1", QString(),
                                        QStringList{QStringLiteral("Закупка"), QStringLiteral("Продажа")});
  // The window starts on sales and on the goods view.
  RadioGroup1->setItemIndex(1);
  RadioGroup2 = add<shell::TRadioGroup>("RadioGroup2", QString(),
                                        QStringList{QStringLiteral("Товары"), QStringLiteral("Деньги")});
  RadioGroup2->setItemIndex(0);
  DBEdit3 = add<shell::TDBEdit>("DBEdit3");
  DBEdit2 = add<shell::TDBEdit>("DBEdit2");
  CheckBox1 = add<shell::TCheckBox>("CheckBox1", QStringLiteral("Фильтр по контрагенту"));
  DBEdit12 = add<shell::TDBEdit>("DBEdit12");
  // These fields are not typed into. The event filter catches a mouse press on them and opens the
  // matching picker.
  for (shell::TDBEdit* edit : {DBEdit3, DBEdit2, DBEdit12}) {
    edit->setReadOnly(true);
    edit->setToolTip(QStringLiteral("Подбор по  щелчку "));
    edit->installEventFilter(this);
  }
  // Made without a parent; layOut puts both into a layout, which gives them one.
  DateEdit1 = new shell::TDateEdit();
  DateEdit2 = new shell::TDateEdit();
  SpeedButton2 = add<shell::TSpeedButton>("SpeedButton2", QStringLiteral("Выборка  "));
  SpeedButton3 = add<shell::TSpeedButton>("SpeedButton3", QStringLiteral("Печать"));
  SpeedButton7 = add<shell::TSpeedButton>("SpeedButton7", QStringLiteral("Экспорт в Excel"));
  SpeedButton9 = add<shell::TSpeedButton>("SpeedButton9", QStringLiteral("Экспорт в HTML"));
  SpeedButton7->setToolTip(QStringLiteral("Экспорт номенклатуры"));
  SpeedButton9->setToolTip(QStringLiteral("Экспорт номенклатуры"));
  // There is nothing to print or export before a selection. SpeedButton2Click enables printing for
  // either view, the exports for goods alone.
  for (QWidget* w :
       {static_cast<QWidget*>(SpeedButton3), static_cast<QWidget*>(SpeedButton7), static_cast<QWidget*>(SpeedButton9)})
    w->setEnabled(false);
  DBGrid1 = add<shell::TDBGrid>("DBGrid1", titlesOf(goodsColumns()));
  DBGrid2 = add<shell::TDBGrid>("DBGrid2", titlesOf(moneyColumns()));
  SpeedButton5 = add<shell::TSpeedButton>("SpeedButton5", QStringLiteral("Оборот товара за период"));
  SpeedButton5->setToolTip(
      QStringLiteral("Расчет выбранного товара за заданный период (по документам контрагентов) "
                     "Ревизии учитываются отдельно."));
  Edit1 = add<shell::TEdit>("Edit1");
  Edit2 = add<shell::TEdit>("Edit2");
  Edit3 = add<shell::TEdit>("Edit3");
  Edit4 = add<shell::TEdit>("Edit4");
  Edit5 = add<shell::TEdit>("Edit5");
  for (shell::TEdit* edit : {Edit1, Edit2, Edit3, Edit4, Edit5}) edit->setReadOnly(true);
  SpeedButton4 = add<shell::TSpeedButton>("SpeedButton4", QStringLiteral("Закрыть"));
  SaveDialog1 = add<shell::TSaveDialog>("SaveDialog1", QStringLiteral("CSV для Excel|*.csv"));
  SaveDialog2 = add<shell::TSaveDialog>("SaveDialog2", QStringLiteral("HTML формат|*.htm"));

  goods_ = new CursorModel(this);
  money_ = new CursorModel(this);
  DBGrid1->setModel(goods_);
  DBGrid2->setModel(money_);
  // The goods list stands empty until the first selection (the default view),
  // so the window keeps its shape.
  DBGrid2->hide();
  // Runs while the grid paints, for two roles of one cell, which is why codeHighlighted keeps its
  // answers. The empty value for other cells lets the model's data() go on as usual.
  goods_->decorate = [this](int row, int column, int role) -> QVariant {
    if (column != kCodeColumn || (role != Qt::BackgroundRole && role != Qt::ForegroundRole)) return {};
    if (!codeHighlighted(row)) return {};
    return role == Qt::BackgroundRole ? QVariant(QColor(Qt::red)) : QVariant(QColor(Qt::white));
  };
  // Both grids share the handlers: the filter takes keys for the search, and a click on a header
  // sorts by that column.
  for (shell::TDBGrid* grid : {DBGrid1, DBGrid2}) {
    grid->installEventFilter(this);
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this, grid](int column) { titleClick(grid, column); });
  }
  layOut();
  // The runner gets the connection's parameters rather than the open connection; its jobs are
  // handed a Db as an argument.
  exports_ = std::make_unique<reports::ReportRunner>(services_.db().params(), this);

  connect(SpeedButton2, &QToolButton::clicked, this, &Tf_docs::SpeedButton2Click);
  connect(SpeedButton3, &QToolButton::clicked, this, &Tf_docs::SpeedButton3Click);
  connect(SpeedButton7, &QToolButton::clicked, this, &Tf_docs::SpeedButton7Click);
  connect(SpeedButton9, &QToolButton::clicked, this, &Tf_docs::SpeedButton9Click);
  connect(SpeedButton5, &QToolButton::clicked, this, &Tf_docs::SpeedButton5Click);
  connect(SpeedButton4, &QToolButton::clicked, this, &QWidget::close);
  // A printout must not be started for a kind or view that has not been selected yet, so the click
  // switches printing off until the next selection.
  for (shell::TRadioGroup* group : {RadioGroup1, RadioGroup2})
    connect(group->buttons(), &QButtonGroup::idClicked, this, [this] { SpeedButton3->setEnabled(false); });

  // The firm and the counterparty are chosen in the same picker, told apart by the caller name.
  // DBEdit3Click and DBEdit12Click pass the same names, and the chosen code comes back to the
  // function registered here, after which the window is brought to the front.
  auto& posts = catalog::PostCallers::shared();
  callers_.push_back(posts.add(kFirmCaller,
                               {catalog::postListOf(catalog::PostFilter::OwnFirms), catalog::NewEntries::Unchanged,
                                [this](const catalog::PickedFirm& f) { setFirm(f.code()); },
                                [this] {
                                  show();
                                  activateWindow();
                                }},
                               windowClassName()));
  callers_.push_back(posts.add(kCounterpartyCaller,
                               {{},
                                catalog::NewEntries::Unchanged,
                                [this](const catalog::PickedFirm& f) { setCounterparty(f.code()); },
                                [this] {
                                  show();
                                  activateWindow();
                                }},
                               windowClassName()));
  // The warehouse picker has a registry of its own, but the path is the same: DBEdit2Click names
  // the caller, and the choice returns here as a key.
  catalog::SkladCallers::of(services_).registerWriteBack(kWarehouseCaller, this,
                                                         [this](const catalog::WarehouseChoice& choice) {
                                                           setWarehouse(choice.key);
                                                           show();
                                                           activateWindow();
                                                         });
  created();
}

Tf_docs::~Tf_docs() = default;

// Puts the selection fields on top, the two grids in the middle and the turnover figures below.
// The widgets get their parents from these layouts.
void Tf_docs::layOut() {
  auto* box = new QGroupBox();
  auto* g = new QGridLayout(box);
  g->addWidget(RadioGroup1, 0, 0, 2, 1);
  g->addWidget(RadioGroup2, 0, 1, 2, 1);
  g->addWidget(new QLabel(QStringLiteral("фирма")), 0, 2);
  g->addWidget(DBEdit3, 0, 3);
  g->addWidget(new QLabel(QStringLiteral("склад")), 1, 2);
  g->addWidget(DBEdit2, 1, 3);
  g->addWidget(CheckBox1, 0, 4);
  g->addWidget(DBEdit12, 1, 4);
  g->addWidget(new QLabel(QStringLiteral("c")), 0, 5);
  g->addWidget(DateEdit1, 0, 6);
  g->addWidget(new QLabel(QStringLiteral("по")), 1, 5);
  g->addWidget(DateEdit2, 1, 6);
  g->addWidget(SpeedButton2, 0, 7);
  g->addWidget(SpeedButton3, 1, 7);
  g->addWidget(SpeedButton7, 0, 8);
  g->addWidget(SpeedButton9, 1, 8);
  auto* bottom = new QHBoxLayout();
  bottom->addWidget(SpeedButton5);
  // The labels are UTF-8 bytes in plain char strings, hence fromUtf8 below.
  for (auto [label, edit] : std::initializer_list<std::pair<const char*, QWidget*>>{{"закупка", Edit1},
                                                                                    {"списание и т.п.", Edit2},
                                                                                    {"продажа", Edit3},
                                                                                    {"возврат", Edit4},
                                                                                    {"Итого (без ревизий!)", Edit5}}) {
    bottom->addWidget(new QLabel(QString::fromUtf8(label)));
    bottom->addWidget(edit);
  }
  bottom->addWidget(SpeedButton4);
  // The selection box keeps its height when no list is shown yet.
  box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  auto* main = new QVBoxLayout(this);
  main->addWidget(box);
  // Both grids have the same stretch. A hidden widget takes no room in a layout, so the visible
  // one fills the middle.
  main->addWidget(DBGrid1, 1);
  main->addWidget(DBGrid2, 1);
  main->addLayout(bottom);
  resize(1100, 650);
}

// Sets the window up afresh for a user's rights. Below 3 it returns before showing anything; at 3
// the window opens with the purchase or sale choice locked as it stands; from 4 on the choice is
// free.
void Tf_docs::openFromMenu(int rights, QPoint mainTopLeft) {
  const QDate today = QDate::currentDate();
  DateEdit1->setDate(today);
  DateEdit2->setDate(today);
  if (rights < 3) return;
  move(mainTopLeft + QPoint(0, 35));
  setFirm(services_.settings.firm);
  setCounterparty(services_.settings.pokup);
  RadioGroup1->setEnabled(rights >= 4);
  setWarehouse(services_.settings.sklad.trimmed().toInt());
  // The remembered home warehouses last for one opening, so a change made in the meantime is
  // picked up here.
  homeOfCode_.clear();
  for (shell::TEdit* edit : {Edit1, Edit2, Edit3, Edit4, Edit5}) edit->clear();
  show();
  raise();
}

// The code is kept even when the lookup fails, while the name is emptied first. The field then
// stands blank instead of showing the previous firm.
void Tf_docs::setFirm(const QString& code) {
  firmCode_ = code.trimmed();
  firmName_.clear();
  try {
    firmName_ = services_.db()
                    .scalar(QStringLiteral("select FSHORTNAME from TFIRM where FOBJECT = ?"), {firmCode_})
                    .toString()
                    .trimmed();
  } catch (const shell::DbError& error) {
    say(error.text());
  }
  DBEdit3->setText(firmName_);
}

// Works as setFirm does, on the same table. The code takes part in a request only as a filter,
// switched on by CheckBox1.
void Tf_docs::setCounterparty(const QString& code) {
  counterpartyCode_ = code.trimmed();
  counterpartyName_.clear();
  try {
    counterpartyName_ =
        services_.db()
            .scalar(QStringLiteral("select FSHORTNAME from TFIRM where FOBJECT = ?"), {counterpartyCode_})
            .toString()
            .trimmed();
  } catch (const shell::DbError& error) {
    say(error.text());
  }
  DBEdit12->setText(counterpartyName_);
}

// Stores the key and looks it up at once. After a missing row or a database error warehouseFound_
// stays false, and SpeedButton2Click refuses to select.
void Tf_docs::setWarehouse(int key) {
  warehouse_ = key;
  // Key 0 is a warehouse like any other (the new database's own one): the
  // choice holds when the warehouse is there.
  warehouseFound_ = false;
  QString name;
  try {
    const QVariant found = services_.db().scalar(QStringLiteral("select FDESCR from TSKLAD where FID = ?"), {key});
    // The test is on the value being there, not on its text, so a warehouse with an empty name
    // still counts.
    warehouseFound_ = found.isValid();
    name = found.toString().trimmed();
  } catch (const shell::DbError& error) {
    say(error.text());
  }
  DBEdit2->setText(name);
}

// Reads the fields as they stand now. Work on a goods list already shown takes lastGoods_ instead,
// since the fields may have changed after the selection.
RegisterRequest Tf_docs::request() const {
  RegisterRequest r;
  r.period = {DateEdit1->date(), DateEdit2->date()};
  r.kind = RadioGroup1->itemIndex() == 0 ? RegisterKind::Purchases : RegisterKind::Sales;
  r.firmCode = firmCode_;
  r.firmName = firmName_;
  r.warehouse = warehouse_;
  r.byCounterparty = CheckBox1->isChecked();
  r.counterpartyCode = counterpartyCode_;
  r.counterpartyName = counterpartyName_;
  return r;
}

// Checks the period and the warehouse, then opens the list of the chosen view. The turnover
// figures are cleared first because they belong to an item of the earlier list.
void Tf_docs::SpeedButton2Click() {
  for (shell::TEdit* edit : {Edit1, Edit2, Edit3, Edit4, Edit5}) edit->clear();
  QString error;
  if (!reports::readPeriod(DateEdit1->date(), DateEdit2->date(), &error)) {
    say(error);
    return;
  }
  if (!warehouseFound_) {
    say(QStringLiteral("Не выбран склад: щелкните по полю склада и выберите его"));
    return;
  }
  const RegisterRequest r = request();
  const bool goodsView = RadioGroup2->itemIndex() == 0;
  DBGrid1->setVisible(goodsView);
  DBGrid2->setVisible(!goodsView);
  CursorModel* model = goodsView ? goods_ : money_;
  try {
    // The goods pages come from GoodsPages, built on the same request as the source. The model
    // relies on both giving the same rows in the same order.
    if (goodsView)
      goods_->open(services_.db(), goodsSource(r), titlesOf(goodsColumns()), formatterOf(goodsColumns()),
                   std::make_unique<GoodsPages>(services_.db(), r));
    else
      money_->open(services_.db(), moneySource(r), titlesOf(moneyColumns()), formatterOf(moneyColumns()));
  } catch (const shell::DbError& failure) {
    model->close();
    say(failure.text());
    return;
  }
  // Reached only once the list has opened, so lastGoods_ describes a selection that was read. The
  // money view leaves it and the export buttons alone.
  if (goodsView) {
    lastGoods_ = r;
    SpeedButton7->setEnabled(true);
    SpeedButton9->setEnabled(true);
  }
  SpeedButton3->setEnabled(true);
}

// Fills the register template with rows already read. Returns false after telling the operator
// why, so callers have no message to add.
bool Tf_docs::prepareRegister(const RegisterRequest& r, const QVector<QVector<QVariant>>& rows,
                              reports::PreparedReport* prepared) {
  const QString path = shell::resolveProgramPath(
      services_.settings.reestr.trimmed().isEmpty() ? QStringLiteral("forms\\reestr.lrf") : services_.settings.reestr);
  reports::DataSource source;
  source.name = QStringLiteral("SQLQuery1");
  // Fields are matched to values by position: the rows must hold their values in the order of
  // goodsColumns().
  for (const RegisterColumn& column : goodsColumns()) source.fields << column.field;
  source.rows = rows;
  const QString dateFormat = QStringLiteral("dd.MM.yyyy");
  // The period and the kind are taken from the request the rows were read with. Without a
  // counterparty filter the template gets a single blank for the name.
  const reports::Report::VariableHandler variables = reports::variableTable(
      {{QStringLiteral("DateVibor1"), r.period.from.toString(dateFormat)},
       {QStringLiteral("DateVibor2"), r.period.to.toString(dateFormat)},
       {QStringLiteral("Typeoper"), services_.messages.mess(kPage, r.kind == RegisterKind::Sales ? 7 : 8)},
       {QStringLiteral("Postav"), r.byCounterparty ? DBEdit12->text() : QStringLiteral(" ")}});
  QString error;
  if (!reports::prepareTemplate(path, {source}, variables, prepared, &error)) {
    say(error);
    return false;
  }
  return true;
}

// Switches off the three buttons that could start another job while one is running.
void Tf_docs::exportStarted() {
  setCursor(Qt::BusyCursor);
  for (QWidget* button : {SpeedButton3, SpeedButton7, SpeedButton9}) button->setEnabled(false);
}

// Restores printing alone. What becomes of the two export buttons depends on how the job ended, so
// each callback sets them itself.
void Tf_docs::exportEnded() {
  unsetCursor();
  SpeedButton3->setEnabled(true);
}

bool Tf_docs::waitForExport(int ms) { return exports_->waitForIdle(ms); }

// Reads the register in a job and passes the prepared report to `then`. The request is copied,
// because the callbacks run after this method has returned and lastGoods_ may have been replaced
// by then.
void Tf_docs::withRegister(std::function<void(const reports::PreparedReport&)> then) {
  if (!lastGoods_) return;
  const RegisterRequest request = *lastGoods_;
  // Has to come before exportStarted, which switches both buttons off; read later, the states
  // would be false and the exports would stay off.
  const bool csv = SpeedButton7->isEnabled();
  const bool html = SpeedButton9->isEnabled();
  exportStarted();
  exports_->run<QVector<QVector<QVariant>>>(
      [request](shell::Db& db, reports::RowCounter&) { return registerRows(db, request); },
      [this, request, then, csv, html](const QVector<QVector<QVariant>>& rows) {
        // The buttons are put back before `then` runs, so that `then` can change them again, as
        // the HTML export does with its own.
        exportEnded();
        SpeedButton7->setEnabled(csv);
        SpeedButton9->setEnabled(html);
        reports::PreparedReport prepared;
        if (prepareRegister(request, rows, &prepared)) then(prepared);
      },
      [this, csv, html](const QString& error) {
        exportEnded();
        SpeedButton7->setEnabled(csv);
        SpeedButton9->setEnabled(html);
        say(error);
      });
}

// The goods view prints the whole register through a job. The money view is read here directly and
// printed by a template put together in code.
void Tf_docs::SpeedButton3Click() {
  if (RadioGroup2->itemIndex() == 0) {
    withRegister([this](const reports::PreparedReport& prepared) {
      if (preview) preview(prepared);
    });
    return;
  }
  reports::PreparedReport prepared;
  // The money view prints as its grid under the register's caption.
  const RegisterRequest r = request();
  // Message 1 or 2 names the kind; messages 3 and 4 stand before the two dates.
  const QString caption = services_.messages.mess(kPage, r.kind == RegisterKind::Purchases ? 1 : 2) +
                          services_.messages.mess(kPage, 3) + DateEdit1->text() + services_.messages.mess(kPage, 4) +
                          DateEdit2->text();
  QString text = QStringLiteral(
      "template 1\npage A4 portrait margins 10 10 10 10\nfont \"Arial\" 8\n"
      "band title height 10\n  text 0 0 190 8 \"[caption]\" size 11 bold align center\n"
      "band header height 6\n");
  // One width per money column, so moneyColumns() must not hold more than these seven. They add up
  // to 190, the width of the title and of an A4 page of 210 less two margins of 10.
  static const int widths[] = {22, 22, 22, 26, 40, 30, 28};
  int x = 0;
  // x is the sum of the widths so far: the cells start at 0, 22, 44, 66, 92, 132 and 162.
  for (std::size_t i = 0; i < moneyColumns().size(); ++i) {
    text += QStringLiteral("  text %1 0 %2 6 \"%3\" frame bold\n").arg(x).arg(widths[i]).arg(moneyColumns()[i].title);
    x += widths[i];
  }
  text += QStringLiteral("band data height 5\n");
  // Starts again from the left with the same widths, which puts the data cells exactly under their
  // headings.
  x = 0;
  for (std::size_t i = 0; i < moneyColumns().size(); ++i) {
    text += QStringLiteral("  text %1 0 %2 5 \"[SQLQuery2.%3]\" frame\n")
                .arg(x)
                .arg(widths[i])
                .arg(moneyColumns()[i].field);
    x += widths[i];
  }
  reports::DataSource source;
  // Must be the name used in the "[SQLQuery2.…]" cells above, or they would not refer to this
  // source.
  source.name = QStringLiteral("SQLQuery2");
  for (const RegisterColumn& column : moneyColumns()) source.fields << column.field;
  try {
    // Takes the order from the opened list, so a sort by a column title carries over to paper.
    QSqlQuery query = readAll(services_.db(), moneySource(r, money_->source().order));
    while (shell::Db::next(query)) {
      QVector<QVariant> row;
      // Reads as many values as there are titled columns; the query's first columns must therefore
      // be those, in the same order.
      for (int i = 0; i < source.fields.size(); ++i)
        row << cell(moneyColumns()[static_cast<std::size_t>(i)], query.value(i));
      source.rows << row;
    }
  } catch (const shell::DbError& failure) {
    say(failure.text());
    return;
  }
  QString error;
  // The template here is the text built above, handed over as the last argument, unlike the file
  // that prepareRegister looks up.
  if (!reports::prepareTemplate(source.name, {source}, reports::variableTable({{QStringLiteral("caption"), caption}}),
                                &prepared, &error, &text)) {
    say(error);
    return;
  }
  if (preview) preview(prepared);
}

// Asks for a file first, then builds the CSV in a job and writes it in the callback. The request
// is copied for the job, as in withRegister.
void Tf_docs::SpeedButton7Click() {
  if (!lastGoods_) return;
  SaveDialog1->setInitialDir(services_.settings.changfolder);
  // chooseSaveFile, when set, stands in for the dialog and gives the path itself.
  const QString path =
      chooseSaveFile ? chooseSaveFile(SaveDialog1) : (SaveDialog1->execute() ? SaveDialog1->fileName() : QString());
  // No path, as after a cancelled dialog, switches this export off until the next goods selection.
  if (path.isEmpty()) {
    SpeedButton7->setEnabled(false);
    return;
  }
  const RegisterRequest request = *lastGoods_;
  // Read before exportStarted switches the button off, so that the callbacks can put the other
  // export back as it was.
  const bool html = SpeedButton9->isEnabled();
  exportStarted();
  exports_->run<QByteArray>([request](shell::Db& db, reports::RowCounter&) { return goodsCsv(db, request); },
                            [this, path, html](const QByteArray& bytes) {
                              exportEnded();
                              SpeedButton9->setEnabled(html);
                              // The whole file on disk before the operator is told it is there.
                              if (const QString error = shell::writeWholeFile(path, bytes); !error.isEmpty()) {
                                // After a failed write the export can be tried again. After a
                                // successful one the button stays off until goods are selected
                                // anew.
                                SpeedButton7->setEnabled(true);
                                say(services_.messages.mess(kPage, 6) + u'\n' + error);
                                return;
                              }
                              say(services_.messages.mess(kPage, 5) + path);
                            },
                            [this, html](const QString& error) {
                              exportEnded();
                              SpeedButton7->setEnabled(true);
                              SpeedButton9->setEnabled(html);
                              say(error);
                            });
}

// Unlike the CSV, the HTML is made from the prepared report, so it goes through withRegister and
// needs the register template.
void Tf_docs::SpeedButton9Click() {
  SaveDialog2->setInitialDir(services_.settings.changfolder);
  const QString path =
      chooseSaveFile ? chooseSaveFile(SaveDialog2) : (SaveDialog2->execute() ? SaveDialog2->fileName() : QString());
  if (path.isEmpty()) {
    SpeedButton9->setEnabled(false);
    return;
  }
  withRegister([this, path](const reports::PreparedReport& prepared) {
    const QByteArray bytes = reports::exportHtml(prepared).toUtf8();
    if (const QString error = shell::writeWholeFile(path, bytes); !error.isEmpty()) {
      say(services_.messages.mess(kPage, 6) + u'\n' + error);
      return;
    }
    say(services_.messages.mess(kPage, 5) + path);
    // withRegister has put the button back by now; a finished export switches it off, while a
    // failed write above leaves it as it was.
    SpeedButton9->setEnabled(false);
  });
}

// Shows the turnover of the item on the current goods line, over the selection that produced the
// list rather than the fields as they are now.
void Tf_docs::SpeedButton5Click() {
  // isVisible() is false while the window itself is hidden. isVisibleTo(this) asks only whether
  // the grid was hidden within the window, so the method also works before the window is shown.
  if (!DBGrid1->isVisible() && !DBGrid1->isVisibleTo(this)) return;
  if (!goods_->isOpen() || RadioGroup2->itemIndex() != 0 || !lastGoods_) return;
  // With no current line the first one is taken.
  const int row = DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().row() : 0;
  const int goods = goods_->value(row, kGoodsColumn).toInt();
  try {
    const ItemTurnover t = itemTurnover(services_.db(), *lastGoods_, goods);
    // A missing figure leaves its field empty, which keeps it apart from a figure of zero.
    const auto show = [](shell::TEdit* edit, const std::optional<Currency>& value) {
      edit->setText(value ? reports::amountText(*value) : QString());
    };
    show(Edit1, t.purchased);
    show(Edit2, t.writtenOff);
    show(Edit3, t.sold);
    show(Edit4, t.returned);
    Edit5->setText(reports::amountText(t.total()));
  } catch (const shell::DbError& failure) {
    // Otherwise the figures of the item asked for before would still stand beside the new line.
    for (shell::TEdit* edit : {Edit1, Edit2, Edit3, Edit4, Edit5}) edit->clear();
    say(failure.text());
  }
}

// True when the code's home warehouse is known and differs from the line's own: home 2 on a line
// of warehouse 5 is marked, home 5 is not. An empty code is not looked up.
bool Tf_docs::codeHighlighted(int row) {
  const QString code = goods_->value(row, kCodeColumn).toString().trimmed();
  if (code.isEmpty()) return false;
  auto found = homeOfCode_.find(code);
  if (found == homeOfCode_.end()) {
    std::optional<int> home;
    try {
      home = homeWarehouseOfCode(services_.db(), code);
    } catch (const shell::DbError&) {
      // Painting goes on without the highlight.
    }
    // "None" is stored too, also after a database error, so repainting does not repeat the query
    // for that code.
    found = homeOfCode_.insert(code, home);
  }
  // The iterator is dereferenced first, then the optional it holds.
  return found->has_value() && **found != goods_->value(row, kWarehouseColumn).toInt();
}

// Reopens the list in the order of the clicked column, starting again at the first page. A closed
// or empty list is left as it is.
void Tf_docs::titleClick(shell::TDBGrid* grid, int column) {
  const bool goodsView = grid == DBGrid1;
  CursorModel* model = goodsView ? goods_ : money_;
  if (!model->isOpen() || model->rowCount() == 0) return;
  const auto& columns = goodsView ? goodsColumns() : moneyColumns();
  if (column < 0 || column >= static_cast<int>(columns.size())) return;
  // Goods are sorted within the selection shown, even if the fields were edited since. The money
  // list has no stored request and takes the fields.
  const RegisterRequest r = goodsView && lastGoods_ ? *lastGoods_ : request();
  const QString field = columns[static_cast<std::size_t>(column)].field;
  try {
    if (goodsView) {
      // A page in the column's order is a walk of its index, not a sort of the period's lines.
      GoodsOrder order = goodsOrder(services_.db(), r, field);
      // The source and the pages come from one GoodsOrder and must be passed on together, as the
      // model expects the same rows and order from both.
      model->open(services_.db(), order.source, titlesOf(columns), formatterOf(columns), std::move(order.pages));
    } else {
      model->open(services_.db(), moneySource(r, field), titlesOf(columns), formatterOf(columns));
    }
  } catch (const shell::DbError& failure) {
    model->close();
    say(failure.text());
  }
}

// Searches the current column as the operator types. Returns true when the key is used up; false
// lets the grid handle it, as with arrow keys or in a date column.
bool Tf_docs::typeAhead(shell::TDBGrid* grid, QKeyEvent* event) {
  CursorModel* model = grid == DBGrid1 ? goods_ : money_;
  const auto& columns = grid == DBGrid1 ? goodsColumns() : moneyColumns();
  if (!model->isOpen() || model->rowCount() == 0) return false;
  const int column = grid->currentIndex().isValid() ? grid->currentIndex().column() : 0;
  if (column < 0 || column >= static_cast<int>(columns.size())) return false;
  const RegisterColumn& c = columns[static_cast<std::size_t>(column)];
  // Escape ends the search: the text starts anew, and the grid goes back to selecting single
  // cells.
  if (event->key() == Qt::Key_Escape) {
    searchText_.clear();
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    return true;
  }
  const QString typed = event->text();
  if (typed.isEmpty() || !typed.at(0).isPrint() || c.date) return false;
  const QChar key = typed.at(0);
  if (c.number) {
    // Document numbers take digits alone; sums also take the comma.
    const bool digitsOnly = c.field == QStringLiteral("F_D_FNUMDOC");
    if (!key.isDigit() && (digitsOnly || key != u',')) return true;  // not for this column: dropped
  }
  // The text grows with each accepted key, also when nothing was found, so typing 1 and then 2
  // searches for "1" and then for "12".
  searchText_ += key;
  // Kept within the varchar(254) that the conditions below cast to.
  const QString text = searchText_.left(254);
  // The database finds the row: the list may hold a whole period's lines.
  QString condition;
  QVariant wanted = text;
  // Texts are cast wide: a text longer than the column finds nothing
  // rather than overflowing the column's type.
  if (c.field == QStringLiteral("F_D_FNUMDOC")) {
    condition = QStringLiteral("trim(%1) = cast(? as varchar(254))");
  } else if (c.number) {
    // A sum as the grid shows it: four places.
    const std::optional<Currency> sum = Currency::parse(text);
    // The key is used up without a search; further keys may still complete the text to a sum.
    if (!sum) return true;
    condition = QStringLiteral("cast(%1 as numeric(18, 4)) = ?");
    wanted = sum->toVariant();
  } else {
    // Text columns match on their beginning, so "Ma" already finds "Maria", while numbers above
    // have to match in full.
    condition = QStringLiteral("trim(%1) starting with cast(? as varchar(254))");
  }
  int found = -1;
  try {
    // The column's expression is put into the statement as text, while what was typed is bound as
    // a value.
    found = model->findFirst(condition.arg(c.expression), {wanted});
  } catch (const shell::DbError& failure) {
    say(failure.text());
  }
  // Without a match the current cell stays where it was. Whole rows are selected either way, which
  // shows that a search is under way.
  if (found >= 0) grid->setCurrentIndex(model->index(found, column));
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  return true;
}

// A press on a picker field is used up here and does not reach the field itself.
bool Tf_docs::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    if (watched == DBEdit3) {
      DBEdit3Click();
      return true;
    }
    if (watched == DBEdit2) {
      DBEdit2Click();
      return true;
    }
    if (watched == DBEdit12) {
      DBEdit12Click();
      return true;
    }
  }
  // The test on `watched` has to stay with the cast, which is valid for the two grids alone.
  if (event->type() == QEvent::KeyPress && (watched == DBGrid1 || watched == DBGrid2))
    return typeAhead(static_cast<shell::TDBGrid*>(watched), static_cast<QKeyEvent*>(event));
  return FormBase::eventFilter(watched, event);
}

// With msklad unset, the firm cannot be changed here, nor the warehouse in DBEdit2Click. Without a
// picker nothing happens.
void Tf_docs::DBEdit3Click() {
  if (!services_.settings.msklad) return;
  if (catalog::Tf_post* picker = firmPicker ? firmPicker() : nullptr)
    picker->showFor(kFirmCaller, pos(), windowClassName());
}

// The counterparty may be chosen whatever msklad says. The answer arrives later, in
// setCounterparty.
void Tf_docs::DBEdit12Click() {
  if (catalog::Tf_post* picker = firmPicker ? firmPicker() : nullptr)
    picker->showFor(kCounterpartyCaller, pos(), windowClassName());
}

// `this` goes along with the caller name, as it did when the write-back was registered in the
// constructor.
void Tf_docs::DBEdit2Click() {
  if (!services_.settings.msklad) return;
  if (catalog::Tf_sklad* picker = warehousePicker ? warehousePicker() : nullptr)
    picker->showForCaller(kWarehouseCaller, this);
}

// Lets go of both cursors and their rows along with the window. Until the next selection the lists
// count as not open, so sorting, search and item turnover do nothing.
void Tf_docs::closeEvent(QCloseEvent* event) {
  goods_->close();
  money_->close();
  FormBase::closeEvent(event);
}

}  // namespace turnover

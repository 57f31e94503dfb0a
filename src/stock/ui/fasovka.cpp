/*
 * Builds the window that prepares packing labels: pick goods, enter or weigh a quantity, write a
 * label row, then preview or print it. A click in the group grid relists the goods, a goods row
 * becomes the subject of the quantity field and its sum preview, and the two label buttons write
 * through the packing label functions, after which the TFASOVKA rows are read again. Handlers
 * share no stored selection: each asks the grids for the current row, with 0 meaning nothing is
 * chosen. Cards, pictures, the scale and the confirmations are reached through hooks. Keys of the
 * three grids and the quantity field pass through one event filter before the widgets see them.
 */
#include "stock/ui/fasovka.h"

#include "catalog/goods_list_query.h"
#include "reports/ui/report_output.h"
#include "reports/ui/template_editor.h"
#include "shell/ui/dialog_texts.h"
#include "stock/label_barcode.h"
#include "stock/label_report.h"
#include "stock/packing_labels.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QPrinter>
#include <QStandardItemModel>

namespace stock {

namespace {

// Pages of the shared message store. message() reads its texts from the first; the second serves
// only the database error shown by SpeedButton1Click.
constexpr int kPackingPage = 28;
constexpr int kInputPage = 41;

// The order of the columns matters: the header click handler treats column 0 specially, and
// columnField() turns a column position into one of these field names for sorting and type-ahead.
std::vector<catalog::GridColumn> packingGoodsColumns() {
  return {{QStringLiteral("Код"), QStringLiteral("FKOD")},
          {QStringLiteral("Цена р."), QStringLiteral("FCENAR")},
          {QStringLiteral("Наименование"), QStringLiteral("FDESCR")}};
}

// The starting list, used when the window opens, after a card is copied and on Esc in the group
// grid. Each of these drops the group and the sorting chosen before.
catalog::GoodsListQuery onSale() {
  catalog::GoodsListQuery query;
  query.rows = catalog::GoodsRows::OnSale;
  return query;
}

}  // namespace

Tf_fasovka::Tf_fasovka(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : FormBase(environment, parent), services_(services) {
  setWindowTitle(QStringLiteral("Подготовка наклеек для расфасовки"));
  resize(1000, 640);

  DBGrid2 = add<shell::TDBGrid>("DBGrid2", QStringList{QStringLiteral("Группа товара")});
  RadioGroup1 = add<shell::TRadioGroup>("RadioGroup1", QStringLiteral("Упорядочнить"),
                                        QStringList{QStringLiteral("По коду"), QStringLiteral("По наименованию")});
  DBGrid1 = add<shell::TDBGrid>(
      "DBGrid1", QStringList{QStringLiteral("Код"), QStringLiteral("Цена р."), QStringLiteral("Наименование")});
  Label1 = add<shell::TLabel>("Label1", QStringLiteral("количество (вместимость) в г"));
  Edit1 = add<shell::TEdit>("Edit1");
  Label2 = add<shell::TLabel>("Label2", QStringLiteral("сумма"));
  Edit2 = add<shell::TEdit>("Edit2");
  Label3 = add<shell::TLabel>("Label3", QStringLiteral("штрих-код"));
  Edit3 = add<shell::TEdit>("Edit3");
  SpinEdit1 = add<QSpinBox>("SpinEdit1");
  CheckBox2 = add<shell::TCheckBox>("CheckBox2", QStringLiteral("штрих-код тары"));
  SpeedButton1 = add<shell::TSpeedButton>("SpeedButton1", QStringLiteral("Создать штрих-код "));
  SpeedButton2 = add<shell::TSpeedButton>("SpeedButton2", QStringLiteral("Внести для распечатки (штучный)"));
  SpeedButton7 = add<shell::TSpeedButton>("SpeedButton7", QStringLiteral("Предварительный просмотр"));
  SpeedButton8 = add<shell::TSpeedButton>("SpeedButton8", QStringLiteral("Печать этикетки"));
  SpeedButton9 = add<shell::TSpeedButton>("SpeedButton9", QStringLiteral("Редактор шаблона печати этикетки"));
  SpeedButton3 = add<shell::TSpeedButton>("SpeedButton3", QStringLiteral("Закрыть"));
  DBGrid3 = add<shell::TDBGrid>(
      "DBGrid3", QStringList{QStringLiteral("ID"), QStringLiteral("Кол-во"), QStringLiteral("Код товара"),
                             QStringLiteral("Ш.код"), QStringLiteral("Цена"), QStringLiteral("Сумма")});
  GroupBox1 =
      add<shell::TGroupBox>("GroupBox1", QStringLiteral("Выгрузка  товаров  для весов с принтером этикеток Massa-K"));
  SpeedButton10 = addTo<shell::TSpeedButton>(GroupBox1, "SpeedButton10", QStringLiteral("Список товаров по сети"));
  SpeedButton5 = addTo<shell::TSpeedButton>(GroupBox1, "SpeedButton5", QStringLiteral("Группа"));
  SpeedButton6 = addTo<shell::TSpeedButton>(GroupBox1, "SpeedButton6", QStringLiteral("Выгрузка весового с очисткой"));
  CheckBox1 = addTo<shell::TCheckBox>(GroupBox1, "CheckBox1", QStringLiteral("С очисткой "));
  ComboBox1 = addTo<shell::TComboBox>(GroupBox1, "ComboBox1");
  SpeedButton11 = addTo<shell::TSpeedButton>(GroupBox1, "SpeedButton11", QStringLiteral("Выгрузить"));
  GroupBox2 = add<shell::TGroupBox>("GroupBox2",
                                    QStringLiteral("Выгрузка  товаров  для весов с принтером этикеток CAS CL5000J"));
  SpeedButton12 = addTo<shell::TSpeedButton>(GroupBox2, "SpeedButton12", QStringLiteral("Выгрузка по сети"));
  SpeedButton13 =
      addTo<shell::TSpeedButton>(GroupBox2, "SpeedButton13", QStringLiteral("Выгрузка в csv в папку обмена"));
  m_add = add<shell::TMenuItem>("m_add", QStringLiteral("Добавить "));
  m_edit = add<shell::TMenuItem>("m_edit", QStringLiteral("Изменить "));
  MenuItem1 = add<shell::TMenuItem>("MenuItem1", QStringLiteral("Добавить по текущей"));
  MenuItem2 = add<shell::TMenuItem>("MenuItem2", QStringLiteral("Изменить штрих-код"));
  MenuItem4 = add<shell::TMenuItem>("MenuItem4", QStringLiteral("Добавить в список DataManager Lite Massa-K"));
  MenuItem3 = add<shell::TMenuItem>("MenuItem3", QStringLiteral("Удалить строку"));
  MenuItem5 = add<shell::TMenuItem>("MenuItem5", QStringLiteral("Удалить все"));

  // The value is passed on as the number of decimals for the sum, so the range also limits what
  // the label functions receive.
  SpinEdit1->setRange(0, 2);
  SpinEdit1->setToolTip(QStringLiteral("Округление суммы"));
  RadioGroup1->setItemIndex(0);
  Edit2->setReadOnly(true);
  Edit3->setReadOnly(true);
  ComboBox1->setToolTip(QStringLiteral("имя диска=флешки"));
  ComboBox1->setEditable(true);
  // Stays disabled until the text of ComboBox1 changes for the first time; nothing in this class
  // disables it again.
  SpeedButton11->setEnabled(false);
  m_add->setShortcut(Qt::Key_F3);
  m_edit->setShortcut(Qt::Key_F4);
  MenuItem1->setShortcut(Qt::Key_F5);
  MenuItem2->setShortcut(Qt::Key_F6);
  // With WidgetShortcut a key works only while a widget holding the action has the focus. F3 to F6
  // therefore act on the goods grid and stay free in the quantity field.
  for (QAction* a : {static_cast<QAction*>(m_add), static_cast<QAction*>(m_edit), static_cast<QAction*>(MenuItem1),
                     static_cast<QAction*>(MenuItem2)})
    a->setShortcutContext(Qt::WidgetShortcut);

  goods_ = new catalog::GoodsListModel(services_.db(), packingGoodsColumns(), this);
  groups_ = new catalog::GroupListModel(services_.db(), this);
  // Six columns, in the order of the select in refreshPacked and of the field list used by the
  // header click; the three must change together.
  packed_ = new QStandardItemModel(0, 6, this);
  DBGrid1->setModel(goods_);
  DBGrid2->setModel(groups_);
  DBGrid3->setModel(packed_);
  for (shell::TDBGrid* grid : {DBGrid1, DBGrid2, DBGrid3}) {
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The context menu is made of the actions added to the grid itself, so the addActions calls
    // below define the menus.
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    grid->installEventFilter(this);
  }
  // Only the group name is shown. The hidden columns do not affect groupClicked, which takes the
  // key from the model row.
  for (int c = 1; c < groups_->columnCount(); ++c) DBGrid2->hideColumn(c);
  DBGrid1->addActions({m_add, m_edit, MenuItem1, MenuItem2, MenuItem4});
  DBGrid3->addActions({MenuItem3, MenuItem5});
  Edit1->installEventFilter(this);

  auto* left = new QVBoxLayout;
  left->addWidget(DBGrid2, 1);
  left->addWidget(RadioGroup1);
  auto* entry = new QGridLayout;
  entry->addWidget(Label1, 0, 0);
  entry->addWidget(Edit1, 1, 0);
  entry->addWidget(Label2, 0, 1);
  entry->addWidget(Edit2, 1, 1);
  entry->addWidget(SpinEdit1, 1, 2);
  entry->addWidget(Label3, 0, 3);
  entry->addWidget(Edit3, 1, 3);
  entry->addWidget(CheckBox2, 1, 4);
  auto* buttons = new QHBoxLayout;
  for (QWidget* b : {SpeedButton1, SpeedButton2, SpeedButton7, SpeedButton8, SpeedButton9, SpeedButton3})
    buttons->addWidget(b);
  auto* massaK = new QHBoxLayout(GroupBox1);
  for (QWidget* w :
       std::initializer_list<QWidget*>{SpeedButton10, SpeedButton5, SpeedButton6, CheckBox1, ComboBox1, SpeedButton11})
    massaK->addWidget(w);
  auto* cas = new QHBoxLayout(GroupBox2);
  cas->addWidget(SpeedButton12);
  cas->addWidget(SpeedButton13);
  auto* right = new QVBoxLayout;
  right->addWidget(DBGrid1, 2);
  right->addLayout(entry);
  right->addLayout(buttons);
  right->addWidget(DBGrid3, 1);
  right->addWidget(GroupBox1);
  right->addWidget(GroupBox2);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left, 1);
  layout->addLayout(right, 3);

  // The default question box. The delete handlers call this hook without testing it, so whoever
  // replaces it must put another callable in its place.
  hooks.confirm = [this](const QString& caption, const QString& text) {
    return shell::askYesNo(this, caption, text) == shell::Answer::Yes;
  };
  // Both the quantity and the rounding feed the sum, so either change recalculates it. Setting the
  // text from code fires this too, which readScale and goodsClicked rely on.
  connect(Edit1, &QLineEdit::textChanged, this, &Tf_fasovka::Edit1Change);
  connect(SpinEdit1, &QSpinBox::valueChanged, this, &Tf_fasovka::Edit1Change);
  connect(SpeedButton1, &QToolButton::clicked, this, &Tf_fasovka::SpeedButton1Click);
  connect(SpeedButton2, &QToolButton::clicked, this, &Tf_fasovka::SpeedButton2Click);
  connect(SpeedButton7, &QToolButton::clicked, this, &Tf_fasovka::SpeedButton7Click);
  connect(SpeedButton8, &QToolButton::clicked, this, &Tf_fasovka::SpeedButton8Click);
  connect(SpeedButton9, &QToolButton::clicked, this, &Tf_fasovka::SpeedButton9Click);
  connect(SpeedButton3, &QToolButton::clicked, this, &QWidget::close);
  connect(SpeedButton10, &QToolButton::clicked, this, &Tf_fasovka::SpeedButton10Click);
  connect(SpeedButton5, &QToolButton::clicked, this, &Tf_fasovka::SpeedButton5Click);
  connect(SpeedButton6, &QToolButton::clicked, this, &Tf_fasovka::SpeedButton6Click);
  connect(SpeedButton11, &QToolButton::clicked, this, &Tf_fasovka::SpeedButton11Click);
  connect(SpeedButton12, &QToolButton::clicked, this, &Tf_fasovka::SpeedButton12Click);
  connect(SpeedButton13, &QToolButton::clicked, this, &Tf_fasovka::SpeedButton13Click);
  connect(ComboBox1, &QComboBox::currentTextChanged, this, [this] { SpeedButton11->setEnabled(true); });
  connect(MenuItem3, &QAction::triggered, this, &Tf_fasovka::MenuItem3Click);
  connect(MenuItem5, &QAction::triggered, this, &Tf_fasovka::MenuItem5Click);
  connect(MenuItem4, &QAction::triggered, this, &Tf_fasovka::MenuItem4Click);
  // Shared by the four card commands. Without a current row the goods key passed is 0, and the
  // group is taken from row 0 because the row -1 is raised to 0.
  auto card = [this](Hooks::CardCommand command) {
    if (hooks.openCard)
      hooks.openCard(command, currentGoods(), goods_->group(std::max(0, DBGrid1->currentIndex().row())));
  };
  connect(m_add, &QAction::triggered, this, [card] { card(Hooks::CardCommand::Add); });
  connect(m_edit, &QAction::triggered, this, [card] { card(Hooks::CardCommand::Change); });
  connect(MenuItem1, &QAction::triggered, this, [this, card] {
    card(Hooks::CardCommand::Copy);
    // Reads the list again so that a copied item can appear; this goes back to the goods on sale
    // even if a group was listed.
    goods_->open(onSale());
  });
  connect(MenuItem2, &QAction::triggered, this, [card] { card(Hooks::CardCommand::ChangeBarcode); });
  connect(DBGrid1, &QTableView::clicked, this, [this](const QModelIndex& i) { goodsClicked(i.row()); });
  connect(DBGrid2, &QTableView::clicked, this, [this](const QModelIndex& i) { groupClicked(i.row()); });
  connect(DBGrid3, &QTableView::clicked, this, [this](const QModelIndex& i) { packedClicked(i.row()); });
  connect(goods_, &catalog::GoodsListModel::fetchFailed, this, [this](const QString& error) { say(error); });
  connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
    if (goods_->rowCount() == 0) return;
    // The code column is sorted by the key FID, not by the shown text field FKOD. The other
    // columns sort by their own field.
    const QString field = column == 0 ? QStringLiteral("FID") : goods_->columnField(column);
    // The new order is built on the current query, so a listed group stays listed. An empty result
    // means no reordering, and the list is left alone.
    if (const std::optional<catalog::GoodsListQuery> sorted = catalog::sortedBy(goods_->query(), field))
      goods_->open(*sorted);
  });
  connect(DBGrid3->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
    if (packed_->rowCount() == 0) return;
    // One field per column of DBGrid3. The name goes straight into the SQL text, so it must come
    // from this fixed list; a column outside it falls back to FID. Clicking column 4, for example,
    // gives "FCENAR asc".
    static const QStringList fields = {"FID", "FKOLVO", "FTOVAR", "FSHKOD", "FCENAR", "FSUMR"};
    packedOrder_ = fields.value(column, QStringLiteral("FID")) + QStringLiteral(" asc");
    refreshPacked();
  });

  created();
}

QString Tf_fasovka::message(int number) const { return services_.messages.mess(kPackingPage, number); }

// Progress messages for tracing, shown only when the hook is set and returns true.
void Tf_fasovka::step(const QString& text) {
  if (hooks.debugSteps && hooks.debugSteps()) say(text);
}

void Tf_fasovka::openFromMenu(const QPoint& mainTopLeft) {
  // The clamp keeps the setting inside the range of the spin box: a stored 5 becomes 2. A changed
  // value may recalculate the sum from the old quantity, so the fields are cleared after this, not
  // before.
  SpinEdit1->setValue(std::clamp(services_.settings.okrug, 0, 2));
  fillDrives();
  Edit1->clear();
  Edit2->clear();
  // An error in one step skips the rest of the block, but the window is still shown with whatever
  // was loaded.
  try {
    goods_->open(onSale());
    groups_->open(catalog::openingGroupList());
    // Every opening starts with the highest FID on top, whatever column was clicked earlier. The
    // order has to be set before refreshPacked, which appends it to its query.
    packedOrder_ = QStringLiteral("FID desc");
    refreshPacked();
  } catch (const shell::DbError& error) {
    say(error.text());
  }
  DBGrid1->resizeColumnsToContents();
  // Places the window 60 pixels below the top of the main one: a corner at (100, 50) gives (100,
  // 110).
  move(mainTopLeft.x(), mainTopLeft.y() + 60);
  show();
  raise();
  activateWindow();
}

// Rereads the whole label list in the order of packedOrder_. The rows are removed first, so the
// current row is lost and currentLabel() returns 0 until a row becomes current again. A failed
// read leaves the list empty or cut short.
void Tf_fasovka::refreshPacked() {
  packed_->setRowCount(0);
  try {
    QSqlQuery q = services_.db().exec(
        QStringLiteral("select FID, FKOLVO, FTOVAR, FSHKOD, FCENAR, FSUMR from TFASOVKA order by ") + packedOrder_);
    while (shell::Db::next(q)) {
      QList<QStandardItem*> row;
      for (int c = 0; c < 6; ++c) {
        const QVariant v = q.value(c);
        // Columns 1, 4 and 5 (quantity, price, sum) are formatted as numbers, the others as
        // trimmed text.
        auto* item = new QStandardItem(c == 1 || c >= 4 ? catalog::gridNumber(v.toDouble()) : v.toString().trimmed());
        // The unformatted value is kept beside the text; currentLabel() and packedClicked() read
        // their keys from here, not from what is displayed.
        item->setData(v, Qt::UserRole);
        row << item;
      }
      packed_->appendRow(row);
    }
  } catch (const shell::DbError& error) {
    say(error.text());
  }
}

// Returns the key of the current goods row, or 0 when no row is current or the index is past the
// loaded rows. Callers test for 0 before reading the goods.
int Tf_fasovka::currentGoods() const {
  const int row = DBGrid1->currentIndex().row();
  return row < 0 || row >= goods_->rowCount() ? 0 : goods_->fid(row);
}

// Returns the FID of the current label row from its raw value, or 0 when there is none.
qint64 Tf_fasovka::currentLabel() const {
  const int row = DBGrid3->currentIndex().row();
  return row < 0 || row >= packed_->rowCount() ? 0 : packed_->item(row, 0)->data(Qt::UserRole).toLongLong();
}

// Previews the sum for the current goods, quantity and rounding. An empty quantity returns before
// Edit2 is touched, which is why openFromMenu and goodsClicked clear Edit2 themselves. Once past
// that test, the old sum is removed first, so goods that cannot be read or a sum that cannot be
// formed leave the field empty.
void Tf_fasovka::Edit1Change() {
  const int fid = currentGoods();
  if (Edit1->text().trimmed().isEmpty() || fid == 0) return;
  Edit2->clear();
  try {
    const std::optional<PackingGoods> goods = readPackingGoods(services_.db(), fid);
    if (!goods) return;
    if (const std::optional<shell::Currency> sum = LabelBarcode::sum(goods->price, Edit1->text(), SpinEdit1->value()))
      Edit2->setText(sum->toString());
  } catch (const shell::DbError&) {
    // The preview only: a failure leaves the sum empty.
  }
}

// Writes a label for the entered weight and shows its barcode. Goods must be chosen unless
// CheckBox2 is ticked. A refusal returns early and leaves the list as it was; after success or a
// database error the list is read again, so it shows what the table really holds.
void Tf_fasovka::SpeedButton1Click() {
  if (Edit1->text().trimmed().isEmpty()) {
    say(message(9));
    return;
  }
  const int fid = currentGoods();
  try {
    std::optional<PackingGoods> goods = fid ? readPackingGoods(services_.db(), fid) : std::nullopt;
    if (!goods && !CheckBox2->isChecked()) {
      say(QStringLiteral("Выберите товар в списке."));
      return;
    }
    // Reached only for a container label without goods: a default PackingGoods stands in, because
    // the writer takes a reference and needs an object.
    if (!goods) goods = PackingGoods{};
    step(QStringLiteral("Код товара ") + goods->code);
    WeightLabelRequest request;
    request.prefix = services_.settings.fas2;
    // The quantity goes on as typed text; reading it as a number is left to writeWeightLabel,
    // whose refusal is shown below.
    request.gramsText = Edit1->text();
    request.decimals = SpinEdit1->value();
    request.container = CheckBox2->isChecked();
    const LabelOutcome out = writeWeightLabel(services_.db(), *goods, request);
    if (!out.ok()) {
      say(out.refusal);
      return;
    }
    Edit3->setText(out.barcode);
    step(QStringLiteral("Пишем  штрихкод в БД ") + out.barcode);
    step(QStringLiteral("Фиксируем запись  в БД "));
    say(message(8));
  } catch (const shell::DbError& error) {
    say(services_.messages.mess(kInputPage, 5) + QLatin1Char('\n') + error.text());
  }
  refreshPacked();
}

// Writes a piece label from the goods alone; the quantity, rounding and container fields are not
// used. Without a chosen item it returns silently.
void Tf_fasovka::SpeedButton2Click() {
  const int fid = currentGoods();
  if (fid == 0) return;
  try {
    const std::optional<PackingGoods> goods = readPackingGoods(services_.db(), fid);
    if (!goods) return;
    const LabelOutcome out = writePieceLabel(services_.db(), *goods);
    if (!out.ok()) {
      say(out.refusal);
      return;
    }
    say(message(10));
  } catch (const shell::DbError& error) {
    say(error.text());
  }
  refreshPacked();
}

void Tf_fasovka::MenuItem3Click() {
  const qint64 fid = currentLabel();
  // The key is taken before the question, so the answer applies to the row that was current when
  // the command was given. With no current row nothing is asked.
  if (fid == 0 || !hooks.confirm(message(6), message(5))) return;
  try {
    deletePackedLabel(services_.db(), fid);
  } catch (const shell::DbError& error) {
    say(error.text());
  }
  refreshPacked();
}

// Works on the whole table, so unlike MenuItem3Click it needs no current row and asks even when
// the list is empty.
void Tf_fasovka::MenuItem5Click() {
  if (!hooks.confirm(message(13), message(12))) return;
  try {
    deleteAllPackedLabels(services_.db());
  } catch (const shell::DbError& error) {
    say(error.text());
  }
  refreshPacked();
}

// Common first half of preview and print: fills the report for the current label. On false the
// user has already been told why, so callers just return.
bool Tf_fasovka::prepareLabel(reports::PreparedReport* prepared) {
  const qint64 fid = currentLabel();
  if (fid == 0) {
    say(QStringLiteral("Выберите наклейку в списке расфасовки."));
    return false;
  }
  QString unit;
  // The unit comes from the current row of the goods grid, not from the label. packedClicked moves
  // that row to the label's goods when they are in the loaded list; with no current goods the unit
  // stays empty.
  if (const int goods = currentGoods())
    if (const std::optional<PackingGoods> g = readPackingGoods(services_.db(), goods)) unit = g->unit;
  QString error;
  try {
    if (prepareLabelReport(services_.db(), fid, labelTemplatePath(services_.settings.fasshtrich), unit, prepared,
                           &error))
      return true;
  } catch (const shell::DbError& dbError) {
    error = dbError.text();
  }
  say(error);
  return false;
}

void Tf_fasovka::SpeedButton7Click() {
  reports::PreparedReport prepared;
  if (!prepareLabel(&prepared)) return;
  // A set hook replaces the preview window and receives the same prepared report.
  if (hooks.previewLabel)
    hooks.previewLabel(prepared);
  else
    reports::showPreview(prepared, this);
}

void Tf_fasovka::SpeedButton8Click() {
  reports::PreparedReport prepared;
  if (!prepareLabel(&prepared)) return;
  QPrinter printer;
  QString error;
  // Prints the full page range: a report of 3 pages gives "1-3".
  if (!reports::printReport(prepared, printer, QStringLiteral("1-") + QString::number(prepared.pages.size()), 1,
                            &error))
    say(error);
}

void Tf_fasovka::SpeedButton9Click() {
  // The editor is created on first use and kept for later calls; as a child of this window it is
  // destroyed with it.
  if (!editor_) editor_ = new reports::TemplateEditor(environment(), this);
  // The editor has a parent, so without this flag it would be drawn inside this form instead of in
  // a window of its own.
  editor_->setWindowFlag(Qt::Window);
  const qint64 fid = currentLabel();
  QString unit;
  if (const int goods = currentGoods())
    if (const std::optional<PackingGoods> g = readPackingGoods(services_.db(), goods)) unit = g->unit;
  shell::Db& db = services_.db();
  editor_->openTemplate(labelTemplatePath(services_.settings.fasshtrich),
                        [&db, fid, unit](const QString& text, reports::PreparedReport* prepared, QString* error) {
                          return prepareLabelText(db, fid, text, unit, prepared, error);
                        });
}

// Takes a weight from the scale into the quantity field, which recalculates the sum through
// textChanged. Called from the goods grid it first requires goods whose unit contains "кг"; goods
// sold by "шт." are refused with a message. From the quantity field there is no such check.
void Tf_fasovka::readScale(bool fromGoodsGrid) {
  if (fromGoodsGrid) {
    const int fid = currentGoods();
    if (fid == 0) return;
    const std::optional<PackingGoods> goods = readPackingGoods(services_.db(), fid);
    if (!goods) return;
    if (!goods->unit.contains(QStringLiteral("кг"))) {
      say(message(2) + goods->unit + QStringLiteral(" )."));
      return;
    }
  }
  if (!hooks.readScale) return;
  const QString weight = hooks.readScale();
  // A reply starting with E is not taken as a weight, and the quantity keeps its former text.
  if (weight.startsWith(u'E')) return;
  // Only the quantity field path shortens the reply: "1234567" arrives whole from the grid, but as
  // "123456" from the field.
  Edit1->setText(fromGoodsGrid ? weight : weight.left(6));
}

// Lists the goods of one group. The radio group is read only here, so a changed order takes effect
// with the next group picked.
void Tf_fasovka::groupClicked(int row) {
  if (row < 0 || row >= groups_->rowCount()) return;
  catalog::GoodsListQuery query;
  query.rows = catalog::GoodsRows::Group;
  query.key = groups_->row(row).fid;
  query.orderField = RadioGroup1->itemIndex() == 1 ? QStringLiteral("FDESCR") : QStringLiteral("FID");
  goods_->open(query);
}

// Resets the entry fields for newly picked goods and ends the running type-ahead. The clearing
// comes before the row check, so a bad row still leaves the fields empty.
void Tf_fasovka::goodsClicked(int row) {
  Edit1->clear();
  Edit2->clear();
  Edit3->clear();
  services_.session.typeAheadText.clear();
  if (row < 0 || row >= goods_->rowCount()) return;
  const int groupRow = groups_->rowOfFid(goods_->group(row));
  // selectRow does not emit clicked, so marking the group here does not run groupClicked and
  // relist the goods.
  if (groupRow >= 0) DBGrid2->selectRow(groupRow);
  const std::optional<PackingGoods> goods = readPackingGoods(services_.db(), goods_->fid(row));
  if (goods && goods->unit.contains(QStringLiteral("шт."))) {
    // Piece goods start with a quantity of 1. Because Edit1 was cleared above, this counts as a
    // change even if it held "1" before, and the sum is calculated again.
    Edit1->setText(QStringLiteral("1"));
    Edit3->setText(goods->barcode);
  }
}

// Makes the label's goods the current ones, which prepareLabel uses for the unit. Goods missing
// from the loaded list leave the selection alone, and the entry fields stay as they are because
// goodsClicked is not run.
void Tf_fasovka::packedClicked(int row) {
  if (row < 0 || row >= packed_->rowCount()) return;
  const int goods = packed_->item(row, 2)->data(Qt::UserRole).toInt();
  const int goodsRow = goods_->rowOfFid(goods);
  if (goodsRow >= 0) DBGrid1->selectRow(goodsRow);
}

// Returning true consumes the key, so the widget never handles it. Keys not treated here go on to
// FormBase.
bool Tf_fasovka::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Only the minus of the numeric keypad reads the scale. The minus of the main block is
    // ordinary text: it becomes 0 in the quantity field and part of the search in the goods grid.
    const bool keypadMinus = key->key() == Qt::Key_Minus && (key->modifiers() & Qt::KeypadModifier);
    if (watched == Edit1) {
      if (keypadMinus) {
        readScale(false);
        return true;
      }
      const QString text = key->text();
      // Digits and control characters fall through to the normal input. Any other single character
      // is replaced: with "." configured, a typed "," inserts "." and a typed "a" inserts "0".
      if (text.size() == 1 && text[0] != u'\b' && text[0] != u'\r' && text[0].unicode() >= 32 && !text[0].isDigit()) {
        // Typed text stays a number: the separators become the configured one, anything else a 0.
        const QChar sep = services_.settings.mydelimitter.isNull() ? u'.' : services_.settings.mydelimitter;
        Edit1->insert(text == QStringLiteral(",") || text == QStringLiteral(".") ? QString(sep) : QStringLiteral("0"));
        return true;
      }
    } else if (watched == DBGrid1 || watched == DBGrid2) {
      if (key->key() == Qt::Key_F8) {
        hide();
        return true;
      }
      if (key->key() == Qt::Key_F9) {
        (watched == DBGrid1 ? static_cast<QWidget*>(DBGrid2) : DBGrid1)->setFocus();
        return true;
      }
      // Must stay ahead of the type-ahead below, since "-" is printable and would otherwise be
      // added to the search text.
      if (watched == DBGrid1 && keypadMinus) {
        readScale(true);
        return true;
      }
      if (watched == DBGrid1 && key->key() == Qt::Key_F7) {
        if (hooks.showPicture && currentGoods())
          hooks.showPicture(goods_->value(DBGrid1->currentIndex().row(), QStringLiteral("FKOD")).toString().trimmed());
        return true;
      }
      if (watched == DBGrid2 && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        groupClicked(DBGrid2->currentIndex().row());
        return true;
      }
      if (watched == DBGrid2 && key->key() == Qt::Key_Escape) {
        // Esc in the groups leaves the group and returns to the goods on sale.
        goods_->open(onSale());
        return true;
      }
      if (watched == DBGrid1 && key->key() == Qt::Key_Escape) {
        services_.session.typeAheadText.clear();
        return true;
      }
      const QString text = key->text();
      if (watched == DBGrid1 && text.size() == 1 && text[0].isPrint()) {
        // A reference into the session: the text grows from key to key, until Esc or a click on a
        // goods row clears it.
        QString& typed = services_.session.typeAheadText;
        typed = catalog::typeAheadAppend(typed, text);
        // The search runs on the column of the current cell, or on column 0 when there is none.
        const QString field = goods_->columnField(std::max(0, DBGrid1->currentIndex().column()));
        try {
          if (const std::optional<int> fid = catalog::findByTypeAhead(services_.db(), goods_->query(), field, typed)) {
            // A negative row means the found goods could not be reached in the list, and the
            // selection stays.
            const int row = goods_->jumpTo(*fid);
            if (row >= 0) DBGrid1->selectRow(row);
          }
        } catch (const shell::DbError&) {
          // A search that fails leaves the list where it is.
        }
        // Consumed even when nothing was found; otherwise the table view would start its own
        // keyboard search with the same key.
        return true;
      }
    } else if (watched == DBGrid3 && key->key() == Qt::Key_F8) {
      hide();
      return true;
    }
  }
  return FormBase::eventFilter(watched, event);
}

}  // namespace stock

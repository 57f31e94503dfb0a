/*
 * Sells catalogue services to a client in the name of a firm and a master, and shows documents
 * already posted. The chosen services gather in sale_, in memory only; lines_ is redrawn from it
 * by showLines after each change. Posting collects those lines, the amount standing in Edit5, the
 * current rows and the payment boxes, then starts a new sale or shows the document. A document
 * opened for viewing fills lines_ directly, leaves sale_ empty and sets viewing_, which blocks
 * posting and deleting. Most keys pass through eventFilter, not through the widgets themselves.
 */
#include "services/ui/operusl.h"

#include "catalog/ui/kontr.h"
#include "catalog/ui/newpost.h"
#include "sale/sale_desk.h"
#include "services/service_lists.h"
#include "services/ui/rows_model.h"
#include "shell/shared_routines.h"
#include "shell/shell_services.h"
#include "shell/ui/document_steps.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QShortcut>
#include <QStyledItemDelegate>

namespace services {

namespace {

// Backgrounds of the sale's lines, by which the operator sees how the chosen client pays: from the
// account, in cash or by card. DBGrid1Click picks one.
const QColor kAccountLines(198, 209, 197);
const QColor kCashLines(245, 240, 255);
const QColor kCardLines(205, 250, 255);

// The client grid's name column: the generic cash and card clients stand out.
class ClientNameDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Only the two generic names are drawn here; the others go to the standard painting. The fill
  // covers the whole cell, and a short word takes the place of the stored name. A name passing
  // both tests would be drawn as a card.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QString name = index.data().toString();
    const bool cash = isCashClientName(name);
    const bool card = isCardClientName(name);
    if (!cash && !card) return QStyledItemDelegate::paint(painter, option, index);
    // The view paints its other cells with the same painter, so the pen set here would colour
    // their text if it were not restored.
    painter->save();
    painter->fillRect(option.rect, card ? QColor(128, 128, 0) : QColor(0, 128, 0));
    painter->setPen(card ? Qt::white : Qt::yellow);
    painter->drawText(option.rect.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                      card ? QStringLiteral("безнал.") : QStringLiteral("наличные"));
    painter->restore();
  }
};

void setupGrid(shell::TDBGrid* grid, RowsModel* model) {
  grid->setModel(model);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->verticalHeader()->hide();
}

}  // namespace

// The models are children of the window, so Qt deletes them with it. Their field order matters,
// because later code reads cells by number: cell 1 of masters_ is the firm's key, and columns 0
// and 1 of catalogue_ are the code and the name that typing searches.
Tf_operusl::Tf_operusl(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : FormBase(environment, parent),
      services_(services),
      clients_(
          new RowsModel({QStringLiteral("FSCHET"), QStringLiteral("FSHORTNAME"), QStringLiteral("FSKIDKA")}, this)),
      firms_(new RowsModel({QStringLiteral("fShortName"), QStringLiteral("FOBJECT")}, this)),
      masters_(new RowsModel({QStringLiteral("FFIO"), QStringLiteral("FFIRM")}, this)),
      catalogue_(new RowsModel({QStringLiteral("FID"), QStringLiteral("FDESCR"), QStringLiteral("FCENA")}, this)),
      lines_(new RowsModel(
          {QStringLiteral("FUSLUGA"), QStringLiteral("FDESCR"), QStringLiteral("FCENA"), QStringLiteral("FMAXSKIDKA")},
          this)) {
  setWindowTitle(QStringLiteral("Проведение услуги по фирме"));
  Edit2 = add<shell::TEdit>(QStringLiteral("Edit2"));
  Edit2->setHint(
      QStringLiteral("Поиск клиента по карточке или по коду, скидка по сравнению процентов в карточке "
                     "услуги и в карточке клиента, выбор тарифа"));
  DBGrid1 = add<shell::TDBGrid>(
      QStringLiteral("DBGrid1"),
      QStringList{QStringLiteral("Счет"), QStringLiteral("Ф.И.О. прим."), QStringLiteral("FSKIDKA")});
  DBEdit1 = add<shell::TDBEdit>(QStringLiteral("DBEdit1"));
  DBEdit1->setHint(QStringLiteral("Просмотр реквизитов документов клиента (F1,F2,F3,F4)"));
  DBEdit2 = add<shell::TDBEdit>(QStringLiteral("DBEdit2"));
  DBEdit2->setHint(QStringLiteral("При щелчке фильтруются услуги по тарифу"));
  ChBx_filtr = add<shell::TCheckBox>(QStringLiteral("ChBx_filtr"), QStringLiteral("фильтр по тарифу"));
  ChBx_filtr->setHint(QStringLiteral("автоматический фильтр по тарифу"));
  BitBtn1 = add<shell::TBitBtn>(QStringLiteral("BitBtn1"), QStringLiteral("X"));
  BitBtn1->setHint(QStringLiteral("Снять фильтр"));
  DBEdit11 = add<shell::TDBEdit>(QStringLiteral("DBEdit11"));
  DBEdit11->setHint(QStringLiteral("Подбор по двойному щелчку"));
  DBEdit11->setMaxLength(30);
  DBGrid2 = add<shell::TDBGrid>(
      QStringLiteral("DBGrid2"),
      QStringList{QStringLiteral("Код услуги"), QStringLiteral("Услуга"), QStringLiteral("Стоимость")});
  DBGrid3 =
      add<shell::TDBGrid>(QStringLiteral("DBGrid3"), QStringList{QStringLiteral("Код услуги"), QStringLiteral("Услуга"),
                                                                 QStringLiteral("Стоимость"), QStringLiteral("-max")});
  DBGrid4 = add<shell::TDBGrid>(QStringLiteral("DBGrid4"), QStringList{QStringLiteral("Ф.И.О")});
  CheckListBox1 = add<shell::TCheckListBox>(QStringLiteral("CheckListBox1"));
  GroupBox1 = add<shell::TGroupBox>(QStringLiteral("GroupBox1"), QStringLiteral("Скидки"));
  ChBx_skidka = addTo<shell::TCheckBox>(GroupBox1, QStringLiteral("ChBx_skidka"), QStringLiteral("vip-клиенту"));
  ChBx_skidka->setHint(QStringLiteral("Скидка по проценту в карточке клиента"));
  ChBx_skidka1 = addTo<shell::TCheckBox>(GroupBox1, QStringLiteral("ChBx_skidka1"), QStringLiteral("простая"));
  ChBx_skidka1->setHint(QStringLiteral("Скидка по соотношению процента в карточке клиента и в карточке услуги"));
  GroupBox2 = add<shell::TGroupBox>(QStringLiteral("GroupBox2"), QStringLiteral("Реализация"));
  ChBx_abonement = addTo<shell::TCheckBox>(GroupBox2, QStringLiteral("ChBx_abonement"), QStringLiteral("абонемент"));
  ChBx_abonement->setHint(QStringLiteral("Списание с абонементного счета клиента"));
  ChBx_beznal = addTo<shell::TCheckBox>(GroupBox2, QStringLiteral("ChBx_beznal"), QStringLiteral("безнал."));
  ChBx_beznal->setHint(QStringLiteral("Оплата пластиковой карточкой"));
  ChBx_vzad = add<shell::TCheckBox>(QStringLiteral("ChBx_vzad"), QStringLiteral("возврат"));
  Edit5 = add<shell::TEdit>(QStringLiteral("Edit5"));
  Edit5->setReadOnly(true);
  GroupBox3 = add<shell::TGroupBox>(QStringLiteral("GroupBox3"), QStringLiteral("Калькулятор (F4)"));
  Edit3 = addTo<shell::TEdit>(GroupBox3, QStringLiteral("Edit3"));
  Edit3->setHint(QStringLiteral("Введите полученную от клиента сумму и нажмите Enter"));
  Edit4 = addTo<shell::TEdit>(GroupBox3, QStringLiteral("Edit4"));
  Edit4->setReadOnly(true);
  Edit4->setFrame(false);
  Edit1 = add<shell::TEdit>(QStringLiteral("Edit1"));
  Edit1->setReadOnly(true);
  Edit1->setHint(QStringLiteral("Номер проведенного документа"));
  SpeedButton3 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton3"), QStringLiteral("Провести (F5)"));
  SpeedButton1 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton1"), QStringLiteral("Печать"));
  SpeedButton1->setHint(QStringLiteral("Печать чека на принтере"));
  SpeedButton2 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton2"), QStringLiteral("Чек ККМ"));
  SpeedButton2->setHint(QStringLiteral("Чек ККМ"));
  // Appears only with a posted document: showPostedDocument shows it, openFromMenu hides it again.
  SpeedButton2->hide();
  SpeedButton7 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton7"), QStringLiteral("Закрыть"));
  MenuItem2 = add<shell::TMenuItem>(QStringLiteral("MenuItem2"), QStringLiteral("Добавить"));
  MenuItem3 = add<shell::TMenuItem>(QStringLiteral("MenuItem3"), QStringLiteral("Изменить"));
  DBGrid2->addAction(MenuItem2);
  DBGrid2->addAction(MenuItem3);
  DBGrid2->setContextMenuPolicy(Qt::ActionsContextMenu);
  createCommands();

  setupGrid(DBGrid1, clients_);
  setupGrid(DBGrid2, catalogue_);
  setupGrid(DBGrid3, lines_);
  setupGrid(DBGrid4, masters_);
  // A view does not own its delegate, so the grid is given as the parent that deletes it.
  DBGrid1->setItemDelegateForColumn(1, new ClientNameDelegate(DBGrid1));
  DBGrid4->hideColumn(1);
  DBGrid2->horizontalHeader()->setSectionsClickable(true);

  auto* discounts = new QVBoxLayout(GroupBox1);
  discounts->addWidget(ChBx_skidka);
  discounts->addWidget(ChBx_skidka1);
  auto* payment = new QVBoxLayout(GroupBox2);
  payment->addWidget(ChBx_abonement);
  payment->addWidget(ChBx_beznal);
  auto* calculator = new QHBoxLayout(GroupBox3);
  calculator->addWidget(Edit3);
  calculator->addWidget(Edit4);
  auto* grid = new QGridLayout(this);
  grid->addWidget(Edit2, 0, 0);
  grid->addWidget(DBEdit11, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("№ док.")), 0, 2);
  grid->addWidget(Edit1, 0, 3);
  grid->addWidget(DBGrid1, 1, 0, 3, 1);
  auto* tariff = new QHBoxLayout;
  tariff->addWidget(DBEdit2);
  tariff->addWidget(ChBx_filtr);
  tariff->addWidget(BitBtn1);
  grid->addLayout(tariff, 4, 0);
  grid->addWidget(DBEdit1, 5, 0);
  grid->addWidget(DBGrid2, 1, 1, 2, 2);
  grid->addWidget(new QLabel(QStringLiteral("Группы")), 1, 3);
  grid->addWidget(CheckListBox1, 2, 3);
  grid->addWidget(DBGrid3, 3, 1, 2, 2);
  grid->addWidget(DBGrid4, 3, 3, 2, 1);
  auto* boxes = new QHBoxLayout;
  boxes->addWidget(GroupBox1);
  boxes->addWidget(GroupBox2);
  boxes->addWidget(ChBx_vzad);
  boxes->addWidget(new QLabel(QStringLiteral("К оплате")));
  boxes->addWidget(Edit5);
  boxes->addWidget(GroupBox3);
  grid->addLayout(boxes, 5, 1, 1, 3);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(SpeedButton3);
  buttons->addWidget(SpeedButton1);
  buttons->addWidget(SpeedButton2);
  buttons->addStretch();
  buttons->addWidget(SpeedButton7);
  grid->addLayout(buttons, 6, 0, 1, 4);
  resize(1100, 700);

  // eventFilter has a branch for each of these eight; a widget left out would keep its default
  // keys and clicks. The casts give the list one element type, without which it could not be
  // deduced.
  for (QWidget* w : {static_cast<QWidget*>(Edit2), static_cast<QWidget*>(Edit3), static_cast<QWidget*>(DBGrid1),
                     static_cast<QWidget*>(DBGrid2), static_cast<QWidget*>(DBGrid3), static_cast<QWidget*>(DBEdit1),
                     static_cast<QWidget*>(DBEdit2), static_cast<QWidget*>(DBEdit11)})
    w->installEventFilter(this);
  connect(DBGrid1, &QTableView::clicked, this, [this] { DBGrid1Click(); });
  connect(DBGrid2, &QTableView::doubleClicked, this, [this] { addCurrentService(); });
  // A master's row moves the firm to the master's firm.
  connect(DBGrid4, &QTableView::clicked, this, [this] {
    const int row = currentRow(DBGrid4);
    // A master whose firm is not among the loaded rows leads to the first firm, as showFirm
    // replaces a row out of range.
    if (row >= 0) showFirm(firms_->rowOfKey(masters_->rowAt(row).cells.value(1).toInt()));
  });
  connect(DBGrid2->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { DBGrid2TitleClick(c); });
  connect(ChBx_filtr, &QCheckBox::clicked, this, [this] { ChBx_filtrClick(); });
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  // The signal is clicked, not toggled, so ticking a box from code does not recompute the amount.
  // ChBx_skidka1 is absent because it is read only when Edit2Enter finds a client.
  for (QCheckBox* box : {static_cast<QCheckBox*>(ChBx_skidka), static_cast<QCheckBox*>(ChBx_abonement),
                         static_cast<QCheckBox*>(ChBx_beznal)})
    connect(box, &QCheckBox::clicked, this, [this] { discountBoxClick(); });
  connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
  // F5 posts wherever the focus stands, as the button's caption says.
  auto* post = new QShortcut(QKeySequence(Qt::Key_F5), this);
  connect(post, &QShortcut::activated, this, [this] { SpeedButton3Click(); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
  connect(SpeedButton7, &QToolButton::clicked, this, [this] { close(); });
  connect(DBEdit1, &QLineEdit::textChanged, this, [this](const QString& t) { DBEdit1->setHint(t.trimmed()); });
  // Ties kFirmCaller to this window: a firm picked in the list that DBEdit11DblClick opens arrives
  // in firmChosen, and the second callback brings the window to the front.
  firmCaller_ =
      catalog::PostCallers::shared().add(kFirmCaller, {{},
                                                       catalog::NewEntries::Unchanged,
                                                       [this](const catalog::PickedFirm& f) { firmChosen(f); },
                                                       [this] {
                                                         show();
                                                         raise();
                                                       }});
  created();
}

Tf_operusl::~Tf_operusl() = default;

// ---------------------------------------------------------------- opening and lists

void Tf_operusl::openFromMenu(QPoint mainTopLeft, int rights) {
  shell::Db& db = services_.db();
  const shell::Settings& s = services_.settings;
  move(mainTopLeft.x(), mainTopLeft.y() + 35);
  SpeedButton2->hide();
  Edit1->clear();
  viewing_ = false;
  CheckListBox1->setItems(groupItems(db));
  firms_->setRows(firmRows(db));
  // The setting is text: " 12 " becomes key 12, and text that is no number becomes 0. If no firm
  // has the key, the first one is shown.
  showFirm(firms_->rowOfKey(s.firm_u.trimmed().toInt()));
  masters_->setRows(masterRows(db));
  selectRow(DBGrid4, 0);
  loadClients();
  selectClient(s.oclientu.trimmed().toInt());
  DBGrid1->resizeColumnsToContents();
  // Kept in a member because refreshCatalogue and a click on a column title load the same
  // selection again later.
  catalogueStatement_ = catalogueStatement(s.firm_u);
  loadCatalogue(catalogueStatement_);
  // Must precede showLines, which draws whatever sale_ holds.
  sale_.clear();
  showLines();
  Edit3->clear();
  Edit4->clear();
  Edit5->clear();
  // Rights of 3 leave both items grey, 4 enables them.
  MenuItem2->setEnabled(rights > 3);
  MenuItem3->setEnabled(rights > 3);
  SpeedButton3->setEnabled(true);
  show();
  raise();
  activateWindow();
  // setChecked does not emit clicked, so the catalogue loaded above stays whole until a client or
  // the tariff is clicked.
  if (s.tarif) ChBx_filtr->setChecked(true);
  Edit2->setFocus();
}

void Tf_operusl::refreshClients() {
  // A hidden window needs no refresh, since openFromMenu and showPostedDocument load the clients
  // themselves.
  if (!isVisible()) return;
  // Taken before the reload, because row numbers may shift while the key still finds the client.
  // If the client is gone, selectClient falls back to the first row.
  const std::optional<ServiceClient> client = currentClient();
  loadClients();
  selectClient(client ? client->key : 0);
}

void Tf_operusl::refreshCatalogue() {
  if (!isVisible()) return;
  loadCatalogue(catalogueStatement_);
  DBGrid2->resizeColumnsToContents();
}

bool Tf_operusl::showPostedDocument(int number) {
  shell::Db& db = services_.db();
  const std::optional<PostedDocument> document = readPostedDocument(db, number);
  // Leaves before anything is touched, so an unknown number keeps the window as it was.
  if (!document) return false;
  viewing_ = true;
  Edit1->setText(QString::number(number));
  SpeedButton2->show();
  firms_->setRows(firmRows(db));
  showFirm(firms_->rowOfKey(document->firm));
  loadClients();
  selectClient(document->client);
  masters_->setRows(masterRows(db));
  // A master missing from the list gives no valid row, which selectRow ignores.
  selectRow(DBGrid4, masters_->rowOfKey(document->master));
  catalogueStatement_ = firmCatalogueStatement(document->firm);
  loadCatalogue(catalogueStatement_);
  sale_.clear();
  // The lines go to the grid and not to sale_, which is why closing a viewed document asks nothing
  // about unsaved lines.
  lines_->setRows(document->lines);
  DBGrid3->resizeColumnsToContents();
  showAmount(document->linesSum);
  SpeedButton3->setEnabled(false);
  // Opened from the journal, the window must come in front of it.
  show();
  raise();
  activateWindow();
  return true;
}

void Tf_operusl::firmChosen(const catalog::PickedFirm& firm) {
  // The list is replaced by what is read for the picked firm, so row 0 below is that firm, or -1
  // if nothing was read.
  firms_->setRows(firmRow(services_.db(), static_cast<int>(firm.fid)));
  showFirm(0);
  catalogueStatement_ = firmCatalogueStatement(static_cast<int>(firm.fid));
  loadCatalogue(catalogueStatement_);
}

void Tf_operusl::loadClients() {
  clients_->setPagedRows([this](int first, int count) { return clientRows(services_.db(), {first, count}); });
}

void Tf_operusl::loadCatalogue(const Statement& statement, const QString& orderField) {
  // The statement and the order are captured by value: the model asks for further pages after this
  // call has returned, when catalogueStatement_ may already hold another selection.
  catalogue_->setPagedRows([this, statement, orderField](int first, int count) {
    return catalogueRows(services_.db(), statement, orderField, {first, count});
  });
  selectRow(DBGrid2, 0);
}

void Tf_operusl::showFirm(int row) {
  // With three firms, row 1 stays 1, while -1 and 3 both become 0. With no firms the result is -1,
  // for which currentFirm gives 0 and the box is empty.
  firmRow_ = row >= 0 && row < firms_->rowCount() ? row : (firms_->rowCount() > 0 ? 0 : -1);
  DBEdit11->setText(firmRow_ >= 0 ? firms_->rowAt(firmRow_).cells.value(0).toString().left(30) : QString());
}

void Tf_operusl::showLines() {
  lines_->setRows(lineRows(sale_.lines()));
  DBGrid3->resizeColumnsToContents();
}

void Tf_operusl::showAmount(Currency amount) { Edit5->setText(amountText(amount, services_.settings.mydelimitter)); }

std::optional<ServiceClient> Tf_operusl::currentClient() const {
  const int row = currentRow(DBGrid1);
  if (row < 0) return std::nullopt;
  // Only the key comes from the grid; the discount, tariff and documents are read from the
  // database at each call.
  return readClient(services_.db(), clients_->keyAt(row));
}

int Tf_operusl::currentFirm() const { return firmRow_ >= 0 ? firms_->keyAt(firmRow_) : 0; }
int Tf_operusl::currentMaster() const { return masters_->keyAt(currentRow(DBGrid4)); }

Currency Tf_operusl::clientPercent() const {
  const std::optional<ServiceClient> client = currentClient();
  return client ? client->discount : Currency();
}

void Tf_operusl::selectClient(int key) {
  const int row = clients_->findKey(key);
  // A key that is not found selects the first row. The boxes below are then filled from the row
  // really selected, not from the key asked for, so they agree with the grid.
  selectRow(DBGrid1, row >= 0 ? row : 0);
  const std::optional<ServiceClient> client = currentClient();
  DBEdit1->setText(client ? client->documents[0] : QString());
  DBEdit2->setText(client ? client->tariff : QString());
  DBGrid1->setToolTip(client ? client->name : QString());
}

void Tf_operusl::selectRow(shell::TDBGrid* grid, int row) {
  // Rows out of range are dropped here, so callers may pass the -1 of a failed search.
  if (!grid->model() || row < 0 || row >= grid->model()->rowCount()) return;
  const QModelIndex current = grid->currentIndex();
  // The column is kept because typing in the catalogue searches by the current column; moving to
  // column 0 would turn a name search into a code search.
  grid->setCurrentIndex(grid->model()->index(row, current.isValid() ? current.column() : 0));
  grid->scrollTo(grid->currentIndex());
}

int Tf_operusl::currentRow(shell::TDBGrid* grid) const {
  const QModelIndex index = grid->currentIndex();
  return index.isValid() ? index.row() : -1;
}

void Tf_operusl::colourLines(const QColor& colour) { lines_->setBackground(colour); }

// ---------------------------------------------------------------- the operator's keys and clicks

void Tf_operusl::Edit2Enter() {
  const ClientSearch found = findClient(services_.db(), Edit2->text());
  if (!found.error.isEmpty()) {
    say(found.error);
    return;
  }
  // Shows the text findClient gave back, even when it found no client.
  Edit2->setText(found.text);
  if (!found.client) return;
  selectClient(found.client->key);
  // A client found without a subscription is only selected: the boxes, the filter and the typed
  // text stay as they are.
  if (!found.subscription) return;
  if (ChBx_skidka1->isChecked()) {
    // This changes the lines held in sale_, so both the grid and the amount are drawn again. The
    // discount of ChBx_skidka works otherwise: it is reckoned only when the amount is shown.
    sale_.applySimpleDiscount(services_.db(), found.client->discount);
    showLines();
    showAmount(sale_.sum());
  } else {
    ChBx_abonement->setChecked(true);
  }
  if (ChBx_filtr->isChecked()) applyTariffFilter();
  Edit2->clear();
}

void Tf_operusl::DBGrid1Click() {
  const std::optional<ServiceClient> client = currentClient();
  if (!client) return;
  selectClient(client->key);
  // Payment from the account is the starting choice, and the two name tests below override it. The
  // generic cash client ends with both boxes clear, the generic card client with only the non-cash
  // box ticked.
  ChBx_abonement->setChecked(true);
  ChBx_beznal->setChecked(false);
  colourLines(kAccountLines);
  applyTariffFilter();
  if (isCashClientName(client->name)) {
    ChBx_beznal->setChecked(false);
    ChBx_abonement->setChecked(false);
    colourLines(kCashLines);
  }
  if (isCardClientName(client->name)) {
    ChBx_beznal->setChecked(true);
    ChBx_abonement->setChecked(false);
    colourLines(kCardLines);
  }
}

void Tf_operusl::applyTariffFilter() {
  const std::optional<ServiceClient> client = currentClient();
  // An empty tariff stands for both cases without a filter: the box is clear or no client is
  // current.
  const QString tariff = client && ChBx_filtr->isChecked() ? client->tariff : QString();
  catalogueStatement_ = catalogueStatement(services_.settings.firm_u, tariff);
  loadCatalogue(catalogueStatement_);
}

void Tf_operusl::DBEdit2Click() { applyTariffFilter(); }

void Tf_operusl::ChBx_filtrClick() {
  // openFromMenu ticks the box again from this setting at the next opening.
  services_.settings.tarif = ChBx_filtr->isChecked();
  applyTariffFilter();
}

void Tf_operusl::BitBtn1Click() {
  // The filter box keeps its tick, so the next click on a client narrows the catalogue again.
  catalogueStatement_ = catalogueStatement(services_.settings.firm_u);
  loadCatalogue(catalogueStatement_);
}

void Tf_operusl::DBEdit11DblClick() {
  catalog::Tf_post* picker = neighbours.firmPicker ? neighbours.firmPicker() : nullptr;
  if (picker) picker->showFor(kFirmCaller, pos(), windowClassName());
}

void Tf_operusl::addCurrentService() {
  const int row = currentRow(DBGrid2);
  if (row < 0) return;
  // The service is read afresh by its key; if it no longer exists, nothing is added.
  const std::optional<CatalogueService> service = readService(services_.db(), catalogue_->keyAt(row));
  if (!service) return;
  const std::optional<ServiceClient> client = currentClient();
  // A service may be added before a client is chosen; the client's key is then 0.
  sale_.add(services_.db(), *service, currentFirm(), client ? client->key : 0);
  showLines();
  showAmount(sale_.sum());
}

void Tf_operusl::deleteCurrentLine() {
  const int row = currentRow(DBGrid3);
  // While a document is viewed, the rows in the grid are not those of sale_, so a row number would
  // point at nothing there.
  if (row < 0 || viewing_) return;
  sale_.remove(row);
  showLines();
  discountBoxClick();
}

// The lines stay untouched and only the shown amount changes. It still matters for the sale, since
// SpeedButton3Click passes the text of Edit5 to the posting.
void Tf_operusl::discountBoxClick() { showAmount(sale_.amount(ChBx_skidka->isChecked(), clientPercent())); }

void Tf_operusl::Edit3KeyPress(QChar key) {
  // The eighth character is still accepted; the key after it, like an exclamation mark, is
  // dropped, resets the sum to 0 and moves to the client search.
  if (key == u'!' || Edit3->text().size() >= 8) {
    Edit2->setFocus();
    Edit3->setText(QStringLiteral("0"));
    return;
  }
  if (key == u'\r') {
    if (Edit3->text().trimmed().isEmpty() || Edit5->text().trimmed().isEmpty()) return;
    const QChar separator = services_.settings.mydelimitter;
    // Received less due: 1000 against 850 gives 150, and 800 against 850 gives -50, which turns
    // the box red. An exact payment gives 0 and is not red.
    const Currency change = shell::StrtocurrMy(Edit3->text(), separator) - shell::StrtocurrMy(Edit5->text(), separator);
    Edit4->setText(amountText(change, separator));
    QPalette palette = Edit4->palette();
    palette.setColor(QPalette::Base, change < Currency() ? QColor(255, 0, 0) : QColor(192, 220, 192));
    Edit4->setPalette(palette);
    Edit4->setAutoFillBackground(true);
    DBGrid2->setFocus();
    return;
  }
  const QChar shown = sale::Klava(key, services_.settings.mydelimitter);
  if (key == u'\b') {
    // eventFilter consumes the key, so the deletion has to be done here.
    Edit3->backspace();
    return;
  }
  Edit3->insert(QString(shown));
}

void Tf_operusl::DBGrid2TitleClick(int column) {
  if (catalogue_->rowCount() == 0) return;
  // The order goes into the query, as the grid holds only pages of the rows. A click on the third
  // title, column 2, orders by FCENA.
  loadCatalogue(catalogueStatement_, catalogue_->fields().value(column));
}

void Tf_operusl::DBEdit1ShowDocument(int index) {
  const std::optional<ServiceClient> client = currentClient();
  if (client && index >= 0 && index < 4) DBEdit1->setText(client->documents[index]);
}

// ---------------------------------------------------------------- posting

void Tf_operusl::SpeedButton3Click() {
  // The F5 shortcut calls this without going through the button, so a disabled button has to be
  // tested here.
  if (viewing_ || !SpeedButton3->isEnabled()) return;
  const std::optional<ServiceClient> client = currentClient();
  ServicePostingInput input;
  input.lines = sale_.lines();
  input.amountText = Edit5->text();
  input.client = client ? client->key : 0;
  input.firm = currentFirm();
  input.master = currentMaster();
  // Three flags by position: return, account, non-cash. Swapped ones would still compile.
  input.payment = {ChBx_vzad->isChecked(), ChBx_abonement->isChecked(), ChBx_beznal->isChecked()};
  // Serves twice: the posting puts its own questions through it, and the question after a posting
  // uses it below.
  const auto ask = [this](const sale::SaleQuestion& q) {
    return dialogs.askOkCancel ? dialogs.askOkCancel(q.caption, q.text)
                               : QMessageBox::question(this, q.caption, q.text,
                                                       QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
  };
  sale::SaleContext context{services_, [this](const QString& t) { say(t); }, {}, ask};
  if (!neighbours.fiscalContext) return;
  fiscal::FiscalContext fiscal = neighbours.fiscalContext();
  const ServicePostingResult result = postServiceSale(context, fiscal, input);
  // After a refusal or failure the lines and boxes stay, so the operator can correct them and post
  // again. A posting without a receipt goes on, because its document exists.
  if (result.status != ServicePostingStatus::Posted && result.status != ServicePostingStatus::PostedNoReceipt) return;
  const QString caption = services_.messages.mess(3, 24);
  const QString text = services_.messages.mess(3, 23);
  if (ask({caption, text, true})) {
    // openFromMenu adds 35 to the height, so it is taken off first: a window at 135 passes 100 and
    // stays at 135.
    openFromMenu(pos() - QPoint(0, 35), services_.session.rights);
  } else {
    showPostedDocument(result.number.toInt());
    // showPostedDocument has just locked the window; these two lines undo both parts of the lock
    // that the posting tests.
    SpeedButton3->setEnabled(true);
    viewing_ = false;
  }
}

// ---------------------------------------------------------------- events

bool Tf_operusl::eventFilter(QObject* watched, QEvent* event) {
  // The mouse and focus cases do not return, so these events still reach the base class and the
  // widget.
  if (event->type() == QEvent::MouseButtonRelease && watched == DBEdit2) DBEdit2Click();
  if (event->type() == QEvent::MouseButtonDblClick && watched == DBEdit11) DBEdit11DblClick();
  if (event->type() == QEvent::MouseButtonDblClick && watched == DBEdit1)
    say(QStringLiteral("Переключение между документами клиента по F1,F2,F3,F4"));
  if (event->type() == QEvent::FocusOut && watched == DBGrid2) search_.clear();
  if (event->type() == QEvent::FocusOut && watched == DBGrid1) {
    clientSearch_.clear();
    // Typing a search switches the grid to whole rows; leaving it brings back single cells.
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
  }
  if (event->type() != QEvent::KeyPress) return FormBase::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  const int k = key->key();
  const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
  if (watched == Edit2) {
    if (k == Qt::Key_Escape) Edit2->clear();
    if (enter) Edit2Enter();
    if (k == Qt::Key_F9 && neighbours.openClientCards) neighbours.openClientCards();
    // These keys end here, F9 even when no client cards are connected. Other keys return false and
    // are typed into the box.
    return enter || k == Qt::Key_Escape || k == Qt::Key_F9;
  }
  if (watched == Edit3) {
    // Left to the usual handling, so that Tab can still leave the calculator.
    if (k == Qt::Key_F4 || k == Qt::Key_Tab || k == Qt::Key_Backtab) return false;
    if (enter) {
      Edit3KeyPress(u'\r');
    } else if (k == Qt::Key_Backspace) {
      Edit3KeyPress(u'\b');
    } else if (!key->text().isEmpty()) {
      // Keys without text, such as the arrows, take the branch below and move the cursor as usual.
      Edit3KeyPress(key->text().at(0));
    } else {
      return false;
    }
    return true;
  }
  if (watched == DBEdit1 && k >= Qt::Key_F1 && k <= Qt::Key_F4) {
    // The key codes are consecutive, so F1 gives 0 and F4 gives 3, the range that
    // DBEdit1ShowDocument accepts.
    DBEdit1ShowDocument(k - Qt::Key_F1);
    return true;
  }
  if ((watched == DBGrid2 || watched == DBGrid3) && k == Qt::Key_F4) {
    Edit3->setFocus();
    return true;
  }
  if (watched == DBGrid1) {
    // The client list searches its names, without a length limit.
    if (k == Qt::Key_Escape || k == Qt::Key_Backspace) {
      clientSearch_.clear();
      DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
      return true;
    }
    const QString text = key->text();
    // Arrows, control characters and Ctrl combinations are no search text and go to the grid.
    if (text.isEmpty() || !text.at(0).isPrint() || (key->modifiers() & Qt::ControlModifier)) return false;
    clientSearch_ += text;
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    const int row = clients_->findTyped(1, clientSearch_, true);
    // Only the selection and the client's boxes follow the typing; the payment boxes and line
    // colours change on a click. Without a match the row stays and the typed text is kept.
    if (row >= 0) selectClient(clients_->keyAt(row));
    return true;
  }
  if (watched == DBGrid3 && k == Qt::Key_Delete) {
    deleteCurrentLine();
    return true;
  }
  if (watched == DBGrid2) {
    if (enter) {
      addCurrentService();
      return true;
    }
    if (k == Qt::Key_Escape || k == Qt::Key_Backspace) {
      search_.clear();
      DBGrid2->setSelectionBehavior(QAbstractItemView::SelectItems);
      // The title was showing the typed text, so it is restored with the cleared search.
      setWindowTitle(QStringLiteral("Проведение услуги по фирме"));
      return true;
    }
    const QString text = key->text();
    if (text.isEmpty() || !text.at(0).isPrint() || (key->modifiers() & Qt::ControlModifier)) return false;
    const int column = DBGrid2->currentIndex().isValid() ? DBGrid2->currentIndex().column() : 1;
    // An eleventh character is not added, but the search still runs with the ten already typed.
    if (search_.size() < 10) search_ += text;
    setWindowTitle(search_ + u' ' + services_.messages.mess(1, 28));
    // The code matches whole, the name by its beginning.
    const int row = catalogue_->findTyped(column == 0 ? 0 : 1, search_, column != 0);
    DBGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Staying in the same column lets the next letter continue the same kind of search.
    if (row >= 0) DBGrid2->setCurrentIndex(catalogue_->index(row, column));
    return true;
  }
  return FormBase::eventFilter(watched, event);
}

void Tf_operusl::closeEvent(QCloseEvent* event) {
  // The lines wait in memory until the posting.
  if (!sale_.isEmpty() && !shell::mayDropUnsavedLines(this, dialogs.askYesNo)) {
    // Refusing to drop the lines keeps the window open with the sale intact.
    event->ignore();
    return;
  }
  // Dropped before the window closes, so a later close finds no lines to ask about.
  sale_.clear();
  showLines();
  if (neighbours.showMainWindow) neighbours.showMainWindow();
  FormBase::closeEvent(event);
}

}  // namespace services

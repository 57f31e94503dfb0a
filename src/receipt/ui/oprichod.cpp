/*
 * Runs the window for posting goods to a warehouse or transferring them between two, with
 * document_ as the state behind the widgets. The constructor creates the widgets first, then lays
 * them out, connects them and registers callbacks with the firm and warehouse pickers.
 * openNewPosting has resetPosting prepare document_, adjusts what is visible and enabled, and lets
 * showDocument copy the document into the widgets. Later choices follow the same direction: a
 * picker or the kind box changes document_ first, then the fields that show it. A posted document
 * no longer opens the pickers, and its flags also decide what closing passes to mayClose.
 */
#include "receipt/ui/oprichod.h"

#include "catalog/ui/kontr.h"
#include "catalog/ui/newpost.h"
#include "catalog/ui/sklads.h"
#include "catalog/warehouse_store.h"
#include "receipt/posting_opening.h"
#include "receipt/ui/posting_lines_model.h"
#include "shell/db.h"
#include "shell/shell_services.h"
#include "shell/ui/dialog_texts.h"
#include "shell/ui/document_steps.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>

namespace receipt {

namespace {

// Caller codes of the pickers: the own firm, the arrival and the outflow warehouse.
constexpr int kFirmCaller = 27;
// The same code has to be used when registering the write-back and when showing the picker, or the
// choice would not come back to this field.
constexpr int kArrivalCaller = 2;
constexpr int kOutflowCaller = 222;

// Background of the kind box and the lines grid, which shows at a glance whether the document is a
// posting or a transfer; see paintKind.
const QColor kPostingColour(0xC6, 0xD1, 0xC5);
const QColor kTransferColour(0xBE, 0x99, 0xFD);

}  // namespace

// The callbacks in context_ capture the window and look up dialogs_.askOk only when a question is
// asked, so a handler replaced after construction is still used. buildComponents must run before
// the other steps, because they all work with the widget pointers it sets.
Tf_oprichod::Tf_oprichod(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : DocumentForm(environment, services, parent),
      context_{services, [this](const QString& text) { tell(text); },
               [this](const ReceiptQuestion& question) { return askReceiptQuestion(this, question, dialogs_.askOk); }} {
  setWindowTitle(QStringLiteral("Оприходывание/Перемещение"));
  // Taken from the default locale, for example a comma under Russian settings; only the first
  // character of the locale's separator is used.
  document_.decimalSeparator = QLocale().decimalPoint().front();
  buildComponents();
  routeEntryLine();
  buildLayout();
  connectHandlers();
  registerPickers();
  // FormCreate: the size help only with sizes, the six stock labels only with view_ost.
  SpeedButton2->setVisible(services_.settings.siz);
  for (QWidget* label : std::initializer_list<QWidget*>{Label11, Label13, Label17, Label18, Label19, Label20})
    label->setVisible(services_.settings.view_ost);
  created();
}

Tf_oprichod::~Tf_oprichod() = default;

// Creates the widgets with their names, captions and hints but without positions, which
// buildLayout gives them. The purchase and retail totals exist twice: ed_itog_z and ed_itog_r for
// the document being entered, and DBEdit2 and DBEdit7 beside them, which start hidden together
// with DBGrid1.
void Tf_oprichod::buildComponents() {
  using namespace shell;
  GroupBox1 = add<TGroupBox>(QStringLiteral("GroupBox1"), QStringLiteral("№"));
  ed_num = addTo<TEdit>(GroupBox1, QStringLiteral("ed_num"));
  ed_date = addTo<TEdit>(GroupBox1, QStringLiteral("ed_date"));
  ed_time = addTo<TEdit>(GroupBox1, QStringLiteral("ed_time"));
  ComboBox1 = add<TComboBox>(QStringLiteral("ComboBox1"),
                             QStringList{QStringLiteral("Оприходование"), QStringLiteral("Перемещение")});
  Label1 = add<TLabel>(QStringLiteral("Label1"), QStringLiteral("Основание"));
  ed_osn = add<TEdit>(QStringLiteral("ed_osn"));
  Label14 = add<TLabel>(QStringLiteral("Label14"), QStringLiteral("Фирма"));
  ed_firm = add<TEdit>(QStringLiteral("ed_firm"));
  Label9 = add<TLabel>(QStringLiteral("Label9"), QStringLiteral("склад прихода"));
  ed_sklad = add<TEdit>(QStringLiteral("ed_sklad"));
  Label22 = add<TLabel>(QStringLiteral("Label22"), QStringLiteral("склад расхода"));
  ed_sklad1 = add<TEdit>(QStringLiteral("ed_sklad1"));
  ed_user = add<TEdit>(QStringLiteral("ed_user"));
  GroupBox5 = add<TGroupBox>(QStringLiteral("GroupBox5"), QStringLiteral("Ввод/Редактирование"));
  Edit2 = addTo<TEdit>(GroupBox5, QStringLiteral("Edit2"));
  ed_kol = addTo<TEdit>(GroupBox5, QStringLiteral("ed_kol"));
  ed_cenaz = addTo<TEdit>(GroupBox5, QStringLiteral("ed_cenaz"));
  ed_proz = addTo<TEdit>(GroupBox5, QStringLiteral("ed_proz"));
  ed_cenar = addTo<TEdit>(GroupBox5, QStringLiteral("ed_cenar"));
  Label24 = add<TLabel>(QStringLiteral("Label24"), QStringLiteral("сумма з."));
  ed_sum = add<TEdit>(QStringLiteral("ed_sum"));
  CheckBox1 = add<TCheckBox>(QStringLiteral("CheckBox1"), QStringLiteral("арт."));
  CheckBox2 = add<TCheckBox>(QStringLiteral("CheckBox2"), QStringLiteral("шт."));
  Label6 = add<TLabel>(QStringLiteral("Label6"), QStringLiteral("упак."));
  Edit1 = add<TEdit>(QStringLiteral("Edit1"));
  StringGrid2 = add<QTableView>(QStringLiteral("StringGrid2"));
  DBGrid1 = add<TDBGrid>(
      QStringLiteral("DBGrid1"),
      QStringList{QStringLiteral("N"), QStringLiteral("Код"), QStringLiteral("Наименование"), QStringLiteral("Изм"),
                  QStringLiteral("Уп."), QStringLiteral("Кол."), QStringLiteral("ЦенаЗ"), QStringLiteral("( % )"),
                  QStringLiteral("ЦенаР."), QStringLiteral("Сумма з."), QStringLiteral("Сумма р.")});
  MenuItem1 = add<TMenuItem>(QStringLiteral("MenuItem1"), QStringLiteral("Удалить строку"));
  MenuItem2 = add<TMenuItem>(QStringLiteral("MenuItem2"), QStringLiteral("Загрузить"));
  GroupBox2 = add<TGroupBox>(QStringLiteral("GroupBox2"));
  SpeedButton3 = addTo<TSpeedButton>(GroupBox2, QStringLiteral("SpeedButton3"), QStringLiteral("Провести"));
  SpeedButton6 = addTo<TSpeedButton>(GroupBox2, QStringLiteral("SpeedButton6"), QStringLiteral("Сохранить"));
  GroupBox3 = addTo<TGroupBox>(GroupBox2, QStringLiteral("GroupBox3"), QStringLiteral("Печать"));
  SpeedButton4 = addTo<TSpeedButton>(GroupBox3, QStringLiteral("SpeedButton4"), QStringLiteral("Накладная"));
  SpeedButton12 = addTo<TSpeedButton>(GroupBox3, QStringLiteral("SpeedButton12"), QStringLiteral("Ценники"));
  SpeedButton11 = addTo<TSpeedButton>(GroupBox2, QStringLiteral("SpeedButton11"), QStringLiteral("Обмен(csv-формат)"));
  SpeedButton5 = addTo<TSpeedButton>(GroupBox2, QStringLiteral("SpeedButton5"), QStringLiteral("Подбор "));
  SpeedButton2 = addTo<TSpeedButton>(GroupBox2, QStringLiteral("SpeedButton2"), QStringLiteral("Справка"));
  SpeedButton7 = addTo<TSpeedButton>(GroupBox2, QStringLiteral("SpeedButton7"), QStringLiteral("Закрыть"));
  Label12 = addTo<TLabel>(GroupBox2, QStringLiteral("Label12"), QStringLiteral("Округление"));
  SpinEdit1 = addTo<QSpinBox>(GroupBox2, QStringLiteral("SpinEdit1"));
  GroupBox7 = addTo<TGroupBox>(GroupBox2, QStringLiteral("GroupBox7"), QStringLiteral("В ценах закупки"));
  ed_itog_z = addTo<TEdit>(GroupBox7, QStringLiteral("ed_itog_z"));
  DBEdit2 = addTo<TEdit>(GroupBox7, QStringLiteral("DBEdit2"));
  GroupBox6 = addTo<TGroupBox>(GroupBox2, QStringLiteral("GroupBox6"), QStringLiteral("В рознице"));
  ed_itog_r = addTo<TEdit>(GroupBox6, QStringLiteral("ed_itog_r"));
  DBEdit7 = addTo<TEdit>(GroupBox6, QStringLiteral("DBEdit7"));
  Label11 = addTo<TLabel>(GroupBox2, QStringLiteral("Label11"), QStringLiteral("Код"));
  Label18 = addTo<TLabel>(GroupBox2, QStringLiteral("Label18"));
  Label13 = addTo<TLabel>(GroupBox2, QStringLiteral("Label13"), QStringLiteral("Мин.остаток"));
  Label19 = addTo<TLabel>(GroupBox2, QStringLiteral("Label19"));
  Label17 = addTo<TLabel>(GroupBox2, QStringLiteral("Label17"), QStringLiteral("Остаток"));
  Label20 = addTo<TLabel>(GroupBox2, QStringLiteral("Label20"));
  Label23 = addTo<TLabel>(GroupBox2, QStringLiteral("Label23"));

  ed_osn->setHint(QStringLiteral("Форма ввода по Ctrl+Enter"));
  for (TEdit* pick : {ed_firm, ed_sklad, ed_sklad1}) pick->setHint(QStringLiteral("Подбор по  щелчку "));
  ed_user->setHint(QStringLiteral("Текущий пользователь"));
  Edit1->setHint(QStringLiteral("Ввод упаковками"));
  Edit2->setHint(QStringLiteral("При ручном вводе  кода/штрих кода/артикула нажать Enter"));
  CheckBox1->setHint(QStringLiteral("Отметить для ввода артикула производителя"));
  CheckBox2->setHint(QStringLiteral("Отметить для поштучного ввода сканером"));
  SpeedButton11->setHint(QStringLiteral("Выгрузка/Загрузка через csv- файл"));
  SpeedButton2->setHint(QStringLiteral("Справка по размерам"));
  SpeedButton7->setHint(QStringLiteral("Закрыть"));
  MenuItem2->setHint(QStringLiteral("Загрузка из транспортного файла"));
  SpinEdit1->setToolTip(QStringLiteral("Округлять розницу до указанного знака после запятой"));
  // These fields are filled by code only. The firm and both warehouses change through their
  // pickers, so that the text shown always goes with a code or key in the document.
  for (TEdit* field :
       {ed_num, ed_date, ed_time, ed_firm, ed_sklad, ed_sklad1, ed_user, ed_itog_z, ed_itog_r, DBEdit2, DBEdit7})
    field->setReadOnly(true);
  for (TSpeedButton* button : {SpeedButton3, SpeedButton6, SpeedButton4, SpeedButton12, SpeedButton11, SpeedButton5,
                               SpeedButton2, SpeedButton7})
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // The number of decimals kept when rounding retail prices: 0 gives whole units, 2 gives
  // hundredths.
  SpinEdit1->setRange(0, 2);

  // The model is built on document_ itself, so after the lines change it has to be refreshed, as
  // showDocument does.
  model_ = new PostingLinesModel(document_, this);
  shell::setUpLinesGrid(StringGrid2, model_, QAbstractItemView::NoEditTriggers, {MenuItem1, MenuItem2});
  QFont bold = StringGrid2->font();
  bold.setBold(true);
  StringGrid2->setFont(bold);
  // One width per column, in column order. The loop below runs to kColumnCount, so the array must
  // have at least that many entries: a column added to the document needs its width here too, at
  // the same position.
  const int widths[] = {25, 84, 348, 34, 28, 64, 64, 64, 64, 64, 64, 148, 64, 64};
  for (int column = 0; column < PostingDocument::kColumnCount; ++column)
    StringGrid2->setColumnWidth(column, widths[column]);
  // Starts without rows or columns; DBGrid1 stays hidden until it is needed in place of
  // StringGrid2.
  savedLines_ = new QStandardItemModel(this);
  DBGrid1->setModel(savedLines_);
  DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGrid1->hide();
  DBEdit2->hide();
  DBEdit7->hide();
}

// Places the widgets made by buildComponents: the heading grid, the entry row, the two line grids
// and the bottom bar, which layDocumentColumn finally joins into the window.
void Tf_oprichod::buildLayout() {
  auto* number = new QHBoxLayout(GroupBox1);
  number->setContentsMargins(4, 2, 4, 2);
  number->addWidget(ed_num);
  number->addWidget(ed_date);
  number->addWidget(ed_time);

  auto* head = new QGridLayout;
  head->addWidget(GroupBox1, 0, 0, 1, 2);
  head->addWidget(ComboBox1, 0, 2);
  head->addWidget(Label14, 0, 3);
  head->addWidget(ed_firm, 0, 4);
  head->addWidget(ed_user, 0, 5);
  head->addWidget(Label1, 1, 0);
  head->addWidget(ed_osn, 1, 1, 1, 2);
  head->addWidget(Label9, 1, 3);
  head->addWidget(ed_sklad, 1, 4);
  head->addWidget(Label22, 2, 3);
  head->addWidget(ed_sklad1, 2, 4);
  // Columns 1 and 4 take the spare width, so the basis, firm and warehouse fields grow with the
  // window while labels keep their size.
  head->setColumnStretch(1, 1);
  head->setColumnStretch(4, 1);

  QHBoxLayout* entryRow =
      layEntryRow(GroupBox5, Edit2, fields_, {Label24, ed_sum, CheckBox1, CheckBox2, Label6, Edit1});

  auto* print = new QHBoxLayout(GroupBox3);
  print->setContentsMargins(4, 2, 4, 2);
  print->addWidget(SpeedButton4);
  print->addWidget(SpeedButton12);
  (new QHBoxLayout(GroupBox7))->addWidget(ed_itog_z);
  // The layout made on the line before already belongs to the box, so it is fetched from there;
  // the order of the two lines matters. The hidden twin takes no room until it is shown.
  GroupBox7->layout()->addWidget(DBEdit2);
  (new QHBoxLayout(GroupBox6))->addWidget(ed_itog_r);
  GroupBox6->layout()->addWidget(DBEdit7);

  auto* bar = new QGridLayout(GroupBox2);
  bar->setContentsMargins(4, 2, 4, 2);
  // Counts the cells of the top row. Seven widgets go in, so it ends at 7, and the row of stock
  // labels below spans all seven columns. A button added to the list widens that row by itself.
  int column = 0;
  for (QWidget* button : std::initializer_list<QWidget*>{SpeedButton3, SpeedButton6, GroupBox3, SpeedButton11,
                                                         SpeedButton5, SpeedButton2, SpeedButton7})
    bar->addWidget(button, 0, column++);
  bar->addWidget(Label12, 1, 0);
  bar->addWidget(SpinEdit1, 1, 1);
  bar->addWidget(GroupBox7, 1, 2, 1, 2);
  bar->addWidget(GroupBox6, 1, 4, 1, 2);
  auto* labels = new QHBoxLayout;
  for (QWidget* label : std::initializer_list<QWidget*>{Label11, Label18, Label13, Label19, Label17, Label20, Label23})
    labels->addWidget(label);
  labels->addStretch();
  bar->addLayout(labels, 2, 0, 1, column);

  shell::layDocumentColumn(this, head, entryRow, StringGrid2, DBGrid1, GroupBox2);
}

// Connects the signals and installs the event filter; buildComponents must have run, since the
// widget pointers are used directly.
void Tf_oprichod::connectHandlers() {
  // activated fires only when the user picks an entry, not when code sets the index. showDocument
  // can therefore set the box without running ComboBox1CloseUp and choosing the kind a second
  // time.
  connect(ComboBox1, &QComboBox::activated, this, &Tf_oprichod::ComboBox1CloseUp);
  connect(SpeedButton3, &QToolButton::clicked, this, &Tf_oprichod::SpeedButton3Click);
  connect(SpeedButton6, &QToolButton::clicked, this, &Tf_oprichod::SpeedButton6Click);
  connect(SpeedButton7, &QToolButton::clicked, this, &Tf_oprichod::SpeedButton7Click);
  connect(SpeedButton4, &QToolButton::clicked, this, &Tf_oprichod::SpeedButton4Click);
  connect(SpeedButton12, &QToolButton::clicked, this, &Tf_oprichod::SpeedButton12Click);
  connect(SpeedButton11, &QToolButton::clicked, this, &Tf_oprichod::SpeedButton11Click);
  connect(SpeedButton5, &QToolButton::clicked, this, &Tf_oprichod::SpeedButton5Click);
  connect(MenuItem1, &QAction::triggered, this, &Tf_oprichod::MenuItem1Click);
  connect(MenuItem2, &QAction::triggered, this, &Tf_oprichod::MenuItem2Click);
  connectDocumentFields(this, document_, {SpinEdit1, ed_osn, StringGrid2, Edit2, {CheckBox1, CheckBox2}},
                        [this] { StringGrid2Click(); });
  // The totals are worked out again when the user presses Enter or leaves the field, not at each
  // step of the value.
  connect(SpinEdit1, &QSpinBox::editingFinished, this, &Tf_oprichod::Itogo);
  // The window sees the events of these widgets before they do. An entry field added later has to
  // join this list if its keys or clicks are to be handled in the window's event filter.
  for (QWidget* field : std::initializer_list<QWidget*>{Edit2, ed_kol, ed_cenaz, ed_proz, ed_cenar, ed_sum, Edit1,
                                                        ed_osn, StringGrid2, DBGrid1, ed_firm, ed_sklad, ed_sklad1})
    field->installEventFilter(this);
  connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &Tf_oprichod::DBGrid1TitleClick);
}

// The pickers write the chosen firm and warehouses back through the window's caller codes.
void Tf_oprichod::registerPickers() {
  // The chosen firm is stored in the document's values as code and name, and again as the text of
  // ed_firm, so all three must be changed together. The callbacks capture this window, so the
  // registration must not be used after the window is gone. Once the picker closes, the window
  // comes back with the cursor in Edit2.
  firmCaller_ =
      catalog::PostCallers::shared().add(kFirmCaller,
                                         {.filter = catalog::postListOf(catalog::PostFilter::OwnFirms),
                                          .newEntries = catalog::NewEntries::Unchanged,
                                          .writeBack =
                                              [this](const catalog::PickedFirm& firm) {
                                                document_.setVle(VleFirmCode, QStringLiteral("kodfirm"), firm.code());
                                                document_.setVle(VleFirmName, QStringLiteral("firm"), firm.name());
                                                document_.ed_firm = firm.name();
                                                ed_firm->setText(document_.ed_firm);
                                              },
                                          .afterClose = [this] { shell::bringBack(this, Edit2); }},
                                         QStringLiteral("Tf_oprichod"));
  catalog::SkladCallers& warehouses = catalog::SkladCallers::of(services_);
  // The arrival warehouse goes into the document's values by key and name, like the firm. Its
  // profile is kept in the window, in arrivalProfile_, and the focus returns to the goods entry.
  warehouses.registerWriteBack(kArrivalCaller, this, [this](const catalog::WarehouseChoice& choice) {
    document_.setVle(VleWarehouseKey, QStringLiteral("sklad"), choice.keyText());
    document_.setVle(VleWarehouseName, QStringLiteral("namesklad"), choice.name);
    document_.ed_sklad = choice.name;
    arrivalProfile_ = choice.profile;
    ed_sklad->setText(choice.name);
    Edit2->setFocus();
  });
  // The outflow warehouse has members of its own in the document, so choosing it leaves the
  // arrival warehouse untouched.
  warehouses.registerWriteBack(kOutflowCaller, this, [this](const catalog::WarehouseChoice& choice) {
    document_.outflowWarehouse = choice.key;
    document_.ed_sklad1 = choice.name;
    ed_sklad1->setText(choice.name);
    activateWindow();
  });
}

// Called both when the user changes the kind and when a document is shown, so the colours and the
// outflow field cannot drift from document_. The outflow warehouse is enabled for a transfer only.
void Tf_oprichod::paintKind() {
  const bool transfer = document_.isTransfer();
  const QColor colour = transfer ? kTransferColour : kPostingColour;
  shell::fillBackground(ComboBox1, colour, true);
  shell::fillBackground(StringGrid2, colour, true);
  Label22->setEnabled(transfer);
  ed_sklad1->setEnabled(transfer);
}

// Turns the window into an empty, editable posting, whatever it showed before. Returns false when
// the database fails in resetPosting; the error is told, and the window is neither filled nor
// brought forward. The visibility and enabled states are set anew each time because the same
// window can be opened repeatedly.
bool Tf_oprichod::openNewPosting() {
  const shell::Settings& settings = services_.settings;
  CheckBox2->setVisible(settings.siz);
  offerToHideSale(context_, neighbours_.saleWindow, false);
  NewPosting shown;
  try {
    // Resets document_ in place and returns what the window has to adapt to: a date warning,
    // whether packages are used and whether prices may be edited.
    shown = resetPosting(context_, document_, now());
  } catch (const shell::DbError& error) {
    tell(error.text());
    return false;
  }
  // Only a warning: the new document is opened all the same.
  if (shown.dateWarning) tell(services_.messages.mess(1, 27));
  ed_time->setText(now().time().toString(QStringLiteral("hh:mm:ss")));
  ed_user->setText(services_.session.user_name);
  // The package field, its label and the two package columns follow one flag, so package entry is
  // either wholly present or wholly absent.
  Edit1->setVisible(shown.packagesShown);
  Label6->setVisible(shown.packagesShown);
  StringGrid2->setColumnHidden(ColPackages, !shown.packagesShown);
  StringGrid2->setColumnHidden(ColPackSize, !shown.packagesShown);
  // Back to the lines being entered and their totals: DBGrid1 and the two DBEdit fields may still
  // be showing from an earlier use of the window.
  StringGrid2->show();
  DBGrid1->hide();
  for (QWidget* total : std::initializer_list<QWidget*>{ed_itog_r, ed_itog_z}) total->show();
  DBEdit2->hide();
  DBEdit7->hide();
  for (QWidget* field : std::initializer_list<QWidget*>{Edit2, ed_kol, SpeedButton5, SpeedButton3, SpeedButton6})
    field->setEnabled(true);
  // Prices are switched apart from the other entry fields, since pricesEditable may forbid them
  // while goods and quantities can still be entered.
  for (QWidget* price : std::initializer_list<QWidget*>{ed_cenar, ed_cenaz, ed_proz})
    price->setEnabled(shown.pricesEditable);
  if (neighbours_.hideGoodsList) neighbours_.hideGoodsList();
  // showDocument does not touch the entry fields or the stock labels, so leftovers of the previous
  // document have to be cleared here.
  for (shell::TEdit* field : {ed_cenar, ed_cenaz, ed_kol, ed_proz, ed_sum}) field->clear();
  for (shell::TLabel* label : {Label18, Label19, Label20, Label23}) label->clear();
  SpinEdit1->setValue(document_.SpinEdit1);
  SpeedButton11->setVisible(true);
  // Lines up with the main window's left edge, 35 pixels below its top: a main window at (100, 40)
  // puts this one at (100, 75). Without a main window the position stays as it was.
  if (neighbours_.mainWindow)
    if (const QWidget* main = neighbours_.mainWindow()) move(main->x(), main->y() + 35);
  // Comes after the reset, so that the widgets take the new values; only then is the window
  // brought forward with the cursor in Edit2, ready for goods.
  showDocument();
  shell::bringBack(this, Edit2);
  if (neighbours_.restartScanner) neighbours_.restartScanner();
  return true;
}

// Runs on the user's choice only. Both warehouse names are read back from the document after
// chooseKind, so the fields show what it holds for the new kind.
void Tf_oprichod::ComboBox1CloseUp(int index) {
  document_.chooseKind(index);
  paintKind();
  ed_sklad->setText(document_.ed_sklad);
  ed_sklad1->setText(document_.ed_sklad1);
}

// Hides the goods picker in any case, then opens the firm list only for an unposted document, with
// the msklad setting on and a picker supplied. kFirmCaller leads the choice back to the write-back
// set in registerPickers. The list opens 50 pixels below the window's top.
void Tf_oprichod::ed_firmClick() {
  if (neighbours_.hideGoodsPicker) neighbours_.hideGoodsPicker();
  if (document_.doc_posted || !services_.settings.msklad || !neighbours_.firmPicker) return;
  if (catalog::Tf_post* picker = neighbours_.firmPicker())
    picker->showFor(kFirmCaller, QPoint(x(), y() + 50), QStringLiteral("Tf_oprichod"));
}

// Has the same conditions as ed_firmClick; kArrivalCaller makes the choice land in the arrival
// fields.
void Tf_oprichod::ed_skladClick() {
  if (neighbours_.hideGoodsPicker) neighbours_.hideGoodsPicker();
  if (document_.doc_posted || !services_.settings.msklad || !neighbours_.warehousePicker) return;
  if (catalog::Tf_sklad* picker = neighbours_.warehousePicker()) picker->showForCaller(kArrivalCaller, this);
}

// Needs a transfer in addition to the conditions of ed_skladClick, because a plain posting has no
// warehouse the goods leave.
void Tf_oprichod::ed_sklad1Click() {
  if (neighbours_.hideGoodsPicker) neighbours_.hideGoodsPicker();
  if (document_.doc_posted || !services_.settings.msklad || !neighbours_.warehousePicker) return;
  if (!document_.isTransfer()) return;
  if (catalog::Tf_sklad* picker = neighbours_.warehousePicker()) picker->showForCaller(kOutflowCaller, this);
}

// Copies in one direction, from document_ to the widgets, so text typed but not yet stored in the
// document is overwritten. The time and the user are not part of it; openNewPosting sets those.
void Tf_oprichod::showDocument() {
  ed_num->setText(document_.ed_num);
  ed_date->setText(document_.ed_date);
  ed_osn->setText(document_.ed_osn);
  ed_firm->setText(document_.ed_firm);
  ed_sklad->setText(document_.ed_sklad);
  ed_sklad1->setText(document_.ed_sklad1);
  ed_itog_z->setText(document_.ed_itog_z);
  ed_itog_r->setText(document_.ed_itog_r);
  if (ComboBox1->currentIndex() != document_.ComboBox1) ComboBox1->setCurrentIndex(document_.ComboBox1);
  paintKind();
  model_->refresh();
  // currentRow counts from 1 and the view from 0, so current row 3 selects view row 2. A value of
  // 0 means no current line, and the selection is left alone.
  if (document_.currentRow > 0) StringGrid2->selectRow(document_.currentRow - 1);
}

// The last argument of mayClose is true when there is something to lose: a document with lines
// that is neither saved nor posted. Three lines typed and not saved give true; an empty, saved or
// posted document gives false. When closing is refused, the flags and the goods picker stay as
// they are; otherwise both flags are reset, so the next use does not start out as saved or posted.
void Tf_oprichod::closeEvent(QCloseEvent* event) {
  if (!mayClose(event, !document_.isEmpty() && !document_.doc_saved && !document_.doc_posted)) return;
  if (neighbours_.hideGoodsPicker) neighbours_.hideGoodsPicker();
  document_.doc_posted = false;
  document_.doc_saved = false;
  FormBase::closeEvent(event);
}

// Goes through closeEvent, so the button follows the same rules as closing the window by its
// frame.
void Tf_oprichod::SpeedButton7Click() { close(); }

}  // namespace receipt

/*
 * Builds the wholesale window and ties its widgets to the document behind it. The widgets are
 * created, laid out, then connected, in that order, because the later steps dereference pointers
 * the first one fills. What the operator changes is copied into `document_`, which `entry_` shares
 * by reference; what code or a picker decides is written both there and into the field that shows
 * it. Questions and sounds from the entry rules come back through hooks that call this window's
 * own `ask` and `sound`, where a supplied dialog or player takes precedence over the built-in one.
 */
#include "wholesale/ui/opt.h"

#include "catalog/warehouse_store.h"
#include "shell/shell_services.h"
#include "shell/ui/alarm.h"
#include "shell/ui/dialog_texts.h"
#include "shell/ui/document_steps.h"
#include "wholesale/ui/opt_lines_model.h"
#include "wholesale/wholesale_totals.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace wholesale {

// The initialisers run in the order the members are declared, so `context_` and `document_` exist
// before `entry_` takes them. `entryHooks()` can already be called there because the `neighbours_`
// it reads belongs to the base class. The lambdas capture `this`, so the window must outlive
// whatever keeps them.
Tf_opt::Tf_opt(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : DocumentForm(environment, services, parent),
      context_{services, [this](const QString& text) { tell(text); },
               [this](const QString& text) { return ask(windowTitle(), text); },
               [this](const sale::SaleQuestion& question) {
                 // The question itself says which pair of buttons it wants: OK/Cancel goes to
                 // `askOk`, anything else to the Yes/No `ask`, which puts the window's title in
                 // place of an empty caption when it shows its own box.
                 return question.okCancel ? askOk(question.caption, question.text, true)
                                          : ask(question.caption, question.text);
               }},
      entry_(context_, document_, entryHooks()) {
  setWindowTitle(QStringLiteral("ОПТ"));
  // Taken once from the default locale as a single character; a locale changed later does not
  // reach the document through here.
  document_.decimalSeparator = QLocale().decimalPoint().front();
  // The widget pointers start as null and this call fills those that the layout and the handlers
  // use, so it has to stay first.
  buildComponents();
  buildLayout();
  connectHandlers();
  buildJournalPages();
  // The firm picker's caller code 2 writes the chosen own firm into the header.
  firmCaller_ =
      catalog::PostCallers::shared().add(2,
                                         {.filter = catalog::postListOf(catalog::PostFilter::OwnFirms),
                                          .newEntries = catalog::NewEntries::Unchanged,
                                          .writeBack =
                                              [this](const catalog::PickedFirm& firm) {
                                                // The document gets the code as well as the name,
                                                // while the field shows only the name. `e_firm1` is
                                                // read-only, so nothing typed there could bring the
                                                // document up to date; both sides have to be written
                                                // here.
                                                document_.setVle(VleFirmCode, QStringLiteral("Firm1"), firm.code());
                                                document_.setVle(VleFirmName, QStringLiteral("Namefirm1"), firm.name());
                                                e_firm1->setText(firm.name());
                                              },
                                          .afterClose = [this] { shell::bringBack(this, Edit2); }},
                                         QStringLiteral("Tf_opt"));
  // The warehouse picker's caller code 3, shared with the sale window.
  catalog::SkladCallers::of(services_).registerWriteBack(3, this, [this](const catalog::WarehouseChoice& choice) {
    // Same pattern as the firm: key and name go to the document, the name alone to the read-only
    // field. The key is stored in its text form.
    document_.setVle(VleWarehouseKey, QStringLiteral("sklad1"), choice.keyText());
    document_.setVle(VleWarehouseName, QStringLiteral("Namesklad1"), choice.name);
    e_skl1->setText(choice.name);
  });
  created();
}

Tf_opt::~Tf_opt() = default;

// The hooks are rebuilt whenever this runs because `entryHooks()` decides at the time of the call
// whether there is a quantity dialog. The set made in the constructor would otherwise keep its
// first answer.
void Tf_opt::neighboursSet() { entry_.hooks = entryHooks(); }

// Collects the callbacks through which the entry rules reach the window. Each lambda looks up its
// target when it is called, so a replaced player or dialog is picked up without new hooks.
EntryHooks Tf_opt::entryHooks() {
  EntryHooks hooks;
  hooks.ask = [this](const QString& caption, const QString& text) {
    // The entry rules may ask in the middle of their work, so the window is brought up to the
    // document's present state before the question covers it.
    showDocument();
    return ask(caption, text);
  };
  hooks.sound = [this](const QString& file) { sound(file); };
  // The hook stays unset when there is no dialog, so that the entry rules can tell the difference.
  // Wrapping an empty function would hide that and throw when called.
  if (neighbours_.quantityDialog)
    hooks.quantityDialog = [this](const QuantityRequest& request) { neighbours_.quantityDialog(request); };
  return hooks;
}

// Creates the widgets of the shipment and clients pages, sets their starting state and attaches
// the grid models. A container must be made before what stands in it, since it is passed as the
// parent of its children.
void Tf_opt::buildComponents() {
  using namespace shell;
  PageControl1 = add<QTabWidget>(QStringLiteral("PageControl1"));
  TabSheet1 = add<QWidget>(QStringLiteral("TabSheet1"));
  GroupBox6 = addTo<TGroupBox>(TabSheet1, QStringLiteral("GroupBox6"));
  Label1 = addTo<TLabel>(GroupBox6, QStringLiteral("Label1"), QStringLiteral("№"));
  e_numdoc = addTo<TEdit>(GroupBox6, QStringLiteral("e_numdoc"));
  e_date = addTo<TEdit>(GroupBox6, QStringLiteral("e_date"));
  e_time = addTo<TEdit>(GroupBox6, QStringLiteral("e_time"));
  // The order of the items matters: index 0 is a shipment and index 1 a return, and
  // `CBx_v_pSelect` tests for 1.
  CBx_v_p = addTo<TComboBox>(GroupBox6, QStringLiteral("CBx_v_p"),
                             QStringList{QStringLiteral("отгрузка"), QStringLiteral("возврат")});
  Label2 = addTo<TLabel>(GroupBox6, QStringLiteral("Label2"), QStringLiteral("Клиент"));
  DBEdit19 = addTo<TDBEdit>(GroupBox6, QStringLiteral("DBEdit19"));
  Label3 = addTo<TLabel>(GroupBox6, QStringLiteral("Label3"), QStringLiteral("Фирма"));
  e_firm1 = addTo<TEdit>(GroupBox6, QStringLiteral("e_firm1"));
  Label4 = addTo<TLabel>(GroupBox6, QStringLiteral("Label4"), QStringLiteral("Склад"));
  e_skl1 = addTo<TEdit>(GroupBox6, QStringLiteral("e_skl1"));
  Label5 = addTo<TLabel>(GroupBox6, QStringLiteral("Label5"), QStringLiteral("Основание"));
  e_osn = addTo<TEdit>(GroupBox6, QStringLiteral("e_osn"));
  Label7 = addTo<TLabel>(GroupBox6, QStringLiteral("Label7"), QStringLiteral("Менеджер"));
  e_prodav = addTo<TEdit>(GroupBox6, QStringLiteral("e_prodav"));
  GroupBox3 = addTo<TGroupBox>(TabSheet1, QStringLiteral("GroupBox3"), QStringLiteral("Ввод кода"));
  Edit2 = addTo<TEdit>(GroupBox3, QStringLiteral("Edit2"));
  Label6 = addTo<TLabel>(TabSheet1, QStringLiteral("Label6"), QStringLiteral("Ввод упаковками"));
  Edit1 = addTo<TEdit>(TabSheet1, QStringLiteral("Edit1"));
  GroupBox4 = addTo<TGroupBox>(TabSheet1, QStringLiteral("GroupBox4"), QStringLiteral("Сдача"));
  Edit3 = addTo<TEdit>(GroupBox4, QStringLiteral("Edit3"));
  Edit4 = addTo<TEdit>(GroupBox4, QStringLiteral("Edit4"));
  Panel1 = addTo<QFrame>(TabSheet1, QStringLiteral("Panel1"));
  StringGrid2 = addTo<QTableView>(TabSheet1, QStringLiteral("StringGrid2"));
  MenuItem1 = add<TMenuItem>(QStringLiteral("MenuItem1"), QStringLiteral("Удалить строку"));
  GroupBox7 = addTo<TGroupBox>(TabSheet1, QStringLiteral("GroupBox7"));
  Image1 = addTo<TLabel>(GroupBox7, QStringLiteral("Image1"));
  Memo1 = addTo<QPlainTextEdit>(GroupBox7, QStringLiteral("Memo1"));
  SpeedButton2 = addTo<TSpeedButton>(GroupBox7, QStringLiteral("SpeedButton2"), QStringLiteral("Описание"));
  GroupBox2 = addTo<TGroupBox>(TabSheet1, QStringLiteral("GroupBox2"));
  SpeedButton3 = addTo<TSpeedButton>(GroupBox2, QStringLiteral("SpeedButton3"), QStringLiteral("Провести "));
  SpeedButton6 = addTo<TSpeedButton>(GroupBox2, QStringLiteral("SpeedButton6"), QStringLiteral("Отложить "));
  SpeedButton5 = addTo<TSpeedButton>(GroupBox2, QStringLiteral("SpeedButton5"), QStringLiteral("Новый документ"));
  BitBtn1 = addTo<TBitBtn>(GroupBox2, QStringLiteral("BitBtn1"), QStringLiteral("Подбор"));
  SpeedButton7 = addTo<TSpeedButton>(GroupBox2, QStringLiteral("SpeedButton7"), QStringLiteral("Закрыть"));
  Label8 = addTo<TLabel>(GroupBox2, QStringLiteral("Label8"), QStringLiteral("Округление суммы продажи"));
  SpinEdit1 = addTo<QSpinBox>(GroupBox2, QStringLiteral("SpinEdit1"));
  Label9 = addTo<TLabel>(GroupBox2, QStringLiteral("Label9"), QStringLiteral("Сумма опт"));
  e_sum_opt = addTo<TEdit>(GroupBox2, QStringLiteral("e_sum_opt"));
  Label10 = addTo<TLabel>(GroupBox2, QStringLiteral("Label10"), QStringLiteral("Сумма роз."));
  e_sum_r = addTo<TEdit>(GroupBox2, QStringLiteral("e_sum_r"));
  Label11 = addTo<TLabel>(GroupBox2, QStringLiteral("Label11"), QStringLiteral("Сумма зак."));
  e_sum_z = addTo<TEdit>(GroupBox2, QStringLiteral("e_sum_z"));
  Label14 = addTo<TLabel>(GroupBox2, QStringLiteral("Label14"), QStringLiteral("Скидка"));
  e_sum_d = addTo<TEdit>(GroupBox2, QStringLiteral("e_sum_d"));

  TabSheet5 = add<QWidget>(QStringLiteral("TabSheet5"));
  DBGrid5 = addTo<TDBGrid>(TabSheet5, QStringLiteral("DBGrid5"), QStringList{QStringLiteral("Наименование")});
  Label15 = addTo<TLabel>(TabSheet5, QStringLiteral("Label15"), QStringLiteral("Код контрагента"));
  DBEdit26 = addTo<TDBEdit>(TabSheet5, QStringLiteral("DBEdit26"));
  const std::array<ClientField, 10>& fields = clientFields();
  // One name for each of the ten client fields, in the same order. The run skips DBEdit19, which
  // stands on the shipment page, so index 4 is DBEdit20 and is paired with LabelClient5.
  const char* editNames[] = {"DBEdit15", "DBEdit16", "DBEdit17", "DBEdit18", "DBEdit20",
                             "DBEdit21", "DBEdit22", "DBEdit23", "DBEdit24", "DBEdit25"};
  for (size_t i = 0; i < fields.size(); ++i) {
    clientLabels[i] = addTo<TLabel>(TabSheet5, QStringLiteral("LabelClient%1").arg(i + 1), fields[i].caption);
    clientEdits[i] = addTo<TDBEdit>(TabSheet5, QString::fromLatin1(editNames[i]));
    // The field's width caps what can be typed. The edits start read-only and SpeedButton21, the
    // save button, starts hidden, so the page opens for viewing.
    clientEdits[i]->setMaxLength(fields[i].width);
    clientEdits[i]->setReadOnly(true);
  }
  // These hints go by position, so they depend on the first three entries of `clientFields()`
  // keeping their places.
  clientEdits[0]->setHint(QStringLiteral("Наименование юридического лица"));
  clientEdits[1]->setHint(QStringLiteral("Полное наименование.Для своей фирмы пишем наименование магазина"));
  clientEdits[2]->setHint(
      QStringLiteral("Для своей фирмы пишем адрес магазина, для розн. покупателя - тлф. или е-мэйл"));
  SpeedButton20 = addTo<TSpeedButton>(TabSheet5, QStringLiteral("SpeedButton20"), QStringLiteral("Добавить клиента"));
  SpeedButton19 = addTo<TSpeedButton>(TabSheet5, QStringLiteral("SpeedButton19"), QStringLiteral("Изменить реквизиты"));
  SpeedButton21 = addTo<TSpeedButton>(TabSheet5, QStringLiteral("SpeedButton21"), QStringLiteral("Зафиксировать в БД"));
  SpeedButton17 = addTo<TSpeedButton>(TabSheet5, QStringLiteral("SpeedButton17"), QStringLiteral("Закрыть"));

  CBx_v_p->setHint(QStringLiteral("Вид оборота"));
  Edit1->setHint(QStringLiteral("Вводим кол-во упаковок текущей позиции и жмем Enter"));
  // These fields only show values set by code. Edit1, Edit2, Edit3 and `e_osn` are left out
  // because the operator types in them.
  for (TEdit* field :
       {e_numdoc, e_date, e_time, e_firm1, e_skl1, e_prodav, Edit4, e_sum_opt, e_sum_r, e_sum_z, e_sum_d})
    field->setReadOnly(true);
  DBEdit19->setReadOnly(true);
  DBEdit26->setReadOnly(true);
  for (TSpeedButton* button : {SpeedButton3, SpeedButton6, SpeedButton5, SpeedButton7, SpeedButton2, SpeedButton20,
                               SpeedButton19, SpeedButton21, SpeedButton17})
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  SpeedButton21->hide();
  SpinEdit1->setRange(0, 2);
  Label14->hide();
  e_sum_d->hide();
  GroupBox7->hide();
  Panel1->setFixedSize(24, 24);

  // The model hands a row back to the window through this callback, so a line is recalculated by
  // the same `OnCalcDS` that other callers use.
  model_ = new OptLinesModel(
      document_, [this](int row) { OnCalcDS(row); }, this);
  // Editing starts on a double click or the edit key only. A single click is left free to choose
  // the current line, and plain typing does not open a cell editor.
  shell::setUpLinesGrid(StringGrid2, model_, QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed,
                        {MenuItem1});
  // The columns are hidden, not removed, so the column numbers of the model stay valid. This must
  // follow the attaching of the model, since a header without a model has no sections to hide.
  StringGrid2->setColumnHidden(ColPackSize, true);
  StringGrid2->setColumnHidden(ColDiscount, true);

  // A model of its own, so that the list's one column carries its title.
  clientNames_ = new QStandardItemModel(0, 1, this);
  clientNames_->setHorizontalHeaderLabels({QStringLiteral("Наименование")});
  DBGrid5->setModel(clientNames_);
  DBGrid5->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGrid5->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGrid5->setSelectionMode(QAbstractItemView::SingleSelection);
  DBGrid5->verticalHeader()->hide();
  DBGrid5->horizontalHeader()->setStretchLastSection(true);
}

// Places widgets that already exist; the grid calls give row, column and, where present, the rows
// and columns spanned. The client edit, for example, spans columns 1 to 3, under the number, date
// and time.
void Tf_opt::buildLayout() {
  auto* head = new QGridLayout(GroupBox6);
  head->setContentsMargins(4, 2, 4, 2);
  head->addWidget(Label1, 0, 0);
  head->addWidget(e_numdoc, 0, 1);
  head->addWidget(e_date, 0, 2);
  head->addWidget(e_time, 0, 3);
  head->addWidget(CBx_v_p, 0, 4);
  head->addWidget(Label2, 1, 0);
  head->addWidget(DBEdit19, 1, 1, 1, 3);
  head->addWidget(Label3, 1, 4);
  head->addWidget(e_firm1, 1, 5);
  head->addWidget(Label5, 2, 0);
  head->addWidget(e_osn, 2, 1, 1, 3);
  head->addWidget(Label4, 2, 4);
  head->addWidget(e_skl1, 2, 5);
  head->addWidget(Label7, 0, 5);
  head->addWidget(e_prodav, 0, 6);
  head->setColumnStretch(1, 1);
  head->setColumnStretch(5, 1);

  (new QHBoxLayout(GroupBox3))->addWidget(Edit2);
  auto* change = new QHBoxLayout(GroupBox4);
  change->addWidget(Edit3);
  change->addWidget(Edit4);
  auto* entryRow = new QHBoxLayout;
  entryRow->addWidget(GroupBox3, 3);
  entryRow->addWidget(Panel1);
  entryRow->addWidget(Label6);
  entryRow->addWidget(Edit1);
  entryRow->addWidget(GroupBox4, 2);

  auto* picture = new QVBoxLayout(GroupBox7);
  picture->addWidget(Image1);
  picture->addWidget(Memo1);
  picture->addWidget(SpeedButton2);

  auto* bar = new QGridLayout(GroupBox2);
  bar->setContentsMargins(4, 2, 4, 2);
  int column = 0;
  // The counter puts the five buttons in columns 0 to 4 of the top row; the rounding and the sums
  // use the rows below.
  for (QWidget* button :
       std::initializer_list<QWidget*>{SpeedButton3, SpeedButton6, SpeedButton5, BitBtn1, SpeedButton7})
    bar->addWidget(button, 0, column++);
  bar->addWidget(Label8, 1, 0);
  bar->addWidget(SpinEdit1, 1, 1);
  bar->addWidget(Label9, 2, 0);
  bar->addWidget(e_sum_opt, 2, 1);
  bar->addWidget(Label10, 2, 2);
  bar->addWidget(e_sum_r, 2, 3);
  bar->addWidget(Label11, 2, 4);
  bar->addWidget(e_sum_z, 2, 5);
  bar->addWidget(Label14, 1, 4);
  bar->addWidget(e_sum_d, 1, 5);

  auto* linesRow = new QHBoxLayout;
  linesRow->addWidget(StringGrid2, 1);
  linesRow->addWidget(GroupBox7);
  auto* shipment = new QVBoxLayout(TabSheet1);
  shipment->addWidget(GroupBox6);
  shipment->addLayout(entryRow);
  shipment->addLayout(linesRow, 1);
  shipment->addWidget(GroupBox2);

  auto* clientsPage = new QGridLayout(TabSheet5);
  // The list spans 13 rows so that it runs beside everything on the right: the code in row 0, the
  // ten fields in rows 1 to 10 and the buttons in row 11. More client fields would need the button
  // row and this span moved down.
  clientsPage->addWidget(DBGrid5, 0, 0, 13, 1);
  clientsPage->addWidget(Label15, 0, 1);
  clientsPage->addWidget(DBEdit26, 0, 2);
  // Row 0 is taken by the client's code, hence the shift by one: field 0 goes to row 1 and field 9
  // to row 10.
  for (size_t i = 0; i < clientEdits.size(); ++i) {
    clientsPage->addWidget(clientLabels[i], static_cast<int>(i) + 1, 1);
    clientsPage->addWidget(clientEdits[i], static_cast<int>(i) + 1, 2);
  }
  auto* clientButtons = new QHBoxLayout;
  for (QWidget* button : std::initializer_list<QWidget*>{SpeedButton20, SpeedButton19, SpeedButton21, SpeedButton17})
    clientButtons->addWidget(button);
  clientsPage->addLayout(clientButtons, 11, 1, 1, 2);
  clientsPage->setColumnStretch(0, 1);
  clientsPage->setColumnStretch(2, 2);

  PageControl1->addTab(TabSheet1, QStringLiteral("Отгрузка"));
  PageControl1->addTab(TabSheet5, QStringLiteral("Клиенты"));
  (new QVBoxLayout(this))->addWidget(PageControl1);
  resize(1000, 640);
}

// To be run once for a window: a second run would connect every signal again and each click would
// act twice.
void Tf_opt::connectHandlers() {
  connect(SpeedButton3, &QToolButton::clicked, this, &Tf_opt::SpeedButton3Click);
  connect(SpeedButton6, &QToolButton::clicked, this, &Tf_opt::SpeedButton6Click);
  connect(SpeedButton5, &QToolButton::clicked, this, &Tf_opt::SpeedButton5Click);
  connect(SpeedButton2, &QToolButton::clicked, this, &Tf_opt::SpeedButton2Click);
  connect(BitBtn1, &QPushButton::clicked, this, &Tf_opt::BitBtn1Click);
  for (shell::TSpeedButton* close : {SpeedButton7, SpeedButton17})
    connect(close, &QToolButton::clicked, this, &Tf_opt::SpeedButton7Click);
  connect(SpeedButton20, &QToolButton::clicked, this, &Tf_opt::SpeedButton20Click);
  connect(SpeedButton19, &QToolButton::clicked, this, &Tf_opt::SpeedButton19Click);
  connect(SpeedButton21, &QToolButton::clicked, this, &Tf_opt::SpeedButton21Click);
  connect(MenuItem1, &QAction::triggered, this, &Tf_opt::MenuItem1Click);
  // `activated` comes only from the operator's choice, not from an index set in code. Showing a
  // document therefore does not overwrite its basis text through `CBx_v_pSelect`.
  connect(CBx_v_p, &QComboBox::activated, this, &Tf_opt::CBx_v_pSelect);
  // `valueChanged` also fires when code sets a different value, so the document follows the box in
  // both cases.
  connect(SpinEdit1, &QSpinBox::valueChanged, this, [this](int places) { document_.SpinEdit1 = places; });
  // `textEdited` fires for typing but not for `setText`. Code that sets this field must write
  // `document_.e_osn` itself, as `CBx_v_pSelect` does.
  connect(e_osn, &QLineEdit::textEdited, this, [this](const QString& text) { document_.e_osn = text; });
  connect(StringGrid2, &QTableView::clicked, this, [this](const QModelIndex& index) {
    // The document counts its lines from 1 and the view from 0: a click on the top line, row 0,
    // makes `currentRow` 1. It is set before the description is called for, so that the call finds
    // the clicked line current.
    document_.currentRow = index.row() + 1;
    if (services_.settings.view_shkod && services_.settings.usn) SpeedButton2Click();
  });
  // Unlike the lines grid, the client list passes the view's row on unchanged, counted from 0.
  connect(DBGrid5, &QTableView::clicked, this, [this](const QModelIndex& index) { selectClient(index.row()); });
  // `eventFilter` sees the events of these widgets before they do. For the two grids the filter
  // sits on the view, which gets the keys; mouse presses go to its viewport and are handled by the
  // `clicked` connections instead.
  for (QWidget* field : std::initializer_list<QWidget*>{Edit2, Edit1, Edit3, StringGrid2, DBGrid5, e_firm1, e_skl1})
    field->installEventFilter(this);
}

// A supplied dialog gets the caption as it is, even empty; only the built-in box falls back to the
// window's title. Yes is the default button, so Enter accepts, and closing the box any other way
// counts as No.
bool Tf_opt::ask(const QString& caption, const QString& text) {
  if (dialogs_.ask) return dialogs_.ask(caption, text);
  return QMessageBox::question(this, caption.isEmpty() ? windowTitle() : caption, text,
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

void Tf_opt::sound(const QString& file) {
  if (neighbours_.playSound)
    neighbours_.playSound(file);
  else
    shell::Alarm(file);
}

// The `s_err` setting silences only sounds that come through here. The entry hook calls `sound`
// directly and does not consult it.
void Tf_opt::errorSound() {
  if (services_.settings.s_err) sound(services_.settings.fsound);
}

// The kind is read from the document, not from the combo box, so the document must be updated
// first. The colour constants carry no alpha, which does no harm: `QColor` built from a `QRgb`
// ignores it and is opaque.
void Tf_opt::setKindColour() {
  shell::fillBackground(Panel1, document_.isReturn() ? QColor(kReturnColour) : QColor(kPanelColour));
}

// Index 1 takes the basis text for returns from the settings, any other index the one for sales.
// Whatever was typed as the basis before is replaced.
void Tf_opt::CBx_v_pSelect(int index) {
  document_.CBx_v_p = index;
  document_.e_osn = index == 1 ? services_.settings.osnvozv : services_.settings.osnprod;
  e_osn->setText(document_.e_osn);
  setKindColour();
  // The focus goes back to the code line so that the next code lands there and not in the combo
  // box.
  Edit2->setFocus();
}

}  // namespace wholesale

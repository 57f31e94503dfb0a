/*
 * Runs the window where a product is assembled from material lines, from picking goods to posting
 * and the cost sheet. document_ holds the state: handlers write the user's input into it, the
 * functions of the same names in the receipt namespace compute on it, and showDocument copies the
 * result back to the widgets. A pick goes through vibor_n, which may ask the quantity, sums the
 * totals with Itogo and returns the keys to the entry line. openNewDocument must run before each
 * new assembly, since it resets the document and undoes what posting hid.
 */
#include "receipt/ui/sborka.h"

#include "catalog/warehouse_store.h"
#include "receipt/assembly_saving.h"
#include "receipt/ui/entry_line.h"
#include "receipt/ui/sborka_lines_model.h"
#include "receipt/ui/sborka_saved_model.h"
#include "receipt/ui/sborka_vvod.h"
#include "shell/db.h"
#include "shell/shell_services.h"
#include "shell/ui/dialog_texts.h"
#include "shell/ui/document_steps.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QMessageBox>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace receipt {

namespace {

void paint(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(role, colour);
  widget->setPalette(palette);
}

// The trailing $ values are the same colours written blue, green, red: $C5D1C6 is red C6, green
// D1, blue C5.
const QColor kGridColour(0xC6, 0xD1, 0xC5);   // $C5D1C6
const QColor kEntryColour(0x00, 0x80, 0x80);  // $808000

}  // namespace

// The steps depend on their order: the layout and the handlers use widgets that buildComponents
// creates. The context's call-backs hold this window and read dialogs_ when they are called, so
// dialogs set after construction are still used.
Tf_sborka::Tf_sborka(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : DocumentForm(environment, services, parent),
      context_{services, [this](const QString& text) { tell(text); },
               [this](const ReceiptQuestion& q) { return askReceiptQuestion(this, q, dialogs_.askOk); }} {
  setWindowTitle(QStringLiteral("Сборка"));
  // The key filter of ed_kol types this character for both a comma and a point.
  document_.decimalSeparator = QLocale().decimalPoint().front();
  buildComponents();
  buildLayout();
  connectHandlers();
  registerPickers();
  created();
}

// Each entry tells a shared list, under this window's number, what to show, where the choice goes
// and what to do on closing. The filter of code 28 is a function, so settings.ffirm is read when
// the list asks and not when the window is built.
void Tf_sborka::registerPickers() {
  // The own firm of the assembly (code 27) and its warehouse (code 2, shared
  // with the posting window).
  // Ctrl+F3's supplier list (code 28): the assembly keeps no supplier, so a
  // choice only brings the window back.
  supplierCaller_ = catalog::PostCallers::shared().add(
      28,
      {.filter =
           [this] {
             return std::optional<catalog::PostFilter>(
                 services_.settings.ffirm == 1 ? catalog::PostFilter::Suppliers : catalog::PostFilter::AllButDeleted);
           },
       .newEntries = catalog::NewEntries::Supplier,
       .writeBack = [](const catalog::PickedFirm&) {},
       .afterClose =
           [this] {
             show();
             raise();
             Edit2->setFocus();
           }},
      QStringLiteral("Tf_sborka"));
  firmCaller_ = catalog::PostCallers::shared().add(
      27,
      {.filter = catalog::postListOf(catalog::PostFilter::OwnFirms),
       .newEntries = catalog::NewEntries::Unchanged,
       .writeBack = [this](const catalog::PickedFirm& firm) { setFirm(firm.code(), firm.name()); },
       .afterClose =
           [this] {
             show();
             raise();
             Edit2->setFocus();
           }},
      QStringLiteral("Tf_sborka"));
  catalog::SkladCallers::of(services_).registerWriteBack(
      2, this, [this](const catalog::WarehouseChoice& choice) { setWarehouse(choice.keyText(), choice.name); });
}

Tf_sborka::~Tf_sborka() = default;

// Containers come before their contents: the tab pages first, then GroupBox2, then GroupBox12
// inside it. A widget moved above its container would be given a parent that does not exist yet.
void Tf_sborka::buildComponents() {
  PageControl1 = new QTabWidget(this);
  TabSheet1 = new QWidget;
  TabSheet2 = new QWidget;
  PageControl1->addTab(TabSheet1, QStringLiteral("Материалы"));
  PageControl1->addTab(TabSheet2, QStringLiteral("Калькуляция"));
  ed_num = addTo<shell::TEdit>(TabSheet1, QStringLiteral("ed_num"));
  ed_date = addTo<shell::TEdit>(TabSheet1, QStringLiteral("ed_date"));
  ed_time = addTo<shell::TEdit>(TabSheet1, QStringLiteral("ed_time"));
  Label1 = addTo<shell::TLabel>(TabSheet1, QStringLiteral("Label1"), QStringLiteral("Основание"));
  ed_osn = addTo<shell::TEdit>(TabSheet1, QStringLiteral("ed_osn"));
  ed_user = addTo<shell::TEdit>(TabSheet1, QStringLiteral("ed_user"));
  Label14 = addTo<shell::TLabel>(TabSheet1, QStringLiteral("Label14"), QStringLiteral("Фирма"));
  ed_firm = addTo<shell::TEdit>(TabSheet1, QStringLiteral("ed_firm"));
  Label9 = addTo<shell::TLabel>(TabSheet1, QStringLiteral("Label9"), QStringLiteral("склад"));
  ed_sklad = addTo<shell::TEdit>(TabSheet1, QStringLiteral("ed_sklad"));
  Label2 = addTo<shell::TLabel>(TabSheet1, QStringLiteral("Label2"), QStringLiteral("Код/Штрихкод"));
  Edit2 = addTo<shell::TEdit>(TabSheet1, QStringLiteral("Edit2"));
  Label3 = addTo<shell::TLabel>(TabSheet1, QStringLiteral("Label3"), QStringLiteral("кол-во"));
  ed_kol = addTo<shell::TEdit>(TabSheet1, QStringLiteral("ed_kol"));
  StringGrid2 = new QTableView(TabSheet1);
  StringGrid2->setObjectName(QStringLiteral("StringGrid2"));
  QStringList savedTitles;
  for (const SavedLineColumn& column : kSavedLineColumns) savedTitles << QString::fromUtf8(column.title);
  DBGrid1 = addTo<shell::TDBGrid>(TabSheet1, QStringLiteral("DBGrid1"), savedTitles);
  MenuItem1 = add<shell::TMenuItem>(QStringLiteral("MenuItem1"), QStringLiteral("Удалить строку"));
  MenuItem2 = add<shell::TMenuItem>(QStringLiteral("MenuItem2"), QStringLiteral("Загрузить"));
  GroupBox2 = addTo<shell::TGroupBox>(TabSheet1, QStringLiteral("GroupBox2"));
  Label10 = addTo<shell::TLabel>(GroupBox2, QStringLiteral("Label10"), QStringLiteral("В ценах закупки"));
  ed_itog_z = addTo<shell::TEdit>(GroupBox2, QStringLiteral("ed_itog_z"));
  Label12 = addTo<shell::TLabel>(GroupBox2, QStringLiteral("Label12"), QStringLiteral("В рознице"));
  ed_itog_r = addTo<shell::TEdit>(GroupBox2, QStringLiteral("ed_itog_r"));
  GroupBox12 = addTo<shell::TGroupBox>(GroupBox2, QStringLiteral("GroupBox12"), QStringLiteral("В оптовых ценах"));
  ed_itog_o = addTo<shell::TEdit>(GroupBox12, QStringLiteral("ed_itog_o"));
  Label25 = addTo<shell::TLabel>(GroupBox2, QStringLiteral("Label25"), QStringLiteral("Округление"));
  SpinEdit1 = new QSpinBox(GroupBox2);
  // The value is a number of decimal places, 0 to 2. QSpinBox clamps anything outside the range,
  // so showDocument would show a stored 3 as 2.
  SpinEdit1->setRange(0, 2);
  SpinEdit1->setToolTip(QStringLiteral("Округлять розницу до указанного знака после запятой"));
  // The current line's information, each value after its caption.
  Label11 = addTo<shell::TLabel>(GroupBox2, QStringLiteral("Label11"), QStringLiteral("Код"));
  Label18 = addTo<shell::TLabel>(GroupBox2, QStringLiteral("Label18"));
  Label17 = addTo<shell::TLabel>(GroupBox2, QStringLiteral("Label17"), QStringLiteral("Остаток"));
  Label20 = addTo<shell::TLabel>(GroupBox2, QStringLiteral("Label20"));
  Label13 = addTo<shell::TLabel>(GroupBox2, QStringLiteral("Label13"), QStringLiteral("Мин.остаток"));
  Label19 = addTo<shell::TLabel>(GroupBox2, QStringLiteral("Label19"));
  Label21 = addTo<shell::TLabel>(GroupBox2, QStringLiteral("Label21"), QStringLiteral("Штрих код"));
  Label23 = addTo<shell::TLabel>(GroupBox2, QStringLiteral("Label23"));
  SpeedButton3 = addTo<shell::TSpeedButton>(GroupBox2, QStringLiteral("SpeedButton3"), QStringLiteral("Провести"));
  SpeedButton5 = addTo<shell::TSpeedButton>(GroupBox2, QStringLiteral("SpeedButton5"), QStringLiteral("Подбор "));
  SpeedButton2 = addTo<shell::TSpeedButton>(GroupBox2, QStringLiteral("SpeedButton2"), QStringLiteral("Справка"));
  SpeedButton7 = addTo<shell::TSpeedButton>(GroupBox2, QStringLiteral("SpeedButton7"), QStringLiteral("Закрыть"));
  SpeedButton12 = addTo<shell::TSpeedButton>(TabSheet2, QStringLiteral("SpeedButton12"), QStringLiteral("Ценники"));
  SpeedButton11 =
      addTo<shell::TSpeedButton>(GroupBox2, QStringLiteral("SpeedButton11"), QStringLiteral("Обмен(csv-формат)"));
  SpeedButton11->setToolTip(QStringLiteral("Выгрузка/Загрузка через csv- файл"));
  ed_user->setToolTip(QStringLiteral("Текущий пользователь"));
  ed_kol->setToolTip(QStringLiteral("Количество"));
  SpeedButton2->setToolTip(QStringLiteral("Справка по размерам"));
  // Its only key is Ctrl+F8 (F8 alone is the receipt's).
  SpeedButton5->setToolTip(QStringLiteral("Подбор товара (Ctrl+F8)"));
  SpeedButton7->setToolTip(QStringLiteral("Закрыть"));
  // Read-only here means not typed into. ed_firm and ed_sklad are still changed through the
  // pickers that a mouse press on them opens in eventFilter. Edit2, ed_kol and ed_osn stay open
  // for typing.
  for (shell::TEdit* readOnly : {ed_num, ed_date, ed_time, ed_user, ed_firm, ed_sklad, ed_itog_z, ed_itog_r, ed_itog_o})
    readOnly->setReadOnly(true);
}

// The model must exist before the grid is set up with it. Cells are not edited in place: a
// quantity is changed through ed_kol or the quantity dialog, so that the document's own functions
// see it.
void Tf_sborka::buildLayout() {
  model_ = new AssemblyLinesModel(document_, this);
  shell::setUpLinesGrid(StringGrid2, model_, QAbstractItemView::NoEditTriggers, {MenuItem1, MenuItem2});
  paint(StringGrid2, QPalette::Base, kGridColour);

  auto* header = new QGridLayout;
  header->addWidget(ed_num, 0, 0);
  header->addWidget(ed_date, 0, 1);
  header->addWidget(ed_time, 0, 2);
  header->addWidget(ed_user, 0, 3);
  header->addWidget(Label1, 1, 0);
  header->addWidget(ed_osn, 1, 1, 1, 3);
  header->addWidget(Label14, 2, 0);
  header->addWidget(ed_firm, 2, 1);
  header->addWidget(Label9, 2, 2);
  header->addWidget(ed_sklad, 2, 3);
  header->addWidget(Label2, 3, 0);
  header->addWidget(Edit2, 3, 1);
  header->addWidget(Label3, 3, 2);
  header->addWidget(ed_kol, 3, 3);

  auto* wholesale = new QHBoxLayout(GroupBox12);
  wholesale->addWidget(ed_itog_o);
  auto* totals = new QGridLayout(GroupBox2);
  totals->addWidget(Label10, 0, 0);
  totals->addWidget(ed_itog_z, 1, 0);
  totals->addWidget(Label12, 0, 1);
  totals->addWidget(ed_itog_r, 1, 1);
  totals->addWidget(GroupBox12, 0, 2, 2, 1);
  totals->addWidget(Label25, 0, 3);
  totals->addWidget(SpinEdit1, 1, 3);
  auto* lineInfo = new QGridLayout;
  lineInfo->addWidget(Label11, 0, 0);
  lineInfo->addWidget(Label18, 0, 1);
  lineInfo->addWidget(Label17, 1, 0);
  lineInfo->addWidget(Label20, 1, 1);
  lineInfo->addWidget(Label13, 0, 2);
  lineInfo->addWidget(Label19, 0, 3);
  lineInfo->addWidget(Label21, 1, 2);
  lineInfo->addWidget(Label23, 1, 3);
  for (shell::TLabel* value : {Label18, Label20, Label19, Label23}) value->setMinimumWidth(60);
  totals->addLayout(lineInfo, 0, 4, 2, 2);
  totals->addWidget(SpeedButton5, 0, 6);
  totals->addWidget(SpeedButton2, 1, 6);
  totals->addWidget(SpeedButton3, 0, 7);
  totals->addWidget(SpeedButton7, 1, 7);
  totals->addWidget(SpeedButton11, 0, 8);

  buildSavedGrid();
  auto* materials = new QVBoxLayout(TabSheet1);
  materials->addLayout(header);
  // Both grids have the same stretch, but a hidden widget takes no room in a layout, so whichever
  // is visible gets the whole space.
  materials->addWidget(StringGrid2, 1);
  materials->addWidget(DBGrid1, 1);
  materials->addWidget(GroupBox2);
  auto* costs = new QVBoxLayout(TabSheet2);
  costs->addStretch(1);
  costs->addWidget(SpeedButton12);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PageControl1);
  resize(1000, 640);
  // closeEvent goes back to this size, whatever the user made of the window meanwhile.
  normalSize_ = size();
}

// The event filters bring the keys, focus changes and mouse presses of these widgets to
// eventFilter; the buttons and menu items are connected directly. A new editor with special keys
// needs its filter installed here too.
void Tf_sborka::connectHandlers() {
  Edit2->installEventFilter(this);
  ed_kol->installEventFilter(this);
  ed_osn->installEventFilter(this);
  ed_firm->installEventFilter(this);
  ed_sklad->installEventFilter(this);
  StringGrid2->installEventFilter(this);
  DBGrid1->installEventFilter(this);
  connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
  connect(SpeedButton5, &QToolButton::clicked, this, [this] { SpeedButton5Click(); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
  connect(SpeedButton7, &QToolButton::clicked, this, [this] { SpeedButton7Click(); });
  connect(SpeedButton12, &QToolButton::clicked, this, [this] { SpeedButton12Click(); });
  connect(SpeedButton11, &QToolButton::clicked, this, [this] {
    if (neighbours_.openExchange) neighbours_.openExchange(y());
  });
  connect(MenuItem1, &QAction::triggered, this, [this] { MenuItem1Click(); });
  connect(MenuItem2, &QAction::triggered, this, [this] { MenuItem2Click(); });
  connect(StringGrid2, &QTableView::clicked, this, [this] { StringGrid2Click(); });
  // textEdited comes only from the user's typing and not from setText, so showDocument can fill
  // the field without writing back into the document.
  connect(ed_osn, &QLineEdit::textEdited, this, [this](const QString& text) { document_.ed_osn = text; });
  // editingFinished comes on Enter or when the focus leaves, so stepping from 0 to 2 sums the
  // receipt once. setValue does not emit it, which lets Itogo call showDocument without starting
  // itself again.
  connect(SpinEdit1, &QSpinBox::editingFinished, this, [this] {
    document_.SpinEdit1 = SpinEdit1->value();
    Itogo();
  });
}

// A message function set in dialogs_ replaces the message box altogether, and then nothing waits
// for the user here.
void Tf_sborka::tell(const QString& text) {
  if (dialogs_.say) {
    dialogs_.say(text);
    return;
  }
  QMessageBox::information(this, windowTitle(), text);
}

// Translates the view's row into the document's, which counts lines from 1: the first line is view
// row 0 and document row 1. The result 0 means no line is selected, and callers test for row < 1.
int Tf_sborka::selectedRow() const {
  const QModelIndex current = StringGrid2->currentIndex();
  return current.isValid() ? current.row() + 1 : 0;
}

// Resets the document, then the widgets, then shows the window. A database error during the reset
// is told but does not stop the opening.
void Tf_sborka::openNewDocument() {
  const shell::Settings& settings = services_.settings;
  const bool wholesale = settings.optopt;
  StringGrid2->setColumnHidden(assembly::ColWholesalePrice, !wholesale);
  StringGrid2->setColumnHidden(assembly::ColWholesaleSum, !wholesale);
  GroupBox12->setVisible(wholesale);
  offerToHideSale(context_, neighbours_.saleWindow, true);
  QString dateWarning;
  try {
    dateWarning =
        resetAssembly(context_, document_, neighbours_.now ? neighbours_.now() : QDateTime::currentDateTime());
  } catch (const shell::DbError& error) {
    tell(error.text());
  }
  if (!dateWarning.isEmpty()) tell(dateWarning);
  if (neighbours_.hideGoodsList) neighbours_.hideGoodsList();
  StringGrid2->setVisible(true);
  savedLines_.clear();
  savedModel_->reset();
  DBGrid1->setVisible(false);
  gridSearchText_.clear();
  // Restores the entry controls for the new document; StringGrid2 was made visible above because
  // posting may have hidden it for the cost sheet.
  Edit2->setEnabled(true);
  ed_kol->setEnabled(true);
  SpeedButton5->setEnabled(true);
  SpeedButton3->setEnabled(true);
  SpeedButton11->setVisible(services_.session.rights >= 3);
  SpeedButton2->setVisible(settings.siz);
  paint(Edit2, QPalette::Base, kEntryColour);
  Label18->clear();
  Label19->clear();
  Label20->clear();
  Label23->clear();
  // Both the function and the window it returns may be absent; the form then stays where it was.
  if (neighbours_.mainWindow)
    if (QWidget* main = neighbours_.mainWindow()) move(main->x(), main->y() + 35);
  showDocument();
  show();
  raise();
  // Shown again over the main window, it must take the keys: a scanner types into the active window.
  activateWindow();
  // Posting can leave the second tab in front. Edit2 lies on the first, and a widget on a hidden
  // page cannot take the keys, so the tab is changed before the focus.
  PageControl1->setCurrentWidget(TabSheet1);
  Edit2->setFocus();
  if (neighbours_.restartScanner) neighbours_.restartScanner();
}

// The document overwrites the widgets, so input that has not yet reached document_ is lost here.
// That is why ed_kolExit, SpeedButton3Click and the spin box handler store their values before
// calling on.
void Tf_sborka::showDocument() {
  model_->refresh();
  ed_num->setText(document_.ed_num);
  ed_date->setText(document_.ed_date);
  ed_time->setText(document_.ed_time);
  // Writing the same text again would send the cursor to the end while the user is editing in the
  // middle.
  if (ed_osn->text() != document_.ed_osn) ed_osn->setText(document_.ed_osn);
  ed_user->setText(document_.ed_user);
  ed_firm->setText(document_.ed_firm);
  ed_sklad->setText(document_.ed_sklad);
  shell::showText(ed_itog_z, document_.ed_itog_z);
  shell::showText(ed_itog_r, document_.ed_itog_r);
  shell::showText(ed_itog_o, document_.ed_itog_o);
  ed_kol->setText(document_.ed_kol);
  SpinEdit1->setValue(document_.SpinEdit1);
  // Row 0 is not a line, and after a deletion currentRow may lie past the end, so both bounds are
  // checked. Document row 1 selects view row 0.
  if (document_.currentRow >= 1 && document_.currentRow < document_.rowCount())
    StringGrid2->selectRow(document_.currentRow - 1);
}

void Tf_sborka::showTotals(const AssemblyTotals& totals) {
  Label18->setText(totals.Label18);
  Label20->setText(totals.Label20);
  Label19->setText(totals.Label19);
  Label23->setText(totals.Label23);
}

// The receipt:: prefix is needed, because the plain name would find this method itself. A failure
// is reported only when there are lines to sum, and the document is shown either way.
void Tf_sborka::Itogo() {
  try {
    showTotals(receipt::Itogo(context_, document_));
  } catch (const shell::DbError&) {
    if (!document_.isEmpty()) tell(context_.mess(30));
  }
  showDocument();
}

void Tf_sborka::StringGrid2Click() {
  const int row = selectedRow();
  if (row < 1) return;
  // The line click also fills document_.ed_kol, so the quantity field is set after it and shows
  // the clicked line's value.
  showTotals(receipt::StringGrid2Click(context_, document_, row));
  ed_kol->setText(document_.ed_kol);
  // After a pick the quantity dialog or the picker had the keys: the entry
  // line's window takes them back (a double click's picker takes them again).
  if (isVisible() && !isActiveWindow()) {
    raise();
    activateWindow();
  }
  Edit2->setFocus();
  // Puts the cursor behind the text without selecting it, so the next character is appended and
  // does not replace what is there.
  Edit2->end(false);
}

// Adds the picked goods and, if a request comes back, asks the quantity for the row it names. The
// document is shown before the dialog opens, so the new line is already in the grid. The totals
// are summed after the dialog, because it works on the same document. With no request, whether
// after an error or because nothing needs asking, the method goes straight to the line click.
void Tf_sborka::vibor_n(const QString& key) {
  std::optional<AssemblyQuantityRequest> request;
  try {
    request = receipt::vibor_n(context_, document_, key);
  } catch (const shell::DbError& error) {
    tell(error.text());
  }
  showDocument();
  if (request) {
    Tf_vvod_sborka* dialog = neighbours_.quantityDialog ? neighbours_.quantityDialog() : nullptr;
    if (dialog)
      dialog->runAssembly(context_, document_, request->name, request->row, request->weighed, neighbours_.weigh);
    Itogo();
  }
  StringGrid2Click();
}

// Takes the basis and the rounding from the widgets first, so posting uses what is on screen. The
// posting itself is done by the function in the receipt namespace, which reaches this window only
// through the hook and the input dialog handed to it.
void Tf_sborka::SpeedButton3Click() {
  document_.ed_osn = ed_osn->text();
  document_.SpinEdit1 = SpinEdit1->value();
  AssemblyDialogs boxes;
  boxes.input = dialogs_.input;
  AssemblyCard card;
  card.unit = QStringLiteral("шт.");
  AssemblyPostingHooks hooks;
  // Called with the product's number: the material grid gives way to the stored lines and the
  // second tab comes forward before the cost sheet is opened over it.
  hooks.showCostSheet = [this](int product) {
    StringGrid2->setVisible(false);
    loadSavedLines();
    PageControl1->setCurrentWidget(TabSheet2);
    if (neighbours_.openCostSheet) neighbours_.openCostSheet(product);
  };
  receipt::SpeedButton3Click(context_, document_, boxes, card, hooks);
  showDocument();
}

// The guard on doc_posted belongs here and not only on the button, because Ctrl+F8 in the entry
// line calls this method directly.
void Tf_sborka::SpeedButton5Click() {
  if (document_.doc_posted) return;
  if (neighbours_.openGoodsPicker) neighbours_.openGoodsPicker();
}

void Tf_sborka::SpeedButton2Click() {
  const int row = selectedRow();
  if (row < 1 || !neighbours_.showSizes) return;
  neighbours_.showSizes(document_.cell(row, assembly::ColGoods).trimmed().toInt());
}

void Tf_sborka::SpeedButton7Click() { close(); }

// A product number of 0 means there is no product to print for, which is how closeEvent leaves it.
void Tf_sborka::SpeedButton12Click() {
  if (neighbours_.openPriceTags && document_.product > 0) neighbours_.openPriceTags(document_.product);
}

// The row is read before the line goes, since the selection may change with it. doc_row drops by
// one along with the line but never below 0; Itogo then sums what remains and shows it.
void Tf_sborka::MenuItem1Click() {
  if (document_.doc_posted) return;
  const int row = selectedRow();
  if (row < 1) return;
  document_.removeLine(row);
  if (document_.doc_row > 0) --document_.doc_row;
  Itogo();
}

// A file is loaded only into a document that is empty, not saved and not posted, so it cannot mix
// with lines already entered. An empty path means no file was chosen.
void Tf_sborka::MenuItem2Click() {
  if (!document_.isEmpty() || document_.doc_saved || document_.doc_posted) return;
  const QString path =
      chosenTransferFile(this, context_, services_.messages.mess(3, 57), dialogs_.askOk, dialogs_.openFile);
  if (path.isEmpty()) return;
  try {
    loadAssemblyTransferFile(context_, document_, path);
  } catch (const shell::DbError& error) {
    tell(error.text());
  }
  showDocument();
}

// Runs when the focus leaves ed_kol. The typed text goes into the document first, since the
// function called next is given only the document. showDocument then replaces the text with
// whatever quantity the document holds, also after an error.
void Tf_sborka::ed_kolExit() {
  document_.ed_kol = ed_kol->text();
  try {
    receipt::ed_kolExit(context_, document_);
  } catch (const shell::DbError& error) {
    tell(error.text());
  }
  showDocument();
}

// The name is stored twice: setVle keeps it with the code among the document's values, and ed_firm
// is the copy showDocument puts on screen. Changing one alone would make the screen and the
// document disagree; setWarehouse follows the same pattern.
void Tf_sborka::setFirm(const QString& code, const QString& name) {
  document_.setVle(assembly::VleFirmCode, QStringLiteral("Firm1"), code);
  document_.setVle(assembly::VleFirmName, QStringLiteral("Namefirm1"), name);
  document_.ed_firm = name;
  showDocument();
}

void Tf_sborka::setWarehouse(const QString& id, const QString& name) {
  document_.setVle(assembly::VleWarehouseKey, QStringLiteral("sklad1"), id);
  document_.setVle(assembly::VleWarehouseName, QStringLiteral("Namesklad1"), name);
  document_.ed_sklad = name;
  showDocument();
}

// Returning true takes the key away from the line edit; false lets it be typed or handled as
// usual.
bool Tf_sborka::Edit2KeyDown(int key, Qt::KeyboardModifiers modifiers) {
  const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
  switch (key) {
    case Qt::Key_F2:
      Edit2->clear();
      // Hiding does not send a close event, so the document keeps its lines and nothing is asked.
      hide();
      return true;
    case Qt::Key_Delete:
    case Qt::Key_Escape:
      Edit2->clear();
      return true;
    // F3 restarts the scanner with or without Ctrl; Ctrl adds the supplier list.
    case Qt::Key_F3:
      if (neighbours_.restartScanner) neighbours_.restartScanner();
      if (ctrl) showSupplierPicker();
      return true;
    case Qt::Key_F7:
      showPicture();
      return true;
    case Qt::Key_F1:
      if (neighbours_.showKeysHelp) neighbours_.showKeysHelp();
      Edit2->setFocus();
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (ctrl && neighbours_.showBasisDialog) neighbours_.showBasisDialog(true);
      return true;
    case Qt::Key_B:
      // Without Ctrl this is an ordinary letter and must reach the line edit.
      if (!ctrl) return false;
      if (neighbours_.restartScanner) neighbours_.restartScanner();
      return true;
    case Qt::Key_F5:
      SpeedButton3Click();
      return true;
    case Qt::Key_F8:
      if (ctrl) SpeedButton5Click();
      // Plain F8 is not taken and goes on to whoever else handles it.
      return ctrl;
    default:
      return false;
  }
}

// Returning true ends the event here. Keys of Edit2 and DBGrid1 are answered completely by their
// own handlers; for DBGrid1 the typed text is tried only if the key itself was not taken. Mouse
// events do their work and still go on to the widget through FormBase.
bool Tf_sborka::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (watched == Edit2) return Edit2KeyDown(key->key(), key->modifiers());
    if (watched == DBGrid1) return DBGrid1KeyDown(key->key(), key->modifiers()) || DBGrid1KeyPress(key->text());
    if (watched == StringGrid2 && key->text() == u"!") {
      Edit2->setFocus();
      Edit2->clear();
      return true;
    }
    if ((watched == ed_kol || watched == ed_osn) && key->text() == u"!") {
      // "!" hands over to the entry line and leaves the line unchanged.
      document_.save_failed = watched == ed_kol;
      // setFocus delivers the FocusOut of ed_kol before it returns, and the branch below skips
      // ed_kolExit while save_failed is set. Clearing the flag any earlier would write the
      // half-typed quantity into the line.
      Edit2->setFocus();
      Edit2->clear();
      document_.save_failed = false;
      return true;
    }
    // Tab and Backtab carry text as well, and without this exception they would be typed as a
    // character instead of moving the focus. Keys with no text, such as the arrows, pass too.
    if (watched == ed_kol && !key->text().isEmpty() && key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) {
      const QChar typed = key->text().at(0);
      if (typed.isDigit() || typed == u'\b' || typed == u'\r') return false;
      // Either mark becomes the locale's separator, and any other character that gets past these
      // tests goes in as 0. With a comma as separator, typing 1.5x gives 1,50.
      if (typed == u',' || typed == u'.') {
        ed_kol->insert(QString(document_.decimalSeparator));
        return true;
      }
      ed_kol->insert(QStringLiteral("0"));
      return true;
    }
  } else if (event->type() == QEvent::FocusOut && watched == ed_kol && !document_.save_failed) {
    ed_kolExit();
  } else if (event->type() == QEvent::MouseButtonPress) {
    if (watched == ed_firm && neighbours_.showFirmPicker) neighbours_.showFirmPicker();
    if (watched == ed_sklad && services_.settings.msklad && neighbours_.showWarehousePicker)
      neighbours_.showWarehousePicker();
  } else if (event->type() == QEvent::MouseButtonDblClick && watched == ed_osn && neighbours_.showBasisDialog) {
    neighbours_.showBasisDialog(true);
  }
  return FormBase::eventFilter(watched, event);
}

// Lines that are neither saved nor posted count as unsaved work, and mayClose may then keep the
// window open. The flags are cleared only after it agrees, since the test reads them. The lines
// themselves are left for the reset in openNewDocument.
void Tf_sborka::closeEvent(QCloseEvent* event) {
  if (!mayClose(event, !document_.isEmpty() && !document_.doc_saved && !document_.doc_posted)) return;
  // The next showing starts from the design layout and no open query.
  setWindowState(Qt::WindowNoState);
  resize(normalSize_);
  savedLines_.clear();
  savedModel_->reset();
  document_.doc_posted = false;
  document_.doc_saved = false;
  document_.product = 0;
  FormBase::closeEvent(event);
}

}  // namespace receipt

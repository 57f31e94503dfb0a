/*
 * Builds the sale window, ties its controls to the document kept by a SaleDesk, and handles the
 * choices of kind, prepayment, size, firm, buyer and warehouse. The controls are created first,
 * then moved into a scrollable layout, then shown or hidden by the settings. The handlers change
 * the document through the desk or directly and afterwards copy the result into the fields, so the
 * document is the source and the fields are its display. The constructor's order matters: the line
 * model needs the desk, the layout needs the controls, and the settings are applied to finished
 * controls.
 */
#include "sale/ui/raschod.h"

#include "catalog/ui/kontr.h"
#include "catalog/ui/newpost.h"
#include "catalog/ui/sklads.h"
#include "catalog/warehouse_store.h"
#include "sale/ui/sale_lines_model.h"
#include "shell/program_folder.h"
#include "shell/shell_services.h"
#include "shell/ui/document_steps.h"
#include "shell/ui/lines_grid.h"

#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTextStream>
#include <QVBoxLayout>

namespace sale {

namespace {

// The header area's height: scrolled by this much the header is out of sight
// and the entry line stands at the window's top.
constexpr int kHeaderHeight = 216;
constexpr int kSaleDesignHeight = 577;
constexpr int kSaleDesignWidth = 790;
constexpr int kWideWidth = 1024;
// The background of the panel around the kind selector: kDocumentColour for a sale, kReturnColour
// while the document is a return, as setKindColour chooses.
const QColor kDocumentColour(198, 209, 197);
const QColor kReturnColour(255, 0, 0);

// Changes a copy of the widget's present font, so its family and weight stay and the size alone
// differs. The size is in points, unlike the pixel sizes used for the window's geometry.
void setFontSize(QWidget* widget, int points) {
  QFont font = widget->font();
  font.setPointSize(points);
  widget->setFont(font);
}

}  // namespace

// Returns a reference, so a caller can both test the flag and set it by assignment, as fprod_i
// does. The static lives as long as the program, so closing a window does not reset it.
bool& Tf_raschod::fprod_done() {
  // One flag for the sale and the wholesale window: whichever is arranged
  // first sets it for both.
  static bool done = false;
  return done;
}

// The lambdas in context_ capture this and are stored for later calls, so the context must not be
// used after the window is gone.
Tf_raschod::Tf_raschod(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : FormBase(environment, parent),
      services_(services),
      context_{
          services, [this](const QString& text) { tell(text); },
          [this](const QString& text) { return ask(QString(), text); },
          [this](const SaleQuestion& question) { return ask(question.caption, question.text, question.okCancel); }} {
  setWindowTitle(QStringLiteral("Derado7RE.   Продажа"));
  // The desk starts with empty hooks and gets the real ones in the next statement, so deskHooks()
  // runs when desk_ already points to the desk.
  desk_ = std::make_unique<SaleDesk>(context_, DeskHooks());
  desk_->setHooks(deskHooks());
  // Takes the first character of the default locale's decimal point, a comma for a Russian locale,
  // so that the document uses the separator of that locale.
  desk_->document.decimalSeparator = QLocale().decimalPoint().front();
  // Needs desk_, because the line model is built from its document. buildLayout then places the
  // controls created here, and FormCreate comes after both since it sizes the window and hides
  // controls.
  buildComponents();
  buildLayout();
  connectHandlers();
  buildEntryCommands();
  registerPickers();
  FormCreate();
  created();
}

// Defined where SaleDesk is a complete type, which destroying the owned desk requires.
Tf_raschod::~Tf_raschod() = default;

void Tf_raschod::setNeighbours(RaschodNeighbours neighbours) {
  // The whole set is replaced, and the button's state is worked out anew from it: a later set
  // without openWriteOff disables the button again.
  neighbours_ = std::move(neighbours);
  // "Списание" waits for the write-off window: until it exists the button
  // says what it will do, disabled, instead of doing nothing.
  SpeedButton17->setEnabled(static_cast<bool>(neighbours_.openWriteOff));
}

// Creates the controls with their names, captions and hints, and connects the two grids to their
// models. add makes a control of the window and addTo one inside the given group; the positions
// come later, from buildLayout.
void Tf_raschod::buildComponents() {
  using namespace shell;
  Label13 = add<TLabel>(QStringLiteral("Label13"), QStringLiteral("Проверьте бумагу в кассовом аппарате"));
  Panel1 = add<TPanel>(QStringLiteral("Panel1"));
  CBx_v_p = addTo<TComboBox>(Panel1, QStringLiteral("CBx_v_p"),
                             QStringList{QStringLiteral("Продажа"), QStringLiteral("Возврат")});
  BitBtn1 = add<TBitBtn>(QStringLiteral("BitBtn1"), QStringLiteral("Подбор(F8)"));
  ComboBox4 = add<TComboBox>(QStringLiteral("ComboBox4"));
  SpeedButton1 = add<TSpeedButton>(QStringLiteral("SpeedButton1"), QStringLiteral("Справка (размеры)"));
  Label1 = add<TLabel>(QStringLiteral("Label1"), QStringLiteral("№"));
  e_numdoc = add<TEdit>(QStringLiteral("e_numdoc"));
  e_date = add<TEdit>(QStringLiteral("e_date"));
  e_time = add<TEdit>(QStringLiteral("e_time"));
  SpeedButton8 = add<TSpeedButton>(QStringLiteral("SpeedButton8"), QStringLiteral("Фирма:"));
  e_firm1 = add<TEdit>(QStringLiteral("e_firm1"));
  Label2 = add<TLabel>(QStringLiteral("Label2"), QStringLiteral("Склад:"));
  e_skl1 = add<TEdit>(QStringLiteral("e_skl1"));
  Label3 = add<TLabel>(QStringLiteral("Label3"), QStringLiteral("Покупатель:"));
  e_pokup = add<TEdit>(QStringLiteral("e_pokup"));
  Label4 = add<TLabel>(QStringLiteral("Label4"), QStringLiteral("Основание"));
  e_osn = add<TEdit>(QStringLiteral("e_osn"));
  ChkBx_avans = add<TCheckBox>(QStringLiteral("ChkBx_avans"), QStringLiteral("Предоплата"));
  ChBx_beznal = add<TCheckBox>(QStringLiteral("ChBx_beznal"));
  Edit7 = add<TEdit>(QStringLiteral("Edit7"), QStringLiteral("карточка (безнал)"));
  chbx_nds_sale = add<TCheckBox>(QStringLiteral("chbx_nds_sale"), QStringLiteral("продажа с НДС"));
  CheckBoxSkidka1 = add<TCheckBox>(QStringLiteral("CheckBoxSkidka1"), QStringLiteral("Прямая"));
  Edit6 = add<TEdit>(QStringLiteral("Edit6"));
  CheckBoxSkidka = add<TCheckBox>(QStringLiteral("CheckBoxSkidka"), QStringLiteral("В процентах"));
  Edit5 = add<TEdit>(QStringLiteral("Edit5"), QStringLiteral("0"));
  e_sk_r = add<TEdit>(QStringLiteral("e_sk_r"));
  e_sk_n = add<TEdit>(QStringLiteral("e_sk_n"));
  chbx_ks = add<TCheckBox>(QStringLiteral("chbx_ks"), QStringLiteral("К.Ш."));
  Label6 = add<TLabel>(QStringLiteral("Label6"), QStringLiteral("Упаковки"));
  Edit1 = add<TEdit>(QStringLiteral("Edit1"));
  GroupBox5 = add<TGroupBox>(QStringLiteral("GroupBox5"), QStringLiteral("Продавец"));
  e_prodav = addTo<TEdit>(GroupBox5, QStringLiteral("e_prodav"));
  Label7 = add<TLabel>(QStringLiteral("Label7"), QStringLiteral("Смена открыта "));
  Edit2 = add<TEdit>(QStringLiteral("Edit2"));
  // A scanned line lands at the grid's end: the grid repaints the new line,
  // not its whole view. Its cells are selected one at a time, so its header
  // marks the current cell's column, as a table's own header does.
  StringGrid2 = add<shell::LinesGrid>(QStringLiteral("StringGrid2"));
  // A QHeaderView made by hand starts with clicks and highlighting off, while QTableView switches
  // both on for the header it makes itself. The header also keeps the column widths, so it must be
  // in place before the widths are set further down.
  auto* linesHeader = new QHeaderView(Qt::Horizontal, StringGrid2);
  linesHeader->setSectionsClickable(true);
  linesHeader->setHighlightSections(true);
  StringGrid2->setHorizontalHeader(linesHeader);
  DBGrid1 = add<TDBGrid>(QStringLiteral("DBGrid1"), shownSaleTitles());
  Label11 = add<TLabel>(QStringLiteral("Label11"), QStringLiteral("Код"));
  Label18 = add<TLabel>(QStringLiteral("Label18"));
  Label17 = add<TLabel>(QStringLiteral("Label17"), QStringLiteral("Остаток"));
  Label20 = add<TLabel>(QStringLiteral("Label20"));
  Label12 = add<TLabel>(QStringLiteral("Label12"), QStringLiteral("Ш.код"));
  Label21 = add<TLabel>(QStringLiteral("Label21"));
  Label22 = add<TLabel>(QStringLiteral("Label22"), QStringLiteral("Мин.ост."));
  Label19 = add<TLabel>(QStringLiteral("Label19"));
  Label15 = add<TLabel>(QStringLiteral("Label15"));
  GroupBox2 = add<TGroupBox>(QStringLiteral("GroupBox2"), QStringLiteral("Калькулятор (F4)"));
  Edit3 = addTo<TEdit>(GroupBox2, QStringLiteral("Edit3"));
  Edit4 = addTo<TEdit>(GroupBox2, QStringLiteral("Edit4"));
  Label8 = add<TLabel>(QStringLiteral("Label8"), QStringLiteral("Итого:"));
  e_sum_r = add<TEdit>(QStringLiteral("e_sum_r"));
  Label9 = add<TLabel>(QStringLiteral("Label9"), QStringLiteral("Закуп.:"));
  e_sum_z = add<TEdit>(QStringLiteral("e_sum_z"));
  e_sum_r_n = add<TEdit>(QStringLiteral("e_sum_r_n"));
  e_sum_nds = add<TEdit>(QStringLiteral("e_sum_nds"));
  e_sum_d = add<TEdit>(QStringLiteral("e_sum_d"));
  e_firm2 = add<TEdit>(QStringLiteral("e_firm2"));
  e_skl2 = add<TEdit>(QStringLiteral("e_skl2"));
  SpeedButton3 = add<TSpeedButton>(QStringLiteral("SpeedButton3"), QStringLiteral("Провести (F5)"));
  SpeedButton6 = add<TSpeedButton>(QStringLiteral("SpeedButton6"), QStringLiteral("Отложить (F9)"));
  SpeedButton11 = add<TSpeedButton>(QStringLiteral("SpeedButton11"), QStringLiteral("Журнал (Ctrl+F9)"));
  SpeedButton7 = add<TSpeedButton>(QStringLiteral("SpeedButton7"));
  GroupBox7 = add<TGroupBox>(QStringLiteral("GroupBox7"));
  Image1 = addTo<QLabel>(GroupBox7, QStringLiteral("Image1"));
  Memo1 = addTo<QPlainTextEdit>(GroupBox7, QStringLiteral("Memo1"));
  StaticText1 = addTo<TLabel>(GroupBox7, QStringLiteral("StaticText1"), QStringLiteral("Фото"));
  StaticText2 = addTo<TLabel>(GroupBox7, QStringLiteral("StaticText2"), QStringLiteral("Характеристики"));
  // The object name is MenuItem1 although the member is MenuItemDelete; a lookup by object name
  // has to use MenuItem1.
  MenuItemDelete = add<TMenuItem>(QStringLiteral("MenuItem1"), QStringLiteral("Удалить строку"));
  MenuItem7 = add<TMenuItem>(QStringLiteral("MenuItem7"), QStringLiteral("Загрузить из файла отгрузки"));
  MenuItem2 = add<TMenuItem>(QStringLiteral("MenuItem2"), QStringLiteral("Загрузить из файла обмена"));
  MenuItem3 = add<TMenuItem>(QStringLiteral("MenuItem3"), QStringLiteral("Наименование"));
  MenuItem4 = add<TMenuItem>(QStringLiteral("MenuItem4"), QStringLiteral("Новая упаковка/Емкость"));
  Menu_search = add<TMenuItem>(QStringLiteral("Menu_search"), QStringLiteral("Поиск (Ctrl+F)"));
  MenuItem6 = add<TMenuItem>(QStringLiteral("MenuItem6"), QStringLiteral("Описание (Ctrl+0) "));
  MenuItem5 = add<TMenuItem>(QStringLiteral("MenuItem5"), QStringLiteral("Удалить проданные штрихкоды"));
  GroupBox4 = add<TGroupBox>(QStringLiteral("GroupBox4"), QStringLiteral("Печать"));
  SpeedButton10 = addTo<TSpeedButton>(GroupBox4, QStringLiteral("SpeedButton10"), QStringLiteral("Тов. чек"));
  SpeedButton13 = addTo<TSpeedButton>(GroupBox4, QStringLiteral("SpeedButton13"), QStringLiteral("Чек ККМ"));
  SpeedButton14 = addTo<TSpeedButton>(GroupBox4, QStringLiteral("SpeedButton14"), QStringLiteral("Гарантии"));
  SpeedButton15 = addTo<TSpeedButton>(GroupBox4, QStringLiteral("SpeedButton15"), QStringLiteral("Счет-фактура"));
  SpeedButton16 = addTo<TSpeedButton>(GroupBox4, QStringLiteral("SpeedButton16"), QStringLiteral("Счет"));
  SpeedButton4 = addTo<TSpeedButton>(GroupBox4, QStringLiteral("SpeedButton4"), QStringLiteral("Накладная"));
  SpeedButton9 = addTo<TSpeedButton>(GroupBox4, QStringLiteral("SpeedButton9"), QStringLiteral("Кассовый ордер"));
  SpeedButton12 = add<TSpeedButton>(QStringLiteral("SpeedButton12"), QStringLiteral("Расчет веса по сдаче"));
  SpeedButton17 = add<TSpeedButton>(QStringLiteral("SpeedButton17"), QStringLiteral("Списание"));
  SpeedButton18 = add<TSpeedButton>(QStringLiteral("SpeedButton18"), QStringLiteral("..."));
  SpeedButton19 = add<TSpeedButton>(QStringLiteral("SpeedButton19"), QStringLiteral("Ящик"));
  // The filter text is made of caption and pattern pairs parted by a bar: one pair here, two in
  // the next dialog, whose second pair admits files of other types.
  OpenDialog1 = add<TOpenDialog>(QStringLiteral("OpenDialog1"), QStringLiteral("Файлы обмена SRXXXXX.CSV|sr*.csv"));
  OpenDialog2 = add<TOpenDialog>(QStringLiteral("OpenDialog2"), QStringLiteral("Текстовые файлы отгрузки|*.txo|Все|*"));
  SpeedButton10->setHint(QStringLiteral("Печать товарного чека / чека кассы"));
  SpeedButton13->setHint(QStringLiteral("Печать и проведение чека кассы"));
  SpeedButton14->setHint(QStringLiteral("Печать из файла с текстом гарантии"));
  SpeedButton4->setHint(QStringLiteral("Печать расходной накладной"));
  SpeedButton12->setHint(QStringLiteral("Расчет веса по сумме"));
  SpeedButton17->setHint(QStringLiteral("Закрыть продажу и открыть закупки/Списания"));
  SpeedButton18->setHint(QStringLiteral("Заполнение основания для документа"));
  SpeedButton19->setHint(QStringLiteral("Открыть ящик"));
  Edit3->setHint(QStringLiteral("Введите полученную от клиента сумму и нажмите Enter"));
  for (TSpeedButton* button : {SpeedButton10, SpeedButton13, SpeedButton14, SpeedButton15, SpeedButton16, SpeedButton4,
                               SpeedButton9, SpeedButton12, SpeedButton17, SpeedButton18, SpeedButton19})
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // Just the starting state: FormCreate sets the visibility again from the setting usn.
  MenuItem5->setVisible(false);

  CBx_v_p->setHint(QStringLiteral("Вид оборота"));
  ComboBox4->setHint(QStringLiteral("Выбор размера (жмем Enter)"));
  // The text of these three is tied to a code or key in the document. Read-only keeps the keyboard
  // from changing the name alone; the write-backs in registerPickers set both together.
  for (TEdit* field : {e_firm1, e_skl1, e_pokup}) {
    field->setHint(QStringLiteral("Подбор по  щелчку "));
    field->setReadOnly(true);
  }
  // Read-only stops typing but not setText, so the program still fills these fields. e_osn is not
  // in the list and can be edited by hand.
  for (TEdit* field : {e_numdoc, e_date, e_time, e_sk_r, e_sk_n, e_prodav, Edit4, e_sum_r, e_sum_z, e_sum_r_n,
                       e_sum_nds, e_sum_d, e_firm2, e_skl2, Edit7})
    field->setReadOnly(true);
  e_sum_r_n->setHint(QStringLiteral("Сумма без НДС"));
  e_sum_nds->setHint(QStringLiteral("Сумма НДС"));
  ChkBx_avans->setHint(QStringLiteral("Продажа в счет предоплаты"));
  Edit6->setHint(QStringLiteral("Введите цену продажи  и нажмите Enter"));
  Edit5->setHint(QStringLiteral("Введите процент  скидки и нажмите Enter"));
  chbx_ks->setHint(QStringLiteral("Короткий штрих код"));
  DBGrid1->setHint(QStringLiteral("Ввод количества по клавише \"-\" (минус)"));
  SpeedButton3->setHint(QStringLiteral("Ctrl+стрелка вверх"));
  // SpeedButton7 has no caption and is left out of both text-only lists, so that this icon shows.
  SpeedButton7->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
  SpeedButton8->setAutoRaise(true);
  for (TSpeedButton* button : {SpeedButton1, SpeedButton3, SpeedButton6, SpeedButton11, SpeedButton8})
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);

  // setModel does not take ownership of a model, so both models get the window as their parent and
  // are deleted with it.
  shownModel_ = new ShownSaleModel(this);
  DBGrid1->setModel(shownModel_);
  DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  model_ = new SaleLinesModel(desk_->document, this);
  StringGrid2->setModel(model_);
  auto* delegate = new SaleLinesDelegate(StringGrid2);
  StringGrid2->setItemDelegate(delegate);
  // An edit finished with Enter hands the keys back to the entry line.
  connect(delegate, &QAbstractItemDelegate::closeEditor, this, [this] { Edit2->setFocus(); });
  StringGrid2->setSelectionBehavior(QAbstractItemView::SelectItems);
  // An edit starts by double click or by the platform's edit key. AnyKeyPressed is left out, so
  // characters typed while the grid has the focus do not overwrite the current cell.
  StringGrid2->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  StringGrid2->verticalHeader()->hide();
  // With this policy the context menu consists of the widget's own actions in the order they were
  // added, so the loop below sets the menu's order.
  StringGrid2->setContextMenuPolicy(Qt::ActionsContextMenu);
  for (QAction* item : {MenuItemDelete, MenuItem7, MenuItem2, MenuItem3, MenuItem4, Menu_search, MenuItem6})
    StringGrid2->addAction(item);
  DBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
  // One action serves both DBGrid1 and ComboBox4, so showing or hiding it changes the two menus
  // together.
  DBGrid1->addAction(MenuItem5);
  ComboBox4->setContextMenuPolicy(Qt::ActionsContextMenu);
  ComboBox4->addAction(MenuItem5);
  const auto& widths = SaleDocument::columnWidths();
  // Runs after setModel, because a header has no sections to resize until the model supplies the
  // columns. The width table needs an entry for each of the ColumnCount columns, as at() throws on
  // a missing one.
  for (int column = 0; column < ColumnCount; ++column) {
    StringGrid2->setColumnWidth(column, widths.at(static_cast<size_t>(column)));
    // A width of 0 in the table marks a column that stays in the model but is not shown. Hiding
    // keeps the column numbers as they are, so code that addresses cells by column is not
    // affected.
    if (widths.at(static_cast<size_t>(column)) == 0) StringGrid2->setColumnHidden(column, true);
  }
  // DBGrid1 shares the middle of the window with StringGrid2 and starts out of sight. An explicit
  // hide() lasts when the window itself is shown, until show() is called on the control.
  DBGrid1->hide();
  // These three get no place in buildLayout, so they stay hidden.
  e_sum_d->hide();
  e_firm2->hide();
  e_skl2->hide();
  // FormCreate shows this group again when usn is set, together with the wider window.
  GroupBox7->hide();
}

// Nests the window as scroll area, content, then header_ above the work part. Putting a control
// into a layout also moves it to that layout's widget, so controls created as children of the
// window end up inside the scrolled content.
void Tf_raschod::buildLayout() {
  header_ = new QWidget;
  // The height is fixed because it is also the scroll distance that takes the header out of sight.
  // A header of another height would leave a strip of itself visible or push the entry line past
  // the top.
  header_->setFixedHeight(kHeaderHeight);
  auto* head = new QGridLayout(header_);
  head->addWidget(Label1, 0, 0);
  auto* numbers = new QHBoxLayout;
  numbers->addWidget(e_numdoc);
  numbers->addWidget(e_date);
  numbers->addWidget(e_time);
  head->addLayout(numbers, 0, 1);
  head->addWidget(SpeedButton8, 0, 2);
  head->addWidget(e_firm1, 0, 3);
  head->addWidget(Label7, 0, 4);
  head->addWidget(Label2, 1, 0);
  head->addWidget(e_skl1, 1, 1);
  head->addWidget(Label3, 1, 2);
  head->addWidget(e_pokup, 1, 3);
  head->addWidget(Label4, 2, 0);
  auto* basis = new QHBoxLayout;
  basis->addWidget(e_osn, 1);
  basis->addWidget(SpeedButton18);
  head->addLayout(basis, 2, 1);
  auto* payment = new QHBoxLayout;
  payment->addWidget(ChkBx_avans);
  payment->addWidget(ChBx_beznal);
  payment->addWidget(Edit7);
  payment->addWidget(chbx_nds_sale);
  // Row 2, columns 2 to 4. The grid has five columns, 0 to 4, and the rows for discounts and
  // prints span all five.
  head->addLayout(payment, 2, 2, 1, 3);
  auto* discounts = new QHBoxLayout;
  discounts->addWidget(CheckBoxSkidka1);
  discounts->addWidget(Edit6);
  discounts->addWidget(CheckBoxSkidka);
  discounts->addWidget(Edit5);
  discounts->addWidget(Label15);
  discounts->addWidget(e_sk_r);
  discounts->addWidget(e_sk_n);
  discounts->addWidget(chbx_ks);
  discounts->addWidget(Label6);
  discounts->addWidget(Edit1);
  discounts->addWidget(ComboBox4);
  discounts->addWidget(SpeedButton1);
  head->addLayout(discounts, 3, 0, 1, 5);
  // The print buttons and the seller share the last row, so that the header
  // stays within the height the Down key scrolls away.
  auto* prints = new QHBoxLayout(GroupBox4);
  prints->setContentsMargins(2, 0, 2, 2);
  prints->setSpacing(0);
  for (QWidget* button :
       {SpeedButton10, SpeedButton13, SpeedButton14, SpeedButton15, SpeedButton16, SpeedButton4, SpeedButton9})
    prints->addWidget(button);
  auto* seller = new QHBoxLayout(GroupBox5);
  seller->setContentsMargins(2, 0, 2, 2);
  seller->addWidget(e_prodav);
  auto* last = new QHBoxLayout;
  last->addWidget(GroupBox4, 1);
  last->addWidget(GroupBox5);
  head->addLayout(last, 4, 0, 1, 5);
  head->setVerticalSpacing(3);
  head->setContentsMargins(6, 4, 6, 2);
  // Columns 1 and 3 hold the text fields, so they take the spare width while the label columns
  // keep their natural size.
  head->setColumnStretch(1, 1);
  head->setColumnStretch(3, 1);

  auto* work = new QWidget;
  auto* column = new QVBoxLayout(work);
  auto* entry = new QHBoxLayout;
  (new QHBoxLayout(Panel1))->addWidget(CBx_v_p);
  entry->addWidget(Panel1);
  entry->addWidget(Edit2, 1);
  entry->addWidget(BitBtn1);
  column->addLayout(entry);
  // Both grids have stretch 1, but a hidden widget takes no room in a layout: with DBGrid1 hidden
  // the lines grid gets the whole space, and with both visible they share it.
  column->addWidget(StringGrid2, 1);
  column->addWidget(DBGrid1, 1);
  auto* labels = new QHBoxLayout;
  for (QWidget* label : {Label11, Label18, Label17, Label20, Label12, Label21, Label22, Label19})
    labels->addWidget(label);
  // The stretch takes the free width, which holds the stock labels at the left and pushes Label13
  // to the right edge.
  labels->addStretch();
  labels->addWidget(Label13);
  column->addLayout(labels);
  auto* totals = new QHBoxLayout;
  auto* calculator = new QGridLayout(GroupBox2);
  calculator->addWidget(Edit3, 0, 0);
  calculator->addWidget(Edit4, 0, 1);
  calculator->addWidget(SpeedButton12, 1, 0, 1, 2);
  totals->addWidget(GroupBox2);
  totals->addWidget(Label8);
  totals->addWidget(e_sum_r, 1);
  totals->addWidget(Label9);
  totals->addWidget(e_sum_z);
  totals->addWidget(e_sum_r_n);
  totals->addWidget(e_sum_nds);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(SpeedButton3);
  buttons->addWidget(SpeedButton6);
  buttons->addWidget(SpeedButton11);
  auto* tools = new QHBoxLayout;
  tools->addWidget(SpeedButton17);
  tools->addWidget(SpeedButton19);
  tools->addWidget(SpeedButton7);
  buttons->addLayout(tools);
  totals->addLayout(buttons);
  column->addLayout(totals);
  auto* picture = new QGridLayout(GroupBox7);
  picture->addWidget(StaticText1, 0, 0);
  picture->addWidget(StaticText2, 0, 1);
  picture->addWidget(Image1, 1, 0);
  picture->addWidget(Memo1, 1, 1);
  // Takes room at the bottom only while the group is visible, so with usn off the grid keeps that
  // height.
  column->addWidget(GroupBox7);

  // content, work and header_ are created without a parent. The layouts and setWidget give them
  // one, and with it an owner that deletes them.
  auto* content = new QWidget;
  auto* stack = new QVBoxLayout(content);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  stack->addWidget(header_);
  // The header keeps its fixed 216 pixels and the work part gets the rest of the content's height.
  stack->addWidget(work, 1);
  scroll_ = new QScrollArea;
  scroll_->setWidget(content);
  // Lets the content grow with the viewport; otherwise it would keep its own size and the stretch
  // factors would have no spare room to share out.
  scroll_->setWidgetResizable(true);
  // Events of the viewport now pass through this window's eventFilter before the viewport handles
  // them.
  scroll_->viewport()->installEventFilter(this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll_);

  e_sum_r->setMinimumWidth(150);
  e_sum_z->setMinimumWidth(90);
  Edit1->setMaximumWidth(60);
  Edit5->setMaximumWidth(50);
  e_sk_r->setMaximumWidth(60);
  e_sk_n->setMaximumWidth(60);
  Edit6->setMaximumWidth(80);
  GroupBox5->setFixedWidth(150);
  Edit2->setMinimumHeight(36);
  setFontSize(Edit2, 16);
  for (QWidget* big : {static_cast<QWidget*>(Edit3), static_cast<QWidget*>(Edit4), static_cast<QWidget*>(e_sum_r)})
    setFontSize(big, 16);
  // The starting colour is that of a sale; setKindColour repaints the panel when another kind is
  // chosen.
  shell::fillBackground(Panel1, kDocumentColour);
  Label13->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0)"));
  // What a scan changes paints its own background: the entry line emptied,
  // the totals and the stock labels; the window under them stays as it is.
  for (QWidget* field : std::initializer_list<QWidget*>{Edit2, e_sum_r, e_sum_z, e_sum_r_n, e_sum_nds})
    shell::paintsOwnCorners(field);
  // A label normally lets its parent show through. Filling its own background means a changed text
  // can be repainted without drawing the widgets beneath it.
  for (QWidget* label : {Label18, Label20, Label19, Label21}) label->setAutoFillBackground(true);
}

// Creation: sizes, the size list, the hidden controls of the settings.
void Tf_raschod::FormCreate() {
  const shell::Settings& s = services_.settings;
  // The file name is appended directly, which relies on programFolder() ending with a path
  // separator.
  const QString sizes = shell::programFolder() + QStringLiteral("size_range.txt");
  // The size list is read from the file with one entry per line, empty lines included. With siz
  // off, or with the file absent or unreadable, ComboBox4 keeps its present entries.
  if (s.siz && QFile::exists(sizes)) {
    QFile file(sizes);
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
      ComboBox4->clear();
      QTextStream in(&file);
      while (!in.atEnd()) ComboBox4->addItem(in.readLine());
    }
  }
  // The window is 1024 wide with usn and 790 without, and 577 high in both cases. designWidth_ is
  // read back from the window straight afterwards, so it holds the width in effect after this
  // resize.
  resize(s.usn ? kWideWidth : kSaleDesignWidth, kSaleDesignHeight);
  designWidth_ = width();
  MenuItem5->setVisible(s.usn);
  if (s.usn) {
    GroupBox7->show();
    SpeedButton12->hide();
    SpeedButton1->setVisible(s.siz);
  }
  // This and the next test just hide labels, so their order does not matter. Label12 is in both
  // lists and therefore stays only when view_ost and view_shkod are both on. With view_shkod alone
  // off, Label11, Label17, Label18 and Label20 remain.
  if (!s.view_ost)
    for (QWidget* label : {Label11, Label12, Label17, Label18, Label20}) label->hide();
  if (!s.view_shkod)
    for (QWidget* label : {Label12, Label21, Label22, Label19}) label->hide();
  ComboBox4->setVisible(s.siz);
  // The paper warning stands until a register receipt hides it; without a
  // register there is no paper to check.
  Label13->setVisible(s.checkfr);
  // Both fields have a place in the totals row but start hidden, whatever the settings are; the
  // row closes up around them.
  e_sum_r_n->hide();
  e_sum_nds->hide();
  if (!s.upak) {
    Label6->hide();
    Edit1->hide();
  }
}

void Tf_raschod::showEvent(QShowEvent* event) {
  FormBase::showEvent(event);
  // Runs at each showing, not just the first, so a tick removed by hand comes back when the window
  // is shown again. With beznal off the box is left as it is.
  if (services_.settings.beznal) ChBx_beznal->setChecked(true);
}

// Brings the entry controls to the front of their siblings, enlarges the sums and gives DBGrid1 at
// least 300 pixels of height. It does not test fprod_done() itself, so a caller that wants this
// done once has to check the flag first.
void Tf_raschod::fprod_i() {
  Edit2->raise();
  CBx_v_p->raise();
  BitBtn1->raise();
  for (QWidget* big : {static_cast<QWidget*>(Edit3), static_cast<QWidget*>(Edit4), static_cast<QWidget*>(e_sum_r)})
    setFontSize(big, 16);
  DBGrid1->setMinimumHeight(300);
  fprod_done() = true;
}

void Tf_raschod::setKindColour() {
  // Reads the kind from the document, not from CBx_v_p, so it must be called after the desk has
  // been given the new kind.
  shell::fillBackground(Panel1, desk_->document.isReturn() ? kReturnColour : kDocumentColour);
}

void Tf_raschod::CBx_v_pSelect(int index) {
  // The index goes to the desk unchanged, so the order of the entries in CBx_v_p has a meaning: 0
  // is "Продажа", 1 is "Возврат". The desk is told first because the basis text and the colour
  // below are read back from the document.
  desk_->setKind(index);
  e_osn->setText(desk_->document.e_osn);
  setKindColour();
  Edit2->setFocus();
}

void Tf_raschod::ChkBx_avansClick() {
  // Goes through the desk first, as in CBx_v_pSelect, and then reads the basis text back. The
  // violet background marks a prepayment, the green one its absence.
  desk_->setPrepayment(ChkBx_avans->isChecked());
  e_osn->setText(desk_->document.e_osn);
  shell::fillBackground(e_osn, ChkBx_avans->isChecked() ? QColor(190, 153, 253) : QColor(192, 220, 192));
}

void Tf_raschod::ComboBox4CloseUp() {
  if (!services_.settings.siz) return;
  // applySize receives the size but no row, so the document's current row is brought in line with
  // the grid's beforehand.
  desk_->document.currentRow = currentRow();
  // A line without goods has no size to change: the method ends before the message, and the
  // document's lines stay as they are.
  if (desk_->document.cell(currentRow(), ColGoods).isEmpty()) return;
  // A notice, not a question: the size is applied whatever the seller does with it. refreshLines
  // then brings the grid up to date with the document.
  tell(QStringLiteral("ВНИМАНИЕ! Меняем размер продаваемой позиции"));
  desk_->applySize(ComboBox4->currentText());
  refreshLines();
}

// The header's pickers write back through their caller codes.
void Tf_raschod::registerPickers() {
  // Shared by the firm and buyer pickers: on closing, the sale window comes to the front and the
  // entry line gets the keys. Each registration keeps its own copy of the lambda, so it may
  // outlive this method.
  auto backToEntry = [this] {
    raise();
    activateWindow();
    Edit2->setFocus();
  };
  // The number is the code under which the picker finds this entry, so it has to match the one
  // used when the picker is opened. The returned value is kept in firmCaller_.
  firmCaller_ = catalog::PostCallers::shared().add(
      2,
      {.filter = catalog::postListOf(catalog::PostFilter::OwnFirms),
       .writeBack =
           [this](const catalog::PickedFirm& firm) {
             // Code and name are written together, so the document does not pair the code of one
             // firm with the name of another; the field is updated last.
             desk_->document.setVle(VleFirmCode, QStringLiteral("kodfirm"), firm.fobject);
             desk_->document.setVle(VleFirmName, QStringLiteral("firm"), firm.name());
             e_firm1->setText(firm.name());
           },
       .afterClose = backToEntry},
      QStringLiteral("Tf_raschod"));
  buyerCaller_ = catalog::PostCallers::shared().add(
      3,
      {.filter = catalog::postListOf(catalog::PostFilter::Buyers),
       .newEntries = catalog::NewEntries::Buyer,
       .writeBack =
           [this](const catalog::PickedFirm& firm) {
             desk_->document.setVle(VleBuyerCode, QStringLiteral("pokupkod"), firm.fobject);
             desk_->document.setVle(VleBuyerName, QStringLiteral("pokupname"), firm.name());
             // The discount is replaced along with the buyer, so choosing another buyer does not
             // leave the previous one's discount in the document.
             desk_->document.pokup_skidka = firm.fskidkaPokup.units();
             e_pokup->setText(firm.name());
           },
       .afterClose = backToEntry},
      QStringLiteral("Tf_raschod"));
  // Warehouses have a registry of their own, obtained through services_, so code 3 here does not
  // clash with code 3 of the buyers above. This write-back sets the key, the name and the field,
  // and does not move the focus.
  catalog::SkladCallers::of(services_).registerWriteBack(3, this, [this](const catalog::WarehouseChoice& choice) {
    desk_->document.setVle(VleWarehouseKey, QStringLiteral("KODsklad1"), choice.keyText());
    desk_->document.setVle(VleWarehouseName, QStringLiteral("Namesklad1"), choice.name);
    e_skl1->setText(choice.name);
  });
}

}  // namespace sale

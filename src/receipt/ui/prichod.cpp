/*
 * Builds the receipt window: creates its widgets, lays them out, connects their signals to the
 * handlers and registers with the counterparty picker. The receipt itself lives in document_, and
 * the line grid shows it through a table model made here. The constructor runs the steps in a
 * fixed order, because the member pointers are null until buildComponents has filled them. A
 * counterparty picked in the other window comes back through a registered callback, which changes
 * the document first and then the field on screen. The kind colours are plain look-ups that hold
 * no state.
 */
#include "receipt/ui/prichod.h"
#include "receipt/ui/vvod.h"

#include "receipt/ui/receipt_lines_model.h"
#include "shell/db.h"
#include "shell/shell_services.h"
#include "shell/ui/dialog_texts.h"
#include "shell/ui/document_steps.h"
#include "shell/ui/lines_grid.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSpinBox>
#include <QStyle>
#include <QTableView>
#include <QTimer>

namespace receipt {

namespace {

// Changes one role in a copy of the widget's palette and sets the copy back, so the other roles
// keep their colours.
void paint(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(role, colour);
  // A Base colour goes to Window too, so that the parts of the widget filled from either role
  // match. A text role such as WindowText changes alone.
  if (role == QPalette::Base) palette.setColor(QPalette::Window, colour);
  widget->setPalette(palette);
}

}  // namespace

// A kind without a case, such as Transfer, gets a default QColor, which is invalid. Callers can
// tell it from a real colour with isValid(); black would count as a valid one.
QColor Tf_prichod::kindGridColour(int kind) {
  switch (kind) {
    case Purchase:
      return {0xC6, 0xD1, 0xC5};
    case WriteOff:
      return {0xD0, 0xC4, 0xD2};
    case Assembly:
      return {0xC4, 0xD1, 0xD2};
    case Return:
      return {0xE2, 0xBB, 0xB4};
    default:
      return {};
  }
}

// Follows the same rule as kindGridColour: no case means an invalid colour. Purchase returns a
// real black, so going back to a purchase can overwrite the red, green or blue of another kind.
QColor Tf_prichod::kindLabelColour(int kind) {
  switch (kind) {
    case Purchase:
      return Qt::black;
    case WriteOff:
      return {0xFF, 0x00, 0x00};
    case Assembly:
      return {0x00, 0x80, 0x00};
    case Return:
      return {0x00, 0x00, 0xFF};
    default:
      return {};
  }
}

// The callbacks given to context_ only store this window's pointer, because document_ and the
// widgets do not exist yet at that point. dialogs_.askOk is read at each question, so a
// replacement set after construction is used from then on.
Tf_prichod::Tf_prichod(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : DocumentForm(environment, services, parent),
      context_{services, [this](const QString& text) { tell(text); },
               [this](const ReceiptQuestion& question) { return askReceiptQuestion(this, question, dialogs_.askOk); }} {
  setWindowTitle(QStringLiteral("Закупка/Списание"));
  // Takes the first character of the default locale's decimal sign: a comma under a Russian
  // locale, a point under an English one.
  document_.decimalSeparator = QLocale().decimalPoint().front();
  // Must come before the other steps: they use the widget pointers it fills. The handlers are
  // connected only after the widgets have their first contents, so filling them does not run a
  // handler.
  buildComponents();
  routeEntryLine();
  buildLayout();
  connectHandlers();
  registerPickers();
  // FormCreate: the size help only with sizes, the stock labels only with view_ost.
  SpeedButton2->setVisible(services_.settings.siz);
  for (QWidget* label :
       {static_cast<QWidget*>(Label13), static_cast<QWidget*>(Label19), static_cast<QWidget*>(Label20)})
    label->setVisible(services_.settings.view_ost);
  // Kept last, when the widgets, connections and picker registration are all in place.
  created();
}

// Qt deletes a widget's remaining children along with it, which would leave the makers of these
// dialogs with dangling pointers. This body runs before the QWidget destructor, so detaching here
// is in time. findChildren returns a finished list, so changing parents inside the loop does not
// disturb it.
Tf_prichod::~Tf_prichod() {
  // The quantity dialogs shown over this window belong to whoever made them.
  for (QuantityDialog* panel : findChildren<QuantityDialog*>(Qt::FindDirectChildrenOnly)) {
    panel->hide();
    // Without a parent the panel is a top-level window again, and Qt::Tool gives it the tool
    // window type.
    panel->setParent(nullptr, Qt::Tool);
  }
}

// Some members differ from the component name they are created with: LabelNum is "Label2",
// MenuItemDelete is "MenuItem1" and MenuItemLoad is "MenuItem2". The menu items have to exist
// before setUpLinesGrid takes them at the end.
void Tf_prichod::buildComponents() {
  using namespace shell;
  GroupBox1 = add<TGroupBox>(QStringLiteral("GroupBox1"));
  LabelNum = addTo<TLabel>(GroupBox1, QStringLiteral("Label2"), QStringLiteral("№"));
  ed_num = addTo<TEdit>(GroupBox1, QStringLiteral("ed_num"));
  ed_date = addTo<TEdit>(GroupBox1, QStringLiteral("ed_date"));
  ed_time = addTo<TEdit>(GroupBox1, QStringLiteral("ed_time"));
  Label22 = add<TLabel>(QStringLiteral("Label22"), QStringLiteral("операция"));
  // The order of the entries matters, because cbx_s_pChange and cbx_s_pSelect receive the index: 0
  // is "Закупка", 3 is "Возврат" and 4 is the blank entry, the transfer. The texts matter as well,
  // since postDocument compares the shown one with a message to recognise an assembly.
  cbx_s_p = add<TComboBox>(QStringLiteral("cbx_s_p"),
                           QStringList{QStringLiteral("Закупка"), QStringLiteral("Списание"), QStringLiteral("Сборка"),
                                       QStringLiteral("Возврат"), QString()});
  Label1 = add<TLabel>(QStringLiteral("Label1"), QStringLiteral("Основание"));
  ed_osn = add<TEdit>(QStringLiteral("ed_osn"));
  Label7 = add<TLabel>(QStringLiteral("Label7"), QStringLiteral("Контрагент"));
  ed_post = add<TEdit>(QStringLiteral("ed_post"));
  Label14 = add<TLabel>(QStringLiteral("Label14"), QStringLiteral("Фирма"));
  ed_firm = add<TEdit>(QStringLiteral("ed_firm"));
  Label9 = add<TLabel>(QStringLiteral("Label9"), QStringLiteral("склад"));
  DBLookupComboBox1 = add<TComboBox>(QStringLiteral("DBLookupComboBox1"));
  ed_user = add<TEdit>(QStringLiteral("ed_user"));
  Label8 = add<TLabel>(QStringLiteral("Label8"), QStringLiteral("Ордер№-"));
  DBEdit10 = add<TEdit>(QStringLiteral("DBEdit10"));
  GroupBox5 = add<TGroupBox>(QStringLiteral("GroupBox5"), QStringLiteral("Ввод/Редактирование"));
  Edit2 = addTo<TEdit>(GroupBox5, QStringLiteral("Edit2"));
  ed_kol = addTo<TEdit>(GroupBox5, QStringLiteral("ed_kol"));
  ed_cenaz = addTo<TEdit>(GroupBox5, QStringLiteral("ed_cenaz"));
  ed_proz = addTo<TEdit>(GroupBox5, QStringLiteral("ed_proz"));
  ed_cenar = addTo<TEdit>(GroupBox5, QStringLiteral("ed_cenar"));
  Label6 = add<TLabel>(QStringLiteral("Label6"), QStringLiteral("упак."));
  Edit1 = add<TEdit>(QStringLiteral("Edit1"));
  Label24 = add<TLabel>(QStringLiteral("Label24"), QStringLiteral("сумма з."));
  ed_sum = add<TEdit>(QStringLiteral("ed_sum"));
  CheckBox1 = add<TCheckBox>(QStringLiteral("CheckBox1"), QStringLiteral("арт."));
  CheckBox2 = add<TCheckBox>(QStringLiteral("CheckBox2"), QStringLiteral("шт."));
  StringGrid2 = add<shell::LinesGrid>(QStringLiteral("StringGrid2"));
  DBGrid1 = add<TDBGrid>(QStringLiteral("DBGrid1"), ReceiptDocument::columnTitles());
  MenuItemDelete = add<TMenuItem>(QStringLiteral("MenuItem1"), QStringLiteral("Удалить строку"));
  MenuItemLoad = add<TMenuItem>(QStringLiteral("MenuItem2"), QStringLiteral("Загрузить"));
  GroupBox2 = add<TGroupBox>(QStringLiteral("GroupBox2"));
  SpeedButton3 = addTo<TSpeedButton>(GroupBox2, QStringLiteral("SpeedButton3"), QStringLiteral("Провести"));
  SpeedButton6 = addTo<TSpeedButton>(GroupBox2, QStringLiteral("SpeedButton6"), QStringLiteral("Сохранить"));
  SpeedButton2 = addTo<TSpeedButton>(GroupBox2, QStringLiteral("SpeedButton2"), QStringLiteral("Справка"));
  SpeedButton5 = addTo<TSpeedButton>(GroupBox2, QStringLiteral("SpeedButton5"), QStringLiteral("Подбор (F8)"));
  SpeedButton17 = addTo<TSpeedButton>(GroupBox2, QStringLiteral("SpeedButton17"), QStringLiteral("Продажи"));
  SpeedButton19 = addTo<TSpeedButton>(GroupBox2, QStringLiteral("SpeedButton19"), QStringLiteral("Ящик"));
  SpeedButton7 = addTo<TSpeedButton>(GroupBox2, QStringLiteral("SpeedButton7"), QStringLiteral("Закрыть"));
  SpeedButton11 = addTo<TSpeedButton>(GroupBox2, QStringLiteral("SpeedButton11"), QStringLiteral("Обмен(csv-формат)"));
  SpeedButton1 = addTo<TSpeedButton>(GroupBox2, QStringLiteral("SpeedButton1"));
  GroupBox3 = addTo<TGroupBox>(GroupBox2, QStringLiteral("GroupBox3"), QStringLiteral("Печать"));
  SpeedButton4 = addTo<TSpeedButton>(GroupBox3, QStringLiteral("SpeedButton4"), QStringLiteral("Накладная"));
  SpeedButton9 = addTo<TSpeedButton>(GroupBox3, QStringLiteral("SpeedButton9"), QStringLiteral("Кассовый ордер"));
  SpeedButton12 = addTo<TSpeedButton>(GroupBox3, QStringLiteral("SpeedButton12"), QStringLiteral("Ценники"));
  Label25 = addTo<TLabel>(GroupBox2, QStringLiteral("Label25"), QStringLiteral("Округление"));
  SpinEdit1 = addTo<QSpinBox>(GroupBox2, QStringLiteral("SpinEdit1"));
  Label10 = addTo<TLabel>(GroupBox2, QStringLiteral("Label10"), QStringLiteral("В ценах закупки"));
  ed_itog_z = addTo<TEdit>(GroupBox2, QStringLiteral("ed_itog_z"));
  Label11 = addTo<TLabel>(GroupBox2, QStringLiteral("Label11"), QStringLiteral("В рознице"));
  ed_itog_r = addTo<TEdit>(GroupBox2, QStringLiteral("ed_itog_r"));
  Label13 = addTo<TLabel>(GroupBox2, QStringLiteral("Label13"), QStringLiteral("Мин.остаток"));
  Label19 = addTo<TLabel>(GroupBox2, QStringLiteral("Label19"));
  Label21 = addTo<TLabel>(GroupBox2, QStringLiteral("Label21"), QStringLiteral("Штрих код"));
  Label23 = addTo<TLabel>(GroupBox2, QStringLiteral("Label23"));
  GroupBox8 = addTo<TGroupBox>(GroupBox2, QStringLiteral("GroupBox8"), QStringLiteral("Остатки"));
  Label20 = addTo<TLabel>(GroupBox8, QStringLiteral("Label20"));

  ed_osn->setHint(QStringLiteral("Форма ввода по Ctrl+Enter"));
  ed_post->setHint(QStringLiteral("Подбор по  щелчку "));
  ed_firm->setHint(QStringLiteral("Подбор по  щелчку "));
  ed_user->setHint(QStringLiteral("Текущий пользователь"));
  Edit1->setHint(QStringLiteral("Ввод упаковками"));
  SpeedButton17->setHint(QStringLiteral("Закрыть с переходом в Продажи"));
  SpeedButton19->setHint(QStringLiteral("Открыть ящик"));
  SpeedButton11->setHint(QStringLiteral("Выгрузка/Загрузка через csv- файл"));
  SpeedButton2->setHint(QStringLiteral("Справка по размерам"));
  // The button exists as a component only: it gets no place in buildLayout and no connection in
  // connectHandlers.
  SpeedButton1->setEnabled(false);
  SpeedButton1->hide();
  // Code fills these fields with setText, which read-only does not block. Unlike a disabled field,
  // a read-only one still receives mouse events, and ed_post needs them to open the counterparty
  // list.
  for (TEdit* field : {ed_num, ed_date, ed_time, ed_post, ed_firm, ed_user, DBEdit10, ed_itog_z, ed_itog_r})
    field->setReadOnly(true);
  for (TSpeedButton* button : {SpeedButton3, SpeedButton6, SpeedButton2, SpeedButton5, SpeedButton17, SpeedButton19,
                               SpeedButton7, SpeedButton11, SpeedButton4, SpeedButton9, SpeedButton12})
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // QSpinBox moves a value outside the range to the nearest end, so setting 5 gives 2.
  SpinEdit1->setRange(0, 2);
  // Wide enough for a shop's totals and a user's full name.
  for (TEdit* field : {ed_itog_z, ed_itog_r}) {
    field->setMinimumWidth(110);
    shell::paintsOwnCorners(field);  // the totals change at every scan; the bar under them does not
  }
  ed_user->setMinimumWidth(190);

  model_ = new ReceiptLinesModel(document_, this);
  // Cells are not edited in place; a line's values are typed in the editors of GroupBox5.
  shell::setUpLinesGrid(StringGrid2, model_, QAbstractItemView::NoEditTriggers, {MenuItemDelete, MenuItemLoad});
  // Qt fills an auto-filled widget from its background role, by default Window, so a grid colour
  // has to reach Window as well as Base.
  StringGrid2->setAutoFillBackground(true);
  DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Starts hidden though it is laid out with StringGrid2; a hidden widget takes no room in a Qt
  // layout.
  DBGrid1->hide();
}

// Layouts constructed with a group box install themselves in it. The head grid is made without a
// parent and goes to layDocumentColumn at the end, together with the entry row, the grids and the
// bar.
void Tf_prichod::buildLayout() {
  auto* number = new QHBoxLayout(GroupBox1);
  number->setContentsMargins(4, 2, 4, 2);
  number->addWidget(LabelNum);
  number->addWidget(ed_num);
  number->addWidget(ed_date);
  number->addWidget(ed_time);

  auto* head = new QGridLayout;
  head->addWidget(GroupBox1, 0, 0, 1, 2);
  head->addWidget(Label22, 0, 2);
  head->addWidget(cbx_s_p, 0, 3);
  head->addWidget(Label14, 0, 4);
  head->addWidget(ed_firm, 0, 5);
  head->addWidget(ed_user, 0, 6);
  head->addWidget(Label1, 1, 0);
  head->addWidget(ed_osn, 1, 1, 1, 3);
  head->addWidget(Label7, 1, 4);
  head->addWidget(ed_post, 1, 5);
  head->addWidget(Label9, 2, 0);
  head->addWidget(DBLookupComboBox1, 2, 1, 1, 3);
  head->addWidget(Label8, 2, 4);
  head->addWidget(DBEdit10, 2, 5);
  // Columns 1 and 5 share the spare width, as the others have no stretch. The basis and warehouse
  // fields, which span columns 1 to 3, and the firm, counterparty and order fields in column 5
  // therefore grow with the window, while the user's name does not.
  head->setColumnStretch(1, 1);
  head->setColumnStretch(5, 1);

  QHBoxLayout* entryRow =
      layEntryRow(GroupBox5, Edit2, fields_, {Label6, Edit1, Label24, ed_sum, CheckBox1, CheckBox2});

  auto* bar = new QGridLayout(GroupBox2);
  bar->setContentsMargins(4, 2, 4, 2);
  // Counts the columns of the top row. The seven buttons take 0 to 6, SpeedButton11 takes 7 and
  // GroupBox3 takes 8, which leaves the counter at 9.
  int column = 0;
  for (QWidget* button : std::initializer_list<QWidget*>{SpeedButton3, SpeedButton6, SpeedButton5, SpeedButton2,
                                                         SpeedButton17, SpeedButton19, SpeedButton7})
    bar->addWidget(button, 0, column++);
  auto* prints = new QHBoxLayout(GroupBox3);
  prints->setContentsMargins(4, 2, 4, 2);
  for (QWidget* button : std::initializer_list<QWidget*>{SpeedButton4, SpeedButton9, SpeedButton12})
    prints->addWidget(button);
  bar->addWidget(SpeedButton11, 0, column++);
  // Two rows high, so the print group stands beside both the buttons and the totals.
  bar->addWidget(GroupBox3, 0, column++, 2, 1);
  bar->addWidget(Label25, 1, 0);
  bar->addWidget(SpinEdit1, 1, 1);
  bar->addWidget(Label10, 1, 2);
  bar->addWidget(ed_itog_z, 1, 3);
  bar->addWidget(Label11, 1, 4);
  bar->addWidget(ed_itog_r, 1, 5);
  auto* labels = new QHBoxLayout;
  for (QWidget* label : std::initializer_list<QWidget*>{Label13, Label19, Label21, Label23}) labels->addWidget(label);
  (new QHBoxLayout(GroupBox8))->addWidget(Label20);
  labels->addWidget(GroupBox8);
  // Takes the spare width on the right, so the labels stay together on the left when their texts
  // change length.
  labels->addStretch();
  // Spans the final column count, 9 here, so the label row runs under the whole bar. A button
  // added with column++ above widens it without a change here.
  bar->addLayout(labels, 2, 0, 1, column);

  shell::layDocumentColumn(this, head, entryRow, StringGrid2, DBGrid1, GroupBox2);
}

void Tf_prichod::connectHandlers() {
  // currentIndexChanged also fires when code changes the index, while activated fires only on the
  // user's choice, even of the same entry. Work that must not run when a document is loaded
  // belongs in cbx_s_pSelect. The warehouse chooser is connected to activated alone for that
  // difference.
  connect(cbx_s_p, &QComboBox::currentIndexChanged, this, &Tf_prichod::cbx_s_pChange);
  connect(cbx_s_p, &QComboBox::activated, this, &Tf_prichod::cbx_s_pSelect);
  connect(DBLookupComboBox1, &QComboBox::activated, this, &Tf_prichod::DBLookupComboBox1Select);
  connect(SpeedButton7, &QToolButton::clicked, this, &Tf_prichod::SpeedButton7Click);
  connect(SpeedButton6, &QToolButton::clicked, this, &Tf_prichod::SpeedButton6Click);
  connect(SpeedButton3, &QToolButton::clicked, this, &Tf_prichod::SpeedButton3Click);
  connect(SpeedButton17, &QToolButton::clicked, this, &Tf_prichod::SpeedButton17Click);
  connect(SpeedButton19, &QToolButton::clicked, this, &Tf_prichod::SpeedButton19Click);
  connect(SpeedButton4, &QToolButton::clicked, this, &Tf_prichod::SpeedButton4Click);
  connect(SpeedButton9, &QToolButton::clicked, this, &Tf_prichod::SpeedButton9Click);
  connect(SpeedButton12, &QToolButton::clicked, this, &Tf_prichod::SpeedButton12Click);
  connect(SpeedButton11, &QToolButton::clicked, this, &Tf_prichod::SpeedButton11Click);
  connect(SpeedButton5, &QToolButton::clicked, this, &Tf_prichod::SpeedButton5Click);
  connect(SpeedButton2, &QToolButton::clicked, this, &Tf_prichod::SpeedButton2Click);
  connectDocumentFields(this, document_, {SpinEdit1, ed_osn, StringGrid2, Edit2, {CheckBox1, CheckBox2}},
                        [this] { StringGrid2Click(); });
  // A click opens the counterparty list; the focus stays with the codes.
  ed_post->setFocusPolicy(Qt::NoFocus);
  ed_post->installEventFilter(this);
  // eventFilter sees the events of these widgets before they do, so one method can treat their
  // keys and focus changes. A new editor that needs the same treatment must be added to this list.
  for (QWidget* field :
       std::initializer_list<QWidget*>{Edit2, ed_kol, ed_cenaz, ed_proz, ed_cenar, ed_sum, Edit1, ed_osn, StringGrid2})
    field->installEventFilter(this);
  connect(MenuItemDelete, &QAction::triggered, this, &Tf_prichod::MenuItem1Click);
  connect(MenuItemLoad, &QAction::triggered, this, &Tf_prichod::MenuItem2Click);
}

// The counterparty picker writes the chosen supplier back through caller code 1.
void Tf_prichod::registerPickers() {
  // The callbacks capture this window, while the caller list is shared, so the registration is
  // kept in a member and not in a local variable.
  supplierCaller_ = catalog::PostCallers::shared().add(
      1,
      {.filter =
           [this] {
             // Read each time the filter is asked for, so a changed setting counts at the next
             // call. With ffirm at 1 only suppliers are offered; with 0 or another value, everyone
             // not deleted.
             return std::optional<catalog::PostFilter>(
                 services_.settings.ffirm == 1 ? catalog::PostFilter::Suppliers : catalog::PostFilter::AllButDeleted);
           },
       .newEntries = catalog::NewEntries::Supplier,
       .writeBack =
           [this](const catalog::PickedFirm& firm) {
             // Code and name are both stored before supplierName() is read, so the text on screen
             // comes from the document's own state and the two cannot show different firms.
             document_.setVle(VleSupplierCode, QStringLiteral("Postav"), firm.code());
             document_.setVle(VleSupplierName, QStringLiteral("Namepostav"), firm.name());
             document_.ed_post = document_.supplierName();
             ed_post->setText(document_.ed_post);
             // Puts the label back to black, whatever colour it had before the choice.
             paint(Label7, QPalette::WindowText, Qt::black);
           },
       .afterClose =
           [this] {
             shell::bringBack(this, Edit2);
             // The closed list's window gives the focus back after this
             // returns, to the field clicked to open it: taken once more.
             QTimer::singleShot(0, this, [this] {
               // The timer fires in a later turn of the event loop, when the window may be hidden
               // or Edit2 disabled, as after a posting; the focus is then left alone. With this
               // window as the timer's context, the call is dropped if the window is destroyed
               // first.
               if (!isVisible() || !Edit2->isEnabled()) return;
               // Keyboard focus takes effect only in the active window, so activation is requested
               // first.
               activateWindow();
               Edit2->setFocus();
             });
           }},
      QStringLiteral("Tf_prichod"));
}

}  // namespace receipt

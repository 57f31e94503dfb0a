/*
 * Shows one goods item as a card and saves it as a new or a changed record. The name, prices,
 * figures and barcode exist twice: hidden DBEdit fields hold the loaded values, Edit fields take
 * the typing, and editing() copies between them. openNew and openExisting go through loadRecord,
 * which fills record_ and the group list; DB_change hands cardFields and a context to
 * catalog::DB_change and shows the saved result. Whether the card is new is read from BitBtn1's
 * visibility, so setChangeMode must match the loaded record. eventFilter routes keys, clicks and
 * focus changes, and hooks lead to other windows.
 */
#include "catalog/ui/e_nomenkl.h"

#include "catalog/ean13.h"
#include "catalog/group_store.h"
#include "catalog/ui/sklads.h"
#include "catalog/warehouse_store.h"
#include "reports/report.h"
#include "reports/ui/report_output.h"
#include "shell/number_text.h"
#include "shell/program_folder.h"
#include "shell/shared_routines.h"
#include "shell/shell_services.h"
#include "shell/ui/dialog_texts.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QStandardItemModel>

namespace catalog {

namespace {

// Ties the write-back registered in the constructor to the picker call in DBEdit10Click. It
// differs from the group editor's 24, so the two forms do not receive each other's choices.
constexpr int kCardWarehouseCaller = 25;
const char* const kLabelTemplate = "forms\\shtrich_new.lrf";
// The units offered until loadUnits reads units_all.txt, and kept when that file cannot be used.
const QStringList kUnits = {"шт.", "кг", "м2", "м", "л", "м3", "см"};
// The countries offered until FormShow reads country_all.txt, and kept when that file cannot be
// used.
const QStringList kCountries = {"Россия", "Украина", "Белоруссия", "Казахстан", "Азербайджан", "Армения",
                                "Грузия", "Латвия",  "Литва",      "Эстония",   "Болгария",    "Германия",
                                "Польша", "Венгрия", "Турция",     "Словакия",  "Франция",     "Китай",
                                "США",    "Англия",  "Финляндия",  "Таиланд",   "Япония"};

// Qt reports the main Enter key as Key_Return and the keypad one as Key_Enter; both must count.
bool isEnter(const QKeyEvent* event) { return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter; }

}  // namespace

Tf_e_nom::Tf_e_nom(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : FormBase(environment, parent), services_(services) {
  using namespace shell;
  setWindowTitle(QStringLiteral("Свойства элемента номенклатуры (карточка товара)"));
  setWindowFlag(Qt::Tool);
  resize(734, 593);

  Label1 = add<TLabel>("Label1", "Наименование");
  Edit2 = add<TEdit>("Edit2");
  Edit2->setHint("Наименование товара");
  Label2 = add<TLabel>("Label2", "Код товара");
  DBEdit3 = add<TDBEdit>("DBEdit3");
  DBEdit3->setHint("Редактирование кода выполняется в исключительных случаях");
  DBEdit3->setReadOnly(true);
  // Takes the field out of the Tab order while a click can still focus it, for example to copy the
  // code.
  DBEdit3->setFocusPolicy(Qt::ClickFocus);
  Label3 = add<TLabel>("Label3", "Цена закупочная");
  Edit3 = add<TEdit>("Edit3");
  Label4 = add<TLabel>("Label4", "Накрутка (%)");
  Edit1 = add<TEdit>("Edit1", "30");
  Label5 = add<TLabel>("Label5", "Цена розничная");
  Edit4 = add<TEdit>("Edit4");
  Ch_okrug = add<TCheckBox>("Ch_okrug", "Округлить до рубля");
  Label6 = add<TLabel>("Label6", "Ед. измерения");
  ComboBox1 = add<TComboBox>("ComboBox1", kUnits);
  ComboBox1->setEditable(true);
  Label7 = add<TLabel>("Label7", "Предел скидки (%)");
  Edit5 = add<TEdit>("Edit5");
  Edit5->setHint("Предел скидки в процентах для данного товара");
  Label8 = add<TLabel>("Label8", "Количество в упаковке");
  Edit6 = add<TEdit>("Edit6");
  Label9 = add<TLabel>("Label9", "Миним. остаток");
  Edit7 = add<TEdit>("Edit7");
  Label10 = add<TLabel>("Label10", "Штрих код");
  Edit8 = add<TEdit>("Edit8");
  Edit8->setHint("Общий штрихкод");
  SpeedButton1 = add<TSpeedButton>("SpeedButton1", "Ean13");
  SpeedButton1->setHint("Создать штрих код Ean13");
  SpeedButton2 = add<TSpeedButton>("SpeedButton2", "Штрихкоды");
  SpeedButton2->setHint("Открыть справочник штрихкодов(SN-серийных номеров) для привязки дополнительного штрих-кода");
  SpeedButton2->setEnabled(false);
  Label11 = add<TLabel>("Label11", "Производитель");
  DBEdit14 = add<TDBEdit>("DBEdit14");
  DBEdit14->setHint("Подбор по  щелчку ");
  Label12 = add<TLabel>("Label12", "Страна (произв.)");
  ComboBox2 = add<TComboBox>("ComboBox2", kCountries);
  ComboBox2->setEditable(true);
  Label13 = add<TLabel>("Label13", "склад");
  DBEdit10 = add<TDBEdit>("DBEdit10");
  DBEdit10->setHint("Подбор по  щелчку ");
  DBEdit10->setReadOnly(true);
  DBEdit10->setFocusPolicy(Qt::ClickFocus);
  Label14 = add<TLabel>("Label14", "Дата");
  DBEdit13 = add<TDBEdit>("DBEdit13");
  DBEdit13->setHint("Дата изготовления (продукты) или  сертификат");
  Label15 = add<TLabel>("Label15", "Арт./Серт.");
  DBEdit19 = add<TDBEdit>("DBEdit19");
  DBEdit19->setHint("Артикул производителя, срок хранения и т.п.");
  Label16 = add<TLabel>("Label16", "Доп. свойства ");
  e_fsrok = add<TEdit>("e_fsrok");
  e_fsrok->setHint("Дополнительные свойства товара");
  Label17 = add<TLabel>("Label17", "Примеч. (ИМ)");
  DBEdit18 = add<TDBEdit>("DBEdit18");
  DBEdit18->setHint("Используется также как наименование для сайта");
  Label18 = add<TLabel>("Label18", "Описание");
  Memo_descr = add<QPlainTextEdit>("Memo_descr");
  Label19 = add<TLabel>("Label19", "ID ИМ");
  DBEdit21 = add<TDBEdit>("DBEdit21");
  DBEdit21->setHint("ID товара в интернет магазине");
  Label20 = add<TLabel>("Label20", "Статус (0 или 1)");
  DBEdit22 = add<TDBEdit>("DBEdit22");
  DBEdit22->setHint("Статус товара в интернет магазине (0 или 1)");
  GroupBox2 = add<TGroupBox>("GroupBox2", "Цена производителя");
  e_cenap = addTo<TEdit>(GroupBox2, "e_cenap");
  Label21 = add<TLabel>("Label21", "Принадлежит группе");
  DBGrid1 = add<TDBGrid>("DBGrid1", QStringList{"Наименование"});
  CheckBox1 = add<TCheckBox>("CheckBox1", "блок-ка");
  CheckBox1->setHint("Блокировка");
  CheckBox1->setVisible(false);
  chbx_nt = add<TCheckBox>("chbx_nt", "Показать новый товар в списке");
  chbx_nt->setChecked(true);
  BitBtn1 = add<TBitBtn>("BitBtn1", "Внести  новую запись в БД");
  SpeedButton6 = add<TSpeedButton>("SpeedButton6", "Изменить в БД");
  SpeedButton3 = add<TSpeedButton>("SpeedButton3", "Фотогаллерея");
  SpeedButton3->setHint(
      "Выбранное фото закрепляется за товаром после сохранения в папке программы и записи карточки товара в БД.");
  btn_cennik1 = add<TSpeedButton>("btn_cennik1", "Этикетка");
  btn_cennik1->setHint("Печать этикетки (шаблон forms\\shtrich_new.lrf)");
  btn_cennik = add<TSpeedButton>("btn_cennik", "В список ");
  btn_cennik->setHint("Добавить в список для печати ценников и наклеек");
  SpeedButton5 = add<TSpeedButton>("SpeedButton5", "X");
  MenuItem1 = add<TMenuItem>("MenuItem1", "Развернутый список групп");
  MenuItem2 = add<TMenuItem>("MenuItem2", "Открыть форму выбора размеров");
  // Creates the hidden fields from pairs of a member's address and its object name. A field
  // missing here would keep whatever pointer it had, and showRecord and editing() write to these
  // fields without a check.
  for (auto [field, name] : std::initializer_list<std::pair<TDBEdit**, const char*>>{{&DBEdit2, "DBEdit2"},
                                                                                     {&DBEdit4, "DBEdit4"},
                                                                                     {&DBEdit5, "DBEdit5"},
                                                                                     {&DBEdit6, "DBEdit6"},
                                                                                     {&DBEdit8, "DBEdit8"},
                                                                                     {&DBEdit9, "DBEdit9"},
                                                                                     {&DBEdit12, "DBEdit12"},
                                                                                     {&DBEdit15, "DBEdit15"},
                                                                                     {&DBEdit16, "DBEdit16"},
                                                                                     {&DBEdit17, "DBEdit17"},
                                                                                     {&DBEdit20, "DBEdit20"}}) {
    *field = add<TDBEdit>(QString::fromLatin1(name));
    (*field)->setVisible(false);
  }
  layOut();

  groups_ = new QStandardItemModel(this);
  DBGrid1->setModel(groups_);
  DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  DBGrid1->horizontalHeader()->setStretchLastSection(true);
  DBGrid1->setStyleSheet(QStringLiteral("background-color: #C6D1C5;"));
  DBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
  DBGrid1->addAction(MenuItem1);
  e_fsrok->setContextMenuPolicy(Qt::ActionsContextMenu);
  e_fsrok->addAction(MenuItem2);
  GroupBox2->setContextMenuPolicy(Qt::ActionsContextMenu);
  GroupBox2->addAction(MenuItem2);
  // The size menu is always on e_fsrok and GroupBox2; the barcode field gets it only with the siz
  // setting and otherwise keeps its standard edit menu.
  if (services_.settings.siz) {
    Edit8->setContextMenuPolicy(Qt::ActionsContextMenu);
    Edit8->addAction(MenuItem2);
  }

  loadUnits();
  // The mark-up from the settings replaces the 30 the field was created with.
  Edit1->setText(QString::number(services_.settings.proc_nak));
  setChangeMode(false);

  // eventFilter sees only the widgets listed here. A field that needs key, click or focus handling
  // has to be added to this list as well as to the filter.
  for (QWidget* watched :
       std::initializer_list<QWidget*>{Edit1,   Edit2,   Edit3,     Edit4,     Edit5,    Edit6,    Edit7,    Edit8,
                                       e_cenap, e_fsrok, ComboBox1, ComboBox2, DBEdit13, DBEdit19, DBEdit14, DBEdit18,
                                       DBEdit4, DBEdit5, DBEdit6,   DBEdit21,  DBEdit22, DBEdit17, DBEdit10, DBGrid1})
    watched->installEventFilter(this);
  connect(Edit8, &QLineEdit::editingFinished, this, [this] { barcodeEdited_ = true; });
  connect(Edit2, &QLineEdit::textEdited, this, [this](const QString& text) {
    // The limit counts UTF-8 bytes, not letters. A Cyrillic letter takes two, so 110 of them make
    // 220 and pass, while 111 make 222 and bring the message. The text is not cut, and names set
    // by the program are not checked, since textEdited comes only from the user's editing.
    if (text.toUtf8().size() > 220) say(QStringLiteral("So long!"));
  });
  connect(BitBtn1, &QPushButton::clicked, this, [this] { DB_change(true); });
  connect(SpeedButton6, &QToolButton::clicked, this, [this] { DB_change(false); });
  connect(SpeedButton1, &QToolButton::clicked, this, &Tf_e_nom::SpeedButton1Click);
  connect(SpeedButton2, &QToolButton::clicked, this, &Tf_e_nom::SpeedButton2Click);
  connect(SpeedButton3, &QToolButton::clicked, this, &Tf_e_nom::SpeedButton3Click);
  connect(btn_cennik1, &QToolButton::clicked, this, &Tf_e_nom::btn_cennik1Click);
  connect(btn_cennik, &QToolButton::clicked, this, &Tf_e_nom::btn_cennikClick);
  connect(SpeedButton5, &QToolButton::clicked, this, &Tf_e_nom::SpeedButton5Click);
  connect(MenuItem1, &QAction::triggered, this, &Tf_e_nom::MenuItem1Click);
  connect(MenuItem2, &QAction::triggered, this, &Tf_e_nom::MenuItem2Click);

  // Takes the key and the name in one step: saving uses skladFid_, while the read-only field only
  // shows the name.
  SkladCallers::of(services_).registerWriteBack(kCardWarehouseCaller, this, [this](const WarehouseChoice& choice) {
    skladFid_ = choice.key;
    DBEdit10->setText(choice.name);
  });
  created();
}

Tf_e_nom::~Tf_e_nom() = default;

void Tf_e_nom::setWarehousePicker(Tf_sklad* picker) { warehousePicker_ = picker; }

// Builds two columns of label and field pairs that share one grid. The left one takes grid columns
// 0 and 1, the right one columns 2 and 3, and the pair without a label leaves its first cell
// empty.
void Tf_e_nom::layOut() {
  auto* grid = new QGridLayout(this);
  const std::initializer_list<std::pair<QWidget*, QWidget*>> left = {
      {Label1, Edit2},     {Label2, DBEdit3}, {Label3, Edit3}, {Label4, Edit1}, {Label5, Edit4}, {nullptr, Ch_okrug},
      {Label6, ComboBox1}, {Label7, Edit5},   {Label8, Edit6}, {Label9, Edit7}, {Label10, Edit8}};
  const std::initializer_list<std::pair<QWidget*, QWidget*>> right = {
      {Label11, DBEdit14}, {Label12, ComboBox2}, {Label13, DBEdit10},   {Label14, DBEdit13}, {Label15, DBEdit19},
      {Label16, e_fsrok},  {Label17, DBEdit18},  {Label18, Memo_descr}, {Label19, DBEdit21}, {Label20, DBEdit22}};
  int row = 0;
  for (auto [label, field] : left) {
    if (label) grid->addWidget(label, row, 0);
    grid->addWidget(field, row++, 1);
  }
  grid->addWidget(SpeedButton1, row, 0);
  grid->addWidget(SpeedButton2, row++, 1);
  grid->addWidget(Label21, row++, 0, 1, 2);
  grid->addWidget(DBGrid1, row, 0, 1, 2);
  // The right side starts again at the top. Its ten pairs fill rows 0 to 9, the price box and the
  // check box take rows 10 and 11, and the six buttons follow from row 12, next to the group list
  // that stands in row 13.
  row = 0;
  for (auto [label, field] : right) {
    grid->addWidget(label, row, 2);
    grid->addWidget(field, row++, 3);
  }
  auto* box = new QVBoxLayout(GroupBox2);
  box->addWidget(e_cenap);
  grid->addWidget(GroupBox2, row++, 2, 1, 2);
  grid->addWidget(chbx_nt, row++, 2, 1, 2);
  for (QWidget* button :
       std::initializer_list<QWidget*>{BitBtn1, SpeedButton6, SpeedButton3, btn_cennik1, btn_cennik, SpeedButton5})
    grid->addWidget(button, row++, 3);
}

void Tf_e_nom::loadUnits() {
  const ListFile units = readListFile(shell::programFolder() + QStringLiteral("units_all.txt"),
                                      ListEncoding::Windows1251, goods_width::FIZM);
  // The message and the usability of the list are tested separately, so a text in error is shown
  // whatever ok() says, and the present units stay when the file is not usable.
  if (!units.error.isEmpty()) say(units.error);
  if (!units.ok()) return;
  ComboBox1->setItems(units.entries);
}

// Runs at each show event, so changes to the country file are picked up without a restart. The
// farm setting changes only the captions of three fields; the fields behind them and the record
// members they feed stay the same.
void Tf_e_nom::FormShow() {
  const ListFile countries = readListFile(shell::programFolder() + QStringLiteral("country_all.txt"),
                                          ListEncoding::Utf8, goods_width::FSTRANA);
  // countriesRefused_ remembers that the last reading failed. A file that stays bad is reported at
  // the first showing and not at the next ones; a good reading clears the flag, so a later failure
  // is reported again.
  if (!countries.error.isEmpty() && !countriesRefused_) say(countries.error);
  countriesRefused_ = !countries.error.isEmpty();
  if (countries.ok()) {
    // openExisting sets the country before show() brings control here, so the text has to survive
    // the exchange of the list. The box is editable, so a country outside the list can be put back
    // too.
    const QString shown = ComboBox2->currentText();
    ComboBox2->setItems(countries.entries);
    ComboBox2->setCurrentText(shown);
  }
  const bool farm = services_.settings.farm;
  Label16->setText(farm ? QStringLiteral("Серия") : QStringLiteral("Доп. свойства "));
  Label15->setText(farm ? QStringLiteral("Сертификат") : QStringLiteral("Арт./Серт."));
  Label14->setText(farm ? QStringLiteral("Годен до") : QStringLiteral("Дата"));
}

void Tf_e_nom::showEvent(QShowEvent* event) {
  FormShow();
  FormBase::showEvent(event);
}

// Each row carries its group's key in UserRole and the group's warehouse in UserRole + 1, where
// currentGroupFid and DB_change read them. A DbError is left to loadRecord.
void Tf_e_nom::loadGroups() {
  groups_->clear();
  for (const GroupRow& group : GroupStore(services_.db()).liveGroups()) {
    auto* item = new QStandardItem(group.fdescr);
    item->setData(group.fid, Qt::UserRole);
    item->setData(group.fsklad, Qt::UserRole + 1);
    groups_->appendRow(item);
  }
  // clear() removes the model's headers together with its rows, so the title is set anew after
  // each load.
  DBGrid1->setColumnTitles({QStringLiteral("Наименование")});
}

// Makes the group's row current and selected. If the key is not listed, a valid current row stays;
// without one the first row is taken, as happens right after loadGroups has emptied the model. An
// empty list leaves nothing current.
void Tf_e_nom::moveToGroup(int fid) {
  for (int row = 0; row < groups_->rowCount(); ++row)
    if (groups_->item(row)->data(Qt::UserRole).toInt() == fid) {
      DBGrid1->selectionModel()->setCurrentIndex(groups_->index(row, 0),
                                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      return;
    }
  if (groups_->rowCount() > 0 && !DBGrid1->currentIndex().isValid())
    DBGrid1->selectionModel()->setCurrentIndex(groups_->index(0, 0),
                                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Gives 0 when no row is current.
int Tf_e_nom::currentGroupFid() const {
  const QModelIndex index = DBGrid1->currentIndex();
  return index.isValid() ? groups_->item(index.row())->data(Qt::UserRole).toInt() : 0;
}

// Sets record_ and the bound fields from one record, so both describe the same item. The Edit
// fields that pair with hidden ones are not touched: a caller that wants them refreshed runs
// editing(false) afterwards.
void Tf_e_nom::showRecord(const GoodsRecord& record) {
  record_ = record;
  const GoodsCardFields shown = GoodsCardFields::fromRecord(record);
  DBEdit2->setText(QString::number(record.FID));
  DBEdit3->setText(record.FKOD);
  DBEdit4->setText(shown.FDESCR);
  DBEdit5->setText(shown.FCENAZ);
  DBEdit6->setText(shown.FCENAR);
  DBEdit8->setText(shown.FKOLUP);
  DBEdit9->setText(shown.FSHKOD);
  DBEdit12->setText(shown.FSROK);
  DBEdit15->setText(shown.FSKIDKA);
  DBEdit16->setText(shown.FMINOST);
  DBEdit17->setText(shown.FEMK);
  DBEdit20->setText(shown.FWEBDESCR);
  DBEdit13->setText(shown.FDATAV);
  DBEdit14->setText(shown.FIZGOT);
  DBEdit18->setText(shown.FCOMMENT);
  DBEdit19->setText(shown.FSHKOD2);
  DBEdit21->setText(shown.FIDIM);
  DBEdit22->setText(shown.FSTATUS);
  e_cenap->setText(shown.FCENAO);
  CheckBox1->setChecked(record.FDEL == 1);
}

// Besides switching the buttons this sets the card's state: currentRecord and barcodeFieldKey take
// a visible BitBtn1 to mean a new item. Extra barcodes are open only to an existing card.
void Tf_e_nom::setChangeMode(bool existing) {
  BitBtn1->setVisible(!existing);
  SpeedButton6->setVisible(existing);
  SpeedButton2->setEnabled(existing);
}

bool Tf_e_nom::loadRecord(const GoodsRecord& record, int sklad) {
  try {
    showRecord(record);
    loadGroups();
    DBEdit10->setText(warehouseName(services_.db(), sklad).value_or(QString()));
    // Set after the name has been read, so a DbError leaves the former key in place.
    skladFid_ = sklad;
  } catch (const shell::DbError& error) {
    say(error.text());
    return false;
  }
  return true;
}

// Fills the card with a fresh record for the given group and warehouse. Returns false, with the
// error shown, when the database fails, and the card is then not brought up.
bool Tf_e_nom::openNew(int group, int sklad) {
  // nextGoodsKey runs while the arguments are being built, before loadRecord's own try block is
  // entered, so its DbError has to be caught here.
  try {
    if (!loadRecord(newGoodsRecord(nextGoodsKey(services_.db()), group, sklad), sklad)) return false;
  } catch (const shell::DbError& error) {
    say(error.text());
    return false;
  }
  setWindowTitle(QStringLiteral("Новый товар"));
  // The same window serves new and existing items, so the lock and the hint that openExisting puts
  // on these three fields must be taken off.
  for (shell::TEdit* price : {Edit1, Edit3, Edit4}) {
    price->setReadOnly(false);
    price->setHint({});
  }
  // A new item starts in pieces, whatever unit the previous card showed.
  ComboBox1->setCurrentText(QStringLiteral("шт."));
  setChangeMode(false);
  coloredit(1);
  moveToGroup(group);
  show();
  // loadRecord has filled the hidden fields only; this carries the new record's values into the
  // fields the user types in.
  editing(false);
  Edit8->setText(record_.FSHKOD);
  return true;
}

// Returns false without a message when the item does not exist, and after a message when reading
// fails. The warehouse shown is the record's own.
bool Tf_e_nom::openExisting(int fid) {
  try {
    const std::optional<GoodsRecord> record = loadGoods(services_.db(), fid);
    if (!record || !loadRecord(*record, record->FSKLAD)) return false;
  } catch (const shell::DbError& error) {
    say(error.text());
    return false;
  }
  const QString hint = services_.messages.mess(kGoodsPage, goods_msg::kPriceHint);
  // Read-only prices also stop Edit1KeyEnter, which tests Edit1 and Edit4 before it works out a
  // retail price.
  for (shell::TEdit* price : {Edit1, Edit3, Edit4}) {
    price->setReadOnly(true);
    price->setHint(hint);
  }
  // These inputs have no pair in editing(), apart from the description, so they are filled from
  // record_ directly.
  e_fsrok->setText(record_.FSROK);
  Memo_descr->setPlainText(record_.FWEBDESCR);
  ComboBox1->setCurrentText(record_.FIZM);
  ComboBox2->setCurrentText(record_.FSTRANA);
  moveToGroup(record_.FGROUP);
  setChangeMode(true);
  editing(false);
  show();
  return true;
}

// Copies the paired fields one way or the other. With toRecord the typed text goes to the hidden
// fields trimmed but otherwise as it stands; without it the figures pass through shownNumber on
// their way to the screen. DB_change needs the first direction before a save, the open methods
// need the second after a load.
void Tf_e_nom::editing(bool toRecord) {
  const std::initializer_list<std::pair<shell::TDBEdit*, shell::TEdit*>> pairs = {
      {DBEdit4, Edit2}, {DBEdit5, Edit3},  {DBEdit6, Edit4}, {DBEdit15, Edit5},
      {DBEdit8, Edit6}, {DBEdit16, Edit7}, {DBEdit9, Edit8}};
  for (auto [bound, plain] : pairs) {
    if (toRecord)
      bound->setText(plain->text().trimmed());
    else if (plain == Edit2 || plain == Edit8)  // the name and the barcode are texts
      plain->setText(bound->text().trimmed());
    else  // the prices and figures as the grids show them; both separators are read back
      plain->setText(shell::shownNumber(bound->text().trimmed()));
  }
  if (toRecord)
    DBEdit20->setText(Memo_descr->toPlainText().trimmed());
  else
    Memo_descr->setPlainText(DBEdit20->text().trimmed());
}

// Mode 1 paints the listed fields green; another value paints them grey and includes the
// manufacturer field.
void Tf_e_nom::coloredit(int mode) {
  const QString colour = mode == 1 ? QStringLiteral("#C0DCC0") : QStringLiteral("#C0C0C0");
  QList<QWidget*> fields = {DBEdit3, DBEdit4, DBEdit5,  DBEdit6,  ComboBox1,
                            DBEdit8, DBEdit9, DBEdit12, DBEdit13, ComboBox2};
  if (mode != 1) fields << DBEdit14;
  for (QWidget* field : fields) field->setStyleSheet(QStringLiteral("background-color: %1;").arg(colour));
}

// Takes the name, prices, figures and barcode from the Edit fields, not from their hidden twins,
// so unsaved typing counts. FEMK is the exception, since DBEdit17 is its only field. The texts are
// passed on untrimmed.
GoodsCardFields Tf_e_nom::cardFields() const {
  GoodsCardFields fields;
  fields.FDESCR = Edit2->text();
  fields.FCENAZ = Edit3->text();
  fields.FCENAR = Edit4->text();
  fields.FSKIDKA = Edit5->text();
  fields.FKOLUP = Edit6->text();
  fields.FMINOST = Edit7->text();
  fields.FSHKOD = Edit8->text();
  fields.FIZGOT = DBEdit14->text();
  fields.FSTRANA = ComboBox2->currentText();
  fields.FIZM = ComboBox1->currentText();
  fields.FDATAV = DBEdit13->text();
  fields.FSHKOD2 = DBEdit19->text();
  fields.FSROK = e_fsrok->text();
  fields.FCOMMENT = DBEdit18->text();
  fields.FWEBDESCR = Memo_descr->toPlainText();
  fields.FEMK = DBEdit17->text();
  fields.FCENAO = e_cenap->text();
  fields.FIDIM = DBEdit21->text();
  fields.FSTATUS = DBEdit22->text();
  return fields;
}

// Builds a record from the card as it stands on screen, for printing a label before the item is
// saved. If the fields do not make a valid record, the last loaded or saved one is returned. The
// key and the code come from record_ in either case.
GoodsRecord Tf_e_nom::currentRecord() const {
  GoodsSaveContext context;
  // isVisibleTo tells whether the button would show once the card does; isVisible would be false
  // for a hidden card and make a new item look like an existing one.
  context.isNew = BitBtn1->isVisibleTo(const_cast<Tf_e_nom*>(this));
  context.fid = record_.FID;
  context.groupFid = currentGroupFid();
  context.skladFid = skladFid_;
  const GoodsBuild built = buildGoodsRecord(cardFields(), context, record_);
  if (!built.ok) return record_;
  GoodsRecord record = built.record;
  record.FID = record_.FID;
  record.FKOD = record_.FKOD;
  return record;
}

// A set hook takes the place of the dialog. In the dialog only Yes counts as consent, so closing
// it otherwise means no.
bool Tf_e_nom::ask(const QString& caption, const QString& text) {
  if (hooks.ask) return hooks.ask(caption, text);
  return shell::askYesNo(this, caption, text) == shell::Answer::Yes;
}

// Saves the card, as a new item or as a change. The context carries what the fields do not hold:
// keys, settings, the user's name and the state of the goods list. On failure the card stays open
// in its present mode with the typed values.
void Tf_e_nom::DB_change(bool isNew) {
  const QModelIndex group = DBGrid1->currentIndex();
  GoodsSaveContext context;
  context.isNew = isNew;
  context.fid = record_.FID;
  context.codeField = DBEdit3->text();
  // Without a current row both the group's key and its warehouse are 0.
  context.groupFid = group.isValid() ? groups_->item(group.row())->data(Qt::UserRole).toInt() : 0;
  context.groupSklad = group.isValid() ? groups_->item(group.row())->data(Qt::UserRole + 1).toInt() : 0;
  context.skladFid = skladFid_;
  context.farm = services_.settings.farm;
  context.userName = services_.session.user_name;
  context.showNewInList = chbx_nt->isChecked();
  context.goodsCurFid = goodsCurFid;
  context.goodsEditFid = goodsEditFid;
  // Lets the save routine put a question to the user in the middle of its work. The callback uses
  // this card, so it must not be kept beyond the card's life.
  context.askWarehouseMismatch = [this](const QString& question) { return ask(QString(), question); };
  editing(true);
  // The qualified name is needed: plain DB_change would find this method instead of the free
  // function.
  const GoodsSaveResult result = catalog::DB_change(services_, cardFields(), context);
  if (!result.ok()) {
    // A result that is not ok may come without a text; the save then ends silently.
    if (!result.message.isEmpty()) say(result.message);
    return;
  }
  showRecord(result.saved);
  // A stored new item is an existing one from here on, so a second save changes it instead of
  // inserting it again.
  setChangeMode(true);
  if (hooks.refreshGoodsLists)
    hooks.refreshGoodsLists({goodsListStatement(goodsListSql), result.listLocateFid, result.pickerLocateFid, false});
  // The statement serves one refresh; closing() then starts from an empty one unless it has been
  // set again.
  goodsListSql.clear();
  // Yes hides the card without a close event, so closing() does not run and its refresh is not
  // sent. Otherwise the barcode is focused and selected, and the next input replaces it.
  if (ask(QString(), result.question)) {
    hide();
    return;
  }
  Edit8->setFocus();
  Edit8->selectAll();
}

// Works out the retail price from the purchase price in DBEdit5, which follows Edit3 each time
// that field loses focus, and from the mark-up in Edit1. The hidden field gets the full result and
// Edit4 a text made from two decimals; a save reads Edit4.
void Tf_e_nom::Edit1KeyEnter() {
  // An existing item's prices are locked: they change by repricing only.
  if (Edit1->isReadOnly() || Edit4->isReadOnly()) return;
  const std::optional<shell::Currency> retail =
      retailFromMarkup(DBEdit5->text(), Edit1->text(), Ch_okrug->isChecked(), services_.settings.mydelimitter);
  if (!retail) return;  // a mark-up that is not a whole number changes nothing
  DBEdit6->setText(retail->toString());
  Edit4->setText(shell::shownNumber(retail->toString(2)));
  Edit4->setFocus();
}

void Tf_e_nom::DBEdit6KeyEnter() {
  const std::optional<int> markup = markupFromRetail(DBEdit6->text(), DBEdit5->text(), services_.settings.mydelimitter);
  if (markup) Edit1->setText(QString::number(*markup));
}

// Looks the barcode up among the extra barcodes. One that is taken is reported with its owner's
// code, and DBEdit9 keeps its former value; a free one is copied into DBEdit9.
void Tf_e_nom::Edit8KeyEnter() {
  // The field's text is what is stored and searched, whatever was typed before.
  const QString barcode = Edit8->text().trimmed();
  QString owner;
  try {
    owner = extraBarcodeOwner(services_.db(), barcode);
  } catch (const shell::DbError& error) {
    say(error.text());
    return;
  }
  if (!owner.isEmpty()) {
    say(QStringLiteral("Штрихкод занят в списке дополнительных штрихкодов товаром с кодом ") + owner);
    return;
  }
  DBEdit9->setText(barcode);
}

// Warns of goods found for this barcode and changes nothing. It does nothing for an empty barcode,
// with the farm setting, or until barcodeEdited_ has been set.
void Tf_e_nom::Edit8Exit() {
  const QString barcode = Edit8->text().trimmed();
  if (!barcodeEdited_ || barcode.isEmpty() || services_.settings.farm) return;
  try {
    const QString code = goodsCodeWithBarcodePrefix(services_.db(), barcode, record_.FID);
    if (!code.isEmpty()) say(services_.messages.mess(kGoodformPage, goodform::kBarcodeWarning) + code);
  } catch (const shell::DbError& error) {
    say(error.text());
  }
}

void Tf_e_nom::SpeedButton1Click() {
  if (!ask(services_.messages.mess(kGoodformPage, goodform::kEan13Caption),
           services_.messages.mess(kGoodformPage, goodform::kEan13Question)))
    return;
  const NewEan13 made = createEan13(services_.db(), DBEdit3->text());
  if (!made.ok) {
    say(made.error);
    return;
  }
  // Both fields must get the new code: the save reads Edit8, while SpeedButton2Click fills Edit8
  // from DBEdit9.
  DBEdit9->setText(made.barcode);
  Edit8->setText(made.barcode);
}

void Tf_e_nom::SpeedButton2Click() {
  if (hooks.openExtraBarcodes) hooks.openExtraBarcodes(this, record_.FKOD.trimmed());
  // Brings back the barcode held in DBEdit9, so text in Edit8 that was not confirmed with Enter is
  // replaced.
  Edit8->setText(DBEdit9->text().trimmed());
}

void Tf_e_nom::SpeedButton3Click() {
  if (hooks.openPictures) hooks.openPictures(this, DBEdit3->text().trimmed());
}

// Prints a label through a data source of one row, filled from currentRecord, so unsaved changes
// appear on it.
void Tf_e_nom::btn_cennik1Click() {
  const QString path = shell::resolveProgramPath(QString::fromLatin1(kLabelTemplate));
  reports::Report label;
  reports::DataSource source;
  source.name = QStringLiteral("SQL_adtovar");
  for (const QString& column : goodsColumns()) source.fields << column.toUpper();
  const GoodsRecord r = currentRecord();
  // Values match columns by position, in the order of goodsColumns(). A column added there needs
  // its value at the same place here, or the later ones shift to wrong names. An absent FIDIM goes
  // in as an empty QVariant.
  source.rows.append({r.FID,
                      r.FKOD,
                      r.FGROUP,
                      r.FDESCR,
                      r.FIZM,
                      r.FKOLUP.toDouble(),
                      r.FDATAV,
                      r.FSTRANA,
                      r.FSHKOD,
                      r.FIZGOT,
                      r.FSROK,
                      r.FCENAR.toDouble(),
                      r.FCENAZ.toDouble(),
                      r.FUD,
                      r.FSHKOD2,
                      r.FSKLAD,
                      r.FSKIDKA.toDouble(),
                      r.FMINOST.toDouble(),
                      r.FEMK.toDouble(),
                      r.FCOMMENT,
                      r.FDEL,
                      r.FOST.toDouble(),
                      r.FCENAO.toDouble(),
                      r.FWEBDESCR,
                      r.FIDIM ? QVariant(*r.FIDIM) : QVariant(),
                      r.FSTATUS});
  label.setDataSource(source);
  label.setMasterSource(source.name);
  reports::PreparedReport prepared;
  reports::ReportError error;
  // prepare runs only if the template was loaded. Both failures share one message, and error tells
  // them apart when the file exists.
  if (!label.loadFromFile(path, &error) || !label.prepare(&prepared, &error)) {
    // A file that is there but cannot be read or filled says where it fails.
    const QString reason = QFileInfo::exists(path) ? QLatin1Char('\n') + error.text() : QString();
    say(QStringLiteral("Отсутствует шаблон для печати - ") + path + reason);
    return;
  }
  reports::showPrepared(prepared, hooks.previewLabel, this);
}

void Tf_e_nom::btn_cennikClick() {
  // A missing hook is replaced by a function that answers false, so addToPriceTagList has
  // something to call in either case.
  const PriceTagAdd result = addToPriceTagList(
      DBEdit3->text(), hooks.addToPriceTags ? hooks.addToPriceTags : [](const QString&) { return false; });
  if (!result.message.isEmpty()) say(result.message);
}

void Tf_e_nom::MenuItem1Click() {
  // Created at the first use and kept for later ones. It works on the card's own group model,
  // selection and type-ahead state, so the choice is shared with DBGrid1.
  if (!extGroup_) extGroup_ = new Tf_ext_group(environment(), this);  // a window of its own, owned by the card
  extGroup_->showFor(groups_, DBGrid1->selectionModel(), &typeAhead_, this);
}

void Tf_e_nom::MenuItem2Click() {
  if (hooks.openSizes) hooks.openSizes(this, DBEdit3->text(), Edit2->text());
}

void Tf_e_nom::DBEdit10Click() {
  // The click has no effect unless the msklad setting is on and a picker has been set.
  if (!services_.settings.msklad || !warehousePicker_) return;
  warehousePicker_->showForCaller(kCardWarehouseCaller, this);
}

void Tf_e_nom::DBEdit14DblClick() {
  if (!hooks.openManufacturerPicker) return;
  // The chosen name comes back through the callback, which writes to this card; the card must
  // still exist when it is called.
  hooks.openManufacturerPicker(this, DBEdit14->text().trimmed(),
                               [this](const QString& name) { DBEdit14->setText(name.trimmed()); });
}

// Sends the goods lists a last refresh, with the final flag true where DB_change passes false. An
// empty DBEdit2, as before the first load, gives 0 as the key to go to.
void Tf_e_nom::closing() {
  if (hooks.refreshGoodsLists) {
    const QString key = DBEdit2->text().trimmed();
    hooks.refreshGoodsLists({goodsListStatement(goodsListSql), key.isEmpty() ? 0 : key.toInt(), record_.FID, true});
  }
  goodsListSql.clear();
}

void Tf_e_nom::SpeedButton5Click() { close(); }

void Tf_e_nom::closeEvent(QCloseEvent* event) {
  closing();
  // The group window is separate from the card and would otherwise stay on screen after it.
  if (extGroup_) extGroup_->hide();
  FormBase::closeEvent(event);
}

// Returns true when the key is used up here. Keys without one printable character go to the field,
// and so do characters for which numberKey gives no replacement. A replacement is inserted at the
// cursor, or dropped when the field is read-only.
bool Tf_e_nom::numberFieldKey(QWidget* field, QKeyEvent* event) {
  const QString typed = event->text();
  if (typed.size() != 1 || !typed.at(0).isPrint()) return false;  // Backspace, Enter, arrows pass
  // The exclamation mark moves to the barcode field from each number field except the mark-up,
  // where it goes on to numberKey like other characters.
  if (typed == u"!" && field != Edit1) {
    Edit8->setFocus();
    return true;
  }
  const std::optional<QChar> replaced = numberKey(typed.at(0), services_.settings.mydelimitter);
  if (!replaced) return false;
  if (auto* edit = qobject_cast<QLineEdit*>(field); edit && !edit->isReadOnly()) edit->insert(QString(*replaced));
  return true;
}

// Handles the keys that Edit8 and e_fsrok have in common and returns true for those it uses up.
bool Tf_e_nom::barcodeFieldKey(QKeyEvent* event) {
  const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
  if (isEnter(event) && ctrl) {
    // Ctrl+Enter saves changes only: it needs rights of 5 or more and a card that is not new. The
    // key is used up even when nothing is saved.
    if (services_.session.rights >= 5 && !BitBtn1->isVisibleTo(this)) DB_change(false);
    return true;
  }
  if (event->key() == Qt::Key_F3) {
    const QString port = services_.settings.comport.trimmed();
    // An empty port and COM0 both count as no scanner, so F3 then does nothing.
    if (!port.isEmpty() && port != u"COM0" && hooks.restartScanner) hooks.restartScanner(port);
    return true;
  }
  return false;
}

// Returning true keeps an event from its widget, false lets it through. Key presses are settled in
// the first block, where order matters: Enter in Edit1 must be caught before the number fields,
// because numberFieldKey lets Enter pass. Focus and mouse events are acted on and then handed to
// the base class.
bool Tf_e_nom::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == Edit8 || watched == e_fsrok) {
      if (barcodeFieldKey(key)) return true;
      // Checks the barcode but does not use up the key, so the field still receives its Enter.
      if (watched == Edit8 && isEnter(key)) Edit8KeyEnter();
      return false;
    }
    if (watched == DBGrid1) {
      if (key->text() == u"!") {
        Edit8->setFocus();
        return true;
      }
      return typeAhead_.keyPressed(key, DBGrid1);
    }
    if (watched == Edit1 && isEnter(key)) {
      Edit1KeyEnter();
      return true;
    }
    if (watched == DBEdit6 && isEnter(key)) {
      DBEdit6KeyEnter();
      return true;
    }
    if (watched == DBEdit21 || watched == DBEdit22) {
      const QString typed = key->text();
      if (typed.size() != 1 || !typed.at(0).isPrint() || typed == u" ") return false;
      // isDigit accepts digits of other scripts as well, so the code must also be below 128. The
      // shop key takes 0 to 9, the status 0 or 1; another printable character is entered as 0, so
      // typing 5 in DBEdit22 gives 0.
      const bool pass = watched == DBEdit21 ? (typed.at(0).isDigit() && typed.at(0).unicode() < 128)
                                            : (typed == u"0" || typed == u"1");
      if (pass) return false;
      static_cast<QLineEdit*>(watched)->insert(QStringLiteral("0"));
      return true;
    }
    if (watched == Edit1 || watched == Edit3 || watched == Edit4 || watched == Edit5 || watched == Edit6 ||
        watched == Edit7 || watched == e_cenap || watched == DBEdit5)
      return numberFieldKey(widget, key);
    if (key->text() == u"!" && watched != DBEdit10) {
      Edit8->setFocus();
      return true;
    }
    return false;
  }
  if (event->type() == QEvent::FocusOut) {
    if (watched == Edit8) Edit8Exit();
    // Keeps the hidden purchase price up to date, since Edit1KeyEnter calculates from DBEdit5.
    if (watched == Edit3) DBEdit5->setText(Edit3->text());
    if (watched == DBEdit14 || watched == DBEdit18 || watched == DBEdit4 || watched == DBEdit13 ||
        watched == DBEdit19 || watched == DBEdit17)
      fieldTrimmed_ = false;
  }
  if (event->type() == QEvent::MouseButtonPress) {
    if (watched == DBEdit10) DBEdit10Click();
    // Trims at the first click only. setText moves the cursor, so doing it at each click would
    // disturb editing; leaving a field clears the flag for the next visit.
    if (!fieldTrimmed_ && (watched == DBEdit14 || watched == DBEdit18 || watched == DBEdit4)) {
      auto* edit = static_cast<QLineEdit*>(watched);
      edit->setText(edit->text().trimmed());
      fieldTrimmed_ = true;
    }
  }
  // Done at the release because the press itself places the cursor and would undo the selection.
  // The next input then replaces the whole barcode.
  if (event->type() == QEvent::MouseButtonRelease && watched == Edit8) Edit8->selectAll();
  if (event->type() == QEvent::MouseButtonDblClick && watched == DBEdit14) DBEdit14DblClick();
  return FormBase::eventFilter(watched, event);
}

}  // namespace catalog

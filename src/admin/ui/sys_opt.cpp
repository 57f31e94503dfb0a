/*
 * Builds the system settings window in code: six tabs of controls, the file dialogs, the layout
 * and the first filling of the fields. The constructor calls one build method per tab, and these
 * register their controls by name through add(), so that later code can find them with component()
 * or componentObject(). Because of these lookups the tabs and dialogs have to exist before
 * anything is fetched by name, and sys_init() runs after all of them. Names must therefore match
 * exactly between the place that creates a control and the place that looks it up.
 */
#include "admin/ui/sys_opt.h"

#include "shell/program_folder.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace admin {

namespace {

// For captions, which hold Cyrillic text in UTF-8. Component names are plain ASCII and go through
// fromLatin1(), which would garble a caption.
QString s(const char* text) { return QString::fromUtf8(text); }

// A tab page that scrolls when the window is smaller than its controls.
QGridLayout* addPage(QTabWidget* tabs, const QString& caption) {
  // Ownership runs down the chain: the tab widget takes the scroll area, the scroll area takes the
  // page, and the page owns the returned grid. Callers only fill the grid and must not delete it.
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  // Keeps the controls at their natural size in the top left corner instead of spreading them over
  // a large page.
  grid->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  scroll->setWidget(page);
  tabs->addTab(scroll, caption);
  return grid;
}

// The box takes over the layout and becomes the parent of the widgets in it, so a layout built
// without a parent may be passed straight in.
QGroupBox* group(const QString& caption, QLayout* layout) {
  auto* box = new QGroupBox(caption);
  box->setLayout(layout);
  return box;
}

}  // namespace

// Names of the buttons the constructor switches off once the tabs are built. They must equal the
// names given to add() in buildDatabaseTab() and buildFtpTab(). The list is built on the first
// call and shared after that.
const QStringList& Tf_sys::serviceButtons() {
  static const QStringList buttons = {
      // maintenance
      "SpeedButton2", "SpeedButton36", "SpeedButton3", "SpeedButton45", "SpeedButton9", "SpeedButton42",
      // the FTP test downloads
      "btn_getmyftpfile", "btn_getftpfile"};
  return buttons;
}

// The range has to come before the value, because a new QSpinBox only accepts 0 to 99. I_KKMv with
// 500 to 2000 and value 700 would otherwise be clamped to 99 and then raised to 500.
QSpinBox* Tf_sys::spin(const QString& name, int minimum, int maximum, int value) {
  auto* box = add<QSpinBox>(name);
  box->setRange(minimum, maximum);
  box->setValue(value);
  return box;
}

// The order matters: the tabs create the controls, the dialogs follow, then the service buttons
// are switched off, the handlers are wired and the fields are filled last. Moving a lookup by name
// ahead of the part that creates the control would leave it with nothing to find.
Tf_sys::Tf_sys(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : FormBase(environment, parent), services_(services) {
  setWindowTitle(QStringLiteral("Системные настройки"));
  resize(1000, 650);
  PageControl1 = add<QTabWidget>(QStringLiteral("PageControl1"));
  buildModesTab();
  buildTemplatesTab();
  buildConstantsTab();
  buildDatabaseTab();
  buildHardwareTab();
  buildFtpTab();
  PageControl1->setCurrentIndex(0);

  SpeedButton4 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton4"), QStringLiteral("Сохранить настройки"));
  SpeedButton8 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton8"), QStringLiteral("Закрыть"));
  // Outside the tabs and hidden: the second firm and warehouse.
  auto* edit26 = add<shell::TEdit>(QStringLiteral("Edit26"));
  auto* edit27 = add<shell::TEdit>(QStringLiteral("Edit27"));
  edit26->setReadOnly(true);
  edit27->setReadOnly(true);
  edit26->setEnabled(false);
  edit27->setEnabled(false);
  // The two fields are in no layout, so nothing would place them if they were shown.
  edit26->hide();
  edit27->hide();

  for (const PickerDialog kind : {PickerDialog::Template, PickerDialog::DatabaseFile, PickerDialog::WarrantyText,
                                  PickerDialog::Picture, PickerDialog::FileToSend}) {
    // Name, filter and title of these five dialogs come from pickerDialogSpec(). OpenDialog3 and
    // OpenDialog4 are fetched by name below without being added explicitly, so the specs have to
    // supply those two names.
    const PickerDialogSpec spec = pickerDialogSpec(kind);
    add<shell::TOpenDialog>(spec.name, spec.filter, spec.title);
  }
  // These two have no picker spec and are created with neither filter nor title.
  add<shell::TOpenDialog>(QStringLiteral("OpenDialog5"));
  add<shell::TOpenDialog>(QStringLiteral("OpenDialog1"));
  OpenDialog3 = component<shell::TOpenDialog>(u"OpenDialog3");
  // The folder name is appended without a separator, so programFolder() has to end with one. The
  // same path is the start folder of OpenDialog3 and the text of Label87, which
  // buildTemplatesTab() has already created.
  const QString forms = shell::programFolder() + QStringLiteral("forms");
  OpenDialog3->setInitialDir(forms);
  component<shell::TOpenDialog>(u"OpenDialog4")->setInitialDir(shell::programFolder());
  component<shell::TOpenDialog>(u"OpenDialog5")->setInitialDir(shell::programFolder());
  Label87->setText(forms);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(SpeedButton4);
  buttons->addStretch();
  buttons->addWidget(SpeedButton8);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PageControl1);
  layout->addLayout(buttons);

  // Needs all tabs in place, as SpeedButton42 is made by the last of them. A name that matches no
  // button is skipped without notice, so after renaming a button check the list too, or it stays
  // enabled.
  for (const QString& name : serviceButtons())
    if (auto* button = qobject_cast<QAbstractButton*>(componentObject(name))) button->setEnabled(false);

  wireHandlers();
  wirePickers();
  wireTools();
  registerCallers();
  connect(SpeedButton4, &QToolButton::clicked, this, &Tf_sys::SpeedButton4Click);
  connect(SpeedButton8, &QToolButton::clicked, this, &Tf_sys::SpeedButton8Click);
  created();
  // At creation the main window has already reported a missing connection.
  const bool quiet = filling_;
  // The flag is up only while sys_init() fills the fields. The value it had before is put back,
  // not a plain false, so a filling already in progress would keep its state.
  filling_ = true;
  sys_init();
  filling_ = quiet;
  publish();
}

void Tf_sys::buildModesTab() {
  QGridLayout* grid = addPage(PageControl1, QStringLiteral("Режимы"));
  int row = 0;
  // The boxes come from a table, so a new mode is added there and not here. Hidden ones are
  // created as well, with their design state, so they can still be found by name and hold a value.
  for (const CheckBoxSetting& box : modeCheckBoxes()) {
    auto* check = add<shell::TCheckBox>(QString::fromLatin1(box.control), s(box.caption));
    check->setChecked(box.designChecked);
    if (box.hidden) {
      check->hide();
      continue;
    }
    grid->addWidget(check, row / 2, row % 2);
    ++row;
  }
}

void Tf_sys::buildTemplatesTab() {
  QGridLayout* grid = addPage(PageControl1, QStringLiteral("Шаблоны печати"));
  // One line of the tab: the component name of the path field, the caption before it and the
  // component name of the "..." button after it.
  struct Row {
    const char* edit;
    const char* label;
    const char* button;
  };
  // The array order is the order on screen and does not follow the numbers in the names: Edit21
  // stands before Edit20. Moving a line here moves only its place in the tab.
  const Row rows[] = {
      {"Edit15", "Приходная накладная", "SpeedButton14"},
      {"Edit16", "Ценник большой", "SpeedButton21"},
      {"Edit17", "Приходный ордер", "SpeedButton15"},
      {"Edit18", "Расходный ордер", "SpeedButton18"},
      {"Edit19", "Расходная накладная", "SpeedButton17"},
      {"Edit21", "Товарный чек/Чек кассы", "SpeedButton23"},
      {"Edit20", "Номенклатура товара", "SpeedButton25"},
      {"Edit23", "Ш.код  бонусной карты", "SpeedButton16"},
      {"Edit25", "Ревизия", "SpeedButton24"},
      {"Edit28", "Отчет \"Остатки\"", "SpeedButton19"},
      {"Edit29", "Отчет \"Реестр операций\"", "SpeedButton27"},
      {"Edit30", "Прайс-лист", "SpeedButton20"},
      {"Edit33", "Этикетка(ш.код)", "SpeedButton26"},
      {"Edit34", "Ценник малый", "SpeedButton22"},
      {"Edit40", "Счет- фактура", "SpeedButton37"},
      {"Edit44", "Счет", "SpeedButton38"},
      {"Edit47", "Чек кассы услуг", "SpeedButton41"},
      {"Edit52", "Этикетка фасовки", "SpeedButton46"},
  };
  int line = 0;
  for (const Row& row : rows) {
    auto* edit = add<shell::TEdit>(QString::fromLatin1(row.edit));
    // The user cannot type into the field; its text changes only from code.
    edit->setReadOnly(true);
    edit->setMinimumWidth(420);
    auto* button = add<shell::TSpeedButton>(QString::fromLatin1(row.button), QStringLiteral("..."));
    grid->addWidget(new QLabel(s(row.label)), line, 0);
    grid->addWidget(edit, line, 1);
    grid->addWidget(button, line, 2);
    // Only this line has a fourth cell, for the button that goes back to the default. The
    // comparison is by component name, so it still holds if the lines are reordered.
    if (qstrcmp(row.edit, "Edit44") == 0)
      grid->addWidget(add<shell::TSpeedButton>(QStringLiteral("SpeedButton39"), QStringLiteral("По умолчанию")), line,
                      3);
    ++line;
  }
  Label87 = add<shell::TLabel>(QStringLiteral("Label87"));
  // `line` is now one past the last template, so the label lies below the table. It spans four
  // columns to cover the extra button's column as well.
  grid->addWidget(Label87, line, 0, 1, 4);
}

void Tf_sys::buildConstantsTab() {
  QGridLayout* grid = addPage(PageControl1, QStringLiteral("Константы"));
  // For fields bound to data: a TDBEdit instead of the TEdit made by the helper below.
  auto readOnly = [this](const char* name) {
    auto* edit = add<shell::TDBEdit>(QString::fromLatin1(name));
    edit->setReadOnly(true);
    return edit;
  };
  auto edit = [this](const char* name, bool readOnlyField = false) {
    auto* field = add<shell::TEdit>(QString::fromLatin1(name));
    field->setReadOnly(readOnlyField);
    return field;
  };
  // group() takes a layout, so a lone widget is wrapped in one.
  auto single = [](QWidget* widget) {
    auto* layout = new QHBoxLayout;
    layout->addWidget(widget);
    return layout;
  };
  // Creates and registers the button itself; the field has to exist already. The returned layout
  // has no parent until group() or addLayout() takes it.
  auto withButton = [this](QWidget* field, const char* button, const QString& caption = QStringLiteral("...")) {
    auto* layout = new QHBoxLayout;
    layout->addWidget(field);
    layout->addWidget(add<shell::TSpeedButton>(QString::fromLatin1(button), caption));
    return layout;
  };

  int line = 0;
  // The groups are laid in pairs: the left one uses `line` as it is, the right one goes to column
  // 1 and advances it. A group added on one side only has to keep this rhythm, or later groups
  // land in occupied cells.
  grid->addWidget(group(QStringLiteral("Фирма"), single(readOnly("DBEdit1"))), line, 0);
  grid->addWidget(group(QStringLiteral("Склад"), single(readOnly("DBEdit2"))), line++, 1);
  grid->addWidget(group(QStringLiteral("Основной покупатель"), single(readOnly("DBEdit3"))), line, 0);
  grid->addWidget(group(QStringLiteral("Основной клиент"), single(edit("Edit41", true))), line++, 1);
  grid->addWidget(group(QStringLiteral("Фирма (наша)"), single(edit("Edit42", true))), line, 0);
  grid->addWidget(group(QStringLiteral("Шапка прайса"), single(edit("Edit43"))), line++, 1);
  grid->addWidget(group(QStringLiteral("Картинка на мониторе"), withButton(edit("Edit22", true), "SpeedButton40")),
                  line, 0);
  {
    auto* layout = withButton(edit("e_obmen_folder", true), "BitBtn3");
    grid->addWidget(group(QStringLiteral("Кассовый чек через файл обмена"), layout), line++, 1);
  }
  {
    auto* layout = new QHBoxLayout;
    layout->addWidget(edit("Edit9"));
    layout->addWidget(edit("Edit45"));
    grid->addWidget(group(QStringLiteral("Основание для формы продажи (по умолчанию)"), layout), line, 0);
  }
  {
    auto* layout = new QHBoxLayout;
    auto* delimiter = edit("e_delimiter");
    // The separator is a single character, so longer input is cut off at the field.
    delimiter->setMaxLength(1);
    layout->addWidget(delimiter);
    layout->addWidget(add<shell::TRadioGroup>(QStringLiteral("rg_delimiter"), QString(), delimiterItems()));
    grid->addWidget(group(QStringLiteral("Разделитель дробной части"), layout), line++, 1);
  }
  {
    auto* layout = new QGridLayout;
    layout->addWidget(new QLabel(QStringLiteral("Округление сумм \"по умолчанию\"")), 0, 0);
    layout->addWidget(spin(QStringLiteral("SpinEdit1"), 0, 2, 2), 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("Процент \"накрутки\"")), 1, 0);
    layout->addWidget(spin(QStringLiteral("SpinEdit5"), 0, 1000, 30), 1, 1);
    // This spin box has no label of its own; the caption of the button beside it says what the
    // number is for. It runs from 0 to 30 and starts at 5.
    layout->addWidget(spin(QStringLiteral("SpinEdit9"), 0, 30, 5), 2, 0);
    layout->addWidget(
        add<shell::TBitBtn>(QStringLiteral("BitBtn2"), QStringLiteral("Установить предел скидки ВСЕЙ номенклатуре")), 2,
        1);
    layout->addWidget(
        add<shell::TCheckBox>(QStringLiteral("chbx_okrug_rub"), QStringLiteral("Округление до рубля при продаже")), 3,
        0, 1, 2);
    layout->addWidget(add<shell::TCheckBox>(QStringLiteral("chbx_beznal"), QStringLiteral("Приоритет безналу")), 4, 0,
                      1, 2);
    grid->addWidget(group(QStringLiteral("Суммы"), layout), line, 0);
  }
  {
    auto* layout = new QGridLayout;
    layout->addWidget(add<shell::TComboBox>(QStringLiteral("cb_nds"), shell::SettingsFormValues::vatItems()), 0, 0);
    layout->addWidget(add<shell::TCheckBox>(QStringLiteral("Chbx_nds_sale"), QStringLiteral("продажа с НДС")), 0, 1);
    // The two captions stand above their controls here, not before them: the label in row 1
    // belongs to the control in row 2 of the same column.
    layout->addWidget(new QLabel(QStringLiteral("СНО")), 1, 0);
    layout->addWidget(add<shell::TComboBox>(QStringLiteral("cb_sno"), taxSystemItems()), 2, 0);
    layout->addWidget(new QLabel(QStringLiteral("Секция")), 1, 1);
    layout->addWidget(spin(QStringLiteral("se_otdel"), 1, 99, 1), 2, 1);
    grid->addWidget(group(QStringLiteral("НДС"), layout), line++, 1);
  }
  {
    auto* layout = new QGridLayout;
    layout->addWidget(new QLabel(QStringLiteral("Архив БД")), 0, 0);
    layout->addLayout(withButton(edit("Edit32", true), "SpeedButton29"), 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("Z-отчет")), 1, 0);
    layout->addLayout(withButton(edit("Edit35", true), "SpeedButton30"), 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("Гарантийные обязательства")), 2, 0);
    layout->addLayout(withButton(edit("Edit10", true), "SpeedButton31"), 2, 1);
    layout->addWidget(new QLabel(QStringLiteral("Папка обмена (ftp и т.п.)")), 3, 0);
    layout->addLayout(withButton(edit("Edit12", true), "SpeedButton32"), 3, 1);
    grid->addWidget(group(QStringLiteral("Папки и файлы"), layout), line, 0);
  }
  {
    auto* layout = new QGridLayout;
    FileListBox1 = add<QListWidget>(QStringLiteral("FileListBox1"));
    FileListBox1->setMaximumHeight(120);
    // The list spans four rows, so the four buttons stack beside it, one to a row.
    layout->addWidget(FileListBox1, 0, 0, 4, 1);
    SpeedButton13 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton13"), QStringLiteral("Прослушать"));
    // The list is still empty at this point, so there is nothing to play.
    SpeedButton13->setEnabled(false);
    layout->addWidget(SpeedButton13, 0, 1);
    layout->addWidget(add<shell::TSpeedButton>(QStringLiteral("SpeedButton33"), QStringLiteral("Предупреждение")), 1,
                      1);
    layout->addWidget(add<shell::TSpeedButton>(QStringLiteral("SpeedButton34"), QStringLiteral("Ошибка")), 2, 1);
    layout->addWidget(add<shell::TSpeedButton>(QStringLiteral("SpeedButton35"), QStringLiteral("Норма")), 3, 1);
    grid->addWidget(group(QStringLiteral("Выбор звука  в папке sounds"), layout), line++, 1);
  }
  {
    auto* layout = new QHBoxLayout;
    auto* restore = add<shell::TSpeedButton>(QStringLiteral("SpeedButton11"), QStringLiteral("Восстановить из БД"));
    // The two buttons work in opposite directions, and the tooltips tell them apart: this one
    // overwrites the settings file from the database table, the next one writes the settings into
    // it.
    restore->setToolTip(
        QStringLiteral("Восстановить файл настроек (derado7re.ini) из таблицы БД. Применяется если "
                       "файл поврежден"));
    auto* copy = add<shell::TSpeedButton>(QStringLiteral("SpeedButton12"), QStringLiteral("Записать в БД"));
    copy->setToolTip(QStringLiteral("Сохранить настройки в таблицу базы данных"));
    layout->addWidget(copy);
    layout->addWidget(restore);
    grid->addWidget(group(QStringLiteral("Копия настроек"), layout), line, 0);
  }
  // Set before listSounds(), which takes no folder as an argument, and after FileListBox1 has been
  // created.
  soundsFolder_ = shell::programFolder() + QStringLiteral("sounds");
  listSounds();
}

void Tf_sys::buildDatabaseTab() {
  QGridLayout* grid = addPage(PageControl1, QStringLiteral("База данных"));
  // The name is ASCII and the caption UTF-8, hence the two different conversions.
  auto button = [this](const char* name, const char* caption) {
    return add<shell::TSpeedButton>(QString::fromLatin1(name), s(caption));
  };
  int line = 0;
  grid->addWidget(new QLabel(QStringLiteral("Полное имя текущей  БД на сервере")), line++, 0, 1, 3);
  auto* database = add<shell::TEdit>(QStringLiteral("e_folder_db"));
  // Shows the database in use; the host and the password below can be edited.
  database->setReadOnly(true);
  grid->addWidget(database, line++, 0, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("IP (или имя) хоста (сервера)")), line, 0);
  grid->addWidget(add<shell::TEdit>(QStringLiteral("Edit13")), line++, 1);
  grid->addWidget(new QLabel(QStringLiteral("Пароль к базе данных (SYSDBA)")), line, 0);
  auto* password = add<shell::TEdit>(QStringLiteral("Edit24"));
  password->setEchoMode(QLineEdit::Password);
  // `line` is not advanced here, because the three buttons below share this row in column 2 and
  // advance it themselves.
  grid->addWidget(password, line, 1);
  {
    auto* layout = new QHBoxLayout;
    layout->addWidget(add<shell::TButton>(QStringLiteral("Button3"), QStringLiteral("?")));
    layout->addWidget(add<shell::TButton>(QStringLiteral("Button4"), QStringLiteral("По умолчанию")));
    layout->addWidget(add<shell::TButton>(QStringLiteral("Button5"), QStringLiteral("Демо")));
    grid->addLayout(layout, line++, 2);
  }
  // The two radio groups and the block with the store number form one row of three columns; the
  // last of them advances `line`.
  grid->addWidget(add<shell::TRadioGroup>(QStringLiteral("RadioGroup1"), QStringLiteral("Операционная система"),
                                          operatingSystemItems()),
                  line, 0);
  grid->addWidget(add<shell::TRadioGroup>(QStringLiteral("RadioGroup2"), QStringLiteral("Статус объекта обмена"),
                                          exchangeRoleItems()),
                  line, 1);
  {
    auto* layout = new QVBoxLayout;
    layout->addWidget(add<shell::TCheckBox>(QStringLiteral("chbx_db_change"),
                                            QStringLiteral("Дистанционное обновление базы данных")));
    auto* store = new QHBoxLayout;
    store->addWidget(new QLabel(QStringLiteral("№ магазина")));
    store->addWidget(spin(QStringLiteral("se_mag_id"), 1, 5, 1));
    layout->addLayout(store);
    grid->addLayout(layout, line++, 2);
  }
  {
    auto* layout = new QGridLayout;
    layout->addWidget(button("SpeedButton2", "Полный перерасчет остатков ."), 0, 0);
    layout->addWidget(button("SpeedButton36", "Удаление всех операций"), 0, 1);
    layout->addWidget(button("SpeedButton3", "Выполнить скрипты"), 0, 2);
    layout->addWidget(button("SpeedButton45", "Удаление товаров группы №"), 1, 0);
    // Supplies the group number that the caption of the button to its left ends with; 0 to 500,
    // starting at 1.
    layout->addWidget(spin(QStringLiteral("se_delgrp"), 0, 500, 1), 1, 1);
    auto* clear = button("SpeedButton9", "Очистка остатков");
    // The button is created and registered but stays out of sight; a hidden widget takes no room
    // in the grid. It is also on the serviceButtons() list and so disabled as well.
    clear->hide();
    layout->addWidget(clear, 1, 2);
    layout->addWidget(button("SpeedButton10", "Восстановление БД"), 2, 0);
    layout->addWidget(button("SpeedButton6", "Срез БД"), 2, 1);
    layout->addWidget(button("btn_getmyftpfile", "Скачать спец.бэкап"), 3, 0);
    layout->addWidget(button("btn_getftpfile", "Скачать (тест)"), 3, 1);
    auto* counter = new QHBoxLayout;
    counter->addWidget(add<shell::TEdit>(QStringLiteral("Edit8")));
    counter->addWidget(button("SpeedButton28", "Установить"));
    layout->addWidget(group(QStringLiteral("Счетчик кода товара"), counter), 4, 0, 1, 3);
    grid->addWidget(group(QStringLiteral("Обслуживание"), layout), line++, 0, 1, 3);
  }
  {
    auto* layout = new QGridLayout;
    ComboBox1 = add<shell::TComboBox>(QStringLiteral("ComboBox1"));
    // Nine entries, numbered from 1 while the combo box counts from 0: index 0 is "db1" and index
    // 8 is "db9".
    for (int entry = 1; entry <= 9; ++entry) ComboBox1->addItem(QStringLiteral("db%1").arg(entry));
    // Wide enough for the entries' names, which replace "db1" to "db9".
    ComboBox1->setMinimumContentsLength(12);
    layout->addWidget(ComboBox1, 0, 0);
    layout->addWidget(add<shell::TEdit>(QStringLiteral("Edit31")), 0, 1);
    layout->addWidget(button("SpeedButton5", "Записать"), 0, 2);
    auto* file = add<shell::TEdit>(QStringLiteral("Edit39"));
    file->setReadOnly(true);
    layout->addWidget(file, 1, 0, 1, 2);
    layout->addWidget(button("SpeedButton7", "Подключаем  БД"), 1, 2);
    grid->addWidget(group(QStringLiteral("Список баз данных"), layout), line++, 0, 1, 3);
  }
}

void Tf_sys::buildHardwareTab() {
  QGridLayout* grid = addPage(PageControl1, QStringLiteral("Оборудование"));
  // The optional text is the value the field starts with, before sys_init() runs.
  auto edit = [this](const char* name, const QString& text = {}) {
    return add<shell::TEdit>(QString::fromLatin1(name), text);
  };
  // Puts one caption and its control on a line of the given grid: the caption in column 0, the
  // control in column 1.
  auto labelled = [](QGridLayout* layout, int row, const QString& label, QWidget* widget) {
    layout->addWidget(new QLabel(label), row, 0);
    layout->addWidget(widget, row, 1);
  };
  {
    auto* scales = new QGridLayout;
    auto* driver = add<shell::TComboBox>(QStringLiteral("ComboBox5"), scalesDriverItems());
    // This box and the four below are editable, so a value that is not on the list can still be
    // typed in.
    driver->setEditable(true);
    labelled(scales, 0, QStringLiteral("Компонента"), driver);
    auto* speed = add<shell::TComboBox>(QStringLiteral("ComboBox2"), scalesSpeedItems());
    speed->setEditable(true);
    labelled(scales, 1, QStringLiteral("Скорость"), speed);
    auto* parity = add<shell::TComboBox>(QStringLiteral("ComboBox3"), scalesParityItems());
    parity->setEditable(true);
    labelled(scales, 2, QStringLiteral("Четность"), parity);
    auto* model = add<shell::TComboBox>(QStringLiteral("ComboBox4"), QStringList{QStringLiteral("Mercury M315")});
    model->setEditable(true);
    labelled(scales, 3, QStringLiteral("Модель"), model);
    auto* port = add<shell::TComboBox>(QStringLiteral("ComboBox6"), scalesPortItems());
    port->setEditable(true);
    labelled(scales, 4, QStringLiteral("Порт"), port);
    scales->addWidget(
        add<shell::TCheckBox>(QStringLiteral("ChBx_v"), QStringLiteral("Использовать COM- порт для эл.весов")), 5, 0, 1,
        2);
    labelled(scales, 6, QStringLiteral("IP адрес весов"), edit("Edit11"));
    labelled(scales, 7, QStringLiteral("порт"), edit("Edit36"));
    labelled(scales, 8, QStringLiteral("тип (2,3)"), edit("Edit38"));
    scales->addWidget(add<shell::TButton>(QStringLiteral("Button2"), QStringLiteral("Тест весов")), 9, 0, 1, 2);
    // The scales take the left column over two rows, beside the barcode prefixes and the cash
    // register block. The scanner group below then spans both columns.
    grid->addWidget(group(QStringLiteral("Весы"), scales), 0, 0, 2, 1);
  }
  {
    auto* prefixes = new QHBoxLayout;
    prefixes->addWidget(edit("Edit5", QStringLiteral("98")));
    auto* fixed99 = edit("Edit7", QStringLiteral("99"));
    auto* fixed01 = edit("Edit37", QStringLiteral("01"));
    // Only the first prefix can be changed by the user; 99 and 01 are shown as fixed values.
    fixed99->setReadOnly(true);
    fixed01->setReadOnly(true);
    prefixes->addWidget(fixed99);
    prefixes->addWidget(fixed01);
    prefixes->addWidget(new QLabel(QStringLiteral("Тип штрихкода")));
    prefixes->addWidget(spin(QStringLiteral("SpinEdit4"), 0, 9, 4));
    grid->addWidget(group(QStringLiteral("Префиксы штрихкодов"), prefixes), 0, 1);
  }
  {
    auto* fr = new QGridLayout;
    int row = 0;
    for (const char* name :
         {"chbx_strich", "chbx_atol", "chbx_file_obmena", "chbx_dto10", "chbx_otladka", "CheckBox5", "CheckBox6"}) {
      // The caption comes from the shared check box table and the result is used without a null
      // test, so each name in this list has to be in that table.
      const CheckBoxSetting* box = checkBoxSetting(QString::fromLatin1(name));
      fr->addWidget(add<shell::TCheckBox>(QString::fromLatin1(name), s(box->caption)), row / 2, row % 2);
      ++row;
    }
    // Turns the count of boxes into the next free grid row, rounding up. Seven boxes fill rows 0
    // to 3, and (7 + 1) / 2 gives 4 for the first labelled line. The five labelled lines then take
    // rows 4 to 8 and the buttons row 9.
    row = (row + 1) / 2;
    labelled(fr, row++, QStringLiteral("Интервал службы печати, мс"), spin(QStringLiteral("I_KKMv"), 500, 2000, 700));
    labelled(fr, row++, QStringLiteral("Номер кассы"), spin(QStringLiteral("SpinEdit8"), 0, 99, 1));
    labelled(fr, row++, QStringLiteral("Длина строки"), edit("Edit4"));
    labelled(fr, row++, QStringLiteral("пароль админа"), edit("E_pass_adm", QStringLiteral("30")));
    labelled(fr, row++, QStringLiteral("пароль кассира"), edit("E_pass_kas", QStringLiteral("1")));
    // The register's passwords echo hidden too; nothing shows them.
    for (const char16_t* name : {u"E_pass_adm", u"E_pass_kas"})
      component<shell::TEdit>(name)->setEchoMode(QLineEdit::Password);
    // Kept out of the layout and hidden, yet registered by name with a range of 0 to 63 and the
    // value 5.
    auto* hiddenSno = spin(QStringLiteral("se_sno"), 0, 63, 5);
    hiddenSno->hide();
    auto* exchange = new QHBoxLayout;
    exchange->addWidget(add<shell::TBitBtn>(QStringLiteral("BitBtn1"), QStringLiteral("Папка обмена ККМ")));
    exchange->addWidget(add<shell::TSpeedButton>(QStringLiteral("SpeedButton44"), QStringLiteral("Драйвер ККМ")));
    exchange->addWidget(add<shell::TButton>(QStringLiteral("Button7"), QStringLiteral("X")));
    fr->addLayout(exchange, row, 0, 1, 2);
    grid->addWidget(group(QStringLiteral("ККМ"), fr), 1, 1);
  }
  {
    auto* other = new QGridLayout;
    labelled(other, 0, QStringLiteral("Номер COM-порта"), spin(QStringLiteral("SpinEdit3"), 0, 12, 0));
    labelled(other, 1, QStringLiteral("Спец.режимы по группам товара"), edit("Edit46", QStringLiteral("*")));
    labelled(other, 2, QStringLiteral("Ширина"), edit("e_w_pokup"));
    labelled(other, 3, QStringLiteral("Высота"), edit("e_h_pokup"));
    labelled(other, 4, QStringLiteral("Шрифт"), spin(QStringLiteral("Sefont"), 0, 36, 18));
    grid->addWidget(group(QStringLiteral("Сканер и монитор покупателя"), other), 2, 0, 1, 2);
  }
}

void Tf_sys::buildFtpTab() {
  QGridLayout* grid = addPage(PageControl1, QStringLiteral("Интернет (FTP)"));
  // Component name and caption of each line, top to bottom. The fields are not kept in variables,
  // so the two that need more setting up are fetched by name after the loop.
  const std::pair<const char*, const char*> rows[] = {{"Edit2", "Адрес ресурса"},
                                                      {"Edit48", "Логин"},
                                                      {"Edit49", "Пароль"},
                                                      {"Edit50", "Удаленный ресурс"},
                                                      {"Edit51", "Полное имя файла отчета \"Остатки\""}};
  int line = 0;
  for (const auto& [name, label] : rows) {
    grid->addWidget(new QLabel(s(label)), line, 0);
    grid->addWidget(add<shell::TEdit>(QString::fromLatin1(name)), line++, 1);
  }
  component<shell::TEdit>(u"Edit49")->setEchoMode(QLineEdit::Password);
  component<shell::TEdit>(u"Edit50")->setText(QStringLiteral("public_html"));
  // After the loop `line` is 5, so line - 1 puts the "..." button beside the last field, Edit51.
  // The "?" button then goes to row 5 and the script button to row 6.
  grid->addWidget(add<shell::TSpeedButton>(QStringLiteral("SpeedButton43"), QStringLiteral("...")), line - 1, 2);
  grid->addWidget(add<shell::TButton>(QStringLiteral("Button9"), QStringLiteral("?")), line++, 0);
  // Has the same caption as SpeedButton3 on the database tab but is a separate button; the
  // constructor disables both through serviceButtons().
  grid->addWidget(add<shell::TSpeedButton>(QStringLiteral("SpeedButton42"), QStringLiteral("Выполнить скрипты")), line,
                  0);
}

}  // namespace admin

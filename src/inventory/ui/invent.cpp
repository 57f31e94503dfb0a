/*
 * Builds the stocktaking window, ties its widgets to one in-memory document, and opens, shows and
 * closes that document. The constructor makes the widgets, the line model and the layout and then
 * connects the signals; the order matters, as later steps use pointers set by earlier ones. Code
 * that changes lines directly writes to document_ and then tells the model, while showHeader
 * copies the header into its boxes. Saving and posting start disabled, and editsMade disables them
 * again until the totals are run. Messages and questions pass through tell and ask, so callbacks
 * can replace the message boxes.
 */
#include "inventory/ui/invent.h"

#include "catalog/warehouse_store.h"
#include "inventory/stocktaking_list.h"
#include "inventory/ui/stocktaking_lines_model.h"
#include "shell/ui/document_steps.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QVBoxLayout>

namespace stock {

// Keeps a reference to the services, so they must outlive the window. Construction neither
// prepares a document nor shows the window: openNew and openCopy do both.
Tf_invent::Tf_invent(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : FormBase(environment, parent), services_(services) {
  setWindowTitle(QStringLiteral("Ревизия"));
  GroupBox1 = add<shell::TGroupBox>(QStringLiteral("GroupBox1"));
  Label1 = addTo<shell::TLabel>(GroupBox1, QStringLiteral("Label1"), QStringLiteral("Фирма"));
  DBEdit1 = addTo<shell::TDBEdit>(GroupBox1, QStringLiteral("DBEdit1"));
  Label2 = addTo<shell::TLabel>(GroupBox1, QStringLiteral("Label2"), QStringLiteral("склад"));
  DBEdit2 = addTo<shell::TDBEdit>(GroupBox1, QStringLiteral("DBEdit2"));
  Label3 = addTo<shell::TLabel>(GroupBox1, QStringLiteral("Label3"), QStringLiteral("Основание"));
  DBEdit3 = addTo<shell::TDBEdit>(GroupBox1, QStringLiteral("DBEdit3"));
  Label4 = addTo<shell::TLabel>(GroupBox1, QStringLiteral("Label4"), QStringLiteral("№"));
  DBEdit4 = addTo<shell::TDBEdit>(GroupBox1, QStringLiteral("DBEdit4"));
  DBEdit5 = addTo<shell::TDBEdit>(GroupBox1, QStringLiteral("DBEdit5"));
  DBEdit6 = addTo<shell::TDBEdit>(GroupBox1, QStringLiteral("DBEdit6"));
  DBEdit7 = addTo<shell::TDBEdit>(GroupBox1, QStringLiteral("DBEdit7"));
  GroupBox4 =
      add<shell::TGroupBox>(QStringLiteral("GroupBox4"), QStringLiteral("Заполнение таблицы с получением остатков"));
  CheckBox1 = addTo<shell::TCheckBox>(GroupBox4, QStringLiteral("CheckBox1"), QStringLiteral("Фильтр по группе"));
  CheckBox4 = addTo<shell::TCheckBox>(GroupBox4, QStringLiteral("CheckBox4"), QStringLiteral("С заполнением"));
  // The position of an entry is the sort order handed to the fill: SpeedButton5Click passes
  // itemIndex on as options.order, so 0 stands for the name, 1 for the code and 2 for the balance.
  // Reordering these entries would change the meaning of the choice.
  RadioGroup2 = addTo<shell::TRadioGroup>(
      GroupBox4, QStringLiteral("RadioGroup2"), QString(),
      QStringList{QStringLiteral("наименование"), QStringLiteral(" код"), QStringLiteral("остаток ")});
  SpeedButton5 =
      addTo<shell::TSpeedButton>(GroupBox4, QStringLiteral("SpeedButton5"), QStringLiteral("Получить остатки"));
  GroupBox5 =
      add<shell::TGroupBox>(QStringLiteral("GroupBox5"), QStringLiteral("Добавление товара в таблицу по одному"));
  Edit2 = addTo<shell::TEdit>(GroupBox5, QStringLiteral("Edit2"));
  CheckBox3 = addTo<shell::TCheckBox>(GroupBox5, QStringLiteral("CheckBox3"), QStringLiteral("Поиск сканером"));
  CheckBox2 = addTo<shell::TCheckBox>(GroupBox5, QStringLiteral("CheckBox2"), QStringLiteral("Суммирование сканером"));
  GroupBox2 = add<shell::TGroupBox>(QStringLiteral("GroupBox2"));
  CheckListBox1 = addTo<shell::TCheckListBox>(GroupBox2, QStringLiteral("CheckListBox1"));
  SpeedButton1 = addTo<shell::TSpeedButton>(GroupBox2, QStringLiteral("SpeedButton1"), QStringLiteral("Все  группы"));
  SpeedButton8 = addTo<shell::TSpeedButton>(GroupBox2, QStringLiteral("SpeedButton8"), QStringLiteral("Отметить все"));
  SpeedButton9 =
      addTo<shell::TSpeedButton>(GroupBox2, QStringLiteral("SpeedButton9"), QStringLiteral("Убрать отметки"));
  Edit1 = addTo<shell::TEdit>(GroupBox2, QStringLiteral("Edit1"));
  BitBtn1 = addTo<shell::TBitBtn>(GroupBox2, QStringLiteral("BitBtn1"), QStringLiteral("Найти"));
  DBGrid1 = addTo<shell::TDBGrid>(GroupBox2, QStringLiteral("DBGrid1"), stocktakingColumnTitles());
  GroupBox3 = add<shell::TGroupBox>(QStringLiteral("GroupBox3"));
  SpeedButton4 = addTo<shell::TSpeedButton>(GroupBox3, QStringLiteral("SpeedButton4"), QStringLiteral("Итого"));
  SpeedButton6 = addTo<shell::TSpeedButton>(GroupBox3, QStringLiteral("SpeedButton6"), QStringLiteral("Сохранить"));
  SpeedButton3 = addTo<shell::TSpeedButton>(GroupBox3, QStringLiteral("SpeedButton3"), QStringLiteral("Провести"));
  SpeedButton10 = addTo<shell::TSpeedButton>(GroupBox3, QStringLiteral("SpeedButton10"), QStringLiteral("Документ"));
  SpeedButton11 = addTo<shell::TSpeedButton>(GroupBox3, QStringLiteral("SpeedButton11"), QStringLiteral("Справка"));
  CheckBox5 = addTo<shell::TCheckBox>(GroupBox3, QStringLiteral("CheckBox5"),
                                      QStringLiteral("Для всех (инвентаризация при срезе БД)"));
  // Nested in GroupBox3 rather than placed on the form, so buildLayout puts it into the bottom
  // grid as one cell.
  GroupBox6 = addTo<shell::TGroupBox>(GroupBox3, QStringLiteral("GroupBox6"), QStringLiteral("Обмен"));
  SpeedButton2 = addTo<shell::TSpeedButton>(GroupBox6, QStringLiteral("SpeedButton2"), QStringLiteral("В файл"));
  SpeedButton12 = addTo<shell::TSpeedButton>(GroupBox6, QStringLiteral("SpeedButton12"), QStringLiteral("Из файла"));
  SpeedButton13 = addTo<shell::TSpeedButton>(GroupBox3, QStringLiteral("SpeedButton13"), QStringLiteral("!"));
  Label5 = addTo<shell::TLabel>(GroupBox3, QStringLiteral("Label5"), QStringLiteral("СуммаРазницы"));
  DBEdit8 = addTo<shell::TDBEdit>(GroupBox3, QStringLiteral("DBEdit8"));
  Label6 = addTo<shell::TLabel>(GroupBox3, QStringLiteral("Label6"), QStringLiteral("Сумма Всего"));
  DBEdit9 = addTo<shell::TDBEdit>(GroupBox3, QStringLiteral("DBEdit9"));
  Label7 = addTo<shell::TLabel>(GroupBox3, QStringLiteral("Label7"), QStringLiteral("Мин.остаток"));
  DBEdit10 = addTo<shell::TDBEdit>(GroupBox3, QStringLiteral("DBEdit10"));
  SpeedButton7 = addTo<shell::TSpeedButton>(GroupBox3, QStringLiteral("SpeedButton7"), QStringLiteral("Закрыть"));
  // The menu items are made here with the other components but show nowhere until popup_ takes
  // them in below.
  MenuItem1 = add<shell::TMenuItem>(QStringLiteral("MenuItem1"), QStringLiteral("Удалить"));
  MenuItem2 = add<shell::TMenuItem>(QStringLiteral("MenuItem2"), QStringLiteral("Добавить по закупке"));
  MenuItem3 = add<shell::TMenuItem>(QStringLiteral("MenuItem3"), QStringLiteral("Очистить"));
  MenuItem4 = add<shell::TMenuItem>(QStringLiteral("MenuItem4"), QStringLiteral("Поставить отметку"));
  MenuItem5 = add<shell::TMenuItem>(QStringLiteral("MenuItem5"), QStringLiteral("Убрать отметку"));
  SaveDialog1 = add<shell::TSaveDialog>(QStringLiteral("SaveDialog1"), QStringLiteral("CSV-files|*.csv|all files|*"));
  OpenDialog1 = add<shell::TOpenDialog>(QStringLiteral("OpenDialog1"), QStringLiteral("CSV-files|*.csv|all files|*"));

  Edit2->setPlaceholderText(QStringLiteral("Сканер/код товара"));
  CheckBox3->setHint(QStringLiteral("Включение режима поиска позиции товара сканером по штрихкоду"));
  CheckBox2->setHint(QStringLiteral("Суммирование найденных по штрихкоду товаров в колонке \"Факт\""));
  CheckBox4->setHint(QStringLiteral(
      "При получении остатков будут заполнены обе колонки остатков - по ПК и факт. Факт потом редактируется"));
  CheckBox5->setHint(
      QStringLiteral("Проводятся и те товары, кол-во которых совпало. Применяется при срезе базы данных"));
  SpeedButton2->setHint(QStringLiteral("Сохранить в файл"));
  SpeedButton12->setHint(QStringLiteral("Загрузить из файла обмена"));
  BitBtn1->setHint(QStringLiteral("Поиск группы "));
  DBEdit2->setHint(QStringLiteral("Подбор по  щелчку "));
  CheckBox4->setChecked(true);
  RadioGroup2->setItemIndex(0);
  // DBEdit3 is left out on purpose: the basis is the one box the operator types into. The others
  // only show values that the code puts there.
  for (shell::TDBEdit* edit : {DBEdit1, DBEdit2, DBEdit4, DBEdit5, DBEdit6, DBEdit7, DBEdit8, DBEdit9, DBEdit10})
    edit->setReadOnly(true);
  // Each button waits for its own event. Saving and posting wait for the totals, "Документ" for a
  // posting that ends in Done, and "Справка" for lines from a fill, an exchange file or a counted
  // item.
  SpeedButton6->setEnabled(false);
  SpeedButton3->setEnabled(false);
  SpeedButton10->setEnabled(false);
  SpeedButton11->setEnabled(false);

  // The model works on document_ itself, so code here may change a line directly but must then
  // call reload, lineChanged or another of its notices, or the grid goes on showing old values.
  model_ = new StocktakingLinesModel(document_, this);
  // The model knows nothing of the window: a refused cell value comes back as a text for the
  // operator, and an accepted edit makes the totals stale.
  model_->refused = [this](const QString& why) { tell(why); };
  model_->edited = [this] { editsMade(); };
  DBGrid1->setModel(model_);
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
  // AnyKeyPressed lets typing open a cell editor, but gridKey sees the key first through the event
  // filter. In the searchable columns typeAhead swallows printable keys, so there they search
  // instead of editing; in the count column they reach the view and start the editor.
  DBGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
  // With this policy Qt shows no menu of its own and emits customContextMenuRequested, which opens
  // popup_ below.
  DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
  popup_ = new QMenu(this);
  popup_->addActions({MenuItem1, MenuItem2, MenuItem3, MenuItem4, MenuItem5});

  // Must follow the creation of model_ and setModel: the layout code connects to the model's reset
  // signal and sets the width of a column.
  buildLayout();
  // These three widgets send their events through eventFilter first: the entry line and the grid
  // for their keys, the warehouse box for a mouse click.
  Edit2->installEventFilter(this);
  DBGrid1->installEventFilter(this);
  DBEdit2->installEventFilter(this);

  connect(SpeedButton5, &QToolButton::clicked, this, &Tf_invent::SpeedButton5Click);
  connect(SpeedButton4, &QToolButton::clicked, this, &Tf_invent::SpeedButton4Click);
  connect(SpeedButton6, &QToolButton::clicked, this, &Tf_invent::SpeedButton6Click);
  connect(SpeedButton3, &QToolButton::clicked, this, &Tf_invent::SpeedButton3Click);
  connect(SpeedButton10, &QToolButton::clicked, this, &Tf_invent::SpeedButton10Click);
  connect(SpeedButton11, &QToolButton::clicked, this, &Tf_invent::SpeedButton11Click);
  connect(SpeedButton2, &QToolButton::clicked, this, &Tf_invent::SpeedButton2Click);
  connect(SpeedButton12, &QToolButton::clicked, this, &Tf_invent::SpeedButton12Click);
  connect(SpeedButton1, &QToolButton::clicked, this, &Tf_invent::SpeedButton1Click);
  connect(SpeedButton8, &QToolButton::clicked, this, [this] { CheckListBox1->setAllChecked(true); });
  connect(SpeedButton9, &QToolButton::clicked, this, [this] { CheckListBox1->setAllChecked(false); });
  connect(BitBtn1, &QPushButton::clicked, this, &Tf_invent::BitBtn1Click);
  connect(SpeedButton13, &QToolButton::clicked, this, [this] {
    tell(
        QStringLiteral("ВНИМАНИЕ!! Не держите эту форму открытой долго, если не хотите переделывать всю ревизию  из "
                       "за сбоя ПК. Есть печать справки, есть выгрузка/загрузка ( обмен ) через временный файл. "
                       "Рационально проводить ревизию по группам не прекращая торговли."));
  });
  // Goes through closeEvent, so the question about unsaved lines can still keep the window open.
  connect(SpeedButton7, &QToolButton::clicked, this, &QWidget::close);
  // For a scroll area such as the grid the position arrives in viewport coordinates. Mapping it
  // from the grid itself would shift the menu by the size of the headers.
  connect(DBGrid1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { popup_->popup(DBGrid1->viewport()->mapToGlobal(at)); });
  connect(MenuItem1, &QAction::triggered, this, [this] {
    model_->removeLine(currentRow());
    editsMade();
  });
  connect(MenuItem2, &QAction::triggered, this, &Tf_invent::MenuItem2Click);
  // The document is emptied before the model is reset, so the views that ask for rows during the
  // reset already find none.
  connect(MenuItem3, &QAction::triggered, this, [this] {
    document_.clear();
    model_->reload();
    editsMade();
  });
  // Marks a line by putting kConfirmedMark before its name. Only the name changes and no figure,
  // so editsMade is not called and totals already worked out stay valid.
  connect(MenuItem4, &QAction::triggered, this, [this] {
    const int row = currentRow();
    if (row < 0) return;
    StocktakingLine& line = document_.lines[static_cast<std::size_t>(row)];
    line.name = kConfirmedMark + line.name.trimmed();
    model_->lineChanged(row);
  });
  connect(MenuItem5, &QAction::triggered, this, [this] {
    const int row = currentRow();
    if (row < 0) return;
    StocktakingLine& line = document_.lines[static_cast<std::size_t>(row)];
    line.name = withoutConfirmedMark(line.name);
    model_->lineChanged(row);
  });
  // Has to come after setModel, which gives the view a new selection model; a connection made
  // earlier would be tied to the old one.
  connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& now, const QModelIndex& before) {
            // Moving to another column makes the totals stale, while moving up or down within a
            // column does not. From row 3 to row 4 in the count column the buttons stay as they
            // are; from the count to the name they go off. A first selection also counts as a
            // change, since an invalid index has column -1.
            if (now.column() != before.column()) editsMade();
            const int row = now.row();
            // After a reset or in an empty grid the index may have no line behind it, for example
            // row -1, and indexing the lines with it would be out of range.
            if (row < 0 || row >= static_cast<int>(document_.lines.size())) return;
            try {
              // The minimum balance is not held in the line, so it is read from the goods
              // catalogue at each move of the current cell.
              const QVariant minimum =
                  services_.db().scalarPrepared(QStringLiteral("select FMINOST from TNOMENKL where FID = ?"),
                                                {document_.lines[static_cast<std::size_t>(row)].goods});
              DBEdit10->setText(shortNumber(Currency::fromVariant(minimum)));
            } catch (const shell::DbError&) {
              // A failed look-up empties the box without a message: a dialog at every cursor move
              // would stop the work, and the previous item's minimum must not stay beside the new
              // line.
              DBEdit10->clear();
            }
          });
  // textEdited is emitted for the operator's typing but not for setText, so showHeader can fill
  // this box without writing back into the document.
  connect(DBEdit3, &QLineEdit::textEdited, this, [this](const QString& text) { document_.header.basis = text; });
  connect(CheckBox5, &QCheckBox::toggled, this, [this](bool on) { document_.forAll = on; });
  // The warehouse picker returns its choice through caller code 10, the same code that
  // neighbours_.chooseWarehouse opens it with. The choice goes into the document header first,
  // then the boxes are refreshed from it and the window is brought back to the front.
  catalog::SkladCallers::of(services_).registerWriteBack(10, this, [this](const catalog::WarehouseChoice& choice) {
    document_.header.warehouse = choice.key;
    document_.header.warehouseName = choice.name;
    showHeader();
    raise();
    activateWindow();
  });
  created();
}

Tf_invent::~Tf_invent() = default;

// A layout built on a group box installs itself there; the ones made without a parent, such as
// groups and options, take effect when added to another layout. Only positions and sizes are set
// here, apart from one connection to the model.
void Tf_invent::buildLayout() {
  auto* header = new QGridLayout(GroupBox1);
  header->addWidget(Label1, 0, 0);
  header->addWidget(DBEdit1, 0, 1);
  header->addWidget(Label2, 0, 2);
  header->addWidget(DBEdit2, 0, 3);
  header->addWidget(Label4, 0, 4);
  header->addWidget(DBEdit4, 0, 5);
  header->addWidget(Label3, 1, 0);
  header->addWidget(DBEdit3, 1, 1, 1, 3);
  header->addWidget(DBEdit5, 1, 4);
  header->addWidget(DBEdit6, 1, 5);
  header->addWidget(DBEdit7, 1, 6);
  auto* fill = new QHBoxLayout(GroupBox4);
  fill->addWidget(CheckBox1);
  fill->addWidget(CheckBox4);
  fill->addWidget(RadioGroup2);
  fill->addWidget(SpeedButton5);
  auto* entry = new QHBoxLayout(GroupBox5);
  entry->addWidget(Edit2, 1);
  entry->addWidget(CheckBox3);
  entry->addWidget(CheckBox2);
  auto* groups = new QVBoxLayout;
  groups->addWidget(CheckListBox1, 1);
  groups->addWidget(SpeedButton1);
  groups->addWidget(SpeedButton8);
  groups->addWidget(SpeedButton9);
  auto* search = new QHBoxLayout;
  search->addWidget(Edit1);
  search->addWidget(BitBtn1);
  groups->addLayout(search);
  auto* lines = new QHBoxLayout(GroupBox2);
  lines->addLayout(groups);
  // Stretch 4 against the default 0 of the group column gives the grid the extra width when the
  // window grows.
  lines->addWidget(DBGrid1, 4);
  auto* exchange = new QHBoxLayout(GroupBox6);
  exchange->addWidget(SpeedButton2);
  exchange->addWidget(SpeedButton12);
  auto* bottom = new QGridLayout(GroupBox3);
  bottom->addWidget(SpeedButton4, 0, 0);
  bottom->addWidget(SpeedButton6, 0, 1);
  bottom->addWidget(SpeedButton3, 0, 2);
  bottom->addWidget(SpeedButton10, 0, 3);
  bottom->addWidget(SpeedButton11, 0, 4);
  // Spans two rows, so the exchange box sits beside both the buttons and the check box under them.
  bottom->addWidget(GroupBox6, 0, 5, 2, 1);
  bottom->addWidget(SpeedButton13, 0, 6);
  bottom->addWidget(SpeedButton7, 0, 7);
  bottom->addWidget(CheckBox5, 1, 0, 1, 5);
  bottom->addWidget(Label5, 2, 0);
  bottom->addWidget(DBEdit8, 2, 1);
  bottom->addWidget(Label6, 2, 2);
  bottom->addWidget(DBEdit9, 2, 3);
  bottom->addWidget(Label7, 2, 4);
  bottom->addWidget(DBEdit10, 2, 5);
  auto* top = new QVBoxLayout(this);
  top->addWidget(GroupBox1);
  auto* options = new QHBoxLayout;
  options->addWidget(GroupBox4);
  options->addWidget(GroupBox5, 1);
  top->addLayout(options);
  top->addWidget(GroupBox2, 1);
  top->addWidget(GroupBox3);
  DBGrid1->setColumnWidth(ColName, 260);
  // A model reset can lose the column widths, and every reload of the lines may bring one, so the
  // name column gets its 260 pixels again after each reset.
  connect(model_, &QAbstractItemModel::modelReset, this, [this] { DBGrid1->setColumnWidth(ColName, 260); });
  // The totals come and go with "Итого": their place stays, so the buttons do not move under the mouse.
  for (QWidget* widget : std::initializer_list<QWidget*>{Label5, DBEdit8, Label6, DBEdit9}) {
    // sizePolicy returns a copy, so the changed policy has to be set back on the widget to have an
    // effect.
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
  }
  resize(1100, 700);
}

// Gives the saving, posting and preparing routines the services and the window's own ways to speak
// and ask. A new context is made for each call, and its callbacks capture this, so none may be
// kept longer than the window lives.
StocktakingContext Tf_invent::context() {
  return {services_, [this](const QString& text) { tell(text); },
          [this](const QString& caption, const QString& text) { return ask(caption, text); }};
}

// A callback set through setDialogs takes the text in place of the form's own message.
void Tf_invent::tell(const QString& text) {
  if (dialogs_.say)
    dialogs_.say(text);
  else
    say(text);
}

// No is the default button, so a hasty Enter or a dismissed box counts as a refusal.
bool Tf_invent::ask(const QString& caption, const QString& text) {
  if (dialogs_.ask) return dialogs_.ask(caption, text);
  return QMessageBox::question(this, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
         QMessageBox::Yes;
}

// Gives -1 for anything that can't index document_.lines: no current cell, or a row past the end.
// With three lines row 2 is returned and row 3 becomes -1. Callers need just one test for a
// negative value before they index.
int Tf_invent::currentRow() const {
  const int row = DBGrid1->currentIndex().row();
  return row >= 0 && row < static_cast<int>(document_.lines.size()) ? row : -1;
}

void Tf_invent::showHeader() {
  const StocktakingHeader& h = document_.header;
  DBEdit1->setText(h.firmName);
  DBEdit2->setText(h.warehouseName);
  DBEdit3->setText(h.basis);
  // Id 0 marks a document not saved yet, and its number box stays empty instead of showing 0.
  DBEdit4->setText(h.id ? QString::number(h.id) : QString());
  DBEdit5->setText(h.date.toString(QStringLiteral("dd.MM.yyyy")));
  DBEdit6->setText(h.time.toString(QStringLiteral("hh:mm:ss")));
  DBEdit7->setText(h.author);
}

// The texts are refreshed even when the boxes are being hidden, so they follow the document header
// whenever this runs.
void Tf_invent::showTotals(bool visible) {
  DBEdit8->setText(shortNumber(document_.header.sumDifference));
  DBEdit9->setText(shortNumber(document_.header.sumRetail));
  for (QWidget* widget : std::initializer_list<QWidget*>{Label5, DBEdit8, Label6, DBEdit9}) widget->setVisible(visible);
}

// Called after whatever may make the totals stale. Hiding the sums along with disabling the
// buttons keeps old figures from being read as current; SpeedButton4Click is what brings both
// back.
void Tf_invent::editsMade() {
  SpeedButton6->setEnabled(false);
  SpeedButton3->setEnabled(false);
  showTotals(false);
}

// prepareNew fills document_ behind the model's back, so showPrepared must follow it. The cursor
// then lands in the basis, the header box open for typing.
void Tf_invent::openNew() {
  prepareNew(context(), document_);
  showPrepared();
  DBEdit3->setFocus();
}

void Tf_invent::openCopy(qint64 number) {
  prepareCopy(context(), document_, number);
  showPrepared();
}

void Tf_invent::showPrepared() {
  model_->reload();
  showHeader();
  editsMade();
  // Each document starts from the live groups as they are now.
  CheckListBox1->clear();
  addGroups();
  show();
}

// Asks before unsaved lines are lost: with id 0 and five lines a refusal keeps the window open,
// while an empty document, or one that has its id, closes without a question. The list window is
// shown and its button enabled only once the closing is certain.
void Tf_invent::closeEvent(QCloseEvent* event) {
  // Nothing of a document reaches the database before its first save.
  if (document_.header.id == 0 && !document_.lines.empty() &&
      !shell::mayDropUnsavedLines(this,
                                  [this](const QString& caption, const QString& text) { return ask(caption, text); })) {
    // An ignored close event leaves the window open with its document untouched.
    event->ignore();
    return;
  }
  if (neighbours_.showList) neighbours_.showList();
  if (neighbours_.listPeriodEnabled) neighbours_.listPeriodEnabled();
  FormBase::closeEvent(event);
}

}  // namespace stock

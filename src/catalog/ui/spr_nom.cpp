/*
 * Runs the goods reference book: a grid of groups, a grid of goods, and the filters, sorts and
 * searches over them. A command builds a list query, openGoods or openGroups hands it to the
 * model, and the cursor is set afterwards; a change of goods row then moves the group cursor
 * through followGoodsRow. The goods model holds only a window of the whole list, so scrolling,
 * keys and searches may have to read more rows before the cursor can move. Toggle flags remember
 * which view is open, and a separate scroll bar shows the window's place in the whole list.
 */
#include "catalog/ui/spr_nom.h"

#include "catalog/ui/earlier_goods_page.h"
#include "catalog/ui/gallery.h"
#include "catalog/ui/gfiltr.h"
#include "catalog/ui/sklads.h"
#include "catalog/warehouse_store.h"
#include "reports/ui/print.h"
#include "shell/db_error.h"
#include "shell/keyed_cursor.h"
#include "shell/message_table.h"
#include "shell/model_search.h"
#include "shell/program_folder.h"
#include "shell/shell_services.h"
#include "shell/ui/alarm.h"
#include "shell/ui/default_dialogs.h"
#include "shell/ui/dialog_texts.h"
#include "shell/ui/search.h"
#include "shell/ui/type_ahead_keys.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

namespace catalog {

namespace {

constexpr int kMainformPage = 1;
constexpr int kTypeAheadHint = 28;  // "Нажмите Esc для очистки условия поиска"
namespace view_msg {
constexpr int kHideDeletedGroups = 10;
constexpr int kShowDeletedGroups = 11;
constexpr int kDeletedOpened = 17;
constexpr int kHideDeletedGoods = 18;
constexpr int kShowDeletedGoods = 19;
constexpr int kLiveOpened = 31;
constexpr int kPropertyPrompt = 32;
constexpr int kPropertyFilter = 33;
constexpr int kPropertyFilterOff = 34;
}  // namespace view_msg

const QColor kGridColour(198, 209, 197);     // C5D1C6
const QColor kDeletedColour(209, 197, 206);  // the deleted-goods view

QString gridStyle(const QColor& colour) {
  return QStringLiteral("QTableView { background-color: %1; font-family: Arial; font-weight: bold; }")
      .arg(colour.name());
}

// Only these fields are searched when the user types in the goods grid. In other columns the typed
// text is collected and shown in the title, but the cursor does not move.
bool isGoodsTypeAheadField(const QString& field) {
  return field == QLatin1String("FKOD") || field == QLatin1String("FDESCR") || field == QLatin1String("FSHKOD2");
}

}  // namespace

Tf_spr_nom::Tf_spr_nom(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : shell::FormBase(environment, parent), services_(services) {
  setWindowTitle(QStringLiteral("Справочник \"Товары\""));
  QStringList groupTitles, goodsTitles;
  for (const GridColumn& column : groupGridColumns()) groupTitles << column.title;
  for (const GridColumn& column : goodsGridColumns()) goodsTitles << column.title;
  DBGrid2 = add<shell::TDBGrid>(QStringLiteral("DBGrid2"), groupTitles);
  DBGrid1 = add<shell::TDBGrid>(QStringLiteral("DBGrid1"), goodsTitles);
  GroupBox1 = add<shell::TGroupBox>(QStringLiteral("GroupBox1"));
  Label1 = add<shell::TLabel>(QStringLiteral("Label1"), QStringLiteral("Поиск по штрихкоду"));
  Edit1 = add<shell::TEdit>(QStringLiteral("Edit1"));
  Edit1->setHint(QStringLiteral("Поиск сканером по штрих коду. Очистка по Esc"));
  GroupBox2 = add<shell::TGroupBox>(QStringLiteral("GroupBox2"), QStringLiteral("Фильтр по ед.измерения"));
  ComboBox2 = addTo<shell::TComboBox>(
      GroupBox2, QStringLiteral("ComboBox2"),
      QStringList{QStringLiteral("шт."), QStringLiteral("кг"), QStringLiteral("м2"), QStringLiteral("п.м"),
                  QStringLiteral("л"), QStringLiteral("м3"), QStringLiteral("шт")});
  CheckBox3 = addTo<shell::TCheckBox>(GroupBox2, QStringLiteral("CheckBox3"), QStringLiteral("Группа товара"));
  CheckBox3->setHint(QStringLiteral("Выбрать группы по единице измерения"));
  CheckBox2 = addTo<shell::TCheckBox>(GroupBox2, QStringLiteral("CheckBox2"), QStringLiteral("Товар"));
  CheckBox1 = add<shell::TCheckBox>(QStringLiteral("CheckBox1"), QStringLiteral("Фильтр по складу"));
  Label3 = add<shell::TLabel>(QStringLiteral("Label3"), QStringLiteral("Склад"));
  DBEdit2 = add<shell::TDBEdit>(QStringLiteral("DBEdit2"));
  DBEdit2->setHint(QStringLiteral("Подбор по  щелчку "));
  Label4 = add<shell::TLabel>(QStringLiteral("Label4"), QStringLiteral("Макс. ID ="));
  L_max_id = add<shell::TLabel>(QStringLiteral("L_max_id"));
  L_max_id->setHint(QStringLiteral("Последний занятый товаром идентификатор в БД"));
  SpeedButton7 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton7"), QStringLiteral("X"));
  Button1 = add<shell::TButton>(QStringLiteral("Button1"), QStringLiteral("Не видимая"));
  Button1->setVisible(false);

  // The name becomes the object name of the entry. The entries only come into being here; layOut
  // puts them into the two context menus and connectCommands gives them their actions.
  auto item = [this](const char* name, const QString& caption) {
    return add<shell::TMenuItem>(QString::fromLatin1(name), caption);
  };
  const QString dashes = QStringLiteral("-------------------------------");
  m_add = item("m_add", QStringLiteral("Добавить (F3)"));
  m_edit = item("m_edit", QStringLiteral("Изменить (F4)"));
  m_del = item("m_del", QStringLiteral("Удалить (DEL)"));
  m_bdel = item("m_bdel", QStringLiteral("Отменить удаление"));
  m_sh_del = item("m_sh_del", QStringLiteral("Показать удаленные"));
  MenuItem1 = item("MenuItem1", QStringLiteral("Добавить по текущей"));
  MenuItem14 = item("MenuItem14", QStringLiteral("Фильтр по доп.свойству"));
  MenuItem4 = item("MenuItem4", dashes);
  m_cen = item("m_cen", QStringLiteral("Ценники.Этикетки"));
  MenuItem8 = item("MenuItem8", dashes);
  m_print = item("m_print", QStringLiteral("Распечатка номенклатуры"));
  m_load = item("m_load", QStringLiteral("Загрузка товаров из CSV файла"));
  MenuItem2 = item("MenuItem2", QStringLiteral("Выгрузка группы товаров в CSV файл"));
  MenuItem20 = item("MenuItem20", QStringLiteral("Выгрузка всех групп товаров в CSV файл"));
  MenuItem5 = item("MenuItem5", QStringLiteral("Склад по группе"));
  m_load_bin = item("m_load_bin", QStringLiteral("Бинарная загрузка "));
  m_join_group = item("m_join_group", QStringLiteral("Объединить группы"));
  m_skidka_group = item("m_skidka_group", QStringLiteral("Ввести для группы предел процента скидки "));
  MenuItem13 = item("MenuItem13", QStringLiteral("Добавить тару"));
  m_del_nom = item("m_del_nom", QStringLiteral("Очистка таблицы товаров и групп"));
  Menu_search = item("Menu_search", QStringLiteral("Поиск  (Ctrl+F)"));
  MenuItem9 = item("MenuItem9", QStringLiteral("Вкл.Фильтр по группе"));
  MenuItem10 = item("MenuItem10", dashes);
  mg_edit = item("mg_edit", QStringLiteral("Изменить"));
  mg_add = item("mg_add", QStringLiteral("Добавить"));
  mg_del = item("mg_del", QStringLiteral("Удалить"));
  mg_sh_del = item("mg_sh_del", QStringLiteral("Показать удаленные"));
  MenuItem12 = item("MenuItem12", QStringLiteral("Отменить удаление"));
  MenuItem15 = item("MenuItem15", QStringLiteral("Дерево (фильтр) "));
  MenuItem17 = item("MenuItem17", QStringLiteral("Установить предел скидки для товаров группы"));
  MenuItem19 = item("MenuItem19", QStringLiteral("Добавить в доп.свойства  (\"marka\" и т.п.) для товаров группы"));
  MenuItem6 = item("MenuItem6", QStringLiteral("Перенести в текущую группу товары закупки"));
  MenuItem18 = item("MenuItem18", QString());
  MenuItem7 = item("MenuItem7", QStringLiteral("Бинарная загрузка"));
  for (shell::TMenuItem* separator : {MenuItem4, MenuItem8, MenuItem10}) separator->setEnabled(false);
  MenuItem18->setSeparator(true);
  // Disabled at design; the log-in enables them by the rights level.
  for (shell::TMenuItem* entry : {m_load, m_load_bin, m_skidka_group, m_del_nom}) entry->setEnabled(false);
  m_del->setShortcut(QKeySequence());  // the grid's Delete goes through the rights test below

  goods_ = new GoodsListModel(services_.db(), this);
  groups_ = new GroupListModel(services_.db(), this);
  connect(goods_, &GoodsListModel::fetchFailed, this, &Tf_spr_nom::reportFailure);
  // The counts that place the window in the whole list walk the list (a
  // fifth of a second on 200,000 goods): a connection of their own runs them
  // in a worker thread, so the rows show and the keys work meanwhile. They
  // see committed rows; a newer count replaces one still under way.
  goods_->setCounter([this](const shell::CursorSource& source, const shell::CursorPosition& first,
                            std::function<void(qint64, qint64)> done) {
    // Without a connection the callback is not called, so the place in the list stays unknown and
    // the bar spans the rows held.
    if (!services_.db().isConnected()) return;
    // The reader keeps its own connection parameters, so it is built again when the main
    // connection has moved to another database; otherwise the counts would describe the old one.
    if (!counts_ || counts_->params().databaseName != services_.db().params().databaseName) {
      counts_ = std::make_unique<shell::BackgroundReader>(services_.db().params());
      counts_->setCloseWhenIdle(true);
    }
    counts_->cancelAll();
    counts_->run(
        [source, first](shell::Db& db) {
          shell::KeyedCursor cursor(db, source);
          // Two numbers travel back in a fixed order: the size of the whole list, then the count
          // of rows before the first one held. The callback below unpacks them by these positions,
          // 0 and 1.
          return QVariant(QVariantList{cursor.count(), cursor.countBefore(first)});
        },
        [done](const QVariant& counts) {
          const QVariantList both = counts.toList();
          done(both.value(0).toLongLong(), both.value(1).toLongLong());
        });
    // A failed count leaves the place unknown; the rows are there.
  });

  // The layout must come first: it gives the grids their models, and setModel creates a new
  // selection model. A connection made to the selection model before that would stay on the old
  // object and followGoodsRow would not run.
  layOut();
  connectCommands();
  // A warehouse picked in the warehouse window under caller code 13 comes back through this
  // callback.
  SkladCallers::of(services_).registerWriteBack(13, this,
                                                [this](const WarehouseChoice& choice) { warehouseChosen(choice); });

  dialogs.ask = shell::yesNoBox(this);
  dialogs.input = [this](const QString& caption, const QString& prompt,
                         const QString& proposed) -> std::optional<QString> {
    // Cancel gives nullopt, so a caller can tell it from an empty text confirmed with OK.
    bool ok = false;
    const QString text = QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, proposed, &ok);
    if (!ok) return std::nullopt;
    return text;
  };
  dialogs.chooseFile = [this](bool saving, const QString& filter, const QString& folder, const QString& proposed) {
    // With no proposed name the dialog starts in the folder; with one, the folder and the name are
    // joined into a full path.
    const QString start = proposed.isEmpty() ? folder : QDir(folder).filePath(proposed);
    if (!saving) return QFileDialog::getOpenFileName(this, QString(), start, filter);
    // Saving uses its own dialog object because the static call offers no default suffix: a name
    // typed as "goods" is returned as "goods.csv". Cancel gives an empty string, as the static
    // open call does.
    QFileDialog dialog(this, QString(), start, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                   : QString();
  };
  created();
}

Tf_spr_nom::~Tf_spr_nom() = default;

void Tf_spr_nom::layOut() {
  DBGrid2->setModel(groups_);
  DBGrid1->setModel(goods_);
  for (shell::TDBGrid* grid : {DBGrid1, DBGrid2}) {
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    // With this policy the context menu is the grid's own list of actions, so the order of the
    // addAction calls below is the order of the entries.
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    grid->verticalHeader()->setDefaultSectionSize(18);
    grid->verticalHeader()->setVisible(false);
    grid->installEventFilter(this);
  }
  // The user may move columns, so from here on the logical index, which names the field, can
  // differ from the place on screen. Code that looks up a field needs the logical one.
  DBGrid1->horizontalHeader()->setSectionsMovable(true);
  DBGrid1->setStyleSheet(gridStyle(kGridColour));
  DBGrid2->setStyleSheet(gridStyle(kGridColour));
  DBGrid2->setFixedWidth(260);
  for (shell::TMenuItem* entry :
       {m_add,     m_edit,     m_del,        m_bdel,         m_sh_del,   MenuItem1, MenuItem14,
        MenuItem4, m_cen,      MenuItem8,    m_print,        m_load,     MenuItem2, MenuItem20,
        MenuItem5, m_load_bin, m_join_group, m_skidka_group, MenuItem13, m_del_nom, Menu_search})
    DBGrid1->addAction(entry);
  for (shell::TMenuItem* entry : {MenuItem9, MenuItem10, mg_edit, mg_add, mg_del, mg_sh_del, MenuItem12, MenuItem15,
                                  MenuItem17, MenuItem19, MenuItem6, MenuItem18, MenuItem7})
    DBGrid2->addAction(entry);
  Edit1->installEventFilter(this);
  DBEdit2->setReadOnly(true);
  // The field is read-only; the filter turns a mouse press on it into the warehouse choice.
  DBEdit2->installEventFilter(this);

  auto* units = new QHBoxLayout(GroupBox2);
  units->addWidget(ComboBox2);
  units->addWidget(CheckBox3);
  units->addWidget(CheckBox2);
  auto* search = new QVBoxLayout;
  search->addWidget(Label1);
  search->addWidget(Edit1);
  auto* warehouse = new QVBoxLayout;
  warehouse->addWidget(Label3);
  warehouse->addWidget(DBEdit2);
  auto* bottom = new QHBoxLayout(GroupBox1);
  bottom->addLayout(search);
  bottom->addWidget(GroupBox2);
  bottom->addWidget(CheckBox1);
  bottom->addLayout(warehouse);
  bottom->addWidget(Label4);
  bottom->addWidget(L_max_id);
  bottom->addStretch();
  bottom->addWidget(SpeedButton7);
  bottom->addWidget(Button1);
  // The grid's own bar would span only the rows held: it is hidden (the grid
  // still scrolls by keys and wheel) and a bar of the whole list stands beside it.
  positionBar_ = new QScrollBar(Qt::Vertical, this);
  positionBar_->setObjectName(QStringLiteral("goodsPositionBar"));
  positionBar_->setFocusPolicy(Qt::NoFocus);
  DBGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  connect(positionBar_, &QScrollBar::actionTriggered, this, &Tf_spr_nom::positionBarMoved);
  // While the slider is dragged positionBarMoved does nothing, so the release has to report the
  // final place. By then the slider no longer counts as down and the call goes through.
  connect(positionBar_, &QScrollBar::sliderReleased, this, [this] { positionBarMoved(QAbstractSlider::SliderMove); });
  connect(DBGrid1->verticalScrollBar(), &QScrollBar::valueChanged, this, &Tf_spr_nom::goodsScrolled);
  // Rows added before the held ones push the visible rows down. Moving the bar by the same delta
  // keeps them in view: with the bar at 3 and a delta of 100 it goes to 103.
  connect(goods_, &GoodsListModel::rowsShifted, this, [this](int delta) {
    QScrollBar* bar = DBGrid1->verticalScrollBar();
    bar->setValue(bar->value() + delta);
  });
  connect(goods_, &GoodsListModel::placeChanged, this, &Tf_spr_nom::showGoodsPlace);
  auto* grids = new QHBoxLayout;
  grids->setSpacing(0);
  grids->addWidget(DBGrid2);
  grids->addSpacing(6);
  grids->addWidget(DBGrid1, 1);
  grids->addWidget(positionBar_);
  auto* window = new QVBoxLayout(this);
  window->addLayout(grids, 1);
  window->addWidget(GroupBox1);
  resize(1024, 596);
}

// One table ties each menu entry to its method. An entry missing from it would show in the menu
// and do nothing, as the dashed separators do by design.
void Tf_spr_nom::connectCommands() {
  const std::initializer_list<std::pair<shell::TMenuItem*, void (Tf_spr_nom::*)()>> commands = {
      {m_add, &Tf_spr_nom::m_addClick},
      {m_edit, &Tf_spr_nom::m_editClick},
      {m_del, &Tf_spr_nom::m_delClick},
      {m_bdel, &Tf_spr_nom::m_bdelClick},
      {m_sh_del, &Tf_spr_nom::m_sh_delClick},
      {MenuItem1, &Tf_spr_nom::MenuItem1Click},
      {MenuItem14, &Tf_spr_nom::MenuItem14Click},
      {m_cen, &Tf_spr_nom::m_cenClick},
      {m_print, &Tf_spr_nom::m_printClick},
      {m_load, &Tf_spr_nom::m_loadClick},
      {MenuItem2, &Tf_spr_nom::MenuItem2Click},
      {MenuItem20, &Tf_spr_nom::MenuItem20Click},
      {MenuItem5, &Tf_spr_nom::MenuItem5Click},
      {m_load_bin, &Tf_spr_nom::m_load_binClick},
      {m_join_group, &Tf_spr_nom::m_join_groupClick},
      {m_skidka_group, &Tf_spr_nom::m_skidka_groupClick},
      {MenuItem13, &Tf_spr_nom::MenuItem13Click},
      {m_del_nom, &Tf_spr_nom::m_del_nomClick},
      {Menu_search, &Tf_spr_nom::Menu_searchClick},
      {MenuItem9, &Tf_spr_nom::MenuItem9Click},
      {mg_edit, &Tf_spr_nom::mg_editClick},
      {mg_add, &Tf_spr_nom::mg_addClick},
      {mg_del, &Tf_spr_nom::mg_delClick},
      {mg_sh_del, &Tf_spr_nom::mg_sh_delClick},
      {MenuItem12, &Tf_spr_nom::MenuItem12Click},
      {MenuItem15, &Tf_spr_nom::MenuItem15Click},
      {MenuItem17, &Tf_spr_nom::MenuItem17Click},
      {MenuItem19, &Tf_spr_nom::MenuItem19Click},
      {MenuItem6, &Tf_spr_nom::MenuItem6Click},
      {MenuItem7, &Tf_spr_nom::MenuItem7Click},
  };
  for (const auto& [entry, command] : commands) connect(entry, &QAction::triggered, this, command);
  connect(SpeedButton7, &QAbstractButton::clicked, this, &QWidget::close);
  connect(CheckBox1, &QAbstractButton::clicked, this, &Tf_spr_nom::CheckBox1Click);
  connect(CheckBox2, &QAbstractButton::clicked, this, &Tf_spr_nom::CheckBox2Click);
  connect(CheckBox3, &QAbstractButton::clicked, this, &Tf_spr_nom::CheckBox3Click);
  connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &Tf_spr_nom::DBGrid1TitleClick);
  connect(DBGrid2->horizontalHeader(), &QHeaderView::sectionClicked, this, &Tf_spr_nom::DBGrid2TitleClick);
  // Only a change of row moves the group cursor; a step to another column of the same row does
  // not.
  connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current, const QModelIndex& previous) {
            if (current.isValid() && current.row() != previous.row()) followGoodsRow();
          });
  // A click on the row that is already current changes no row, so the connection above stays
  // silent. Calling followGoodsRow here brings the live groups back in that case too. The click
  // also ends a type-ahead search.
  connect(DBGrid1, &QAbstractItemView::clicked, this, [this](const QModelIndex&) {
    services_.session.typeAheadText.clear();
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    followGoodsRow();
  });
  connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) {
    // A double click opens the editing from rights 6 on, while F4 in goodsGridKey asks only for
    // more than 3.
    if (rights() > 5) m_editClick();
  });
  connect(DBGrid2, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) { DBGrid2Click(index.row()); });
}

int Tf_spr_nom::rights() const { return services_.session.rights; }

// ---- opening and rights ------------------------------------------------------

void Tf_spr_nom::openFromMenu(int rights, QPoint mainWindowTopLeft) {
  mainWindowTopLeft_ = mainWindowTopLeft;
  // Values left in the card by an earlier use of this window are cleared, so they do not carry
  // over into this opening.
  if (neighbours_.card) {
    neighbours_.card->goodsListSql.clear();
    neighbours_.card->goodsEditFid = 0;
  }
  handed_.reset();
  // Rights 4 to 10 pass; 3 and 11 do not.
  const bool mayChange = rights > 3 && rights < 11;
  for (shell::TMenuItem* entry :
       {m_cen, m_add, m_edit, m_del, m_bdel, MenuItem1, m_load, MenuItem13, mg_edit, mg_add, mg_del, MenuItem12})
    entry->setEnabled(mayChange);
  MenuItem17->setEnabled(maySetGroupDiscountLimit(rights));
  move(mainWindowTopLeft.x(), mainWindowTopLeft.y() + 35);
  // A failure here leaves the lists as they are and the window opens all the same.
  try {
    // Text that is not a number becomes 0, and loadWarehouse then looks for the key 0.
    loadWarehouse(services_.settings.sklad.trimmed().toInt());
  } catch (const shell::DbError&) {
  }
  // The groups are read before the goods. Opening the goods selects a row, which calls
  // followGoodsRow; finding the opening group list already there, it only moves the cursor and
  // does not read the groups itself.
  openGroups(openingGroupList());
  openGoods(openingGoodsList());
  MenuItem13->setVisible(services_.settings.tara);
  m_sh_del->setText(services_.messages.mess(kGoodsPage, view_msg::kShowDeletedGoods));
  paintGoodsGrid(false);
  show();
  raise();
  activateWindow();
  if (services_.settings.tree) MenuItem15Click();
  // The scanner starts only for a named port: an empty setting and COM0 both mean there is none,
  // and a hook that was not set is passed over.
  const QString port = services_.settings.comport.trimmed();
  if (!port.isEmpty() && port != QLatin1String("COM0") && hooks.startScanner) hooks.startScanner();
}

// Two levels are applied. Rights 7 to 10 open the loads, the joining of groups, the discount limit
// and the clearing of tables; anything above 3 opens the daily commands. Rights 5, for example,
// can edit goods but cannot load them.
void Tf_spr_nom::applyRights(int rights) {
  const bool administrator = rights >= 7 && rights <= 10;
  for (shell::TMenuItem* entry : {m_load, m_load_bin, m_join_group, m_skidka_group, m_del_nom})
    entry->setEnabled(administrator);
  const bool above3 = rights > 3;
  for (shell::TMenuItem* entry :
       {mg_add, mg_del, mg_edit, m_add, m_del, m_edit, MenuItem7, MenuItem2, MenuItem5, m_bdel, m_print, MenuItem1})
    entry->setEnabled(above3);
  MenuItem17->setEnabled(maySetGroupDiscountLimit(rights));
  // A seller does not see what the goods cost the shop.
  DBGrid1->setColumnHidden(3, !above3);
}

// ---- the lists ---------------------------------------------------------------

void Tf_spr_nom::loadWarehouse(int fid) {
  const std::optional<QString> name = warehouseName(services_.db(), fid);
  skladFid_ = name ? fid : 0;
  skladName_ = name.value_or(QString());
  DBEdit2->setText(skladName_);
}

// Opens a goods list and puts the cursor on the item locateFid; 0 means no item is wanted. An item
// that is not among the rows falls back to the first row. Failures are shown here and returned as
// false, which lets the toggle commands leave their flag and menu text alone.
bool Tf_spr_nom::openGoods(const GoodsListQuery& query, int locateFid) {
  try {
    goods_->open(query, locateFid);
  } catch (const shell::DbError& error) {
    reportFailure(error.text());
    return false;
  }
  afterGoodsOpen();
  const int row = locateFid != 0 ? goods_->rowOfFid(locateFid) : -1;
  selectGoodsRow(row >= 0 ? row : 0);
  return true;
}

void Tf_spr_nom::afterGoodsOpen() {
  try {
    // This read has its own try block: when it fails only the label goes blank, and the list just
    // opened stays usable.
    L_max_id->setText(QString::number(highestGoodsKey(services_.db())));
  } catch (const shell::DbError&) {
    L_max_id->clear();
  }
}

bool Tf_spr_nom::openGroups(const GroupListQuery& query) {
  // The key is taken before the open, because the rows under the cursor are replaced by it. The
  // same group is then found in the new list, or the first row is chosen if it is gone.
  const int current = currentGroupFid();
  try {
    groups_->open(query);
  } catch (const shell::DbError& error) {
    reportFailure(error.text());
    return false;
  }
  const int row = groups_->rowOfFid(current);
  selectGroupRow(row >= 0 ? row : 0);
  return true;
}

int Tf_spr_nom::currentGoodsRow() const {
  const QModelIndex index = DBGrid1->currentIndex();
  return index.isValid() ? index.row() : -1;
}

int Tf_spr_nom::currentFid() const { return goods_->fid(currentGoodsRow()); }

// Gives 0 when there is no current group. The row is checked against the model because the cursor
// may be invalid or beyond the rows now held.
int Tf_spr_nom::currentGroupFid() const {
  const QModelIndex index = DBGrid2->currentIndex();
  return index.isValid() && index.row() < groups_->rowCount() ? groups_->row(index.row()).fid : 0;
}

void Tf_spr_nom::selectGoodsRow(int row) {
  // A row out of range is ignored, so callers can pass 0 for an empty list, or the last row
  // computed as -1, without a test of their own.
  if (row < 0 || row >= goods_->rowCount()) return;
  // The cursor keeps its column, since type-ahead and sorting work by column; without a cursor the
  // second column is used.
  const int column = DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().column() : 1;
  DBGrid1->setCurrentIndex(goods_->index(row, column));
  DBGrid1->scrollTo(goods_->index(row, column));
}

void Tf_spr_nom::selectGroupRow(int row) {
  if (row < 0 || row >= groups_->rowCount()) return;
  const int column = DBGrid2->currentIndex().isValid() ? DBGrid2->currentIndex().column() : 1;
  DBGrid2->setCurrentIndex(groups_->index(row, column));
  DBGrid2->scrollTo(groups_->index(row, column));
}

bool Tf_spr_nom::moveToGoods(int fid, bool wholeRow) {
  int row = -1;
  try {
    // The jump may replace the held rows to reach the item, so a row number taken earlier is
    // worthless afterwards. A negative result means the list does not contain the item, and the
    // cursor stays.
    row = goods_->jumpTo(fid);
  } catch (const shell::DbError& error) {
    reportFailure(error.text());
    return false;
  }
  if (row < 0) return false;
  selectGoodsRow(row);
  // The barcode search asks for the whole row to be marked; a click in the grid or the end of a
  // type-ahead search returns to single cells.
  if (wholeRow) DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  return true;
}

void Tf_spr_nom::goToFirstGoods() {
  try {
    goods_->toFirst();
  } catch (const shell::DbError& error) {
    reportFailure(error.text());
    return;
  }
  selectGoodsRow(0);
}

void Tf_spr_nom::goToLastGoods() {
  try {
    goods_->toLast();
  } catch (const shell::DbError& error) {
    reportFailure(error.text());
    return;
  }
  // The count is read after toLast, which may have replaced the held rows. An empty list gives -1
  // and the selection does nothing.
  selectGoodsRow(goods_->rowCount() - 1);
}

// The grid reached the top of the rows held: the page before them comes in,
// and the rows shift so that the view stays still.
void Tf_spr_nom::goodsScrolled(int value) {
  // The place is shown at once for each scroll step, and again through the last callback once an
  // earlier page has come in.
  showGoodsPlace();
  readEarlierPageAtTop(
      value, *DBGrid1, *goods_, *this, [this](const QString& error) { reportFailure(error); },
      [this] { showGoodsPlace(); });
}

// Translates the grid's own scroll value into a place in the whole list. With 1000 goods, 20
// visible, 300 rows before the held ones and the grid at 5, the range is 0 to 980 and the value
// 305. Either count below 0 means it is not known yet.
void Tf_spr_nom::showGoodsPlace() {
  const QScrollBar* own = DBGrid1->verticalScrollBar();
  const int shown = std::max(1, own->pageStep());
  const qint64 total = goods_->total();
  const qint64 offset = goods_->offset();
  // The blocked signals and the placing_ flag both keep this update from being taken for a move by
  // the operator, which would scroll the grid and lead back here.
  const QSignalBlocker quiet(positionBar_);
  placing_ = true;
  if (total < 0 || offset < 0) {
    // Not counted yet: the bar spans what is held.
    positionBar_->setRange(0, own->maximum());
    positionBar_->setPageStep(shown);
    positionBar_->setValue(own->value());
  } else {
    // The total is 64 bits wide and the bar takes int, so the top is capped at the largest int. A
    // list shorter than the view gives 0, not a negative range.
    const qint64 top = std::min<qint64>(std::numeric_limits<int>::max(), std::max<qint64>(0, total - shown));
    positionBar_->setRange(0, static_cast<int>(top));
    positionBar_->setPageStep(shown);
    positionBar_->setValue(static_cast<int>(std::min<qint64>(top, offset + own->value())));
  }
  placing_ = false;
}

// The operator moved the bar of the whole list: a place among the rows held
// scrolls the grid; another reopens the window there.
void Tf_spr_nom::positionBarMoved(int action) {
  if (placing_ || action == QAbstractSlider::SliderNoAction) return;
  // Reacting to each step of a drag could reopen the list many times over; only the place where
  // the slider is released counts.
  if (positionBar_->isSliderDown() && action == QAbstractSlider::SliderMove) return;  // on release
  // The slider position is read because Qt reports the action before value() has been updated;
  // value() would still give the old place.
  const int target = positionBar_->sliderPosition();
  QScrollBar* own = DBGrid1->verticalScrollBar();
  const qint64 offset = goods_->offset();
  // While the place is not known, showGoodsPlace gives the bar the range of the grid's own bar, so
  // the target can be passed on unchanged.
  if (goods_->total() < 0 || offset < 0) {
    own->setValue(target);
    return;
  }
  // With an offset of 300 and an own maximum of 80, target 350 lies among the held rows and
  // scrolls the grid to 50. Target 500 would need 200, which is past the maximum, so the window of
  // rows is reopened there.
  if (target >= offset && target - offset <= own->maximum()) {
    own->setValue(static_cast<int>(target - offset));
    return;
  }
  // Taken before the reopening, which may leave the grid without a current cell.
  const int column = DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().column() : 1;
  try {
    goods_->toOffset(target);
  } catch (const shell::DbError& error) {
    reportFailure(error.text());
    return;
  }
  DBGrid1->setCurrentIndex(goods_->index(0, column));
  own->setValue(0);
  // Called directly because a grid already at 0 sends no change of value, and the position bar
  // would keep its old place.
  showGoodsPlace();
}

// The group list shows the live groups on the goods item's group. The list is
// read again only when another statement replaced it.
void Tf_spr_nom::followGoodsRow() {
  const int row = currentGoodsRow();
  if (row < 0) return;
  if (!groups_->isOpen() || !(groups_->query() == openingGroupList())) {
    try {
      groups_->open(openingGroupList());
    } catch (const shell::DbError&) {
      // No message here: this runs on each change of goods row, and a failure would bring up a box
      // while the user scrolls. The group cursor stays where it is.
      return;
    }
  }
  // An item whose group is not in the live list puts the cursor on the first group.
  const int at = groups_->rowOfFid(goods_->group(row));
  selectGroupRow(at >= 0 ? at : 0);
}

void Tf_spr_nom::paintGoodsGrid(bool deletedView) {
  DBGrid1->setStyleSheet(gridStyle(deletedView ? kDeletedColour : kGridColour));
}

void Tf_spr_nom::reportFailure(const QString& text) { say(text); }

// ---- filters and views ---------------------------------------------------------

void Tf_spr_nom::m_sh_delClick() {
  const shell::MessageTable& m = services_.messages;
  // The query is built from the view open now and leads to the other one. The flag, the menu text
  // and the colour change only after the list has opened, so a failure leaves them describing the
  // list on screen.
  if (!openGoods(deletedGoodsView(showDeletedGoods_))) return;
  if (!showDeletedGoods_) {
    // The entry names what the next click will do, not the current state: while the deleted goods
    // are shown it offers to hide them.
    m_sh_del->setText(m.mess(kGoodsPage, view_msg::kHideDeletedGoods));
    showDeletedGoods_ = true;
    paintGoodsGrid(true);
    say(m.mess(kGoodsPage, view_msg::kDeletedOpened));
  } else {
    m_sh_del->setText(m.mess(kGoodsPage, view_msg::kShowDeletedGoods));
    showDeletedGoods_ = false;
    paintGoodsGrid(false);
    say(m.mess(kGoodsPage, view_msg::kLiveOpened));
  }
}

void Tf_spr_nom::mg_sh_delClick() {
  // The query is built before the flag turns, because deletedGroupsView expects the state from
  // before the click. The menu text below is chosen from the new state.
  const GroupListQuery query = deletedGroupsView(showDeletedGroups_);
  showDeletedGroups_ = !showDeletedGroups_;
  openGroups(query);
  mg_sh_del->setText(services_.messages.mess(
      kGoodsPage, showDeletedGroups_ ? view_msg::kHideDeletedGroups : view_msg::kShowDeletedGroups));
}

void Tf_spr_nom::MenuItem14Click() {
  const shell::MessageTable& m = services_.messages;
  if (!propertyFilterOn_) {
    const std::optional<QString> typed = input(MenuItem14->text(), m.mess(kGoodsPage, view_msg::kPropertyPrompt));
    // A cancelled prompt leaves list, flag and menu text as they were. An empty text that was
    // confirmed does go on to the filter.
    if (!typed) return;
    if (!openGoods(propertyFilter(false, *typed))) return;
    propertyFilterOn_ = true;
    MenuItem14->setText(m.mess(kGoodsPage, view_msg::kPropertyFilterOff));
  } else {
    if (!openGoods(propertyFilter(true, {}))) return;
    propertyFilterOn_ = false;
    MenuItem14->setText(m.mess(kGoodsPage, view_msg::kPropertyFilter));
  }
  DBGrid1->resizeColumnsToContents();
}

void Tf_spr_nom::MenuItem9Click() {
  // The group is read before the goods list opens, because the opening selects a goods row and
  // that may move the group cursor. The flag turns only after success, so a failed opening can be
  // tried again with the same click.
  const GoodsListQuery query =
      groupFilter(groupFilterOn_, currentGroupFid(), CheckBox2->isChecked(), ComboBox2->currentText());
  if (!openGoods(query)) return;
  groupFilterOn_ = !groupFilterOn_;
  MenuItem9->setText(groupFilterOn_ ? QStringLiteral("Откл.фильтр по группе") : QStringLiteral("Вкл.фильтр по группе"));
}

void Tf_spr_nom::DBGrid2Click(int row) {
  if (row < 0 || row >= groups_->rowCount()) return;
  // Whether a click on a group changes the goods list is decided by groupClicked from the filter's
  // state; without a query the goods stay as they are.
  if (const std::optional<GoodsListQuery> query = groupClicked(groupFilterOn_, groups_->row(row).fid)) {
    openGoods(*query);
    // The goods list's first row may belong elsewhere; the clicked group stays chosen.
    const int at = groups_->rowOfFid(query->key);
    if (at >= 0) selectGroupRow(at);
  }
}

void Tf_spr_nom::CheckBox1Click() {
  const bool ticked = CheckBox1->isChecked();
  // Remembered before the group list is replaced, so that the cursor can return to the same group
  // if the filtered list still has it.
  const int current = currentGroupFid();
  try {
    // Both lists share one try block: if the goods do not open, the groups are not touched, and
    // the two lists are not filtered by different conditions.
    goods_->open(warehouseFilter(ticked, skladFid_));
    afterGoodsOpen();
    groups_->open(groupWarehouseFilter(ticked, skladFid_));
  } catch (const shell::DbError&) {
    // Left as they were, without a word.
  }
  // The group list keeps the warehouse's groups until the goods row moves.
  const QSignalBlocker quiet(DBGrid1->selectionModel());
  selectGoodsRow(0);
  const int at = groups_->rowOfFid(current);
  selectGroupRow(at >= 0 ? at : 0);
}

// The unit is taken from the box at the moment of the click; the goods filter and the group filter
// below share that one box.
void Tf_spr_nom::CheckBox2Click() { openGoods(unitFilter(CheckBox2->isChecked(), ComboBox2->currentText())); }

void Tf_spr_nom::CheckBox3Click() { openGroups(groupUnitFilter(CheckBox3->isChecked(), ComboBox2->currentText())); }

void Tf_spr_nom::DBGrid1TitleClick(int column) {
  if (goods_->rowCount() == 0 || column < 0 || column >= static_cast<int>(goodsGridColumns().size())) return;
  // The header reports the logical column, so the lookup holds even after the user has moved
  // columns. A field that gives no sorted query leaves the list alone.
  const std::optional<GoodsListQuery> sorted =
      sortedBy(goods_->query(), goodsGridColumns()[static_cast<size_t>(column)].field);
  // The current item is passed along, so the cursor stays on it in the new order instead of going
  // to the first row.
  if (sorted) openGoods(*sorted, currentFid());
}

void Tf_spr_nom::DBGrid2TitleClick(int column) {
  if (groups_->rowCount() == 0 || column < 0 || column >= static_cast<int>(groupGridColumns().size())) return;
  const std::optional<GroupListQuery> sorted =
      sortedBy(groups_->query(), groupGridColumns()[static_cast<size_t>(column)].field);
  if (!sorted) return;
  try {
    groups_->open(*sorted);
  } catch (const shell::DbError& error) {
    reportFailure(error.text());
    return;
  }
  // Unlike the goods list, a newly sorted group list starts at its first row.
  selectGroupRow(0);
}

// ---- searches ----------------------------------------------------------------

void Tf_spr_nom::DBGrid1KeyPress(const QString& typed) {
  const QModelIndex index = DBGrid1->currentIndex();
  const int column = index.isValid() ? index.column() : 1;
  const QString field = goodsGridColumns()[static_cast<size_t>(column)].field;
  QString& text = services_.session.typeAheadText;
  // The keys add up in the session's text, so each further letter narrows the search. The text
  // remains after a key that finds nothing; clearing it is the job of DBGrid1ClearSearch, a click
  // or the loss of focus.
  text = typeAheadAppend(text, typed);
  setWindowTitle(text + QLatin1Char(' ') + services_.messages.mess(kMainformPage, kTypeAheadHint));
  // Marking whole rows shows that a search is under way; the places that end the search return to
  // single cells.
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  if (!isGoodsTypeAheadField(field)) return;
  try {
    // The search gets the database and the list's query, not the held rows, so it can find an item
    // that has not been read yet. moveToGoods then brings that part of the list in.
    if (const std::optional<int> fid = findByTypeAhead(services_.db(), goods_->query(), field, text)) moveToGoods(*fid);
  } catch (const shell::DbError&) {
    // A search that fails leaves the list where it is.
  }
}

void Tf_spr_nom::DBGrid1ClearSearch() {
  services_.session.typeAheadText.clear();
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
  setWindowTitle(QString());
}

void Tf_spr_nom::DBGrid2KeyPress(const QString& typed) {
  // The group grid keeps its own text, apart from the session's text of the goods grid.
  groupTypeAhead_ += typed;
  const QModelIndex index = DBGrid2->currentIndex();
  // Here the search goes through the model's rows, in the column under the cursor, and needs no
  // database. Without a match the cursor stays, but the key remains in the text.
  const int row = shell::findRowStartingWith(*groups_, index.isValid() ? index.column() : 1, groupTypeAhead_);
  if (row >= 0) selectGroupRow(row);
  DBGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
}

// Gathers a scanned code key by key in scanText_ until Enter ends it. The keys "!" and "M" are
// dropped, so the sequence "!", "4", "6", "0", Enter searches for "460". The search uses this
// buffer and not the text in the field.
void Tf_spr_nom::Edit1KeyPress(const QString& typed) {
  if (typed == QLatin1String("\r") || typed == QLatin1String("\n")) {
    Edit1Enter();
    return;
  }
  if (typed == QLatin1String("!") || typed == QLatin1String("M")) return;
  scanText_ += typed;
}

void Tf_spr_nom::Edit1Enter() {
  // Buffer and field are emptied before the search, so a failed search cannot leave its digits in
  // front of the next scan.
  const QString scanned = scanText_;
  scanText_.clear();
  Edit1->clear();
  try {
    // The current list's query goes into the search. A barcode that finds nothing leaves the
    // cursor in place without a message.
    if (const std::optional<int> fid = findByBarcode(services_.db(), goods_->query(), scanned)) moveToGoods(*fid, true);
  } catch (const shell::DbError& error) {
    reportFailure(error.text());
  }
}

// ---- keys ----------------------------------------------------------------------

bool Tf_spr_nom::goodsGridKey(QKeyEvent* event) {
  const int key = event->key();
  const bool control = event->modifiers() & Qt::ControlModifier;
  if (control && key == Qt::Key_F) {
    Menu_searchClick();
    return true;
  }
  if (control && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
    // The ninth column in the grid's current order stays out: "Код скл." at design.
    const QModelIndex index = DBGrid1->currentIndex();
    // The test is on the place on screen, counted from 0, so 8 is the ninth column whatever field
    // stands there now. Without a current cell the value is -1 and passes the test.
    const int visual = index.isValid() ? DBGrid1->horizontalHeader()->visualIndex(index.column()) : -1;
    if (rights() >= 5 && visual != 8) quickChange();
    return true;
  }
  switch (key) {
    case Qt::Key_F7:
      showPicture();
      return true;
    case Qt::Key_F3:
      // The key is swallowed even when the rights do not suffice, and so it does not reach the
      // grid or the type-ahead search. The same goes for F4 and Delete.
      if (rights() > 3) m_addClick();
      return true;
    case Qt::Key_F4:
      if (rights() > 3) m_editClick();
      return true;
    case Qt::Key_Delete:
      if (rights() > 3) m_delClick();
      return true;
    case Qt::Key_Down:
      // The last row of the whole list swallows it; the last one held reads on.
      if (currentGoodsRow() == goods_->rowCount() - 1) {
        if (goods_->atEnd()) return true;
        // The next page is read first and the key is then passed on, so the grid itself steps onto
        // the first new row.
        goods_->fetchMore();
      }
      return false;
    case Qt::Key_Up:
      if (currentGoodsRow() == 0 && !goods_->atStart()) {
        try {
          // The earlier page comes in before the grid handles the key; the current row then has
          // rows above it and the grid can step up. After a failure the key is still passed on,
          // but there is no row above to move to.
          goods_->fetchPrevious();
        } catch (const shell::DbError& error) {
          reportFailure(error.text());
        }
      }
      return false;
    case Qt::Key_Home:
    case Qt::Key_End:
      // The grid's Ctrl+Home / Ctrl+End (and Home / End, which it gives the
      // row's first and last column) reach the whole list's ends.
      if (!control) return false;
      if (key == Qt::Key_Home)
        goToFirstGoods();
      else
        goToLastGoods();
      return true;
    default:
      break;
  }
  // The remaining keys go to the shared type-ahead handler, which reports through the callback
  // either new text or the wish to clear the search.
  return shell::typeAheadKeyPress(
      *event,
      [this](const QString& text, bool clear) {
        if (clear)
          DBGrid1ClearSearch();
        else
          DBGrid1KeyPress(text);
      },
      true);
}

bool Tf_spr_nom::groupGridKey(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Down:
      // On the last group the key is swallowed. Without a current group it is passed on.
      return currentGroupFid() != 0 && DBGrid2->currentIndex().row() == groups_->rowCount() - 1;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter in the group grid switches the goods filter by group on or off, just as the menu
      // entry does.
      MenuItem9Click();
      return true;
    default:
      break;
  }
  return shell::typeAheadKeyPress(
      *event,
      [this](const QString& text, bool clear) {
        if (!clear) return DBGrid2KeyPress(text);
        groupTypeAhead_.clear();
        DBGrid2->setSelectionBehavior(QAbstractItemView::SelectItems);
      },
      true);
}

bool Tf_spr_nom::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == DBGrid1) return goodsGridKey(key);
    if (watched == DBGrid2) return groupGridKey(key);
    // Keys without text, such as the arrows, are not part of a code and go straight to the field.
    if (watched == Edit1 && !key->text().isEmpty()) {
      const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
      // Return and the keypad's Enter are both passed as "\r", so Edit1KeyPress sees one form of
      // the end of a scan. Other keys return false and still appear in the field.
      Edit1KeyPress(enter ? QStringLiteral("\r") : key->text());
      return enter;
    }
  } else if (event->type() == QEvent::FocusOut && watched == DBGrid1) {
    // The text belongs to the session and the warehouse window's grid uses it too; left behind, it
    // would become the start of a search there.
    if (!services_.session.typeAheadText.isEmpty()) {
      services_.session.typeAheadText.clear();
      DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    }
  } else if (event->type() == QEvent::MouseButtonPress && watched == DBEdit2) {
    DBEdit2Click();
    return true;
  }
  return FormBase::eventFilter(watched, event);
}

// Hides the group tree, which would otherwise stay on screen without its goods list, and closes
// both models. openFromMenu reads the lists again, while the filter flags keep their values.
void Tf_spr_nom::closeEvent(QCloseEvent* event) {
  if (neighbours_.tree) neighbours_.tree->hide();
  goods_->close();
  groups_->close();
  FormBase::closeEvent(event);
}

// ---- dialogs -------------------------------------------------------------------

bool Tf_spr_nom::ask(const QString& caption, const QString& text) { return dialogs.ask && dialogs.ask(caption, text); }

std::optional<QString> Tf_spr_nom::input(const QString& caption, const QString& prompt, const QString& proposed) {
  // No dialog function counts as Cancel, the same result the user's own refusal gives.
  if (!dialogs.input) return std::nullopt;
  return dialogs.input(caption, prompt, proposed);
}

void Tf_spr_nom::errorSound() {
  if (services_.settings.s_err) shell::Alarm(shell::resolveProgramPath(services_.settings.fsound));
}

}  // namespace catalog

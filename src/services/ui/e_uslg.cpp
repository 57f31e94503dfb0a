/*
 * Lets the user enter a service card and save it as a new service or over an existing one. Each
 * opening reads the group and firm lists, fills the fields, sets the mode and then shows the
 * window. The two save buttons meet in save(), which gathers the fields into a ServiceCard, hands
 * it to saveServiceCard and keeps the window open unless the card was saved. The mode is held in
 * the visibility of the buttons, while editedKey_ holds the service being changed. Keys typed in
 * the fields and lists go through eventFilter first.
 */
#include "services/ui/e_uslg.h"

#include "sale/sale_desk.h"
#include "services/ui/rows_model.h"
#include "shell/db_error.h"
#include "shell/shell_services.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>

namespace services {

namespace {

// Groups not marked deleted, by name; fid settles the order of equal names, so the rows do not
// change places between two reads.
std::vector<ListRow> groupList(shell::Db& db) {
  std::vector<ListRow> rows;
  QSqlQuery q = db.exec(QStringLiteral("select fid, fdescr from tgusluga where fud = 0 order by fdescr asc, fid asc"));
  while (shell::Db::next(q)) rows.push_back({q.value(0).toInt(), {q.value(1).toString().trimmed()}});
  return rows;
}

}  // namespace

Tf_e_uslg::Tf_e_uslg(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : FormBase(environment, parent),
      services_(services),
      groups_(new RowsModel({QStringLiteral("FDESCR")}, this)),
      firms_(new RowsModel({QStringLiteral("FSHORTNAME"), QStringLiteral("FOBJECT")}, this)) {
  setWindowTitle(QStringLiteral("Карта услуги"));
  Label1 = add<shell::TLabel>(QStringLiteral("Label1"), QStringLiteral("0"));
  Edit2 = add<shell::TEdit>(QStringLiteral("Edit2"));
  Edit4 = add<shell::TEdit>(QStringLiteral("Edit4"));
  Edit5 = add<shell::TEdit>(QStringLiteral("Edit5"));
  Edit5->setHint(QStringLiteral("Ограничение размера скидки на услугу."));
  Edit8 = add<shell::TEdit>(QStringLiteral("Edit8"));
  SpeedButton1 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton1"), QStringLiteral("EAN13"));
  SpeedButton1->setHint(QStringLiteral("Создать штрих код Ean13"));
  Edit9 = add<shell::TEdit>(QStringLiteral("Edit9"));
  Edit9->setHint(QStringLiteral("Можно вводить ключевые слова для последующей выборки через запятую "));
  SpinEdit1 = new QSpinBox;
  SpinEdit1->setRange(0, 9);
  SpinEdit1->setToolTip(QStringLiteral("Выбор тарифа"));
  Edit10 = add<shell::TEdit>(QStringLiteral("Edit10"));
  DBGrid1 = add<shell::TDBGrid>(QStringLiteral("DBGrid1"), QStringList{QStringLiteral("Наименование")});
  DBGrid2 = add<shell::TDBGrid>(QStringLiteral("DBGrid2"), QStringList{QStringLiteral("Наименование")});
  DBEdit1 = add<shell::TDBEdit>(QStringLiteral("DBEdit1"));
  DBEdit1->setReadOnly(true);
  BitBtn1 = add<shell::TBitBtn>(QStringLiteral("BitBtn1"), QStringLiteral("Внести  новую запись в БД"));
  SpeedButton6 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton6"), QStringLiteral("Изменить запись в БД"));
  SpeedButton6->hide();
  SpeedButton5 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton5"), QStringLiteral("Закрыть"));
  SpeedButton9 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton9"), QStringLiteral("Показать список кодов"));
  for (shell::TDBGrid* grid : {DBGrid1, DBGrid2}) {
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->hide();
    grid->installEventFilter(this);
  }
  DBGrid1->setModel(groups_);
  DBGrid2->setModel(firms_);
  // FOBJECT stays in the model but out of sight. The column can be hidden only after setModel,
  // because a view without its model has no columns.
  DBGrid2->hideColumn(1);

  auto* grid = new QGridLayout(this);
  int row = 0;
  // Puts one labelled field on the next grid row; row is shared by reference, so after the last
  // call it is the free row where the buttons go.
  const auto line = [&](const QString& label, QWidget* field, QWidget* extra = nullptr) {
    grid->addWidget(new QLabel(label), row, 0);
    grid->addWidget(field, row, 1);
    if (extra) grid->addWidget(extra, row, 2);
    ++row;
  };
  line(QStringLiteral("Код услуги"), Label1);
  line(QStringLiteral("Наименование"), Edit2);
  line(QStringLiteral("Стоимость"), Edit4);
  line(QStringLiteral("Максимальная скидка (% )"), Edit5);
  line(QStringLiteral("Штрих код"), Edit8, SpeedButton1);
  line(QStringLiteral("Дополнительные свойства"), Edit9, SpinEdit1);
  line(QStringLiteral("Для заметок"), Edit10);
  line(QStringLiteral("Группы"), DBGrid1);
  line(QStringLiteral("Фирмы"), DBGrid2);
  line(QStringLiteral("Фирма предоставляющяя услугу"), DBEdit1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(BitBtn1);
  buttons->addWidget(SpeedButton6);
  buttons->addStretch();
  buttons->addWidget(SpeedButton9);
  buttons->addWidget(SpeedButton5);
  grid->addLayout(buttons, row, 0, 1, 3);
  resize(620, 640);

  for (QWidget* w : {static_cast<QWidget*>(Edit2), static_cast<QWidget*>(Edit4), static_cast<QWidget*>(Edit5),
                     static_cast<QWidget*>(Edit8), static_cast<QWidget*>(Edit9), static_cast<QWidget*>(Edit10)})
    w->installEventFilter(this);
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(SpeedButton6, &QToolButton::clicked, this, [this] { SpeedButton6Click(); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(SpeedButton5, &QToolButton::clicked, this, [this] { close(); });
  connect(SpeedButton9, &QToolButton::clicked, this, [this] { SpeedButton9Click(); });
  connect(SpinEdit1, &QSpinBox::editingFinished, this, [this] { SpinEdit1EditingDone(); });
  // setModel creates the selection model, so this connection must follow it; a later setModel
  // would leave the connection on the old one. DBEdit1 repeats the name of the current firm and is
  // emptied when no row is current.
  connect(DBGrid2->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& i) {
    DBEdit1->setText(i.isValid() ? firms_->rowAt(i.row()).cells.value(0).toString() : QString());
  });
  created();
}

Tf_e_uslg::~Tf_e_uslg() = default;

// Reads both lists again and puts each on its first row. This drops any earlier choice, so
// selectGroup, selectFirm and fill must come after it.
void Tf_e_uslg::reloadLists() {
  groups_->setRows(groupList(services_.db()));
  firms_->setRows(firmRows(services_.db()));
  if (groups_->rowCount() > 0) DBGrid1->setCurrentIndex(groups_->index(0, 0));
  if (firms_->rowCount() > 0) DBGrid2->setCurrentIndex(firms_->index(0, 0));
}

// A key that is not in the list leaves the current row as it was.
void Tf_e_uslg::selectGroup(int key) {
  const int row = groups_->rowOfKey(key);
  if (row >= 0) DBGrid1->setCurrentIndex(groups_->index(row, 0));
}

void Tf_e_uslg::selectFirm(int key) {
  const int row = firms_->rowOfKey(key);
  if (row >= 0) DBGrid2->setCurrentIndex(firms_->index(row, 0));
}

// 0 stands for no current row, and gathered() passes it on as the card's group.
int Tf_e_uslg::currentGroup() const {
  const QModelIndex i = DBGrid1->currentIndex();
  return i.isValid() ? groups_->keyAt(i.row()) : 0;
}

int Tf_e_uslg::currentFirm() const {
  const QModelIndex i = DBGrid2->currentIndex();
  return i.isValid() ? firms_->keyAt(i.row()) : 0;
}

// The visibility set here is the mode itself: isEditMode() asks whether BitBtn1 is hidden, and
// gathered() chooses the card's key by it. Hiding BitBtn1 for another reason would turn a new card
// into an edit.
void Tf_e_uslg::setEditMode(bool edit) {
  BitBtn1->setVisible(!edit);
  SpeedButton6->setVisible(edit);
}

void Tf_e_uslg::place(QPoint topLeft) {
  move(topLeft);
  show();
  raise();
  activateWindow();
  Edit2->setFocus();
}

void Tf_e_uslg::fill(const ServiceCard& card) {
  Edit2->setText(card.name);
  Edit4->setText(card.price);
  Edit5->setText(card.maxDiscount);
  Edit8->setText(card.barcode);
  Edit9->setText(card.properties);
  Edit10->setText(card.comment);
  selectGroup(card.group);
  selectFirm(card.firm);
}

void Tf_e_uslg::openNew(QPoint topLeft) {
  // A new card starts empty: what another service left in the fields would
  // be saved under the new one unnoticed.
  Label1->setText(QString::number(services_.db().idCounter(QStringLiteral("GEN_TUSLUGA_ID"))));
  editedKey_ = 0;
  for (shell::TEdit* field : {Edit2, Edit8, Edit9, Edit10}) field->clear();
  Edit4->setText(QStringLiteral("0"));
  Edit5->setText(QStringLiteral("0"));
  reloadLists();
  // A setting that is no number gives key 0 here, and if no firm has that key the first one stays
  // current.
  selectFirm(services_.settings.firm_u.trimmed().toInt());
  setEditMode(false);
  place(topLeft);
}

void Tf_e_uslg::openCopy(int key, QPoint topLeft) {
  const std::optional<ServiceCard> card = readServiceCard(services_.db(), key, services_.settings.mydelimitter);
  // A service that cannot be read ends the call before a code is drawn or a field is touched.
  if (!card) return;
  Label1->setText(QString::number(services_.db().idCounter(QStringLiteral("GEN_TUSLUGA_ID"))));
  editedKey_ = 0;
  reloadLists();
  fill(*card);
  bool number = false;
  const int firm = services_.settings.firm_u.trimmed().toInt(&number);
  // fill has chosen the firm of the copied service; a numeric firm setting replaces it, otherwise
  // the copy keeps that firm.
  if (number) selectFirm(firm);
  setEditMode(false);
  place(topLeft);
}

void Tf_e_uslg::openEdit(int key, QPoint topLeft) {
  const std::optional<ServiceCard> card = readServiceCard(services_.db(), key, services_.settings.mydelimitter);
  if (!card) return;
  // The lists are read before fill, which can select the card's group and firm only among loaded
  // rows.
  reloadLists();
  Label1->setText(QString::number(key));
  editedKey_ = key;
  fill(*card);
  setEditMode(true);
  place(topLeft);
}

ServiceCard Tf_e_uslg::gathered() const {
  ServiceCard card;
  // An edited card takes the key remembered by openEdit; a new card or a copy takes the code drawn
  // for it, which is kept only in the label.
  card.key = isEditMode() ? editedKey_ : Label1->text().trimmed().toInt();
  card.group = currentGroup();
  card.firm = currentFirm();
  card.name = Edit2->text();
  card.price = Edit4->text();
  card.maxDiscount = Edit5->text();
  card.barcode = Edit8->text();
  card.properties = Edit9->text();
  card.comment = Edit10->text();
  return card;
}

void Tf_e_uslg::save(CardMode mode) {
  CardCheck check = CardCheck::BadFields;
  try {
    check = saveServiceCard(services_.db(), gathered(), mode);
  } catch (const shell::DbError& error) {
    // The failed statement may leave its transaction open, so it is rolled back before the
    // message. The window stays as it is and the typed card is not lost.
    services_.db().rollback();
    say(services_.messages.mess(1, 38) + u'\n' + error.text());
    return;
  }
  if (check == CardCheck::NoSuchService) {
    say(QStringLiteral("Услуга с кодом ") + QString::number(editedKey_) + QStringLiteral(" не найдена"));
    return;
  }
  // The remaining results share one message, and the card stays open for correction.
  if (check != CardCheck::Saved) {
    say(services_.messages.mess(1, 38));
    return;
  }
  // The window is hidden before the callback runs, so the lists are read again with the card
  // already gone.
  hide();
  if (saved) saved();
}

void Tf_e_uslg::BitBtn1Click() { save(CardMode::New); }
void Tf_e_uslg::SpeedButton6Click() { save(CardMode::Edit); }

void Tf_e_uslg::SpeedButton1Click() {
  // An empty result leaves the barcode already in the field alone.
  const QString barcode = serviceBarcode(Label1->text());
  if (!barcode.isEmpty()) Edit8->setText(barcode);
}

void Tf_e_uslg::SpeedButton9Click() {
  if (showCodeList) showCodeList();
}

// Runs on Enter in the spin box and also when it loses the focus, so simply tabbing through it
// gets here. When withTariff returns no value, the properties text stays unchanged.
void Tf_e_uslg::SpinEdit1EditingDone() {
  const std::optional<QString> properties = withTariff(Edit9->text(), SpinEdit1->value());
  if (properties) Edit9->setText(*properties);
}

bool Tf_e_uslg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return FormBase::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  const int k = key->key();
  const QString text = key->text();
  const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
  // A "!" typed in the name moves the focus to the barcode field and is swallowed, so the
  // characters that follow it land there.
  if (watched == Edit2 && text == QStringLiteral("!")) {
    Edit8->setFocus();
    return true;
  }
  if (watched == Edit4 || watched == Edit5) {
    auto* field = static_cast<shell::TEdit*>(watched);
    // Keys without text, such as the arrows, and both Tab directions keep their usual work even in
    // a full field.
    if (text.isEmpty() || k == Qt::Key_Tab || k == Qt::Key_Backtab) return false;
    // Ctrl+A, Ctrl+C, Ctrl+V and the like stay the field's own commands; a
    // pasted text is checked when the card is saved.
    if (key->modifiers() & Qt::ControlModifier) return false;
    // Erasing stays possible in a full field (the limit is for typing in).
    if (k == Qt::Key_Backspace || k == Qt::Key_Delete) return false;
    // The length is tested before the key is inserted: with 7 characters an eighth still goes in,
    // and with 8 the next key only moves the focus to the barcode. Enter is tested afterwards, so
    // in a full field it moves the focus too.
    if (text == QStringLiteral("!") || field->text().size() > 7) {
      Edit8->setFocus();
      return true;
    }
    if (enter) return false;
    // Klava gets the typed character and the separator setting, and its result is inserted
    // instead. Returning true keeps the field from adding the raw character as well.
    field->insert(QString(sale::Klava(text.at(0), services_.settings.mydelimitter)));
    return true;
  }
  if ((watched == Edit8 || watched == Edit9 || watched == Edit10) && enter) {
    // Enter in any of the three fields tidies the barcode: "!123" becomes "123", while a text
    // containing "!!" is left as it is. This comes before the save below, so the tidied code is
    // what gets stored.
    if (Edit8->text().startsWith(u'!') && !Edit8->text().contains(QStringLiteral("!!")))
      Edit8->setText(Edit8->text().mid(1));
    // Ctrl+Enter saves only a card opened for editing, and only with rights of 5 or more.
    if ((key->modifiers() & Qt::ControlModifier) && services_.session.rights >= 5 && isEditMode()) SpeedButton6Click();
    return true;
  }
  if ((watched == DBGrid1 || watched == DBGrid2) && !text.isEmpty() && text.at(0).isPrint()) {
    // A space starts the search over. After "a" and "b" the lists look for "ab"; a space leaves
    // just itself, which trimmed() removes below, and a following "c" looks for "c" alone.
    if (text == QStringLiteral(" ")) search_.clear();
    search_ += text;
    // Each list finds in itself: typing among the firms must not change the
    // service's group unseen.
    const QString wanted = search_.trimmed();
    auto* grid = static_cast<shell::TDBGrid*>(watched);
    RowsModel* model = grid == DBGrid1 ? groups_ : firms_;
    const int row = model->findTyped(0, wanted, true);
    if (row >= 0) grid->setCurrentIndex(model->index(row, 0));
    return true;
  }
  return FormBase::eventFilter(watched, event);
}

}  // namespace services

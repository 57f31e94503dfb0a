/*
 * Keeps the clients' reference book: a grid of cards beside two pages of edits, with adding,
 * saving, deleting, card codes, account top-ups and printing. rows_ holds the list as last read;
 * the grid's model reads it by reference, and currentClient finds the card under the grid's
 * current row. A change of row fills the edits, SpeedButton6Click writes them back, and after a
 * write the list is read anew. The window opens either from the menu for editing or as a picker of
 * the default client, and two numbers in the session tell DBGrid1DblClick which of the two it is.
 */
#include "sale/ui/vip_cl.h"

#include "fiscal/cash_orders.h"
#include "fiscal/ui/kassa_p.h"
#include "fiscal/ui/kassa_r.h"
#include "reports/ui/report_output.h"
#include "reports/ui/template_editor.h"
#include "shell/db_error.h"
#include "shell/program_folder.h"
#include "shell/report_translation.h"
#include "shell/shell_services.h"
#include "shell/ui/dialog_texts.h"
#include "shell/ui/placement.h"
#include "shell/ui/rows_table_model.h"
#include "shell/ui/type_ahead_keys.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace sale {

namespace {

constexpr int kPage = 29;  // bonuscard
constexpr int kPickerOffset = 60;
constexpr int kNameLength = 200;
constexpr int kTextLength = 180;
// The grid's columns where type-ahead only collects: numbers, not texts.
constexpr int kAccountColumn = 1;
constexpr int kDiscountSumColumn = 3;

// A number as the grid shows it: "0.##".
QString shown(Currency value) { return value.rounded(2, shell::Rounding::HalfAwayFromZero).toString(); }

// The name prompt opens with a single space in it, so Cancel and an untouched field both mean that
// no name was given.
bool isBlankAnswer(const std::optional<QString>& answer) { return !answer || *answer == QStringLiteral(" "); }

}  // namespace

// Shows the window's rows_ without a copy of its own. Each change of that vector must therefore be
// followed by refresh, and the vector must live as long as the grid uses the model.
class Tf_vip_cl::CardsModel : public shell::TitledTableModel {
 public:
  CardsModel(const std::vector<ClientCard>& rows, QObject* parent) : TitledTableModel(4, parent), rows_(rows) {}

  // The rows were read anew.
  void refresh() {
    // The vector has already changed when this runs; the reset makes the grid drop what it knew.
    // It also takes away the current row without a currentRowChanged signal, so callers select a
    // row or fill the edits themselves.
    beginResetModel();
    endResetModel();
  }
  int rowCount(const QModelIndex& parent = {}) const override {
    // A flat table: a cell has no children, so a valid parent gives 0.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
  }
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override {
    // The row is checked against the vector as it is now, since the grid may still ask by an old
    // index after the list got shorter.
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size()) ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
      return {};
    const ClientCard& card = rows_[static_cast<size_t>(index.row())];
    switch (index.column()) {
      case 0:
        return card.fshortname;
      case 1:
        return shown(card.fschet);
      case 2:
        return card.fshkod;
      case 3:
        return shown(card.fskidkam);
      default:
        return {};
    }
  }

 private:
  const std::vector<ClientCard>& rows_;
};

Tf_vip_cl::Tf_vip_cl(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : shell::FormBase(environment, parent), services_(services) {
  setWindowTitle(QStringLiteral("Справочник клиентов (скидки и услуги)"));
  setWindowFlag(Qt::Tool);

  DBGrid1 = add<shell::TDBGrid>(QStringLiteral("DBGrid1"),
                                QStringList{QStringLiteral("Наименование"), QStringLiteral("На счете"),
                                            QStringLiteral("ш.код"), QStringLiteral("Сумма скидки")});
  m_add = add<shell::TMenuItem>(QStringLiteral("m_add"), QStringLiteral("Добавить"));
  m_edit = add<shell::TMenuItem>(QStringLiteral("m_edit"), QStringLiteral("Изменить"));
  m_sh_del = add<shell::TMenuItem>(QStringLiteral("m_sh_del"), QStringLiteral("Показать удаленные"));
  m_del = add<shell::TMenuItem>(QStringLiteral("m_del"), QStringLiteral("Удалить запись"));
  MenuItem1 = add<shell::TMenuItem>(QStringLiteral("MenuItem1"), QStringLiteral("Пополнить счет"));
  MenuItem2 = add<shell::TMenuItem>(QStringLiteral("MenuItem2"), QStringLiteral("Закрыть счет"));

  PageControl1 = new QTabWidget(this);
  auto* details = new QWidget;
  auto* documents = new QWidget;
  PageControl1->addTab(details, QStringLiteral("Реквизиты"));
  PageControl1->addTab(documents, QStringLiteral("Документы"));

  Label1 = addTo<shell::TLabel>(details, QStringLiteral("Label1"), QStringLiteral("Код клиента"));
  DBEdit15 = addTo<shell::TDBEdit>(details, QStringLiteral("DBEdit15"));
  Label2 = addTo<shell::TLabel>(details, QStringLiteral("Label2"), QStringLiteral("Краткое наименование"));
  DBEdit1 = addTo<shell::TDBEdit>(details, QStringLiteral("DBEdit1"));
  Label3 = addTo<shell::TLabel>(details, QStringLiteral("Label3"), QStringLiteral("Штрих-код карточки"));
  Edit3 = addTo<shell::TEdit>(details, QStringLiteral("Edit3"));
  SpeedButton1 = addTo<shell::TSpeedButton>(details, QStringLiteral("SpeedButton1"), QStringLiteral("EAN-13"));
  Label4 = addTo<shell::TLabel>(details, QStringLiteral("Label4"), QStringLiteral("Сумма на счете"));
  DBEdit10 = addTo<shell::TDBEdit>(details, QStringLiteral("DBEdit10"));
  BitBtn1 = addTo<shell::TBitBtn>(details, QStringLiteral("BitBtn1"), QStringLiteral("Пополнить счет"));
  BitBtn2 = addTo<shell::TBitBtn>(details, QStringLiteral("BitBtn2"), QStringLiteral("Закрыть счет"));
  chbx_beznal = addTo<shell::TCheckBox>(details, QStringLiteral("chbx_beznal"), QStringLiteral("безналично"));
  Label5 = addTo<shell::TLabel>(details, QStringLiteral("Label5"), QStringLiteral("Скидка в %"));
  DBEdit3 = addTo<shell::TDBEdit>(details, QStringLiteral("DBEdit3"));
  Label6 = addTo<shell::TLabel>(details, QStringLiteral("Label6"), QStringLiteral("Номер тарифа услуг"));
  SpinEdit1 = new QSpinBox(details);
  DBEdit9 = addTo<shell::TDBEdit>(details, QStringLiteral("DBEdit9"));
  SpeedButton3 = addTo<shell::TSpeedButton>(details, QStringLiteral("SpeedButton3"), QStringLiteral("Печать"));
  SpeedButton7 =
      addTo<shell::TSpeedButton>(details, QStringLiteral("SpeedButton7"), QStringLiteral("Редактор шаблона печати"));
  SpeedButton6 =
      addTo<shell::TSpeedButton>(details, QStringLiteral("SpeedButton6"), QStringLiteral("Записать изменения в БД"));
  Label7 = addTo<shell::TLabel>(details, QStringLiteral("Label7"), QStringLiteral("Поиск по штрих коду "));
  Edit1 = addTo<shell::TEdit>(details, QStringLiteral("Edit1"));
  SpeedButton4 =
      addTo<shell::TSpeedButton>(details, QStringLiteral("SpeedButton4"), QStringLiteral("Внести  новую запись в БД"));
  SpeedButton5 = addTo<shell::TSpeedButton>(details, QStringLiteral("SpeedButton5"));

  Label8 = addTo<shell::TLabel>(documents, QStringLiteral("Label8"), QStringLiteral("Документ клиента"));
  DBEdit16 = addTo<shell::TDBEdit>(documents, QStringLiteral("DBEdit16"));
  Label9 = addTo<shell::TLabel>(documents, QStringLiteral("Label9"), QStringLiteral("Прочие документы"));
  DBEdit4 = addTo<shell::TDBEdit>(documents, QStringLiteral("DBEdit4"));
  DBEdit5 = addTo<shell::TDBEdit>(documents, QStringLiteral("DBEdit5"));
  DBEdit6 = addTo<shell::TDBEdit>(documents, QStringLiteral("DBEdit6"));
  DBEdit7 = addTo<shell::TDBEdit>(documents, QStringLiteral("DBEdit7"));
  DBEdit17 = addTo<shell::TDBEdit>(documents, QStringLiteral("DBEdit17"));
  Label10 = addTo<shell::TLabel>(documents, QStringLiteral("Label10"), QStringLiteral("Последнее зачисление"));
  DBEdit8 = addTo<shell::TDBEdit>(documents, QStringLiteral("DBEdit8"));

  DBGrid1->setHint(QStringLiteral("См. меню правой кнопки мышки"));
  SpeedButton1->setHint(QStringLiteral("Создать штрих-код Ean13"));
  SpeedButton3->setHint(QStringLiteral("Печать штрих-кодов бонусных карт"));
  Edit1->setHint(QStringLiteral("Поиск по коду или по штрих коду клиента"));
  SpinEdit1->setToolTip(QStringLiteral("Выбор тарифа"));
  // Values outside the range are pulled to its nearest end when set from code.
  SpinEdit1->setRange(0, 9);
  SpeedButton5->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
  // The key and the account change only through the list and the orders.
  DBEdit15->setReadOnly(true);
  DBEdit10->setReadOnly(true);
  // This hidden edit carries the tariff text that is loaded and saved as document 8; the operator
  // sees and changes it through SpinEdit1.
  DBEdit9->hide();
  DBEdit1->setMaxLength(kNameLength);
  // The controls are of different classes, so the casts give the list one element type.
  for (QLineEdit* edit :
       {static_cast<QLineEdit*>(Edit3), static_cast<QLineEdit*>(DBEdit16), static_cast<QLineEdit*>(DBEdit4),
        static_cast<QLineEdit*>(DBEdit5), static_cast<QLineEdit*>(DBEdit6), static_cast<QLineEdit*>(DBEdit7),
        static_cast<QLineEdit*>(DBEdit17), static_cast<QLineEdit*>(DBEdit8), static_cast<QLineEdit*>(DBEdit9)})
    edit->setMaxLength(kTextLength);

  model_ = new CardsModel(rows_, this);
  // The model has to be set before the column widths, as there are no columns without it, and
  // before the connection to the selection model below, because setModel gives the grid a new one.
  DBGrid1->setModel(model_);
  DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGrid1->setColumnWidth(0, 113);
  DBGrid1->setColumnWidth(1, 73);
  DBGrid1->setColumnWidth(2, 52);
  DBGrid1->setColumnWidth(3, 106);
  // Qt builds the context menu from the actions added to the grid, in the order of the next line.
  DBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
  for (shell::TMenuItem* item : {m_add, m_edit, m_sh_del, m_del, MenuItem1, MenuItem2}) DBGrid1->addAction(item);

  auto* form = new QGridLayout(details);
  form->addWidget(Label1, 0, 0);
  form->addWidget(DBEdit15, 0, 1, 1, 2);
  form->addWidget(Label2, 1, 0);
  form->addWidget(DBEdit1, 1, 1, 1, 3);
  form->addWidget(Label3, 2, 0);
  form->addWidget(Edit3, 2, 1, 1, 2);
  form->addWidget(SpeedButton1, 2, 3);
  form->addWidget(Label4, 3, 0);
  form->addWidget(DBEdit10, 3, 1);
  form->addWidget(BitBtn1, 3, 2);
  form->addWidget(BitBtn2, 3, 3);
  form->addWidget(chbx_beznal, 4, 2);
  form->addWidget(Label5, 5, 0);
  form->addWidget(DBEdit3, 5, 1);
  form->addWidget(Label6, 6, 0);
  form->addWidget(SpinEdit1, 6, 1);
  form->addWidget(DBEdit9, 6, 2);
  form->addWidget(SpeedButton3, 7, 0);
  form->addWidget(SpeedButton7, 7, 1);
  form->addWidget(SpeedButton6, 7, 2, 1, 2);
  form->addWidget(Label7, 8, 0);
  form->addWidget(Edit1, 8, 1, 1, 2);
  form->addWidget(SpeedButton4, 9, 0, 1, 2);
  form->addWidget(SpeedButton5, 9, 3, Qt::AlignRight);
  form->setRowStretch(10, 1);
  auto* papers = new QGridLayout(documents);
  papers->addWidget(Label8, 0, 0);
  papers->addWidget(DBEdit16, 0, 1);
  papers->addWidget(Label9, 1, 0);
  // The first of the five edits stands beside Label9 in row 1 and the last in row 5. The counter
  // then is 6, the row for Label10 and DBEdit8.
  int row = 1;
  for (shell::TDBEdit* edit : {DBEdit4, DBEdit5, DBEdit6, DBEdit7, DBEdit17}) papers->addWidget(edit, row++, 1);
  papers->addWidget(Label10, row, 0);
  papers->addWidget(DBEdit8, row, 1);
  papers->setRowStretch(row + 1, 1);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(DBGrid1, 1);
  layout->addWidget(PageControl1, 1);
  DBGrid1->setMinimumWidth(380);
  resize(960, 440);

  connect(m_add, &QAction::triggered, this, &Tf_vip_cl::m_addClick);
  connect(SpeedButton4, &QAbstractButton::clicked, this, &Tf_vip_cl::m_addClick);
  connect(m_edit, &QAction::triggered, this, &Tf_vip_cl::m_editClick);
  connect(m_sh_del, &QAction::triggered, this, &Tf_vip_cl::m_sh_delClick);
  connect(m_del, &QAction::triggered, this, &Tf_vip_cl::m_delClick);
  connect(MenuItem1, &QAction::triggered, this, &Tf_vip_cl::SpeedButton2Click);
  connect(BitBtn1, &QAbstractButton::clicked, this, &Tf_vip_cl::SpeedButton2Click);
  connect(MenuItem2, &QAction::triggered, this, &Tf_vip_cl::SpeedButton10Click);
  connect(BitBtn2, &QAbstractButton::clicked, this, &Tf_vip_cl::SpeedButton10Click);
  connect(SpeedButton1, &QAbstractButton::clicked, this, &Tf_vip_cl::SpeedButton1Click);
  connect(SpeedButton3, &QAbstractButton::clicked, this, &Tf_vip_cl::SpeedButton3Click);
  connect(SpeedButton7, &QAbstractButton::clicked, this, &Tf_vip_cl::SpeedButton7Click);
  connect(SpeedButton6, &QAbstractButton::clicked, this, &Tf_vip_cl::SpeedButton6Click);
  connect(SpeedButton5, &QAbstractButton::clicked, this, &QWidget::close);
  // The edits follow the current row however it moves (mouse, arrows,
  // search): "Записать изменения в БД" writes them into that client.
  connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { fillEdits(); });
  connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    if (index.isValid()) DBGrid1DblClick();
  });
  connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &Tf_vip_cl::DBGrid1TitleClick);
  // editingFinished comes on Enter or when the field loses the focus, and only then does the
  // hidden edit take the number over.
  connect(SpinEdit1, &QSpinBox::editingFinished, this, [this] { DBEdit9->setText(SpinEdit1->text()); });
  // The way back, for a client's stored text. Text that is not a number shows as 0, and "12" shows
  // as 9 while the hidden edit still holds "12". setValue does not raise editingFinished, so the
  // two connections do not call each other in a circle.
  connect(DBEdit9, &QLineEdit::textChanged, this, [this](const QString& text) { SpinEdit1->setValue(text.toInt()); });
  for (QObject* watched : {static_cast<QObject*>(Edit1), static_cast<QObject*>(Edit3), static_cast<QObject*>(DBEdit3),
                           static_cast<QObject*>(DBGrid1)})
    watched->installEventFilter(this);

  // No value means Cancel, which the handlers can tell from an empty text confirmed with OK.
  dialogs.input = [this](const QString& caption, const QString& prompt, const QString& text) -> std::optional<QString> {
    bool ok = false;
    const QString answer = QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, text, &ok);
    if (!ok) return std::nullopt;
    return answer;
  };
  dialogs.ask = [this](const QString& caption, const QString& text) {
    // Anything but a clear Yes counts as a refusal.
    return shell::askYesNo(this, caption, text) == shell::Answer::Yes;
  };
  dialogs.preview = [this](const reports::PreparedReport& report) { reports::showPreview(report, this); };
  dialogs.design = [this](const QString& templatePath, QString* error) {
    // The editor is made at the first request and used again for later ones. It is given no parent
    // here, so the destructor has to delete it.
    if (!editor_) editor_ = new reports::TemplateEditor(this->environment());
    // The editor gets a function that prepares the template text it passes in with the cards now
    // in the list. The function holds this window's pointer, so the editor must not outlive the
    // window.
    auto prepareText = [this, templatePath](const QString& text, reports::PreparedReport* prepared, QString* failure) {
      return prepareCards(text, templatePath, prepared, failure);
    };
    if (!editor_->openTemplate(templatePath, prepareText, error)) return false;
    editor_->show();
    editor_->raise();
    return true;
  };

  shell::TranslateLazReport(QStringLiteral("ru"));
  created();
}

Tf_vip_cl::~Tf_vip_cl() {
  // The editor goes first, while the window and the rows its prepare function reads still exist.
  delete editor_.data();
  // The grid's model reads rows_, which goes before the window's children do.
  DBGrid1->setModel(nullptr);
}

// The window's own texts stand on one page of the message table; texts from other pages are asked
// for through services_.messages directly.
QString Tf_vip_cl::mess(int number) const { return services_.messages.mess(kPage, number); }

// A clock supplied from outside takes precedence over the system's.
QDateTime Tf_vip_cl::now() const { return neighbours.now ? neighbours.now() : QDateTime::currentDateTime(); }

void Tf_vip_cl::placeBelowMain(QPoint mainTopLeft, int below) { move(mainTopLeft.x(), mainTopLeft.y() + below); }

// ---- Opening and the list ---------------------------------------------------

void Tf_vip_cl::openFromMenu(QPoint mainTopLeft) {
  // A reference book: a double click edits, it picks nothing.
  services_.session.vip_caller = 0;
  placeBelowMain(mainTopLeft, shell::kMenuOffset);
  openList();
  Edit1->setFocus();
}

void Tf_vip_cl::openAsDefaultClientPicker(QPoint mainTopLeft) {
  // Both numbers are needed for picking, see DBGrid1DblClick. openFromMenu sets only vip_caller
  // back to 0, which is enough to end the picking.
  services_.session.post_caller = kDefaultClientCaller;
  services_.session.vip_caller = kDefaultClientCaller;
  move(0, mainTopLeft.y() + kPickerOffset);
  openList();
  DBGrid1->setFocus();
}

// Starts from the same state at each opening: the switch, the kind of list and the sort order of
// the last visit are dropped. The window is shown before the read, so a failed read leaves it open
// with an empty list and a general message instead of the database's text.
void Tf_vip_cl::openList() {
  // The opening lists the clients not deleted; the switch follows it.
  showDeleted_ = false;
  m_sh_del->setText(mess(4));
  listKind_ = ClientListKind::NotDeleted;
  sort_ = ClientSort::Name;
  show();
  raise();
  activateWindow();
  QString error;
  if (!readRows(&error)) say(services_.messages.mainform(14));
  showRows();
}

// Reads the list by the current kind and sort order into rows_. On failure it gives false and puts
// the database's text into error, which must not be null. The caller still has to restore a
// current row, which showRows does.
bool Tf_vip_cl::readRows(QString* error) {
  // The grid learns of the new rows at once: a message about a failed read
  // may repaint it before the rows are shown.
  try {
    rows_ = readClientCards(services_.db(), listKind_, sort_);
    model_->refresh();
    return true;
  } catch (const shell::DbError& failure) {
    // The old rows are dropped too, so that nobody works on a list that could not be confirmed.
    rows_.clear();
    model_->refresh();
    *error = failure.text();
    return false;
  }
}

void Tf_vip_cl::reloadList() {
  QString error;
  if (!readRows(&error)) say(error);
  showRows();
}

// The model's reset left no current row. The first row becomes current, or, with nothing to
// select, fillEdits blanks the edits of the client shown before.
void Tf_vip_cl::showRows() {
  if (!rows_.empty())
    selectRow(0);
  else
    fillEdits();
}

// Used after a write: the sort order may have moved the client, so it is found again by its key
// and not by its row. If the list no longer holds the key, the first row stays current.
void Tf_vip_cl::refreshAndLocate(qint64 fid) {
  reloadList();
  locate(fid);
}

void Tf_vip_cl::locate(qint64 fid) {
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].fid == fid) {
      selectRow(static_cast<int>(i));
      return;
    }
}

void Tf_vip_cl::selectRow(int row) {
  // Keeps the operator's column. After a reset there is no current cell and its column is -1,
  // which becomes 0.
  const int column = std::max(DBGrid1->currentIndex().column(), 0);
  DBGrid1->setCurrentIndex(model_->index(row, column));
  DBGrid1->scrollTo(model_->index(row, column));
  // Called directly because the signal comes only when the row really changes. A search that finds
  // the client already current would otherwise leave half-typed edits in place.
  fillEdits();
}

// Gives a copy, so the card stays usable in a handler after rows_ has been read anew. With no
// current cell the row is -1 and there is no client.
std::optional<ClientCard> Tf_vip_cl::currentClient() const {
  const int row = DBGrid1->currentIndex().row();
  if (row < 0 || row >= static_cast<int>(rows_.size())) return std::nullopt;
  return rows_[static_cast<size_t>(row)];
}

void Tf_vip_cl::fillEdits() {
  const std::optional<ClientCard> card = currentClient();
  const ClientCard empty;
  // Without a client the texts come from an empty card. The number fields test card besides, so
  // they show nothing instead of a 0.
  const ClientCard& c = card ? *card : empty;
  DBEdit15->setText(card ? QString::number(c.fid) : QString());
  DBEdit1->setText(c.fshortname);
  Edit3->setText(c.fshkod);
  // Rounding to two decimals is harmless here: the field is read-only and SpeedButton6Click does
  // not send it.
  DBEdit10->setText(card ? shown(c.fschet) : QString());
  // Every stored decimal, so that saving the client does not round its percent.
  DBEdit3->setText(card ? c.fskidka.toString() : QString());
  // The eight texts are numbered from 1, and this order of edits must match the list in
  // SpeedButton6Click, or a save would move texts between fields.
  DBEdit16->setText(c.doc(1));
  DBEdit4->setText(c.doc(2));
  DBEdit5->setText(c.doc(3));
  DBEdit6->setText(c.doc(4));
  DBEdit7->setText(c.doc(5));
  DBEdit17->setText(c.doc(6));
  DBEdit8->setText(c.doc(7));
  DBEdit9->setText(c.doc(8));
  // Set directly as well: if the hidden edit already held the same text, its textChanged does not
  // fire, and a number typed into the spin box but not finished would stay.
  SpinEdit1->setValue(c.doc(8).toInt());
}

// ---- Adding, saving, deleting --------------------------------------------------

void Tf_vip_cl::m_addClick() {
  // Only the name can stop the adding. Cancel in a later prompt leaves that value empty and goes
  // on to the next one.
  const std::optional<QString> name = dialogs.input(mess(10), mess(11), QStringLiteral(" "));
  if (isBlankAnswer(name)) return;
  NewClient client;
  client.name = name->trimmed();
  try {
    // A card code another client, goods item or label holds is asked again.
    for (;;) {
      const std::optional<QString> barcode = dialogs.input(mess(10), mess(12), QStringLiteral(" "));
      client.barcode = barcode ? barcode->trimmed() : QString();
      // An empty answer means that the code is free and ends the loop. The 0 stands where
      // SpeedButton1Click passes the client's key, since the new client has none yet.
      const QString clash = barcodeInUse(services_.db(), services_.messages, client.barcode, 0);
      if (clash.isEmpty()) break;
      say(clash);
    }
    const std::optional<QString> document = dialogs.input(mess(15), mess(16), QStringLiteral(" "));
    // The document and the phone are passed on as typed, without trimming, unlike the name and the
    // card code.
    client.document = document.value_or(QString());
    const std::optional<QString> phone = dialogs.input(mess(17), mess(18), QStringLiteral(" "));
    client.phone = phone.value_or(QString());
    // The client is added after the last prompt. The key that comes back finds the new row in the
    // list read anew.
    const qint64 fid = addClient(services_.db(), client);
    refreshAndLocate(fid);
  } catch (const shell::DbError& error) {
    say(error.text());
    return;
  }
  // Reached only after a successful add, as the handler above returns. The neighbour's function
  // may be unset, hence the test.
  if (neighbours.refreshServicesClients) neighbours.refreshServicesClients();
  saved();
}

// There is no separate editing mode: this only brings the first page forward and selects the name
// for overtyping. The change is written by SpeedButton6Click.
void Tf_vip_cl::m_editClick() {
  if (!currentClient()) return;
  PageControl1->setCurrentIndex(0);
  DBEdit1->setFocus();
  DBEdit1->selectAll();
}

void Tf_vip_cl::SpeedButton6Click() {
  const std::optional<ClientCard> card = currentClient();
  if (!card) return;
  ClientEdits edits;
  // The key comes from the card under the grid's current row, not from the text in DBEdit15.
  edits.fid = card->fid;
  edits.name = DBEdit1->text();
  edits.barcode = Edit3->text();
  edits.percent = DBEdit3->text();
  // Same order as doc(1) to doc(8) in fillEdits, with the hidden tariff edit last.
  for (shell::TDBEdit* edit : {DBEdit16, DBEdit4, DBEdit5, DBEdit6, DBEdit7, DBEdit17, DBEdit8, DBEdit9})
    edits.docs << edit->text();
  try {
    // A non-empty text is the reason for a refusal. The edits are then left as typed, so the
    // operator can correct them and save again.
    if (const QString refusal = saveClient(services_.db(), services_.messages, edits); !refusal.isEmpty()) {
      say(refusal);
      return;
    }
  } catch (const shell::DbError& error) {
    say(error.text());
    return;
  }
  // Reading anew also fills the edits with what the database now holds.
  refreshAndLocate(card->fid);
  BitBtn1->setFocus();
  saved();
}

void Tf_vip_cl::saved() {
  // The setting no_zap silences the confirmation; errors and refusals are still shown.
  if (!services_.settings.no_zap) say(mess(1));
}

void Tf_vip_cl::m_delClick() {
  const std::optional<ClientCard> card = currentClient();
  if (!card) return;
  // The first argument is the caption and the second the question.
  if (!dialogs.ask(mess(6), mess(5))) return;
  try {
    deleteClient(services_.db(), card->fid);
  } catch (const shell::DbError& error) {
    say(error.text());
    return;
  }
  // No client is looked up afterwards, so the selection goes to the first row.
  reloadList();
  if (neighbours.refreshServicesClients) neighbours.refreshServicesClients();
}

void Tf_vip_cl::m_sh_delClick() {
  showDeleted_ = !showDeleted_;
  // The way back from the deleted clients asks for the Live kind, while openList starts with
  // NotDeleted. Whoever changes one of these lists should look at both.
  listKind_ = showDeleted_ ? ClientListKind::Deleted : ClientListKind::Live;
  sort_ = ClientSort::Name;
  // Message 3 labels the switch while deleted clients are shown, and message 4 otherwise, as in
  // openList.
  m_sh_del->setText(mess(showDeleted_ ? 3 : 4));
  reloadList();
}

// ---- The card code -----------------------------------------------------------

void Tf_vip_cl::SpeedButton1Click() {
  const std::optional<ClientCard> card = currentClient();
  if (!card) return;
  if (!dialogs.ask(mess(8), mess(7))) return;
  // The code is made from the client's key alone, so what is typed in the edits does not influence
  // it. It goes into Edit3 only when barcodeInUse reports no clash.
  const QString code = clientCardCode(card->fid);
  try {
    if (const QString clash = barcodeInUse(services_.db(), services_.messages, code, card->fid); !clash.isEmpty()) {
      say(clash);
      return;
    }
  } catch (const shell::DbError& error) {
    say(error.text());
    return;
  }
  // Written with the client by "Записать изменения в БД".
  Edit3->setText(code);
}

// ---- The account -------------------------------------------------------------------

void Tf_vip_cl::SpeedButton2Click() {
  const std::optional<ClientCard> card = currentClient();
  if (!card) return;
  // Two ways to top up. Without the box ticked, a cash receipt order is prepared and handed to its
  // own window; with it, the amount is asked for here and booked at once by topUpByCard.
  if (!chbx_beznal->isChecked()) {
    fiscal::Tf_kassa_p* window = neighbours.receiptOrder ? neighbours.receiptOrder() : nullptr;
    // Without a receipt window there is nowhere to show the order, so nothing happens.
    if (!window) return;
    try {
      // The order is prepared with the state of the window that will show it. This method learns
      // nothing of what becomes of the order, so the list is not read anew on this path.
      const fiscal::CashOrder order = fiscal::prepareClientAccountOrder(
          services_.db(), window->state(), fiscal::CashDirection::Receipt, card->fid, now());
      window->showClientAccount(order, card->fshortname, neighbours.mainTopLeft ? neighbours.mainTopLeft() : QPoint());
    } catch (const shell::DbError& error) {
      say(error.text());
    }
    return;
  }
  const std::optional<QString> answer = dialogs.input(mess(13), mess(14), QStringLiteral("0"));
  // Cancel tops nothing up.
  if (!answer) return;
  CardTopUp topUp;
  topUp.fid = card->fid;
  // The amount goes on as raw text together with the configured decimal mark; nothing is parsed
  // here.
  topUp.typedAmount = *answer;
  topUp.delimiter = services_.settings.mydelimitter;
  // A warehouse setting that is not a number becomes 0.
  topUp.warehouse = services_.settings.sklad.trimmed().toInt();
  topUp.author = services_.session.user_name;
  topUp.bookPartner = services_.settings.firm2;
  // This word stands on page 3, so the helper mess, tied to the window's own page, cannot fetch
  // it.
  topUp.directionWord = services_.messages.mess(3, 47);
  topUp.now = now();
  CardTopUpResult result;
  try {
    result = topUpByCard(services_.db(), topUp);
  } catch (const shell::DbError& error) {
    say(error.text());
    return;
  }
  if (result.outcome == CardTopUpResult::Outcome::Refused) say(result.refusal);
  // An outcome that is neither Refused nor Written ends here without a message, and the list is
  // left as it is.
  if (result.outcome != CardTopUpResult::Outcome::Written) return;
  refreshAndLocate(card->fid);
  if (neighbours.refreshServicesClients) neighbours.refreshServicesClients();
}

void Tf_vip_cl::SpeedButton10Click() {
  const std::optional<ClientCard> card = currentClient();
  if (!card) return;
  // The question comes before the order window is even asked for, so a No leaves that window
  // untouched.
  if (!dialogs.ask(mess(20), mess(19))) return;
  fiscal::Tf_kassa_r* window = neighbours.outflowOrder ? neighbours.outflowOrder() : nullptr;
  if (!window) return;
  try {
    // The same preparation as for a cash top-up, only in the outflow direction. The account itself
    // is not changed here, and the list is not read anew.
    const fiscal::CashOrder order = fiscal::prepareClientAccountOrder(services_.db(), window->state(),
                                                                      fiscal::CashDirection::Outflow, card->fid, now());
    window->showClientAccount(order, card->fshortname, neighbours.mainTopLeft ? neighbours.mainTopLeft() : QPoint());
  } catch (const shell::DbError& error) {
    say(error.text());
  }
}

// ---- Printing ------------------------------------------------------------------------

bool Tf_vip_cl::prepareCards(const QString& templateText, const QString& path, reports::PreparedReport* prepared,
                             QString* error) const {
  reports::Report report;
  report.setTranslator([](const QString& text) { return shell::reportText(text); });
  // The data are the rows now in the grid, not just the current client: with the deleted clients
  // shown, their cards are the ones prepared.
  report.setDataSource(clientCardSource(rows_));
  report.setMasterSource(QStringLiteral("SQL_firm"));
  reports::ReportError problem;
  // prepare runs only if the template was loaded, so problem describes the first step that failed.
  // The template comes in as text, which lets the editor use this method as well as printing.
  if (report.loadFromText(templateText, path, &problem) && report.prepare(prepared, &problem)) return true;
  if (error) *error = problem.text();
  return false;
}

void Tf_vip_cl::SpeedButton3Click() {
  const QString path = shell::resolveProgramPath(services_.settings.fShkod_vip);
  QString text;
  QString problem;
  reports::PreparedReport prepared;
  // A template that cannot be read is reported with its path, while a failure in loading or
  // preparing it is reported below with the report's own text.
  if (!reports::readTemplateFile(path, &text, &problem)) {
    say(QStringLiteral("Отсутствует шаблон для печати - ") + path + QLatin1Char('\n') + problem);
    return;
  }
  if (!prepareCards(text, path, &prepared, &problem)) {
    say(problem);
    return;
  }
  dialogs.preview(prepared);
}

void Tf_vip_cl::SpeedButton7Click() {
  const QString path = shell::resolveProgramPath(services_.settings.fShkod_vip);
  QString error;
  // A refusal without an error text stays silent.
  if (!dialogs.design(path, &error) && !error.isEmpty()) say(error);
}

// ---- Fields and the grid -----------------------------------------------------------

void Tf_vip_cl::Edit1Search() {
  // The search reads what the field shows, so that a corrected typing
  // searches what the operator sees.
  const QString wanted = searchText(Edit1->text());
  // Looks only through the rows already loaded, so a client outside the current kind of list is
  // not found. A negative row means no match.
  const int row = findClientRow(rows_, wanted);
  if (row >= 0) {
    selectRow(row);
  } else if (searchesByCardCode(wanted)) {
    // A card nobody holds yet, ready to be written on the current client.
    Edit3->setText(wanted);
  }
  // The next scan replaces the text.
  Edit1->selectAll();
}

// Enter in the card code, typed or sent by a scanner, cleans the text and moves on to the tariff.
// The code is not stored until the client is saved.
void Tf_vip_cl::Edit3Enter() {
  Edit3->setText(cleanedCardBarcode(Edit3->text()));
  SpinEdit1->setFocus();
}

void Tf_vip_cl::DBGrid1DblClick() {
  const std::optional<ClientCard> card = currentClient();
  if (!card) return;
  // Both numbers must match, because either one alone may be left over from another opening.
  const bool picking =
      services_.session.post_caller == kDefaultClientCaller && services_.session.vip_caller == kDefaultClientCaller;
  if (!picking) {
    m_editClick();
    return;
  }
  // The setting keeps the client's key as text, while the neighbour is told the short name.
  services_.settings.oclientu = QString::number(card->fid);
  if (neighbours.defaultClientChosen) neighbours.defaultClientChosen(card->fshortname);
}

void Tf_vip_cl::DBGrid1TitleClick(int column) {
  const std::optional<ClientSort> sort = clientSortOfColumn(column);
  // An empty list or a column without a sort order leaves everything as it is.
  if (rows_.empty() || !sort) return;
  // The order is kept for later reloads, for example after a save, until openList or m_sh_delClick
  // goes back to the name.
  sort_ = *sort;
  reloadList();
}

void Tf_vip_cl::DBGrid1KeyPress(const QString& text, bool escape) {
  const int column = DBGrid1->currentIndex().column();
  // A reference to the session's text, so what is collected here outlasts the single key press.
  QString& search = services_.session.typeAheadText;
  // Esc is let past this branch, so that gridTypeAhead gets it in the number columns too.
  if (!escape && (column == kAccountColumn || column == kDiscountSumColumn)) {
    // Numbers are not searched by their beginning; the text is still collected.
    search += text;
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    return;
  }
  const int row = shell::gridTypeAhead(*DBGrid1, search, text, escape);
  // A negative answer leaves the current row alone.
  if (row >= 0) selectRow(row);
}

// Passes a key typed into the percent through filterPercentKey. True means that the key was dealt
// with here and the edit must not see it; false lets the edit handle it in the usual way.
bool Tf_vip_cl::percentKeyPress(QKeyEvent* event) {
  const QString typed = event->text();
  // Arrows and other keys without a text go straight to the edit.
  if (typed.size() != 1) return false;
  const QChar key = typed.front();
  // Of the control characters only Backspace and Enter go to the filter; Tab, for one, keeps its
  // usual work.
  if (!key.isPrint() && key != u'\b' && key != u'\r') return false;
  const PercentKey filtered = filterPercentKey(DBEdit3->text(), key);
  // setText leaves the cursor at the end, so the key that follows lands after the 0.
  if (filtered.reset) DBEdit3->setText(QStringLiteral("0"));
  // A key the filter left as it was is typed by the edit itself. A changed one is inserted here in
  // its place.
  if (filtered.key == key) return false;
  DBEdit3->insert(QString(filtered.key));
  return true;
}

// Handles the keys of the watched controls before they do. A key used here returns true and goes
// no further, while the mouse and focus cases below only add a step and let the event go on.
bool Tf_vip_cl::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == Edit1 && enter) {
      Edit1Search();
      return true;
    }
    if (watched == Edit3 && enter) {
      Edit3Enter();
      return true;
    }
    if (watched == DBEdit3 && percentKeyPress(key)) return true;
    if (watched == DBGrid1 &&
        shell::typeAheadKeyPress(*key, [this](const QString& text, bool clear) { DBGrid1KeyPress(text, clear); }))
      return true;
  }
  // A click empties the search field, so the next code is not added to the old one.
  if (watched == Edit1 && event->type() == QEvent::MouseButtonPress) Edit1->clear();
  if (watched == DBGrid1 && event->type() == QEvent::FocusOut) {
    // Leaving the grid ends the type-ahead, so letters typed on return begin a new search. Cell
    // selection comes back as well, after the whole-row selection set in DBGrid1KeyPress.
    services_.session.typeAheadText.clear();
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
  }
  return shell::FormBase::eventFilter(watched, event);
}

void Tf_vip_cl::closeEvent(QCloseEvent* event) {
  // The main window is brought back before the base class handles the closing, whichever way this
  // window was closed.
  if (neighbours.showMainWindow) neighbours.showMainWindow();
  shell::FormBase::closeEvent(event);
}

}  // namespace sale

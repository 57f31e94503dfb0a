// Tf_opt's journal page: the period's documents or repricing entries, their sums, opening and deleting an entry.
#include "shell/db_error.h"
#include "shell/shell_services.h"
#include "wholesale/ui/opt.h"
#include "wholesale/wholesale_journal_model.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace wholesale {

namespace {

// Title of the confirmation questions that m_openClick and m_delClick ask.
const QString kCaption = QStringLiteral("Derado7re");

// The status column in the colours of its mark.
class JournalMarkDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Marks with a colour are drawn entirely here, without the base class, so such a cell keeps its
  // fill and red text even when its row is selected. The text comes from journalMarkText, not from
  // the model's display value.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const auto mark = static_cast<JournalMark>(index.data(WholesaleJournalModel::kMarkRole).toInt());
    QColor background;
    if (mark == JournalMark::Sale) background = QColor(0x00, 0x80, 0x00);
    if (mark == JournalMark::Return) background = QColor(0x00, 0x00, 0x80);
    if (mark == JournalMark::Repricing) background = QColor(0x80, 0x80, 0x80);
    // A default-made QColor is invalid, so a mark that matched none of the three cases is left to
    // the ordinary drawing.
    if (!background.isValid()) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    painter->fillRect(option.rect, background);
    painter->setPen(QColor(0xFF, 0x00, 0x00));
    painter->drawText(option.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, journalMarkText(mark));
  }
};

}  // namespace

// Builds both pages in a fixed order: controls, start values, models, layout, then signals.
// layJournalPages puts the finished controls into layouts, and the connections need both models to
// exist. PageControl1 and TabSheet1 have to be there before the call, because the tabs are
// inserted into the one and the print box is built on the other.
void Tf_opt::buildJournalPages() {
  using namespace shell;
  TabSheet3 = add<QWidget>(QStringLiteral("TabSheet3"));
  DateEdit1 = addTo<TDateEdit>(TabSheet3, QStringLiteral("DateEdit1"));
  DateEdit2 = addTo<TDateEdit>(TabSheet3, QStringLiteral("DateEdit2"));
  RadioGroup1 = addTo<TRadioGroup>(TabSheet3, QStringLiteral("RadioGroup1"), QString(),
                                   QStringList{QStringLiteral("отгрузка"), QStringLiteral("переоценка")});
  SpeedButton12 = addTo<TSpeedButton>(TabSheet3, QStringLiteral("SpeedButton12"), QStringLiteral("Показать"));
  DBGrid4 = addTo<TDBGrid>(TabSheet3, QStringLiteral("DBGrid4"), journalTitles());
  m_del = add<TMenuItem>(QStringLiteral("m_del"), QStringLiteral("Удалить непроведенную"));
  m_open = add<TMenuItem>(QStringLiteral("m_open"), QStringLiteral("Открыть операцию"));
  Label12 = addTo<TLabel>(TabSheet3, QStringLiteral("Label12"), QStringLiteral("Отгружено"));
  DBEdit5 = addTo<TDBEdit>(TabSheet3, QStringLiteral("DBEdit5"));
  Label13 = addTo<TLabel>(TabSheet3, QStringLiteral("Label13"), QStringLiteral("Возвраты:"));
  DBEdit3 = addTo<TDBEdit>(TabSheet3, QStringLiteral("DBEdit3"));
  Label16 = addTo<TLabel>(TabSheet3, QStringLiteral("Label16"), QStringLiteral("Клиент"));
  DBEdit6 = addTo<TDBEdit>(TabSheet3, QStringLiteral("DBEdit6"));
  Label17 = addTo<TLabel>(TabSheet3, QStringLiteral("Label17"), QStringLiteral("Коды товара"));
  DBEdit7 = addTo<TDBEdit>(TabSheet3, QStringLiteral("DBEdit7"));
  SpeedButton14 = addTo<TSpeedButton>(TabSheet3, QStringLiteral("SpeedButton14"), QStringLiteral("Закрыть"));

  TabSheet4 = add<QWidget>(QStringLiteral("TabSheet4"));
  Label18 = addTo<TLabel>(TabSheet4, QStringLiteral("Label18"), QStringLiteral("Основание"));
  Edit7 = addTo<TEdit>(TabSheet4, QStringLiteral("Edit7"));
  StringGrid3 = addTo<QTableView>(TabSheet4, QStringLiteral("StringGrid3"));
  MenuItem2 = add<TMenuItem>(QStringLiteral("MenuItem2"), QStringLiteral("Удалить строку"));
  SpeedButton13 = addTo<TSpeedButton>(TabSheet4, QStringLiteral("SpeedButton13"), QStringLiteral("Провести"));
  BitBtn2 = addTo<TBitBtn>(TabSheet4, QStringLiteral("BitBtn2"), QStringLiteral("Подбор"));
  SpeedButton18 = addTo<TSpeedButton>(TabSheet4, QStringLiteral("SpeedButton18"), QStringLiteral("Новый документ"));
  BitBtn2->setToolTip(QStringLiteral("Ctrl+стрелка вправо"));
  SpeedButton18->setToolTip(QStringLiteral("Ctrl+стрелка вверх"));

  for (TDBEdit* field : {DBEdit5, DBEdit3, DBEdit6, DBEdit7}) field->setReadOnly(true);
  for (TSpeedButton* button : {SpeedButton12, SpeedButton14, SpeedButton13, SpeedButton18})
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  RadioGroup1->setItemIndex(0);
  DateEdit1->setDate(QDate::currentDate());
  DateEdit2->setDate(QDate::currentDate());
  // RadioGroup1Click runs on a click, so the start state is set by hand here. It matches choice 0,
  // where the client is shown and the goods codes are hidden.
  Label17->hide();
  DBEdit7->hide();

  journalModel_ = new WholesaleJournalModel(services_.db(), this);
  DBGrid4->setModel(journalModel_);
  DBGrid4->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGrid4->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGrid4->setSelectionMode(QAbstractItemView::SingleSelection);
  DBGrid4->verticalHeader()->hide();
  // A Qt view does not take ownership of a delegate, so the grid is given as its parent and
  // deletes it.
  DBGrid4->setItemDelegateForColumn(kJournalStatusColumn, new JournalMarkDelegate(DBGrid4));
  // The titles read whole before the first listing too.
  DBGrid4->resizeColumnsToContents();
  // With this policy the actions added to the grid are its right-click menu, and no separate menu
  // object is needed.
  DBGrid4->setContextMenuPolicy(Qt::ActionsContextMenu);
  DBGrid4->addAction(m_del);
  DBGrid4->addAction(m_open);
  DBGrid4->horizontalHeader()->setSectionsClickable(true);
  // The list starts as documents, which have no use for the basis column; SpeedButton8Click swaps
  // it with the sum column for repricing entries.
  DBGrid4->setColumnHidden(kJournalBasisColumn, true);

  // The column order key, name, price is relied on by the itemChanged handler below and by
  // showRepricing, so all three places have to change together.
  repricingModel_ = new QStandardItemModel(0, 3, this);
  repricingModel_->setHorizontalHeaderLabels(
      {QStringLiteral("Код"), QStringLiteral("Наименование"), QStringLiteral("Цена опт.")});
  StringGrid3->setModel(repricingModel_);
  StringGrid3->verticalHeader()->hide();
  StringGrid3->setColumnWidth(0, 94);
  StringGrid3->setColumnWidth(1, 445);
  StringGrid3->setColumnWidth(2, 117);
  StringGrid3->setContextMenuPolicy(Qt::ActionsContextMenu);
  StringGrid3->addAction(MenuItem2);

  layJournalPages();
  buildPrintBox(TabSheet1);

  // The handler names do not follow the button numbers: SpeedButton12 lists the period through
  // SpeedButton8Click, and SpeedButton14 goes to SpeedButton7Click.
  connect(SpeedButton12, &QToolButton::clicked, this, &Tf_opt::SpeedButton8Click);
  connect(SpeedButton14, &QToolButton::clicked, this, &Tf_opt::SpeedButton7Click);
  connect(RadioGroup1->buttons(), &QButtonGroup::idClicked, this, [this] { RadioGroup1Click(); });
  connect(DBGrid4, &QTableView::clicked, this, [this](const QModelIndex& index) { DBGrid1CellClick(index.row()); });
  connect(DBGrid4->horizontalHeader(), &QHeaderView::sectionClicked, this, &Tf_opt::DBGrid1TitleClick);
  connect(journalModel_, &WholesaleJournalModel::fetchFailed, this, [this](const QString& error) { tell(error); });
  connect(m_open, &QAction::triggered, this, &Tf_opt::m_openClick);
  connect(m_del, &QAction::triggered, this, &Tf_opt::m_delClick);
  connect(SpeedButton13, &QToolButton::clicked, this, &Tf_opt::SpeedButton13Click);
  connect(SpeedButton18, &QToolButton::clicked, this, &Tf_opt::SpeedButton18Click);
  connect(BitBtn2, &QPushButton::clicked, this, &Tf_opt::BitBtn2Click);
  connect(MenuItem2, &QAction::triggered, this, &Tf_opt::MenuItem2Click);
  // textEdited is sent for typing but not for setText, so filling the field from showRepricing
  // does not write back into repricing_.
  connect(Edit7, &QLineEdit::textEdited, this, [this](const QString& text) { repricing_.basis = text; });
  // Copies a cell edited in the grid back into repricing_, which is the data that gets posted.
  // Grid row n belongs to repricing_.rows[n], and column 0 goes to the key, 1 to the name and any
  // other to the price.
  connect(repricingModel_, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
    // showRepricing raises this flag while it refills the model from repricing_, so that the
    // refill is not taken for the user's edits.
    if (showingRepricing_) return;
    // A negative row would turn into a huge unsigned number here and be turned away by the bounds
    // check that follows.
    const size_t row = static_cast<size_t>(item->row());
    if (row >= repricing_.rows.size()) return;
    RepricingRow& target = repricing_.rows[row];
    (item->column() == 0 ? target.key : item->column() == 1 ? target.name : target.price) = item->text();
  });
}

// Arranges controls that buildJournalPages has already made, then adds the two pages as tabs. It
// is meant to run once, since a widget accepts a single top-level layout.
void Tf_opt::layJournalPages() {
  auto* filter = new QHBoxLayout;
  filter->addWidget(new QLabel(QStringLiteral("с"), TabSheet3));
  filter->addWidget(DateEdit1);
  filter->addWidget(new QLabel(QStringLiteral("по"), TabSheet3));
  filter->addWidget(DateEdit2);
  filter->addWidget(RadioGroup1);
  filter->addWidget(SpeedButton12);
  filter->addStretch(1);
  auto* sums = new QGridLayout;
  sums->addWidget(Label12, 0, 0);
  sums->addWidget(DBEdit5, 0, 1);
  sums->addWidget(Label13, 0, 2);
  sums->addWidget(DBEdit3, 0, 3);
  sums->addWidget(Label16, 1, 0);
  sums->addWidget(DBEdit6, 1, 1, 1, 3);
  sums->addWidget(Label17, 2, 0);
  sums->addWidget(DBEdit7, 2, 1, 1, 3);
  sums->addWidget(SpeedButton14, 0, 4);
  // Naming the page as parent installs this layout on it; the filter and sums layouts become part
  // of it when they are added.
  auto* journal = new QVBoxLayout(TabSheet3);
  journal->addLayout(filter);
  journal->addWidget(DBGrid4, 1);
  journal->addLayout(sums);

  auto* basis = new QHBoxLayout;
  basis->addWidget(Label18);
  basis->addWidget(Edit7, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(SpeedButton13);
  buttons->addWidget(BitBtn2);
  buttons->addWidget(SpeedButton18);
  buttons->addStretch(1);
  auto* repricingPage = new QVBoxLayout(TabSheet4);
  repricingPage->addLayout(basis);
  repricingPage->addWidget(StringGrid3, 1);
  repricingPage->addLayout(buttons);

  // Positions 1 and 2 place the pages right after the tab at position 0; the second insertion
  // counts on the first having been made.
  PageControl1->insertTab(1, TabSheet3, QStringLiteral("Журнал"));
  PageControl1->insertTab(2, TabSheet4, QStringLiteral("Переоценка"));
}

// A sum without a value leaves its field blank instead of showing zero, so passing an empty
// JournalSums clears both fields.
void Tf_opt::showJournalSums(const JournalSums& sums) {
  DBEdit5->setText(sums.shipped ? sums.shipped->toString() : QString());
  DBEdit3->setText(sums.returned ? sums.returned->toString() : QString());
}

// Lists the chosen period: builds a request from the filter, opens the model with it and reads the
// sums for the same request, so that rows and sums cover the same dates and kind.
void Tf_opt::SpeedButton8Click() {
  JournalRequest request;
  request.from = DateEdit1->date();
  request.to = DateEdit2->date();
  // Index 1 means repricing; any other index, including none chosen, lists documents.
  request.kind = RadioGroup1->itemIndex() == 1 ? JournalKind::Repricing : JournalKind::Documents;
  // The chosen sorting survives a new period but not a change of kind. A document list sorted by
  // some field keeps that field when the dates change, and loses it when repricing is chosen.
  if (journalModel_->isOpen() && journalModel_->request().kind == request.kind)
    request.sortField = journalModel_->request().sortField;
  // Checked before the columns or the model are touched, so a bad date leaves the present list
  // standing.
  if (!request.from.isValid() || !request.to.isValid()) {
    tell(QStringLiteral("Неверная дата периода"));
    return;
  }
  // Exactly one of the sum and basis columns is visible: documents show the sum, repricing entries
  // the basis.
  const bool documents = request.kind == JournalKind::Documents;
  DBGrid4->setColumnHidden(kJournalSumColumn, !documents);
  DBGrid4->setColumnHidden(kJournalBasisColumn, documents);
  try {
    journalModel_->open(request);
    showJournalSums(readJournalSums(services_.db(), request));
  } catch (const shell::DbError& error) {
    // Opening the list or reading its sums may have failed; the fields are blanked so that sums of
    // the previous period do not stay on view.
    showJournalSums({});
    tell(error.text());
    return;
  }
  DBGrid4->resizeColumnsToContents();
}

// Swaps the client field for the goods codes field and back. The rows stay as they are until the
// period is listed again.
void Tf_opt::RadioGroup1Click() {
  const bool repricing = RadioGroup1->itemIndex() == 1;
  Label16->setVisible(!repricing);
  DBEdit6->setVisible(!repricing);
  Label17->setVisible(repricing);
  DBEdit7->setVisible(repricing);
}

// Shows the clicked entry's details under the list. selectClient takes a position in clients_, not
// an FID, hence the search; DBEdit6 is filled after it because the name is read from document_.
void Tf_opt::DBGrid1CellClick(int row) {
  DBEdit7->setText(journalModel_->value(row, QStringLiteral("FPCN")).toString().trimmed());
  const int client = journalModel_->value(row, QStringLiteral("FCLIENT")).toInt();
  for (size_t i = 0; i < clients_.size(); ++i) {
    if (clients_[i].FID != client) continue;
    selectClient(static_cast<int>(i));
    break;
  }
  DBEdit6->setText(document_.clientName);
}

// A title sorts the list by its column; the number's title goes back to newest first.
void Tf_opt::DBGrid1TitleClick(int column) {
  // Before the first listing there is no request whose period and kind could be reused.
  if (!journalModel_->isOpen()) return;
  JournalRequest request = journalModel_->request();
  // The header reports the logical column, so hidden columns do not shift the lookup. A column
  // beyond the field list gives an empty name, the same as column 0.
  request.sortField = column == 0 ? QString() : journalFields().value(column);
  try {
    journalModel_->open(request);
  } catch (const shell::DbError& error) {
    tell(error.text());
  }
}

// Loads the current entry into the page it belongs to, replacing what document_ or repricing_
// held, which is why the user is asked first.
void Tf_opt::m_openClick() {
  const QModelIndex current = DBGrid4->currentIndex();
  if (!current.isValid()) return;
  if (!ask(kCaption, QStringLiteral("ВНИМАНИЕ!Текущая форма (отгрузки или переоценки) будет закрыта.Продолжить?")))
    return;
  const qint64 key = journalModel_->key(current.row());
  std::optional<JournalEntry> entry;
  try {
    // The entry is read again from the database because the list may be older than the data. A
    // missing entry, or one with fud equal to 1, is reported and neither page is changed.
    entry = readCommittedEntry(services_.db(), key);
    if (!entry || entry->fud == 1) {
      tell(QStringLiteral("Операция № ") + QString::number(key) +
           QStringLiteral(" удалена или заменена другим рабочим местом."));
      return;
    }
    // Code 2 is a repricing entry. It returns from here, since the client, kind and totals below
    // belong to the document page.
    if (entry->codeDoc == 2) {
      PageControl1->setCurrentWidget(TabSheet4);
      openRepricingEntry(services_.db(), *entry, repricing_);
      showRepricing();
      return;
    }
    PageControl1->setCurrentWidget(TabSheet1);
    openDocumentEntry(services_.db(), *entry, document_);
  } catch (const shell::DbError& error) {
    tell(error.text());
    return;
  }
  // The form's controls are brought into line once document_ has been loaded: client, kind,
  // colour, then the totals.
  for (size_t i = 0; i < clients_.size(); ++i)
    if (clients_[i].FID == entry->client) selectClient(static_cast<int>(i));
  CBx_v_p->setCurrentIndex(document_.CBx_v_p);
  setKindColour();
  Itogo();
}

// The list is read again after a real deletion; when deleteUnpostedEntry returns false nothing is
// refreshed.
void Tf_opt::m_delClick() {
  const QModelIndex current = DBGrid4->currentIndex();
  if (!current.isValid()) return;
  if (!ask(kCaption, QStringLiteral("Удаляем операцию из журнала ?"))) return;
  try {
    // A posted entry stays, without a word.
    if (deleteUnpostedEntry(services_.db(), journalModel_->key(current.row()))) journalModel_->reopen();
  } catch (const shell::DbError& error) {
    tell(error.text());
  }
}

}  // namespace wholesale

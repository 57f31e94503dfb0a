/*
 * Runs the sales journal window: it gathers the filters, lists matching documents in a grid, shows
 * their totals and acts on the current row. A listing goes from request() to list(), which begins
 * a read-only snapshot on the window's own connection, opens the model on it and then reads the
 * totals there. Model signals come back to rowsRead(), which prolongs that snapshot or queues a
 * new listing once it has ended. Deletions, receipt queueing and checks of a document's committed
 * state go through the main connection instead, so their effect shows after the next listing.
 */
#include "sale/ui/jr.h"

#include "catalog/ui/kontr.h"
#include "catalog/ui/newpost.h"
#include "catalog/ui/sklads.h"
#include "catalog/warehouse_store.h"
#include "fiscal/cash_journal.h"
#include "sale/ui/raschod.h"
#include "shell/db.h"
#include "shell/db_error.h"
#include "shell/shell_services.h"
#include "shell/transaction_options.h"
#include "shell/ui/journal_filters.h"
#include "shell/ui/journal_grid.h"
#include "shell/ui/type_ahead_keys.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace sale {

namespace {

constexpr int kJournalPage = 5;  // mess page "journal2"
constexpr int kSystemPage = 39;
constexpr int kBelowScreenBottom = 100;
// Widths by column position. The constructor treats those of columns 1 and 2 as minimums and
// widens them when the font needs more.
constexpr int kColumnWidths[] = {64, 51, 64, 102, 112, 58, 126, 37, 40, 35, 67};

// The posting state drawn over the FREG1 column: a filled cell with its word.
class PostingMarkDelegate : public QStyledItemDelegate {
 public:
  PostingMarkDelegate(const shell::MessageTable& messages, QObject* parent)
      : QStyledItemDelegate(parent), messages_(messages) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const auto mark = static_cast<PostingMark>(index.data(SalesJournalModel::kPostingMarkRole).toInt());
    if (mark == PostingMark::None) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    // These defaults serve a mark that is neither None, Sale nor Return; the two branches below
    // replace all three values together.
    QColor fill(255, 0, 0);
    QColor ink(0, 0, 0);
    QString word = messages_.mess(kJournalPage, 13);  // "Удалено!"
    if (mark == PostingMark::Sale) {
      fill = QColor(0, 128, 0);
      ink = QColor(255, 0, 0);
      word = messages_.mess(kJournalPage, 11);
    } else if (mark == PostingMark::Return) {
      fill = QColor(0, 0, 128);
      ink = QColor(255, 0, 0);
      word = messages_.mess(kJournalPage, 12);
    }
    // The view paints its other cells with the same painter, so the pen set here must not outlast
    // this cell. The base paint is not called for a marked cell, so its fill covers the selection
    // colour too.
    painter->save();
    painter->fillRect(option.rect, fill);
    painter->setPen(ink);
    painter->drawText(option.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, word);
    painter->restore();
  }

 private:
  // Borrowed, not owned: the message table has to outlive the grid, which is the delegate's
  // parent.
  const shell::MessageTable& messages_;
};

}  // namespace

// The order of the steps matters: the components must exist before they are laid out, handed to
// firmAndWarehouse_ or connected, and own_ must exist before the model that takes a reference to
// it.
Tf_jr::Tf_jr(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : shell::FormBase(environment, parent), services_(services) {
  setWindowTitle(QStringLiteral("Журнал продаж / возвратов"));
  setWindowFlag(Qt::Tool);
  setAttribute(Qt::WA_DeleteOnClose, false);
  buildComponents();
  buildLayout();
  firmAndWarehouse_ = std::make_unique<shell::JournalFirmAndWarehouse>(
      DBEdit4, DBEdit2,
      shell::JournalFirmAndWarehouse::Names{
          .firm = [this](const QString& code) { return fiscal::firmShortName(services_.db(), code); },
          .warehouse = [this](int key) { return catalog::warehouseName(services_.db(), key).value_or(QString()); }},
      [this](const QString& text) { say(text); });

  own_ = std::make_unique<shell::Db>();
  SQL_jr_ = new SalesJournalModel(*own_, this);
  // Single shot, so it fires once after the last start(). Each further start() begins the wait
  // anew, which is how rowsRead() keeps a snapshot alive while the grid is being read.
  momentTimer_ = new QTimer(this);
  momentTimer_->setSingleShot(true);
  momentTimer_->setInterval(kMomentIdleMs);
  connect(momentTimer_, &QTimer::timeout, this, &Tf_jr::endMoment);
  shell::setUpJournalGrid(*DBGrid1, SQL_jr_, popm_, *this,
                          {.open = [this] { DBGrid1DblClick(); },
                           .sortBy = [this](int column) { DBGrid1TitleClick(column); },
                           .currentRowChanged = [this] { showClient(); }});
  // The design's widths, the date and time at least as wide as their text in
  // this font.
  const int dateWidth = DBGrid1->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 8;
  // With a dateWidth of 80, columns 1 and 2 grow from 51 and 64 to 80, while column 5 keeps its
  // 58.
  for (int column = 0; column < static_cast<int>(std::size(kColumnWidths)); ++column)
    DBGrid1->setColumnWidth(
        column, column == 1 || column == 2 ? std::max(kColumnWidths[column], dateWidth) : kColumnWidths[column]);
  // The column is looked up by field name, so the delegate follows FREG1 if the field order
  // changes.
  DBGrid1->setItemDelegateForColumn(static_cast<int>(salesJournalFields().indexOf(QStringLiteral("FREG1"))),
                                    new PostingMarkDelegate(services_.messages, DBGrid1));
  connect(DBGrid1->verticalScrollBar(), &QScrollBar::valueChanged, this, &Tf_jr::gridScrolled);
  // Moves the bar by as much as the model says its rows moved, to keep the same rows in view. A
  // bar at 0 with a delta of 50 goes to 50; gridScrolled() then sees a non-zero value and does not
  // ask for yet another page.
  connect(SQL_jr_, &SalesJournalModel::rowsShifted, this, [this](int delta) {
    QScrollBar* bar = DBGrid1->verticalScrollBar();
    bar->setValue(bar->value() + delta);
  });
  connect(SQL_jr_, &SalesJournalModel::fetchFailed, this, [this](const QString& error) { say(error); });
  // A reset replaces the rows without the grid necessarily reporting a new current row, so the
  // buyer's name is refreshed here as well.
  connect(SQL_jr_, &QAbstractItemModel::modelReset, this, [this] {
    showClient();
    rowsRead();
  });
  connect(SQL_jr_, &QAbstractItemModel::rowsInserted, this, &Tf_jr::rowsRead);

  connect(SpeedButton8, &QAbstractButton::clicked, this, &Tf_jr::SpeedButton8Click);
  connect(SpeedButton7, &QAbstractButton::clicked, this, &QWidget::close);
  connect(m_del, &QAction::triggered, this, &Tf_jr::UdalRaschod);
  connect(MenuItem1, &QAction::triggered, this, &Tf_jr::DBGrid1DblClick);
  connect(MenuItem3, &QAction::triggered, this, &Tf_jr::MenuItem3Click);
  connect(MenuItem4, &QAction::triggered, this, &Tf_jr::MenuItem4Click);

  // The pickers write their choice back by the codes stored before they open.
  firmCaller_ = catalog::addRaisingCaller(
      kFirmPickerCode, catalog::PostFilter::OwnFirms, *this, [this](const QString& code) { openFirm(code); },
      QStringLiteral("Tf_jr"));
  catalog::SkladCallers::of(services_).registerWriteBack(
      kWarehousePickerCode, this, [this](const catalog::WarehouseChoice& choice) { openWarehouse(choice.key); });

  created();
}

Tf_jr::~Tf_jr() = default;

void Tf_jr::buildComponents() {
  Label1 = add<shell::TLabel>(QStringLiteral("Label1"), QStringLiteral("с"));
  DateEdit1 = add<shell::TDateEdit>(QStringLiteral("DateEdit1"));
  Label2 = add<shell::TLabel>(QStringLiteral("Label2"), QStringLiteral("по"));
  DateEdit2 = add<shell::TDateEdit>(QStringLiteral("DateEdit2"));
  SpeedButton8 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton8"), QStringLiteral("Показать"));
  CheckBox1 = add<shell::TCheckBox>(QStringLiteral("CheckBox1"), QStringLiteral("фильтр по  фирме и складу"));
  DBEdit4 = add<shell::TDBEdit>(QStringLiteral("DBEdit4"));
  DBEdit2 = add<shell::TDBEdit>(QStringLiteral("DBEdit2"));
  CheckBox3 = add<shell::TCheckBox>(QStringLiteral("CheckBox3"), QStringLiteral("Фильтр по продавцу"));
  ComboBox1 = add<shell::TComboBox>(QStringLiteral("ComboBox1"));
  cb_n = add<shell::TCheckBox>(QStringLiteral("cb_n"), QStringLiteral("не проведенные "));
  Label3 = add<shell::TLabel>(QStringLiteral("Label3"), QStringLiteral("Клиент"));
  DBEdit5 = add<shell::TDBEdit>(QStringLiteral("DBEdit5"));
  GroupBox1 = add<shell::TGroupBox>(QStringLiteral("GroupBox1"), QStringLiteral("Продажи"));
  Label4 = addTo<shell::TLabel>(GroupBox1, QStringLiteral("Label4"), QStringLiteral("Всего"));
  DBEdit1 = addTo<shell::TDBEdit>(GroupBox1, QStringLiteral("DBEdit1"));
  Label5 = addTo<shell::TLabel>(GroupBox1, QStringLiteral("Label5"), QStringLiteral("Безнал."));
  E_beznal = addTo<shell::TEdit>(GroupBox1, QStringLiteral("E_beznal"));
  Label6 = addTo<shell::TLabel>(GroupBox1, QStringLiteral("Label6"), QStringLiteral("Нал."));
  E_nal = addTo<shell::TEdit>(GroupBox1, QStringLiteral("E_nal"));
  GroupBox2 = add<shell::TGroupBox>(QStringLiteral("GroupBox2"), QStringLiteral("Возвраты"));
  Label7 = addTo<shell::TLabel>(GroupBox2, QStringLiteral("Label7"), QStringLiteral("Всего"));
  DBEdit3 = addTo<shell::TDBEdit>(GroupBox2, QStringLiteral("DBEdit3"));
  Label8 = addTo<shell::TLabel>(GroupBox2, QStringLiteral("Label8"), QStringLiteral("Безнал."));
  E_beznal1 = addTo<shell::TEdit>(GroupBox2, QStringLiteral("E_beznal1"));
  Label9 = addTo<shell::TLabel>(GroupBox2, QStringLiteral("Label9"), QStringLiteral("Нал."));
  E_nal1 = addTo<shell::TEdit>(GroupBox2, QStringLiteral("E_nal1"));
  Label10 = add<shell::TLabel>(QStringLiteral("Label10"), QStringLiteral("Скидки"));
  E_skidki = add<shell::TEdit>(QStringLiteral("E_skidki"));
  SpeedButton7 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton7"));
  DBGrid1 = add<shell::TDBGrid>(QStringLiteral("DBGrid1"), salesJournalTitles());
  m_del = add<shell::TMenuItem>(QStringLiteral("m_del"), QStringLiteral("Удалить непроведенную"));
  MenuItem1 = add<shell::TMenuItem>(QStringLiteral("MenuItem1"), QStringLiteral("Открыть операцию"));
  MenuItem3 = add<shell::TMenuItem>(QStringLiteral("MenuItem3"), QStringLiteral("Отмена заданий для ККМ"));
  MenuItem4 = add<shell::TMenuItem>(QStringLiteral("MenuItem4"), QStringLiteral("Печать чека ККМ"));

  ComboBox1->setEditable(true);
  cb_n->setHint(QStringLiteral("Не проведенные, нужно удалить!"));
  // Both fields are read-only and have no click signal of their own; eventFilter() turns a mouse
  // release on them into DBEdit4Click() or DBEdit2Click().
  for (shell::TDBEdit* picked : {DBEdit4, DBEdit2}) {
    picked->setHint(QStringLiteral("Подбор по  щелчку "));
    picked->setReadOnly(true);
    picked->installEventFilter(this);
  }
  for (QLineEdit* shown :
       std::initializer_list<QLineEdit*>{DBEdit5, DBEdit1, E_beznal, E_nal, DBEdit3, E_beznal1, E_nal1, E_skidki})
    shown->setReadOnly(true);
  SpeedButton8->setToolButtonStyle(Qt::ToolButtonTextOnly);
  SpeedButton7->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
  popm_ = new QMenu(this);
  popm_->addActions({m_del, MenuItem1, MenuItem3, MenuItem4});
}

void Tf_jr::buildLayout() {
  const auto boxLayout = [](shell::TGroupBox* box, const std::initializer_list<QWidget*> widgets) {
    auto* row = new QHBoxLayout(box);
    for (QWidget* widget : widgets) row->addWidget(widget);
  };
  boxLayout(GroupBox1, {Label4, DBEdit1, Label5, E_beznal, Label6, E_nal});
  boxLayout(GroupBox2, {Label7, DBEdit3, Label8, E_beznal1, Label9, E_nal1});

  // The filters in pairs of lines, as the period is.
  QGridLayout* filters =
      shell::journalFilters(Label1, DateEdit1, Label2, DateEdit2, SpeedButton8,
                            {{CheckBox1, cb_n}, {DBEdit4, DBEdit2}, {CheckBox3, ComboBox1}, {Label3, DBEdit5}});
  filters->setColumnStretch(4, 1);

  // The amounts as wide as a big sum; the buyer's name takes what is left.
  const int amountWidth = fontMetrics().horizontalAdvance(QStringLiteral("0000000,00")) + 12;
  for (QLineEdit* amount :
       std::initializer_list<QLineEdit*>{DBEdit1, E_beznal, E_nal, DBEdit3, E_beznal1, E_nal1, E_skidki})
    amount->setFixedWidth(amountWidth);
  DBEdit5->setMinimumWidth(2 * amountWidth);
  auto* totals = new QHBoxLayout;
  totals->addWidget(GroupBox1);
  totals->addWidget(GroupBox2);
  totals->addWidget(Label10);
  totals->addWidget(E_skidki, 0, Qt::AlignVCenter);
  totals->addStretch(1);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(shell::journalHead(filters, SpeedButton7));
  layout->addLayout(totals);
  layout->addWidget(DBGrid1, 1);
  resize(1000, 560);
}

void Tf_jr::setNeighbours(JrNeighbours neighbours) { neighbours_ = std::move(neighbours); }

// Runs at each opening of the same window, so the gates are applied again for the current rights.
// The three filter check boxes are not touched here and keep their state from the previous
// opening.
void Tf_jr::openFromMenu(int rights, QPoint mainWindowTopLeft, const QStringList& loginEntries, const QDate& today) {
  const SalesJournalGates gates = salesJournalGates(rights, services_.settings);
  m_del->setEnabled(gates.deleteEnabled);
  MenuItem3->setVisible(gates.receiptQueueVisible);
  MenuItem4->setVisible(gates.receiptQueueVisible);
  DateEdit1->setDate(today);
  DateEdit2->setDate(today);
  firmAndWarehouse_->openSettings(services_.settings.firm, services_.settings.sklad);
  DBGrid1->setColumnHidden(kPurchaseSumColumn, !gates.purchaseSumShown);
  ComboBox1->setItems(sellerNames(loginEntries));
  shell::showJournalWindow(*this, mainWindowTopLeft, kBelowScreenBottom);
}

// The opening comes first because the listing reads the dates, firm and warehouse that it sets.
void Tf_jr::openAndList(int rights, QPoint mainWindowTopLeft, const QStringList& loginEntries, const QDate& today) {
  openFromMenu(rights, mainWindowTopLeft, loginEntries, today);
  SpeedButton8Click();
}

// Lists by the filters as they stand in the window now, not by those of the last listing. The list
// is checked again after the listing because that may have failed. A negative row from jumpTo()
// leaves the selection on row 0, where SpeedButton8Click() put it.
void Tf_jr::refreshAfterPosting(int journalKey) {
  if (!isVisible() || !SQL_jr_->isOpen()) return;
  SpeedButton8Click();
  if (journalKey <= 0 || !SQL_jr_->isOpen()) return;
  try {
    const int row = SQL_jr_->jumpTo(journalKey);
    if (row >= 0) selectRow(row);
  } catch (const shell::DbError& error) {
    say(error.text());
  }
}

QString Tf_jr::firmCode() const { return firmAndWarehouse_->firmCode(); }

std::optional<int> Tf_jr::warehouseKey() const { return firmAndWarehouse_->warehouseKey(); }

void Tf_jr::openFirm(const QString& code) { firmAndWarehouse_->openFirm(code); }

void Tf_jr::openWarehouse(int key) { firmAndWarehouse_->openWarehouse(key); }

// Filter values are copied whether or not their box is ticked; the by... flags say which of them
// count. The dates go on as typed text. No sort field is set, so a sort chosen by a title click is
// not carried into a listing made from here.
SalesJournalRequest Tf_jr::request() const {
  SalesJournalRequest asked;
  asked.from = DateEdit1->text().trimmed();
  asked.to = DateEdit2->text().trimmed();
  asked.byFirmAndWarehouse = CheckBox1->isChecked();
  asked.firmCode = firmAndWarehouse_->firmCode();
  asked.warehouseKey = firmAndWarehouse_->warehouseKey();
  asked.bySeller = CheckBox3->isChecked();
  asked.seller = ComboBox1->currentText();
  asked.unpostedOnly = cb_n->isChecked();
  return asked;
}

// The two known error types carry their own display text and are tried first; for other exceptions
// what() is read as UTF-8.
void Tf_jr::reportError(const std::exception& error) {
  if (const auto* db = dynamic_cast<const shell::DbError*>(&error))
    say(db->text());
  else if (const auto* journal = dynamic_cast<const SalesJournalError*>(&error))
    say(journal->text());
  else
    say(QString::fromStdString(error.what()));
}

void Tf_jr::SpeedButton8Click() {
  if (list(request())) selectRow(0);
}

// Opens the connection on first use and reopens it when the main connection has moved to another
// database or host. Just those two parameters are compared; a change in another one does not cause
// a reconnect.
shell::Db& Tf_jr::momentDb() {
  const shell::ConnectionParams& main = services_.db().params();
  if (own_->isConnected() &&
      (own_->params().databaseName != main.databaseName || own_->params().hostName != main.hostName))
    own_->close();
  if (!own_->isConnected()) own_->open(main);
  return *own_;
}

// The totals are a few statements over the whole period and the rows are
// read page by page as the grid scrolls: Firebird 3 cannot share a snapshot
// between two connections, so both are read here, on one, in one moment.
bool Tf_jr::list(const SalesJournalRequest& asked) {
  // Withdraws a relisting queued by rowsRead(): its lambda tests this flag and returns, since the
  // listing done here already gives fresh rows and totals.
  relistQueued_ = false;
  DBEdit1->clear();
  DBEdit3->clear();
  // In other kinds of listing these five fields are not blanked here, and the earlier totals_ are
  // passed to readSalesJournalTotals() below.
  if (listingOf(asked) == SalesJournalListing::Period)
    for (QLineEdit* field : std::initializer_list<QLineEdit*>{E_beznal, E_nal, E_beznal1, E_nal1, E_skidki})
      field->clear();
  shell::Db* db = nullptr;
  try {
    db = &momentDb();
    // What the desks have committed up to now, begun here as a read-only
    // snapshot (the connection would begin a read-committed one by itself).
    if (db->inTransaction()) db->rollback();
    // Must be cleared before the model is opened. The reset signal of open() reaches rowsRead(),
    // which would otherwise take this new transaction for a read made after the moment ended and
    // queue a needless second listing.
    momentEnded_ = false;
    momentTimer_->start();
    {
      // The guard lives for this block only, around the connection() call that begins the
      // transaction; the call is made for that effect and its result is not used.
      const shell::ReadOnlySnapshots oneMoment;
      db->connection();
    }
    SQL_jr_->open(asked);
  } catch (const std::exception& error) {
    reportError(error);
    return false;
  }
  // A separate try, because the rows are already listed: if the totals fail, the error is shown,
  // the blanked fields stay blank and the result is still true, so the caller goes on to select a
  // row.
  try {
    totals_ = readSalesJournalTotals(*db, asked, totals_);
    showTotals();
  } catch (const std::exception& error) {
    reportError(error);
  }
  return true;
}

// Reached from the idle timer, from hiding and from closing, so it may run twice in a row; the
// second run finds no transaction and returns. The rows already read stay in the model. The flag
// is set before the early return, so that the next read is recognised as belonging to no moment.
void Tf_jr::endMoment() {
  momentTimer_->stop();
  momentEnded_ = true;
  if (!own_->inTransaction()) return;
  try {
    own_->rollback();
  } catch (const shell::DbError&) {
    // Nothing was written in it: a connection that cannot roll back is
    // opened again by the next listing.
    own_->close();
  }
}

// Runs after each reset or insertion of rows. While the moment lasts it only restarts the idle
// wait: with the three-minute interval, a page read at minute 2 moves the end from minute 3 to
// minute 5.
void Tf_jr::rowsRead() {
  if (!momentEnded_) {
    momentTimer_->start();
    return;
  }
  // No transaction means that nothing has been read since the moment ended, so the totals still
  // match the rows. The flag keeps several insertions in a row from queueing more than one
  // relisting.
  if (relistQueued_ || !own_->inTransaction() || !SQL_jr_->isOpen()) return;
  // A read after the moment ended began a transaction of its own; out of
  // the model's own reading, the listing replaces its rows and totals.
  relistQueued_ = true;
  // The zero timer runs this once control is back in the event loop. The list may have been closed
  // or listed anew by then, hence the second check.
  QTimer::singleShot(0, this, [this] {
    if (!relistQueued_ || !SQL_jr_->isOpen()) return;
    // The key is taken before list() replaces the rows, since a row number means nothing in the
    // new listing. The model's own request is reused, so filters edited but not yet applied stay
    // out and a title sort is kept. If the document is found at row 37, that row is selected; a
    // result of -1 becomes row 0.
    const qint64 key = SQL_jr_->key(currentRow());
    if (!list(SQL_jr_->request())) return;
    try {
      const int row = key > 0 ? SQL_jr_->jumpTo(key) : -1;
      selectRow(std::max(row, 0));
    } catch (const shell::DbError& error) {
      say(error.text());
    }
  });
}

bool Tf_jr::holdsMoment() const { return own_->inTransaction(); }

// Qt restarts a running timer when its interval is set, so this also affects a moment already
// begun, counting from now.
void Tf_jr::setMomentIdle(int ms) { momentTimer_->setInterval(ms); }

void Tf_jr::showTotals() {
  DBEdit1->setText(journalAmountText(totals_.sales));
  DBEdit3->setText(journalAmountText(totals_.returns));
  E_beznal->setText(journalAmountText(totals_.cardSales));
  E_nal->setText(journalAmountText(totals_.cashSales));
  E_beznal1->setText(journalAmountText(totals_.cardReturns));
  E_nal1->setText(journalAmountText(totals_.cashReturns));
  E_skidki->setText(totals_.discounts);
}

void Tf_jr::showClient() {
  const int row = currentRow();
  DBEdit5->setText(row < 0 ? QString() : SQL_jr_->value(row, QStringLiteral("SHORTNAME")).toString().trimmed());
}

int Tf_jr::currentRow() const { return shell::journalCurrentRow(*DBGrid1); }

// showClient() is called explicitly because selecting the row that is already current gives no row
// change for the grid to report.
void Tf_jr::selectRow(int row) {
  if (shell::selectJournalRow(*DBGrid1, row)) showClient();
}

bool Tf_jr::question(const QString& caption, const QString& text, bool okCancel) {
  return shell::askJournalQuestion(this, ask, caption, text, okCancel);
}

// Only a row listed with FREG1 equal to 0 gets as far as a deletion. For another row the question
// is still asked, but deleted stays false and the "not deleted" message ends the matter.
void Tf_jr::UdalRaschod() {
  const int row = currentRow();
  if (row < 0) return;
  const bool unposted = SQL_jr_->value(row, QStringLiteral("FREG1")).toInt() == 0;
  // A sale whose receipt is (or may be) on paper is posted, never deleted:
  // said before the question, so that nobody confirms what cannot be done.
  if (unposted) {
    try {
      // Declared outside the if so that the context outlives the pointer to its devices passed to
      // onPaperRefusal(). Without a provider that pointer is null.
      std::optional<fiscal::FiscalContext> fiscal;
      if (neighbours_.fiscalContext) fiscal.emplace(neighbours_.fiscalContext());
      if (const QString refused =
              onPaperRefusal(services_.db(), SQL_jr_->key(row), fiscal ? &fiscal->devices : nullptr);
          !refused.isEmpty()) {
        say(refused);
        return;
      }
    } catch (const shell::DbError& error) {
      say(error.text());
      return;
    }
  }
  if (!question(services_.messages.mess(kJournalPage, 2), services_.messages.mess(kJournalPage, 1), true)) return;
  bool deleted = false;
  if (unposted) {
    try {
      // The result decides the message: false leads to the same "not deleted" text as a posted
      // row, and the grid is then left as it is.
      deleted = deleteUnpostedSale(services_.db(), SQL_jr_->key(row),
                                   SQL_jr_->value(row, QStringLiteral("FNUMDOC")).toString());
    } catch (const shell::DbError& error) {
      say(error.text());
      return;
    }
  }
  if (!deleted) {
    say(services_.messages.mess(kJournalPage, 14));  // "Не удалено!"
    return;
  }
  say(services_.messages.mess(kJournalPage, 13));
  // The same listing again, as it was last run, with its totals of the new moment.
  if (!list(SQL_jr_->request())) return;
  // Stays at the same position, kept within the new list: if ten rows become nine, row 9 becomes
  // row 8, while row 3 stays row 3. An empty list gives -1.
  selectRow(std::min(row, SQL_jr_->rowCount() - 1));
}

void Tf_jr::DBGrid1DblClick() {
  const int row = currentRow();
  if (row < 0) return;
  if (!question(services_.messages.mess(kJournalPage, 9), services_.messages.mess(kJournalPage, 8), false)) return;
  Tf_raschod* saleWindow = neighbours_.saleWindow ? neighbours_.saleWindow() : nullptr;
  if (!saleWindow) return;
  const QString number = SQL_jr_->value(row, QStringLiteral("FNUMDOC")).toString().trimmed();
  // Only a saved, unposted document comes back for editing; a posted one,
  // and one marked deleted, is shown read-only. The list may be older than
  // another desk's posting of the sale: the row as committed now decides.
  const int listed = SQL_jr_->value(row, QStringLiteral("FREG1")).toInt();
  // Empty when there is no committed state to report. An empty optional never equals 0, so that
  // case does not open the document for editing.
  std::optional<int> state;
  try {
    state = committedPostingState(services_.db(), SQL_jr_->key(row));
  } catch (const shell::DbError& error) {
    say(error.text());
    return;
  }
  if (state == 0) {
    saleWindow->reopenForEditing(number);
    return;
  }
  // Reached only when the committed state is not 0, so a listed 0 is out of date. With 0 listed
  // and 1 committed, the user is told of the change and then sees the document read-only; with no
  // state, the message is all that happens.
  if (listed == 0) say(changedElsewhereText(number, state));
  if (!state) return;
  saleWindow->showStoredSale(number);
  // Placed as the reopening for editing places it: at the screen's left
  // edge, 60 pixels below the main window's top (at the top on a screen 800
  // pixels wide).
  const QWidget* main = neighbours_.mainWindow ? neighbours_.mainWindow() : nullptr;
  const QScreen* screen = QGuiApplication::primaryScreen();
  // With the main window at y = 100 the sale window goes to y = 160; with no main window it goes
  // to 60, and on a screen 800 pixels wide to 0.
  saleWindow->move(0, screen && screen->geometry().width() == 800 ? 0 : (main ? main->y() : 0) + 60);
  saleWindow->show();
  saleWindow->raise();
  saleWindow->activateWindow();
  saleWindow->Edit2->setFocus();
}

void Tf_jr::MenuItem4Click() {
  const int row = currentRow();
  if (row < 0) return;
  if (!question(QStringLiteral("Повторная печать чека ФР"),
                QStringLiteral("Вам действительно нужно повторить вывод данных этой операции на ККМ с отправкой чека в "
                               "ОФД? Продолжить?"),
                false))
    return;
  if (!services_.settings.vbs_on) return;
  say(QStringLiteral("Пробиваем чек из базы"));
  try {
    queueReceipt(services_.db(), SQL_jr_->key(row));
  } catch (const shell::DbError& error) {
    say(error.text());
  }
}

// The period is taken from the date fields as they read now, which may differ from the period of
// the rows on show.
void Tf_jr::MenuItem3Click() {
  if (!services_.settings.vbs_on) {
    say(QStringLiteral("В данном режиме эта процедура не выполнима"));
    return;
  }
  if (!question(services_.messages.mess(kSystemPage, 31), services_.messages.mess(kSystemPage, 30), false)) return;
  try {
    clearPrintQueue(services_.db(), DateEdit1->text(), DateEdit2->text());
  } catch (const std::exception& error) {
    reportError(error);
  }
}

// Reopens the model directly instead of calling list(), so the current transaction and the totals
// are kept. If the moment has already ended, the reset makes rowsRead() queue a full listing,
// which keeps this sort because it reuses the model's request.
void Tf_jr::DBGrid1TitleClick(int column) {
  if (SQL_jr_->rowCount() == 0) return;
  // The last listing's rows, ascending by the column, of the moment the totals are.
  SalesJournalRequest sorted = SQL_jr_->request();
  sorted.sortField = SQL_jr_->fieldAt(column);
  try {
    SQL_jr_->open(sorted);
  } catch (const std::exception& error) {
    reportError(error);
    return;
  }
  // The current cell goes into the sorted column because DBGrid1KeyPress() searches the field of
  // the current column; typing after a title click thus searches the field just sorted by.
  DBGrid1->setCurrentIndex(SQL_jr_->index(0, column));
}

// Searches the field of the current column, or of column 0 when no cell is current. The text typed
// so far is held in the session, not in this window.
void Tf_jr::DBGrid1KeyPress(const QString& text, bool escape) {
  if (SQL_jr_->rowCount() == 0) return;
  const int column = DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().column() : 0;
  const QString field = SQL_jr_->fieldAt(column);
  try {
    shell::journalTypeAhead(*DBGrid1, services_.session.typeAheadText, text, escape, field,
                            [this, &field](const QString& search) { return SQL_jr_->locate(field, search); });
  } catch (const shell::DbError& error) {
    say(error.text());
  }
}

// True tells eventFilter() to swallow the key. On an empty list Enter and Ctrl+Z run the listing
// and leave the window open. Hiding also ends the snapshot, through hideEvent().
bool Tf_jr::DBGrid1KeyDown(int key, Qt::KeyboardModifiers modifiers) {
  const bool control = modifiers & Qt::ControlModifier;
  if (key == Qt::Key_Escape && control) {
    hide();
    return true;
  }
  if (key == Qt::Key_Return || key == Qt::Key_Enter || (key == Qt::Key_Z && control)) {
    if (SQL_jr_->rowCount() == 0) {
      SpeedButton8Click();
      return true;
    }
    // The journal goes whatever the answer.
    DBGrid1DblClick();
    hide();
    return true;
  }
  return false;
}

// The choice does not come back from this call: the picker returns it through the write-back
// registered in the constructor under the same code, which calls openFirm(). That changes the
// filter's firm but does not run the listing.
void Tf_jr::DBEdit4Click() {
  if (!services_.settings.msklad) return;
  if (catalog::Tf_post* picker = neighbours_.postPicker ? neighbours_.postPicker() : nullptr)
    picker->showFor(kFirmPickerCode, pos(), QStringLiteral("Tf_jr"));
}

void Tf_jr::DBEdit2Click() {
  if (!services_.settings.msklad) return;
  if (catalog::Tf_sklad* picker = neighbours_.warehousePicker ? neighbours_.warehousePicker() : nullptr)
    picker->showForCaller(kWarehousePickerCode, this);
}

// At the top of the held rows the page above is read, after the grid's own
// handling of the scroll (a read from inside it would undo it).
void Tf_jr::gridScrolled(int value) {
  if (value != 0 || SQL_jr_->atStart()) return;
  QTimer::singleShot(0, this, [this] {
    // All conditions are tested again because the bar may have moved, an earlier queued read may
    // have reached the start, or the list may have been closed meanwhile.
    if (DBGrid1->verticalScrollBar()->value() != 0 || SQL_jr_->atStart() || !SQL_jr_->isOpen()) return;
    try {
      SQL_jr_->fetchPrevious();
    } catch (const shell::DbError& error) {
      say(error.text());
    }
  });
}

bool Tf_jr::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == DBEdit4 || watched == DBEdit2) && event->type() == QEvent::MouseButtonRelease) {
    if (watched == DBEdit4)
      DBEdit4Click();
    else
      DBEdit2Click();
    // False lets the field handle the mouse release itself as well.
    return false;
  }
  if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // The window's own keys are tried first, then the jumps and paging, and type-ahead last, so a
    // key with a fixed meaning does not end up in the search text.
    if (DBGrid1KeyDown(key->key(), key->modifiers())) return true;
    // Ctrl+Home and Ctrl+End go to the listing's first and last row, not the held rows'.
    if ((key->modifiers() & Qt::ControlModifier) && (key->key() == Qt::Key_Home || key->key() == Qt::Key_End)) {
      const bool toEnd = key->key() == Qt::Key_End;
      try {
        if (toEnd)
          SQL_jr_->toLast();
        else
          SQL_jr_->toFirst();
      } catch (const shell::DbError& error) {
        // After a failed jump the key is still swallowed; passed on, it would move the grid to the
        // end of the held rows instead of the listing's.
        say(error.text());
        return true;
      }
      shell::selectJournalRow(*DBGrid1, toEnd ? SQL_jr_->rowCount() - 1 : 0);
      return true;
    }
    // Up at the first held row reads the page above first.
    if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_PageUp) && currentRow() == 0 && !SQL_jr_->atStart()) {
      // The key is passed on after the read so that the grid makes the move itself: if 50 rows
      // come in above and the current row becomes 50, Up then goes to 49. A failed read is
      // reported and the key still reaches the grid.
      try {
        SQL_jr_->fetchPrevious();
      } catch (const shell::DbError& error) {
        say(error.text());
      }
      return false;
    }
    if (shell::typeAheadKeyPress(*key, [this](const QString& text, bool clear) { DBGrid1KeyPress(text, clear); }))
      return true;
  }
  return shell::FormBase::eventFilter(watched, event);
}

// Gives F8 and Ctrl+Esc to the window when the focus is outside the grid. F8 counts only without
// modifiers.
void Tf_jr::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F8 && event->modifiers() == Qt::NoModifier) {
    SpeedButton8Click();
    return;
  }
  if (event->key() == Qt::Key_Escape && (event->modifiers() & Qt::ControlModifier)) {
    hide();
    return;
  }
  shell::FormBase::keyPressEvent(event);
}

void Tf_jr::closeEvent(QCloseEvent* event) {
  // The model is closed before the moment ends: a reset signalled by the closing would restart the
  // idle timer through rowsRead(), and endMoment() then stops it.
  SQL_jr_->close();
  endMoment();
  shell::FormBase::closeEvent(event);
}

// Hiding without closing leaves the model open with its rows, so a window shown again still has
// its list; the next read from the database then leads to a new listing through rowsRead().
void Tf_jr::hideEvent(QHideEvent* event) {
  endMoment();
  shell::FormBase::hideEvent(event);
}

}  // namespace sale

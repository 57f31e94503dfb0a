/*
 * Lists the service documents of a period, with their number and a total for one kind of payment.
 * Show stores the period in shown_, gives the grid a source that reads rows by pages, counts the
 * documents and then starts the total. The total is read through a BackgroundReader and arrives
 * later in a callback, and choosing another kind reads it alone again. A double click hands the
 * document's key to openDocument. Closing cancels the pending total and drops the rows.
 */
#include "services/ui/joperu.h"

#include "services/ui/journal_period.h"
#include "services/ui/rows_model.h"
#include "shell/background_reader.h"
#include "shell/db_error.h"
#include "shell/number_text.h"
#include "shell/shell_services.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>

namespace services {

namespace {

// FKO as its word on its colour.
class PaymentKindDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const PaymentKindLook look = paymentKindLook(index.data().toInt());
    // A kind without a word is drawn the default way, as its stored number.
    if (look.text.isEmpty()) return QStyledItemDelegate::paint(painter, option, index);
    // The painter is shared with the cells drawn next, so the pen set here must be restored.
    painter->save();
    painter->fillRect(option.rect, look.background);
    painter->setPen(look.foreground);
    painter->drawText(option.rect.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, look.text);
    painter->restore();
  }
  // The column is fitted to the word drawn, not to the stored number.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QSize base = QStyledItemDelegate::sizeHint(option, index);
    const PaymentKindLook look = paymentKindLook(index.data().toInt());
    if (look.text.isEmpty()) return base;
    // The 8 extra pixels leave room for the 2 pixel inset in paint and a margin after the word: a
    // word 60 wide asks for 68, unless the default width is larger.
    return {std::max(base.width(), option.fontMetrics.horizontalAdvance(look.text) + 8), base.height()};
  }
};

}  // namespace

Tf_joperu::Tf_joperu(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : FormBase(environment, parent),
      services_(services),
      documents_(new RowsModel({QStringLiteral("FID"), QStringLiteral("FDATE"), QStringLiteral("FTIME"),
                                QStringLiteral("FSHORTNAME"), QStringLiteral("FSUM"), QStringLiteral("FKO")},
                               this)) {
  setWindowTitle(QStringLiteral("Журнал проведенных услуг"));
  setWindowFlag(Qt::Tool);
  DateEdit1 = add<shell::TDateEdit>(QStringLiteral("DateEdit1"));
  DateEdit2 = add<shell::TDateEdit>(QStringLiteral("DateEdit2"));
  SpeedButton8 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton8"), QStringLiteral("Показать"));
  SpeedButton7 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton7"), QStringLiteral("Закрыть"));
  DBGrid1 =
      add<shell::TDBGrid>(QStringLiteral("DBGrid1"),
                          QStringList{QStringLiteral("N док."), QStringLiteral("Дата"), QStringLiteral("Время"),
                                      QStringLiteral("Клиент"), QStringLiteral("Сумма"), QStringLiteral("Оборот")});
  // readTotal passes the index of the chosen item to journalTotal, so the order of these texts
  // must match what that function expects.
  rg1 = add<shell::TRadioGroup>(
      QStringLiteral("rg1"), QString(),
      QStringList{QStringLiteral("наличные"), QStringLiteral("абонемент"), QStringLiteral("возврат")});
  rg1->setItemIndex(0);
  DBEdit1 = add<shell::TDBEdit>(QStringLiteral("DBEdit1"));
  DBEdit1->setReadOnly(true);
  Edit1 = add<shell::TEdit>(QStringLiteral("Edit1"));
  Edit1->setReadOnly(true);
  DBGrid1->setModel(documents_);
  DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGrid1->verticalHeader()->hide();
  // Column 5 is FKO. The view does not take ownership of a delegate, so the grid is also made its
  // parent.
  DBGrid1->setItemDelegateForColumn(5, new PaymentKindDelegate(DBGrid1));

  auto* grid = new QGridLayout(this);
  grid->addLayout(journalTopRow(DateEdit1, DateEdit2, {SpeedButton8}, SpeedButton7), 0, 0);
  grid->addWidget(DBGrid1, 1, 0);
  auto* totals = new QHBoxLayout;
  totals->addWidget(rg1);
  totals->addWidget(new QLabel(QStringLiteral("Итого")));
  totals->addWidget(DBEdit1);
  totals->addWidget(new QLabel(QStringLiteral("Обслужено")));
  totals->addWidget(Edit1);
  grid->addLayout(totals, 2, 0);
  resize(760, 520);

  connect(SpeedButton8, &QToolButton::clicked, this, [this] { SpeedButton8Click(); });
  connect(SpeedButton7, &QToolButton::clicked, this, [this] { close(); });
  connect(rg1->buttons(), &QButtonGroup::idClicked, this, [this] { rg1Click(); });
  connect(DBGrid1, &QTableView::doubleClicked, this, [this] { DBGrid1DblClick(); });
  created();
}

Tf_joperu::~Tf_joperu() = default;

void Tf_joperu::openFromMenu(QPoint mainTopLeft, bool datesEnabled) {
  openJournalFromMenu(this, DateEdit1, DateEdit2, mainTopLeft, datesEnabled);
}

std::optional<JournalPeriod> Tf_joperu::period() {
  return askedJournalPeriod(DateEdit1, DateEdit2, [this](const QString& text) { say(text); });
}

void Tf_joperu::SpeedButton8Click() {
  const std::optional<JournalPeriod> asked = period();
  if (!asked) return;
  // Kept so that rg1Click asks for the total of the period listed, not of dates edited since.
  shown_ = *asked;
  try {
    pages_ = std::make_shared<ServiceJournalPages>(services_.db(), *asked);
    // The row source holds its own reference to the pages, so they stay alive while the model can
    // still call it, even after pages_ is replaced or reset.
    std::shared_ptr<ServiceJournalPages> pages = pages_;
    documents_->setPagedRows([pages](int first, int count) { return pages->page(first, count); });
    Edit1->setText(QString::number(journalCount(services_.db(), *asked)));
  } catch (const shell::DbError& error) {
    // After a failed read neither rows nor a count remain that could pass for the new period, and
    // no total is started.
    documents_->setRows({});
    Edit1->clear();
    say(error.text());
    return;
  }
  // The widths are fitted once there are rows to measure; for the payment column this uses the
  // delegate's sizeHint.
  DBGrid1->resizeColumnsToContents();
  readTotal(*asked);
}

void Tf_joperu::rg1Click() {
  // Before the first Show the period has no valid date, and choosing a kind reads nothing.
  if (shown_.from.isValid()) readTotal(shown_);
}

// Starts the total for one period and the chosen kind. The reader is made on first use from the
// connection's parameters. Earlier reads are cancelled and the field is emptied first, so an old
// total does not stand beside a newly chosen kind.
void Tf_joperu::readTotal(const JournalPeriod& period) {
  if (!reader_) reader_ = std::make_unique<shell::BackgroundReader>(services_.db().params());
  reader_->cancelAll();
  DBEdit1->clear();
  const int item = rg1->itemIndex();
  reader_->run(
      [period, item](shell::Db& db) {
        const std::optional<Currency> total = journalTotal(db, period, item);
        return total ? QVariant(total->toString()) : QVariant();
      },
      [this](const QVariant& total) {
        // The grid's separator: the regional one, whatever the separator setting.
        DBEdit1->setText(shell::shownNumber(total.toString()));
      },
      [this](const QString& error) { say(error); });
}

// True at once when no total was ever asked for; otherwise the reader's own answer after waiting
// up to ms.
bool Tf_joperu::waitForTotal(int ms) { return !reader_ || reader_->waitForIdle(ms); }

void Tf_joperu::DBGrid1DblClick() {
  const QModelIndex i = DBGrid1->currentIndex();
  // Without a current row or a handler the double click does nothing.
  if (!i.isValid() || !openDocument) return;
  openDocument(documents_->keyAt(i.row()));
}

void Tf_joperu::closeEvent(QCloseEvent* event) {
  // The total is cancelled first, so that a late answer is not written into a closed journal. Then
  // the rows and this form's hold on the pages are dropped, before the main window is shown.
  if (reader_) reader_->cancelAll();
  documents_->setRows({});
  pages_.reset();
  if (showMainWindow) showMainWindow();
  FormBase::closeEvent(event);
}

}  // namespace services

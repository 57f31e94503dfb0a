/*
 * Shows the cash rows of a chosen period in one direction, with the period's total under them. The
 * Show button checks the dates, keeps the period in shown_ and calls list(); a click on a column
 * title sets order_ and calls list() again for the same period. Typing in the grid searches the
 * current column through eventFilter. Closing empties the grid, so sorting waits for the next
 * Show.
 */
#include "services/ui/jkasu.h"

#include "services/ui/journal_period.h"
#include "services/ui/rows_model.h"
#include "shell/db_error.h"
#include "shell/number_text.h"
#include "shell/shell_services.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>

namespace services {

Tf_jkasu::Tf_jkasu(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : FormBase(environment, parent), services_(services), rows_(new RowsModel(cashJournalColumns(), this)) {
  setWindowTitle(QStringLiteral("Кассовый журнал услуг"));
  setWindowFlag(Qt::Tool);
  DateEdit1 = add<shell::TDateEdit>(QStringLiteral("DateEdit1"));
  DateEdit2 = add<shell::TDateEdit>(QStringLiteral("DateEdit2"));
  RadioGroup2 = add<shell::TRadioGroup>(QStringLiteral("RadioGroup2"), QString(),
                                        QStringList{QStringLiteral("Расход"), QStringLiteral("Приход")});
  // Item 1 is "Приход", the index list() compares with; changing the order of the two texts would
  // swap the directions.
  RadioGroup2->setItemIndex(1);
  SpeedButton8 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton8"), QStringLiteral("Показать"));
  SpeedButton7 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton7"), QStringLiteral("Закрыть"));
  DBGrid2 = add<shell::TDBGrid>(QStringLiteral("DBGrid2"),
                                QStringList{QStringLiteral("N док."), QStringLiteral("Дата"), QStringLiteral("Время"),
                                            QStringLiteral("Сумма"), QStringLiteral("Автор"), QStringLiteral("Z")});
  DBGrid2->setHint(QStringLiteral("См. Отчеты/Взаиморасчеты"));
  Edit1 = add<shell::TEdit>(QStringLiteral("Edit1"));
  Edit1->setReadOnly(true);
  DBGrid2->setModel(rows_);
  DBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGrid2->verticalHeader()->hide();
  DBGrid2->horizontalHeader()->setSectionsClickable(true);
  DBGrid2->installEventFilter(this);

  auto* grid = new QGridLayout(this);
  grid->addLayout(journalTopRow(DateEdit1, DateEdit2, {RadioGroup2, SpeedButton8}, SpeedButton7), 0, 0);
  grid->addWidget(DBGrid2, 1, 0);
  auto* total = new QHBoxLayout;
  total->addStretch();
  total->addWidget(new QLabel(QStringLiteral("Итого (за минусом возвратов)")));
  total->addWidget(Edit1);
  grid->addLayout(total, 2, 0);
  resize(700, 480);

  connect(SpeedButton8, &QToolButton::clicked, this, [this] { SpeedButton8Click(); });
  connect(SpeedButton7, &QToolButton::clicked, this, [this] { close(); });
  connect(DBGrid2->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { DBGrid2TitleClick(c); });
  created();
}

Tf_jkasu::~Tf_jkasu() = default;

void Tf_jkasu::openFromMenu(QPoint mainTopLeft, bool datesEnabled) {
  openJournalFromMenu(this, DateEdit1, DateEdit2, mainTopLeft, datesEnabled);
}

// A refused period leaves the rows, the order and shown_ as they were. An accepted one drops the
// order chosen by a title click.
void Tf_jkasu::SpeedButton8Click() {
  const std::optional<JournalPeriod> asked =
      askedJournalPeriod(DateEdit1, DateEdit2, [this](const QString& text) { say(text); });
  if (!asked) return;
  shown_ = *asked;
  order_.clear();
  list();
}

void Tf_jkasu::list() {
  try {
    // The direction is read from the radio group at each call, so a title click also picks up a
    // direction changed since the last Show.
    rows_->setRows(cashJournalRows(services_.db(), shown_, RadioGroup2->itemIndex() == 1, order_));
    // The total is asked for the period alone and does not depend on the direction shown. Without
    // a value the field is emptied.
    const std::optional<Currency> total = cashJournalTotal(services_.db(), shown_);
    // The grid's separator: the regional one, whatever the separator setting.
    Edit1->setText(total ? shell::shownAmount(*total) : QString());
  } catch (const shell::DbError& error) {
    say(error.text());
  }
}

void Tf_jkasu::DBGrid2TitleClick(int column) {
  // With no rows there is nothing to sort, and before the first Show there is no period in shown_
  // to list.
  if (rows_->rowCount() == 0) return;
  // The model was built from the same column list, so the clicked index gives the name of the
  // column to order by.
  order_ = cashJournalColumns().value(column);
  list();
}

bool Tf_jkasu::eventFilter(QObject* watched, QEvent* event) {
  if (watched != DBGrid2 || event->type() != QEvent::KeyPress) return FormBase::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  // Escape forgets the typed text and returns to selecting single cells; a typed character
  // switches back to whole rows below.
  if (key->key() == Qt::Key_Escape) {
    search_.clear();
    DBGrid2->setSelectionBehavior(QAbstractItemView::SelectItems);
    return true;
  }
  const QString text = key->text();
  if (text.isEmpty() || !text.at(0).isPrint()) return FormBase::eventFilter(watched, event);
  // The text grows with each key: "1" and then "2" look for "12". In column 0 that must be the
  // whole value, while in column 4, the author, it need only be the beginning. With no match the
  // current row stays.
  search_ += text;
  const QModelIndex current = DBGrid2->currentIndex();
  const int column = current.isValid() ? current.column() : 0;
  // Text columns match their beginning, the others the whole value.
  const bool textColumn = column == 4;
  const int row = rows_->findTyped(column, search_, textColumn);
  if (row >= 0) DBGrid2->setCurrentIndex(rows_->index(row, column));
  DBGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
  return true;
}

// Drops the rows and calls showMainWindow, if one is set, before the base class handles the close.
void Tf_jkasu::closeEvent(QCloseEvent* event) {
  rows_->setRows({});
  if (showMainWindow) showMainWindow();
  FormBase::closeEvent(event);
}

}  // namespace services

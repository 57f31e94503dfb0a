/*
 * Lets the user list receipt documents by period, firm, warehouse and supplier, and open, copy,
 * delete or sell from the selected one. The filter fields are gathered into one request, which
 * list() uses to read the totals and open the model before it selects the first row. Moving to a
 * row looks up its supplier, and that supplier serves as the filter until one is picked by hand.
 * Row actions read the stored document anew from the database and hand it to another window
 * obtained through a callback. Pickers work the other way round: a click shows them, and their
 * choice comes back through callers registered in the constructor.
 */
#include "receipt/ui/jp.h"

#include "catalog/ui/kontr.h"
#include "catalog/ui/newpost.h"
#include "catalog/ui/sklads.h"
#include "catalog/warehouse_store.h"
#include "receipt/receipt_journal_documents.h"
#include "receipt/receipt_journal_model.h"
#include "receipt/ui/oprichod.h"
#include "receipt/ui/prichod.h"
#include "sale/sale_document.h"
#include "sale/ui/raschod.h"
#include "shell/db.h"
#include "shell/db_error.h"
#include "shell/shell_services.h"
#include "shell/ui/journal_filters.h"
#include "shell/ui/journal_grid.h"
#include "shell/ui/type_ahead_keys.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

namespace receipt {

namespace {

constexpr int kJournalPage = 5;       // "journal2": the deletion's texts
constexpr int kJournal1Page = 20;     // "journal1"
constexpr int kScreenBottomGap = 51;  // 50 pixels above the screen's last row

// The posted kinds and the deleted rows drawn over the FREG1 column.
class ReceiptMarkDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // Takes the mark from the model's kMarkRole, not from the cell's display text. A marked cell is
  // painted entirely here, without the base class, so the usual selection highlight does not show
  // in it.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const auto mark = static_cast<ReceiptMark>(index.data(ReceiptJournalModel::kMarkRole).toInt());
    if (mark == ReceiptMark::None) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    const QColor red(255, 0, 0);
    QColor fill;
    QColor ink = red;
    switch (mark) {
      case ReceiptMark::Purchase:
        fill = QColor(0, 128, 0);  // clGreen
        break;
      case ReceiptMark::WriteOff:
      case ReceiptMark::Transfer:
        fill = QColor(0, 0, 128);  // clNavy
        break;
      case ReceiptMark::Assembly:
        fill = QColor(128, 128, 128);  // clGray
        break;
      case ReceiptMark::Return:
        fill = QColor(128, 128, 0);  // clOlive
        break;
      case ReceiptMark::Posting:
        fill = QColor(0xA6, 0xCA, 0xF0);  // clSkyBlue
        break;
      case ReceiptMark::TransferOut:
        fill = QColor(0xFF, 0xFB, 0xF0);  // clCream
        break;
      // Every mark not named above gets a red cell. The ink must change with it, because the
      // default red text would vanish on a red fill.
      default:
        fill = red;
        ink = QColor(0, 0, 0);
    }
    // The view uses the same painter for other cells, so the pen set below has to be undone by
    // restore().
    painter->save();
    painter->fillRect(option.rect, fill);
    painter->setPen(ink);
    // Only the left edge moves: a cell 60 pixels wide starting at x 100 gets its text from x 102
    // in the remaining 58 pixels.
    painter->drawText(option.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, receiptMarkText(mark));
    painter->restore();
  }
};

}  // namespace

// The order matters: the firm and warehouse helper takes DBEdit6 and DBEdit2, so buildComponents()
// must have run, and the grid set-up needs both the model and popm_. created() comes last, when
// the widgets, the connections and the picker callers are all in place.
Tf_jp::Tf_jp(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : shell::FormBase(environment, parent), services_(services) {
  setWindowTitle(QStringLiteral("Журнал закупок / Списаний"));
  setWindowFlag(Qt::Tool);
  // The window is reused after closing, so Qt must not delete it; openFromMenu() sets the same
  // object up again.
  setAttribute(Qt::WA_DeleteOnClose, false);
  buildComponents();
  buildLayout();
  firmAndWarehouse_ = std::make_unique<shell::JournalFirmAndWarehouse>(
      DBEdit6, DBEdit2,
      shell::JournalFirmAndWarehouse::Names{
          .firm = [this](const QString& code) { return firmName(services_.db(), code); },
          .warehouse = [this](int key) { return warehouseName(services_.db(), key); }},
      [this](const QString& text) { inform(text); });

  SQL_jp_ = new ReceiptJournalModel(services_.db(), this);
  shell::setUpJournalGrid(*DBGrid1, SQL_jp_, popm_, *this,
                          {.open = [this] { DBGrid1DblClick(); },
                           .sortBy = [this](int column) { DBGrid1TitleClick(column); },
                           .currentRowChanged = [this] { showSupplier(); }});
  // The view does not take ownership of a delegate, so the grid is made its parent to have it
  // deleted with the grid.
  DBGrid1->setItemDelegateForColumn(kReceiptStatusColumn, new ReceiptMarkDelegate(DBGrid1));
  connect(SQL_jp_, &ReceiptJournalModel::fetchFailed, this, [this](const QString& error) { inform(error); });

  connect(SpeedButton8, &QAbstractButton::clicked, this, &Tf_jp::SpeedButton8Click);
  connect(SpeedButton7, &QAbstractButton::clicked, this, &QWidget::close);
  connect(MenuItem5, &QAction::triggered, this, &Tf_jp::MenuItem5Click);
  connect(MenuItem4, &QAction::triggered, this, &Tf_jp::DBGrid1DblClick);
  connect(MenuItem1, &QAction::triggered, this, &Tf_jp::MenuItem1Click);
  connect(MenuItem2, &QAction::triggered, this, &Tf_jp::MenuItem2Click);
  connect(MenuItem3, &QAction::triggered, this, &Tf_jp::MenuItem3Click);

  // The code and the "Tf_jp" name are the same pair that DBEdit6Click() and DBEdit3Click() pass to
  // showFor(), so change them together. The registrations are kept in members for as long as the
  // window lives.
  firmCaller_ = catalog::addRaisingCaller(
      kFirmPickerCode, catalog::PostFilter::OwnFirms, *this, [this](const QString& code) { openFirm(code); },
      QStringLiteral("Tf_jp"));
  supplierCaller_ = catalog::addRaisingCaller(
      kSupplierPickerCode, catalog::PostFilter::Suppliers, *this, [this](const QString& code) { openSupplier(code); },
      QStringLiteral("Tf_jp"));
  catalog::SkladCallers::of(services_).registerWriteBack(
      kWarehousePickerCode, this, [this](const catalog::WarehouseChoice& choice) { openWarehouse(choice.key); });

  created();
}

// The header only forward-declares JournalFirmAndWarehouse, and unique_ptr needs the complete type
// to delete it, so the destructor is defined here.
Tf_jp::~Tf_jp() = default;

void Tf_jp::buildComponents() {
  Label1 = add<shell::TLabel>(QStringLiteral("Label1"), QStringLiteral("с"));
  DateEdit1 = add<shell::TDateEdit>(QStringLiteral("DateEdit1"));
  Label2 = add<shell::TLabel>(QStringLiteral("Label2"), QStringLiteral("по"));
  DateEdit2 = add<shell::TDateEdit>(QStringLiteral("DateEdit2"));
  CheckBox1 = add<shell::TCheckBox>(QStringLiteral("CheckBox1"), QStringLiteral("по выбранной фирме и складу"));
  DBEdit6 = add<shell::TDBEdit>(QStringLiteral("DBEdit6"));
  DBEdit2 = add<shell::TDBEdit>(QStringLiteral("DBEdit2"));
  CheckBox2 = add<shell::TCheckBox>(QStringLiteral("CheckBox2"), QStringLiteral("по поставщику"));
  Label3 = add<shell::TLabel>(QStringLiteral("Label3"), QStringLiteral("Поставщик"));
  DBEdit3 = add<shell::TDBEdit>(QStringLiteral("DBEdit3"));
  Label4 = add<shell::TLabel>(QStringLiteral("Label4"), QStringLiteral("сумма з."));
  DBEdit4 = add<shell::TDBEdit>(QStringLiteral("DBEdit4"));
  Label5 = add<shell::TLabel>(QStringLiteral("Label5"), QStringLiteral("сумма р."));
  DBEdit5 = add<shell::TDBEdit>(QStringLiteral("DBEdit5"));
  SpeedButton8 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton8"), QStringLiteral("Показать"));
  SpeedButton7 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton7"));
  DBGrid1 = add<shell::TDBGrid>(QStringLiteral("DBGrid1"), receiptJournalTitles());
  MenuItem5 = add<shell::TMenuItem>(QStringLiteral("MenuItem5"), QStringLiteral("Удалить не проведенную"));
  MenuItem4 = add<shell::TMenuItem>(QStringLiteral("MenuItem4"), QStringLiteral("Открыть операцию"));
  MenuItem1 = add<shell::TMenuItem>(QStringLiteral("MenuItem1"), QStringLiteral("По поставщику"));
  MenuItem2 = add<shell::TMenuItem>(QStringLiteral("MenuItem2"), QStringLiteral("Создать закупку"));
  MenuItem3 = add<shell::TMenuItem>(QStringLiteral("MenuItem3"), QStringLiteral("Создать продажу"));

  // Set once at creation. openFromMenu() does not touch the two boxes, so the user's choice
  // outlasts a close and reopening.
  CheckBox1->setChecked(true);
  for (shell::TDBEdit* picked : {DBEdit6, DBEdit2, DBEdit3}) {
    picked->setHint(QStringLiteral("Подбор по  щелчку "));
    picked->setReadOnly(true);
    // These fields are read-only and get no click signal here; eventFilter() turns a mouse release
    // on them into a call of the matching picker handler.
    picked->installEventFilter(this);
  }
  for (shell::TDBEdit* total : {DBEdit4, DBEdit5}) {
    total->setReadOnly(true);
    total->setHint(QStringLiteral("не включает списания и возвраты"));
  }
  SpeedButton8->setToolButtonStyle(Qt::ToolButtonTextOnly);
  SpeedButton7->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
  popm_ = new QMenu(this);
  popm_->addActions({MenuItem5, MenuItem4, MenuItem1, MenuItem2, MenuItem3});
}

void Tf_jp::buildLayout() {
  QGridLayout* filters = shell::journalFilters(
      Label1, DateEdit1, Label2, DateEdit2, SpeedButton8,
      {{CheckBox1, CheckBox2}, {DBEdit6, DBEdit2}, {Label3, DBEdit3}, {Label4, Label5}, {DBEdit4, DBEdit5}});
  filters->setColumnStretch(4, 1);
  filters->setColumnStretch(5, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(shell::journalHead(filters, SpeedButton7));
  layout->addWidget(DBGrid1, 1);
  resize(900, 560);
}

// Levels 4 to 10 get the changing menu items. Level 3 loses them and the purchase sums, while
// level 11 loses the items but still sees the sums, since the column depends only on the lower
// bound. MenuItem4 is not switched here, because mayReopen() decides for each document.
void Tf_jp::openFromMenu(int rights, QPoint mainWindowTopLeft, const QDateTime& now) {
  const bool manager = rights > 3 && rights < 11;
  for (shell::TMenuItem* item : {MenuItem5, MenuItem1, MenuItem2, MenuItem3}) item->setEnabled(manager);
  DateEdit1->setDate(now.date());
  DateEdit2->setDate(now.date());
  firmAndWarehouse_->openSettings(services_.settings.firm, services_.settings.sklad);
  // Must come before showSupplier(), which returns at once while a supplier is chosen and would
  // leave the old name in the field.
  chosenSupplier_.clear();
  showSupplier();
  // The list a reopening closed took its figures with it.
  showTotals({});
  DBGrid1->setColumnHidden(kReceiptPurchaseSumColumn, rights < 4);
  shell::showJournalWindow(*this, mainWindowTopLeft, kScreenBottomGap);
}

void Tf_jp::openFirm(const QString& code) { firmAndWarehouse_->openFirm(code); }

void Tf_jp::openWarehouse(int key) { firmAndWarehouse_->openWarehouse(key); }

// The trimmed code overrides the row's supplier from now on, until openFromMenu() clears it. A
// code of blanks trims to empty, which request() treats as no choice.
void Tf_jp::openSupplier(const QString& code) {
  chosenSupplier_ = code.trimmed();
  try {
    DBEdit3->setText(firmName(services_.db(), chosenSupplier_));
  } catch (const shell::DbError& error) {
    inform(error.text());
  }
}

// Takes a snapshot of the form. The supplier code is filled in even when CheckBox2 is off, because
// MenuItem1Click() needs it regardless of the box. Dates travel as trimmed text, so a cleared date
// arrives as an empty string.
ReceiptJournalRequest Tf_jp::request() const {
  ReceiptJournalRequest asked;
  asked.from = DateEdit1->text().trimmed();
  asked.to = DateEdit2->text().trimmed();
  asked.byFirmAndWarehouse = CheckBox1->isChecked();
  asked.firmCode = firmAndWarehouse_->firmCode();
  asked.warehouseKey = firmAndWarehouse_->warehouseKey();
  asked.bySupplier = CheckBox2->isChecked();
  // The supplier the field shows, nothing else: the chosen one or the current row's.
  asked.supplierCode = chosenSupplier_.isEmpty() ? rowSupplier_ : chosenSupplier_;
  return asked;
}

// The totals are read before the model is opened and inside the same try, so if that read fails,
// the figures stay blank and the model is not opened with the new request. Either error is shown
// to the user and ends the listing before a row is selected.
void Tf_jp::list(const ReceiptJournalRequest& asked, bool withTotals) {
  try {
    // The figures shown are those of the rows shown: a listing without
    // them (the supplier list) shows none.
    showTotals({});
    if (withTotals) showTotals(readReceiptJournalTotals(services_.db(), asked));
    SQL_jp_->open(asked);
  } catch (const ReceiptJournalError& error) {
    inform(error.text());
    return;
  } catch (const shell::DbError& error) {
    inform(error.text());
    return;
  }
  // Selecting the first row also brings the supplier field up to date when none was chosen by
  // hand.
  selectRow(0);
}

void Tf_jp::showTotals(const ReceiptJournalTotals& totals) {
  shell::showText(DBEdit4, receiptTotalText(totals.purchase));
  shell::showText(DBEdit5, receiptTotalText(totals.retail));
}

// Callers stop when this returns false; the user has already been told why, so they add no message
// of their own.
bool Tf_jp::supplierKnown(const ReceiptJournalRequest& asked) {
  if (!asked.supplierCode.isEmpty()) return true;
  inform(QStringLiteral("Поставщик не выбран: выберите его щелчком по полю \"Поставщик\"."));
  return false;
}

void Tf_jp::SpeedButton8Click() {
  const ReceiptJournalRequest asked = request();
  // Without a whole period the supplier box filters nothing (the listing's rule).
  const bool period = !asked.from.isEmpty() && !asked.to.isEmpty();
  // supplierKnown() stands last because it shows a message, and short-circuiting keeps it from
  // being asked needlessly. With the box ticked, both dates filled and no supplier, nothing is
  // listed; with one date blank, the listing goes ahead.
  if (asked.bySupplier && period && !supplierKnown(asked)) return;
  list(asked, true);
}

// Here the supplier is the whole point, so it is required whatever the box and the dates say. The
// request is marked as a supplier list and runs without totals.
void Tf_jp::MenuItem1Click() {
  ReceiptJournalRequest asked = request();
  if (!supplierKnown(asked)) return;
  asked.supplierList = true;
  list(asked, false);
}

// Runs whenever the current row changes and queries the database each time, unless a supplier was
// chosen. A database error gives no message here, where it could recur with each row moved to; it
// counts as no supplier found.
void Tf_jp::showSupplier() {
  if (!chosenSupplier_.isEmpty()) return;
  // No row (a reopening closes the list) or no supplier found: the field is
  // empty, as the filter then is.
  ReceiptSupplier supplier;
  const int row = currentRow();
  if (row >= 0) {
    try {
      supplier = supplierOfDocument(services_.db(), SQL_jp_->number(row));
    } catch (const shell::DbError&) {
      supplier = {};
    }
  }
  // Code and name are replaced together, so that the filter always matches what the field shows
  // after a row change.
  rowSupplier_ = supplier.code;
  DBEdit3->setText(supplier.name);
}

int Tf_jp::currentRow() const { return shell::journalCurrentRow(*DBGrid1); }

void Tf_jp::selectRow(int row) {
  if (shell::selectJournalRow(*DBGrid1, row)) showSupplier();
}

bool Tf_jp::question(const QString& caption, const QString& text, bool okCancel) {
  return shell::askJournalQuestion(this, ask, caption, text, okCancel);
}

// Being public, this can be called without going through the menu, so the enabled state set by
// openFromMenu() is checked again. The row is remembered before the question, as it is needed both
// for the key and for placing the cursor afterwards.
void Tf_jp::MenuItem5Click() {
  const int row = currentRow();
  if (row < 0 || !MenuItem5->isEnabled()) return;
  const shell::MessageTable& messages = services_.messages;
  if (!question(messages.mess(kJournalPage, 2), messages.mess(kJournalPage, 1), true)) return;
  bool deleted = false;
  try {
    deleted = deleteUnpostedReceipt(services_.db(), SQL_jp_->key(row));
  } catch (const shell::DbError& error) {
    inform(error.text());
    return;
  }
  // False means that nothing was deleted although the database raised no error, so the list is
  // left as it is.
  if (!deleted) {
    inform(messages.mess(kJournalPage, 14));  // "Не удалено!"
    return;
  }
  inform(messages.mess(kJournalPage, 13));
  // The document is already gone at this point. If the list cannot be read again, it is closed
  // rather than left showing the deleted document.
  try {
    SQL_jp_->reopen();
  } catch (const std::exception&) {
    SQL_jp_->close();
  }
  // Keeps the cursor in place, or on the new last row: after deleting row 4 of rows 0 to 4, a list
  // of four rows gives min(4, 3) = 3. With no rows left the argument is -1.
  selectRow(std::min(row, SQL_jp_->rowCount() - 1));
}

// An empty result means no current row, a document no longer stored, or a database error. The last
// two have already been reported, so callers just return. The lookup goes by the row's key; the
// number serves only for the message.
std::optional<StoredReceipt> Tf_jp::storedOfCurrentRow() {
  const int row = currentRow();
  if (row < 0) return std::nullopt;
  try {
    std::optional<StoredReceipt> stored = readStoredReceipt(services_.db(), SQL_jp_->key(row));
    if (!stored) inform(QStringLiteral("Документ № ") + SQL_jp_->number(row) + QStringLiteral(" не найден"));
    return stored;
  } catch (const shell::DbError& error) {
    inform(error.text());
    return std::nullopt;
  }
}

// The user confirms first, then the document is read and its kind checked, because mayReopen()
// needs the stored data and not just the row. Postings go to their own window and all other kinds
// to the receipt window.
void Tf_jp::DBGrid1DblClick() {
  if (currentRow() < 0) return;
  if (!question(windowTitle(), services_.messages.mess(kJournal1Page, 9), false)) return;
  const std::optional<StoredReceipt> stored = storedOfCurrentRow();
  if (!stored || !mayReopen(*stored)) return;
  if (stored->window() == StoredWindow::Posting) {
    if (Tf_oprichod* window = neighbours_.postingWindow ? neighbours_.postingWindow() : nullptr)
      window->showStoredPosting(*stored);
    return;
  }
  if (Tf_prichod* window = neighbours_.receiptWindow ? neighbours_.receiptWindow() : nullptr)
    window->showStoredReceipt(*stored);
}

bool Tf_jp::mayReopen(const StoredReceipt& stored) const {
  // A seller reaches this journal for the write-offs `spis` allows; a
  // purchase, return, assembly, posting or transfer opened here could be
  // posted or read at purchase prices, so it asks its window's menu item.
  if (stored.window() == StoredWindow::Posting) return services_.allowed(QStringLiteral("MenuItem25Click"));
  // A write-off passes on the spis setting alone. With spis off it falls through and needs the
  // same permission as a purchase.
  if (stored.freg2 == WriteOff && services_.settings.spis) return true;
  return services_.allowed(QStringLiteral("m_oper_pClick"));
}

void Tf_jp::MenuItem2Click() {
  if (!MenuItem2->isEnabled()) return;
  const std::optional<StoredReceipt> stored = storedOfCurrentRow();
  if (!stored) return;
  // The message follows only when there was a window to take the copy.
  if (Tf_prichod* window = neighbours_.receiptWindow ? neighbours_.receiptWindow() : nullptr) {
    window->showReceiptCopy(*stored);
    inform(services_.messages.mess(kJournal1Page, 14));
  }
}

// The sale window is fetched before anything is changed, and openNewSale() must precede the loop
// so that the lines land in the new sale and not in whatever the window held before.
void Tf_jp::MenuItem3Click() {
  if (!MenuItem3->isEnabled()) return;
  const std::optional<StoredReceipt> stored = storedOfCurrentRow();
  if (!stored) return;
  sale::Tf_raschod* window = neighbours_.saleWindow ? neighbours_.saleWindow() : nullptr;
  if (!window) return;
  window->openNewSale();
  inform(window->document().VLE.value(sale::VleWarehouseKey));
  // Each line at the receipt's retail price; the sale is new and unsaved.
  for (const StoredReceiptLine& line : stored->lines)
    window->vibor_ex(line.quantityAmount, QString::number(line.goods), line.retailAmount.toString());
  // The converted sale's own layout: the plain table keeps the number, name,
  // retail price and sum, and the mark.
  const shell::Settings& s = services_.settings;
  if (s.simpletable) {
    for (int column : {sale::ColGoods, sale::ColUnit, sale::ColPacks, sale::ColQuantity, sale::ColCost,
                       sale::ColCostSum, sale::ColCodes, sale::ColWarehouse, sale::ColPackSize, sale::ColDiscount})
      window->StringGrid2->setColumnHidden(column, true);
    window->StringGrid2->setColumnHidden(sale::ColMarking, false);
  }
  window->Edit2->setFocus();
  // Widths are fitted last, once the lines are in and the column layout is settled.
  if (s.avtsize) window->StringGrid2->resizeColumnsToContents();
}

// Starts from the request the model was opened with, not from the form, so filters edited since
// then do not slip in with a sort. Totals are left alone, since only the order changes.
void Tf_jp::DBGrid1TitleClick(int column) {
  if (SQL_jp_->rowCount() == 0) return;
  ReceiptJournalRequest sorted = SQL_jp_->request();
  sorted.sortField = receiptJournalFields().value(column);
  try {
    SQL_jp_->open(sorted);
  } catch (const std::exception&) {
    return;
  }
  // The cursor goes to the first row but stays in the clicked column, which is the one
  // DBGrid1KeyPress() then searches.
  DBGrid1->setCurrentIndex(SQL_jp_->index(0, column));
}

// Searches the current column, or column 0 when no cell is current. The text typed so far is kept
// in the session, not in this window.
void Tf_jp::DBGrid1KeyPress(const QString& text, bool escape) {
  if (SQL_jp_->rowCount() == 0) return;
  const int column = DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().column() : 0;
  try {
    // The callback gets its own copy of the text, so turning "12,5" into "12.5" affects the search
    // and not the stored text.
    shell::journalTypeAhead(*DBGrid1, services_.session.typeAheadText, text, escape,
                            receiptJournalFields().value(column), [this, column](QString typed) {
                              // The grid shows sums with a point; the typed comma means it.
                              typed.replace(u',', u'.');
                              return SQL_jp_->locate(column, typed);
                            });
  } catch (const shell::DbError& error) {
    inform(error.text());
  }
}

// Own firm and warehouse can be changed only with the msklad setting on; the supplier field has no
// such condition. The choice does not come back from this call but later, through the caller
// registered in the constructor.
void Tf_jp::DBEdit6Click() {
  if (!services_.settings.msklad) return;
  if (catalog::Tf_post* picker = neighbours_.postPicker ? neighbours_.postPicker() : nullptr)
    picker->showFor(kFirmPickerCode, QPoint(x(), y() + 50), QStringLiteral("Tf_jp"));
}

void Tf_jp::DBEdit2Click() {
  if (!services_.settings.msklad) return;
  if (catalog::Tf_sklad* picker = neighbours_.warehousePicker ? neighbours_.warehousePicker() : nullptr)
    picker->showForCaller(kWarehousePickerCode, this);
}

void Tf_jp::DBEdit3Click() {
  if (catalog::Tf_post* picker = neighbours_.postPicker ? neighbours_.postPicker() : nullptr)
    picker->showFor(kSupplierPickerCode, QPoint(x(), y() + 50), QStringLiteral("Tf_jp"));
}

// A mouse release is not consumed, so the field still gets it after its picker was called. A grid
// key counts as handled only when it hid the window or the type-ahead took it; all else goes on to
// the base class.
bool Tf_jp::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease) {
    if (watched == DBEdit6) DBEdit6Click();
    if (watched == DBEdit2) DBEdit2Click();
    if (watched == DBEdit3) DBEdit3Click();
  }
  if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Tested before the type-ahead, which would otherwise be offered this Escape as well. hide()
    // does not go through closeEvent(), so the list and the totals are still there when the window
    // is shown again.
    if (key->key() == Qt::Key_Escape && (key->modifiers() & Qt::ControlModifier)) {
      hide();
      return true;
    }
    if (shell::typeAheadKeyPress(*key, [this](const QString& text, bool clear) { DBGrid1KeyPress(text, clear); }))
      return true;
  }
  return shell::FormBase::eventFilter(watched, event);
}

// Rows and figures are dropped together, so the hidden window holds no old listing and the totals
// never stand without their rows.
void Tf_jp::closeEvent(QCloseEvent* event) {
  SQL_jp_->close();
  showTotals({});
  shell::FormBase::closeEvent(event);
}

}  // namespace receipt

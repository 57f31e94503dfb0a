/*
 * Lets the seller pick one row from a list of stock candidates and gives its index back to the
 * sale. chooseForSale loads the rows into the grid's model, runs the window modally and returns
 * picked_, which pick sets and Esc clears while the window is open. The list is dropped as soon as
 * the modal run ends, so the answer is an index into the caller's own vector. saleChooser wraps
 * the call in a function that the scanning code can keep.
 */
#include "sale/ui/vibor.h"

#include "shell/shell_services.h"
#include "shell/ui/placement.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QVBoxLayout>
#include "shell/ui/rows_table_model.h"

namespace sale {

namespace {

constexpr int kOffset = 20;  // from the sale window's top-left corner

// The grid's columns; the rows carry FTOVAR, FKOD and FSHKOD besides.
enum GridColumn { GridFid, GridFdescr, GridFcenar, GridFsrok, GridFitogo, GridColumnCount };

// The design widths of the grid's columns; the grid spreads them over its width.
constexpr int kDesignWidths[GridColumnCount] = {39, 110, 47, 55, 66};

}  // namespace

// The attached list as the grid shows it.
class CandidateListModel : public shell::RowsTableModel<StockCandidate> {
 public:
  explicit CandidateListModel(QObject* parent) : RowsTableModel(GridColumnCount, parent) {}

  QVariant data(const QModelIndex& index, int role) const override {
    // An index outside the list has no row and gets an empty value for each role.
    const StockCandidate* row = rowAt(index);
    if (!row) return {};
    const bool number = index.column() == GridFid || index.column() == GridFcenar || index.column() == GridFitogo;
    if (role == Qt::TextAlignmentRole)
      return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
      case GridFid:
        return QString::number(row->goods);
      case GridFdescr:
        return row->name;
      case GridFcenar:
        return row->price.toString();
      case GridFsrok:
        return row->extra;
      case GridFitogo:
        return row->stock.toString();
      default:
        return {};
    }
  }
};

Tf_vibor::Tf_vibor(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : shell::FormBase(environment, parent), services_(services) {
  setWindowTitle(QStringLiteral("Выбор товара"));
  setWindowFlag(Qt::Tool);

  DBGrid1 =
      add<shell::TDBGrid>(QStringLiteral("DBGrid1"),
                          QStringList{QStringLiteral("Код"), QStringLiteral("Наименование"), QStringLiteral("Цена"),
                                      QStringLiteral("Серия"), QStringLiteral("Остаток")});

  model_ = new CandidateListModel(this);
  DBGrid1->setModel(model_);
  DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The picked row must stay visible while the seller moves through the list.
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Dragging a column is harmless to the data: values and widths go by the logical column, not by
  // its place on screen.
  DBGrid1->horizontalHeader()->setSectionsMovable(true);
  DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 6);
  DBGrid1->installEventFilter(this);
  // The columns follow the grid's width, which the layout settles only after the window's own resize.
  DBGrid1->viewport()->installEventFilter(this);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(DBGrid1);
  resize(803, 240);

  connect(DBGrid1, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
    if (index.isValid()) pick(index.row());
  });
  created();
}

Tf_vibor::~Tf_vibor() = default;

const std::vector<StockCandidate>& Tf_vibor::rows() const { return model_->rows(); }

void Tf_vibor::attach(const std::vector<StockCandidate>& rows) {
  model_->setRows(rows);
  // With the first row current, Enter picks it at once, without an arrow key first. An empty list
  // has no index to make current.
  if (!rows.empty()) DBGrid1->setCurrentIndex(model_->index(0, GridFid));
  if (services_.settings.avtsize)
    DBGrid1->resizeColumnsToContents();
  else
    fitColumns();
}

void Tf_vibor::letGo() { model_->setRows({}); }

// Shares the viewport's width out in proportion to the design widths, whose sum is 317. At 800
// pixels the columns get 98, 277, 118, 138 and 166. Multiplying before dividing keeps the
// proportion in whole numbers, and rounding down keeps the total, here 797, within the viewport.
void Tf_vibor::fitColumns() {
  // Checked here as well as in attach, because the viewport's resize event calls this directly.
  if (services_.settings.avtsize) return;
  int designed = 0;
  for (const int width : kDesignWidths) designed += width;
  const int available = DBGrid1->viewport()->width();
  if (available <= 0) return;
  for (int column = 0; column < GridColumnCount; ++column)
    DBGrid1->setColumnWidth(column, kDesignWidths[column] * available / designed);
}

std::optional<size_t> Tf_vibor::chooseForSale(const std::vector<StockCandidate>& rows, QWidget* saleWindow) {
  // A chooser already waiting for the seller answers nothing to a second call.
  if (isShownModal() || rows.empty()) return std::nullopt;
  // Closing by the window's close box does not touch picked_, so an earlier answer has to go
  // before the window opens.
  picked_.reset();
  if (saleWindow) move(saleWindow->x() + kOffset, saleWindow->y() + kOffset);
  attach(rows);
  DBGrid1->setFocus();
  // Returns once the window is closed. Events go on being handled meanwhile, which is how a second
  // call can meet the check at the top.
  showModal();
  letGo();
  if (saleWindow) {
    saleWindow->raise();
    saleWindow->activateWindow();
  }
  return picked_;
}

// The row is checked against the list now loaded, so after letGo each row number is refused.
// picked_ has to be set before the window closes, since chooseForSale reads it right after the
// modal run.
void Tf_vibor::pick(int row) {
  if (row < 0 || row >= static_cast<int>(rows().size())) return;
  picked_ = static_cast<size_t>(row);
  if (isShownModal())
    closeModal(1);
  else
    hide();
}

bool Tf_vibor::eventFilter(QObject* watched, QEvent* event) {
  // The resize is not swallowed: it goes on to the base class below and to the viewport itself.
  if (watched == DBGrid1->viewport() && event->type() == QEvent::Resize) fitColumns();
  if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (shell::isEnterKey(key->key())) {
      if (DBGrid1->currentIndex().isValid()) pick(DBGrid1->currentIndex().row());
      // Enter is used up even with no current row, so the grid does not act on it.
      return true;
    }
    if (key->key() == Qt::Key_Escape) {
      picked_.reset();
      close();
      return true;
    }
  }
  return shell::FormBase::eventFilter(watched, event);
}

// Takes Esc when it reaches the window itself; with the focus in the grid, the event filter has
// already handled it.
void Tf_vibor::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    picked_.reset();
    close();
    return;
  }
  shell::FormBase::keyPressEvent(event);
}

std::function<std::optional<size_t>(const std::vector<StockCandidate>&)> saleChooser(Tf_vibor& chooser,
                                                                                     QWidget* saleWindow) {
  // The returned function may outlive both windows. A guarded pointer turns null when its window
  // is destroyed: without the chooser the answer is none, and without the sale window the chooser
  // only skips the placing and the return of the focus.
  QPointer<Tf_vibor> window(&chooser);
  QPointer<QWidget> sale(saleWindow);
  return [window, sale](const std::vector<StockCandidate>& rows) -> std::optional<size_t> {
    if (!window) return std::nullopt;
    return window->chooseForSale(rows, sale);
  };
}

}  // namespace sale

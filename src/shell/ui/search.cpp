#include "shell/ui/search.h"

#include "shell/ui/rows_table_model.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace shell {

void GoodsNames::add(const QString& fid, const QString& name) {
  ls_fid << fid.trimmed();
  ls_descr << name.trimmed().toUpper();
}

void GoodsNames::clear() {
  ls_descr.clear();
  ls_fid.clear();
}

QList<GoodsFound> searchGoodsNames(const GoodsNames& names, const QString& text) {
  QList<GoodsFound> found;
  const QString wanted = text.toUpper();
  if (wanted.isEmpty()) return found;
  // The lists are parallel; a name without its key is never offered.
  const qsizetype count = std::min(names.ls_descr.size(), names.ls_fid.size());
  for (qsizetype i = 0; i < count; ++i)
    if (names.ls_descr[i].contains(wanted)) found.append({names.ls_fid[i], names.ls_descr[i]});
  return found;
}

// The results: a search for a short text finds a large part of the catalogue,
// so the grid shows the found rows as they are, their texts shared with the
// names searched, and makes no item of its own for each cell.
class Tf_search::FoundModel : public RowsTableModel<GoodsFound> {
 public:
  using RowsTableModel::RowsTableModel;

  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override {
    const GoodsFound* row = rowAt(index);
    if (!row || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    return index.column() == 0 ? row->fid : row->descr;
  }
};

Tf_search::Tf_search(const FormEnvironment& environment, ShellServices& services, QWidget* parent)
    : FormBase(environment, parent), services_(services) {
  setWindowTitle(QStringLiteral("Поиск"));
  setWindowFlag(Qt::Tool);
  resize(619, 337);

  cb_search = add<TComboBox>("cb_search");
  cb_search->setEditable(true);
  // The history is kept by the search itself, repeats included.
  cb_search->setInsertPolicy(QComboBox::NoInsert);
  cb_search->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  btn_search = add<TButton>("btn_search", QStringLiteral("Выбрать (Enter)"));

  StringGrid1 = add<QTableView>("StringGrid1");
  found_ = new FoundModel(2, this);
  found_->setHeaderData(0, Qt::Horizontal, QStringLiteral("Код"));
  found_->setHeaderData(1, Qt::Horizontal, QStringLiteral("Наименование"));
  StringGrid1->setModel(found_);
  StringGrid1->setColumnWidth(0, 156);
  StringGrid1->setColumnWidth(1, 821);
  StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  StringGrid1->verticalHeader()->hide();
  StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);

  auto* top = new QHBoxLayout;
  top->addWidget(cb_search);
  top->addWidget(btn_search);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(StringGrid1);

  connect(btn_search, &QPushButton::clicked, this, &Tf_search::btn_searchClick);
  // An editable combo box keeps the focus and hands its keys to its line
  // edit itself, past the line edit's filters: the keys are watched on both.
  cb_search->installEventFilter(this);
  cb_search->lineEdit()->installEventFilter(this);
  connect(StringGrid1, &QTableView::clicked, this, [this](const QModelIndex& index) { StringGrid1Click(index.row()); });
  StringGrid1->installEventFilter(this);

  created();
}

namespace {
const QString kLoadingCaption = QStringLiteral("Загрузка списка товаров...");
const QString kFailedCaption = QStringLiteral("Список товаров не загружен");
}  // namespace

void Tf_search::setGoodsNamesRequest(std::function<void()> request) {
  request_ = std::move(request);
  namesKnown_ = !request_;
}

void Tf_search::requestGoodsNames() {
  if (namesKnown_ || loading_ || !request_) return;
  loading_ = true;
  if (captionBeforeLoading_.isEmpty()) captionBeforeLoading_ = windowTitle();
  setWindowTitle(captionBeforeLoading_ + QStringLiteral(" - ") + kLoadingCaption);
  // The answer may come at once (no connection): loading_ is set before.
  request_();
}

void Tf_search::setGoodsNames(GoodsNames names) {
  names_ = std::move(names);
  namesKnown_ = true;
  loading_ = false;
  if (!captionBeforeLoading_.isEmpty()) setWindowTitle(std::exchange(captionBeforeLoading_, QString()));
  setToolTip(QString());
  if (std::exchange(searchWaiting_, false)) showResults(std::exchange(waitingText_, QString()));
}

void Tf_search::goodsNamesFailed(const QString& error) {
  loading_ = false;
  searchWaiting_ = false;
  waitingText_.clear();
  if (captionBeforeLoading_.isEmpty()) captionBeforeLoading_ = windowTitle();
  setWindowTitle(captionBeforeLoading_ + QStringLiteral(" - ") + kFailedCaption);
  setToolTip(error);
}

void Tf_search::showFor(int kind, const QPoint& mainWindowTopLeft) {
  services_.session.search_caller = kind;
  move(mainWindowTopLeft.x(), mainWindowTopLeft.y() + 250);
  show();
  raise();
  activateWindow();
  cb_search->setFocus();
  // Reading starts while the operator types the first search text.
  requestGoodsNames();
}

void Tf_search::btn_searchClick() {
  const QString text = cb_search->currentText();
  if (!text.isEmpty()) {
    // addItem would take over the edit text when the list was empty; keep
    // what the operator typed.
    cb_search->addItem(text);
    cb_search->setEditText(text);
  }
  if (!namesKnown_) {
    // Nothing stale stays in the grid while the names are read; the last
    // text asked for is searched when they arrive.
    found_->setRows({});
    searchWaiting_ = true;
    waitingText_ = text;
    requestGoodsNames();
    return;
  }
  showResults(text);
}

void Tf_search::showResults(const QString& text) {
  const QList<GoodsFound> found = searchGoodsNames(names_, text);
  found_->setRows(std::vector<GoodsFound>(found.begin(), found.end()));
  if (!found.isEmpty()) StringGrid1->setCurrentIndex(found_->index(0, 0));
  StringGrid1->setFocus();
}

QString Tf_search::keyAt(int row) const {
  return row >= 0 && row < found_->rowCount() ? found_->rows()[static_cast<std::size_t>(row)].fid : QString();
}

QString Tf_search::currentKey() const { return keyAt(StringGrid1->currentIndex().row()); }

void Tf_search::StringGrid1Click(int row) {
  const QString key = keyAt(row);
  if (!key.isEmpty()) emit goodsChosen(key);
}

void Tf_search::StringGrid1Enter() {
  const QString key = currentKey();
  const int caller = services_.session.search_caller;
  if (caller == kSearchGoodsList) {
    if (!key.isEmpty()) emit goodsChosen(key);
  } else if (caller == kSearchSale) {
    if (key.isEmpty()) return;
    hide();
    emit backToCaller(caller);
  } else if (caller == kSearchRepricing || caller == kSearchReceipt || caller == kSearchPosting) {
    emit backToCaller(caller);
  }
}

bool Tf_search::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return FormBase::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (key != Qt::Key_Return && key != Qt::Key_Enter) return FormBase::eventFilter(watched, event);
  // Enter is taken here, before the combo box or the grid see it: one search
  // per press, and the grid's row stays where the operator put it.
  if (watched == cb_search || watched == cb_search->lineEdit()) {
    btn_searchClick();
    return true;
  }
  if (watched == StringGrid1) {
    StringGrid1Enter();
    return true;
  }
  return FormBase::eventFilter(watched, event);
}

}  // namespace shell

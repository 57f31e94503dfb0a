/*
 * Lists counterparties in a tool window and hands the chosen one back to whichever window asked.
 * prepareFor notes the caller's code in the session, takes that caller's filter from the shared
 * PostCallers registry and reads the list; a click or Enter then runs DBGrid1Choose, which looks
 * the same code up again, reads the full row and passes it to the caller's write-back. A caller
 * therefore has to be registered, for instance by addRaisingCaller, before a choice can have an
 * effect. The session also holds the type-ahead text.
 */
#include "catalog/ui/kontr.h"
#include "shell/model_search.h"
#include "shell/ui/type_ahead_keys.h"

#include "catalog/ui/newpost.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include "shell/ui/rows_table_model.h"

namespace catalog {

// SQLQuery1: the listed counterparties, code and name.
class PostListModel : public shell::RowsTableModel<PickedFirm> {
 public:
  explicit PostListModel(QObject* parent) : RowsTableModel(2, parent) {}

  QVariant data(const QModelIndex& index, int role) const override {
    const PickedFirm* firm = rowAt(index);
    if (!firm || role != Qt::DisplayRole) return {};
    return index.column() == 0 ? firm->fobject : firm->fshortname;
  }
};

namespace {

constexpr int kNameColumn = 1;

}  // namespace

Tf_post::Tf_post(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : FormBase(environment, parent), services_(services) {
  setWindowTitle(QStringLiteral("Контрагенты"));
  setWindowFlag(Qt::Tool);
  resize(420, 480);

  DBGrid1 = add<shell::TDBGrid>("DBGrid1", QStringList{QStringLiteral("Код"), QStringLiteral("Наименование")});
  DBNavigator1 = add<shell::TPanel>("DBNavigator1");
  MenuItem1 = add<shell::TMenuItem>("MenuItem1", QStringLiteral("Новый покупатель"));
  MenuItem2 = add<shell::TMenuItem>("MenuItem2", QStringLiteral("Новый поставщик"));
  SpeedButton7 = add<shell::TSpeedButton>("SpeedButton7");

  SQLQuery1 = new PostListModel(this);
  DBGrid1->setModel(SQLQuery1);
  DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
  DBGrid1->verticalHeader()->hide();
  DBGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  DBGrid1->horizontalHeader()->setSectionsClickable(true);
  DBGrid1->horizontalHeader()->setStretchLastSection(true);
  DBGrid1->setColumnWidth(0, 90);
  DBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
  DBGrid1->addAction(MenuItem1);
  DBGrid1->addAction(MenuItem2);
  DBGrid1->installEventFilter(this);

  // The navigator: first, prior, next, last.
  auto* navigator = new QHBoxLayout(DBNavigator1);
  navigator->setContentsMargins(2, 2, 2, 2);
  const struct {
    QStyle::StandardPixmap icon;
    // Gives the row to go to from the current and the last one. With 10 rows last is 9: next on
    // row 9 gives min(10, 9) = 9 and prior on row 0 gives max(-1, 0) = 0, so neither end is
    // passed.
    std::function<int(int current, int last)> target;
  } buttons[] = {
      {QStyle::SP_MediaSkipBackward, [](int, int) { return 0; }},
      {QStyle::SP_MediaSeekBackward, [](int current, int) { return std::max(current - 1, 0); }},
      {QStyle::SP_MediaSeekForward, [](int current, int last) { return std::min(current + 1, last); }},
      {QStyle::SP_MediaSkipForward, [](int, int last) { return last; }},
  };
  for (const auto& button : buttons) {
    auto* tool = new QToolButton(DBNavigator1);
    tool->setIcon(style()->standardIcon(button.icon));
    navigator->addWidget(tool);
    // target is copied into the slot because buttons lives only as long as the constructor runs.
    connect(tool, &QToolButton::clicked, this, [this, target = button.target] {
      if (rowCount() == 0) return;
      moveTo(target(std::max(DBGrid1->currentIndex().row(), 0), rowCount() - 1));
    });
  }
  navigator->addStretch();
  SpeedButton7->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
  navigator->addWidget(SpeedButton7);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(DBNavigator1);
  layout->addWidget(DBGrid1);

  connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &Tf_post::DBGrid1TitleClick);
  // A click on a row is the choice (DBGrid1CellClick).
  connect(DBGrid1, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
    if (!index.isValid()) return;
    // DBGrid1Choose reads the current row, so the clicked cell has to be current first.
    DBGrid1->setCurrentIndex(index);
    DBGrid1Choose();
  });
  connect(MenuItem1, &QAction::triggered, this, &Tf_post::MenuItem1Click);
  connect(MenuItem2, &QAction::triggered, this, &Tf_post::MenuItem2Click);
  connect(SpeedButton7, &QToolButton::clicked, this, &QWidget::close);

  created();
}

Tf_post::~Tf_post() = default;

void Tf_post::prepareFor(int callerCode, QPoint callerTopLeft, const QString& callerWindow) {
  // DBGrid1Choose finds the caller by this code, long after this call has returned.
  services_.session.post_caller = callerCode;
  PostCallers::shared().storedBy(callerCode, callerWindow);
  move(callerTopLeft.x(), callerTopLeft.y() + 50);

  const std::optional<PostCaller> caller = PostCallers::shared().find(callerCode);
  // Done before refreshList, which reads by list_. A caller without a filter leaves the list and
  // its order from the last use.
  if (caller && caller->filter)
    if (const std::optional<PostFilter> filter = caller->filter()) setList(*filter);
  refreshList();

  const NewEntries entries = caller ? caller->newEntries : NewEntries::Unchanged;
  // At most one of the two items is left visible here; Unchanged keeps whatever the previous
  // caller set.
  if (entries != NewEntries::Unchanged) {
    MenuItem1->setVisible(entries == NewEntries::Buyer);
    MenuItem2->setVisible(entries == NewEntries::Supplier);
  }
}

void Tf_post::showFor(int callerCode, QPoint callerTopLeft, const QString& callerWindow) {
  prepareFor(callerCode, callerTopLeft, callerWindow);
  show();
  raise();
  activateWindow();
  DBGrid1->setFocus();
}

void Tf_post::setList(PostFilter filter) { list_ = PostListQuery{filter, PostSort::Name}; }

// Reads list_ again and makes the row of fid current, or the first row when fid is absent or not
// listed; the third firm gives row 2. A failed read is said and leaves the grid empty, because the
// empty rows still go into the model.
void Tf_post::refreshList(std::optional<qint64> fid) {
  const int column = DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().column() : kNameColumn;
  std::vector<PickedFirm> rows;
  try {
    rows = readPostList(services_.db(), list_);
  } catch (const shell::DbError& error) {
    say(error.text());
  }
  int row = 0;
  if (fid) {
    const auto found = std::find_if(rows.begin(), rows.end(), [&](const PickedFirm& firm) { return firm.fid == *fid; });
    if (found != rows.end()) row = static_cast<int>(found - rows.begin());
  }
  SQLQuery1->setRows(std::move(rows));
  if (rowCount() == 0) return;
  const QModelIndex index = SQLQuery1->index(row, column);
  DBGrid1->setCurrentIndex(index);
  DBGrid1->scrollTo(index);
}

int Tf_post::rowCount() const { return SQLQuery1->rowCount(); }

std::optional<PickedFirm> Tf_post::currentRow() const {
  const int row = DBGrid1->currentIndex().row();
  if (row < 0 || row >= rowCount()) return std::nullopt;
  return SQLQuery1->rows()[static_cast<size_t>(row)];
}

// Does no range check of its own: the navigator clamps its row and DBGrid1KeyPress drops negative
// ones.
void Tf_post::moveTo(int row) {
  const int column = DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().column() : kNameColumn;
  const QModelIndex index = SQLQuery1->index(row, column);
  DBGrid1->setCurrentIndex(index);
  DBGrid1->scrollTo(index);
}

void Tf_post::DBGrid1TitleClick(int column) {
  if (rowCount() == 0) return;
  // Kept in list_, so later refreshes use the same order until setList resets it. No fid is passed
  // on, so the first row becomes current.
  list_.sort = column == 0 ? PostSort::Code : PostSort::Name;
  refreshList();
}

void Tf_post::DBGrid1KeyPress(const QString& text, bool escape) {
  // Each column shows the field it searches: the code with its padding, the name without.
  const int row = shell::gridTypeAhead(*DBGrid1, services_.session.typeAheadText, text, escape, kNameColumn);
  // Escape still goes through gridTypeAhead, which is handed the session's text, but moves no row.
  if (escape) return;
  if (row >= 0) moveTo(row);
  DBGrid1->selectRow(DBGrid1->currentIndex().row());
}

void Tf_post::DBGrid1Choose() {
  // A copy: the write-back may drop its own registration.
  const std::optional<PostCaller> caller = PostCallers::shared().find(services_.session.post_caller);
  // Without a registered caller a click or Enter does nothing and the window stays open.
  if (!caller || !caller->writeBack) return;
  const std::optional<PickedFirm> current = currentRow();
  if (!current) return;
  try {
    // The whole row, read afresh: the list holds only what it shows.
    const std::optional<PickedFirm> firm = readPickedFirm(services_.db(), current->fid);
    // The firm may have gone since the list was read; the window then stays open for another
    // choice.
    if (!firm) return;
    caller->writeBack(*firm);
  } catch (const shell::DbError& error) {
    say(error.text());
    return;
  }
  // Closing comes after the write-back, so a database error leaves the window open, and before
  // afterClose, so a caller that raises its own window does so last.
  close();
  if (caller->afterClose) caller->afterClose();
}

// Out of line: QPointer needs the dialog's whole class.
void Tf_post::setNewPostDialog(Tf_newpost* dialog) { newpost_ = dialog; }

void Tf_post::MenuItem1Click() {
  if (newpost_) newpost_->showAs(Tf_newpost::Mode::Buyer, pos());
}

void Tf_post::MenuItem2Click() {
  if (newpost_) newpost_->showAs(Tf_newpost::Mode::Supplier, pos());
}

bool Tf_post::eventFilter(QObject* watched, QEvent* event) {
  if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      DBGrid1Choose();
      return true;
    }
    if (shell::typeAheadKeyPress(*key, [this](const QString& text, bool clear) { DBGrid1KeyPress(text, clear); }))
      return true;
  }
  return FormBase::eventFilter(watched, event);
}

// Registers a caller that gets only the firm's code through open and comes back to the front once
// the picker has closed. window is captured by reference, so it has to outlive the registration.
PostCallers::Registration addRaisingCaller(int code, PostFilter list, QWidget& window,
                                           std::function<void(const QString& code)> open, const QString& windowName) {
  return PostCallers::shared().add(
      code,
      {.filter = postListOf(list),
       .writeBack = [open = std::move(open)](const PickedFirm& firm) { open(firm.code()); },
       .afterClose =
           [&window] {
             window.raise();
             window.activateWindow();
           }},
      windowName);
}

}  // namespace catalog

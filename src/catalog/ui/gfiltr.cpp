/*
 * Shows the live goods groups as a tree and turns the selected one into a filter on a goods list,
 * which it reaches through the functions of its target. fill rebuilds the tree from the database
 * and shows the window; Enter in the tree or the menu item then runs choose, which asks the target
 * whether a filter is on and switches it off or on. setTarget has to come first, since choose does
 * nothing without an apply function.
 */
#include "catalog/ui/gfiltr.h"

#include "shell/shell_services.h"

#include <QKeyEvent>
#include <QVBoxLayout>

namespace catalog {

namespace {

constexpr int kKeyRole = Qt::UserRole;

// Recursive, parent before children: a null parent makes top-level items, and each item then
// parents its own children. The tree and its items own what is created here, so clear() in fill
// frees it.
void addNodes(QTreeWidgetItem* parent, QTreeWidget* tree, const std::vector<GroupTreeNode>& nodes) {
  for (const GroupTreeNode& node : nodes) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    item->setText(0, node.name);
    item->setData(0, kKeyRole, node.fid);
    addNodes(item, tree, node.children);
  }
}

}  // namespace

Tf_gfiltr::Tf_gfiltr(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : FormBase(environment, parent), services_(services) {
  setWindowTitle(QStringLiteral("\"Дерево\" номенклатуры"));
  setWindowFlag(Qt::Tool);
  tv1 = add<TTreeView>(QStringLiteral("tv1"));
  MenuItem1 = add<shell::TMenuItem>(QStringLiteral("MenuItem1"), QStringLiteral("Фильтровать по выбранной группе"));
  Label1 = add<shell::TLabel>(QStringLiteral("Label1"), QStringLiteral("Нажатие Enter - вкл./откл. фильтра"));
  SpeedButton7 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton7"), QStringLiteral("X"));

  tv1->setHeaderHidden(true);
  tv1->setRootIsDecorated(true);
  tv1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tv1->setToolTip(QStringLiteral("Выбор группы нажатием клавищи Enter"));
  tv1->setContextMenuPolicy(Qt::ActionsContextMenu);
  tv1->addAction(MenuItem1);
  tv1->installEventFilter(this);
  connect(tv1, &QTreeWidget::currentItemChanged, this, [](QTreeWidgetItem* item) {
    if (item) item->setExpanded(true);
  });
  connect(MenuItem1, &QAction::triggered, this, &Tf_gfiltr::choose);
  connect(SpeedButton7, &QToolButton::clicked, this, &QWidget::hide);

  auto* box = new QVBoxLayout(this);
  box->addWidget(tv1);
  box->addWidget(Label1);
  box->addWidget(SpeedButton7, 0, Qt::AlignRight);
  created();
}

Tf_gfiltr::~Tf_gfiltr() = default;

void Tf_gfiltr::fill(QWidget* caller) {
  tv1->clear();
  auto* groups = new QTreeWidgetItem(tv1);
  groups->setText(0, QStringLiteral("Groups"));
  groups->setData(0, kKeyRole, 0);
  if (caller) move(caller->x(), caller->y());
  // The "Groups" node is already in place, so a failed read still shows the window with that one
  // node after the message.
  try {
    addNodes(nullptr, tv1, buildGroupTree(GroupStore(services_.db()).liveGroups()));
  } catch (const shell::DbError& error) {
    say(error.text());
  }
  show();
}

void Tf_gfiltr::choose() {
  QTreeWidgetItem* node = tv1->currentItem();
  if (!node || !target_.apply) return;
  // Asked afresh on each choice and not remembered here, so a filter switched elsewhere is still
  // toggled the right way.
  const bool on = target_.filterOn && target_.filterOn();
  if (on) {
    target_.apply(std::nullopt);
    MenuItem1->setText(QStringLiteral("Вкл.фильтр по группе"));
    return;
  }
  // "Groups" names no group: it filters by the goods list's current one.
  int key = node->data(0, kKeyRole).toInt();
  if (key == 0 && target_.currentGroup) key = target_.currentGroup();
  target_.apply(key);
  MenuItem1->setText(QStringLiteral("Откл.фильтр по группе"));
}

bool Tf_gfiltr::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tv1 && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      choose();
      return true;
    }
  }
  return FormBase::eventFilter(watched, event);
}

}  // namespace catalog

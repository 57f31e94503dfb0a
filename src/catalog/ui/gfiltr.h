// Tf_gfiltr, '"Дерево" номенклатуры': the live goods groups as a tree that filters the goods list.
#pragma once

#include "catalog/group_store.h"
#include "shell/ui/form_base.h"

#include <QTreeWidget>
#include <functional>
#include <optional>

namespace shell {
class ShellServices;
}

namespace catalog {

// The tree view of the window.
class TTreeView : public QTreeWidget {
 public:
  TTreeView() = default;
};

// What the tree acts on: the goods list's group filter.
struct GroupFilterTarget {
  std::function<int()> currentGroup;  // the key of the goods list's current group
  std::function<bool()> filterOn;     // the goods list's group-filter switch
  // nullopt: every live goods item and the switch off; a key: that group's
  // goods and the switch on.
  std::function<void(std::optional<int> group)> apply;
};

// ""Дерево" номенклатуры": the live groups as a tree; Enter on a node
// switches the goods list between that group's goods and all goods.
class Tf_gfiltr : public shell::FormBase {
  Q_OBJECT

 public:
  Tf_gfiltr(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_gfiltr() override;

  TTreeView* tv1 = nullptr;
  shell::TMenuItem* MenuItem1 = nullptr;
  shell::TLabel* Label1 = nullptr;
  shell::TSpeedButton* SpeedButton7 = nullptr;  // hides the window

  void setTarget(GroupFilterTarget target) { target_ = std::move(target); }

  // The caller's filling and showing: the node "Groups", then the live
  // groups by their parents, the window at the caller's left edge and top.
  void fill(QWidget* caller = nullptr);
  // Enter in the tree or MenuItem1: filter by the selected node's group, or
  // switch the filter off when it is on. Nothing without a selected node.
  void choose();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  shell::ShellServices& services_;
  GroupFilterTarget target_;
};

}  // namespace catalog

// The pickers' group grid: a hidden key column first, the group names after it, one title in the language files.
#pragma once

#include "shell/ui/components.h"

namespace receipt {

// The language files know the one visible column, "Группа товара"; their
// title goes to the names, never to the hidden key column before them.
class PickerGroupGrid : public shell::TDBGrid {
 public:
  PickerGroupGrid() : shell::TDBGrid({QStringLiteral("Код"), QStringLiteral("Группа товара")}) {}

  shell::ComponentTexts texts() const override {
    shell::ComponentTexts shown = shell::TDBGrid::texts();
    shown.items = shown.items.mid(1);
    return shown;
  }
  void setTexts(const shell::ComponentTexts& texts) override {
    shell::ComponentTexts all = texts;
    all.items.prepend(columnTitles().value(0));
    shell::TDBGrid::setTexts(all);
  }
};

}  // namespace receipt

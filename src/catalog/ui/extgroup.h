// Tf_ext_group, "Развернутый список групп": the card's group list in a tall window; the shared type-ahead.
#pragma once

#include "shell/ui/form_base.h"

#include <QString>

class QAbstractItemModel;
class QItemSelectionModel;
class QKeyEvent;
class QTableView;

namespace catalog {

// The type-ahead of the goods card's group grid, shared with the expanded
// group list: both search the same text in the same rows.
class GroupTypeAhead {
 public:
  // Esc empties the text; a space restarts it; any other character is
  // appended. The grid then moves to the first row whose name (column 0)
  // begins with the trimmed text, case-sensitively. True when the key was
  // taken.
  bool keyPressed(QKeyEvent* event, QTableView* grid);
  // The first row of `model` whose column 0 begins with `prefix`; -1 for none.
  static int findRow(const QAbstractItemModel* model, const QString& prefix);

  QString text() const { return text_; }

 private:
  QString text_;
};

// "Развернутый список групп": the card's group list in a tall window of its
// own, on the card's rows and the card's current row, so that moving in
// either grid moves the card's group.
class Tf_ext_group : public shell::FormBase {
  Q_OBJECT

 public:
  explicit Tf_ext_group(const shell::FormEnvironment& environment = {}, QWidget* parent = nullptr);

  shell::TDBGrid* DBGrid1 = nullptr;  // "Наименование" on FDESCR

  // Shows the card's groups with the card's cursor, next to the card: left
  // edge at the card's right edge, 20 pixels from the top of the screen,
  // 100 pixels shorter than the screen.
  void showFor(QAbstractItemModel* groups, QItemSelectionModel* cursor, GroupTypeAhead* typeAhead, QWidget* card);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  GroupTypeAhead* typeAhead_ = nullptr;
};

}  // namespace catalog

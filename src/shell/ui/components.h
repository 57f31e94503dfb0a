// The window components (TEdit, TLabel, TDBGrid ...): Qt widgets with hints and a language-file class.
#pragma once

#include "shell/language_file.h"
#include "shell/number_text.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

class QFileDialog;

namespace shell {

// What a window's component offers its window: its class for the language
// files and the texts those files carry.
class Component {
 public:
  virtual ~Component() = default;
  virtual ComponentType componentType() const = 0;
  virtual ComponentTexts texts() const = 0;
  virtual void setTexts(const ComponentTexts& texts) = 0;
};

// The part of a hint before its first "|" is the tooltip; the rest stays in
// the hint as its long part.
QString tooltipOfHint(const QString& hint);

// A Qt class with a hint and a declared component class.
template <class QtBase, ComponentType Type>
class ComponentOf : public QtBase, public Component {
 public:
  static constexpr ComponentType kType = Type;
  using QtBase::QtBase;

  ComponentType componentType() const override { return Type; }
  QString hint() const { return hint_; }
  void setHint(const QString& hint) {
    hint_ = hint;
    if constexpr (requires(QtBase & object) { object.setToolTip(QString()); }) this->setToolTip(tooltipOfHint(hint));
  }

 private:
  QString hint_;
};

// A single-line field. Read only, it shows the start of a text set while the
// operator is not in it (a long name, "ООО Молзавод", reads from its first
// letter); a field one types into keeps the cursor at the end, where typing
// goes on.
class FieldLineEdit : public QLineEdit {
 public:
  explicit FieldLineEdit(QWidget* parent = nullptr);
};

class TEdit : public ComponentOf<FieldLineEdit, ComponentType::Edit> {
 public:
  explicit TEdit(const QString& text = {});
  ComponentTexts texts() const override;
  void setTexts(const ComponentTexts& texts) override;
};

// A data edit: the same widget, another class for the language files.
class TDBEdit : public ComponentOf<FieldLineEdit, ComponentType::DataEdit> {
 public:
  explicit TDBEdit(const QString& text = {});
  ComponentTexts texts() const override;
  void setTexts(const ComponentTexts& texts) override;
};

class TLabel : public ComponentOf<QLabel, ComponentType::Label> {
 public:
  explicit TLabel(const QString& caption = {});
  ComponentTexts texts() const override;
  void setTexts(const ComponentTexts& texts) override;
};

class TGroupBox : public ComponentOf<QGroupBox, ComponentType::GroupBox> {
 public:
  explicit TGroupBox(const QString& caption = {});
  ComponentTexts texts() const override;
  void setTexts(const ComponentTexts& texts) override;
};

class TCheckBox : public ComponentOf<QCheckBox, ComponentType::CheckBox> {
 public:
  explicit TCheckBox(const QString& caption = {});
  ComponentTexts texts() const override;
  void setTexts(const ComponentTexts& texts) override;
};

class TButton : public ComponentOf<QPushButton, ComponentType::Button> {
 public:
  explicit TButton(const QString& caption = {});
  ComponentTexts texts() const override;
  void setTexts(const ComponentTexts& texts) override;
};

class TSpeedButton : public ComponentOf<QToolButton, ComponentType::SpeedButton> {
 public:
  explicit TSpeedButton(const QString& caption = {});
  ComponentTexts texts() const override;
  void setTexts(const ComponentTexts& texts) override;
};

class TBitBtn : public ComponentOf<QPushButton, ComponentType::BitButton> {
 public:
  explicit TBitBtn(const QString& caption = {});
  ComponentTexts texts() const override;
  void setTexts(const ComponentTexts& texts) override;
};

class TComboBox : public ComponentOf<QComboBox, ComponentType::ComboBox> {
 public:
  explicit TComboBox(const QStringList& items = {});
  QStringList items() const;
  // Replaces the list with these items.
  void setItems(const QStringList& items);
  ComponentTexts texts() const override;
  void setTexts(const ComponentTexts& texts) override;
};

// A titled box of radio buttons, one per item, at most one chosen.
class TRadioGroup : public ComponentOf<QGroupBox, ComponentType::RadioGroup> {
 public:
  explicit TRadioGroup(const QString& caption = {}, const QStringList& items = {});

  QStringList items() const;
  void setItems(const QStringList& items);
  int itemIndex() const;  // -1: none chosen
  void setItemIndex(int index);
  QButtonGroup* buttons() const { return group_; }

  ComponentTexts texts() const override;
  void setTexts(const ComponentTexts& texts) override;

 private:
  QButtonGroup* group_;
};

class TCheckListBox : public ComponentOf<QListWidget, ComponentType::CheckListBox> {
 public:
  explicit TCheckListBox(const QStringList& items = {});
  void setItems(const QStringList& items);
  // Adds unchecked lines after those there.
  void appendItems(const QStringList& items);
  bool checked(int index) const;
  void setChecked(int index, bool checked);
  void setAllChecked(bool checked);
  // The number each checked line starts with, in list order ("12 Bread" gives 12).
  std::vector<int> checkedKeys() const;
  // Makes the first line the test accepts current; false when none does.
  bool selectFirst(const std::function<bool(const QString&)>& matches);
  ComponentTexts texts() const override;
  void setTexts(const ComponentTexts& texts) override;
};

// A file dialog that is a component of its window, not a widget: it keeps
// its settings and opens the dialog only in execute(). The filter is written
// as pairs "description|pattern|description|pattern".
class TOpenDialog : public ComponentOf<QObject, ComponentType::OpenDialog> {
 public:
  explicit TOpenDialog(const QString& filter = {}, const QString& title = {});

  QString filter() const { return filter_; }
  void setFilter(const QString& filter) { filter_ = filter; }
  QString title() const { return title_; }
  void setTitle(const QString& title) { title_ = title; }
  // The folder as the settings store it; the dialog opens where the program
  // uses it (dialogStartFolder: a bare drive is the program's "archive").
  QString initialDir() const { return initialDir_; }
  void setInitialDir(const QString& folder) { initialDir_ = folder; }
  QString fileName() const { return fileName_; }
  void setFileName(const QString& fileName) { fileName_ = fileName; }

  ComponentType componentType() const override;
  ComponentTexts texts() const override;
  void setTexts(const ComponentTexts& texts) override;

  // The dialog execute() shows, set up but not shown.
  std::unique_ptr<QFileDialog> makeDialog(QWidget* parent) const;
  // Shows the dialog modally; true with fileName() set when a file was chosen.
  bool execute();

 protected:
  virtual bool saving() const { return false; }

 private:
  QString filter_;
  QString title_;
  QString initialDir_;
  QString fileName_;
};

// A save dialog is an open dialog too: windows listing both kinds give it two lines.
class TSaveDialog : public TOpenDialog {
 public:
  static constexpr ComponentType kType = ComponentType::SaveDialog;
  using TOpenDialog::TOpenDialog;
  ComponentType componentType() const override { return kType; }

 protected:
  bool saving() const override { return true; }
};

// A box is written only when its text changes: writing the same text again
// lays it out and repaints it all the same, and a scan touches a dozen of them.
// A box that only shows (a label, a read-only field: a document's totals)
// shows a number with the regional separator; a field one types into keeps
// the text as given.
template <class Box>
void showText(Box* box, const QString& text) {
  bool showsOnly = true;
  if constexpr (std::is_base_of_v<QLineEdit, Box>) showsOnly = box->isReadOnly();
  const QString shown = showsOnly ? shownNumber(text) : text;
  if (box->text() != shown) box->setText(shown);
}

// "Text files|*.txt;*.csv|All|*" -> "Text files (*.txt *.csv);;All (*)"
QString qtFileFilter(const QString& filter);

class TMenuItem : public ComponentOf<QAction, ComponentType::MenuItem> {
 public:
  explicit TMenuItem(const QString& caption = {});
  ComponentTexts texts() const override;
  void setTexts(const ComponentTexts& texts) override;
};

// A grid over a model set later; its columns and their titles are its own,
// laid over the model's columns in order.
class TDBGrid : public ComponentOf<QTableView, ComponentType::DataGrid> {
 public:
  explicit TDBGrid(const QStringList& columnTitles = {});

  QStringList columnTitles() const { return titles_; }
  void setColumnTitles(const QStringList& titles);
  void setModel(QAbstractItemModel* model) override;

  ComponentTexts texts() const override;
  void setTexts(const ComponentTexts& texts) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void showTitles();

  QStringList titles_;
  QMetaObject::Connection resetConnection_;
};

// Widens every column the operator may size that is narrower than its title
// or than the widest value it shows, and gives the room the columns leave
// free to the name column (the first titled "Наименование", "Название" or
// "Товар"), taking it back as the grid narrows, down to the width the column
// had before.
void fitColumns(QTableView* grid);
// Whether a column so titled is the grid's name column.
bool isNameColumnTitle(const QString& title);

// A container without texts of its own.
class TPanel : public QFrame {
 public:
  TPanel();
};

}  // namespace shell

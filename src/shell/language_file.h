// The windows' language files: component kinds, the window table, applying and writing their texts.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <optional>
#include <vector>

namespace shell {

// The classes of a window's components, as far as the language files care.
// Membership in a language kind is declared, never guessed from the widget
// toolkit: a data edit is not an edit, a bit button is not a button, a radio
// group is not a group box; only the save dialog counts as an open dialog too.
enum class ComponentType {
  Edit,
  DataEdit,
  CheckListBox,
  Label,
  GroupBox,
  CheckBox,
  Button,
  SpeedButton,
  BitButton,
  ComboBox,
  RadioGroup,
  OpenDialog,
  SaveDialog,
  MenuItem,
  DataGrid,
  Other,  // panels, memos, lists: no line in any language file
};

// The codes of a window's kind list.
enum class LanguageKind {
  Edit,          // E   the hint
  DataEdit,      // DE  the hint
  CheckListBox,  // CL  the hint
  Label,         // L   the caption
  GroupBox,      // GB  the caption
  CheckBox,      // X   the caption
  Button,        // B   caption|hint
  SpeedButton,   // SB  caption|hint
  BitButton,     // BB  caption|hint
  ComboBox,      // C   the hint (the whole line)
  ComboBoxLong,  // C+  hint|item|item|...
  RadioGroup,    // RG  hint|item|item|...
  OpenDialog,    // OD  filter/title
  SaveDialog,    // SD  filter/title
  MenuItem,      // M   the caption
  DataGrid,      // DG  hint|title|title|...   (DG[names]: only grids so named)
};

struct KindEntry {
  LanguageKind kind = LanguageKind::Edit;
  QStringList gridNames;  // DG[names]; empty: every grid
};

// A window's kind list, e.g. "E DE L GB B SB X C+ OD SD M DG[DBGrid1, DBGrid2]".
class KindList {
 public:
  // nullopt for an unknown code or an unclosed bracket.
  static std::optional<KindList> parse(QStringView text);

  const std::vector<KindEntry>& entries() const { return entries_; }
  bool contains(LanguageKind kind) const;
  QString toString() const;

 private:
  std::vector<KindEntry> entries_;
};

QString kindCode(LanguageKind kind);
// Whether a component of this type and name takes a line of this kind.
bool belongsTo(ComponentType type, QStringView componentName, const KindEntry& entry);

// The texts of one component that the language files carry. `items` holds a
// combo box's or radio group's items or a grid's column titles.
struct ComponentTexts {
  QString caption;
  QString hint;
  QString filter;
  QString title;
  QStringList items;

  friend bool operator==(const ComponentTexts&, const ComponentTexts&) = default;
};

// What applying and writing need of a window; the windows implement it, and
// so can a test without a screen.
class LanguageTarget {
 public:
  virtual ~LanguageTarget() = default;
  // The component list in design order (containers before their contents).
  virtual int componentCount() const = 0;
  virtual ComponentType componentType(int index) const = 0;
  virtual QString componentName(int index) const = 0;
  virtual ComponentTexts componentTexts(int index) const = 0;
  // The number of items must stay as it is: a line never changes it.
  virtual void setComponentTexts(int index, const ComponentTexts& texts) = 0;
  virtual QString windowCaption() const = 0;
  virtual void setWindowCaption(const QString& caption) = 0;
};

enum class LanguageFailure { F1, F2, Own };
enum class TemplateMode { Yes, YesLong, Shared, No };
enum class CaptionLine { Applied, ReadOnly, Absent };

// One row of the window table.
struct LanguageWindow {
  QString stem;
  QString windowClass;
  QString formName;
  KindList kinds;
  CaptionLine captionLine = CaptionLine::Applied;
  LanguageFailure failure = LanguageFailure::Own;
  TemplateMode templateMode = TemplateMode::Yes;
  QString templateFrom;  // TemplateMode::Shared: the window that writes the file
};

// The window table, in the order the template writer goes through it.
const std::vector<LanguageWindow>& languageWindows();
const LanguageWindow* findLanguageWindow(QStringView windowClass);

// programFolder() + "lang/zoveda_lang_" + stem + ".lng"
QString languageFilePath(const QString& stem);
// The text a window shows when its file cannot be applied: F1, F2, or for the
// windows without one a message of our own; each names the file without its
// folder.
QString languageFailureMessage(const LanguageWindow& window);

enum class LanguageStatus { Skipped, Done, Failed };

struct LanguageResult {
  LanguageStatus status = LanguageStatus::Skipped;
  QString message;  // Failed: the text to show the operator
  QString detail;   // Failed: the file, the line and what is wrong, for the log
};

// Applies the window's file (the caller checks the switch `localit`). A
// missing file is Skipped; an unreadable or damaged one is Failed, and the
// texts applied before the damaged line stay.
LanguageResult applyLanguageFile(LanguageTarget& target, const LanguageWindow& window);
LanguageResult applyLanguageFile(LanguageTarget& target, const LanguageWindow& window, const QString& path);

// The template of the window: its current texts in the order it reads them,
// UTF-8 without a byte-order mark, CR LF after every line.
QByteArray languageTemplateText(const LanguageTarget& target, const LanguageWindow& window);
// Writes the template when the window's row says so and its file is missing;
// an existing file is never touched (Skipped).
LanguageResult writeLanguageTemplate(const LanguageTarget& target, const LanguageWindow& window);
LanguageResult writeLanguageTemplate(const LanguageTarget& target, const LanguageWindow& window, const QString& path);

// savelocal's part for the windows: goes through the table in order and
// writes the missing templates of the windows that exist (`findWindow` gives
// nullptr for a window not created in this run; it gets its template at a
// later save). Stops at the first failure and returns it.
LanguageResult writeLanguageTemplates(const std::function<const LanguageTarget*(const QString&)>& findWindow);

}  // namespace shell

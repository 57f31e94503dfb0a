// The settings window's controls as data: check boxes, immediate handlers, key filters and file pickers.
#pragma once

#include "shell/settings.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace admin {

// The event whose handler stores a control's value in the settings at once.
enum class SettingEvent { Click, Change, EditDone, Exit };

// A control's state as its handler sees it.
struct ControlState {
  bool checked = false;
  int value = 0;  // spin value or item index
  QString text;
};

// What a handler asks of the window besides the setting it stores.
struct HandlerResult {
  bool handled = false;
  bool createContainersTable = false;  // `tara` switched on
  bool hideDeferButton = false;        // the sale window's "Отложить (F9)"
  QStringList untick;                  // the other register-type boxes
  QString delimiterText;               // rg_delimiter: the text for e_delimiter
  bool enableListen = false;           // a sound file was chosen in the list
};

// How a check box's value reaches its setting.
enum class Written {
  Save,    // the save writes it (or nothing does)
  Click,   // at once, by its click handler
  Change,  // at once, by its change handler
};

// One check box of the window.
struct CheckBoxSetting {
  const char* control;
  const char* caption;
  bool shell::Settings::*setting;  // nullptr: no flag setting (see the irregular handlers)
  Written written;
  bool filled;  // sys_init puts the setting into it
  bool designChecked = false;
  bool hidden = false;
};
// The tab "Режимы" in its order.
const std::vector<CheckBoxSetting>& modeCheckBoxes();
// The check boxes of the other tabs.
const std::vector<CheckBoxSetting>& otherCheckBoxes();
const CheckBoxSetting* checkBoxSetting(const QString& control);

// One immediate handler: the control, its event, the setting's key (for the
// reader) and what it stores.
struct SettingHandler {
  QString control;
  SettingEvent event;
  QString key;
  std::function<void(shell::Settings&, const ControlState&, HandlerResult&)> store;
};
// Every control that writes its setting at once, the regular family and
// the irregular members, each control once per event.
const std::vector<SettingHandler>& settingHandlers();
// Runs the handler of `control` for `event`; handled is false when the
// control has none for that event.
HandlerResult runSettingHandler(shell::Settings& settings, const QString& control, SettingEvent event,
                                const ControlState& state);

// The register-type boxes in the order of `fr_type`.
const QStringList& registerTypeBoxes();

// ---- Key filters -----------------------------------------------------------

enum class KeyFilter {
  Number,         // digits, Enter and space pass; ",", "-", ".", "=" become the separator; others "0"
  ScalesAddress,  // as Number, but "." passes as it is
  DigitsOnly,     // digits pass, others are dropped
  Separator,      // "," and "." pass, others become a space
  Jump,           // "!" is dropped and moves the focus on
};

struct FilteredKey {
  enum class Action { Pass, Drop, Replace, Jump };
  Action action = Action::Pass;
  QChar replacement;
};
// What a typed character becomes in a field with `filter`. Editing keys
// (Backspace, Delete, the arrows) never reach here: every field lets them
// through.
FilteredKey filterKey(KeyFilter filter, QChar typed, QChar delimiter);

struct KeyFilterField {
  const char* control;
  KeyFilter filter;
};
const std::vector<KeyFilterField>& keyFilterFields();

// The whole number a digits-only or number field holds, for a handler that
// stores a number: nothing when the text is not one, so that no letters
// reach a setting.
bool wholeNumber(const QString& text, int* number);

// ---- File, folder and sound pickers ------------------------------------------

enum class PickerDialog { Template, Folder, WarrantyText, Picture, FileToSend, DatabaseFile };

struct PickerRow {
  QString trigger;  // the button, or the field that is double-clicked
  PickerDialog dialog;
  QString field;
  QString shell::Settings::*setting;  // set at once; nullptr: the save takes the field
  bool hint;                          // the field's hint shows the name too
};
const std::vector<PickerRow>& pickerRows();
const PickerRow* pickerRow(const QString& trigger);
// A confirmed choice: the setting takes the name as chosen.
void applyPick(shell::Settings& settings, const PickerRow& row, const QString& path);

struct PickerDialogSpec {
  QString name;  // "OpenDialog3"
  QString title;
  QString filter;
};
PickerDialogSpec pickerDialogSpec(PickerDialog dialog);

// The three sound buttons.
struct SoundButton {
  QString button;
  QString shell::Settings::*setting;
  QString message;  // before the file name
};
const std::vector<SoundButton>& soundButtons();
// The stored name of a sound: the list's folder, a backslash and the file.
QString soundPath(const QString& folder, const QString& file);

}  // namespace admin

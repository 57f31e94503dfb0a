// SettingsForm: the settings window's values by control name, their filling from the settings and the save's copies.
#pragma once

#include "shell/settings.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace admin {

// What the database password field shows for a password other than the
// default one: the stored password is never put on the screen.
inline const QString kHiddenPasswordText = QStringLiteral("Elrmn!");

// One step of the filling: a control gets a value. The window applies the
// steps in their order, so a control's handler runs exactly when its state
// changes, as it would for the operator.
struct Assignment {
  enum class Kind {
    Checked,  // a check box
    Text,     // an edit's text, a combo box's text
    Hint,
    Value,  // a spin box's value, a combo box's or radio group's item (-1: none)
    Enabled,
  };
  QString control;
  Kind kind = Kind::Text;
  QString text;
  int value = 0;  // Checked and Enabled: 0 or 1

  friend bool operator==(const Assignment&, const Assignment&) = default;
};

// What the filling takes from outside the settings.
struct FillInputs {
  QString connectionHost;  // the host the open connection was made to
  // The register passwords as the log-in set them.
  QString adminPassword;
  QString cashierPassword;
};

// The settings window's controls as values, by control name, so that the
// filling and the save are checked without a screen. The window reads its
// controls into one of these before a save and publishes it for the windows
// that read the settings window live.
struct SettingsForm {
  QHash<QString, bool> checked;
  QHash<QString, QString> text;
  QHash<QString, QString> hint;
  QHash<QString, int> value;
  QHash<QString, bool> enabled;

  // The current rows of the lookups: empty when the lookup found no row
  // (then the save keeps the stored code).
  QString firmCode;     // SQL_firm: FOBJECT, trimmed
  QString buyerCode;    // SQL_pokup
  QString warehouseId;  // SQL_sklad: FID as decimal text

  // A scanner port the spin box cannot show ("/dev/ttyS0"): the save keeps
  // it unless the operator changed the spin box.
  QString unshownScannerPort;
  int scannerPortShown = 0;

  // The window as designed, before the first filling.
  static SettingsForm design();

  bool isChecked(const QString& control) const { return checked.value(control); }
  QString textOf(const QString& control) const { return text.value(control); }
  int valueOf(const QString& control) const { return value.value(control); }

  // Applies one step. Returns true when the control's state changed (its
  // change handler would run).
  bool apply(const Assignment& step);

  // After the filling: remembers a scanner port the spin box could not show.
  void noteFilled(const shell::Settings& settings);

  // The values SaveConst takes from the window. `stored` gives what the
  // window does not show: the database password behind the placeholder and
  // the codes of lookups that found no row.
  shell::SettingsFormValues formValues(const shell::Settings& stored) const;
};

// sys_init's steps 1 to 9, in their order: every control but the lookups.
std::vector<Assignment> fillSteps(const shell::Settings& settings, const FillInputs& inputs);

// The save's first step: the settings that the save takes from the window
// at the moment of saving (the FTP account, the scales port and speed, the
// parity, the scales model, the scanner port).
void copyBeforeSave(shell::Settings& settings, const SettingsForm& form);

// The windows the save hides, so that they take the new settings at their
// next opening; the services windows only with `uslg` on.
QStringList windowsHiddenAfterSave(bool uslg);

// The captions of the items of the combo boxes and radio groups.
const QStringList& taxSystemItems();        // cb_sno
const QStringList& scalesSpeedItems();      // ComboBox2
const QStringList& scalesParityItems();     // ComboBox3
const QStringList& scalesPortItems();       // ComboBox6
const QStringList& scalesDriverItems();     // ComboBox5
const QStringList& operatingSystemItems();  // RadioGroup1
const QStringList& exchangeRoleItems();     // RadioGroup2
const QStringList& delimiterItems();        // rg_delimiter

}  // namespace admin

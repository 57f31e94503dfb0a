// FiscalContext: what the register routines work with: devices, the program-wide device state, settings and messages.
#pragma once

#include "fiscal/devices.h"
#include "shell/shell_services.h"

#include <QString>
#include <functional>
#include <memory>

namespace fiscal {

// The program-wide device state: false or empty at start and kept in no
// settings file. It lives beside the session for the length of the run.
struct DeviceState {
  bool printfr_flag = false;  // print this sale on the register (the posting keys set it)
  bool com_reading = false;   // the serial-port scanner reading is on
  // The newer driver's shared object: replaced by each operation that
  // creates one for all, released at the program's end.
  std::shared_ptr<DeviceObject> fptr10_obj;
  QString buyerContact;      // e-mail or phone for the print service's next receipt
  QString saleBuyerContact;  // typed in the sale window
  // A queued sale the register printed but whose queue mark did not reach
  // the database (its TJRASCHOD key; 0 none): the next pass marks it
  // instead of printing it again.
  qint64 printedUnmarked = 0;
  // The database failure the print service's passes last met, logged once
  // while it lasts; empty once a pass reaches the database again.
  QString printQueueFailure;
};

// The settings window's fields that the register routines read at each use
// (the log-in sets the two passwords), as one value.
struct RegisterSettings {
  QString E_pass_kas;  // cashier's register password
  QString E_pass_adm;  // administrator's register password
  QString cb_nds;      // VAT rate item text
  int SpinEdit8 = 1;   // cash desk number
  bool chbx_otladka = false;
};

// Where the effects on the windows go; each is empty until its window exists.
struct FiscalHooks {
  std::function<void()> hidePaperWarning;       // the sale window's red "check the paper" label
  std::function<void()> showShiftOpenButton;    // the shift window's "open the shift" button
  std::function<void()> hideSaleJournalButton;  // the sale window's journal button
  std::function<void()> startPrintTimer;        // the print service's timer
  std::function<void()> stopPrintTimer;
  std::function<void(int)> setPrintTimerInterval;
  std::function<void()> processEvents;  // let the window system handle what waits
  std::function<qintptr()> mainWindowHandle;
  // A message that asks nothing of the operator (the register in the state
  // it should be), as an information; `say` takes it when empty.
  std::function<void(const QString&)> inform;
};

// Everything a register routine needs around it.
struct FiscalContext {
  shell::ShellServices& services;  // settings, session (smena_open, cashier), messages, logs, database
  Devices& devices;
  DeviceState& state;
  std::function<void(const QString&)> say;  // a message to the operator
  FiscalHooks hooks;

  const shell::Settings& settings() const { return services.settings; }
  shell::Session& session() const { return services.session; }
  RegisterSettings registerSettings() const;
  QString mess(int page, int number) const { return services.messages.mess(page, number); }
  void tell(const QString& text) const {
    if (say) say(text);
  }
  void inform(const QString& text) const {
    if (hooks.inform)
      hooks.inform(text);
    else
      tell(text);
  }
};

// A named constant of the newer driver, read from its object as the callers do.
QVariant newerConstant(DeviceObject& driver, const char* name);
// The newer driver's link: the access password 0 and the user password
// applied, then opened. Results are the caller's to examine.
void openNewerLink(DeviceObject& driver, const QVariant& userPassword);

// The first family's ECRMode while a receipt is open.
inline constexpr int kFirstFamilyReceiptOpen = 8;

// The integer of a password text; a text that is no number raises the
// conversion error the operation reports, as an automation call would.
int passwordNumber(const QString& text);

}  // namespace fiscal

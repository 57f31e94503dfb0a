// Session: who is logged in, and the program-wide values the windows share during the run.
#pragma once

#include <QString>

namespace shell {

// What the shell keeps for the run besides the settings: who is logged in and
// the program-wide values that several windows share.
struct Session {
  int rights = 0;           // rights level: 0 before the first log-in attempt, then 7, 5, 3, 1 or 12
  QString user_name;        // the log-in list entry of the user who logged in; empty until then
  QString cashierFullName;  // sent to the fiscal register as the cashier's name
  QString cashierNumber;
  QString typedPassword;  // what was typed into the log-in window's password field
  bool loginAttempted = false;
  bool smena_open = false;  // the register's shift is open
  int goodsPickerMode = 0;  // 1 repricing list, 2 profitability analysis
  QString typeAheadText;    // the shared type-ahead text of the lists and grids

  // The stocktaking open in its window: its header is in the database, it is posted.
  bool inv_saved = false;
  bool inv_posted = false;

  // Caller codes of the pickers and the search window; 1000 means none.
  int post_caller = 1000;
  int sklad_caller = 0;
  int search_caller = 0;
  int proizv_caller = 0;
  int podbor_caller = 0;
  int vip_caller = 0;

  bool loggedIn() const { return !user_name.isEmpty(); }
};

}  // namespace shell

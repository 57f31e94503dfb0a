// The fiscal tests' fixture: a program folder, a database, the device emulators on a fixed clock, and readers of
// what the emulated registers wrote (tape, paper, state).
#pragma once

#include "fiscal/fiscal_context.h"
#include "fiscal/register_emulation.h"
#include "shell/shell_services.h"
#include "support/program_folder.h"
#include "support/test_database.h"

#include <QDateTime>
#include <QJsonObject>
#include <QStringList>
#include <vector>

namespace fiscaltest {

// One emulated register's tape, each line as "set Member=value" or
// "call Member(args) -> result", members as the driver spells them.
struct Tape {
  std::vector<QJsonObject> lines;
  QStringList steps() const;
  // The steps with the given member names only, in order.
  QStringList only(const QStringList& members) const;
  int count(const QString& member) const;  // calls and sets of it
};

class FiscalFixture {
 public:
  FiscalFixture();

  testsupport::TemporaryProgramFolder folder{false};
  testsupport::TestDatabase database;
  shell::ShellServices services{database.db()};
  QDateTime clock{QDate(2026, 12, 12), QTime(10, 0)};
  fiscal::Devices devices;
  fiscal::DeviceState state;
  QStringList said;  // what the routines showed the operator
  fiscal::FiscalContext context;

  // The device script ("fail CloseCheck", "paper out", ...).
  void script(const QString& text);
  // "register1" (first family), "register2" (second family), "scales".
  Tape tape(const QString& unit) const;
  QString paper(const QString& unit) const;
  fiscal::RegisterState registerState(const QString& unit);
  void forgetTapes();  // tape and paper files removed, the state kept
  // Settings of the register family: fr_type, atol_10, checkformat, checkfr.
  void useRegister(int frType, bool atol10, bool checkformat);
  // Opens the shift of the family's register (fr_type 0 or 1) as a day's
  // start would, then forgets the tapes and paper, so a test reads only its own.
  void openShift(int frType);
};

}  // namespace fiscaltest

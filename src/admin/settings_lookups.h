// The settings window's look-ups: the own firm, the buyer, the warehouses and the clients its fields name.
#pragma once

#include "admin/settings_form.h"
#include "admin/settings_handlers.h"
#include "shell/db.h"
#include "shell/settings.h"

#include <QString>
#include <vector>

namespace admin {

// What sys_init's last step found.
struct LookupFill {
  enum class Status {
    Filled,
    NotConnected,  // message 39/2; every other control is filled
    Failed,        // message 39/29; the fields stay as far as the look-ups got
  };
  Status status = Status::Filled;
  QString error;                  // the database's text, for the log
  std::vector<Assignment> steps;  // the fields, in the order of the look-ups
  QString firmCode;               // the own firm's row: FOBJECT trimmed, empty when none
  QString buyerCode;              // the main buyer's row
  QString warehouseId;            // the warehouse's row: FID as text
};

// The look-ups in their order: the own firm (DBEdit1), the second firm
// (Edit26), the services' main client (Edit41), the main buyer (DBEdit3),
// the services firm (Edit42), the warehouse (DBEdit2), the second warehouse
// (Edit27). Codes are bound as values, so any text finds its row or none.
LookupFill fillLookups(shell::Db& db, const shell::Settings& settings);

// The short name of the firm with that code, trimmed; empty when none.
// Throws DbError.
QString firmShortName(shell::Db& db, const QString& code);

// Creates the containers table and its generator when the database lacks
// them; errors are ignored, as the setting is on either way.
void createContainersTable(shell::Db& db);

// What applying a step did besides the control's own value.
struct StepEffects {
  bool changed = false;
  bool hideDeferButton = false;
  bool createContainersTable = false;
};
// Applies one step to `form` and, when the control's state changed, runs its
// click and change handlers as the window's notification does; the handlers'
// own changes to other controls (the register-type group, the separator
// field) follow.
StepEffects applyStep(SettingsForm& form, shell::Settings& settings, const Assignment& step);

// sys_init without a screen: steps 1 to 9 and the look-ups applied to `form`,
// the handlers running on each change.
struct FormFill {
  LookupFill::Status status = LookupFill::Status::Filled;
  bool hideDeferButton = false;
};
FormFill fillSettingsForm(SettingsForm& form, shell::Settings& settings, shell::Db& db, const FillInputs& inputs);

}  // namespace admin

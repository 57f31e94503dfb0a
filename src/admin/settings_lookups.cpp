/*
 * Fills the settings window from the stored settings and from names looked up in the database.
 * fillSettingsForm applies the prepared steps one by one through applyStep, which runs the same
 * immediate handlers a user's click would, so filling can itself change settings. Only then does
 * fillLookups turn stored codes and keys into names, which are put into the form as plain text. A
 * database error ends the lookups early but is caught, so the window still opens with what was
 * found.
 */
#include "admin/settings_lookups.h"

#include "shell/db_error.h"

namespace admin {

namespace {

// TFIRM.FOBJECT holds twelve places; a longer code names no firm.
constexpr int kFirmCodeLength = 12;

struct FirmRow {
  QString code;
  QString name;
};

// Gives nothing both for a code that can't exist, without asking the database, and for one with no
// row. The results are trimmed so that padding doesn't reach the form.
std::optional<FirmRow> firmByCode(shell::Db& db, const QString& code) {
  const QString trimmed = code.trimmed();
  if (trimmed.isEmpty() || trimmed.size() > kFirmCodeLength) return std::nullopt;
  QSqlQuery query = db.exec(QStringLiteral("select FOBJECT, FSHORTNAME from TFIRM where FOBJECT = ?"), {trimmed});
  if (!shell::Db::next(query)) return std::nullopt;
  return FirmRow{query.value(0).toString().trimmed(), query.value(1).toString().trimmed()};
}

// The first firm whose code starts with `code`, the exact code before any
// longer one.
std::optional<FirmRow> firmByCodePrefix(shell::Db& db, const QString& code) {
  // The empty check matters more here than in firmByCode: every code starts with an empty text, so
  // a blank setting would pick some firm.
  const QString trimmed = code.trimmed();
  if (trimmed.isEmpty() || trimmed.size() > kFirmCodeLength) return std::nullopt;
  QSqlQuery query =
      db.exec(QStringLiteral("select first 1 FOBJECT, FSHORTNAME from TFIRM where FOBJECT starting with ? "
                             "order by case when FOBJECT = ? then 0 else 1 end, FID"),
              {trimmed, trimmed});
  if (!shell::Db::next(query)) return std::nullopt;
  return FirmRow{query.value(0).toString().trimmed(), query.value(1).toString().trimmed()};
}

// A key stored as text: nothing when it is no whole number.
std::optional<qint64> keyOf(const QString& text) {
  // " 15 " gives 15; an empty text or "15a" gives nothing, and the callers then skip their query.
  bool ok = false;
  const qint64 key = text.trimmed().toLongLong(&ok);
  return ok ? std::optional<qint64>(key) : std::nullopt;
}

}  // namespace

QString firmShortName(shell::Db& db, const QString& code) {
  const std::optional<FirmRow> row = firmByCode(db, code);
  return row ? row->name : QString();
}

LookupFill fillLookups(shell::Db& db, const shell::Settings& settings) {
  LookupFill fill;
  // Returns with no steps at all, so the name fields keep what they show.
  if (!db.isConnected()) {
    fill.status = LookupFill::Status::NotConnected;
    return fill;
  }
  auto text = [&fill](const char* control, const QString& value) {
    fill.steps.push_back({QString::fromLatin1(control), Assignment::Kind::Text, value, 0});
  };
  try {
    const std::optional<FirmRow> firm = firmByCode(db, settings.firm);
    fill.firmCode = firm ? firm->code : QString();
    text("DBEdit1", firm ? firm->name : QString());

    text("Edit26", firmShortName(db, settings.firm2));

    // A blank `oclientu` adds no step and leaves Edit41 alone. A filled one that finds no client
    // adds an empty text, which clears the field.
    if (!settings.oclientu.trimmed().isEmpty()) {
      QString client;
      if (const std::optional<qint64> fid = keyOf(settings.oclientu)) {
        QSqlQuery query = db.exec(QStringLiteral("select FSHORTNAME from TVIP where FID = ?"), {*fid});
        if (shell::Db::next(query)) client = query.value(0).toString().trimmed();
      }
      text("Edit41", client);
    }

    const std::optional<FirmRow> buyer = firmByCode(db, settings.pokup);
    fill.buyerCode = buyer ? buyer->code : QString();
    text("DBEdit3", buyer ? buyer->name : QString());

    const std::optional<FirmRow> servicesFirm = firmByCodePrefix(db, settings.firm_u);
    text("Edit42", servicesFirm ? servicesFirm->name : QString());

    QString warehouse;
    if (const std::optional<qint64> fid = keyOf(settings.sklad)) {
      QSqlQuery query = db.exec(QStringLiteral("select FID, FDESCR from TSKLAD where FID = ?"), {*fid});
      if (shell::Db::next(query)) {
        // Set only when the row exists, and rewritten from the number, so a stored "007" comes
        // back as "7".
        fill.warehouseId = QString::number(query.value(0).toLongLong());
        warehouse = query.value(1).toString().trimmed();
      }
    }
    text("DBEdit2", warehouse);

    QString secondWarehouse;
    if (const std::optional<qint64> fid = keyOf(settings.sklad2)) {
      QSqlQuery query = db.exec(QStringLiteral("select FDESCR from TSKLAD where FID = ?"), {*fid});
      if (shell::Db::next(query)) secondWarehouse = query.value(0).toString().trimmed();
    }
    text("Edit27", secondWarehouse);
  } catch (const shell::DbError& error) {
    // Steps collected before the error stay in the list and are still applied by fillSettingsForm.
    fill.status = LookupFill::Status::Failed;
    fill.error = error.text();
  }
  return fill;
}

void createContainersTable(shell::Db& db) {
  try {
    // Firebird keeps unquoted names in upper case, so the name is compared in capitals. Finding
    // the table makes a repeated call harmless.
    const QVariant present =
        db.scalar(QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'TTARA'"));
    if (present.toInt() > 0) return;
    db.exec(
        QStringLiteral("CREATE TABLE TTARA (FID integer not null,Femk integer,fkol integer,fdate date,"
                       "fvid smallint, PRIMARY KEY (FID) )"));
    // Firebird carries out table changes at commit, so the table is in place before the generator
    // is created.
    db.commit();
    db.exec(QStringLiteral("CREATE GENERATOR GEN_TTARA_ID"));
    db.commit();
  } catch (const shell::DbError&) {
    // The setting holds either way; the containers window says what is missing.
  }
}

StepEffects applyStep(SettingsForm& form, shell::Settings& settings, const Assignment& step) {
  StepEffects effects;
  effects.changed = form.apply(step);
  // A step that changed nothing fires no handler, and neither does a text step.
  if (!effects.changed || (step.kind != Assignment::Kind::Checked && step.kind != Assignment::Kind::Value))
    return effects;
  // Read back from the form after the step, so handlers see what the control really holds.
  ControlState state;
  state.checked = form.isChecked(step.control);
  state.value = form.valueOf(step.control);
  state.text = form.textOf(step.control);
  // EditDone and Exit handlers don't run during filling, since nobody has finished editing a
  // field.
  for (const SettingEvent event : {SettingEvent::Click, SettingEvent::Change}) {
    const HandlerResult result = runSettingHandler(settings, step.control, event, state);
    effects.hideDeferButton |= result.hideDeferButton;
    effects.createContainersTable |= result.createContainersTable;
    for (const QString& box : result.untick) {
      // The recursion stops after one level: a box being unticked asks for no further unticking.
      const StepEffects more = applyStep(form, settings, {box, Assignment::Kind::Checked, {}, 0});
      effects.hideDeferButton |= more.hideDeferButton;
    }
    if (!result.delimiterText.isEmpty())
      form.apply({QStringLiteral("e_delimiter"), Assignment::Kind::Text, result.delimiterText, 0});
  }
  return effects;
}

FormFill fillSettingsForm(SettingsForm& form, shell::Settings& settings, shell::Db& db, const FillInputs& inputs) {
  FormFill fill;
  // The steps are made from the settings as they stand before the handlers run.
  const std::vector<Assignment> steps = fillSteps(settings, inputs);
  for (const Assignment& step : steps) {
    const StepEffects effects = applyStep(form, settings, step);
    fill.hideDeferButton |= effects.hideDeferButton;
    if (effects.createContainersTable && db.isConnected()) createContainersTable(db);
  }
  // Comes after all the handlers, so the form notes the settings as filling left them, and before
  // the looked-up names are put in.
  form.noteFilled(settings);
  const LookupFill lookups = fillLookups(db, settings);
  for (const Assignment& step : lookups.steps) form.apply(step);
  form.firmCode = lookups.firmCode;
  form.buyerCode = lookups.buyerCode;
  form.warehouseId = lookups.warehouseId;
  fill.status = lookups.status;
  return fill;
}

}  // namespace admin

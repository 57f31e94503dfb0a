// Tf_sys's behaviour: the filling, the handlers, the key filters, the look-ups, the pickers and the save.
#include "admin/database_list.h"
#include "admin/settings_lookups.h"
#include "admin/ui/sys_opt.h"
#include "catalog/ui/kontr.h"
#include "catalog/ui/newpost.h"
#include "catalog/ui/sklads.h"
#include "catalog/warehouse_store.h"
#include "sale/ui/raschod.h"
#include "sale/ui/vip_cl.h"
#include "shell/program_folder.h"
#include "shell/ui/alarm.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>

namespace admin {

namespace {

// Runs the settings window from filling to saving. sys_init turns the settings in memory into
// steps that applyStep writes into the controls, then adds the rows looked up in the database.
// From then on a change in a control goes through runHandler or a picker into services_.settings,
// and publish rebuilds the live copy in services_.settingsWindow. The save reads the controls with
// readForm, writes the file, loads it again and refills the window. The flag filling_ holds
// publish back while controls are being written, and lookups_ carries the codes that no control
// shows.
const int kPickerCodeFirm = 12;
const int kPickerCodeBuyer = 13;
const int kPickerCodeSecondFirm = 21;
const int kPickerCodeServicesFirm = 29;
// Warehouse codes are registered with SkladCallers and firm codes with PostCallers, so the 12 here
// and the 12 of kPickerCodeFirm do not meet. The number passed when a picker opens must equal the
// one its write-back was registered under.
const int kWarehouseCodeMain = 1;
const int kWarehouseCodeSecond = 12;

// The keys that edit a field rather than type into it: every filter lets them through.
bool isEditingKey(int key) {
  // Backspace, Tab and Delete arrive with a control character as their text, so without this list
  // they would be handed to the character filters as if they had been typed.
  switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return true;
    default:
      return false;
  }
}

}  // namespace

Tf_sys::~Tf_sys() = default;

// ---- Filling ---------------------------------------------------------------

void Tf_sys::applyStep(const Assignment& step) {
  // The steps name controls by text. A name the window does not have is skipped, and so is a
  // control whose type does not suit the kind of step.
  QObject* object = componentObject(step.control);
  if (!object) return;
  switch (step.kind) {
    case Assignment::Kind::Checked:
      if (auto* box = qobject_cast<QCheckBox*>(object)) box->setChecked(step.value != 0);
      break;
    case Assignment::Kind::Text:
      // A combo box takes text only when it is editable; one with a fixed list is set through the
      // Value kind by its row.
      if (auto* edit = qobject_cast<QLineEdit*>(object))
        edit->setText(step.text);
      else if (auto* combo = qobject_cast<QComboBox*>(object); combo && combo->isEditable())
        combo->setEditText(step.text);
      break;
    case Assignment::Kind::Hint:
      if (auto* edit = dynamic_cast<shell::TEdit*>(object))
        edit->setHint(step.text);
      else if (auto* combo = dynamic_cast<shell::TComboBox*>(object))
        combo->setHint(step.text);
      break;
    case Assignment::Kind::Value:
      // A spin box clamps the value to its own range. A combo box shows no choice when the row
      // does not exist: with 3 rows, value 2 selects the last one and value 5 becomes -1.
      if (auto* spinBox = qobject_cast<QSpinBox*>(object))
        spinBox->setValue(step.value);
      else if (auto* combo = qobject_cast<QComboBox*>(object))
        combo->setCurrentIndex(step.value < combo->count() ? step.value : -1);
      else if (auto* radio = dynamic_cast<shell::TRadioGroup*>(object))
        radio->setItemIndex(step.value);
      break;
    case Assignment::Kind::Enabled:
      if (auto* widget = qobject_cast<QWidget*>(object)) widget->setEnabled(step.value != 0);
      break;
  }
}

void Tf_sys::sys_init() {
  // The flag is remembered and put back rather than cleared, so a call made while a filling is
  // already under way stays quiet: publish does nothing and no message is shown. Without the flag
  // each control written below would publish a half-filled form.
  const bool quiet = filling_;
  filling_ = true;
  FillInputs inputs;
  const shell::ConnectionParams& connection = services_.db().params();
  // With a database name in the connection parameters the host comes from those parameters;
  // otherwise the host from the settings is shown.
  inputs.connectionHost = connection.databaseName.isEmpty() ? services_.settings.HostName : connection.hostName;
  // The register passwords come from the live copy, not from the settings, because the log-in may
  // have put newer ones there.
  inputs.adminPassword = services_.settingsWindow.E_pass_adm;
  inputs.cashierPassword = services_.settingsWindow.E_pass_kas;
  OpenDialog3->setInitialDir(shell::programFolder() + QStringLiteral("forms"));
  for (const Assignment& step : fillSteps(services_.settings, inputs)) applyStep(step);
  // The database password is hidden again until "?" shows it.
  component<QLineEdit>(u"Edit24")->setEchoMode(QLineEdit::Password);
  // The look-ups start empty at each filling. The spin box is read back after the steps above,
  // since it may have clamped the scanner port; noteFilled gets that shown value together with the
  // settings, so this must stay below the loop.
  lookups_ = SettingsForm();
  lookups_.value.insert(QStringLiteral("SpinEdit3"), component<QSpinBox>(u"SpinEdit3")->value());
  lookups_.noteFilled(services_.settings);

  // The second pass needs the database. Its steps go through applyStep like the first, while the
  // three codes go to lookups_, from where readForm takes them.
  const LookupFill fill = fillLookups(services_.db(), services_.settings);
  for (const Assignment& step : fill.steps) applyStep(step);
  lookups_.firmCode = fill.firmCode;
  lookups_.buyerCode = fill.buyerCode;
  lookups_.warehouseId = fill.warehouseId;
  filling_ = quiet;
  // One publish for the whole filling. It must follow the line that restores the flag, or it would
  // return at once.
  publish();
  if (quiet) return;
  if (fill.status == LookupFill::Status::NotConnected) say(services_.messages.mess(39, 2));
  // A failed look-up leaves the error text in the log, while the operator gets the general
  // message. The controls filled before it keep their values.
  if (fill.status == LookupFill::Status::Failed) {
    services_.logs.WriteLogP(fill.error);
    say(services_.messages.mess(39, 29));
  }
}

void Tf_sys::openFromMenu() {
  // The window is shown before it is filled because focusFirstControl skips controls that are not
  // visible. The focus comes last, after the filling has enabled or disabled the controls.
  if (hooks.mainTopLeft) move(hooks.mainTopLeft());
  show();
  raise();
  activateWindow();
  OpenDialog3->setInitialDir(shell::programFolder() + QStringLiteral("forms"));
  refreshDatabaseNames();
  ComboBox1->setEnabled(true);
  sys_init();
  focusFirstControl();
}

void Tf_sys::focusFirstControl() {
  // The tab bar or the page that scrolls the controls would come first; the
  // operator wants the first setting.
  const QWidget* page = PageControl1->currentWidget();
  // Without a current tab there is nothing to focus.
  if (!page) return;
  // The focus chain is a ring through the widgets of the window, so the walk ends when it comes
  // back to the window itself. If no control qualifies, the focus stays where it was.
  for (QWidget* widget = nextInFocusChain(); widget && widget != this; widget = widget->nextInFocusChain()) {
    // The page itself is no control: it only scrolls them.
    if (widget == page || !page->isAncestorOf(widget) || !(widget->focusPolicy() & Qt::TabFocus) ||
        !widget->isVisible() || !widget->isEnabled())
      continue;
    widget->setFocus(Qt::TabFocusReason);
    return;
  }
}

SettingsForm Tf_sys::readForm() const {
  SettingsForm form;
  // Walks the registered components and files each value under the component's name, in the map
  // that suits its type. Nothing is written to the settings here, so publish and the save can both
  // call it.
  for (int index = 0; index < componentCount(); ++index) {
    const QString name = componentName(index);
    QObject* object = componentAt(index);
    if (auto* box = qobject_cast<QCheckBox*>(object)) {
      form.checked.insert(name, box->isChecked());
    } else if (auto* edit = qobject_cast<QLineEdit*>(object)) {
      form.text.insert(name, edit->text());
      // The hint is a value of its own beside the text, and it exists only for fields of the TEdit
      // type.
      if (auto* field = dynamic_cast<shell::TEdit*>(object)) form.hint.insert(name, field->hint());
    } else if (auto* spinBox = qobject_cast<QSpinBox*>(object)) {
      form.value.insert(name, spinBox->value());
    } else if (auto* combo = qobject_cast<QComboBox*>(object)) {
      // A combo box gives both its row and its text, so the form can use either. With no choice
      // the row is -1.
      form.value.insert(name, combo->currentIndex());
      form.text.insert(name, combo->currentText());
    } else if (auto* radio = dynamic_cast<shell::TRadioGroup*>(object)) {
      form.value.insert(name, radio->itemIndex());
    }
    // Components that are not widgets, such as the file dialogs, have no enabled state and are
    // left out.
    if (auto* widget = qobject_cast<QWidget*>(object)) form.enabled.insert(name, widget->isEnabled());
  }
  // These values have no control that holds them: the fields show names while the settings need
  // codes. Whoever changes a look-up must update lookups_, or the form goes on carrying the old
  // code.
  form.firmCode = lookups_.firmCode;
  form.buyerCode = lookups_.buyerCode;
  form.warehouseId = lookups_.warehouseId;
  form.unshownScannerPort = lookups_.unshownScannerPort;
  form.scannerPortShown = lookups_.scannerPortShown;
  return form;
}

// The live values other windows read: the register passwords, the desk
// number, the VAT and tax items, the section, the separator, the FTP account,
// the own firm and buyer.
void Tf_sys::publish() {
  // While a filling runs the controls are a mix of old and new values, so other windows keep
  // reading the previous copy until sys_init publishes at its end.
  if (filling_) return;
  services_.settingsWindow = liveValues(readForm());
}

// The register passwords belong to the log-in, which sets them in the live
// copy while this window may stand open: the live copy holds the newest, and
// the fields' own edits reach it as they are typed.
shell::SettingsFormValues Tf_sys::liveValues(const SettingsForm& form) const {
  // The form is turned into values on top of the current settings, then both register passwords
  // are replaced by the live ones. Dropping these two lines would let an old password in the
  // fields overwrite one set by the log-in.
  shell::SettingsFormValues values = form.formValues(services_.settings);
  values.E_pass_adm = services_.settingsWindow.E_pass_adm;
  values.E_pass_kas = services_.settingsWindow.E_pass_kas;
  return values;
}

// ---- Handlers ----------------------------------------------------------------

void Tf_sys::runHandler(const QString& control, SettingEvent event) {
  QObject* object = componentObject(control);
  // Only what the control has is filled in. A control of another type, or a name that is not
  // found, leaves the defaults of ControlState.
  ControlState state;
  if (auto* box = qobject_cast<QCheckBox*>(object)) state.checked = box->isChecked();
  if (auto* edit = qobject_cast<QLineEdit*>(object)) state.text = edit->text();
  if (auto* spinBox = qobject_cast<QSpinBox*>(object)) state.value = spinBox->value();
  if (auto* combo = qobject_cast<QComboBox*>(object)) {
    state.value = combo->currentIndex();
    state.text = combo->currentText();
  }
  if (auto* radio = dynamic_cast<shell::TRadioGroup*>(object)) state.value = radio->itemIndex();
  if (auto* list = qobject_cast<QListWidget*>(object)) state.value = list->currentRow();

  // The handler stores the setting and reports the side effects that need the window; they are
  // carried out below. An event it does not know ends here without a publish.
  const HandlerResult result = runSettingHandler(services_.settings, control, event, state);
  if (!result.handled) return;
  // Unticking emits toggled, so the other box's own handler, if it has one, runs nested in this
  // loop and stores its setting before this call goes on.
  for (const QString& box : result.untick)
    if (auto* other = component<QCheckBox>(box)) other->setChecked(false);
  // Setting the text from code does not emit editingFinished, so the separator's handler is not
  // started again from here.
  if (!result.delimiterText.isEmpty()) component<QLineEdit>(u"e_delimiter")->setText(result.delimiterText);
  if (result.enableListen) SpeedButton13->setEnabled(true);
  // Without a connection the table is not created, though the setting itself has already been
  // handled.
  if (result.createContainersTable && services_.db().isConnected()) createContainersTable(services_.db());
  if (result.hideDeferButton) {
    if (auto* sale = windowOf<sale::Tf_raschod>()) sale->SpeedButton6->hide();
  }
  // Needed even when the control's own signal publishes too: the handler has just changed the
  // settings, and the live values are computed from them.
  publish();
}

void Tf_sys::wireHandlers() {
  for (const SettingHandler& handler : settingHandlers()) {
    QObject* object = componentObject(handler.control);
    // The name and the event are copied into the lambda, which lives as long as the connection and
    // so outlasts this loop.
    const QString control = handler.control;
    const SettingEvent event = handler.event;
    auto run = [this, control, event] { runHandler(control, event); };
    if (auto* box = qobject_cast<QCheckBox*>(object)) {
      connect(box, &QCheckBox::toggled, this, run);
    } else if (auto* radio = dynamic_cast<shell::TRadioGroup*>(object)) {
      // Changing the choice emits the signal twice, for the button switched off and for the one
      // switched on. Only the second runs the handler, so it sees the new row once.
      connect(radio->buttons(), &QButtonGroup::idToggled, this, [run](int, bool checked) {
        if (checked) run();
      });
    } else if (auto* spinBox = qobject_cast<QSpinBox*>(object)) {
      // Change reacts to every step of the value; other events wait until the operator leaves the
      // box or presses Enter, so half-typed numbers do not reach the handler.
      if (event == SettingEvent::Change)
        connect(spinBox, &QSpinBox::valueChanged, this, run);
      else
        connect(spinBox, &QSpinBox::editingFinished, this, run);
    } else if (auto* combo = qobject_cast<QComboBox*>(object)) {
      // An editable box is handled when its text is finished. A fixed list uses activated, which
      // is emitted for the operator's choice and not for a row set by applyStep.
      if (combo->isEditable())
        connect(combo->lineEdit(), &QLineEdit::editingFinished, this, run);
      else
        connect(combo, &QComboBox::activated, this, run);
    } else if (auto* edit = qobject_cast<QLineEdit*>(object)) {
      connect(edit, &QLineEdit::editingFinished, this, run);
    } else if (auto* list = qobject_cast<QListWidget*>(object)) {
      connect(list, &QListWidget::itemClicked, this, run);
    }
  }
  // Every change reaches the live copy, handled or not.
  for (int index = 0; index < componentCount(); ++index) {
    // These connections are made after those of the handlers, and Qt calls slots in the order of
    // connection. So a ticked box is first stored by its handler and then published.
    QObject* object = componentAt(index);
    if (auto* box = qobject_cast<QCheckBox*>(object))
      connect(box, &QCheckBox::toggled, this, &Tf_sys::publish);
    else if (auto* edit = qobject_cast<QLineEdit*>(object))
      connect(edit, &QLineEdit::textChanged, this, &Tf_sys::publish);
    else if (auto* spinBox = qobject_cast<QSpinBox*>(object))
      connect(spinBox, &QSpinBox::valueChanged, this, &Tf_sys::publish);
    else if (auto* combo = qobject_cast<QComboBox*>(object))
      connect(combo, &QComboBox::currentIndexChanged, this, &Tf_sys::publish);
  }
  // textEdited is emitted for typing and not for setText, so filling the field does not push its
  // text into the live copy. This is the direct way for an edited password, since liveValues
  // ignores the one in the form.
  connect(component<QLineEdit>(u"E_pass_adm"), &QLineEdit::textEdited, this,
          [this](const QString& text) { services_.settingsWindow.E_pass_adm = text; });
  connect(component<QLineEdit>(u"E_pass_kas"), &QLineEdit::textEdited, this,
          [this](const QString& text) { services_.settingsWindow.E_pass_kas = text; });
  for (const KeyFilterField& field : keyFilterFields())
    if (QObject* object = componentObject(QString::fromLatin1(field.control))) object->installEventFilter(this);
  // These fields open a picker by mouse and must exist by now, as the result is used unchecked.
  // One that is also in the key filter list is not filtered twice: Qt keeps a single installation
  // of the same filter object.
  for (const char* name :
       {"DBEdit1", "DBEdit2", "DBEdit3", "Edit26", "Edit27", "Edit41", "Edit42", "e_folder_db", "Edit39"})
    componentObject(QString::fromLatin1(name))->installEventFilter(this);
}

bool Tf_sys::eventFilter(QObject* watched, QEvent* event) {
  // The handlers are chosen by object name, so renaming a control silently cuts it off from its
  // picker and its key filter.
  const QString name = watched->objectName();
  if (event->type() == QEvent::MouseButtonDblClick) {
    if (name == u"DBEdit1") DBEdit1DblClick();
    if (name == u"DBEdit3") DBEdit3DblClick();
    if (name == u"Edit26") Edit26DblClick();
    if (name == u"DBEdit2") DBEdit2DblClick();
    if (name == u"Edit27") Edit27DblClick();
    if (name == u"e_folder_db" || name == u"Edit39") pick(name);
  } else if (event->type() == QEvent::MouseButtonRelease) {
    // These two fields open on a single click, taken at the release of the button. The event still
    // goes on to the base class below, so the field reacts as usual.
    if (name == u"Edit42") Edit42Click();
    if (name == u"Edit41") Edit41Click();
  } else if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    auto* edit = qobject_cast<QLineEdit*>(watched);
    // Events without text, such as a bare Shift, and the editing keys skip the filters.
    if (!edit || isEditingKey(key->key()) || key->text().isEmpty()) return FormBase::eventFilter(watched, event);
    connect(component<QLineEdit>(u"E_pass_adm"), &QLineEdit::textEdited, this,
            [this](const QString& text) { services_.settingsWindow.E_pass_adm = text; });
    connect(component<QLineEdit>(u"E_pass_kas"), &QLineEdit::textEdited, this,
            [this](const QString& text) { services_.settingsWindow.E_pass_kas = text; });
    for (const KeyFilterField& field : keyFilterFields()) {
      // The first entry with this field's name decides; each path after it returns, so a second
      // entry for the same field would not be reached.
      if (name != QLatin1String(field.control)) continue;
      QString typed;
      // One key event can carry several characters, and each is filtered by itself. If two come
      // and the second is dropped, typed holds just the first.
      for (const QChar c : key->text()) {
        const FilteredKey result = filterKey(field.filter, c, services_.settings.mydelimitter);
        switch (result.action) {
          case FilteredKey::Action::Pass:
            typed += c;
            break;
          case FilteredKey::Action::Replace:
            typed += result.replacement;
            break;
          case FilteredKey::Action::Drop:
            break;
          case FilteredKey::Action::Jump:
            // Jump swallows the key and moves the focus. Characters collected before it in the
            // same event are not inserted.
            if (auto* next = component<QLineEdit>(u"e_w_pokup")) next->setFocus();
            return true;
        }
      }
      // When nothing changed, the field handles the key itself. Otherwise the filtered text is
      // inserted in its place and the event ends here, even if nothing is left to insert. The
      // read-only check is needed because insert from code does not look at that state.
      if (typed == key->text()) return FormBase::eventFilter(watched, event);
      if (!typed.isEmpty() && !edit->isReadOnly()) edit->insert(typed);
      return true;
    }
  }
  return FormBase::eventFilter(watched, event);
}

// ---- Look-ups ----------------------------------------------------------------

void Tf_sys::registerCallers() {
  // Wraps each firm write-back so that a publish follows it and this window comes back to the
  // front when the picker closes. The publish is needed even though setText triggers one: two
  // firms of the same name leave the text unchanged and emit nothing.
  auto firm = [this](int code, std::function<void(const catalog::PickedFirm&)> writeBack) {
    catalog::PostCaller caller;
    caller.filter = catalog::postListOf(catalog::PostFilter::All);
    caller.writeBack = [this, writeBack](const catalog::PickedFirm& picked) {
      writeBack(picked);
      publish();
    };
    caller.afterClose = [this] {
      raise();
      activateWindow();
    };
    // The registrations are kept in a member, so they last as long as the window does.
    postCallers_.push_back(catalog::PostCallers::shared().add(code, std::move(caller), QStringLiteral("Tf_sys")));
  };
  firm(kPickerCodeFirm, [this](const catalog::PickedFirm& picked) {
    // The code goes to both places before the name is set, because setText publishes at once and
    // would otherwise pair the new name with the old code.
    services_.settings.firm = picked.code();
    lookups_.firmCode = picked.code();
    component<QLineEdit>(u"DBEdit1")->setText(picked.name());
  });
  firm(kPickerCodeBuyer, [this](const catalog::PickedFirm& picked) {
    services_.settings.pokup = picked.code();
    lookups_.buyerCode = picked.code();
    component<QLineEdit>(u"DBEdit3")->setText(picked.name());
  });
  firm(kPickerCodeSecondFirm, [this](const catalog::PickedFirm& picked) {
    // The second firm and the services firm have no entry in lookups_, so their codes are kept in
    // the settings alone.
    services_.settings.firm2 = picked.code();
    component<QLineEdit>(u"Edit26")->setText(picked.name());
  });
  firm(kPickerCodeServicesFirm, [this](const catalog::PickedFirm& picked) {
    services_.settings.firm_u = picked.code();
    component<QLineEdit>(u"Edit42")->setText(picked.name());
  });

  catalog::SkladCallers& warehouses = catalog::SkladCallers::of(services_);
  warehouses.registerWriteBack(kWarehouseCodeMain, this, [this](const catalog::WarehouseChoice& choice) {
    // A warehouse of temporary storage is never the desk's own.
    if (catalog::isReserveProfile(choice.profile)) return;
    // Unlike the second warehouse below, the main one is not written to the settings here. It
    // waits in lookups_ and leaves the window through readForm.
    lookups_.warehouseId = choice.keyText();
    component<QLineEdit>(u"DBEdit2")->setText(choice.name);
    publish();
  });
  warehouses.registerWriteBack(kWarehouseCodeSecond, this, [this](const catalog::WarehouseChoice& choice) {
    if (catalog::isReserveProfile(choice.profile)) return;
    services_.settings.sklad2 = choice.keyText();
    component<QLineEdit>(u"Edit27")->setText(choice.name);
  });
}

void Tf_sys::DBEdit1DblClick() {
  // The code and the window name are the ones used in registerCallers; through them the picker
  // finds the write-back for this field. Without a window registry the double click does nothing.
  if (auto* picker = windowOf<catalog::Tf_post>()) picker->showFor(kPickerCodeFirm, pos(), QStringLiteral("Tf_sys"));
}
void Tf_sys::DBEdit3DblClick() {
  if (auto* picker = windowOf<catalog::Tf_post>()) picker->showFor(kPickerCodeBuyer, pos(), QStringLiteral("Tf_sys"));
}
void Tf_sys::Edit26DblClick() {
  if (auto* picker = windowOf<catalog::Tf_post>())
    picker->showFor(kPickerCodeSecondFirm, pos(), QStringLiteral("Tf_sys"));
}
void Tf_sys::Edit42Click() {
  if (auto* picker = windowOf<catalog::Tf_post>())
    picker->showFor(kPickerCodeServicesFirm, pos(), QStringLiteral("Tf_sys"));
}
void Tf_sys::DBEdit2DblClick() {
  // The code and this window together name the caller, as they did when the write-back was
  // registered.
  if (auto* picker = windowOf<catalog::Tf_sklad>()) picker->showForCaller(kWarehouseCodeMain, this);
}
void Tf_sys::Edit27DblClick() {
  if (auto* picker = windowOf<catalog::Tf_sklad>()) picker->showForCaller(kWarehouseCodeSecond, this);
}

void Tf_sys::Edit41Click() {
  auto* cards = windowOf<sale::Tf_vip_cl>();
  if (!cards) return;
  // The answer is set before the picker opens and replaces the one set by an earlier opening. The
  // chosen name lands in the field without its outer spaces.
  cards->neighbours.defaultClientChosen = [this](const QString& name) {
    component<QLineEdit>(u"Edit41")->setText(name.trimmed());
  };
  cards->openAsDefaultClientPicker(hooks.mainTopLeft ? hooks.mainTopLeft() : pos());
}

// ---- Pickers -----------------------------------------------------------------

void Tf_sys::wirePickers() {
  for (const PickerRow& row : pickerRows()) {
    // Rows whose trigger is a field and not a button are passed over here; eventFilter starts them
    // on a double click.
    if (auto* button = qobject_cast<QAbstractButton*>(componentObject(row.trigger))) {
      const QString trigger = row.trigger;
      connect(button, &QAbstractButton::clicked, this, [this, trigger] { pick(trigger); });
    }
  }
  for (const SoundButton& sound : soundButtons()) {
    const QString name = sound.button;
    connect(component<QAbstractButton>(name), &QAbstractButton::clicked, this,
            [this, name] { soundButtonClick(name); });
  }
  connect(SpeedButton13, &QToolButton::clicked, this, &Tf_sys::SpeedButton13Click);
  connect(component<QAbstractButton>(u"Button3"), &QAbstractButton::clicked, this, &Tf_sys::Button3Click);
  // Both buttons do the same: they show the stored password.
  connect(component<QAbstractButton>(u"Button9"), &QAbstractButton::clicked, this, &Tf_sys::Button3Click);
  for (const QString& name : serviceButtons()) {
    if (auto* button = component<QAbstractButton>(name)) {
      connect(button, &QAbstractButton::clicked, this, [this, name] {
        // The action is looked up at the moment of the click, so it may be set or replaced after
        // the wiring. With none set the click does nothing.
        if (const auto action = serviceActions_.value(name)) action();
      });
    }
  }
}

void Tf_sys::pick(const QString& trigger) {
  const PickerRow* row = pickerRow(trigger);
  // A name without a row is ignored, so callers need not check it first.
  if (!row) return;
  std::optional<QString> chosen;
  if (row->dialog == PickerDialog::Folder) {
    // An answer given through dialogs takes the place of the system dialog, here and for files
    // below.
    if (dialogs.selectFolder) {
      chosen = dialogs.selectFolder(QString());
    } else {
      const QString folder = QFileDialog::getExistingDirectory(this);
      if (!folder.isEmpty()) chosen = folder;
    }
  } else {
    auto* dialog = component<shell::TOpenDialog>(pickerDialogSpec(row->dialog).name);
    if (dialogs.openFile)
      chosen = dialogs.openFile(*dialog);
    else if (dialog->execute())
      chosen = dialog->fileName();
  }
  // A cancelled dialog leaves the field, the hint and the setting as they were.
  if (!chosen || chosen->isEmpty()) return;
  auto* field = component<QLineEdit>(row->field);
  field->setText(*chosen);
  if (row->hint) {
    if (auto* edit = dynamic_cast<shell::TEdit*>(field)) edit->setHint(*chosen);
  }
  // The field already published when its text changed, but before the setting was stored. The
  // publish after this line brings the stored value into the live copy.
  applyPick(services_.settings, *row, *chosen);
  publish();
}

// "?": the one way to read the database password on the screen.
void Tf_sys::Button3Click() {
  auto* password = component<QLineEdit>(u"Edit24");
  // The text comes from the settings, so anything typed into the field and not yet stored is
  // replaced. The next sys_init masks the field again.
  password->setText(services_.settings.DBpasswd);
  password->setEchoMode(QLineEdit::Normal);
}

void Tf_sys::listSounds() {
  FileListBox1->clear();
  // Plain files of the folder itself, sorted by name; subfolders are not entered.
  FileListBox1->addItems(QDir(soundsFolder_).entryList(QDir::Files, QDir::Name));
}

void Tf_sys::SpeedButton13Click() {
  if (QListWidgetItem* item = FileListBox1->currentItem()) shell::Alarm(soundPath(soundsFolder_, item->text()));
}

void Tf_sys::soundButtonClick(const QString& button) {
  // With no file chosen there is nothing to set.
  QListWidgetItem* item = FileListBox1->currentItem();
  if (!item) return;
  for (const SoundButton& sound : soundButtons()) {
    if (sound.button != button) continue;
    // The table holds a pointer to the member of the settings that belongs to this button, so one
    // loop serves each sound. The change is in memory until the save, as the message tells the
    // operator.
    services_.settings.*sound.setting = soundPath(soundsFolder_, item->text());
    say(sound.message + item->text() + QStringLiteral(". Сохраните настройки"));
  }
}

void Tf_sys::setServiceAction(const QString& button, std::function<void()> action) {
  // The action is tested before it is moved into the table; afterwards it may be empty and the
  // button would be disabled. Passing an empty action switches the button off.
  if (auto* widget = component<QAbstractButton>(button)) widget->setEnabled(static_cast<bool>(action));
  serviceActions_.insert(button, std::move(action));
}

// ---- Save and close ----------------------------------------------------------

void Tf_sys::SpeedButton4Click() {
  // The controls are read once, so the copy into the settings and the values for the file come
  // from the same state.
  const SettingsForm form = readForm();
  // Must come before liveValues, which builds its result from the settings as well as from the
  // form.
  copyBeforeSave(services_.settings, form);
  const shell::SettingsFormValues values = liveValues(form);
  bool saved = false;
  if (hooks.saveConst) {
    saved = hooks.saveConst(values);
  } else {
    const shell::SettingsSave result = services_.saveConst(values);
    saved = result.ok;
    if (!saved) say(result.error);
  }
  // The file was not written: the operator's values stay on the screen.
  if (!saved) return;
  // The settings are read back before the window is refilled, so the operator sees what the file
  // now holds.
  if (hooks.initial)
    hooks.initial();
  else
    services_.loadSettingsAndConnect(false);
  // Has to follow the reload, because it fills from the settings in memory. The list of windows to
  // hide also depends on the reloaded uslg.
  sys_init();
  hideWindowsAfterSave();
  say(services_.messages.mess(39, 1));
  // The window is hidden and not closed, so closeEvent does not run and its hook for the main
  // window is not called.
  hide();
}

void Tf_sys::hideWindowsAfterSave() {
  if (!hooks.windows) return;
  // The names come from the settings; a window that is not found in the registry is skipped.
  for (const QString& name : windowsHiddenAfterSave(services_.settings.uslg))
    if (shell::FormBase* window = hooks.windows->find(name)) window->hide();
}

void Tf_sys::SpeedButton8Click() { close(); }

void Tf_sys::closeEvent(QCloseEvent* event) {
  // The base class handles the event first; the main window is then shown whatever the base
  // decided about closing.
  FormBase::closeEvent(event);
  if (hooks.showMainWindow) hooks.showMainWindow();
}

}  // namespace admin

/*
 * Holds the settings window's controls as constant tables and turns an event on a control into a
 * write to Settings. The check box tables feed buildHandlers, which gives a box that writes at
 * once either a special store from the irregular map or a plain flag store, then appends handlers
 * for the other controls. runSettingHandler finds the handler by control name and event, lets it
 * change the settings, and returns in HandlerResult what the window still has to do. Key filters,
 * pickers and sound buttons are separate tables with small helpers of their own.
 */
#include "admin/settings_handlers.h"

#include <QHash>

namespace admin {

using shell::Settings;

// The control name is the key by which checkBoxSetting and buildHandlers find a box, so it has to
// stay unique across this table and otherCheckBoxes.
const std::vector<CheckBoxSetting>& modeCheckBoxes() {
  using W = Written;
  // A row marked Save gets no immediate handler, whatever its setting pointer holds. The last two
  // values may be left out and are then false: CheckBox4 ends in true, false, true, so it is
  // filled, not ticked by design, and hidden. ChBx_tree has false for filled, yet its click still
  // stores into `tree`.
  static const std::vector<CheckBoxSetting> boxes = {
      {"CheckBox8", "Автопереоценка при закупке", nullptr, W::Save, false},
      {"CheckPrint1", "Авт. печать чека при продаже", &Settings::checkprint, W::Save, true},
      {"ChBx_kassa", "Авт. изменение кассы при продаже", &Settings::avtokass, W::Save, true},
      {"CheckBox1", "Режим  \"Основной покупатель\"", nullptr, W::Save, false, true},
      {"ChBx_ost_view", "Показывать текущие остатки", &Settings::view_ost, W::Save, true},
      {"Chbx_commit", "Режим прямой записи в БД", &Settings::commit_it, W::Change, true},
      {"Chbx_bkp", "Копирование БД в архив", &Settings::backup_plus, W::Change, true},
      {"Chbx_zot", "Разрешение на проведение z-отчет у кассира", &Settings::zot, W::Change, true},
      {"Chbx_avtras", "Авт. открытие формы продаж", &Settings::avtras, W::Click, true},
      {"Chbx_autoz", "Автоширина колонок", &Settings::avtsize, W::Change, true},
      {"ChBx_SN", "Ведется учет серийных номеров", &Settings::usn, W::Click, true},
      {"Chbx_noprint", "Запрет на печать чека  простым принтером", &Settings::noprint, W::Click, true},
      {"ChBx_otl", "Cохранение продажи без проведения", &Settings::otl, W::Click, true},
      {"ChBx_warn", "Звуковое предупреждение", &Settings::s_warn, W::Click, true},
      {"ChBx_err", "Звуковое сообщение об ошибке", &Settings::s_err, W::Click, true},
      {"ChBx_uslg", "Вести учет услуг", &Settings::uslg, W::Click, true},
      {"chbx_upak", "Учет упаковок", &Settings::upak, W::Save, true},
      {"CheckBox4", "Сканер подключен к COM-порту", &Settings::com_port_enabled, W::Click, true, false, true},
      {"ChBx_kassa2", "Автоматическое изменение кассы при закупке", &Settings::velokass, W::Change, true},
      {"Chbx_dop", "Доп. окно при продаже", &Settings::dop, W::Click, true},
      {"ChBx_tara", "Вести учет тары", &Settings::tara, W::Click, true},
      {"Chbx_st", "Упрощенная таблица формы продаж", &Settings::simpletable, W::Change, true},
      {"ChBx_ffirm", "Фильтр клиентов при открытии форм программы", nullptr, W::Click, false},
      {"Chbx_local", "Использование альтернативного языка интерфейса", &Settings::localit, W::Change, true},
      {"Chbx_pokup", "Использование доп. монитора для дисплея покупателя", &Settings::y_pokup, W::Click, true},
      {"Chbx_minus", "Разрешить  продажу при недостаче в  остатках", &Settings::minus_ost, W::Save, true},
      {"ChBx_nomess", "Запрет на предупреждение при сканировании", &Settings::nomess, W::Click, true},
      {"ChBx_nowar", "Запрет на предупреждение при проведении продаж", &Settings::nowar, W::Click, true},
      {"ChBx_shkod_view", "Показывать штрихкод на форме продажи, закупки", &Settings::view_shkod, W::Save, true},
      {"ChBx_select_cash", "Выбор кассира для ККМ", &Settings::select_cash, W::Click, true},
      {"ChBx_ms", "Несколько складов", &Settings::msklad, W::Click, true},
      {"ChBx_abn", "Услуги по абонементу", &Settings::abonement, W::Click, true},
      {"ChBx_abn1", "Не выводить \"Записано\"", &Settings::no_zap, W::Click, true},
      {"ChBx_opt", "Списание (опт.)", &Settings::optopt, W::Click, true},
      {"ChBx_cenap", "Учет цены производителя", &Settings::cenap, W::Click, true},
      {"ChBx_tree", "Выводить \"дерево\" номенклатуры", &Settings::tree, W::Click, false},
      {"ChBx_farm", "режим \"фарм\" (откл.уникальности наим. и ш.кода)", &Settings::farm, W::Click, true},
      {"ChBx_nul", "Не показывать в подборе нулевые остатки", &Settings::shownull, W::Click, true},
      {"ChBx_auto_del_np", "Автоматически удалять не проведенные", &Settings::auto_del_np, W::Click, true},
      {"ChBx_check_sklad", "Включить проверку склада при продаже", &Settings::check_skl, W::Click, true},
      {"ChBx_tovar", "Вести учет товаров", &Settings::tovar, W::Click, false, true},
      {"Chbx_skidkaz", "Запрет на прямую скидку цены товара", &Settings::skidkaz, W::Click, true},
      {"Chbx_minus1", "Контроль остатков при продаже", &Settings::stop_ost, W::Save, true},
      {"ChBx_siz", "Учет размеров (обувь, одежда) / Фасовка", &Settings::siz, W::Click, true},
      {"CheckFR", "Использование ККМ (ФР+ОФД)", &Settings::checkfr, W::Click, true},
      {"Chckformat", "Поддержка ФФД", &Settings::checkformat, W::Click, true},
      {"ChBx_spis", "Разрешить списания продавцу", &Settings::spis, W::Click, true},
  };
  return boxes;
}

const std::vector<CheckBoxSetting>& otherCheckBoxes() {
  using W = Written;
  // The three register-type boxes carry no flag because they share the number `fr_type`;
  // buildHandlers takes their stores from the irregular map instead.
  static const std::vector<CheckBoxSetting> boxes = {
      // "Константы"
      {"chbx_okrug_rub", "Округление до рубля при продаже", &Settings::okrug_rub, W::Save, true},
      {"chbx_beznal", "Приоритет безналу", &Settings::beznal, W::Save, true},
      {"Chbx_nds_sale", "продажа с НДС", &Settings::nds_sale, W::Change, true},
      // "База данных"
      {"chbx_db_change", "Дистанционное обновление базы данных", &Settings::ya_db_change, W::Click, false},
      // "Оборудование"
      {"ChBx_v", "Использовать COM- порт для эл.весов", &Settings::vkl_v, W::Click, true},
      {"CheckBox5", "Запись в БД", &Settings::vbs_save, W::Click, true},
      {"CheckBox6", "Печать из БД", &Settings::vbs_on, W::Click, true},
      {"chbx_dto10", "АТОЛ драйвер 10 ( ККМ)", &Settings::atol_10, W::Click, true},
      {"chbx_strich", "Штрих М", nullptr, W::Click, false},
      {"chbx_atol", "Атол", nullptr, W::Click, false},
      {"chbx_file_obmena", "файл обмена", nullptr, W::Click, false},
      {"chbx_otladka", "отладка ККМ", nullptr, W::Save, false},
  };
  return boxes;
}

// Returns a pointer into one of the static tables, so the caller must not delete it and it stays
// valid while the program runs. An unknown name gives nullptr. The comparison is case-sensitive,
// which matters with names such as "Chbx_dop" and "ChBx_tara".
const CheckBoxSetting* checkBoxSetting(const QString& control) {
  for (const auto* table : {&modeCheckBoxes(), &otherCheckBoxes()})
    for (const CheckBoxSetting& box : *table)
      if (control == QLatin1String(box.control)) return &box;
  return nullptr;
}

const QStringList& registerTypeBoxes() {
  // The position is the number stored in `fr_type`: chbx_strich is 0, chbx_atol 1 and
  // chbx_file_obmena 2. Reordering the list would change the meaning of numbers already stored.
  static const QStringList boxes = {QStringLiteral("chbx_strich"), QStringLiteral("chbx_atol"),
                                    QStringLiteral("chbx_file_obmena")};
  return boxes;
}

// Writes *number only on success, so a caller's earlier value survives bad input; the pointer must
// not be null. " 42 " gives 42 and "-5" gives -5, while an empty text, "4.5" and "1 000" give
// false.
bool wholeNumber(const QString& text, int* number) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return false;
  // This check is stricter than toInt about characters, which would take "+7". It doesn't look at
  // where the minus stands: "12-3" gets through here and is refused by toInt below.
  for (const QChar c : trimmed)
    if (!c.isDigit() && c != u'-') return false;
  bool ok = false;
  // A number outside the range of int also fails here: "3000000000" leaves ok false.
  const int parsed = trimmed.toInt(&ok);
  if (ok) *number = parsed;
  return ok;
}

namespace {

using Store = std::function<void(Settings&, const ControlState&, HandlerResult&)>;

// The store keeps a pointer to the member, not to a Settings object, so one handler table serves
// whichever object runSettingHandler is given.
Store flagStore(bool Settings::*setting) {
  return [setting](Settings& s, const ControlState& state, HandlerResult&) { s.*setting = state.checked; };
}
Store valueStore(int Settings::*setting) {
  return [setting](Settings& s, const ControlState& state, HandlerResult&) { s.*setting = state.value; };
}
// A number typed into a field: the setting changes only for a whole number.
Store numberTextStore(int Settings::*setting) {
  return [setting](Settings& s, const ControlState& state, HandlerResult&) {
    int number = 0;
    // Emptying the field therefore keeps the last number instead of storing 0.
    if (wholeNumber(state.text, &number)) s.*setting = number;
  };
}
// Takes text of any form, an empty one included; only the spaces around it are lost.
Store trimmedTextStore(QString Settings::*setting) {
  return [setting](Settings& s, const ControlState& state, HandlerResult&) { s.*setting = state.text.trimmed(); };
}
// Digits-only fields: a pasted text that is not a number leaves the setting.
Store digitsTextStore(QString Settings::*setting) {
  return [setting](Settings& s, const ControlState& state, HandlerResult&) {
    const QString trimmed = state.text.trimmed();
    int number = 0;
    // Unlike numberTextStore, an empty field is stored and clears the setting. The text is kept as
    // typed, so "0401" stays "0401" and does not become 401; the parsed number serves only as the
    // test. A run of digits too long for int leaves the setting alone.
    if (trimmed.isEmpty() || wholeNumber(trimmed, &number)) s.*setting = trimmed;
  };
}

// Works in three steps: collect the stores that do more than copy a flag, walk the check box
// tables, then append the controls that are no check boxes. The tables are reached through
// functions, so they are ready whenever the first call comes.
std::vector<SettingHandler> buildHandlers() {
  using E = SettingEvent;
  std::vector<SettingHandler> handlers;
  // Keyed by control name. A name here that matches no row, or matches a Save row, never becomes a
  // handler, because only the table walk below reads this map.
  QHash<QString, Store> irregular;
  // The sale window shows its defer button again as `otl` says when it
  // prepares the next sale.
  irregular.insert(QStringLiteral("ChBx_otl"), [](Settings& s, const ControlState& state, HandlerResult& result) {
    s.otl = state.checked;
    // Asked for on clearing the box as well as on ticking it.
    result.hideDeferButton = true;
  });
  // Sizes are recorded by serial number.
  irregular.insert(QStringLiteral("ChBx_siz"), [](Settings& s, const ControlState& state, HandlerResult&) {
    s.siz = state.checked;
    // Clearing the box leaves `usn` as it is, since serial numbers can also be switched on by
    // themselves through ChBx_SN.
    if (state.checked) s.usn = true;
  });
  irregular.insert(QStringLiteral("Chbx_dop"), [](Settings& s, const ControlState& state, HandlerResult&) {
    // `black_m` is reset on every click of this box, ticked or not.
    s.black_m = false;
    s.dop = state.checked;
  });
  // The row of this box has a null setting, so without this entry the table walk would give it no
  // handler.
  irregular.insert(QStringLiteral("ChBx_ffirm"),
                   [](Settings& s, const ControlState& state, HandlerResult&) { s.ffirm = state.checked ? 1 : 0; });
  irregular.insert(QStringLiteral("ChBx_tara"), [](Settings& s, const ControlState& state, HandlerResult& result) {
    s.tara = state.checked;
    // Only ticking asks for the table; clearing the box makes no request and leaves an existing
    // table alone.
    result.createContainersTable = state.checked;
  });
  for (int type = 0; type < registerTypeBoxes().size(); ++type) {
    // `type` is captured by value, so each store keeps its own number after the loop has moved on.
    irregular.insert(registerTypeBoxes()[type], [type](Settings& s, const ControlState& state, HandlerResult& result) {
      // Unticking the ticked box leaves the group empty and the type as it was.
      if (!state.checked) return;
      // Ticking chbx_atol stores 1 and asks to untick chbx_strich and chbx_file_obmena. When the
      // window then runs the handlers of those two, they arrive unticked and return above, so the
      // 1 stays and the requests don't go round in a circle.
      s.fr_type = type;
      for (int other = 0; other < registerTypeBoxes().size(); ++other)
        if (other != type) result.untick << registerTypeBoxes()[other];
    });
  }

  for (const auto* table : {&modeCheckBoxes(), &otherCheckBoxes()}) {
    for (const CheckBoxSetting& box : *table) {
      // These boxes are left to the save, so runSettingHandler reports them as not handled.
      if (box.written == Written::Save) continue;
      const QString control = QString::fromLatin1(box.control);
      const SettingEvent event = box.written == Written::Click ? E::Click : E::Change;
      // A name missing from the map yields an empty function, which tests as false. The special
      // store is looked up first and so wins over the flag: ChBx_otl has both, and using the flag
      // alone would lose the request to hide the defer button.
      Store store = irregular.value(control);
      if (!store && box.setting) store = flagStore(box.setting);
      // A box with neither a special store nor a flag is left out, because calling an empty
      // function would throw.
      if (store) handlers.push_back({control, event, QString(), std::move(store)});
    }
  }
  // The key is not used to find or run a handler. It is empty for the check boxes and for controls
  // that store no setting.
  auto add = [&handlers](const char* control, SettingEvent event, const char* key, Store store) {
    handlers.push_back({QString::fromLatin1(control), event, QString::fromLatin1(key), std::move(store)});
  };
  // Only the first item means true: index 0 sets `gbak`, while 1, or -1 for no selection, clears
  // it.
  add("RadioGroup1", E::Click, "gbak",
      [](Settings& s, const ControlState& state, HandlerResult&) { s.gbak = state.value == 0; });
  add("RadioGroup2", E::Click, "yametode", valueStore(&Settings::yametode));
  // Changes no setting by itself; it only hands back the text to show in e_delimiter. Index 0
  // gives "." and every other index ",".
  add("rg_delimiter", E::Click, "", [](Settings&, const ControlState& state, HandlerResult& result) {
    result.delimiterText = state.value == 0 ? QStringLiteral(".") : QStringLiteral(",");
  });
  // From here on the event decides when a value lands: EditDone and Exit handlers don't run while
  // a value is still being changed, Change handlers do.
  add("cb_nds", E::EditDone, "num_nalog", valueStore(&Settings::num_nalog));
  add("cb_sno", E::EditDone, "num_sno", valueStore(&Settings::num_sno));
  // The hidden tax-system spinner keeps num_sno; the font spinner only the
  // font, so that a font differing from the last one never resets the tax
  // system to what the spinner held before.
  add("se_sno", E::Change, "num_sno", valueStore(&Settings::num_sno));
  add("Sefont", E::EditDone, "sefont1", valueStore(&Settings::sefont1));
  // `sect` is kept as text, so the spin value 3 is stored as "3".
  add("se_otdel", E::Change, "sect",
      [](Settings& s, const ControlState& state, HandlerResult&) { s.sect = QString::number(state.value); });
  add("se_mag_id", E::EditDone, "id_mag", valueStore(&Settings::id_mag));
  add("SpinEdit4", E::Change, "barcodetype", valueStore(&Settings::barcodetype));
  add("SpinEdit5", E::EditDone, "proc_nak", valueStore(&Settings::proc_nak));
  add("I_KKMv", E::Exit, "i_kkm", valueStore(&Settings::i_kkm));
  // Stored exactly as typed, with the spaces around it, unlike the trimmed fields below.
  add("Edit43", E::EditDone, "textprice",
      [](Settings& s, const ControlState& state, HandlerResult&) { s.textprice = state.text; });
  // The key filter of this field can let a separator in: with "." as the separator, typing 4,5
  // gives "4.5", which is no whole number, so `l_strfr` stays unchanged.
  add("Edit4", E::EditDone, "l_strfr", numberTextStore(&Settings::l_strfr));
  add("e_w_pokup", E::EditDone, "w_pokup", numberTextStore(&Settings::w_pokup));
  add("e_h_pokup", E::EditDone, "h_pokup", numberTextStore(&Settings::h_pokup));
  add("Edit11", E::EditDone, "vesy_ip", trimmedTextStore(&Settings::vesy_ip));
  add("Edit36", E::EditDone, "cas_port", digitsTextStore(&Settings::cas_port));
  add("Edit38", E::EditDone, "cas_type", digitsTextStore(&Settings::cas_type));
  add("ComboBox4", E::Exit, "model_v",
      [](Settings& s, const ControlState& state, HandlerResult&) { s.model_v = state.text; });
  // Stores nothing: the click only asks the window to enable listening.
  add("FileListBox1", E::Click, "",
      [](Settings&, const ControlState&, HandlerResult& result) { result.enableListen = true; });
  return handlers;
}

}  // namespace

// Built once, on the first call, and shared by all later ones. The handlers hold no Settings
// object, so the list doesn't go stale when settings are reloaded.
const std::vector<SettingHandler>& settingHandlers() {
  static const std::vector<SettingHandler> handlers = buildHandlers();
  return handlers;
}

// Changes `settings` in place and doesn't touch the window; the caller has to carry out the
// requests in the result. With no matching handler the settings stay as they were and the result
// keeps its defaults.
HandlerResult runSettingHandler(Settings& settings, const QString& control, SettingEvent event,
                                const ControlState& state) {
  HandlerResult result;
  for (const SettingHandler& handler : settingHandlers()) {
    // Both must match, because one setting may be written by different controls on different
    // events: cb_sno stores `num_sno` on EditDone, se_sno on Change.
    if (handler.event != event || handler.control != control) continue;
    handler.store(settings, state, result);
    result.handled = true;
    // The first match ends the search, so a second entry for the same control and event would
    // never run.
    break;
  }
  return result;
}

// ---- Key filters -----------------------------------------------------------

FilteredKey filterKey(KeyFilter filter, QChar typed, QChar delimiter) {
  using A = FilteredKey::Action;
  // Compares with the plain digits 0 to 9; digits of other scripts, which QChar::isDigit would
  // accept, don't count.
  const bool digit = typed >= u'0' && typed <= u'9';
  switch (filter) {
    case KeyFilter::Number:
    case KeyFilter::ScalesAddress:
      if (digit || typed == u'\r' || typed == u'\n' || typed == u' ' || typed == u'\b') return {A::Pass, {}};
      // An address keeps its dots whatever the decimal separator.
      if (filter == KeyFilter::ScalesAddress && typed == u'.') return {A::Pass, {}};
      // With the delimiter "," a typed "-" becomes ",". A null delimiter falls back to ".". For an
      // address, "." has already passed above, so only the other three signs are replaced.
      if (typed == u',' || typed == u'-' || typed == u'.' || typed == u'=')
        return {A::Replace, delimiter.isNull() ? QChar(u'.') : delimiter};
      // Any other character still puts something into the field: typing "a" enters "0".
      return {A::Replace, QChar(u'0')};
    case KeyFilter::DigitsOnly:
      return digit ? FilteredKey{A::Pass, {}} : FilteredKey{A::Drop, {}};
    case KeyFilter::Separator:
      // The field's one expected character is a separator, so even a digit is turned into a space.
      return typed == u',' || typed == u'.' ? FilteredKey{A::Pass, {}} : FilteredKey{A::Replace, QChar(u' ')};
    case KeyFilter::Jump:
      return typed == u'!' ? FilteredKey{A::Jump, {}} : FilteredKey{A::Pass, {}};
  }
  // Reached only by a value outside the enum; the default result lets the character pass.
  return {};
}

// The filters see typed characters only. Edit36 and Edit38 are digits-only here, but pasted text
// can still hold letters, which is why their handlers check the text again.
const std::vector<KeyFilterField>& keyFilterFields() {
  using K = KeyFilter;
  static const std::vector<KeyFilterField> fields = {
      {"E_pass_adm", K::Number}, {"E_pass_kas", K::Number}, {"Edit4", K::Number},         {"Edit5", K::Number},
      {"Edit7", K::Number},      {"Edit37", K::Number},     {"Edit8", K::Number},         {"Edit11", K::ScalesAddress},
      {"Edit36", K::DigitsOnly}, {"Edit38", K::DigitsOnly}, {"e_w_pokup", K::DigitsOnly}, {"e_h_pokup", K::DigitsOnly},
      {"Edit10", K::Separator},  {"Edit12", K::Separator},  {"Edit22", K::Separator},     {"DBEdit1", K::Jump},
      {"DBEdit2", K::Jump},      {"Edit15", K::Jump},       {"Edit16", K::Jump},          {"Edit17", K::Jump},
      {"Edit18", K::Jump},       {"Edit19", K::Jump},       {"Edit20", K::Jump},          {"Edit21", K::Jump},
      {"Edit23", K::Jump},       {"Edit25", K::Jump},       {"Edit28", K::Jump},          {"Edit30", K::Jump},
      {"Edit32", K::Jump},       {"Edit33", K::Jump},       {"Edit34", K::Jump},
  };
  return fields;
}

// ---- Pickers -----------------------------------------------------------------

const std::vector<PickerRow>& pickerRows() {
  using D = PickerDialog;
  // Rows are told apart by trigger, not by field: BitBtn1 and BitBtn3 both fill e_obmen_folder.
  // Where trigger and field are the same, as with Edit39, the field itself opens the dialog.
  static const std::vector<PickerRow> rows = {
      {"SpeedButton14", D::Template, "Edit15", &Settings::fprichodreport, true},
      {"SpeedButton15", D::Template, "Edit17", &Settings::forder_p, true},
      {"SpeedButton16", D::Template, "Edit23", &Settings::fShkod_vip, true},
      {"SpeedButton17", D::Template, "Edit19", &Settings::fraschodreport, true},
      {"SpeedButton18", D::Template, "Edit18", &Settings::forder_r, true},
      {"SpeedButton19", D::Template, "Edit28", &Settings::ostatki, true},
      {"SpeedButton20", D::Template, "Edit30", &Settings::price_list, true},
      {"SpeedButton21", D::Template, "Edit16", &Settings::fcennik, true},
      {"SpeedButton22", D::Template, "Edit34", &Settings::fcennik2, true},
      {"SpeedButton23", D::Template, "Edit21", &Settings::ftovcheck, true},
      {"SpeedButton24", D::Template, "Edit25", &Settings::finvent, true},
      {"SpeedButton25", D::Template, "Edit20", &Settings::fnomenkl, true},
      {"SpeedButton26", D::Template, "Edit33", &Settings::fShkod, true},
      {"SpeedButton27", D::Template, "Edit29", &Settings::reestr, true},
      {"SpeedButton37", D::Template, "Edit40", &Settings::sfactura, true},
      {"SpeedButton38", D::Template, "Edit44", &Settings::schet, true},
      {"SpeedButton39", D::Template, "Edit44", &Settings::schet, true},
      {"SpeedButton41", D::Template, "Edit47", &Settings::fuslcheck, true},
      {"SpeedButton46", D::Template, "Edit52", &Settings::fasshtrich, false},
      {"SpeedButton29", D::Folder, "Edit32", &Settings::ArchFolder, false},
      {"SpeedButton30", D::Folder, "Edit35", &Settings::ArchFolderz, false},
      {"SpeedButton32", D::Folder, "Edit12", &Settings::changfolder, false},
      {"BitBtn1", D::Folder, "e_obmen_folder", &Settings::obmen_folder, false},
      {"BitBtn3", D::Folder, "e_obmen_folder", &Settings::obmen_folder, false},
      {"SpeedButton31", D::WarrantyText, "Edit10", &Settings::fgar, true},
      {"SpeedButton40", D::Picture, "Edit22", &Settings::freclama, false},
      {"SpeedButton43", D::FileToSend, "Edit51", nullptr, false},
      {"e_folder_db", D::DatabaseFile, "e_folder_db", nullptr, false},
      {"Edit39", D::DatabaseFile, "Edit39", nullptr, false},
  };
  return rows;
}

// Gives nullptr for a control that opens no picker; otherwise the pointer leads into the static
// table and stays valid.
const PickerRow* pickerRow(const QString& trigger) {
  for (const PickerRow& row : pickerRows())
    if (row.trigger == trigger) return &row;
  return nullptr;
}

// For a row without a setting this does nothing, so the chosen path has to reach the field by the
// caller's hand or it is lost.
void applyPick(Settings& settings, const PickerRow& row, const QString& path) {
  if (row.setting) settings.*row.setting = path;
}

// An empty title or filter means that the dialog kind defines none. A filter is a chain of label
// and pattern pairs split by "|", so the template filter offers two choices: *.lrf files and all
// files.
PickerDialogSpec pickerDialogSpec(PickerDialog dialog) {
  switch (dialog) {
    case PickerDialog::Template:
      return {QStringLiteral("OpenDialog3"), QStringLiteral("Открыть существующий файл-шаблон"),
              QStringLiteral("Шаблоны форм печати(*.lrf)|*.lrf|Все файлы|*")};
    case PickerDialog::DatabaseFile:
      return {QStringLiteral("OpenDialog4"), QStringLiteral("Открыть файл базы данных"),
              QStringLiteral("File  DB|*.fdb")};
    case PickerDialog::WarrantyText:
      return {QStringLiteral("OpenDialog6"), QStringLiteral("Выбрать файл с гарантийными обязательствами"),
              QStringLiteral("Текстовыt файлы (txt)|*.txt")};
    case PickerDialog::Picture:
      return {QStringLiteral("OpenDialog8"), QString(), QStringLiteral("BMP -  файл (графика)|*.bmp")};
    case PickerDialog::FileToSend:
      return {QStringLiteral("OpenDialog9"), QStringLiteral("Выбор файла для отправки"), QString()};
    case PickerDialog::Folder:
      return {QStringLiteral("SelectDirectoryDialog1"), QString(), QString()};
  }
  return {};
}

const std::vector<SoundButton>& soundButtons() {
  // Each message ends in a dash because the file name follows it directly.
  static const std::vector<SoundButton> buttons = {
      {QStringLiteral("SpeedButton33"), &Settings::fsound1, QStringLiteral(" Задан звук предупреждения-")},
      {QStringLiteral("SpeedButton34"), &Settings::fsound, QStringLiteral(" Задан звук ошибки-")},
      {QStringLiteral("SpeedButton35"), &Settings::fsound2, QStringLiteral(" Задан звук успеха-")},
  };
  return buttons;
}

// Strips every trailing slash of either kind first, so a drive root or a folder given with its
// separator doesn't end up with two: "C:/snd//" and "a.wav" give "C:/snd\a.wav". An empty folder
// gives "\a.wav".
QString soundPath(const QString& folder, const QString& file) {
  QString base = folder;
  while (base.endsWith(u'/') || base.endsWith(u'\\')) base.chop(1);
  return base + u'\\' + file;
}

}  // namespace admin

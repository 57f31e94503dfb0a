// Tf_operusl's context commands and its two print buttons: filters, the card, staff and client windows, the
// deletion of a posted document, the services an account covers, the printed document and the receipt again.
#include "fiscal/device_object.h"
#include "fiscal/pending_receipt.h"
#include "reports/ui/print.h"
#include "services/service_catalog.h"
#include "services/service_commands.h"
#include "services/service_lists.h"
#include "services/ui/operusl.h"
#include "services/ui/rows_model.h"
#include "shell/db_error.h"
#include "shell/program_folder.h"
#include "shell/shared_routines.h"
#include "shell/shell_services.h"

#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QScreen>

namespace services {

// Builds the context menus of the sale window's lists and runs their commands, together with the
// buttons for the printed document and the repeated receipt. The catalogue filters build a
// statement, keep it in catalogueStatement_ and load it. Deletion and both print buttons take the
// document number from Edit1 and go on only if it is a positive integer. Neighbouring windows are
// reached through the callbacks in neighbours, and an unset callback makes its command do nothing
// or fall back. MenuItem2 and MenuItem3 are connected but not created here, so they and the lists
// must exist before createCommands runs.
void Tf_operusl::createCommands() {
  MenuItem10 = add<shell::TMenuItem>(QStringLiteral("MenuItem10"), QStringLiteral("Фильтр по VIN"));
  MenuItem6 = add<shell::TMenuItem>(QStringLiteral("MenuItem6"), QStringLiteral("Фильтр по группам"));
  MenuItem7 = add<shell::TMenuItem>(QStringLiteral("MenuItem7"), QStringLiteral("Снять фильтр"));
  MenuItem8 = add<shell::TMenuItem>(QStringLiteral("MenuItem8"), QStringLiteral("Отметить все"));
  MenuItem9 = add<shell::TMenuItem>(QStringLiteral("MenuItem9"), QStringLiteral("Убрать отметки"));
  MenuItem1 = add<shell::TMenuItem>(QStringLiteral("MenuItem1"), QStringLiteral("Удалить"));
  MenuItem11 = add<shell::TMenuItem>(QStringLiteral("MenuItem11"), QStringLiteral("Удалить проведенную услугу"));
  MenuItem4 = add<shell::TMenuItem>(QStringLiteral("MenuItem4"), QStringLiteral("Добавить"));
  MenuItem12 = add<shell::TMenuItem>(QStringLiteral("MenuItem12"), QStringLiteral("Остаток услуг"));
  MenuItem5 = add<shell::TMenuItem>(QStringLiteral("MenuItem5"), QStringLiteral("Добавить"));
  const auto attach = [](QWidget* list, std::initializer_list<QAction*> items) {
    for (QAction* item : items) list->addAction(item);
    // With this policy Qt builds the right-click menu from the widget's own actions, in the order
    // they were added, so the order of the attach lists is the menu order.
    list->setContextMenuPolicy(Qt::ActionsContextMenu);
  };
  attach(DBGrid2, {MenuItem10, MenuItem6, MenuItem7});
  attach(CheckListBox1, {MenuItem8, MenuItem9});
  attach(DBGrid3, {MenuItem1, MenuItem11});
  attach(DBGrid1, {MenuItem4, MenuItem12});
  attach(DBGrid4, {MenuItem5});
  const std::pair<QAction*, void (Tf_operusl::*)()> handlers[] = {
      {MenuItem2, &Tf_operusl::MenuItem2Click},   {MenuItem3, &Tf_operusl::MenuItem3Click},
      {MenuItem10, &Tf_operusl::MenuItem10Click}, {MenuItem6, &Tf_operusl::MenuItem6Click},
      {MenuItem7, &Tf_operusl::MenuItem7Click},   {MenuItem8, &Tf_operusl::MenuItem8Click},
      {MenuItem9, &Tf_operusl::MenuItem9Click},   {MenuItem1, &Tf_operusl::MenuItem1Click},
      {MenuItem11, &Tf_operusl::MenuItem11Click}, {MenuItem4, &Tf_operusl::MenuItem4Click},
      {MenuItem12, &Tf_operusl::MenuItem12Click}, {MenuItem5, &Tf_operusl::MenuItem5Click}};
  // The triggered signal carries a checked flag; Qt drops it because the handlers take no
  // arguments.
  for (const auto& [item, handler] : handlers) connect(item, &QAction::triggered, this, handler);
}

// Returns nullopt on Cancel, which callers must tell apart from an accepted empty string. An
// installed dialogs.askText replaces the Qt box and is not given the echo mode.
std::optional<QString> Tf_operusl::askText(const QString& caption, const QString& prompt, const QString& text,
                                           QLineEdit::EchoMode echo) {
  if (dialogs.askText) return dialogs.askText(caption, prompt, text);
  bool ok = false;
  const QString answer = QInputDialog::getText(this, caption, prompt, echo, text, &ok);
  return ok ? std::optional<QString>(answer) : std::nullopt;
}

bool Tf_operusl::askYesNo(const QString& caption, const QString& text) {
  if (dialogs.askYesNo) return dialogs.askYesNo(caption, text);
  // Closing the box without choosing counts as No, since only Yes compares equal.
  return QMessageBox::question(this, caption, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void Tf_operusl::MenuItem2Click() {
  // Key 0 asks for a new service. A disabled action emits no signal, so the isEnabled test matters
  // when the handler is called directly.
  if (MenuItem2->isEnabled() && neighbours.openServiceCard) neighbours.openServiceCard(0, pos());
}

void Tf_operusl::MenuItem3Click() {
  const int row = currentRow(DBGrid2);
  // A row below 0 means no current service, so there is no key to pass to the card.
  if (!MenuItem3->isEnabled() || row < 0 || !neighbours.openServiceCard) return;
  neighbours.openServiceCard(catalogue_->keyAt(row), pos());
}

void Tf_operusl::MenuItem10Click() {
  const std::optional<QString> answer = askText(services_.messages.mess(3, 64), services_.messages.mess(1, 39), " ");
  // Cancel, an empty answer or blanks only keep the list as it is.
  if (!answer || answer->trimmed().isEmpty()) return;
  // The answer goes on untrimmed; trimming above serves only to detect blanks.
  catalogueStatement_ = vinFilterStatement(*answer);
  loadCatalogue(catalogueStatement_);
}

// Narrows the catalogue to the ticked groups. With nothing usable ticked the present list stays,
// rather than becoming empty or unfiltered.
void Tf_operusl::MenuItem6Click() {
  QList<int> groups;
  for (int i = 0; i < CheckListBox1->count(); ++i) {
    if (!CheckListBox1->checked(i)) continue;
    bool number = false;
    // The group number is the first word of the item text: "12 Oils" gives 12, while "Oils 12"
    // fails to convert and is skipped.
    const int group = CheckListBox1->item(i)->text().trimmed().section(u' ', 0, 0).toInt(&number);
    if (number) groups << group;
  }
  if (groups.isEmpty()) return;
  catalogueStatement_ = groupsFilterStatement(groups);
  loadCatalogue(catalogueStatement_);
}

// Goes back to the catalogue of the firm in the settings; firm_u is text, and -1 is passed when it
// isn't an integer.
void Tf_operusl::MenuItem7Click() {
  bool number = false;
  const int firm = services_.settings.firm_u.trimmed().toInt(&number);
  catalogueStatement_ = firmCatalogueStatement(number ? firm : -1);
  loadCatalogue(catalogueStatement_);
}

void Tf_operusl::MenuItem8Click() {
  for (int i = 0; i < CheckListBox1->count(); ++i) CheckListBox1->setChecked(i, true);
}

void Tf_operusl::MenuItem9Click() {
  for (int i = 0; i < CheckListBox1->count(); ++i) CheckListBox1->setChecked(i, false);
}

void Tf_operusl::MenuItem1Click() {
  if (currentRow(DBGrid3) < 0) return;
  deleteCurrentLine();
}

// Deletes a posted document after four checks in turn: a document number, rights of at least 5,
// the password, and a Yes to the question. Any failed check leaves both the database and the
// window untouched.
void Tf_operusl::MenuItem11Click() {
  bool number = false;
  const int document = Edit1->text().trimmed().toInt(&number);
  if (!number || document <= 0) {
    say(QStringLiteral("Документ не выбран"));
    return;
  }
  const int rights = services_.session.rights;
  if (rights < 5) {
    say(QStringLiteral("Удаление проведенной услуги доступно с уровня прав 5"));
    return;
  }
  const std::optional<QString> password = askText(QStringLiteral("Enter password"), QStringLiteral("13.13.2013"),
                                                  QStringLiteral("13.13.2013"), QLineEdit::Password);
  if (!password) return;
  if (*password != deletionPassword(QDate::currentDate())) {
    say(QStringLiteral("Неверный пароль"));
    return;
  }
  if (!askYesNo(services_.messages.mess(5, 16), deletionQuestion())) return;
  try {
    // Rights and password are handed over again, so the deletion routine receives them itself and
    // does not depend on this window's checks alone.
    const DeletionOutcome outcome =
        deletePostedDocument(services_.db(), document, rights, *password, QDate::currentDate());
    if (outcome == DeletionOutcome::NoDocument) {
      say(QStringLiteral("Документ № ") + QString::number(document) + QStringLiteral(" не найден"));
      return;
    }
  } catch (const shell::DbError& error) {
    // Roll back first, so that a deletion that failed halfway leaves no open changes behind while
    // the message is on screen.
    services_.db().rollback();
    say(error.text());
    return;
  }
  // Reached only after a successful deletion: the number, lines and Edit5 are emptied and the
  // receipt button hidden, so the window no longer shows a document that is gone.
  Edit1->clear();
  lines_->setRows({});
  Edit5->clear();
  SpeedButton2->hide();
  say(QStringLiteral("Документ № ") + QString::number(document) + QStringLiteral(" удален"));
}

void Tf_operusl::MenuItem4Click() {
  if (neighbours.openClientCards) neighbours.openClientCards();
}

// Shows how many times the client's account covers the price of the current line. Without a client
// or a line the default Currency value stands in, and the message still appears.
void Tf_operusl::MenuItem12Click() {
  const std::optional<ServiceClient> client = currentClient();
  const int line = currentRow(DBGrid3);
  const Currency account = client ? client->account : Currency();
  Currency price;
  // The price is read back from the text of the line's third column (index 2), so moving that
  // column in the lines model would break this.
  if (line >= 0) price = shell::StrtocurrMy(lines_->rowAt(line).cells.value(2).toString());
  say(QStringLiteral("sum_schet/cena_uslugi = ") +
      amountText(servicesCovered(account, price), services_.settings.mydelimitter));
}

void Tf_operusl::MenuItem5Click() {
  if (neighbours.openStaff) neighbours.openStaff();
}

void Tf_operusl::refreshMasters(int key) {
  // A hidden window is skipped, so its masters are not reloaded here.
  if (!isVisible()) return;
  masters_->setRows(masterRows(services_.db()));
  selectRow(DBGrid4, masters_->rowOfKey(key));
}

void Tf_operusl::SpeedButton1Click() {
  bool number = false;
  const int document = Edit1->text().trimmed().toInt(&number);
  if (!number || document <= 0) {
    say(QStringLiteral("Документ не выбран"));
    return;
  }
  reports::Tf_print* print = neighbours.printWindow ? neighbours.printWindow() : nullptr;
  if (!print) return;
  const QPoint main = neighbours.mainTopLeft ? neighbours.mainTopLeft() : pos();
  // Placed 50 pixels below the main window's top-left corner, or this window's when no callback
  // gives one.
  print->move(main.x(), main.y() + 50);
  try {
    // This query must be opened before the client's, which takes FCLIENT from its first row. A
    // database error in any of the three ends the command before the print window is shown.
    print->SQL_usluga.open(QStringLiteral("select * from TJUSLUGA where FID = ?"), {document});
    print->SQL_firm1.open(QStringLiteral("select * from TFIRM where FOBJECT = ?"), {services_.settings.firm_u});
    print->SQL_client.open(QStringLiteral("select * from TVIP where FID = ?"),
                           {print->SQL_usluga.firstValue(QStringLiteral("FCLIENT"))});
  } catch (const shell::DbError& error) {
    say(error.text());
    return;
  }
  reports::ReportError error;
  // A layout that fails to load is reported, yet the print window still opens.
  if (!print->loadDocument(QStringLiteral("fr_usluga"), shell::resolveProgramPath(services_.settings.fuslcheck), 3,
                           &error))
    say(error.text());
  print->show();
  print->raise();
}

// Prints the receipt of a posted document again, rebuilt from the database rather than from the
// lines on screen; only the ChBx_vzad tick and the cashier's name come from the session at hand.
void Tf_operusl::SpeedButton2Click() {
  bool number = false;
  const int document = Edit1->text().trimmed().toInt(&number);
  if (!number || document <= 0 || !neighbours.fiscalContext) return;
  const ServiceReceipt receipt =
      postedReceipt(services_.db(), document, ChBx_vzad->isChecked(), services_.session.cashierFullName);
  // An empty receipt number is how a missing document shows itself; stopping here keeps the fiscal
  // device untouched.
  if (receipt.number.isEmpty()) {
    say(QStringLiteral("Документ № ") + QString::number(document) + QStringLiteral(" не найден"));
    return;
  }
  fiscal::FiscalContext fiscal = neighbours.fiscalContext();
  try {
    // A refused receipt may be left open on the device, so it is cancelled. The cancel sits inside
    // the try, so a DeviceError from it is reported too.
    if (printServiceReceipt(fiscal, receipt) == ReceiptOutcome::Refused) fiscal::cancelOpenReceipt(fiscal);
  } catch (const fiscal::DeviceError& error) {
    say(error.message());
  }
}

}  // namespace services

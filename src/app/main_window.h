// TForm1, "Derado7RE": the main window, a bar at the top that owns the services, the menu and the windows.
#pragma once

#include "fiscal/cash_orders.h"
#include "fiscal/fiscal_context.h"
#include "shell/background_reader.h"
#include "shell/db.h"
#include "shell/settings.h"
#include "shell/shell_services.h"
#include "shell/ui/components.h"
#include "shell/ui/form_base.h"
#include "shell/ui/window_registry.h"

#include <QHash>
#include <QListWidget>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace admin {
class Tf_sys;
class ServiceCommands;
}  // namespace admin

namespace fiscal {
class Tf_kassa_o;
class CashOrderForm;
class Tf_jkr;
}  // namespace fiscal

namespace sale {
class Tf_jr;
class Tf_vip_cl;
class Tf_podbor2;
class Tf_raschod;
}  // namespace sale

namespace wholesale {
class Tf_opt;
}  // namespace wholesale

namespace receipt {
class Tf_sborka;
class GoodsPicker;
}  // namespace receipt

namespace shipment {
class Tf_otgruz;
}  // namespace shipment

namespace app {

class MainMenu;

// A hot key of the start list and the command it runs (with Ctrl held or not).
struct StartListKey {
  int key;
  bool ctrl;
  QString handler;
};
const std::vector<StartListKey>& startListKeys();

// The main window: a bar at the top of the screen with the caption, the main
// menu and the labels. It owns the settings, the message table and the logs
// (through ShellServices), the list of windows, the hot keys and the timers.
class TForm1 : public shell::FormBase {
  Q_OBJECT

 public:
  explicit TForm1(shell::Db& db, shell::MessageSink messages = {}, QWidget* parent = nullptr);
  // The other windows live as long as the main window.
  ~TForm1() override;

  // The creation steps: the program folder, the warning about a missing
  // settings file, Initial, the version label. The goods name lists are read
  // when the search window is first used, not here.
  void FormCreate();
  // Reads the settings, connects, applies the language and rotates the logs.
  void Initial();
  // Writes the settings from memory and from the settings window's values,
  // then the language files (savelocal). Initial is the caller's next step.
  bool SaveConst(const shell::SettingsFormValues& form);
  bool SaveConst();  // the values of the settings in memory
  // With `localit` on: the missing language templates of the windows.
  bool savelocal();

  // The exit command ("Выход из программы", F10).
  void MenuItem12Click();
  // The hot keys of the start list.
  void ListDoRaschodKeyDown(QKeyEvent* event);
  void Label2DblClick();
  void Label5Click();

  // Creates the other windows in their fixed order and wires the main
  // window's commands to them.
  void createWindows();
  // Called for each window as the start-up creates it.
  void windowCreated(shell::FormBase* window);
  MainMenu* menu() const { return menu_; }
  // The live database file has been replaced (a received database, a
  // restore): every open window is closed as its close box would close it,
  // so that none shows a database that is gone and one holding unsaved work
  // asks first. The windows read afresh when they are opened again.
  void closeWindowsOverReplacedDatabase();
  // m_jrn_kClick: a new cash journal in place of the last one, opened.
  fiscal::Tf_jkr* openCashJournal();

  // Commands by handler name ("m_oper_rClick"): the menu, the hot keys and
  // the timers run them through here. A name without a command does nothing.
  void setHandler(const QString& handler, std::function<void()> command);
  bool hasHandler(const QString& handler) const { return handlers_.contains(handler); }
  void runHandler(const QString& handler);
  // Whether the command may run for the user now: the menu row it stands
  // for (doorOf) is enabled and shown. A refusal is told when the row is shown.
  bool mayRun(const QString& handler);
  // The log-in window's success: the user's name shown, the windows' change
  // commands and the menu set to the session's rights.
  void afterLogIn();

  // Declares a further component of the main window (its menu items are
  // declared by the main menu this way).
  template <class T, class... Arguments>
  T* declare(const QString& name, Arguments&&... arguments) {
    return add<T>(name, std::forward<Arguments>(arguments)...);
  }

  QString mess(int page, int number) const { return services_.messages.mess(page, number); }
  void WriteLog(const QString& a, const QString& b) const { services_.logs.WriteLog(a, b); }
  void WriteLogP(const QString& s) const { services_.logs.WriteLogP(s); }

  shell::Db& db() { return services_.db(); }
  shell::Settings& settings() { return services_.settings; }
  shell::Session& session() { return services_.session; }
  shell::ShellServices& services() { return services_; }
  shell::WindowRegistry& windows() { return windows_; }
  // What every other window gets at its creation: the language switch as the
  // settings hold it and the main window's message sink.
  shell::FormEnvironment formEnvironment() const { return {services_.settings.localit, messages_}; }

  const QString& prog_dir() const { return progDir_; }
  bool decimal_comma() const { return decimalComma_; }
  void setSecondCopy(bool marked) { secondCopy_ = marked; }
  bool secondCopy() const { return secondCopy_; }
  QString connectionStateText() const { return connectionState_->text(); }
  // The upper-case goods names and their keys, as the search window gets
  // them: empty until they were first asked for and read.
  const QStringList& ls_descr() const { return lsDescr_; }
  const QStringList& ls_fid() const { return lsFid_; }
  // Reads the goods name lists on a connection of its own in the background
  // (every name of a big catalogue takes a while) and hands them to the
  // search window; a read already under way is not started again.
  void loadGoodsNameLists();
  // The reader behind loadGoodsNameLists; nullptr before the first read.
  shell::BackgroundReader* goodsNamesReader() const { return namesReader_.get(); }

  shell::TLabel* Label2 = nullptr;  // version
  shell::TLabel* Label4 = nullptr;  // logged-in user
  shell::TLabel* Label5 = nullptr;  // date
  shell::TLabel* Label1 = nullptr;  // fixed text
  QListWidget* ListDoRaschod = nullptr;
  QListWidget* ListDoPrichod = nullptr;
  shell::TButton* Button1 = nullptr;  // print service, first register family
  shell::TButton* Button2 = nullptr;  // print service, second register family
  QTimer* Timer1 = nullptr;
  QTimer* Timer2 = nullptr;
  QTimer* vbs_Timer = nullptr;

  // The print service of each register family, set by the receipt printing.
  std::function<void()> printServiceFirstFamily;
  std::function<void()> printServiceSecondFamily;
  // Stops the serial scanner reading; false when stopping failed.
  std::function<bool()> stopScannerReading;

  // The devices of the workstation (emulated where no driver exists, their
  // files in the folder "devices" of the program folder) and the
  // program-wide device state.
  fiscal::Devices& devices();
  fiscal::DeviceState& deviceState() { return deviceState_; }
  // The cash order windows' shared values (prepared marks, client-account
  // mode, the balance before the order).
  fiscal::CashOrderState& cashOrders() { return cashOrders_; }
  // The client card whose account an order changed last: the client cards
  // window's "refreshClientCards" handler puts its list back on it.
  qint64 lastChangedClient() const { return lastChangedClient_; }
  // What a register routine gets: the devices, the state, the messages and
  // the effects on the windows, which the windows' issues hook in by name.
  fiscal::FiscalContext fiscalContext();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Right after the connection opens: an older database is upgraded (the
  // operator is asked and shown the steps), a newer one refused. The refusal's
  // text, or empty when the database can be used.
  QString checkSchema(shell::Db& db);
  void Timer1Timer();
  void Timer2Timer();
  void vbs_TimerTimer();
  void passGoodsNameLists();
  void refreshMenu();
  void wireLogIn(shell::FormBase* window);
  void wireGoodsCard();
  void wireGoodsList();
  void wireDevices();
  void wireStocktaking();
  void wireSale(sale::Tf_raschod* sale);
  void backToSale();
  void wireClientCards(sale::Tf_vip_cl* cards);
  void wireServices(shell::FormBase* window);
  void wireSalesJournal(sale::Tf_jr* journal);
  void wireSalePicker(sale::Tf_podbor2* picker);
  void wireWholesale(wholesale::Tf_opt* opt);
  void wireAssembly(receipt::Tf_sborka* assembly);
  void wireShipmentList(shipment::Tf_otgruz* list);
  void wireCashShift(fiscal::Tf_kassa_o* cash);
  void wireCashOrder(fiscal::CashOrderForm* window, const QString& menuHandler);
  void wirePostings(shell::FormBase* window);
  // The receipt and posting goods pickers (picker_wiring.cpp).
  void wireGoodsPickers();
  void wirePriceTagsFirm();
  void openGoodsPicker(receipt::GoodsPicker* picker, QWidget* document, std::optional<int> group);
  // The report windows over posted documents, and the FTP upload they share.
  void wireReports(shell::FormBase* window);
  void Sendftp(const QString& fileName);
  // Mgetftp: the exchange folder gets every remote file named by the prefix.
  void Mgetftp(const QString& prefix);
  // Packing labels and returnable containers (packing_wiring.cpp); false for another window.
  bool wirePacking(shell::FormBase* window);
  // The receipts journal and the goods movement window (receipts_journal_wiring.cpp); false for another window.
  bool wireReceiptJournals(shell::FormBase* window);

  // The repricing window (pricing_wiring.cpp); false for another window.
  bool wirePricing(shell::FormBase* window);

  // The supplier request windows (zp_wiring.cpp); false for another window.
  bool wireSupplierRequests(shell::FormBase* window);

  // The stock balances window (balances_wiring.cpp); false for another window.
  bool wireStockBalances(shell::FormBase* window);
  // The store exchange window (exchange_wiring.cpp); false for another window.
  bool wireExchange(shell::FormBase* window);
  // The audit viewer and the special service window (audit_wiring.cpp); false for another window.
  bool wireAudit(shell::FormBase* window);
  // Tf_ost's two buttons, above rights level 5 (the window checks).
  void openSpecialService();
  // The settings window's FTP downloads and the backup's upload (exchange_wiring.cpp).
  void wireFtpTransfers(admin::Tf_sys* settings, admin::ServiceCommands& commands);
  // The purchase CSV exchange window and the exchange folder dispatcher
  // (purchase_exchange_wiring.cpp); false for another window.
  bool wirePurchaseExchange(shell::FormBase* window);
  // The documents' exchange buttons: the window at `top`, by the screen's right edge.
  void openPurchaseExchange(int top);
  // The goods reports by group (goods_reports_wiring.cpp); false for another window.
  bool wireGoodsReports(shell::FormBase* window);
  // The sales charts, summaries, seller and debts reports (sales_reports_wiring.cpp); false for another window.
  bool wireSalesReports(shell::FormBase* window);
  // The settlements, procurement, profitability and repricing reports (purchase_reports_wiring.cpp).
  bool wirePurchaseReports(shell::FormBase* window);
  bool backupReminderHost() const;
  void say(const QString& text);
  // The kept totals of the latest period against their rows, read in the
  // background at the start; what is off is said with the command to run.
  void checkKeptTotalsAtStart();

  MainMenu* menu_ = nullptr;
  shell::ShellServices services_;
  shell::WindowRegistry windows_;
  shell::MessageSink messages_;
  QHash<QString, std::function<void()>> handlers_;
  QLabel* connectionState_ = nullptr;
  QStringList lsDescr_;
  QStringList lsFid_;
  std::unique_ptr<shell::BackgroundReader> namesReader_;
  std::unique_ptr<shell::BackgroundReader> keptCheckReader_;  // the start's check of the kept totals
  std::unique_ptr<fiscal::Devices> devices_;
  fiscal::DeviceState deviceState_;
  fiscal::CashOrderState cashOrders_;
  qint64 lastChangedClient_ = 0;
  bool namesReading_ = false;
  QString progDir_;
  bool decimalComma_ = false;
  bool secondCopy_ = false;
  bool exiting_ = false;
};

}  // namespace app

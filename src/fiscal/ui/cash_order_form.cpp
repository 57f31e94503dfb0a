/*
 * Runs the window of a cash order, receipt or outflow: it builds the controls, fills them from an
 * order, posts the order and prints it. The controls have to be created first and then handed to
 * bindControls, because the opening methods use controls_ without testing it. Each opening method
 * puts an order into order_ and shows it; a click on the amount field can also start a fresh one
 * through CreateNewDoc. SpeedButton4Click then checks the entry and posts, and printOrder accepts
 * posted orders alone. What another window prepared, such as a client account, travels in state_.
 */
#include "fiscal/ui/cash_order_form.h"

#include "catalog/ui/kontr.h"
#include "catalog/ui/newpost.h"
#include "reports/ui/print.h"
#include "shell/db_error.h"
#include "shell/number_text.h"
#include "shell/program_folder.h"
#include "shell/shell_services.h"
#include "shell/ui/placement.h"

#include <QGridLayout>
#include <QMouseEvent>
#include <QStyle>

namespace fiscal {

namespace {

constexpr int kCashinPage = 6;
constexpr int kCashoutPage = 21;

}  // namespace

CashOrderForm::CashOrderForm(const shell::FormEnvironment& environment, shell::ShellServices& services,
                             CashOrderState& state, CashDirection direction, QWidget* parent)
    : shell::FormBase(environment, parent), services_(services), state_(state), direction_(direction) {}

CashOrderForm::~CashOrderForm() = default;

// Creates the upper controls without placing them; layOutOrderHead does that. The firm button is
// wired here, but SpeedButton4 gets its click handler in bindControls.
void CashOrderForm::addOrderHead(const QString& title, const QString& typedNameHint) {
  Label2 = add<shell::TLabel>(QStringLiteral("Label2"), title);
  DBEdit4 = add<shell::TDBEdit>(QStringLiteral("DBEdit4"));
  DBEdit5 = add<shell::TDBEdit>(QStringLiteral("DBEdit5"));
  DBEdit6 = add<shell::TDBEdit>(QStringLiteral("DBEdit6"));
  SpeedButton1 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton1"), QStringLiteral("Наша фирма"));
  DBEdit1 = add<shell::TDBEdit>(QStringLiteral("DBEdit1"));
  DBEdit2 = add<shell::TDBEdit>(QStringLiteral("DBEdit2"));
  Edit1 = add<shell::TEdit>(QStringLiteral("Edit1"));
  Edit2 = add<shell::TEdit>(QStringLiteral("Edit2"));
  Label1 = add<shell::TLabel>(QStringLiteral("Label1"), QStringLiteral("Сумма"));
  DBEdit3 = add<shell::TDBEdit>(QStringLiteral("DBEdit3"));
  SpeedButton4 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton4"), QStringLiteral("Провести"));

  DBEdit1->setHint(QStringLiteral("Подбор по щелчку"));
  DBEdit2->setHint(QStringLiteral("Подбор по  щелчку"));
  Edit1->setHint(QStringLiteral("Номер операции по складу"));
  Edit2->setHint(typedNameHint);
  for (shell::TSpeedButton* button : {SpeedButton1, SpeedButton4}) button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  connect(SpeedButton1, &QAbstractButton::clicked, this, &CashOrderForm::SpeedButton1Click);
}

void CashOrderForm::addOrderFoot() {
  Label3 = add<shell::TLabel>(QStringLiteral("Label3"), QStringLiteral("Инф."));
  DBText1 = add<QLabel>(QStringLiteral("DBText1"));
  SpeedButton7 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton7"));
  SpeedButton7->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
  connect(SpeedButton7, &QAbstractButton::clicked, this, &QWidget::close);
}

// Needs the widgets of addOrderHead. It fills rows 0 to 4 of a four-column grid, so whatever a
// window adds below, the foot included, has to start at row 5 or later.
QGridLayout* CashOrderForm::layOutOrderHead() {
  auto* layout = new QGridLayout(this);
  layout->addWidget(Label2, 0, 0);
  layout->addWidget(DBEdit4, 0, 1);
  layout->addWidget(DBEdit5, 0, 2);
  layout->addWidget(DBEdit6, 0, 3);
  layout->addWidget(SpeedButton1, 1, 0);
  layout->addWidget(DBEdit1, 1, 1, 1, 3);
  layout->addWidget(DBEdit2, 2, 1, 1, 3);
  layout->addWidget(Edit1, 3, 1);
  layout->addWidget(Edit2, 3, 2, 1, 2);
  layout->addWidget(Label1, 4, 0);
  layout->addWidget(DBEdit3, 4, 1);
  layout->addWidget(SpeedButton4, 4, 2);
  return layout;
}

void CashOrderForm::layOutOrderFoot(QGridLayout& layout, int row) {
  layout.addWidget(Label3, row, 0);
  layout.addWidget(DBText1, row, 1, 1, 2);
  layout.addWidget(SpeedButton7, row, 3, Qt::AlignRight);
}

// Call it once, after addOrderHead and addOrderFoot: it copies the pointers they set, and a second
// call would connect the post button and register the picker's callers again.
void CashOrderForm::bindControls(bool showsAuthor, std::vector<QAbstractButton*> printButtons, int firmCode,
                                 int counterpartyCode) {
  controls_ = {.number = DBEdit4,
               .date = DBEdit5,
               .time = DBEdit6,
               .firm = DBEdit1,
               .counterparty = DBEdit2,
               .document = Edit1,
               .typedName = Edit2,
               .amount = DBEdit3,
               .post = SpeedButton4,
               .author = showsAuthor ? DBText1 : nullptr,
               .printButtons = std::move(printButtons)};
  firmCode_ = firmCode;
  counterpartyCode_ = counterpartyCode;
  for (QLineEdit* shown : {controls_.number, controls_.date, controls_.time, controls_.firm, controls_.counterparty}) {
    shown->setReadOnly(true);
    shown->setFrame(shown == controls_.firm || shown == controls_.counterparty);
  }
  controls_.document->setEnabled(false);
  controls_.post->setEnabled(false);
  for (QAbstractButton* button : controls_.printButtons) button->setEnabled(false);
  // A line edit has no clicked signal, so eventFilter watches these three for mouse presses, and
  // the amount for keys as well.
  for (QLineEdit* clicked : {controls_.firm, controls_.counterparty, controls_.amount})
    clicked->installEventFilter(this);
  connect(controls_.post, &QAbstractButton::clicked, this, &CashOrderForm::SpeedButton4Click);

  const QString window = windowClassName();
  // The callbacks registered below capture this, so they must not run after the form is destroyed;
  // firmCaller_ and counterpartyCaller_ keep what add returned. DBEdit1Click and DBEdit2Click pass
  // showFor the same codes and window name as are registered here, so the two sides must stay
  // equal.
  auto bringBack = [this] {
    show();
    raise();
    activateWindow();
  };
  firmCaller_ = catalog::PostCallers::shared().add(firmCode,
                                                   {.filter = {},
                                                    .writeBack =
                                                        [this](const catalog::PickedFirm& f) {
                                                          setFirm({f.code(), f.name()});
                                                        },
                                                    .afterClose = bringBack},
                                                   window);
  counterpartyCaller_ = catalog::PostCallers::shared().add(counterpartyCode,
                                                           {.filter = catalog::postListOf(catalog::PostFilter::All),
                                                            .writeBack =
                                                                [this](const catalog::PickedFirm& f) {
                                                                  setCounterparty({f.code(), f.name()});
                                                                },
                                                            .afterClose = bringBack},
                                                           window);
}

// Prints a posted order: three queries fill the print window, prepare then adds what the caller
// wants, and the template is loaded last. The order table's name is joined into the SQL because a
// placeholder cannot stand for a table, so it must be a name fixed in code; the keys are bound.
void CashOrderForm::printOrder(const QString& orderTable, const QString& templateFile,
                               const std::function<void(reports::Tf_print& print)>& prepare) {
  if (!order_.posted) return;
  reports::Tf_print* print = neighbours_.print ? neighbours_.print() : nullptr;
  if (!print) return;
  const QPoint main = neighbours_.mainTopLeft ? neighbours_.mainTopLeft() : pos();
  print->move(main.x(), main.y() + shell::kPrintOffset);
  try {
    print->SQL_kassa.open(QStringLiteral("select * from ") + orderTable + QStringLiteral(" where FID = ?"),
                          {order_.orderKey});
    print->SQL_firm1.open(QStringLiteral("select * from TFIRM where FOBJECT = ?"), {order_.firm.code});
    print->SQL_firm2.open(QStringLiteral("select * from TFIRM where FOBJECT = ?"), {order_.counterparty.code});
  } catch (const shell::DbError& error) {
    say(error.text());
    return;
  }
  prepare(*print);
  print->loadDocument(QStringLiteral("fr_kassa"), shell::resolveProgramPath(templateFile), 3);
  print->show();
  print->raise();
}

QDateTime CashOrderForm::now() const { return neighbours_.now ? neighbours_.now() : QDateTime::currentDateTime(); }

QString CashOrderForm::directionWord() const {
  return direction_ == CashDirection::Receipt ? services_.messages.mess(kCashinPage, 3)
                                              : services_.messages.mess(kCashoutPage, 2);
}

// Keeps the stored firm and the shown name together: the post takes firm_, not the text of the
// field, so the field must not be changed alone.
void CashOrderForm::setFirm(const Counterparty& firm) {
  firm_ = firm;
  controls_.firm->setText(firm.name);
}

void CashOrderForm::setCounterparty(const Counterparty& counterparty) {
  counterparty_ = counterparty;
  controls_.counterparty->setText(counterparty.name);
}

std::optional<Counterparty> CashOrderForm::counterpartyOfSetting(const QString& code) {
  // A firm that cannot be read leaves the field empty: the post asks for it.
  try {
    return readCounterparty(services_.db(), code);
  } catch (const shell::DbError&) {
    return std::nullopt;
  }
}

void CashOrderForm::placeBelowMain(QPoint mainTopLeft) { move(mainTopLeft.x(), mainTopLeft.y() + shell::kMenuOffset); }

// An order that is not posted shows no number. A posted outflow with key 57 shows "57", a posted
// receipt its number text; an invalid date or time leaves its field blank.
void CashOrderForm::showOrder() {
  const bool receipt = direction_ == CashDirection::Receipt;
  // The receipt shows its number text, the outflow its key.
  controls_.number->setText(!order_.posted ? QString() : receipt ? order_.number : QString::number(order_.orderKey));
  controls_.date->setText(order_.date.isValid() ? order_.date.toString(QStringLiteral("dd.MM.yyyy")) : QString());
  controls_.time->setText(order_.time.isValid() ? order_.time.toString(QStringLiteral("hh:mm:ss")) : QString());
}

// Clears the window for a fresh entry but starts no order: the post button is off, and a click on
// the amount field runs CreateNewDoc, which turns it on. The firm comes from the settings, while
// the counterparty is left empty and has to be picked.
void CashOrderForm::openFromMenu(QPoint mainTopLeft) {
  placeBelowMain(mainTopLeft);
  order_ = CashOrder{};
  order_.direction = direction_;
  showOrder();
  controls_.document->clear();
  controls_.typedName->clear();
  controls_.typedName->setEnabled(true);
  controls_.amount->clear();
  controls_.amount->setEnabled(true);
  // The window may last have shown a document's order, whose amount is read-only, so the field is
  // opened again.
  controls_.amount->setReadOnly(false);
  if (controls_.author) controls_.author->clear();
  setFirm(counterpartyOfSetting(services_.settings.firm).value_or(Counterparty{}));
  setCounterparty({});
  controls_.post->setEnabled(false);
  for (QAbstractButton* button : controls_.printButtons) button->setEnabled(false);
  // A new order from the menu pays no document and no client account, even
  // when another window prepared one and it was never posted.
  if (direction_ == CashDirection::Receipt) {
    state_.kassap_prepared = false;
    // Mode 1 belongs to receipts and 2 to outflows. Each direction drops just its own, so a client
    // account prepared for the other one is kept.
    if (state_.vip_kassa_mode == 1) state_.vip_kassa_mode = 0;
  } else {
    state_.kassar_prepared = false;
    if (state_.vip_kassa_mode == 2) state_.vip_kassa_mode = 0;
  }
  show();
  raise();
  activateWindow();
}

// nullopt stands for an order still to be posted; showWritten passes a name instead, even an empty
// one, and so marks the order as written.
void CashOrderForm::showPrepared(const CashOrder& order, QPoint mainTopLeft) {
  showDocumentOrder(order, std::nullopt, mainTopLeft);
}

void CashOrderForm::showWritten(const CashOrder& order, const QString& typedName, QPoint mainTopLeft) {
  showDocumentOrder(order, typedName, mainTopLeft);
}

void CashOrderForm::showDocumentOrder(const CashOrder& order, const std::optional<QString>& writtenName,
                                      QPoint mainTopLeft) {
  placeBelowMain(mainTopLeft);
  // The flags come with the copy: SpeedButton4Click posts just a started order, and reads the
  // amount field only when prepared is not set.
  order_ = order;
  showOrder();
  controls_.document->setText(QString::number(order.documentKey));
  if (writtenName) {
    controls_.typedName->setText(*writtenName);
  } else {
    controls_.typedName->clear();
    controls_.typedName->setEnabled(true);
  }
  controls_.amount->setText(shell::shownAmount(order.amount));
  // The amount is the document's: the balance and the rows follow it.
  controls_.amount->setReadOnly(true);
  setFirm(order.firm);
  setCounterparty(order.counterparty);
  // A written order has nothing to post; its prints are at hand.
  controls_.post->setEnabled(!writtenName);
  for (QAbstractButton* button : controls_.printButtons) button->setEnabled(writtenName.has_value());
  show();
  raise();
  activateWindow();
}

// Opens an order on a client's account. The client's key is not taken here: SpeedButton4Click
// reads it from state_.vipClient and treats the order as a client's while vip_kassa_mode matches
// the direction.
void CashOrderForm::showClientAccount(const CashOrder& order, const QString& clientName, QPoint mainTopLeft) {
  placeBelowMain(mainTopLeft);
  order_ = order;
  showOrder();
  controls_.document->clear();
  controls_.typedName->setText(clientName.trimmed());
  controls_.typedName->setEnabled(true);
  controls_.amount->setReadOnly(false);
  controls_.amount->setEnabled(true);
  controls_.amount->setText(direction_ == CashDirection::Outflow ? shell::shownAmount(order.amount) : QString());
  setFirm(counterpartyOfSetting(services_.settings.firm).value_or(Counterparty{}));
  setCounterparty(counterpartyOfSetting(services_.settings.pokup).value_or(Counterparty{}));
  controls_.post->setEnabled(true);
  for (QAbstractButton* button : controls_.printButtons) button->setEnabled(false);
  show();
  raise();
  activateWindow();
  controls_.amount->setFocus();
}

// Returns true only when it has started a new order. A started order is left as it is, so repeated
// clicks on the amount cannot wipe it.
bool CashOrderForm::CreateNewDoc() {
  if (order_.started) return false;
  try {
    order_ = startCashOrder(services_.db(), state_, direction_, now());
  } catch (const shell::DbError& error) {
    say(error.text());
    return false;
  }
  controls_.amount->setReadOnly(false);
  // A new order starts at 0, never at the amount of the order posted before
  // it: "Провести" would post the same money again.
  controls_.amount->setText(QStringLiteral("0"));
  controls_.document->clear();
  showOrder();
  for (QAbstractButton* button : controls_.printButtons) button->setEnabled(false);
  controls_.post->setEnabled(true);
  return true;
}

void CashOrderForm::SpeedButton1Click() {
  setFirm(counterpartyOfSetting(services_.settings.firm).value_or(Counterparty{}));
}

// The firm can be picked only with msklad set; the counterparty's click has no such condition.
// Without a picker the click does nothing.
void CashOrderForm::DBEdit1Click() {
  if (!services_.settings.msklad) return;
  if (catalog::Tf_post* picker = neighbours_.picker ? neighbours_.picker() : nullptr)
    picker->showFor(firmCode_, pos(), windowClassName());
}

void CashOrderForm::DBEdit2Click() {
  if (catalog::Tf_post* picker = neighbours_.picker ? neighbours_.picker() : nullptr)
    picker->showFor(counterpartyCode_, pos(), windowClassName());
}

// Posts the started order. The entry is checked before the database is touched, and each refusal
// returns with the fields and the button as they were, so the operator can correct the entry and
// press again.
void CashOrderForm::SpeedButton4Click() {
  if (!order_.started) return;
  OrderEntry entry;
  // A prepared order keeps its own amount: the field is not read, and entry.amount stays at its
  // default.
  if (!order_.prepared) {
    const QString text = controls_.amount->text();
    const std::optional<Currency> amount = readTypedAmount(text);
    if (!amount) {
      say(invalidAmountText(text));
      return;
    }
    entry.amount = *amount;
  }
  if (firm_.isEmpty() || counterparty_.isEmpty()) {
    say(QStringLiteral("Не выбрана фирма или контрагент"));
    return;
  }
  entry.firm = firm_;
  entry.counterparty = counterparty_;
  entry.typedName = controls_.typedName->text();
  entry.author = services_.session.user_name;
  entry.directionWord = directionWord();

  const int accountMode = direction_ == CashDirection::Receipt ? 1 : 2;
  // Worked out before the post, because postCashOrder receives both state_ and order_, and the
  // refresh below needs their values from before it.
  const bool clientAccount = !order_.prepared && state_.vip_kassa_mode == accountMode;
  const qint64 client = state_.vipClient;
  try {
    postCashOrder(services_.db(), state_, order_, entry, now());
  } catch (const CashOrderRefused& refused) {
    say(refused.text());
    return;
  } catch (const shell::DbError& error) {
    // Nothing stays written: the operator may post the same order again.
    say(error.text());
    return;
  }
  showOrder();
  if (controls_.author) controls_.author->setText(entry.author);
  controls_.amount->setText(shell::shownAmount(order_.amount));
  controls_.post->setEnabled(false);
  for (QAbstractButton* button : controls_.printButtons) button->setEnabled(true);
  // Client cards are refreshed for client accounts, the services' clients for every receipt as
  // well. An ordinary receipt refreshes just the second, an ordinary outflow neither, and a client
  // account's outflow both.
  if (clientAccount && neighbours_.refreshClientCards) neighbours_.refreshClientCards(client);
  if ((clientAccount || direction_ == CashDirection::Receipt) && neighbours_.refreshServicesClients)
    neighbours_.refreshServicesClients();
  say(services_.messages.mess(kCashinPage, 2));
}

// Filters a key before the amount field sees it; with consumed left false the field handles the
// key itself. Keys that carry no single character, such as the arrows, pass untouched.
void CashOrderForm::amountKeyPress(QKeyEvent* event, bool* consumed) {
  const QString typed = event->text();
  if (typed.size() != 1) return;
  const QChar key = typed.front();
  const bool control = key == u'\b' || key == u'\r' || key == u'\n';
  // Backspace and Enter go on to the filter; other control characters, such as Ctrl+C with code 3,
  // are left to the field.
  if (key.category() == QChar::Other_Control && !control) return;
  const AmountKey filtered = filterAmountKey(controls_.amount->text(), key);
  if (filtered.reset) {
    controls_.amount->setText(QStringLiteral("0"));
    controls_.typedName->setFocus();
    *consumed = true;
  } else if (filtered.key != key) {
    // insert works on a read-only field too, so a document's amount has to be guarded here. It
    // replaces any selected text, as typing does.
    if (!controls_.amount->isReadOnly()) controls_.amount->insert(QString(filtered.key));
    *consumed = true;
  }
}

// Sees the events of the watched fields before the fields do; returning true keeps an event from
// them.
bool CashOrderForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    // The click that starts an order leaves its 0 selected: the amount typed next replaces it.
    if (watched == controls_.amount && CreateNewDoc()) {
      controls_.amount->setFocus(Qt::MouseFocusReason);
      controls_.amount->selectAll();
      // Swallows the press: handled by the field, it would place the cursor and drop the selection
      // just made.
      return true;
    }
    if (watched == controls_.firm) DBEdit1Click();
    if (watched == controls_.counterparty) DBEdit2Click();
  }
  if (watched == controls_.amount && event->type() == QEvent::KeyPress) {
    bool consumed = false;
    amountKeyPress(static_cast<QKeyEvent*>(event), &consumed);
    if (consumed) return true;
  }
  return shell::FormBase::eventFilter(watched, event);
}

}  // namespace fiscal

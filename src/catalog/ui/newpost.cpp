/*
 * Takes the details of one new counterparty and stores it as a buyer or a supplier. showAs sets
 * the mode, and the mode decides whether the discount is shown and later read. BitBtn1Click checks
 * the edits, copies them into a NewCounterparty, inserts it and hides the dialog; with a picker
 * joined, it then brings that back on the new row. A refusal or a database error leaves the dialog
 * open with its texts. The key filter and the discount's parsing share one decimal separator,
 * taken from the settings.
 */
#include "catalog/ui/newpost.h"

#include "catalog/firm_store.h"
#include "catalog/goods_commands.h"
#include "catalog/picker_callers.h"
#include "catalog/ui/kontr.h"
#include "shell/shared_routines.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <iterator>

namespace catalog {

namespace {

constexpr int kEnterNameNumber = 6;     // goods/6 "Введите наименование"
constexpr int kFieldsWrongNumber = 38;  // mainform/38 "Ошибка в заполнении полей"
constexpr int kNewPostFirmsPage = 32;
constexpr int kNewRecordNumber = 16;  // firms/16 "Выполнена новая запись!"

}  // namespace

Tf_newpost::Tf_newpost(const shell::FormEnvironment& environment, shell::ShellServices& services, Tf_post* picker,
                       QWidget* parent)
    : FormBase(environment, parent), services_(services), picker_(picker) {
  setWindowTitle(QStringLiteral("Новый контрагент"));
  setWindowFlag(Qt::Tool);

  // The edits start with a single blank, as the dialog always has.
  const QString blank = QStringLiteral(" ");
  Label1 = add<shell::TLabel>("Label1", QStringLiteral("Краткое наименование"));
  Ed1 = add<shell::TEdit>("Ed1", blank);
  Label2 = add<shell::TLabel>("Label2", QStringLiteral("Полное наименование"));
  Ed2 = add<shell::TEdit>("Ed2", blank);
  Label3 = add<shell::TLabel>("Label3", QStringLiteral("Адрес"));
  Ed3 = add<shell::TEdit>("Ed3", blank);
  Label4 = add<shell::TLabel>("Label4", QStringLiteral("ИНН"));
  Ed4 = add<shell::TEdit>("Ed4", blank);
  Label5 = add<shell::TLabel>("Label5", QStringLiteral("КПП"));
  Ed5 = add<shell::TEdit>("Ed5", blank);
  Label6 = add<shell::TLabel>("Label6", QStringLiteral("БИК"));
  Ed6 = add<shell::TEdit>("Ed6", blank);
  Label7 = add<shell::TLabel>("Label7", QStringLiteral("Банк"));
  Ed7 = add<shell::TEdit>("Ed7", blank);
  Label9 = add<shell::TLabel>("Label9", QStringLiteral("Кор. счет"));
  Ed8 = add<shell::TEdit>("Ed8", blank);
  Label10 = add<shell::TLabel>("Label10", QStringLiteral("Расч. счет"));
  Ed9 = add<shell::TEdit>("Ed9", blank);
  Label11 = add<shell::TLabel>("Label11", QStringLiteral("ОГРН"));
  Ed10 = add<shell::TEdit>("Ed10", blank);
  Label8 = add<shell::TLabel>("Label8", QStringLiteral("Скидка"));
  Ed11 = add<shell::TEdit>("Ed11", QStringLiteral("0"));
  ComboBox1 =
      add<shell::TComboBox>("ComboBox1", QStringList{QStringLiteral("Покупатель"), QStringLiteral("Поставщик")});
  BitBtn1 = add<shell::TBitBtn>("BitBtn1", QStringLiteral("Записать"));

  // The widths of the TFIRM columns: a longer text could never be stored.
  // Ed1 to Ed10 take the register's first ten texts, in its order.
  shell::TEdit* const texts[] = {Ed1, Ed2, Ed3, Ed4, Ed5, Ed6, Ed7, Ed8, Ed9, Ed10};
  // The initial blank counts towards the width: left in place before a typed text, it uses up one
  // of the characters allowed.
  for (size_t i = 0; i < std::size(texts); ++i) texts[i]->setMaxLength(firmTextColumns()[i].width);
  ComboBox1->setEnabled(false);  // it only shows the mode
  // Only the discount's keys are filtered; the other ten edits take any character.
  Ed11->installEventFilter(this);

  auto* grid = new QGridLayout(this);
  // The pairs are spelled out because label and edit numbers drift apart after the seventh row:
  // Label9 stands beside Ed8, and Label8 beside Ed11 in the last row.
  const std::pair<shell::TLabel*, shell::TEdit*> rows[] = {
      {Label1, Ed1}, {Label2, Ed2}, {Label3, Ed3},  {Label4, Ed4},   {Label5, Ed5}, {Label6, Ed6},
      {Label7, Ed7}, {Label9, Ed8}, {Label10, Ed9}, {Label11, Ed10}, {Label8, Ed11}};
  int line = 0;
  for (const auto& [label, edit] : rows) {
    grid->addWidget(label, line, 0);
    grid->addWidget(edit, line, 1);
    ++line;
  }
  grid->addWidget(ComboBox1, line, 0);
  grid->addWidget(BitBtn1, line, 1);
  grid->setColumnMinimumWidth(1, 280);

  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });

  // The picker is held through a QPointer, so if it is destroyed first picker_ turns null and the
  // tests of picker_ here and in BitBtn1Click hold.
  if (picker_) picker_->setNewPostDialog(this);
  created();
}

// Falls back to a point when the settings hold no separator. Both eventFilter and BitBtn1Click ask
// here, so the character put into Ed11 is the one the parser is told to expect.
QChar Tf_newpost::decimalSeparator() const {
  const QChar separator = services_.settings.mydelimitter;
  return separator.isNull() ? QChar(u'.') : separator;
}

void Tf_newpost::showAs(Mode mode, QPoint topLeft) {
  mode_ = mode;
  move(topLeft);
  const bool buyer = mode == Mode::Buyer;
  Label8->setVisible(buyer);
  Ed11->setVisible(buyer);
  // The indexes follow the order of the strings given to ComboBox1: 0 is the buyer, 1 the
  // supplier.
  ComboBox1->setCurrentIndex(buyer ? 0 : 1);
  show();
  raise();
  activateWindow();
}

// Returns nullopt for a missing name, a wrong discount or a failed insert. The name is tested
// trimmed because an untouched Ed1 holds a blank, not an empty text.
std::optional<qint64> Tf_newpost::BitBtn1Click() {
  // A counterparty without a name could be told from no other in any list.
  if (Ed1->text().trimmed().isEmpty()) {
    say(services_.messages.mess(kGoodsPage, kEnterNameNumber));
    Ed1->setFocus();
    return std::nullopt;
  }
  NewCounterparty counterparty;
  counterparty.shortName = Ed1->text();
  counterparty.fullName = Ed2->text();
  counterparty.address = Ed3->text();
  counterparty.inn = Ed4->text();
  counterparty.kpp = Ed5->text();
  counterparty.bik = Ed6->text();
  counterparty.bank = Ed7->text();
  counterparty.corrAccount = Ed8->text();
  counterparty.account = Ed9->text();
  counterparty.ogrn = Ed10->text();
  counterparty.buyer = mode_ == Mode::Buyer;
  // A supplier's discount is not read: Ed11 is hidden then but may still hold what was typed for
  // an earlier buyer.
  if (counterparty.buyer) {
    const QString typed = Ed11->text().trimmed();
    bool ok = true;
    // An empty edit is no error: ok stays true and the discount keeps the default of
    // NewCounterparty.
    if (!typed.isEmpty()) counterparty.discount = shell::MyStrtocurr(QString(decimalSeparator()), typed, &ok);
    if (!ok) {
      say(services_.messages.mainform(kFieldsWrongNumber));
      Ed11->setFocus();
      return std::nullopt;
    }
  }

  qint64 fid = 0;
  try {
    fid = insertCounterparty(services_.db(), counterparty);
  } catch (const shell::DbError& error) {
    say(error.text());
    return std::nullopt;
  }
  say(services_.messages.mess(kNewPostFirmsPage, kNewRecordNumber));
  hide();
  if (picker_) {
    // Refreshing with the new key comes before showing, so the picker appears already on the new
    // counterparty.
    picker_->refreshList(fid);
    picker_->show();
    picker_->raise();
    picker_->activateWindow();
  }
  return fid;
}

bool Tf_newpost::eventFilter(QObject* watched, QEvent* event) {
  // The discount takes digits only: both separators become the one of the
  // settings, any other character a 0.
  if (watched == Ed11 && event->type() == QEvent::KeyPress) {
    const QString text = static_cast<QKeyEvent*>(event)->text();
    // Keys that carry no single character, such as arrows, give a null QChar; it is not printable,
    // nor is Backspace, so these keys reach the edit unchanged.
    const QChar typed = text.size() == 1 ? text.at(0) : QChar();
    if (typed.isPrint() && !(typed >= u'0' && typed <= u'9')) {
      // With a comma in the settings, typing 3.5a gives 3,50. The replacement is inserted here,
      // and returning true keeps the edit from adding the original character as well.
      Ed11->insert(typed == u',' || typed == u'.' ? QString(decimalSeparator()) : QStringLiteral("0"));
      return true;
    }
  }
  return FormBase::eventFilter(watched, event);
}

}  // namespace catalog

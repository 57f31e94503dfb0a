#include "fiscal/register_emulation.h"

#include "fiscal/emulated_device.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace fiscal {

namespace {

QJsonValue money(Currency c) { return c.toString(); }
Currency money(const QJsonValue& v) { return Currency::parse(v.toString()).value_or(Currency()); }

QJsonObject toJson(const RegisterState& s) {
  QJsonObject o;
  o.insert(QStringLiteral("shiftOpen"), s.shiftOpen);
  o.insert(QStringLiteral("shiftOpenedAt"), s.shiftOpenedAt.toString(Qt::ISODate));
  o.insert(QStringLiteral("shiftNumber"), s.shiftNumber);
  o.insert(QStringLiteral("receiptOpen"), s.receiptOpen);
  o.insert(QStringLiteral("receiptKind"), static_cast<int>(s.receiptKind));
  QJsonArray lines;
  for (const RegisterLine& l : s.lines) {
    QJsonObject line;
    line.insert(QStringLiteral("name"), l.name);
    line.insert(QStringLiteral("price"), money(l.price));
    line.insert(QStringLiteral("quantity"), money(l.quantity));
    line.insert(QStringLiteral("sum"), money(l.sum));
    line.insert(QStringLiteral("department"), l.department);
    line.insert(QStringLiteral("tax"), l.tax);
    line.insert(QStringLiteral("marking"), QString::fromLatin1(l.marking.toBase64()));
    lines.append(line);
  }
  o.insert(QStringLiteral("lines"), lines);
  QJsonObject payments;
  for (auto it = s.payments.cbegin(); it != s.payments.cend(); ++it)
    payments.insert(QString::number(it.key()), money(it.value()));
  o.insert(QStringLiteral("payments"), payments);
  o.insert(QStringLiteral("receiptNotes"), QJsonArray::fromStringList(s.receiptNotes));
  o.insert(QStringLiteral("receiptNumber"), s.receiptNumber);
  o.insert(QStringLiteral("documentNumber"), s.documentNumber);
  o.insert(QStringLiteral("salesCash"), money(s.salesCash));
  o.insert(QStringLiteral("salesCard"), money(s.salesCard));
  o.insert(QStringLiteral("returnsCash"), money(s.returnsCash));
  o.insert(QStringLiteral("returnsCard"), money(s.returnsCard));
  o.insert(QStringLiteral("salesCount"), s.salesCount);
  o.insert(QStringLiteral("returnsCount"), s.returnsCount);
  o.insert(QStringLiteral("cashInDrawer"), money(s.cashInDrawer));
  o.insert(QStringLiteral("grandTotal"), money(s.grandTotal));
  o.insert(QStringLiteral("drawerOpenings"), s.drawerOpenings);
  return o;
}

RegisterState fromJson(const QJsonObject& o) {
  RegisterState s;
  s.shiftOpen = o.value(QStringLiteral("shiftOpen")).toBool();
  s.shiftOpenedAt = QDateTime::fromString(o.value(QStringLiteral("shiftOpenedAt")).toString(), Qt::ISODate);
  s.shiftNumber = o.value(QStringLiteral("shiftNumber")).toInt();
  s.receiptOpen = o.value(QStringLiteral("receiptOpen")).toBool();
  s.receiptKind = static_cast<ReceiptKind>(o.value(QStringLiteral("receiptKind")).toInt());
  for (const QJsonValue& v : o.value(QStringLiteral("lines")).toArray()) {
    const QJsonObject line = v.toObject();
    RegisterLine l;
    l.name = line.value(QStringLiteral("name")).toString();
    l.price = money(line.value(QStringLiteral("price")));
    l.quantity = money(line.value(QStringLiteral("quantity")));
    l.sum = money(line.value(QStringLiteral("sum")));
    l.department = line.value(QStringLiteral("department")).toInt();
    l.tax = line.value(QStringLiteral("tax")).toString();
    l.marking = QByteArray::fromBase64(line.value(QStringLiteral("marking")).toString().toLatin1());
    s.lines.push_back(l);
  }
  const QJsonObject payments = o.value(QStringLiteral("payments")).toObject();
  for (auto it = payments.begin(); it != payments.end(); ++it) s.payments.insert(it.key().toInt(), money(it.value()));
  for (const QJsonValue& v : o.value(QStringLiteral("receiptNotes")).toArray()) s.receiptNotes << v.toString();
  s.receiptNumber = o.value(QStringLiteral("receiptNumber")).toInt();
  s.documentNumber = o.value(QStringLiteral("documentNumber")).toInt();
  s.salesCash = money(o.value(QStringLiteral("salesCash")));
  s.salesCard = money(o.value(QStringLiteral("salesCard")));
  s.returnsCash = money(o.value(QStringLiteral("returnsCash")));
  s.returnsCard = money(o.value(QStringLiteral("returnsCard")));
  s.salesCount = o.value(QStringLiteral("salesCount")).toInt();
  s.returnsCount = o.value(QStringLiteral("returnsCount")).toInt();
  s.cashInDrawer = money(o.value(QStringLiteral("cashInDrawer")));
  s.grandTotal = money(o.value(QStringLiteral("grandTotal")));
  s.drawerOpenings = o.value(QStringLiteral("drawerOpenings")).toInt();
  return s;
}

QString amount(Currency c) { return c.toString(2, shell::Rounding::HalfAwayFromZero); }

QString padded(const QString& left, const QString& right, int width = 36) {
  const int gap = std::max(1, width - static_cast<int>(left.size() + right.size()));
  return left + QString(gap, QLatin1Char(' ')) + right;
}

}  // namespace

Currency RegisterState::receiptTotal() const {
  Currency total;
  for (const RegisterLine& l : lines) total += l.sum;
  return total;
}

RegisterEmulation::RegisterEmulation(Devices& devices, QString unit) : devices_(devices), unit_(std::move(unit)) {
  load();
}

void RegisterEmulation::load() {
  state_ = RegisterState();
  QFile file(devices_.filePath(unit_ + QStringLiteral(".state.json")));
  if (!file.exists()) return;
  if (!file.open(QIODevice::ReadOnly))
    throw DeviceError(QStringLiteral("Файл состояния ККМ %1 не читается: %2").arg(file.fileName(), file.errorString()));
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject())
    throw DeviceError(QStringLiteral("Файл состояния ККМ %1 повреждён: %2").arg(file.fileName(), error.errorString()));
  state_ = fromJson(document.object());
}

void RegisterEmulation::save() {
  const QString path = devices_.filePath(unit_ + QStringLiteral(".state.json"));
  QDir().mkpath(QFileInfo(path).absolutePath());
  // Written whole and put in place by one rename: a register never forgets
  // half its counters. No sync to the disk: a real register keeps its own
  // memory, and seven syncs a receipt would make the emulator the slowest
  // part of a sale.
  const QString fresh = path + QStringLiteral(".new");
  QFile file(fresh);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(QJsonDocument(toJson(state_)).toJson()) < 0 || !file.flush())
    throw DeviceError(QStringLiteral("Файл состояния ККМ %1 не записывается: %2").arg(fresh, file.errorString()));
  file.close();
  if (std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()) != 0)
    throw DeviceError(
        QStringLiteral("Файл состояния ККМ %1 не записан: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
}

bool RegisterEmulation::shiftExpired() {
  if (!state_.shiftOpen) return false;
  if (devices_.script().shiftExpired()) return true;
  return state_.shiftOpenedAt.isValid() && state_.shiftOpenedAt.secsTo(devices_.now()) >= 24 * 3600;
}

bool RegisterEmulation::paperOut() { return devices_.script().paperOut(); }

QString RegisterEmulation::stamp() const { return devices_.now().toString(QStringLiteral("dd.MM.yyyy hh:mm")); }

void RegisterEmulation::print(const QStringList& lines) {
  appendLines(devices_.filePath(unit_ + QStringLiteral(".paper.txt")), lines);
}

RegisterRefusal RegisterEmulation::openShift() {
  if (paperOut()) return RegisterRefusal::NoPaper;
  if (state_.shiftOpen) return RegisterRefusal::ShiftAlreadyOpen;
  state_.shiftOpen = true;
  state_.shiftOpenedAt = devices_.now();
  ++state_.shiftNumber;
  state_.receiptNumber = 0;
  ++state_.documentNumber;
  save();
  print({QStringLiteral("ОТЧЕТ ОБ ОТКРЫТИИ СМЕНЫ"),
         padded(QStringLiteral("СМЕНА"), QString::number(state_.shiftNumber)),
         padded(QStringLiteral("КАССИР"), cashier),
         padded(QStringLiteral("ДОК."), QString::number(state_.documentNumber)), stamp(), QString()});
  return RegisterRefusal::None;
}

RegisterRefusal RegisterEmulation::openReceipt(ReceiptKind kind) {
  if (paperOut()) return RegisterRefusal::NoPaper;
  if (state_.receiptOpen) return RegisterRefusal::ReceiptOpen;
  if (shiftExpired()) return RegisterRefusal::ShiftExpired;
  if (!state_.shiftOpen) {
    if (const RegisterRefusal r = openShift(); r != RegisterRefusal::None) return r;
  }
  state_.receiptOpen = true;
  state_.receiptKind = kind;
  state_.lines.clear();
  state_.payments.clear();
  state_.receiptNotes.clear();
  save();
  return RegisterRefusal::None;
}

RegisterRefusal RegisterEmulation::addLine(ReceiptKind kind, const RegisterLine& line) {
  if (paperOut()) return RegisterRefusal::NoPaper;
  if (shiftExpired()) return RegisterRefusal::ShiftExpired;
  if (!state_.receiptOpen) {
    if (const RegisterRefusal r = openReceipt(kind); r != RegisterRefusal::None) return r;
  } else if (state_.receiptKind != kind) {
    // A receipt opened without its kind takes the kind of its first line.
    if (!state_.lines.empty()) return RegisterRefusal::WrongKind;
    state_.receiptKind = kind;
  }
  state_.lines.push_back(line);
  save();
  return RegisterRefusal::None;
}

RegisterRefusal RegisterEmulation::addPayment(int kind, Currency amount) {
  if (!state_.receiptOpen) return RegisterRefusal::ReceiptClosed;
  state_.payments[kind] += amount;
  save();
  return RegisterRefusal::None;
}

RegisterRefusal RegisterEmulation::closeReceipt() {
  if (!state_.receiptOpen) return RegisterRefusal::ReceiptClosed;
  if (paperOut()) return RegisterRefusal::NoPaper;
  if (shiftExpired()) return RegisterRefusal::ShiftExpired;
  if (state_.lines.empty()) return RegisterRefusal::EmptyReceipt;
  const Currency total = state_.receiptTotal().rounded(2, shell::Rounding::HalfAwayFromZero);
  const Currency cash = state_.payments.value(Cash);
  Currency other;
  for (auto it = state_.payments.cbegin(); it != state_.payments.cend(); ++it)
    if (it.key() != Cash) other += it.value();
  if (cash + other < total) return RegisterRefusal::PaymentShort;
  // Change is given from the cash; a card never pays more than the total.
  const Currency card = std::min(other, total);
  const Currency cashKept = total - card;
  const Currency change = cash + other - total;

  const bool sale = state_.receiptKind == ReceiptKind::Sale;
  ++state_.receiptNumber;
  ++state_.documentNumber;
  QStringList paper{sale ? QStringLiteral("КАССОВЫЙ ЧЕК / ПРИХОД") : QStringLiteral("КАССОВЫЙ ЧЕК / ВОЗВРАТ ПРИХОДА"),
                    padded(QStringLiteral("ЧЕК"), QString::number(state_.receiptNumber)),
                    padded(QStringLiteral("СМЕНА"), QString::number(state_.shiftNumber)),
                    padded(QStringLiteral("КАССИР"), cashier)};
  for (const RegisterLine& l : state_.lines) {
    paper << l.name;
    paper << padded(QStringLiteral("  %1 x %2").arg(l.quantity.toString(), amount(l.price)),
                    QLatin1Char('=') + amount(l.sum));
    if (!l.marking.isEmpty()) paper << QStringLiteral("  [М] ") + QString::fromLatin1(l.marking.toHex(' '));
  }
  paper << padded(QStringLiteral("ИТОГ"), QLatin1Char('=') + amount(total));
  if (!cash.isZero()) paper << padded(QStringLiteral("НАЛИЧНЫМИ"), QLatin1Char('=') + amount(cash));
  if (!other.isZero()) paper << padded(QStringLiteral("БЕЗНАЛИЧНЫМИ"), QLatin1Char('=') + amount(other));
  if (!change.isZero()) paper << padded(QStringLiteral("СДАЧА"), QLatin1Char('=') + amount(change));
  paper << state_.receiptNotes;
  paper << padded(QStringLiteral("ДОК."), QString::number(state_.documentNumber)) << stamp() << QString();

  if (sale) {
    state_.salesCash += cashKept;
    state_.salesCard += card;
    ++state_.salesCount;
    state_.cashInDrawer += cashKept;
    state_.grandTotal += total;
  } else {
    state_.returnsCash += cashKept;
    state_.returnsCard += card;
    ++state_.returnsCount;
    state_.cashInDrawer -= cashKept;
    state_.grandTotal -= total;
  }
  state_.receiptOpen = false;
  state_.lines.clear();
  state_.payments.clear();
  state_.receiptNotes.clear();
  save();
  print(paper);
  return RegisterRefusal::None;
}

void RegisterEmulation::cancelReceipt() {
  if (!state_.receiptOpen) return;
  state_.receiptOpen = false;
  state_.lines.clear();
  state_.payments.clear();
  state_.receiptNotes.clear();
  save();
  print({QStringLiteral("ЧЕК АННУЛИРОВАН"), stamp(), QString()});
}

RegisterRefusal RegisterEmulation::printText(const QString& text) {
  if (paperOut()) return RegisterRefusal::NoPaper;
  print({text});
  return RegisterRefusal::None;
}

RegisterRefusal RegisterEmulation::xReport() {
  if (paperOut()) return RegisterRefusal::NoPaper;
  if (state_.receiptOpen) return RegisterRefusal::ReceiptOpen;
  ++state_.documentNumber;
  save();
  print({QStringLiteral("ОТЧЕТ БЕЗ ГАШЕНИЯ (X)"), padded(QStringLiteral("СМЕНА"), QString::number(state_.shiftNumber)),
         padded(QStringLiteral("ПРОДАЖ"), QString::number(state_.salesCount)),
         padded(QStringLiteral("ПРОДАЖИ НАЛИЧНЫМИ"), amount(state_.salesCash)),
         padded(QStringLiteral("ПРОДАЖИ БЕЗНАЛИЧНЫМИ"), amount(state_.salesCard)),
         padded(QStringLiteral("ВОЗВРАТОВ"), QString::number(state_.returnsCount)),
         padded(QStringLiteral("ВОЗВРАТЫ НАЛИЧНЫМИ"), amount(state_.returnsCash)),
         padded(QStringLiteral("ВОЗВРАТЫ БЕЗНАЛИЧНЫМИ"), amount(state_.returnsCard)),
         padded(QStringLiteral("НАЛИЧНЫХ В КАССЕ"), amount(state_.cashInDrawer)),
         padded(QStringLiteral("ДОК."), QString::number(state_.documentNumber)), stamp(), QString()});
  return RegisterRefusal::None;
}

RegisterRefusal RegisterEmulation::zReport() {
  if (paperOut()) return RegisterRefusal::NoPaper;
  if (state_.receiptOpen) return RegisterRefusal::ReceiptOpen;
  if (!state_.shiftOpen) return RegisterRefusal::ShiftClosed;
  ++state_.documentNumber;
  const QStringList paper{QStringLiteral("ОТЧЕТ О ЗАКРЫТИИ СМЕНЫ (Z)"),
                          padded(QStringLiteral("СМЕНА"), QString::number(state_.shiftNumber)),
                          padded(QStringLiteral("ЧЕКОВ ЗА СМЕНУ"), QString::number(state_.receiptNumber)),
                          padded(QStringLiteral("ПРОДАЖИ НАЛИЧНЫМИ"), amount(state_.salesCash)),
                          padded(QStringLiteral("ПРОДАЖИ БЕЗНАЛИЧНЫМИ"), amount(state_.salesCard)),
                          padded(QStringLiteral("ВОЗВРАТЫ НАЛИЧНЫМИ"), amount(state_.returnsCash)),
                          padded(QStringLiteral("ВОЗВРАТЫ БЕЗНАЛИЧНЫМИ"), amount(state_.returnsCard)),
                          padded(QStringLiteral("НЕОБНУЛЯЕМЫЙ ИТОГ"), amount(state_.grandTotal)),
                          padded(QStringLiteral("ДОК."), QString::number(state_.documentNumber)),
                          stamp(),
                          QString()};
  state_.shiftOpen = false;
  state_.shiftOpenedAt = QDateTime();
  state_.salesCash = state_.salesCard = state_.returnsCash = state_.returnsCard = Currency();
  state_.salesCount = state_.returnsCount = 0;
  save();
  print(paper);
  return RegisterRefusal::None;
}

void RegisterEmulation::openDrawer() {
  ++state_.drawerOpenings;
  save();
}

}  // namespace fiscal

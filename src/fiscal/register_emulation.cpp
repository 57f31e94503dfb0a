#include "fiscal/register_emulation.h"

#include "fiscal/emulated_device.h"
#include "shell/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>
#include <variant>

namespace fiscal {

namespace {

QJsonValue jsonMoney(Currency c) { return c.toString(); }

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Why a JSON text did not parse, in words a shop reads.
QString parseReason(const QJsonParseError& error) {
  QString why;
  switch (error.error) {
    case QJsonParseError::UnterminatedObject:
      why = QStringLiteral("объект не закрыт");
      break;
    case QJsonParseError::MissingNameSeparator:
      why = QStringLiteral("нет двоеточия после имени");
      break;
    case QJsonParseError::UnterminatedArray:
      why = QStringLiteral("массив не закрыт");
      break;
    case QJsonParseError::MissingValueSeparator:
      why = QStringLiteral("нет запятой между значениями");
      break;
    case QJsonParseError::IllegalValue:
      why = QStringLiteral("недопустимое значение");
      break;
    case QJsonParseError::TerminationByNumber:
      why = QStringLiteral("текст обрывается на числе");
      break;
    case QJsonParseError::IllegalNumber:
      why = QStringLiteral("недопустимое число");
      break;
    case QJsonParseError::IllegalEscapeSequence:
      why = QStringLiteral("недопустимая escape-последовательность");
      break;
    case QJsonParseError::IllegalUTF8String:
      why = QStringLiteral("недопустимый текст UTF-8");
      break;
    case QJsonParseError::UnterminatedString:
      why = QStringLiteral("строка не закрыта");
      break;
    case QJsonParseError::MissingObject:
      why = QStringLiteral("ожидался объект");
      break;
    case QJsonParseError::DeepNesting:
      why = QStringLiteral("слишком глубокая вложенность");
      break;
    case QJsonParseError::DocumentTooLarge:
      why = QStringLiteral("слишком большой документ");
      break;
    case QJsonParseError::GarbageAtEnd:
      why = QStringLiteral("лишний текст после конца");
      break;
    case QJsonParseError::NoError:
      break;
  }
  return why + QStringLiteral(" (символ %1)").arg(error.offset);
}

// Reads the values of one JSON object of a register's file, each checked
// for its type: a value of another type is refused by its name, so a
// damaged file never reads as zeros. A missing value is the default (the
// files of older versions lack some).
class Fields {
 public:
  Fields(const QJsonObject& object, QString where) : object_(object), where_(std::move(where)) {}

  bool has(const char* key) const { return object_.contains(QLatin1String(key)); }
  bool boolean(const char* key) const {
    return typed(
        key, &QJsonValue::isBool, [](const QJsonValue& v) { return v.toBool(); }, "не логическое значение");
  }
  int integer(const char* key) const {
    const QJsonValue v = value(key);
    if (v.isUndefined()) return 0;
    const double d = v.toDouble();
    if (!v.isDouble() || d != std::floor(d) || d < std::numeric_limits<int>::min() ||
        d > std::numeric_limits<int>::max())
      wrong(key, QStringLiteral("не целое число"));
    return static_cast<int>(d);
  }
  QString text(const char* key) const {
    return typed(
        key, &QJsonValue::isString, [](const QJsonValue& v) { return v.toString(); }, "не текст");
  }
  Currency amount(const char* key) const {
    const QJsonValue v = value(key);
    if (v.isUndefined()) return {};
    const std::optional<Currency> c = v.isString() ? Currency::parse(v.toString()) : std::nullopt;
    if (!c) wrong(key, QStringLiteral("не сумма"));
    return *c;
  }
  QDateTime moment(const char* key) const {
    const QString t = text(key);
    if (t.isEmpty()) return {};
    const QDateTime m = QDateTime::fromString(t, Qt::ISODate);
    if (!m.isValid()) wrong(key, QStringLiteral("не дата и время"));
    return m;
  }
  QByteArray base64(const char* key) const {
    const QByteArray::FromBase64Result r =
        QByteArray::fromBase64Encoding(text(key).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!r) wrong(key, QStringLiteral("не код в base64"));
    return r.decoded;
  }
  QJsonArray array(const char* key) const {
    return typed(
        key, &QJsonValue::isArray, [](const QJsonValue& v) { return v.toArray(); }, "не список");
  }
  QJsonObject object(const char* key) const {
    return typed(
        key, &QJsonValue::isObject, [](const QJsonValue& v) { return v.toObject(); }, "не объект");
  }
  const QString& where() const { return where_; }
  [[noreturn]] void wrong(const char* key, const QString& why) const {
    throw DeviceError(QStringLiteral("%1: значение «%2» %3").arg(where_, QLatin1String(key), why));
  }

 private:
  QJsonValue value(const char* key) const { return object_.value(QLatin1String(key)); }

  // The value under `key` read by `read`; its type's empty value when absent, refused as `why` when of another type.
  template <class Read>
  std::invoke_result_t<Read, const QJsonValue&> typed(const char* key, bool (QJsonValue::*is)() const, Read read,
                                                      const char* why) const {
    const QJsonValue v = value(key);
    if (v.isUndefined()) return {};
    if (!(v.*is)()) wrong(key, QString::fromUtf8(why));
    return read(v);
  }

  const QJsonObject& object_;
  QString where_;
};

QJsonObject toJson(const RegisterLine& l) {
  QJsonObject line;
  line.insert(QStringLiteral("name"), l.name);
  line.insert(QStringLiteral("price"), jsonMoney(l.price));
  line.insert(QStringLiteral("quantity"), jsonMoney(l.quantity));
  line.insert(QStringLiteral("sum"), jsonMoney(l.sum));
  line.insert(QStringLiteral("department"), l.department);
  line.insert(QStringLiteral("tax"), l.tax);
  line.insert(QStringLiteral("marking"), QString::fromLatin1(l.marking.toBase64()));
  return line;
}

RegisterLine lineFromJson(const Fields& f) {
  RegisterLine l;
  l.name = f.text("name");
  l.price = f.amount("price");
  l.quantity = f.amount("quantity");
  l.sum = f.amount("sum");
  l.department = f.integer("department");
  l.tax = f.text("tax");
  l.marking = f.base64("marking");
  return l;
}

// The state's plain fields under their names in the state file; the receipt's
// kind, payments and notes are written and read each in its own way.
using StateMember =
    std::variant<bool RegisterState::*, int RegisterState::*, Currency RegisterState::*, QDateTime RegisterState::*>;
struct StateField {
  const char* key;
  StateMember member;
};
const StateField kStateFields[] = {
    {"shiftOpen", &RegisterState::shiftOpen},           {"shiftOpenedAt", &RegisterState::shiftOpenedAt},
    {"shiftNumber", &RegisterState::shiftNumber},       {"receiptOpen", &RegisterState::receiptOpen},
    {"receiptId", &RegisterState::receiptId},           {"receiptNumber", &RegisterState::receiptNumber},
    {"documentNumber", &RegisterState::documentNumber}, {"salesCash", &RegisterState::salesCash},
    {"salesCard", &RegisterState::salesCard},           {"returnsCash", &RegisterState::returnsCash},
    {"returnsCard", &RegisterState::returnsCard},       {"salesCount", &RegisterState::salesCount},
    {"returnsCount", &RegisterState::returnsCount},     {"cashInDrawer", &RegisterState::cashInDrawer},
    {"grandTotal", &RegisterState::grandTotal},         {"drawerOpenings", &RegisterState::drawerOpenings},
};

QJsonValue fieldJson(const RegisterState& s, const StateMember& member) {
  return std::visit(
      [&s](auto m) -> QJsonValue {
        const auto& value = s.*m;
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, Currency>)
          return jsonMoney(value);
        else if constexpr (std::is_same_v<T, QDateTime>)
          return value.toString(Qt::ISODate);
        else
          return value;
      },
      member);
}

QJsonObject toJson(const RegisterState& s) {
  QJsonObject o;
  for (const StateField& field : kStateFields) o.insert(QLatin1String(field.key), fieldJson(s, field.member));
  o.insert(QStringLiteral("receiptKind"), static_cast<int>(s.receiptKind));
  QJsonObject payments;
  for (auto it = s.payments.cbegin(); it != s.payments.cend(); ++it)
    payments.insert(QString::number(it.key()), jsonMoney(it.value()));
  o.insert(QStringLiteral("payments"), payments);
  o.insert(QStringLiteral("receiptNotes"), QJsonArray::fromStringList(s.receiptNotes));
  return o;
}

// The journal's records of the payments given so far, and of a receipt's opening.
QJsonObject paymentsRecord(const QMap<int, Currency>& payments) {
  QJsonObject paid;
  for (auto it = payments.cbegin(); it != payments.cend(); ++it)
    paid.insert(QString::number(it.key()), jsonMoney(it.value()));
  return QJsonObject{{QStringLiteral("payments"), paid}};
}

QJsonObject openingRecord(ReceiptKind kind, int receipt) {
  return QJsonObject{{QStringLiteral("open"), static_cast<int>(kind)}, {QStringLiteral("receipt"), receipt}};
}

// The state without the receipt's lines; the lines an older state file
// kept inside it go to `oldLines`.
RegisterState fromJson(const Fields& f, std::vector<RegisterLine>* oldLines) {
  RegisterState s;
  for (const StateField& field : kStateFields)
    std::visit(
        [&](auto m) {
          auto& value = s.*m;
          using T = std::decay_t<decltype(value)>;
          if constexpr (std::is_same_v<T, bool>)
            value = f.boolean(field.key);
          else if constexpr (std::is_same_v<T, int>)
            value = f.integer(field.key);
          else if constexpr (std::is_same_v<T, Currency>)
            value = f.amount(field.key);
          else
            value = f.moment(field.key);
        },
        field.member);
  const int kind = f.integer("receiptKind");
  if (kind != 0 && kind != 1) f.wrong("receiptKind", QStringLiteral("не 0 и не 1"));
  s.receiptKind = static_cast<ReceiptKind>(kind);
  for (const QJsonValue& v : f.array("lines")) {
    if (!v.isObject()) f.wrong("lines", QStringLiteral("не список объектов"));
    const QJsonObject line = v.toObject();
    oldLines->push_back(
        lineFromJson(Fields(line, f.where() + QStringLiteral(", строка чека %1").arg(oldLines->size() + 1))));
  }
  const QJsonObject payments = f.object("payments");
  const Fields paid(payments, f.where() + QStringLiteral(", оплаты"));
  for (auto it = payments.begin(); it != payments.end(); ++it) {
    bool ok = false;
    const int key = it.key().toInt(&ok);
    if (!ok) f.wrong("payments", QStringLiteral("с видом оплаты не числом"));
    s.payments.insert(key, paid.amount(qPrintable(it.key())));
  }
  for (const QJsonValue& v : f.array("receiptNotes")) {
    if (!v.isString()) f.wrong("receiptNotes", QStringLiteral("не список текстов"));
    s.receiptNotes << v.toString();
  }
  return s;
}

QString amount(Currency c) { return c.toString(2, shell::Rounding::HalfAwayFromZero); }

QString padded(const QString& left, const QString& right, int width = 36) {
  const int gap = std::max(1, width - static_cast<int>(left.size() + right.size()));
  return left + QString(gap, QLatin1Char(' ')) + right;
}

}  // namespace

RegisterEmulation::RegisterEmulation(Devices& devices, QString unit, bool loadNow)
    : devices_(devices), unit_(std::move(unit)) {
  if (loadNow) load();
}

RegisterEmulation::~RegisterEmulation() { closeJournal(); }

QString RegisterEmulation::statePath() const { return devices_.filePath(unit_ + QStringLiteral(".state.json")); }
QString RegisterEmulation::linesPath() const { return devices_.filePath(unit_ + QStringLiteral(".receipt.jsonl")); }

RegisterEmulation::FileStamp RegisterEmulation::stampOf(const QString& path) {
  struct stat named {};
  FileStamp stamp;
  if (::stat(QFile::encodeName(path).constData(), &named) != 0) return stamp;
  stamp.exists = true;
  stamp.device = static_cast<quint64>(named.st_dev);
  stamp.inode = static_cast<quint64>(named.st_ino);
  stamp.size = static_cast<qint64>(named.st_size);
  stamp.modified = static_cast<qint64>(named.st_mtim.tv_sec) * 1000000000 + named.st_mtim.tv_nsec;
  stamp.changed = static_cast<qint64>(named.st_ctim.tv_sec) * 1000000000 + named.st_ctim.tv_nsec;
  return stamp;
}

// The state file is read only when it was put in place anew since this
// object last read or wrote it: between a receipt's opening and its close
// only the journal grows, and each call reads just its new records.
void RegisterEmulation::load() {
  const FileStamp stamp = stampOf(statePath());
  if (stateStamp_ && *stateStamp_ == stamp) {
    readJournal();
    return;
  }
  RegisterState fresh;
  std::vector<RegisterLine> oldLines;
  QFile file(statePath());
  if (!file.open(QIODevice::ReadOnly)) {
    if (file.exists())
      throw DeviceError(
          QStringLiteral("Файл состояния ККМ %1 не читается: %2").arg(file.fileName(), file.errorString()));
  } else {
    const QString damaged = QStringLiteral("Файл состояния ККМ %1 повреждён").arg(file.fileName());
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError) throw DeviceError(damaged + QStringLiteral(": ") + parseReason(error));
    if (!document.isObject()) throw DeviceError(damaged + QStringLiteral(": ожидался объект"));
    const QJsonObject object = document.object();
    fresh = fromJson(Fields(object, damaged), &oldLines);
  }
  state_ = std::move(fresh);
  linesBytes_ = 0;
  stateStamp_ = stamp;
  // A state file of an older version kept the open receipt in it, its
  // lines too or in the journal: it is moved to a journal of today's form.
  const bool older = state_.receiptOpen;
  stateOpen_ = older;
  if (older) {
    for (const RegisterLine& l : oldLines) {
      state_.lines.push_back(l);
      state_.linesTotal += l.sum;
    }
  }
  journalLines_ = 0;
  readJournal();
  if (!older) return;
  if (stateOpen_) rewriteJournal();
  stateOpen_ = false;
  save();
}

// The journal holds the open receipt and nothing else: its first record
// opens it with its number, and each of the others is one call on it in
// order. Opening a receipt removes a journal left before it; closing one
// saves the state before it removes the journal (removed, not emptied: a
// file emptied and written again is flushed to the disk at every close),
// so a journal whose receipt number the state has reached is over. A
// record is one write ending in a line feed; one a stopped call left
// without its feed is not the register's.
void RegisterEmulation::readJournal() {
  const QString path = linesPath();
  struct stat opened {};
  // Kept open between calls; one removed meanwhile (another object opened
  // a receipt, or closed one) is opened again by its name.
  if (journal_ >= 0 && (::fstat(journal_, &opened) != 0 || opened.st_nlink == 0)) closeJournal();
  if (journal_ < 0) {
    const QByteArray name = QFile::encodeName(path);
    journal_ = ::open(name.constData(), O_RDWR | O_CLOEXEC);
    if (journal_ < 0 && errno != ENOENT) journal_ = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (journal_ < 0) {
      if (linesBytes_ == 0 && errno == ENOENT) return;  // none yet
      throw DeviceError(QStringLiteral("Файл чека ККМ %1 не читается: %2").arg(path, systemError()));
    }
    if (::fstat(journal_, &opened) != 0) {
      const QString why = systemError();
      closeJournal();
      throw DeviceError(QStringLiteral("Файл чека ККМ %1 не читается: %2").arg(path, why));
    }
  }
  journalSize_ = static_cast<qint64>(opened.st_size);
  const QString damaged = QStringLiteral("Файл чека ККМ %1 повреждён").arg(path);
  if (journalSize_ == linesBytes_) return;
  if (journalSize_ < linesBytes_)
    throw DeviceError(damaged + QStringLiteral(": в нём меньше строк, чем в открытом чеке"));
  QByteArray bytes(journalSize_ - linesBytes_, Qt::Uninitialized);
  qsizetype got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::pread(journal_, bytes.data() + got, static_cast<size_t>(bytes.size() - got), linesBytes_ + got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw DeviceError(QStringLiteral("Файл чека ККМ %1 не читается: %2").arg(path, systemError()));
    if (n == 0) break;
    got += n;
  }
  bytes.truncate(got);
  const qsizetype complete = bytes.lastIndexOf('\n') + 1;
  qsizetype from = 0;
  bool over = false;
  int line = journalLines_;
  while (from < complete && !over) {
    const qsizetype end = bytes.indexOf('\n', from);
    const QByteArray text = bytes.mid(from, end - from);
    from = end + 1;
    ++line;
    if (text.trimmed().isEmpty()) continue;
    const bool first = linesBytes_ == 0 && line == 1;
    const QString where = damaged + QStringLiteral(", строка %1").arg(line);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError) throw DeviceError(where + QStringLiteral(": ") + parseReason(error));
    if (!document.isObject()) throw DeviceError(where + QStringLiteral(": ожидался объект"));
    const QJsonObject object = document.object();
    const Fields f(object, where);
    if (f.has("open")) {
      if (!first) f.wrong("open", QStringLiteral("стоит не в начале чека"));
      const int kind = f.integer("open");
      if (kind != 0 && kind != 1) f.wrong("open", QStringLiteral("не 0 и не 1"));
      const int id = f.integer("receipt");
      // Of a receipt already over (a stop between saving the state and
      // removing the journal), or moved here from an older state file.
      if (id < state_.receiptId + (stateOpen_ ? 0 : 1)) {
        over = true;
        continue;
      }
      state_.receiptOpen = true;
      state_.receiptKind = static_cast<ReceiptKind>(kind);
      state_.receiptId = id;
      state_.lines.clear();
      state_.linesTotal = Currency();
      state_.payments.clear();
      state_.receiptNotes.clear();
      stateOpen_ = false;
      continue;
    }
    if (!state_.receiptOpen) {  // lines of no open receipt: an older version's leftover
      over = true;
      continue;
    }
    if (f.has("markLast")) {
      // The marking code of the line before it.
      if (state_.lines.empty()) f.wrong("markLast", QStringLiteral("стоит до первой строки"));
      state_.lines.back().marking = f.base64("markLast");
    } else if (f.has("kind")) {
      const int kind = f.integer("kind");
      if (kind != 0 && kind != 1) f.wrong("kind", QStringLiteral("не 0 и не 1"));
      state_.receiptKind = static_cast<ReceiptKind>(kind);
    } else if (f.has("note")) {
      state_.receiptNotes << f.text("note");
    } else if (f.has("pay")) {
      state_.payments[f.integer("pay")] += f.amount("amount");
    } else if (f.has("payments")) {
      const QJsonObject payments = f.object("payments");
      const Fields paid(payments, where);
      state_.payments.clear();
      for (auto it = payments.begin(); it != payments.end(); ++it) {
        bool ok = false;
        const int key = it.key().toInt(&ok);
        if (!ok) f.wrong("payments", QStringLiteral("с видом оплаты не числом"));
        state_.payments.insert(key, paid.amount(qPrintable(it.key())));
      }
    } else {
      state_.lines.push_back(lineFromJson(f));
      state_.linesTotal += state_.lines.back().sum;
    }
  }
  if (over) {
    // Over, or no receipt's: read no further, and gone before the next receipt.
    removeJournal();
    return;
  }
  linesBytes_ += complete;
  journalLines_ = line;
}

// Appends one record to the open receipt's journal, in place of whatever a
// stopped call left after the last whole record.
void RegisterEmulation::appendRecord(const QByteArray& record) {
  const QString path = linesPath();
  const auto failed = [&path] {
    return DeviceError(QStringLiteral("Файл чека ККМ %1 не записывается: %2").arg(path, systemError()));
  };
  if (journal_ < 0) {
    const QByteArray name = QFile::encodeName(path);
    journal_ = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (journal_ < 0 && errno == ENOENT) {
      QDir().mkpath(QFileInfo(path).absolutePath());
      journal_ = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    }
    struct stat opened {};
    if (journal_ < 0 || ::fstat(journal_, &opened) != 0) {
      const DeviceError error = failed();
      closeJournal();
      throw error;
    }
    journalSize_ = static_cast<qint64>(opened.st_size);
  }
  if (journalSize_ > linesBytes_) {
    if (::ftruncate(journal_, linesBytes_) != 0) throw failed();
    journalSize_ = linesBytes_;
  }
  const QByteArray line = record + '\n';
  qsizetype put = 0;
  while (put < line.size()) {
    const ssize_t n =
        ::pwrite(journal_, line.constData() + put, static_cast<size_t>(line.size() - put), linesBytes_ + put);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw failed();
    put += n;
  }
  linesBytes_ += line.size();
  journalSize_ = std::max(journalSize_, linesBytes_);
  ++journalLines_;
}

void RegisterEmulation::closeJournal() {
  if (journal_ >= 0) ::close(journal_);
  journal_ = -1;
}

void RegisterEmulation::removeJournal() {
  closeJournal();
  QFile::remove(linesPath());
  linesBytes_ = 0;
  journalSize_ = 0;
  journalLines_ = 0;
}

void RegisterEmulation::appendRecord(const QJsonObject& record) {
  appendRecord(QJsonDocument(record).toJson(QJsonDocument::Compact));
}

// The open receipt of an older state file, written as a journal of today's
// form and put in place by one rename.
void RegisterEmulation::rewriteJournal() {
  QByteArray bytes = QJsonDocument(openingRecord(state_.receiptKind, state_.receiptId)).toJson(QJsonDocument::Compact);
  bytes += '\n';
  for (const RegisterLine& l : state_.lines) bytes += QJsonDocument(toJson(l)).toJson(QJsonDocument::Compact) + '\n';
  for (const QString& note : std::as_const(state_.receiptNotes))
    bytes += QJsonDocument(QJsonObject{{QStringLiteral("note"), note}}).toJson(QJsonDocument::Compact) + '\n';
  if (!state_.payments.isEmpty())
    bytes += QJsonDocument(paymentsRecord(state_.payments)).toJson(QJsonDocument::Compact) + '\n';
  shell::WholeFile file(linesPath());
  file.setSynced(false);  // as the state below
  if (!file.open() || file.write(bytes) != bytes.size())
    throw DeviceError(QStringLiteral("Чек ККМ не перенесён в журнал. ") + file.error());
  // The journal open here is the one the rename replaces.
  closeJournal();
  if (!file.commit()) throw DeviceError(QStringLiteral("Чек ККМ не перенесён в журнал. ") + file.error());
  linesBytes_ = bytes.size();
  journalSize_ = linesBytes_;
  journalLines_ = static_cast<int>(bytes.count('\n'));
}

void RegisterEmulation::save() {
  const QString path = statePath();
  // Written whole and put in place by one rename, through the program's one
  // writer of whole files: a register never forgets half its counters, and a
  // full disk is never taken for a save. Saved once a receipt, not per line.
  // No sync to the disk: a real register keeps its own memory, and a sync a
  // receipt would make the emulator the slowest part of a sale.
  shell::WholeFile file(path);
  file.setSynced(false);
  if (!file.open()) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    file.open();
  }
  // The open receipt stays in its journal: the state says the receipt
  // before it is the last one opened.
  QJsonObject kept = toJson(state_);
  if (state_.receiptOpen) {
    kept.insert(QStringLiteral("receiptOpen"), false);
    kept.insert(QStringLiteral("receiptId"), state_.receiptId - 1);
    kept.insert(QStringLiteral("payments"), QJsonObject());
    kept.insert(QStringLiteral("receiptNotes"), QJsonArray());
  }
  const QByteArray bytes = QJsonDocument(kept).toJson();
  if (!file.isOpen() || file.write(bytes) != bytes.size() || !file.commit())
    throw DeviceError(QStringLiteral("Состояние ККМ не сохранено. ") + file.error());
  stateStamp_ = stampOf(path);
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

// Each document is printed before the register counts it: a paper that
// cannot be written raises, and the state stays as it was.
RegisterRefusal RegisterEmulation::openShift() {
  if (paperOut()) return RegisterRefusal::NoPaper;
  if (state_.shiftOpen) return RegisterRefusal::ShiftAlreadyOpen;
  RegisterState next = state_;
  next.shiftOpen = true;
  next.shiftOpenedAt = devices_.now();
  ++next.shiftNumber;
  next.receiptNumber = 0;
  ++next.documentNumber;
  print({QStringLiteral("ОТЧЕТ ОБ ОТКРЫТИИ СМЕНЫ"), padded(QStringLiteral("СМЕНА"), QString::number(next.shiftNumber)),
         padded(QStringLiteral("КАССИР"), cashier),
         padded(QStringLiteral("ДОК."), QString::number(next.documentNumber)), stamp(), QString()});
  state_ = std::move(next);
  save();
  return RegisterRefusal::None;
}

RegisterRefusal RegisterEmulation::openReceipt(ReceiptKind kind) {
  if (paperOut()) return RegisterRefusal::NoPaper;
  if (state_.receiptOpen) return RegisterRefusal::ReceiptOpen;
  if (shiftExpired()) return RegisterRefusal::ShiftExpired;
  if (!state_.shiftOpen) {
    if (const RegisterRefusal r = openShift(); r != RegisterRefusal::None) return r;
  }
  // The journal's first record opens the receipt; the state file waits
  // for its close.
  const int id = state_.receiptId + 1;
  removeJournal();
  appendRecord(openingRecord(kind, id));
  state_.receiptOpen = true;
  state_.receiptKind = kind;
  state_.receiptId = id;
  state_.lines.clear();
  state_.linesTotal = Currency();
  state_.payments.clear();
  state_.receiptNotes.clear();
  return RegisterRefusal::None;
}

RegisterRefusal RegisterEmulation::addLine(ReceiptKind kind, const RegisterLine& line) {
  if (paperOut()) return RegisterRefusal::NoPaper;
  if (shiftExpired()) return RegisterRefusal::ShiftExpired;
  // A register takes no negative price or quantity and no item of no sum:
  // a return is a receipt of its own kind, a discount lowers the sum.
  if (line.price < Currency() || line.quantity < Currency() || line.sum <= Currency())
    return RegisterRefusal::BadAmount;
  if (!state_.receiptOpen) {
    if (const RegisterRefusal r = openReceipt(kind); r != RegisterRefusal::None) return r;
  } else if (state_.receiptKind != kind) {
    // A receipt opened without its kind takes the kind of its first line.
    if (!state_.lines.empty()) return RegisterRefusal::WrongKind;
    appendRecord(QJsonObject{{QStringLiteral("kind"), static_cast<int>(kind)}});
    state_.receiptKind = kind;
  }
  appendRecord(toJson(line));
  state_.lines.push_back(line);
  state_.linesTotal += line.sum;
  return RegisterRefusal::None;
}

RegisterRefusal RegisterEmulation::markLastLine(const QByteArray& marking) {
  if (!state_.receiptOpen) return RegisterRefusal::ReceiptClosed;
  if (state_.lines.empty()) return RegisterRefusal::EmptyReceipt;
  appendRecord(QJsonObject{{QStringLiteral("markLast"), QString::fromLatin1(marking.toBase64())}});
  state_.lines.back().marking = marking;
  return RegisterRefusal::None;
}

// Notes and payments belong to the open receipt: without one they are
// kept until the next receipt's opening clears them, as before.
void RegisterEmulation::addNote(const QString& note) {
  if (state_.receiptOpen) appendRecord(QJsonObject{{QStringLiteral("note"), note}});
  state_.receiptNotes << note;
}

RegisterRefusal RegisterEmulation::addPayment(int kind, Currency amount) {
  if (!state_.receiptOpen) return RegisterRefusal::ReceiptClosed;
  if (amount < Currency()) return RegisterRefusal::BadAmount;
  appendRecord(QJsonObject{{QStringLiteral("pay"), kind}, {QStringLiteral("amount"), jsonMoney(amount)}});
  state_.payments[kind] += amount;
  return RegisterRefusal::None;
}

void RegisterEmulation::setPayments(const QMap<int, Currency>& payments) {
  if (state_.receiptOpen) appendRecord(paymentsRecord(payments));
  state_.payments = payments;
}

RegisterRefusal RegisterEmulation::closeReceipt() {
  if (!state_.receiptOpen) return RegisterRefusal::ReceiptClosed;
  if (paperOut()) return RegisterRefusal::NoPaper;
  if (shiftExpired()) return RegisterRefusal::ShiftExpired;
  if (state_.lines.empty()) return RegisterRefusal::EmptyReceipt;
  for (const Currency paid : std::as_const(state_.payments))
    if (paid < Currency()) return RegisterRefusal::BadAmount;
  const Currency total = state_.receiptTotal().rounded(2, shell::Rounding::HalfAwayFromZero);
  const Currency cash = state_.payments.value(Cash);
  Currency other;
  for (auto it = state_.payments.cbegin(); it != state_.payments.cend(); ++it)
    if (it.key() != Cash) other += it.value();
  if (cash + other < total) return RegisterRefusal::PaymentShort;
  devices_.script().printReceipt();
  // Change is given from the cash; a card never pays more than the total.
  const Currency card = std::min(other, total);
  const Currency cashKept = total - card;
  const Currency change = cash + other - total;

  const bool sale = state_.receiptKind == ReceiptKind::Sale;
  RegisterState next = state_;
  ++next.receiptNumber;
  ++next.documentNumber;
  QStringList paper{sale ? QStringLiteral("КАССОВЫЙ ЧЕК / ПРИХОД") : QStringLiteral("КАССОВЫЙ ЧЕК / ВОЗВРАТ ПРИХОДА"),
                    padded(QStringLiteral("ЧЕК"), QString::number(next.receiptNumber)),
                    padded(QStringLiteral("СМЕНА"), QString::number(next.shiftNumber)),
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
  paper << padded(QStringLiteral("ДОК."), QString::number(next.documentNumber)) << stamp() << QString();
  print(paper);

  if (sale) {
    next.salesCash += cashKept;
    next.salesCard += card;
    ++next.salesCount;
    next.cashInDrawer += cashKept;
    next.grandTotal += total;
  } else {
    next.returnsCash += cashKept;
    next.returnsCard += card;
    ++next.returnsCount;
    next.cashInDrawer -= cashKept;
    next.grandTotal -= total;
  }
  state_ = std::move(next);
  endReceipt();
  return RegisterRefusal::None;
}

// The receipt is over: its lines are forgotten, their file removed.
void RegisterEmulation::endReceipt() {
  state_.receiptOpen = false;
  state_.lines.clear();
  state_.linesTotal = Currency();
  state_.payments.clear();
  state_.receiptNotes.clear();
  save();
  removeJournal();
}

void RegisterEmulation::cancelReceipt() {
  if (!state_.receiptOpen) return;
  endReceipt();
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
  const int document = state_.documentNumber + 1;
  print({QStringLiteral("ОТЧЕТ БЕЗ ГАШЕНИЯ (X)"), padded(QStringLiteral("СМЕНА"), QString::number(state_.shiftNumber)),
         padded(QStringLiteral("ПРОДАЖ"), QString::number(state_.salesCount)),
         padded(QStringLiteral("ПРОДАЖИ НАЛИЧНЫМИ"), amount(state_.salesCash)),
         padded(QStringLiteral("ПРОДАЖИ БЕЗНАЛИЧНЫМИ"), amount(state_.salesCard)),
         padded(QStringLiteral("ВОЗВРАТОВ"), QString::number(state_.returnsCount)),
         padded(QStringLiteral("ВОЗВРАТЫ НАЛИЧНЫМИ"), amount(state_.returnsCash)),
         padded(QStringLiteral("ВОЗВРАТЫ БЕЗНАЛИЧНЫМИ"), amount(state_.returnsCard)),
         padded(QStringLiteral("НАЛИЧНЫХ В КАССЕ"), amount(state_.cashInDrawer)),
         padded(QStringLiteral("ДОК."), QString::number(document)), stamp(), QString()});
  state_.documentNumber = document;
  save();
  return RegisterRefusal::None;
}

RegisterRefusal RegisterEmulation::zReport() {
  if (paperOut()) return RegisterRefusal::NoPaper;
  if (state_.receiptOpen) return RegisterRefusal::ReceiptOpen;
  if (!state_.shiftOpen) return RegisterRefusal::ShiftClosed;
  const int document = state_.documentNumber + 1;
  print({QStringLiteral("ОТЧЕТ О ЗАКРЫТИИ СМЕНЫ (Z)"),
         padded(QStringLiteral("СМЕНА"), QString::number(state_.shiftNumber)),
         padded(QStringLiteral("ЧЕКОВ ЗА СМЕНУ"), QString::number(state_.receiptNumber)),
         padded(QStringLiteral("ПРОДАЖИ НАЛИЧНЫМИ"), amount(state_.salesCash)),
         padded(QStringLiteral("ПРОДАЖИ БЕЗНАЛИЧНЫМИ"), amount(state_.salesCard)),
         padded(QStringLiteral("ВОЗВРАТЫ НАЛИЧНЫМИ"), amount(state_.returnsCash)),
         padded(QStringLiteral("ВОЗВРАТЫ БЕЗНАЛИЧНЫМИ"), amount(state_.returnsCard)),
         padded(QStringLiteral("НЕОБНУЛЯЕМЫЙ ИТОГ"), amount(state_.grandTotal)),
         padded(QStringLiteral("ДОК."), QString::number(document)), stamp(), QString()});
  state_.documentNumber = document;
  state_.shiftOpen = false;
  state_.shiftOpenedAt = QDateTime();
  state_.salesCash = state_.salesCard = state_.returnsCash = state_.returnsCard = Currency();
  state_.salesCount = state_.returnsCount = 0;
  save();
  return RegisterRefusal::None;
}

void RegisterEmulation::openDrawer() {
  ++state_.drawerOpenings;
  save();
}

}  // namespace fiscal

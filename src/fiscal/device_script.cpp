/*
 * Reads the device script line by line into rules and switches, then answers the emulators'
 * questions about them. parse starts from a cleared state and throws at the first line it cannot
 * accept. takeFailure counts calls by member name and compares the count with the rules, so its
 * answer depends on how many calls came since the last parse or clear.
 */
#include "fiscal/device_script.h"

#include "fiscal/device_object.h"

#include <QRegularExpression>
#include <QStringList>
#include <QThread>

namespace fiscal {

namespace {

[[noreturn]] void badLine(const QString& fileName, int line, const QString& why) {
  throw DeviceError(QStringLiteral("Файл сценария устройств %1, строка %2: %3").arg(fileName).arg(line).arg(why));
}

}  // namespace

void DeviceScript::clear() {
  rules_.clear();
  calls_.clear();
  paperOut_ = false;
  shiftExpired_ = false;
  weight_.reset();
  receiptDelayMs_ = 0;
}

void DeviceScript::printReceipt() const {
  // Blocks the calling thread for the whole delay.
  if (receiptDelayMs_ > 0) QThread::msleep(static_cast<unsigned long>(receiptDelayMs_));
}

void DeviceScript::parse(const QString& text, const QString& fileName, const MemberCheck& known) {
  clear();
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (int i = 0; i < lines.size(); ++i) {
    const int lineNumber = i + 1;
    QString line = lines[i];
    // No one types a NUL: a line holding one is a damaged file, not a script.
    if (line.contains(QChar(u'\0'))) badLine(fileName, lineNumber, QStringLiteral("в строке нулевой символ"));
    // Comments are cut before the words are split, so a '#' ends a failure text or a weight as
    // well.
    const qsizetype hash = line.indexOf(QLatin1Char('#'));
    if (hash >= 0) line.truncate(hash);
    line = line.trimmed();
    if (line.isEmpty()) continue;
    const QStringList words = line.split(QRegularExpression(QStringLiteral("\\s+")));
    const QString verb = words[0].toLower();
    if (verb == u"paper" && words.size() == 2 && words[1].toLower() == u"out") {
      paperOut_ = true;
    } else if (verb == u"shift" && words.size() == 2 && words[1].toLower() == u"expire") {
      shiftExpired_ = true;
    } else if (verb == u"receipt" && words.size() == 3 && words[1].toLower() == u"delay") {
      bool ok = false;
      receiptDelayMs_ = words[2].toInt(&ok);
      // Zero is allowed and means no wait; the upper limit of 600000 ms is ten minutes. A number
      // too large for int fails through ok.
      if (!ok || receiptDelayMs_ < 0 || receiptDelayMs_ > 600000)
        badLine(fileName, lineNumber, QStringLiteral("время печати чека не число миллисекунд: ") + words[2]);
    } else if (verb == u"weight") {
      // Without a value: the scale answers nothing.
      weight_ = line.mid(words[0].size()).trimmed();
    } else if (verb == u"fail" && words.size() >= 2) {
      // For "fail opencheck 2 code 5 text No  paper" the member is "opencheck", nth is 2, code is
      // 5 and the text is "No  paper".
      Rule rule;
      rule.member = words[1].toLower();
      if (known && !known(rule.member))
        badLine(fileName, lineNumber,
                QStringLiteral("у драйверов устройств нет свойства или метода «%1»").arg(words[1]));
      int w = 2;
      if (w < words.size() && words[w].toLower() == u"every") {
        // Zero can stand for every call because a typed number below 1 is refused and counts start
        // at 1.
        rule.nth = 0;
        ++w;
      } else if (w < words.size() && words[w].front().isDigit()) {
        bool ok = false;
        rule.nth = words[w].toInt(&ok);
        if (!ok || rule.nth < 1) badLine(fileName, lineNumber, QStringLiteral("номер вызова не число: ") + words[w]);
        ++w;
      }
      // The options may come in any order, except that text takes the rest of the line and so must
      // be last.
      while (w < words.size()) {
        const QString key = words[w].toLower();
        if (key == u"after") {
          rule.failure.after = true;
          ++w;
        } else if (key == u"code" && w + 1 < words.size()) {
          bool ok = false;
          rule.failure.code = words[w + 1].toInt(&ok);
          if (!ok) badLine(fileName, lineNumber, QStringLiteral("код не число: ") + words[w + 1]);
          w += 2;
        } else if (key == u"text" && w + 1 < words.size()) {
          // The rest of the line, as written.
          static const QRegularExpression textWord(QStringLiteral("\\btext\\s+"),
                                                   QRegularExpression::CaseInsensitiveOption);
          // The text is cut from the line itself, not joined from the words, which keeps its inner
          // runs of spaces.
          const QRegularExpressionMatch m = textWord.match(line);
          rule.failure.text = line.mid(m.capturedEnd());
          break;
        } else {
          badLine(fileName, lineNumber, QStringLiteral("непонятное слово «%1»").arg(words[w]));
        }
      }
      rules_.push_back(rule);
    } else {
      badLine(fileName, lineNumber, QStringLiteral("непонятная строка «%1»").arg(line));
    }
  }
}

std::optional<ScriptedFailure> DeviceScript::takeFailure(const QString& member) {
  const QString name = member.toLower();
  // Calls are counted even when no rule names the member. With nth 2 the first call passes, the
  // second fails and the third passes again.
  const int count = ++calls_[name];
  // Rules are tried in script order and the first match wins, so an "every" rule hides later rules
  // for the same member.
  for (const Rule& rule : rules_)
    if (rule.member == name && (rule.nth == 0 || rule.nth == count)) return rule.failure;
  return std::nullopt;
}

}  // namespace fiscal

/*
 * Finds a register driver's result code or text in the table its caller passes: a refusal is an
 * index by its enumeration position, a code is searched for.
 */
#include "fiscal/driver_answers.h"

namespace fiscal {

int resultCodeOf(const ByRefusal<int>& codes, RegisterRefusal refusal) {
  return codes.at(static_cast<std::size_t>(refusal));
}

QString refusalTextOf(const ByRefusal<const char16_t*>& texts, RegisterRefusal refusal) {
  return QString::fromUtf16(texts.at(static_cast<std::size_t>(refusal)));
}

QString resultTextOf(std::initializer_list<CodeText> texts, int code) {
  for (const CodeText& known : texts)
    if (known.code == code) return QString::fromUtf16(known.text);
  return QStringLiteral("Ошибка устройства %1").arg(code);
}

}  // namespace fiscal

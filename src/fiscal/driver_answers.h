// The register drivers' answers as tables: a family's result code for each refusal, and the text of each code.
#pragma once

#include "fiscal/register_emulation.h"

#include <QString>
#include <array>
#include <initializer_list>

namespace fiscal {

// One entry for each RegisterRefusal, in the order the enumeration declares them.
template <typename T>
using ByRefusal = std::array<T, static_cast<std::size_t>(RegisterRefusal::BadAmount) + 1>;

// A driver's result code for `refusal`, read from its family's table.
int resultCodeOf(const ByRefusal<int>& codes, RegisterRefusal refusal);
QString refusalTextOf(const ByRefusal<const char16_t*>& texts, RegisterRefusal refusal);

// A result code and the driver's text for it.
struct CodeText {
  int code;
  const char16_t* text;
};

// The text of `code` in a driver's table; a code it does not list is "Ошибка устройства <code>".
QString resultTextOf(std::initializer_list<CodeText> texts, int code);

}  // namespace fiscal

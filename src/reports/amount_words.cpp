/*
 * Turns a money amount into printed texts: figures with units, and a sentence of Russian words.
 * amountTexts() strips the sign, builds the figures and passes "rubles-kopecks" text to
 * Sum_Propisyu(). That calls Oshibka() to normalise the text and split it into numbers, then words
 * it in groups of three digits. Most words come from the message table, addressed by fixed row
 * numbers, so the table's order must match the constants here.
 */
#include "reports/amount_words.h"

#include "shell/message_table.h"

#include <array>
#include <optional>

namespace reports {

namespace {

// Eighteen digits split into two halves of nine, and 999999999 still fits a qint32.
constexpr int kMaxRubleDigits = 18;
constexpr int kGroupDigits = 9;

// Rows of page 24.
constexpr int kRubleForms = 1;
constexpr int kUnits = 4;  // 1 to 20
constexpr int kTens = 24;
constexpr int kHundreds = 33;
constexpr int kFeminineUnits = 42;  // 1 to 4, for thousands
constexpr int kThousandForms = 46;
constexpr int kMillionForms = 49;
constexpr int kMilliardForms = 52;
constexpr int kZeroAmount = 55;
constexpr int kKopeckForms = 56;

// Digits only: a sign, a blank or a separator makes the amount unreadable.
std::optional<qint64> plainNumber(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  qint64 value = 0;
  for (const QChar c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    // Callers pass at most nine digits, so the value cannot overflow.
    value = value * 10 + (c.unicode() - u'0');
  }
  return value;
}

// The three forms of a counted word: for 1, for 2 to 4, for the rest.
struct Forms {
  QString one, few, many;
  // By the slot of the word tables: 1 the first form, 2 to 4 the second, 5 the third.
  const QString& slot(int n) const { return n == 1 ? one : (n >= 2 && n <= 4 ? few : many); }
};

Forms formsFrom(const shell::MessageTable& messages, int firstRow) {
  // The three forms must stand in consecutive rows, in the order one, few, many.
  return {messages.mess(kPrintformPage, firstRow), messages.mess(kPrintformPage, firstRow + 1),
          messages.mess(kPrintformPage, firstRow + 2)};
}

// The larger counts have no rows of their own in the message table.
const Forms& trillionForms() {
  static const Forms forms{QStringLiteral(" триллион"), QStringLiteral(" триллиона"), QStringLiteral(" триллионов")};
  return forms;
}
const Forms& billionForms() {
  static const Forms forms{QStringLiteral(" биллион"), QStringLiteral(" биллиона"), QStringLiteral(" биллионов")};
  return forms;
}

// One group of three digits with its counted word.
QString groupWords(int value, const Forms& forms, bool feminine, const shell::MessageTable& messages) {
  // The last two digits choose the form, since 1 to 20 have words of their own. For 121, h is 1
  // and t is 21: the tens word for 2, the unit word for 1 and the first form, with the hundreds
  // word put in front.
  const int t = value % 100;
  const int h = value / 100;
  const auto unit = [&](int n) {
    // Only 1 to 4 have feminine rows; 5 to 20 share the common ones.
    if (feminine && n >= 1 && n <= 4) return messages.mess(kPrintformPage, kFeminineUnits + n - 1);
    return messages.mess(kPrintformPage, kUnits + n - 1);
  };
  const auto tens = [&](int n) { return messages.mess(kPrintformPage, kTens + n - 1); };

  QString words;
  if (t == 0) {
    // A round group such as 500 has no tens or units, only the hundreds word added below and the
    // third form. A zero ruble group yields just the counted word.
    words = forms.slot(5);
  } else if (t <= 4) {
    words = unit(t) + forms.slot(t);
  } else if (t <= 20) {
    words = unit(t) + forms.slot(5);
  } else {
    const int u = t % 10;
    if (u == 0)
      words = tens(t / 10) + forms.slot(5);
    else if (u <= 4)
      words = tens(t / 10) + unit(u) + forms.slot(u);
    else
      words = tens(t / 10) + unit(u) + forms.slot(5);
  }
  if (h > 0) words.prepend(messages.mess(kPrintformPage, kHundreds + h - 1));
  return words;
}

}  // namespace

// Rewrites `amount` in place as rubles, a hyphen and two kopeck digits, then splits it. "0012
// 345-6" becomes "12345-60", giving low 12345, high 0 and kopecks 60. A hyphen is the separator
// here, never a minus sign, so "-5" reads as "0-50".
void Oshibka(QString& amount, quint8& kopecks, qint32& low, qint32& high) {
  amount.remove(u' ');
  qsizetype leadingZeros = 0;
  while (leadingZeros < amount.size() && amount[leadingZeros] == u'0') ++leadingZeros;
  amount.remove(0, leadingZeros);
  if (amount.isEmpty()) amount = QStringLiteral("0-00");

  qsizetype hyphen = amount.indexOf(u'-');
  if (hyphen < 0) {
    amount += u'-';
  } else {
    const QString rest = amount.mid(hyphen + 1);
    // Only the first hyphen separates; later ones are dropped, so "1-2-3" becomes "1-23".
    amount = amount.left(hyphen + 1) + QString(rest).remove(u'-');
  }
  if (amount.startsWith(u'-')) amount.prepend(u'0');

  hyphen = amount.indexOf(u'-');
  const qsizetype afterHyphen = amount.size() - hyphen - 1;
  if (afterHyphen == 0)
    amount += QStringLiteral("00");
  else if (afterHyphen == 1)
    amount += u'0';
  else if (afterHyphen > 2)
    amount.truncate(hyphen + 3);

  if (hyphen > kMaxRubleDigits) {
    amount.remove(0, hyphen - kMaxRubleDigits);
    hyphen = kMaxRubleDigits;
  }

  const std::optional<qint64> kopeckValue = plainNumber(amount.mid(hyphen + 1, 2));
  std::optional<qint64> lowValue;
  std::optional<qint64> highValue;
  if (hyphen > kGroupDigits) {
    // For 1234567890 rubles, low takes the last nine digits, 234567890, and high the remaining 1.
    lowValue = plainNumber(amount.mid(hyphen - kGroupDigits, kGroupDigits));
    highValue = plainNumber(amount.left(hyphen - kGroupDigits));
  } else {
    lowValue = plainNumber(amount.left(hyphen));
    highValue = 0;
  }
  // One unreadable part zeroes the whole amount, text included, so no partial sum is worded.
  if (!kopeckValue || !lowValue || !highValue) {
    amount = QStringLiteral("0-00");
    kopecks = 0;
    low = 0;
    high = 0;
    return;
  }
  kopecks = static_cast<quint8>(*kopeckValue);
  low = static_cast<qint32>(*lowValue);
  high = static_cast<qint32>(*highValue);
}

QString Sum_Propisyu(QString& amount, const shell::MessageTable& messages) {
  quint8 kopecks = 0;
  qint32 low = 0;
  qint32 high = 0;
  Oshibka(amount, kopecks, low, high);
  const QString kopeckDigits = QStringLiteral("%1").arg(kopecks, 2, 10, QLatin1Char('0'));

  QString words;
  if (low == 0 && high == 0) {
    // Zero rubles take one ready phrase instead of groups; the kopecks still follow it.
    words = messages.mess(kPrintformPage, kZeroAmount);
  } else {
    // Groups run from the lowest up, matching the order of `forms`: 1234567890 gives 890, 567,
    // 234, 1, 0, 0.
    const std::array<int, 6> groups = {low % 1000,  (low / 1000) % 1000,  low / 1000000,
                                       high % 1000, (high / 1000) % 1000, high / 1000000};
    const std::array<Forms, 6> forms = {formsFrom(messages, kRubleForms),
                                        formsFrom(messages, kThousandForms),
                                        formsFrom(messages, kMillionForms),
                                        formsFrom(messages, kMilliardForms),
                                        trillionForms(),
                                        billionForms()};
    for (std::size_t i = 0; i < groups.size(); ++i) {
      // An empty group of thousands and above is left out; the rubles never are.
      if (i > 0 && groups[i] == 0) continue;
      // Prepending puts the highest group first in the text. Index 1 is the thousands, the one
      // group with feminine units.
      words.prepend(groupWords(groups[i], forms[i], i == 1, messages));
    }
  }

  const Forms kopeckForms = formsFrom(messages, kKopeckForms);
  QString kopeckWord;
  // Values 5 to 20 are caught first because 11 to 14 would get the wrong form by their last digit:
  // 12 takes the third form, 22 the second.
  if (kopecks >= 5 && kopecks <= 20) {
    kopeckWord = kopeckForms.many;
  } else {
    const QChar last = kopeckDigits[1];
    if (last == u'1')
      kopeckWord = kopeckForms.one;
    else if (last >= u'2' && last <= u'4')
      kopeckWord = kopeckForms.few;
    else
      kopeckWord = kopeckForms.many;
  }
  return words + u' ' + kopeckDigits + kopeckWord;
}

AmountTexts amountTexts(shell::Currency value, const shell::MessageTable& messages) {
  // The sign comes off before the hyphenated text is built and returns as a prefix on each
  // finished text.
  const bool negative = value.units() < 0;
  if (negative) value = -value;
  // The exact amount with a point, trailing zeros dropped ("1234.5", "1500").
  const QString figures = value.toString();
  const qsizetype point = figures.indexOf(u'.');

  AmountTexts texts;
  QString amount;
  if (point >= 0) {
    const QString rubles = figures.left(point);
    // Pads or cuts to two digits without rounding: "5" becomes "50" and "129" becomes "12".
    const QString kopecks = figures.mid(point + 1).leftJustified(2, u'0', true);
    texts.sumZ = rubles + messages.mess(kPrintformPage, 59) + kopecks + messages.mess(kPrintformPage, 60);
    // The whole fraction can go in, as Oshibka() does the same padding and cutting.
    amount = rubles + u'-' + figures.mid(point + 1);
    texts.sumZR = texts.sumZ;
  } else {
    texts.sumZ = figures + QStringLiteral(" руб.");
    texts.sumZR = figures + messages.mess(kPrintformPage, 59);
    // Without a hyphen Oshibka() adds "-00", so whole amounts are still worded with 00 kopecks.
    amount = figures;
  }

  // Trimmed so that the first character is a letter to capitalise, not a blank.
  QString words = Sum_Propisyu(amount, messages).trimmed();
  if (negative) {
    texts.sumZ.prepend(u'-');
    texts.sumZR.prepend(u'-');
    words.prepend(QStringLiteral("минус "));
  }
  // Done after the minus prefix, so a negative amount has its capital on that word.
  if (!words.isEmpty()) words[0] = words[0].toUpper();
  texts.sumProp = words;
  return texts;
}

}  // namespace reports

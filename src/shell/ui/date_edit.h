// TDateEdit: a date field that shows its date as "DD.MM.YYYY" and may be emptied.
#pragma once

#include <QDate>
#include <QLineEdit>

namespace shell {

// The journals' period fields. Their text is what the listings read; the
// operator may type another date or empty the field. The language files give
// it no line.
class TDateEdit : public QLineEdit {
 public:
  TDateEdit();

  void setDate(const QDate& date);
  // The date the text names; an invalid date for an empty or wrong text.
  QDate date() const;
};

}  // namespace shell

#include "sale/vle_list.h"

#include "shell/shared_routines.h"

namespace sale {

VleList::VleList()
    : VLE{QStringLiteral("Firm1="),
          QStringLiteral("Namefirm1="),
          QStringLiteral("sklad1="),
          QStringLiteral("Namesklad1="),
          QString(),
          QString(),
          QString(),
          QString(),
          QStringLiteral("pokup="),
          QStringLiteral("Namepokup=")} {}

QString VleList::vleValue(int row) const {
  if (row < 0 || row >= VLE.size()) return {};
  return shell::GetValNameP(VLE.at(row));
}

void VleList::setVle(int row, const QString& name, const QString& value) {
  while (VLE.size() <= row) VLE.append(QString());
  VLE[row] = name + u'=' + value;
}

}  // namespace sale

/*
 * Turns a freshly read posted mark into a state and the state into the Russian text for the
 * operator. Nothing here reads the journal: the caller passes in the mark and the document number,
 * and elsewhereText picks one of the three wordings.
 */
#include "shell/posted_elsewhere.h"

namespace shell {

ElsewhereState elsewhereState(std::optional<int> postedMark) {
  if (!postedMark) return ElsewhereState::Deleted;
  if (*postedMark == 0) return ElsewhereState::Unposted;
  if (*postedMark == 1) return ElsewhereState::Posted;
  // Values other than 0 and 1 all end here too, not only 2.
  return ElsewhereState::Deleted;  // the journal's 2: deleted there
}

QString postedElsewhereText(const QString& number) {
  return QStringLiteral("Документ № ") + number +
         QStringLiteral(
             " уже проведён на другом рабочем месте. Здесь ничего не записано; повторно документ не "
             "проводится.");
}

QString postingElsewhereText(const QString& number) {
  return QStringLiteral("Документ № ") + number +
         QStringLiteral(
             " в это же время проводится (или уже проведён) на другом рабочем месте. Здесь ничего не "
             "записано; повторите команду, чтобы увидеть, чем закончилось проведение.");
}

QString elsewhereText(ElsewhereState state, const QString& number) {
  switch (state) {
    case ElsewhereState::Posted:
      return postedElsewhereText(number);
    case ElsewhereState::Unposted:
      return postingElsewhereText(number);
    case ElsewhereState::Deleted:
      // Leaves the switch for the deletion text below, which is therefore also the fallback.
      break;
  }
  return QStringLiteral("Документ № ") + number +
         QStringLiteral(" удалён на другом рабочем месте. Здесь ничего не записано; документ не проводится.");
}

}  // namespace shell

// What a desk is told when another desk posted, or is posting, the document it was posting itself.
#pragma once

#include <QString>
#include <optional>

namespace shell {

// The document as another desk left it, read afresh after a claim found no
// unposted row or met that desk's update.
enum class ElsewhereState {
  Unposted,  // still unposted: another desk is saving or posting it now
  Posted,    // another desk posted it
  Deleted,   // deleted, or gone from the journal
};

// The journal's posted mark (FREG1) read afresh: none when the row is gone.
ElsewhereState elsewhereState(std::optional<int> postedMark);

// "Документ № … уже проведён на другом рабочем месте. …": nothing was
// written here, and the document is not posted again.
QString postedElsewhereText(const QString& number);
// The other desk's posting of it is still in flight (or has just ended):
// nothing was written here; repeating the command shows what became of it.
QString postingElsewhereText(const QString& number);
// The text for `state`: posted, being posted, or deleted on another desk.
QString elsewhereText(ElsewhereState state, const QString& number);

}  // namespace shell

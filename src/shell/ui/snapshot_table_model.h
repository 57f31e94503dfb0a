// SnapshotTableModel: a grid's model over a document's lines that tells its view only the lines that changed.
#pragma once

#include <QAbstractTableModel>
#include <algorithm>
#include <vector>

namespace shell {

// The model keeps the lines as the view last heard of them (their texts
// shared with the document's, so the copy costs no text). A refresh compares
// them with the document's lines now: the equal head and tail are left
// alone, the lines between them changed in place are repainted, and only the
// lines added or removed are inserted or removed. A refresh that finds
// nothing changed tells the view nothing, so a grid repaints once a scan,
// however often the window refreshes it.
class SnapshotTableModel : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;

 protected:
  // Lines hold their texts in `cells`. True when any line changed.
  template <class Line>
  bool refreshSnapshot(std::vector<Line>& shown, const std::vector<Line>& now) {
    const size_t before = shown.size();
    const size_t after = now.size();
    const size_t common = std::min(before, after);
    size_t head = 0;
    while (head < common && sameCells(shown[head].cells, now[head].cells)) ++head;
    size_t tail = 0;
    while (tail < common - head && sameCells(shown[before - 1 - tail].cells, now[after - 1 - tail].cells)) ++tail;
    const int first = static_cast<int>(head);
    const int changed = static_cast<int>(common - head - tail);
    const auto at = [first, changed](auto& lines) { return lines.begin() + first + changed; };
    // The lines changed in place are told first: a view skips a change told while the layout that follows rows
    // inserted or removed is pending, and a grid that repaints only from appended lines down would keep the old
    // texts of the lines above them on screen.
    std::copy(now.begin() + first, now.begin() + first + changed, shown.begin() + first);
    if (changed > 0) emit dataChanged(index(first, 0), index(first + changed - 1, columnCount() - 1));
    if (after > before) {
      const int added = static_cast<int>(after - before);
      beginInsertRows({}, first + changed, first + changed + added - 1);
      shown.insert(at(shown), at(now), at(now) + added);
      endInsertRows();
    } else if (after < before) {
      const int removed = static_cast<int>(before - after);
      beginRemoveRows({}, first + changed, first + changed + removed - 1);
      shown.erase(at(shown), at(shown) + removed);
      endRemoveRows();
    }
    return changed > 0 || after != before;
  }

 private:
  // Texts that share their data are equal without a look at them: most
  // cells of a line not touched since it was last shown.
  template <class Cells>
  static bool sameCells(const Cells& a, const Cells& b) {
    for (size_t c = 0; c < a.size(); ++c) {
      const auto& x = a[c];
      const auto& y = b[c];
      if (x.constData() == y.constData() && x.size() == y.size()) continue;
      if (x != y) return false;
    }
    return true;
  }
};

}  // namespace shell

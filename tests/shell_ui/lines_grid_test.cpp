// A line grid over a snapshot model: the lines a refresh changes are repainted, also when lines are appended at once.
#include "shell/ui/lines_grid.h"
#include "shell/ui/snapshot_table_model.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <array>
#include <vector>

namespace {

struct Line {
  std::array<QString, 2> cells;
};

class LinesModel : public shell::SnapshotTableModel {
 public:
  std::vector<Line> document;

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
  }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 2; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole) return {};
    return shown_[static_cast<size_t>(index.row())].cells[static_cast<size_t>(index.column())];
  }
  void refresh() { refreshSnapshot(shown_, document); }

 private:
  std::vector<Line> shown_;
};

class PaintedRegion : public QObject {
 public:
  QRegion region;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(event)->region();
    return false;
  }
};

void settle() {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < 300) QCoreApplication::processEvents();
}

std::vector<Line> lines(std::initializer_list<const char*> names) {
  std::vector<Line> out;
  for (const char* name : names) out.push_back(Line{{QString::fromUtf8(name), QStringLiteral("1")}});
  return out;
}

// The purchase file's lines replace the receipt's two and add a third: the
// two replaced lines must not keep their old texts on screen.
TEST(LinesGrid, RepaintsLinesChangedAlongWithLinesAppended) {
  struct Case {
    std::vector<Line> before, after;
  };
  const Case cases[] = {
      {lines({"Чай", "Кофе"}), lines({"Молоко", "Хлеб", "Сыр"})},
      {lines({"Чай", "Кофе", "Сахар"}), lines({"Молоко", "Хлеб"})},
  };
  for (const Case& c : cases) {
    LinesModel model;
    model.document = c.before;
    model.refresh();
    shell::LinesGrid grid;
    grid.setModel(&model);
    grid.resize(400, 300);
    grid.show();
    settle();
    PaintedRegion painted;
    grid.viewport()->installEventFilter(&painted);
    model.document = c.after;
    model.refresh();
    settle();
    EXPECT_EQ(model.index(0, 0).data().toString(), c.after[0].cells[0]);
    EXPECT_TRUE(painted.region.contains(grid.visualRect(model.index(0, 0))))
        << "first line not repainted; painted " << painted.region.boundingRect().y() << " down";
  }
}

}  // namespace

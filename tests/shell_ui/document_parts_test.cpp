// The parts the document windows share: the entry keys' queue and the line grid's model over live lines.
#include "shell/ui/document_keys.h"
#include "shell/ui/lines_table_model.h"

#include <gtest/gtest.h>
#include <QStringList>
#include <utility>
#include <vector>

namespace {

TEST(KeyQueue, AKeyArrivingWhileOneIsHandledWaitsItsTurn) {
  shell::KeyQueue queue;
  QStringList handled;
  std::function<void(const shell::KeyQueue::Key&)> handle = [&](const shell::KeyQueue::Key& key) {
    handled << key.text + QStringLiteral("<");
    // The first key lets the window system run, and two more keys come in meanwhile.
    if (key.text == QStringLiteral("a")) {
      queue.handle({Qt::Key_B, Qt::NoModifier, QStringLiteral("b")}, handle);
      queue.handle({Qt::Key_C, Qt::NoModifier, QStringLiteral("c")}, handle);
    }
    handled << key.text + QStringLiteral(">");
  };
  queue.handle({Qt::Key_A, Qt::NoModifier, QStringLiteral("a")}, handle);
  EXPECT_EQ(handled, (QStringList{"a<", "a>", "b<", "b>", "c<", "c>"}));
  // Emptied, the queue handles the next key at once.
  handled.clear();
  queue.handle({Qt::Key_D, Qt::NoModifier, QStringLiteral("d")}, handle);
  EXPECT_EQ(handled, (QStringList{"d<", "d>"}));
}

// Two columns over a list of texts, the second one typed into while `open`.
class LiveLines : public shell::LinesTableModel {
 public:
  explicit LiveLines(std::vector<QString>& lines)
      : LinesTableModel(2, {1}, static_cast<int>(lines.size())), lines_(lines) {}
  bool open = true;
  using LinesTableModel::appendLines;
  using LinesTableModel::removeLines;
  using LinesTableModel::repaintLines;
  using LinesTableModel::resetLines;

 protected:
  int lineCount() const override { return static_cast<int>(lines_.size()); }
  QString text(int row, int column) const override { return column == 0 ? lines_[row] : QStringLiteral("x"); }
  bool editing() const override { return open; }

 private:
  std::vector<QString>& lines_;
};

struct Told {
  std::vector<std::pair<int, int>> inserted, removed, changed;
  int resets = 0;
  explicit Told(QAbstractItemModel& model) {
    QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                     [this](const QModelIndex&, int first, int last) { inserted.emplace_back(first, last); });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
                     [this](const QModelIndex&, int first, int last) { removed.emplace_back(first, last); });
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [this](const QModelIndex& from, const QModelIndex& to) {
      EXPECT_EQ(from.column(), 0);
      EXPECT_EQ(to.column(), 1);
      changed.emplace_back(from.row(), to.row());
    });
    QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { ++resets; });
  }
};

TEST(LinesTableModel, TheViewHearsOfLinesOnlyWhenTold) {
  std::vector<QString> lines{QStringLiteral("one")};
  LiveLines model(lines);
  Told told(model);
  EXPECT_EQ(model.rowCount(), 1);
  EXPECT_EQ(model.columnCount(), 2);

  lines.push_back(QStringLiteral("two"));
  lines.push_back(QStringLiteral("three"));
  EXPECT_EQ(model.rowCount(), 1);  // not told yet
  EXPECT_TRUE(model.appendLines(3));
  EXPECT_FALSE(model.appendLines(3));
  EXPECT_EQ(told.inserted, (std::vector<std::pair<int, int>>{{1, 2}}));
  EXPECT_EQ(model.data(model.index(2, 0)).toString(), QStringLiteral("three"));

  // A line gone before the view is told shows nothing rather than reading past the lines.
  lines.pop_back();
  EXPECT_FALSE(model.data(model.index(2, 0)).isValid());
  model.removeLines(3);  // not fewer: nothing told
  model.removeLines(2);
  EXPECT_EQ(told.removed, (std::vector<std::pair<int, int>>{{2, 2}}));
  EXPECT_EQ(model.rowCount(), 2);

  model.repaintLines(0, -1);  // none
  model.repaintLines(1, 1);
  EXPECT_EQ(told.changed, (std::vector<std::pair<int, int>>{{1, 1}}));

  lines.clear();
  model.resetLines(0);
  EXPECT_EQ(told.resets, 1);
  EXPECT_EQ(model.rowCount(), 0);
}

TEST(LinesTableModel, OnlyTheGivenColumnsTakeTypingAndOnlyWhileOpen) {
  std::vector<QString> lines{QStringLiteral("one")};
  LiveLines model(lines);
  EXPECT_FALSE(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsEditable));
  EXPECT_TRUE(model.flags(model.index(0, 1)).testFlag(Qt::ItemIsEditable));
  model.open = false;
  EXPECT_FALSE(model.flags(model.index(0, 1)).testFlag(Qt::ItemIsEditable));
  EXPECT_EQ(model.data(model.index(0, 1), Qt::EditRole).toString(), QStringLiteral("x"));
  EXPECT_FALSE(model.data(model.index(0, 1), Qt::ToolTipRole).isValid());
}

}  // namespace

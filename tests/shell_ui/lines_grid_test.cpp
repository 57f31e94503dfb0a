// A line grid over a snapshot model: the lines a refresh changes are repainted, also when lines are appended at once.
#include "shell/ui/lines_grid.h"
#include "shell/ui/snapshot_table_model.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <algorithm>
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

// The grid paints its plain cells and its lines itself: pixel for pixel as
// a table view and its style paint them, selected or not, aligned any way,
// elided when too wide (in a high row too, where a text has nowhere to
// wrap), and a text that wraps in a high row left to the style; a column
// sized to its contents keeps the table's width.
TEST(LinesGrid, PaintsCellsAndLinesAsTheTableDoes) {
  const QStringList texts = {
      QStringLiteral("Молоко 3,2% 1 л"),
      QStringLiteral("Шоколад горький с цельным фундуком и изюмом, плитка 200 г, коробка 20 шт."),
      QStringLiteral("4600000000017"),
      QStringLiteral("12,500   "),
      QString(),
      QStringLiteral("шт"),
  };
  QStandardItemModel model(static_cast<int>(texts.size()), 4);
  const Qt::Alignment alignments[] = {Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignRight | Qt::AlignVCenter,
                                      Qt::AlignHCenter | Qt::AlignTop, Qt::AlignLeft | Qt::AlignVCenter};
  for (int row = 0; row < texts.size(); ++row)
    for (int column = 0; column < 4; ++column) {
      auto* item = new QStandardItem(texts.at((row + column) % texts.size()));
      item->setTextAlignment(alignments[column]);
      model.setItem(row, column, item);
    }
  // In the high row: a name that wraps, and a barcode too wide that has
  // nowhere to wrap.
  model.item(4, 1)->setText(QStringLiteral("46000000000170001"));
  model.item(4, 2)->setText(texts.at(1));
  const auto paint = [&](QTableView& grid) {
    grid.setModel(&model);
    grid.setColumnWidth(0, 260);
    grid.setColumnWidth(1, 90);
    grid.setColumnWidth(2, 140);
    grid.resizeColumnToContents(3);
    grid.setRowHeight(4, 90);
    grid.selectRow(2);
    grid.resize(760, 420);
    return grid.grab().toImage();
  };
  shell::LinesGrid lines;
  const QImage own = paint(lines);
  QTableView table;
  table.setHorizontalHeader(new shell::RowSelectionHeader(&table));
  // Numbers in cells show with the regional separator in both.
  table.setItemDelegate(new shell::RegionalNumberDelegate(&table));
  const QImage style = paint(table);
  EXPECT_EQ(lines.columnWidth(3), table.columnWidth(3));
  ASSERT_EQ(own.size(), style.size());
  int differing = 0;
  for (int y = 0; y < own.height(); ++y)
    for (int x = 0; x < own.width(); ++x)
      if (own.pixel(x, y) != style.pixel(x, y)) ++differing;
  EXPECT_EQ(differing, 0);
  if (differing) {
    own.save(QStringLiteral("lines_grid_own.png"));
    style.save(QStringLiteral("lines_grid_table.png"));
  }
  // Another delegate put in: the table draws the lines again.
  lines.setItemDelegate(new shell::RegionalNumberDelegate(&lines));
  const QImage restored = lines.grab().toImage();
  int restoredDiffering = 0;
  for (int y = 0; y < own.height(); ++y)
    for (int x = 0; x < own.width(); ++x)
      if (restored.pixel(x, y) != style.pixel(x, y)) ++restoredDiffering;
  EXPECT_EQ(restoredDiffering, 0);
  // A window's own delegate built on the plain cells (an editor of its own
  // and the like) draws the lines as the grid's: the table draws none again.
  class OwnCells : public shell::PlainCellDelegate {
   public:
    explicit OwnCells(QObject* parent) : shell::PlainCellDelegate(parent, true) {}
  };
  lines.setItemDelegate(new OwnCells(&lines));
  const QImage own2 = lines.grab().toImage();
  int ownDiffering = 0;
  for (int y = 0; y < own.height(); ++y)
    for (int x = 0; x < own.width(); ++x)
      if (own2.pixel(x, y) != style.pixel(x, y)) ++ownDiffering;
  EXPECT_EQ(ownDiffering, 0);
  EXPECT_FALSE(lines.showGrid());
}

// A field that paints its own corners shows as a plain one over a window of
// any colour and inside a group box, in a base colour of its own too; its
// text changed, nothing under it is painted again.
TEST(LinesGrid, AFieldPaintingItsOwnCornersLooksPlainAndLeavesWhatIsUnderItUnpainted) {
  QWidget window;
  window.setGeometry(200, 200, 460, 190);
  QPalette tinted = window.palette();
  tinted.setColor(QPalette::Window, QColor(198, 209, 197));
  window.setPalette(tinted);
  window.setAutoFillBackground(true);
  auto* box = new QGroupBox(QStringLiteral("Ввод/Редактирование"), &window);
  box->setGeometry(0, 70, 460, 110);
  for (QWidget* under : {&window, static_cast<QWidget*>(box)}) {
    const int top = under == &window ? 10 : 40;
    auto* plain = new QLineEdit(under);
    plain->setGeometry(10, top, 180, 36);
    auto* own = new QLineEdit(under);
    own->setGeometry(220, top, 180, 36);
    shell::paintsOwnCorners(own);
    for (QLineEdit* field : {plain, own}) {
      field->setFocusPolicy(Qt::NoFocus);  // no focus ring on one of them
      field->show();
    }
    const auto differing = [&] {
      settle();
      const QImage shown = QGuiApplication::primaryScreen()->grabWindow(window.winId()).toImage();
      const QPoint at = plain->mapTo(&window, QPoint());
      const QPoint ownAt = own->mapTo(&window, QPoint());
      int count = 0;
      for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 180; ++x)
          if (shown.pixel(at.x() + x, at.y() + y) != shown.pixel(ownAt.x() + x, ownAt.y() + y)) ++count;
      return count;
    };
    window.show();
    EXPECT_EQ(differing(), 0);
    for (QLineEdit* field : {plain, own}) {
      QPalette base = field->palette();
      base.setColor(QPalette::Base, QColor(0x00, 0x80, 0x80));
      field->setPalette(base);
    }
    EXPECT_EQ(differing(), 0);

    PaintedRegion painted;
    under->installEventFilter(&painted);
    own->setText(QStringLiteral("4600000000017"));
    settle();
    EXPECT_FALSE(painted.region.intersects(own->geometry()));
    painted.region = QRegion();
    plain->setText(QStringLiteral("4600000000017"));
    settle();
    EXPECT_TRUE(painted.region.intersects(plain->geometry())) << "a plain field has what is under it painted again";
    under->removeEventFilter(&painted);
  }
}

// Lines appended one by one to a long list: the scroll bar repaints a
// little about its slider, never the whole bar, and shows what a plain
// scroll bar shows.
TEST(LinesGrid, ScrollBarRepaintsAboutItsSlider) {
  QWidget host;
  host.setGeometry(200, 200, 60, 320);  // away from the pointer, which lights what it is over
  auto* steady = new shell::SteadyScrollBar(Qt::Vertical, &host);
  steady->setGeometry(0, 0, 16, 300);
  auto* plain = new QScrollBar(Qt::Vertical, &host);
  plain->setGeometry(30, 0, 16, 300);
  host.show();
  settle();
  PaintedRegion painted;
  steady->installEventFilter(&painted);
  int tallest = 0;
  for (int lines = 20; lines <= 120; ++lines) {
    painted.region = {};
    steady->setRange(0, lines);
    steady->setValue(lines);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    // The first step leaves the top: the bar is repainted whole for that.
    if (lines > 20) tallest = std::max(tallest, painted.region.boundingRect().height());
  }
  EXPECT_GT(tallest, 0);
  EXPECT_LT(tallest, 96);
  plain->setRange(0, 120);
  plain->setValue(120);
  settle();
  const QImage shown = QGuiApplication::primaryScreen()->grabWindow(host.winId()).toImage();
  ASSERT_FALSE(shown.isNull());
  int differing = 0;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 16; ++x)
      if (shown.pixel(x, y) != shown.pixel(30 + x, y)) ++differing;
  EXPECT_EQ(differing, 0);
  // Nothing left behind by the partial repaints: the same as painted whole.
  steady->update();
  settle();
  const QImage whole = QGuiApplication::primaryScreen()->grabWindow(host.winId()).toImage();
  int stale = 0;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 16; ++x)
      if (shown.pixel(x, y) != whole.pixel(x, y)) ++stale;
  EXPECT_EQ(stale, 0);
}

}  // namespace

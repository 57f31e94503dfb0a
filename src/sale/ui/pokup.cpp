/*
 * Mirrors the sale in a window for the buyer, as a grid of lines above the total and a picture.
 * The constructor builds the parts once; layOut then sizes, places, empties and shows the window
 * for a new sale. showSale copies the document into the grid, and selectRow and fitColumns work on
 * what it copied. The document's row 0 is not a sale line, so document row 1 is grid row 0.
 */
#include "sale/ui/pokup.h"

#include "sale/sale_document.h"
#include "sale/ui/desk_window_parts.h"
#include "shell/number_text.h"
#include "shell/program_folder.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScreen>
#include <QTableWidget>
#include <algorithm>
#include <array>

namespace sale {

namespace {

// The sale's columns the buyer sees, in order; the purchase price and sum,
// the warehouse and the marking code never reach the buyer's screen.
constexpr std::array kBuyerColumns = {ColNumber, ColGoods, ColName,  ColUnit,     ColPacks,   ColQuantity,
                                      ColPrice,  ColSum,   ColCodes, ColPackSize, ColDiscount};
// An index into kBuyerColumns counted from 0: 9 is ColPackSize, 10 is ColDiscount. A column
// inserted before them must raise it, or a column meant for the buyer gets hidden.
constexpr int kHiddenFrom = 9;  // "Кол.в уп." and "Скидка" are kept but not shown

constexpr int kDesignWidth = 800;
constexpr int kDesignHeight = 600;
constexpr int kTotalHeight = 110;
constexpr int kPanelHeight = 120;

}  // namespace

Tf_pokup::Tf_pokup(const shell::FormEnvironment& environment, QWidget* parent) : FormBase(environment, parent) {
  setWindowTitle(QStringLiteral("Дисплей покупателя"));
  setWindowFlag(Qt::Tool);

  StringGrid2 = add<QTableWidget>(QStringLiteral("StringGrid2"));
  e_sum_r = add<shell::TEdit>(QStringLiteral("e_sum_r"));
  Panel1 = add<shell::TPanel>(QStringLiteral("Panel1"));
  Image1 = addTo<PictureBox>(Panel1, QStringLiteral("Image1"), PictureBox::Fit::Stretch);

  QStringList titles;
  for (const Column column : kBuyerColumns) titles << SaleDocument::columnTitles().at(column);
  StringGrid2->setColumnCount(static_cast<int>(titles.size()));
  StringGrid2->setHorizontalHeaderLabels(titles);
  for (int column = kHiddenFrom; column < StringGrid2->columnCount(); ++column)
    StringGrid2->setColumnHidden(column, true);
  StringGrid2->verticalHeader()->hide();
  StringGrid2->verticalHeader()->setMinimumSectionSize(1);
  StringGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
  StringGrid2->setSelectionMode(QAbstractItemView::SingleSelection);
  StringGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
  QFont gridFont(QStringLiteral("Arial"));
  gridFont.setBold(true);
  StringGrid2->setFont(gridFont);

  QFont totalFont(QStringLiteral("Arial Narrow"));
  totalFont.setPixelSize(91);
  totalFont.setBold(true);
  e_sum_r->setFont(totalFont);
  e_sum_r->setAlignment(Qt::AlignCenter);
  e_sum_r->setReadOnly(true);
  e_sum_r->setFocusPolicy(Qt::NoFocus);
  QPalette palette = e_sum_r->palette();
  palette.setColor(QPalette::Text, QColor(0, 128, 0));
  e_sum_r->setPalette(palette);
  // arrange reads the heights of the total and the panel back from the widgets, so both are
  // resized before it is called.
  e_sum_r->resize(kDesignWidth, kTotalHeight);

  auto* panelLayout = new QHBoxLayout(Panel1);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  panelLayout->addWidget(Image1);
  Panel1->resize(kDesignWidth, kPanelHeight);

  arrange(kDesignWidth, kDesignHeight);
  resize(kDesignWidth, kDesignHeight);
  created();
}

// The parts one above the other, the total and the picture at the bottom.
void Tf_pokup::arrange(int width, int height) {
  const int partWidth = width - 5;
  // At 800 by 600 the grid gets 600 - 110 - 120 = 370 pixels, the total starts at 370 and the
  // picture at 480; a change of window height goes wholly to the grid.
  const int gridHeight = height - e_sum_r->height() - Panel1->height();
  StringGrid2->setGeometry(0, 0, partWidth, gridHeight);
  e_sum_r->setGeometry(0, gridHeight, partWidth, e_sum_r->height());
  Panel1->setGeometry(0, height - Panel1->height(), partWidth, Panel1->height());
}

QPoint customerDisplayOrigin(const QRect& primary, const QList<QRect>& screens, const QSize& size) {
  // The first column past the screen: 1920 for a primary at x 0 that is 1920 wide. QRect::right()
  // would give 1919, still on the primary.
  const QPoint beside(primary.x() + primary.width(), primary.y());
  const QRect* other = nullptr;
  for (const QRect& screen : screens) {
    if (screen == primary) continue;
    if (screen.contains(beside)) return beside;
    // The first other screen is kept as a fallback and the loop goes on, because a later one may
    // contain the point beside the primary and wins.
    if (!other) other = &screen;
  }
  if (other) return other->topLeft();
  // A window 800 wide on a 1920 wide screen at x 0 opens at 1120; one wider than the screen starts
  // at its left edge.
  return {std::max(primary.left(), primary.x() + primary.width() - size.width()), primary.top()};
}

void Tf_pokup::layOut(const shell::Settings& settings) {
  const QScreen* primary = QGuiApplication::primaryScreen();
  QList<QRect> screens;
  for (const QScreen* screen : QGuiApplication::screens()) screens << screen->geometry();
  layOut(settings, primary ? primary->geometry() : QRect(), screens);
}

void Tf_pokup::layOut(const shell::Settings& settings, const QRect& primary, const QList<QRect>& screens) {
  resize(settings.w_pokup, settings.h_pokup);
  arrange(settings.w_pokup, settings.h_pokup);
  move(customerDisplayOrigin(primary, screens, frameGeometry().size()));
  StringGrid2->setRowCount(0);
  StringGrid2->verticalHeader()->setDefaultSectionSize(settings.sefont1 + 5);
  e_sum_r->clear();
  show();
  // The window's frame is known once it is shown: on one screen its right
  // edge is placed with it.
  if (const QPoint framed = customerDisplayOrigin(primary, screens, frameGeometry().size()); framed != pos())
    move(framed);
  Image1->load(shell::resolveProgramPath(settings.freclama));
  if (backToSale) backToSale();
}

void Tf_pokup::showSale(const SaleDocument& document, const QString& total) {
  const int lines = document.rowCount() - 1;
  StringGrid2->setRowCount(lines);
  for (int row = 1; row <= lines; ++row)
    for (int column = 0; column < static_cast<int>(kBuyerColumns.size()); ++column) {
      const QString text = shell::shownNumber(document.cell(row, kBuyerColumns.at(static_cast<size_t>(column))));
      // Items left from the previous copy are reused; a new one is made where the cell has none,
      // and the table then owns it.
      if (QTableWidgetItem* item = StringGrid2->item(row - 1, column))
        item->setText(text);
      else
        StringGrid2->setItem(row - 1, column, new QTableWidgetItem(text));
    }
  e_sum_r->setText(shell::shownNumber(total));
}

void Tf_pokup::selectRow(int saleRow) {
  // The bound is the grid's own row count, so a line not yet copied by showSale is ignored and the
  // selection stays as it was.
  if (saleRow < 1 || saleRow > StringGrid2->rowCount()) return;
  StringGrid2->selectRow(saleRow - 1);
}

void Tf_pokup::fitColumns() { StringGrid2->resizeColumnsToContents(); }

}  // namespace sale

// Tf_pokup, "Дисплей покупателя": the customer display on a second monitor: the sale's lines, its total, a picture.
#pragma once

#include "shell/settings.h"
#include "shell/ui/form_base.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <functional>

class QTableWidget;

namespace sale {

class PictureBox;
class SaleDocument;

// Where the customer display opens: just right of the primary screen, on
// the monitor that extends it there. A desk whose other monitor stands
// elsewhere gets it at that monitor's top left corner; a desk with one
// screen gets it at the top right corner of that screen, over the sale
// window's right part, instead of outside everything the desk shows.
QPoint customerDisplayOrigin(const QRect& primary, const QList<QRect>& screens, const QSize& size);

// The buyer's view of the sale: a copy of the sale's lines without the
// purchase prices, the total in large green type and an advertising picture.
// The sale window lays it out at each new sale and copies the lines at
// each total.
class Tf_pokup : public shell::FormBase {
  Q_OBJECT

 public:
  explicit Tf_pokup(const shell::FormEnvironment& environment = {}, QWidget* parent = nullptr);

  QTableWidget* StringGrid2 = nullptr;
  shell::TEdit* e_sum_r = nullptr;
  shell::TPanel* Panel1 = nullptr;
  PictureBox* Image1 = nullptr;

  // Gives the focus back to the sale window once the display is shown.
  std::function<void()> backToSale;

  // The new sale's layout: at customerDisplayOrigin on the desk's screens,
  // `w_pokup` by `h_pokup`, the grid's rows `sefont1` + 5 high, grid and
  // total emptied, shown with the picture `freclama`. A missing or
  // unreadable picture leaves the panel empty.
  void layOut(const shell::Settings& settings);
  void layOut(const shell::Settings& settings, const QRect& primary, const QList<QRect>& screens);
  // Itogo's copy: the document's lines in the buyer's columns, and the total.
  void showSale(const SaleDocument& document, const QString& total);
  // The sale grid's row (1 is the first line) selected here too.
  void selectRow(int saleRow);
  // After a line is added: the columns fitted to their texts.
  void fitColumns();

 private:
  void arrange(int width, int height);
};

}  // namespace sale

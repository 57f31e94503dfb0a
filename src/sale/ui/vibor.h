// Tf_vibor, "Выбор товара": the same-barcode chooser, run modally for the sale's scan.
#pragma once

#include "sale/line_adding.h"
#include "shell/ui/form_base.h"

#include <functional>
#include <optional>
#include <vector>

namespace shell {
class ShellServices;
}

namespace sale {

class CandidateListModel;

// "Выбор товара": lists the goods in stock that share the scanned barcode,
// one row per goods item and warehouse. Enter in the grid or a click on a
// cell picks the row under it; Esc or the close box picks none. Either way
// the chooser lets go of the list and hides.
class Tf_vibor : public shell::FormBase {
  Q_OBJECT

 public:
  Tf_vibor(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_vibor() override;

  shell::TDBGrid* DBGrid1 = nullptr;  // Код, Наименование, Цена, Серия, Остаток

  // The chooser of a sale's scan (DeskHooks::choose): placed 20 pixels right
  // of and below the sale window's top-left corner, it waits for the seller
  // and gives back the index of the row picked, none when it was closed.
  // The sale window gets the focus back afterwards.
  std::optional<size_t> chooseForSale(const std::vector<StockCandidate>& rows, QWidget* saleWindow);

  // The list the chooser shows while it is open; empty once it let go.
  const std::vector<StockCandidate>& rows() const;
  // Enter or a click on a cell of this row.
  void pick(int row);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void attach(const std::vector<StockCandidate>& rows);
  void letGo();
  void fitColumns();

  shell::ShellServices& services_;
  CandidateListModel* model_ = nullptr;
  std::optional<size_t> picked_;
};

// DeskHooks::choose for the sale window: the chooser run modally over it.
std::function<std::optional<size_t>(const std::vector<StockCandidate>&)> saleChooser(Tf_vibor& chooser,
                                                                                     QWidget* saleWindow);

}  // namespace sale

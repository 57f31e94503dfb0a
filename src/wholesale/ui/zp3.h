// Tf_zp3, "Заявка": the lines of the general request the stock balances window is collecting.
#pragma once

#include "shell/ui/components.h"
#include "shell/ui/form_base.h"

#include <functional>

class QAbstractItemModel;

namespace wholesale {

// A view with no behaviour of its own: the stock balances window gives it
// its request lines (columns "КОД", "Наименование", "КОЛ."), captions it
// "N-" + the request number, shows and hides it.
class Tf_zp3 : public shell::FormBase {
  Q_OBJECT

 public:
  explicit Tf_zp3(const shell::FormEnvironment& environment = {}, QWidget* parent = nullptr);
  ~Tf_zp3() override;

  shell::TDBGrid* DBGrid1 = nullptr;
  shell::TPanel* DBNavigator1 = nullptr;

  // The lines' owner removes a line when the navigator's delete is pressed.
  using DeleteLine = std::function<void(int row)>;
  void setLines(QAbstractItemModel* lines, DeleteLine deleteLine);
  void showRequest(qint64 number);

  void moveBy(int step);  // navigator: -2 first, -1 prior, 1 next, 2 last
  void deleteCurrent();

 private:
  DeleteLine deleteLine_;
};

}  // namespace wholesale

// Tf_NTusl, "Проведение услуги по кассе и ККМ": the one-off service sold through the cash desk and the register.
#pragma once

#include "catalog/picker_callers.h"
#include "fiscal/fiscal_context.h"
#include "services/oneoff_service.h"
#include "shell/ui/form_base.h"

#include <QPoint>
#include <functional>
#include <optional>

namespace catalog {
class Tf_post;
}
namespace shell {
class ShellServices;
}

namespace services {

struct OneOffNeighbours {
  std::function<catalog::Tf_post*()> buyerPicker;
  std::function<fiscal::FiscalContext()> fiscalContext;
  std::function<QString()> programFolder;
};

struct OneOffDialogs {
  std::function<bool(const QString& text)> askYesNo;
};

class Tf_NTusl : public shell::FormBase {
  Q_OBJECT

 public:
  static constexpr int kBuyerCaller = 40;

  Tf_NTusl(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_NTusl() override;

  shell::TComboBox* ComboBox1 = nullptr;
  shell::TEdit* e_pokup = nullptr;
  shell::TEdit* Edit1 = nullptr;
  shell::TEdit* Edit2 = nullptr;
  shell::TEdit* Edit3 = nullptr;
  shell::TCheckBox* CheckBox1 = nullptr;
  shell::TEdit* Edit4 = nullptr;
  shell::TBitBtn* BitBtn1 = nullptr;
  shell::TBitBtn* BitBtn2 = nullptr;

  OneOffNeighbours neighbours;
  OneOffDialogs dialogs;

  // MenuItem28Click: the main buyer, the variants file read again, the
  // service and price emptied; the window shown.
  void openFromMenu(QPoint mainTopLeft);
  void ComboBox1Enter();
  void e_pokupClick();
  void BitBtn1Click();
  void BitBtn2Click();

  const QString& lastNumber() const { return lastNumber_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  OneOffInput fields() const;

  shell::ShellServices& services_;
  QString lastNumber_;
  std::optional<OneOffInput> lastPosted_;
  catalog::PostCallers::Registration buyerCaller_;
};

}  // namespace services

// Tf_newpost, "Новый контрагент": a buyer or a supplier entered from the counterparty picker.
#pragma once

#include "shell/shell_services.h"
#include "shell/ui/components.h"
#include "shell/ui/form_base.h"

#include <QPoint>
#include <QPointer>
#include <optional>

namespace catalog {

class Tf_post;

// The new-counterparty dialog: a buyer or a supplier entered from the
// counterparty picker's pop-up menu. After storing it puts the picker on the
// new row and brings the picker back, so that one more choice hands the new
// counterparty to the caller that opened the picker.
class Tf_newpost : public shell::FormBase {
  Q_OBJECT

 public:
  enum class Mode { Buyer, Supplier };

  // Joins the picker both ways when one is given.
  Tf_newpost(const shell::FormEnvironment& environment, shell::ShellServices& services, Tf_post* picker = nullptr,
             QWidget* parent = nullptr);

  shell::TLabel* Label1;
  shell::TEdit* Ed1;  // FSHORTNAME
  shell::TLabel* Label2;
  shell::TEdit* Ed2;  // FFULLNAME
  shell::TLabel* Label3;
  shell::TEdit* Ed3;  // FADDRESS
  shell::TLabel* Label4;
  shell::TEdit* Ed4;  // FINN
  shell::TLabel* Label5;
  shell::TEdit* Ed5;  // FKPP
  shell::TLabel* Label6;
  shell::TEdit* Ed6;  // FBIK
  shell::TLabel* Label7;
  shell::TEdit* Ed7;  // FBANK
  shell::TLabel* Label9;
  shell::TEdit* Ed8;  // FCORDEP
  shell::TLabel* Label10;
  shell::TEdit* Ed9;  // FRASDEP
  shell::TLabel* Label11;
  shell::TEdit* Ed10;  // FIPOGRN
  shell::TLabel* Label8;
  shell::TEdit* Ed11;  // FSKIDKA_POKUP, buyers only
  shell::TComboBox* ComboBox1;
  shell::TBitBtn* BitBtn1;

  // The picker's pop-up entries: placed at `topLeft` and shown, not modally.
  // The texts typed the time before stay.
  void showAs(Mode mode, QPoint topLeft);
  Mode mode() const { return mode_; }

  // "Записать": the key of the stored counterparty, nullopt when refused.
  std::optional<qint64> BitBtn1Click();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QChar decimalSeparator() const;

  shell::ShellServices& services_;
  QPointer<Tf_post> picker_;
  Mode mode_ = Mode::Buyer;
};

}  // namespace catalog

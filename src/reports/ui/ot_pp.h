// Tf_ot_pp, "Продажи продавца": the sale lines a seller wrote in a period, of all goods, one item or its total.
#pragma once

#include "reports/period_report.h"
#include "reports/seller_debts.h"
#include "reports/ui/report_rows_model.h"
#include "reports/ui/report_window.h"
#include "shell/ui/date_edit.h"

#include <QPoint>

namespace catalog {
class GoodsListModel;
}

namespace reports {

class Tf_ot_pp : public ReportWindow {
  Q_OBJECT

 public:
  Tf_ot_pp(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_ot_pp() override;

  shell::TComboBox* ComboBox1 = nullptr;
  shell::TDateEdit* DateEdit1 = nullptr;
  shell::TDateEdit* DateEdit2 = nullptr;
  shell::TSpeedButton* SpeedButton2 = nullptr;
  shell::TCheckBox* CheckBox1 = nullptr;
  shell::TCheckBox* CheckBox2 = nullptr;
  shell::TDBGrid* DBGrid1 = nullptr;  // goods
  shell::TDBGrid* DBGrid2 = nullptr;  // sale lines
  shell::TSpeedButton* SpeedButton4 = nullptr;
  shell::TLabel* LabelBusy = nullptr;

  // MenuItem21Click: the log-in list's entries as sellers, both dates today.
  void openFromMenu(QPoint mainTopLeft, const QStringList& users);
  void SpeedButton2Click();  // selection
  void CheckBox1Click();
  void CheckBox2Click();
  QString searchText() const { return search_; }
  catalog::GoodsListModel* goods() const { return goods_; }
  ReportRowsModel* lines() const { return lines_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void boxClicked(shell::TCheckBox* box, shell::TCheckBox* other);
  bool typeAhead(shell::TDBGrid* grid, QKeyEvent* key);
  void findGoods(int column);
  void goodsScrolled(int value);
  void fillLines(const std::vector<SellerLine>& lines);

  catalog::GoodsListModel* goods_ = nullptr;
  ReportRowsModel* lines_ = nullptr;
  QString search_;
};

}  // namespace reports

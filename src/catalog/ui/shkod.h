// Tf_shkod, "Доп. штрих-коды(серийники,артикулы )": the extra barcodes of the goods.
#pragma once

#include "catalog/barcode_store.h"
#include "shell/ui/form_base.h"

#include <QPoint>
#include <functional>

class QPlainTextEdit;
class QStandardItemModel;

namespace shell {
class ShellServices;
}

namespace catalog {

// "Доп. штрих-коды(серийники,артикулы )": extra barcodes of the goods.
class Tf_shkod : public shell::FormBase {
  Q_OBJECT

 public:
  using Question = std::function<bool(const QString& caption, const QString& text)>;
  // A file name from a dialog; empty when the operator cancels.
  using ChooseFile = std::function<QString(bool saving, const QString& defaultName, const QString& filter)>;

  Tf_shkod(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);

  shell::TDBGrid* DBGrid1 = nullptr;
  shell::TEdit* Edit2 = nullptr;
  shell::TSpeedButton* SpeedButton4 = nullptr;
  shell::TLabel* Label1 = nullptr;
  shell::TEdit* Edit3 = nullptr;
  shell::TSpeedButton* SpeedButton5 = nullptr;
  shell::TLabel* Label2 = nullptr;
  shell::TEdit* Edit4 = nullptr;
  shell::TSpeedButton* SpeedButton8 = nullptr;
  shell::TSpeedButton* SpeedButton2 = nullptr;
  shell::TMenuItem* MenuItem5 = nullptr;
  shell::TMenuItem* MenuItem1 = nullptr;
  shell::TMenuItem* MenuItem2 = nullptr;
  shell::TMenuItem* MenuItem3 = nullptr;
  shell::TMenuItem* MenuItem4 = nullptr;
  shell::TMenuItem* MenuItem6 = nullptr;
  shell::TMenuItem* MenuItem7 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;

  // MenuItem3Click of the main menu: change commands for 3 < rights < 11,
  // 50 pixels below the main window's top, every row listed.
  void openFromMenu(int rights, QPoint mainWindowTopLeft);
  // The log-in: below level 4 the deletion and the data-set exchange go.
  void applyRights(int rights);

  // The goods card's opening: its code in Edit3, only its rows listed, the
  // window at `placement`, Edit4 focused for scanning.
  void showForGoods(const QString& code, QPoint placement);

  // addshkod: both checks with their messages, then the row. The list is
  // read again at once while the window shows, else when it next shows.
  bool addshkod(const QString& kod, const QString& shkod);

  void reloadList();
  const std::vector<BarcodeRow>& rows() const { return rows_; }
  bool filtered() const { return filtered_; }

  void Edit4Enter();
  // Enter in Edit2: a scanned code ("!" first) or one longer than 6
  // characters goes to the first row whose barcode begins with it.
  void Edit2Enter();
  void DBGrid1TitleClick(int column);
  void DBGrid1KeyPress(const QString& text, bool escape);
  void SpeedButton4Click();  // filter by barcode
  void SpeedButton5Click();  // filter by code
  void deleteCurrent();
  void check();
  void saveCheck();
  void exportCsv();
  void importCsv();
  void exportBinary();
  void importBinary();

  void setQuestion(Question question) { question_ = std::move(question); }
  void setChooseFile(ChooseFile choose) { chooseFile_ = std::move(choose); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void showDuplicates(const BarcodeDuplicates& found);
  // A control character in a field is said and refused.
  bool refusedText(const QString& label, const QString& text);
  const BarcodeRow* currentRow() const;

  shell::ShellServices& services_;
  BarcodeStore store_;
  BarcodeListQuery query_;
  bool filtered_ = false;
  bool listStale_ = false;  // codes were bound while the window was hidden
  std::vector<BarcodeRow> rows_;
  QStandardItemModel* model_ = nullptr;
  Question question_;
  ChooseFile chooseFile_;
};

}  // namespace catalog

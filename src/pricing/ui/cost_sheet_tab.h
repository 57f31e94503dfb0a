// CostSheetTab: the assembly window's "Калькуляция" tab: products, a product's cost sheet, its price and documents.
#pragma once

#include "pricing/cost_sheet.h"
#include "pricing/cost_sheet_office.h"
#include "shell/shell_services.h"
#include "shell/ui/components.h"

#include <QUrl>
#include <QWidget>
#include <functional>

class QCheckBox;
class QSpinBox;
class QStandardItemModel;
class QTableWidget;

namespace catalog {
class GoodsListModel;
}

namespace stock {

// The tab over the cost sheet's core routines: "Открыть калькуляцию" fills
// the material grid from the product's assembly lines, "В список" a work
// line, "Записать калькуляцию в БД" writes the sheet and the retail price in
// one unit; "Калькуляция" and "Счет-заказ" make the office documents of the
// stored sheet.
class CostSheetTab : public QWidget {
  Q_OBJECT

 public:
  // What the tab asks of the window around it; tests give their own.
  struct Hooks {
    std::function<void(const QString&)> say;
    std::function<bool(const QString& caption, const QString& text)> askOk;
    std::function<QString()> firmName;                // ed_firm
    std::function<QString()> documentNumber;          // ed_num
    std::function<QString()> documentDate;            // ed_date
    std::function<bool(const QUrl&)> openOfficeFile;  // empty: the desktop's application
  };

  CostSheetTab(shell::ShellServices& services, QWidget* parent = nullptr);

  shell::TDBGrid* DBGrid2 = nullptr;             // products
  shell::TDBGrid* DBGrid3 = nullptr;             // the stored sheet
  QTableWidget* sg3 = nullptr;                   // materials, 52 rows
  QTableWidget* sg4 = nullptr;                   // work, 22 rows
  shell::TEdit* Edit3 = nullptr;                 // "Наименование операции"
  shell::TEdit* Edit4 = nullptr;                 // "Стоимость"
  shell::TSpeedButton* SpeedButton9 = nullptr;   // "В список"
  QCheckBox* CheckBox3 = nullptr;                // "в рознице"
  QCheckBox* ChBx_opt = nullptr;                 // "опт"
  QSpinBox* SpinEdit2 = nullptr;                 // markup, %
  shell::TSpeedButton* SpeedButton8 = nullptr;   // "Записать калькуляцию в БД"
  shell::TSpeedButton* SpeedButton14 = nullptr;  // "Калькуляция"
  shell::TSpeedButton* SpeedButton16 = nullptr;  // "Счет-заказ"
  QAction* openAction = nullptr;                 // "Открыть калькуляцию"
  QAction* deleteAction = nullptr;               // "Удалить калькуляцию товара"
  QAction* clearAction = nullptr;                // "Очистить список"

  Hooks hooks;

  // The assembly posting's hook: the product list reopened on `product`, its sheet opened.
  void openFor(int product);
  void openProducts(int locateFid = 0);
  int currentProduct() const;
  bool selectProduct(int fid);

  void openSheet();  // "Открыть калькуляцию"
  void addWork();    // "В список"
  void clearMaterials();
  void deleteSheet();  // "Удалить калькуляцию товара"
  void writeSheet();   // "Записать калькуляцию в БД"
  void optionsClicked();
  // "Калькуляция" / "Счет-заказ"; the file written, empty on failure.
  QString makeDocument(CostSheetForm form);

  CostSheetGrids grids() const;
  CostSheetOptions options() const;
  QString lastOfficeFile() const { return lastOfficeFile_; }

 protected:
  void showEvent(QShowEvent* event) override;  // the product list read on first sight

 private:
  void tell(const QString& text);
  void showStored(int product);
  void setGrids(const CostSheetGrids& grids);

  shell::ShellServices& services_;
  catalog::GoodsListModel* products_ = nullptr;  // SQL_nom
  QStandardItemModel* stored_ = nullptr;         // SQL_calc
  QString lastOfficeFile_;
};

}  // namespace stock

// Tf_obmen, "Загрузка номенклатуры": another store's catalogue CSV file previewed, imported on a connection of its own
// and committed on command.
#pragma once

#include "catalog/catalog_import.h"
#include "shell/shell_services.h"
#include "shell/ui/components.h"
#include "shell/ui/form_base.h"

#include <QPoint>
#include <QString>
#include <functional>
#include <memory>

class QTableWidget;
class QSqlQueryModel;

namespace shell {
class PostingUnit;
}

namespace catalog {

struct ObmenHooks {
  std::function<int()> goodsListWarehouse;  // Tf_spr_nom's SQL_sklFID
  std::function<void()> refreshGoodsList;   // the menu's "Товары"
  std::function<QString()> chooseFile;      // OpenDialog2; empty when cancelled
  std::function<void(const QString& text)> inform;
  // Told the import's progress (lines done of the file's lines); false stops it as the cancel button does.
  std::function<bool(qint64 done, qint64 total)> importProgress;
};

class Tf_obmen : public shell::FormBase {
  Q_OBJECT

 public:
  Tf_obmen(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_obmen() override;

  ObmenHooks hooks;

  shell::TSpeedButton* SpeedButton5;
  shell::TLabel* L_fname;
  shell::TRadioGroup* RadioGroup1;
  QTableWidget* StringGrid1;
  shell::TSpeedButton* SpeedButton9;
  shell::TSpeedButton* SpeedButton4;
  shell::TDBGrid* DBGrid2;
  shell::TSpeedButton* SpeedButton7;

  // The goods list's "Загрузка товаров из CSV файла": placed, the preview emptied, shown.
  void openFromGoodsList(const QPoint& topLeft);
  // Reads the file into the preview; the import is enabled only after a whole read.
  void MyLoadStringGrid(const QString& fileName);
  // The dispatcher's call with today's file: read when it exists.
  void MyLoadStringGrid2(const QString& fileName);
  void SpeedButton5Click();
  void SpeedButton9Click();
  void SpeedButton4Click();

  bool hasPendingRows() const { return unit_ != nullptr; }
  // The preview shows at most this many lines of the file; the import takes them all.
  static constexpr int kPreviewRows = 1000;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void dropPending();
  void showGoods();
  void inform(const QString& text);

  shell::ShellServices& services_;
  QString fileName_;  // the file read whole without a fault; empty until then
  CsvEncoding encoding_ = CsvEncoding::Ansi;
  qint64 lines_ = 0;
  std::unique_ptr<shell::Db> importDb_;
  std::unique_ptr<shell::PostingUnit> unit_;
  CatalogImport import_;
  QSqlQueryModel* goods_;
};

}  // namespace catalog

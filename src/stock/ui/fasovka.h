// Tf_fasovka, "Подготовка наклеек для расфасовки": weight, container and piece labels, and the label-scale uploads.
#pragma once

#include "catalog/goods_list_model.h"
#include "reports/prepared_report.h"
#include "shell/shell_services.h"
#include "shell/ui/components.h"
#include "shell/ui/form_base.h"
#include "stock/scale_uploads.h"

#include <QPoint>
#include <QPointer>
#include <QSpinBox>
#include <functional>

class QStandardItemModel;

namespace reports {
class TemplateEditor;
}
namespace fiscal {
class Devices;
}

namespace stock {

class Tf_fasovka : public shell::FormBase {
  Q_OBJECT

 public:
  // What the window asks of the others; the main window fills them in.
  struct Hooks {
    std::function<QString()> readScale;  // vesi_x with the module of vesi_modul
    // The goods card's commands on the selected goods item (0 for none) and group.
    enum class CardCommand { Add, Change, Copy, ChangeBarcode };
    std::function<void(CardCommand command, int goodsFid, int groupFid)> openCard;
    std::function<void(const QString& goodsCode)> showPicture;  // F7
    std::function<bool(const QString& caption, const QString& text)> confirm;
    // The file of path E (the save dialog); empty when cancelled.
    std::function<QString()> chooseDepartmentFile;
    std::function<bool()> debugSteps;                                        // chbx_otladka
    std::function<fiscal::Devices*()> devices;                               // the driver objects of path D
    std::function<void(const reports::PreparedReport& label)> previewLabel;  // empty: the preview window
  };

  Tf_fasovka(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);

  shell::TDBGrid* DBGrid2;
  shell::TRadioGroup* RadioGroup1;
  shell::TDBGrid* DBGrid1;
  shell::TLabel* Label1;
  shell::TEdit* Edit1;
  shell::TLabel* Label2;
  shell::TEdit* Edit2;
  shell::TLabel* Label3;
  shell::TEdit* Edit3;
  QSpinBox* SpinEdit1;
  shell::TCheckBox* CheckBox2;
  shell::TSpeedButton* SpeedButton1;
  shell::TSpeedButton* SpeedButton2;
  shell::TSpeedButton* SpeedButton7;
  shell::TSpeedButton* SpeedButton8;
  shell::TSpeedButton* SpeedButton9;
  shell::TSpeedButton* SpeedButton3;
  shell::TDBGrid* DBGrid3;
  shell::TGroupBox* GroupBox1;
  shell::TSpeedButton* SpeedButton10;
  shell::TSpeedButton* SpeedButton5;
  shell::TSpeedButton* SpeedButton6;
  shell::TCheckBox* CheckBox1;
  shell::TComboBox* ComboBox1;
  shell::TSpeedButton* SpeedButton11;
  shell::TGroupBox* GroupBox2;
  shell::TSpeedButton* SpeedButton12;
  shell::TSpeedButton* SpeedButton13;
  shell::TMenuItem* m_add;
  shell::TMenuItem* m_edit;
  shell::TMenuItem* MenuItem1;
  shell::TMenuItem* MenuItem2;
  shell::TMenuItem* MenuItem4;
  shell::TMenuItem* MenuItem3;
  shell::TMenuItem* MenuItem5;

  Hooks hooks;

  // MenuItem14Click's part.
  void openFromMenu(const QPoint& mainTopLeft);

  void SpeedButton1Click();  // weight or container label
  void SpeedButton2Click();  // piece label
  void SpeedButton7Click();  // preview
  void SpeedButton8Click();  // print
  void SpeedButton9Click();  // template editor
  void MenuItem3Click();     // delete the selected label
  void MenuItem5Click();     // delete every label
  void Edit1Change();
  // Keypad minus: the scale's weight into Edit1 (from the goods grid for
  // weighed goods only).
  void readScale(bool fromGoodsGrid);
  void groupClicked(int row);
  void goodsClicked(int row);
  void packedClicked(int row);

  // Uploads to label scales (fasovka_uploads.cpp).
  void SpeedButton10Click();  // A
  void SpeedButton5Click();   // B, the listed goods
  void SpeedButton6Click();   // B, every weighed goods item, cleared first
  void MenuItem4Click();      // B, the selected goods item
  void SpeedButton11Click();  // C
  void SpeedButton12Click();  // D
  void SpeedButton13Click();  // E
  void fillDrives();

  // The selected rows' keys; 0 for none.
  int currentGoods() const;
  qint64 currentLabel() const;
  catalog::GoodsListModel* goodsList() const { return goods_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refreshPacked();
  void step(const QString& text);
  bool prepareLabel(reports::PreparedReport* prepared);
  QString message(int number) const;
  // Shows an upload's warnings and closing message, or its failure.
  void runUpload(const std::function<UploadResult()>& upload);

  shell::ShellServices& services_;
  catalog::GoodsListModel* goods_;
  catalog::GroupListModel* groups_;
  QStandardItemModel* packed_;  // the packed list: FID, FKOLVO, FTOVAR, FSHKOD, FCENAR, FSUMR
  QString packedOrder_ = QStringLiteral("FID desc");
  QPointer<reports::TemplateEditor> editor_;
};

}  // namespace stock

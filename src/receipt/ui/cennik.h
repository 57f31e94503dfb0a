// Tf_cennik, "Ценники": gathering goods into a selection list and printing their price tags and labels.
#pragma once

#include "catalog/picker_callers.h"
#include "receipt/price_tags.h"
#include "reports/report.h"
#include "shell/ui/form_base.h"

#include <QAbstractTableModel>
#include <QPoint>
#include <QStandardItemModel>
#include <functional>

class QSpinBox;
class QMenu;

namespace shell {
class ShellServices;
}

namespace receipt {

// The print list as the grid shows it: "Код", "Наименование", "Штрихкод", "R".
class PriceTagListModel : public QAbstractTableModel {
 public:
  explicit PriceTagListModel(pricetags::PriceTagList& list, QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // The grid's titles (its own, or the language file's).
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role = Qt::EditRole) override;
  static QString fieldOf(int column);
  // Tells the grid that the list changed under it.
  void changed();

 private:
  pricetags::PriceTagList& list_;
  QStringList titles_{QStringLiteral("Код"), QStringLiteral("Наименование"), QStringLiteral("Штрихкод"),
                      QStringLiteral("R")};
};

// Where the window's questions and reports end; tests answer them.
struct CennikOutput {
  // An input box: caption, prompt, default; false on Cancel.
  std::function<bool(const QString& caption, const QString& prompt, QString* answer)> ask;
  std::function<void(const reports::PreparedReport& report)> preview;
  std::function<bool(const QString& templatePath, QString* error)> design;
  std::function<QString()> chooseTemplate;          // "Спецвыбор": a file, or empty
  std::function<void(QWidget* window)> chooseFirm;  // the counterparty picker under caller 38
};

class Tf_cennik : public shell::FormBase {
  Q_OBJECT

 public:
  Tf_cennik(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_cennik() override;

  // The common opening of every window that shows the price tags: placed at
  // `place`, the designer closed to rights below 4, the firm and groups read,
  // shown, and the opener's goods ("code  name") appended to the selection
  // list (which `replace` empties first).
  void openWith(const QStringList& items, int rights, const QPoint& place, bool replace = false);
  // The goods of a receipt-type document, as the receipt and posting windows open it.
  void openForDocument(const QString& number, pricetags::DocumentOpener opener, int rights, const QPoint& place);
  // Adds goods by key without showing the window (goods card, size barcodes).
  bool addByCode(const QString& code);
  // The firm chosen in the counterparty picker.
  void setFirm(const QString& firmCode);

  pricetags::PriceTagList& printList() { return list_; }
  QStringList selectionItems() const;
  void appendItems(const QStringList& items);

  shell::TDBGrid* DBGrid2 = nullptr;  // groups
  shell::TCheckListBox* CheckListBox1 = nullptr;
  shell::TDBGrid* DBGrid1 = nullptr;      // the print list
  shell::TCheckBox* CheckBox1 = nullptr;  // "Скрыть список"
  shell::TDBEdit* DBEdit1 = nullptr;      // firmname
  shell::TDBEdit* DBEdit2 = nullptr;      // magname
  shell::TDBEdit* DBEdit3 = nullptr;      // address
  shell::TEdit* Edit3 = nullptr;          // scanner
  shell::TEdit* Edit2 = nullptr;          // goods code
  shell::TSpeedButton* SpeedButton10 = nullptr;
  shell::TRadioGroup* RadioGroup1 = nullptr;
  shell::TSpeedButton* SpeedButton1 = nullptr;  // "Редактор шаблона "
  shell::TSpeedButton* SpeedButton3 = nullptr;  // "Спецвыбор"
  shell::TSpeedButton* SpeedButton9 = nullptr;  // "Повторы"
  QSpinBox* SpinEdit1 = nullptr;
  shell::TSpeedButton* SpeedButton2 = nullptr;  // "Просмотр/Печать"
  shell::TSpeedButton* SpeedButton5 = nullptr;  // close
  shell::TLabel* StatusLabel = nullptr;         // what a scan did not find

  CennikOutput output;
  reports::Report frReport1;

  // Commands, by their handlers.
  void MenuItem7Click();  // goods of the group
  void MenuItem8Click();  // "Загрузить по закупке"
  void MenuItem9Click();  // "Загрузить по наименованию"
  void SpeedButton10Click();
  void scan(QChar character);  // a key in Edit3
  void MenuItem5Click();       // check all
  void MenuItem4Click();       // uncheck all
  void MenuItem3Click();       // clear the selection list
  void MenuItem6Click();       // "Добавить отмеченные в список"
  void MenuItem12Click();      // "Загрузить  "в ассортименте" "
  void MenuItem13Click();      // "Добавить в количестве по закупке"
  void MenuItem10Click();      // "Изменить"
  void MenuItem2Click();       // "Удалить"
  void MenuItem1Click();       // "Очистить"
  void SpeedButton9Click();
  void SpeedButton2Click();
  void SpeedButton1Click();
  void SpeedButton3Click();
  void DBEdit1Click();
  void resetRepeats();  // Esc in the repeat count
  // The counterparty picker's caller code for the firm printed on the tags.
  static constexpr int kFirmCaller = 38;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QList<int> checkedKeys() const;
  bool askText(const QString& caption, const QString& prompt, QString* answer);
  void showAdded(const pricetags::AddResult& result);
  void selectLast();
  bool printListKey(int key, const QString& text);
  int currentRow() const;

  shell::ShellServices& services_;
  pricetags::PriceTagList list_;
  pricetags::ScanBuffer scanBuffer_;
  PriceTagListModel* listModel_ = nullptr;
  QStandardItemModel* groups_ = nullptr;
  QString typeAhead_;
  catalog::PostCallers::Registration firmCaller_;  // caller code 38
};

}  // namespace receipt

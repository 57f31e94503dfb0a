#include "reports/ui/marga.h"

#include <QLayout>
#include <algorithm>

namespace reports {

namespace {

// The grid's columns in order of their field, for the title-click sort.
template <typename Row, typename Key>
void sortAscending(std::vector<Row>& rows, Key key) {
  std::stable_sort(rows.begin(), rows.end(), [&key](const Row& a, const Row& b) { return key(a) < key(b); });
}

}  // namespace

// ---- TF_marga -------------------------------------------------------------

TF_marga::TF_marga(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : GroupReportWindow(environment, services, kWarehouseCaller, kFirmCaller, parent) {
  setWindowTitle(QStringLiteral("Маржа за период"));
  SpeedButton5->hide();
  setColumns({QStringLiteral("Код"), QStringLiteral("Кол-во"), QStringLiteral("Продажа"), QStringLiteral("Закупка"),
              QStringLiteral("Маржа"), QStringLiteral("Наименование")});
  created();
}

void TF_marga::runReport(const Period& period) {
  const int warehouse = this->warehouse();
  const GroupFilter groups = CheckBox1->isChecked() ? GroupFilter(tickedGroups()) : GroupFilter();
  runner_->run<MarginReport>(
      [warehouse, period, groups](shell::Db& db, RowCounter& counter) {
        return marginReport(db, warehouse, period, groups, &counter);
      },
      [this](const MarginReport& report) {
        report_ = report;
        showRows();
        SpeedButton7->setEnabled(true);
        l_itogo->setText(amountText(report.salesTotal));
        l_itogo_z->setText(amountText(report.costTotal));
        Label5->setVisible(true);
        l_itogo_m->setVisible(true);
        l_itogo_m->setText(amountText(report.marginTotal()));
      },
      [this](const QString& error) {
        rows_->clear();
        report_.reset();
        fail(error);
      });
}

QStringList TF_marga::csvLines() const {
  if (!report_) return {};
  return marginCsvLines(*report_, DateEdit1->text(), DateEdit2->text(), DBEdit2->text());
}

int TF_marga::rowCount() const { return report_ ? static_cast<int>(report_->rows.size()) : 0; }

void TF_marga::sortRows(int column) {
  auto& rows = report_->rows;
  switch (column) {
    case 0:
      sortAscending(rows, [](const MarginRow& r) { return r.goods; });
      break;
    case 1:
      sortAscending(rows, [](const MarginRow& r) { return r.quantity; });
      break;
    case 2:
      sortAscending(rows, [](const MarginRow& r) { return r.sales; });
      break;
    case 3:
      sortAscending(rows, [](const MarginRow& r) { return r.cost; });
      break;
    case 4:
      sortAscending(rows, [](const MarginRow& r) { return r.margin; });
      break;
    default:
      sortAscending(rows, [](const MarginRow& r) { return r.name; });
  }
}

void TF_marga::showRows() {
  rows_->showRows(rowCount(), [this](int row, int column) -> QString {
    if (!report_ || row >= static_cast<int>(report_->rows.size())) return {};
    const MarginRow& r = report_->rows[static_cast<std::size_t>(row)];
    switch (column) {
      case 0:
        return QString::number(r.goods);
      case 1:
        return shown(r.quantity);
      case 2:
        return shown(r.sales);
      case 3:
        return shown(r.cost);
      case 4:
        return shown(r.margin);
      default:
        return r.name.trimmed();
    }
  });
}

// ---- TF_prodagi -----------------------------------------------------------

TF_prodagi::TF_prodagi(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : GroupReportWindow(environment, services, kWarehouseCaller, kFirmCaller, parent) {
  setWindowTitle(QStringLiteral("Товарный отчет"));
  RadioGroup1 = add<shell::TRadioGroup>("RadioGroup1", QString(), movementKindCaptions());
  RadioGroup1->setItemIndex(0);
  // The goods report always filters by group.
  CheckBox1->setChecked(true);
  CheckBox1->setEnabled(false);
  Label5->setVisible(false);
  l_itogo_m->setVisible(false);
  layout()->addWidget(RadioGroup1);
  setColumns(
      {QStringLiteral("Код"), QStringLiteral("Кол-во"), QStringLiteral("Сумма"), QStringLiteral("Наименование")});
  created();
}

void TF_prodagi::runReport(const Period& period) {
  const int warehouse = this->warehouse();
  const GroupFilter groups(tickedGroups());
  const auto kind = static_cast<MovementKind>(std::max(0, RadioGroup1->itemIndex()));
  rows_->clear();
  report_.reset();
  runner_->run<MovementReport>(
      [kind, warehouse, period, groups](shell::Db& db, RowCounter& counter) {
        return movementReport(db, kind, warehouse, period, groups, &counter);
      },
      [this](const MovementReport& report) {
        report_ = report;
        showRows();
        SpeedButton7->setEnabled(true);
        l_itogo->setText(amountText(report.retailTotal));
        l_itogo_z->setText(amountText(report.costTotal));
        Label5->setVisible(report.hasMargin);
        l_itogo_m->setVisible(report.hasMargin);
        l_itogo_m->setText(amountText(report.marginTotal()));
      },
      [this](const QString& error) {
        rows_->clear();
        report_.reset();
        fail(error);
      });
}

QStringList TF_prodagi::csvLines() const {
  if (!report_) return {};
  // The title names the kind chosen now; the rows are those of the last build.
  const auto kind = static_cast<MovementKind>(std::max(0, RadioGroup1->itemIndex()));
  return movementCsvLines(*report_, kind, keyList(), DateEdit1->text(), DateEdit2->text());
}

int TF_prodagi::rowCount() const { return report_ ? static_cast<int>(report_->rows.size()) : 0; }

void TF_prodagi::sortRows(int column) {
  auto& rows = report_->rows;
  switch (column) {
    case 0:
      sortAscending(rows, [](const MovementRow& r) { return r.goods; });
      break;
    case 1:
      sortAscending(rows, [](const MovementRow& r) { return r.quantity; });
      break;
    case 2:
      sortAscending(rows, [](const MovementRow& r) { return r.retail; });
      break;
    default:
      sortAscending(rows, [](const MovementRow& r) { return r.name; });
  }
}

void TF_prodagi::showRows() {
  rows_->showRows(rowCount(), [this](int row, int column) -> QString {
    if (!report_ || row >= static_cast<int>(report_->rows.size())) return {};
    const MovementRow& r = report_->rows[static_cast<std::size_t>(row)];
    switch (column) {
      case 0:
        return QString::number(r.goods);
      case 1:
        return shown(r.quantity);
      case 2:
        return shown(r.retail);
      default:
        return r.name.trimmed();
    }
  });
}

}  // namespace reports

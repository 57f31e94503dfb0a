/*
 * Fills in two group-filtered report windows: one for margin over a period, one for goods
 * movement. Each constructor hands its column table to GroupReportOf, which draws and sorts the
 * grid from it. A build reads the controls first, then gives the runner three callbacks: one that
 * queries, one that shows the finished report through showReport, and one that passes an error to
 * fail. The built report stays in report_, and the CSV lines are made from it without another
 * query.
 */
#include "reports/ui/marga.h"

#include <QLayout>
#include <algorithm>

namespace reports {

// ---- TF_marga -------------------------------------------------------------

TF_marga::TF_marga(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : GroupReportOf(environment, services, kWarehouseCaller, kFirmCaller,
                    {{QStringLiteral("Код"), &MarginRow::goods},
                     {QStringLiteral("Кол-во"), &MarginRow::quantity},
                     {QStringLiteral("Продажа"), &MarginRow::sales},
                     {QStringLiteral("Закупка"), &MarginRow::cost},
                     {QStringLiteral("Маржа"), &MarginRow::margin},
                     {QStringLiteral("Наименование"), &MarginRow::name}},
                    parent) {
  setWindowTitle(QStringLiteral("Маржа за период"));
  SpeedButton5->hide();
  created();
}

// The controls are read here, before the run starts, and captured by value, so the background
// query touches no widget and later changes in the window don't affect a build under way.
void TF_marga::runReport(const Period& period) {
  const int warehouse = this->warehouse();
  // With the box unticked the filter is a default GroupFilter, which is distinct from one made of
  // an empty list of ticks.
  const GroupFilter groups = CheckBox1->isChecked() ? GroupFilter(tickedGroups()) : GroupFilter();
  runner_->run<MarginReport>(
      [warehouse, period, groups](shell::Db& db, RowCounter& counter) {
        return marginReport(db, warehouse, period, groups, &counter);
      },
      [this](MarginReport& report) {
        // The totals are copied out first because showReport moves the report into report_; the
        // labels must not depend on the moved-from object.
        const shell::Currency sales = report.salesTotal, cost = report.costTotal, margin = report.marginTotal();
        showReport(std::move(report), sales, cost, true, margin);
      },
      [this](const QString& error) { fail(error); });
}

QStringList TF_marga::csvLines() const {
  if (!report_) return {};
  return marginCsvLines(*report_, DateEdit1->text(), DateEdit2->text(), DBEdit2->text());
}

// ---- TF_prodagi -----------------------------------------------------------

TF_prodagi::TF_prodagi(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : GroupReportOf(environment, services, kWarehouseCaller, kFirmCaller,
                    {{QStringLiteral("Код"), &MovementRow::goods},
                     {QStringLiteral("Кол-во"), &MovementRow::quantity},
                     {QStringLiteral("Сумма"), &MovementRow::retail},
                     {QStringLiteral("Наименование"), &MovementRow::name}},
                    parent) {
  setWindowTitle(QStringLiteral("Товарный отчет"));
  RadioGroup1 = add<shell::TRadioGroup>("RadioGroup1", QString(), movementKindCaptions());
  RadioGroup1->setItemIndex(0);
  // The goods report always filters by group.
  CheckBox1->setChecked(true);
  // The box is fixed on to match runReport below, which builds its filter from the ticks without
  // consulting the box.
  CheckBox1->setEnabled(false);
  Label5->setVisible(false);
  l_itogo_m->setVisible(false);
  layout()->addWidget(RadioGroup1);
  created();
}

void TF_prodagi::runReport(const Period& period) {
  const int warehouse = this->warehouse();
  const GroupFilter groups(tickedGroups());
  // An index of -1, when no kind is chosen, becomes 0, the first kind.
  const auto kind = static_cast<MovementKind>(std::max(0, RadioGroup1->itemIndex()));
  // The old result is dropped before the new run, so until the build succeeds the grid stays empty
  // and csvLines returns nothing.
  rows_->clear();
  report_.reset();
  runner_->run<MovementReport>(
      [kind, warehouse, period, groups](shell::Db& db, RowCounter& counter) {
        return movementReport(db, kind, warehouse, period, groups, &counter);
      },
      [this](MovementReport& report) {
        const shell::Currency retail = report.retailTotal, cost = report.costTotal, margin = report.marginTotal();
        // Whether the margin is shown depends on the report itself, so the flag too is read before
        // the move.
        const bool marginShown = report.hasMargin;
        showReport(std::move(report), retail, cost, marginShown, margin);
      },
      [this](const QString& error) { fail(error); });
}

QStringList TF_prodagi::csvLines() const {
  if (!report_) return {};
  // The title names the kind chosen now; the rows are those of the last build.
  const auto kind = static_cast<MovementKind>(std::max(0, RadioGroup1->itemIndex()));
  return movementCsvLines(*report_, kind, keyList(), DateEdit1->text(), DateEdit2->text());
}

}  // namespace reports

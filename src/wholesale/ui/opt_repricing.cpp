// Tf_opt's repricing page: the goods and their new wholesale prices, the picker's rows and the posting.
#include "shell/db_error.h"
#include "shell/shell_services.h"
#include "wholesale/ui/opt.h"

#include <QStandardItemModel>
#include <QTableView>

namespace wholesale {

void Tf_opt::showRepricing() {
  showingRepricing_ = true;
  repricingModel_->setRowCount(0);
  for (const RepricingRow& row : repricing_.rows)
    repricingModel_->appendRow({new QStandardItem(row.key), new QStandardItem(row.name), new QStandardItem(row.price)});
  Edit7->setText(repricing_.basis);
  showingRepricing_ = false;
}

void Tf_opt::SpeedButton18Click() {
  repricing_.clear();
  showRepricing();
}

void Tf_opt::MenuItem2Click() {
  const QModelIndex current = StringGrid3->currentIndex();
  if (!current.isValid()) return;
  if (repricing_.removeRow(current.row() + 1)) showRepricing();
}

void Tf_opt::BitBtn2Click() {
  if (neighbours_.openRepricingPicker)
    neighbours_.openRepricingPicker(QStringLiteral("Select * from  TNOMENKL  where  FUD =0 order by  FDESCR  asc"));
}

void Tf_opt::pickForRepricing(qint64 id) {
  try {
    if (wholesale::pickForRepricing(services_.db(), repricing_, id)) showRepricing();
  } catch (const shell::DbError& error) {
    tell(error.text());
  }
}

void Tf_opt::SpeedButton13Click() {
  // New prices are the menu's "Переоценка", whoever may enter wholesale documents.
  if (!services_.allowed(QStringLiteral("MenuItem5Click"))) return;
  repricing_.basis = Edit7->text();
  postRepricing(context_, repricing_);
}

}  // namespace wholesale

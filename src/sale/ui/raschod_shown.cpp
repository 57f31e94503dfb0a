// The sale window's shown-sale view: a stored sale's lines read-only in DBGrid1, its labels, sorting and keys.
#include "catalog/goods_record.h"
#include "sale/ui/raschod.h"
#include "sale/ui/sale_lines_model.h"
#include "shell/db.h"
#include "shell/db_error.h"
#include "shell/program_folder.h"
#include "shell/shell_services.h"

#include <QFile>
#include <QHeaderView>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTableView>

namespace sale {

void Tf_raschod::showStoredSale(const QString& number) {
  SaleDocument& document = desk_->document;
  shownNumber_ = number.trimmed();
  std::vector<ShownSaleLine> lines;
  ShownSale shown;
  QString basis;
  QString author;
  try {
    lines = readShownSaleLines(services_.db(), shownNumber_);
    QSqlQuery header = services_.db().exec(
        QStringLiteral("select FSUMR, FSUMZ, FOSN, FAVTOR from TDRASCHOD where FNUMDOC = ?"), {shownNumber_});
    if (shell::Db::next(header)) {
      shown.FSUMR = Currency::fromVariant(header.value(0));
      shown.FSUMZ = Currency::fromVariant(header.value(1));
      basis = header.value(2).toString().trimmed();
      author = header.value(3).toString().trimmed();
    }
  } catch (const shell::DbError& error) {
    tell(error.text());
    return;
  }
  shown.hasLines = !lines.empty();
  if (shown.hasLines) shown.currentGoods = QString::number(lines.front().FTOVAR);
  document.shown = shown;
  document.journalView = true;
  document.saved = true;
  shownModel_->setLines(std::move(lines));
  const shell::Settings& s = services_.settings;
  DBGrid1->setColumnHidden(3, !s.usn);
  DBGrid1->setColumnHidden(5, !s.upak);
  DBGrid1->setColumnHidden(9, services_.session.rights < 5);
  DBGrid1->setColumnHidden(10, services_.session.rights < 5);
  StringGrid2->hide();
  DBGrid1->show();
  e_osn->setText(basis);
  e_prodav->setText(author);
  Label20->hide();
  Itogo();
}

void Tf_raschod::DBGrid1CellClick() {
  const QModelIndex current = DBGrid1->currentIndex();
  if (!current.isValid()) return;
  const ShownSaleLine& line = shownModel_->lines().at(static_cast<size_t>(current.row()));
  if (desk_->document.shown) desk_->document.shown->currentGoods = QString::number(line.FTOVAR);
  showStockLabels(0, line.FTOVAR);
  if (!services_.settings.usn) return;
  // The picture panel: the goods' picture and description files, when there are.
  const QString stem = shell::programFolder() + QStringLiteral("images/") + QString::number(line.FTOVAR);
  Image1->clear();
  Memo1->clear();
  QPixmap picture;
  if (picture.load(stem + QStringLiteral(".jpg")))
    Image1->setPixmap(picture.scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
  QFile text(stem + QStringLiteral(".txt"));
  if (text.open(QIODevice::ReadOnly)) Memo1->setPlainText(QString::fromUtf8(text.readAll()));
}

void Tf_raschod::DBGrid1TitleClick(int column) {
  if (!desk_->document.journalView || shownModel_->rowCount() == 0) return;
  try {
    shownModel_->setLines(readShownSaleLines(services_.db(), shownNumber_, shownSaleFields().value(column)));
  } catch (const shell::DbError& error) {
    tell(error.text());
  }
}

void Tf_raschod::DBGrid1KeyDown(int key) {
  const QModelIndex current = DBGrid1->currentIndex();
  if (key != Qt::Key_F3 || !current.isValid()) return;
  const int goods = shownModel_->lines().at(static_cast<size_t>(current.row())).FTOVAR;
  try {
    if (const std::optional<catalog::GoodsRecord> row = catalog::loadGoods(services_.db(), goods))
      tell(row->FSROK.trimmed());
  } catch (const shell::DbError& error) {
    tell(error.text());
  }
}

}  // namespace sale

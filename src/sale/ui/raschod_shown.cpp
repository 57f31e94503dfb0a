// The sale window's shown-sale view: a stored sale's lines read-only in DBGrid1, its labels, sorting and keys.
#include "catalog/goods_record.h"
#include "fiscal/document_opening.h"
#include "sale/ui/pokup.h"
#include "sale/ui/raschod.h"
#include "sale/ui/sale_lines_model.h"
#include "shell/db.h"
#include "shell/db_error.h"
#include "shell/program_folder.h"
#include "shell/shell_services.h"
#include "shell/ui/document_steps.h"

#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTableView>

namespace sale {

// The header fields of a stored sale, in both reopenings.
void Tf_raschod::showStoredHeader(const StoredSaleHeader& header) {
  const shell::Settings& s = services_.settings;
  SpeedButton1->setVisible(s.siz);
  // Kept for the sale now on show, so the key always comes from the same stored header as the
  // labels below.
  reopenedJournalKey_ = header.journalKey;
  e_numdoc->setText(header.number);
  e_date->setText(header.date);
  e_time->setText(header.time);
  e_osn->setText(header.basis);
  e_prodav->setText(header.author);
  e_firm1->setText(header.firmName);
  e_pokup->setText(header.buyerName);
  e_skl1->setText(header.warehouseName);
  // Index 0 is a sale, 1 a return. The index is then copied into the document explicitly, because
  // setting a combo box to the index it already has sends no change signal.
  CBx_v_p->setCurrentIndex(header.isReturn ? 1 : 0);
  desk_->document.CBx_v_p = CBx_v_p->currentIndex();
  setKindColour();
  ChBx_beznal->setChecked(header.card);
  // Edit3 and Edit4 hold the money received and the change, which the receipts read when they
  // print; what was typed for the previous sale must not carry over.
  Edit3->clear();
  Edit4->clear();
}

// At the screen's left edge, 60 pixels below the main window's top (at the
// top on a screen 800 pixels wide).
void Tf_raschod::placeForReopening() {
  // The callback may be unset or return null; the main window's top then counts as 0. With the
  // main window at y = 100 the sale window goes to y = 160, without one to 60, and on a screen 800
  // wide to 0.
  const QWidget* main = neighbours_.mainWindow ? neighbours_.mainWindow() : nullptr;
  const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
  move(0, screenWidth == 800 ? 0 : (main ? main->y() : 0) + 60);
}

// Returns false both when the database fails, which is told, and when no sale has that number,
// which is silent. Both exits come before the desk state is reset or a control is changed.
bool Tf_raschod::reopenForEditing(const QString& number) {
  std::optional<StoredSaleHeader> header;
  try {
    header = readStoredSaleHeader(services_.db(), number);
    if (header) loadSaleForEditing(services_.db(), *header, desk_->document);
  } catch (const shell::DbError& error) {
    tell(error.text());
    return false;
  }
  if (!header) return false;
  const shell::Settings& s = services_.settings;
  desk_->state = DeskState();
  desk_->entryBuffer.clear();
  showStoredHeader(*header);
  // The reverse of what showStoredSale does: the editable grid replaces the read-only one, and the
  // three buttons hidden there come back, SpeedButton6 only if the settings allow it.
  StringGrid2->show();
  DBGrid1->hide();
  SpeedButton11->show();
  SpeedButton3->show();
  SpeedButton6->setVisible(s.otl);
  for (QWidget* button : {SpeedButton3, SpeedButton6, SpeedButton11}) button->setEnabled(true);
  applyRightsToColumns();
  e_sum_z->setVisible(services_.session.rights >= 5);
  placeForReopening();
  refreshLines();
  Itogo();
  shell::bringBack(this, Edit2);
  if (neighbours_.fiscalContext) {
    fiscal::FiscalContext fiscal = neighbours_.fiscalContext();
    fiscal::startScanner(fiscal);
  }
  // The customer display opens only when the setting is on and the rights are below 5; otherwise a
  // display that already exists is hidden.
  if (s.y_pokup && services_.session.rights < 5)
    showCustomerDisplay();
  else if (Tf_pokup* display = neighbours_.customerDisplay ? neighbours_.customerDisplay() : nullptr)
    display->hide();
  return true;
}

void Tf_raschod::showStoredSale(const QString& number) {
  SaleDocument& document = desk_->document;
  // Kept in the window because a click on a column title reads the same sale again by this number.
  shownNumber_ = number.trimmed();
  std::vector<ShownSaleLine> lines;
  std::optional<StoredSaleHeader> header;
  // Lines and header are both read before anything is shown, so a failure in either leaves the
  // grid and the labels as they were.
  try {
    lines = readShownSaleLines(services_.db(), shownNumber_);
    header = readStoredSaleHeader(services_.db(), shownNumber_);
  } catch (const shell::DbError& error) {
    tell(error.text());
    return;
  }
  ShownSale shown;
  if (header) {
    shown.FSUMR = header->FSUMR;
    shown.FSUMZ = header->FSUMZ;
    showStoredHeader(*header);
    document.setVle(VleFirmCode, QStringLiteral("firm1"), header->firmCode);
    document.setVle(VleFirmName, QStringLiteral("Namefirm1"), header->firmName);
    document.setVle(VleWarehouseKey, QStringLiteral("sklad1"), header->warehouseKey);
    document.setVle(VleWarehouseName, QStringLiteral("Namesklad1"), header->warehouseName);
    document.setVle(VleBuyerCode, QStringLiteral("pokup"), header->buyerCode);
    document.setVle(VleBuyerName, QStringLiteral("Namepokup"), header->buyerName);
  }
  shown.hasLines = !lines.empty();
  // The first line's goods are current until a cell is clicked. This has to be taken here, since
  // the lines are moved into the model further down.
  if (shown.hasLines) shown.currentGoods = QString::number(lines.front().FTOVAR);
  document.clearLines();
  document.shown = shown;
  document.journalView = true;
  document.saved = true;
  shownModel_->setLines(std::move(lines));
  const shell::Settings& s = services_.settings;
  DBGrid1->setColumnHidden(3, !s.usn);
  DBGrid1->setColumnHidden(5, !s.upak);
  DBGrid1->setColumnHidden(9, services_.session.rights < 3);
  DBGrid1->setColumnHidden(10, services_.session.rights < 3);
  // Runs after the rights check and only hides: columns 9 and 10 disappear in the simple table
  // even for rights of 3 and more.
  if (s.simpletable)
    for (int column : {1, 4, 6, 9, 10}) DBGrid1->setColumnHidden(column, true);
  e_sum_z->setVisible(services_.session.rights >= 4);
  StringGrid2->hide();
  DBGrid1->show();
  for (QWidget* button : {SpeedButton6, SpeedButton11, SpeedButton3}) button->hide();
  Label20->hide();
  Itogo();
  placeForReopening();
  shell::bringBack(this, Edit2);
}

void Tf_raschod::DBGrid1CellClick() {
  const QModelIndex current = DBGrid1->currentIndex();
  if (!current.isValid()) return;
  // The grid row indexes the model's lines directly, so sorting has to reorder the lines
  // themselves and not just the view.
  const ShownSaleLine& line = shownModel_->lines().at(static_cast<size_t>(current.row()));
  if (desk_->document.shown) desk_->document.shown->currentGoods = QString::number(line.FTOVAR);
  showStockLabels(0, line.FTOVAR);
  if (!services_.settings.usn) return;
  // The picture panel: the goods' picture and description files, when there are.
  const QString stem = shell::programFolder() + QStringLiteral("images/") + QString::number(line.FTOVAR);
  // Cleared first, so goods without a picture or description do not keep those of the line clicked
  // before. Goods 125 look for images/125.jpg and images/125.txt.
  Image1->clear();
  Memo1->clear();
  QPixmap picture;
  if (picture.load(stem + QStringLiteral(".jpg")))
    Image1->setPixmap(picture.scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
  QFile text(stem + QStringLiteral(".txt"));
  if (text.open(QIODevice::ReadOnly)) Memo1->setPlainText(QString::fromUtf8(text.readAll()));
}

// Sorts by reading the sale again with the clicked column's field. If the read throws, setLines is
// not reached and the old order stays. A successful read resets the model, which drops the current
// cell, so F3 does nothing until a line is picked again.
void Tf_raschod::DBGrid1TitleClick(int column) {
  if (!desk_->document.journalView || shownModel_->rowCount() == 0) return;
  try {
    shownModel_->setLines(readShownSaleLines(services_.db(), shownNumber_, shownSaleFields().value(column)));
  } catch (const shell::DbError& error) {
    tell(error.text());
  }
}

// F3 tells the FSROK text of the current line's goods, read from the catalogue at that moment;
// goods no longer found there give no message.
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

#include "catalog/ui/e_nomenkl.h"

#include "shell/db.h"
#include "shell/db_error.h"
#include "shell/ini_file.h"
#include "shell/message_table.h"
#include "shell/shared_routines.h"
#include "shell/shell_services.h"

#include <QFile>
#include <QStringDecoder>

namespace catalog {

namespace {

// The add command (F3) sets neither the country nor the extra properties:
// the card keeps what the previous card left there, so that a run of marked
// goods keeps its "marka;" tag from item to item. The unit it does set: a
// new item is never saved in the previous one's unit unseen. Of the
// commands only add hands over a new goods barcode.
bool keepsPreviousCard(const GoodsCardPreparation& p) {
  return p.isNew && p.handOff && !p.handOff->newGoodsBarcode.isEmpty();
}

}  // namespace

bool Tf_e_nom::showPrepared(const GoodsCardPreparation& p, Focus focus, QPoint topLeft) {
  if (!loadRecord(p.record, p.skladFid)) return false;
  if (!p.caption.isEmpty()) setWindowTitle(p.caption);
  if (!p.markup.isEmpty()) Edit1->setText(p.markup);
  if (p.caption.isEmpty() && !p.isNew) {
    // The quick change leaves the prices as the last command left them.
  } else {
    const QString hint = p.pricesEditable ? QString() : services_.messages.mess(kGoodsPage, goods_msg::kPriceHint);
    for (shell::TEdit* price : {Edit1, Edit3, Edit4}) {
      price->setReadOnly(!p.pricesEditable);
      price->setHint(hint);
    }
  }
  GroupBox2->setVisible(services_.settings.cenap);
  setChangeMode(!p.isNew);
  SpeedButton2->setEnabled(p.extraBarcodes);
  if (p.isNew) coloredit(1);
  moveToGroup(p.groupFid);
  move(topLeft);
  show();
  raise();
  editing(false);
  Edit2->setText(p.fields.FDESCR);
  Edit3->setText(p.fields.FCENAZ);
  Edit4->setText(p.fields.FCENAR);
  Edit5->setText(p.fields.FSKIDKA);
  Edit6->setText(p.fields.FKOLUP);
  Edit7->setText(p.fields.FMINOST);
  Edit8->setText(p.fields.FSHKOD);
  ComboBox1->setCurrentText(p.fields.FIZM.trimmed());
  if (!keepsPreviousCard(p)) {
    ComboBox2->setCurrentText(p.fields.FSTRANA.trimmed());
    e_fsrok->setText(p.fields.FSROK.trimmed());
  }
  Memo_descr->setPlainText(p.fields.FWEBDESCR.trimmed());
  e_cenap->setText(p.fields.FCENAO);
  Edit2->setStyleSheet(DBEdit4->styleSheet());
  chbx_nt->setVisible(p.isNew);
  switch (focus) {
    case Focus::Name:
      Edit2->setFocus();
      break;
    case Focus::NameField:
      DBEdit4->setText(DBEdit4->text().trimmed());
      DBEdit4->setFocus();
      break;
    case Focus::Barcode:
      Edit8->setFocus();
      break;
  }
  return true;
}

}  // namespace catalog

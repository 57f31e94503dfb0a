// The scan tests' fixture: the sale fixture with barcodes, labels, cards and an operator who answers the desk's hooks.
#pragma once

#include "sale/barcode_recognition.h"
#include "sale/line_adding.h"
#include "sale_fixture.h"

#include <QTemporaryDir>
#include <deque>

namespace saletest {

class ScanFixture : public SaleFixture {
 protected:
  ScanFixture();

  // The line routines' hooks record what they show and answer from the queues.
  sale::DeskHooks hooks();
  QString operationsLog() const;
  // TFASOVKA and TVIP rows.
  void addLabel(int fid, const QString& code, int goods, double grams);
  void addCard(int fid, const QString& code, double percent);
  void addExtraBarcode(int fid, const QString& goods, const QString& code);

  QTemporaryDir logFolder;
  std::deque<bool> answers;                                // Yes/No answers in turn; No once they run out
  QStringList questions;                                   // "caption|text" of every question
  QStringList sounds;                                      // the sound files played
  std::deque<QString> markings;                            // answers of the marking input box; empty once they run out
  std::vector<std::vector<sale::StockCandidate>> offered;  // what the chooser listed
  std::optional<size_t> pick;                              // the chooser's pick
  std::vector<sale::QuantityRequest> dialogs;              // the quantity dialogs opened
  int hour = 12;                                           // the clock of the sale-time control

  sale::DeskState state;
  sale::LineAdder adder{context, document, state, hooks()};
  sale::BarcodeRecognition recognition{adder};
};

}  // namespace saletest

// PostingDocument: the posting or transfer being edited: the receipt's lines (14 columns shown), its kind and
// warehouses.
#pragma once

#include "receipt/receipt_document.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace receipt {

// ComboBox1 of the posting window.
enum class PostingKind : int { Posting = 0, Transfer = 1 };

// The journal's FREG2 of the two kinds.
inline constexpr int kPostingJournalKind = 5;
inline constexpr int kTransferJournalKind = 7;

// The arrival warehouse's second pair of VLE rows (the first is 2 and 3).
inline constexpr int kVleSecondWarehouseKey = 6;
inline constexpr int kVleSecondWarehouseName = 7;

// The posting window's document. Its lines are the receipt's columns 0 to
// 12 and an empty 13th; the series and stock columns of the receipt are
// never written. The document's warehouse (`warehouse`) is the arrival
// warehouse once arrivalWarehouse() has been applied by the save.
class PostingDocument : public ReceiptDocument {
 public:
  PostingDocument();

  static constexpr int kColumnCount = 14;
  static const QStringList& postingTitles();  // the grid's titles, the last one empty

  PostingKind kind() const { return ComboBox1 == 1 ? PostingKind::Transfer : PostingKind::Posting; }
  bool isTransfer() const { return kind() == PostingKind::Transfer; }
  int journalKind() const { return isTransfer() ? kTransferJournalKind : kPostingJournalKind; }

  // The kind chooser: a change to a transfer empties both warehouse fields,
  // so both must be chosen again.
  void chooseKind(int index);

  // The arrival warehouse key: VLE row 2 when ed_sklad shows row 3's name,
  // row 6 when it shows row 7's, else none.
  std::optional<int> arrivalWarehouse() const;
  // The own firm: VLE row 0 when ed_firm shows row 1's name, else none (the
  // second firm's rows 4 and 5 are not this window's).
  QString postingFirmCode() const;

  int ComboBox1 = 0;
  QString ed_sklad;                     // arrival warehouse's name
  QString ed_sklad1;                    // outflow warehouse's name (transfer)
  std::optional<int> outflowWarehouse;  // SQL_skl1: the warehouse last chosen through ed_sklad1
  bool posting_done = false;            // the last post command posted
};

}  // namespace receipt

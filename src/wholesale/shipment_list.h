// shipment::ShipmentList: the shipment list counted by scanner or by typed keys, its six columns as data, and the
// recognition of a scanned code.
#pragma once

#include "sale/line_adding.h"
#include "sale/sale_context.h"
#include "shell/currency.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace shipment {

using shell::Currency;

// One line of the list: a goods item counted `packs` times.
struct ShipmentRow {
  int number = 0;     // "N": the row index when the line was added; kept after deletions
  int goods = 0;      // "Код": TNOMENKL.FID
  QString name;       // "Наименование", trimmed
  QString unit;       // "Изм.", trimmed
  int packs = 1;      // "Уп."
  Currency quantity;  // "Кол-во"
};

// The list's columns in the grid's order, with their titles and widths.
enum Column : int { ColNumber = 0, ColGoods, ColName, ColUnit, ColPacks, ColQuantity, ColumnCount };
const QStringList& columnTitles();
const std::vector<int>& columnWidths();

// The longest quantity text the dialogs and the grid take (bytes of UTF-8):
// ten and more is refused.
inline constexpr int kLongestQuantityText = 9;

// A quantity typed by hand: a number above 0 (or 0 where `zeroAllowed`)
// within the limit and at most four decimals; either "," or "." as the
// decimal mark; blanks around ignored. None otherwise.
std::optional<Currency> readTypedQuantity(const QString& text, bool zeroAllowed = false);

// Whether a unit counts the quantity it is given rather than one more piece:
// "кг", "л", "м2", "м3", "п.м".
bool countsQuantity(const QString& unit);

// What a scanned code or a typed key came to.
enum class Outcome {
  Ignored,        // nothing to do (a blank code)
  Added,          // a new line
  Counted,        // a listed line counted again
  NotFound,       // no goods: the warning was given
  Refused,        // the time lock or a bad figure: the message was given
  NeedsQuantity,  // a typed key: the quantity dialog is to be asked (request())
  Unchanged,      // the operator declined
};

// What the quantity dialog is opened with for a typed key.
struct QuantityRequest {
  int goods = 0;
  QString name;
  sale::QuantityColour colour = sale::QuantityColour::Tooltip;
};

struct ShipmentHooks {
  // A Yes/No question with its caption; unset answers No.
  std::function<bool(const QString& caption, const QString& text)> ask;
  std::function<void(const QString& file)> sound;  // Alarm
  std::function<QDateTime()> now;                  // the clock of the time lock
  // The same-barcode chooser under `farm`: the index picked, none to cancel.
  std::function<std::optional<size_t>(const std::vector<sale::StockCandidate>& rows)> choose;
};

// The list with its counting rules. It reads the catalogue and writes nothing.
class ShipmentList {
 public:
  ShipmentList(const sale::SaleContext& context, ShipmentHooks hooks);

  const std::vector<ShipmentRow>& rows() const { return rows_; }
  int rowCount() const { return static_cast<int>(rows_.size()); }
  bool isEmpty() const { return rows_.empty(); }
  int currentRow = -1;                           // index into rows(), -1 none
  QString scannerPrefix = QStringLiteral("98");  // e_prefix
  void setHooks(ShipmentHooks hooks) { hooks_ = std::move(hooks); }

  // SHKOD_V: a scanned code. A package label counts its packed quantity and
  // ends there; a weight or piece code its goods key; otherwise the extra
  // and the main barcodes. Codes without a known prefix are barcodes only.
  Outcome SHKOD_V(const QString& code);
  // vibor: a key typed by hand. A known key not listed asks for the
  // quantity (NeedsQuantity with request()); a listed one asks first.
  Outcome vibor(const QString& code);
  const QuantityRequest& request() const { return request_; }
  // vibor2: adds the goods with `goods` key, or counts its line again by the
  // unit rule. NotFound, with nothing added, when there are no such goods.
  Outcome vibor2(Currency qty, int goods);
  // The quantity dialog's Enter: the typed text for the request's goods.
  // Refused with a message (nothing changed) when the text is no quantity.
  Outcome enterQuantity(const QString& text);

  // Delete or "Удалить строку": the current line goes; the numbers stay.
  bool deleteCurrentRow();
  // The packs or the quantity typed over in the grid: refused with a
  // message, the line unchanged, when the text is no figure.
  bool editPacks(int row, const QString& text);
  bool editQuantity(int row, const QString& text);
  // Text of a cell as the grid shows it.
  QString cell(int row, int column) const;

 private:
  bool timeLocked(int goodsWarehouse);
  void warn();
  void errorSound();
  bool ask(const QString& caption, const QString& text);
  Outcome notFound();
  Outcome barcodeStep(const QString& code);
  int findRow(int goods) const;

  const sale::SaleContext& context_;
  ShipmentHooks hooks_;
  std::vector<ShipmentRow> rows_;
  QuantityRequest request_;
};

}  // namespace shipment

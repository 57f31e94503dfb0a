/*
 * Turns a recorded list of document steps into a rich text document, saves it as OpenDocument text
 * and hands the file to the desktop. toTextDocument replays the steps in order, so each format
 * step affects what comes after it, and table steps refer to the last table inserted. writeOdt
 * puts the result into a file through the whole-file writer. openInWordProcessor runs both on a
 * temporary file and reports the stage that failed.
 */
#include "reports/ui/office_writer.h"

#include "reports/group_report.h"

#include "shell/whole_file.h"

#include <QDesktopServices>
#include <QDir>
#include <QTemporaryFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QTextTable>
#include <algorithm>
#include <optional>

namespace reports {

namespace {

// Left leaves the switch and shares the final return, which also covers a value outside the listed
// cases.
Qt::Alignment alignmentOf(office::Adjust adjust) {
  switch (adjust) {
    case office::Adjust::Right:
      return Qt::AlignRight;
    case office::Adjust::Block:
      return Qt::AlignJustify;
    case office::Adjust::Center:
      return Qt::AlignHCenter;
    case office::Adjust::Left:
      break;
  }
  return Qt::AlignLeft;
}

// The writer's weight scale (100 normal, 150 bold) on Qt's.
int weightOf(int weight) { return weight >= 150 ? QFont::Bold : QFont::Normal; }

// Tables get fixed widths: the OpenDocument writer puts a percentage into
// column-width, which word processors do not read (every column came out
// equal), and the table's 100 % became "100pt". 17 cm is the text width of an
// A4 page with the word processor's default 2 cm margins; the writer writes
// fixed lengths as points.
constexpr double kPointsPerMm = 72.0 / 25.4;
// 170 mm * 72 / 25.4 is about 481.9 points.
constexpr double kTextWidthPoints = 170.0 * kPointsPerMm;

// 1/100 mm, as the table margins are given, in points.
double pointsOf(int hundredthsOfMm) { return hundredthsOfMm / 100.0 * kPointsPerMm; }

}  // namespace

// Character format, paragraph format, current table and its width carry over from step to step, so
// the order of the steps decides the result.
std::unique_ptr<QTextDocument> toTextDocument(const OfficeDocument& document) {
  auto text = std::make_unique<QTextDocument>();
  QTextCursor cursor(text.get());
  QTextCharFormat format;
  QTextBlockFormat block;
  QTextTable* table = nullptr;
  double tableWidth = kTextWidthPoints;
  // Captures the table pointer by reference and so follows the latest table. A position outside
  // it, or a step before any table, gives nullopt, and the caller skips that cell.
  const auto cellCursor = [&](int column, int row) -> std::optional<QTextCursor> {
    if (!table || row < 0 || column < 0 || row >= table->rows() || column >= table->columns()) return std::nullopt;
    return table->cellAt(row, column).firstCursorPosition();
  };
  for (const office::Step& step : document.steps()) {
    if (const auto* height = std::get_if<office::CharHeight>(&step)) {
      format.setFontPointSize(height->points);
    } else if (const auto* weight = std::get_if<office::CharWeight>(&step)) {
      format.setFontWeight(weightOf(weight->weight));
    } else if (const auto* adjust = std::get_if<office::ParaAdjust>(&step)) {
      // The alignment is applied to the current paragraph and also kept in block, so later
      // paragraph breaks carry it on.
      block.setAlignment(alignmentOf(adjust->adjust));
      cursor.setBlockFormat(block);
    } else if (const auto* piece = std::get_if<office::Text>(&step)) {
      QString plain = piece->text;
      // A line separator keeps the text in one paragraph; insertText would start a new paragraph
      // at a line feed.
      plain.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
      cursor.insertText(plain, format);
    } else if (std::holds_alternative<office::ParagraphBreak>(step)) {
      cursor.insertBlock(block, format);
    } else if (std::holds_alternative<office::LineBreak>(step)) {
      cursor.insertText(QString(QChar::LineSeparator), format);
    } else if (const auto* shape = std::get_if<office::Table>(&step)) {
      QTextTableFormat tableFormat;
      tableFormat.setLeftMargin(pointsOf(shape->leftMargin));
      tableFormat.setRightMargin(pointsOf(shape->rightMargin));
      tableFormat.setCellPadding(2);
      tableFormat.setBorder(1);
      // Margins of 1000 on each side are 10 mm, or about 28.3 points, leaving 481.9 - 56.7 = 425.2
      // points. Very wide margins can't push the width below a quarter of the text width, about
      // 120.5 points.
      tableWidth =
          std::max(kTextWidthPoints - pointsOf(shape->leftMargin) - pointsOf(shape->rightMargin), kTextWidthPoints / 4);
      tableFormat.setWidth(QTextLength(QTextLength::FixedLength, tableWidth));
      // A table needs at least one row and one column, so zero or negative sizes are raised to 1.
      table = cursor.insertTable(std::max(shape->rows, 1), std::max(shape->columns, 1), tableFormat);
      // insertTable leaves the cursor in the first cell. Going to the end of the last cell and on
      // to the next block puts it below the table, where the following text belongs.
      cursor = table->lastCursorPosition();
      cursor.movePosition(QTextCursor::NextBlock);
    } else if (const auto* separators = std::get_if<office::ColumnSeparators>(&step)) {
      if (!table) continue;
      QList<QTextLength> widths;
      // Positions are cumulative, in 1/10000 of the table width, and each column takes the
      // distance from the one before. Positions 2000 and 5000 give columns of 20 %, 30 % and 50 %:
      // about 96.4, 144.6 and 240.9 points of 481.9. The last column takes what remains up to
      // 10000.
      int from = 0;
      for (int position : separators->positions) {
        widths << QTextLength(QTextLength::FixedLength, tableWidth * (position - from) / 10000.0);
        from = position;
      }
      widths << QTextLength(QTextLength::FixedLength, tableWidth * (10000 - from) / 10000.0);
      // The widths apply only when there is one per column, that is, one separator fewer than
      // columns; otherwise the table keeps its format.
      if (widths.size() == table->columns()) {
        QTextTableFormat tableFormat = table->format();
        tableFormat.setColumnWidthConstraints(widths);
        table->setFormat(tableFormat);
      }
    } else if (const auto* cell = std::get_if<office::Cell>(&step)) {
      // The text goes in at the start of the cell, in the character format current at this step,
      // while the main cursor stays where it was.
      if (std::optional<QTextCursor> at = cellCursor(cell->column, cell->row)) at->insertText(cell->text, format);
    } else if (const auto* range = std::get_if<office::CentredRange>(&step)) {
      // Both ends of the range are included, and cells beyond the table are skipped. Starting from
      // the block's own format keeps its other properties.
      for (int row = range->firstRow; row <= range->lastRow; ++row)
        for (int column = range->firstColumn; column <= range->lastColumn; ++column)
          if (std::optional<QTextCursor> at = cellCursor(column, row)) {
            QTextBlockFormat centred = at->blockFormat();
            centred.setAlignment(Qt::AlignHCenter);
            at->setBlockFormat(centred);
          }
    }
  }
  return text;
}

bool writeOdt(const OfficeDocument& document, const QString& path, QString* error) {
  const std::unique_ptr<QTextDocument> text = toTextDocument(document);
  // The zip goes through the whole-file writer: an older document of that
  // name is replaced only by a complete one.
  shell::WholeFile file(path);
  bool written = file.open();
  if (written) {
    QTextDocumentWriter writer(&file, QByteArrayLiteral("odf"));
    // commit runs only after a successful write, so a document that failed halfway never replaces
    // the older file.
    written = writer.write(text.get()) && file.commit();
  }
  // The file's own error is preferred; the general message covers a failure the file didn't
  // record. The caller's string is touched only on failure, and a null pointer is accepted.
  if (!written && error) *error = file.failed() ? file.error() : QStringLiteral("Файл %1 не записан.").arg(path);
  return written;
}

QStringList openedDocumentMessages(const QString& path, const QString& failure) {
  if (failure.isEmpty()) return {};
  if (path.isEmpty()) return {failure};
  return {savedMessage(path), failure};
}

QString openInWordProcessor(const OfficeDocument& document, QString* path,
                            const std::function<bool(const QUrl&)>& open) {
  QTemporaryFile file(QDir::tempPath() + QStringLiteral("/derado7re-XXXXXX.odt"));
  // The file has to outlive this object, because the word processor reads it after the function
  // returns.
  file.setAutoRemove(false);
  if (!file.open()) return QStringLiteral("Couldn't create document");
  const QString name = file.fileName();
  // Opening created the file and settled its unique name; it is closed so that writeOdt can write
  // under that name itself.
  file.close();
  if (QString error; !writeOdt(document, name, &error)) {
    // With automatic removal off, the file created above would otherwise stay behind after a
    // failed write.
    QFile::remove(name);
    return QStringLiteral("Couldn't create document\n") + error;
  }
  // Set once the document is written and before it is opened, so the caller has the name even when
  // opening fails. After an earlier failure the string is left as it was; openedDocumentMessages
  // takes an empty one to mean that nothing was saved.
  if (path) *path = name;
  const QUrl url = QUrl::fromLocalFile(name);
  const bool opened = open ? open(url) : QDesktopServices::openUrl(url);
  return opened ? QString() : QStringLiteral("Couldn't get ServiceManager");
}

}  // namespace reports

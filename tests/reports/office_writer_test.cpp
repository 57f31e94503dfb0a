// The .odt the office documents are written as, read back: tables keep the widths their column separators give.
#include "reports/ui/office_writer.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

QString contentOf(const QString& odt) {
  QProcess unzip;
  unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), odt, QStringLiteral("content.xml")});
  unzip.waitForFinished();
  return QString::fromUtf8(unzip.readAllStandardOutput());
}

// A length in points from an attribute value in pt, cm or mm; -1 for anything else (a percentage).
double points(const QString& value) {
  static const QRegularExpression length(QStringLiteral("^([0-9.]+)(pt|cm|mm|in)$"));
  const QRegularExpressionMatch match = length.match(value);
  if (!match.hasMatch()) return -1;
  const double number = match.captured(1).toDouble();
  const QString unit = match.captured(2);
  if (unit == u"cm") return number * 72 / 2.54;
  if (unit == u"mm") return number * 72 / 25.4;
  if (unit == u"in") return number * 72;
  return number;
}

std::vector<double> attributeLengths(const QString& xml, const QString& attribute) {
  std::vector<double> found;
  const QRegularExpression pattern(attribute + QStringLiteral("=\"([^\"]*)\""));
  for (auto it = pattern.globalMatch(xml); it.hasNext();) found.push_back(points(it.next().captured(1)));
  return found;
}

// The invoice's table: six columns at 750, 4750, 5550, 6350, 7850 ten-thousandths, with 1 cm margins.
TEST(OfficeWriter, TableColumnsKeepTheSeparatorsWidthsInTheFile) {
  if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty()) GTEST_SKIP() << "unzip is not installed";
  reports::OfficeDocument document;
  document.insertString(QStringLiteral("Счет"));
  document.insertTable(2, 6, 1000, 1000);
  document.setColumnSeparators({750, 4750, 5550, 6350, 7850});
  document.setCellByPosition(1, 0, QStringLiteral("Наименование"));
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("invoice.odt"));
  ASSERT_TRUE(reports::writeOdt(document, path));
  const QString xml = contentOf(path);
  ASSERT_TRUE(xml.contains(QStringLiteral("Наименование")));

  const std::vector<double> columns = attributeLengths(xml, QStringLiteral("style:column-width"));
  ASSERT_EQ(columns.size(), 6u) << xml.toStdString();
  double total = 0;
  for (double width : columns) {
    ASSERT_GT(width, 0) << "a column width must be a length, not a percentage";
    total += width;
  }
  const std::vector<int> parts{750, 4000, 800, 800, 1500, 2150};
  for (std::size_t i = 0; i < parts.size(); ++i) EXPECT_NEAR(columns[i] / total, parts[i] / 10000.0, 0.002) << i;
  // 17 cm of text less the two 1 cm margins.
  EXPECT_NEAR(total, 150 * 72 / 25.4, 2);
  const std::vector<double> tables = attributeLengths(xml, QStringLiteral("style:width"));
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_NEAR(tables[0], total, 2) << "the table is as wide as its columns";
}

// A document written well but given to no program is told as saved first and
// the reason apart; one that opened says nothing.
TEST(OfficeWriter, ADocumentNothingOpensIsToldAsSavedThenWhy) {
  reports::OfficeDocument document;
  document.insertString(QStringLiteral("Калькуляция"));
  for (const bool program : {true, false}) {
    SCOPED_TRACE(program ? "opened" : "no office suite");
    QString path;
    QList<QUrl> opened;
    const QString error = reports::openInWordProcessor(document, &path, [&](const QUrl& url) {
      opened << url;
      return program;
    });
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(QFileInfo(path).isFile());
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(path)});
    const QStringList told = reports::openedDocumentMessages(path, error);
    if (program) {
      EXPECT_EQ(told, QStringList());
    } else {
      EXPECT_EQ(told,
                (QStringList{QStringLiteral("Сохранено в ") + path, QStringLiteral("Couldn't get ServiceManager")}));
    }
    QFile::remove(path);
  }
  // Nothing written: the reason alone.
  EXPECT_EQ(reports::openedDocumentMessages(QString(), QStringLiteral("Couldn't create document")),
            QStringList{QStringLiteral("Couldn't create document")});
}

}  // namespace

/*
 * Writes a prepared report to a file, reads it back, searches its texts and resolves picture
 * paths. save serialises the pages first, because the header in front of them carries their length
 * and hash. load goes the other way and checks from the outside in: file size, magic, version,
 * length, hash, and only then the pages and their items. The writing and reading functions mirror
 * each other field by field, so a change to one needs the same change in the other.
 */
#include "reports/prepared_report.h"

#include "shell/program_folder.h"
#include "shell/whole_file.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QFile>
#include <algorithm>
#include <cmath>

namespace reports {

namespace {

// The file: a magic text, the format version, the length and SHA-256 of the
// payload, then the payload (a QDataStream of the pages). The hash makes a
// damaged or cut file fail on loading instead of printing garbage.
const QByteArray kMagic = QByteArrayLiteral("DERADO7RE-PREPARED-REPORT\n");
constexpr quint32 kVersion = 1;
// Pinned so that the bytes do not change with the Qt release the program is built with; each
// stream here, for header and payload alike, must set it.
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_0;
constexpr qint64 kMaxFileBytes = 512LL * 1024 * 1024;
constexpr quint32 kMaxPages = 100000;
constexpr quint32 kMaxItemsPerPage = 1000000;

// The stream holds no field names, so this order is the format. Adding, removing or moving a field
// makes older files unreadable and calls for a new kVersion. Enum, flags and row go out as qint32
// to fix their width.
void writeItem(QDataStream& out, const PreparedItem& item) {
  out << static_cast<qint32>(item.kind) << item.rect << item.text << item.fontFamily << item.fontSize << item.bold
      << item.italic << item.underline << static_cast<qint32>(item.alignment.toInt()) << item.wordWrap << item.frame
      << item.lineWidth << item.barcodeType << item.barcodeShowText << static_cast<qint32>(item.bandRow)
      << item.bandKind;
}

bool finite(const QRectF& r) {
  return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

bool readItem(QDataStream& in, PreparedItem* item) {
  qint32 kind = 0;
  qint32 alignment = 0;
  qint32 bandRow = -1;
  in >> kind >> item->rect >> item->text >> item->fontFamily >> item->fontSize >> item->bold >> item->italic >>
      item->underline >> alignment >> item->wordWrap >> item->frame >> item->lineWidth >> item->barcodeType >>
      item->barcodeShowText >> bandRow >> item->bandKind;
  if (in.status() != QDataStream::Ok) return false;
  // The bounds rely on Text being the first kind and Barcode the last. A kind added after Barcode
  // is refused here until the upper bound moves with it.
  if (kind < static_cast<qint32>(PreparedItem::Kind::Text) || kind > static_cast<qint32>(PreparedItem::Kind::Barcode))
    return false;
  if (!finite(item->rect) || !std::isfinite(item->fontSize) || !std::isfinite(item->lineWidth)) return false;
  item->kind = static_cast<PreparedItem::Kind>(kind);
  item->alignment = Qt::Alignment::fromInt(alignment);
  item->bandRow = bandRow;
  return true;
}

QByteArray payloadOf(const PreparedReport& report) {
  QByteArray payload;
  QDataStream out(&payload, QIODevice::WriteOnly);
  out.setVersion(kStreamVersion);
  out << report.title << static_cast<quint32>(report.pages.size());
  for (const PreparedPage& page : report.pages) {
    out << page.size << static_cast<quint32>(page.items.size());
    for (const PreparedItem& item : page.items) writeItem(out, item);
  }
  return payload;
}

bool readPayload(const QByteArray& payload, PreparedReport* report) {
  QDataStream in(payload);
  in.setVersion(kStreamVersion);
  quint32 pageCount = 0;
  in >> report->title >> pageCount;
  // The status is checked along with the count, before the loop trusts it; a page's item count is
  // treated the same way below.
  if (in.status() != QDataStream::Ok || pageCount > kMaxPages) return false;
  for (quint32 p = 0; p < pageCount; ++p) {
    PreparedPage page;
    quint32 itemCount = 0;
    in >> page.size >> itemCount;
    if (in.status() != QDataStream::Ok || itemCount > kMaxItemsPerPage) return false;
    if (!std::isfinite(page.size.width()) || !std::isfinite(page.size.height()) || page.size.width() <= 0 ||
        page.size.height() <= 0)
      return false;
    for (quint32 i = 0; i < itemCount; ++i) {
      PreparedItem item;
      if (!readItem(in, &item)) return false;
      page.items.append(item);
    }
    report->pages.append(page);
  }
  // Bytes left over after the last page also fail the load, since they mean that the counts and
  // the content disagree.
  return in.status() == QDataStream::Ok && in.atEnd();
}

}  // namespace

bool PreparedReport::save(const QString& path, QString* error) const {
  const QByteArray payload = payloadOf(*this);
  QByteArray header = kMagic;
  {
    // The inner block ends the stream's hold on header before the hash is appended to it directly.
    QDataStream out(&header, QIODevice::Append);
    out.setVersion(kStreamVersion);
    // These take 4 + 8 = 12 bytes, the length load cuts out after the magic.
    out << kVersion << static_cast<quint64>(payload.size());
  }
  header += QCryptographicHash::hash(payload, QCryptographicHash::Sha256);
  // Written aside and renamed, so a failed write never leaves half a file.
  const QString failure = shell::writeWholeFile(path, header + payload);
  if (error) *error = failure;
  // An empty text means success, so on success save clears the caller's error, while load leaves
  // it untouched.
  return failure.isEmpty();
}

bool PreparedReport::load(const QString& path, QString* error) {
  auto fail = [&](const QString& why) {
    if (error) *error = QStringLiteral("Файл отчёта %1 %2").arg(path, why);
    return false;
  };
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return fail(QStringLiteral("не открывается: %1").arg(file.errorString()));
  // Checked before readAll, so an oversized file is never taken into memory.
  if (file.size() > kMaxFileBytes) return fail(QStringLiteral("слишком велик"));
  const QByteArray bytes = file.readAll();
  if (!bytes.startsWith(kMagic)) return fail(QStringLiteral("не является подготовленным отчётом"));
  QDataStream in(bytes.mid(kMagic.size(), 12));
  in.setVersion(kStreamVersion);
  quint32 version = 0;
  quint64 length = 0;
  in >> version >> length;
  if (in.status() != QDataStream::Ok) return fail(QStringLiteral("повреждён"));
  if (version != kVersion) return fail(QStringLiteral("записан другой версией программы (%1)").arg(version));
  // The magic is 26 bytes long, so the hash starts at 38 and the payload at 70.
  const qsizetype hashAt = kMagic.size() + 12;
  const qsizetype payloadAt = hashAt + 32;
  // The size test comes first: without it a file shorter than its header would give a negative
  // difference, which turns into a huge number when cast to unsigned.
  if (bytes.size() < payloadAt || static_cast<quint64>(bytes.size() - payloadAt) != length)
    return fail(QStringLiteral("повреждён или обрезан"));
  const QByteArray payload = bytes.mid(payloadAt);
  if (QCryptographicHash::hash(payload, QCryptographicHash::Sha256) != bytes.mid(hashAt, 32))
    return fail(QStringLiteral("повреждён"));
  // Read into a local report, so a failed load leaves the current pages as they were.
  PreparedReport loaded;
  if (!readPayload(payload, &loaded)) return fail(QStringLiteral("повреждён"));
  *this = loaded;
  return true;
}

ReportPlace findText(const PreparedReport& report, const QString& text, const ReportPlace& after) {
  const QString wanted = text.trimmed();
  if (wanted.isEmpty()) return {};
  // Every text item in reading order; the search starts behind `after`.
  QVector<ReportPlace> order;
  for (int page = 0; page < report.pages.size(); ++page) {
    const QVector<PreparedItem>& items = report.pages[page].items;
    QVector<int> texts;
    for (int item = 0; item < items.size(); ++item)
      if (items[item].kind == PreparedItem::Kind::Text) texts.append(item);
    // Tops are compared exactly: an item a fraction of a millimetre lower comes later even when it
    // stands further left. Items at the same corner keep their order on the page.
    std::stable_sort(texts.begin(), texts.end(), [&items](int a, int b) {
      const QRectF& ra = items[a].rect;
      const QRectF& rb = items[b].rect;
      return ra.top() != rb.top() ? ra.top() < rb.top() : ra.left() < rb.left();
    });
    for (int item : texts) order.append({page, item});
  }
  const qsizetype start = order.indexOf(after) + 1;  // 0 when `after` is none
  // With four texts and `after` at index 1, start is 2 and the search visits 2, 3, 0, 1. The item
  // at `after` comes last, so a sole match is found again. With no texts the loop does not run,
  // and the modulo never divides by zero.
  for (qsizetype step = 0; step < order.size(); ++step) {
    const ReportPlace& place = order[(start + step) % order.size()];
    if (report.pages[place.page].items[place.item].text.contains(wanted, Qt::CaseInsensitive)) return place;
  }
  return {};
}

QString pictureUnderProgramFolder(const QString& path) {
  if (path.trimmed().isEmpty()) return {};
  // Resolved first, so that ".." and doubled slashes are cleaned away, and
  // compared with links followed, so that a link cannot lead outside. The
  // plain prefix test also refuses the folder itself, which is no picture.
  const QString resolved = shell::resolveProgramPath(path);
  return resolved.startsWith(shell::programFolder()) && shell::liesUnderFolder(shell::programFolder(), resolved)
             ? resolved
             : QString();
}

}  // namespace reports

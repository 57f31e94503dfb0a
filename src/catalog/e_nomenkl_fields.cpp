/*
 * The code here gives the goods card its arithmetic, its look-ups, its list files and its filling.
 * The price functions parse texts into shell::Currency, calculate on integer units and answer
 * nullopt when there is nothing to work out. The two database look-ups answer with a goods code,
 * or an empty string when no row matches. showPrepared() loads the record first and only then
 * changes the window, step by step, with the focus last. The card is reused, so whatever a step
 * skips still shows the value of the card before.
 */
#include "catalog/e_nomenkl.h"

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

// Exact m·P/100 in millionths, so that the one rounding is the last one.
std::int64_t roundDiv(std::int64_t value, std::int64_t divisor, bool halfEven) {
  // Integer division drops the fraction towards zero, so the remainder alone decides whether to
  // step one further from zero. On an exact tie halfEven moves only an odd quotient: 11275000 /
  // 10000 leaves 1127 and 5000, giving 1128, while 11165000 / 10000 leaves 1116 and stays there.
  std::int64_t quotient = value / divisor;
  std::int64_t rest = value % divisor;
  if (rest < 0) rest = -rest;
  const std::int64_t twice = rest * 2;
  // The sign comes from the value, not the quotient: a quotient of 0 has lost it, and -7 / 10 must
  // still round to -1.
  const int sign = value < 0 ? -1 : 1;
  if (twice > divisor || (twice == divisor && (!halfEven || quotient % 2 != 0))) quotient += sign;
  return quotient;
}

}  // namespace

// nullopt means there is no replacement for the typed character. QChar::isDigit() also accepts
// digits of other scripts, so the limit of 128 keeps only 0-9 there; the rest turn into '0' like a
// letter does.
std::optional<QChar> numberKey(QChar typed, QChar separator) {
  if (typed.isDigit() && typed.unicode() < 128) return std::nullopt;
  if (typed == u' ') return std::nullopt;
  if (typed == u',' || typed == u'-' || typed == u'.' || typed == u'=') return separator;
  return QChar(u'0');
}

// The markup must be a whole number: "12,5" or an empty text fails toInt() and gives nullopt,
// before the purchase price is looked at.
std::optional<shell::Currency> retailFromMarkup(const QString& purchase, const QString& markup, bool toRouble,
                                                QChar separator) {
  bool ok = false;
  const int m = markup.trimmed().toInt(&ok);
  if (!ok) return std::nullopt;
  const shell::Currency p = shell::StrtocurrMy(purchase, separator);
  if (toRouble) {
    // With toRouble the sum goes to a whole number, halves away from zero: 10.00 with 5 % is 10.50
    // and becomes 11.
    const shell::Currency addition = (p * shell::Currency::fromInt(m)).divided(shell::Currency::fromInt(100));
    return (p + addition).rounded(0, shell::Rounding::HalfAwayFromZero);
  }
  const std::int64_t millionths = p.units() * 100 + p.units() * m;  // (P + m·P/100) · 10^6
  // Dividing by 10000 turns millionths into hundredths, rounded half to even, and times 100 brings
  // them back to currency units of 1/10000. 10.25 with 10 % is 11275000 millionths, 1128
  // hundredths, so 11.28.
  return shell::Currency::fromUnits(roundDiv(millionths, 10000, true) * 100);
}

std::optional<int> markupFromRetail(const QString& retail, const QString& purchase, QChar separator) {
  const shell::Currency p = shell::StrtocurrMy(purchase, separator);
  // The purchase price is the divisor below, so a zero one has no markup.
  if (p.isZero()) return std::nullopt;
  const shell::Currency r = shell::StrtocurrMy(retail, separator);
  // The units cancel out, leaving whole percent. 12.50 over 10.00 gives 25; 9.00 over 8.00 is 12.5
  // and becomes 12, the even neighbour.
  return static_cast<int>(roundDiv((r.units() - p.units()) * 100, p.units(), true));
}

QString goodsCodeWithBarcodePrefix(shell::Db& db, const QString& prefix, int ownFid) {
  // The card's own row is left out, otherwise a goods item would clash with its own barcode. With
  // several matches the lowest FID decides, which keeps the answer the same from call to call.
  const QVariant code = db.scalar(
      QStringLiteral("select first 1 FKOD from TNOMENKL where FSHKOD starting with ? and FID <> ? order by FID"),
      {prefix, ownFid});
  return code.isValid() ? code.toString().trimmed() : QString();
}

QString extraBarcodeOwner(shell::Db& db, const QString& barcode) {
  const QVariant code =
      db.scalar(QStringLiteral("select first 1 FKOD from TSHKOD where FSHKOD = ? order by FID"), {barcode});
  // A row whose code is blank also gives an empty string, so the caller cannot tell it from a
  // barcode that is not there.
  return code.isValid() ? code.toString().trimmed() : QString();
}

ListFile readListFile(const QString& path, ListEncoding encoding, int maxEntryLength) {
  // Anything larger is no hand-kept list; refusing it keeps junk out of the boxes.
  constexpr qint64 kMaxBytes = 64 * 1024;
  ListFile result;
  QFile file(path);
  // A file that does not exist is no error: present stays false and the error text empty. Each
  // later failure keeps present true and goes through refuse(), which drops entries already
  // collected, so a caller never gets half a list.
  if (!file.exists()) return result;
  result.present = true;
  auto refuse = [&](const QString& reason) {
    result.entries.clear();
    result.error = QStringLiteral("Файл %1 не прочитан: %2. Оставлен прежний список.").arg(path, reason);
    return result;
  };
  if (!file.open(QIODevice::ReadOnly)) return refuse(QStringLiteral("файл не открывается"));
  if (file.size() > kMaxBytes) return refuse(QStringLiteral("файл больше 64 КБ"));
  // One byte more than the limit is asked for, so that a file that grew after the size check is
  // still noticed.
  const QByteArray bytes = file.read(kMaxBytes + 1);
  if (bytes.size() > kMaxBytes) return refuse(QStringLiteral("файл больше 64 КБ"));

  QString text;
  if (encoding == ListEncoding::Windows1251) {
    text = shell::decodeWindows1251(bytes);
  } else {
    QStringDecoder utf8(QStringDecoder::Utf8);
    text = utf8(bytes);
    if (utf8.hasError()) return refuse(QStringLiteral("это не текст в кодировке UTF-8"));
  }
  const QStringList lines = text.split(u'\n');
  for (qsizetype n = 0; n < lines.size(); ++n) {
    QString line = lines.at(n);
    // Splitting at the line feed leaves the carriage return of a Windows line ending, which the
    // control character check below would refuse.
    if (line.endsWith(u'\r')) line.chop(1);
    for (const QChar c : line)
      if (c != u'\t' && c.category() == QChar::Other_Control)
        return refuse(QStringLiteral("строка %1 — не текст").arg(n + 1));
    // Blank lines are skipped but still counted in n, so the number in a message is the line
    // number an editor shows.
    if (line.trimmed().isEmpty()) continue;
    if (line.trimmed().size() > maxEntryLength)
      return refuse(QStringLiteral("строка %1 длиннее %2 знаков").arg(n + 1).arg(maxEntryLength));
    // The length is measured without outer blanks, yet the line is kept with them; a caller that
    // compares entries has to reckon with that.
    result.entries << line;
  }
  if (result.entries.isEmpty()) return refuse(QStringLiteral("в файле нет ни одной строки"));
  return result;
}

}  // namespace catalog

namespace catalog {

namespace {

// The add command (F3) sets neither the unit, the country nor the extra
// properties: the card keeps what the previous card left there, so that a
// run of marked goods keeps its "marka;" tag from item to item. Of the
// commands only add hands over a new goods barcode.
bool keepsPreviousCard(const GoodsCardPreparation& p) {
  // handOff may be unset, so it is tested before it is dereferenced.
  return p.isNew && p.handOff && !p.handOff->newGoodsBarcode.isEmpty();
}

}  // namespace

bool Tf_e_nom::showPrepared(const GoodsCardPreparation& p, Focus focus, QPoint topLeft) {
  // A record that cannot be loaded ends the call before any of the steps below touches the card.
  if (!loadRecord(p.record, p.skladFid)) return false;
  if (!p.caption.isEmpty()) setWindowTitle(p.caption);
  // An empty markup leaves the text of Edit1 from the card before, as an empty caption leaves the
  // window title.
  if (!p.markup.isEmpty()) Edit1->setText(p.markup);
  if (p.caption.isEmpty() && !p.isNew) {
    // The quick change leaves the prices as the last command left them.
  } else {
    // The hint is set in both cases: an empty one clears what a read-only card left on the three
    // price fields.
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
  if (!keepsPreviousCard(p)) {
    ComboBox1->setCurrentText(p.fields.FIZM.trimmed());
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

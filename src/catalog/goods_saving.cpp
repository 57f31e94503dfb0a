/*
 * Turns the texts typed on the goods card into a TNOMENKL row and saves it. GoodsCardFields
 * carries the texts, buildGoodsRecord checks them and returns the record with the list of columns
 * to write, and DB_change runs the whole save. Its order matters: load the stored row, check the
 * fields, look for a duplicate barcode, ask about the warehouse, and only then write, commit and
 * log. Each way out is a GoodsSaveResult with its own status, and database errors are turned into
 * a Failed result instead of reaching the caller.
 */
#include "catalog/goods_saving.h"

#include "shell/db.h"
#include "shell/logs.h"
#include "shell/message_table.h"
#include "shell/shell_services.h"
#include "shell/text_input.h"

#include <QSqlQuery>

namespace catalog {

namespace {

QString mess(const shell::MessageTable& messages, int number) { return messages.mess(kGoodformPage, number); }

// Characters as the database counts them (UTF-8 columns count code points).
qsizetype characters(const QString& s) { return s.toUcs4().size(); }

// Doubles inner quotes as an SQL literal needs, so O'Neil becomes 'O''Neil'. It is used for the
// statement texts of the change log; the real writes bind their values.
QString quoted(const QString& s) {
  QString q = s;
  q.replace(QLatin1Char('\''), QLatin1String("''"));
  return QLatin1Char('\'') + q + QLatin1Char('\'');
}

QString moneyText(shell::Currency c) { return c.toString(); }

// One event-log line per event: line breaks of a memo become blanks.
QString oneLine(QString s) {
  s.replace(QLatin1String("\r\n"), QLatin1String(" "));
  s.replace(QLatin1Char('\r'), QLatin1Char(' '));
  s.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return s;
}

// An empty text is stored as the empty text, never as NULL (a null QString
// binds as NULL), so that every reader and the barcode look-up find it.
QVariant textValue(const QString& s) { return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s); }

// Maps a column name to the member's value for binding. The names come from goodsColumns(), so a
// column added there needs a branch here as well, or an invalid QVariant would be bound for it.
QVariant rawColumnValue(const GoodsRecord& g, const QString& column) {
  // A null that still has the type int, bound for an item without a shop key so that FIDIM is
  // stored as NULL and not as 0.
  static const QVariant nullInt = QVariant(QMetaType::fromType<int>());
  if (column == QLatin1String("FID")) return g.FID;
  if (column == QLatin1String("FKOD")) return g.FKOD;
  if (column == QLatin1String("FGROUP")) return g.FGROUP;
  if (column == QLatin1String("FDESCR")) return g.FDESCR;
  if (column == QLatin1String("FIZM")) return g.FIZM;
  if (column == QLatin1String("FKOLUP")) return g.FKOLUP.toVariant();
  if (column == QLatin1String("FDATAV")) return g.FDATAV;
  if (column == QLatin1String("FSTRANA")) return g.FSTRANA;
  if (column == QLatin1String("FSHKOD")) return g.FSHKOD;
  if (column == QLatin1String("FIZGOT")) return g.FIZGOT;
  if (column == QLatin1String("FSROK")) return g.FSROK;
  if (column == QLatin1String("FCENAR")) return g.FCENAR.toVariant();
  if (column == QLatin1String("FCENAZ")) return g.FCENAZ.toVariant();
  if (column == QLatin1String("FUD")) return g.FUD;
  if (column == QLatin1String("FSHKOD2")) return g.FSHKOD2;
  if (column == QLatin1String("FSKLAD")) return g.FSKLAD;
  if (column == QLatin1String("FSKIDKA")) return g.FSKIDKA.toVariant();
  if (column == QLatin1String("FMINOST")) return g.FMINOST.toVariant();
  if (column == QLatin1String("FEMK")) return g.FEMK.toVariant();
  if (column == QLatin1String("FCOMMENT")) return g.FCOMMENT;
  if (column == QLatin1String("FDEL")) return g.FDEL;
  if (column == QLatin1String("FOST")) return g.FOST.toVariant();
  if (column == QLatin1String("FCENAO")) return g.FCENAO.toVariant();
  if (column == QLatin1String("FWEBDESCR")) return g.FWEBDESCR;
  if (column == QLatin1String("FIDIM")) return g.FIDIM ? QVariant(*g.FIDIM) : nullInt;
  if (column == QLatin1String("FSTATUS")) return g.FSTATUS;
  return QVariant();
}

// Sends text values through textValue, so a null QString in the record is written as the empty
// text. Other types pass unchanged, which lets the null of FIDIM through.
QVariant columnValue(const GoodsRecord& g, const QString& column) {
  const QVariant v = rawColumnValue(g, column);
  return v.typeId() == QMetaType::QString ? textValue(v.toString()) : v;
}

// The field labels of the card, for the messages on bad input.
const char* const kLabelName = "Наименование";
const char* const kLabelPurchase = "Цена закупочная";
const char* const kLabelRetail = "Цена розничная";
const char* const kLabelUnit = "Ед. измерения";
const char* const kLabelPack = "Количество в упаковке";
const char* const kLabelDate = "Дата";
const char* const kLabelCountry = "Страна (произв.)";
const char* const kLabelBarcode = "Штрих код";
const char* const kLabelMaker = "Производитель";
const char* const kLabelProps = "Доп. свойства";
const char* const kLabelArticle = "Арт./Серт.";
const char* const kLabelDiscount = "Предел скидки (%)";
const char* const kLabelMinStock = "Миним. остаток";
const char* const kLabelContainer = "Емкость тары";
const char* const kLabelNote = "Примеч. (ИМ)";
const char* const kLabelMakerPrice = "Цена производителя";
const char* const kLabelDescription = "Описание";
const char* const kLabelShopKey = "ID ИМ";
const char* const kLabelStatus = "Статус (0 или 1)";

QString notANumber(const char* label, const QString& text) {
  return QStringLiteral("Поле «%1»: «%2» не число.").arg(QString::fromUtf8(label), shell::quotedInput(text.trimmed()));
}

// The length shown is counted in code points, the same way buildGoodsRecord tests it, so the
// message and the limit agree even for characters that take two UTF-16 units.
QString tooLong(const char* label, const QString& text, int width) {
  return QStringLiteral("Поле «%1»: не более %2 знаков, введено %3 («%4»).")
      .arg(QString::fromUtf8(label))
      .arg(width)
      .arg(characters(text))
      .arg(shell::quotedInput(text));
}

// statement6, statement7 and statement8 only build text for the change log and are not executed;
// DB_change writes the row with one UPDATE of its own. They cover part of the columns: the name,
// the main barcode and the purchase and retail prices, for example, do not appear in them.
QString statement6(const GoodsRecord& g) {
  return QStringLiteral("UPDATE TNOMENKL SET FSROK=%1, FEMK=%2 WHERE FID=%3")
      .arg(quoted(g.FSROK), moneyText(g.FEMK))
      .arg(g.FID);
}

QString statement7(const GoodsRecord& g) {
  return QStringLiteral("UPDATE TNOMENKL SET FCOMMENT=%1 WHERE FID=%2").arg(quoted(g.FCOMMENT)).arg(g.FID);
}

QString statement8(const GoodsRecord& g) {
  return QStringLiteral(
             "UPDATE TNOMENKL SET FDATAV=%1, FSKLAD=%2, FSKIDKA=%3, FMINOST=%4, FCENAO=%5, FWEBDESCR=%6, "
             "FSHKOD2=%7, FGROUP=%8 WHERE FID=%9")
      .arg(quoted(g.FDATAV))
      .arg(g.FSKLAD)
      .arg(quoted(moneyText(g.FSKIDKA)), quoted(moneyText(g.FMINOST)), quoted(moneyText(g.FCENAO)), quoted(g.FWEBDESCR),
           quoted(g.FSHKOD2))
      .arg(g.FGROUP)
      .arg(g.FID);
}

// Builds the result for a save that could not be done: the general "not saved" message, with the
// detail on a line of its own when there is one.
GoodsSaveResult failed(const shell::MessageTable& messages, const QString& detail) {
  GoodsSaveResult r;
  r.status = GoodsSaveStatus::Failed;
  r.message = mess(messages, goodform::kNotSaved);
  if (!detail.isEmpty()) r.message += QLatin1Char('\n') + detail;
  return r;
}

}  // namespace

// The reverse of buildGoodsRecord: amounts become the text that is parsed again on saving. An
// absent shop key becomes an empty field, which a later change reads as "keep what is stored",
// while key 0 shows as "0".
GoodsCardFields GoodsCardFields::fromRecord(const GoodsRecord& g) {
  GoodsCardFields f;
  f.FDESCR = g.FDESCR;
  f.FCENAZ = moneyText(g.FCENAZ);
  f.FCENAR = moneyText(g.FCENAR);
  f.FSKIDKA = moneyText(g.FSKIDKA);
  f.FKOLUP = moneyText(g.FKOLUP);
  f.FMINOST = moneyText(g.FMINOST);
  f.FSHKOD = g.FSHKOD;
  f.FIZGOT = g.FIZGOT;
  f.FSTRANA = g.FSTRANA;
  f.FIZM = g.FIZM;
  f.FDATAV = g.FDATAV;
  f.FSHKOD2 = g.FSHKOD2;
  f.FSROK = g.FSROK;
  f.FCOMMENT = g.FCOMMENT;
  f.FWEBDESCR = g.FWEBDESCR;
  f.FEMK = moneyText(g.FEMK);
  f.FCENAO = moneyText(g.FCENAO);
  f.FIDIM = g.FIDIM ? QString::number(*g.FIDIM) : QString();
  f.FSTATUS = g.FSTATUS;
  return f;
}

// The caller decides what a blank field means. With zero as emptyValue a blank reads as 0; with
// nullopt it is reported in the same way as text that cannot be parsed.
std::optional<shell::Currency> cardNumber(const QString& text, std::optional<shell::Currency> emptyValue) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return emptyValue;
  return shell::Currency::parse(t);
}

// Checks the card and builds the record without touching the database. Problems are collected over
// all the fields, so the user gets them in one message, one to a line. The record and its columns
// are filled in only when there are none. For a new item `stored` is not used.
GoodsBuild buildGoodsRecord(const GoodsCardFields& fields, const GoodsSaveContext& context, const GoodsRecord& stored) {
  GoodsBuild build;
  const bool isNew = context.isNew;
  const auto zero = std::optional<shell::Currency>(shell::Currency());
  QStringList errors;

  // What typing cannot enter (a control character, a minus in a number
  // field) may still be pasted: refused here with the field named.
  auto refused = [&](const QString& problem) {
    if (!problem.isEmpty()) errors << problem;
    return !problem.isEmpty();
  };
  // Adds at most one message per field, since the checks stop at the first problem. The zero
  // returned after a problem is only a filler: the collected error makes the function return
  // before the record is handed out.
  auto number = [&](const QString& text, const char* label, std::optional<shell::Currency> emptyValue) {
    const QString name = QString::fromUtf8(label);
    if (refused(shell::singleLineProblem(name, text.trimmed())) || refused(shell::negativeNumberProblem(name, text)))
      return shell::Currency();
    const auto value = cardNumber(text, emptyValue);
    if (!value) {
      errors << notANumber(label, text);
      return shell::Currency();
    }
    return *value;
  };
  // Trims before measuring, so blanks around the text do not count towards the width. With the
  // unit's width of 5, "штука" fits and "упаковка", with 8 characters, is reported. A text already
  // refused for its characters is not measured as well.
  auto textOf = [&](const QString& raw, const char* label, int width) {
    const QString t = raw.trimmed();
    if (!refused(shell::singleLineProblem(QString::fromUtf8(label), t)) && characters(t) > width)
      errors << tooLong(label, t, width);
    return t;
  };

  // A change starts from the stored row, so members the card does not set keep their real values
  // in the record returned after the save.
  GoodsRecord g = isNew ? GoodsRecord{} : stored;
  if (isNew) {
    g.FID = context.fid;
    // Without a key yet the code stays empty; DB_change fills in both once it has drawn a key.
    g.FKOD = context.fid > 0 ? QString::number(context.fid) : QString();
    g.FUD = 0;
    g.FDEL = 0;
    g.FOST = shell::Currency();
  }
  // FID, FKOD, FUD, FDEL, FOST of a changed item stay as stored.

  g.FDESCR = textOf(fields.FDESCR, kLabelName, goods_width::FDESCR);
  g.FCENAZ = number(fields.FCENAZ, kLabelPurchase, zero);
  g.FCENAR = number(fields.FCENAR, kLabelRetail, zero);
  g.FIZM = textOf(fields.FIZM, kLabelUnit, goods_width::FIZM);
  // The only number field that may not be left blank: nullopt turns an empty pack quantity into an
  // error, where the other fields read it as 0.
  g.FKOLUP = number(fields.FKOLUP, kLabelPack, std::nullopt);
  g.FSHKOD = textOf(fields.FSHKOD, kLabelBarcode, goods_width::FSHKOD);
  g.FIZGOT = textOf(fields.FIZGOT, kLabelMaker, goods_width::FIZGOT);
  const QString country = textOf(fields.FSTRANA, kLabelCountry, goods_width::FSTRANA);
  // Clearing the country of an existing item does not erase it: the record keeps the stored text
  // and the column is left out of the UPDATE. A new item is stored with the empty text.
  const bool keepCountry = !isNew && country.isEmpty();
  if (!keepCountry) g.FSTRANA = country;
  g.FSROK = textOf(fields.FSROK, kLabelProps, goods_width::FSROK);
  g.FEMK = number(fields.FEMK, kLabelContainer, zero);
  QString note = textOf(fields.FCOMMENT, kLabelNote, goods_width::FCOMMENT);
  // On a change an emptied note is replaced by this fixed text, and the description below is
  // treated alike with its own. A new item keeps both empty.
  if (!isNew && note.isEmpty()) note = QStringLiteral("Нет заметок");
  g.FCOMMENT = note;
  g.FDATAV = textOf(fields.FDATAV, kLabelDate, goods_width::FDATAV);
  g.FSKLAD = context.skladFid;
  g.FSKIDKA = number(fields.FSKIDKA, kLabelDiscount, zero);
  g.FMINOST = number(fields.FMINOST, kLabelMinStock, zero);
  g.FCENAO = number(fields.FCENAO, kLabelMakerPrice, zero);
  QString description = fields.FWEBDESCR.trimmed();  // a memo: its line breaks are the text's own
  if (characters(description) > goods_width::FWEBDESCR)
    errors << tooLong(kLabelDescription, description, goods_width::FWEBDESCR);
  if (!isNew && description.isEmpty()) description = QStringLiteral("Не задано");
  g.FWEBDESCR = description;
  g.FSHKOD2 = textOf(fields.FSHKOD2, kLabelArticle, goods_width::FSHKOD2);
  g.FGROUP = context.groupFid;

  const QString shopKey = fields.FIDIM.trimmed();
  // A blank key on a change leaves the stored one alone, so the card cannot set it back to NULL.
  // On a new item a blank means NULL.
  const bool keepShopKey = !isNew && shopKey.isEmpty();
  if (shopKey.isEmpty()) {
    if (isNew) g.FIDIM.reset();
  } else if (!refused(shell::singleLineProblem(QString::fromUtf8(kLabelShopKey), shopKey))) {
    bool ok = false;
    // The whole text must be an integer that fits an int: "12.5" and "3000000000" are both
    // refused.
    const int key = shopKey.toInt(&ok);
    if (ok)
      g.FIDIM = key;
    else
      errors << notANumber(kLabelShopKey, shopKey);
  }

  const QString status = fields.FSTATUS.trimmed();
  // Unlike the country and the shop key, a blank status is not kept on a change: it is written as
  // "0" and replaces a stored "1".
  if (status.isEmpty())
    g.FSTATUS = QStringLiteral("0");
  else if (status == QLatin1String("0") || status == QLatin1String("1"))
    g.FSTATUS = status;
  else if (!refused(shell::singleLineProblem(QString::fromUtf8(kLabelStatus), status)))
    errors << QStringLiteral("Поле «%1»: только 0 или 1, введено «%2».")
                  .arg(QString::fromUtf8(kLabelStatus), shell::quotedInput(status));

  if (!errors.isEmpty()) {
    build.error = errors.join(QLatin1Char('\n'));
    return build;
  }

  // Chooses the columns to write, in table order. FOST is left out in both cases, so an INSERT
  // names 25 of the 26 columns. A change also leaves out the key, the code and the two flags,
  // which makes 21, or 19 when both the country and the shop key are kept.
  for (const QString& c : goodsColumns()) {
    if (c == QLatin1String("FOST")) continue;
    if (!isNew) {
      if (c == QLatin1String("FID") || c == QLatin1String("FKOD") || c == QLatin1String("FUD") ||
          c == QLatin1String("FDEL"))
        continue;
      if (c == QLatin1String("FIDIM") && keepShopKey) continue;
      if (c == QLatin1String("FSTRANA") && keepCountry) continue;
    }
    build.columns << c;
  }
  build.record = g;
  build.ok = true;
  return build;
}

// Leaves out the item's own row, which naturally carries its own barcode. With 5 and 9 found, a
// change of item 5 clashes with 9 only, while a new item clashes with both and ownFid is ignored.
QList<int> clashingBarcodeKeys(const QList<int>& found, bool isNew, int ownFid) {
  QList<int> others;
  for (int fid : found)
    if (isNew || fid != ownFid) others << fid;
  return others;
}

bool isDuplicateBarcode(const QList<int>& found, bool isNew, int ownFid) {
  return !clashingBarcodeKeys(found, isNew, ownFid).isEmpty();
}

// Each key is followed by a semicolon, the last one too: 5 and 9 give "5;9;".
QString duplicateKeysText(const QList<int>& fids) {
  QString s;
  for (int fid : fids) s += QString::number(fid) + QLatin1Char(';');
  return s;
}

// Builds the log line of a change, marked "sql_for=" before the UPDATE and "sql=" after it.
// DB_change passes the same record both times, so both lines show the new values and neither shows
// the old ones. A first line without its second means that the save stopped in between.
QString changeLogText(const shell::MessageTable& messages, const GoodsRecord& record, const QString& userName,
                      bool after) {
  const QString statements = QLatin1Char(';') + statement6(record) + QLatin1Char(';') + statement7(record) +
                             QLatin1Char(';') + statement8(record);
  return oneLine(mess(messages, goodform::kChangedGoods) + QLatin1Char(' ') + QString::number(record.FID) +
                 (after ? QStringLiteral(" sql=") : QStringLiteral(" sql_for=")) + statements +
                 mess(messages, goodform::kUser) + userName);
}

QString newLogText(const shell::MessageTable& messages, const QString& codeField, const QString& userName) {
  return mess(messages, goodform::kNewGoods) + codeField + QLatin1Char(' ') + userName;
}

// Runs a save from start to end. The statuses other than Saved and Failed are returned before the
// first write, so the card can be corrected and saved again.
GoodsSaveResult DB_change(shell::Db& db, const shell::MessageTable& messages, const shell::Logs& logs,
                          const GoodsCardFields& fields, const GoodsSaveContext& context) {
  // The row as stored: a change keeps what the card does not write.
  GoodsRecord stored;
  if (!context.isNew) {
    try {
      const auto row = loadGoods(db, context.fid);
      if (!row) return failed(messages, QStringLiteral("Товар с ключом %1 не найден в базе.").arg(context.fid));
      stored = *row;
    } catch (const shell::DbError& e) {
      return failed(messages, e.text());
    }
  }

  // Every field is checked before anything is asked or written.
  GoodsBuild build = buildGoodsRecord(fields, context, stored);
  if (!build.ok) {
    GoodsSaveResult r;
    r.status = GoodsSaveStatus::Invalid;
    r.message = mess(messages, goodform::kNotSaved) + QLatin1Char('\n') + build.error;
    return r;
  }
  GoodsRecord& g = build.record;

  // Step 1: the main barcode, as the field holds it, among all goods.
  if (!context.farm) {
    QList<int> found;
    try {
      // The whole field is compared, not parts of it. An empty barcode is looked up like any
      // other, so it clashes with another item whose barcode is empty.
      QSqlQuery q =
          db.exec(QStringLiteral("select FID from TNOMENKL where FSHKOD = ? order by FID"), {textValue(g.FSHKOD)});
      while (shell::Db::next(q)) found << q.value(0).toInt();
    } catch (const shell::DbError& e) {
      return failed(messages, e.text());
    }
    // For a new item stored.FID is still 0, which does no harm because clashingBarcodeKeys ignores
    // the own key then.
    const QList<int> others = clashingBarcodeKeys(found, context.isNew, stored.FID);
    if (!others.isEmpty()) {
      GoodsSaveResult r;
      r.status = GoodsSaveStatus::DuplicateBarcode;
      r.message = mess(messages, goodform::kDuplicateBarcode) + QLatin1Char(' ') + duplicateKeysText(others);
      for (int fid : others) r.duplicateFids << QString::number(fid);
      return r;
    }
  }

  // Step 2.1: the group's warehouse against the card's.
  if (context.isNew && context.groupSklad != context.skladFid && context.askWarehouseMismatch &&
      !context.askWarehouseMismatch(mess(messages, goodform::kWarehouseQuestion))) {
    GoodsSaveResult r;
    r.status = GoodsSaveStatus::Cancelled;
    return r;
  }

  // Taken before the write, so the line of a new item and the first line of a change carry the
  // time at which writing began. The closing line of a change takes a fresh stamp.
  const QString stamp = shell::logTimeStamp();
  try {
    if (context.isNew) {
      // The key is drawn only now, after the checks and the question, so a card turned back
      // earlier uses up no number. The code follows the key: 1205 gives "1205".
      if (g.FID <= 0) {
        g.FID = nextGoodsKey(db);
        g.FKOD = QString::number(g.FID);
      }
      QStringList markers;
      QVariantList values;
      // Names, markers and values must stay in step, since the markers are bound by position. Only
      // names from goodsColumns() go into the statement text; what the user typed is bound.
      for (const QString& c : build.columns) {
        markers << QStringLiteral("?");
        values << columnValue(g, c);
      }
      db.exec(QStringLiteral("INSERT INTO TNOMENKL (%1) VALUES (%2)")
                  .arg(build.columns.join(QStringLiteral(", ")), markers.join(QStringLiteral(", "))),
              values);
      db.commitRetaining();
    } else {
      QStringList sets;
      QVariantList values;
      for (const QString& c : build.columns) {
        sets << c + QStringLiteral(" = ?");
        values << columnValue(g, c);
      }
      // The key goes last because its marker, in the WHERE clause, follows those of the columns.
      values << g.FID;
      // Logged before the UPDATE, so the attempt leaves a trace even if the statement fails.
      logs.WriteLog(stamp, changeLogText(messages, g, context.userName, false));
      QSqlQuery q =
          db.exec(QStringLiteral("UPDATE TNOMENKL SET %1 WHERE FID = ?").arg(sets.join(QStringLiteral(", "))), values);
      // The row was there when loadGoods read it, so no affected row means it has gone since.
      // Without this test the save would be reported as done.
      if (q.numRowsAffected() == 0)
        return failed(messages, QStringLiteral("Товар с ключом %1 не найден в базе.").arg(g.FID));
      db.commitRetaining();
    }
  } catch (const shell::DbError& e) {
    return failed(messages, e.text());
  }

  GoodsSaveResult r;
  r.status = GoodsSaveStatus::Saved;
  r.question = mess(messages, goodform::kCloseQuestion);
  try {
    // Read again to return the row as the database now holds it, including FOST, which is not
    // written here. If the row is no longer found, the record just written stands in.
    r.saved = loadGoods(db, g.FID).value_or(g);
  } catch (const shell::DbError&) {
    r.saved = g;  // written and committed; only the reading back failed
  }
  if (context.isNew) {
    // The log shows the code as the card displayed it, or the record's own code when that field
    // was empty.
    const QString code = context.codeField.isEmpty() ? g.FKOD : context.codeField;
    logs.WriteLog(stamp, newLogText(messages, code, context.userName));
    r.listLocateFid = context.showNewInList ? g.FID : context.goodsCurFid;
  } else {
    logs.WriteLog(shell::logTimeStamp(), changeLogText(messages, g, context.userName, true));
    // A goodsEditFid of 0 means none was given, and the saved key is used in its place. With
    // showNewInList off, the list goes back to goodsCurFid whatever was saved.
    const int edited = context.goodsEditFid != 0 ? context.goodsEditFid : g.FID;
    r.listLocateFid = context.showNewInList ? edited : context.goodsCurFid;
  }
  // The picker does not look at goodsEditFid: it goes to the saved item itself or stays at
  // goodsCurFid.
  r.pickerLocateFid = context.showNewInList ? g.FID : context.goodsCurFid;
  return r;
}

GoodsSaveResult DB_change(shell::ShellServices& services, const GoodsCardFields& fields,
                          const GoodsSaveContext& context) {
  return DB_change(services.db(), services.messages, services.logs, fields, context);
}

PriceTagAdd addToPriceTagList(const QString& codeField, const std::function<bool(const QString& code)>& addLine) {
  PriceTagAdd result;
  // An empty callback counts as "not added", and the message is then left empty too. The code is
  // trimmed before it is passed on.
  result.added = addLine && addLine(codeField.trimmed());
  if (result.added) result.message = QStringLiteral("Добавлено");
  return result;
}

}  // namespace catalog

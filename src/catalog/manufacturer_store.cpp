/*
 * Reads and writes the TPROIZV rows and turns them into semicolon-separated lines and back. Adding
 * and changing first check the texts, then the INN, and only then run their statement and commit,
 * so a refusal leaves the table untouched. An import takes two passes: it parses and checks every
 * line before the first insert, then stores the rows under one PostingUnit. Reading a list file is
 * a step apart from importing its lines, so typed lines and lines from a file take the same path.
 */
#include "catalog/manufacturer_store.h"

#include "catalog/barcode_store.h"
#include "shell/posting_unit.h"
#include "shell/text_input.h"
#include "shell/whole_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStringConverter>

namespace catalog {

namespace {

// These limits must follow the column widths of TPROIZV; widening a column means changing the
// number here too.
constexpr int kNameWidth = 160;
constexpr int kManufacturerCodeWidth = 20;

// Finds the columns by name, so a select may return them in any order but has to return all six.
// The texts are passed on untrimmed; exportLines trims them itself.
ManufacturerRow manufacturerOf(const QSqlQuery& query) {
  return {query.value(QStringLiteral("FID")).toInt(),     query.value(QStringLiteral("FDESCR")).toString(),
          query.value(QStringLiteral("FINN")).toString(), query.value(QStringLiteral("FOKPO")).toString(),
          query.value(QStringLiteral("FKPP")).toString(), query.value(QStringLiteral("FUD")).toInt()};
}

// A column's value: trimmed, and an empty text bound as the empty text,
// not as NULL, so that adding and changing store an empty field alike.
QString columnText(const QString& text) {
  const QString trimmed = trimmedCode(text);
  // The literal is empty but not null, while a null QString, such as an input field nobody filled,
  // would be bound as NULL by Qt's SQL drivers.
  return trimmed.isEmpty() ? QStringLiteral("") : trimmed;
}

}  // namespace

QString manufacturerTextProblem(const ManufacturerInput& input) {
  struct Field {
    const char* label;
    // Points into the caller's input, so the table of fields is good only during this call.
    const QString* text;
    int width;
  };
  const Field fields[] = {{"Наименование", &input.name, kNameWidth},
                          {"ИНН", &input.inn, kManufacturerCodeWidth},
                          {"ОКПО", &input.okpo, kManufacturerCodeWidth},
                          {"КПП", &input.kpp, kManufacturerCodeWidth}};
  for (const Field& field : fields) {
    const QString label = QString::fromUtf8(field.label);
    // Measured after trimming: a code of 20 characters followed by blanks still fits, one of 21
    // does not.
    const QString stored = trimmedCode(*field.text);
    QString problem = shell::singleLineProblem(label, stored);
    if (problem.isEmpty()) problem = shell::tooLongProblem(label, stored, field.width);
    if (!problem.isEmpty()) return problem;
  }
  return {};
}

// Returns one side of the deletion mark at a time, never live and deleted rows mixed.
std::vector<ManufacturerRow> ManufacturerStore::list(bool deleted, const QString& orderColumn) {
  static const QStringList kOrderColumns = {QStringLiteral("FDESCR"), QStringLiteral("FINN"), QStringLiteral("FOKPO"),
                                            QStringLiteral("FKPP")};
  QString sql = QStringLiteral("select * from TPROIZV where FUD=?");
  // A column name cannot be bound as a parameter, so it joins the statement only after an exact,
  // case-sensitive match with the fixed list.
  if (kOrderColumns.contains(orderColumn)) sql += QStringLiteral(" order by ") + orderColumn + QStringLiteral(" asc");
  QSqlQuery query = db_.exec(sql, {deleted ? 1 : 0});
  std::vector<ManufacturerRow> rows;
  while (shell::Db::next(query)) rows.push_back(manufacturerOf(query));
  return rows;
}

// If row 7 holds an INN, asking with exceptFid 7 gives false and asking without it gives true.
// That lets change() save a row whose INN stays the same.
bool ManufacturerStore::innTaken(const QString& inn, int exceptFid) {
  return db_.scalar(QStringLiteral("select count(*) from TPROIZV where FINN=? and FID<>?"),
                    {trimmedCode(inn), exceptFid})
             .toInt() > 0;
}

// Neither checks nor commits: add() commits after its single row, importLines() once after all of
// them. A new caller has to do both itself.
void ManufacturerStore::insert(const ManufacturerInput& input) {
  const auto key = static_cast<int>(db_.idCounter(QStringLiteral("GEN_TPROIZV_ID")));
  db_.exec(QStringLiteral("insert into TPROIZV (FID, FDESCR, FINN, FOKPO, FKPP, FUD) values (?,?,?,?,?,0)"),
           {key, columnText(input.name), columnText(input.inn), columnText(input.okpo), columnText(input.kpp)});
}

// The order of the checks decides the answer: a text that does not fit is reported before an empty
// name, and an empty name before the INN. An empty INN and a taken one give the same answer.
ManufacturerAdd ManufacturerStore::add(const ManufacturerInput& input) {
  if (!manufacturerTextProblem(input).isEmpty()) return ManufacturerAdd::BadText;
  if (trimmedCode(input.name).isEmpty()) return ManufacturerAdd::EmptyName;
  // An empty INN is no identity at all.
  if (trimmedCode(input.inn).isEmpty() || innTaken(input.inn)) return ManufacturerAdd::InnNotUnique;
  insert(input);
  db_.commitRetaining();
  return ManufacturerAdd::Added;
}

ManufacturerChange ManufacturerStore::change(int fid, const ManufacturerInput& input) {
  if (!manufacturerTextProblem(input).isEmpty()) return ManufacturerChange::BadText;
  // The INN stays the identity: a change may not empty it nor take another's.
  if (trimmedCode(input.inn).isEmpty() || innTaken(input.inn, fid)) return ManufacturerChange::InnNotUnique;
  // FUD is left out, so a change keeps the row's deletion mark as it is.
  db_.exec(QStringLiteral("update TPROIZV set FDESCR=?, FINN=?, FOKPO=?, FKPP=? where FID=?"),
           {columnText(input.name), columnText(input.inn), columnText(input.okpo), columnText(input.kpp), fid});
  db_.commitRetaining();
  return ManufacturerChange::Changed;
}

// Only the mark changes. The row keeps its INN, which innTaken still finds, so no other row can
// take it while this one is marked deleted.
void ManufacturerStore::setDeleted(int fid, bool deleted) {
  db_.exec(QStringLiteral("update TPROIZV set FUD=? where FID=?"), {deleted ? 1 : 0, fid});
  db_.commitRetaining();
}

QStringList ManufacturerStore::exportLines() {
  QStringList lines;
  // The closing semicolon gives an empty fourth field when the line is split again, which
  // importLines ignores. OKPO is not part of the line.
  for (const ManufacturerRow& row : list(false))
    lines << trimmedCode(row.finn) + u';' + trimmedCode(row.fkpp) + u';' + trimmedCode(row.fdescr) + u';';
  return lines;
}

ManufacturerImportResult ManufacturerStore::importLines(const QStringList& lines, const QString& source) {
  std::vector<ManufacturerInput> inputs;
  // Blank lines are skipped but still counted, so the number in a message is the line's place in
  // the list, starting from 1.
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString& line = lines[i];
    if (trimmedCode(line).isEmpty()) continue;
    const auto bad = [&](const QString& why) {
      return ManufacturerImportResult{QStringLiteral("%1, строка %2: %3").arg(source).arg(i + 1).arg(why)};
    };
    const QStringList fields = line.split(u';');
    // "1;2;Name;" splits into four fields and "1;2;Name" into three, and both pass; "1;2" gives
    // two and is refused.
    if (fields.size() < 3) return bad(QStringLiteral("ожидается \"ИНН;КПП;Наименование;\""));
    // The braces follow the member order name, INN, OKPO, KPP, while the line has INN, KPP, name;
    // hence the indexes 2, 0 and 1.
    ManufacturerInput input{trimmedCode(fields.value(2)), trimmedCode(fields[0]), QStringLiteral(" "),
                            trimmedCode(fields[1])};
    if (input.inn.isEmpty()) return bad(QStringLiteral("пустой ИНН"));
    if (const QString problem = manufacturerTextProblem(input); !problem.isEmpty()) return bad(problem);
    inputs.push_back(input);
  }
  ManufacturerImportResult result;
  // All rows or none; rows added by earlier lines count as known.
  shell::PostingUnit unit(db_);
  for (const ManufacturerInput& input : inputs) {
    // Asked again before each insert, so a repeated INN within the list is caught as well: the
    // INNs 1, 2, 1 on an empty table give two added and one skipped.
    if (innTaken(input.inn)) {
      ++result.skipped;
      continue;
    }
    insert(input);
    ++result.added;
  }
  unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
  return result;
}

QString ManufacturerStore::writeListFile(const QString& path, const QStringList& lines) {
  QByteArray bytes;
  // The last line gets its line feed too; readListFile drops the empty piece this leaves after
  // splitting.
  for (const QString& line : lines) bytes += line.toUtf8() + '\n';
  return shell::writeWholeFile(path, bytes);
}

QString ManufacturerStore::readListFile(const QString& path, QStringList& lines) {
  // Cleared first, so the caller never keeps old lines when the file fails to open or decode.
  lines.clear();
  QFile file(path);
  // Text mode turns CR LF into LF, so the split below leaves no carriage return at the end of a
  // line.
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    return QStringLiteral("Не удалось открыть файл %1").arg(QFileInfo(path).fileName());
  const QByteArray bytes = file.readAll();
  QStringDecoder decoder(QStringConverter::Utf8);
  const QString text = decoder(bytes);
  // The error state is known only after the decoder has run over the bytes, so this test must
  // follow the conversion.
  if (decoder.hasError()) return QStringLiteral("Файл %1 не в кодировке UTF-8").arg(QFileInfo(path).fileName());
  lines = text.split(u'\n');
  // "a\nb\n" splits into "a", "b" and an empty text. An empty file splits into one empty text and
  // so ends as an empty list.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return {};
}

}  // namespace catalog

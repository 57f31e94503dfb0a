/*
 * Reads a window's translated texts from a file of plain lines and writes such a file as a
 * template. No line names its component: the window's caption comes first where it has a line,
 * then the components follow from the highest index down, one line for each kind entry they belong
 * to. The table of windows gives the file's stem, the kinds, the caption rule and the template
 * mode, and belongsTo pairs components with kinds for both directions. The reader and the template
 * writer must therefore walk in the same order with the same kinds, or texts land on the wrong
 * components. Trouble comes back as a LanguageResult with a message and a detail, not as an
 * exception.
 */
#include "shell/language_file.h"

#include "shell/program_folder.h"
#include "shell/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <utility>

namespace shell {

namespace {

// Real files hold a few kilobytes; anything far beyond is not a language file.
constexpr qsizetype kMaxFileSize = 4 * 1024 * 1024;
// Counted in bytes before decoding: a line of exactly 65536 bytes still passes, and one more byte
// that is not a line ending is refused.
constexpr qsizetype kMaxLineLength = 64 * 1024;

// Ties the short code used in the kind lists to its enum value.
struct KindCode {
  const char* code;
  LanguageKind kind;
};

// Searched in both directions, by kindOfCode and by kindCode, and the first match wins. Each code
// and each kind therefore stands here once; a second entry for either would break the way back
// from toString to parse.
constexpr KindCode kKindCodes[] = {
    {"E", LanguageKind::Edit},        {"DE", LanguageKind::DataEdit},     {"CL", LanguageKind::CheckListBox},
    {"L", LanguageKind::Label},       {"GB", LanguageKind::GroupBox},     {"X", LanguageKind::CheckBox},
    {"B", LanguageKind::Button},      {"SB", LanguageKind::SpeedButton},  {"BB", LanguageKind::BitButton},
    {"C", LanguageKind::ComboBox},    {"C+", LanguageKind::ComboBoxLong}, {"RG", LanguageKind::RadioGroup},
    {"OD", LanguageKind::OpenDialog}, {"SD", LanguageKind::SaveDialog},   {"M", LanguageKind::MenuItem},
    {"DG", LanguageKind::DataGrid},
};

// Compares the whole token and minds case: "C+" is not taken for "C", and "dg" matches nothing.
std::optional<LanguageKind> kindOfCode(QStringView code) {
  for (const KindCode& k : kKindCodes)
    if (code == QLatin1StringView(k.code)) return k.kind;
  return std::nullopt;
}

// The window table. Decisions of ours where the table leaves a choice:
// "alcjform" is written from the alcohol report Tf_oem_ost (a template fits
// only the window it comes from, and the stem is that report's), and the
// settings window Tf_sys shows F1, as the other windows with its kind list.
struct Row {
  const char* stem;
  const char* windowClass;
  const char* formName;
  const char* kinds;
  LanguageFailure failure;
  TemplateMode mode;
  // Filled for the Shared rows: the class of the window that writes the template, which in this
  // table is a row with the same stem and a writing mode.
  const char* templateFrom = "";
  // Last, so that most rows can leave it out. A row that sets it has to give templateFrom too,
  // which is why the main window passes an empty one.
  CaptionLine captionLine = CaptionLine::Applied;
};

using enum LanguageFailure;
using enum TemplateMode;

// Changing a kind list changes which components take a line, so every later line of a file already
// on disk would move to another component. The order inside a list matters for a component that
// fits two entries: a save dialog fits both OD and SD, and takes its OD line first here.
constexpr const char* kDocument = "E DE L GB B SB X C+ OD SD M DG";
constexpr const char* kSmall = "E DE L GB B SB X C OD";
constexpr const char* kQuantity = "E L GB B X C OD";
constexpr const char* kGrid = "E DE L GB B SB X C OD SD M DG";
// With names in brackets just those grids take a line; another grid on the window takes none and
// shifts nothing.
constexpr const char* kTwoGrids = "E DE L GB B SB X C OD SD M DG[DBGrid1, DBGrid2]";
constexpr const char* kTwoGridsRadio = "E DE L GB B SB X C RG OD SD M DG[DBGrid1, DBGrid2]";
constexpr const char* kThreeGrids = "E DE L GB B SB X C OD SD M DG[DBGrid1, DBGrid2, DBGrid3]";
constexpr const char* kPrice = "CL E DE L GB B SB X C RG OD SD M DG[DBGrid1, DBGrid2]";
constexpr const char* kSettlements = "E DE L GB B SB X C RG M DG[DBGrid_dp, DBGrid_dr, DBGrid_kp, DBGrid_kr]";
constexpr const char* kPlain = "E DE L GB B SB X C OD SD M";
constexpr const char* kChart = "E DE L GB B SB X C OD M";
constexpr const char* kNet = "E L GB B SB X C OD";

// Rows with one stem read the same file, so their windows must agree on the sequence of lines. At
// most one row per stem has a writing mode (Yes or YesLong): an existing file is not replaced, so
// a second writer would find the first one's template and leave it.
const Row kRows[] = {
    {"mainform", "TForm1", "Form1", "E DE L GB B X C OD M", Own, Yes, "", CaptionLine::Absent},
    {"salesform", "Tf_raschod", "f_raschod", "E DE L GB B SB BB X C+ OD SD M DG", F2, Yes},
    {"goodform", "Tf_e_nom", "f_e_nom", kDocument, F2, Yes},
    {"purchaseform", "Tf_prichod", "f_prichod", kDocument, F2, Yes},
    {"purchaseform", "Tf_oprichod", "f_oprichod", kDocument, F2, Shared, "Tf_prichod"},
    {"purchaseform", "Tf_sborka", "f_sborka", kDocument, F2, Shared, "Tf_prichod"},
    {"loginform", "TF_in", "F_in", kNet, Own, Yes},
    {"auditform", "Tf_logfile", "f_logfile", "E L GB SB X SD M", F1, Yes},
    {"alcjform", "Tf_osn_v", "f_osn_v", kNet, Own, Shared, "Tf_oem_ost"},
    {"alcjform", "Tf_oem_ost", "f_oem_ost", kDocument, F2, Yes},
    {"tablo", "Tf_tablo", "f_tablo", "E L GB B X C OD", Own, Yes},
    {"nomenklform", "Tf_spr_nom", "f_spr_nom", kTwoGrids, F1, YesLong},
    {"nomenklform", "Tf_usluga", "f_usluga", kTwoGrids, F1, Shared, "Tf_spr_nom"},
    {"stockbalanceform", "Tf_ost", "f_ost", kTwoGridsRadio, F1, Yes},
    {"cashform", "Tf_kassa_o", "f_kassa_o", kSmall, Own, Yes},
    {"cashinform", "Tf_kassa_p", "f_kassa_p", kSmall, Own, Yes},
    {"cashoutform", "Tf_kassa_r", "f_kassa_r", kSmall, Own, Yes},
    {"groupform", "Tf_e_gr", "f_e_gr", kSmall, Own, Yes},
    {"stockform", "Tf_sklad", "f_sklad", kSmall, Own, Yes},
    {"userform", "Tf_users", "f_users", "E L GB B SB X C", Own, Yes},
    {"journal2form", "Tf_jr", "f_jr", kGrid, F1, YesLong},
    {"journal1form", "Tf_jp", "f_jp", kGrid, F1, Yes},
    {"manufacturerform", "Tf_proizv", "f_proizv", kGrid, F1, Yes},
    {"barcodeform", "Tf_shkod", "f_shkod", kGrid, F1, Yes},
    {"select1form", "Tf_podbor", "f_podbor", kTwoGrids, F1, Yes},
    {"select1form", "Tf_opodbor", "f_opodbor", kTwoGrids, F1, Shared, "Tf_podbor"},
    {"select1form", "Tf_spodbor", "f_spodbor", kTwoGrids, F1, Shared, "Tf_podbor"},
    {"select2form", "Tf_podbor2", "f_podbor2", kTwoGrids, F1, Yes},
    {"select3form", "Tf_podbor3", "f_podbor3", kTwoGrids, F1, Yes},
    {"select3form", "Tf_podbor4", "f_podbor4", kTwoGrids, F1, Shared, "Tf_podbor3"},
    {"priceform", "Tf_cennik", "f_cennik", kPrice, F1, Yes},
    // A file of its own: the lines go by position, and its components are not the goods tag window's.
    {"servicelabelform", "Tf_ushkod", "f_ushkod", kPrice, F1, Yes},
    {"cashjournalform", "Tf_jkr", "f_jkr", kTwoGridsRadio, F1, Yes},
    {"cashjournalform", "Tf_jkasu", "f_jkasu", kTwoGridsRadio, F1, Shared, "Tf_jkr"},
    {"enter1form", "Tf_vvod", "f_vvod", kQuantity, Own, Yes},
    {"enter1form", "Tf_vvod3", "f_vvod3", kQuantity, Own, Shared, "Tf_vvod"},
    {"enter1form", "Tf_vvod_sborka", "f_vvod_sborka", kQuantity, Own, Shared, "Tf_vvod"},
    {"enter1form", "Tf_vvod_dop", "f_vvod_dop", kQuantity, Own, Shared, "Tf_vvod", CaptionLine::ReadOnly},
    {"pcn", "Tf_pcn", "f_pcn", "E L SB RG DG", Own, Yes},
    {"enter2form", "Tf_vvod2", "f_vvod2", kQuantity, Own, Yes},
    {"enter2form", "Tf_vvod_opt", "f_vvod_opt", kQuantity, Own, Shared, "Tf_vvod2"},
    {"enter2form", "Tf_vvod_o", "f_vvod_o", kQuantity, Own, Shared, "Tf_vvod2"},
    {"movegoodsform", "Tf_dt", "f_dt", kThreeGrids, F1, Yes},
    {"turnoverform", "Tf_otch", "f_otch", kSmall, Own, Yes},
    {"operlistform", "Tf_docs", "f_docs", kTwoGridsRadio, F1, Yes},
    {"printform", "Tf_print", "f_print", "SB", Own, Yes},
    {"repricingform", "Tf_pereocenka", "f_pereocenka", "E DE L GB B SB BB X C+ OD SD M", F2, Yes},
    {"request1form", "Tf_zp", "f_zp", kDocument, F2, Yes},
    {"request2form", "Tf_zp2", "f_zp2", kThreeGrids, F1, Yes},
    {"packingform", "Tf_fasovka", "f_fasovka", kThreeGrids, F1, YesLong},
    {"bonuscardform", "Tf_vip_cl", "f_vip_cl", "E DE L GB B SB BB X C+ OD SD M DG", F2, Yes},
    {"salesdynamicsform", "Tf_dinamika", "f_dinamika", kChart, Own, Yes},
    {"salesstructureform", "Tf_pirog", "f_pirog", kChart, Own, Yes},
    {"inetform", "Tf_inet", "f_inet", kNet, Own, Yes},
    {"stocktakingsform", "Tf_inv_all", "f_inv_all", kThreeGrids, F1, Yes},
    {"stocktakingform", "Tf_invent", "f_invent", kThreeGrids, F1, Yes},
    {"firmsform", "Tf_firms", "f_firms", kGrid, F1, YesLong},
    {"exchangeform", "Tf_obmen", "f_obmen", kGrid, F1, Yes},
    {"exchange2form", "Tf_obmen_z", "f_obmen_z", kGrid, F1, Yes},
    {"profitform", "Tf_pribyl", "f_pribyl", kPlain, Own, Yes},
    {"circumcisionform", "Tf_srez_bd", "f_srez_bd", kPlain, Own, Yes},
    {"procurementsform", "Tf_svodz", "f_svodz", kGrid, F1, Yes},
    {"settlementsform", "Tf_vzaim", "f_vzaim", kSettlements, F1, Yes},
    {"sys_optform", "Tf_sys", "f_sys", kSettlements, F1, YesLong},
    {"optform", "Tf_opt", "f_opt", "E DE L GB B SB BB X C+ OD SD M DG", F2, No},
    {"podboroptform", "Tf_Podbor_opt", "f_Podbor_opt", "E DE L GB B SB BB X C+ OD SD DG", F2, No},
    {"ssform", "Tf_e_uslg", "f_e_uslg", kDocument, F2, No},
};

// Turns the literal rows into LanguageWindow values, parsing each kind list once.
std::vector<LanguageWindow> buildTable() {
  std::vector<LanguageWindow> windows;
  for (const Row& row : kRows) {
    const std::optional<KindList> kinds = KindList::parse(QString::fromUtf8(row.kinds));
    // A mistyped kind list stops a debug build here and names the list. Where asserts are compiled
    // out, value_or below gives the row an empty list, and none of its components takes a line.
    Q_ASSERT_X(kinds.has_value(), "languageWindows", row.kinds);
    // The braces follow the order LanguageWindow expects, with captionLine ahead of failure and
    // mode, unlike in Row.
    windows.push_back({QString::fromUtf8(row.stem), QString::fromUtf8(row.windowClass), QString::fromUtf8(row.formName),
                       kinds.value_or(KindList{}), row.captionLine, row.failure, row.mode,
                       QString::fromUtf8(row.templateFrom)});
  }
  return windows;
}

// Splits at the first `separator`: without one, the text before is empty and
// the text after is the whole line.
std::pair<QString, QString> splitAtFirst(const QString& line, QChar separator) {
  // "Save|Store it" gives "Save" and "Store it"; plain "Save" gives an empty first part and "Save"
  // as the second. Later separators stay in the second part.
  const qsizetype at = line.indexOf(separator);
  if (at < 0) return {QString(), line};
  return {line.left(at), line.mid(at + 1)};
}

// A piece counts only when a bar closes it. "h|a|b|" gives the hint "h" and the items "a" and "b";
// "h|a|b" gives "h" and "a", while "b" stays in the rest and the items from the second on become
// empty. A line without a bar empties the hint and every item.
void cutItems(const QString& line, ComponentTexts& texts) {
  auto [hint, rest] = splitAtFirst(line, u'|');
  texts.hint = hint;
  for (QString& item : texts.items) {
    auto [piece, after] = splitAtFirst(rest, u'|');
    item = piece;
    rest = after;
  }
}

// Sets just the fields that the kind carries and leaves the others as the caller filled them. An
// empty line is applied like any other and clears those fields.
void applyLine(LanguageKind kind, const QString& line, ComponentTexts& texts) {
  switch (kind) {
    case LanguageKind::Edit:
    case LanguageKind::DataEdit:
    case LanguageKind::CheckListBox:
    case LanguageKind::ComboBox:
      texts.hint = line;
      break;
    case LanguageKind::Label:
    case LanguageKind::GroupBox:
    case LanguageKind::CheckBox:
    case LanguageKind::MenuItem:
      texts.caption = line;
      break;
    case LanguageKind::Button:
    case LanguageKind::SpeedButton:
    case LanguageKind::BitButton:
      // A button line without a bar is all hint and leaves the caption empty, by the rule of
      // splitAtFirst.
      std::tie(texts.caption, texts.hint) = splitAtFirst(line, u'|');
      break;
    case LanguageKind::OpenDialog:
    case LanguageKind::SaveDialog:
      // Dialogs split at a slash, since a dialog filter uses bars inside itself: "Text|*.txt/Open"
      // gives the filter "Text|*.txt" and the title "Open".
      std::tie(texts.filter, texts.title) = splitAtFirst(line, u'/');
      break;
    case LanguageKind::ComboBoxLong:
    case LanguageKind::RadioGroup:
    case LanguageKind::DataGrid:
      cutItems(line, texts);
      break;
  }
}

// One text on one line: a line break inside a caption would shift every line
// after it, so it is written as a space.
QString oneLine(QString text) {
  // The pair goes first, so that CR LF becomes one space; replacing the single characters first
  // would leave two.
  text.replace(QLatin1StringView("\r\n"), QLatin1StringView(" "));
  text.replace(u'\r', u' ');
  text.replace(u'\n', u' ');
  return text;
}

// The writing side of applyLine: a change to a separator or to the order of fields here needs the
// same change there. The line comes back without its ending, which languageTemplateText adds.
QString templateLine(LanguageKind kind, const ComponentTexts& texts, bool longCombo) {
  switch (kind) {
    case LanguageKind::Edit:
    case LanguageKind::DataEdit:
    case LanguageKind::CheckListBox:
      return oneLine(texts.hint);
    case LanguageKind::ComboBox:
      // `longCombo` is set for windows in the YesLong mode: their plain combo boxes go on to the
      // next case and list the items after the hint.
      if (!longCombo) return oneLine(texts.hint);
      [[fallthrough]];
    case LanguageKind::ComboBoxLong:
    case LanguageKind::RadioGroup:
    case LanguageKind::DataGrid: {
      QString line = oneLine(texts.hint) + u'|';
      // The bar after the last item is needed, because cutItems drops a piece that no bar closes.
      for (const QString& item : texts.items) line += oneLine(item) + u'|';
      return line;
    }
    case LanguageKind::Label:
    case LanguageKind::GroupBox:
    case LanguageKind::CheckBox:
    case LanguageKind::MenuItem:
      return oneLine(texts.caption);
    case LanguageKind::Button:
    case LanguageKind::SpeedButton:
    case LanguageKind::BitButton:
      return oneLine(texts.caption) + u'|' + oneLine(texts.hint);
    case LanguageKind::OpenDialog:
    case LanguageKind::SaveDialog:
      return oneLine(texts.filter) + u'/' + oneLine(texts.title);
  }
  // Reached only by a value outside the cases above, as each of them returns.
  return QString();
}

// The lines of a language file, handed out one by one; past the end every
// line is empty. A line that is not text stops the reading.
class LineSource {
 public:
  explicit LineSource(QByteArray bytes) : bytes_(std::move(bytes)) {
    // Editors like to put a byte-order mark in front; it is not part of the caption.
    if (bytes_.startsWith("\xEF\xBB\xBF")) position_ = 3;
  }

  // The number of the line last asked for, counted from 1; it is 0 before the first call to next
  // and goes on counting past the end of the file.
  int lineNumber() const { return lineNumber_; }

  // False with *error set for a damaged line.
  bool next(QString* line, QString* error) {
    // Counted before any check, so that a failure is reported under the number of the damaged
    // line.
    ++lineNumber_;
    line->clear();
    const qsizetype size = bytes_.size();
    // Past the end is no error: a file shorter than the window's list of components is read as if
    // it ended in empty lines.
    if (position_ >= size) return true;
    qsizetype end = position_;
    for (; end < size; ++end) {
      // The unsigned value matters: where char is signed, the bytes of non-Latin letters are
      // negative and would fall under the 0x20 test below.
      const unsigned char byte = static_cast<unsigned char>(bytes_[end]);
      if (byte == '\r' || byte == '\n') break;
      // Tab is the one control character let through. A zero byte is refused here too, so UTF-16
      // text with Latin letters fails at once rather than showing as broken captions.
      if (byte < 0x20 && byte != '\t') {
        *error = QStringLiteral("binary data (byte 0x%1)").arg(byte, 2, 16, QLatin1Char('0'));
        return false;
      }
      // Tested inside the scan, so a huge line is given up at the limit and not followed to its
      // end.
      if (end - position_ >= kMaxLineLength) {
        *error = QStringLiteral("line longer than %1 bytes").arg(kMaxLineLength);
        return false;
      }
    }
    // Each line gets a decoder of its own, and Stateless makes a character cut off at the line's
    // end an error instead of keeping it for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    *line = decoder.decode(QByteArrayView(bytes_).sliced(position_, end - position_));
    // Asked only after the assignment above, since the decoding itself runs when the result is
    // turned into a QString. The half-decoded text is cleared so that it can't be used by mistake.
    if (decoder.hasError()) {
      line->clear();
      *error = QStringLiteral("not UTF-8 text");
      return false;
    }
    // A line ends at CR LF, LF or CR.
    position_ = end;
    // The last line may have no ending. CR LF is stepped over as one ending, otherwise each line
    // of such a file would be followed by an empty one and the texts would slip: "a", CR LF, "b"
    // is two lines, not three.
    if (position_ < size) {
      const char ending = bytes_[position_++];
      if (ending == '\r' && position_ < size && bytes_[position_] == '\n') ++position_;
    }
    return true;
  }

 private:
  QByteArray bytes_;
  // The start of the next unread line, or the size of the data when none is left. It moves only
  // when a line was read without error.
  qsizetype position_ = 0;
  int lineNumber_ = 0;
};

// A `line` of 0 means the trouble is with the file as a whole, and the detail then leaves the
// number out. The message is the window's own text for the user; the detail adds the path and the
// cause.
LanguageResult failed(const LanguageWindow& window, const QString& path, int line, const QString& what) {
  LanguageResult result;
  result.status = LanguageStatus::Failed;
  result.message = languageFailureMessage(window);
  result.detail = line > 0 ? QStringLiteral("%1, line %2: %3").arg(QDir::toNativeSeparators(path)).arg(line).arg(what)
                           : QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), what);
  return result;
}

}  // namespace

// Takes codes parted by spaces, a grid code optionally followed by names in brackets. One unknown
// code, an unclosed bracket, an empty name or brackets after another kind fails the whole list,
// while an empty text is a valid empty list.
std::optional<KindList> KindList::parse(QStringView text) {
  KindList list;
  qsizetype i = 0;
  const qsizetype size = text.size();
  while (i < size) {
    if (text[i].isSpace()) {
      ++i;
      continue;
    }
    // The code ends at a space or at an opening bracket. For "DG[DBGrid1, DBGrid2]" `end` stops at
    // 2, the closing bracket is at 19, and the 16 characters between them split into two names,
    // trimmed below.
    qsizetype end = i;
    while (end < size && !text[end].isSpace() && text[end] != u'[') ++end;
    const std::optional<LanguageKind> kind = kindOfCode(text.sliced(i, end - i));
    if (!kind) return std::nullopt;
    KindEntry entry{*kind, {}};
    if (end < size && text[end] == u'[') {
      const qsizetype close = text.indexOf(u']', end);
      // Names make sense for grids alone, as belongsTo looks at them for no other kind.
      if (close < 0 || *kind != LanguageKind::DataGrid) return std::nullopt;
      for (QStringView name : text.sliced(end + 1, close - end - 1).split(u',')) {
        name = name.trimmed();
        // Also refuses "DG[]": splitting an empty text gives one empty name, not an empty list.
        if (name.isEmpty()) return std::nullopt;
        entry.gridNames << name.toString();
      }
      end = close + 1;
    }
    list.entries_.push_back(std::move(entry));
    i = end;
  }
  return list;
}

// Looks at the kind alone: a grid entry counts whatever names it is limited to.
bool KindList::contains(LanguageKind kind) const {
  for (const KindEntry& entry : entries_)
    if (entry.kind == kind) return true;
  return false;
}

// Gives the form that parse reads, with names joined by a comma and a space, such as "E
// DG[DBGrid1, DBGrid2]".
QString KindList::toString() const {
  QStringList codes;
  for (const KindEntry& entry : entries_) {
    QString code = kindCode(entry.kind);
    if (!entry.gridNames.isEmpty()) code += u'[' + entry.gridNames.join(QStringLiteral(", ")) + u']';
    codes << code;
  }
  return codes.join(u' ');
}

// The way back from kindOfCode; a kind without an entry in the table gives an empty string.
QString kindCode(LanguageKind kind) {
  for (const KindCode& k : kKindCodes)
    if (k.kind == kind) return QString::fromLatin1(k.code);
  return QString();
}

// Decides whether a component takes a line for one kind entry. The reader and the template writer
// both ask it, so a change here alters the sequence of lines on both sides, and files already
// written no longer fit.
bool belongsTo(ComponentType type, QStringView componentName, const KindEntry& entry) {
  switch (entry.kind) {
    case LanguageKind::Edit:
      return type == ComponentType::Edit;
    case LanguageKind::DataEdit:
      return type == ComponentType::DataEdit;
    case LanguageKind::CheckListBox:
      return type == ComponentType::CheckListBox;
    case LanguageKind::Label:
      return type == ComponentType::Label;
    case LanguageKind::GroupBox:
      return type == ComponentType::GroupBox;
    case LanguageKind::CheckBox:
      return type == ComponentType::CheckBox;
    case LanguageKind::Button:
      return type == ComponentType::Button;
    case LanguageKind::SpeedButton:
      return type == ComponentType::SpeedButton;
    case LanguageKind::BitButton:
      return type == ComponentType::BitButton;
    case LanguageKind::ComboBox:
    case LanguageKind::ComboBoxLong:
      return type == ComponentType::ComboBox;
    case LanguageKind::RadioGroup:
      return type == ComponentType::RadioGroup;
    // A save dialog is an open dialog as well.
    case LanguageKind::OpenDialog:
      // With "OD SD" in the list a save dialog takes two lines, and on reading the SD line, coming
      // second, overwrites the OD one. With "OD" alone it takes one line.
      return type == ComponentType::OpenDialog || type == ComponentType::SaveDialog;
    case LanguageKind::SaveDialog:
      return type == ComponentType::SaveDialog;
    case LanguageKind::MenuItem:
      return type == ComponentType::MenuItem;
    case LanguageKind::DataGrid:
      if (type != ComponentType::DataGrid) return false;
      // No names means that every grid of the window takes a line.
      if (entry.gridNames.isEmpty()) return true;
      // Component names are identifiers, and identifiers ignore case.
      for (const QString& name : entry.gridNames)
        if (componentName.compare(name, Qt::CaseInsensitive) == 0) return true;
      return false;
  }
  return false;
}

// Built at the first call and unchanged afterwards, so references and pointers into it stay good
// until the program's static objects are destroyed.
const std::vector<LanguageWindow>& languageWindows() {
  static const std::vector<LanguageWindow> table = buildTable();
  return table;
}

// Matches the class name with its case, unlike the grid names in belongsTo: "Tf_podbor_opt" does
// not find "Tf_Podbor_opt". Null when the table has no such class; the pointer belongs to the
// table and must not be deleted.
const LanguageWindow* findLanguageWindow(QStringView windowClass) {
  for (const LanguageWindow& window : languageWindows())
    if (window.windowClass == windowClass) return &window;
  return nullptr;
}

// Adds no separator after the folder, so programFolder() has to end with one.
QString languageFilePath(const QString& stem) {
  return programFolder() + QStringLiteral("lang/zoveda_lang_") + stem + QStringLiteral(".lng");
}

// Puts the file name together a second time, without the folder; its prefix and extension must
// stay the same as in languageFilePath.
QString languageFailureMessage(const LanguageWindow& window) {
  const QString fileName = QStringLiteral("zoveda_lang_") + window.stem + QStringLiteral(".lng");
  switch (window.failure) {
    case LanguageFailure::F1:
      return QStringLiteral("File ") + fileName +
             QStringLiteral(" is corrupt.For start width default lang remove this file from home-folder Derado7RE");
    case LanguageFailure::F2:
      return QStringLiteral("File ") + fileName +
             QStringLiteral(" is corrupt.For start default remove string localit=1 from file Derado7RE.ini");
    case LanguageFailure::Own:
      break;
  }
  return QStringLiteral(
             "Файл языка %1 поврежден или не читается. Чтобы окно открывалось с текстами по умолчанию, "
             "удалите этот файл из папки lang.")
      .arg(fileName);
}

LanguageResult applyLanguageFile(LanguageTarget& target, const LanguageWindow& window) {
  return applyLanguageFile(target, window, languageFilePath(window.stem));
}

// Sets texts while it reads, so lines ahead of a damaged one have already reached the target when
// Failed is returned. A missing file is no failure: the target is left alone and a default result
// comes back.
LanguageResult applyLanguageFile(LanguageTarget& target, const LanguageWindow& window, const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) return {};
  if (info.isDir()) return failed(window, path, 0, QStringLiteral("a folder, not a file"));
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return failed(window, path, 0, file.errorString());
  // One byte more than the limit is asked for, which tells a file of exactly 4194304 bytes
  // (accepted) from a longer one without reading the rest of it.
  const QByteArray bytes = file.read(kMaxFileSize + 1);
  if (file.error() != QFileDevice::NoError) return failed(window, path, 0, file.errorString());
  if (bytes.size() > kMaxFileSize)
    return failed(window, path, 0, QStringLiteral("larger than %1 bytes").arg(kMaxFileSize));
  file.close();

  LineSource lines(bytes);
  QString line;
  QString error;
  // ReadOnly still takes the line and drops it: the file is shared with windows that do apply it,
  // and skipping the read would give the caption to the first component. Absent takes no line at
  // all.
  if (window.captionLine != CaptionLine::Absent) {
    if (!lines.next(&line, &error)) return failed(window, path, lines.lineNumber(), error);
    if (window.captionLine == CaptionLine::Applied) target.setWindowCaption(line);
  }
  // Downwards, as in languageTemplateText. An `Other` component takes no line, and neither does
  // one that fits no entry of the window.
  for (int index = target.componentCount() - 1; index >= 0; --index) {
    const ComponentType type = target.componentType(index);
    if (type == ComponentType::Other) continue;
    const QString name = target.componentName(index);
    for (const KindEntry& entry : window.kinds.entries()) {
      if (!belongsTo(type, name, entry)) continue;
      if (!lines.next(&line, &error)) return failed(window, path, lines.lineNumber(), error);
      // The present texts are fetched first, since setComponentTexts takes the whole set and
      // applyLine fills only part of it. Fetching them for each entry lets a second line build on
      // the first.
      ComponentTexts texts = target.componentTexts(index);
      applyLine(entry.kind, line, texts);
      target.setComponentTexts(index, texts);
    }
  }
  LanguageResult result;
  result.status = LanguageStatus::Done;
  return result;
}

// Walks exactly as applyLanguageFile does: caption, components downwards, entries in list order.
// Each text is one line ended by CR LF, even an empty one, because a line left out would shift the
// rest.
QByteArray languageTemplateText(const LanguageTarget& target, const LanguageWindow& window) {
  const bool longCombo = window.templateMode == TemplateMode::YesLong;
  QString text;
  if (window.captionLine != CaptionLine::Absent) text += oneLine(target.windowCaption()) + QStringLiteral("\r\n");
  for (int index = target.componentCount() - 1; index >= 0; --index) {
    const ComponentType type = target.componentType(index);
    if (type == ComponentType::Other) continue;
    const QString name = target.componentName(index);
    const ComponentTexts texts = target.componentTexts(index);
    for (const KindEntry& entry : window.kinds.entries())
      if (belongsTo(type, name, entry)) text += templateLine(entry.kind, texts, longCombo) + QStringLiteral("\r\n");
  }
  return text.toUtf8();
}

LanguageResult writeLanguageTemplate(const LanguageTarget& target, const LanguageWindow& window) {
  return writeLanguageTemplate(target, window, languageFilePath(window.stem));
}

// Returns a default result, with nothing written, when the window's mode is not a writing one or
// when something already stands at the path; Done means that a new file was written.
LanguageResult writeLanguageTemplate(const LanguageTarget& target, const LanguageWindow& window, const QString& path) {
  if (window.templateMode != TemplateMode::Yes && window.templateMode != TemplateMode::YesLong) return {};
  const QFileInfo info(path);
  // An operator's edited file is never overwritten.
  if (info.exists()) return {};
  // Prepared as a failure for the two error exits below; success returns a fresh result.
  LanguageResult result;
  result.status = LanguageStatus::Failed;
  result.message = QStringLiteral("Не удалось записать шаблон языка %1.").arg(QDir::toNativeSeparators(path));
  // Makes the missing folders on the way to the file; a folder that already exists counts as
  // success.
  if (!QDir().mkpath(info.absolutePath())) {
    result.detail = QStringLiteral("%1: the folder cannot be created").arg(QDir::toNativeSeparators(path));
    return result;
  }
  // Written whole or not at all: a cut template would stand as the operator's
  // file, and the writer never replaces one.
  if (const QString error = writeWholeFile(path, languageTemplateText(target, window)); !error.isEmpty()) {
    result.message = QStringLiteral("Не удалось записать шаблон языка. ") + error;
    result.detail = error;
    return result;
  }
  return {LanguageStatus::Done, QString(), QString()};
}

// Writes the templates in table order and stops at the first failure: those written before it
// stay, and later windows are not tried. `findWindow` gets the class name and may return null for
// a window it can't supply, which is then passed over.
LanguageResult writeLanguageTemplates(const std::function<const LanguageTarget*(const QString&)>& findWindow) {
  for (const LanguageWindow& window : languageWindows()) {
    // Checked before findWindow is called, so that no window is looked up for a row that writes
    // nothing.
    if (window.templateMode != TemplateMode::Yes && window.templateMode != TemplateMode::YesLong) continue;
    const LanguageTarget* target = findWindow(window.windowClass);
    if (!target) continue;
    LanguageResult result = writeLanguageTemplate(*target, window);
    if (result.status == LanguageStatus::Failed) return result;
  }
  return {LanguageStatus::Done, QString(), QString()};
}

}  // namespace shell

/*
 * Reads a report template from text into bands and objects, or gives the first fault found with
 * its line. A line is split by tokenize, wrapped in a Statement and handed to one Parser, which
 * carries the version and page flags, the default font and the template built so far. Order
 * matters: the version line first, page and font before the bands, objects after the band they
 * belong to. checkBands then links headers and footers to data bands and checks that the bands fit
 * on a page. Faults are thrown up to parse, which adds the line and leaves the caller's template
 * untouched.
 */
#include "reports/report_template.h"

#include <QLocale>
#include <QStringList>
#include <cmath>

namespace reports {

namespace {

// Caps page sides, margins, band heights and coordinates alike. The page-size message spells out
// the same 2000 by hand, so the two must change together.
constexpr double kMaxMillimetres = 2000.0;
constexpr double kTolerance = 0.001;  // mm: rounding of sums written by hand

// Numbers are written with a point and nothing else: "1,5" is a mistake,
// not fifteen.
const QLocale& numberLocale() {
  static const QLocale locale = [] {
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    return c;
  }();
  return locale;
}

// The flag is kept apart from the text so that Statement can tell 5 from "5", and so that an empty
// "" still counts as a token.
struct Token {
  QString text;
  bool quoted = false;
};

// The fault of one statement; the caller adds the line.
struct Fault {
  QString message;
};

// Splits a line into words and quoted texts ("" inside quotes is a quote).
QVector<Token> tokenize(const QString& line) {
  QVector<Token> tokens;
  qsizetype i = 0;
  while (i < line.size()) {
    if (line.at(i).isSpace()) {
      ++i;
      continue;
    }
    Token token;
    if (line.at(i) == QLatin1Char('"')) {
      token.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        if (line.at(i) == QLatin1Char('"')) {
          // Looks one character ahead: in "a""b" the pair adds one quote and the text goes on,
          // giving a"b, while a quote on its own closes the text.
          if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
            token.text += QLatin1Char('"');
            i += 2;
            continue;
          }
          closed = true;
          ++i;
          break;
        }
        token.text += line.at(i++);
      }
      if (!closed) throw Fault{QStringLiteral("не закрыта кавычка")};
      if (i < line.size() && !line.at(i).isSpace())
        throw Fault{QStringLiteral("после закрывающей кавычки нужен пробел")};
    } else {
      while (i < line.size() && !line.at(i).isSpace()) {
        // Catches a forgotten blank, as in font"Arial".
        if (line.at(i) == QLatin1Char('"')) throw Fault{QStringLiteral("кавычка внутри слова")};
        token.text += line.at(i++);
      }
    }
    tokens.append(token);
  }
  return tokens;
}

// Reads the words of one statement in order.
class Statement {
 public:
  explicit Statement(QVector<Token> tokens) : tokens_(std::move(tokens)) {}

  bool atEnd() const { return position_ >= tokens_.size(); }
  // Needs at least one token, as the first is read without a test; parse skips blank lines before
  // it builds a Statement.
  const QString& keyword() const { return tokens_.first().text; }

  // The readers take tokens strictly in turn, so the order of the calls in Parser is the grammar;
  // `what` only words the message.
  QString word(const QString& what) {
    if (atEnd()) throw Fault{QStringLiteral("не хватает: %1").arg(what)};
    const Token& token = tokens_.at(position_++);
    if (token.quoted) throw Fault{QStringLiteral("ожидается %1, а не текст в кавычках").arg(what)};
    return token.text;
  }

  QString quoted(const QString& what) {
    if (atEnd()) throw Fault{QStringLiteral("не хватает: %1").arg(what)};
    const Token& token = tokens_.at(position_++);
    if (!token.quoted) throw Fault{QStringLiteral("%1 пишется в кавычках: \"%2\"").arg(what, token.text)};
    return token.text;
  }

  // Serves the font option of a text: a one-word name may go bare, while "Times New Roman" needs
  // quotes.
  QString wordOrQuoted(const QString& what) {
    if (atEnd()) throw Fault{QStringLiteral("не хватает: %1").arg(what)};
    return tokens_.at(position_++).text;
  }

  double number(const QString& what, double minimum, double maximum) {
    const QString text = word(what);
    bool ok = false;
    const double value = numberLocale().toDouble(text, &ok);
    // NaN compares false with both limits, so the range test below would let it through; isfinite
    // stops it here.
    if (!ok || !std::isfinite(value)) throw Fault{QStringLiteral("неверное число \"%1\" (%2)").arg(text, what)};
    if (value < minimum || value > maximum)
      throw Fault{QStringLiteral("%1 %2 вне пределов %3..%4")
                      .arg(what, text, QString::number(minimum), QString::number(maximum))};
    return value;
  }

  void expectEnd() {
    if (!atEnd()) throw Fault{QStringLiteral("лишнее в конце строки: \"%1\"").arg(tokens_.at(position_).text)};
  }

 private:
  QVector<Token> tokens_;
  qsizetype position_ = 1;  // after the keyword
};

bool bandKindFromName(const QString& name, BandKind* kind) {
  // A new kind must be added here as well as in bandKindName, which gives the one spelling used
  // both in templates and in prepared items.
  static const BandKind kinds[] = {BandKind::Title,  BandKind::PageHeader, BandKind::Header, BandKind::Data,
                                   BandKind::Footer, BandKind::PageFooter, BandKind::Summary};
  for (const BandKind k : kinds) {
    if (bandKindName(k) == name) {
      *kind = k;
      return true;
    }
  }
  return false;
}

// The first word ends at any whitespace, as the tokenizer splits words
// ("template<TAB>1" is a template).
QStringView firstWord(const QString& line) {
  qsizetype end = 0;
  while (end < line.size() && !line.at(end).isSpace()) ++end;
  return QStringView(line).left(end);
}

// Turns the false and the message of parseTextExpression into a Fault, so that parse adds the line
// as it does for other errors.
TextExpression expressionOf(const QString& text) {
  TextExpression expression;
  QString error;
  if (!parseTextExpression(text, &expression, &error)) throw Fault{error};
  return expression;
}

// Holds what carries over from line to line. It writes straight into *result_, which is left
// half-built after a fault; that is why parse gives it a local template.
class Parser {
 public:
  explicit Parser(ReportTemplate* result) : result_(result) {}

  void statement(Statement& s, int line) {
    const QString keyword = s.keyword();
    // The first statement is handled apart: it must be "template 1", and until it has been seen no
    // other keyword is accepted.
    if (!versionSeen_) {
      if (keyword != QLatin1String("template"))
        throw Fault{QStringLiteral("это не шаблон отчёта: первой должна идти строка \"template 1\"")};
      const QString version = s.word(QStringLiteral("версия формата"));
      if (version != QLatin1String("1"))
        throw Fault{QStringLiteral("версия формата шаблона %1 не поддерживается").arg(version)};
      s.expectEnd();
      versionSeen_ = true;
      return;
    }
    if (keyword == QLatin1String("template")) throw Fault{QStringLiteral("строка template повторяется")};
    if (keyword == QLatin1String("page")) return page(s);
    if (keyword == QLatin1String("font")) return font(s);
    if (keyword == QLatin1String("band")) return band(s, line);
    if (keyword == QLatin1String("text") || keyword == QLatin1String("line") || keyword == QLatin1String("box") ||
        keyword == QLatin1String("picture") || keyword == QLatin1String("barcode"))
      return object(s, line);
    throw Fault{QStringLiteral("неизвестное слово \"%1\"").arg(keyword)};
  }

  bool versionSeen() const { return versionSeen_; }

 private:
  void page(Statement& s) {
    if (pageSeen_) throw Fault{QStringLiteral("строка page повторяется")};
    // Objects are measured against the printable width as they are read, so the page must be
    // settled before the first band.
    if (!result_->bands.isEmpty()) throw Fault{QStringLiteral("строка page должна идти до первой полосы")};
    pageSeen_ = true;
    const QString size = s.word(QStringLiteral("размер страницы"));
    QSizeF pageSize;
    if (size == QLatin1String("A3")) {
      pageSize = QSizeF(297, 420);
    } else if (size == QLatin1String("A4")) {
      pageSize = QSizeF(210, 297);
    } else if (size == QLatin1String("A5")) {
      pageSize = QSizeF(148, 210);
    } else if (size == QLatin1String("A6")) {
      pageSize = QSizeF(105, 148);
    } else {
      // "100x150" splits in two; with any other count of parts both flags stay false and the size
      // is refused.
      const QStringList sides = size.split(QLatin1Char('x'));
      bool okWidth = false;
      bool okHeight = false;
      const double width = sides.size() == 2 ? numberLocale().toDouble(sides[0], &okWidth) : 0.0;
      const double height = sides.size() == 2 ? numberLocale().toDouble(sides[1], &okHeight) : 0.0;
      // Written as a negated range so that NaN, which fails these comparisons, is refused too.
      if (!okWidth || !okHeight || !(width >= 10 && width <= kMaxMillimetres) ||
          !(height >= 10 && height <= kMaxMillimetres))
        throw Fault{
            QStringLiteral("неверный размер страницы \"%1\" (A3, A4, A5, A6 или ШxВ в мм от 10 до 2000)").arg(size)};
      pageSize = QSizeF(width, height);
    }
    while (!s.atEnd()) {
      const QString option = s.word(QStringLiteral("параметр страницы"));
      if (option == QLatin1String("portrait")) {
        if (pageSize.width() > pageSize.height()) pageSize.transpose();
      } else if (option == QLatin1String("landscape")) {
        // Turns the page only when its sides disagree with the word: A4 becomes 297 x 210, and a
        // size that is already wider than high is left alone.
        if (pageSize.width() < pageSize.height()) pageSize.transpose();
      } else if (option == QLatin1String("margins")) {
        // The order left, top, right, bottom is fixed by these four calls and is also the order
        // QMarginsF takes.
        const double left = s.number(QStringLiteral("левое поле"), 0, kMaxMillimetres);
        const double top = s.number(QStringLiteral("верхнее поле"), 0, kMaxMillimetres);
        const double right = s.number(QStringLiteral("правое поле"), 0, kMaxMillimetres);
        const double bottom = s.number(QStringLiteral("нижнее поле"), 0, kMaxMillimetres);
        result_->margins = QMarginsF(left, top, right, bottom);
      } else {
        throw Fault{QStringLiteral("неизвестный параметр страницы \"%1\"").arg(option)};
      }
    }
    // Checked after the options, because landscape and margins may come in either order. At least
    // 5 mm must remain: on upright A4, side margins of 10 and 195 pass, 10 and 196 do not.
    const QMarginsF& m = result_->margins;
    if (m.left() + m.right() > pageSize.width() - 5 || m.top() + m.bottom() > pageSize.height() - 5)
      throw Fault{QStringLiteral("поля не оставляют места на странице")};
    result_->pageSize = pageSize;
  }

  void font(Statement& s) {
    // Objects copy the default font as they are read, so a later font line would reach only some
    // of them.
    if (!result_->bands.isEmpty()) throw Fault{QStringLiteral("строка font должна идти до первой полосы")};
    defaultFamily_ = s.quoted(QStringLiteral("название шрифта"));
    defaultSize_ = s.number(QStringLiteral("размер шрифта"), 1, 200);
    s.expectEnd();
  }

  void band(Statement& s, int line) {
    TemplateBand band;
    band.line = line;
    const QString kindName = s.word(QStringLiteral("вид полосы"));
    if (!bandKindFromName(kindName, &band.kind))
      throw Fault{QStringLiteral("неизвестный вид полосы \"%1\"").arg(kindName)};
    // The layout finds title, page header, page footer and summary through bandIndex, which gives
    // the first match, so a second one would never print. Header, data and footer bands may
    // repeat.
    const bool single = band.kind != BandKind::Header && band.kind != BandKind::Data && band.kind != BandKind::Footer;
    if (single && result_->bandIndex(band.kind) >= 0)
      throw Fault{QStringLiteral("полоса %1 повторяется").arg(kindName)};
    bool heightSeen = false;
    while (!s.atEnd()) {
      const QString option = s.word(QStringLiteral("параметр полосы"));
      if (option == QLatin1String("height")) {
        band.height = s.number(QStringLiteral("высота полосы"), 0.1, kMaxMillimetres);
        heightSeen = true;
      } else if (option == QLatin1String("source") && band.kind == BandKind::Data) {
        band.source = s.word(QStringLiteral("имя источника данных"));
      } else if (option == QLatin1String("columns") && band.kind == BandKind::Data) {
        const double columns = s.number(QStringLiteral("число колонок"), 1, 20);
        // The cast below would silently turn 2.5 into 2.
        if (columns != std::floor(columns)) throw Fault{QStringLiteral("число колонок должно быть целым")};
        band.columns = static_cast<int>(columns);
      } else {
        throw Fault{QStringLiteral("неизвестный параметр полосы \"%1\"").arg(option)};
      }
    }
    if (!heightSeen) throw Fault{QStringLiteral("у полосы не задана высота (height)")};
    // Appended only when the whole line has been read: height and columns are then final for the
    // objects checked against them.
    result_->bands.append(band);
  }

  void object(Statement& s, int line) {
    if (result_->bands.isEmpty()) throw Fault{QStringLiteral("объект стоит вне полосы")};
    // An object belongs to the band read last. The reference stays valid because nothing is
    // appended to the bands in this method.
    TemplateBand& band = result_->bands.last();
    TemplateObject object;
    object.line = line;
    PreparedItem& item = object.item;
    item.fontFamily = defaultFamily_;
    item.fontSize = defaultSize_;
    const QString keyword = s.keyword();
    if (keyword == QLatin1String("line")) {
      item.kind = PreparedItem::Kind::Line;
      const double x1 = s.number(QStringLiteral("x1"), 0, kMaxMillimetres);
      const double y1 = s.number(QStringLiteral("y1"), 0, kMaxMillimetres);
      const double x2 = s.number(QStringLiteral("x2"), 0, kMaxMillimetres);
      const double y2 = s.number(QStringLiteral("y2"), 0, kMaxMillimetres);
      // The second point may lie above or to the left of the first, which gives a rectangle of
      // negative size. The direction is kept here; checkInside normalizes its own copy.
      item.rect = QRectF(QPointF(x1, y1), QPointF(x2, y2));
    } else {
      const double x = s.number(QStringLiteral("x"), 0, kMaxMillimetres);
      const double y = s.number(QStringLiteral("y"), 0, kMaxMillimetres);
      const double w = s.number(QStringLiteral("ширина"), 0.1, kMaxMillimetres);
      const double h = s.number(QStringLiteral("высота"), 0.1, kMaxMillimetres);
      item.rect = QRectF(x, y, w, h);
    }
    if (keyword == QLatin1String("text")) {
      item.kind = PreparedItem::Kind::Text;
      object.content = expressionOf(s.quoted(QStringLiteral("текст")));
    } else if (keyword == QLatin1String("box")) {
      item.kind = PreparedItem::Kind::Box;
    } else if (keyword == QLatin1String("picture")) {
      item.kind = PreparedItem::Kind::Picture;
      const QString file = s.quoted(QStringLiteral("файл рисунка"));
      // Checked on the text as written; what its expressions give is checked
      // again when the report is filled.
      if (pictureUnderProgramFolder(file).isEmpty())
        throw Fault{QStringLiteral("рисунок \"%1\" должен лежать в папке программы").arg(file)};
      object.content = expressionOf(file);
    } else if (keyword == QLatin1String("barcode")) {
      item.kind = PreparedItem::Kind::Barcode;
      const QString type = s.word(QStringLiteral("вид штрихкода"));
      if (type != QLatin1String("EAN13") && type != QLatin1String("CODE128"))
        throw Fault{QStringLiteral("неизвестный вид штрихкода \"%1\" (EAN13 или CODE128)").arg(type)};
      item.barcodeType = type;
      object.content = expressionOf(s.quoted(QStringLiteral("данные штрихкода")));
    }
    options(s, &item);
    checkInside(band, item);
    band.objects.append(object);
  }

  // Tests the object's kind together with the word, so an option that does not apply, such as bold
  // on a box, is a fault and is not passed over.
  void options(Statement& s, PreparedItem* item) {
    const bool text = item->kind == PreparedItem::Kind::Text;
    while (!s.atEnd()) {
      const QString option = s.word(QStringLiteral("параметр объекта"));
      if (option == QLatin1String("linewidth") && item->kind != PreparedItem::Kind::Picture &&
          item->kind != PreparedItem::Kind::Barcode) {
        item->lineWidth = s.number(QStringLiteral("толщина линии"), 0, 10);
      } else if (option == QLatin1String("notext") && item->kind == PreparedItem::Kind::Barcode) {
        item->barcodeShowText = false;
      } else if (text && option == QLatin1String("font")) {
        item->fontFamily = s.wordOrQuoted(QStringLiteral("название шрифта"));
      } else if (text && option == QLatin1String("size")) {
        item->fontSize = s.number(QStringLiteral("размер шрифта"), 1, 200);
      } else if (text && option == QLatin1String("bold")) {
        item->bold = true;
      } else if (text && option == QLatin1String("italic")) {
        item->italic = true;
      } else if (text && option == QLatin1String("underline")) {
        item->underline = true;
      } else if (text && option == QLatin1String("wrap")) {
        item->wordWrap = true;
      } else if (text && option == QLatin1String("frame")) {
        item->frame = true;
      } else if (text && option == QLatin1String("align")) {
        const QString value = s.word(QStringLiteral("выравнивание"));
        Qt::Alignment horizontal;
        if (value == QLatin1String("left")) {
          horizontal = Qt::AlignLeft;
        } else if (value == QLatin1String("center")) {
          horizontal = Qt::AlignHCenter;
        } else if (value == QLatin1String("right")) {
          horizontal = Qt::AlignRight;
        } else if (value == QLatin1String("justify")) {
          horizontal = Qt::AlignJustify;
        } else {
          throw Fault{QStringLiteral("неизвестное выравнивание \"%1\"").arg(value)};
        }
        // Replaces the horizontal bits and keeps the vertical ones, so align and valign work in
        // either order: "align right valign middle" ends as AlignRight with AlignVCenter.
        item->alignment = horizontal | (item->alignment & Qt::AlignVertical_Mask);
      } else if (text && option == QLatin1String("valign")) {
        const QString value = s.word(QStringLiteral("выравнивание по вертикали"));
        Qt::Alignment vertical;
        if (value == QLatin1String("top")) {
          vertical = Qt::AlignTop;
        } else if (value == QLatin1String("middle")) {
          vertical = Qt::AlignVCenter;
        } else if (value == QLatin1String("bottom")) {
          vertical = Qt::AlignBottom;
        } else {
          throw Fault{QStringLiteral("неизвестное выравнивание по вертикали \"%1\"").arg(value)};
        }
        item->alignment = vertical | (item->alignment & Qt::AlignHorizontal_Mask);
      } else {
        throw Fault{QStringLiteral("неизвестный параметр \"%1\"").arg(option)};
      }
    }
  }

  // An object must fit one column, not the whole width: 190 mm in 2 columns leaves 95, so an
  // object at 60 that is 40 wide is refused. Negative positions need no test, since the
  // coordinates are read with a minimum of 0.
  void checkInside(const TemplateBand& band, const PreparedItem& item) const {
    const double width = result_->printableWidth() / band.columns;
    const QRectF r = item.rect.normalized();
    if (r.right() > width + kTolerance || r.bottom() > band.height + kTolerance)
      throw Fault{QStringLiteral("объект выходит за полосу (полоса %1 x %2 мм)")
                      .arg(QString::number(width, 'f', 1), QString::number(band.height, 'f', 1))};
  }

  ReportTemplate* result_;
  bool versionSeen_ = false;
  bool pageSeen_ = false;
  QString defaultFamily_ = QStringLiteral("Arial");
  double defaultSize_ = 10.0;
};

// Ties headers and footers to their data bands and makes sure that every
// band fits on a page: a band that never fits would break pages forever.
void checkBands(ReportTemplate* t, int* faultLine) {
  QVector<TemplateBand>& bands = t->bands;
  // The line is set before each check so that parse names the band at fault; by now the reading of
  // lines is over.
  for (int i = 0; i < bands.size(); ++i) {
    *faultLine = bands[i].line;
    if (bands[i].kind == BandKind::Header) {
      // A header belongs to the next data band below it, whatever lies between. The link is an
      // index into bands, so they must not be reordered afterwards.
      int data = i + 1;
      while (data < bands.size() && bands[data].kind != BandKind::Data) ++data;
      if (data == bands.size()) throw Fault{QStringLiteral("после полосы header нет полосы data")};
      if (bands[data].headerBand >= 0) throw Fault{QStringLiteral("у полосы data уже есть header")};
      bands[data].headerBand = i;
    } else if (bands[i].kind == BandKind::Footer) {
      // A footer looks the other way: in the order data, footer, data it belongs to the first.
      int data = i - 1;
      while (data >= 0 && bands[data].kind != BandKind::Data) --data;
      if (data < 0) throw Fault{QStringLiteral("перед полосой footer нет полосы data")};
      if (bands[data].footerBand >= 0) throw Fault{QStringLiteral("у полосы data уже есть footer")};
      bands[data].footerBand = i;
    }
  }
  auto heightOf = [&](BandKind kind) {
    const int index = t->bandIndex(kind);
    return index < 0 ? 0.0 : bands[index].height;
  };
  // The height left for the other bands once the page header and footer are in: 297 high, margins
  // of 10 and 10, a page header of 15 and a page footer of 10 leave 252.
  const double free = t->pageSize.height() - t->margins.top() - t->margins.bottom() - heightOf(BandKind::PageHeader) -
                      heightOf(BandKind::PageFooter);
  for (const TemplateBand& band : bands) {
    double needed = band.height;
    // The header is repeated when rows run on to a new page, so the two must fit there together;
    // the row loop of the layout counts on it.
    if (band.kind == BandKind::Data && band.headerBand >= 0) needed += bands[band.headerBand].height;
    // Already taken off in free.
    if (band.kind == BandKind::PageHeader || band.kind == BandKind::PageFooter) needed = 0;
    if (needed > free + kTolerance) {
      *faultLine = band.line;
      throw Fault{QStringLiteral("полоса %1 высотой %2 мм не помещается на странице (свободно %3 мм)")
                      .arg(bandKindName(band.kind), QString::number(needed), QString::number(std::max(free, 0.0)))};
    }
  }
  // Can hold only when the template has nothing but a page header or page footer: another band is
  // at least 0.1 mm high and would have been refused in the loop above. So one of the two indexes
  // is valid here.
  if (free <= 0) {
    *faultLine = bands[t->bandIndex(BandKind::PageHeader) >= 0 ? t->bandIndex(BandKind::PageHeader)
                                                               : t->bandIndex(BandKind::PageFooter)]
                     .line;
    throw Fault{QStringLiteral("верхний и нижний колонтитулы занимают всю страницу")};
  }
}

}  // namespace

QString bandKindName(BandKind kind) {
  switch (kind) {
    case BandKind::Title:
      return QStringLiteral("title");
    case BandKind::PageHeader:
      return QStringLiteral("pageheader");
    case BandKind::Header:
      return QStringLiteral("header");
    case BandKind::Data:
      return QStringLiteral("data");
    case BandKind::Footer:
      return QStringLiteral("footer");
    case BandKind::PageFooter:
      return QStringLiteral("pagefooter");
    case BandKind::Summary:
      return QStringLiteral("summary");
  }
  return QString();
}

// Gives the first match, or -1. A missing band is normal, so callers test for it before they
// index.
int ReportTemplate::bandIndex(BandKind kind) const {
  for (int i = 0; i < bands.size(); ++i)
    if (bands[i].kind == kind) return i;
  return -1;
}

bool ReportTemplate::parse(const QString& text, ReportTemplate* result, int* errorLine, QString* error) {
  ReportTemplate parsed;
  Parser parser(&parsed);
  const QStringList lines = text.split(QLatin1Char('\n'));
  int lineNumber = 0;
  try {
    for (const QString& rawLine : lines) {
      // Blank lines and comments are counted too, so that the number matches what an editor shows.
      ++lineNumber;
      QString line = rawLine;
      // Handles Windows line ends: the leftover CR would otherwise be refused below as a control
      // character.
      if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
      for (const QChar c : line)
        if (c.category() == QChar::Other_Control && c != QLatin1Char('\t'))
          throw Fault{QStringLiteral("недопустимый символ с кодом %1").arg(c.unicode())};
      const QString trimmed = line.trimmed();
      // A '#' opens a comment only at the start of a line; further on it can belong to a text, as
      // in [#PAGE].
      if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#'))) continue;
      // Any other file (an old binary or XML template) stops at its first line.
      if (!parser.versionSeen() && firstWord(trimmed) != QLatin1String("template"))
        throw Fault{QStringLiteral("это не шаблон отчёта: первой должна идти строка \"template 1\"")};
      // Split only after the first-word test above: an XML line with version="1.0" would otherwise
      // be reported as a misplaced quote and not as a file that is no template.
      Statement statement(tokenize(trimmed));
      parser.statement(statement, lineNumber);
    }
    lineNumber = 0;
    if (!parser.versionSeen()) throw Fault{QStringLiteral("это не шаблон отчёта: нет строки \"template 1\"")};
    if (parsed.bands.isEmpty()) throw Fault{QStringLiteral("в шаблоне нет ни одной полосы")};
    checkBands(&parsed, &lineNumber);
  } catch (const Fault& fault) {
    *errorLine = lineNumber;
    *error = fault.message;
    return false;
  }
  *result = parsed;
  return true;
}

}  // namespace reports

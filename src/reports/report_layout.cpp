/*
 * Fills a parsed template with data and yields pages of positioned items. The work goes in three
 * steps whose order matters: resolve binds fields and data bands to sources, layOut walks the
 * bands and records a Placement for each band printed, and fill turns the placements into items.
 * Texts are evaluated in the last step because only then is the number of pages known. A Placement
 * therefore carries a snapshot of the row cursors, so a page footer prints the rows as they stood
 * when its page ended. Faults are thrown as LayoutFault and reported by fillTemplate.
 */
#include "reports/report.h"
#include "reports/report_template.h"

#include <QHash>
#include <QPointF>

namespace reports {

namespace {

// Heights added up in doubles may overshoot by a hair; without this slack a band that exactly
// fills the page would move to the next one.
constexpr double kLayoutTolerance = 0.001;  // mm

// Where one band is printed, and the state of the data at that moment.
struct Placement {
  int band = -1;
  int page = 0;
  QPointF origin;
  QVector<int> cursors;  // the current row of every source
  // Counts from 1 within a data band and is 0 before its first row. It is left standing after the
  // last one, so [#ROW] in the footer of a 12-row band prints 12.
  int rowNumber = 0;
  int sourceRow = -1;  // data bands: the row printed
};

struct LayoutFault {
  int line = 0;
  QString message;
};

int findSource(const QVector<DataSource>& sources, const QString& name) {
  for (int i = 0; i < sources.size(); ++i)
    if (sources[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

int findField(const DataSource& source, const QString& upperName) {
  for (int i = 0; i < source.fields.size(); ++i)
    if (source.fields[i].toUpper() == upperName) return i;
  return -1;
}

class Filler {
 public:
  Filler(const ReportTemplate& reportTemplate, const FillInput& input)
      : t_(reportTemplate), input_(input), sources_(*input.sources) {}

  // Meant to run once per object: the page count, placements and remembered variables are not
  // reset.
  void run(PreparedReport* prepared) {
    resolve();
    layOut();
    fill(prepared);
  }

 private:
  // Binds every field to its source and column once, so that a wrong name
  // fails the whole report before anything is printed, rows or no rows.
  void resolve() {
    // Runs parallel to the bands; -1 stays for bands of other kinds, and layOut reads it only for
    // data bands.
    dataSource_.fill(-1, t_.bands.size());
    for (int b = 0; b < t_.bands.size(); ++b) {
      TemplateBand& band = t_.bands[b];
      if (band.kind == BandKind::Data) {
        const QString name = band.source.isEmpty() ? input_.masterSource : band.source;
        if (name.isEmpty())
          throw LayoutFault{band.line, QStringLiteral("у полосы data не указан источник (source), и главный источник "
                                                      "отчёта не задан")};
        dataSource_[b] = findSource(sources_, name);
        if (dataSource_[b] < 0)
          throw LayoutFault{band.line, QStringLiteral("неизвестный источник данных %1").arg(name)};
      }
      for (TemplateObject& object : band.objects) {
        for (ExpressionPart& part : object.content.parts) {
          if (part.kind != ExpressionPart::Kind::Field) continue;
          part.sourceIndex = findSource(sources_, part.text);
          if (part.sourceIndex < 0)
            throw LayoutFault{object.line, QStringLiteral("неизвестный источник данных %1").arg(part.text)};
          part.fieldIndex = findField(sources_[part.sourceIndex], part.field);
          if (part.fieldIndex < 0)
            throw LayoutFault{object.line, QStringLiteral("в источнике %1 нет поля %2").arg(part.text, part.field)};
        }
      }
    }
  }

  void place(int band, double x, int sourceRow = -1) {
    placements_.append(Placement{band, page_, QPointF(x, y_), cursors_, rowNumber_, sourceRow});
  }

  // Does nothing before the first page, when startPage calls it with page_ still at -1. The footer
  // has a fixed place at the foot of the page, so y_ is neither read nor moved.
  void endPage() {
    const int footer = t_.bandIndex(BandKind::PageFooter);
    if (page_ < 0 || footer < 0) return;
    const double top = t_.pageSize.height() - t_.margins.bottom() - t_.bands[footer].height;
    placements_.append(Placement{footer, page_, QPointF(t_.margins.left(), top), cursors_, rowNumber_, -1});
  }

  // Opens the next page from the top: the title on the first page only, then the page header, then
  // the header of a data band that runs on. The old page's footer must be recorded before page_
  // changes, or it would land on the new page.
  void startPage(int continuingHeader = -1) {
    endPage();
    ++page_;
    y_ = t_.margins.top();
    const int title = t_.bandIndex(BandKind::Title);
    if (page_ == 0 && title >= 0) {
      place(title, t_.margins.left());
      y_ += t_.bands[title].height;
    }
    const int pageHeader = t_.bandIndex(BandKind::PageHeader);
    if (pageHeader >= 0) {
      place(pageHeader, t_.margins.left());
      y_ += t_.bands[pageHeader].height;
    }
    if (continuingHeader >= 0) {
      place(continuingHeader, t_.margins.left());
      y_ += t_.bands[continuingHeader].height;
    }
  }

  bool fits(double height) const { return y_ + height <= bottom_ + kLayoutTolerance; }

  // Makes room for a band, on a new page when this one is full. Every band
  // fits on an empty page (the template was checked when it was read).
  void makeRoom(double height, int continuingHeader = -1) {
    if (!fits(height)) startPage(continuingHeader);
  }

  void layOut() {
    const int pageFooter = t_.bandIndex(BandKind::PageFooter);
    // The page footer's height is kept free here, so that fits does not let a band run into it: a
    // page 297 high with a bottom margin of 10 and a footer of 12 gives 275.
    bottom_ = t_.pageSize.height() - t_.margins.bottom() - (pageFooter < 0 ? 0.0 : t_.bands[pageFooter].height);
    // Must come before startPage, because place copies the cursors and evaluate indexes that copy
    // by source. Starting at row 0 makes the title and the first page header print fields of the
    // first row; a source without rows prints nothing.
    cursors_.fill(0, sources_.size());
    startPage();
    for (int b = 0; b < t_.bands.size(); ++b) {
      const TemplateBand& band = t_.bands[b];
      if (band.kind != BandKind::Data) continue;
      const int source = dataSource_[b];
      const int rows = static_cast<int>(sources_[source].rows.size());
      const int header = band.headerBand;
      rowNumber_ = 0;
      // A header never stays alone at the foot of a page.
      const double headerHeight = header < 0 ? 0.0 : t_.bands[header].height;
      // Asks for the header and the first row together. No continuing header is passed, since the
      // header is placed just below and would be printed twice.
      makeRoom(headerHeight + (rows > 0 ? band.height : 0.0));
      if (header >= 0) {
        place(header, t_.margins.left());
        y_ += headerHeight;
      }
      // Rows fill the columns from left to right: 180 mm in 3 columns puts them 0, 60 and 120 mm
      // from the margin, and y_ moves only after the third.
      const double cellWidth = t_.printableWidth() / band.columns;
      int column = 0;
      for (int r = 0; r < rows; ++r) {
        // Room first: the footer of a full page shows the rows printed on it.
        if (column == 0) makeRoom(band.height, header);
        cursors_[source] = r;
        rowNumber_ = r + 1;
        place(b, t_.margins.left() + column * cellWidth, r);
        if (++column == band.columns) {
          column = 0;
          y_ += band.height;
        }
      }
      // Closes a part-filled line: 7 rows in 3 columns leave one cell on the third line, whose
      // height is still to be added.
      if (column != 0) y_ += band.height;
      if (band.footerBand >= 0) {
        makeRoom(t_.bands[band.footerBand].height);
        place(band.footerBand, t_.margins.left());
        y_ += t_.bands[band.footerBand].height;
      }
    }
    const int summary = t_.bandIndex(BandKind::Summary);
    if (summary >= 0) {
      makeRoom(t_.bands[summary].height);
      place(summary, t_.margins.left());
      y_ += t_.bands[summary].height;
    }
    endPage();
  }

  QVariant variable(const QString& name) {
    // Asked once per report: the answer cannot change while the pages are made.
    const auto found = variables_.constFind(name);
    if (found != variables_.constEnd()) return *found;
    QVariant value;
    // An unknown variable is remembered too, as an invalid value, and prints as nothing.
    if (!input_.variable || !input_.variable(name, &value)) value = QVariant();
    variables_.insert(name, value);
    return value;
  }

  QString evaluate(const TextExpression& expression, const Placement& at) {
    QString text;
    for (const ExpressionPart& part : expression.parts) {
      switch (part.kind) {
        case ExpressionPart::Kind::Literal:
          text += part.text;
          break;
        case ExpressionPart::Kind::Field: {
          const DataSource& source = sources_[part.sourceIndex];
          const int row = at.cursors[part.sourceIndex];
          if (row < source.rows.size()) text += formatReportValue(source.rows[row].value(part.fieldIndex), part.format);
          break;
        }
        case ExpressionPart::Kind::Variable:
          text += formatReportValue(variable(part.text), part.format);
          break;
        case ExpressionPart::Kind::RowNumber:
          text += formatReportValue(at.rowNumber, part.format);
          break;
        case ExpressionPart::Kind::PageNumber:
          text += formatReportValue(at.page + 1, part.format);
          break;
        case ExpressionPart::Kind::PageCount:
          // page_ is the last page's index by now, as fill runs after layOut.
          text += formatReportValue(page_ + 1, part.format);
          break;
        case ExpressionPart::Kind::Date:
          text += formatReportValue(input_.now.date(), part.format);
          break;
        case ExpressionPart::Kind::Time:
          text += formatReportValue(input_.now.time(), part.format);
          break;
      }
    }
    return text;
  }

  void fill(PreparedReport* prepared) {
    QVector<PreparedPage> pages(page_ + 1);
    for (PreparedPage& page : pages) page.size = t_.pageSize;
    for (const Placement& at : placements_) {
      const TemplateBand& band = t_.bands[at.band];
      const QString kindName = bandKindName(band.kind);
      QVector<PreparedItem>& items = pages[at.page].items;
      for (const TemplateObject& object : band.objects) {
        PreparedItem item = object.item;
        item.rect.translate(at.origin);
        item.bandKind = kindName;
        item.bandRow = at.sourceRow;
        if (!object.content.isEmpty()) item.text = evaluate(object.content, at);
        if (item.kind == PreparedItem::Kind::Picture) {
          // A file named by the data ("images/[SQL_nom.FKOD].jpg") must stay
          // under the program folder too; outside it the picture is not printed.
          item.text = pictureUnderProgramFolder(item.text);
          if (item.text.isEmpty()) continue;
        } else if (item.kind == PreparedItem::Kind::Barcode) {
          item.text = item.text.trimmed();
          if (item.text.isEmpty()) continue;
        }
        items.append(item);
      }
    }
    prepared->pages = pages;
  }

  ReportTemplate t_;  // a copy: fields are bound to this run's sources
  // Both references must stay valid until run returns. The constructor dereferences input.sources,
  // so it may not be null.
  const FillInput& input_;
  const QVector<DataSource>& sources_;
  QVector<int> dataSource_;
  QVector<Placement> placements_;
  QVector<int> cursors_;
  QHash<QString, QVariant> variables_;
  int page_ = -1;
  double y_ = 0.0;
  double bottom_ = 0.0;
  int rowNumber_ = 0;
};

}  // namespace

bool fillTemplate(const ReportTemplate& reportTemplate, const FillInput& input, PreparedReport* prepared,
                  int* errorLine, QString* error) {
  // Used for a null source list, so that a template without fields can still print, while one that
  // names a source fails with the usual message.
  static const QVector<DataSource> none;
  FillInput checked = input;
  if (!checked.sources) checked.sources = &none;
  try {
    Filler filler(reportTemplate, checked);
    // Starts from the caller's report, so what fill does not set is kept, and *prepared changes
    // only when the run succeeds.
    PreparedReport result = *prepared;
    filler.run(&result);
    *prepared = result;
  } catch (const LayoutFault& fault) {
    *errorLine = fault.line;
    *error = fault.message;
    return false;
  }
  return true;
}

}  // namespace reports

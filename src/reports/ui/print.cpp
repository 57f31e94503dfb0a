/*
 * Prints one document from a report template. PrintQuery copies a query's rows into a DataSource,
 * and Tf_print brings together those rows, the loaded template and the variables the template asks
 * for. A caller loads the template with loadDocument and fills the queries and hooks; then the
 * buttons or printWithoutPreview run prepareReport, which feeds the sources and builds the pages.
 * The finished pages go to the functions held in output, or to a file as HTML. links_ decides
 * which query each data link reads and so which one drives the report. Closing the window closes
 * the queries.
 */
#include "reports/ui/print.h"

#include "reports/amount_words.h"
#include "reports/ui/report_output.h"
#include "reports/ui/template_editor.h"
#include "reports/ui/template_print.h"
#include "shell/program_folder.h"
#include "shell/report_translation.h"
#include "shell/shell_services.h"
#include "shell/whole_file.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPrinter>
#include <QStyle>
#include <QVBoxLayout>

namespace reports {

namespace {

// The page of the message table on which receiptTitleRow's numbers are rows.
constexpr int kPurchasePage = 13;
// The row of the export failure text, looked up on kPrintformPage and not on the page above.
constexpr int kExportErrorRow = 62;
// The rights below which FormCreate turns the template editor's button off.
constexpr int kEditorRights = 3;

const QString kReportError = QStringLiteral("Report error");
const QString kDesignerError = QStringLiteral("Report error!");

// Adjacent literals are joined before the split, so a piece continued on the next line has to end
// in a blank: "FNS " followed by "FPROZ" gives two names, without the blank one wrong name. The
// names are written in capitals because firstValue looks for the capitalised form.
QStringList fieldList(const char* text) { return QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts); }

// The report data links and the queries they read at design.
const QMap<QString, QString>& designLinks() {
  // Built once and shared by all windows; each Tf_print works on its own copy in links_, so
  // pointLink leaves this table as it is.
  static const QMap<QString, QString> links = {
      {QStringLiteral("fr_prichods"), QStringLiteral("SQL_ds")},
      // Read from this window's header query: every receipt-type caller
      // fills it with the document being printed.
      {QStringLiteral("fr_prichod"), QStringLiteral("SQL_d")},
      {QStringLiteral("fr_raschods"), QStringLiteral("SQL_ds1")},
      {QStringLiteral("fr_raschod"), QStringLiteral("SQL_d1")},
      {QStringLiteral("fr_kassa"), QStringLiteral("SQL_kassa")},
      {QStringLiteral("fr_nomenkl"), QStringLiteral("SQL_nom")},
      {QStringLiteral("fr_inv"), QStringLiteral("SQL_invs")},
      {QStringLiteral("fr_usluga"), QStringLiteral("SQL_usluga")},
  };
  return links;
}

// The title of a receipt-type document by the receipt window's kind; the
// assembly (2) has none.
std::optional<int> receiptTitleRow(int kind) {
  // A kind outside the list also gets no row, and frReport1GetValue then leaves the title variable
  // unanswered.
  switch (kind) {
    case 0:
      return 51;
    case 1:
      return 52;
    case 3:
      return 54;
    case 4:
      return 61;
    default:
      return std::nullopt;
  }
}

}  // namespace

// ---------------------------------------------------------------- PrintQuery

PrintQuery::PrintQuery(shell::Db& db, QString name, QString designStatement, QStringList fields)
    : dataset_(db),
      name_(std::move(name)),
      designStatement_(std::move(designStatement)),
      statement_(designStatement_),
      fields_(std::move(fields)) {
  // statement_ is copied from the member and not from the parameter, which has been moved from by
  // then; this needs designStatement_ to be declared ahead of statement_ in the class. Until a
  // caller gives another statement, open() runs the design one.
  rows_.name = name_;
  rows_.fields = fields_;
}

// The statement and its values are remembered, so a later open() without arguments repeats this
// query. feedSources counts on that when it reopens the master for the document in hand.
void PrintQuery::open(const QString& statement, const QVariantList& values) {
  statement_ = statement;
  values_ = values;
  open();
}

// Closing first drops the old rows, so if the new statement fails, nothing of the previous
// document is left to print. Errors reach the caller as exceptions.
void PrintQuery::open() {
  close();
  dataset_.open(statement_, values_);
  try {
    rows_ = DataSource::fromQuery(name_, dataset_.query(), fields_);
  } catch (...) {
    // Rows read in part are no rows: the query stays closed.
    close();
    // The error goes on to the caller, which turns it into a message or an error text.
    throw;
  }
}

// Drops the rows but keeps the statement and its values, which is what lets the query be opened
// again unchanged.
void PrintQuery::close() {
  dataset_.close();
  rows_.rows.clear();
}

// Goes by isOpen() and not by what rows_ still holds. A closed query yields a source with its name
// and fields but no rows, so the report gets an entry for it all the same.
DataSource PrintQuery::source() const {
  if (isOpen()) return rows_;
  DataSource closed;
  closed.name = name_;
  closed.fields = fields_;
  return closed;
}

// The position in fields_ serves as the column in the row, so both must keep the same order. The
// name may come in any case: "fsum" finds FSUM. A closed query, an unknown field or an empty
// result gives an invalid QVariant, which callers test with isValid().
QVariant PrintQuery::firstValue(const QString& field) const {
  const qsizetype column = fields_.indexOf(field.toUpper());
  if (!isOpen() || column < 0 || rows_.rows.isEmpty()) return {};
  return rows_.rows.constFirst().at(column);
}

// ------------------------------------------------------------------ Tf_print

Tf_print::Tf_print(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : shell::FormBase(environment, parent),
      SQL_d(services.db(), QStringLiteral("SQL_d"), QStringLiteral("select * from TDPRICHOD"),
            fieldList("FID FNUMDOC FSUMZ FSUMR FDATE FTIME FFIRM FSCLAD FRORDER FOSN FAVTOR FPFIRM FUD")),
      SQL_ds(services.db(), QStringLiteral("SQL_ds"), QStringLiteral("select * from TDDPRICHOD"),
             fieldList("FID FNUMDOC FSHKOD FTOVAR FKOD FDESCR FKOL FIZM FKOLUP FCENAR FCENAZ FSUMZS FSUMRS FUP FNS "
                       "FPROZ")),
      SQL_d1(services.db(), QStringLiteral("SQL_d1"), QStringLiteral("select * from \"TDRASCHOD\""),
             fieldList("FID FNUMDOC FSUMZ FSUMR FDATE FTIME FFIRM FSCLAD FPORDER FOSN FAVTOR FPFIRM FUD")),
      SQL_ds1(services.db(), QStringLiteral("SQL_ds1"), QStringLiteral("select * from TDDRASCHOD"),
              fieldList("FID FNUMDOC FSHKOD FTOVAR FKOD FDESCR FKOL FIZM FKOLUP FCENAR FCENAZ FSUMZS FSUMRS FUP "
                        "FNS FSKIDKA FSKIDKAD FSN")),
      SQL_firm1(services.db(), QStringLiteral("SQL_firm1"), QStringLiteral("select * from \"TFIRM\" ;"),
                fieldList("FID FOBJECT FSHORTNAME FFULLNAME FADDRESS FINN FKPP FBIK FBANK FCORDEP FRASDEP FIPOGRN "
                          "FIPSVSER FIPSVNUM FIPSVGIVE FIPSVDATE FPRIZNAK")),
      SQL_firm2(services.db(), QStringLiteral("SQL_firm2"), QStringLiteral("select * from \"TFIRM\" ;"),
                SQL_firm1.fields()),
      SQL_kassa(services.db(), QStringLiteral("SQL_kassa"), QStringLiteral("select * from \"TKASSA\" order by \"FID\""),
                fieldList("FID FDOCSCLAD FNUMDOC FITOGO FSUMDOC FDATE FTIME FFIRM FSCLAD FAVTOR FUD FPOST FFIO "
                          "FOBOROT")),
      SQL_nom(services.db(), QStringLiteral("SQL_nom"), QStringLiteral("select * from \"TNOMENKL\""),
              fieldList("FID FKOD FGROUP FDESCR FIZM FKOLUP FDATAV FSTRANA FSHKOD FIZGOT FSROK FCENAR FCENAZ FUD "
                        "FSHKOD2 FSKLAD FSKIDKA FMINOST FEMK FCOMMENT FDEL FOST")),
      SQL_inv(services.db(), QStringLiteral("SQL_inv"), QStringLiteral("Select * from \"TINV\";"),
              fieldList("FID FFIRM FSKLAD FDATE FTIME FOSN FAVTOR FSUMD FSUMR FSUMZ FREG")),
      SQL_invs(services.db(), QStringLiteral("SQL_invs"), QStringLiteral("Select * from \"TINVS\" where \"FNUMDOC\"=0"),
               fieldList("FID FNUMDOC FTOVAR FDESCR FKOLPC FKOLF FKOLD FCENAR FSUMRS FSUMRD FCENAZ FSUMZS FNS")),
      SQL_usluga(services.db(), QStringLiteral("SQL_usluga"), QStringLiteral("select * from tjusluga order by fid"),
                 fieldList("FID FFIRM FCLIENT FTIME FDATE FSUM FKO FMAST")),
      SQL_client(services.db(), QStringLiteral("SQL_client"), QStringLiteral("select * from tvip ;"),
                 fieldList("FID FOBJECT FSHORTNAME FSHKOD FSKIDKA FUD FSKIDKAM DOC1 DOC2 DOC3 DOC4 DOC5 DOC6 DOC7 "
                           "DOC8")),
      services_(services),
      links_(designLinks()) {
  setWindowTitle(QStringLiteral("Печать документов"));
  setWindowFlag(Qt::Tool);

  SpeedButton1 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton1"), QStringLiteral("Просмотр/Печать"));
  SpeedButton3 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton3"), QStringLiteral("Редактор шаблона"));
  SpeedButton7 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton7"));
  SpeedButton2 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton2"));
  SpeedButton4 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton4"));
  SpeedButton5 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton5"));
  Edit1 = add<shell::TEdit>(QStringLiteral("Edit1"), QStringLiteral("СЧЕТ"));
  Edit2 = add<shell::TEdit>(QStringLiteral("Edit2"), QStringLiteral("№ 234 от 13.08.2018"));
  e_fname1 = add<shell::TEdit>(QStringLiteral("e_fname1"));
  e_faddresse1 = add<shell::TEdit>(QStringLiteral("e_faddresse1"));
  e_inn1 = add<shell::TEdit>(QStringLiteral("e_inn1"));
  e_fname2 = add<shell::TEdit>(QStringLiteral("e_fname2"));
  e_faddresse2 = add<shell::TEdit>(QStringLiteral("e_faddresse2"));
  e_inn2 = add<shell::TEdit>(QStringLiteral("e_inn2"));
  SaveDialog1 = add<shell::TSaveDialog>(QStringLiteral("SaveDialog1"), QStringLiteral("HTM-формат для Word|*.htm"));

  SpeedButton7->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
  SpeedButton2->setHint(QStringLiteral("Вывод в файл в HTML формате "));
  SpeedButton2->setText(QStringLiteral("HTML"));
  SpeedButton4->setHint(QStringLiteral("Вывод в Writer (OpenOffice,LibreOffice,StarOffice)"));
  SpeedButton4->setText(QStringLiteral("Writer"));
  SpeedButton5->setHint(QStringLiteral("Вывод в MS Word"));
  SpeedButton5->setText(QStringLiteral("Word"));
  // Of these three, FormClose hides the Writer and Word buttons again, so they have to be shown
  // anew for each use of the window; the HTML button keeps its state.
  for (shell::TSpeedButton* hidden : {SpeedButton2, SpeedButton4, SpeedButton5}) hidden->hide();

  // One row of buttons, each as wide as its caption needs (a language file
  // may lengthen them); the window never shrinks below the row. The edits
  // only carry texts for the office exports and are never in view.
  auto* row = new QHBoxLayout;
  row->setSpacing(2);
  for (shell::TSpeedButton* button : {SpeedButton1, SpeedButton3, SpeedButton2, SpeedButton4, SpeedButton5}) {
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    row->addWidget(button);
  }
  row->addStretch();
  row->addWidget(SpeedButton7);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSizeConstraint(QLayout::SetMinimumSize);
  layout->addLayout(row);
  for (shell::TEdit* edit : {Edit1, Edit2, e_fname1, e_faddresse1, e_inn1, e_fname2, e_faddresse2, e_inn2})
    edit->hide();

  frReport1.setTitle(QStringLiteral("Печать документа"));
  // The report knows its sources by query name, so the link is translated first: fr_prichods
  // becomes SQL_ds.
  frReport1.setMasterSource(links_.value(QStringLiteral("fr_prichods")));
  masterLink_ = QStringLiteral("fr_prichods");
  frReport1.setVariableHandler([this](const QString& name, QVariant* value) { return frReport1GetValue(name, value); });
  // The devices are plain functions, so one of them can be replaced without touching the commands
  // that call it.
  output = defaultOutput();

  connect(SpeedButton1, &QAbstractButton::clicked, this, &Tf_print::SpeedButton1Click);
  connect(SpeedButton3, &QAbstractButton::clicked, this, &Tf_print::SpeedButton3Click);
  connect(SpeedButton2, &QAbstractButton::clicked, this, &Tf_print::SpeedButton2Click);
  connect(SpeedButton4, &QAbstractButton::clicked, this, &Tf_print::SpeedButton4Click);
  connect(SpeedButton5, &QAbstractButton::clicked, this, &Tf_print::SpeedButton5Click);
  connect(SpeedButton7, &QAbstractButton::clicked, this, &Tf_print::SpeedButton7Click);

  FormCreate();
  created();
}

// The editor is created without being given a parent, so the window deletes it itself. If it was
// never opened the pointer is null and the delete does nothing.
Tf_print::~Tf_print() { delete editor_.data(); }

void Tf_print::FormCreate() {
  // Numbers print as each template formats them ("0.##" where nothing else
  // is asked for), so the values stay exact here.
  shell::TranslateLazReport(QStringLiteral("ru"));
  frReport1.setTranslator([](const QString& text) { return shell::reportText(text); });
  // The size hint comes from the layout, so FormCreate has to run after the constructor has built
  // it.
  resize(sizeHint());
  // This is only the starting state. With rights 2 the button is off here, and a loadDocument call
  // whose editorRights is 2 turns it on.
  if (services_.session.rights < kEditorRights) SpeedButton3->setEnabled(false);
}

// ------------------------------------------------------------- data links

QStringList Tf_print::linkNames() { return designLinks().keys(); }

// An unknown link gives an empty string.
QString Tf_print::linkQuery(const QString& link) const { return links_.value(link); }

// Choosing a master also puts every link back to its design query, so a pointLink call has to come
// after this one or after loadDocument, which calls it. An unknown link changes nothing and leaves
// only a warning in the log.
void Tf_print::setMasterLink(const QString& link) {
  if (!designLinks().contains(link)) {
    qWarning("Tf_print: no data link %s", qUtf8Printable(link));
    return;
  }
  links_ = designLinks();
  masterLink_ = link;
  frReport1.setMasterSource(links_.value(link));
}

// Redirects one link until the next setMasterLink. Pointing fr_inv at SQL_inv, for example, also
// makes SQL_inv drive the report if fr_inv is the master. The query should be one that queries()
// lists, since feedSources opens and passes on only those.
void Tf_print::pointLink(const QString& link, const PrintQuery& query) {
  if (!links_.contains(link)) {
    qWarning("Tf_print: no data link %s", qUtf8Printable(link));
    return;
  }
  links_[link] = query.name();
  if (link == masterLink_) frReport1.setMasterSource(query.name());
}

// A new PrintQuery member has to be added here too: feedSources and FormClose go through this
// list, so a query left out would neither reach the report nor be closed with the window.
std::vector<PrintQuery*> Tf_print::queries() {
  return {&SQL_d,     &SQL_ds,  &SQL_d1,  &SQL_ds1,  &SQL_firm1,  &SQL_firm2,
          &SQL_kassa, &SQL_nom, &SQL_inv, &SQL_invs, &SQL_usluga, &SQL_client};
}

// Reads no data; the rows are needed only when prepareReport runs. A failed load is returned to
// the caller and also kept in loadError_, so that a later print command can still tell the reason.
// The editor's button is updated even then.
bool Tf_print::loadDocument(const QString& masterLink, const QString& templatePath, int editorRights,
                            ReportError* error) {
  frReport1.clear();
  setMasterLink(masterLink);
  ReportError failure;
  const bool loaded = frReport1.loadFromFile(templatePath, &failure);
  if (loaded)
    loadError_.reset();
  else
    loadError_ = failure;
  enableEditor(editorRights);
  if (!loaded && error) *error = failure;
  return loaded;
}

void Tf_print::enableEditor(int minimumRights) {
  if (services_.session.rights >= minimumRights) SpeedButton3->setEnabled(true);
}

// Fills frReport1 for printing or the scratch report of the editor's preview, so both show the
// same rows. Opening the master may throw a database error, which each caller has to handle.
void Tf_print::feedSources(Report& report) {
  // The master's rows must be there (a commit closes the query); the others
  // print empty while closed.
  const QString masterQuery = links_.value(masterLink_);
  // The master is looked up through links_, so after a pointLink it is the redirected query that
  // gets opened. It runs the last statement given to it, not necessarily the design one.
  for (PrintQuery* query : queries())
    if (query->name() == masterQuery && !query->isOpen()) query->open();
  // This has to follow the opening above: source() returns the rows as they are at this moment.
  for (PrintQuery* query : queries()) report.setDataSource(query->source());
  report.setMasterSource(masterQuery);
  report.setTranslator([](const QString& text) { return shell::reportText(text); });
}

// Template and preparation failures come back as false with an error, while database errors from
// feedSources pass through as exceptions, so callers need to handle both.
bool Tf_print::prepareReport(PreparedReport* prepared, ReportError* error) {
  feedSources(frReport1);
  ReportError failure;
  if (frReport1.prepare(prepared, &failure)) return true;
  // A template that failed to load says why, not merely that nothing is loaded.
  if (loadError_ && loadError_->templatePath == frReport1.fileName()) failure = *loadError_;
  if (error) *error = failure;
  return false;
}

// ------------------------------------------------------------ variables

bool Tf_print::isTemplate(const QString& storedPath) const {
  // Without this test a blank setting and an unloaded report would resolve to the same path, and
  // every template left unset would count as the current one.
  if (storedPath.trimmed().isEmpty() || frReport1.fileName().isEmpty()) return false;
  // Both paths go through the same resolving, so they are compared in one form.
  return shell::resolveProgramPath(frReport1.fileName()) == shell::resolveProgramPath(storedPath);
}

// Returns true only if some branch has set *value; otherwise *value is untouched. The branches
// depend on the loaded template as well as the name: "currdate" is answered for the cash book
// template and for no other.
bool Tf_print::frReport1GetValue(const QString& name, QVariant* value) {
  const shell::Settings& settings = services_.settings;
  const shell::MessageTable& messages = services_.messages;
  bool answered = false;
  const auto answer = [&](const QVariant& given) {
    *value = given;
    // When two matching templates both answer a name, the later branch overwrites the earlier one.
    answered = true;
  };
  // A hook that is not set leaves the variable unanswered; calling an empty std::function would
  // throw.
  const auto answerText = [&](const std::function<QString()>& hook) {
    if (hook) answer(hook());
  };
  // The comparisons are case-sensitive, so "SumProp" and "Sumprop" are two names, though both get
  // the same text. Each caller checks the name first, so the texts are made only when one of them
  // is wanted.
  const auto answerAmount = [&](const shell::Currency& sum) {
    const AmountTexts texts = amountTexts(sum, messages);
    if (name == u"SumProp") answer(texts.sumProp);
    if (name == u"SumZ") answer(texts.sumZ);
    if (name == u"Sumprop") answer(texts.sumProp);
    if (name == u"SumZR") answer(texts.sumZR);
  };

  // Each template is checked on its own: one file named by two settings
  // gets the variables of both.
  if (isTemplate(QStringLiteral("forms\\oprichod.lrf"))) {
    if (name == u"sklad") answerText(hooks.postingWarehouse);
    if (name == u"firm") answerText(hooks.postingFirm);
  }
  if (isTemplate(QStringLiteral("forms\\order_prich_u.lrf")) && (name == u"SumProp" || name == u"SumZ")) {
    // Only the first row counts. If the query is closed or has no rows, the value is invalid and
    // the amount stays unanswered.
    const QVariant sum = SQL_usluga.firstValue(QStringLiteral("FSUM"));
    if (sum.isValid()) answerAmount(shell::Currency::fromVariant(sum));
  }
  if (isTemplate(settings.forder_p) && (name == u"SumProp" || name == u"SumZ") && hooks.cashReceiptSum) {
    // The hook may have no sum to give; the variable is then unanswered rather than printed as
    // zero.
    if (const std::optional<shell::Currency> sum = hooks.cashReceiptSum()) answerAmount(*sum);
  }
  if (isTemplate(settings.forder_r)) {
    if ((name == u"Sumprop" || name == u"SumZR") && hooks.cashOutflowSum) {
      if (const std::optional<shell::Currency> sum = hooks.cashOutflowSum()) answerAmount(*sum);
    }
    if (name == u"NumDocSclad") answerText(hooks.cashOutflowDocument);
  }
  if (isTemplate(settings.fcashbook) && name == u"currdate") {
    // The hook, when set, replaces the system date.
    const QDate today = hooks.today ? hooks.today() : QDate::currentDate();
    answer(today.toString(QStringLiteral("dd.MM.yyyy")));
  }
  if (isTemplate(settings.fprichodreport) && name == u"zagolovok" && hooks.receiptKind) {
    // Kind 1, for example, gives row 52 of page 13.
    if (const std::optional<int> row = receiptTitleRow(hooks.receiptKind())) answer(messages.mess(kPurchasePage, *row));
  }
  if (isTemplate(settings.ftovcheck)) {
    if (name == u"vneseno") answerText(hooks.saleCashReceived);
    if (name == u"sdacha") answerText(hooks.saleChange);
    if (name == u"skidka") answerText(hooks.saleDiscount);
  }
  return answered;
}

// ------------------------------------------------------------- commands

void Tf_print::SpeedButton1Click() {
  try {
    PreparedReport prepared;
    ReportError failure;
    if (!prepareReport(&prepared, &failure)) {
      say(failure.text());
      return;
    }
    output.preview(prepared);
  } catch (...) {
    say(kReportError);
  }
}

// The design function reports through its result and its reason together: false with a reason
// shows that reason, false without one shows the general text, as does having no template loaded.
void Tf_print::SpeedButton3Click() {
  try {
    QString failure;
    // The editor's own reason, when it gives one, is the only box.
    if (frReport1.fileName().isEmpty() || !output.design(frReport1.fileName(), &failure))
      say(failure.isEmpty() ? kDesignerError : failure);
  } catch (...) {
    say(kDesignerError);
  }
}

void Tf_print::SpeedButton2Click() {
  const QString exportError = services_.messages.mess(kPrintformPage, kExportErrorRow);
  try {
    // The file is chosen before the report is prepared, so cancelling ends the command without a
    // message and without reading any data.
    if (!output.chooseFile(*SaveDialog1)) return;
    PreparedReport prepared;
    ReportError failure;
    if (!prepareReport(&prepared, &failure)) {
      say(failure.text());
      return;
    }
    QString path = SaveDialog1->fileName();
    // "bill" becomes "bill.htm", while a name that already has a suffix, such as "bill.html", is
    // kept.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".htm");
    // writeWholeFile returns an empty string on success; any other text is its reason, shown under
    // the general line.
    if (const QString error = shell::writeWholeFile(path, exportHtml(prepared).toUtf8()); !error.isEmpty()) {
      say(exportError + u'\n' + error);
      return;
    }
  } catch (...) {
    say(exportError);
  }
}

// The window only announces the request; the export is up to whoever is connected to the signal.
// The same holds for Word below.
void Tf_print::SpeedButton4Click() { emit writerExportRequested(); }

void Tf_print::SpeedButton5Click() { emit wordExportRequested(); }

void Tf_print::SpeedButton7Click() { close(); }

// The rows are dropped, so the next document has to fill its queries again. Otherwise a query it
// does not use would still pass the old rows to the report.
void Tf_print::FormClose() {
  for (PrintQuery* query : queries()) query->close();
  SpeedButton4->hide();
  SpeedButton5->hide();
}

// The close button and the window frame both end up here, so the queries are closed either way.
void Tf_print::closeEvent(QCloseEvent* event) {
  FormClose();
  event->accept();
}

// Shows no message box: each failure, thrown or returned, ends as false with its text in *error,
// which may be null. The pages are stored first and what goes to the printer is the copy read
// back, so a file that cannot be written or read stops the printing.
bool Tf_print::printWithoutPreview(QString* error) {
  const auto fail = [&](const QString& text) {
    if (error) *error = text;
    return false;
  };
  try {
    PreparedReport prepared;
    ReportError failure;
    if (!prepareReport(&prepared, &failure)) return fail(failure.text());
    // save() replaces an older file in one step.
    const QString path = shell::programFolder() + QStringLiteral("tmp.frp");
    QString fileError;
    if (!prepared.save(path, &fileError)) return fail(fileError);
    PreparedReport stored;
    if (!stored.load(path, &fileError)) return fail(fileError);
    // The range covers the whole report: three pages give "1-3", printed in one copy.
    const QString pages = QStringLiteral("1-") + QString::number(stored.pages.size());
    return output.print(stored, pages, 1, error);
  } catch (const shell::DbError& dbError) {
    // Database errors carry their text in text(), so they have their own handler ahead of the
    // general one.
    return fail(dbError.text());
  } catch (const std::exception& exception) {
    // what() is a narrow string, taken here to be in the system's local encoding.
    return fail(QString::fromLocal8Bit(exception.what()));
  }
}

// ------------------------------------------------------------- devices

PrintOutput Tf_print::defaultOutput() {
  // The functions capture this window and are kept in its own output member; a copy of them must
  // not be used after the window is gone.
  PrintOutput devices;
  devices.preview = [this](const PreparedReport& report) { showPreview(report, this); };
  devices.print = [](const PreparedReport& report, const QString& pageRange, int copies, QString* error) {
    // A new printer object for each call, so no settings carry over from one printing to the next.
    // No dialog asks for a device.
    QPrinter printer(QPrinter::HighResolution);
    return printReport(report, printer, pageRange, copies, error);
  };
  devices.chooseFile = [](shell::TSaveDialog& dialog) { return dialog.execute(); };
  devices.design = [this](const QString& templatePath, QString* error) {
    // One editor per window, made on first use and then reused, so the connection below is made
    // only once for it.
    if (!editor_) {
      editor_ = new TemplateEditor(environment());
      connect(editor_.data(), &TemplateEditor::templateSaved, this, [this](const QString& path) {
        // The editor may still hold the template of an earlier document; saving that one must not
        // replace the template loaded now.
        if (path != frReport1.fileName()) return;
        ReportError failure;
        // Reloading lets the next print use the saved template, and loadError_ is brought up to
        // date just as in loadDocument.
        if (frReport1.loadFromFile(path, &failure))
          loadError_.reset();
        else
          loadError_ = failure;
      });
    }
    // The editor's preview is filled with the rows of the document in hand,
    // exactly as "Просмотр/Печать" fills them.
    const auto prepareText = [this, templatePath](const QString& text, PreparedReport* prepared, QString* failure) {
      // A separate report takes the editor's text, so trying out unsaved changes leaves the
      // template in frReport1 alone. The variables, however, are still chosen by the file name of
      // frReport1.
      Report scratch;
      scratch.setVariableHandler(
          [this](const QString& name, QVariant* value) { return frReport1GetValue(name, value); });
      try {
        // The sources must be in place before the text is prepared. A database error becomes the
        // preview's failure text here instead of passing into the editor.
        feedSources(scratch);
      } catch (const shell::DbError& dbError) {
        if (failure) *failure = dbError.text();
        return false;
      }
      return prepareTemplateText(scratch, text, templatePath, prepared, failure);
    };
    QString reason;
    if (editor_->openTemplate(templatePath, prepareText, &reason)) return true;
    // Empty: the operator kept the editor's unsaved text; nothing to tell.
    if (error) *error = reason;
    // An empty reason has to count as success, or SpeedButton3Click would show its general error
    // box to an operator who merely kept the text.
    return reason.isEmpty();
  };
  return devices;
}

}  // namespace reports

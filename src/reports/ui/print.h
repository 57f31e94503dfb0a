// Tf_print, "Печать документов": the window every document prints through, with its queries and hooks.
#pragma once

#include "reports/report.h"
#include "shell/currency.h"
#include "shell/db.h"
#include "shell/ui/form_base.h"

#include <QDate>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

namespace shell {
class ShellServices;
}

namespace reports {

class TemplateEditor;

// A query of the print window. Each caller replaces its statement with the
// one of its document and opens it; the rows are read once at opening, so
// the report can be prepared again and again from the same rows. Templates
// see only the query's fixed fields, whatever the statement selects.
class PrintQuery {
 public:
  PrintQuery(shell::Db& db, QString name, QString designStatement, QStringList fields);
  PrintQuery(const PrintQuery&) = delete;
  PrintQuery& operator=(const PrintQuery&) = delete;

  const QString& name() const { return name_; }
  QString statement() const { return statement_; }
  QString designStatement() const { return designStatement_; }
  const QStringList& fields() const { return fields_; }

  // Opens the statement with its values bound in order to the '?' markers;
  // throws shell::DbError. Without arguments: the current statement again.
  void open(const QString& statement, const QVariantList& values = {});
  void open();
  void close();
  // Closed by the window, or by a commit or rollback of the shared transaction.
  bool isOpen() const { return dataset_.isOpen(); }

  // The rows as the report reads them (no rows while closed), money and
  // quantities rounded to four places.
  DataSource source() const;
  // A field of the first row; an invalid value when there is none.
  QVariant firstValue(const QString& field) const;

 private:
  shell::Dataset dataset_;
  QString name_;
  QString designStatement_;
  QString statement_;
  QVariantList values_;
  QStringList fields_;  // upper case
  DataSource rows_;
};

// The values of other windows that the templates' variables print. Each
// window sets its own when it is created; an empty function leaves the
// variable unanswered (it prints empty).
struct PrintHooks {
  std::function<QString()> postingWarehouse;                       // Tf_oprichod.ed_sklad
  std::function<QString()> postingFirm;                            // Tf_oprichod.ed_firm
  std::function<int()> receiptKind;                                // Tf_prichod.cbx_s_p item index
  std::function<QString()> saleCashReceived;                       // Tf_raschod.Edit3
  std::function<QString()> saleChange;                             // Tf_raschod.Edit4
  std::function<QString()> saleDiscount;                           // the sale's discount, as the sale window shows it
  std::function<std::optional<shell::Currency>()> cashReceiptSum;  // Tf_kassa_p.SQL_kassapFSUMDOC
  std::function<std::optional<shell::Currency>()> cashOutflowSum;  // Tf_kassa_r.SQL_kassarFSUMDOC
  std::function<QString()> cashOutflowDocument;                    // Tf_kassa_r.Edit1: the paid document
  std::function<QDate()> today;                                    // empty: the computer's date
};

// Where the window's commands end: the screen, the printer, the file dialog
// and the template editor. The defaults show and print for real; tests put
// recorders here so that nothing waits for an operator.
struct PrintOutput {
  std::function<void(const PreparedReport& report)> preview;
  std::function<bool(const PreparedReport& report, const QString& pageRange, int copies, QString* error)> print;
  std::function<bool(shell::TSaveDialog& dialog)> chooseFile;
  // Opens the template in the editor; false when it cannot, with *error the
  // reason to show (left empty: the window says "Report error!").
  std::function<bool(const QString& templatePath, QString* error)> design;
};

// "Печать документов": the one window every document prints through. A
// caller fills the queries of its document, names the master data link,
// loads the template and shows the window:
//
//   Tf_print* p = registry.get<reports::Tf_print>();
//   p->SQL_d1.open("select * from TDRASCHOD where FNUMDOC=?", {number});
//   ...
//   p->loadDocument("fr_raschods", shell::resolveProgramPath(settings.fraschodreport));
//   p->show();
//
// The cash book then points its link at its own rows:
//   p->loadDocument("fr_raschods", path);
//   p->pointLink("fr_raschods", p->SQL_kassa);
class Tf_print : public shell::FormBase {
  Q_OBJECT

 public:
  Tf_print(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_print() override;

  shell::TSpeedButton* SpeedButton1 = nullptr;  // "Просмотр/Печать"
  shell::TSpeedButton* SpeedButton3 = nullptr;  // "Редактор шаблона"
  shell::TSpeedButton* SpeedButton7 = nullptr;  // close
  shell::TSpeedButton* SpeedButton2 = nullptr;  // HTML export, shown by the goods list
  shell::TSpeedButton* SpeedButton4 = nullptr;  // Writer export of the sale invoice
  shell::TSpeedButton* SpeedButton5 = nullptr;  // Word export of the sale invoice
  // Never in view: what the office exports fill into their documents.
  shell::TEdit* Edit1 = nullptr;  // title
  shell::TEdit* Edit2 = nullptr;  // number and date
  shell::TEdit* e_fname1 = nullptr;
  shell::TEdit* e_faddresse1 = nullptr;
  shell::TEdit* e_inn1 = nullptr;
  shell::TEdit* e_fname2 = nullptr;
  shell::TEdit* e_faddresse2 = nullptr;
  shell::TEdit* e_inn2 = nullptr;
  shell::TSaveDialog* SaveDialog1 = nullptr;

  PrintQuery SQL_d;       // receipt-type header
  PrintQuery SQL_ds;      // its lines
  PrintQuery SQL_d1;      // sale-type header
  PrintQuery SQL_ds1;     // its lines
  PrintQuery SQL_firm1;   // the document's firm
  PrintQuery SQL_firm2;   // its partner
  PrintQuery SQL_kassa;   // a cash order or the cash book
  PrintQuery SQL_nom;     // the goods list
  PrintQuery SQL_inv;     // stocktaking header
  PrintQuery SQL_invs;    // its lines
  PrintQuery SQL_usluga;  // a service sale
  PrintQuery SQL_client;  // its client card

  Report frReport1;
  PrintHooks hooks;
  PrintOutput output;

  // The report data links: "fr_raschods" -> "SQL_ds1" ...
  static QStringList linkNames();
  QString linkQuery(const QString& link) const;
  // frReport1.Dataset := link. Every link but the one named reads its own
  // query again, so a cash book print leaves no trace on the next sale.
  void setMasterLink(const QString& link);
  // The cash book reads its rows through "fr_raschods": that link reads
  // `query` until the next setMasterLink.
  void pointLink(const QString& link, const PrintQuery& query);
  QString masterLink() const { return masterLink_; }
  std::vector<PrintQuery*> queries();

  // A caller's steps after its queries: clears the report, sets the master
  // link, loads the template and enables the template editor from that
  // rights level. A template that does not load gives false and *error
  // (file and line); the preview shows the same message.
  bool loadDocument(const QString& masterLink, const QString& templatePath, int editorRights = 3,
                    ReportError* error = nullptr);
  // SpeedButton3 from that rights level on; never disabled again.
  void enableEditor(int minimumRights);

  // The report's variables, answered by the loaded template's file name;
  // false leaves the variable unanswered.
  bool frReport1GetValue(const QString& name, QVariant* value);

  void SpeedButton1Click();  // prepare and preview
  void SpeedButton3Click();  // template editor
  void SpeedButton2Click();  // HTML export
  void SpeedButton4Click();  // office exports: done by their own unit
  void SpeedButton5Click();
  void SpeedButton7Click();  // close
  void FormClose();

  // The goods receipt printed without the window: prepared, kept as
  // "tmp.frp" in the program folder, read back and printed whole, one copy.
  // False and *error (for the caller's message) on any failure.
  bool printWithoutPreview(QString* error = nullptr);

  // Prepares the loaded template with the queries' rows.
  bool prepareReport(PreparedReport* prepared, ReportError* error = nullptr);

 signals:
  void writerExportRequested();
  void wordExportRequested();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void FormCreate();
  bool isTemplate(const QString& storedPath) const;
  // Every query's rows (the master opened when closed), the master and the
  // engine's texts: what both the print and the editor's preview read.
  void feedSources(Report& report);
  PrintOutput defaultOutput();

  shell::ShellServices& services_;
  QMap<QString, QString> links_;  // link -> query name
  QString masterLink_;
  std::optional<ReportError> loadError_;
  QPointer<TemplateEditor> editor_;
};

}  // namespace reports

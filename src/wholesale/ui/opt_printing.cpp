// Tf_opt's print box: the journal entry's printed forms, their template editor and the office document of the page.
#include "reports/prepared_report.h"
#include "reports/ui/office_writer.h"
#include "reports/ui/report_output.h"
#include "reports/ui/template_editor.h"
#include "reports/ui/template_print.h"
#include "shell/db_error.h"
#include "shell/program_folder.h"
#include "shell/shell_services.h"
#include "wholesale/ui/opt.h"
#include "wholesale/wholesale_forms.h"
#include "wholesale/wholesale_journal_model.h"
#include "wholesale/wholesale_office.h"

#include <QBoxLayout>
#include <QDir>
#include <QTableView>

namespace wholesale {

namespace {

// Shared by printForm and the template editor, which both work from the stored entry at the
// journal's current row.
const QString kSavedQuestion = QStringLiteral("Операция проведена (сохранена)?");

}  // namespace

// Called by buildJournalPages with TabSheet1. The page should already have a box layout by then,
// because the group is appended to the end of it.
void Tf_opt::buildPrintBox(QWidget* page) {
  using namespace shell;
  GroupBox8 = addTo<TGroupBox>(page, QStringLiteral("GroupBox8"), QStringLiteral("Печать"));
  SpeedButton4 = addTo<TSpeedButton>(GroupBox8, QStringLiteral("SpeedButton4"), QStringLiteral("Накладная"));
  SpeedButton10 = addTo<TSpeedButton>(GroupBox8, QStringLiteral("SpeedButton10"), QStringLiteral("Товарный чек"));
  SpeedButton15 = addTo<TSpeedButton>(GroupBox8, QStringLiteral("SpeedButton15"), QStringLiteral("Счет-фактура"));
  SpeedButton22 =
      addTo<TSpeedButton>(GroupBox8, QStringLiteral("SpeedButton22"), QStringLiteral("Редактор шаблонов печати"));
  ComboBox1 = addTo<TComboBox>(GroupBox8, QStringLiteral("ComboBox1"),
                               QStringList{QStringLiteral("Счет"), QStringLiteral("Накладная")});
  SpeedButton1 = addTo<TSpeedButton>(GroupBox8, QStringLiteral("SpeedButton1"), QStringLiteral("OpenOffice"));
  SpeedButton4->setHint(QStringLiteral("Печать расходной накладной"));
  SpeedButton10->setHint(QStringLiteral("Печать товарного чека / чека кассы"));
  SpeedButton1->setHint(QStringLiteral("OpenOffice"));
  // The user may type a document name of their own; SpeedButton1Click passes on the text, not the
  // index.
  ComboBox1->setEditable(true);
  ComboBox1->setCurrentIndex(0);
  auto* row = new QHBoxLayout(GroupBox8);
  row->setContentsMargins(4, 2, 4, 2);
  // The element type is spelled out because the buttons and the combo box are different classes,
  // and a plain braced list of them has no common type to deduce.
  for (QWidget* control : std::initializer_list<QWidget*>{SpeedButton4, SpeedButton10, SpeedButton15, SpeedButton22,
                                                          ComboBox1, SpeedButton1})
    row->addWidget(control);
  row->addStretch(1);
  for (TSpeedButton* button : {SpeedButton4, SpeedButton10, SpeedButton15, SpeedButton22, SpeedButton1})
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // With no layout on the page, or one that is not a box, the group stays a child of the page but
  // is not placed by a layout.
  if (auto* column = qobject_cast<QBoxLayout*>(page->layout())) column->addWidget(GroupBox8);

  connect(SpeedButton4, &QToolButton::clicked, this, &Tf_opt::SpeedButton4Click);
  connect(SpeedButton10, &QToolButton::clicked, this, &Tf_opt::SpeedButton10Click);
  connect(SpeedButton15, &QToolButton::clicked, this, &Tf_opt::SpeedButton15Click);
  connect(SpeedButton22, &QToolButton::clicked, this, &Tf_opt::SpeedButton22Click);
  connect(SpeedButton1, &QToolButton::clicked, this, &Tf_opt::SpeedButton1Click);
}

// The three buttons differ just in the form they name; printForm takes it as an int and casts it
// back.
void Tf_opt::SpeedButton4Click() { printForm(static_cast<int>(OptForm::Waybill)); }
void Tf_opt::SpeedButton10Click() { printForm(static_cast<int>(OptForm::SalesReceipt)); }
void Tf_opt::SpeedButton15Click() { printForm(static_cast<int>(OptForm::Invoice)); }

// The entry at the journal's current row, as stored; only the invoice tells a failure.
void Tf_opt::printForm(int which) {
  const auto form = static_cast<OptForm>(which);
  if (!ask(optFormCaption(form), kSavedQuestion)) return;
  const QModelIndex current = DBGrid4->currentIndex();
  // Every early exit after the question goes through here, so a waybill or receipt that cannot be
  // printed ends silently.
  const auto failed = [&] {
    if (form == OptForm::Invoice) tell(QStringLiteral("Ошибка вывода."));
  };
  if (!current.isValid()) return failed();
  reports::Report report;
  QString error;
  // The form is filled from the database by the entry's key, not from document_, so unsaved
  // changes on the page do not appear in print.
  if (!loadOptForm(services_.db(), services_.messages, shell::programFolder(), form, journalModel_->key(current.row()),
                   report, &error))
    return failed();
  reports::PreparedReport prepared;
  if (!report.prepare(&prepared)) return failed();
  reports::showPrepared(prepared, neighbours_.showReport, this);
}

// Opens the invoice template for editing, with the journal's current entry as data for trying it
// out. With no current row the key is 0.
void Tf_opt::SpeedButton22Click() {
  if (!ask(QStringLiteral("Редактор шаблонов печати"), kSavedQuestion)) return;
  const QModelIndex current = DBGrid4->currentIndex();
  const qint64 key = current.isValid() ? journalModel_->key(current.row()) : 0;
  const QString folder = shell::programFolder();
  QString path = optFormTemplate(OptForm::Invoice);
  // Qt paths use forward slashes on every platform, so a\b becomes a/b before it is joined to the
  // program folder.
  path.replace(u'\\', u'/');
  // Folder and key are captured by value, because the editor may call this after the handler has
  // returned. A later move in the journal therefore does not change the entry used. Each call
  // fills a new scratch report, so no state carries over from one attempt to the next.
  auto prepareText = [this, folder, key](const QString& text, reports::PreparedReport* prepared, QString* failure) {
    reports::Report scratch;
    return loadOptForm(services_.db(), services_.messages, folder, OptForm::Invoice, key, scratch, failure) &&
           reports::prepareTemplateText(scratch, text, scratch.fileName(), prepared, failure);
  };
  // A template the editor refuses leaves the window as it was, without a word.
  QString error;
  reports::openTemplateEditor(editor_, environment(), QDir(folder).filePath(path), prepareText, &error);
}

// Unlike the printed forms, this takes its values from document_ and the page's fields. Messages
// are gathered first and told at the end, whether they come from the database error or from
// opening the file.
void Tf_opt::SpeedButton1Click() {
  QStringList told;
  try {
    const OfficeValues values = officeValues(services_.db(), services_.messages, document_, e_firm1->text(),
                                             ComboBox1->currentText(), e_sum_opt->text());
    QString written;
    const QString error = reports::openInWordProcessor(officeDocument(values), &written, neighbours_.openOfficeFile);
    // An attempt that wrote no file leaves the earlier name in place.
    if (!written.isEmpty()) lastOfficeFile_ = written;
    told = reports::openedDocumentMessages(written, error);
  } catch (const shell::DbError& failure) {
    told = {failure.text()};
  }
  for (const QString& text : told) tell(text);
}

}  // namespace wholesale

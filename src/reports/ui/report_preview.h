// ReportPreview: the window that shows a prepared report and prints, saves, loads, finds and exports it.
#pragma once

#include "reports/prepared_report.h"
#include "reports/ui/report_output.h"

#include <QDialog>
#include <QString>
#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSpinBox;
class QToolBar;

namespace reports {

// The pages of a prepared report, one at a time, under a tool bar: print,
// zoom, page by page, save the prepared report to a file and load one, find
// a text, export to PDF, CSV, HTML and text. The work itself is the core's
// (PreparedReport::save/load, findText, exportReport); the window gathers
// the file names and shows the result.
class ReportPreview : public QDialog {
  Q_OBJECT

 public:
  // Where the window's commands end. The defaults ask the operator through
  // the file and print dialogs; tests put recorders here.
  struct Devices {
    // A file name for saving or opening; empty when the operator cancels.
    std::function<QString(const QString& caption, const QString& filter, bool forSaving)> chooseFile;
    // Prints the report; false and *error when the print failed (a
    // cancelled dialog is no failure: true, error left empty).
    std::function<bool(const PreparedReport& report, QString* error)> print;
    // Tells the operator something: a failure, or where an export went (the
    // program's message box by default, its icon by what the text says).
    std::function<void(const QString& text)> say;
  };

  explicit ReportPreview(const PreparedReport& report, QWidget* parent = nullptr);
  ~ReportPreview() override;

  const PreparedReport& report() const { return report_; }
  int currentPage() const { return page_; }  // 0-based
  double zoom() const { return zoom_; }      // 1.0: the page at its real size
  ReportPlace foundPlace() const { return found_; }

  void showPage(int page);  // clamped to the report's pages
  void setZoom(double zoom);

  // The commands behind the tool bar. Each tells the operator about a
  // failure itself and returns false.
  bool saveReport();  // prepared report to a file (".frp")
  bool loadReport();  // a prepared report from a file, in place of the shown one
  bool findNext();    // the text of the find box, after the last place found
  bool exportTo(ExportFormat format);
  bool printReport();

  Devices devices;

  QToolBar* toolBar = nullptr;
  QAction* printAction = nullptr;
  QAction* zoomInAction = nullptr;
  QAction* zoomOutAction = nullptr;
  QAction* firstPageAction = nullptr;
  QAction* previousPageAction = nullptr;
  QAction* nextPageAction = nullptr;
  QAction* lastPageAction = nullptr;
  QAction* saveAction = nullptr;
  QAction* loadAction = nullptr;
  QAction* findNextAction = nullptr;
  QAction* exportPdfAction = nullptr;
  QAction* exportCsvAction = nullptr;
  QAction* exportHtmlAction = nullptr;
  QAction* exportTextAction = nullptr;
  QAction* closeAction = nullptr;
  QSpinBox* pageBox = nullptr;  // the page number, 1-based
  QLabel* pageCountLabel = nullptr;
  QLineEdit* findEdit = nullptr;
  QLabel* pageView = nullptr;  // the page as a picture

 private:
  void setReport(const PreparedReport& report);
  void renderPage();
  void updateActions();
  Devices defaultDevices();

  PreparedReport report_;
  int page_ = 0;
  double zoom_ = 1.0;
  ReportPlace found_;
  QScrollArea* scrollArea_ = nullptr;
};

}  // namespace reports

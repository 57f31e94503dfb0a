/*
 * Shows a prepared report page by page in a dialog where the operator can search, print, save,
 * open and export it. The dialog works on its own copy of the report and keeps the current page,
 * the zoom and the last place found. Turning pages, zooming, a successful search and loading
 * change that state and then redraw through renderPage, which also brings the page box and the
 * buttons in line. File choice, printing and messages go through the functions in devices, so the
 * commands themselves open no dialog.
 */
#include "reports/ui/report_preview.h"

#include "reports/group_report.h"
#include "shell/ui/dialog_texts.h"
#include "shell/ui/window_fit.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace reports {

namespace {

constexpr double kPreviewMmPerInch = 25.4;
constexpr double kMinZoom = 0.25;
constexpr double kMaxZoom = 4.0;
// Each step multiplies or divides, so from 1.0 six steps up give about 3.81 and the seventh is
// held at 4.0.
constexpr double kZoomStep = 1.25;

const QString kPreparedFilter = QStringLiteral("Подготовленный отчёт (*.frp)");

// A name that already has a suffix is kept: with "frp", "bill" becomes "bill.frp", while
// "bill.dat" stays.
QString withSuffix(const QString& path, const QString& suffix) {
  return QFileInfo(path).suffix().isEmpty() ? path + u'.' + suffix : path;
}

}  // namespace

ReportPreview::ReportPreview(const PreparedReport& report, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ReportPreview"));
  setWindowFlag(Qt::WindowMaximizeButtonHint);
  devices = defaultDevices();

  toolBar = new QToolBar(this);
  toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  const auto action = [this](const QString& text, const QKeySequence& keys, auto slot) {
    QAction* added = toolBar->addAction(text);
    added->setShortcut(keys);
    added->setToolTip(keys.isEmpty() ? text : text + QStringLiteral(" (") + keys.toString() + u')');
    connect(added, &QAction::triggered, this, slot);
    return added;
  };
  printAction = action(QStringLiteral("Печать"), QKeySequence::Print, [this] { printReport(); });
  toolBar->addSeparator();
  zoomOutAction = action(QStringLiteral("Мельче"), QKeySequence(Qt::Key_Minus), [this] { setZoom(zoom_ / kZoomStep); });
  zoomInAction = action(QStringLiteral("Крупнее"), QKeySequence(Qt::Key_Plus), [this] { setZoom(zoom_ * kZoomStep); });
  toolBar->addSeparator();
  firstPageAction = action(QStringLiteral("<<"), QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { showPage(0); });
  previousPageAction = action(QStringLiteral("<"), QKeySequence(Qt::Key_PageUp), [this] { showPage(page_ - 1); });
  pageBox = new QSpinBox(toolBar);
  pageBox->setObjectName(QStringLiteral("pageBox"));
  pageBox->setToolTip(QStringLiteral("Страница"));
  toolBar->addWidget(pageBox);
  pageCountLabel = new QLabel(toolBar);
  toolBar->addWidget(pageCountLabel);
  nextPageAction = action(QStringLiteral(">"), QKeySequence(Qt::Key_PageDown), [this] { showPage(page_ + 1); });
  lastPageAction = action(QStringLiteral(">>"), QKeySequence(Qt::CTRL | Qt::Key_End),
                          [this] { showPage(static_cast<int>(report_.pages.size()) - 1); });
  // The arrows say little by themselves.
  firstPageAction->setToolTip(QStringLiteral("Первая страница (Ctrl+Home)"));
  previousPageAction->setToolTip(QStringLiteral("Предыдущая страница (PgUp)"));
  nextPageAction->setToolTip(QStringLiteral("Следующая страница (PgDown)"));
  lastPageAction->setToolTip(QStringLiteral("Последняя страница (Ctrl+End)"));
  toolBar->addSeparator();
  findEdit = new QLineEdit(toolBar);
  findEdit->setObjectName(QStringLiteral("findEdit"));
  findEdit->setPlaceholderText(QStringLiteral("Найти текст"));
  findEdit->setClearButtonEnabled(true);
  findEdit->setMaximumWidth(200);
  toolBar->addWidget(findEdit);
  findNextAction = action(QStringLiteral("Найти далее"), QKeySequence::FindNext, [this] { findNext(); });
  // The Find shortcut has no button, so its action is added to the dialog itself; without that the
  // keys would do nothing.
  auto* focusFind = new QAction(this);
  focusFind->setShortcut(QKeySequence::Find);
  connect(focusFind, &QAction::triggered, this, [this] {
    findEdit->setFocus();
    findEdit->selectAll();
  });
  addAction(focusFind);
  toolBar->addSeparator();
  loadAction = action(QStringLiteral("Открыть"), QKeySequence::Open, [this] { loadReport(); });
  saveAction = action(QStringLiteral("Сохранить"), QKeySequence::Save, [this] { saveReport(); });
  // The exports under one button, so the bar stays short.
  auto* exportButton = new QToolButton(toolBar);
  exportButton->setText(QStringLiteral("Экспорт"));
  // The button has no command of its own, so a press opens the list of formats at once.
  exportButton->setPopupMode(QToolButton::InstantPopup);
  const auto exportAction = [this, exportButton](const QString& text, ExportFormat format) {
    auto* added = new QAction(text, exportButton);
    connect(added, &QAction::triggered, this, [this, format] { exportTo(format); });
    exportButton->addAction(added);
    return added;
  };
  exportPdfAction = exportAction(QStringLiteral("В PDF"), ExportFormat::Pdf);
  exportCsvAction = exportAction(QStringLiteral("В CSV"), ExportFormat::Csv);
  exportHtmlAction = exportAction(QStringLiteral("В HTML"), ExportFormat::Html);
  exportTextAction = exportAction(QStringLiteral("В текст"), ExportFormat::Text);
  toolBar->addWidget(exportButton);
  toolBar->addSeparator();
  closeAction = action(QStringLiteral("Закрыть"), QKeySequence(), [this] { reject(); });

  // Created without a parent, because the scroll area takes ownership in setWidget.
  pageView = new QLabel;
  pageView->setObjectName(QStringLiteral("pageView"));
  pageView->setAlignment(Qt::AlignCenter);
  scrollArea_ = new QScrollArea(this);
  scrollArea_->setBackgroundRole(QPalette::Dark);
  scrollArea_->setAlignment(Qt::AlignCenter);
  scrollArea_->setWidget(pageView);
  // The label keeps the size of its picture instead of being stretched to the window, which is
  // what lets a zoomed page scroll.
  scrollArea_->setWidgetResizable(false);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(toolBar);
  layout->addWidget(scrollArea_, 1);

  // Only the operator's changes arrive here, as the box's signals are blocked while the code sets
  // it. The box counts from 1 and page_ from 0.
  connect(pageBox, &QSpinBox::valueChanged, this, [this](int number) {
    if (number - 1 != page_) showPage(number - 1);
  });
  connect(findEdit, &QLineEdit::returnPressed, this, [this] { findNext(); });
  // A new text starts a new search instead of going on from the place of the old one.
  connect(findEdit, &QLineEdit::textChanged, this, [this] { found_ = {}; });

  resize(900, 700);
  shell::fitOnShow(this);
  // Comes last, because it redraws and so needs the widgets and actions made above.
  setReport(report);
}

ReportPreview::~ReportPreview() = default;

// Takes a copy and starts at the first page with no place found; the zoom stays as it was.
void ReportPreview::setReport(const PreparedReport& report) {
  report_ = report;
  found_ = {};
  page_ = 0;
  setWindowTitle(report_.title.isEmpty() ? QStringLiteral("Просмотр") : report_.title);
  // A narrower range can change the box's value. Going from page 9 to a report of 3 pages, the box
  // would drop to 3 and its signal would call showPage(2), so the new report would not open on its
  // first page.
  pageBox->blockSignals(true);
  pageBox->setRange(report_.pages.isEmpty() ? 0 : 1, std::max(1, static_cast<int>(report_.pages.size())));
  pageBox->blockSignals(false);
  pageCountLabel->setText(QStringLiteral(" из %1 ").arg(report_.pages.size()));
  renderPage();
}

void ReportPreview::showPage(int page) {
  const int last = static_cast<int>(report_.pages.size()) - 1;
  // In a report of 5 pages, 7 becomes 4 and -1 becomes 0. Without pages last is -1; it is raised
  // to 0 because std::clamp needs an upper bound that is not below the lower one.
  page_ = std::clamp(page, 0, std::max(last, 0));
  renderPage();
}

void ReportPreview::setZoom(double zoom) {
  zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
  renderPage();
}

void ReportPreview::renderPage() {
  // Done before the early return below, so the buttons also follow when the report is empty.
  updateActions();
  pageBox->blockSignals(true);
  pageBox->setValue(page_ + 1);
  pageBox->blockSignals(false);
  if (report_.pages.isEmpty()) {
    pageView->setPixmap({});
    pageView->setText(QStringLiteral("В отчёте нет страниц"));
    pageView->adjustSize();
    return;
  }
  const PreparedPage& page = report_.pages[page_];
  // At 96 dots per inch and zoom 1 this is about 3.78 dots per millimetre, which makes a page of
  // 210 mm 794 pixels wide.
  const double dotsPerMm = zoom_ * logicalDpiX() / kPreviewMmPerInch;
  QImage image = renderPageImage(page, dotsPerMm);
  // The place found may lie on another page once the operator has turned pages; then nothing is
  // marked.
  if (found_.isValid() && found_.page == page_ && found_.item < page.items.size()) {
    // The place found is marked the way a highlighter would.
    const QRectF& r = page.items[found_.item].rect;
    QPainter painter(&image);
    painter.fillRect(QRectF(r.x() * dotsPerMm, r.y() * dotsPerMm, r.width() * dotsPerMm, r.height() * dotsPerMm),
                     QColor(255, 220, 0, 110));
  }
  pageView->setPixmap(QPixmap::fromImage(image));
  // The scroll area doesn't resize the label, so the label has to take the size of the new picture
  // itself.
  pageView->adjustSize();
}

void ReportPreview::updateActions() {
  const int count = static_cast<int>(report_.pages.size());
  const bool any = count > 0;
  firstPageAction->setEnabled(page_ > 0);
  previousPageAction->setEnabled(page_ > 0);
  nextPageAction->setEnabled(page_ + 1 < count);
  lastPageAction->setEnabled(page_ + 1 < count);
  // Comparing exactly works here because setZoom clamps to these very constants.
  zoomInAction->setEnabled(zoom_ < kMaxZoom);
  zoomOutAction->setEnabled(zoom_ > kMinZoom);
  // Opening a file stays enabled without pages, so a report can still be loaded into an empty
  // preview.
  for (QAction* needsPages :
       {printAction, saveAction, findNextAction, exportPdfAction, exportCsvAction, exportHtmlAction, exportTextAction})
    needsPages->setEnabled(any);
}

bool ReportPreview::saveReport() {
  const QString chosen = devices.chooseFile(QStringLiteral("Сохранить отчёт"), kPreparedFilter, true);
  if (chosen.isEmpty()) return false;
  QString error;
  if (!report_.save(withSuffix(chosen, QStringLiteral("frp")), &error)) {
    devices.say(error);
    return false;
  }
  return true;
}

bool ReportPreview::loadReport() {
  const QString chosen = devices.chooseFile(QStringLiteral("Открыть отчёт"), kPreparedFilter, false);
  if (chosen.isEmpty()) return false;
  PreparedReport loaded;
  QString error;
  // A file that does not load leaves the shown report as it was.
  if (!loaded.load(chosen, &error)) {
    devices.say(error);
    return false;
  }
  setReport(loaded);
  return true;
}

bool ReportPreview::findNext() {
  const QString text = findEdit->text();
  if (text.trimmed().isEmpty()) return false;
  // The last place found is passed as the point to go on from. A miss leaves found_ and the shown
  // page alone.
  const ReportPlace place = findText(report_, text, found_);
  if (!place.isValid()) {
    devices.say(QStringLiteral("Текст «%1» не найден").arg(text.trimmed()));
    return false;
  }
  // Both are set before drawing, because renderPage marks the place only when it is on the current
  // page.
  found_ = place;
  page_ = place.page;
  renderPage();
  // The place found is scrolled into view.
  const QRectF& r = report_.pages[page_].items[place.item].rect;
  // The same scale as in renderPage, so the centre of the item is converted to its pixel on the
  // label. Scrolling has to follow the drawing, since a page of another size changes the label's
  // size.
  const double dotsPerMm = zoom_ * logicalDpiX() / kPreviewMmPerInch;
  scrollArea_->ensureVisible(qRound(r.center().x() * dotsPerMm), qRound(r.center().y() * dotsPerMm));
  return true;
}

bool ReportPreview::exportTo(ExportFormat format) {
  const QString chosen = devices.chooseFile(QStringLiteral("Экспорт отчёта"), exportFilter(format), true);
  if (chosen.isEmpty()) return false;
  const QString path = withSuffix(chosen, exportSuffix(format));
  QString error;
  if (!exportReport(report_, format, path, &error)) {
    devices.say(error);
    return false;
  }
  // The operator learns where the file went, as after the other exports.
  devices.say(savedMessage(path));
  return true;
}

bool ReportPreview::printReport() {
  QString error;
  if (devices.print(report_, &error)) return true;
  devices.say(error);
  return false;
}

ReportPreview::Devices ReportPreview::defaultDevices() {
  Devices defaults;
  defaults.chooseFile = [this](const QString& caption, const QString& filter, bool forSaving) {
    return forSaving ? QFileDialog::getSaveFileName(this, caption, QString(), filter)
                     : QFileDialog::getOpenFileName(this, caption, QString(), filter);
  };
  defaults.print = [this](const PreparedReport& report, QString* error) {
    // At the printer's resolution: the screen's would round every place to a pixel.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(report.title);
    printer.setFullPage(true);
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, static_cast<int>(report.pages.size()));
    // Cancelling counts as success; otherwise printReport would show a message with no text.
    if (dialog.exec() != QDialog::Accepted) return true;
    return paintReport(printer, report, error);
  };
  // A saved file is told as done, a failure as a warning: the program's one box.
  defaults.say = [this](const QString& text) { shell::makeMessageBox(this, text)->exec(); };
  return defaults;
}

}  // namespace reports

/*
 * Edits a report template as text beside a preview of its first page. Typing restarts a short
 * timer, and when it runs out updatePreview passes the text to the caller's prepare function and
 * shows either the page or the error. Opening, reloading and saving revolve around path_ and the
 * document's modified flag, which drives the caption and the questions about unsaved changes.
 * PagePreview only draws the page or message it was last given.
 */
#include "reports/ui/template_editor.h"

#include "reports/report.h"
#include "reports/ui/report_renderer.h"
#include "shell/whole_file.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

namespace reports {

namespace {

constexpr double kPreviewMargin = 8.0;  // pixels round the page

QString captionText() { return QStringLiteral("Редактор шаблона"); }

}  // namespace

PagePreview::PagePreview(QWidget* parent) : QWidget(parent) {
  setMinimumSize(160, 200);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void PagePreview::setPage(const PreparedPage& page) {
  page_ = page;
  message_.clear();
  showsPage_ = true;
  update();
}

// Replaces the page, so the widget holds either a page or a message. An empty text gives a blank
// area.
void PagePreview::setMessage(const QString& text) {
  page_ = {};
  message_ = text;
  showsPage_ = false;
  update();
}

// Fits the page inside the margins with one scale for both axes, centred across and fixed at the
// top. A 200 x 400 page in a 416 x 616 widget has 400 x 600 to fill: the scales are 2 and 1.5, the
// smaller wins, and the page becomes 300 x 600 at (58, 8). The result is empty when there is no
// page, when its size is not positive, or when the widget has no room beyond the margins.
QRectF PagePreview::pageRect() const {
  if (!showsPage_ || page_.size.width() <= 0.0 || page_.size.height() <= 0.0) return {};
  const double scale = std::max(0.0, std::min((width() - 2 * kPreviewMargin) / page_.size.width(),
                                              (height() - 2 * kPreviewMargin) / page_.size.height()));
  const QSizeF size = page_.size * scale;
  return {QPointF((width() - size.width()) / 2.0, kPreviewMargin), size};
}

void PagePreview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRectF page = pageRect();
  // An empty rectangle covers both the message case and a page that cannot be drawn, which also
  // keeps the division below from meeting a zero width.
  if (page.isEmpty()) {
    painter.fillRect(rect(), palette().color(QPalette::Base));
    if (message_.isEmpty()) return;
    painter.setPen(Qt::darkRed);
    const QRectF area = QRectF(rect()).adjusted(kPreviewMargin, kPreviewMargin, -kPreviewMargin, -kPreviewMargin);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, message_);
    return;
  }
  painter.fillRect(rect(), palette().color(QPalette::Mid));
  painter.fillRect(page, Qt::white);
  // Keeps objects placed beyond the page edge from being drawn over the grey surround.
  painter.setClipRect(page);
  // Both axes were scaled alike in pageRect, so the width alone gives the scale back.
  const double scale = page.width() / page_.size.width();
  paintPage(painter, page_, PageScale{scale, scale, page.topLeft()});
}

TemplateEditor::TemplateEditor(const shell::FormEnvironment& environment, QWidget* parent)
    : FormBase(environment, parent) {
  setWindowTitle(captionText());
  SpeedButton1 = add<shell::TSpeedButton>("SpeedButton1", QStringLiteral("Сохранить"));
  SpeedButton2 = add<shell::TSpeedButton>("SpeedButton2", QStringLiteral("Перечитать"));
  Label1 = add<shell::TLabel>("Label1");
  Memo1 = add<QPlainTextEdit>("Memo1");
  PagePreview1 = add<PagePreview>("PagePreview1");
  Label2 = add<shell::TLabel>("Label2");

  SpeedButton1->setHint(QStringLiteral("Записать шаблон в файл"));
  SpeedButton2->setHint(QStringLiteral("Прочитать шаблон из файла заново"));
  Label1->setTextInteractionFlags(Qt::TextSelectableByMouse);
  Memo1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setTabChangesFocus(false);

  auto* top = new QHBoxLayout;
  top->addWidget(SpeedButton1);
  top->addWidget(SpeedButton2);
  top->addWidget(Label1, 1);
  auto* previewColumn = new QWidget;
  auto* previewLayout = new QVBoxLayout(previewColumn);
  previewLayout->setContentsMargins(0, 0, 0, 0);
  previewLayout->addWidget(PagePreview1, 1);
  previewLayout->addWidget(Label2);
  auto* splitter = new QSplitter(Qt::Horizontal);
  splitter->addWidget(Memo1);
  splitter->addWidget(previewColumn);
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(splitter, 1);
  resize(1000, 650);

  previewTimer_ = new QTimer(this);
  previewTimer_->setSingleShot(true);
  previewTimer_->setInterval(kPreviewPauseMs);
  connect(previewTimer_, &QTimer::timeout, this, &TemplateEditor::updatePreview);
  // Starting a running timer restarts it, so the report is prepared once after a pause in typing
  // and not at every key.
  connect(Memo1, &QPlainTextEdit::textChanged, previewTimer_, qOverload<>(&QTimer::start));
  connect(Memo1->document(), &QTextDocument::modificationChanged, this, &TemplateEditor::updateCaption);
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { save(); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { reload(); });

  question_ = [this](const QString& text, bool withCancel) {
    return withCancel ? shell::askYesNoCancel(this, captionText(), text) : shell::askYesNo(this, captionText(), text);
  };
  PagePreview1->setMessage(QString());
  updateCaption();
  created();
}

TemplateEditor::~TemplateEditor() = default;

// Asks about unsaved changes first, then reads the file, and only then replaces path_ and
// prepare_. A failed read therefore leaves the editor on its former template. False with an empty
// *error means the user chose to stay or the save failed.
bool TemplateEditor::openTemplate(const QString& path, PrepareFunction prepare, QString* error) {
  if (error) error->clear();
  if (!mayDropChanges()) return false;
  QString text;
  if (!readFile(path, &text, error)) return false;
  path_ = path;
  prepare_ = std::move(prepare);
  showText(text);
  show();
  raise();
  activateWindow();
  return true;
}

QString TemplateEditor::templateText() const { return Memo1->toPlainText(); }

void TemplateEditor::setTemplateText(const QString& text) {
  // Through the cursor, so that it counts as an edit and can be undone.
  QTextCursor cursor(Memo1->document());
  cursor.select(QTextCursor::Document);
  cursor.insertText(text);
}

bool TemplateEditor::isModified() const { return Memo1->document()->isModified(); }

// False when no template is open or the write failed. In the second case the text keeps its
// modified mark, so closing will ask again.
bool TemplateEditor::save() {
  if (path_.isEmpty()) return false;
  // The old template stays whole unless the new one is on the disk to the end.
  if (const QString error = shell::writeWholeFile(path_, templateText().toUtf8()); !error.isEmpty()) {
    say(QStringLiteral("Не удалось сохранить шаблон %1.\n").arg(path_) + error);
    return false;
  }
  // Clearing the mark also refreshes the caption, through modificationChanged.
  Memo1->document()->setModified(false);
  emit templateSaved(path_);
  return true;
}

bool TemplateEditor::reload() {
  if (path_.isEmpty()) return false;
  // Only an explicit Yes discards the edits. There is no third answer, as the user is not asked
  // about saving here.
  if (isModified() && question_(QStringLiteral("Изменения шаблона не сохранены. Перечитать его из файла?"), false) !=
                          shell::Answer::Yes)
    return false;
  QString text;
  if (!readFile(path_, &text)) return false;
  showText(text);
  return true;
}

// Prepares the report from the text in the editor, saved or not, and shows its first page or the
// reason there is none.
void TemplateEditor::updatePreview() {
  // showText sets the text, which starts the timer, and then calls this directly; stopping it
  // avoids preparing the same text twice.
  previewTimer_->stop();
  prepared_ = {};
  Label2->clear();
  if (!prepare_) {
    PagePreview1->setMessage(QString());
    return;
  }
  QString error;
  bool prepared = false;
  try {
    prepared = prepare_(templateText(), &prepared_, &error);
  } catch (const std::exception& exception) {
    // A half-written template must not take the editor and its text down with it.
    error = QString::fromUtf8(exception.what());
  }
  if (!prepared) {
    // A failed run may have left some pages behind; they are dropped so that no partial report is
    // kept.
    prepared_ = {};
    PagePreview1->setMessage(error.isEmpty() ? QStringLiteral("Report error") : error);
    return;
  }
  if (prepared_.pages.isEmpty()) {
    PagePreview1->setMessage(QStringLiteral("В отчёте нет страниц"));
    return;
  }
  PagePreview1->setPage(prepared_.pages.first());
  Label2->setText(QStringLiteral("Страница 1 из %1").arg(prepared_.pages.size()));
}

QString TemplateEditor::previewMessage() const { return PagePreview1->message(); }

bool TemplateEditor::previewShowsPage() const { return PagePreview1->showsPage(); }

// Ignoring the event keeps the window open when the user cancels or the save fails.
void TemplateEditor::closeEvent(QCloseEvent* event) {
  if (!mayDropChanges()) {
    event->ignore();
    return;
  }
  // A pending preview would otherwise still be prepared after the window has closed.
  previewTimer_->stop();
  FormBase::closeEvent(event);
}

// The failure goes to *error if the caller passed one, as openTemplate may, and is otherwise shown
// at once, as in reload.
bool TemplateEditor::readFile(const QString& path, QString* text, QString* error) {
  // Under the engine's rules: a file it would refuse, opened here, would come
  // back from "Сохранить" with its letters replaced for good.
  QString reason;
  if (readTemplateFile(path, text, &reason)) return true;
  const QString message = QStringLiteral("Не удалось открыть шаблон %1: %2").arg(path, reason);
  if (error)
    *error = message;
  else
    say(message);
  return false;
}

// Loads text that matches the file, so it starts unmodified. Setting plain text also clears the
// undo history, so undo cannot bring back the former template.
void TemplateEditor::showText(const QString& text) {
  Memo1->setPlainText(text);
  Memo1->document()->setModified(false);
  // Called directly because path_ may have changed while the modified flag did not, and then no
  // signal would refresh the caption.
  updateCaption();
  updatePreview();
}

// True means the caller may replace the text or close. Yes counts only if the save succeeds, so a
// failed write never loses the edits. No clears the mark and leaves the text itself to the caller.
// Cancel gives false.
bool TemplateEditor::mayDropChanges() {
  if (!isModified()) return true;
  switch (question_(QStringLiteral("Сохранить изменения шаблона %1?").arg(path_), true)) {
    case shell::Answer::Yes:
      return save();
    case shell::Answer::No:
      Memo1->document()->setModified(false);
      return true;
    case shell::Answer::Cancel:
      break;
  }
  return false;
}

void TemplateEditor::updateCaption() { Label1->setText(isModified() ? path_ + QStringLiteral(" (изменён)") : path_); }

}  // namespace reports

// TemplateEditor, "Редактор шаблона": a template's text beside a live preview of its first page.
#pragma once

#include "reports/prepared_report.h"
#include "shell/ui/dialog_texts.h"
#include "shell/ui/form_base.h"

#include <QString>
#include <QWidget>
#include <functional>

class QPlainTextEdit;
class QTimer;

namespace reports {

// One prepared page painted to fit the widget, or a message in its place.
class PagePreview : public QWidget {
  Q_OBJECT

 public:
  explicit PagePreview(QWidget* parent = nullptr);

  void setPage(const PreparedPage& page);
  void setMessage(const QString& text);
  bool showsPage() const { return showsPage_; }
  QString message() const { return message_; }
  // Where the page lies in the widget (empty while a message is shown).
  QRectF pageRect() const;

  QSize sizeHint() const override { return {360, 480}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  PreparedPage page_;
  QString message_;
  bool showsPage_ = false;
};

// The template editor: the template's text beside a live preview of its first
// page, prepared with the data of the document being printed. The caller
// gives the path and the preparing; rights are the caller's to check.
class TemplateEditor : public shell::FormBase {
  Q_OBJECT

 public:
  // Prepares the template's text with the current data; false and *error
  // (the engine's message) when it does not prepare.
  using PrepareFunction = std::function<bool(const QString& templateText, PreparedReport* prepared, QString* error)>;
  // Asks the operator; tests answer without a box.
  using Question = std::function<shell::Answer(const QString& text, bool withCancel)>;

  explicit TemplateEditor(const shell::FormEnvironment& environment = {}, QWidget* parent = nullptr);
  ~TemplateEditor() override;

  // Reads the template as the engine reads it and shows the window. A file
  // the engine refuses (missing, too big, not UTF-8) is not opened: false,
  // the window stays as it was, and the reason goes to *error, or into a
  // message when no error is asked for. False with no reason: the operator
  // kept the unsaved changes of the template in hand.
  bool openTemplate(const QString& path, PrepareFunction prepare, QString* error = nullptr);

  QString templatePath() const { return path_; }
  QString templateText() const;
  void setTemplateText(const QString& text);  // as if typed
  bool isModified() const;

  // "Сохранить": writes the text whole or not at all, then tells the caller.
  bool save();
  // "Перечитать": the text as the file holds it now.
  bool reload();
  // Prepares and paints now rather than after the pause in typing.
  void updatePreview();

  const PreparedReport& preparedPreview() const { return prepared_; }
  QString previewMessage() const;
  bool previewShowsPage() const;

  void setQuestion(Question question) { question_ = std::move(question); }

  // How long the preview waits after the last key.
  static constexpr int kPreviewPauseMs = 500;

 signals:
  // The file was written: the print window loads it again.
  void templateSaved(const QString& path);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // False and *error (or a message when error is null) when it is refused.
  bool readFile(const QString& path, QString* text, QString* error = nullptr);
  void showText(const QString& text);
  // Unsaved changes: true when they may go (saved or given up).
  bool mayDropChanges();
  void updateCaption();

  shell::TLabel* Label1 = nullptr;
  shell::TSpeedButton* SpeedButton1 = nullptr;
  shell::TSpeedButton* SpeedButton2 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  PagePreview* PagePreview1 = nullptr;
  shell::TLabel* Label2 = nullptr;

  QTimer* previewTimer_ = nullptr;
  QString path_;
  PrepareFunction prepare_;
  PreparedReport prepared_;
  Question question_;
};

}  // namespace reports

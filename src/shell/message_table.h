// The message table mess and its messages file.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace shell {

// mess: every run-time text of the program, addressed by page (column) and
// number (row). Row 0 holds the page names, column 0 the row numbers. The
// table starts with the design texts and may be replaced from the messages
// file "lang\messages.csv", so that an operator can reword any message.
class MessageTable {
 public:
  static constexpr int kDesignPages = 50;    // columns 0..49
  static constexpr int kDesignNumbers = 76;  // rows 0..75
  static constexpr int kMainformPage = 1;

  // The design texts.
  MessageTable();

  // The text of page, number; a cell outside the table reads as the empty
  // text, so a short messages file can never stop the reader's work.
  QString mess(int page, int number) const;
  // Page 1 (mainform), the shell's own messages.
  QString mainform(int number) const { return mess(kMainformPage, number); }

  int columnCount() const;
  int rowCount() const { return static_cast<int>(rows_.size()); }

  // Replaces the texts from a messages file. The whole file is read and
  // checked first: on any fault the table stays as it was, *error names the
  // file and the line, and the file counts as refused until a later load of
  // it succeeds.
  bool loadFile(const QString& path, QString* error = nullptr);
  // Writes every row and column whole (shell::WholeFile): an old file survives a
  // failed save. A refused file is never written over: it holds the shop's
  // texts, which the table never got; the save fails and says so.
  bool saveFile(const QString& path, QString* error = nullptr) const;

  // "lang\messages.csv" in the program folder.
  static QString messagesFilePath();
  // A missing messages file is no fault: the texts stay and true comes back.
  bool loadMessagesFile(QString* error = nullptr);
  bool saveMessagesFile(QString* error = nullptr) const;
  // Whether this run read the messages file (the switch was on at start, or
  // it was read since).
  bool hasReadMessagesFile() const;

 private:
  void apply(const QList<QStringList>& records);

  QList<QStringList> rows_;
  QString refusedFile_;  // absolute path of the file the last load refused
  QString refusal_;      // why
  QString readFile_;     // absolute path of the file the last good load read
};

}  // namespace shell

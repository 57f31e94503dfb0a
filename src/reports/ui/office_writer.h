// Writing an OfficeDocument as an .odt file and opening it with the desktop's word processor.
#pragma once

#include "reports/office_document.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>

class QTextDocument;

namespace reports {

// The steps laid out as a rich text document: character formats, paragraph
// alignment, breaks and tables with their column widths and cells.
std::unique_ptr<QTextDocument> toTextDocument(const OfficeDocument& document);

// Writes the document as OpenDocument text, whole or not at all; false with
// the message naming the file and the reason when it cannot be written.
bool writeOdt(const OfficeDocument& document, const QString& path, QString* error = nullptr);

// Writes the document to a new temporary .odt file and opens it with the
// desktop's application (`open`, by default QDesktopServices::openUrl).
// Empty on success; "Couldn't create document" and the reason when the file
// cannot be written, "Couldn't get ServiceManager" when nothing opens it. The file
// stays for the word processor; `path` gets its name.
QString openInWordProcessor(const OfficeDocument& document, QString* path = nullptr,
                            const std::function<bool(const QUrl&)>& open = {});

// What the operator is told after a document was written to `path` (empty
// when it was not) and given to a program to open, `failure` being why that
// did not happen (empty when it opened): nothing when it opened; the reason
// alone when nothing was written; else where it was saved, then the reason
// apart, so a document written well never reads as a failed one.
QStringList openedDocumentMessages(const QString& path, const QString& failure);

}  // namespace reports

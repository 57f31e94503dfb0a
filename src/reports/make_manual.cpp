// make_manual: a build-time tool that writes the manual's Markdown text as a PDF file.
//
//   make_manual <manual.md> <derado7re.pdf>
//
// Qt's text document lays the text out and its PDF writer keeps the texts
// as text, so the manual can be searched and read back by tools.

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>
#include <cstdio>

namespace {

int fail(const QString& text) {
  std::fprintf(stderr, "make_manual: %s\n", qUtf8Printable(text));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Run by the build, where no screen need exist.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  const QStringList arguments = application.arguments();
  if (arguments.size() != 3) return fail(QStringLiteral("usage: make_manual <manual.md> <output.pdf>"));

  QFile source(arguments.at(1));
  if (!source.open(QIODevice::ReadOnly)) return fail(source.fileName() + QStringLiteral(": ") + source.errorString());
  const QString text = QString::fromUtf8(source.readAll());
  if (text.trimmed().isEmpty()) return fail(source.fileName() + QStringLiteral(": empty"));

  QTextDocument document;
  document.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 10));
  document.setMarkdown(text);

  // Written aside and renamed: a failed run leaves no half a manual.
  QSaveFile output(arguments.at(2));
  if (!output.open(QIODevice::WriteOnly)) return fail(output.fileName() + QStringLiteral(": ") + output.errorString());
  {
    QPdfWriter writer(&output);
    writer.setTitle(QStringLiteral("Derado7RE. Инструкция"));
    writer.setCreator(QStringLiteral("derado7re"));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 15, 15, 15),
                                     QPageLayout::Millimeter));
    document.print(&writer);
  }
  if (!output.commit()) return fail(output.fileName() + QStringLiteral(": ") + output.errorString());
  return 0;
}

// The Cyrillic single-byte code pages the program still meets: Windows-1251 in old files, 866 on DOS printers.
#pragma once

#include <QByteArray>
#include <QString>

namespace shell {

// Decodes bytes of the Windows Cyrillic code page; every byte gives a
// character, so nothing is lost. Qt decodes it only when built with ICU.
QString decodeWindows1251(const QByteArray& bytes);

// Encodes text in the DOS Cyrillic code page 866, the one receipt printers
// on a parallel port print. A character the page lacks becomes "?".
QByteArray encodeCp866(const QString& text);

}  // namespace shell

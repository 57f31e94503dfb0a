// CryptString and UnCryptString: the reversible scrambling of stored passwords.
#pragma once

#include <QString>

namespace shell {

// Reversible scrambling of the passwords kept in the INI and users files:
// "Crypted" followed by each byte of the UTF-8 text combined by exclusive or
// with one mask at odd positions and another at even ones. It keeps a password
// from a casual look; it is not encryption.
QString CryptString(const QString& s);
// Text that does not begin with "Crypted" was never scrambled (a password
// typed into the file by hand) and comes back as it stands.
QString UnCryptString(const QString& s);

}  // namespace shell

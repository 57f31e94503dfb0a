#include "shell/crypt.h"

#include <gtest/gtest.h>

namespace {

TEST(CryptString, RoundTripsEveryText) {
  const char* texts[] = {"", "a", "abc", "quartzfog", "пароль", "a=b;c", " spaced ", "Crypted"};
  for (const char* text : texts) {
    const QString plain = QString::fromUtf8(text);
    const QString scrambled = shell::CryptString(plain);
    EXPECT_TRUE(scrambled.startsWith(QStringLiteral("Crypted"))) << text;
    EXPECT_EQ(shell::UnCryptString(scrambled), plain) << text;
  }
}

TEST(CryptString, ReplacesEveryCharacterWithAnother) {
  const QString scrambled = shell::CryptString(QStringLiteral("abc"));
  ASSERT_EQ(scrambled.size(), 10);
  EXPECT_NE(scrambled[7], u'a');
  EXPECT_NE(scrambled[8], u'b');
  EXPECT_NE(scrambled[9], u'c');
  EXPECT_EQ(shell::CryptString(QString()), QStringLiteral("Crypted"));
}

TEST(CryptString, KeepsPrintableTextOnOneLine) {
  QString printable;
  for (char16_t c = 0x20; c < 0x7F; ++c) printable += QChar(c);
  const QString scrambled = shell::CryptString(printable);
  for (const QChar c : scrambled) {
    EXPECT_GE(c.unicode(), 0x20);
    EXPECT_NE(c, u'\n');
    EXPECT_NE(c, u'\r');
  }
}

// A password typed into the file by hand was never scrambled: it is used as
// it stands, never turned into an error or into garbage.
TEST(UnCryptString, ReturnsUnscrambledTextAsItStands) {
  for (const char* text : {"ABC", "abc", "xyz1234567", "", "quartzfog", "Crypte"})
    EXPECT_EQ(shell::UnCryptString(QString::fromUtf8(text)), QString::fromUtf8(text)) << text;
}

}  // namespace

// A desk's identity: made once in the program folder's desk file, the same after a new desk number, one of its own
// for another workplace or another program folder, and the former name where the file cannot be written.
#include "fiscal/desk_identity.h"
#include "fiscal/cash_book.h"
#include "support/program_folder.h"
#include "support/test_values.h"

#include <gtest/gtest.h>
#include <QDir>

namespace {

TEST(DeskIdentity, StaysTheSameAfterANewDeskNumberAndIsOneAWorkplace) {
  const testsupport::TemporaryProgramFolder folder(false);
  const QString desk = fiscal::deskName(1);
  EXPECT_FALSE(fiscal::isFormerDeskName(desk)) << text(desk);
  EXPECT_LE(desk.size(), fiscal::kDeskWidth);
  // "Номер кассы" changed during the shift: the same desk.
  EXPECT_EQ(fiscal::deskName(2), desk);
  EXPECT_TRUE(folder.read(QStringLiteral("desk.ini")).contains(desk.toUtf8()));

  // The folder copied to another computer, or a second user of a terminal
  // server on it: an id of its own, and this workplace keeps its id.
  const QString other = fiscal::deskIdentity(folder.path(), QStringLiteral("other-computer cashier2"));
  EXPECT_FALSE(other.isEmpty());
  EXPECT_NE(other, desk);
  EXPECT_EQ(fiscal::deskIdentity(folder.path(), QStringLiteral("other-computer cashier2")), other);
  EXPECT_EQ(fiscal::deskName(1), desk);

  // Another program folder on this computer: another desk.
  const testsupport::TemporaryProgramFolder second(false);
  EXPECT_NE(fiscal::deskName(1), desk);
}

TEST(DeskIdentity, ALineOfAnotherShapeIsKeptAndAFolderWithoutAFileGivesNone) {
  const testsupport::TemporaryProgramFolder folder(false);
  ASSERT_TRUE(folder.write(QStringLiteral("desk.ini"), "# kept\r\nthis-pc ivan=kassa/1\r\n"));
  // A former name is no id: the workplace gets one made.
  const QString desk = fiscal::deskIdentity(folder.path(), QStringLiteral("this-pc ivan"));
  EXPECT_FALSE(fiscal::isFormerDeskName(desk)) << text(desk);
  EXPECT_EQ(fiscal::deskIdentity(folder.path(), QStringLiteral("this-pc ivan ")), desk);
  EXPECT_TRUE(folder.read(QStringLiteral("desk.ini")).startsWith("# kept\nthis-pc ivan=kassa/1\n"));

  QString error;
  EXPECT_EQ(fiscal::deskIdentity(folder.file(QStringLiteral("missing/folder")), QStringLiteral("x"), &error),
            QString());
  EXPECT_FALSE(error.isEmpty());
  EXPECT_TRUE(fiscal::isFormerDeskName(fiscal::formerDeskName(3)));
  EXPECT_TRUE(fiscal::formerDeskName(3).endsWith(QStringLiteral("/3")));
}

}  // namespace

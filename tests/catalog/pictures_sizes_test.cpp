/*
 * Checks goods pictures and goods sizes, first through the catalog functions and then through the
 * windows built on them. A picture goes from a goods code to a jpg file under images in the
 * program folder, and codes or links that lead out of that folder have to be refused both for
 * storing and for showing. Sizes go from the lines of size_range.txt to barcodes that carry the
 * size, then to rows bound to the item, and in the stock window to counts per size. The picture
 * and size-choice fixtures point the process-wide program folder at a temporary one and reset it
 * afterwards.
 */
#include "catalog/goods_pictures.h"
#include "catalog/sizes.h"
#include "catalog/ui/gallery.h"
#include "catalog/ui/shkod.h"
#include "catalog/ui/siz_count.h"
#include "catalog/ui/sizshkod.h"
#include "shell/program_folder.h"
#include "shell/shell_services.h"
#include "support/program_folder.h"
#include "support/qt_printers.h"
#include "support/test_database.h"
#include "support/typing.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <ostream>

namespace {

// Encodes a plain image in memory. fill is needed because a new QImage has undefined pixels. JPEG
// is lossy, so the tests look at the size of a picture or at whether there is one, and not at its
// colours.
QByteArray jpegBytes(QColor colour, QSize size = {40, 30}) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter(&buffer, "jpg").write(image);
  return bytes;
}

// ---- picture files ----

struct SizeCodeCase {
  const char* code;
  const char* relativePath;  // empty: refused
};
// The quotes make leading and trailing blanks of a code visible in a failure message.
void PrintTo(const SizeCodeCase& c, std::ostream* os) { *os << '"' << c.code << '"'; }

class PicturesCode : public testing::TestWithParam<SizeCodeCase> {};

// Asks both functions about the same code because they have to agree: either a path and no problem
// text, or no path and a text.
TEST_P(PicturesCode, NamesAFileInsideImagesOrIsRefused) {
  const SizeCodeCase c = GetParam();
  const QString path = catalog::picturePath(QStringLiteral("/prog/"), QString::fromUtf8(c.code));
  // Tests the first character: in an empty string it is the terminating zero, which marks a code
  // that must be refused.
  if (*c.relativePath) {
    EXPECT_EQ(path, QStringLiteral("/prog/") + QString::fromUtf8(c.relativePath));
    EXPECT_TRUE(catalog::pictureCodeProblem(QString::fromUtf8(c.code)).isEmpty());
  } else {
    EXPECT_TRUE(path.isEmpty());
    EXPECT_FALSE(catalog::pictureCodeProblem(QString::fromUtf8(c.code)).isEmpty());
  }
}

// Blanks at both ends are cut before the code becomes a file name, so "125   " gives
// images/125.jpg. Slashes of both kinds, a colon, "..", a blank code and a line break are refused.
// No name generator is given, so the cases run under their index, 0 to 10.
INSTANTIATE_TEST_SUITE_P(Codes, PicturesCode,
                         testing::Values(SizeCodeCase{"125   ", "images/125.jpg"},
                                         SizeCodeCase{"  17", "images/17.jpg"}, SizeCodeCase{"A-1", "images/A-1.jpg"},
                                         SizeCodeCase{"../125", ""}, SizeCodeCase{"..", ""}, SizeCodeCase{"a/b", ""},
                                         SizeCodeCase{"a\\b", ""}, SizeCodeCase{"C:x", ""}, SizeCodeCase{"", ""},
                                         SizeCodeCase{"   ", ""}, SizeCodeCase{"1\n2", ""}));

TEST(PicturesStore, CreatesTheFolderReplacesAndRefusesEscapingCodes) {
  testsupport::TemporaryProgramFolder folder(false);
  ASSERT_FALSE(QDir(folder.file("images")).exists());

  const auto first = catalog::storePicture(folder.path(), QStringLiteral("125  "), "one");
  ASSERT_TRUE(first.ok) << first.error.toStdString();
  EXPECT_EQ(first.path, folder.file("images/125.jpg"));
  EXPECT_EQ(folder.read("images/125.jpg"), "one");

  // Without its trailing blanks the code names the same file, so this call replaces the first
  // content.
  EXPECT_TRUE(catalog::storePicture(folder.path(), QStringLiteral("125"), "two").ok);
  EXPECT_EQ(folder.read("images/125.jpg"), "two");

  // The folder passed in is already images, so "../x" would give images/images/../x.jpg, which is
  // images/x.jpg. Even a write that escaped would stay within the temporary folder, where the two
  // checks below look for it at two levels.
  const auto escaping = catalog::storePicture(folder.path() + QStringLiteral("images/"), QStringLiteral("../x"), "bad");
  EXPECT_FALSE(escaping.ok);
  EXPECT_FALSE(escaping.error.isEmpty());
  EXPECT_FALSE(QFile::exists(folder.file("images/x.jpg")));
  EXPECT_FALSE(QFile::exists(folder.file("x.jpg")));

  // Empty content is refused as well, and no empty file may be left behind.
  EXPECT_FALSE(catalog::storePicture(folder.path(), QStringLiteral("126"), {}).ok);
  EXPECT_FALSE(QFile::exists(folder.file("images/126.jpg")));
}

// A symbolic link inside the program folder that points outside it is no
// way out: neither the folder "images" nor the picture file may be one.
struct LinkCase {
  const char* name;
  const char* link;     // made inside the program folder
  const char* target;   // below the outside folder
  bool targetIsFolder;  // the target made as a folder (else as a file, unless dangling)
  bool dangling;        // the target does not exist
};
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class PicturesLink : public testing::TestWithParam<LinkCase> {};

// The target is a folder, an empty file or, for a dangling link, nothing at all. The dangling
// cases matter because a write through such a link would create the target outside, although a
// look at the target beforehand finds nothing there.
TEST_P(PicturesLink, PointingOutsideIsNeitherWrittenNorReadThrough) {
  const LinkCase c = GetParam();
  testsupport::TemporaryProgramFolder folder(false);
  QTemporaryDir outside;
  const QString target = outside.path() + u'/' + QString::fromUtf8(c.target);
  if (c.targetIsFolder) {
    ASSERT_TRUE(QDir().mkpath(target));
  } else if (!c.dangling) {
    // Opening for writing creates an empty file, and the temporary QFile closes it again at once.
    // The size of 0 is what the test compares afterwards.
    ASSERT_TRUE(QFile(target).open(QIODevice::WriteOnly));
  }
  // A link at images/125.jpg needs this parent folder to exist.
  ASSERT_TRUE(QDir().mkpath(folder.file("images")));
  const QString link = folder.file(QString::fromUtf8(c.link));
  if (QString::fromUtf8(c.link) == u"images") {
    // Here the link takes the place of the folder itself. QFile::link does not replace an existing
    // name, so the folder has to go first.
    ASSERT_TRUE(QDir(link).removeRecursively());
  }
  ASSERT_TRUE(QFile::link(target, link));

  const auto stored = catalog::storePicture(folder.path(), QStringLiteral("125"), jpegBytes(Qt::red));
  EXPECT_FALSE(stored.ok);
  EXPECT_TRUE(stored.error.contains(QStringLiteral("за пределы папки программы"))) << stored.error.toStdString();
  // Nothing appeared or changed outside.
  if (c.dangling) {
    EXPECT_FALSE(QFileInfo::exists(target));
  } else if (c.targetIsFolder) {
    EXPECT_FALSE(QFile::exists(target + QStringLiteral("/125.jpg")));
  } else {
    EXPECT_EQ(QFileInfo(target).size(), 0);
  }
  // Asks about the location alone, without storing, which is the question that matters for reading
  // a picture.
  EXPECT_FALSE(catalog::pictureLocationProblem(folder.path(), folder.file("images/125.jpg")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Links, PicturesLink,
                         testing::Values(LinkCase{"ImagesFolder", "images", "pics", true, false},
                                         LinkCase{"DanglingImagesFolder", "images", "pics", false, true},
                                         LinkCase{"PictureFile", "images/125.jpg", "secret.jpg", false, false},
                                         LinkCase{"DanglingPictureFile", "images/125.jpg", "new.jpg", false, true}));

// A plain TEST can share this name with the parameterised fixture, whose tests are registered
// under Links/PicturesLink. What counts is where a link ends: images leads to photos, which is
// still inside the program folder.
TEST(PicturesLink, InsideTheFolderALinkIsFollowedAndAllowed) {
  testsupport::TemporaryProgramFolder folder(false);
  ASSERT_TRUE(QDir().mkpath(folder.file("photos")));
  ASSERT_TRUE(QFile::link(folder.file("photos"), folder.file("images")));
  const auto stored = catalog::storePicture(folder.path(), QStringLiteral("125"), "one");
  ASSERT_TRUE(stored.ok) << stored.error.toStdString();
  EXPECT_EQ(folder.read("photos/125.jpg"), "one");
  // The program folder itself reached through a link is still the program folder.
  QTemporaryDir elsewhere;
  const QString alias = elsewhere.path() + QStringLiteral("/prog");
  // cleanPath takes the trailing slash off folder.path(), so the link points at the plain folder
  // name.
  ASSERT_TRUE(QFile::link(QDir::cleanPath(folder.path()), alias));
  // This path runs through two links, the alias and then images, and ends in photos. Folder and
  // file both have to be resolved before they are compared; with only the file resolved, it would
  // no longer begin with the alias.
  EXPECT_TRUE(catalog::pictureLocationProblem(alias + u'/', alias + QStringLiteral("/images/125.jpg")).isEmpty());
}

// ---- the picture window ----

class PicturesWindow : public testing::Test {
 protected:
  // The callbacks replace the modal dialogs, which would wait for a user. The chooser returns
  // chosen_ as it stands at the time of the call, so a test can set it after the window is built.
  PicturesWindow() : services_(database_.db()) {
    shell::setProgramFolder(folder_.path());
    shell::FormEnvironment environment;
    environment.showMessage = [this](const QString& text) { messages_ << text; };
    window_ = std::make_unique<catalog::Tf_gal>(environment, services_);
    window_->setFileChooser([this](shell::TOpenDialog&) { return chosen_; });
  }
  // The setting outlives the fixture. Without this reset later tests would look into a temporary
  // folder that is already deleted.
  ~PicturesWindow() override { shell::setProgramFolder({}); }

  testsupport::TemporaryProgramFolder folder_{false};
  // Has to be declared before services_, which is built from it.
  testsupport::TestDatabase database_;
  shell::ShellServices services_;
  std::unique_ptr<catalog::Tf_gal> window_;
  QStringList messages_;
  QString chosen_;
};

TEST_F(PicturesWindow, ShowsTheItemsPictureOrSaysFileNotFound) {
  folder_.write(QStringLiteral("images/125.jpg"), jpegBytes(Qt::red));
  EXPECT_TRUE(window_->showFor(QStringLiteral("125   "), {0, 50}));
  EXPECT_TRUE(window_->isVisible());
  EXPECT_EQ(window_->galleryCode(), QStringLiteral("125"));
  EXPECT_FALSE(window_->picture().isNull());
  EXPECT_TRUE(messages_.isEmpty());

  // The red picture of item 125 has to go, or it would stand in the window under the code 126.
  EXPECT_FALSE(window_->showFor(QStringLiteral("126"), {0, 50}));
  EXPECT_TRUE(window_->picture().isNull());
  EXPECT_EQ(messages_, QStringList{QStringLiteral("File not found")});
}

TEST_F(PicturesWindow, RightsBelowThreeSeeAChosenPictureButCannotStoreIt) {
  folder_.write(QStringLiteral("pick.jpg"), jpegBytes(Qt::green));
  chosen_ = folder_.file(QStringLiteral("pick.jpg"));
  services_.session.rights = 2;
  window_->showFor(QStringLiteral("125"), {}, false);
  window_->SpeedButton1Click();
  EXPECT_FALSE(window_->picture().isNull());
  EXPECT_FALSE(window_->SpeedButton2->isEnabled());
  // Calls the handler directly, past the disabled button, so the handler itself has to refuse.
  window_->SpeedButton2Click();
  EXPECT_FALSE(QDir(folder_.file("images")).exists());
}

TEST_F(PicturesWindow, StoresTheChosenPictureAsJpegCreatingTheFolder) {
  // 60 by 20 differs from the default of 40 by 30, so the size read back shows that the chosen
  // picture was stored.
  folder_.write(QStringLiteral("pick.jpg"), jpegBytes(Qt::blue, {60, 20}));
  chosen_ = folder_.file(QStringLiteral("pick.jpg"));
  services_.session.rights = 3;
  // There is no images/125.jpg yet. With false as the third argument that goes unreported, whereas
  // the default gives "File not found"; the check of messages_ below depends on it.
  window_->showFor(QStringLiteral("125 "), {}, false);
  window_->SpeedButton1Click();
  ASSERT_TRUE(window_->SpeedButton2->isEnabled());
  window_->SpeedButton2Click();
  const QString stored = folder_.file(QStringLiteral("images/125.jpg"));
  EXPECT_EQ(messages_, QStringList{QStringLiteral("File=") + QDir::toNativeSeparators(stored)});
  QImage image(stored, "jpg");
  EXPECT_EQ(image.size(), QSize(60, 20));

  // Clear and close disables storing again.
  window_->SpeedButton3Click();
  EXPECT_FALSE(window_->isVisible());
  EXPECT_FALSE(window_->SpeedButton2->isEnabled());
}

TEST_F(PicturesWindow, AFileThatIsNoPictureOrACodeThatEscapesStoresNothing) {
  folder_.write(QStringLiteral("fake.jpg"), "not a picture at all");
  chosen_ = folder_.file(QStringLiteral("fake.jpg"));
  // Rights above the limit of 3, so that a refusal cannot come from missing rights.
  services_.session.rights = 7;
  window_->showFor(QStringLiteral("125"), {}, false);
  window_->SpeedButton1Click();
  EXPECT_TRUE(window_->picture().isNull());
  ASSERT_EQ(messages_.size(), 1);
  window_->SpeedButton2Click();
  EXPECT_FALSE(QFile::exists(folder_.file(QStringLiteral("images/125.jpg"))));

  messages_.clear();
  folder_.write(QStringLiteral("pick.jpg"), jpegBytes(Qt::red));
  chosen_ = folder_.file(QStringLiteral("pick.jpg"));
  // The code is refused on opening, with one message. Choosing a valid picture afterwards must not
  // make it possible to store under that code.
  EXPECT_FALSE(window_->showFor(QStringLiteral("../evil"), {}));
  ASSERT_EQ(messages_.size(), 1);
  window_->SpeedButton1Click();
  window_->SpeedButton2Click();
  // This is where images/../evil.jpg would end up.
  EXPECT_FALSE(QFile::exists(folder_.file(QStringLiteral("evil.jpg"))));
  EXPECT_FALSE(QDir(folder_.file("images")).exists());
}

TEST_F(PicturesWindow, APictureLinkedFromOutsideIsNotShown) {
  QTemporaryDir outside;
  const QString secret = outside.path() + QStringLiteral("/secret.jpg");
  {
    // The inner block closes the file, so the whole picture is on disk before the window looks for
    // it. It is a valid JPEG, so an empty window can only be due to the link.
    QFile file(secret);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(jpegBytes(Qt::red));
  }
  ASSERT_TRUE(QDir().mkpath(folder_.file("images")));
  ASSERT_TRUE(QFile::link(secret, folder_.file("images/125.jpg")));
  EXPECT_FALSE(window_->showFor(QStringLiteral("125"), {}));
  EXPECT_TRUE(window_->picture().isNull());
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_TRUE(messages_[0].contains(QStringLiteral("за пределы папки программы")));
}

// ---- size barcodes ----

struct BarcodeCase {
  const char* code;
  const char* size;
  const char* barcode;  // empty: refused
};
void PrintTo(const BarcodeCase& c, std::ostream* os) { *os << c.code << " size \"" << c.size << '"'; }

class SizesBarcode : public testing::TestWithParam<BarcodeCase> {};

// A barcode has 13 digits: a leading digit, the code, a padding of 7s, the size at the end of the
// first twelve, and the check digit. For code 123 and size 42 that is 2, 123, 777777, 42 and 0.
// The check digit is that of EAN-13: in 212377777742 the odd places add up to 29 and the even ones
// to 27, and 29 + 3 * 27 = 110 needs 0 to reach a multiple of ten.
TEST_P(SizesBarcode, IsTheInternalBarcodeWithTheSizeBeforeTheCheckDigit) {
  const BarcodeCase c = GetParam();
  const auto made = catalog::sizeBarcode(QString::fromUtf8(c.code), QString::fromUtf8(c.size));
  EXPECT_EQ(made.barcode, QString::fromUtf8(c.barcode));
  // There is an error text exactly when there is no barcode.
  EXPECT_EQ(made.error.isEmpty(), *c.barcode != '\0');
}

// A code of six digits leaves 12 - 1 - 6 = 5 places, so the size 12345 just fits. Size 7 falls on
// padding that is 7 already and gives the same digits as an empty size. Code 17 begins with 4, not
// 2: padded with 7s, its digits are the same as those of code 1, so only the leading digit can
// tell the two apart.
INSTANTIATE_TEST_SUITE_P(
    Barcodes, SizesBarcode,
    testing::Values(BarcodeCase{"123", "42", "2123777777420"}, BarcodeCase{"123", "43", "2123777777437"},
                    BarcodeCase{"17", "38", "4177777777384"}, BarcodeCase{"123", "7", "2123777777772"},
                    BarcodeCase{"123   ", "", "2123777777772"}, BarcodeCase{"123456", "12345", "2123456123456"},
                    BarcodeCase{"123456", "123456", ""},  // would overwrite the code
                    BarcodeCase{"123", "4a", ""}, BarcodeCase{"12a", "42", ""}, BarcodeCase{"", "42", ""}));

struct RangeCase {
  const char* name;
  QByteArray bytes;
  QStringList sizes;
  int badLine;  // 0: read; -1: refused as a whole
};
void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

class SizesRange : public testing::TestWithParam<RangeCase> {};

// A refused file gives no sizes at all, not even those from the lines before the bad one, and the
// message names the file.
TEST_P(SizesRange, ReadsDigitLinesAndNamesTheFirstBadLine) {
  const RangeCase c = GetParam();
  testsupport::TemporaryProgramFolder folder(false);
  folder.write(QStringLiteral("size_range.txt"), c.bytes);
  const auto range = catalog::readSizeRange(catalog::sizeRangePath(folder.path()));
  EXPECT_TRUE(range.exists);
  if (c.badLine == 0) {
    EXPECT_TRUE(range.error.isEmpty()) << range.error.toStdString();
    EXPECT_EQ(range.sizes, c.sizes);
    return;
  }
  EXPECT_TRUE(range.sizes.isEmpty());
  EXPECT_TRUE(range.error.contains(QStringLiteral("size_range.txt")));
  // With -1 there is no line number to look for, only the name of the file.
  if (c.badLine > 0) {
    EXPECT_TRUE(range.error.contains(QStringLiteral("строка %1").arg(c.badLine))) << range.error.toStdString();
  }
}

// A blank line stays as an empty size and the last line counts without a line break, but a final
// line break adds no entry. The byte order mark is a literal of its own because 38 right after
// \xBF would be read as part of the hex escape. "Binary" passes its length of 6 because a plain
// literal would end at the zero byte. Twelve digits are too long for a line and are reported by
// number; 100000 of them are refused as a whole.
INSTANTIATE_TEST_SUITE_P(Files, SizesRange,
                         testing::Values(RangeCase{"CrLf", "42\r\n43\r\n", {"42", "43"}, 0},
                                         RangeCase{"EmptyLineKept", "42\n\n 43 \n44", {"42", "", "43", "44"}, 0},
                                         RangeCase{"ByteOrderMark",
                                                   "\xEF\xBB\xBF"
                                                   "38\n",
                                                   {"38"},
                                                   0},
                                         RangeCase{"Letters", "42\n4a\n43\n", {}, 2},
                                         RangeCase{"Binary", QByteArray("40\n\x00\xFF\x01", 6), {}, 2},
                                         RangeCase{"TooLong", "1\n2\n123456789012\n", {}, 3},
                                         RangeCase{"Huge", QByteArray(100000, '4'), {}, -1}));

// exists tells a missing file from an empty or damaged one, so a caller can pass over it without a
// message.
TEST(SizesRange, AMissingFileIsNotAnError) {
  testsupport::TemporaryProgramFolder folder(false);
  const auto range = catalog::readSizeRange(catalog::sizeRangePath(folder.path()));
  EXPECT_FALSE(range.exists);
  EXPECT_TRUE(range.error.isEmpty());
}

// ---- the size choice window ----

class SizesChoiceWindow : public testing::Test {
 protected:
  // The hooks stand in for the windows that the size window would call and note each call in a
  // list. An entry of bound_ reads code=barcode.
  SizesChoiceWindow() : services_(database_.db()) {
    shell::setProgramFolder(folder_.path());
    services_.settings.siz = true;
    shell::FormEnvironment environment;
    environment.showMessage = [this](const QString& text) { messages_ << text; };
    window_ = std::make_unique<catalog::Tf_sizshkod>(environment, services_);
    catalog::Tf_sizshkod::Hooks hooks;
    hooks.addShkod = [this](const QString& code, const QString& barcode) { bound_ << code + u'=' + barcode; };
    hooks.addToPriceTags = [this](const QString& code) { priceTags_ << code; };
    hooks.showExtraBarcodes = [this](const QString& code) { extraShown_ << code; };
    window_->setHooks(hooks);
  }
  ~SizesChoiceWindow() override { shell::setProgramFolder({}); }

  testsupport::TemporaryProgramFolder folder_{false};
  testsupport::TestDatabase database_;
  shell::ShellServices services_;
  std::unique_ptr<catalog::Tf_sizshkod> window_;
  QStringList messages_, bound_, priceTags_, extraShown_;
};

TEST_F(SizesChoiceWindow, BindsTheTickedSizesAndListsTheItemOnce) {
  // Has to be written before showFor, which fills the list from it.
  folder_.write(QStringLiteral("size_range.txt"), "41\r\n42\r\n43\r\n");
  window_->showFor(QStringLiteral("123   "), QStringLiteral("Туфли"), {10, 20});
  ASSERT_EQ(window_->CheckListBox1->count(), 3);
  EXPECT_EQ(window_->Label1->text(), QStringLiteral("123   "));
  // Rows count from 0, so 1 and 2 tick the sizes 42 and 43. Size 41 stays unticked and must not
  // get a barcode.
  window_->CheckListBox1->setChecked(1, true);
  window_->CheckListBox1->setChecked(2, true);
  window_->SpeedButton1Click();
  // The hooks receive the code without its trailing blanks, although Label1 shows it with them.
  EXPECT_EQ(bound_, (QStringList{"123=2123777777420", "123=2123777777437"}));
  // Two sizes were bound, but the price tag list and the extra-barcode window get the item once,
  // not once per size.
  EXPECT_EQ(priceTags_, QStringList{"123"});
  EXPECT_EQ(extraShown_, QStringList{"123"});
  EXPECT_EQ(messages_, QStringList{QStringLiteral("Выполнено")});
}

// The regression: the extra-barcode window shown after "Создать штрихкоды"
// kept the goods code of its previous use, and the next scans went there.
TEST_F(SizesChoiceWindow, TheExtraBarcodeWindowShownAfterwardsBindsScansToTheSizedItem) {
  shell::FormEnvironment environment;
  environment.showMessage = [this](const QString& text) { messages_ << text; };
  catalog::Tf_shkod barcodes(environment, services_);
  catalog::Tf_sizshkod::Hooks hooks;  // wired as the main window wires them
  // These hooks replace the recording ones of the fixture. They refer to barcodes, a local
  // variable, so they may be called only while this test body runs.
  hooks.addShkod = [&barcodes](const QString& code, const QString& barcode) { barcodes.addshkod(code, barcode); };
  hooks.showExtraBarcodes = [&](const QString& code) { barcodes.showForGoods(code, window_->pos()); };
  window_->setHooks(hooks);
  // Leaves 77 behind in the hidden window. Without an earlier item, the check of Edit3 below could
  // not show that the code is really replaced.
  barcodes.showForGoods(QStringLiteral("77"), {});  // the window's previous item
  barcodes.hide();

  folder_.write(QStringLiteral("size_range.txt"), "42\n");
  window_->showFor(QStringLiteral("123   "), QStringLiteral("Туфли"), {10, 20});
  window_->CheckListBox1->setChecked(0, true);
  window_->SpeedButton1Click();
  EXPECT_TRUE(barcodes.isVisible());
  EXPECT_EQ(barcodes.Edit3->text(), QStringLiteral("123"));

  // A scan arrives like typing that ends with Return. The row it stores has to carry the code 123
  // and not the earlier 77.
  testsupport::typeText(barcodes.Edit4, QStringLiteral("4600000000999"));
  QTest::keyClick(barcodes.Edit4, Qt::Key_Return);
  EXPECT_EQ(
      database_.db()
          .scalar(QStringLiteral("select trim(FKOD) from TSHKOD where FSHKOD=?"), {QStringLiteral("4600000000999")})
          .toString(),
      QStringLiteral("123"));
  // One row is the size barcode bound through addShkod, the other is the scan.
  ASSERT_EQ(barcodes.rows().size(), 2u);  // only the item's rows are listed
  for (const catalog::BarcodeRow& row : barcodes.rows()) EXPECT_EQ(row.fkod.trimmed(), QStringLiteral("123"));
}

TEST_F(SizesChoiceWindow, ADamagedFileIsNamedAndASizeThatCannotFitBindsNothing) {
  folder_.write(QStringLiteral("size_range.txt"), "42\nXL\n");
  window_->showFor(QStringLiteral("123"), QStringLiteral("Туфли"), {});
  EXPECT_EQ(window_->CheckListBox1->count(), 0);
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_TRUE(messages_[0].contains(QStringLiteral("строка 2")));

  messages_.clear();
  // Behind the six-digit code size 42 would fit and 123456 would not. Both are ticked, yet nothing
  // may be bound, so all barcodes have to be worked out before the first one is handed on.
  folder_.write(QStringLiteral("size_range.txt"), "42\n123456\n");
  window_->showFor(QStringLiteral("123456"), QStringLiteral("Туфли"), {});
  window_->CheckListBox1->setChecked(0, true);
  window_->CheckListBox1->setChecked(1, true);
  window_->SpeedButton1Click();
  EXPECT_TRUE(bound_.isEmpty());
  EXPECT_TRUE(priceTags_.isEmpty());
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_NE(messages_[0], QStringLiteral("Выполнено"));
}

// ---- size stocks ----

class SizesStock : public testing::Test {
 protected:
  // The warehouse 1 set here is the one that purchase() and balance() write to. The question
  // callback answers yes at once, so no dialog waits for a user.
  SizesStock() : services_(database_.db()) {
    services_.settings.sklad = QStringLiteral("1");
    shell::FormEnvironment environment;
    environment.showMessage = [this](const QString& text) { messages_ << text; };
    window_ = std::make_unique<catalog::Tf_siz_count>(environment, services_);
    window_->setQuestion([](const QString&, const QString&) { return true; });
  }

  shell::Db& db() { return database_.db(); }
  // Stores the same number as key and as code. fud is the deletion mark; a default-constructed
  // QVariant stores NULL, which is not the same as 0.
  void goods(int fid, const QString& name, QVariant fud = 0) {
    db().exec(QStringLiteral("insert into tnomenkl (fid, fkod, fdescr, fud) values (?, ?, ?, ?)"),
              {fid, QString::number(fid), name, fud});
  }
  void sizeBarcode(int fid, int goods, const QString& barcode) {
    db().exec(QStringLiteral("insert into tshkod (fid, fkod, fshkod) values (?, ?, ?)"),
              {fid, QString::number(goods), barcode});
  }
  // One purchase on warehouse 1 with `units` lines of the barcode.
  void purchase(int doc, int goods, const QString& barcode, int units) {
    // The number ties the lines of a purchase to its header row.
    const QString number = QStringLiteral("P%1").arg(doc);
    db().exec(QStringLiteral("insert into tjprichod (fid, fnumdoc, fsklad, freg2) values (?, ?, 1, 0)"), {doc, number});
    // Each line counts as one unit and has the key doc * 100 + i, so document 2 gets 200, 201 and
    // so on. Up to 100 units, a purchase does not reach the keys of the next one.
    for (int i = 0; i < units; ++i)
      db().exec(QStringLiteral("insert into tddprichod (fid, fnumdoc, fshkod, ftovar) values (?, ?, ?, ?)"),
                {doc * 100 + i, number, barcode, goods});
  }
  // Adds another row on each call and does not replace the one before.
  void balance(int goods, double quantity) {
    db().exec(QStringLiteral("insert into tostatok (ftovar, fkol, fsclad, fkodob) values (?, ?, 1, 1)"),
              {goods, quantity});
  }

  testsupport::TestDatabase database_;
  shell::ShellServices services_;
  std::unique_ptr<catalog::Tf_siz_count> window_;
  QStringList messages_;
};

TEST_F(SizesStock, CountsEachSizeAndShowsTheLatestBalance) {
  goods(123, QStringLiteral("Туфли"));
  sizeBarcode(1, 123, QStringLiteral("2123777777420"));
  sizeBarcode(2, 123, QStringLiteral("2123777777437"));
  purchase(1, 123, QStringLiteral("2123777777420"), 2);
  purchase(2, 123, QStringLiteral("2123777777437"), 1);
  balance(123, 2);
  balance(123, 1.5);
  window_->showFor(QStringLiteral("Туфли"), QStringLiteral("123"), {});
  EXPECT_EQ(window_->Label6->text(), QStringLiteral("0"));
  window_->SpeedButton1Click();
  // The size shown is the pair of digits before the check digit, 42 in 2123777777420. The counts
  // are the purchase lines per barcode, 2 and 1, and add up to the 3 in Label6.
  EXPECT_EQ(window_->Memo1->toPlainText(),
            QStringLiteral(" размер  42 кол-во  2  (2123777777420)\n размер  43 кол-во  1  (2123777777437)"));
  EXPECT_EQ(window_->Label6->text(), QStringLiteral("3"));
  // The two balance rows count together: 2 + 1.5 = 3.5.
  EXPECT_EQ(window_->Label8->text(), QStringLiteral("3.5"));
}

TEST_F(SizesStock, AnItemWithoutSizesShowsItsBalanceAndABadKeyIsSaid) {
  goods(5, QStringLiteral("Носки"));
  balance(5, 4);
  window_->showFor(QStringLiteral("Носки"), QStringLiteral("5"), {});
  window_->SpeedButton1Click();
  EXPECT_TRUE(window_->Memo1->toPlainText().isEmpty());
  EXPECT_EQ(window_->Label6->text(), QStringLiteral("0"));
  EXPECT_EQ(window_->Label8->text(), QStringLiteral("4"));

  // The key is read from the label's text, so a text that is not wholly a number has to give a
  // message instead of a count.
  window_->Label4->setText(QStringLiteral("5x"));
  window_->SpeedButton1Click();
  EXPECT_EQ(messages_.size(), 1);
}

TEST_F(SizesStock, ChoosesAnItemByKeyOrBySizeBarcode) {
  goods(123, QStringLiteral("Туфли"));
  sizeBarcode(1, 123, QStringLiteral("2123777777420"));
  window_->Edit1->setText(QStringLiteral("123"));
  window_->Edit1Enter();
  EXPECT_EQ(window_->Label3->text(), QStringLiteral("Туфли"));
  EXPECT_EQ(window_->Label4->text(), QStringLiteral("123"));

  window_->Edit1->setText(QStringLiteral("2123777777420"));
  // Emptied so that the 123 expected below can only come from the search by barcode and not from
  // the one before.
  window_->Label4->clear();
  window_->Edit1Enter();
  EXPECT_EQ(window_->Label3->text(), QStringLiteral("Туфли"));
  EXPECT_EQ(window_->Label4->text(), QStringLiteral("123"));

  // An entry that matches nothing empties both labels, so the item chosen earlier does not stay on
  // show as if it had been found.
  window_->Edit1->setText(QStringLiteral("9999999999999"));
  window_->Edit1Enter();
  EXPECT_TRUE(window_->Label3->text().isEmpty());
  EXPECT_TRUE(window_->Label4->text().isEmpty());
}

// Unlike an unknown barcode, which empties the labels, an entry with a tab leaves the chosen item
// alone. The message has to name the character, because it is hard to see in the field.
TEST_F(SizesStock, AChoiceWithAControlCharacterIsRefusedAndKeepsTheItem) {
  window_->Label3->setText(QStringLiteral("Туфли"));
  window_->Label4->setText(QStringLiteral("123"));
  window_->Edit1->setText(QStringLiteral("2123777\t777420"));
  window_->Edit1Enter();
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_TRUE(messages_[0].contains(QStringLiteral("табуляция"))) << messages_[0].toStdString();
  EXPECT_EQ(window_->Label4->text(), QStringLiteral("123"));
}

TEST_F(SizesStock, ListsGoodsWhoseSizesDoNotAddUpIncludingUnmarkedOnes) {
  // This item has 2 by sizes and 2 in the balance, so it agrees and is left out of the list.
  goods(1, QStringLiteral("Верно"));
  sizeBarcode(1, 1, QStringLiteral("2177777777420"));
  purchase(1, 1, QStringLiteral("2177777777420"), 2);
  balance(1, 2);
  // In SQL a comparison of NULL with 0 is not true, so a plain test for fud = 0 would lose this
  // item. It has no size barcodes, hence 0 by sizes against 3 in all.
  goods(2, QStringLiteral("Без размеров"), QVariant());  // deletion mark never set
  balance(2, 3);
  // Its figures differ just as much, 0 against 3, but the deletion mark of 1 keeps it out.
  goods(3, QStringLiteral("Удален"), 1);
  balance(3, 3);
  window_->MenuItem1Click();
  EXPECT_EQ(window_->Memo1->toPlainText(), QStringLiteral("код-2| по размерам -0| всего-3"));
  // The key of a single item gives way to a row of underscores, as the list covers several goods.
  EXPECT_EQ(window_->Label4->text(), QStringLiteral("___________ "));
}

}  // namespace

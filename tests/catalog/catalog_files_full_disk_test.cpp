// The catalogue's files on a full disk: every writer keeps the earlier file whole, leaves nothing beside it and says
// why.
#include "catalog/barcode_store.h"
#include "catalog/catalog_csv.h"
#include "catalog/goods_pictures.h"
#include "catalog/manufacturer_store.h"
#include "catalog/ui/shkod.h"
#include "shell/shell_services.h"
#include "support/program_folder.h"
#include "support/small_disk.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <functional>
#include <ostream>

namespace {

// A catalogue of one group, one goods item with an extra barcode.
class CatalogFiles {
 public:
  CatalogFiles() {
    db().exec(QStringLiteral("insert into TPGROUP (FID, FKOD, FDESCR, FUD) values (7, '7', 'Чай', 0)"));
    db().exec(QStringLiteral("insert into TNOMENKL (FID, FKOD, FGROUP, FDESCR, FUD) values (101, '101', 7, 'Чай', 0)"));
    db().exec(QStringLiteral("insert into TSHKOD (FID, FKOD, FSHKOD) values (901, '101', '4600000000017')"));
    db().commit();
    services.session.rights = 7;
  }
  shell::Db& db() { return database.db(); }

  testsupport::TemporaryProgramFolder folder{false};
  testsupport::TestDatabase database;
  shell::ShellServices services{database.db()};
};

// A writer as its caller calls it: the message for the operator, empty when
// written. `path` is the target on the disk, `disk` the disk (its folder is
// the program folder for the pictures).
using Writer = std::function<QString(CatalogFiles& files, const testsupport::SmallDisk& disk, const QString& path)>;

struct WriterCase {
  const char* name;
  const char* file;  // below the disk's folder
  Writer write;
};
void PrintTo(const WriterCase& c, std::ostream* os) { *os << c.name; }

QString csvMessage(const catalog::CatalogCsvResult& result) { return result.written ? QString() : result.message; }

const WriterCase kWriters[] = {
    {"CatalogueCsv", "catalog.csv",
     [](CatalogFiles& f, const testsupport::SmallDisk&, const QString& path) {
       return csvMessage(catalog::exportCatalogCsv(f.services, path, {QStringLiteral(",")}));
     }},
    {"GroupCsv", "group.csv",
     [](CatalogFiles& f, const testsupport::SmallDisk&, const QString& path) {
       return csvMessage(catalog::exportGroupCsv(f.services, path, {7, QVariant(), QStringLiteral("Чай")}, {101},
                                                 {QStringLiteral(",")}));
     }},
    {"BarcodeList", "csv_shkod.csv",
     [](CatalogFiles& f, const testsupport::SmallDisk&, const QString& path) {
       return catalog::BarcodeStore(f.db()).exportList(path);
     }},
    {"BarcodeDataset", "bin_shkod.spp",
     [](CatalogFiles& f, const testsupport::SmallDisk&, const QString& path) {
       catalog::BarcodeStore store(f.db());
       return store.exportDataset(path, store.list({}));
     }},
    {"BarcodeCheckFromTheWindow", "Errors.txt",
     [](CatalogFiles& f, const testsupport::SmallDisk&, const QString& path) {
       QStringList said;
       shell::FormEnvironment environment;
       environment.showMessage = [&](const QString& text) { said << text; };
       catalog::Tf_shkod window(environment, f.services);
       window.setChooseFile([&](bool, const QString&, const QString&) { return path; });
       window.Memo1->setPlainText(QStringLiteral("101-4600000000017-занят 7"));
       window.saveCheck();
       return said.join(u'\n');
     }},
    {"ManufacturerList", "proizv.txt",
     [](CatalogFiles&, const testsupport::SmallDisk&, const QString& path) {
       return catalog::ManufacturerStore::writeListFile(path, {QStringLiteral("7701234567;770101001;ООО Чай;")});
     }},
    {"GoodsPicture", "images/101.jpg",
     [](CatalogFiles&, const testsupport::SmallDisk& disk, const QString&) {
       const catalog::PictureStoreResult stored = catalog::storePicture(disk.path(), QStringLiteral("101"), "jpeg");
       return stored.ok ? QString() : stored.error;
     }},
};

class CatalogFileOnAFullDisk : public testing::TestWithParam<WriterCase> {};

// Written over an earlier file on a disk with no room: the earlier file stays
// byte for byte, nothing is left beside it, and the message names the file
// and the full disk. With room again the same call writes the file.
TEST_P(CatalogFileOnAFullDisk, KeepsTheEarlierFileAndSaysSo) {
  const WriterCase& c = GetParam();
  testsupport::SmallDisk disk;
  DERADO7RE_NEED_SMALL_DISK(disk);
  CatalogFiles files;
  const QString name = QString::fromUtf8(c.file);
  const QString path = disk.file(name);
  const QString folder = QFileInfo(path).absolutePath();
  ASSERT_TRUE(QDir().mkpath(folder));
  // What lies in the target's folder besides the target: a writer's leftovers.
  // keptOlder() looks in the disk's own folder only, and the pictures lie
  // one below it.
  const auto leftovers = [&] {
    QStringList names = disk.entries();
    if (name.contains(u'/')) names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.removeAll(QFileInfo(path).fileName());
    return names;
  };
  disk.fillHolding(name);

  const QString error = c.write(files, disk, path);
  EXPECT_TRUE(error.contains(QDir::toNativeSeparators(path))) << error.toStdString();
  EXPECT_TRUE(error.contains(QStringLiteral("недостаточно места на диске"))) << error.toStdString();
  EXPECT_EQ(disk.read(name), testsupport::SmallDisk::kOlderFile);
  EXPECT_EQ(leftovers(), QStringList());

  disk.release();
  const QString written = c.write(files, disk, path);
  EXPECT_TRUE(written.isEmpty()) << written.toStdString();
  EXPECT_NE(disk.read(name), testsupport::SmallDisk::kOlderFile);
  EXPECT_EQ(leftovers(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Writers, CatalogFileOnAFullDisk, testing::ValuesIn(kWriters),
                         [](const testing::TestParamInfo<WriterCase>& info) { return std::string(info.param.name); });

}  // namespace

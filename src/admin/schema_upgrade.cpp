/*
 * Holds the ordered list of schema upgrade steps and deals with the database copies that belong to
 * an upgrade. One part builds a copy's path, finds the newest usable backup in a folder and words
 * the advice for restoring it. An empty text stands for "no backup" throughout, so the search
 * result can go straight into the advice, which is then empty too. The steps are plain data: a
 * number, a text for people and the resource path of a script.
 */
#include "admin/schema_upgrade.h"

#include "admin/backup.h"
#include "shell/database_hold.h"

#include <QDir>
#include <QFileInfo>

namespace admin {

// The shell:: prefix matters: the function called has the same name, and without the prefix this
// one would call itself. An empty `desk` means the desk the program runs on.
QString upgradeCopyPath(const QString& databasePath, const QString& desk) {
  return shell::upgradeCopyPath(databasePath, desk.isEmpty() ? shell::thisDeskName() : desk);
}

QString latestUpgradeBackup(const QString& folder, const QString& databasePath) {
  // An empty path would make QDir look in the current directory, so a blank folder ends the search
  // here.
  if (folder.trimmed().isEmpty()) return {};
  const QDir dir(folder);
  // For a database "shop.fdb" the mask is "shop-v*.fbk", which keeps the backups of other
  // databases in the same folder out. Only the last suffix is dropped, so "shop.old.fdb" looks for
  // "shop.old-v*.fbk". QDir::Time puts the most recently changed file first.
  const QStringList found =
      dir.entryList({QFileInfo(databasePath).completeBaseName() + QStringLiteral("-v*.fbk")}, QDir::Files, QDir::Time);
  // The name alone is not enough: a file that isBackupFile rejects is passed over and the next
  // older one is tried, so the result is the newest file that passes the check.
  for (const QString& name : found)
    if (isBackupFile(dir.filePath(name))) return dir.filePath(name);
  return {};
}

QString upgradeBackupAdvice(const QString& backupFile) {
  if (backupFile.isEmpty()) return {};
  return QStringLiteral(
             "Копия базы данных, сделанная перед обновлением: %1.\nЕсли база данных не открывается или обновление не "
             "проходит снова, восстановите её из этой копии: Сервис → Система → «Восстановление БД» (доступно и "
             "без подключённой базы данных); обновление начнётся после восстановления.")
      .arg(QDir::toNativeSeparators(backupFile));
}

// The numbers run from 1 to 29 without a gap, and each equals the prefix of its script's name. The
// order carries meaning: several tables are set up in one step and get their figures in the next,
// as with steps 10 and 11 or 14 and 15, so the entries cannot be swapped. A new step goes at the
// end with the next number and a script of its own.
const std::vector<SchemaStep>& schemaSteps() {
  // Built once, at the first call, and kept until the program ends, so callers may hold on to the
  // returned reference.
  static const std::vector<SchemaStep> steps = {
      {1, QStringLiteral("таблицы и генераторы"), QStringLiteral(":/db/upgrade/001-tables.sql")},
      {2, QStringLiteral("индексы, процедуры и триггеры; остатки пересчитываются по журналу движения товаров"),
       QStringLiteral(":/db/upgrade/002-stock-rules.sql")},
      {3, QStringLiteral("коды товаров любой длины"), QStringLiteral(":/db/upgrade/003-goods-keys.sql")},
      {4, QStringLiteral("индексы сортировок журнала продаж и кассовой книги"),
       QStringLiteral(":/db/upgrade/004-list-orders.sql")},
      {5, QStringLiteral("индексы списков услуг и клиентов"), QStringLiteral(":/db/upgrade/005-service-lists.sql")},
      {6, QStringLiteral("индексы отчетов по оборотам"), QStringLiteral(":/db/upgrade/006-turnover.sql")},
      {7, QStringLiteral("заголовок списка переоценки"), QStringLiteral(":/db/upgrade/007-repricing-header.sql")},
      {8, QStringLiteral("индекс журнала движения товаров по складу и виду движения"),
       QStringLiteral(":/db/upgrade/008-ledger-kind-index.sql")},
      {9, QStringLiteral("индексы сортировок реестра операций"),
       QStringLiteral(":/db/upgrade/009-register-orders.sql")},
      {10, QStringLiteral("таблица остатков на конец месяцев"),
       QStringLiteral(":/db/upgrade/010-month-closings-table.sql")},
      {11, QStringLiteral("остатки на конец каждого месяца"), QStringLiteral(":/db/upgrade/011-month-closings.sql")},
      {12, QStringLiteral("удаление прежней таблицы закрытий месяцев"),
       QStringLiteral(":/db/upgrade/012-sparse-closings-dropped.sql")},
      {13, QStringLiteral("индексы сортировки журнала продаж по основанию"),
       QStringLiteral(":/db/upgrade/013-sales-basis-order.sql")},
      {14, QStringLiteral("таблица остатков товаров по всем складам"),
       QStringLiteral(":/db/upgrade/014-goods-stock-totals-table.sql")},
      {15, QStringLiteral("остатки товаров по всем складам"),
       QStringLiteral(":/db/upgrade/015-goods-stock-totals.sql")},
      {16, QStringLiteral("индексы остатков склада по наименованию и по месяцу"),
       QStringLiteral(":/db/upgrade/016-kept-rows-orders.sql")},
      {17, QStringLiteral("индексы строк продаж и поступлений по наименованию"),
       QStringLiteral(":/db/upgrade/017-register-name-order.sql")},
      {18, QStringLiteral("строки кассовой книги, ждущие остатка"),
       QStringLiteral(":/db/upgrade/018-cash-book-pending.sql")},
      {19, QStringLiteral("таблица дневных итогов журналов"),
       QStringLiteral(":/db/upgrade/019-journal-day-totals-table.sql")},
      {20, QStringLiteral("дневные итоги журналов закупок и продаж"),
       QStringLiteral(":/db/upgrade/020-journal-day-totals.sql")},
      {21, QStringLiteral("таблица движения товаров по годам"),
       QStringLiteral(":/db/upgrade/021-goods-year-totals-table.sql")},
      {22, QStringLiteral("движение товаров по годам для отчетов"),
       QStringLiteral(":/db/upgrade/022-goods-year-totals.sql")},
      {23, QStringLiteral("столбцы значений остатков на конец месяцев и параметры процедур"),
       QStringLiteral(":/db/upgrade/023-month-closing-values-columns.sql")},
      {24, QStringLiteral("значения остатков на конец месяцев"),
       QStringLiteral(":/db/upgrade/024-month-closing-values.sql")},
      {25, QStringLiteral("запись итогов товаров двумя кассами сразу"),
       QStringLiteral(":/db/upgrade/025-goods-rows-two-desks.sql")},
      {26, QStringLiteral("рабочее место в кассовых ордерах"), QStringLiteral(":/db/upgrade/026-cash-orders-desk.sql")},
      {27, QStringLiteral("счетчик изменений схемы базы данных"),
       QStringLiteral(":/db/upgrade/027-schema-changes-count.sql")},
      {28, QStringLiteral("рабочее место в журнале продаж"), QStringLiteral(":/db/upgrade/028-sales-desk.sql")},
      {29, QStringLiteral("слово кассира о ленте ККМ в журнале продаж"),
       QStringLiteral(":/db/upgrade/029-sales-tape-word.sql")},
  };
  return steps;
}

}  // namespace admin

// The names of the main window's commands that the other windows and the device layer run by name.
#pragma once

#include <QString>
#include <QStringList>

namespace shell::commands {

// The main window holds a table of commands by handler name; a window that
// reaches a neighbour through it names the command with one of these, so that
// a test can walk every name sent and find the ones nobody registered.

// The sale window's.
inline const QString newSale = QStringLiteral("m_oper_rClick");
inline const QString salesJournal = QStringLiteral("m_jrn_rClick");              // without refreshing its list
inline const QString salesJournalListed = QStringLiteral("SpeedButton11Click");  // refreshing it
inline const QString refreshSalesJournal = QStringLiteral("refreshSalesJournal");
inline const QString startPrintTimer = QStringLiteral("startPrintTimer");
inline const QString hideSalePicker = QStringLiteral("hideSalePicker");
inline const QString hideGoodsList = QStringLiteral("hideGoodsList");
// The register's effects on the windows.
inline const QString hidePaperWarning = QStringLiteral("hidePaperWarning");
inline const QString showShiftOpenButton = QStringLiteral("showShiftOpenButton");
inline const QString hideSaleJournalButton = QStringLiteral("hideSaleJournalButton");
// The shift window's: the hidden menu items of the register's X and Z reports.
inline const QString registerXReport = QStringLiteral("MenuItem1Click");
inline const QString registerZReport = QStringLiteral("MenuItem2Click");
// The cash orders' and the client cards': the client lists to refresh.
inline const QString refreshClientCards = QStringLiteral("refreshClientCards");
inline const QString refreshServicesClients = QStringLiteral("refreshServicesClients");
// The main window's own timers and labels.
inline const QString hidePleaseWait = QStringLiteral("hidePleaseWait");
inline const QString openLogInFromStartList = QStringLiteral("openLogInFromStartList");
inline const QString unlockSystem = QStringLiteral("Label2DblClick");
inline const QString changeDatabase = QStringLiteral("YaChangeDB");

// Every name above.
inline QStringList sentByName() {
  return {newSale,
          salesJournal,
          salesJournalListed,
          refreshSalesJournal,
          startPrintTimer,
          hideSalePicker,
          hideGoodsList,
          hidePaperWarning,
          showShiftOpenButton,
          hideSaleJournalButton,
          registerXReport,
          registerZReport,
          refreshClientCards,
          refreshServicesClients,
          hidePleaseWait,
          openLogInFromStartList,
          unlockSystem,
          changeDatabase};
}

}  // namespace shell::commands

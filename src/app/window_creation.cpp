#include "app/window_creation.h"

#include "admin/ui/inet.h"
#include "admin/ui/info.h"
#include "admin/ui/logfile.h"
#include "admin/ui/login.h"
#include "admin/ui/modul.h"
#include "admin/ui/service.h"
#include "catalog/ui/obmen.h"
#include "receipt/ui/obmen_z.h"
// The database cut.
#include "admin/ui/srez_bd.h"
#include "admin/ui/sys_opt.h"
#include "admin/ui/users.h"
#include "app/main_window.h"
#include "catalog/ui/e_group.h"
#include "catalog/ui/e_nomenkl.h"
#include "catalog/ui/extgroup.h"
#include "catalog/ui/gallery.h"
#include "catalog/ui/gfiltr.h"
#include "catalog/ui/kontr.h"
#include "catalog/ui/kontragent.h"
#include "catalog/ui/newpost.h"
#include "catalog/ui/proizv.h"
#include "catalog/ui/shkod.h"
#include "catalog/ui/siz_count.h"
#include "catalog/ui/sizshkod.h"
#include "catalog/ui/sklads.h"
#include "catalog/ui/spr_nom.h"
#include "fiscal/ui/jkr.h"
#include "fiscal/ui/kassa_o.h"
#include "fiscal/ui/kassa_p.h"
#include "fiscal/ui/kassa_r.h"
#include "inventory/ui/inv_all.h"
#include "inventory/ui/invent.h"
#include "receipt/ui/cennik.h"
#include "receipt/ui/klava_prichod.h"
#include "receipt/ui/oprichod.h"
#include "receipt/ui/osn_v.h"
#include "receipt/ui/podbor.h"
#include "receipt/ui/prichod.h"
#include "receipt/ui/sborka.h"
#include "receipt/ui/sborka_vvod.h"
#include "receipt/ui/sclad_in.h"
#include "receipt/ui/vvod.h"
#include "reports/ui/print.h"
#include "sale/ui/jr.h"
#include "sale/ui/klava_raschod.h"
#include "sale/ui/osnr.h"
#include "sale/ui/podbor2.h"
#include "sale/ui/pokup.h"
#include "sale/ui/raschod.h"
#include "sale/ui/tablo.h"
#include "sale/ui/vibor.h"
#include "sale/ui/vip_cl.h"
#include "sale/ui/vvod2.h"
#include "sale/ui/webdescr.h"
#include "services/ui/ntusl.h"
#include "services/ui/operusl.h"
// The services back office.
#include "services/ui/e_uslg.h"
#include "services/ui/jkasu.h"
#include "services/ui/joperu.h"
#include "services/ui/masters.h"
#include "services/ui/ushkod.h"
#include "services/ui/usluga.h"
#include "shell/ui/please_wait.h"
#include "shell/ui/search.h"
#include "stock/ui/fasovka.h"
#include "stock/ui/invent_u.h"
#include "stock/ui/tara.h"
// Repricing
#include "pricing/ui/pereocenka.h"
#include "pricing/ui/podbor3.h"
#include "turnover/ui/docs.h"
#include "turnover/ui/otch.h"
#include "turnover/ui/otchu.h"
#include "wholesale/ui/opt.h"
// The receipts journal and the goods movement window.
#include "receipt/ui/jp.h"
#include "stock/ui/dt.h"

#include "wholesale/ui/zp.h"
// The goods reports by group and the last stocktakings.
#include "reports/ui/marga.h"
#include "reports/ui/oem_ost.h"
#include "reports/ui/otchinv.h"
#include "reports/ui/svod2.h"
// The sales charts, summaries, seller and debts reports.
#include "reports/ui/dinamika.h"
#include "reports/ui/dz.h"
#include "reports/ui/ot_pp.h"
#include "reports/ui/pcn.h"
#include "reports/ui/pirog.h"
#include "reports/ui/pribyl.h"
#include "reports/ui/svod.h"
#include "reports/ui/svod_kas.h"
#include "reports/ui/svodz.h"
#include "reports/ui/vzaim.h"
#include "wholesale/ui/zp2.h"
#include "wholesale/ui/zp3.h"
// Stock balances on a date.
#include "stock/ui/ost.h"

#include "wholesale/ui/otgruz.h"
#include "wholesale/ui/podbor_opt.h"
#include "wholesale/ui/vvod_o.h"
#include "wholesale/ui/vvod_opt.h"

#include <QHash>

namespace app {

namespace {

using Factory = std::function<shell::FormBase*(TForm1&)>;

// The windows built so far; each new window adds its line here.
const QHash<QString, Factory>& factories() {
  static const QHash<QString, Factory> built = {
      {QStringLiteral("Tf_sys"), [](TForm1& f) { return new admin::Tf_sys(f.formEnvironment(), f.services()); }},
      {QStringLiteral("TF_in"), [](TForm1& f) { return new admin::TF_in(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_users"), [](TForm1& f) { return new admin::Tf_users(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_modul"), [](TForm1& f) { return new admin::Tf_modul(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_info"), [](TForm1& f) { return new admin::Tf_info(f.formEnvironment()); }},
      {QStringLiteral("Tf_logfile"),
       [](TForm1& f) { return new admin::Tf_logfile(f.formEnvironment(), f.services()); }},
      {QStringLiteral("TF_service"),
       [](TForm1& f) { return new admin::TF_service(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_info1"), [](TForm1& f) { return new admin::Tf_info1(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_red"), [](TForm1& f) { return new shell::Tf_red(f.formEnvironment()); }},
      {QStringLiteral("Tf_search"), [](TForm1& f) { return new shell::Tf_search(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_kassa_r"),
       [](TForm1& f) { return new fiscal::Tf_kassa_r(f.formEnvironment(), f.services(), f.cashOrders()); }},
      {QStringLiteral("Tf_kassa_p"),
       [](TForm1& f) { return new fiscal::Tf_kassa_p(f.formEnvironment(), f.services(), f.cashOrders()); }},
      {QStringLiteral("Tf_print"), [](TForm1& f) { return new reports::Tf_print(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_post"), [](TForm1& f) { return new catalog::Tf_post(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_sklad"), [](TForm1& f) { return new catalog::Tf_sklad(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_firms"), [](TForm1& f) { return new catalog::Tf_firms(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_spr_nom"),
       [](TForm1& f) { return new catalog::Tf_spr_nom(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_e_nom"), [](TForm1& f) { return new catalog::Tf_e_nom(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_e_gr"), [](TForm1& f) { return new catalog::Tf_e_gr(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_gfiltr"),
       [](TForm1& f) { return new catalog::Tf_gfiltr(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_proizv"),
       [](TForm1& f) { return new catalog::Tf_proizv(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_shkod"), [](TForm1& f) { return new catalog::Tf_shkod(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_gal"), [](TForm1& f) { return new catalog::Tf_gal(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_siz_count"),
       [](TForm1& f) { return new catalog::Tf_siz_count(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_sizshkod"),
       [](TForm1& f) { return new catalog::Tf_sizshkod(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_kassa_o"),
       [](TForm1& f) { return new fiscal::Tf_kassa_o(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_ext_group"), [](TForm1& f) { return new catalog::Tf_ext_group(f.formEnvironment()); }},
      {QStringLiteral("Tf_jkr"), [](TForm1& f) { return new fiscal::Tf_jkr(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_vibor"), [](TForm1& f) { return new sale::Tf_vibor(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_raschod"), [](TForm1& f) { return new sale::Tf_raschod(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_prichod"),
       [](TForm1& f) { return new receipt::Tf_prichod(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_osn_v"), [](TForm1& f) { return new receipt::Tf_osn_v(f.formEnvironment()); }},
      {QStringLiteral("Tf_klava_prichod"),
       [](TForm1& f) { return new receipt::Tf_klava_prichod(f.formEnvironment()); }},
      {QStringLiteral("Tf_vvod"), [](TForm1& f) { return new receipt::Tf_vvod(f.formEnvironment()); }},
      // The price tags window.
      {QStringLiteral("Tf_cennik"),
       [](TForm1& f) { return new receipt::Tf_cennik(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_vvod3"), [](TForm1& f) { return new receipt::Tf_vvod3(f.formEnvironment()); }},
      {QStringLiteral("Tf_vvod_dop"), [](TForm1& f) { return new receipt::Tf_vvod_dop(f.formEnvironment()); }},
      {QStringLiteral("Tf_sclad_in"), [](TForm1& f) { return new receipt::Tf_sclad_in(f.formEnvironment()); }},
      {QStringLiteral("Tf_oprichod"),
       [](TForm1& f) { return new receipt::Tf_oprichod(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_vvod2"), [](TForm1& f) { return new sale::Tf_vvod2(f.formEnvironment()); }},
      {QStringLiteral("Tf_jr"), [](TForm1& f) { return new sale::Tf_jr(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_vip_cl"), [](TForm1& f) { return new sale::Tf_vip_cl(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_podbor2"), [](TForm1& f) { return new sale::Tf_podbor2(f.formEnvironment(), f.services()); }},
      // The receipt and posting goods pickers.
      {QStringLiteral("Tf_podbor"),
       [](TForm1& f) { return new receipt::Tf_podbor(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_opodbor"),
       [](TForm1& f) { return new receipt::Tf_opodbor(f.formEnvironment(), f.services()); }},
      // The assembly and the repricing goods pickers.
      {QStringLiteral("Tf_podbor3"),
       [](TForm1& f) { return new stock::Tf_podbor3(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_spodbor"),
       [](TForm1& f) { return new receipt::Tf_spodbor(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_tablo"), [](TForm1& f) { return new sale::Tf_tablo(f.formEnvironment()); }},
      {QStringLiteral("Tf_pokup"), [](TForm1& f) { return new sale::Tf_pokup(f.formEnvironment()); }},
      {QStringLiteral("Tf_klava_raschod2"), [](TForm1& f) { return new sale::Tf_klava_raschod2(f.formEnvironment()); }},
      {QStringLiteral("Tf_klava_raschod"), [](TForm1& f) { return new sale::Tf_klava_raschod(f.formEnvironment()); }},
      {QStringLiteral("Tf_osnr"),
       [](TForm1& f) { return new sale::Tf_osnr(f.formEnvironment(), f.services().messages); }},
      {QStringLiteral("Tf_webdescr"), [](TForm1& f) { return new sale::Tf_webdescr(f.formEnvironment()); }},
      {QStringLiteral("Tf_operusl"),
       [](TForm1& f) { return new services::Tf_operusl(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_NTusl"), [](TForm1& f) { return new services::Tf_NTusl(f.formEnvironment(), f.services()); }},
      // The services back office.
      {QStringLiteral("Tf_usluga"),
       [](TForm1& f) { return new services::Tf_usluga(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_e_uslg"),
       [](TForm1& f) { return new services::Tf_e_uslg(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_ushkod"),
       [](TForm1& f) { return new services::Tf_ushkod(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_jkasu"), [](TForm1& f) { return new services::Tf_jkasu(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_joperu"),
       [](TForm1& f) { return new services::Tf_joperu(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_masters"),
       [](TForm1& f) { return new services::Tf_masters(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_opt"), [](TForm1& f) { return new wholesale::Tf_opt(f.formEnvironment(), f.services()); }},
      // Reports over posted documents.
      {QStringLiteral("Tf_otch"), [](TForm1& f) { return new turnover::Tf_otch(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_docs"), [](TForm1& f) { return new turnover::Tf_docs(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_otchu"), [](TForm1& f) { return new turnover::Tf_otchu(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_uslzaper"),
       [](TForm1& f) { return new turnover::Tf_uslzaper(f.formEnvironment(), f.services()); }},
      // Stocktaking: the list and the document.
      {QStringLiteral("Tf_inv_all"),
       [](TForm1& f) { return new stock::Tf_inv_all(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_invent"), [](TForm1& f) { return new stock::Tf_invent(f.formEnvironment(), f.services()); }},
      // The assembly window and its quantity dialog.
      {QStringLiteral("Tf_sborka"),
       [](TForm1& f) { return new receipt::Tf_sborka(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_vvod_sborka"), [](TForm1& f) { return new receipt::Tf_vvod_sborka(f.formEnvironment()); }},
      {QStringLiteral("Tf_newpost"),
       [](TForm1& f) {
         return new catalog::Tf_newpost(f.formEnvironment(), f.services(), f.windows().get<catalog::Tf_post>());
       }},
      // Packing and returnable containers
      {QStringLiteral("Tf_fasovka"),
       [](TForm1& f) { return new stock::Tf_fasovka(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_tara"), [](TForm1& f) { return new stock::Tf_tara(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_invent_u"),
       [](TForm1& f) { return new stock::Tf_invent_u(f.formEnvironment(), f.services()); }},
      // The receipts journal and the goods movement window.
      {QStringLiteral("Tf_jp"), [](TForm1& f) { return new receipt::Tf_jp(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_dt"), [](TForm1& f) { return new stock::Tf_dt(f.formEnvironment(), f.services()); }},

      // Repricing
      {QStringLiteral("Tf_pereocenka"),
       [](TForm1& f) { return new stock::Tf_pereocenka(f.formEnvironment(), f.services()); }},

      // Supplier requests
      {QStringLiteral("Tf_zp"), [](TForm1& f) { return new wholesale::Tf_zp(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_zp2"), [](TForm1& f) { return new wholesale::Tf_zp2(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_zp3"), [](TForm1& f) { return new wholesale::Tf_zp3(f.formEnvironment()); }},

      // The shipment list and its quantity dialog.
      {QStringLiteral("Tf_otgruz"),
       [](TForm1& f) { return new shipment::Tf_otgruz(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_vvod_o"), [](TForm1& f) { return new shipment::Tf_vvod_o(f.formEnvironment()); }},
      {QStringLiteral("Tf_vvod_opt"), [](TForm1& f) { return new wholesale::Tf_vvod_opt(f.formEnvironment()); }},

      // The wholesale goods picker.
      {QStringLiteral("Tf_Podbor_opt"),
       [](TForm1& f) { return new wholesale::Tf_Podbor_opt(f.formEnvironment(), f.services()); }},

      // The database cut; the settings window's "Срез БД" opens it.
      {QStringLiteral("Tf_srez_bd"),
       [](TForm1& f) {
         auto* window = new admin::Tf_srez_bd(f.formEnvironment(), f.services());
         if (auto* settings = f.windows().get<admin::Tf_sys>())
           settings->setTrimmingAction([window](const QPoint& topLeft) { window->openAt(topLeft); });
         return window;
       }},
      // Stock balances on a date.
      {QStringLiteral("Tf_ost"), [](TForm1& f) { return new stock::Tf_ost(f.formEnvironment(), f.services()); }},
      // The goods reports by group and the last stocktakings.
      {QStringLiteral("TF_marga"), [](TForm1& f) { return new reports::TF_marga(f.formEnvironment(), f.services()); }},
      {QStringLiteral("TF_prodagi"),
       [](TForm1& f) { return new reports::TF_prodagi(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_svod2"), [](TForm1& f) { return new reports::Tf_svod2(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_oem_ost"),
       [](TForm1& f) { return new reports::Tf_oem_ost(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_otchinv"),
       [](TForm1& f) { return new reports::Tf_otchinv(f.formEnvironment(), f.services()); }},
      // The exchange with other stores.
      {QStringLiteral("Tf_obmen"), [](TForm1& f) { return new catalog::Tf_obmen(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_obmen_z"),
       [](TForm1& f) { return new receipt::Tf_obmen_z(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_inet"), [](TForm1& f) { return new admin::Tf_inet(f.formEnvironment(), f.services()); }},
      // The sales charts, summaries, seller and debts reports.
      {QStringLiteral("Tf_dinamika"),
       [](TForm1& f) { return new reports::Tf_dinamika(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_pirog"), [](TForm1& f) { return new reports::Tf_pirog(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_svod"), [](TForm1& f) { return new reports::Tf_svod(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_svod_kas"),
       [](TForm1& f) { return new reports::Tf_svod_kas(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_ot_pp"), [](TForm1& f) { return new reports::Tf_ot_pp(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_dz"), [](TForm1& f) { return new reports::Tf_dz(f.formEnvironment(), f.services()); }},
      // The settlements, procurement, profitability and repricing reports.
      {QStringLiteral("Tf_vzaim"), [](TForm1& f) { return new reports::Tf_vzaim(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_svodz"), [](TForm1& f) { return new reports::Tf_svodz(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_pcn"), [](TForm1& f) { return new reports::Tf_pcn(f.formEnvironment(), f.services()); }},
      {QStringLiteral("Tf_pribyl"),
       [](TForm1& f) { return new reports::Tf_pribyl(f.formEnvironment(), f.services()); }},
      // The profitability analysis's goods picker: a second window of the repricing picker's class.
      {QStringLiteral("Tf_podbor4"),
       [](TForm1& f) { return new stock::Tf_podbor4(f.formEnvironment(), f.services()); }},
  };
  return built;
}

std::vector<WindowSlot> buildOrder() {
  std::vector<WindowSlot> order;
  auto group = [&order](int number, std::initializer_list<const char*> classes) {
    for (const char* windowClass : classes) {
      const QString name = QString::fromLatin1(windowClass);
      order.push_back({name, number, factories().value(name)});
    }
  };
  // The log-in window's creation makes the goods list, the goods card, the
  // group editor, the client cards and the manufacturers right after it.
  group(1, {"TForm1", "Tf_sys", "Tf_svodz", "Tf_inet", "TF_in", "Tf_spr_nom", "Tf_e_nom", "Tf_e_gr", "Tf_vip_cl",
            "Tf_proizv", "Tf_osn_v", "Tf_users"});
  group(2, {"Tf_cennik",  "Tf_pereocenka", "Tf_podbor3", "Tf_podbor4", "Tf_otch",    "Tf_post",    "Tf_sklad",
            "Tf_kassa_r", "Tf_prichod",    "Tf_podbor",  "Tf_fasovka", "Tf_jr",      "Tf_jkr",     "Tf_jp",
            "Tf_raschod", "Tf_podbor2",    "Tf_firms",   "Tf_ost",     "Tf_print",   "Tf_cb",      "Tf_dt",
            "Tf_prod",    "Tf_vvod",       "Tf_vvod2",   "Tf_vvod_o",  "Tf_kassa_p", "Tf_zp",      "Tf_zp2",
            "Tf_srez_bd", "Tf_inv_all",    "Tf_invent",  "Tf_modul",   "Tf_obmen",   "Tf_obmen_z", "Tf_shkod",
            "Tf_usluga",  "Tf_e_uslg",     "Tf_ushkod",  "Tf_operusl", "Tf_jkasu",   "Tf_joperu"});
  group(3, {"Tf_info",       "Tf_docs",           "Tf_kassa_o",       "Tf_info1",
            "Tf_gal",        "Tf_vzaim",          "Tf_dinamika",      "Tf_pirog",
            "TF_service",    "Tf_pribyl",         "Tf_zp3",           "Tf_pcn",
            "Tf_red",        "TF_marga",          "Tf_tablo",         "Tf_oem_ost",
            "Tf_logfile",    "Tf_otchinv",        "Tf_tara",          "Tf_otchu",
            "Tf_svod",       "Tf_masters",        "Tf_pokup",         "Tf_ot_m",
            "Tf_ot_pp",      "Tf_klava_raschod2", "Tf_klava_raschod", "Tf_klava_prichod",
            "Tf_dz",         "Tf_osnr",           "Tf_gfiltr",        "Tf_frp",
            "Tf_newpost",    "Tf_siz_count",      "Tf_sizshkod",      "Tf_svod_kas",
            "Tf_oprichod",   "Tf_opodbor",        "Tf_vvod3",         "Tf_sborka",
            "Tf_spodbor",    "Tf_vvod_sborka",    "Tf_opt",           "Tf_vvod_opt",
            "Tf_Podbor_opt", "Tf_vibor",          "Tf_NTusl",         "Tf_uslzaper",
            "Tf_svod2",      "Tf_search",         "Tf_vvod_dop",      "Tf_ext_group",
            "Tf_webdescr",   "Tf_sclad_in",       "TF_prodagi",       "Tf_otgruz",
            "Tf_invent_u"});
  return order;
}

}  // namespace

const std::vector<WindowSlot>& windowCreationOrder() {
  static const std::vector<WindowSlot> order = buildOrder();
  return order;
}

void createWindows(TForm1& form1) {
  // Tested once, between the first group and the second.
  bool connected = true;
  bool connectionTested = false;
  for (const WindowSlot& slot : windowCreationOrder()) {
    if (slot.group == 2 && !connectionTested) {
      connected = form1.db().isConnected();
      connectionTested = true;
    }
    if (!slot.create || (slot.group == 2 && !connected)) continue;
    if (shell::FormBase* window = slot.create(form1)) {
      window->hide();
      form1.windows().add(window);
      form1.windowCreated(window);
    }
  }
}

}  // namespace app

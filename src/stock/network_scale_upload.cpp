/*
 * Loads weighed goods into a label scale by driving one driver object through named properties and
 * calls. The settings are parsed before the scale is opened, then its old PLUs are cleared and the
 * goods go out one at a time in the order given. The calls take no arguments: each works on the
 * properties set before it, so the order of sets and calls matters. A non-zero answer means
 * failure, and the driver's resultcode then goes into the message.
 */
#include "stock/network_scale_upload.h"

#include "fiscal/devices.h"

namespace stock {

UploadResult uploadToNetworkScale(fiscal::Devices& devices, const NetworkScaleSettings& settings,
                                  const std::vector<ScaleGoods>& goods) {
  UploadResult result;
  std::shared_ptr<fiscal::DeviceObject> scale;
  try {
    scale = devices.create(kNetworkScaleProgId);
  } catch (const fiscal::DeviceError&) {
    throw ScaleUploadError(QStringLiteral("Not init dll CAScentre_DLL_printScale"));
  }
  // Cut to seven characters before parsing, so a longer text is judged by its first seven; the
  // error below quotes the setting as it was given.
  const QString portText = settings.port.trimmed().left(7);
  bool portOk = false;
  bool typeOk = false;
  const int port = portText.toInt(&portOk);
  const int type = settings.type.trimmed().toInt(&typeOk);
  if (!portOk) throw ScaleUploadError(QStringLiteral("Порт весов (cas_port) «%1» не число.").arg(settings.port));
  if (!typeOk) throw ScaleUploadError(QStringLiteral("Тип весов (cas_type) «%1» не число.").arg(settings.type));
  // Built outside the try so that the clearing warning, the refusal check and the catch below
  // share one prefix.
  const QString failure =
      QStringLiteral("Error CAScentre_DLL_printScale.Scale IP=") + settings.ip + QStringLiteral(" error ");
  try {
    scale->set(QStringLiteral("IP"), settings.ip.trimmed().left(15));
    scale->set(QStringLiteral("Port"), port);
    scale->set(QStringLiteral("Type"), type);
    if (scale->call(QStringLiteral("Open")).toInt() != 0)
      throw ScaleUploadError(QStringLiteral("Not open scale port ") + portText + QStringLiteral(" IP address ") +
                             settings.ip + QStringLiteral(" error ") +
                             scale->get(QStringLiteral("resultcode")).toString());
    if (scale->call(QStringLiteral("ClearPluAndMsg")).toInt() != 0)
      result.warnings << failure + scale->get(QStringLiteral("resultcode")).toString();
    // The code is read before the close, as the close is a driver call of its own and could
    // replace it. The throw drops the result, the count of goods already sent included.
    auto sent = [&](const QVariant& answer) {
      if (answer.toInt() != 0) {
        const QString code = scale->get(QStringLiteral("resultcode")).toString();
        scale->call(QStringLiteral("close"));
        throw ScaleUploadError(failure + code);
      }
    };
    for (const ScaleGoods& g : goods) {
      sent(scale->call(QStringLiteral("initdata")));
      scale->set(QStringLiteral("pluDept"), 98);
      scale->set(QStringLiteral("pluNumber"), g.fid);
      scale->set(QStringLiteral("pluType"), 1);
      scale->set(QStringLiteral("pluName1"), QStringLiteral("__"));
      // Appends to the value read back: with "__" returned as set, "Milk" becomes "__Milk_".
      scale->set(QStringLiteral("pluName1"),
                 scale->get(QStringLiteral("pluName1")).toString() + g.name + QStringLiteral("_"));
      scale->set(QStringLiteral("pluName2"), QStringLiteral("__"));
      scale->set(QStringLiteral("pluStrLogo"), settings.logo.trimmed());
      scale->set(QStringLiteral("pluGroupCode"), g.group);
      scale->set(QStringLiteral("pluItemCode"), g.fid);
      scale->set(QStringLiteral("pluFixedPrice"), 0);
      // Whole kopecks: 12.34 times 100 is 1234, held as 12340000 units, and dividing by the scale
      // of 10000 gives 1234.
      const shell::Currency kopecks = (g.price * shell::Currency::fromInt(100)).rounded(0);
      scale->set(QStringLiteral("pluPrice"), static_cast<int>(kopecks.units() / shell::Currency::kScale));
      for (const char* zero : {"pluWeightTare", "pluDatePack", "pluTimePack", "pluDateLife", "pluTimeLife"})
        scale->set(QString::fromLatin1(zero), 0);
      scale->set(QStringLiteral("pluNumberMsg"), 1);
      for (const char* zero :
           {"pluTextMessage", "pluNumberLabel", "pluNumberBarcode", "pluDateCreate", "pluTextNumber",
            "pluLP16logoNumber", "pluSYmbol", "pluExtPCS", "pluExtOrigin", "pluExtBar2", "pluExtFixedWeight"})
        scale->set(QString::fromLatin1(zero), 0);
      sent(scale->call(QStringLiteral("SendPLU")));
      // Counted only once the scale has accepted the item.
      ++result.goods;
    }
    sent(scale->call(QStringLiteral("close")));
  } catch (const fiscal::DeviceError& error) {
    throw ScaleUploadError(failure + error.message());
  }
  result.message = QStringLiteral("OK");
  return result;
}

}  // namespace stock

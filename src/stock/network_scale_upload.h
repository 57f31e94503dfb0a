// The upload of the weighed goods to a network label scale through its driver object.
#pragma once

#include "stock/scale_uploads.h"

namespace fiscal {
class Devices;
}

namespace stock {

inline const QString kNetworkScaleProgId = QStringLiteral("CAScentre_DLL_printScale.Scale");

struct NetworkScaleSettings {
  QString ip;    // vesy_ip
  QString port;  // cas_port
  QString type;  // cas_type
  QString logo;  // the own firm's short name
};

// Opens the scale, clears its PLUs, sends one per goods item and closes it.
// Returns "OK"; throws ScaleUploadError with the message that stops it
// (the object missing, the port not opened, a PLU refused). A failed
// clearing only warns.
UploadResult uploadToNetworkScale(fiscal::Devices& devices, const NetworkScaleSettings& settings,
                                  const std::vector<ScaleGoods>& goods);

}  // namespace stock

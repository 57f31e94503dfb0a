/*
 * Connects the shared quantity dialog to OptQuantityRules: each key of one showing becomes a call
 * on a rules object that lives as long as run() waits.
 */
#include "wholesale/ui/vvod_opt.h"

namespace wholesale {

Tf_vvod_opt::Tf_vvod_opt(const shell::FormEnvironment& environment, QWidget* parent)
    : WholesaleQuantityDialog(environment, {.fontPixels = 60, .followsOwner = false}, parent) {
  created();
}

void Tf_vvod_opt::run(WholesaleEntry& entry, const QuantityRequest& request, std::function<QString()> scales) {
  // Checked first, so a second call leaves the marks in entry.state to the showing that is
  // waiting.
  if (isShownModal()) return;
  const bool keepRow = entry.state.repeat_line || request.addToLine;
  OptQuantityRules rules(entry, request, keepRow);
  QuantityDialogRules keys;
  const QChar setting = entry.context.settings().mydelimitter;
  keys.separator = setting.isNull() ? QChar(u'.') : setting;
  keys.enter = [&rules](const QString& text) { return rules.enter(text).close; };
  keys.escape = [&rules] { return rules.escape().close; };
  keys.closing = [&rules] { rules.closing(); };
  keys.weigh = [&rules, &scales] { return rules.weigh(scales); };
  runWith(std::move(keys), request.goods, request.name, request.colour, nullptr);
  // Both marks hold for one showing only and are dropped however it ended.
  entry.state.repeat_line = false;
  entry.state.add_to_line = false;
}

}  // namespace wholesale

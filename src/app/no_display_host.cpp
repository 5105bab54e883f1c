/*
 * Forwards text mode changes to the wrapped host; graphics modes throw instead.
 */
#include "app/no_display_host.h"

#include "pc/adapter.h"

namespace vistaro {

void NoDisplayHost::mode_changed(const pc::Adapter& adapter) {
  if (adapter.graphics()) throw NothingToShowOn{message_};
  none_->mode_changed(adapter);
}

}  // namespace vistaro

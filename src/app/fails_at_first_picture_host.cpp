/*
 * Throws at a graphics mode before forwarding it, so the inner host never sees it.
 */
#include "app/fails_at_first_picture_host.h"

#include "pc/screen.h"

namespace vistaro {

void FailsAtFirstPictureHost::mode_changed(const pc::Screen& adapter) {
  if (adapter.graphics()) throw NothingToShowOn{message_};
  ForwardingHost::mode_changed(adapter);
}

}  // namespace vistaro

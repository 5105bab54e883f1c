/*
 * Counts searches and requests a stop from the second one on.
 */
#include "app/one_round_host.h"

namespace vistaro {

void OneRoundHost::search_begun() {
  if (++searches_ > 1) stop().request();
  ForwardingHost::search_begun();
}

}  // namespace vistaro

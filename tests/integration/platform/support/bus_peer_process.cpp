#include "integration/platform/support/bus_peer_process.h"

namespace quenta::test {

int BusPeerProcess::Finish() {
  process_.CloseInput();
  while (NextLine()) {
  }
  // A peer that hangs instead of exiting is killed rather than waited for.
  if (!process_.output_ended()) process_.Kill();
  return process_.Wait();
}

}  // namespace quenta::test

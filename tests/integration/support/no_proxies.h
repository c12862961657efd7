// Keeps proxies of the environment the tests run in from coming between a client and the loopback
// peers.
#pragma once

#include <optional>

#include "support/scoped_env.h"

namespace test_support {

class NoProxies {
 private:
  ScopedEnv http_{"http_proxy", std::nullopt};
  ScopedEnv https_{"https_proxy", std::nullopt};
  ScopedEnv https_upper_{"HTTPS_PROXY", std::nullopt};
  ScopedEnv all_{"all_proxy", std::nullopt};
  ScopedEnv all_upper_{"ALL_PROXY", std::nullopt};
  ScopedEnv no_{"no_proxy", std::nullopt};
  ScopedEnv no_upper_{"NO_PROXY", std::nullopt};
};

}  // namespace test_support

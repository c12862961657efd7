// The shared test folder and file reading (tests/support) as the integration tests use them: the
// folder's path without a trailing '/'.
#pragma once

#include <string>

#include "support/files.h"
#include "support/temp_dir.h"

namespace test_support {

class TempFolder {
 public:
  const std::string& path() const { return path_; }

 private:
  quenta::testing::TempDir dir_;
  std::string path_ = dir_.path().substr(0, dir_.path().size() - 1);
};

// The whole content of a file; empty when it cannot be read.
inline std::string ReadFile(const std::string& path) { return quenta::testing::Slurp(path); }

}  // namespace test_support

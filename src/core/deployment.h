// Settings of a deployment, in "deployment.ini" beside the program (written by the install step):
// "key=value" lines, '#' starts a comment line. Missing keys keep the built-in defaults, which
// point at the reference service on loopback.
#pragma once

#include <string>
#include <vector>

namespace quenta {

struct DeploymentSettings {
  std::string web_server = "http://127.0.0.1:18080";    // base address: scheme, host, port
  std::string image_server = "http://127.0.0.1:18081";
  // Member numbers that keep script errors visible, and those of them that also switch debug mode on.
  std::vector<int> staff_numbers = {12, 305, 417, 10086, 20017};
  std::vector<int> debug_staff_numbers = {417, 20017};
  std::string update_public_key;                        // hex Ed25519 key that signs setup files
  std::string debug_word = "vbn5Q1Q1";                  // the "indebug" value of config.ini; empty: never
};

inline constexpr const char* kDeploymentFileName = "deployment.ini";

DeploymentSettings ParseDeploymentSettings(const std::vector<std::string>& lines);
DeploymentSettings LoadDeploymentSettings(const std::string& path);

}  // namespace quenta

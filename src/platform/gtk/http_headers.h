// Header fields of a request or a response, "Name: value" each.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::gtk {

// Names compare without regard to ASCII case, and the first field of a name is the one that
// counts: a header the list already has is not added again.
class HeaderList {
 public:
  // Lines ended by CR LF or LF (the last one may be unended); empty lines are skipped. False, and
  // nothing added, when a line has no name.
  bool AddLines(std::string_view lines);
  // One line without its line end. False when it has no name.
  bool AddLine(std::string_view line);

  std::optional<std::string> Find(std::string_view name) const;
  void Clear() { fields_.clear(); }
  // "Name: value" each, in the order they were added.
  std::vector<std::string> Lines() const;

 private:
  void Insert(std::pair<std::string, std::string> field);

  std::vector<std::pair<std::string, std::string>> fields_;
};

}  // namespace platform::gtk

/*
 * Parses the client's single start argument into a start command and splits its query text.
 * ParseStartArgument picks the kind from the text before '?', and the query after it goes on to
 * ParseHandOffQuery or IsLogOnBoot; none of this decodes escapes.
 */
#include "app/command_line.h"

#include "core/text.h"

namespace quenta {

StartCommand ParseStartArgument(std::string_view argument) {
  // Empty and very short arguments just run the main window.
  if (argument.size() < 4) return {StartKind::kRunMainWindow, {}};
  const std::size_t question = argument.find('?');
  if (question == std::string_view::npos) return {StartKind::kUnusedArgumentAndRun, {}};
  const std::string_view verb = argument.substr(0, question);
  std::string query(argument.substr(question + 1));
  if (verb.find("//messageto/") != std::string_view::npos) return {StartKind::kHandOff, std::move(query)};
  if (verb.find("//autorun/") != std::string_view::npos) return {StartKind::kLogOnStart, std::move(query)};
  return {StartKind::kUnusedArgumentAndEnd, {}};
}

bool IsEmbeddingSwitch(std::string_view argument) {
  // "/Embedding" and "-automation" match in any case; "--Embedding" does not.
  if (argument.empty() || (argument[0] != '/' && argument[0] != '-')) return false;
  const std::string_view flag = argument.substr(1);
  return EqualsIgnoreAsciiCase(flag, "Embedding") || EqualsIgnoreAsciiCase(flag, "Automation");
}

std::vector<QueryPair> SplitQuery(std::string_view query) {
  std::vector<QueryPair> pairs;
  std::size_t start = 0;
  while (true) {
    const std::size_t amp = query.find('&', start);
    // amp - start is the length of this piece; at the last piece, npos takes the rest.
    const std::string_view pair = query.substr(start, amp == std::string_view::npos ? std::string_view::npos : amp - start);
    const std::size_t equals = pair.find('=');
    // A piece without '=' keeps its text as the value under an empty key, so "a=1&b" gives (a,1)
    // and (empty,b); an empty query still yields one pair.
    if (equals == std::string_view::npos) {
      pairs.push_back({{}, std::string(pair)});
    } else {
      pairs.push_back({std::string(pair.substr(0, equals)), std::string(pair.substr(equals + 1))});
    }
    if (amp == std::string_view::npos) break;
    start = amp + 1;
  }
  return pairs;
}

HandOffRequest ParseHandOffQuery(std::string_view query) {
  HandOffRequest request;
  for (auto& [key, value] : SplitQuery(query)) {
    if (key == "myuid") {
      // A repeated key overwrites the earlier one, so the last counts; unknown keys are ignored.
      request.myuid = std::move(value);
    } else if (key == "touid") {
      request.touid = std::move(value);
    } else if (key == "uk") {
      request.uk = std::move(value);
    }
  }
  return request;
}

bool IsLogOnBoot(std::string_view query) {
  const std::size_t equals = query.find('=');
  if (equals == std::string_view::npos) return false;
  // Only the first '=' splits, so "boot=1&x=2" has the value "1&x=2" and is not a boot start.
  return query.substr(0, equals) == "boot" && query.substr(equals + 1) == "1";
}

}  // namespace quenta

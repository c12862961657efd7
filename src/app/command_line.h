// The grammar of the client's one command-line argument, matched byte by byte.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quenta {

enum class StartKind {
  kRunMainWindow,           // no argument, or fewer than 4 characters
  kUnusedArgumentAndRun,    // no '?' anywhere: logged, then the main window runs
  kHandOff,                 // "//messageto/" before the first '?'
  kLogOnStart,              // "//autorun/" before the first '?'
  kUnusedArgumentAndEnd,    // anything else: logged, no window
};

struct StartCommand {
  StartKind kind = StartKind::kRunMainWindow;
  std::string query;  // the text after the first '?'
};

StartCommand ParseStartArgument(std::string_view argument);

// The standard embedding or automation switch ("Embedding" or "Automation" after '/' or '-', any
// case): the program ends at once.
bool IsEmbeddingSwitch(std::string_view argument);

struct QueryPair {
  std::string key;
  std::string value;
};

// Pairs split at every '&', each at its first '='. A pair without '=' has an empty key.
std::vector<QueryPair> SplitQuery(std::string_view query);

struct HandOffRequest {
  std::string myuid;
  std::string touid;
  std::string uk;
};

// "myuid", "touid" and "uk" of a hand-off query; a later pair wins over an earlier one.
HandOffRequest ParseHandOffQuery(std::string_view query);

// A start at log-on goes on only for the key "boot" with the value exactly "1" (the value is
// everything after the first '=').
bool IsLogOnBoot(std::string_view query);

}  // namespace quenta

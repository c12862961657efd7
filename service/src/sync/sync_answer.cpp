/*
 * Turns a SyncAnswer into the text answer of the sync address by appending pairs through Add. The
 * message fields come first when there is a message, then the login state and ids, then the
 * visits.
 */
#include "sync/sync_answer.h"

#include "util/text_codec.h"

namespace quenta::service {

namespace {

// Puts '&' before every pair except the first. Only the value is percent-encoded; keys go in as
// given.
void Add(std::string& answer, const char* key, const std::string& value) {
  if (!answer.empty()) answer += '&';
  answer += key;
  answer += '=';
  answer += PercentEncode(value);
}

}  // namespace

std::string BuildSyncAnswer(const SyncAnswer& answer) {
  std::string text;
  if (const auto& message = answer.message) {
    Add(text, "mid", std::to_string(message->id));
    Add(text, "uid", std::to_string(message->sender));
    Add(text, "name", message->sender_name);
    Add(text, "msg", message->text);
    Add(text, "time", message->time);
    Add(text, "receivetime", message->receive_time);
    Add(text, "logo", message->logo);
    Add(text, "contact", message->contact);
    Add(text, "channelq", message->channel);
    Add(text, "iswarned", "0");
  }
  Add(text, "ie_islogin", std::to_string(static_cast<int>(answer.login)));
  Add(text, "ie_uidnow", answer.uidnow);
  Add(text, "ie_lastid", std::to_string(answer.newest_id));
  Add(text, "ie_myuid", std::to_string(answer.member));
  if (!answer.visits.empty()) {
    std::string visits;
    // Each visit is written as visitor||address||place followed by **, and the whole list is
    // encoded once. Visitor v12 at address a with no place gives v12||a||**.
    for (const SyncVisit& visit : answer.visits) {
      visits += visit.visitor + "||" + visit.address + "||" + visit.place + "**";
    }
    Add(text, "ie_visituser", visits);
  }
  return text;
}

}  // namespace quenta::service

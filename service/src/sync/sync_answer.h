// The text answer of the sync address: "key=value" pairs joined by '&', every value
// percent-encoded, in a fixed order (the message, the state, then the visits).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quenta::service {

// The sender number of system notices.
inline constexpr std::int64_t kSystemSender = 2147483647;

// What ie_islogin says about the session.
enum class LoginState : int { kAlive = 1, kEndedElsewhere = -2, kGone = 0 };

struct SyncMessage {
  std::int64_t id = 0;
  std::int64_t sender = 0;  // a member number, or kSystemSender
  std::string sender_name;
  std::string text;  // the picture address for an image
  std::string time;
  std::string receive_time;
  std::string logo;      // the sender's logo address
  std::string contact;   // the sender's account
  std::string channel;   // "text" or "image"
};

struct SyncVisit {
  std::string visitor;  // "v12"
  std::string address;
  std::string place;  // empty when unknown
};

struct SyncAnswer {
  std::optional<SyncMessage> message;
  LoginState login = LoginState::kGone;
  std::string uidnow = "0";
  std::int64_t newest_id = 0;
  std::int64_t member = 0;
  std::vector<SyncVisit> visits;  // ie_visituser only when there are some
};

std::string BuildSyncAnswer(const SyncAnswer& answer);

}  // namespace quenta::service

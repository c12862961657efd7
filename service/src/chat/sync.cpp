#include "chat/sync.h"

#include <algorithm>
#include <optional>

#include "server/pictures.h"
#include "store/messages.h"
#include "store/sessions.h"
#include "store/visitors.h"
#include "util/local_time.h"

namespace quenta::service {

namespace {

Result<SyncMessage> Describe(Database::Use& use, const Addresses& addresses, const Message& message,
                             std::time_t now) {
  SyncMessage described{message.id, message.sender, kSystemName, message.text, message.time,
                        LocalTimeText(now), addresses.Logo(kNoticePicture), kSystemContact, message.kind};
  if (message.sender != kSystemSender) {
    const auto sender = FindMember(use, message.sender);
    if (!sender) return sender.failure();
    if (*sender) {
      described.sender_name = (*sender)->nickname;
      described.logo = addresses.Logo((*sender)->logo);
      described.contact = (*sender)->account;
    }
  }
  return described;
}

}  // namespace

Result<SyncAnswer> Synchronise(Database& database, const Addresses& addresses, const SyncQuery& query,
                               const SessionTime& time) {
  SyncAnswer answer;
  answer.uidnow = query.uidnow;
  Database::Use use = database.Lock();
  const auto found = FindSession(use, query.session_id, time);
  if (!found) return found.failure();
  if (!*found) return answer;
  Session session = **found;
  if (session.state != LoginState::kGone) {
    if (Status kept = KeepAlive(use, session, time); !kept) return kept.failure();
  }
  // Only a session taken over comes back, and only when its client logs back in: one logged out
  // stays out.
  if (query.reconnect && session.state == LoginState::kEndedElsewhere) {
    if (Status taken = TakeBack(use, session); !taken) return taken.failure();
  }
  answer.login = session.state;
  answer.member = session.member;
  const auto newest = NewestMessageTo(use, session.member);
  if (!newest) return newest.failure();
  answer.newest_id = *newest;
  if (session.state != LoginState::kAlive) return answer;

  bool given = false;
  const auto chat = NextChatMessageTo(use, session.member, std::max(session.message_cursor, query.last_id));
  if (!chat) return chat.failure();
  // The client shows every notice in one popup: the next waits until the shown one is closed.
  std::optional<Message> notice;
  if (session.open_notice == 0) {
    auto unread = OldestUnreadNotice(use, session.member);
    if (!unread) return unread.failure();
    notice = std::move(*unread);
  }
  const bool notice_first = notice && (!*chat || notice->id < (*chat)->id);
  if (notice_first || *chat) {
    const Message& next = notice_first ? *notice : **chat;
    auto message = Describe(use, addresses, next, time.now);
    if (!message) return message.failure();
    answer.message = std::move(*message);
    if (notice_first) {
      if (Status shown = GiveNotice(use, session, next.id); !shown) return shown.failure();
    } else {
      session.message_cursor = next.id;
      given = true;
    }
  }
  const auto visits = VisitsAfter(use, session.member, session.visit_cursor, kVisitsPerAnswer);
  if (!visits) return visits.failure();
  for (const Visit& visit : *visits) {
    answer.visits.push_back(SyncVisit{VisitorName(visit.visitor), visit.address, visit.place});
    session.visit_cursor = visit.id;
    given = true;
  }
  if (given) {
    if (Status saved = SaveCursors(use, session); !saved) return saved.failure();
  }
  return answer;
}

}  // namespace quenta::service

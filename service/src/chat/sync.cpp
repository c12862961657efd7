#include "chat/sync.h"

#include <algorithm>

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
  const auto next = NextMessageTo(use, session.member, std::max(session.message_cursor, query.last_id));
  if (!next) return next.failure();
  if (*next) {
    auto message = Describe(use, addresses, **next, time.now);
    if (!message) return message.failure();
    answer.message = std::move(*message);
    session.message_cursor = (*next)->id;
    given = true;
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

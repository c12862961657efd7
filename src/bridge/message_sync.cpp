/*
 * Tick either keeps the poll loop going by asking the page to fetch, or stops the poll timer and
 * shows a blocking notice. ProcessAnswer reads the page's answer as "key=value" pairs joined by
 * '&': session keys take effect as they are read, and the message keys fill one record. received_
 * owns the records, at most kQueueLimit of them, and waiting_ holds pointers into it, so a record
 * must leave waiting_ before received_ frees it. The poll timer is stopped while an answer is
 * handled and set again afterwards, and a flag turns away a nested call made during that time.
 */
#include "bridge/message_sync.h"

#include <algorithm>
#include <filesystem>

#include "core/folders.h"
#include "core/text.h"
#include "core/script_call.h"
#include "net/session_store.h"
#include "shell/address_match.h"
#include "shell/main_dlg.h"
#include "shell/resources.h"

namespace quenta {
namespace {

// An answer shorter than this is ignored as a whole, before any pair is read, so it changes no
// session state either.
constexpr std::size_t kShortestAnswer = 5;
constexpr std::size_t kMostVisitorEntries = 5;
// ApplyVisitors always walks three slots, so entries past the third are never queued.
constexpr std::size_t kVisitorSlots = 3;
constexpr const char* kTakenOverNotice = "已经在其它终端登录，如果不是本人操作，建议修改密码!";
constexpr const char* kDisconnectedNotice = "已经于服务器断开连接! code:";

// Up to five entries split at "**", empty pieces skipped.
std::vector<std::string> VisitorEntries(const std::string& text) {
  std::vector<std::string> entries;
  std::size_t start = 0;
  // Example: "a**b****c" gives "a", "b", "c", because the empty piece between the two "**" is
  // skipped; after five entries the rest of the text is not read.
  while (entries.size() < kMostVisitorEntries) {
    const std::size_t end = text.find("**", start);
    if (end == std::string::npos) {
      if (start < text.size()) entries.push_back(text.substr(start));
      break;
    }
    if (end > start) entries.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return entries;
}

// Guards the processing against a nested call from the page it calls into.
class Busy {
 public:
  // The flag stays set for the guard's lifetime and the destructor clears it, on an early return
  // too.
  explicit Busy(bool& flag) : flag_(flag) { flag_ = true; }
  ~Busy() { flag_ = false; }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;

 private:
  bool& flag_;
};

}  // namespace

void CMessageSync::Tick(CMainDlg& main) {
  SessionState& session = main.session();
  platform::Window& window = *main.window();
  // A positive login state or a reconnect mark of "1" keeps polling. The page gets the newest
  // received message id (empty when none), whether the window is shown normally and active, the
  // mark and the idle text, and the timer is left running.
  if (IsPositiveNumber(session.login_state) || session.reconnect_mark == "1") {
    const std::string last_id = received_.empty() ? std::string() : received_.back()->message_id;
    main.CallPage("ex_syncdata", {last_id, main.IsShownNormally() ? "1" : "0", window.IsActive() ? "1" : "0",
                                  session.reconnect_mark, main.idle_text()});
    return;
  }
  // Otherwise polling stops, and the notice appears only while the window is enabled. A login
  // state of "-2" picks kTakenOverNotice; any other state picks the disconnect notice followed by
  // the reconnect mark.
  window.KillTimer(TIMER_POLL);
  if (!window.IsEnabled()) return;
  const std::string notice =
      session.login_state == "-2" ? std::string(kTakenOverNotice) : kDisconnectedNotice + session.reconnect_mark;
  main.ShowBlockingNotice(session.nickname + "(" + session.account + ")", notice, "1", "");
}

void CMessageSync::ProcessAnswer(const std::string& answer, CMainDlg& main) {
  // A nested call that arrives while an answer is being processed is dropped, not queued.
  if (processing_) return;
  const Busy busy(processing_);
  main.window()->KillTimer(TIMER_POLL);
  // Room is made before parsing, so received_ never grows past kQueueLimit.
  if (received_.size() >= kQueueLimit) DropOldest(main);

  std::unique_ptr<CMessageRecord> record = Parse(answer, main);
  // A record without a message id or a sender id is discarded, but its session pairs have already
  // taken effect.
  if (record && !record->message_id.empty() && !record->sender_id.empty()) {
    // Messages from the system sender are not queued. The read-message pattern is filled first
    // with the message id and then with the session id, and the result is opened in the system tip
    // popup.
    if (record->sender_id == kSystemSenderId) {
      // Values from the answer become query values of the address, nothing else.
      const std::string with_id = FormatPattern(main.addresses().read_message, PercentEncoded(record->message_id));
      main.system_tip_popup().Navigate(FormatPattern(with_id, PercentEncoded(main.session().session_id)));
    } else {
      received_.push_back(std::move(record));
      Notify(*received_.back(), main);
      RememberSender(*received_.back(), main);
    }
  }
  main.window()->SetTimer(TIMER_POLL, kPollPeriodMs);
}

int CMessageSync::FindWaiting(const std::string& sender_id) const {
  // The search runs from the end, so it finds the sender's last entry.
  for (std::size_t i = waiting_.size(); i > 0; --i) {
    if (waiting_[i - 1]->sender_id == sender_id) return static_cast<int>(i - 1);
  }
  return -1;
}

void CMessageSync::ReadWaiting(const std::string& sender_id, CMainDlg& main) {
  if (sender_id.empty()) return;
  // All of the sender's entries leave at once, and one row is removed for them.
  std::erase_if(waiting_, [&](const CMessageRecord* record) { return record->sender_id == sender_id; });
  RemoveSenderRow(sender_id, main);
}

// The oldest message goes, and with it its place in the waiting list; a sender left with nothing
// waiting leaves the message box too.
void CMessageSync::DropOldest(CMainDlg& main) {
  const CMessageRecord* oldest = received_.front().get();
  // std::erase returns the number removed. Only a record that was waiting can leave its sender
  // with nothing waiting.
  const bool was_waiting = std::erase(waiting_, oldest) > 0;
  if (was_waiting && FindWaiting(oldest->sender_id) < 0) RemoveSenderRow(oldest->sender_id, main);
  received_.pop_front();
}

// Every way a sender stops waiting ends here, so the last one to go always ends the notice.
void CMessageSync::RemoveSenderRow(const std::string& sender_id, CMainDlg& main) {
  main.message_box_popup().RemoveMessageRow(main.screen_size().width, main.work_area_bottom());
  main.message_box_popup().RunScript(ScriptCall("deleteContact", {sender_id}));
  // The notice ends only once the waiting list is empty, checked after the caller's removal.
  if (waiting_.empty()) main.EndMessageNotice();
}

std::unique_ptr<CMessageRecord> CMessageSync::Parse(const std::string& answer, CMainDlg& main) {
  if (main.util().IsDebugMode()) main.util().WriteLog(answer);
  if (answer.size() < kShortestAnswer) return nullptr;
  // Only an answer containing "mid=" builds a record; without one, the pairs are read for the
  // session keys alone.
  auto record = answer.find("mid=") != std::string::npos ? std::make_unique<CMessageRecord>() : nullptr;
  std::string_view rest = answer;
  // The loop also stops at an '&' in first place. For example, after "a=1" in "a=1&&b=2", the rest
  // "&b=2" goes to HandlePair as the last pair, with the key "&b".
  for (std::size_t amp = rest.find('&'); amp != std::string_view::npos && amp >= 1; amp = rest.find('&')) {
    // A failing pair ends the parse with no record, though the pairs before it have already taken
    // effect.
    if (!HandlePair(rest.substr(0, amp), record.get(), main)) return nullptr;
    rest.remove_prefix(amp + 1);
  }
  if (!HandlePair(rest, record.get(), main)) return nullptr;
  return record;
}

bool CMessageSync::HandlePair(std::string_view pair, CMessageRecord* record, CMainDlg& main) {
  const std::size_t equals = pair.find('=');
  const std::string_view key = pair.substr(0, equals);
  // A pair without '=' uses the whole pair as its key and gets an empty value.
  const std::string value(equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1));
  SessionState& session = main.session();

  // With a record, a message key is stored and ends the pair. Without a record, those keys match
  // none of the session keys below and are ignored.
  if (record) {
    std::string* field = key == "uid"           ? &record->sender_id
                         : key == "time"        ? &record->send_time
                         : key == "receivetime" ? &record->receive_time
                         : key == "name"        ? &record->sender_name
                         : key == "msg"         ? &record->text
                         : key == "mid"         ? &record->message_id
                         : key == "iswarned"    ? &record->warned
                         : key == "contact"     ? &record->contact
                         : key == "channelq"    ? &record->channel
                                                : nullptr;
    if (field) {
      *field = value;
      return true;
    }
    if (key == "logo") {
      record->sender_logo = UrlDecodeUtf8(value);
      return true;
    }
  }
  if (key == "ie_islogin") {
    session.login_state = value;
    // Only a positive state clears the reconnect mark and re-enables the window; any other state
    // is simply stored.
    if (IsPositiveNumber(value)) {
      session.reconnect_mark = "0";
      main.window()->SetEnabled(true);
    }
  } else if (key == "ie_lastid") {
    session.last_id = value;
  } else if (key == "ie_myuid") {
    session.own_id = value;
  } else if (key == "ie_uidnow") {
    OnOpenContact(value, main);
  } else if (key == "ie_visituser") {
    // An empty visitor value is the only pair that makes the parse fail.
    if (value.empty()) return false;
    ApplyVisitors(UrlDecodeUtf8(value), main);
  }
  return true;
}

// The page shows this contact's conversation: its waiting messages are read.
void CMessageSync::OnOpenContact(const std::string& contact, CMainDlg& main) {
  SessionState& session = main.session();
  // Nothing happens for "0", for the contact already open, or while the main window is not shown
  // normally, and open_contact is not updated in those cases.
  if (contact == "0" || contact == session.open_contact || !main.IsShownNormally()) return;
  session.open_contact = contact;
  if (FindWaiting(contact) >= 0) ReadWaiting(contact, main);
}

void CMessageSync::ApplyVisitors(const std::string& visitors, CMainDlg& main) {
  const SessionState& session = main.session();
  const std::vector<std::string> entries = VisitorEntries(visitors);
  for (std::size_t slot = 0; slot < kVisitorSlots; ++slot) {
    // When this switch is on, the sound plays once per slot, three times per answer, even when
    // there are no entries.
    if (session.visitor_sound == "2") main.platform().sound.Play(kSoundVisitor);
    // With the popup switch at "1" nothing is queued, but the visitors already held are still sent
    // below.
    if (session.visitor_popup == "1" || slot >= entries.size()) continue;
    const std::string& entry = entries[slot];
    const std::size_t first = entry.find("||");
    const std::size_t second = first == std::string::npos ? std::string::npos : entry.find("||", first + 2);
    const std::string id = entry.substr(0, first);
    std::string address = first == std::string::npos ? std::string() : entry.substr(first + 2, second - first - 2);
    std::string place = second == std::string::npos ? std::string() : entry.substr(second + 2);
    const bool address_unknown = address.empty();
    const bool place_unknown = place.empty();
    if (address_unknown) address = "未知ip";
    if (place_unknown) place = "未知位置";
    if (!(address_unknown && place_unknown)) main.QueueVisitorNotice(id, address, place);
  }
  const VisitorQueue& held = main.visitor_popup().visitors();
  if (held.empty()) return;
  std::string text;
  // Every held visitor is sent each time as id||address||place followed by "**", the same form
  // VisitorEntries splits.
  for (const VisitorRecord& visitor : held.records()) text += visitor.id + "||" + visitor.address + "||" + visitor.place + "**";
  main.visitor_popup().RunScript(ScriptCall("addVisitor", {text}));
  main.visitor_popup().Show();
}

void CMessageSync::Notify(const CMessageRecord& record, CMainDlg& main) {
  const SessionState& session = main.session();
  if (session.message_sound == "2") main.platform().sound.Play(kSoundMessage);
  // Switch "1" brings the main window up. Switch "2" fills the message box while the window is not
  // shown normally, and flashes the window while it is shown but inactive.
  if (session.message_popup == "1") {
    main.ShowMainWindowNotTopmost();
  } else if (session.message_popup == "2" && !main.IsShownNormally()) {
    // Once the list holds more than kWaitingLimit entries, a further message still fills the box
    // but does not wait.
    if (waiting_.size() <= kWaitingLimit) waiting_.push_back(&record);
    FillMessageBox(record, main);
  } else if (session.message_popup == "2" && !main.window()->IsActive()) {
    main.StartFlash();
  }
}

void CMessageSync::FillMessageBox(const CMessageRecord& record, CMainDlg& main) {
  // A sender id that would leave the message folder has no files there.
  const bool safe = IsSafeNamePart(record.sender_id);
  const std::string folder = main.folders().temp_msg;
  const std::string icon = folder + FormatPattern(kContactIconPattern, record.sender_id);
  const std::string picture = folder + FormatPattern(kUserPhotoPattern, record.sender_id);
  // The sender's icon is used only if the file exists and loads as a tray icon; otherwise
  // kIconOnline is used.
  const bool icon_loads = safe && std::filesystem::exists(icon) && main.platform().tray.LoadsAsIcon(icon);
  main.tray_icon()->SetFlashImage(icon_loads ? platform::TrayImage::FromFile(icon) : platform::TrayImage(kIconOnline));
  // Backslashes become forward slashes for the page, and the text is empty when there is no
  // picture.
  const std::string shown_picture = safe && std::filesystem::exists(picture) ? ReplaceAll(picture, "\\", "/") : "";
  main.message_box_popup().RunScript(ScriptCall("addMessage", {record.sender_id, record.sender_name, shown_picture}));
  main.tray_icon()->StartMessageBlink();
}

void CMessageSync::RememberSender(const CMessageRecord& record, CMainDlg& main) {
  const bool known = std::any_of(senders_.begin(), senders_.end(),
                                 [&](const CSenderInfo& sender) { return sender.sender_id == record.sender_id; });
  // Each sender id is remembered once for the object's life, so a later change of logo or name is
  // not picked up.
  if (known) return;
  senders_.push_back({record.sender_id, record.sender_logo, record.sender_name});
  CClientUtil& util = main.util();
  util.EnsureFolder(main.folders().temp, true);
  util.EnsureFolder(main.folders().temp_msg, true);
  const std::string folder = main.folders().temp_msg;
  const std::string& id = record.sender_id;
  // Both files come from the logo address, the second from its "_one.ico" variant, and they land
  // on the names FillMessageBox looks for.
  main.StartDownload(id, {record.sender_logo, folder + FormatPattern(kUserPhotoPattern, id)});
  main.StartDownload(id, {record.sender_logo + "_one.ico", folder + FormatPattern(kContactIconPattern, id)});
}

}  // namespace quenta

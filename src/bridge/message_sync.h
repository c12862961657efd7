// CMessageSync: both halves of the poll loop with the main page. On each tick the page is asked to
// fetch ("ex_syncdata"); the page hands the service's answer back and it is processed here: the
// session state, at most one message and the website visitors, with the notifications the user's
// switches ask for.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quenta {

class CMainDlg;

struct CMessageRecord {
  std::string message_id;
  std::string sender_id;
  std::string contact;
  std::string channel;
  std::string warned;
  std::string text;
  std::string sender_name;
  std::string receive_time;
  std::string send_time;
  std::string sender_logo;  // decoded when stored
};

struct CSenderInfo {
  std::string sender_id;
  std::string logo;
  std::string name;
};

inline constexpr const char* kSystemSenderId = "2147483647";

class CMessageSync {
 public:
  static constexpr std::size_t kQueueLimit = 100;
  static constexpr std::size_t kWaitingLimit = 100;

  void Tick(CMainDlg& main);
  void ProcessAnswer(const std::string& answer, CMainDlg& main);

  // The messages that wait in the message-box popup, by sender.
  std::size_t WaitingCount() const { return waiting_.size(); }
  // Index of the last entry of the sender, or -1.
  int FindWaiting(const std::string& sender_id) const;
  // The sender's messages are read: they leave the waiting list and the sender's row the message
  // box; once nothing waits, the message notice ends.
  void ReadWaiting(const std::string& sender_id, CMainDlg& main);
  void ClearWaiting() { waiting_.clear(); }

  std::size_t ReceivedCount() const { return received_.size(); }
  const std::vector<CSenderInfo>& senders() const { return senders_; }

 private:
  // The record of a message, or none; the session pairs take effect either way.
  std::unique_ptr<CMessageRecord> Parse(const std::string& answer, CMainDlg& main);
  bool HandlePair(std::string_view pair, CMessageRecord* record, CMainDlg& main);
  void OnOpenContact(const std::string& contact, CMainDlg& main);
  void ApplyVisitors(const std::string& visitors, CMainDlg& main);
  void DropOldest(CMainDlg& main);
  void RemoveSenderRow(const std::string& sender_id, CMainDlg& main);
  void Notify(const CMessageRecord& record, CMainDlg& main);
  void FillMessageBox(const CMessageRecord& record, CMainDlg& main);
  void RememberSender(const CMessageRecord& record, CMainDlg& main);

  std::deque<std::unique_ptr<CMessageRecord>> received_;
  // Entries point into received_; a record dropped from there leaves this list too.
  std::vector<const CMessageRecord*> waiting_;
  std::vector<CSenderInfo> senders_;
  bool processing_ = false;
};

}  // namespace quenta

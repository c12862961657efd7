#include "shell/tray_icon.h"

#include "shell/resources.h"
#include "shell/window_messages.h"

namespace quenta {
namespace {

constexpr std::size_t kMostTipCharacters = 63;

// The first `count` UTF-8 characters of text.
std::string_view FirstCharacters(std::string_view text, std::size_t count) {
  std::size_t end = 0;
  for (std::size_t characters = 0; end < text.size() && characters < count; ++characters) {
    ++end;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  }
  return text.substr(0, end);
}

}  // namespace

void CTrayIcon::Add() {
  image_ = kIconLoggedOut;
  flash_image_ = kIconFlash;
  tip_ = kInitialTrayTip;
  tray_.Add(image_, tip_);
}

void CTrayIcon::AddAgain(bool logged_in) {
  image_ = logged_in ? kIconOnline : kIconLoggedOut;
  tray_.Add(image_, tip_);
}

void CTrayIcon::SetImage(const platform::TrayImage& image) {
  image_ = image;
  Show();
}

void CTrayIcon::SetTrayTip(std::string_view tip) {
  tip_ = FirstCharacters(tip, kMostTipCharacters);
  Show();
}

bool CTrayIcon::OnTimer(int timer_id) {
  if (timer_id == TIMER_MSG_BLINK) {
    OnMessageBlinkTick();
  } else if (timer_id == TIMER_LOGIN_BLINK) {
    OnLoginBlinkTick();
  } else {
    return false;
  }
  return true;
}

void CTrayIcon::StartMessageBlink() {
  if (unread_) return;
  message_phase_ = 0;
  unread_ = true;
  timers_.SetTimer(TIMER_MSG_BLINK, kBlinkPeriodMs);
}

void CTrayIcon::StopMessageBlink() {
  timers_.KillTimer(TIMER_MSG_BLINK);
  SetImage(kIconOnline);
  unread_ = false;
}

void CTrayIcon::OnMessageBlinkTick() {
  if (message_phase_ == 0) {
    SetImage(platform::kNoIcon);
    message_phase_ = 1;
  } else {
    SetImage(flash_image_);
    message_phase_ = 0;
  }
}

void CTrayIcon::StartLoginBlink() {
  SetImage(kIconLoggingIn);
  timers_.SetTimer(TIMER_LOGIN_BLINK, kBlinkPeriodMs);
}

void CTrayIcon::StopLoginBlink() { timers_.KillTimer(TIMER_LOGIN_BLINK); }

void CTrayIcon::OnLoginBlinkTick() {
  SetImage(login_phase_ ? kIconOnline : kIconLoggingIn);
  login_phase_ = !login_phase_;
}

void CTrayIcon::CheckIdle(std::uint32_t idle_ms) {
  // Compared as a signed 32-bit number, as the tick counts it comes from are.
  const bool idle = static_cast<std::int32_t>(idle_ms) >= kIdleThresholdMs;
  if (idle && !away_) {
    away_ = true;
    SetImage(kIconAway);
  } else if (!idle && away_) {
    away_ = false;
    SetImage(kIconOnline);
  }
}

}  // namespace quenta

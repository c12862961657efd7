// Numbers of the messages between instances, the main window's timers with their periods, and
// the hot key.
#pragma once

#include "platform/types.h"

namespace quenta {

// Five consecutive message numbers from 0x500, with the hot key's id following them at 0x505.
inline constexpr platform::MessageNumber WM_TRAY_CALLBACK = 0x500;
inline constexpr platform::MessageNumber WM_OPEN_CONTACT = 0x501;
inline constexpr platform::MessageNumber WM_CAPTURE_DONE = 0x502;
inline constexpr platform::MessageNumber WM_NOTE_ACTIVE = 0x503;
inline constexpr platform::MessageNumber WM_TAKE_HOTKEY = 0x504;
inline constexpr int HOTKEY_CAPTURE = 0x505;

// Each id names one timer of the main window, so no two may share a value.
inline constexpr int TIMER_MSG_BLINK = 1;
inline constexpr int TIMER_HOVER_CHECK = 2;
inline constexpr int TIMER_FLASH = 3;
inline constexpr int TIMER_POLL = 4;
inline constexpr int TIMER_LOGIN_BLINK = 5;
inline constexpr int TIMER_UPDATE_TIP = 8;

// Periods in milliseconds; at 500 the blinks change twice a second.
inline constexpr int kBlinkPeriodMs = 500;
inline constexpr int kHoverCheckPeriodMs = 1500;
inline constexpr int kFlashPeriodMs = 1000;
inline constexpr int kPollPeriodMs = 300;
inline constexpr int kUpdateTipDelayMs = 100;
// 180000 ms is three minutes without input.
inline constexpr int kIdleThresholdMs = 180000;

}  // namespace quenta

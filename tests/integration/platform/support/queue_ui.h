// A UI thread without a toolkit: tasks posted from any thread wait in a queue that the thread
// owning this object runs. Windows, dialogs, modal runs and message boxes are no part of it.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "platform/ui.h"

namespace quenta::test {

class QueueUi final : public platform::Ui {
 public:
  std::unique_ptr<platform::Window> CreateWindow(const platform::WindowSetup&) override { return nullptr; }
  std::unique_ptr<platform::Overlay> CreateOverlay() override { return nullptr; }
  std::unique_ptr<platform::ProgressDialog> CreateProgressDialog(const platform::ProgressDialogSetup&) override {
    return nullptr;
  }
  void RunModal(platform::Window&) override { std::abort(); }
  void Post(std::function<void()> task) override;
  void ShowMessageBox(const platform::Window*, std::string_view, std::string_view) override { std::abort(); }
  [[noreturn]] void ExitProcess(int code) override { std::_Exit(code); }

  // Runs tasks as they come until Quit() is called (from any thread).
  void Run();
  void Quit();
  // Runs the tasks waiting now; returns how many ran.
  int RunPending();

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> tasks_;
  bool quitting_ = false;
};

}  // namespace quenta::test

// A main window on the fake desktop, run with a script that plays the user, the page and the desktop
// while it is up; downloads it starts are recorded instead of fetched.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/fake/fake_platform.h"
#include "shell/main_dlg.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace quenta::testing {

class MainWindowFixture : public ::testing::Test {
 protected:
  using FakeWindow = platform::fake::FakeWindow;

  MainWindowFixture() {
    util_.SetLogFolder(dir_.path());
    world_.registry.Create(platform::kRunKey);  // the desktop always has one
  }

  std::unique_ptr<CMainDlg> MakeMainWindow(platform::fake::FakePlatform& instance, CClientUtil& util) {
    auto dlg = std::make_unique<CMainDlg>(instance.platform(), util, dir_ / "Plovex_Quenta", settings_);
    dlg->SetDownloadStarter([this](DownloadOrder order) { downloads_.push_back(std::move(order)); });
    return dlg;
  }

  // Runs dlg (the fixture's own by default) with script while it is up.
  void Run(const std::function<void(FakeWindow&)>& script, platform::fake::FakePlatform* instance = nullptr,
           CMainDlg* dlg = nullptr) {
    (instance ? *instance : instance_).ui.SetModalScript(script);
    (dlg ? *dlg : *dlg_).DoModal();
  }

  FakeWindow& Popup(const std::string& name) {
    for (FakeWindow* window : instance_.ui.windows()) {
      if (window->Title() == name) return *window;
    }
    ADD_FAILURE() << "no popup " << name;
    return *instance_.ui.windows().front();
  }

  std::string LocalPage(const std::string& name) const { return "file://" + dir_.path() + "res/" + name; }
  std::string Log() const { return Slurp(dir_ / "log.txt"); }

  TempDir dir_;
  platform::fake::FakeWorld world_;
  platform::fake::FakePlatform instance_{world_, 100, dir_ / "Plovex_Quenta"};
  CClientUtil util_{instance_.clock, instance_.http};
  DeploymentSettings settings_;
  std::vector<DownloadOrder> downloads_;
  std::unique_ptr<CMainDlg> dlg_ = MakeMainWindow(instance_, util_);
};

}  // namespace quenta::testing

// The popups that do more than show a page: the two corner lists and the system tip.
#pragma once

#include "shell/visitor_queue.h"
#include "shell/web_popup_dlg.h"

namespace quenta {

// The unread messages, one row per sender, against the bottom-right corner.
class CMessageBoxPopup final : public CWebPopupDlg {
 public:
  using CWebPopupDlg::CWebPopupDlg;

  void AddMessageRow(int screen_width, int work_area_bottom);
  // No lower limit: one row too many removed leaves a popup shorter than its base.
  void RemoveMessageRow(int screen_width, int work_area_bottom);

 private:
  void Place(int screen_width, int work_area_bottom);
};

// The latest visitors of the user's pages: at most three rows.
class CVisitorPopup final : public CWebPopupDlg {
 public:
  using CWebPopupDlg::CWebPopupDlg;

  void GrowVisitorPopup(int screen_width, int work_area_bottom);
  void AddVisitor(VisitorRecord record, int screen_width, int work_area_bottom);
  void ClearVisitors();
  const VisitorQueue& visitors() const { return visitors_; }

 private:
  VisitorQueue visitors_;
};

// A service page shown in the bottom-right corner at the size the page asks for.
class CSystemTipPopup final : public CWebPopupDlg {
 public:
  CSystemTipPopup(platform::Ui& ui, CExternalDispatch& dispatch, PopupPolicy policy, std::string name,
                  int right_edge, int bottom_edge);

  void SetCornerSize(platform::Size size) { corner_size_ = size; }
  platform::Size corner_size() const { return corner_size_; }
  void ShowAtCorner();

 private:
  const int right_edge_;
  const int bottom_edge_;
  platform::Size corner_size_{242, 132};
};

}  // namespace quenta

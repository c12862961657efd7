#include "shell/popups.h"

#include <utility>

#include "shell/popup_geometry.h"

namespace quenta {

void CMessageBoxPopup::AddMessageRow(int screen_width, int work_area_bottom) {
  ++rows_;
  Place(screen_width, work_area_bottom);
}

void CMessageBoxPopup::RemoveMessageRow(int screen_width, int work_area_bottom) {
  --rows_;
  Place(screen_width, work_area_bottom);
}

void CMessageBoxPopup::Place(int screen_width, int work_area_bottom) {
  window().SetRect(MessageBoxPopupRect(rows_, screen_width, work_area_bottom));
}

void CVisitorPopup::GrowVisitorPopup(int screen_width, int work_area_bottom) {
  if (rows_ >= static_cast<int>(VisitorQueue::kCapacity)) return;
  ++rows_;
  window().SetRect(VisitorPopupRect(rows_, screen_width, work_area_bottom));
  window().SetTopmost(true);
}

void CVisitorPopup::AddVisitor(VisitorRecord record, int screen_width, int work_area_bottom) {
  // The popup grows only for a visitor it did not hold yet.
  if (visitors_.Holds(record.id)) return;
  GrowVisitorPopup(screen_width, work_area_bottom);
  visitors_.Add(std::move(record));
}

void CVisitorPopup::ClearVisitors() {
  visitors_.Clear();
  rows_ = 0;
}

CSystemTipPopup::CSystemTipPopup(platform::Ui& ui, CExternalDispatch& dispatch, PopupPolicy policy,
                                 std::string name, int right_edge, int bottom_edge)
    : CWebPopupDlg(ui, dispatch, std::move(policy), std::move(name)),
      right_edge_(right_edge),
      bottom_edge_(bottom_edge) {}

void CSystemTipPopup::ShowAtCorner() {
  window().SetRect(CornerRect(right_edge_, bottom_edge_, corner_size_));
  window().SetTopmost(true);
  Show();
}

}  // namespace quenta

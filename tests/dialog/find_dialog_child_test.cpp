// FindDialogChild and CenterOnScreen on real windows.
#include "config/dialog_helpers.h"

#include <gtest/gtest.h>

namespace {

class ChildWindows : public ::testing::Test {
  protected:
    void SetUp() override {
        parent_ = CreateWindowExA(0, "STATIC", "parent", WS_POPUP, 0, 0, 200, 100, 0, 0, 0, 0);
        ASSERT_NE(parent_, nullptr);
        for (int id : {200, 1010, 201}) {
            children_.push_back(CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 10, 10, parent_,
                                                (HMENU)(INT_PTR)id, 0, 0));
        }
    }
    void TearDown() override { DestroyWindow(parent_); }

    HWND parent_ = nullptr;
    std::vector<HWND> children_;
};

TEST_F(ChildWindows, FindsEachChildByIdAndNoneForAMissingId) {
    EXPECT_EQ(FindDialogChild(parent_, 200), children_[0]);
    EXPECT_EQ(FindDialogChild(parent_, 1010), children_[1]);
    EXPECT_EQ(FindDialogChild(parent_, 201), children_[2]);
    EXPECT_EQ(FindDialogChild(parent_, 999), nullptr);
}

TEST_F(ChildWindows, FindsNothingInAWindowWithoutChildren) {
    EXPECT_EQ(FindDialogChild(children_[0], 200), nullptr);
}

TEST_F(ChildWindows, CentresOnTheFullScreenArea) {
    CenterOnScreen(parent_);
    RECT rect;
    GetWindowRect(parent_, &rect);
    EXPECT_EQ(rect.left, (GetSystemMetrics(SM_CXFULLSCREEN) - 200) / 2);
    EXPECT_EQ(rect.top, (GetSystemMetrics(SM_CYFULLSCREEN) - 100) / 2);
    EXPECT_EQ(rect.right - rect.left, 200) << "width kept";
    CenterOnScreen(nullptr); // a null window is ignored
}

} // namespace

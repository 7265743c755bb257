// FindDialogChild and CenterOnScreen on real windows.
#include "config/dialog_helpers.h"

#include <gtest/gtest.h>

#include "gen_vorlap/resource.h"

namespace {

// Gives each test a hidden parent with three children of known ids. The tests pick children_ by
// index, so its order must stay that of the id list in SetUp.
class ChildWindows : public ::testing::Test {
  protected:
    void SetUp() override {
        // The size of 200 by 100 is what the centring test calculates with.
        parent_ = CreateWindowExA(0, "STATIC", "parent", WS_POPUP, 0, 0, 200, 100, 0, 0, 0, 0);
        ASSERT_NE(parent_, nullptr);
        for (int id : {IDC_ABOUT_LINE, IDC_FADE_TIME_LABEL, IDC_ABOUT_LINE2}) {
            // For a WS_CHILD window the menu parameter carries the control id, which the search is
            // meant to find.
            children_.push_back(CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 10, 10, parent_,
                                                (HMENU)(INT_PTR)id, 0, 0));
        }
    }
    // Destroying the parent destroys its children too, so they need no call of their own.
    void TearDown() override { DestroyWindow(parent_); }

    HWND parent_ = nullptr;
    std::vector<HWND> children_;
};

TEST_F(ChildWindows, FindsEachChildByIdAndNoneForAMissingId) {
    EXPECT_EQ(FindDialogChild(parent_, IDC_ABOUT_LINE), children_[0]);
    EXPECT_EQ(FindDialogChild(parent_, IDC_FADE_TIME_LABEL), children_[1]);
    EXPECT_EQ(FindDialogChild(parent_, IDC_ABOUT_LINE2), children_[2]);
    EXPECT_EQ(FindDialogChild(parent_, 999), nullptr);
}

// One of the children serves as a parent that has none.
TEST_F(ChildWindows, FindsNothingInAWindowWithoutChildren) {
    EXPECT_EQ(FindDialogChild(children_[0], IDC_ABOUT_LINE), nullptr);
}

TEST_F(ChildWindows, CentresOnTheFullScreenArea) {
    CenterOnScreen(parent_);
    RECT rect;
    GetWindowRect(parent_, &rect);
    // Half of the space left over: with a full-screen width of 1280 the left edge is (1280 - 200)
    // / 2 = 540.
    EXPECT_EQ(rect.left, (GetSystemMetrics(SM_CXFULLSCREEN) - 200) / 2);
    EXPECT_EQ(rect.top, (GetSystemMetrics(SM_CYFULLSCREEN) - 100) / 2);
    EXPECT_EQ(rect.right - rect.left, 200) << "width kept";
    CenterOnScreen(nullptr); // a null window is ignored
}

} // namespace

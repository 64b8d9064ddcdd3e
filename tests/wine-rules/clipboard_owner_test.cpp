// The clipboard object against the clipboard of the Wine session: the window
// that it opens the clipboard with. Under Wine a null owner blocks others all
// the same, so only the process itself can tell which window it used.
#include <windows.h>

#include <gtest/gtest.h>

#include "clipboard/clipboard.h"

namespace nuvo {
namespace {

TEST(ClipboardOwner, IsTheProgramsOwnHiddenToolWindowWhileOpenAndGoneAfter) {
    ASSERT_EQ(GetOpenClipboardWindow(), nullptr) << "the clipboard is open already";
    TClipboard clipboard;
    clipboard.Open();
    const HWND owner = GetOpenClipboardWindow();
    if (owner != nullptr) {
        DWORD process = 0;
        GetWindowThreadProcessId(owner, &process);
        EXPECT_EQ(process, GetCurrentProcessId());
        char name[64] = {};
        GetClassNameA(owner, name, sizeof name);
        EXPECT_STREQ(name, "NuvoClipboardOwner");
        EXPECT_EQ(reinterpret_cast<HINSTANCE>(GetWindowLongA(owner, GWL_HINSTANCE)),
                  GetModuleHandleA(nullptr));
        EXPECT_NE(GetWindowLongA(owner, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
        EXPECT_FALSE(IsWindowVisible(owner));
    }
    clipboard.Close();
    ASSERT_NE(owner, nullptr) << "the clipboard was opened without an owner window";
    EXPECT_FALSE(IsWindow(owner)) << "the owner window outlives the close";
    EXPECT_EQ(GetOpenClipboardWindow(), nullptr);
}

}  // namespace
}  // namespace nuvo

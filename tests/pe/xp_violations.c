/* A program that XP's loader would refuse, for the check to reject: it imports
   a kernel32 function that came with Vista and a DLL outside XP's lists, and
   declares itself for Windows 6.0 without large-address awareness. */
#include <windows.h>
#include <shlwapi.h>

__declspec(dllimport) ULONGLONG WINAPI GetTickCount64(void);

int main(void) { return (int)(GetTickCount64() & 1) + PathIsRootA("C:\\"); }

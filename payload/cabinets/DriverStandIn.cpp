// Stand-in for a device driver (.sys) in the sample payload: a library that does
// nothing. The installation step only places it, by its extension, in the system
// folder's drivers\ sub-folder; nothing loads it.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}

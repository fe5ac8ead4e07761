// Stand-in for the application's configuration program: a Windows program that ends
// at once. The installation only extracts it and points a shortcut at it.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return 0;
}

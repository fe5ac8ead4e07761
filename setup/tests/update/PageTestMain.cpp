// This program's main: the tests, then the end of the process without static destructors.
//
// The wizard lives in a static of frmMain.cpp, made before main runs; the toolkit's set of
// live timers is a function's static, made when the first timer is, later. Destructors run in
// reverse, so the set goes first, and each of the wizard's timers then erases itself from a
// destroyed set: under Wine that loops without end. Ending the process here skips them all.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    fflush(stdout);
    fflush(stderr);
    ExitProcess(static_cast<UINT>(result));
}

#pragma once

// The dialog peer's template, shared by DialogPeer.rc and DialogPeer.cpp. Its controls have the
// program's identifiers (ui/ControlIds.h); the template reads them from ControlIds.rc.h, which
// bench/CMakeLists.txt writes from ui/ControlIds.h, since the resource compiler reads no C++.
#define IDD_MAIN 1

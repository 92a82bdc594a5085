#pragma once

// One notice from the fake converter and what the window makes of it: a table of such cases
// is instantiated wherever a group of notices is tested.

#include "ProgramTest.h"

inline constexpr int Primed = 55;  // where the bar stands before the notice under test

struct NoticeCase {
    const char* name;
    Notice notice;
    int progress;            // the bar once the notice is handled (and its box closed)
    const wchar_t* caption;  // the box it opens; null: none
    const wchar_t* text;
};

class NoticeTest : public ProgramTest, public ::testing::WithParamInterface<NoticeCase> {};

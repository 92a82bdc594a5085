/*
 * Builds the expected picture of the form and compares the running program's controls with it. The
 * helpers turn design numbers, measured label text and the current client size into rectangles,
 * which fill one table row per control. The check then walks the table, looks up each control by
 * id through the driver and compares what it reads there. The table holds unscaled, unscrolled
 * coordinates, so the form must be at its scroll origin when the check runs.
 */
#include "FormLayout.h"

#include "ui/ControlIds.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

const std::wstring NoteText = L"Note: For this tests you must have Velquor V3.0 installed and have "
                              L"set your options for configuration.";

struct ControlRow {
    int id;
    const wchar_t* kind;
    LONG buttonType;  // BS_ type for buttons, -1 otherwise
    RECT place;
    std::wstring text;
};

}  // namespace

// The Windows headers give RECT no comparison; EXPECT_EQ needs this one, in the global namespace
// beside RECT, to compare places.
bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Used by the test library when a comparison fails: {12, 56, 697, 77} prints as "(12, 56) 685 x
// 21", the form in which the table states places.
std::ostream& operator<<(std::ostream& out, const RECT& r)
{
    return out << "(" << r.left << ", " << r.top << ") " << r.right - r.left << " x " << r.bottom - r.top;
}

SIZE TextExtent(const std::wstring& text, bool underlined)
{
    HDC screen = GetDC(nullptr);
    // A negative height asks for character height without internal leading: 8 points at 96 dpi
    // give 8 * 96 / 72, rounded to 11, so -11.
    HFONT font = CreateFontW(-MulDiv(8, GetDeviceCaps(screen, LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL, FALSE, underlined,
                             FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, L"MS Sans Serif");
    HGDIOBJ previous = SelectObject(screen, font);
    SIZE size{};
    GetTextExtentPoint32W(screen, text.c_str(), static_cast<int>(text.size()), &size);
    // The font must be out of the device context before it is deleted, and the context is released
    // last.
    SelectObject(screen, previous);
    DeleteObject(font);
    ReleaseDC(nullptr, screen);
    return size;
}

RECT ExpectedBarPlace(const RECT& client)
{
    // With a client area of 800 x 600 the width is 869 and the bottom 600, so the bar spans 581 to
    // 600; at a height of 400 the bottom is 408 and the bar starts at 389.
    int width = std::max<int>(client.right, ScrollWidth);
    int bottom = std::max<int>(client.bottom, ScrollHeight);
    return {0, bottom - BarHeight, width, bottom};
}

RECT Rect(int left, int top, int width, int height)
{
    return {left, top, left + width, top + height};
}

RECT LabelRect(int left, int top, const std::wstring& text, bool underlined)
{
    SIZE size = TextExtent(text, underlined);
    return Rect(left, top, size.cx, size.cy);
}

void ExpectFormAsDesigned(const App& app, const PathTexts& paths)
{
    const ControlRow rows[] = {
        {IdLabelNote, L"Static", -1, LabelRect(188, 16, NoteText, true), NoteText},
        {IdLabeledEditMtr, L"Edit", -1, Rect(12, 56, 685, 21), paths.modelFile},
        {IdButtonSelMtr, L"Button", BS_PUSHBUTTON, Rect(704, 54, 75, 25), L"Select file"},
        {IdSpinEditMidx, L"Edit", -1, Rect(12, 88, 41, 22), L"1"},
        {IdLabelMidx, L"Static", -1, LabelRect(64, 92, L"Model Index"), L"Model Index"},
        {IdCheckBoxUseReversed, L"Button", BS_AUTOCHECKBOX, Rect(196, 92, 97, 17), L"Use reversed"},
        {IdLabeledEditInp, L"Edit", -1, Rect(12, 140, 685, 21), paths.coordInput},
        {IdButtonSelCoo, L"Button", BS_PUSHBUTTON, Rect(704, 138, 75, 25), L"Select file"},
        {IdLabeledEditOutCsv, L"Edit", -1, Rect(12, 192, 685, 21), paths.coordOutput},
        {IdButtonConvert, L"Button", BS_PUSHBUTTON, Rect(708, 190, 153, 25), L"Convert file"},
        {IdBevel1, L"Bevel", -1, Rect(4, 224, 865, 9), L""},
        {IdLabeledEditCooEnts, L"Edit", -1, Rect(12, 252, 685, 21), paths.entitiesInput},
        {IdButtonSelCooEnts, L"Button", BS_PUSHBUTTON, Rect(708, 250, 75, 25), L"Select file"},
        {IdLabeledEditOutKmz, L"Edit", -1, Rect(12, 304, 685, 21), paths.entitiesOutput},
        {IdButtonConvToKmz, L"Button", BS_PUSHBUTTON, Rect(708, 302, 153, 35),
         L"Convert and save as kmz Google Earth file"},
        {IdButtonConvAndDrawGE, L"Button", BS_PUSHBUTTON, Rect(708, 354, 153, 35),
         L"Convert and draw entities to Google Earth"},
        {IdProgressBar1, PROGRESS_CLASSW, -1, ExpectedBarPlace(app.ClientRect()), L""},
    };
    for (const ControlRow& row : rows) {
        SCOPED_TRACE(row.id);
        HWND control = app.Control(row.id);
        // Ends this function at the first missing control, but not the calling test, which goes on
        // after the call.
        ASSERT_NE(control, nullptr);
        wchar_t kind[64] = {};
        GetClassNameW(control, kind, 64);
        EXPECT_STREQ(kind, row.kind);
        // BS_PUSHBUTTON is 0, so zero is a type to be checked and only the negative marker skips
        // the row.
        if (row.buttonType >= 0) {
            EXPECT_EQ(app.Style(control) & BS_TYPEMASK, row.buttonType);
        }
        EXPECT_EQ(app.Place(control), row.place);
        EXPECT_EQ(app.Text(control), row.text);
        EXPECT_TRUE(IsWindowVisible(control));
    }
    EXPECT_TRUE(app.Checked(app.Control(IdCheckBoxUseReversed)));
    HWND bar = app.Control(IdProgressBar1);
    EXPECT_EQ(app.Progress(), 0);
    // TRUE asks for the low limit of the range, FALSE for the high one.
    EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, TRUE, 0), 0);
    EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, FALSE, 0), 100);
}

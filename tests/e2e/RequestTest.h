#pragma once

// A request with some fields changed and the exact arguments the converter receives: a table
// of such cases is instantiated wherever a group of requests is tested.

#include "ProgramTest.h"

#include <map>

struct RequestCase {
    const char* name;
    int button;
    std::map<int, std::wstring> changes;  // over Fields
    bool reversed;
    std::vector<std::wstring> arguments;
};

inline const std::wstring WindowArgument = L"<window>";  // stands for the main window's handle

inline const std::map<int, std::wstring> Fields = {
    {IdLabeledEditMtr, L"C:\\M\\a.mtr"},     {IdSpinEditMidx, L"1"},
    {IdLabeledEditInp, L"C:\\P\\in.coo"},    {IdLabeledEditOutCsv, L"C:\\P\\in.csv"},
    {IdLabeledEditCooEnts, L"C:\\P\\e.coo"}, {IdLabeledEditOutKmz, L"C:\\P\\e.kmz"},
};

class ConverterRequestTest : public ProgramTest {
protected:
    void SetFields(const std::map<int, std::wstring>& changes) const
    {
        for (auto [id, text] : Fields) {
            if (auto change = changes.find(id); change != changes.end())
                text = change->second;
            SetText(id, text);
            ASSERT_EQ(Text(id), text);
        }
    }
};

class RequestArgumentsTest : public ConverterRequestTest, public ::testing::WithParamInterface<RequestCase> {};

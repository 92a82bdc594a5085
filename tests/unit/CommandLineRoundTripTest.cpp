// The front end's command lines read back by the reference converter's own splitting and
// parsing: the two sides of one grammar, held together here without Wine.

#include "converter/ConverterRequest.h"
#include "tests/CaseName.h"
#include "velquor/Request.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <variant>

namespace {

// The top bit is set, so the handle travels as 2147488308, a number that a signed 32-bit reader
// could not hold.
constexpr std::uintptr_t Window = 0x80001234u;

// Index 7 and UseReversed false both differ from the JobFields defaults of 1 and true, so a value
// lost on the way cannot pass for one that arrived.
JobFields Fields()
{
    JobFields f;
    f.ModelFile = L"C:\\M\\a.mtr";
    f.ModelIndex = 7;
    f.UseReversed = false;
    f.CoordInput = L"C:\\P\\in.coo";
    f.CoordOutput = L"C:\\P\\in.csv";
    f.EntitiesInput = L"C:\\P\\e.coo";
    f.EntitiesOutput = L"C:\\P\\e.kmz";
    return f;
}

struct RoundTrip {
    const char* name;
    // The front end's own enumeration; ConverterKind gives the converter's counterpart for the
    // comparison.
    RequestKind kind;
    // Edits the base fields before the line is built. It may be empty, and the test checks for
    // that because calling an empty std::function throws.
    std::function<void(JobFields&)> change;
    // The first words of the converter's refusal, or empty when it takes the request.
    std::wstring refusal;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const RoundTrip& c, std::ostream* os)
{
    *os << c.name;
}

// The two programs declare separate enumerations, so kinds are matched by name here and not by
// casting a number, which would tie the test to the order of both.
velquor::RequestKind ConverterKind(RequestKind kind)
{
    switch (kind) {
    case RequestKind::ConvertFile:
        return velquor::RequestKind::ConvertFile;
    case RequestKind::EntitiesToKmz:
        return velquor::RequestKind::EntitiesToKmz;
    case RequestKind::EntitiesToEarth:
        return velquor::RequestKind::EntitiesToEarth;
    }
    // A request kind outside the enumeration.
    std::abort();
}

class CommandLineRoundTrip : public testing::TestWithParam<RoundTrip> {};

// A line is built from the fields, split into arguments and parsed. A case with a refusal ends at
// the message check; the others go on to compare every field of the request.
TEST_P(CommandLineRoundTrip, TheConverterReadsBackTheFieldsOrRefusesAsItsDocsSay)
{
    const RoundTrip& c = GetParam();
    JobFields fields = Fields();
    if (c.change)
        c.change(fields);
    // BuildCommandLine gives the parameters alone, while CommandArguments expects the program
    // first, as in a process's full command line. The program's path holds a blank and so needs
    // its quotes.
    std::wstring line = L"\"C:\\Program Files\\Velquor\\Velquor.exe\" " + BuildCommandLine(c.kind, fields, Window);

    // Gives no value when a quote is left open, so the assertion must come before the dereference
    // below.
    std::optional<std::vector<std::wstring>> arguments = velquor::CommandArguments(line);
    ASSERT_TRUE(arguments) << "a quote left open";
    std::variant<velquor::Request, std::wstring> parsed = velquor::ParseRequest(*arguments);
    if (!c.refusal.empty()) {
        ASSERT_TRUE(std::holds_alternative<std::wstring>(parsed)) << "taken, though it should be refused";
        // rfind from position 0 finds the text only at the very start, so this is a prefix test
        // and the rest of the message may vary.
        EXPECT_EQ(std::get<std::wstring>(parsed).rfind(c.refusal, 0), 0u) << std::get<std::wstring>(parsed);
        return;
    }
    // The message on the right is evaluated only on failure, when the variant does hold the
    // refusal text; otherwise that std::get would throw.
    ASSERT_TRUE(std::holds_alternative<velquor::Request>(parsed)) << std::get<std::wstring>(parsed);
    const velquor::Request& request = std::get<velquor::Request>(parsed);
    // Entities requests have no place for the reversed flag or the window, so for them the request
    // must come back with false and 0 whatever the fields hold.
    bool file = c.kind == RequestKind::ConvertFile;
    EXPECT_EQ(request.kind, ConverterKind(c.kind));
    EXPECT_EQ(request.modelFile, fields.ModelFile);
    EXPECT_EQ(request.modelIndex, fields.ModelIndex);
    EXPECT_EQ(request.reversed, file && fields.UseReversed);
    EXPECT_EQ(request.input, file ? fields.CoordInput : fields.EntitiesInput);
    // An EntitiesToEarth line names no output, hence the empty text.
    EXPECT_EQ(request.output, file                                   ? fields.CoordOutput
                              : c.kind == RequestKind::EntitiesToKmz ? fields.EntitiesOutput
                                                                     : L"");
    // The line carries the handle's low 32 bits, so the expected value is narrowed in the same way
    // before comparing.
    EXPECT_EQ(request.window, file ? static_cast<std::uint32_t>(Window) : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    , CommandLineRoundTrip,
    testing::Values(
        RoundTrip{"ConvertFile", RequestKind::ConvertFile, nullptr, L""},
        RoundTrip{"ConvertFileReversed", RequestKind::ConvertFile, [](JobFields& f) { f.UseReversed = true; }, L""},
        RoundTrip{"EntitiesToKmz", RequestKind::EntitiesToKmz, nullptr, L""},
        RoundTrip{"EntitiesToEarth", RequestKind::EntitiesToEarth, nullptr, L""},
        RoundTrip{"TrailingBackslash", RequestKind::ConvertFile,
                  [](JobFields& f) {
                      // Puts a backslash right before the closing quote. The usual C runtime
                      // splitting would take that pair as a literal quote; this grammar must end
                      // the argument there and keep the backslash.
                      f.ModelFile = L"C:\\M\\";
                      f.CoordOutput = L"C:\\P\\";
                  },
                  L""},
        RoundTrip{"Blanks", RequestKind::EntitiesToKmz,
                  [](JobFields& f) {
                      // Three blanks are a value, not an empty field, and the blanks at both ends
                      // of the next path must survive inside the quotes.
                      f.ModelFile = L"   ";
                      f.EntitiesInput = L" C:\\My Data\\e.coo ";
                  },
                  L""},
        RoundTrip{"LettersOutsideTheCodePage", RequestKind::ConvertFile,
                  [](JobFields& f) { f.CoordInput = L"C:\\Users\\\u0218tefan\\Proiec\u021Bii\\pts.coo"; }, L""},
        // A quote inside a path ends the argument early, and the rest is one more argument.
        RoundTrip{"QuoteInAPath", RequestKind::ConvertFile, [](JobFields& f) { f.CoordInput = L"C:\\a\"b.coo"; },
                  L"These arguments ask for nothing Velquor.exe does."},
        RoundTrip{"QuoteInAPathOfAnEntitiesRequest", RequestKind::EntitiesToEarth,
                  [](JobFields& f) { f.EntitiesInput = L"\"e\".coo"; },
                  L"These arguments ask for nothing Velquor.exe does."},
        // The front end refuses an empty field itself; the converter would too.
        RoundTrip{"EmptyOutput", RequestKind::ConvertFile, [](JobFields& f) { f.CoordOutput.clear(); },
                  L"Argument 6 is \"\""},
        RoundTrip{"EmptyKmzOutput", RequestKind::EntitiesToKmz, [](JobFields& f) { f.EntitiesOutput.clear(); },
                  L"Argument 6 is \"\""},
        // A field changed without the focus passing through it is sent unpinned.
        RoundTrip{"IndexZero", RequestKind::ConvertFile, [](JobFields& f) { f.ModelIndex = 0; },
                  L"Argument 3 is \"0\""},
        RoundTrip{"IndexNegative", RequestKind::EntitiesToKmz, [](JobFields& f) { f.ModelIndex = -5; },
                  L"Argument 3 is \"-5\""}),
    CaseName());

}  // namespace

// A stand-in for the reference manager's word-processor link library, with
// the exports the Research view calls and a few of its own that the tests
// use to set its answers and read what it was told.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Text of the last answer, held until getStringResult copies it out.
std::string pending;
// The name of each export called, with its argument, one per line; fakeCalls reads it back.
std::string calls;
// Codes passed to addCitation since the last reset; getFormattedCitation serves only indexes
// inside this list.
std::vector<std::string> told;
// Returned by isMendeleyRunning; launchMendeley sets it to 1, and fakeReset sets it back to 0.
int running = 0;
std::string editorAnswer;
std::string bibliographyPath;

// Exports that return text store it here and return its byte length without the terminator; the
// caller then fetches the text with getStringResult.
int answer(const std::string &text)
{
    pending = text;
    return int(text.size());
}

void note(const std::string &call)
{
    calls += call;
    calls += '\n';
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) std::int32_t getStringResult(char *buffer)
{
    // Copies the text and its terminating zero, so the buffer needs the returned length plus one
    // byte.
    std::memcpy(buffer, pending.c_str(), pending.size() + 1);
    return 0;
}

__attribute__((visibility("default"))) std::int32_t getCitationStyleNames()
{
    note("getCitationStyleNames");
    return answer("American Psychological Association 6th edition;Chicago Manual of Style");
}

__attribute__((visibility("default"))) std::int32_t getCitationStyleIds()
{
    note("getCitationStyleIds");
    return answer("http://www.zotero.org/styles/apa;http://www.zotero.org/styles/chicago-author-date");
}

__attribute__((visibility("default"))) std::int32_t isMendeleyRunning()
{
    note("isMendeleyRunning");
    return running;
}

__attribute__((visibility("default"))) std::int32_t launchMendeley()
{
    note("launchMendeley");
    running = 1;
    return 0;
}

__attribute__((visibility("default"))) std::int32_t getFieldCodeFromCitationEditor(const char *text)
{
    note(std::string("getFieldCodeFromCitationEditor(") + text + ")");
    return answer(editorAnswer);
}

__attribute__((visibility("default"))) std::int32_t setCitationStyle(const char *style)
{
    note(std::string("setCitationStyle(") + style + ")");
    return 0;
}

__attribute__((visibility("default"))) std::int32_t resetCitations()
{
    note("resetCitations");
    told.clear();
    return 0;
}

__attribute__((visibility("default"))) std::int32_t addCitation(const char *code)
{
    note(std::string("addCitation(") + code + ")");
    told.push_back(code);
    return 0;
}

__attribute__((visibility("default"))) std::int32_t addFormattedCitation(const char *code)
{
    note(std::string("addFormattedCitation(") + code + ")");
    return 0;
}

__attribute__((visibility("default"))) std::int32_t formatCitationsAndBibliography()
{
    note("formatCitationsAndBibliography");
    return 0;
}

// The citation's text carries a Thaana letter as the link writes one.
__attribute__((visibility("default"))) std::int32_t getFormattedCitation(std::int32_t index)
{
    note("getFormattedCitation(" + std::to_string(index) + ") of " + std::to_string(told.size()));
    // An out-of-range index returns 0 and leaves the pending text as it was.
    if (index < 0 || std::size_t(index) >= told.size())
        return 0;
    // The number in the text counts from 1, so index 0 ends in "1)".
    return answer("(Ali x<unicode>1924</unicode>y & Co, " + std::to_string(index + 1) + ")");
}

__attribute__((visibility("default"))) std::int32_t getFormattedBibliography()
{
    note("getFormattedBibliography of " + std::to_string(told.size()));
    return answer(bibliographyPath);
}

// ---- the tests' own ----

__attribute__((visibility("default"))) void fakeReset()
{
    // Every piece of state goes back to its starting value so the next test begins clean.
    pending.clear();
    calls.clear();
    told.clear();
    running = 0;
    editorAnswer.clear();
    bibliographyPath.clear();
}

__attribute__((visibility("default"))) const char *fakeCalls()
{
    // The pointer stays valid only until the next call that changes calls.
    return calls.c_str();
}

__attribute__((visibility("default"))) void fakeSetEditorAnswer(const char *fieldCode)
{
    editorAnswer = fieldCode;
}

__attribute__((visibility("default"))) void fakeSetBibliographyPath(const char *path)
{
    bibliographyPath = path;
}

} // extern "C"

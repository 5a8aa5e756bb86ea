#include "ocr/thaana/TextLines.h"

#include "ocr/thaana/InkPicture.h"

#include <algorithm>

namespace mirevo {

namespace {

// The first row of greatest count from row `from` to row `to` (inclusive),
// as an offset from `from`.
int densestRow(const std::vector<int> &profile, int from, int to)
{
    from = std::max(from, 0);
    to = std::min(to, int(profile.size()) - 1);
    int best = from;
    for (int r = from; r <= to; ++r)
        if (profile[r] > profile[best])
            best = r;
    return best - from;
}

void setBaseline(const std::vector<int> &profile, TextLine &line)
{
    line.baseline = densestRow(profile, line.top, line.bottom);
}

} // namespace

std::vector<int> RowProfile(const InkPicture &picture)
{
    std::vector<int> profile(size_t(std::max(picture.height, 0)), 0);
    for (int y = 0; y < picture.height; ++y) {
        const uint8_t *row = picture.ink.data() + size_t(y) * size_t(picture.width);
        profile[y] = int(std::count(row, row + picture.width, uint8_t(1)));
    }
    return profile;
}

bool MostFrequentValue(const std::vector<int> &sorted, int last, int &value)
{
    if (last < 0 || sorted.empty())
        throw EmptyArrayError();
    if (last == 0) {
        value = sorted[0];
        return true;
    }
    int bestLength = 1, bestValue = sorted[0];
    bool tie = false;
    for (int i = 0; i <= last;) {
        int j = i;
        while (j + 1 <= last && sorted[j + 1] == sorted[i])
            ++j;
        const int length = j - i + 1;
        if (length > bestLength) {
            bestLength = length;
            bestValue = sorted[i];
            tie = false;
        } else if (length == bestLength) {
            tie = true;
        }
        i = j + 1;
    }
    if (bestLength < 2 || tie)
        return false;
    value = bestValue;
    return true;
}

void DetectTextLines(const std::vector<int> &profile, int last, std::vector<TextLine> &tlines)
{
    tlines.clear();
    if (last < 0)
        return;
    // Ink runs and gaps that end where the other kind of row begins.
    std::vector<int> inkRuns, gaps;
    for (int r = 0; r <= last;) {
        const bool ink = profile[r] > 0;
        int end = r;
        while (end + 1 <= last && (profile[end + 1] > 0) == ink)
            ++end;
        if (end < last)
            (ink ? inkRuns : gaps).push_back(end - r + 1);
        r = end + 1;
    }
    if (inkRuns.empty() && gaps.empty()) {
        tlines.push_back({0, last, densestRow(profile, 0, last)});
        return;
    }
    std::sort(inkRuns.begin(), inkRuns.end());
    std::sort(gaps.begin(), gaps.end());
    // Without a closed gap (one ink run, then blank rows to the end) any
    // blank row ends the line.
    const int gapThreshold = gaps.empty() ? 0 : gaps[gaps.size() / 2];

    // Every blank row of a line adds the blank rows from it downwards, so a
    // wide gap closes the line at once and narrow ones (between letters and
    // their marks) only add up.
    bool inLine = false;
    int first = 0;
    long long blanks = 0;
    for (int r = 0; r <= last; ++r) {
        if (profile[r] > 0) {
            if (!inLine) {
                inLine = true;
                first = r;
                blanks = 0;
            }
            continue;
        }
        if (!inLine)
            continue;
        int run = 0;
        while (r + run <= last && profile[r + run] == 0)
            ++run;
        blanks += run;
        if (blanks > gapThreshold) {
            tlines.push_back({first + 1, r, densestRow(profile, first, r) });
            inLine = false;
        }
    }
    if (inLine)
        tlines.push_back({first + 1, last - 1, densestRow(profile, first, last)});
    if (tlines.empty())
        return;

    std::vector<int> heights;
    for (const TextLine &l : tlines)
        heights.push_back(l.height());
    std::sort(heights.begin(), heights.end());
    int typical = 0;
    if (!MostFrequentValue(heights, int(heights.size()) - 1, typical))
        typical = heights[heights.size() / 2];

    for (size_t i = 0; i < tlines.size(); ++i) {
        if (i + 1 < tlines.size() && tlines[i].height() < typical - typical / 2) {
            tlines[i].bottom = tlines[i + 1].bottom;
            tlines.erase(tlines.begin() + long(i) + 1);
            setBaseline(profile, tlines[i]);
        }
        if (tlines[i].height() > typical + typical / 2) {
            const int half = tlines[i].height() / 2;
            TextLine lower{tlines[i].top + half + 1, tlines[i].bottom, 0};
            tlines[i].bottom = tlines[i].top + half - 1;
            setBaseline(profile, tlines[i]);
            setBaseline(profile, lower);
            tlines.insert(tlines.begin() + long(i) + 1, lower);
        }
    }
}

} // namespace mirevo

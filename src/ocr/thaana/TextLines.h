#pragma once
#include <stdexcept>
#include <vector>

namespace mirevo {

// One text line of a region: the rows top to bottom - 1 form its picture;
// baseline is the offset of its densest row (from the row its ink began).
struct TextLine
{
    int top = 0;
    int bottom = 0;
    int baseline = 0;
    int height() const { return bottom - top; }
};

// The number of ink pixels in every row of a picture.
struct InkPicture;
std::vector<int> RowProfile(const InkPicture &picture);

// Finds the text lines of a row profile (rows 0 to last): ink runs end at
// gaps longer than the middle gap; lines much thinner than the typical
// line join the next, lines much taller are split in two.
void DetectTextLines(const std::vector<int> &profile, int last, std::vector<TextLine> &tlines);

// The value of the longest run of equal neighbours of a sorted list (its
// elements 0 to last). False when no value occurs twice or when two runs
// are equally long. An empty list raises EmptyArrayError.
class EmptyArrayError : public std::runtime_error
{
public:
    EmptyArrayError() : std::runtime_error("Array is Empty!") {}
};
bool MostFrequentValue(const std::vector<int> &sorted, int last, int &value);

} // namespace mirevo

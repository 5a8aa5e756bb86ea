#pragma once
#include <cstdint>
#include <vector>

namespace mirevo {

// A binarised picture: one byte per pixel, row by row; 1 is ink, 0 is
// background.
struct InkPicture
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> ink;

    InkPicture() = default;
    InkPicture(int w, int h) : width(w), height(h), ink(size_t(w) * size_t(h), 0) {}
    bool isEmpty() const { return width <= 0 || height <= 0; }
    bool at(int x, int y) const { return ink[size_t(y) * size_t(width) + size_t(x)] != 0; }
    void set(int x, int y, bool value = true) { ink[size_t(y) * size_t(width) + size_t(x)] = value ? 1 : 0; }
};

} // namespace mirevo

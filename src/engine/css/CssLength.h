#pragma once

namespace mirevo::engine {

// A used length: pixels (CSS pixels, 96 per inch), a percentage left for
// layout to resolve, or a keyword.
struct CssLength {
    enum Type : unsigned char { Auto, Px, Percent, None, Normal, Number };
    Type type = Auto;
    float value = 0; // px, percent (50 = 50%), or a plain factor (Number)

    static CssLength px(float v) { return {Px, v}; }
    static CssLength percent(float v) { return {Percent, v}; }
    static CssLength autoLength() { return {Auto, 0}; }

    bool isAuto() const { return type == Auto; }
    bool isFixed() const { return type == Px; }
    bool isPercent() const { return type == Percent; }
    // Pixels against `base` for percentages; `fallback` for keywords and
    // plain numbers.
    double resolve(double base, double fallback = 0) const
    {
        if (type == Px)
            return value;
        if (type == Percent)
            return base * value / 100.0;
        return fallback;
    }
    bool operator==(const CssLength &o) const { return type == o.type && value == o.value; }
};

} // namespace mirevo::engine

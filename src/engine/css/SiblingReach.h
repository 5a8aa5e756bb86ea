#pragma once

namespace mirevo::engine {

// Which styles a child inserted into or removed from a parent can change,
// given the rules that look at siblings or child counts.
struct SiblingReach {
    int before = 0;         // element siblings before the place; -1: all of them
    int after = 0;          // element siblings after it; -1: all of them
    bool parent = false;    // the parent (:empty)
    bool subtrees = false;  // rules reach into those siblings' descendants
    // element siblings after an element whose attributes changed that "+"
    // and "~" may restyle; -1: all of them
    int followers = 0;
    bool any() const { return before || after || parent; }
};

} // namespace mirevo::engine

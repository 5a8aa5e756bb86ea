#pragma once

namespace mirevo::engine {

// Which styles a child inserted into or removed from a parent can change,
// given the rules that look at siblings or child counts.
struct SiblingReach {
    int before = 0;         // element siblings before the place; -1: all of them
    int after = 0;          // element siblings after it; -1: all of them
    bool parent = false;    // the parent (:empty)
    bool subtrees = false;  // rules reach into those siblings' descendants
    bool any() const { return before || after || parent; }
};

} // namespace mirevo::engine

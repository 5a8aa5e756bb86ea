#pragma once

namespace mirevo {

class Tcolordropdown;
class Ttablesizedropdown;
class Tlisttypedropdown;

// The pickers shared by every document, made once at start-up.
extern Tcolordropdown *colordropdown;
extern Tlisttypedropdown *listtypedropdown;
extern Ttablesizedropdown *tablesizedropdown;

// Creates the three pickers (colour, list type, table size, in that order);
// later calls do nothing. FreePickers deletes them.
void CreatePickers();
void FreePickers();

} // namespace mirevo

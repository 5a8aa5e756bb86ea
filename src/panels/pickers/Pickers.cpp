/*
 * Holds the process-wide picker pointers and builds or deletes them; each is null until
 * CreatePickers runs and again after FreePickers.
 */
#include "panels/pickers/Pickers.h"

#include "panels/pickers/colordropdown.h"
#include "panels/pickers/listtypedropdown.h"
#include "panels/pickers/tablesizedropdown.h"

namespace mirevo {

Tcolordropdown *colordropdown = nullptr;
Tlisttypedropdown *listtypedropdown = nullptr;
Ttablesizedropdown *tablesizedropdown = nullptr;

void CreatePickers()
{
    if (!colordropdown)
        colordropdown = new Tcolordropdown;
    if (!listtypedropdown)
        listtypedropdown = new Tlisttypedropdown;
    if (!tablesizedropdown)
        tablesizedropdown = new Ttablesizedropdown;
}

void FreePickers()
{
    delete colordropdown;
    delete listtypedropdown;
    delete tablesizedropdown;
    // Resetting to null lets CreatePickers build them anew and makes a second FreePickers delete
    // nothing.
    colordropdown = nullptr;
    listtypedropdown = nullptr;
    tablesizedropdown = nullptr;
}

} // namespace mirevo

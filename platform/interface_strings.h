// The interface strings of the menus, by number, from INTRFACE\interface.txt.
#ifndef PLATFORM_INTERFACE_STRINGS_H
#define PLATFORM_INTERFACE_STRINGS_H

enum { kInterface_string_capacity = 256 };

// Reads the data folder's INTRFACE\interface.txt, one string per data line
// (the first 256), unless strings are loaded already. A missing file is
// fatal error 99.
void LoadInterfaceStrings();
// Frees every string; returns how many there were.
int DisposeInterfaceStrings();
// String index; an index outside the loaded strings is fatal.
char* IStrings_Get(int index);

#endif

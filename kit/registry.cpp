// The four registries: lists of items, newest first, found by name.
#include "kit/registry.h"

#include <cctype>
#include <vector>

namespace {

template <typename T>
struct Registry {
    // The pointers are borrowed: nothing here allocates or deletes an item, so an item must
    // outlive its place in the list. Add keeps each pointer at most once and never stores null,
    // which lets the loops below read identifier without a check.
    std::vector<T*> items;  // newest first
    // Each registry has its own hook, and null means none. Emptying the list leaves the hook in
    // place.
    T* (*find_hook)(const char*) = nullptr;

    T* Add(T* item) {
        if (!item) return nullptr;
        // Taking the item out first stops a second entry for the same pointer and turns a repeated
        // add into a move: with {b, a} held, adding a gives {a, b}.
        Remove(item);
        items.insert(items.begin(), item);
        return item;
    }
    // Compares pointers, not names, so another item with an equal name stays and becomes findable
    // again. Returning right after the erase is enough because a pointer is held at most once.
    T* Remove(T* item) {
        for (size_t i = 0; i < items.size(); i++)
            if (items[i] == item) {
                items.erase(items.begin() + (ptrdiff_t)i);
                return item;
            }
        return nullptr;
    }
    T* Find(const char* pattern) {
        // The list runs from newest to oldest, so the first hit is the newest and hides older
        // items with the same name.
        for (T* item : items)
            if (BrNamePatternMatch(pattern, item->identifier)) return item;
        // The hook gets the pattern as the caller gave it, wildcards or null included. Its result
        // is not added to the list, so the next find for the same name asks the hook again.
        return find_hook ? find_hook(pattern) : nullptr;
    }
    br_uint32 FindMany(const char* pattern, T** out, int max) {
        br_uint32 n = 0;
        // A null array gives 0 rather than the number of matches; Count gives that.
        if (!out) return 0;
        for (T* item : items) {
            // Tested before each write, so out needs room for max entries and no more. The signed
            // comparison makes a zero or negative max stop at once; compared as unsigned, -1 would
            // pass for a huge limit.
            if ((int)n >= max) break;
            if (BrNamePatternMatch(pattern, item->identifier)) out[n++] = item;
        }
        return n;
    }
    br_uint32 Count(const char* pattern) {
        br_uint32 n = 0;
        for (T* item : items)
            if (BrNamePatternMatch(pattern, item->identifier)) n++;
        return n;
    }
    br_uint32 Enum(const char* pattern, br_uint32 (*fn)(T*, void*), void* arg) {
        // Without a callback the result is 0, the same as a run that was not stopped.
        if (!fn) return 0;
        // A copy, so the callback may add or remove items.
        std::vector<T*> copy;
        // The matches are fixed before the first call: items added by the callback are not
        // visited, and items it removes still are. A callback must therefore not free an item that
        // is still to come.
        for (T* item : items)
            if (BrNamePatternMatch(pattern, item->identifier)) copy.push_back(item);
        for (T* item : copy)
            if (br_uint32 r = fn(item, arg)) return r;
        // Zero means that nothing matched or that every call returned 0; the caller can't tell
        // these apart.
        return 0;
    }
};

// Never destroyed: items may be removed while the process exits.
Registry<br_pixelmap>& Maps() {
    // Built on the first call, so it is ready even for code that runs during static
    // initialisation.
    static auto* r = new Registry<br_pixelmap>;
    return *r;
}
// Holds the same type as Maps but in a separate object, so a table can't be found through the map
// calls.
Registry<br_pixelmap>& Tables() {
    static auto* r = new Registry<br_pixelmap>;
    return *r;
}
Registry<br_material>& Materials() {
    static auto* r = new Registry<br_material>;
    return *r;
}
Registry<br_model>& Models() {
    static auto* r = new Registry<br_model>;
    return *r;
}

// Both strings must be non-null; BrNamePatternMatch sees to that. For "a*c" and "abbbc", the star
// first takes nothing, then one more character after each mismatch, until c meets the last
// character.
bool Match(const char* p, const char* n) {
    // Iterative match with one backtrack point for the last '*'.
    const char *star = nullptr, *resume = nullptr;
    while (*n) {
        // Checked before the literal comparison, so a '*' in the pattern is a wildcard even where
        // the name holds a '*' too. A later star replaces the earlier backtrack point, which is
        // enough because the earlier part has already matched as early as it can.
        if (*p == '*') {
            star = p++;
            resume = n;
        } else if (*p == '?' || (*p && std::tolower((unsigned char)*p) == std::tolower((unsigned char)*n))) {
            p++;
            n++;
        } else if (star) {
            // Lets the star take one more character and retries the rest of the pattern from
            // there. This also handles a pattern used up too soon: "a*c" against "abcd" matches c,
            // finds d left over and goes back.
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (*p == '*') p++;
    // The name is used up, so whatever is left of the pattern must be stars: "ab*" matches "ab",
    // but "abc" does not.
    return *p == 0;
}

}  // namespace

br_boolean BrNamePatternMatch(const char* pattern, const char* name) {
    // Tested before the name, so a null pattern matches a null name as well.
    if (!pattern) return 1;
    // An item without a name is matched by a pattern of nothing but stars, or by an empty one.
    if (!name) {
        while (*pattern == '*') pattern++;
        return *pattern == 0;
    }
    return Match(pattern, name);
}

// Writes the public calls for one registry as thin wrappers. AddMany goes through the public Add
// and counts an item already held as added; null entries are skipped and a null array gives 0.
// Since each add goes to the front, the array's last item ends up first.
#define KIT_REGISTRY_CALLS(Prefix, Type, Reg, EnumFn, FindFn)                                                       \
    Type* Br##Prefix##Add(Type* item) { return Reg().Add(item); }                                                   \
    br_uint32 Br##Prefix##AddMany(Type* const* items, int n) {                                                      \
        br_uint32 added = 0;                                                                                        \
        for (int i = 0; items && i < n; i++)                                                                        \
            if (Br##Prefix##Add(items[i])) added++;                                                                 \
        return added;                                                                                               \
    }                                                                                                               \
    Type* Br##Prefix##Remove(Type* item) { return Reg().Remove(item); }                                             \
    br_uint32 Br##Prefix##RemoveMany(Type* const* items, int n) {                                                   \
        br_uint32 removed = 0;                                                                                      \
        for (int i = 0; items && i < n; i++)                                                                        \
            if (Reg().Remove(items[i])) removed++;                                                                  \
        return removed;                                                                                             \
    }                                                                                                               \
    Type* Br##Prefix##Find(const char* pattern) { return Reg().Find(pattern); }                                     \
    br_uint32 Br##Prefix##FindMany(const char* pattern, Type** out, int max) {                                      \
        return Reg().FindMany(pattern, out, max);                                                                   \
    }                                                                                                               \
    br_uint32 Br##Prefix##Count(const char* pattern) { return Reg().Count(pattern); }                               \
    br_uint32 Br##Prefix##Enum(const char* pattern, EnumFn* fn, void* arg) { return Reg().Enum(pattern, fn, arg); } \
    FindFn* Br##Prefix##FindHook(FindFn* hook) {                                                                    \
        FindFn* old = Reg().find_hook;                                                                              \
        Reg().find_hook = hook;                                                                                     \
        return old;                                                                                                 \
    }

// Models are not made this way, because their Add has an extra step before the item is stored.
KIT_REGISTRY_CALLS(Map, br_pixelmap, Maps, br_map_enum_cbfn, br_map_find_cbfn)
KIT_REGISTRY_CALLS(Table, br_pixelmap, Tables, br_table_enum_cbfn, br_table_find_cbfn)
KIT_REGISTRY_CALLS(Material, br_material, Materials, br_material_enum_cbfn, br_material_find_cbfn)

br_model* BrModelAdd(br_model* model) {
    if (!model) return nullptr;
    // Runs only while prepared is null, so adding a model again moves it to the front without
    // preparing it anew. The model is stored whatever prepared holds afterwards.
    if (!model->prepared) BrModelUpdate(model, BR_MODU_ALL);
    return Models().Add(model);
}
br_uint32 BrModelAddMany(br_model* const* models, int n) {
    br_uint32 added = 0;
    // Calls BrModelAdd rather than the registry itself, so that each model goes through the
    // preparing step.
    for (int i = 0; models && i < n; i++)
        if (BrModelAdd(models[i])) added++;
    return added;
}
br_model* BrModelRemove(br_model* model) { return Models().Remove(model); }
br_uint32 BrModelRemoveMany(br_model* const* models, int n) {
    br_uint32 removed = 0;
    for (int i = 0; models && i < n; i++)
        if (Models().Remove(models[i])) removed++;
    return removed;
}
br_model* BrModelFind(const char* pattern) { return Models().Find(pattern); }
br_uint32 BrModelFindMany(const char* pattern, br_model** out, int max) { return Models().FindMany(pattern, out, max); }
br_uint32 BrModelCount(const char* pattern) { return Models().Count(pattern); }
br_uint32 BrModelEnum(const char* pattern, br_model_enum_cbfn* fn, void* arg) {
    return Models().Enum(pattern, fn, arg);
}
br_model_find_cbfn* BrModelFindHook(br_model_find_cbfn* hook) {
    // The old hook is read before it is overwritten, so a caller can put it back later. Passing
    // null turns the hook off.
    br_model_find_cbfn* old = Models().find_hook;
    Models().find_hook = hook;
    return old;
}

// The find hooks stay set, so a find after this can still return what a hook supplies.
void BrRegistriesClear(void) {
    Maps().items.clear();
    Tables().items.clear();
    Materials().items.clear();
    Models().items.clear();
}

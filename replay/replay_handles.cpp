/*
 * Numbers objects through a list and a map kept in step: an address's place in the list plus one
 * is its handle. Handles are not reused until a full clear starts again at 1.
 */
#include "replay/replay_handles.h"

#include <unordered_map>
#include <vector>

namespace {

// Handle n names gObjects[n - 1]; a forgotten one holds null.
std::vector<const void*> gObjects;
std::unordered_map<const void*, uint32_t> gHandles;

}  // namespace

uint32_t ReplayHandleOf(const void* object) {
    if (object == nullptr) {
        return 0;
    }
    auto found = gHandles.find(object);
    if (found != gHandles.end()) {
        return found->second;
    }
    gObjects.push_back(object);
    uint32_t handle = static_cast<uint32_t>(gObjects.size());
    gHandles.emplace(object, handle);
    return handle;
}

void* ReplayObjectOf(uint32_t handle) {
    if (handle == 0 || handle > gObjects.size()) {
        return nullptr;
    }
    return const_cast<void*>(gObjects[handle - 1]);
}

void ForgetReplayHandle(const void* object) {
    auto found = gHandles.find(object);
    if (found != gHandles.end()) {
        // The entry is blanked rather than erased, because erasing would shift every later object
        // onto a wrong handle.
        gObjects[found->second - 1] = nullptr;
        gHandles.erase(found);
    }
}

void ClearReplayHandles() {
    gObjects.clear();
    gHandles.clear();
}

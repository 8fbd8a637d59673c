// The static device list.
#include "kit/device.h"

#include "kit/diag.h"
#include "kit/registry.h"

namespace {

// The first gDevice_count entries are in use, without gaps or nulls, in the order they were added.
br_device* gDevices[BR_MAX_DEVICES];
br_uint32 gDevice_count;

br_error AddDevice(br_device** out, br_device_begin_fn* begin, const char* arguments) {
    // Cleared first, so that every error return leaves the caller with null.
    if (out) *out = nullptr;
    if (!begin) return BRE_BAD_ARGUMENT;
    // Tested before begin runs, so that no device is made that the list cannot hold.
    if (gDevice_count >= BR_MAX_DEVICES) return BRE_FULL;
    br_device* dev = begin(arguments);
    if (!dev) return BRE_FAIL;
    // begin may give a device that is already listed. It keeps its single entry and the call
    // succeeds, so one BrDevRemove takes it off.
    for (br_uint32 i = 0; i < gDevice_count; i++)
        if (gDevices[i] == dev) {
            if (out) *out = dev;
            return BRE_OK;
        }
    if (!dev->begin) dev->begin = begin;
    gDevices[gDevice_count++] = dev;
    if (out) *out = dev;
    return BRE_OK;
}

}  // namespace

br_error BrDevAdd(br_device** out, br_device_begin_fn* begin, const char* arguments) {
    return AddDevice(out, begin, arguments);
}

br_error BrDevAddStatic(br_device** out, br_device_begin_fn* begin, const char* arguments) {
    return AddDevice(out, begin, arguments);
}

br_device* BrDevFind(const char* pattern) {
    for (br_uint32 i = 0; i < gDevice_count; i++)
        if (BrNamePatternMatch(pattern, gDevices[i]->identifier)) return gDevices[i];
    return nullptr;
}

br_uint32 BrDevFindMany(const char* pattern, br_device** out, br_uint32 max) {
    br_uint32 n = 0;
    if (!out) return 0;
    // Stops at max, so a result equal to max may mean that more devices match.
    for (br_uint32 i = 0; i < gDevice_count && n < max; i++)
        if (BrNamePatternMatch(pattern, gDevices[i]->identifier)) out[n++] = gDevices[i];
    return n;
}

br_uint32 BrDevCount(const char* pattern) {
    br_uint32 n = 0;
    for (br_uint32 i = 0; i < gDevice_count; i++)
        if (BrNamePatternMatch(pattern, gDevices[i]->identifier)) n++;
    return n;
}

br_error BrDevRemove(br_device* device) {
    for (br_uint32 i = 0; i < gDevice_count; i++) {
        if (gDevices[i] != device) continue;
        // Closes the gap and keeps the order BrDevFind depends on: removing A from A, B, C leaves
        // B, C and a null.
        for (br_uint32 j = i + 1; j < gDevice_count; j++) gDevices[j - 1] = gDevices[j];
        gDevices[--gDevice_count] = nullptr;
        // Called after the entry is gone, so end sees a list without the device, and the device is
        // not touched again here.
        if (device->end) device->end(device);
        return BRE_OK;
    }
    return BRE_NOT_FOUND;
}

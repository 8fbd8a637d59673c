// Device registration: a static list of devices found by name pattern.
#ifndef KIT_DEVICE_H
#define KIT_DEVICE_H

#include "kit/kit_types.h"

struct br_device;
// A device's begin entry: makes the device from an argument text (may be
// null) or returns null.
typedef br_device* br_device_begin_fn(const char* arguments);

struct br_device {
    const char* identifier;
    br_device_begin_fn* begin;
    void (*end)(br_device* device);  // may be null; called by BrDevRemove
    void* data;                      // the device's own
};

enum { BR_MAX_DEVICES = 16 };

// Calls begin and adds the device it gives (out may be null).
br_error BrDevAdd(br_device** out, br_device_begin_fn* begin, const char* arguments);
// The same for a device linked into the program.
br_error BrDevAddStatic(br_device** out, br_device_begin_fn* begin, const char* arguments);
// First device whose identifier matches the pattern (null pattern: any).
br_device* BrDevFind(const char* pattern);
br_uint32 BrDevFindMany(const char* pattern, br_device** out, br_uint32 max);
br_uint32 BrDevCount(const char* pattern);
// Takes the device off the list and calls its end entry.
br_error BrDevRemove(br_device* device);

#endif

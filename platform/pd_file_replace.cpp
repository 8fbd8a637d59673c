// Replacing a whole file through a temporary file and a rename.
#include "platform/pd_file_replace.h"

#include "host/host.h"
#include "platform/pd_services.h"

int PDReplaceFile(const char* path, const void* data, size_t size) {
    if (path == nullptr || (data == nullptr && size != 0)) {
        return 0;
    }
    PDMakeFileWritable(path);
    return HostReplaceFile(path, data, size);
}

int PDReplaceFileAsItIs(const char* path, const void* data, size_t size) {
    if (path == nullptr || (data == nullptr && size != 0)) {
        return 0;
    }
    return HostReplaceFile(path, data, size);
}

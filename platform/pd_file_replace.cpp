// Replacing a whole file through a temporary file and a rename.
#include "platform/pd_file_replace.h"

#include <string>

#include "host/host.h"
#include "host/host_files.h"
#include "platform/pd_services.h"
#include "platform/utility.h"

int PDReplaceFile(const char* path, const void* data, size_t size) {
    if (path == nullptr || (data == nullptr && size != 0)) {
        return 0;
    }
    PDMakeFileWritable(path);
    char linux_path[4096];
    if (!HostResolvePath(path, linux_path, sizeof(linux_path))) {
        return 0;
    }
    std::string contents;
    if (size != 0) {
        contents.assign(static_cast<const char*>(data), size);
    }
    return HostWriteFileAtomic(linux_path, contents);
}

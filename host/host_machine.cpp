// What the machine reports: memory, page size, names, date and time.
#include "host/host.h"
#include "host/host_internal.h"

#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <locale.h>
#include <pwd.h>
#include <unistd.h>

namespace {

// Gathers system facts from /proc/meminfo, sysconf, the host name, the login data and the clock. A
// memory override replaces the /proc/meminfo figures until it is cleared by a null pointer or by
// the reset. Names pass through one copy helper that refuses to truncate, and date and time
// through one formatter that leaves an empty string when it fails.
int gHas_memory_override;
tHost_memory_status gMemory_override;

}  // namespace

// Dropping the flag is enough, since the stored status is read just while the flag is set.
void HostMachineReset() { gHas_memory_override = 0; }

// ---------------------------------------------------------------- machine

void HostGetMemoryStatus(tHost_memory_status* status) {
    if (!status) return;
    if (gHas_memory_override) {
        *status = gMemory_override;
        return;
    }
    // Zeroed first, so an unreadable file or a missing entry shows up as 0 instead of leftover
    // memory.
    memset(status, 0, sizeof *status);
    FILE* file = fopen("/proc/meminfo", "r");
    if (!file) return;
    char line[256];
    while (fgets(line, sizeof line, file)) {
        char name[64];
        unsigned long long kilobytes;
        // The width 63 leaves room for the terminator in name. Lines without a number after the
        // colon are skipped.
        if (sscanf(line, "%63[^:]: %llu", name, &kilobytes) != 2) continue;
        // Widened before the multiplication: 2048 kB becomes 2097152 bytes.
        uint64_t bytes = static_cast<uint64_t>(kilobytes) * 1024;
        if (strcmp(name, "MemTotal") == 0)
            status->total_physical = bytes;
        else if (strcmp(name, "MemAvailable") == 0)
            status->available_physical = bytes;
        else if (strcmp(name, "SwapTotal") == 0)
            status->total_page_file = bytes;
        else if (strcmp(name, "SwapFree") == 0)
            status->available_page_file = bytes;
    }
    fclose(file);
}

void HostSetMemoryStatusOverride(const tHost_memory_status* status) {
    if (status) {
        gMemory_override = *status;
        gHas_memory_override = 1;
    } else {
        gHas_memory_override = 0;
    }
}

uint32_t HostPageSize() {
    long size = sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<uint32_t>(size) : 4096;
}

namespace {

int CopyName(const char* name, char* buffer, size_t size) {
    if (!buffer || size == 0 || !name) return 0;
    size_t length = strlen(name);
    // The terminator needs room too: "host" takes 5 bytes. A buffer of 4 gets nothing written and
    // the call returns 0.
    if (length + 1 > size) return 0;
    memcpy(buffer, name, length + 1);
    return 1;
}

}  // namespace

int HostGetComputerName(char* buffer, size_t size) {
    char name[HOST_NAME_MAX + 1];
    if (gethostname(name, sizeof name) != 0) return 0;
    // gethostname need not terminate a name it had to cut.
    name[HOST_NAME_MAX] = '\0';
    return CopyName(name, buffer, size);
}

int HostGetUserName(char* buffer, size_t size) {
    char name[256];
    // The login name can be missing, for instance without a terminal, hence the two fallbacks.
    // Once a source has a name, a buffer too small for it ends the search with 0.
    if (getlogin_r(name, sizeof name) == 0 && name[0]) return CopyName(name, buffer, size);
    const char* user = getenv("USER");
    if (user && *user) return CopyName(user, buffer, size);
    struct passwd* entry = getpwuid(getuid());
    if (entry && entry->pw_name) return CopyName(entry->pw_name, buffer, size);
    return 0;
}

namespace {

void FormatNow(const char* format, char* buffer, size_t size) {
    if (!buffer || size == 0) return;
    buffer[0] = '\0';
    time_t now = time(nullptr);
    struct tm local;
    if (!localtime_r(&now, &local)) return;
    // The system's locale as the environment names it, without the process's own settings.
    locale_t system_locale = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
    size_t written;
    if (system_locale) {
        written = strftime_l(buffer, size, format, &local, system_locale);
        freelocale(system_locale);
    } else {
        written = strftime(buffer, size, format, &local);
    }
    // strftime returns 0 when the text does not fit and leaves the buffer's contents unspecified,
    // so it is emptied again.
    if (written == 0) buffer[0] = '\0';
}

}  // namespace

void HostGetDateString(char* buffer, size_t size) { FormatNow("%x", buffer, size); }

void HostGetTimeString(char* buffer, size_t size) { FormatNow("%X", buffer, size); }

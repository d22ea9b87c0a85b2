#pragma once
// For the life of a FolderPermissionsHold this thread opens and writes folders as a user does,
// bound by their permissions: root's right to read and write any folder leaves the thread's
// effective capabilities (and comes back at the end). Nothing changes for a user without it. A
// test that makes a folder unreadable or read-only (chmod) acts inside one, so that it meets what
// a user meets also when the tests run as root.
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace orrery::test {

class FolderPermissionsHold {
public:
    FolderPermissionsHold()
    {
        header.version = _LINUX_CAPABILITY_VERSION_3;
        header.pid = 0;
        if (::syscall(SYS_capget, &header, saved) != 0)
            return;
        __user_cap_data_struct bound[2] = { saved[0], saved[1] };
        bound[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        dropped = ::syscall(SYS_capset, &header, bound) == 0;
    }
    ~FolderPermissionsHold()
    {
        if (dropped)
            (void) ::syscall(SYS_capset, &header, saved);
    }
    FolderPermissionsHold(const FolderPermissionsHold&) = delete;
    FolderPermissionsHold& operator=(const FolderPermissionsHold&) = delete;

private:
    __user_cap_header_struct header {};
    __user_cap_data_struct saved[2] {};
    bool dropped = false;
};

} // namespace orrery::test

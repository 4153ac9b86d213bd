#pragma once
// Opening a path below a folder without ever leaving it: ".." above the
// folder, an absolute symbolic link, or a relative one that climbs out all
// fail (EXDEV or ELOOP) instead of reaching the host beyond it. This is
// what keeps a diskette's links from naming host files.
#include <sys/types.h>

namespace dos {

// openat() of `relative` below `folderFd`, resolved by the kernel with
// RESOLVE_BENEATH (openat2), which follows links that stay below. Where the
// kernel has no openat2, openBeneathByWalk() instead. -1 and errno on failure.
int openBeneath(int folderFd, const char* relative, int flags, mode_t mode = 0);

// The same by a walk of the components with O_NOFOLLOW: stricter, since it
// follows no link at all. -1 and errno on failure.
int openBeneathByWalk(int folderFd, const char* relative, int flags, mode_t mode = 0);

}  // namespace dos
